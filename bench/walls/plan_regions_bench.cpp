// Opening the walls of a project as the document does it: the walls block is
// read into empty walls, then the plan regions are built (the floor and walls
// regions and every wall's own), as fitting the view after an open asks.
// Usage: bench_plan_regions [rounds [room]]   (default 5 rounds, every room;
//        a room by its number, from 1, runs that room alone)
//
// Each room is written as a walls block before the clock starts; the clock
// runs from reading that block to the built regions, and the walls are freed
// outside it. Each room runs in a process of its own, so that the peak memory
// printed (what the process grew by) is that room's alone. The median round
// is printed, and the processor time of that round beside it (on a busy
// machine the difference is time spent waiting for a core).
//
// Goals: a round room of 48 walls 20 m across opens in at most 50 ms, a closed
// room of 500 slanted walls 390 m across (as large as the reader allows) in at
// most 0.5 s. The long diagonal walls are printed with no goal. The last line
// gives the verdict; the exit status is 0 when both goals are met, 1 when one
// is missed, 2 when a room could not be measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"

namespace {

struct Line {
    Point3 start, end;
};

struct Room {
    const char* name;
    std::vector<Line> lines;
    double goal;  // seconds; 0: none
};

Point3 P(double x, double y) { return Point3{x, y, 0.0, 0}; }

// A closed room through the corners, the room on the counter-clockwise side.
std::vector<Line> Closed(const std::vector<Point3>& corners)
{
    std::vector<Line> lines;
    for (std::size_t i = 0; i < corners.size(); ++i)
        lines.push_back({corners[i], corners[(i + 1) % corners.size()]});
    return lines;
}

std::vector<Line> RegularRoom(int walls, double radius)
{
    std::vector<Point3> corners;
    for (int i = 0; i < walls; ++i) {
        const double a = 2.0 * std::numbers::pi * i / walls;
        corners.push_back(P(radius * std::cos(a), radius * std::sin(a)));
    }
    return Closed(corners);
}

// Parallel walls 551 m long corner to corner of the plan's largest square, 1 m apart.
std::vector<Line> Diagonals(int walls)
{
    std::vector<Line> lines;
    for (int i = 0; i < walls; ++i) {
        const double d = 1000.0 * i;
        lines.push_back({P(-195'000 + d, -195'000), P(195'000, 195'000 - d)});
    }
    return lines;
}

std::string Block(const std::vector<Line>& lines)
{
    TWalls walls;
    for (const Line& l : lines)
        walls.AddSegment(l.start, l.end, 0, 150, 2600, 0);
    TMemoryStream out;
    if (!walls.SaveToStream(&out, 105))
        return {};
    std::string bytes(out.Size(), '\0');
    out.SetPosition(0);
    out.Read(bytes.data(), bytes.size());
    return bytes;
}

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
    double seconds = -1;  // median round; negative when it failed
    double cpuSeconds = 0;
    double readSeconds = 0;
    long peakKiB = 0;
    int segments = 0;
};

// One room, in this process: the median of the rounds.
Figures Measure(const Room& room, int rounds)
{
    Figures f;
    const std::string block = Block(room.lines);
    if (block.empty())
        return f;
    const long before = ResidentKiB();
    struct Round {
        double total, cpu, read;
    };
    std::vector<Round> measured;
    for (int r = 0; r < rounds; ++r) {
        auto walls = std::make_unique<TWalls>();
        TMemoryStream in(block);
        static const int viewRecord = 1;
        const double cpu0 = ProcessorSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!walls->LoadFromStream(&in, 105))
            return f;
        const auto t1 = std::chrono::steady_clock::now();
        walls->UpdateRegions(&viewRecord);
        const auto t2 = std::chrono::steady_clock::now();
        const double cpu = ProcessorSeconds() - cpu0;
        if (!walls->FloorRegion || !walls->WallsRegion)
            return f;
        f.segments = walls->SegmentCount();
        measured.push_back({std::chrono::duration<double>(t2 - t0).count(), cpu,
                            std::chrono::duration<double>(t1 - t0).count()});
        walls.reset();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    f.peakKiB = usage.ru_maxrss - before;
    std::sort(measured.begin(), measured.end(), [](const Round& a, const Round& b) { return a.total < b.total; });
    const Round& median = measured[measured.size() / 2];
    f.seconds = median.total;
    f.cpuSeconds = median.cpu;
    f.readSeconds = median.read;
    return f;
}

// The same in a child process, so that its peak memory is the room's alone.
Figures MeasureAlone(const Room& room, int rounds)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const Figures f = Measure(room, rounds);
        const bool sent = write(pipeFds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        _exit(sent ? 0 : 1);
    }
    close(pipeFds[1]);
    Figures f;
    if (child < 0 || read(pipeFds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f))
        f = Figures{};
    close(pipeFds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    const Room rooms[] = {
        {"round room, 48 walls, 20 m across", RegularRoom(48, 10'000), 0.050},
        {"closed room, 500 slanted walls, 390 m across", RegularRoom(500, 195'000), 0.5},
        {"one diagonal wall 551 m long", Diagonals(1), 0},
        {"10 diagonal walls 551 m long", Diagonals(10), 0},
        {"50 diagonal walls 551 m long", Diagonals(50), 0},
    };
    std::printf("walls read from their block and plan regions built, median of %d rounds\n", rounds);
    bool measured = true, met = true;
    int number = 0;
    for (const Room& room : rooms) {
        if (only > 0 && ++number != only)
            continue;
        const Figures f = MeasureAlone(room, rounds);
        if (f.seconds < 0) {
            std::printf("%-46s could not be measured\n", room.name);
            measured = false;
            continue;
        }
        std::printf("%-46s %8.4f s (processor %.4f s, read %.4f s, %d walls), peak +%ld MB", room.name, f.seconds,
                    f.cpuSeconds, f.readSeconds, f.segments, f.peakKiB / 1024);
        if (room.goal > 0) {
            const bool ok = f.seconds <= room.goal;
            met = met && ok;
            std::printf("  goal <= %g s: %s", room.goal, ok ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    if (!measured) {
        std::printf("verdict: could not measure every room\n");
        return 2;
    }
    std::printf("verdict: %s\n", met ? "both goals met" : "a goal missed");
    return met ? 0 : 1;
}
