#include "geometry/Overlap.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 {
    double x, y, z;
};

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// True when the axis separates: the projections [lo, hi] of the triangle lie
// wholly beyond the box's projected radius.
bool Separates(double p, double q, double rad)
{
    const double lo = std::min(p, q), hi = std::max(p, q);
    return lo > rad || hi < -rad;
}

// Axes (1,0,0) x e, (0,1,0) x e and (0,0,1) x e for the edge e; u and w are the
// two corners whose projections differ (the edge's ends project alike).
bool EdgeAxesSeparate(V3 e, V3 u, V3 w, const double* h)
{
    const double fx = std::fabs(e.x), fy = std::fabs(e.y), fz = std::fabs(e.z);
    if (Separates(e.z * u.y - e.y * u.z, e.z * w.y - e.y * w.z, fz * h[1] + fy * h[2]))
        return true;
    if (Separates(e.x * u.z - e.z * u.x, e.x * w.z - e.z * w.x, fz * h[0] + fx * h[2]))
        return true;
    return Separates(e.y * u.x - e.x * u.y, e.y * w.x - e.x * w.y, fy * h[0] + fx * h[1]);
}

}  // namespace

int PlaneBoxOverlap(const double normal[3], const double point[3], const double halfSize[3])
{
    double vmin[3], vmax[3];
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0.0) {
            vmin[q] = -halfSize[q] - point[q];
            vmax[q] = halfSize[q] - point[q];
        } else {
            vmin[q] = halfSize[q] - point[q];
            vmax[q] = -halfSize[q] - point[q];
        }
    }
    const double dmin = normal[0] * vmin[0] + normal[1] * vmin[1] + normal[2] * vmin[2];
    if (dmin > 0.0)
        return 0;
    const double dmax = normal[0] * vmax[0] + normal[1] * vmax[1] + normal[2] * vmax[2];
    return dmax >= 0.0 ? 1 : 0;
}

int TriangleBoxOverlap(const double boxCentre[3], const double boxHalfSize[3],
                       const double triangle[3][3])
{
    const V3 c{boxCentre[0], boxCentre[1], boxCentre[2]};
    const V3 a = Sub(V3{triangle[0][0], triangle[0][1], triangle[0][2]}, c);
    const V3 b = Sub(V3{triangle[1][0], triangle[1][1], triangle[1][2]}, c);
    const V3 d = Sub(V3{triangle[2][0], triangle[2][1], triangle[2][2]}, c);
    const V3 e0 = Sub(b, a), e1 = Sub(d, b), e2 = Sub(a, d);
    const double* h = boxHalfSize;

    if (EdgeAxesSeparate(e0, a, d, h) || EdgeAxesSeparate(e1, a, b, h) ||
        EdgeAxesSeparate(e2, a, b, h))
        return 0;

    // The box's own face normals.
    const double xs[3] = {a.x, b.x, d.x}, ys[3] = {a.y, b.y, d.y}, zs[3] = {a.z, b.z, d.z};
    const double* coords[3] = {xs, ys, zs};
    for (int q = 0; q < 3; ++q) {
        const double lo = std::min({coords[q][0], coords[q][1], coords[q][2]});
        const double hi = std::max({coords[q][0], coords[q][1], coords[q][2]});
        if (lo > h[q] || hi < -h[q])
            return 0;
    }

    // The triangle's plane.
    const double n[3] = {e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z,
                         e0.x * e1.y - e0.y * e1.x};
    const double p[3] = {a.x, a.y, a.z};
    return PlaneBoxOverlap(n, p, h);
}
