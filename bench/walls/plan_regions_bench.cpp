// Opening the walls of a project as the document does it, and editing them:
// the walls block is read into empty walls, then the plan regions are built
// (the floor and walls regions and every wall's own), as fitting the view
// after an open asks; then one wall is deleted and the regions built again,
// and one wall is drawn and they are built again, as the document does after
// each edit.
// Usage: bench_plan_regions [rounds [room]]   (default 5 rounds, every room;
//        a room by its number, from 1, runs that room alone)
//
// The rooms are the kinds whose walls span many plan rows
// (tests/walls/plan_families.h): round rooms, long diagonal and parallel
// walls, zigzag rooms and a fan, up to 500 walls across the +-200 m the
// editor allows. Each room is written as a walls block before the clock
// starts, and runs in a process of its own. Each step is timed apart (the
// walls read or edited, then the plan regions built); the median round is
// printed, with the processor time of the regions beside it (on a busy
// machine the difference is time spent waiting for a core). Memory: what the
// process's peak grew by while the regions were built, above what it held
// with the walls alone (the peak is reset before each build). Beside them,
// the time of the hit tests dragging an element makes, for information.
//
// Goals: the plan regions of every room built in at most 0.5 s and 100 MB,
// at the open and after each edit; the round room of 48 walls 20 m across in
// at most 50 ms. Each room gets its verdict line, the last line the verdict
// of all; the exit status is 0 when every goal is met, 1 when one is missed,
// 2 when a room could not be measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/GlobalClasses/Streams.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "tests/walls/plan_families.h"
#include "walls/Walls.h"

namespace {

constexpr double kGoalSeconds = 0.5;
constexpr double kRoundRoomGoalSeconds = 0.050;
constexpr double kGoalMB = 100.0;

// The resident size and its peak, in KiB, from /proc/self/status.
long StatusKiB(const char* field)
{
    long value = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0 && line[n] == ':')
                value = std::atol(line + n + 1);
        std::fclose(f);
    }
    return value;
}

// Resets the process's peak resident size to what it holds now; false when
// the system does not let it.
bool ResetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One step: the walls read or edited, then the plan regions built.
struct Step {
    double walls = 0;        // s
    double regions = 0;      // s
    double regionsCpu = 0;   // s
    double regionsMB = -1;   // peak growth while building; negative when unknown
    int segments = 0;
};

enum { kOpen, kDelete, kDraw, kSteps };
const char* const kStepNames[kSteps] = {"open", "delete one wall", "draw one wall"};

struct Figures {
    bool measured = false;
    Step steps[kSteps];
    double hitTest = 0;  // s, the mean of the footprint tests
    int hitTests = 0;
};

// What dragging an element asks of the regions, at the corners and middles
// of walls spread over the list: whether a footprint of 600 x 400 mm, turned
// by 30 degrees, stands wholly on the floor and whether it runs into a wall.
// The mean time of one such pair of tests, and how many were made.
std::pair<double, int> HitTests(const TWalls& walls)
{
    float fx = 0.0f, fy = 0.0f;
    walls.GetPlanOffset(nullptr, fx, fy);
    std::vector<TPoint> places;
    const std::size_t n = walls.Segments.size();
    for (std::size_t k = 0; k < std::min<std::size_t>(n, 8); ++k) {
        const TWallSegment* s = walls.Segments[k * n / std::min<std::size_t>(n, 8)];
        const Point3 m{(s->StartPoint.x + s->EndPoint.x) / 2, (s->StartPoint.y + s->EndPoint.y) / 2, 0, 0};
        for (const Point3* p : {&s->StartPoint, &m})
            places.push_back(TPoint{static_cast<int>(p->x + fx), static_cast<int>(p->y + fy)});
    }
    THitChecker floor, wallsHit;
    floor.SetRegion(walls.FloorRegion.get());
    wallsHit.SetRegion(walls.WallsRegion.get());
    int tests = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const TPoint p : places) {
        const double a = std::numbers::pi / 6;
        std::vector<TPoint> corners;
        const int offsets[4][2] = {{-300, -200}, {300, -200}, {300, 200}, {-300, 200}};
        for (const auto& [u, v] : offsets)
            corners.push_back(TPoint{p.x + static_cast<int>(u * std::cos(a) - v * std::sin(a)),
                                     p.y + static_cast<int>(u * std::sin(a) + v * std::cos(a))});
        const tessavo::Region footprint = tessavo::Region::Polygon(corners);
        THitChecker element;
        element.SetRegion(&footprint);
        (void)element.IsInside(floor);
        (void)element.Intersects(wallsHit);
        ++tests;
    }
    const double seconds = Since(t0);
    return {tests > 0 ? seconds / tests : 0.0, tests};
}

Step BuildRegions(TWalls& walls, double wallsSeconds)
{
    static const int viewRecord = 1;
    Step step;
    step.walls = wallsSeconds;
    const bool reset = ResetPeak();
    const long before = StatusKiB("VmRSS");
    const double cpu0 = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    walls.UpdateRegions(&viewRecord);
    step.regions = Since(t0);
    step.regionsCpu = ProcessorSeconds() - cpu0;
    const long peak = StatusKiB("VmHWM");
    if (reset && before >= 0 && peak >= 0)
        step.regionsMB = std::max(0L, peak - before) / 1024.0;
    step.segments = walls.SegmentCount();
    return step;
}

// One room, in this process: each step's median over the rounds.
Figures Measure(const planfamilies::Family& room, int rounds)
{
    Figures f;
    const std::string block = planfamilies::Block(room);
    if (block.empty())
        return f;
    std::vector<Step> measured[kSteps];
    std::vector<double> hitTimes;
    for (int r = 0; r < rounds; ++r) {
        auto walls = std::make_unique<TWalls>();
        TMemoryStream in(block);
        auto t0 = std::chrono::steady_clock::now();
        if (!walls->LoadFromStream(&in, 105))
            return f;
        measured[kOpen].push_back(BuildRegions(*walls, Since(t0)));
        if (!walls->FloorRegion || !walls->WallsRegion)
            return f;
        const auto [hitTest, hitTests] = HitTests(*walls);
        hitTimes.push_back(hitTest);
        f.hitTests = hitTests;

        // The document deletes the wall and frees it, then builds the regions.
        TWallSegment* gone = walls->Segments[walls->Segments.size() / 2];
        t0 = std::chrono::steady_clock::now();
        if (!walls->DeleteSegment(gone))
            return f;
        delete gone;
        measured[kDelete].push_back(BuildRegions(*walls, Since(t0)));

        // A wall a metre long drawn in the middle of the room.
        t0 = std::chrono::steady_clock::now();
        if (!walls->AddSegment(planfamilies::P(0, 0), planfamilies::P(1000, 700), 0, room.thickness, 2600, 0))
            return f;
        measured[kDraw].push_back(BuildRegions(*walls, Since(t0)));
        walls.reset();
    }
    for (int s = 0; s < kSteps; ++s) {
        std::vector<Step>& all = measured[s];
        std::sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.regions < b.regions; });
        f.steps[s] = all[all.size() / 2];
        // The most any round grew by.
        for (const Step& step : all)
            f.steps[s].regionsMB = std::max(f.steps[s].regionsMB, step.regionsMB);
    }
    std::sort(hitTimes.begin(), hitTimes.end());
    f.hitTest = hitTimes[hitTimes.size() / 2];
    f.measured = true;
    return f;
}

// The same in a child process, so that a room's memory is its own alone.
Figures MeasureAlone(const planfamilies::Family& room, int rounds)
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
    const std::vector<planfamilies::Family> rooms = planfamilies::Families();
    std::printf("walls read from their block, one deleted, one drawn; the plan regions built after each step;\n"
                "median of %d rounds\n",
                rounds);
    bool measured = true, met = true;
    for (std::size_t number = 1; number <= rooms.size(); ++number) {
        if (only > 0 && static_cast<std::size_t>(only) != number)
            continue;
        const planfamilies::Family& room = rooms[number - 1];
        const double goal = number == 1 ? kRoundRoomGoalSeconds : kGoalSeconds;
        std::printf("%zu. %s\n", number, room.name.c_str());
        const Figures f = MeasureAlone(room, rounds);
        if (!f.measured) {
            std::printf("  could not be measured\n");
            measured = false;
            continue;
        }
        bool roomMet = true;
        for (int s = 0; s < kSteps; ++s) {
            const Step& step = f.steps[s];
            char memory[32] = "peak n/a";
            if (step.regionsMB >= 0)
                std::snprintf(memory, sizeof memory, "+%.1f MB", step.regionsMB);
            std::printf("  %-16s walls %8.4f s, %3d walls; plan regions %8.4f s (processor %.4f s), %s\n",
                        kStepNames[s], step.walls, step.segments, step.regions, step.regionsCpu, memory);
            roomMet = roomMet && step.regions <= goal && step.regionsMB <= kGoalMB;
        }
        std::printf("  hit tests        a footprint on the floor and against the walls: %.3f ms (mean of %d)\n",
                    f.hitTest * 1000, f.hitTests);
        std::printf("  verdict: plan regions within %g s and %g MB at the open and after each edit: %s\n", goal,
                    kGoalMB, roomMet ? "met" : "MISSED");
        met = met && roomMet;
    }
    if (!measured) {
        std::printf("verdict: could not measure every room\n");
        return 2;
    }
    std::printf("verdict: %s\n", met ? "every goal met" : "a goal missed");
    return met ? 0 : 1;
}
