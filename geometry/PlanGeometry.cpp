/*
 * Plane geometry on integer and floating-point points, with conversions that fix how results are
 * rounded and limited. OffsetSegment2D takes an unsigned offset from PerpendicularOffset and has
 * one of the two sign functions direct it; VertexAngleDegrees feeds a cross and a dot product into
 * AngleFromCrossAndDot. Differences of integer coordinates are taken in a wider type so that
 * distant points do not overflow. The rounding rules differ between functions on purpose-visible
 * values such as exact halves, so they are not interchangeable.
 */
#include "geometry/PlanGeometry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

int ToInt(double v) { return TruncToInt32(v); }

// An exact half goes up for either sign: 2.5 gives 3 and -2.5 gives -2.
int HalfUp(double v) { return ToInt(std::floor(v + 0.5)); }

// Nearest, with an exact half going towards zero (2.5 -> 2, -2.5 -> -2, 2.6 -> 3).
int NearestHalfTowardsZero(double v)
{
    const double t = std::trunc(v);
    const double frac = v - t;
    if (std::fabs(frac) > 0.5)
        return ToInt(t + (v < 0 ? -1.0 : 1.0));
    return ToInt(t);
}

}  // namespace

std::int32_t TruncToInt32(double v)
{
    // Casting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and large
    // values stop at the limits before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

double RoundHalfAwayFromZero(double v)
{
    // 2.5 gives 3 and -2.5 gives -3, unlike HalfUp for negative halves.
    return std::round(v);
}

TPoint IntersectLinesInt(TPoint A1, TPoint A2, TPoint B1, TPoint B2, bool& parallel)
{
    parallel = false;
    // Extended precision where the processor has it.
    using real = long double;
    // A vertical line gets slope 1e10 in place of a division by zero; 1000 units away in y, that
    // moves x by only 1e-7.
    const real m1 = (A2.x == A1.x) ? real(1e10)
                                   : real(A2.y - real(A1.y)) / real(A2.x - real(A1.x));
    const real m2 = (B2.x == B1.x) ? real(1e10)
                                   : real(B2.y - real(B1.y)) / real(B2.x - real(B1.x));
    // Nearly parallel lines count as parallel: their crossing is far away or
    // meaningless, and (0, 0) must not pass for a point that was found.
    if (m1 == m2 || std::fabs(m2 - m1) <= 1e-6L) {
        parallel = true;
        // When the first line ends where the second starts, that shared point is returned, though
        // parallel stays true.
        return (A2 == B1) ? A2 : TPoint{0, 0};
    }
    const real c1 = A1.y - m1 * A1.x;
    const real c2 = B1.y - m2 * B1.x;
    // Solves m1*x + c1 = m2*x + c2. For (0,0)-(4,4) and (0,4)-(4,0) the slopes are 1 and -1, the
    // intercepts 0 and 4, and the crossing (2, 2). The lines are unbounded, so the point may lie
    // beyond the given ends.
    const real x = (c1 - c2) / (m2 - m1);
    const real y = (c1 * m2 - c2 * m1) / (m2 - m1);
    return TPoint{ToInt(RoundHalfAwayFromZero(static_cast<double>(x))),
                  ToInt(RoundHalfAwayFromZero(static_cast<double>(y)))};
}

bool IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3,
                    double x4, double y4, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    using real = long double;
    const real m1 = (x2 == x1) ? real(1e10) : (real(y2) - y1) / (real(x2) - x1);
    const real m2 = (x4 == x3) ? real(1e10) : (real(y4) - y3) / (real(x4) - x3);
    if (m1 == m2 || std::fabs(m2 - m1) <= 1e-6L) {
        // Unlike IntersectLinesInt, a shared point of parallel lines counts as found here. The
        // comparison is exact, and without such a point the outputs stay 0.
        if (x2 == x3 && y2 == y3) {
            x = x2;
            y = y2;
            return true;
        }
        return false;
    }
    const real c1 = y1 - m1 * x1;
    const real c2 = y3 - m2 * x3;
    x = static_cast<double>((c1 - c2) / (m2 - m1));
    y = static_cast<double>((c1 * m2 - c2 * m1) / (m2 - m1));
    return true;
}

double DotAtVertex(TPoint P1, TPoint V, TPoint P2)
{
    const double ux = double(P1.x) - V.x, uy = double(P1.y) - V.y;
    const double wx = double(P2.x) - V.x, wy = double(P2.y) - V.y;
    return ux * wx + uy * wy;
}

double CrossAtVertex(TPoint P1, TPoint V, TPoint P2)
{
    const double ux = double(P1.x) - V.x, uy = double(P1.y) - V.y;
    const double wx = double(P2.x) - V.x, wy = double(P2.y) - V.y;
    // Positive when the turn from P1 to P2 about V goes from +x towards +y: (1, 0) and (0, 1)
    // about the origin give 1.
    return ux * wy - uy * wx;
}

double AngleFromCrossAndDot(double y, double x)
{
    // Takes the angle in the first quadrant, then places it by the signs: y = 1, x = -1 gives
    // pi/4, then 3*pi/4. A near-zero x counts as a right angle, which includes both arguments
    // being 0.
    double theta = (std::fabs(x) < 1e-4) ? kPi / 2 : std::fabs(std::atan(y / x));
    if (x < 0)
        theta = kPi - theta;
    if (y < 0)
        theta = -theta;
    return theta;
}

double VertexAngleDegrees(TPoint P1, TPoint V, TPoint P2)
{
    const double a = AngleFromCrossAndDot(CrossAtVertex(P1, V, P2), DotAtVertex(P1, V, P2));
    // Whole degrees from 0 to 359. With V at the origin, P1 = (0, 1) and P2 = (1, 0) give -90,
    // which becomes 270.
    double r = RoundHalfAwayFromZero(a * 180.0 / kPi);
    if (r < 0)
        r += 360.0;
    return r + 0.0;  // no negative zero
}

TPoint RotatePoint2D(TPoint P, TPoint centre, double angleDegrees)
{
    const double theta = angleDegrees * 0.017453292519943295;
    const double dx = double(P.x) - centre.x;
    // y is negated here and again in the result, so a positive angle turns +x towards +y: (10, 0)
    // by 90 degrees about the origin becomes (0, 10).
    const double u = double(centre.y) - P.y;
    const double c = std::cos(theta), s = std::sin(theta);
    const double x = centre.x + dx * c + u * s;
    const double y = centre.y - (u * c - dx * s);
    return TPoint{HalfUp(x), HalfUp(y)};
}

Point3 RotatePointAboutAxis(Point3 P, double angleDegrees, Point3 A, Point3 B)
{
    const double dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
    // The length is rounded to float, so the axis has unit length only to about seven digits. The
    // test below avoids dividing by zero when A and B coincide.
    const float len = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    double ux = dx, uy = dy, uz = dz;
    if (len != 0.0f) {
        ux /= len;
        uy /= len;
        uz /= len;
    }
    const double theta = angleDegrees * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta), g = 1.0 - c;
    const double px = P.x - A.x, py = P.y - A.y, pz = P.z - A.z;
    Point3 r;
    // Rotation matrix about the unit axis, applied to P relative to A. With the axis along +z, 90
    // degrees takes (1, 0, 0) to (0, 1, 0).
    r.x = A.x + (c + ux * ux * g) * px + (ux * uy * g - uz * s) * py + (ux * uz * g + uy * s) * pz;
    r.y = A.y + (ux * uy * g + uz * s) * px + (c + uy * uy * g) * py + (uy * uz * g - ux * s) * pz;
    r.z = A.z + (ux * uz * g - uy * s) * px + (uy * uz * g + ux * s) * py + (c + uz * uz * g) * pz;
    // The edge value of P is not carried over.
    r.edge = 0;
    return r;
}

TPoint PerpendicularOffset(TPoint A, TPoint B, double distance)
{
    const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
    // Axis-parallel segments are handled first, which also keeps dx = 0 out of the division below.
    if (dx == 0)
        return TPoint{ToInt(distance), 0};
    if (dy == 0)
        return TPoint{0, ToInt(distance)};
    const double g = std::atan(std::fabs(dy) / std::fabs(dx));
    const double h = kPi / 2 - g;
    // For a non-negative distance both parts are magnitudes; the direction comes later from the
    // sign functions. Fractions are cut off: (0, 0) to (30, 40) with distance 12 gives 9.6 and
    // 7.2, stored as (9, 7).
    return TPoint{ToInt(std::cos(h) * distance), ToInt(std::sin(h) * distance)};
}

void ApplyClockwiseNormalSigns(TPoint A, TPoint B, TPoint& offset)
{
    const std::int64_t dx = std::int64_t(B.x) - A.x, dy = std::int64_t(B.y) - A.y;
    bool negX = false, negY = false;
    // Gives the offset the signs of (dy, -dx): a segment along +x gets a negative y. Cases not
    // listed need no change, so the offset must arrive non-negative.
    if (dy == 0 && dx > 0)
        negY = true;
    else if (dy < 0 && dx == 0)
        negX = true;
    else if (dy < 0 && dx < 0)
        negX = true;
    else if (dy < 0 && dx > 0)
        negX = negY = true;
    else if (dy > 0 && dx > 0)
        negY = true;
    if (negX)
        offset.x = -offset.x;
    if (negY)
        offset.y = -offset.y;
}

void ApplyCounterClockwiseNormalSigns(TPoint A, TPoint B, TPoint& offset)
{
    const std::int64_t dx = std::int64_t(B.x) - A.x, dy = std::int64_t(B.y) - A.y;
    bool negX = false, negY = false;
    // Gives the offset the signs of (-dy, dx), the opposite side: a segment along +x keeps a
    // positive y.
    if (dy > 0 && dx >= 0)
        negX = true;
    else if (dy > 0 && dx < 0)
        negX = negY = true;
    else if (dy == 0 && dx < 0)
        negY = true;
    else if (dy < 0 && dx < 0)
        negY = true;
    if (negX)
        offset.x = -offset.x;
    if (negY)
        offset.y = -offset.y;
}

void OffsetSegment2D(TPoint& A, TPoint& B, float distance)
{
    if (distance == 0.0f)
        return;
    // The sign of distance only selects the side, so the magnitude goes in here. For (0, 0) to
    // (10, 0), a distance of 2 moves both ends to y = 2 and -2 moves them to y = -2.
    TPoint off = PerpendicularOffset(A, B, std::fabs(distance));
    if (distance > 0)
        ApplyCounterClockwiseNormalSigns(A, B, off);
    else
        ApplyClockwiseNormalSigns(A, B, off);
    A.x += off.x;
    A.y += off.y;
    B.x += off.x;
    B.y += off.y;
}

TPoint InterpolatePoint2D(TPoint A, TPoint B, double t)
{
    const double adx = std::fabs(double(B.x) - A.x), ady = std::fabs(double(B.y) - A.y);
    const double rx = t * adx * (A.x > B.x ? -1.0 : 1.0);
    const double ry = t * ady * (A.y > B.y ? -1.0 : 1.0);
    // The step from A is rounded, not the final coordinate, so direction matters: halfway from 0
    // to 5 gives 2, from 5 to 0 gives 3. t is not limited, and values outside 0 to 1 extrapolate.
    return TPoint{A.x + NearestHalfTowardsZero(rx), A.y + NearestHalfTowardsZero(ry)};
}

double ObliczDL(TPoint A, TPoint B)
{
    if (A == B)
        return 0.0;
    // Wide integers so that squares of long distances do not overflow.
    const __int128 dx = std::int64_t(B.x) - A.x, dy = std::int64_t(B.y) - A.y;
    const __int128 s = dx * dx + dy * dy;
    if (s < 1)
        return 0.0;
    return std::sqrt(static_cast<double>(s));
}

double ProjectionParameter(TPoint E, TPoint S, TPoint P)
{
    const double len = ObliczDL(S, E);
    // 0 at S and 1 at E, beyond that range outside the segment: S = (0, 0), E = (10, 0), P = (5,
    // 7) gives 50 / 100 = 0.5. S and E must differ, as their squared distance is the divisor.
    return DotAtVertex(E, S, P) / (len * len);
}

int WrapInt(int value, int lo, int hi)
{
    if (lo >= hi)
        return value;  // no period to wrap by
    // One step instead of a loop of whole periods; the result is the same.
    const std::int64_t period = std::int64_t(hi) - lo;
    // The remainder takes the sign of the dividend, so a negative one gets one period added. In 0
    // to 360, -10 becomes 350 and 360 becomes 0, as hi itself is excluded.
    std::int64_t r = (std::int64_t(value) - lo) % period;
    if (r < 0)
        r += period;
    return static_cast<int>(lo + r);
}

double WrapDouble(double value, double lo, double hi)
{
    // An infinite value would never leave the loop below; it and NaN give 0 whatever the bounds
    // are.
    if (!std::isfinite(value))
        return 0.0;
    // Written as a negation so that NaN bounds also end here.
    if (!(lo < hi))
        return value;
    const double period = hi - lo;
    // Far-off values first lose whole periods at once so the loop stays short.
    if (std::fabs(value - lo) > 1e6 * period)
        value = lo + std::fmod(value - lo, period);
    while (value >= hi || value < lo) {
        if (value < lo)
            value += period;
        else
            value -= period;
    }
    return value;
}

double PolygonSignedArea(const std::vector<Point3>& points)
{
    if (points.size() < 3)
        return 0.0;
    double sum = 0.0;
    // Starting from the last point closes the outline without a repeated first point; a repeated
    // one only adds a zero term.
    Point3 prev = points.back();
    for (const Point3& p : points) {
        // Only x and y count. The square (0,0), (1,0), (1,1), (0,1) sums to 2, so the area is 1;
        // the reverse order gives -1.
        sum += prev.x * p.y - p.x * prev.y;
        prev = p;
    }
    return sum / 2.0;
}
