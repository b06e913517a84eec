/*
 * Checks the basic point type: the no-point value, the angle in the xy plane, distances and vector
 * arithmetic. The no-point NaN is compared bit by bit because ordinary comparison cannot recognise
 * it. Degenerate input has two distinct outcomes: an angle without a direction is NaN, whereas
 * normalising a zero vector returns zero.
 */
#include "geometry/Punkt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

TEST(Punkt, NoPointHasTheAgreedBitPatternInEveryCoordinate)
{
    const Punkt p = Punkt::NoPoint();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.x), 0xFFF8000000000000ULL);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.y), 0xFFF8000000000000ULL);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.z), 0xFFF8000000000000ULL);
    EXPECT_TRUE(p.IsNaN());
}

TEST(Punkt, IsNaNNeedsOnlyOneNaNCoordinate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Punkt(1, 2, nan).IsNaN());
    EXPECT_TRUE(Punkt(nan, 2, 3).IsNaN());
    EXPECT_FALSE(Punkt().IsNaN());
    EXPECT_EQ(Punkt(), Punkt(0, 0, 0));
}

// Angles are in degrees and ignore z. The case with y = -0.0 must give 180, where a bare atan2
// would return -180.
TEST(Punkt, AngleXY)
{
    struct Case { double x, y, expected; };
    const Case cases[] = {
        {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {-1, -0.0, 180}, {0, -1, -90},
        {2e-7, 0, 0}, {0, 5, 90}, {1e-7, -5, -90 + 1.15e-6}, {1, 1, 45},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Punkt(c.x, c.y, 7).AngleXY(), c.expected, 1e-8) << c.x << "," << c.y;

    // The bound 1e-7 is inclusive, and the NaN is the no-point NaN.
    for (Punkt p : {Punkt(1e-7, 0, 0), Punkt(1e-8, -1e-8, 0), Punkt(0, 0, 100), Punkt(-1e-7, 1e-7, 0)}) {
        // Both |x| and |y| are within the bound in these cases, so there is no direction to
        // measure, even at z = 100.
        const double a = p.AngleXY();
        ASSERT_TRUE(std::isnan(a));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a), 0xFFF8000000000000ULL);
    }
}

TEST(Punkt, Distance3DIgnoresEdgeFlags)
{
    EXPECT_EQ(Distance3D(Point3{1.5, 2, 3, 0}, Point3{1.5, 2, 3, 1}), 0.0);
    EXPECT_DOUBLE_EQ(Distance3D(Point3{0, 0, 0, 1}, Point3{3, 4, 0, 0}), 5.0);
    // The differences are 2, 3 and 6, so the distance is sqrt(49) = 7.
    EXPECT_DOUBLE_EQ(Distance3D(Point3{1, 1, 1, 0}, Point3{3, 4, 7, 0}), 7.0);
    EXPECT_DOUBLE_EQ(Distance3D(0, 0, 0, 0, 3, 4), 5.0);
}

TEST(Punkt, VectorRules)
{
    const Punkt a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Punkt(5, -3, 9));
    EXPECT_EQ(a - b, Punkt(-3, 7, -3));
    EXPECT_EQ(a * 2.0, Punkt(2, 4, 6));
    EXPECT_EQ(Dot(a, b), 4 - 10 + 18);
    EXPECT_EQ(Cross(Punkt(1, 0, 0), Punkt(0, 1, 0)), Punkt(0, 0, 1));
    EXPECT_EQ(Cross(a, b), Punkt(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_EQ(Length(Punkt(0, 3, 4)), 5.0);
    EXPECT_EQ(Length(Punkt()), 0.0);

    // A zero length must not be divided by, or the result would be NaN.
    EXPECT_EQ(Normalized(Punkt(0, 0, 0)), Punkt(0, 0, 0));
    EXPECT_EQ(Normalized(Punkt(0, 0, 5)), Punkt(0, 0, 1));
    const Punkt n = Normalized(Punkt(3, -4, 12));
    EXPECT_NEAR(Length(n), 1.0, 1e-15);
    EXPECT_NEAR(n.y, -4.0 / 13.0, 1e-15);
}

}  // namespace
