#include "walls/PolygonPredicates.h"

#include <cmath>
#include <numbers>

#include "geometry/PlanGeometry.h"

bool PointInPolygon(double x, double y, const std::vector<Point3>& poly)
{
    bool c = false;
    const std::size_t n = poly.size();
    if (n == 0)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point3& pi = poly[i];
        const Point3& pj = poly[j];
        if (((pi.y < y && y <= pj.y) || (pj.y < y && y <= pi.y))
            && x > pi.x + (y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x))
            c = !c;
    }
    return c;
}

bool PointOnPolygonOutline(double x, double y, const std::vector<Point3>& poly)
{
    const double t = 0.000001;
    for (const Point3& v : poly)
        if (std::fabs(x - v.x) < t && std::fabs(y - v.y) < t)
            return true;
    const std::size_t n = poly.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point3& a = poly[j];
        const Point3& b = poly[i];
        const Punkt v(b.x - a.x, b.y - a.y, 0.0);
        const Punkt w(x - a.x, y - a.y, 0.0);
        const double lv = std::hypot(v.x, v.y);
        const double lw = std::hypot(w.x, w.y);
        const double theta =
            WrapDouble(w.AngleXY() - v.AngleXY(), -180.0, 180.0) * std::numbers::pi / 180.0;
        const double along = lw * std::cos(theta);
        const double across = lw * std::sin(theta);
        if (std::fabs(across) < t && -t < along && along < t + lv)
            return true;
    }
    return false;
}

bool PolygonInsidePolygon(const std::vector<Point3>& inner, const std::vector<Point3>& outer)
{
    const std::size_t n = inner.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point3& a = inner[i];
        const Point3& b = inner[(i + 1) % n];
        const double px[2] = {a.x, (a.x + b.x) * 0.5};
        const double py[2] = {a.y, (a.y + b.y) * 0.5};
        for (int k = 0; k < 2; ++k)
            if (!PointInPolygon(px[k], py[k], outer) && !PointOnPolygonOutline(px[k], py[k], outer))
                return false;
    }
    return true;
}

bool IsPointInOrOnPolygon(const std::vector<std::vector<Point3>>& polygons, double x, double y,
                          int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= polygons.size())
        return false;
    const auto& p = polygons[static_cast<std::size_t>(index)];
    return PointInPolygon(x, y, p) || PointOnPolygonOutline(x, y, p);
}
