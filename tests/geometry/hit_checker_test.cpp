#include "geometry/HitChecker.h"
#include "geometry/Overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <utility>
#include <vector>

using tessavo::Region;

namespace {

THitChecker Holding(const Region& r)
{
    THitChecker c;
    c.SetRegion(&r);
    return c;
}

TEST(THitChecker, IntersectsAndIsInside)
{
    const Region big = Region::Rect(0, 0, 100, 100);
    const Region small = Region::Rect(10, 10, 20, 20);
    const Region partly = Region::Rect(90, 90, 150, 150);
    const Region touching = Region::Rect(100, 0, 200, 100);  // shares only the edge x = 100
    const Region empty;
    const Region ring = big.Subtracted(Region::Rect(40, 40, 60, 60));
    const Region inHole = Region::Rect(45, 45, 55, 55);

    struct Case {
        const Region* self;
        const Region* other;
        bool intersects, inside;
    };
    const Case cases[] = {
        {&small, &big, true, true},
        {&big, &small, true, false},
        {&partly, &big, true, false},
        {&big, &big, true, true},
        {&touching, &big, false, false},
        {&empty, &big, false, false},
        {&big, &empty, false, false},
        {&inHole, &ring, false, false},
        {&small, &ring, true, true},
        {&ring, &big, true, true},
    };
    for (const Case& c : cases) {
        const THitChecker self = Holding(*c.self), other = Holding(*c.other);
        EXPECT_EQ(self.Intersects(other), c.intersects) << (&c - cases);
        EXPECT_EQ(self.IsInside(other), c.inside) << (&c - cases);
    }
}

TEST(THitChecker, WithoutRegionOverlapsNothing)
{
    const Region big = Region::Rect(0, 0, 100, 100);
    const THitChecker none;
    EXPECT_EQ(none.GetRegion(), nullptr);
    const THitChecker some = Holding(big);
    EXPECT_FALSE(none.Intersects(some));
    EXPECT_FALSE(some.Intersects(none));
    EXPECT_FALSE(none.Intersects(none));
    EXPECT_FALSE(none.IsInside(some));
    EXPECT_FALSE(some.IsInside(none));
}

TEST(RegionAreaBySampling, SamplesCellCentres)
{
    const Region rect = Region::Rect(0, 0, 100, 50);
    EXPECT_EQ(RegionAreaBySampling(&rect, 10), 5000);
    EXPECT_EQ(RegionAreaBySampling(&rect, 1), 5000);
    // Centres (3 + 7i, 3 + 7j): i = 0..13 and j = 0..6 hit, 98 cells of 49.
    EXPECT_EQ(RegionAreaBySampling(&rect, 7), 4802);

    // Triangle of 10 pixels, counted exactly with step 1.
    const TPoint tri[] = {{0, 0}, {4, 0}, {0, 4}};
    const Region t = Region::Polygon(tri);
    EXPECT_EQ(RegionAreaBySampling(&t, 1), 10);

    const Region empty;
    EXPECT_EQ(RegionAreaBySampling(&empty, 10), 0);
    EXPECT_EQ(RegionAreaBySampling(nullptr, 10), 0);
    EXPECT_EQ(RegionAreaBySampling(&rect, 0), 0);   // would never advance
    EXPECT_EQ(RegionAreaBySampling(&rect, -5), 0);
}

// Each cell's centre tested on its own, as a person would count them.
int SampledPointByPoint(const Region& region, int step)
{
    if (region.IsEmpty())
        return 0;
    const tessavo::RegionRect box = region.BoundingBox();
    int area = 0;
    for (int y = box.top; y <= box.bottom; y += step)
        for (int x = box.left; x <= box.right; x += step)
            if (region.Contains(x + step / 2, y + step / 2))
                area += step * step;
    return area;
}

// Turned footprints of every size, held as outlines or as rows, and moved:
// counted along their rows, the cells are those the centres give.
TEST(RegionAreaBySampling, CountsTheCentresAlongTheRows)
{
    std::mt19937 rng(1011);
    const auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        const double a = between(0, 359) * 3.14159265358979 / 180.0;
        const double w = between(1, 900), h = between(1, 900);
        const int cx = between(-5000, 5000), cy = between(-5000, 5000);
        std::vector<TPoint> p;
        for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            p.push_back({cx + static_cast<int>(std::lround(u * w / 2 * std::cos(a) - v * h / 2 * std::sin(a))),
                         cy + static_cast<int>(std::lround(u * w / 2 * std::sin(a) + v * h / 2 * std::cos(a)))});
        const tessavo::RegionPolygon polygon{p, tessavo::FillMode::Winding};
        Region outline = Region::Combined(std::span(&polygon, 1), {}, {-100000, -100000, 100000, 100000});
        ASSERT_TRUE(outline.Offset(between(-50, 50), between(-50, 50)));
        const Region rows = outline.Banded();
        const int step = between(1, 23);
        const int expected = SampledPointByPoint(rows, step);
        ASSERT_EQ(RegionAreaBySampling(&outline, step), expected) << round;
        ASSERT_EQ(RegionAreaBySampling(&rows, step), expected) << round;
    }
}

TEST(TriangleBoxOverlap, BoundaryCases)
{
    const double centre[3] = {0, 0, 0};
    const double half[3] = {1, 1, 1};
    struct Case {
        double tri[3][3];
        int expected;
    };
    const Case cases[] = {
        // In the top face plane, inside that face: touching counts.
        {{{-0.5, -0.5, 1}, {0.5, -0.5, 1}, {0, 0.5, 1}}, 1},
        // 1e-9 above the top face.
        {{{-0.5, -0.5, 1 + 1e-9}, {0.5, -0.5, 1 + 1e-9}, {0, 0.5, 1 + 1e-9}}, 0},
        // Large triangle through the box, all corners outside.
        {{{-10, -10, 0}, {10, -10, 0}, {0, 20, 0}}, 1},
        // Degenerate: three equal corners inside.
        {{{0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}}, 1},
        // In the plane z = 0 beside the corner (1, 1): bounding boxes and planes
        // meet, only an edge-cross axis separates; on the line x + y = 2 it touches.
        {{{0.8, 1.5, 0}, {1.5, 0.8, 0}, {1.5, 1.5, 0}}, 0},
        {{{0.5, 1.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}}, 1},
        // Cutting off the corner (1, 1, 1): the plane x + y + z = k.
        {{{3.1, 0, 0}, {0, 3.1, 0}, {0, 0, 3.1}}, 0},
        {{{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}, 1},
        {{{2.9, 0, 0}, {0, 2.9, 0}, {0, 0, 2.9}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleBoxOverlap(centre, half, c.tri), c.expected) << (&c - cases);

    // The box centre moves the triangle, not the other way round.
    const double far[3] = {100, 0, 0};
    const double tri[3][3] = {{99.5, 0, 0}, {100.5, 0, 0}, {100, 0.5, 0}};
    EXPECT_EQ(TriangleBoxOverlap(far, half, tri), 1);
    EXPECT_EQ(TriangleBoxOverlap(centre, half, tri), 0);
}

TEST(PlaneBoxOverlap, SignsOfTheNormal)
{
    const double half[3] = {1, 1, 1};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, zero[3] = {0, 0, 0};
    const double atTop[3] = {0, 0, 1}, above[3] = {0, 0, 1.5}, origin[3] = {0, 0, 0};
    EXPECT_EQ(PlaneBoxOverlap(up, atTop, half), 1);
    EXPECT_EQ(PlaneBoxOverlap(down, atTop, half), 1);
    EXPECT_EQ(PlaneBoxOverlap(up, above, half), 0);
    EXPECT_EQ(PlaneBoxOverlap(down, above, half), 0);
    EXPECT_EQ(PlaneBoxOverlap(zero, above, half), 1);
    const double diag[3] = {1, 1, 1}, corner[3] = {1, 1, 1}, past[3] = {1, 1, 1.0001};
    EXPECT_EQ(PlaneBoxOverlap(diag, corner, half), 1);
    EXPECT_EQ(PlaneBoxOverlap(diag, past, half), 0);
    EXPECT_EQ(PlaneBoxOverlap(diag, origin, half), 1);
}

}  // namespace
