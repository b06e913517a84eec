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
#include "tests/walls/plan_families.h"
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

// Rectangle 4000 x 3000, walls 100 thick outside; the regions lie in the
// walls' millimetres, whatever the plan offsets (3095 and 3595 here).
class RectangleRegions : public ::testing::Test {
protected:
    void SetUp() override
    {
        walls = AddRectangle(w, 4000, 3000, 100);
        w.UpdateRegions(&kViewRecord);
        ASSERT_NE(w.FloorRegion, nullptr);
        ASSERT_NE(w.WallsRegion, nullptr);
    }
    bool Floor(int x, int y) const { return w.FloorRegion->Contains(x, y); }
    bool Wall(int x, int y) const { return w.WallsRegion->Contains(x, y); }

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
    auto floor = [&](int x, int y) { return w.FloorRegion->Contains(x, y); };
    auto wall = [&](int x, int y) { return w.WallsRegion->Contains(x, y); };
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

// A wall drawn out of the room moves the plan's centring, not the regions:
// what stands in the room is placed in the walls' millimetres, and the
// regions kept across the update are those the walls give when built anew.
TEST(PlanRegions, AWallReachingOutOfTheRoomMovesNoRegion)
{
    struct Case {
        const char* what;
        Point3 from, to;
    };
    const Case cases[] = {
        {"past the far-x side", P(4050, 1500), P(7000, 1500)},
        {"past the far-y side", P(2000, 3050), P(2000, 6000)},
        {"past the near-x side", P(-50, 1500), P(-3000, 1500)},
        {"past the near-y side", P(2000, -50), P(2000, -3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWalls w;
        AddRectangle(w, 4000, 3000, 100);
        w.UpdateRegions(&kViewRecord);
        w.AddSegment(c.from, c.to, 1, 100, 2600, 0);
        w.UpdateRegions(&kViewRecord);
        // The room's floor where it was, three units short of its walls.
        EXPECT_TRUE(w.FloorRegion->Contains(3, 3));
        EXPECT_FALSE(w.FloorRegion->Contains(2, 3));
        EXPECT_TRUE(w.FloorRegion->Contains(3996, 2996));
        EXPECT_FALSE(w.FloorRegion->Contains(3997, 2996));

        TWalls fresh;
        for (const TWallSegment* s : w.Segments)
            fresh.AddSegment(s->StartPoint, s->EndPoint, s->SplitFlag, s->Thickness, s->Height, s->GroupId);
        fresh.UpdateRegions(&kViewRecord);
        ASSERT_EQ(fresh.SegmentCount(), w.SegmentCount());
        EXPECT_EQ(*w.FloorRegion, *fresh.FloorRegion);
        EXPECT_EQ(*w.WallsRegion, *fresh.WallsRegion);
        for (int i = 0; i < w.SegmentCount(); ++i)
            EXPECT_EQ(w.Segments[i]->PlanPoints, fresh.Segments[i]->PlanPoints) << "wall " << i;
    }
}

// The box of every wall's line, grown by the plan's size: where the
// regions may have pixels.
tessavo::RegionRect PlanWithSpare(const TWalls& w)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TWallSegment* s : w.Segments)
        for (const Point3& p : {s->StartPoint, s->EndPoint}) {
            left = std::min(left, static_cast<int>(p.x));
            right = std::max(right, static_cast<int>(p.x) + 1);
            top = std::min(top, static_cast<int>(p.y));
            bottom = std::max(bottom, static_cast<int>(p.y) + 1);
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
    const auto floor = [&](int x, int y) { return w.FloorRegion->Contains(x, y); };
    const auto wall = [&](int x, int y) { return w.WallsRegion->Contains(x, y); };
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

// The floor and walls regions built one polygon at a time, each polygon made
// into rows and each union and subtraction walking the rows built so far: how
// they were built before they were made in one pass and kept as outlines.
// Kept to check the regions against, whole or inside a window.
void WallByWallRegions(const TWalls& w, tessavo::Region& floor, tessavo::Region& walls,
                       const tessavo::RegionRect* window = nullptr)
{
    const float s = 1.0f;
    const std::int32_t ox = 0, oy = 0;  // the regions lie in the walls' millimetres
    tessavo::RegionRect bound = w.PlanBound(s, ox, oy, 10290, 10290);
    if (window) {
        bound = {std::max(bound.left, window->left), std::max(bound.top, window->top),
                 std::min(bound.right, window->right), std::min(bound.bottom, window->bottom)};
        if (bound.left >= bound.right || bound.top >= bound.bottom) {
            floor = walls = tessavo::Region();
            return;
        }
    }
    // A polygon whose points lie beyond the bound has no pixel in it.
    const auto polygon = [&bound](const std::vector<TPoint>& p) {
        if (p.size() < 3)
            return tessavo::Region();
        const auto [left, right] = std::minmax_element(p.begin(), p.end(), [](TPoint a, TPoint b) { return a.x < b.x; });
        const auto [top, bottom] = std::minmax_element(p.begin(), p.end(), [](TPoint a, TPoint b) { return a.y < b.y; });
        if (right->x < bound.left || left->x >= bound.right || bottom->y < bound.top || top->y >= bound.bottom)
            return tessavo::Region();
        return tessavo::Region::Polygon(p, tessavo::FillMode::Winding, bound).Banded();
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
        if (const tessavo::Region cut = polygon(quad); !cut.IsEmpty())
            floor = floor.Subtracted(cut);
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
        if (const tessavo::Region body =
                polygon({map(seg->StartPoint.x, seg->StartPoint.y), p1, p2, map(seg->EndPoint.x, seg->EndPoint.y)});
            !body.IsEmpty())
            walls = walls.United(body);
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
            if (const tessavo::Region end = polygon({map(x0, y0), map(x1, y0), map(x1, y1), map(x0, y1)});
                !end.IsEmpty())
                walls = walls.Subtracted(end);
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

// Building the regions visits each wall's polygons a few times, whatever
// rows they span: the rooms that took seconds and gigabytes when every row
// was made (a zigzag room 398 m across, 500 long walls at 45 degrees) cost no
// more per wall than a square room.
TEST(PlanRegions, BuildingTheRegionsCostsTheWallsNotTheirRows)
{
    std::vector<planfamilies::Family> rooms = planfamilies::Families();
    rooms.push_back({"a square 4 m wide", "", planfamilies::Closed({P(0, 0), P(4000, 0), P(4000, 4000), P(0, 4000)}),
                     100});
    for (const planfamilies::Family& room : rooms) {
        SCOPED_TRACE(room.name);
        TWalls w;
        planfamilies::AddWalls(w, room);
        const std::uint64_t before = tessavo::Region::WorkDone();
        w.UpdateRegions(&kViewRecord);
        const std::uint64_t work = tessavo::Region::WorkDone() - before;
        EXPECT_LE(work, 64u * static_cast<std::uint64_t>(w.SegmentCount() + 1));
    }
}

// A footprint the document tests against the regions: a rectangle turned by
// `angle` degrees about (x, y).
tessavo::Region Footprint(int x, int y, int w, int h, double angle)
{
    const double a = angle * std::numbers::pi / 180.0;
    std::vector<TPoint> corners;
    const int signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& [u, v] : signs)
        corners.push_back(TPoint{x + static_cast<int>(std::lround(u * w / 2.0 * std::cos(a) - v * h / 2.0 * std::sin(a))),
                                 y + static_cast<int>(std::lround(u * w / 2.0 * std::sin(a) + v * h / 2.0 * std::cos(a)))});
    return tessavo::Region::Polygon(corners);
}

// Whether an element's footprint hits a region and stands wholly in it, as
// the document asks.
std::pair<bool, bool> HitAndInside(const tessavo::Region& footprint, const tessavo::Region& region)
{
    THitChecker f, r;
    f.SetRegion(&footprint);
    r.SetRegion(&region);
    return {f.Intersects(r), f.IsInside(r)};
}

// The places where the regions' edges lie: each wall's corners in plan
// space, and its middle. Of every wall, or of `most` walls spread over the list.
std::vector<TPoint> WallPlaces(const TWalls& w, std::size_t most)
{
    std::vector<TPoint> places;
    const std::size_t n = w.Segments.size();
    for (std::size_t k = 0; k < std::min(n, most); ++k) {
        const TWallSegment* s = w.Segments[k * n / std::min(n, most)];
        if (s->PlanPoints.size() < 4)
            continue;
        std::int64_t x = 0, y = 0;
        bool near = true;
        for (std::size_t i = 0; i < 4; ++i) {
            const TPoint q = s->PlanPoints[i];
            // A corner where two walls run almost in line lies far out.
            near = near && std::abs(q.x) < (1 << 30) && std::abs(q.y) < (1 << 30);
            x += q.x;
            y += q.y;
        }
        if (!near)
            continue;
        places.insert(places.end(), s->PlanPoints.begin(), s->PlanPoints.begin() + 4);
        places.push_back(TPoint{static_cast<int>(x / 4), static_cast<int>(y / 4)});
    }
    return places;
}

// Every kind of room, its regions as they are kept against the same regions
// made into rows wall by wall, as they were built before: where the rows are
// cheap enough to make whole, the same pixel counts, the same answer at
// points spread over the plan and around every wall's corners, and the same
// hits and containment of footprints; in every room, at its full size, the
// same pixels in a window around the corners and the middle of walls spread
// over its list, and the same footprint tests there.
TEST(PlanRegions, KeptRegionsAnswerAsTheRowsDid)
{
    using planfamilies::Family;
    std::vector<Family> rooms = {
        {"rectangle 4 x 3 m", "", planfamilies::Closed({P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)}), 100},
        {"zigzag room 3 x 1 m, 12 walls", "", planfamilies::Zigzag(12, 3000, 1000), 100},
        {"4 parallel 45-degree walls 300 mm apart, 1.5 m long", "", planfamilies::Parallel(4, 300, 1500), 100},
        {"fan of 6 walls 2 m across", "", planfamilies::Fan(6, 1000), 100},
    };
    const std::size_t wholeRooms = rooms.size();
    for (const Family& f : planfamilies::Families())
        rooms.push_back(f);

    for (std::size_t r = 0; r < rooms.size(); ++r) {
        const Family& room = rooms[r];
        SCOPED_TRACE(room.name);
        TWalls w;
        planfamilies::AddWalls(w, room);
        // A dividing wall and a division in the rectangle.
        if (r == 0) {
            w.AddSegment(P(2000, 0), P(2000, 1500), 1, 100, 2600, 0);
            w.AddSegment(P(500, 500), P(1500, 500), 0, 0, 2600, 1);
        }
        w.UpdateRegions(&kViewRecord);
        ASSERT_NE(w.FloorRegion, nullptr);
        ASSERT_NE(w.WallsRegion, nullptr);
        const tessavo::Region& floor = *w.FloorRegion;
        const tessavo::Region& walls = *w.WallsRegion;

        if (r < wholeRooms) {
            tessavo::Region floorRows, wallsRows;
            WallByWallRegions(w, floorRows, wallsRows);
            EXPECT_EQ(floor.PixelCount(), floorRows.PixelCount());
            EXPECT_EQ(walls.PixelCount(), wallsRows.PixelCount());
            EXPECT_EQ(floor.IsEmpty(), floorRows.IsEmpty());
            const tessavo::RegionRect box = wallsRows.BoundingBox();
            std::vector<TPoint> points = WallPlaces(w, w.Segments.size());
            for (int i = 0; i <= 12; ++i)
                for (int j = 0; j <= 12; ++j)
                    points.push_back({box.left + static_cast<int>((box.right - box.left) * std::int64_t{i} / 12),
                                      box.top + static_cast<int>((box.bottom - box.top) * std::int64_t{j} / 12)});
            int differing = 0;
            for (const TPoint p : points)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        differing += floor.Contains(p.x + dx, p.y + dy) != floorRows.Contains(p.x + dx, p.y + dy);
                        differing += walls.Contains(p.x + dx, p.y + dy) != wallsRows.Contains(p.x + dx, p.y + dy);
                    }
            EXPECT_EQ(differing, 0) << "of " << points.size() * 18 << " point tests";
            for (std::size_t i = 0; i < points.size(); i += points.size() / 6 + 1) {
                const tessavo::Region fp = Footprint(points[i].x, points[i].y, 120, 80, 30.0 * static_cast<double>(i));
                const tessavo::Region fpRows = fp.Banded();
                EXPECT_EQ(HitAndInside(fp, floor), HitAndInside(fpRows, floorRows)) << i;
                EXPECT_EQ(HitAndInside(fp, walls), HitAndInside(fpRows, wallsRows)) << i;
            }
        }

        for (const TPoint p : WallPlaces(w, w.Segments.size() > 100 ? 1 : 3)) {
            const tessavo::RegionRect window{p.x - 12, p.y - 12, p.x + 12, p.y + 12};
            tessavo::Region floorRows, wallsRows;
            WallByWallRegions(w, floorRows, wallsRows, &window);
            const tessavo::Region rect = tessavo::Region::Rect(window);
            ASSERT_EQ(floor.Intersected(rect), floorRows) << p.x << "," << p.y;
            ASSERT_EQ(walls.Intersected(rect), wallsRows) << p.x << "," << p.y;
            for (int y = window.top; y < window.bottom; y += 3)
                for (int x = window.left; x < window.right; x += 3) {
                    ASSERT_EQ(floor.Contains(x, y), floorRows.Contains(x, y)) << x << "," << y;
                    ASSERT_EQ(walls.Contains(x, y), wallsRows.Contains(x, y)) << x << "," << y;
                }
            const tessavo::Region fp = Footprint(p.x, p.y, 16, 10, p.x % 90);
            EXPECT_EQ(HitAndInside(fp, floor), HitAndInside(fp.Banded(), floorRows)) << p.x << "," << p.y;
            EXPECT_EQ(HitAndInside(fp, walls), HitAndInside(fp.Banded(), wallsRows)) << p.x << "," << p.y;
        }
    }
}

} // namespace
