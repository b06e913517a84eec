// Which floor polygon holds a point, and the lines of the wall and floor
// divisions for drawing in the 3D view.

#include <algorithm>

#include "walls/PolygonPredicates.h"
#include "walls/Walls.h"

namespace {

Punkt ToView(double x, double y, double z) { return Punkt(-x / 1000.0, y / 1000.0, z); }

} // namespace

int TWalls::FindFloorPolygonAt(double x, double y) const
{
    std::vector<std::int32_t> candidates;
    for (std::size_t i = 0; i < FloorPolygons.size(); ++i)
        if (PointInPolygon(x, y, FloorPolygons[i]))
            candidates.push_back(static_cast<std::int32_t>(i));
    for (std::int32_t c : candidates) {
        bool hasInnerCandidate = false;
        if (static_cast<std::size_t>(c) < InnerPolygons.size())
            for (std::int32_t k : InnerPolygons[static_cast<std::size_t>(c)])
                if (std::find(candidates.begin(), candidates.end(), k) != candidates.end()) {
                    hasInnerCandidate = true;
                    break;
                }
        if (!hasInnerCandidate)
            return c;
    }
    return -1;
}

std::int32_t TWalls::CollectWallDivisions(std::vector<std::vector<Punkt>>& out, int s) const
{
    out.clear();
    std::int32_t result = -1;
    for (std::size_t i = 0; i < Segments.size(); ++i) {
        const TWallSegment* D = Segments[i];
        if (D->GroupId != 1)
            continue;
        const TWallSegment* W = nullptr;
        bool atStart = false;
        for (const TWallSegment* c : Segments) {
            if (c->GroupId != 0)
                continue;
            if (SameXYZ(c->StartPoint, D->StartPoint)) {
                W = c;
                atStart = true;
                break;
            }
            if (SameXYZ(c->EndPoint, D->StartPoint)) {
                W = c;
                break;
            }
        }
        if (!W)
            continue;
        const Point3& C = atStart ? W->CornerAtStart : W->CornerAtEnd;
        const double h = W->Height / 1000.0;
        out.push_back({ToView(D->StartPoint.x, D->StartPoint.y, 0.0), ToView(C.x, C.y, 0.0),
                       ToView(C.x, C.y, h), ToView(D->StartPoint.x, D->StartPoint.y, h)});
        if (static_cast<int>(i) == s)
            result = static_cast<std::int32_t>(out.size() - 1);
    }
    return result;
}

std::int32_t TWalls::CollectFloorDivisions(std::vector<std::vector<Punkt>>& out, int s) const
{
    out.clear();
    std::int32_t result = -1;
    const double z = GetMaxFloorLevel() / 1000.0;
    for (std::size_t i = 0; i < Segments.size(); ++i) {
        const TWallSegment* d = Segments[i];
        if (d->GroupId != 2)
            continue;
        out.push_back({ToView(d->StartPoint.x, d->StartPoint.y, z), ToView(d->EndPoint.x, d->EndPoint.y, z)});
        if (static_cast<int>(i) == s)
            result = static_cast<std::int32_t>(out.size() - 1);
    }
    return result;
}
