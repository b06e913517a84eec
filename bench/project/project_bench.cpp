// Building, saving and opening projects of growing size: the walls drawn one
// by one as the draw-walls tool adds them (each cut where walls meet it, given
// its bands and the colour scheme), elements added one by one as the document
// adds them (each add puts the list in draw order), the project written to a
// file, and the file opened into a fresh document.
// Usage: bench_project [rounds]     (default 3 rounds, the median is printed)
//
// Sizes: 100, 1,000 and 10,000 elements in a room of 4 walls; 50 and 500
// walls (a round room, drawn wall by wall) with 100 elements. Documents of
// any size are built and saved in memory; a file is opened only at the sizes
// the reader accepts
// (kMaxProjectElements, kMaxWallsBlockSegments), the others are reported as
// skipped.
//
// Goal: every x10 of work costs at most x15 of time, and a 1,000-element
// project opens in under 0.5 s. Saving and opening do work in proportion to
// the elements and walls: x10 of them may cost x15. Building is n adds, and
// the document re-orders its whole list after each add; the order it must
// reach turns every group of elements of equal key (n mod g places), so an
// add rewrites up to the whole list and n adds are n^2 work: x10 of elements
// is x100 of work and may cost x225 (15 x 15). Drawing a wall looks at every
// wall there (its cuts, the corners, the room's outline, the openings carried
// over), so n walls drawn one by one are n^2 work too, with the same
// allowance; each single wall, the one thing a person waits for, costs in
// proportion to the walls there (a few milliseconds at the 500 a project
// holds). Times are the CPU time of the thread; saving and opening are timed
// the second time (see Round). Run it on one core (taskset -c N) for figures
// that compare. The last line gives the verdict; the exit status is 0 when the goal is met, 1 when it is missed, 2 when
// something could not be measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"

namespace {

constexpr std::int32_t kDatabase = 41;
constexpr double kGrowthGoal = 15.0;        // per x10 of work
constexpr double kBuildGrowthGoal = 225.0;  // per x10 of elements: x100 of work
constexpr double kWallsGrowthGoal = 225.0;  // per x10 of walls drawn one by one: x100 of work
constexpr double kOpenGoal = 0.5;  // seconds, 1,000 elements

// The CPU time of this thread: the work done on one core, without the time
// other programs hold the core (on a busy machine a run of a tenth of a
// second is cut into slices, and wall time then grows far faster than work).
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
double Seconds(double since) { return Now() - since; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Point3 P(double x, double y) { return Point3{x, y, 0, 1}; }

// An element database of a few cabinets of their own sizes; several share a
// height, so the draw order has long runs of equal tops.
std::unique_ptr<TElemBase> Database()
{
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    const float heights[] = {850, 850, 720, 2000, 850, 400, 720, 1200};
    for (int i = 0; i < 8; ++i) {
        auto* e = new TElement;
        TElementDaneBazowe* b = e->GetBaseData();
        b->Id = 100 + i;
        b->Name = "Cabinet " + std::to_string(i);
        b->SyncCode = "C-" + std::to_string(i);
        b->OrderKind = 0;
        b->BelowFloor = i == 5 ? 1 : 0;
        b->SetSize(400.0f + 50.0f * static_cast<float>(i), 500, heights[i]);
        e->Name = b->Name;
        db->Elements->Add(e);
    }
    return db;
}

// A convex room of `walls` segments around (0,0), radius 5 m, drawn wall by
// wall as the draw-walls tool adds them (each cut where walls meet it, given
// its bands and the colour scheme); false when one was refused.
bool BuildWalls(TObjectsManager& doc, int walls)
{
    doc.Edits().GetWalls();
    const double r = 5000.0;
    for (int i = 0; i < walls; ++i) {
        const double a0 = 2 * std::numbers::pi * i / walls;
        const double a1 = 2 * std::numbers::pi * (i + 1) / walls;
        if (!doc.Edits().AddWall(P(r * std::cos(a0), r * std::sin(a0)), P(r * std::cos(a1), r * std::sin(a1)), true, 150,
                         2600, 0, true))
            return false;
    }
    return doc.Edits().GetWalls()->SegmentCount() == walls;
}

struct Figures {
    double walls = 0;                       // drawing the walls
    double build = 0, save = 0, open = -1;  // adding the elements; open < 0: not opened (refused size)
    double firstOpen = -1;
    bool failed = false;
};

// Opens the file into a fresh document as the open command does (the whole
// file into memory, then read); the seconds, or -1 when not every element
// came back.
double Open(const std::filesystem::path& file, int elements)
{
    TObjectsManager doc;
    doc.Services().SetElementDatabase(Database());
    const double t = Now();
    std::ifstream bytes(file, std::ios::binary);
    TMemoryStream in(std::string(std::istreambuf_iterator<char>(bytes), {}));
    const int result = doc.Services().LoadProject(&in);
    const double seconds = Seconds(t);
    if (result != elements || doc.Edits().Model().Elements()->Count() != elements) {
        std::fprintf(stderr, "open: result %d, %d of %d elements\n", result, doc.Edits().Model().Elements()->Count(), elements);
        return -1;
    }
    return seconds;
}

Figures Round(int elements, int walls, const std::filesystem::path& file)
{
    Figures f;
    TObjectsManager doc;
    doc.Services().SetElementDatabase(Database());
    const std::vector<TElement*>& catalogue = doc.Services().GetElementDatabase()->Elements->Items();
    double t = Now();
    if (!BuildWalls(doc, walls)) {
        std::fprintf(stderr, "%d walls: a wall was refused or cut\n", walls);
        f.failed = true;
        return f;
    }
    f.walls = Seconds(t);

    t = Now();
    for (int i = 0; i < elements; ++i) {
        TElementEx* e = doc.Edits().AddElement(catalogue[static_cast<std::size_t>(i) % catalogue.size()], false, false);
        if (!e) {
            std::fprintf(stderr, "element %d not added\n", i);
            f.failed = true;
            return f;
        }
        e->X = static_cast<float>(-3000 + (i * 37) % 6000);
        e->Y = static_cast<float>(-3000 + (i * 91) % 6000);
        e->Elevation = static_cast<float>(100 * (i % 3));
    }
    f.build = Seconds(t);

    // Saved and opened twice, the second time timed: the first time the
    // memory comes fresh from the system, the second time the allocator has
    // it, at every size alike. (Timing the first only compares a small
    // project, which fits in what the building left free, with a large one
    // that does not: pages from the system cost about ten times the work
    // done in them, and the growth then measures the allocator.)
    for (int pass = 0; pass < 2; ++pass) {
        t = Now();
        if (!doc.Services().SaveProjectToFile(file)) {
            std::fprintf(stderr, "%d elements, %d walls: not saved\n", elements, walls);
            f.failed = true;
            return f;
        }
        f.save = Seconds(t);
    }

    if (elements > kMaxProjectElements || walls > kMaxWallsBlockSegments)
        return f;
    f.firstOpen = Open(file, elements);
    f.open = Open(file, elements);
    f.failed = f.firstOpen < 0 || f.open < 0;
    return f;
}

struct Size {
    const char* name;
    int elements;
    int walls;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessavo-bench-project-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "project.tvo";
    struct Removed {
        std::filesystem::path p;
        ~Removed()
        {
            std::error_code e;
            std::filesystem::remove_all(p, e);
        }
    } removed{folder};

    const Size sizes[] = {{"100 elements", 100, 4},  {"1,000 elements", 1000, 4}, {"10,000 elements", 10000, 4},
                          {"50 walls", 100, 50},     {"500 walls", 100, 500}};
    std::vector<Figures> median;
    bool failed = false;
    std::printf("%-16s %10s %10s %10s %10s %10s   (median of %d rounds, CPU seconds of the thread)\n", "project",
                "walls", "elements", "save", "open", "first open", rounds);
    for (const Size& s : sizes) {
        std::vector<double> w, b, sv, o, fo;
        for (int r = 0; r < rounds; ++r) {
            const Figures f = Round(s.elements, s.walls, file);
            failed = failed || f.failed;
            w.push_back(f.walls);
            b.push_back(f.build);
            sv.push_back(f.save);
            if (f.open >= 0)
                o.push_back(f.open);
            if (f.firstOpen >= 0)
                fo.push_back(f.firstOpen);
        }
        Figures m{Median(w), Median(b), Median(sv), o.empty() ? -1.0 : Median(o), fo.empty() ? -1.0 : Median(fo)};
        median.push_back(m);
        char open[64];
        if (m.open >= 0)
            std::snprintf(open, sizeof open, "%10.4f %10.4f", m.open, m.firstOpen);
        else
            std::snprintf(open, sizeof open, "%10s %10s", "refused", "refused");
        std::printf("%-16s %10.4f %10.4f %10.4f %s\n", s.name, m.walls, m.build, m.save, open);
    }
    if (failed) {
        std::printf("verdict: could not measure (a project was not built, saved or opened whole)\n");
        return 2;
    }

    // Growth per x10: elements 100 -> 1,000 -> 10,000, walls 50 -> 500; each
    // judged against its goal (the build's work grows as n^2).
    double worst = 0;  // growth as a share of its goal
    std::string worstName;
    auto growth = [&](const char* what, double from, double to, double goal) {
        if (from <= 0 || to < 0)
            return;
        const double g = to / from;
        std::printf("growth x10 %-34s x%-7.1f (goal x%.0f)\n", what, g, goal);
        if (g / goal > worst) {
            worst = g / goal;
            worstName = std::string(what) + " x" + std::to_string(static_cast<int>(std::lround(g))) + ", goal x" +
                        std::to_string(static_cast<int>(goal));
        }
    };
    growth("build 100 -> 1,000 elements", median[0].build, median[1].build, kBuildGrowthGoal);
    growth("build 1,000 -> 10,000 elements", median[1].build, median[2].build, kBuildGrowthGoal);
    growth("save 100 -> 1,000 elements", median[0].save, median[1].save, kGrowthGoal);
    growth("save 1,000 -> 10,000 elements", median[1].save, median[2].save, kGrowthGoal);
    growth("open 100 -> 1,000 elements", median[0].open, median[1].open, kGrowthGoal);
    growth("open 1,000 -> 10,000 elements", median[1].open, median[2].open, kGrowthGoal);
    growth("draw 50 -> 500 walls, one by one", median[3].walls, median[4].walls, kWallsGrowthGoal);
    growth("100 elements among 50 -> 500 walls", median[3].build, median[4].build, kGrowthGoal);
    growth("save 50 -> 500 walls", median[3].save, median[4].save, kGrowthGoal);
    growth("open 50 -> 500 walls", median[3].open, median[4].open, kGrowthGoal);

    // The first open of a session pays for its memory too: the limit holds for it.
    const double open1000 = median[1].firstOpen;
    if (open1000 < 0) {
        std::printf("verdict: could not measure (a 1,000-element project was not opened)\n");
        return 2;
    }
    const bool met = worst <= 1.0 && open1000 <= kOpenGoal;
    std::printf("verdict: goal %s: steepest growth %s; 1,000 elements open in %.3f s the first time (goal %.1f s)\n",
                met ? "met" : "missed", worstName.c_str(), open1000, kOpenGoal);
    return met ? 0 : 1;
}
