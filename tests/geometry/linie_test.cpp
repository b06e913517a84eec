/*
 * Checks how lines, segments, rays and planes answer containment, distance, closest-point and
 * intersection queries. The cases concentrate on degenerate input: equal points, parallel or skew
 * lines, collinear points, a ray pointing away from its plane. Two outcomes have to be kept apart
 * throughout: a missing intersection comes back as the no-point value, while a line lying in the
 * other line or plane yields its own or the receiver's first point. Results that need division are
 * compared with a tolerance, and fallbacks that return a stored point are compared exactly.
 */
#include "geometry/Linie.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

// Compares per coordinate with an absolute tolerance. A NaN coordinate fails the check, so a
// no-point result cannot slip through as a match.
void ExpectNear(Punkt actual, Punkt expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// NaN compares unequal even to itself, so the test looks at the raw bits. A NaN with another bit
// pattern is rejected too, which ties the intersection functions to the agreed no-point value.
bool IsNoPoint(Punkt p)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return bits(p.x) == 0xFFF8000000000000ULL && bits(p.y) == 0xFFF8000000000000ULL &&
           bits(p.z) == 0xFFF8000000000000ULL;
}

TEST(Prosta, ContainsPointToleranceScalesWithLength)
{
    const Prosta L(Punkt(0, 0, 0), Punkt(1000, 0, 0));
    EXPECT_TRUE(L.ContainsPoint(Punkt(500, 1e-11, 0)));   // cross product 1e-8
    EXPECT_FALSE(L.ContainsPoint(Punkt(500, 1e-9, 0)));   // cross product 1e-6
    EXPECT_TRUE(L.ContainsPoint(Punkt(-3000, 0, 0)));     // beyond the points: still the line
    // With both points equal the direction is zero, so the cross product is zero for whatever
    // point is asked about, and this line contains them all.
    EXPECT_TRUE(Prosta(Punkt(1, 1, 1), Punkt(1, 1, 1)).ContainsPoint(Punkt(9, 9, 9)));
}

TEST(Prosta, DistanceClosestPointAndIntersection)
{
    const Prosta L(Punkt(0, 0, 0), Punkt(1, 0, 0));
    EXPECT_NEAR(L.DistanceToPoint(Punkt(5, 3, 4)), 5.0, 1e-12);
    EXPECT_NEAR(L.DistanceToPoint(Punkt(-2, 0, -7)), 7.0, 1e-12);
    EXPECT_EQ(L.DistanceToPoint(Punkt(42, 0, 0)), 0.0);

    ExpectNear(L.Intersect(Prosta(Punkt(5, -1, 0), Punkt(5, 1, 0))), Punkt(5, 0, 0));
    EXPECT_TRUE(IsNoPoint(L.Intersect(Prosta(Punkt(5, -1, 1), Punkt(5, 1, 1)))));   // skew
    EXPECT_TRUE(IsNoPoint(L.Intersect(Prosta(Punkt(0, 1, 0), Punkt(1, 1, 0)))));   // parallel
    // The receiver's first point is expected here, not the argument's: the result is (0, 0, 0) and
    // not (7, 0, 0).
    EXPECT_EQ(L.Intersect(Prosta(Punkt(7, 0, 0), Punkt(9, 0, 0))), L.A);           // coincident

    // Skew lines: the foot of the common perpendicular on this line.
    ExpectNear(L.ClosestPointTo(Prosta(Punkt(5, -1, 1), Punkt(5, 1, 1))), Punkt(5, 0, 0));
    // Swapping the two lines moves the answer to the other foot, at z = 1, because the result lies
    // on the receiver.
    ExpectNear(Prosta(Punkt(5, -1, 1), Punkt(5, 1, 1)).ClosestPointTo(L), Punkt(5, 0, 1));
    // Parallel lines have no single closest point, so the receiver's first point stands in.
    EXPECT_EQ(L.ClosestPointTo(Prosta(Punkt(0, 1, 0), Punkt(1, 1, 0))), L.A);
}

TEST(Odcinek, ContainsAndNearestPoint)
{
    const Odcinek s(Punkt(0, 0, 0), Punkt(10, 0, 0));
    EXPECT_TRUE(s.ContainsPoint(s.A));
    EXPECT_TRUE(s.ContainsPoint(s.B));
    EXPECT_TRUE(s.ContainsPoint(Punkt(4, 0, 0)));
    EXPECT_FALSE(s.ContainsPoint(Punkt(10.001, 0, 0)));
    EXPECT_FALSE(s.ContainsPoint(Punkt(5, 0.1, 0)));

    // The carrier crosses L inside the segment.
    ExpectNear(s.NearestPointToLine(Prosta(Punkt(3, -1, 2), Punkt(3, 1, 2))), Punkt(3, 0, 0));
    // Outside: the nearer end.
    EXPECT_EQ(s.NearestPointToLine(Prosta(Punkt(15, -1, 5), Punkt(15, 1, 0))), s.B);
    // The carrier's closest point would be (-4, 0, 0), before the start, so it is clamped to A.
    EXPECT_EQ(s.NearestPointToLine(Prosta(Punkt(-4, -1, 0), Punkt(-4, 1, 0))), s.A);
    // Parallel: the carrier's closest point is its first point, which lies on the segment.
    EXPECT_EQ(s.NearestPointToLine(Prosta(Punkt(0, 3, 0), Punkt(10, 3, 0))), s.A);
}

TEST(Plaszczyzna, SettersSideAndDistance)
{
    Plaszczyzna p;
    p.SetFromPoints(Punkt(0, 0, 5), Punkt(1, 0, 5), Punkt(0, 1, 5));
    EXPECT_EQ(p.a, 0.0);
    EXPECT_EQ(p.b, 0.0);
    // The normal is (1, 0, 0) x (0, 1, 0) = (0, 0, 1), and d = -5 makes a*x + b*y + c*z + d zero
    // at z = 5. Reversing the order of the points would flip the normal.
    EXPECT_EQ(p.c, 1.0);
    EXPECT_EQ(p.d, -5.0);

    const Plaszczyzna floor(0, 0, 1, 0);
    struct Case { double z; int side; };
    // Distances up to and including 1e-7 count as on the plane; 2e-7 already has a side.
    for (Case c : {Case{1e-7, 0}, Case{-1e-7, 0}, Case{2e-7, 1}, Case{-2e-7, -1}, Case{0, 0}, Case{3, 1}})
        EXPECT_EQ(floor.Side(Punkt(4, 4, c.z)), c.side) << c.z;

    Plaszczyzna q;
    q.SetFromNormalAndPoint(Punkt(0, 3, 4), Punkt(0, 0, 10));
    ExpectNear(q.UnitNormal(), Punkt(0, 0.6, 0.8), 1e-15);
    EXPECT_NEAR(q.SignedDistance(Punkt(0, 3, 14)), 5.0, 1e-12);
    // The coefficients need not be normalised: (2 * 5 - 2) / 2 = 4.
    EXPECT_NEAR(Plaszczyzna(0, 0, 2, -2).SignedDistance(Punkt(0, 0, 5)), 4.0, 1e-12);

    // Collinear points leave a zero normal rather than NaN.
    Plaszczyzna flat;
    flat.SetFromPoints(Punkt(0, 0, 0), Punkt(1, 1, 1), Punkt(2, 2, 2));
    EXPECT_EQ(flat.UnitNormal(), Punkt());
}

TEST(Plaszczyzna, FrameRoundTrip)
{
    const Punkt triples[][3] = {
        {Punkt(0, 0, 0), Punkt(1, 0, 0), Punkt(0, 1, 0)},
        {Punkt(100, 20, 3), Punkt(90, 40, 11), Punkt(-5, 7, 60)},
        {Punkt(0, 0, 1000), Punkt(0, 1000, 1000), Punkt(0, 0, 0)},
    };
    for (const auto& t : triples) {
        Plaszczyzna p;
        p.SetFromPoints(t[0], t[1], t[2]);
        const Punkt U = p.AxisU(), V = p.AxisV(), N = p.UnitNormal();
        EXPECT_NEAR(Length(U), 1.0, 1e-12);
        EXPECT_NEAR(Dot(U, N), 0.0, 1e-12);
        // U, V and N must form a right-handed frame, otherwise plane coordinates would be
        // mirrored.
        ExpectNear(Cross(U, V), N, 1e-12);
        EXPECT_EQ(p.Side(p.Origin()), 0);
        const Punkt P(123, -45, 67);
        const Punkt uvw = p.ToPlaneCoordinates(P.x, P.y, P.z);
        // The third plane coordinate is the height above the plane, with the sign of the normal.
        EXPECT_NEAR(uvw.z, p.SignedDistance(P), 1e-9);
        ExpectNear(p.FromPlaneCoordinates(uvw.x, uvw.y, uvw.z), P, 1e-9);
        EXPECT_TRUE(p.Coincides(p));
    }
    // A normal along (-1, 1, 1) has no frame.
    Plaszczyzna odd;
    odd.SetFromNormalAndPoint(Punkt(-1, 1, 1), Punkt());
    EXPECT_EQ(odd.AxisU(), Punkt());
    EXPECT_EQ(odd.AxisV(), Punkt());

    // Coincides: same plane with the normal flipped, not a shifted one.
    EXPECT_TRUE(Plaszczyzna(0, 0, 1, -5).Coincides(Plaszczyzna(0, 0, -1, 5)));
    EXPECT_FALSE(Plaszczyzna(0, 0, 1, -5).Coincides(Plaszczyzna(0, 0, 1, -6)));
}

TEST(Intersections, LineAndRayWithPlane)
{
    const Plaszczyzna floor(0, 0, 1, 0);
    // A line: any parameter, also beyond its two points.
    ExpectNear(IntersectLinePlane(floor, Prosta(Punkt(1, 2, 10), Punkt(1, 2, 20))), Punkt(1, 2, 0));
    const Prosta lying(Punkt(3, 4, 0), Punkt(8, 1, 0));
    EXPECT_EQ(IntersectLinePlane(floor, lying), lying.A);
    EXPECT_TRUE(IsNoPoint(IntersectLinePlane(floor, Prosta(Punkt(0, 0, 1), Punkt(5, 0, 1)))));

    const Punkt eye(0, 0, 1000);
    // The ray's second point only gives its direction, (10, 0, -10) from the eye. The floor is
    // reached at t = 100, far past that point.
    ExpectNear(IntersectRayPlane(floor, Polprosta(eye, Punkt(10, 0, 990))), Punkt(1000, 0, 0));
    // The carrier line would meet the floor at t = -100, behind the eye, so the ray has no
    // intersection.
    EXPECT_TRUE(IsNoPoint(IntersectRayPlane(floor, Polprosta(eye, Punkt(10, 0, 1010)))));
    EXPECT_TRUE(IsNoPoint(IntersectRayPlane(floor, Polprosta(eye, Punkt(10, 0, 1000)))));
    const Punkt onFloor(5, 5, 0);
    // A ray lying in the plane returns its origin, as a lying line returns its first point.
    EXPECT_EQ(IntersectRayPlane(floor, Polprosta(onFloor, Punkt(6, 5, 0))), onFloor);
    EXPECT_EQ(IntersectRayPlane(floor, Polprosta(onFloor, Punkt(5, 5, 7))), onFloor);  // t = 0
}

}  // namespace
