#include "walls/Walls.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ObjectTextures.h"
#include "geometry/HitChecker.h"
#include "geometry/Linie.h"
#include "platform/region/Region.h"

TWalls::TWalls()
    : HitChecker(std::make_unique<THitChecker>()), WallTextures(std::make_unique<TTeksturyObiektu>())
{
    Clear();
}

TWalls::~TWalls() { Clear(); }

void TWalls::Clear()
{
    for (TWallSegment* s : Segments)
        delete s;
    Segments.clear();
    HitChecker->SetRegion(nullptr);
    FloorRegion.reset();
    WallsRegion.reset();
    RegionsStale = 1;
    // The floor of the walls just removed must not hand its tile angles on to
    // the room that is built next.
    FloorPolygons.clear();
    FloorTileAngles.clear();
    FloorPolygonLevels.clear();
    InnerPolygons.clear();
    OutlineMap.clear();
}

bool IsSaneWallSegment(const Point3& start, const Point3& end, double thickness, double height)
{
    auto within = [](double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
    for (const Point3* p : {&start, &end})
        if (!within(p->x, kMaxWallCoordinate) || !within(p->y, kMaxWallCoordinate) ||
            !within(p->z, kMaxWallCoordinate))
            return false;
    return within(thickness, kMaxWallThickness) && within(height, kMaxWallHeight);
}

bool IsEditableWall(const Point3& start, const Point3& end, double thickness, double height)
{
    return IsSaneWallSegment(start, end, thickness, height) &&
           std::hypot(end.x - start.x, end.y - start.y) >= kMinWallLength && height >= kMinWallHeight &&
           (thickness == 0.0 || thickness >= kMinWallThickness);
}

TWallSegment* TWalls::AddSegment(const Point3& start, const Point3& end, std::uint8_t splitFlag,
                                 double thickness, double height, std::int32_t groupId, bool outlines)
{
    return AddSegment(start, end, splitFlag, thickness, height, groupId, 0, static_cast<std::size_t>(-1), nullptr,
                      outlines);
}

TWallSegment* TWalls::AddSegment(const Point3& start, const Point3& end, std::uint8_t splitFlag,
                                 double thickness, double height, std::int32_t groupId, std::size_t junctionFree,
                                 std::size_t maxSegments, bool* splitStopped, bool outlines,
                                 TAppendedCorners* corners)
{
    if (splitStopped)
        *splitStopped = false;
    if (SameXYZ(start, end) || !IsSaneWallSegment(start, end, thickness, height))
        return nullptr;
    auto* s = new TWallSegment;
    s->SplitFlag = splitFlag;
    s->GroupId = groupId;
    s->StartPoint = start;
    s->EndPoint = end;
    s->Thickness = static_cast<float>(thickness);
    s->Height = static_cast<float>(height);
    Segments.push_back(s);
    if (corners)
        corners->Appended();
    else
        UpdateCorners(this);
    if (splitFlag) {
        const std::size_t before = Segments.size();
        if (!SplitAtJunctions(this, junctionFree, maxSegments) && splitStopped)
            *splitStopped = true;
        if (corners && Segments.size() != before)
            corners->Changed();
    }
    if (outlines)
        BuildRoomOutlines(this);
    return s;
}

bool TWalls::DeleteSegment(TWallSegment* segment)
{
    bool found = false;
    auto it = std::find(Segments.begin(), Segments.end(), segment);
    if (it != Segments.end()) {
        Segments.erase(it);
        RegionsStale = 1;
        found = true;
    }
    UpdateCorners(this);
    BuildRoomOutlines(this);
    return found;
}

TWallSegment* TWalls::GetSegment(unsigned index) const
{
    return index < Segments.size() ? Segments[index] : nullptr;
}

int TWalls::IndexOfSegment(const TWallSegment* segment) const
{
    auto it = std::find(Segments.begin(), Segments.end(), segment);
    return it == Segments.end() ? -1 : static_cast<int>(it - Segments.begin());
}

void TWalls::SetHeightOfAll(float height)
{
    DefaultHeight = height;
    for (TWallSegment* s : Segments)
        s->Height = height;
}

float TWalls::GetExtentX() const
{
    float m = 0.0f;
    for (const TWallSegment* s : Segments) {
        for (const Point3* p : {&s->StartPoint, &s->EndPoint, &s->CornerAtStart, &s->CornerAtEnd})
            if (static_cast<float>(p->x) > m)
                m = static_cast<float>(p->x);
    }
    return std::fabs(m);
}

float TWalls::GetExtentY() const
{
    float m = 0.0f;
    for (const TWallSegment* s : Segments) {
        for (const Point3* p : {&s->StartPoint, &s->EndPoint, &s->CornerAtStart, &s->CornerAtEnd})
            if (static_cast<float>(p->y) > m)
                m = static_cast<float>(p->y);
    }
    return std::fabs(m);
}

void TWalls::GetBoundingBox3D(Point3& min, Point3& max) const
{
    if (Segments.empty())
        return;
    const TWallSegment* first = Segments.front();
    min = first->CornerAtStart;
    max = first->CornerAtStart;
    max.z = first->Height;
    for (const TWallSegment* s : Segments) {
        for (const Point3* p : {&s->CornerAtStart, &s->CornerAtEnd}) {
            min.x = std::min(min.x, p->x);
            min.y = std::min(min.y, p->y);
            min.z = std::min(min.z, p->z);
            max.x = std::max(max.x, p->x);
            max.y = std::max(max.y, p->y);
        }
        max.z = std::max(max.z, static_cast<double>(s->Height));
    }
}

float TWalls::GetFloorTileAngle(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= FloorTileAngles.size())
        return 0.0f;
    return FloorTileAngles[static_cast<std::size_t>(index)];
}

void TWalls::SetFloorTileAngle(int index, float angle)
{
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= FloorTileAngles.size())
        FloorTileAngles.resize(static_cast<std::size_t>(index) + 1, 0.0f);
    FloorTileAngles[static_cast<std::size_t>(index)] = angle;
}

std::vector<std::int32_t> TWalls::GetInnerPolygons(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= InnerPolygons.size())
        return {};
    return InnerPolygons[static_cast<std::size_t>(index)];
}

double TWalls::GetMaxFloorLevel() const
{
    std::uint16_t m = 0;
    for (std::uint16_t l : FloorPolygonLevels)
        m = std::max(m, l);
    return static_cast<double>(m);
}

int TWalls::FindSegmentAtPoint(const Punkt& p) const
{
    const Punkt q(p.x, p.y, 0.0);
    for (std::size_t i = 0; i < Segments.size(); ++i) {
        const TWallSegment* s = Segments[i];
        const Punkt a(-s->StartPoint.x / 1000.0, s->StartPoint.y / 1000.0, s->StartPoint.z / 1000.0);
        const Punkt b(-s->EndPoint.x / 1000.0, s->EndPoint.y / 1000.0, s->EndPoint.z / 1000.0);
        if (Odcinek(a, b).ContainsPoint(q))
            return static_cast<int>(i);
    }
    return -1;
}

double TWalls::MinDistanceToSegmentEnds(double x, double y, const TWallSegment* excluded) const
{
    double best = 1000000.0;
    for (const TWallSegment* s : Segments) {
        if (s == excluded)
            continue;
        for (const Point3* e : {&s->StartPoint, &s->EndPoint}) {
            const double d = std::hypot(e->x - x, e->y - y);
            best = std::min(best, d);
        }
    }
    return best;
}

int TWalls::FindNextSegmentOfGroup(std::int32_t group, int position) const
{
    const int n = SegmentCount();
    for (int i = position < 0 ? 0 : position + 1; i < n; ++i)
        if (Segments[static_cast<std::size_t>(i)]->GroupId == group)
            return i;
    return -1;
}

int TWalls::FindPreviousSegmentOfGroup(std::int32_t group, int position) const
{
    const int n = SegmentCount();
    for (int i = position < 0 ? n - 1 : std::min(position, n) - 1; i >= 0; --i)
        if (Segments[static_cast<std::size_t>(i)]->GroupId == group)
            return i;
    return -1;
}

TWallSegment* TWalls::GetNextSegment(const TWallSegment* segment) const
{
    if (!segment)
        return Segments.empty() ? nullptr : Segments.front();
    const int i = IndexOfSegment(segment);
    if (i < 0 || i + 1 >= SegmentCount())
        return nullptr;
    return Segments[static_cast<std::size_t>(i) + 1];
}
