#include "platform/region/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <optional>
#include <utility>
#include <vector>

using tessavo::FillMode;
using tessavo::Region;
using tessavo::RegionKind;
using tessavo::RegionPolygon;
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

// The region row by row: each row's spans, left to right.
using Rows = std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>>;

Rows RowsOf(const Region& r)
{
    Rows rows;
    for (const RegionRect& rect : r.Rects())
        for (std::int64_t y = rect.top; y < rect.bottom; ++y)
            rows[y].push_back({rect.left, rect.right});
    return rows;
}

// A scan conversion that visits every edge on every row and divides anew for
// each crossing: slow, but plainly the rule (pixel centres on whole numbers,
// rows half-open in y, the first pixel at or right of a crossing is in).
Rows ReferenceRows(const std::vector<TPoint>& pts, FillMode mode, const RegionRect& bound)
{
    Rows rows;
    const std::size_t n = pts.size();
    if (n < 3)
        return rows;
    const std::int64_t left = std::min(bound.left, bound.right), right = std::max(bound.left, bound.right);
    const std::int64_t top = std::min(bound.top, bound.bottom), bottom = std::max(bound.top, bound.bottom);
    std::int64_t minY = INT64_MAX, maxY = INT64_MIN;
    for (const TPoint& p : pts) {
        minY = std::min<std::int64_t>(minY, p.y);
        maxY = std::max<std::int64_t>(maxY, p.y);
    }
    for (std::int64_t y = std::max(minY, top); y < std::min(maxY, bottom); ++y) {
        std::vector<std::pair<std::int64_t, int>> crossings;
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint a = pts[i], b = pts[(i + 1) % n];
            const TPoint p = a.y < b.y ? a : b, q = a.y < b.y ? b : a;
            if (a.y == b.y || y < p.y || y >= q.y)
                continue;
            const __int128 dy = static_cast<std::int64_t>(q.y) - p.y;
            const __int128 num = static_cast<__int128>(p.x) * dy +
                                 static_cast<__int128>(y - p.y) * (static_cast<std::int64_t>(q.x) - p.x);
            __int128 x = num / dy;
            if (num % dy != 0 && num > 0)
                ++x;
            crossings.push_back({static_cast<std::int64_t>(x), a.y < b.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0, count = 0;
        std::int64_t start = 0;
        for (std::size_t i = 0; i < crossings.size();) {
            const std::int64_t x = crossings[i].first;
            const bool wasIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
            for (; i < crossings.size() && crossings[i].first == x; ++i) {
                winding += crossings[i].second;
                ++count;
            }
            const bool isIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
            if (!wasIn && isIn)
                start = x;
            else if (wasIn && !isIn && std::max(start, left) < std::min(x, right))
                rows[y].push_back({std::max(start, left), std::min(x, right)});
        }
    }
    return rows;
}

// The row-by-row scan of every edge gives the same rows as the build that
// steps only the edges crossing each row: small outlines with every kind of
// degenerate corner, long slanted ones whose steps carry remainders over
// thousands of rows, and ones reaching the ends of the int range, cut to a
// bound.
TEST(Region, PolygonRowsMatchAScanOfEveryEdge)
{
    std::mt19937 rng(4242);
    struct Kind {
        const char* what;
        int rangeX, rangeY;
        bool farPoints;
        int rounds;
    };
    const Kind kinds[] = {{"small", 12, 12, false, 150},
                          {"long and slanted", 1000, 1000, false, 30},
                          {"wide", 2'000'000'000, 300, false, 30},
                          {"far", 1000, 1000, true, 30}};
    std::uniform_int_distribution<int> count(3, 9);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::uniform_int_distribution<int> x(-kind.rangeX, kind.rangeX), y(-kind.rangeY, kind.rangeY);
        std::uniform_int_distribution<int> pick(0, 5);
        for (int round = 0; round < kind.rounds; ++round) {
            std::vector<TPoint> pts(count(rng));
            for (TPoint& p : pts) {
                p = {x(rng), y(rng)};
                if (kind.farPoints && pick(rng) == 0)
                    p = {pick(rng) < 3 ? INT_MIN : INT_MAX, pick(rng) < 3 ? INT_MIN + 1 : INT_MAX - 1};
            }
            const RegionRect bound = kind.farPoints
                ? RegionRect{x(rng), y(rng), x(rng), y(rng)}
                : RegionRect{-kind.rangeX - 1, -kind.rangeY - 1, kind.rangeX + 1, kind.rangeY + 1};
            for (const FillMode mode : {FillMode::Winding, FillMode::Alternate})
                ASSERT_EQ(RowsOf(Region::Polygon(pts, mode, bound)), ReferenceRows(pts, mode, bound))
                    << round << (mode == FillMode::Winding ? " winding" : " alternate");
        }
    }
}

// The pixels of a window as a picture ('#' in, '.' out), from the rows of
// each polygon added or cut: in some added polygon's rows and in no cut one's.
std::string PictureOfRows(const std::vector<std::pair<bool, Rows>>& polygons, const RegionRect& window)
{
    const std::int64_t width = window.right - window.left;
    std::string picture(static_cast<std::size_t>(width * (window.bottom - window.top)), '.');
    for (const bool cut : {false, true})
        for (const auto& [isCut, rows] : polygons) {
            if (isCut != cut)
                continue;
            for (const auto& [y, spans] : rows)
                for (const auto& [left, right] : spans)
                    for (std::int64_t x = left; x < right; ++x)
                        picture[static_cast<std::size_t>((y - window.top) * width + x - window.left)] = cut ? '.' : '#';
        }
    return picture;
}

// An outline's rows made within a window that its edges pass left of, right
// of and through: the same as a scan of every edge cut to that window, by
// either fill, whatever the window's place. The windows' columns are drawn
// from the outline's own corners (edges that end on, or run down, a
// window's first or last column or the column either side of it), or lie
// wholly left or right of the outline, or anywhere.
TEST(Region, RowsWithinAWindowMatchAScanOfEveryEdge)
{
    // Wound twice: in a window holding only its slanted left side, its two
    // left edges are the row's only crossings there and both run the same way.
    const std::vector<TPoint> once{{0, 0}, {10, 0}, {10, 10}, {-2, 10}};
    std::vector<TPoint> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    const RegionPolygon twiceWinding{twice, FillMode::Winding}, twiceAlternate{twice, FillMode::Alternate};
    const RegionRect all{-100'000, -100'000, 100'000, 100'000};
    const Region wound = Region::Combined(std::span(&twiceWinding, 1), {}, all);
    const Region evenOdd = Region::Combined(std::span(&twiceAlternate, 1), {}, all);
    for (const RegionRect& w : {RegionRect{-1, 0, 5, 10}, RegionRect{0, 0, 5, 10}, RegionRect{5, 0, 15, 10},
                                RegionRect{-5, 2, 1, 3}}) {
        EXPECT_EQ(wound.Intersected(Region::Rect(w)), Region::Polygon(once).Intersected(Region::Rect(w)));
        EXPECT_TRUE(evenOdd.Intersected(Region::Rect(w)).IsEmpty());
    }

    std::mt19937 rng(5151);
    const auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int windows = 0, leftOrRight = 0, onCorners = 0, nonEmpty = 0;
    for (const int range : {16, 800}) {
        SCOPED_TRACE(range);
        for (int round = 0; round < (range < 100 ? 150 : 12); ++round) {
            std::vector<TPoint> pts(static_cast<std::size_t>(between(3, 14)));
            for (TPoint& p : pts)
                p = {between(-range, range), between(-range, range)};
            int minX = INT_MAX, maxX = INT_MIN;
            for (const TPoint& p : pts) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
            for (int k = 0; k < 8; ++k) {
                const auto column = [&]() {
                    switch (between(0, 3)) {
                    case 0: return pts[static_cast<std::size_t>(between(0, static_cast<int>(pts.size()) - 1))].x + between(-1, 1);
                    case 1: return between(-range - 5, minX);
                    case 2: return between(maxX, range + 5);
                    default: return between(-range - 5, range + 5);
                    }
                };
                int left = column(), right = column();
                if (left > right)
                    std::swap(left, right);
                const int top = between(-range - 2, range), bottom = between(top, range + 2);
                const RegionRect window{left, top, right, bottom};
                ++windows;
                leftOrRight += right <= minX || left >= maxX;
                onCorners += std::ranges::any_of(pts, [&](const TPoint& p) { return p.x == left || p.x == right; });
                for (const FillMode mode : {FillMode::Winding, FillMode::Alternate}) {
                    const Rows expected = ReferenceRows(pts, mode, window);
                    nonEmpty += !expected.empty();
                    const RegionPolygon polygon{pts, mode};
                    const Region outline = Region::Combined(std::span(&polygon, 1), {}, all);
                    ASSERT_EQ(RowsOf(outline.Intersected(Region::Rect(window))), expected)
                        << round << "," << k << (mode == FillMode::Winding ? " winding" : " alternate");
                    ASSERT_EQ(RowsOf(Region::Polygon(pts, mode, window)), expected) << round << "," << k;
                    ASSERT_EQ(outline.Intersects(Region::Rect(window)), !expected.empty()) << round << "," << k;
                }
            }
        }
    }
    EXPECT_GT(leftOrRight, windows / 10);
    EXPECT_GT(onCorners, windows / 10);
    EXPECT_GT(nonEmpty, windows / 4);

    // Several polygons, some cut, each by its own fill, in random windows:
    // the union less the union of each one's rows scanned edge by edge.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::vector<TPoint>> points(static_cast<std::size_t>(between(2, 6)));
        std::vector<RegionPolygon> added, cut;
        std::vector<std::pair<bool, FillMode>> kinds;
        for (std::vector<TPoint>& p : points) {
            p.resize(static_cast<std::size_t>(between(3, 9)));
            for (TPoint& q : p)
                q = {between(-40, 40), between(-40, 40)};
            const FillMode mode = between(0, 1) == 0 ? FillMode::Alternate : FillMode::Winding;
            const bool isCut = !added.empty() && between(0, 2) == 0;
            (isCut ? cut : added).push_back({p, mode});
            kinds.push_back({isCut, mode});
        }
        const Region outline = Region::Combined(added, cut, all);
        for (int k = 0; k < 6; ++k) {
            int left = between(-45, 45), right = between(-45, 45);
            if (left > right)
                std::swap(left, right);
            const int top = between(-45, 40), bottom = between(top, 45);
            const RegionRect window{left, top, right, bottom};
            std::vector<std::pair<bool, Rows>> rows;
            for (std::size_t i = 0; i < points.size(); ++i)
                rows.push_back({kinds[i].first, ReferenceRows(points[i], kinds[i].second, window)});
            const Region within = outline.Intersected(Region::Rect(window));
            ASSERT_EQ(PictureOfRows({{false, RowsOf(within)}}, window), PictureOfRows(rows, window))
                << round << "," << k;
        }
    }
}

// A window among many long slanted edges that cross all of its rows, one of
// them through it: its rows cost the edges that pass through it, and each
// edge crossing its rows once, however many of those lie left or right of it.
TEST(Region, AWindowsRowsCostTheEdgesThroughIt)
{
    // A zigzag of `teeth` slanted edges, each crossing 200,000 rows and
    // moving 50 columns over them, closed along the top.
    const auto zigzag = [](int teeth) {
        std::vector<TPoint> pts;
        for (int k = 0; k <= teeth; ++k)
            pts.push_back({k * 50, k % 2 == 0 ? 0 : 200'000});
        pts.push_back({teeth * 50, -100});
        pts.push_back({0, -100});
        return pts;
    };
    const RegionRect all{-1'000'000, -1'000'000, 1'000'000, 1'000'000};
    // 1,000 rows in the middle of the teeth, 40 columns across an edge
    // that runs through them.
    const auto work = [&](int teeth) {
        const std::vector<TPoint> pts = zigzag(teeth);
        const RegionPolygon polygon{pts, FillMode::Winding};
        const Region outline = Region::Combined(std::span(&polygon, 1), {}, all);
        const RegionRect window{teeth * 25 - 10, 50'000, teeth * 25 + 30, 51'000};
        const std::uint64_t before = Region::WorkDone();
        const Region rows = outline.Intersected(Region::Rect(window));
        const std::uint64_t done = Region::WorkDone() - before;
        EXPECT_EQ(RowsOf(rows), ReferenceRows(pts, FillMode::Winding, window)) << teeth;
        EXPECT_FALSE(rows.IsEmpty());
        return done;
    };
    const std::uint64_t few = work(40), many = work(400);
    // Each edge crossing the rows is looked at once more, and each row
    // visits a few edges and spans, not every tooth's.
    EXPECT_LE(many, few + 4 * (400 - 40)) << few << " against " << many;
    EXPECT_LT(many, 1000u * 12) << many;
}

// One pass over many polygons gives the pixels of uniting the added ones and
// subtracting the cut ones one at a time, each filled by its own rule.
TEST(Region, CombinedIsTheUnionLessTheUnion)
{
    auto polygon = [](const std::vector<TPoint>& p, FillMode mode = FillMode::Winding) {
        return RegionPolygon{std::span<const TPoint>(p.data(), p.size()), mode};
    };
    const RegionRect all{-1000, -1000, 1000, 1000};
    const std::vector<TPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TPoint> backwards{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::vector<TPoint> rightHalf{{5, 0}, {10, 0}, {10, 10}, {5, 10}};
    const std::vector<TPoint> beside{{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    // Two outlines traced opposite ways over each other do not cancel.
    const RegionPolygon opposite[] = {polygon(square), polygon(backwards)};
    EXPECT_EQ(Region::Combined(opposite, {}, all), Region::Rect(0, 0, 10, 10));
    // Spans of two polygons that touch become one.
    const RegionPolygon touching[] = {polygon(square), polygon(beside)};
    EXPECT_EQ(Region::Combined(touching, {}, all), Region::Rect(0, 0, 20, 10));
    EXPECT_EQ(Region::Combined(touching, {}, all).Kind(), RegionKind::Simple);
    // A cut taken from the union, and nothing without an added polygon.
    const RegionPolygon cutHalf[] = {polygon(rightHalf)};
    EXPECT_EQ(Region::Combined(touching, cutHalf, all), Region::Rect(0, 0, 5, 10).United(Region::Rect(10, 0, 20, 10)));
    EXPECT_TRUE(Region::Combined({}, cutHalf, all).IsEmpty());

    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-30, 30), count(3, 7), polygons(0, 5), pick(0, 3);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::vector<TPoint>> points(static_cast<std::size_t>(polygons(rng) + polygons(rng)));
        std::vector<RegionPolygon> added, cut;
        const RegionRect bound = pick(rng) == 0 ? RegionRect{coord(rng), coord(rng), coord(rng), coord(rng)} : all;
        Region expected;
        std::vector<std::pair<bool, Region>> steps;
        for (std::vector<TPoint>& p : points) {
            p.resize(static_cast<std::size_t>(count(rng)));
            for (TPoint& q : p)
                q = {coord(rng), coord(rng)};
            const FillMode mode = pick(rng) == 0 ? FillMode::Alternate : FillMode::Winding;
            const bool isCut = pick(rng) < 2;
            (isCut ? cut : added).push_back(polygon(p, mode));
            steps.push_back({isCut, Region::Polygon(p, mode, bound)});
        }
        for (const auto& [isCut, r] : steps)
            if (!isCut)
                expected = expected.United(r);
        for (const auto& [isCut, r] : steps)
            if (isCut)
                expected = expected.Subtracted(r);
        ASSERT_EQ(Region::Combined(added, cut, bound), expected) << round;
    }
}

// A random union less a union of polygons, small or long and slanted, in a
// bound that sometimes cuts it, and sometimes moved.
struct RandomOutlines {
    std::mt19937 rng{2024};

    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    Region Make(int range)
    {
        std::vector<std::vector<TPoint>> points(static_cast<std::size_t>(Between(1, 4) + Between(0, 3)));
        std::vector<RegionPolygon> added, cut;
        for (std::vector<TPoint>& p : points) {
            p.resize(static_cast<std::size_t>(Between(3, 7)));
            for (TPoint& q : p)
                q = {Between(-range, range), Between(-range, range)};
            const FillMode mode = Between(0, 3) == 0 ? FillMode::Alternate : FillMode::Winding;
            (added.empty() || Between(0, 2) != 0 ? added : cut).push_back({p, mode});
        }
        const RegionRect bound = Between(0, 2) == 0
            ? RegionRect{Between(-range, range), Between(-range, range), Between(-range, range), Between(-range, range)}
            : RegionRect{-2 * range, -2 * range, 2 * range, 2 * range};
        Region r = Region::Combined(added, cut, bound);
        if (Between(0, 2) == 0) {
            EXPECT_TRUE(r.Offset(Between(-range, range), Between(-range, range)));
        }
        return r;
    }
};

// An outline answers every question as the same region held as rows does,
// alone and combined with outlines and rows: each pixel, the pixel count,
// the boxes, emptiness, kind and equality.
TEST(Region, AnOutlineAnswersAsItsRows)
{
    // Windows that a slanted outline reaches at a corner or along its edge.
    const Region corner = Poly({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(corner.Intersected(Region::Rect(-5, -5, 1, 1)), Region::Rect(0, 0, 1, 1));
    EXPECT_EQ(corner.Intersected(Region::Rect(9, -5, 20, 1)), Region::Rect(9, 0, 10, 1));
    EXPECT_EQ(corner.Intersected(Region::Rect(4, 5, 10, 10)), Region::Rect(4, 5, 5, 6));
    EXPECT_TRUE(corner.Intersected(Region::Rect(5, 5, 10, 10)).IsEmpty());

    RandomOutlines outlines;
    for (const int range : {12, 400}) {
        SCOPED_TRACE(range);
        for (int round = 0; round < (range < 100 ? 60 : 5); ++round) {
            const Region r = outlines.Make(range);
            const Region rows = r.Banded();
            ASSERT_EQ(r.IsEmpty(), rows.IsEmpty()) << round;
            ASSERT_EQ(r.Kind(), rows.Kind()) << round;
            ASSERT_EQ(r.PixelCount(), rows.PixelCount()) << round;
            ASSERT_EQ(r.BoundingBox(), rows.BoundingBox()) << round;
            ASSERT_EQ(r.Rects(), rows.Rects()) << round;
            ASSERT_EQ(r, rows) << round;
            const RegionRect box = rows.BoundingBox(), extent = r.Extent();
            if (!rows.IsEmpty()) {
                ASSERT_TRUE(extent.left <= box.left && extent.top <= box.top && extent.right >= box.right &&
                            extent.bottom >= box.bottom)
                    << round;
            }
            // Every pixel of a window over the region, or a sample of them.
            const int step = range < 100 ? 1 : 13;
            for (int y = -2 * range; y < 2 * range; y += step)
                for (int x = -2 * range; x < 2 * range; x += step)
                    ASSERT_EQ(r.Contains(x, y), rows.Contains(x, y)) << round << ": " << x << "," << y;

            const Region other = outlines.Make(range);
            RegionRect corners;
            for (int* c : {&corners.left, &corners.top, &corners.right, &corners.bottom})
                *c = outlines.Between(-range, range);
            const Region window = Region::Rect(corners);
            for (const Region& o : {other, other.Banded(), window}) {
                const Region oRows = o.Banded();
                ASSERT_EQ(r.Intersected(o), rows.Intersected(oRows)) << round;
                ASSERT_EQ(o.Intersected(r), oRows.Intersected(rows)) << round;
                ASSERT_EQ(r.United(o), rows.United(oRows)) << round;
                ASSERT_EQ(r.Subtracted(o), rows.Subtracted(oRows)) << round;
                ASSERT_EQ(o.Subtracted(r), oRows.Subtracted(rows)) << round;
                ASSERT_EQ(r.Xored(o), rows.Xored(oRows)) << round;
                ASSERT_EQ(r == o, rows == oRows) << round;
                const bool meet = !rows.Intersected(oRows).IsEmpty();
                ASSERT_EQ(r.Intersects(o), meet) << round;
                ASSERT_EQ(o.Intersects(r), meet) << round;
                ASSERT_EQ(rows.Intersects(oRows), meet) << round;
            }
        }
    }
}

// Keeping a polygon costs its points, whatever rows it spans; rows are made
// only where they are asked for. A combination of rows walks both operands'
// spans.
TEST(Region, WorkFollowsTheOutlineAndTheRowsAskedFor)
{
    // A wall a million rows long, ten pixels wide: row y holds [y, y + 10).
    const std::vector<TPoint> quad{{0, 0}, {10, 0}, {1'000'010, 1'000'000}, {1'000'000, 1'000'000}};
    std::uint64_t before = Region::WorkDone();
    Region r = Region::Polygon(quad, FillMode::Winding, RegionRect{-5'000'000, -5'000'000, 5'000'000, 5'000'000});
    EXPECT_LE(Region::WorkDone() - before, 16u);

    before = Region::WorkDone();
    EXPECT_TRUE(r.Contains(500'009, 500'000));
    EXPECT_FALSE(r.Contains(500'010, 500'000));
    EXPECT_LE(Region::WorkDone() - before, 16u);

    // Ten rows of it: each row its two edges and a span.
    before = Region::WorkDone();
    const Region part = r.Intersected(Region::Rect(500'000, 500'000, 500'020, 500'010));
    EXPECT_EQ(part, Region::Rect(500'000, 500'000, 500'010, 500'001)
                        .United(Region::Polygon(std::vector<TPoint>{{500'001, 500'001}, {500'011, 500'001},
                                                                    {500'020, 500'010}, {500'010, 500'010}})
                                    .Intersected(Region::Rect(500'000, 500'000, 500'020, 500'010))));
    EXPECT_EQ(part.PixelCount(), 100);
    EXPECT_LE(Region::WorkDone() - before, 200u);

    before = Region::WorkDone();
    ASSERT_TRUE(r.Offset(-7, 3));
    EXPECT_TRUE(r.Contains(500'002, 500'003));
    EXPECT_LE(Region::WorkDone() - before, 16u);

    // A polygon of few rows, as an element's footprint, is made into rows at
    // once: testing it again and again looks at its bands alone.
    const std::vector<TPoint> steep{{0, 0}, {10, 0}, {1010, 1000}, {1000, 1000}};
    const Region rows = Region::Polygon(steep);
    before = Region::WorkDone();
    for (int y = 0; y < 1000; y += 10)
        EXPECT_TRUE(rows.Contains(y + 5, y));
    EXPECT_EQ(Region::WorkDone() - before, 0u);
    before = Region::WorkDone();
    (void)rows.United(rows);
    EXPECT_GE(Region::WorkDone() - before, 3000u);  // 1000 bands: a span of each operand and one written
    EXPECT_LE(Region::WorkDone() - before, 4010u);
}

// Turned rectangles (footprints, walls) that overlap, touch at a corner or
// an edge, or lie a pixel apart: whether they share a pixel is what their
// rows say, however the two are held.
TEST(Region, TurnedRectanglesMeetAsTheirRowsDo)
{
    std::mt19937 rng(8989);
    const auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto rectangle = [&](int cx, int cy) {
        const double a = between(0, 359) * 3.14159265358979 / 180.0;
        const double w = between(1, 60), h = between(1, 60);
        std::vector<TPoint> p;
        for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            p.push_back({cx + static_cast<int>(std::lround(u * w / 2 * std::cos(a) - v * h / 2 * std::sin(a))),
                         cy + static_cast<int>(std::lround(u * w / 2 * std::sin(a) + v * h / 2 * std::cos(a)))});
        return p;
    };
    int met = 0, apart = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<TPoint> a = rectangle(0, 0), b = rectangle(between(-60, 60), between(-60, 60));
        const RegionPolygon pa{a, FillMode::Winding}, pb{b, FillMode::Winding};
        const RegionRect all{-1000, -1000, 1000, 1000};
        const Region oa = Region::Combined(std::span(&pa, 1), {}, all), ob = Region::Combined(std::span(&pb, 1), {}, all);
        const bool meet = !oa.Banded().Intersected(ob.Banded()).IsEmpty();
        (meet ? met : apart)++;
        ASSERT_EQ(oa.Intersects(ob), meet) << round;
        ASSERT_EQ(ob.Intersects(oa.Banded()), meet) << round;
        ASSERT_EQ(oa.Banded().Intersects(ob), meet) << round;
    }
    EXPECT_GT(met, 300);
    EXPECT_GT(apart, 300);

    // Two slanted walls a million rows long: whether they meet costs their
    // points, not their rows.
    const std::vector<TPoint> one{{0, 0}, {10, 0}, {1'000'010, 1'000'000}, {1'000'000, 1'000'000}};
    const std::vector<TPoint> other{{20, 0}, {30, 0}, {1'000'030, 1'000'000}, {1'000'020, 1'000'000}};
    const std::vector<TPoint> across{{0, 1'000'000}, {10, 1'000'000}, {1'000'010, 0}, {1'000'000, 0}};
    const RegionRect all{-5'000'000, -5'000'000, 5'000'000, 5'000'000};
    const Region w1 = Region::Polygon(one, FillMode::Winding, all), w2 = Region::Polygon(other, FillMode::Winding, all),
                 w3 = Region::Polygon(across, FillMode::Winding, all);
    std::uint64_t before = Region::WorkDone();
    EXPECT_FALSE(w1.Intersects(w2));
    EXPECT_TRUE(w1.Intersects(w3));
    EXPECT_LE(Region::WorkDone() - before, 100u);
}

TEST(Region, IsWithinAnswersAsTheDifferenceDoes)
{
    // Turned rectangles, as rows and as outlines, moved about a floor with
    // slanted walls cut out of it (an outline, and the same as rows), and
    // one with whole rows missing.
    std::mt19937 rng(4242);
    const auto between = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const RegionRect all{-100'000, -100'000, 100'000, 100'000};
    const std::vector<TPoint> room{{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
    const std::vector<TPoint> wall{{-150, -200}, {-140, -200}, {160, 200}, {150, 200}};
    const std::vector<TPoint> band{{-200, 40}, {200, 40}, {200, 44}, {-200, 44}};
    const RegionPolygon added{room, FillMode::Winding};
    const std::vector<RegionPolygon> cut{{wall, FillMode::Winding}, {band, FillMode::Winding}};
    const Region floor = Region::Combined(std::span(&added, 1), cut, all);
    ASSERT_TRUE(floor.Kind() != RegionKind::Simple);
    const Region floorRows = floor.Banded();
    int inside = 0, outside = 0;
    for (int round = 0; round < 1500; ++round) {
        const double a = between(0, 359) * 3.14159265358979 / 180.0;
        const double w = between(1, 80), h = between(1, 80);
        std::vector<TPoint> p;
        for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            p.push_back({static_cast<int>(std::lround(u * w / 2 * std::cos(a) - v * h / 2 * std::sin(a))),
                         static_cast<int>(std::lround(u * w / 2 * std::sin(a) + v * h / 2 * std::cos(a)))});
        const RegionPolygon pp{p, FillMode::Winding};
        const Region outline = Region::Combined(std::span(&pp, 1), {}, all);
        const Region rows = outline.Banded();
        const int dx = between(-220, 220), dy = between(-220, 220);
        Region moved = rows;
        ASSERT_TRUE(moved.Offset(dx, dy));
        const bool expected = moved.Subtracted(floorRows).IsEmpty();
        (expected ? inside : outside)++;
        ASSERT_EQ(rows.IsWithin(floor, dx, dy), expected) << round;
        ASSERT_EQ(rows.IsWithin(floorRows, dx, dy), expected) << round;
        ASSERT_EQ(outline.IsWithin(floor, dx, dy), expected) << round;
        ASSERT_EQ(moved.IsWithin(floor), expected) << round;
    }
    EXPECT_GT(inside, 200);
    EXPECT_GT(outside, 200);

    EXPECT_TRUE(Region().IsWithin(floor));
    EXPECT_FALSE(Region::Rect(0, 0, 2, 2).IsWithin(Region()));
    EXPECT_TRUE(Region::Rect(0, 0, 2, 2).IsWithin(Region::Rect(0, 0, 2, 2)));
    EXPECT_FALSE(Region::Rect(0, 0, 2, 2).IsWithin(Region::Rect(0, 0, 2, 2), 1, 0));
    // A move past the int range is refused, not wrapped round.
    EXPECT_FALSE(Region::Rect(0, 0, 2, 2).IsWithin(Region::Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX, 0));
}

TEST(Region, AFootprintAcrossAWallIsToldAtItsFirstRowLeftOut)
{
    // A tall footprint whose corners all stand on the floor, a slanted wall
    // across its middle: told without making all of its rows against the floor.
    const RegionRect all{-5'000'000, -5'000'000, 5'000'000, 5'000'000};
    const std::vector<TPoint> room{{-100'000, -100'000}, {100'000, -100'000}, {100'000, 100'000}, {-100'000, 100'000}};
    const std::vector<TPoint> wall{{-8000, -100'000}, {-7990, -100'000}, {8010, 100'000}, {8000, 100'000}};
    const RegionPolygon added{room, FillMode::Winding}, cut{wall, FillMode::Winding};
    const Region floor = Region::Combined(std::span(&added, 1), std::span(&cut, 1), all);
    const Region footprint = Region::Rect(-500, -5000, 500, 5000);
    std::uint64_t before = Region::WorkDone();
    EXPECT_FALSE(footprint.Subtracted(floor).IsEmpty());
    const std::uint64_t whole = Region::WorkDone() - before;
    before = Region::WorkDone();
    EXPECT_FALSE(footprint.IsWithin(floor));
    const std::uint64_t told = Region::WorkDone() - before;
    EXPECT_LT(told * 20, whole) << told << " against " << whole;
    // Beside the wall it fits, and the answer is the same as the difference's.
    EXPECT_TRUE(footprint.IsWithin(floor, 20'000, 0));
    EXPECT_FALSE(footprint.IsWithin(floor, 0, 96'000));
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

    // An outline reaching far beyond its pixels moves as far as they can:
    // row 0 of this sliver holds only x = 0 and 1.
    const std::vector<TPoint> far{{0, 0}, {2, 0}, {INT_MAX - 1, 1}};
    const RegionPolygon farPolygon{far, FillMode::Winding};
    Region sliver = Region::Combined(std::span(&farPolygon, 1), {}, RegionRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    ASSERT_EQ(sliver, Region::Rect(0, 0, 2, 1));
    EXPECT_TRUE(sliver.Offset(INT_MAX - 2, 0));
    EXPECT_EQ(sliver, Region::Rect(INT_MAX - 2, 0, INT_MAX, 1));
    EXPECT_FALSE(sliver.Offset(1, 0));
    EXPECT_TRUE(sliver.Offset(2 - INT_MAX, -1));
    EXPECT_EQ(sliver, Region::Rect(0, -1, 2, 0));
    // One with no pixel at all moves anywhere.
    const RegionPolygon twice[] = {farPolygon, farPolygon};
    Region none = Region::Combined(twice, twice, RegionRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_TRUE(none.Offset(INT_MAX, INT_MAX));
    EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
