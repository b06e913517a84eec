// The plan space (a 10290 x 10290 square with the room centred in it) and the
// floor and walls regions that the element hit tests use. The regions lie in
// the walls' own millimetres, not in the centred plan: what stands in the
// room is placed in those, and the centring moves whenever the walls reach
// further. The centred plan is the frame a project file keeps its places in
// and the rulers show. The regions keep the walls' polygons as outlines
// (platform/region/Region.h), so building them costs the walls, not the plan
// rows the walls span.

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/HitChecker.h"
#include "geometry/PlanGeometry.h"
#include "platform/region/Region.h"
#include "walls/Walls.h"

namespace {

constexpr float kPlanSize = 10290.0f;

tessavo::Region PolygonRegion(const std::vector<TPoint>& pts)
{
    return tessavo::Region::Polygon(std::span<const TPoint>(pts.data(), pts.size()),
                                    tessavo::FillMode::Winding);
}

int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

float TWalls::GetPlanScale(const void*) { return 1.0f; }

void TWalls::GetPlanOffset(const void*, float& offX, float& offY) const
{
    const float s = GetPlanScale();
    offX = (kPlanSize - GetExtentX() * s) * 0.5f;
    offY = (kPlanSize - GetExtentY() * s) * 0.5f;
}

// The drawing's range along one axis of the plan: its extent scaled, less
// the 150 mm margin at either end, from the plan's offset on that axis.
static void PlanRange(float extent, float scale, float offset, float& low, float& high)
{
    low = 150.0f * scale + offset;
    high = std::ceil(extent * scale + offset - 150.0f * scale);
}

void TWalls::GetPlanRangeX(const void* context, float& low, float& high) const
{
    float ox = 0.0f, oy = 0.0f;
    GetPlanOffset(context, ox, oy);
    PlanRange(GetExtentX(), GetPlanScale(), ox, low, high);
}

void TWalls::GetPlanRangeY(const void* context, float& low, float& high) const
{
    float ox = 0.0f, oy = 0.0f;
    GetPlanOffset(context, ox, oy);
    PlanRange(GetExtentY(), GetPlanScale(), oy, low, high);
}

void TWalls::UpdateRegions(const void* viewRecord)
{
    if (!viewRecord)
        return;
    const float s = 1.0f;
    const std::int32_t ox = 0, oy = 0;
    if (RegionsStale) {
        BuildFloorRegion(s, ox, oy, 10290, 10290);
        RegionsStale = 0;
    }
    const tessavo::RegionRect bound = PlanBound(s, ox, oy, 10290, 10290);
    for (TWallSegment* seg : Segments) {
        if (seg->RegionsStale || seg->PlanPoints.empty()) {
            int count = 0;
            seg->BuildPlanRegion(s, ox, oy, count, &bound);
        }
    }
}

tessavo::RegionRect TWalls::PlanBound(float s, std::int32_t ox, std::int32_t oy, std::int32_t width,
                                      std::int32_t height) const
{
    std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
    if (Segments.empty())
        return tessavo::RegionRect{};
    for (const TWallSegment* seg : Segments)
        for (const Point3* p : {&seg->StartPoint, &seg->EndPoint}) {
            const std::int64_t x = TruncToInt32(static_cast<float>(p->x) * s + static_cast<float>(ox));
            const std::int64_t y = TruncToInt32(static_cast<float>(p->y) * s + static_cast<float>(oy));
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    const std::int64_t spare = std::max<std::int64_t>({width, height, 0});
    return tessavo::RegionRect{ClampToInt(left - spare), ClampToInt(top - spare), ClampToInt(right + spare),
                               ClampToInt(bottom + spare)};
}

void TWalls::BuildFloorRegion(float s, std::int32_t ox, std::int32_t oy, std::int32_t width,
                              std::int32_t height)
{
    const tessavo::RegionRect bound = PlanBound(s, ox, oy, width, height);
    // The holder handed out earlier follows the rebuilt region it carried.
    const tessavo::Region* held = HitChecker->GetRegion();
    const bool heldFloor = held && held == FloorRegion.get();
    const bool heldWalls = held && held == WallsRegion.get();
    HitChecker->SetRegion(nullptr);
    FloorRegion.reset();
    WallsRegion.reset();

    auto map = [&](double x, double y) {
        return TPoint{TruncToInt32(static_cast<float>(x) * s + static_cast<float>(ox)),
                      TruncToInt32(static_cast<float>(y) * s + static_cast<float>(oy))};
    };

    // Each region keeps all its polygons (Region::Combined): the pixels of
    // uniting and subtracting them one by one, at the cost of their points.
    // Rows are made only where a test asks for them.
    using Polygons = std::vector<std::vector<TPoint>>;
    const auto combined = [&bound](const Polygons& added, const Polygons& cut) {
        std::vector<tessavo::RegionPolygon> a, c;
        for (const std::vector<TPoint>& p : added)
            a.push_back({std::span<const TPoint>(p.data(), p.size()), tessavo::FillMode::Winding});
        for (const std::vector<TPoint>& p : cut)
            c.push_back({std::span<const TPoint>(p.data(), p.size()), tessavo::FillMode::Winding});
        return tessavo::Region::Combined(a, c, bound);
    };

    // The room walls come first in the list, before the first dividing wall.
    std::vector<TPoint> outline;
    for (const TWallSegment* seg : Segments) {
        if (seg->SplitFlag)
            break;
        outline.push_back(map(seg->StartPoint.x, seg->StartPoint.y));
    }

    // The floor: the outline less every wall's quad.
    Polygons floorCuts;
    for (const TWallSegment* seg : Segments) {
        if (seg->GroupId != 0)
            continue;
        if (seg->SplitFlag) {
            floorCuts.push_back({map(seg->StartPoint.x, seg->StartPoint.y), map(seg->EndPoint.x, seg->EndPoint.y),
                                 map(seg->CornerAtEnd.x, seg->CornerAtEnd.y),
                                 map(seg->CornerAtStart.x, seg->CornerAtStart.y)});
        } else {
            // Also take a 3-unit strip along the wall's face off the floor.
            Punkt o, n;
            seg->GetFaceNormal(o, n);
            const int shx = TruncToInt32(-3.0 * n.x);
            const int shy = TruncToInt32(-3.0 * n.y);
            auto moved = [&](const Point3& p) {
                return TPoint{TruncToInt32(static_cast<float>(p.x) * s + static_cast<float>(ox)
                                    + s * static_cast<float>(shx)),
                              TruncToInt32(static_cast<float>(p.y) * s + static_cast<float>(oy)
                                    + s * static_cast<float>(shy))};
            };
            floorCuts.push_back({moved(seg->StartPoint), moved(seg->EndPoint),
                                 map(seg->CornerAtEnd.x, seg->CornerAtEnd.y),
                                 map(seg->CornerAtStart.x, seg->CornerAtStart.y)});
        }
    }
    tessavo::Region floor = combined(Polygons{outline}, floorCuts);

    // The walls: every wall's body less a square around each wall end.
    Polygons bodies;
    for (const TWallSegment* seg : Segments) {
        if (seg->GroupId != 0)
            continue;
        Punkt o, n;
        seg->GetFaceNormal(o, n);
        const int tx = TruncToInt32(-n.x * seg->Thickness);
        const int ty = TruncToInt32(-n.y * seg->Thickness);
        TPoint p0 = map(seg->StartPoint.x, seg->StartPoint.y);
        TPoint p1 = map(seg->CornerAtStart.x, seg->CornerAtStart.y);
        TPoint p2 = map(seg->CornerAtEnd.x, seg->CornerAtEnd.y);
        TPoint p3 = map(seg->EndPoint.x, seg->EndPoint.y);
        if (!seg->SplitFlag) {
            // One-sided walls reach half a thickness further out.
            p1 = TPoint{TruncToInt32(p1.x - tx * s * 0.5f), TruncToInt32(p1.y - ty * s * 0.5f)};
            p2 = TPoint{TruncToInt32(p2.x - tx * s * 0.5f), TruncToInt32(p2.y - ty * s * 0.5f)};
        }
        bodies.push_back({p0, p1, p2, p3});
    }
    // The wall ends are freed where walls meet.
    Polygons ends;
    for (int pass = 0; pass < 2; ++pass) {
        for (const TWallSegment* seg : Segments) {
            if (seg->GroupId != 0)
                continue;
            const Point3& A = pass == 0 ? seg->StartPoint : seg->EndPoint;
            const Point3& C = pass == 0 ? seg->CornerAtStart : seg->CornerAtEnd;
            int x0 = TruncToInt32(std::min(A.x, C.x));
            int x1 = TruncToInt32(std::max(A.x, C.x));
            int y0 = TruncToInt32(std::min(A.y, C.y));
            int y1 = TruncToInt32(std::max(A.y, C.y));
            x0 = TruncToInt32(x0 - seg->Thickness);
            y0 = TruncToInt32(y0 - seg->Thickness);
            x1 = TruncToInt32(x1 + seg->Thickness);
            y1 = TruncToInt32(y1 + seg->Thickness);
            ends.push_back({map(x0, y0), map(x1, y0), map(x1, y1), map(x0, y1)});
        }
    }
    tessavo::Region wallsRgn = combined(bodies, ends);

    FloorRegion = std::make_unique<tessavo::Region>(std::move(floor));
    WallsRegion = std::make_unique<tessavo::Region>(std::move(wallsRgn));
    if (heldFloor)
        HitChecker->SetRegion(FloorRegion.get());
    else if (heldWalls)
        HitChecker->SetRegion(WallsRegion.get());
}

THitChecker* TWalls::GetFloorRegion()
{
    if (!FloorRegion)
        return nullptr;
    HitChecker->SetRegion(FloorRegion.get());
    return HitChecker.get();
}

THitChecker* TWalls::GetWallsRegion()
{
    if (!WallsRegion)
        return nullptr;
    HitChecker->SetRegion(WallsRegion.get());
    return HitChecker.get();
}

// ---- floor queries that work in plan space ----

bool TWalls::IsPointOnFloor(double x, double y, std::int32_t radius) const
{
    if (!FloorRegion)
        return false;
    const std::int64_t r = std::llabs(static_cast<long long>(radius));
    const std::int64_t X = TruncToInt32(x);
    const std::int64_t Y = TruncToInt32(y);
    // Any floor pixel in the square within the radius (as much of it as the
    // int range holds): the floor's rows are made for that square only.
    const tessavo::Region square =
        tessavo::Region::Rect(ClampToInt(X - r), ClampToInt(Y - r), ClampToInt(X + r + 1), ClampToInt(Y + r + 1));
    return FloorRegion->Intersects(square);
}

bool TWalls::IsPolygonInsideFloor(const std::vector<Punkt>& points) const
{
    if (points.size() < 3)
        return false;
    std::vector<TPoint> pts;
    pts.reserve(points.size() + 1);
    auto add = [&](const Punkt& p) {
        pts.push_back(TPoint{TruncToInt32(-p.x * 1000.0), TruncToInt32(p.y * 1000.0)});
    };
    add(points.back());
    for (const Punkt& p : points)
        add(p);
    const tessavo::Region poly = PolygonRegion(pts);
    const tessavo::Region floor = FloorRegion ? *FloorRegion : tessavo::Region();
    return poly.Subtracted(floor).IsEmpty();
}
