/*
 * Turns a vector's x and y into a heading and point pairs into distances; the Point3 overload
 * forwards to the six-number one.
 */
#include "geometry/Punkt.h"

#include <numbers>

double Punkt::AngleXY() const
{
    // Both must be tiny: (0, 0.001) still gives 90.
    if (std::fabs(x) <= 1e-7 && std::fabs(y) <= 1e-7)
        return NoPointNaN();
    // Adding 0.0 turns a negative zero into +0, so (-1, -0) gives 180, not -180.
    return std::atan2(y + 0.0, x) * 180.0 / std::numbers::pi;
}

double Distance3D(double ax, double ay, double az, double bx, double by, double bz)
{
    const double dx = bx - ax, dy = by - ay, dz = bz - az;
    const double s = dx * dx + dy * dy + dz * dz;
    // A NaN sum fails this test and comes out as NaN.
    if (s == 0.0)
        return 0.0;
    return std::fabs(std::sqrt(s));
}

double Distance3D(Point3 a, Point3 b)
{
    return Distance3D(a.x, a.y, a.z, b.x, b.y, b.z);
}
