#pragma once
// Linear objects of the 3D geometry: segment, half-line, line and plane.
// Every operation that finds no result returns Punkt::NoPoint().
// The tolerance 1e-7 is compared with raw (not normalised) products, so its
// meaning scales with the lengths involved.

#include "geometry/Punkt.h"

class Prosta;

// Segment from A to B.
class Odcinek {
public:
    Punkt A, B;

    Odcinek() = default;
    Odcinek(Punkt a, Punkt b) : A(a), B(b) {}

    bool ContainsPoint(Punkt P) const;
    // The point of the segment nearest to the line L.
    Punkt NearestPointToLine(const Prosta& L) const;
};

// Half-line from the origin O through Q.
class Polprosta {
public:
    Punkt O, Q;

    Polprosta() = default;
    Polprosta(Punkt origin, Punkt second) : O(origin), Q(second) {}
};

// Infinite line through A and B.
class Prosta {
public:
    Punkt A, B;
    Punkt C;  // kept for the record layout; no operation reads it

    Prosta() = default;
    Prosta(Punkt a, Punkt b) : A(a), B(b) {}

    void SetPoints(Punkt a, Punkt b)
    {
        A = a;
        B = b;
    }

    // |(P - A) x (B - A)| <= 1e-7; a line with A == B contains every point.
    bool ContainsPoint(Punkt P) const;
    // The point of this line nearest to other; A for parallel lines.
    Punkt ClosestPointTo(const Prosta& other) const;
    double DistanceToPoint(Punkt P) const;
    // The crossing point, or the no-point value; A for coincident lines.
    Punkt Intersect(const Prosta& other) const;
};

// Plane a*x + b*y + c*z + d = 0; (a, b, c) is the normal, a unit vector when
// set by the setters.
class Plaszczyzna {
public:
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;

    Plaszczyzna() = default;
    Plaszczyzna(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_) {}

    void SetFromPoints(Punkt P0, Punkt P1, Punkt P2);
    void SetFromNormalAndPoint(Punkt normal, Punkt point);

    // 1 above, -1 below, 0 within 1e-7 (raw n.P + d, both bounds inclusive).
    int Side(Punkt P) const;
    double SignedDistance(Punkt P) const;
    Punkt UnitNormal() const;

    // The plane's frame: U, V in the plane, U x V = N. For a normal parallel to
    // (-1, 1, 1) both axes are the zero vector.
    Punkt AxisU() const;
    Punkt AxisV() const;
    Punkt Origin() const;

    // (u, v, w) in the plane's frame; w is the signed distance from the plane.
    Punkt ToPlaneCoordinates(double x, double y, double z) const;
    Punkt FromPlaneCoordinates(double u, double v, double w) const;

    bool Coincides(const Plaszczyzna& other) const;

private:
    Punkt Normal() const { return Punkt(a, b, c); }
};

// The point where the (infinite) line meets the plane; its first point when the
// line lies in the plane; the no-point value when it runs parallel beside it.
Punkt IntersectLinePlane(const Plaszczyzna& plane, const Prosta& line);
// The point where the half-line meets the plane (exact comparisons); the
// origin when the ray lies in the plane; no point when the plane is behind it.
Punkt IntersectRayPlane(const Plaszczyzna& plane, const Polprosta& ray);
