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
// for information, the time and region work (Region::WorkDone) of the hit
// tests dragging an element makes, for a footprint of 600 x 400 mm and one
// of 10 x 10 m, at walls and at free places on the open floor.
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

// The footprints dragged about the room: their half width and half depth, mm.
struct Footprint {
    const char* name;
    int halfWidth, halfDepth;
};
constexpr Footprint kFootprints[] = {{"600 x 400 mm", 300, 200}, {"10 x 10 m", 5000, 5000}};
constexpr int kFootprintKinds = 2;

// Where the footprints are tried: at the corners and middles of walls
// spread over the list (most stick out of the floor or run into a wall, told
// at a corner), and at free places on the open floor (each wholly on the
// floor and clear of the walls, so that every one of its rows is held
// against the floor's, as when an element is dragged across the room).
enum { kAtWalls, kOpenFloor, kPlaceKinds };
const char* const kPlaceNames[kPlaceKinds] = {"at walls", "on the open floor"};

struct HitFigures {
    double seconds = 0;     // the mean of one pair of tests
    double work = 0;        // the region work of one pair (Region::WorkDone), the mean
    int tests = 0;
};

struct Figures {
    bool measured = false;
    Step steps[kSteps];
    HitFigures hits[kFootprintKinds][kPlaceKinds];
};

// The footprint of `size` turned by 30 degrees about p.
tessavo::Region FootprintAt(TPoint p, const Footprint& size)
{
    const double a = std::numbers::pi / 6;
    std::vector<TPoint> corners;
    const int w = size.halfWidth, d = size.halfDepth;
    const int offsets[4][2] = {{-w, -d}, {w, -d}, {w, d}, {-w, d}};
    for (const auto& [u, v] : offsets)
        corners.push_back(TPoint{p.x + static_cast<int>(u * std::cos(a) - v * std::sin(a)),
                                 p.y + static_cast<int>(u * std::sin(a) + v * std::cos(a))});
    return tessavo::Region::Polygon(corners);
}

// Up to eight places of the kind for the footprint, chosen before any clock
// starts: the free ones from a 16 x 16 grid over the floor, taken in a
// scattered order.
std::vector<TPoint> Places(const TWalls& walls, const Footprint& size, int kind)
{
    std::vector<TPoint> places;
    if (kind == kAtWalls) {
        float fx = 0.0f, fy = 0.0f;
        walls.GetPlanOffset(nullptr, fx, fy);
        const std::size_t n = walls.Segments.size();
        for (std::size_t k = 0; k < std::min<std::size_t>(n, 8); ++k) {
            const TWallSegment* s = walls.Segments[k * n / std::min<std::size_t>(n, 8)];
            const Point3 m{(s->StartPoint.x + s->EndPoint.x) / 2, (s->StartPoint.y + s->EndPoint.y) / 2, 0, 0};
            for (const Point3* p : {&s->StartPoint, &m})
                places.push_back(TPoint{static_cast<int>(p->x + fx), static_cast<int>(p->y + fy)});
        }
        return places;
    }
    const tessavo::Region& floor = *walls.FloorRegion;
    const tessavo::RegionRect box = floor.Extent();
    constexpr int kGrid = 16;
    for (int i = 0; i < kGrid * kGrid && places.size() < 8; ++i) {
        const int cell = i * 97 % (kGrid * kGrid);
        const TPoint p{static_cast<int>(box.left + (static_cast<std::int64_t>(box.right) - box.left) * (cell % kGrid * 2 + 1) / (2 * kGrid)),
                       static_cast<int>(box.top + (static_cast<std::int64_t>(box.bottom) - box.top) * (cell / kGrid * 2 + 1) / (2 * kGrid))};
        if (!floor.Contains(p))
            continue;
        const tessavo::Region footprint = FootprintAt(p, size);
        if (footprint.IsWithin(floor) && !footprint.Intersects(*walls.WallsRegion))
            places.push_back(p);
    }
    return places;
}

// What dragging an element asks of the regions at each place: whether the
// footprint stands wholly on the floor and whether it runs into a wall. The
// mean time and region work of one such pair of tests, and how many were made.
HitFigures HitTests(const TWalls& walls, const std::vector<TPoint>& places, const Footprint& size)
{
    THitChecker floor, wallsHit;
    floor.SetRegion(walls.FloorRegion.get());
    wallsHit.SetRegion(walls.WallsRegion.get());
    int tests = 0;
    const std::uint64_t work0 = tessavo::Region::WorkDone();
    const auto t0 = std::chrono::steady_clock::now();
    for (const TPoint p : places) {
        const tessavo::Region footprint = FootprintAt(p, size);
        THitChecker element;
        element.SetRegion(&footprint);
        (void)element.IsInside(floor);
        (void)element.Intersects(wallsHit);
        ++tests;
    }
    const double seconds = Since(t0);
    const double work = static_cast<double>(tessavo::Region::WorkDone() - work0);
    return {tests > 0 ? seconds / tests : 0.0, tests > 0 ? work / tests : 0.0, tests};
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
    std::vector<HitFigures> hitFigures[kFootprintKinds][kPlaceKinds];
    for (int r = 0; r < rounds; ++r) {
        auto walls = std::make_unique<TWalls>();
        TMemoryStream in(block);
        auto t0 = std::chrono::steady_clock::now();
        if (!walls->LoadFromStream(&in, 105))
            return f;
        measured[kOpen].push_back(BuildRegions(*walls, Since(t0)));
        if (!walls->FloorRegion || !walls->WallsRegion)
            return f;
        for (int k = 0; k < kFootprintKinds; ++k)
            for (int place = 0; place < kPlaceKinds; ++place)
                hitFigures[k][place].push_back(
                    HitTests(*walls, Places(*walls, kFootprints[k], place), kFootprints[k]));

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
    for (int k = 0; k < kFootprintKinds; ++k)
        for (int place = 0; place < kPlaceKinds; ++place) {
            std::vector<HitFigures>& all = hitFigures[k][place];
            std::sort(all.begin(), all.end(),
                      [](const HitFigures& a, const HitFigures& b) { return a.seconds < b.seconds; });
            f.hits[k][place] = all[all.size() / 2];
        }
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
        for (int k = 0; k < kFootprintKinds; ++k) {
            std::printf("  hit tests        a %s footprint on the floor and against the walls:", kFootprints[k].name);
            for (int place = 0; place < kPlaceKinds; ++place) {
                const HitFigures& h = f.hits[k][place];
                if (h.tests == 0)
                    std::printf("%s %s: no place", place ? ";" : "", kPlaceNames[place]);
                else
                    std::printf("%s %s %.3f ms, work %.0f (%d places)", place ? ";" : "", kPlaceNames[place],
                                h.seconds * 1000, h.work, h.tests);
            }
            std::printf("\n");
        }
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
