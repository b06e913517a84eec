#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/HitChecker.h"
#include "geometry/PlanGeometry.h"
#include "platform/region/Region.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

const int kViewRecord = 1;   // any non-null view record

TEST(PlanSpace, OffsetsAndRanges)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 0);
    EXPECT_FLOAT_EQ(TWalls::GetPlanScale(), 1.0f);
    float ox = 0, oy = 0, lo = 0, hi = 0;
    w.GetPlanOffset(nullptr, ox, oy);
    EXPECT_FLOAT_EQ(ox, 3145.0f);
    EXPECT_FLOAT_EQ(oy, 3645.0f);
    w.GetPlanRangeX(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 3295.0f);
    EXPECT_FLOAT_EQ(hi, 6995.0f);
    w.GetPlanRangeY(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 3795.0f);
    EXPECT_FLOAT_EQ(hi, 6495.0f);

    TWalls empty;
    empty.GetPlanOffset(nullptr, ox, oy);
    EXPECT_FLOAT_EQ(ox, 5145.0f);
    EXPECT_FLOAT_EQ(oy, 5145.0f);
    empty.GetPlanRangeX(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5295.0f);
    EXPECT_FLOAT_EQ(hi, 4995.0f);   // low above high
}

TEST(PlanRegions, NothingBeforeTheFirstBuildOrWithoutAViewRecord)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(w.GetWallsRegion(), nullptr);
    w.UpdateRegions(nullptr);
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(w.RegionsStale, 1);
}

TEST(PlanRegions, SecondUpdateRebuildsNothing)
{
    TWalls w;
    auto s = AddRectangle(w, 4000, 3000, 100);
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(w.RegionsStale, 0);
    const tessavo::Region* floor = w.FloorRegion.get();
    const tessavo::Region* plan0 = s[0]->PlanRegion.get();
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(plan0, nullptr);
    EXPECT_EQ(s[0]->RegionsStale, 0);
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(w.FloorRegion.get(), floor);
    EXPECT_EQ(s[0]->PlanRegion.get(), plan0);

    // Both getters hand out the one holder, carrying the latest region.
    THitChecker* f = w.GetFloorRegion();
    EXPECT_EQ(f->GetRegion(), w.FloorRegion.get());
    THitChecker* wr = w.GetWallsRegion();
    EXPECT_EQ(wr, f);
    EXPECT_EQ(wr->GetRegion(), w.WallsRegion.get());

    // A rebuild moves the holder on to the new region it carried.
    w.RegionsStale = 1;
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(wr->GetRegion(), w.WallsRegion.get());
    s[0]->RegionsStale = 1;
    THitChecker* own = s[0]->GetRegion();
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(own->GetRegion(), s[0]->PlanRegion.get());

    w.Clear();
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(wr->GetRegion(), nullptr);
    EXPECT_EQ(w.RegionsStale, 1);
}

// Rectangle 4000 x 3000, walls 100 thick outside: extents 4100 x 3100, so the
// plan offsets are 3095 and 3595.
class RectangleRegions : public ::testing::Test {
protected:
    void SetUp() override
    {
        walls = AddRectangle(w, 4000, 3000, 100);
        w.UpdateRegions(&kViewRecord);
        ASSERT_NE(w.FloorRegion, nullptr);
        ASSERT_NE(w.WallsRegion, nullptr);
    }
    bool Floor(int x, int y) const { return w.FloorRegion->Contains(x + 3095, y + 3595); }
    bool Wall(int x, int y) const { return w.WallsRegion->Contains(x + 3095, y + 3595); }

    TWalls w;
    std::vector<TWallSegment*> walls;
};

TEST_F(RectangleRegions, FloorStopsThreeUnitsShortOfEveryWall)
{
    EXPECT_TRUE(Floor(2000, 1500));
    EXPECT_TRUE(Floor(3, 3));
    EXPECT_FALSE(Floor(2, 3));
    EXPECT_FALSE(Floor(3, 2));
    EXPECT_TRUE(Floor(3996, 2996));
    EXPECT_FALSE(Floor(3997, 2996));
    EXPECT_FALSE(Floor(3996, 2997));
    EXPECT_EQ(w.FloorRegion->PixelCount(), 3994LL * 2994LL);
}

TEST_F(RectangleRegions, WallsAreWidenedOutwardsAndFreedAtTheirEnds)
{
    EXPECT_TRUE(Wall(2000, -1));
    EXPECT_TRUE(Wall(2000, -100));
    EXPECT_TRUE(Wall(2000, -149));    // half a thickness beyond side 2
    EXPECT_FALSE(Wall(2000, -151));
    // The 3-unit strip belongs to neither region.
    for (int y : {0, 1, 2}) {
        EXPECT_FALSE(Wall(2000, y)) << y;
        EXPECT_FALSE(Floor(2000, y)) << y;
    }
    // Squares grown by the thickness around every wall end are cut out.
    EXPECT_FALSE(Wall(50, -50));
    EXPECT_FALSE(Wall(99, -50));
    EXPECT_TRUE(Wall(101, -50));
    EXPECT_FALSE(Wall(3950, 3050));
    EXPECT_TRUE(Wall(4050, 1500));
}

TEST(PlanRegions, DividingWallIsCutExactlyAndDivisionsAreIgnored)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.AddSegment(P(2000, 0), P(2000, 3000), 1, 100, 2600, 0);
    w.AddSegment(P(500, 500), P(1500, 500), 0, 0, 2600, 1);
    w.AddSegment(P(500, 1000), P(1500, 1000), 1, 0, 2600, 2);
    w.UpdateRegions(&kViewRecord);
    auto floor = [&](int x, int y) { return w.FloorRegion->Contains(x + 3095, y + 3595); };
    auto wall = [&](int x, int y) { return w.WallsRegion->Contains(x + 3095, y + 3595); };
    // The floor outline still follows the four room walls at the head of the list.
    EXPECT_TRUE(floor(1000, 1500));
    EXPECT_TRUE(floor(3000, 1500));
    EXPECT_TRUE(floor(1999, 1500));
    EXPECT_FALSE(floor(2000, 1500));
    EXPECT_FALSE(floor(2099, 1500));
    EXPECT_TRUE(floor(2100, 1500));
    // Divider without widening.
    EXPECT_TRUE(wall(2050, 1500));
    EXPECT_FALSE(wall(2101, 1500));
    EXPECT_FALSE(wall(1999, 1500));
    // Divisions cut nothing.
    EXPECT_TRUE(floor(1000, 500));
    EXPECT_TRUE(floor(1000, 1000));
    EXPECT_FALSE(wall(1000, 500));
}

// The box of every wall's line in plan space, grown by the plan's size:
// where the regions may have pixels.
tessavo::RegionRect PlanWithSpare(const TWalls& w)
{
    float fx = 0, fy = 0;
    w.GetPlanOffset(nullptr, fx, fy);
    const int ox = static_cast<int>(fx), oy = static_cast<int>(fy);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TWallSegment* s : w.Segments)
        for (const Point3& p : {s->StartPoint, s->EndPoint}) {
            left = std::min(left, static_cast<int>(p.x) + ox);
            right = std::max(right, static_cast<int>(p.x) + ox + 1);
            top = std::min(top, static_cast<int>(p.y) + oy);
            bottom = std::max(bottom, static_cast<int>(p.y) + oy + 1);
        }
    return {left - 10290, top - 10290, right + 10290, bottom + 10290};
}

bool Inside(const tessavo::Region* r, const tessavo::RegionRect& box)
{
    if (!r)
        return false;
    const tessavo::RegionRect b = r->BoundingBox();
    return r->IsEmpty() ||
           (b.left >= box.left && b.top >= box.top && b.right <= box.right && b.bottom <= box.bottom);
}

bool RegionsInsideThePlan(const TWalls& w)
{
    const tessavo::RegionRect box = PlanWithSpare(w);
    bool inside = Inside(w.FloorRegion.get(), box) && Inside(w.WallsRegion.get(), box);
    for (const TWallSegment* s : w.Segments)
        inside = inside && Inside(s->PlanRegion.get(), box);
    return inside;
}

// A corner far out makes no region of millions of rows: the regions are
// built within the walls' lines, with a plan's size to spare. Two walls drawn almost in line with different thicknesses meet
// 125 m out (their regions reached 57 m beyond the plan before, and took a
// second to build).
TEST(PlanRegions, AFarCornerStaysWithinThePlan)
{
    TWalls w;
    w.AddSegment(P(0, 0), P(5000, 5000), 0, 100, 2600, 0);
    TWallSegment* b = w.AddSegment(P(5000, 5000), P(10000, 10003), 0, 150, 2600, 0);
    ASSERT_GT(b->CornerAtStart.x, 100'000.0);
    w.UpdateRegions(&kViewRecord);
    EXPECT_TRUE(RegionsInsideThePlan(w));
    // Near the walls the regions are as before.
    float ox = 0, oy = 0;
    w.GetPlanOffset(nullptr, ox, oy);
    const auto floor = [&](int x, int y) { return w.FloorRegion->Contains(x + int(ox), y + int(oy)); };
    const auto wall = [&](int x, int y) { return w.WallsRegion->Contains(x + int(ox), y + int(oy)); };
    EXPECT_TRUE(wall(2550, 2450));
    EXPECT_FALSE(wall(2450, 2550));
    EXPECT_FALSE(floor(2550, 2450));
}

// Walls whose face normal is not a number (a height or a length so small
// that its reciprocal overflows) pushed the floor's strip to the end of the
// int range: one such wall took minutes to build, four ate the memory. Each
// build runs in a child process under an alarm, so that it cannot stall a run.
struct WallLine {
    Point3 start, end;
};

[[noreturn]] void BuildAndExit(const std::vector<WallLine>& lines, double height)
{
    alarm(10);
    TWalls w;
    for (const WallLine& l : lines)
        w.AddSegment(l.start, l.end, 0, 100, height, 0);
    Punkt o, n;
    w.Segments.front()->GetFaceNormal(o, n);
    if (std::isfinite(n.y))
        std::_Exit(2);  // not the wall this is about
    w.UpdateRegions(&kViewRecord);
    std::_Exit(RegionsInsideThePlan(w) ? 0 : 1);
}

TEST(PlanRegions, WallsWithoutANormalStayWithinThePlan)
{
    const double denormal = 5.74e-42;
    struct Case {
        const char* what;
        std::vector<WallLine> lines;
        double height;
    };
    const Case cases[] = {
        {"one wall of a denormal height", {{P(0, 0), P(1, 0)}}, denormal},
        {"four walls of a denormal height",
         {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1)}, {P(1, 1), P(0, 1)}, {P(0, 1), P(0, 0)}}, denormal},
        {"a wall 1e-43 long in a room", {{P(0, 0), P(1e-43, 0)}, {P(1e-43, 0), P(1000, 1000)}, {P(1000, 1000), P(0, 0)}},
         2600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(BuildAndExit(c.lines, c.height), ::testing::ExitedWithCode(0), "");
    }
}

// The floor and walls regions built one polygon at a time, each union and
// subtraction over the region built so far: how they were built before they
// were made in one pass. Kept to check the one-pass build against.
void WallByWallRegions(const TWalls& w, tessavo::Region& floor, tessavo::Region& walls)
{
    const float s = 1.0f;
    const std::int32_t ox = TruncToInt32((10290.0f - w.GetExtentX() * s) * 0.5f);
    const std::int32_t oy = TruncToInt32((10290.0f - w.GetExtentY() * s) * 0.5f);
    const tessavo::RegionRect bound = w.PlanBound(s, ox, oy, 10290, 10290);
    const auto polygon = [&bound](const std::vector<TPoint>& p) {
        return tessavo::Region::Polygon(p, tessavo::FillMode::Winding, bound);
    };
    const auto map = [&](double x, double y) {
        return TPoint{TruncToInt32(static_cast<float>(x) * s + static_cast<float>(ox)),
                      TruncToInt32(static_cast<float>(y) * s + static_cast<float>(oy))};
    };
    std::vector<TPoint> outline;
    for (const TWallSegment* seg : w.Segments) {
        if (seg->SplitFlag)
            break;
        outline.push_back(map(seg->StartPoint.x, seg->StartPoint.y));
    }
    floor = polygon(outline);
    for (const TWallSegment* seg : w.Segments) {
        if (seg->GroupId != 0)
            continue;
        std::vector<TPoint> quad;
        if (seg->SplitFlag) {
            quad = {map(seg->StartPoint.x, seg->StartPoint.y), map(seg->EndPoint.x, seg->EndPoint.y),
                    map(seg->CornerAtEnd.x, seg->CornerAtEnd.y), map(seg->CornerAtStart.x, seg->CornerAtStart.y)};
        } else {
            Punkt o, n;
            seg->GetFaceNormal(o, n);
            const int shx = TruncToInt32(-3.0 * n.x), shy = TruncToInt32(-3.0 * n.y);
            const auto moved = [&](const Point3& p) {
                return TPoint{TruncToInt32(static_cast<float>(p.x) * s + static_cast<float>(ox) + s * static_cast<float>(shx)),
                              TruncToInt32(static_cast<float>(p.y) * s + static_cast<float>(oy) + s * static_cast<float>(shy))};
            };
            quad = {moved(seg->StartPoint), moved(seg->EndPoint), map(seg->CornerAtEnd.x, seg->CornerAtEnd.y),
                    map(seg->CornerAtStart.x, seg->CornerAtStart.y)};
        }
        floor = floor.Subtracted(polygon(quad));
    }
    walls = tessavo::Region();
    for (const TWallSegment* seg : w.Segments) {
        if (seg->GroupId != 0)
            continue;
        Punkt o, n;
        seg->GetFaceNormal(o, n);
        const int tx = TruncToInt32(-n.x * seg->Thickness), ty = TruncToInt32(-n.y * seg->Thickness);
        TPoint p1 = map(seg->CornerAtStart.x, seg->CornerAtStart.y);
        TPoint p2 = map(seg->CornerAtEnd.x, seg->CornerAtEnd.y);
        if (!seg->SplitFlag) {
            p1 = TPoint{TruncToInt32(p1.x - tx * s * 0.5f), TruncToInt32(p1.y - ty * s * 0.5f)};
            p2 = TPoint{TruncToInt32(p2.x - tx * s * 0.5f), TruncToInt32(p2.y - ty * s * 0.5f)};
        }
        walls = walls.United(
            polygon({map(seg->StartPoint.x, seg->StartPoint.y), p1, p2, map(seg->EndPoint.x, seg->EndPoint.y)}));
    }
    for (int pass = 0; pass < 2; ++pass)
        for (const TWallSegment* seg : w.Segments) {
            if (seg->GroupId != 0)
                continue;
            const Point3& A = pass == 0 ? seg->StartPoint : seg->EndPoint;
            const Point3& C = pass == 0 ? seg->CornerAtStart : seg->CornerAtEnd;
            const int x0 = TruncToInt32(TruncToInt32(std::min(A.x, C.x)) - seg->Thickness);
            const int y0 = TruncToInt32(TruncToInt32(std::min(A.y, C.y)) - seg->Thickness);
            const int x1 = TruncToInt32(TruncToInt32(std::max(A.x, C.x)) + seg->Thickness);
            const int y1 = TruncToInt32(TruncToInt32(std::max(A.y, C.y)) + seg->Thickness);
            walls = walls.Subtracted(polygon({map(x0, y0), map(x1, y0), map(x1, y1), map(x0, y1)}));
        }
}

// Rooms of every shape the editors make: rectangles, round rooms of many
// slanted walls, star-shaped rooms with corners turning both ways, each
// sometimes with a dividing wall and divisions, walls of various
// thicknesses, one-sided or none.
struct RandomRooms {
    std::mt19937 rng{20261215};

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Make(TWalls& w)
    {
        const double thicknesses[] = {0, 1, 50, 100, 150, 400};
        const double thickness = thicknesses[Between(0, 5)];
        const double cx = Uniform(-5000, 5000), cy = Uniform(-5000, 5000);
        std::vector<Point3> corners;
        switch (Between(0, 2)) {
        case 0: {
            const double sx = Uniform(400, 2000), sy = Uniform(400, 2000);
            corners = {P(cx, cy), P(cx + sx, cy), P(cx + sx, cy + sy), P(cx, cy + sy)};
            break;
        }
        case 1: {
            const int n = Between(3, 24);
            const double r = Uniform(250, 1000), phase = Uniform(0, 1);
            for (int i = 0; i < n; ++i) {
                const double a = 2 * std::numbers::pi * (i + phase) / n;
                corners.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
            }
            break;
        }
        default: {
            const int n = Between(4, 16);
            std::vector<double> angles;
            for (int i = 0; i < n; ++i)
                angles.push_back(Uniform(0, 2 * std::numbers::pi));
            std::sort(angles.begin(), angles.end());
            const double r = Uniform(500, 1000);
            for (double a : angles) {
                const double ri = r * Uniform(0.35, 1.0);
                corners.push_back(P(cx + ri * std::cos(a), cy + ri * std::sin(a)));
            }
        }
        }
        AddRoom(w, corners, thickness);
        if (Between(0, 2) == 0)
            w.AddSegment(P(cx + Uniform(-300, 300), cy + Uniform(-300, 300)),
                         P(cx + Uniform(300, 900), cy + Uniform(300, 900)), 1, Between(0, 1) ? 100 : 0, 2600, 0);
        if (Between(0, 2) == 0)
            w.AddSegment(P(cx - 200, cy - 200), P(cx + 200, cy + Uniform(-300, 300)), 0, 0, 2600, Between(1, 2));
    }
};

TEST(PlanRegions, OnePassBuildGivesTheRegionsOfTheWallByWallBuild)
{
    RandomRooms rooms;
    for (int round = 0; round < 24; ++round) {
        TWalls w;
        rooms.Make(w);
        w.UpdateRegions(&kViewRecord);
        tessavo::Region floor, walls;
        WallByWallRegions(w, floor, walls);
        ASSERT_NE(w.FloorRegion, nullptr);
        ASSERT_EQ(*w.FloorRegion, floor) << round;
        ASSERT_EQ(*w.WallsRegion, walls) << round;
        EXPECT_EQ(w.FloorRegion->PixelCount(), floor.PixelCount()) << round;
    }
}

// The rows of the plan each wall's polygons reach (its line and corners,
// grown by its thickness and the floor's strip), and the rows of the floor's
// outline, within the plan's bound: what building the regions must visit.
std::int64_t RowsTheWallsCover(const TWalls& w)
{
    float fx = 0, fy = 0;
    w.GetPlanOffset(nullptr, fx, fy);
    const int oy = TruncToInt32(fy);
    const tessavo::RegionRect bound = w.PlanBound(1.0f, TruncToInt32(fx), oy, 10290, 10290);
    const auto rows = [&](double y0, double y1) {
        const double top = std::max<double>(std::min(y0, y1) + oy, bound.top);
        const double bottom = std::min<double>(std::max(y0, y1) + oy, bound.bottom);
        return bottom > top ? static_cast<std::int64_t>(bottom - top) + 1 : 0;
    };
    std::int64_t total = 0;
    std::vector<const Point3*> outline;
    for (const TWallSegment* s : w.Segments) {
        if (s->SplitFlag)
            break;
        outline.push_back(&s->StartPoint);
    }
    for (std::size_t i = 0; i < outline.size(); ++i)
        total += rows(outline[i]->y, outline[(i + 1) % outline.size()]->y);
    for (const TWallSegment* s : w.Segments) {
        double lo = s->StartPoint.y, hi = lo;
        for (const Point3& p : {s->EndPoint, s->CornerAtStart, s->CornerAtEnd}) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        const double grow = 1.5 * std::fabs(s->Thickness) + 3;
        total += rows(lo - grow, hi + grow);
    }
    return total + 1;
}

// Building the regions visits each wall's rows a few times (about 5 visits
// per row here), not every row of the plan for every wall: when each wall was
// united with and cut from the regions built so far, the round room of 48
// slanted walls cost 110 visits per row, and more the more walls.
TEST(PlanRegions, BuildingTheRegionsCostsTheRowsEachWallCovers)
{
    struct Room {
        const char* what;
        int walls;
        double radius;
    };
    const Room rooms[] = {{"round, 48 walls, 20 m across", 48, 10'000},
                          {"round, 96 walls, 10 m across", 96, 5'000},
                          {"a square 4 m wide", 4, 2'000}};
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.what);
        TWalls w;
        std::vector<Point3> corners;
        for (int i = 0; i < room.walls; ++i) {
            const double a = 2 * std::numbers::pi * (i + 0.5) / room.walls;
            corners.push_back(P(room.radius * std::cos(a), room.radius * std::sin(a)));
        }
        AddRoom(w, corners, 150);
        const std::uint64_t before = tessavo::Region::WorkDone();
        w.UpdateRegions(&kViewRecord);
        const std::uint64_t work = tessavo::Region::WorkDone() - before;
        const std::int64_t rows = RowsTheWallsCover(w);
        EXPECT_LE(work, static_cast<std::uint64_t>(16 * rows)) << "rows " << rows;
    }
}

} // namespace
