/*
 * Checks the plan geometry helpers, which work partly on integer points and partly on doubles. The
 * integer helpers do not share one rounding rule: halves go away from zero, towards zero or up,
 * and the perpendicular offset truncates, so replacing one helper by another can shift a point by
 * a unit. The perpendicular offset and the two normal-sign functions are meant to be used in
 * sequence, magnitudes first and direction second. The other cases fix turning directions,
 * half-open wrapping ranges and the values returned for degenerate input.
 */
#include "geometry/PlanGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(PlanGeometry, IntersectLinesInt)
{
    struct Case {
        TPoint a1, a2, b1, b2;
        TPoint expected;
        bool parallel;
    };
    // The lines run on past their points: two of the cases meet at x = 3 or -3, though their
    // segments end at 2 and -2. When the parallel flag is set, the returned point is the shared
    // end of chained segments and (0, 0) otherwise. The nearly parallel pair really meets at x =
    // 7000000.
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}, false},
        {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {10, 0}, true},     // chained, collinear
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 0}, true},       // parallel
        {{0, 0}, {0, 10}, {5, 0}, {5, 10}, {0, 0}, true},       // two verticals
        {{0, 0}, {0, 10}, {-5, 3}, {5, 3}, {0, 3}, false},      // vertical and horizontal
        {{0, 0}, {2, 1}, {0, 3}, {2, 2}, {3, 2}, false},        // (3, 1.5): half away from zero
        {{0, 0}, {-2, 1}, {0, 3}, {-2, 2}, {-3, 2}, false},     // (-3, 1.5)
        // Slopes 1/1000000 and 0: nearly parallel. Reported as parallel, not as (0, 0).
        {{0, 0}, {1000000, 1}, {0, 7}, {10, 7}, {0, 0}, true},
        {{0, 0}, {1000000, 1}, {1000000, 1}, {1000010, 1}, {1000000, 1}, true},
    };
    for (const Case& c : cases) {
        // Preset to the wrong answer, so the check passes only if the function writes the flag in
        // both outcomes.
        bool parallel = !c.parallel;
        EXPECT_EQ(IntersectLinesInt(c.a1, c.a2, c.b1, c.b2, parallel), c.expected)
            << c.a1.x << "," << c.a1.y << " " << c.a2.x << "," << c.a2.y;
        EXPECT_EQ(parallel, c.parallel);
    }
}

TEST(PlanGeometry, IntersectLines)
{
    double x = 99, y = 99;
    EXPECT_TRUE(IntersectLines(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 5.0);
    EXPECT_TRUE(IntersectLines(0, 0, 2, 1, 0, 3, 2, 2, x, y));
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 1.5);
    // Chained collinear segments count as a crossing at the shared end here, whereas the integer
    // version returns that point with its parallel flag set.
    EXPECT_TRUE(IntersectLines(0, 0, 10, 0, 10, 0, 20, 0, x, y));
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 0.0);
    // Back to 99, so that the zeros below prove the outputs are written on failure as well.
    x = y = 99;
    EXPECT_FALSE(IntersectLines(0, 0, 10, 0, 0, 5, 10, 5, x, y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // Nearly parallel lines are no crossing (they used to give a true (0, 0)).
    EXPECT_FALSE(IntersectLines(0, 0, 1e6, 1, 0, 7, 10, 7, x, y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(PlanGeometry, RoundingRules)
{
    struct Case { double in, out; };
    for (Case c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}, Case{-2.4, -2}, Case{0.5, 1}, Case{-0.49, 0}})
        EXPECT_EQ(RoundHalfAwayFromZero(c.in), c.out) << c.in;

    // InterpolatePoint2D rounds to nearest with halves towards zero.
    struct ICase { TPoint a, b; double t; TPoint expected; };
    // What gets rounded is the step from a, not the final coordinate. From 5 to 0 at 0.5 the step
    // -2.5 becomes -2 and the result is 3, while from 0 to 5 it is 2. Swapping the ends can
    // therefore give a different point.
    const ICase icases[] = {
        {{0, 0}, {5, 0}, 0.5, {2, 0}},  {{0, 0}, {5, 0}, 0.7, {3, 0}},
        {{0, 0}, {5, 0}, 0.76, {4, 0}}, {{5, 0}, {0, 0}, 0.5, {3, 0}},
        {{0, 0}, {0, -5}, 0.5, {0, -2}}, {{0, 10}, {5, 0}, 0.5, {2, 5}},
        {{1, 1}, {11, 21}, 1.0, {11, 21}},
    };
    for (const ICase& c : icases)
        EXPECT_EQ(InterpolatePoint2D(c.a, c.b, c.t), c.expected) << c.t;

    // RotatePoint2D rounds half up.
    struct RCase { TPoint p, centre; double angle; TPoint expected; };
    // Positive angles turn +x towards +y. Only the offset from the centre is rotated: (15, 5)
    // about (5, 5) has offset (10, 0), which becomes (0, 10) and lands on (5, 15).
    const RCase rcases[] = {
        {{10, 0}, {0, 0}, 90, {0, 10}},    {{10, 0}, {0, 0}, 180, {-10, 0}},
        {{10, 0}, {0, 0}, -90, {0, -10}},  {{15, 5}, {5, 5}, 90, {5, 15}},
        {{10, 0}, {0, 0}, 45, {7, 7}},     {{1, 0}, {0, 0}, 30, {1, 1}},  // (0.866, 0.5): 0.5 goes up
        {{-1, 0}, {0, 0}, 30, {-1, 0}},    // (-0.866, -0.5): -0.5 goes up to 0
    };
    for (const RCase& c : rcases)
        EXPECT_EQ(RotatePoint2D(c.p, c.centre, c.angle), c.expected) << c.angle;

    // PerpendicularOffset truncates.
    EXPECT_EQ(PerpendicularOffset({0, 0}, {3, 4}, 10.5), (TPoint{8, 6}));
    // The offset uses the sizes of dy and dx, 4 * 10.5 / 5 = 8.4 and 3 * 10.5 / 5 = 6.3, so the
    // reversed segment gives the same answer. The direction is lost here and has to be restored by
    // one of the normal-sign functions.
    EXPECT_EQ(PerpendicularOffset({0, 0}, {-3, -4}, 10.5), (TPoint{8, 6}));
    EXPECT_EQ(PerpendicularOffset({0, 0}, {0, 10}, 5), (TPoint{5, 0}));
    EXPECT_EQ(PerpendicularOffset({0, 0}, {10, 0}, 5.9), (TPoint{0, 5}));
    // A negative distance does carry its sign through, and truncation goes towards zero: -8.4
    // becomes -8, not -9.
    EXPECT_EQ(PerpendicularOffset({0, 0}, {3, 4}, -10.5), (TPoint{-8, -6}));
}

TEST(PlanGeometry, NormalSignsAndSegmentOffset)
{
    // For every direction the signed offsets are (dy, -dx) and (-dy, dx) scaled.
    const TPoint dirs[] = {{10, 0}, {-10, 0}, {0, 10}, {0, -10}, {3, 4}, {-3, 4}, {3, -4}, {-3, -4}};
    for (TPoint d : dirs) {
        const TPoint A{100, 200}, B{100 + d.x, 200 + d.y};
        const double len = std::hypot(d.x, d.y);
        // The sizes must be computed before the signs are applied. For direction (3, 4) the offset
        // (8, 6) becomes (8, -6) here and (-8, 6) in the counter-clockwise case.
        TPoint cw = PerpendicularOffset(A, B, 10);
        ApplyClockwiseNormalSigns(A, B, cw);
        EXPECT_EQ(cw, (TPoint{int(d.y * 10 / len), int(-d.x * 10 / len)})) << d.x << "," << d.y;
        TPoint ccw = PerpendicularOffset(A, B, 10);
        ApplyCounterClockwiseNormalSigns(A, B, ccw);
        EXPECT_EQ(ccw, (TPoint{int(-d.y * 10 / len), int(d.x * 10 / len)})) << d.x << "," << d.y;
    }

    TPoint a{0, 0}, b{10, 0};
    // Both ends move in place along (-dy, dx), so direction (10, 0) shifts towards +y for a
    // positive distance and towards -y for a negative one.
    OffsetSegment2D(a, b, 5);
    EXPECT_EQ(a, (TPoint{0, 5}));
    EXPECT_EQ(b, (TPoint{10, 5}));
    a = {0, 0}, b = {10, 0};
    OffsetSegment2D(a, b, -5);
    EXPECT_EQ(a, (TPoint{0, -5}));
    EXPECT_EQ(b, (TPoint{10, -5}));
    a = {0, 0}, b = {0, 10};
    OffsetSegment2D(a, b, 1.0f);
    EXPECT_EQ(a, (TPoint{-1, 0}));
    a = {3, 3}, b = {9, 9};
    OffsetSegment2D(a, b, 0.0f);
    EXPECT_EQ(a, (TPoint{3, 3}));
}

TEST(PlanGeometry, AnglesAtAVertex)
{
    EXPECT_EQ(AngleFromCrossAndDot(0, 0), kPi / 2);
    // A dot product this close to zero is treated as zero, giving exactly a quarter turn. A plain
    // arctangent would be off by 5e-5.
    EXPECT_EQ(AngleFromCrossAndDot(-1, 5e-5), -kPi / 2);
    EXPECT_NEAR(AngleFromCrossAndDot(1, -1), 3 * kPi / 4, 1e-15);
    EXPECT_NEAR(AngleFromCrossAndDot(-1, -1), -3 * kPi / 4, 1e-15);
    // A straight angle comes out as +pi, not -pi.
    EXPECT_EQ(AngleFromCrossAndDot(0, -1), kPi);

    // The angle runs from the arm to p1 round to the arm to p2, so exchanging the two points turns
    // 90 into 270. Results are whole degrees from 0 up to 359.
    struct Case { TPoint p1, v, p2; double degrees; };
    const Case cases[] = {
        {{10, 0}, {0, 0}, {0, 10}, 90},   {{0, 10}, {0, 0}, {10, 0}, 270},
        {{10, 0}, {0, 0}, {-10, 0}, 180}, {{10, 0}, {0, 0}, {20, 0}, 0},
        {{15, 5}, {5, 5}, {15, 15}, 45},  {{1000, 0}, {0, 0}, {1000, -7}, 360 - 0.4},  // -0.401 -> 0
        {{1000, 0}, {0, 0}, {1000, -9}, 359},                                          // -0.516 -> -1
    };
    for (const Case& c : cases) {
        // The value 360 - 0.4 only marks the case whose angle is about -0.401 degrees. It rounds
        // to 0 before negative angles are lifted by 360, so the answer is 0 and not 360.
        const double expected = c.degrees == 360 - 0.4 ? 0.0 : c.degrees;
        const double got = VertexAngleDegrees(c.p1, c.v, c.p2);
        EXPECT_EQ(got, expected) << c.p2.x << "," << c.p2.y;
        // Rounding a small negative angle can produce -0.0, which EXPECT_EQ accepts as 0, so the
        // sign bit is checked separately.
        EXPECT_FALSE(std::signbit(got));
    }

    EXPECT_EQ(DotAtVertex({3, 1}, {1, 1}, {1, 5}), 0.0);
    // The arms from the vertex are (2, 0) and (0, 4): their cross product is 2 * 4 = 8 and their
    // dot product 0.
    EXPECT_EQ(CrossAtVertex({3, 1}, {1, 1}, {1, 5}), 8.0);
}

TEST(PlanGeometry, DistancesAndProjection)
{
    EXPECT_EQ(ObliczDL({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(ObliczDL({7, 7}, {7, 7}), 0.0);
    // Beyond 46,340 units the squares no longer fit 32 bits.
    EXPECT_EQ(ObliczDL({0, 0}, {60000, 80000}), 100000.0);
    // The difference of 4e9 is already too large for a 32-bit int, so the coordinates must be
    // widened before they are subtracted.
    EXPECT_EQ(ObliczDL({-2000000000, 0}, {2000000000, 0}), 4e9);

    EXPECT_EQ(ProjectionParameter({10, 0}, {0, 0}, {0, 5}), 0.0);
    EXPECT_EQ(ProjectionParameter({10, 0}, {0, 0}, {10, -3}), 1.0);
    // The parameter is not clamped to the segment, and the sideways distance of 9 has no
    // influence.
    EXPECT_EQ(ProjectionParameter({10, 0}, {0, 0}, {25, 9}), 2.5);
    EXPECT_EQ(ProjectionParameter({0, 0}, {10, 0}, {2, 0}), 0.8);  // the end comes first
}

TEST(PlanGeometry, Wrapping)
{
    struct ICase { int value, lo, hi, expected; };
    // The range includes lo and excludes hi, so 360 becomes 0 and -180 stays. For the smallest int
    // the distance from lo is -2147483638, which leaves -18 modulo 20; that is lifted to 2 and
    // gives -10 + 2 = -8.
    const ICase icases[] = {
        {370, 0, 360, 10}, {-10, 0, 360, 350}, {360, 0, 360, 0}, {0, 0, 360, 0},
        {-360, 0, 360, 0}, {725, 0, 360, 5}, {190, -180, 180, -170}, {-180, -180, 180, -180},
        {std::numeric_limits<int>::max(), 0, 360, 2147483647 % 360},
        {std::numeric_limits<int>::min(), -10, 10, -8},
    };
    for (const ICase& c : icases)
        EXPECT_EQ(WrapInt(c.value, c.lo, c.hi), c.expected) << c.value;
    EXPECT_EQ(WrapInt(5, 10, 10), 5);  // no range: unchanged instead of looping forever

    struct DCase { double value, lo, hi, expected; };
    const DCase dcases[] = {
        {-720, 0, 360, 0}, {370.5, 0, 360, 10.5}, {-0.25, 0, 360, 359.75},
        {3 * kPi / 2, -kPi, kPi, -kPi / 2}, {180, -180, 180, -180}, {1e12 + 30, 0, 360, std::fmod(1e12 + 30, 360)},
    };
    for (const DCase& c : dcases)
        EXPECT_NEAR(WrapDouble(c.value, c.lo, c.hi), c.expected, 1e-12) << c.value;
    // NaN and infinity have no remainder, and the result is a plain 0 for this range.
    EXPECT_EQ(WrapDouble(std::numeric_limits<double>::quiet_NaN(), 0, 360), 0.0);
    EXPECT_EQ(WrapDouble(std::numeric_limits<double>::infinity(), 0, 360), 0.0);
    EXPECT_EQ(WrapDouble(5, 1, 1), 5.0);
}

TEST(PlanGeometry, RotateAboutAxisAndPolygonArea)
{
    const Point3 r = RotatePointAboutAxis(Point3{1, 0, 5, 1}, 90, Point3{0, 0, 0, 0}, Point3{0, 0, 10, 0});
    EXPECT_NEAR(r.x, 0, 1e-7);
    EXPECT_NEAR(r.y, 1, 1e-7);
    EXPECT_NEAR(r.z, 5, 1e-7);
    // The edge flag of the input was 1; the rotated point does not inherit it.
    EXPECT_EQ(r.edge, 0);
    // Axis not through the origin: about the line x = 2, y = 0 parallel to y.
    const Point3 s = RotatePointAboutAxis(Point3{3, 7, 0, 0}, 180, Point3{2, 0, 0, 0}, Point3{2, 1, 0, 0});
    // The offset from the axis is (1, 7, 0). Half a turn about y makes it (-1, 7, 0), and adding A
    // back gives (1, 7, 0).
    EXPECT_NEAR(s.x, 1, 1e-7);
    EXPECT_NEAR(s.y, 7, 1e-7);
    EXPECT_NEAR(s.z, 0, 1e-7);
    // A zero axis leaves only the cos part: 180 degrees mirrors about A.
    const Point3 z = RotatePointAboutAxis(Point3{3, 0, 0, 0}, 180, Point3{1, 0, 0, 0}, Point3{1, 0, 0, 0});
    EXPECT_NEAR(z.x, -1, 1e-12);

    // Mixed heights and edge flags show that the area depends on x and y alone. Walking from +x
    // towards +y counts as positive, and the reversed outline gives the same size with a minus
    // sign.
    const std::vector<Point3> square = {{0, 0, 5, 1}, {10, 0, 5, 0}, {10, 10, 9, 1}, {0, 10, 0, 0}};
    EXPECT_EQ(PolygonSignedArea(square), 100.0);
    EXPECT_EQ(PolygonSignedArea({square.rbegin(), square.rend()}), -100.0);
    EXPECT_EQ(PolygonSignedArea({square[0], square[1]}), 0.0);
    EXPECT_EQ(PolygonSignedArea({{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 3, 0, 0}}), 6.0);
}

}  // namespace
