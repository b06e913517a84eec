#include "platform/region/Region.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <optional>
#include <vector>

using tessavo::FillMode;
using tessavo::Region;
using tessavo::RegionKind;
using tessavo::RegionRect;

namespace {

// Every pixel of the region inside a window, row by row, as '#' and '.'.
std::string Picture(const Region& r, int x0, int y0, int x1, int y1)
{
    std::string s;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            s += r.Contains(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

Region Poly(std::vector<TPoint> pts, FillMode mode = FillMode::Winding)
{
    return Region::Polygon(pts, mode);
}

TEST(Region, RectangleExcludesRightAndBottomEdges)
{
    const Region r = Region::Rect(0, 0, 10, 10);
    EXPECT_EQ(r.Kind(), RegionKind::Simple);
    EXPECT_EQ(r.BoundingBox(), (RegionRect{0, 0, 10, 10}));
    EXPECT_EQ(r.PixelCount(), 100);
    struct Case { int x, y; bool in; };
    const Case cases[] = {{0, 0, true}, {9, 9, true}, {9, 0, true},  {10, 5, false},
                          {5, 10, false}, {-1, 5, false}, {5, -1, false}, {10, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.in) << c.x << "," << c.y;

    // Corners in any order; zero width or height is empty.
    EXPECT_EQ(Region::Rect(10, 10, 0, 0), r);
    EXPECT_TRUE(Region::Rect(5, 0, 5, 10).IsEmpty());
    EXPECT_TRUE(Region::Rect(0, 5, 10, 5).IsEmpty());
    EXPECT_EQ(Region().Kind(), RegionKind::Empty);
    EXPECT_EQ(Region().BoundingBox(), RegionRect{});
    EXPECT_FALSE(Region().Contains(0, 0));
}

TEST(Region, PolygonScanConversion)
{
    // An axis-aligned square outline equals the rectangle, in either direction.
    EXPECT_EQ(Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Region::Rect(0, 0, 10, 10));
    EXPECT_EQ(Poly({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), Region::Rect(0, 0, 10, 10));
    EXPECT_EQ(Poly({{-5, -3}, {5, -3}, {5, 2}, {-5, 2}}), Region::Rect(-5, -3, 5, 2));

    // Right triangle: row y holds x = 0 .. 3 - y (a pixel on the hypotenuse is out).
    const Region tri = Poly({{0, 0}, {4, 0}, {0, 4}});
    EXPECT_EQ(Picture(tri, -1, -1, 5, 5),
              "......\n"
              ".####.\n"
              ".###..\n"
              ".##...\n"
              ".#....\n"
              "......\n");
    EXPECT_EQ(tri.PixelCount(), 10);
    EXPECT_EQ(tri.BoundingBox(), (RegionRect{0, 0, 4, 4}));
    EXPECT_EQ(tri.Kind(), RegionKind::Complex);

    // Diamond about (3, 3): a pixel on a left edge is in, on a right edge out,
    // so row y holds [3 - k, 3 + k) and the top vertex alone is empty.
    const Region diamond = Poly({{3, 0}, {6, 3}, {3, 6}, {0, 3}});
    EXPECT_EQ(Picture(diamond, 0, 0, 7, 7),
              ".......\n"
              "..##...\n"
              ".####..\n"
              "######.\n"
              ".####..\n"
              "..##...\n"
              ".......\n");

    // Non-integer crossings: the edge from (0, 0) to (3, 2) crosses row 1 at
    // x = 1.5, so (1, 1) is in and (2, 1) is out.
    const Region slim = Poly({{0, 0}, {3, 2}, {0, 2}});
    EXPECT_EQ(Picture(slim, 0, 0, 4, 3),
              "....\n"
              "##..\n"
              "....\n");
    // Negative coordinates round the same way (ceil, not truncation).
    Region shifted = slim;
    ASSERT_TRUE(shifted.Offset(-7, -5));
    EXPECT_EQ(Poly({{-7, -5}, {-4, -3}, {-7, -3}}), shifted);

    // Fewer than three points, or a flat outline, give an empty region.
    EXPECT_TRUE(Poly({{0, 0}, {10, 10}}).IsEmpty());
    EXPECT_TRUE(Poly({{0, 0}, {5, 0}, {10, 0}}).IsEmpty());
}

TEST(Region, WindingAndAlternateFill)
{
    // The same square traced twice: winding number 2 is inside, an even count is not.
    const std::vector<TPoint> twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10},
                                       {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Poly(twice, FillMode::Winding), Region::Rect(0, 0, 10, 10));
    EXPECT_TRUE(Poly(twice, FillMode::Alternate).IsEmpty());

    // Outer square with an inner square traced the same way (winding 2 inside)
    // versus the opposite way (winding 0: a hole).
    const std::vector<TPoint> sameWay = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0},
                                         {3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}};
    const std::vector<TPoint> oppositeWay = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0},
                                             {3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}};
    const Region full = Region::Rect(0, 0, 9, 9);
    const Region holed = full.Subtracted(Region::Rect(3, 3, 6, 6));
    EXPECT_EQ(Poly(sameWay, FillMode::Winding), full);
    EXPECT_EQ(Poly(sameWay, FillMode::Alternate), holed);
    EXPECT_EQ(Poly(oppositeWay, FillMode::Winding), holed);
}

TEST(Region, CombinationsAreCanonical)
{
    const Region a = Region::Rect(0, 0, 10, 10);
    const Region b = Region::Rect(5, 5, 15, 15);
    EXPECT_EQ(a.Intersected(b), Region::Rect(5, 5, 10, 10));
    EXPECT_EQ(a.United(b).PixelCount(), 175);
    EXPECT_EQ(a.United(b).BoundingBox(), (RegionRect{0, 0, 15, 15}));
    EXPECT_EQ(a.Subtracted(b).PixelCount(), 75);
    EXPECT_EQ(a.Xored(b).PixelCount(), 150);
    EXPECT_EQ(a.Xored(b), a.United(b).Subtracted(a.Intersected(b)));

    // Touching rectangles share no pixel; their union is one rectangle again.
    const Region right = Region::Rect(10, 0, 20, 10);
    const Region below = Region::Rect(0, 10, 10, 20);
    EXPECT_TRUE(a.Intersected(right).IsEmpty());
    EXPECT_TRUE(a.Intersected(below).IsEmpty());
    EXPECT_EQ(a.United(right), Region::Rect(0, 0, 20, 10));
    EXPECT_EQ(a.United(right).Kind(), RegionKind::Simple);
    EXPECT_EQ(a.United(below), Region::Rect(0, 0, 10, 20));

    // The same L shape built two ways compares equal.
    const Region l1 = Region::Rect(0, 0, 4, 10).United(Region::Rect(4, 6, 10, 10));
    const Region l2 = Region::Rect(0, 0, 4, 6).United(Region::Rect(0, 6, 10, 10));
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(l1, Poly({{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}}));
    EXPECT_EQ(l1.Rects(), (std::vector<RegionRect>{{0, 0, 4, 6}, {0, 6, 10, 10}}));

    // A hole: the ring's pixels and its bounding box.
    const Region ring = a.Subtracted(Region::Rect(3, 3, 6, 6));
    EXPECT_EQ(ring.Kind(), RegionKind::Complex);
    EXPECT_EQ(ring.PixelCount(), 91);
    EXPECT_FALSE(ring.Contains(3, 3));
    EXPECT_FALSE(ring.Contains(5, 5));
    EXPECT_TRUE(ring.Contains(2, 3));
    EXPECT_TRUE(ring.Contains(6, 6));
    EXPECT_EQ(ring.BoundingBox(), (RegionRect{0, 0, 10, 10}));
    EXPECT_TRUE(ring.Subtracted(a).IsEmpty());
    EXPECT_EQ(ring.United(Region::Rect(3, 3, 6, 6)), a);

    // With an empty region.
    EXPECT_TRUE(a.Intersected(Region()).IsEmpty());
    EXPECT_EQ(a.United(Region()), a);
    EXPECT_EQ(a.Subtracted(Region()), a);
    EXPECT_TRUE(Region().Subtracted(a).IsEmpty());
}

// Winding number of a point strictly off the outline; on the outline -> nullopt.
std::optional<int> ReferenceWinding(const std::vector<TPoint>& pts, int px, int py)
{
    int w = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        const std::int64_t cross = std::int64_t(b.x - a.x) * (py - a.y) - std::int64_t(b.y - a.y) * (px - a.x);
        const bool withinX = std::min(a.x, b.x) <= px && px <= std::max(a.x, b.x);
        const bool withinY = std::min(a.y, b.y) <= py && py <= std::max(a.y, b.y);
        if (cross == 0 && withinX && withinY)
            return std::nullopt;
        if (a.y <= py && b.y > py && cross > 0)
            ++w;
        else if (a.y > py && b.y <= py && cross < 0)
            --w;
    }
    return w;
}

TEST(Region, RandomPolygonsAgreeWithPointTestsAndSetAlgebra)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-20, 20);
    std::uniform_int_distribution<int> count(3, 8);
    for (int round = 0; round < 200; ++round) {
        std::vector<TPoint> pa(count(rng)), pb(count(rng));
        for (TPoint& p : pa)
            p = {coord(rng), coord(rng)};
        for (TPoint& p : pb)
            p = {coord(rng), coord(rng)};
        const Region a = Poly(pa), b = Poly(pb);
        const Region alt = Poly(pa, FillMode::Alternate);
        const Region both = a.Intersected(b), any = a.United(b), diff = a.Subtracted(b), sym = a.Xored(b);
        std::int64_t pixels = 0;
        for (int y = -22; y < 22; ++y)
            for (int x = -22; x < 22; ++x) {
                const bool inA = a.Contains(x, y), inB = b.Contains(x, y);
                pixels += inA;
                if (const auto w = ReferenceWinding(pa, x, y)) {
                    ASSERT_EQ(inA, *w != 0) << round << ": " << x << "," << y;
                    ASSERT_EQ(alt.Contains(x, y), (*w & 1) != 0) << round << ": " << x << "," << y;
                }
                ASSERT_EQ(both.Contains(x, y), inA && inB);
                ASSERT_EQ(any.Contains(x, y), inA || inB);
                ASSERT_EQ(diff.Contains(x, y), inA && !inB);
                ASSERT_EQ(sym.Contains(x, y), inA != inB);
            }
        ASSERT_EQ(a.PixelCount(), pixels) << round;
        ASSERT_EQ(a.Intersected(a), a);
        ASSERT_EQ(a.United(a), a);
        ASSERT_EQ(any.Subtracted(b).United(both), a);  // canonical form makes these equal
        const RegionRect box = a.BoundingBox();
        if (!a.IsEmpty()) {
            ASSERT_EQ(Region::Rect(box).Intersected(a), a);
            ASSERT_NE(Region::Rect(box.left + 1, box.top, box.right, box.bottom).Intersected(a), a);
            ASSERT_NE(Region::Rect(box.left, box.top, box.right - 1, box.bottom).Intersected(a), a);
        }
    }
}

// A polygon built inside a bound is the polygon cut to the bound; one whose
// points lie at the ends of the int range costs only the bound's rows (built
// whole, it would scan four billion of them).
TEST(Region, PolygonInsideABound)
{
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> coord(-20, 20);
    std::uniform_int_distribution<int> count(3, 8);
    for (int round = 0; round < 300; ++round) {
        std::vector<TPoint> pts(count(rng));
        for (TPoint& p : pts)
            p = {coord(rng), coord(rng)};
        // Corners in either order, sometimes empty, sometimes beyond the polygon.
        const RegionRect bound{coord(rng), coord(rng), coord(rng), coord(rng)};
        for (const FillMode mode : {FillMode::Winding, FillMode::Alternate})
            ASSERT_EQ(Region::Polygon(pts, mode, bound), Poly(pts, mode).Intersected(Region::Rect(bound)))
                << round << " bound " << bound.left << "," << bound.top << " " << bound.right << "," << bound.bottom;
    }

    // A quad from a wall's line to points clamped at the ends of the range:
    // inside the bound it is the wall's strip and what lies beyond it.
    const std::vector<TPoint> far{{-10, 0}, {10, 0}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    const Region cut = Region::Polygon(far, FillMode::Winding, RegionRect{-5, -5, 5, 5});
    EXPECT_EQ(cut, Region::Rect(-5, 0, 5, 5));
    const std::vector<TPoint> wide{{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    EXPECT_EQ(Region::Polygon(wide, FillMode::Winding, RegionRect{-3, 7, 4, 9}), Region::Rect(-3, 7, 4, 9));
    EXPECT_TRUE(Region::Polygon(wide, FillMode::Winding, RegionRect{0, 0, 0, 9}).IsEmpty());
}

TEST(Region, Offset)
{
    Region r = Region::Rect(0, 0, 10, 10).Subtracted(Region::Rect(2, 2, 4, 4));
    ASSERT_TRUE(r.Offset(5, -2));
    EXPECT_EQ(r, Region::Rect(5, -2, 15, 8).Subtracted(Region::Rect(7, 0, 9, 2)));

    Region empty;
    EXPECT_TRUE(empty.Offset(3, 3));
    EXPECT_TRUE(empty.IsEmpty());

    // Leaving the int range fails and changes nothing.
    Region edge = Region::Rect(INT_MAX - 10, 0, INT_MAX - 5, 5);
    const Region before = edge;
    EXPECT_FALSE(edge.Offset(6, 0));
    EXPECT_EQ(edge, before);
    EXPECT_TRUE(edge.Offset(5, 0));
}

}  // namespace
