/*
 * Answers incidence, distance and nearest-point questions for segments, lines and planes in 3D.
 * ClosestPointTo builds a helper plane and passes it to IntersectLinePlane; Intersect and
 * NearestPointToLine then test the resulting point with a ContainsPoint. A plane stores only its
 * four coefficients, so its axes and origin are worked out again on each call.
 */
#include "geometry/Linie.h"

#include "geometry/Macierz.h"

#include <cmath>

namespace {
constexpr double kTol = 1e-7;
}

// ---------------------------------------------------------------- Prosta

bool Prosta::ContainsPoint(Punkt P) const
{
    // The length equals the distance of P from the line times |B - A|: with A and B 1000 apart, P
    // may stray by only 1e-10.
    return Length(Cross(P - A, B - A)) <= kTol;
}

Punkt Prosta::ClosestPointTo(const Prosta& other) const
{
    const Punkt d1 = other.B - other.A;
    const Punkt d2 = B - A;
    const Punkt m = Cross(d1, d2);
    // The plane through the other line and the common perpendicular.
    Plaszczyzna E;
    // For parallel lines m is zero, which gives a zero normal and d = 0, so IntersectLinePlane
    // ends in its in-plane case and returns A.
    E.SetFromPoints(other.A, other.B, other.A + m);
    return IntersectLinePlane(E, *this);
}

double Prosta::DistanceToPoint(Punkt P) const
{
    if (ContainsPoint(P))
        return 0.0;
    const Punkt p = P - A;
    Punkt d = B - A;
    // After normalising, d, h and m are an orthonormal basis with h pointing from the line to P,
    // so the y coordinate of p is the distance. For the x axis and P = (3, 4, 0), h is (0, 1, 0)
    // and the result 4. The early return keeps m from being zero.
    Punkt m = Cross(d, p);
    Punkt h = Cross(m, d);
    Normalize(d);
    Normalize(h);
    Normalize(m);
    const Macierz3x3 inv = Macierz3x3(d, h, m).Inverted();
    return (p * inv).y;
}

Punkt Prosta::Intersect(const Prosta& other) const
{
    const Punkt X = ClosestPointTo(other);
    if (other.ContainsPoint(X))
        return X;
    return Punkt::NoPoint();
}

// ---------------------------------------------------------------- Odcinek

bool Odcinek::ContainsPoint(Punkt P) const
{
    if (!Prosta(A, B).ContainsPoint(P))
        return false;
    // On the line, the two distances add up to the length only between the ends: for a segment
    // from 0 to 10, P at 12 gives 12 + 2 - 10 = 4. This test also limits a segment with A == B to
    // its single point.
    return std::fabs(Length(P - A) + Length(P - B) - Length(B - A)) <= kTol;
}

Punkt Odcinek::NearestPointToLine(const Prosta& L) const
{
    const Punkt X = Prosta(A, B).ClosestPointTo(L);
    if (ContainsPoint(X))
        return X;
    const double dA = L.DistanceToPoint(A);
    const double dB = L.DistanceToPoint(B);
    // Equal distances choose B.
    return dB <= dA ? B : A;
}

// ---------------------------------------------------------------- Plaszczyzna

void Plaszczyzna::SetFromPoints(Punkt P0, Punkt P1, Punkt P2)
{
    const Punkt n = Normalized(Cross(P1 - P0, P2 - P0));
    a = n.x;
    b = n.y;
    c = n.z;
    d = -Dot(n, P0);
}

void Plaszczyzna::SetFromNormalAndPoint(Punkt normal, Punkt point)
{
    const Punkt n = Normalized(normal);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -Dot(n, point);
}

int Plaszczyzna::Side(Punkt P) const
{
    const double v = Dot(Normal(), P) + d;
    if (v - kTol > 0)
        return 1;
    if (v + kTol >= 0)
        return 0;
    return -1;
}

double Plaszczyzna::SignedDistance(Punkt P) const
{
    return (Dot(Normal(), P) + d) / std::sqrt(a * a + b * b + c * c);
}

Punkt Plaszczyzna::UnitNormal() const
{
    return Normalized(Normal());
}

Punkt Plaszczyzna::AxisU() const
{
    const Punkt N = UnitNormal();
    const Punkt w(-N.y, N.z, -N.x);
    return Normalized(Cross(N, w));
}

Punkt Plaszczyzna::AxisV() const
{
    return Cross(UnitNormal(), AxisU());
}

Punkt Plaszczyzna::Origin() const
{
    // This point satisfies the plane equation only with a unit normal, as n.(-d n) + d is then 0.
    return Normal() * -d;
}

Punkt Plaszczyzna::ToPlaneCoordinates(double x, double y, double z) const
{
    const Macierz4x4 M = Macierz4x4::FromAxes(AxisU(), AxisV(), UnitNormal(), Origin());
    // M takes (u, v, w) to world coordinates, so its inverse takes a world point into the frame.
    return M.Inverted().TransformPointDivW(Punkt(x, y, z));
}

Punkt Plaszczyzna::FromPlaneCoordinates(double u, double v, double w) const
{
    return Origin() + AxisU() * u + AxisV() * v + UnitNormal() * w;
}

bool Plaszczyzna::Coincides(const Plaszczyzna& other) const
{
    const Punkt O = other.Origin();
    // Three points of the other plane that are not in line must lie on this one; the directions of
    // the normals play no part, so opposite normals still coincide.
    return Side(O) == 0 && Side(O + other.AxisU()) == 0 && Side(O + other.AxisV()) == 0;
}

// ---------------------------------------------------------------- intersections

Punkt IntersectLinePlane(const Plaszczyzna& plane, const Prosta& line)
{
    const Punkt n(plane.a, plane.b, plane.c);
    const double nA = Dot(n, line.A);
    const double t0 = nA - Dot(n, line.B);
    if (std::fabs(t0) <= kTol) {
        if (std::fabs(nA + plane.d) <= kTol)
            return line.A;  // the line lies in the plane
        return Punkt::NoPoint();
    }
    const Punkt dir = line.B - line.A;
    const double c = Dot(dir, n);
    if (std::fabs(c) <= kTol)
        return Punkt::NoPoint();
    // t is in units of |B - A| and unbounded: for the plane z = 5 and a line from z = 0 to z = 2,
    // t = 5 / 2 = 2.5.
    const double t = -(nA + plane.d) / c;
    return line.A + dir * t;
}

Punkt IntersectRayPlane(const Plaszczyzna& plane, const Polprosta& ray)
{
    const Punkt n(plane.a, plane.b, plane.c);
    const double nO = Dot(n, ray.O);
    if (nO == Dot(n, ray.Q)) {
        if (nO + plane.d == 0.0)
            return ray.O;
        return Punkt::NoPoint();
    }
    const Punkt dir = Normalized(ray.Q - ray.O);
    // With a unit dir, t is the distance from O, and its sign tells whether the plane lies ahead.
    const double t = -(nO + plane.d) / Dot(n, dir);
    if (t >= 0)
        return ray.O + dir * t;
    return Punkt::NoPoint();
}
