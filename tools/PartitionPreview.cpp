// The divide tool's preview: the divisions of the current mode (the selected
// one in red), the floor segment being drawn with its length, the marker
// figure beside the point, the distances to the ends of the wall under the
// point with a tall mark where a division would go, and a cross along the
// floor tile grid. Every mark is a pair of lines, a wide translucent one
// under a narrower one.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/TileTree.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "geometry/PlanGeometry.h"
#include "catalogue/LayerTileBindings.h"
#include "tools/PartitionWalls.h"
#include "tools/PlanPoints.h"
#include "tools/ToolParameters.h"
#include "walls/PolygonPredicates.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct LineStyle {
    std::uint8_t r, g, b, a;
    float width;
};

struct MarkStyle {
    LineStyle under;
    LineStyle over;
    bool single;  // the under line alone
};

constexpr MarkStyle kDivision{{128, 128, 255, 64, 5.0f}, {192, 192, 255, 96, 3.0f}, false};
constexpr MarkStyle kSelectedWallDivision{{255, 128, 128, 64, 5.0f}, {255, 128, 128, 96, 3.0f}, false};
constexpr MarkStyle kSelectedFloorDivision{{255, 128, 128, 64, 5.0f}, {255, 192, 192, 96, 3.0f}, false};
constexpr MarkStyle kSegment{{96, 192, 192, 96, 5.0f}, {128, 255, 255, 128, 3.0f}, false};
constexpr MarkStyle kMarker = kSegment;
constexpr MarkStyle kWallMark{{255, 128, 255, 96, 5.0f}, {255, 192, 255, 128, 3.0f}, false};
constexpr MarkStyle kTick{{255, 128, 255, 96, 5.0f}, {0, 0, 0, 0, 0.0f}, true};

// The marker figure: grid unit, distance from the point, star size.
constexpr double kMarkerUnit = 0.03;
constexpr double kMarkerOffset = 0.08;
constexpr double kMarkerStar = 0.05;
constexpr double kWallStar = 0.08;
constexpr int kSearchStep = 5;  // degrees
// Measuring lines: 10 cm off the line, 1 m high at walls.
constexpr double kDimensionOffset = 0.1;
constexpr double kDimensionHeight = 1.0;
constexpr double kTopAboveWall = 0.2;
constexpr double kDivisionTick = 0.08;
constexpr double kCrossInside = 0.06;

void AddLine(CompoundTempObjectToDraw& group, const Punkt& a, const Punkt& b, const LineStyle& s)
{
    group.Add(std::make_shared<Temp3DLineToDraw>(a, b, s.r, s.g, s.b, s.a, s.width));
}

void AddMark(CompoundTempObjectToDraw& group, const Punkt& a, const Punkt& b, const MarkStyle& style)
{
    AddLine(group, a, b, style.under);
    if (!style.single)
        AddLine(group, a, b, style.over);
}

// A closed outline: the edge from the last point to the first, then each
// point to the next.
void AddOutline(CompoundTempObjectToDraw& group, const std::vector<Punkt>& points, const MarkStyle& style)
{
    if (points.size() < 2)
        return;
    if (points.size() == 2) {
        AddMark(group, points.front(), points.back(), style);
        return;
    }
    AddMark(group, points.back(), points.front(), style);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        AddMark(group, points[i], points[i + 1], style);
}

// (d.y, -d.x) of a plan direction, made unit with a single-precision reciprocal.
Punkt SideOf(const Punkt& d)
{
    Punkt n(d.y, -d.x, 0.0);
    const double length = Length(n);
    if (length != 0.0) {
        const float inverse = static_cast<float>(1.0 / length);
        n = n * static_cast<double>(inverse);
    }
    return n;
}

}  // namespace

std::vector<Punkt> NarzedziePartitionWalls::BuildMarkerOutline(const Punkt& p, double offset, double unit,
                                                                int angle) const
{
    std::vector<Punkt> points;
    points.reserve(MarkerOutline.size());
    const double a = angle * kPi / 180.0;
    for (const auto& [u, v] : MarkerOutline) {
        const Punkt q(unit * u, unit * v, 0.0);
        Punkt turned(0.0, 0.0, 0.0);
        if (u != 0 || v != 0) {
            const double r = std::hypot(q.x, q.y);
            const double b = q.AngleXY() * kPi / 180.0;
            turned = Punkt(r * std::cos(a + b), r * std::sin(a + b), 0.0);
        }
        points.emplace_back(p.x + turned.x + offset * std::cos(a), p.y + turned.y + offset * std::sin(a), p.z);
    }
    return points;
}

void NarzedziePartitionWalls::UpdatePartitionPreview(bool pickSucceeded)
{
    const TWalls* walls = Walls();
    if (!walls)
        return;
    const double lift = walls->GetMaxFloorLevel() * 0.001;
    BuildDivisions();
    BuildSegment(pickSucceeded, lift);
    BuildCursor(pickSucceeded, lift);
    BuildWallMarks(lift);
    BuildTileCross();
}

void NarzedziePartitionWalls::BuildDivisions()
{
    divisions_->Clear();
    std::vector<std::vector<Punkt>> lists;
    const int selected = WallMode ? Walls()->CollectWallDivisions(lists, SelectedDivision)
                                  : Walls()->CollectFloorDivisions(lists, SelectedDivision);
    const MarkStyle& selectedStyle = WallMode ? kSelectedWallDivision : kSelectedFloorDivision;
    for (std::size_t i = 0; i < lists.size(); ++i)
        AddOutline(*divisions_, lists[i], static_cast<int>(i) == selected ? selectedStyle : kDivision);
}

void NarzedziePartitionWalls::BuildSegment(bool pickSucceeded, double lift)
{
    segment_->Clear();
    if (!Drawing || !pickSucceeded)
        return;
    const Punkt S = OnFloor(StartPoint);
    const Punkt E = OnFloor(EndPoint);
    const Punkt k = SideOf(E - S) * kDimensionOffset;
    const Punkt up(0.0, 0.0, lift);
    AddMark(*segment_, S + up, E + up, kSegment);
    auto length = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
    const Punkt labelUp(0.0, 0.0, lift + 0.01);
    length->SetEnds(S + k + labelUp, E + k + labelUp);
    length->SetColour(255, 255, 255);
    // Millimetres to the nearest half millimetre.
    length->SetLabel(FixedText(std::floor(2000.0 * Length(E - S) + 0.5) * 0.5, 1));
    segment_->Add(length);
}

void NarzedziePartitionWalls::BuildCursor(bool pickSucceeded, double lift)
{
    cursor_->Clear();
    if (!pickSucceeded)
        return;
    const Punkt active = Drawing ? EndPoint : StartPoint;
    const Punkt P(active.x, active.y, lift);

    // The figure is turned until it lies wholly on the floor. With no chain
    // the search tries the last angle, then 5, 10, ... degrees to either
    // side in turn; during a chain it starts at the segment's direction plus
    // 105 degrees and goes down to the direction minus 130.
    int a0 = MarkerAngle;
    int a1 = a0 + 1;
    if (Drawing) {
        const Punkt d = EndPoint - StartPoint;
        const int s = std::hypot(d.x, d.y) > 0.001 ? static_cast<int>(d.AngleXY()) : a0 - 105;
        a0 = WrapInt(s + 105, 0, 360);
        a1 = WrapInt(s - 135, 0, 360);
    }
    int range = WrapInt(a0 - a1, 0, 360);
    if (!Drawing)
        range /= 2;
    std::vector<Punkt> outline;
    const TWalls* walls = Walls();
    int o1 = 0;
    int o2 = 0;
    for (;;) {
        MarkerAngle = WrapInt(a0 - o1, -180, 180);
        outline = BuildMarkerOutline(P, kMarkerOffset, kMarkerUnit, MarkerAngle);
        if (walls->IsPolygonInsideFloor(outline))
            break;
        if (!Drawing) {
            MarkerAngle = WrapInt(a0 + o2, -180, 180);
            outline = BuildMarkerOutline(P, kMarkerOffset, kMarkerUnit, MarkerAngle);
            if (walls->IsPolygonInsideFloor(outline))
                break;
            o2 += kSearchStep;
        }
        o1 += kSearchStep;
        if (o1 >= range || o2 >= range)
            break;
    }
    AddOutline(*cursor_, outline, kMarker);

    for (int i = 0; i < 5; ++i) {
        const float f = ((static_cast<float>(i) + 0.5f) / 5.0f) * 2.0f * static_cast<float>(kPi);
        AddMark(*cursor_, P, Punkt(P.x + kMarkerStar * std::cos(f), P.y + kMarkerStar * std::sin(f), lift),
                kMarker);
    }
}

void NarzedziePartitionWalls::BuildWallMarks(double lift)
{
    wallMarker_->Clear();
    const TWallSegment* W = WallUnderActivePoint();
    if (!W)
        return;
    const Punkt Q = OnFloor(ActivePoint());
    const Punkt A = SceneOfPlan(W->StartPoint);
    const Punkt B = SceneOfPlan(W->EndPoint);
    const Punkt n = SideOf(B - A);
    const bool roomWall = W->GroupId == 0;
    const Punkt V(0.0, 0.0, roomWall ? 0.001 * W->Height + kTopAboveWall : kDivisionTick);
    const Punkt T = n * (-0.001 * W->Thickness);
    const Punkt C(Q.x, Q.y, lift);

    if (!WallMode) {
        for (int i = 0; i < 5; ++i) {
            const double f = (static_cast<double>(i) / 5.0) * 2.0 * kPi;
            AddMark(*wallMarker_, C, Punkt(C.x + kWallStar * std::cos(f), C.y + kWallStar * std::sin(f), lift),
                    kWallMark);
        }
    }
    if (roomWall) {
        const Punkt U(0.0, 0.0, kDimensionHeight);
        const Punkt k = n * kDimensionOffset;
        auto fromStart = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
        fromStart->SetEnds(A + U + k, Q + U + k);
        fromStart->SetColour(0, 0, 0);
        fromStart->SetLabel(FixedText(1000.0 * Length(Q - A), 0));
        wallMarker_->Add(fromStart);
        auto toEnd = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
        toEnd->SetEnds(Q + U + k, B + U + k);
        toEnd->SetColour(0, 0, 0);
        toEnd->SetLabel(FixedText(1000.0 * Length(Q - B), 0));
        wallMarker_->Add(toEnd);
        AddMark(*wallMarker_, Q, Q + V, kWallMark);
        AddMark(*wallMarker_, Q + V, Q + T * 1.2 + V, kWallMark);
    } else if (W->GroupId == 2) {
        AddMark(*wallMarker_, C, C + V, kTick);
    }
}

void NarzedziePartitionWalls::BuildTileCross()
{
    if (WallMode || SnappedFloor == -1 || SnappedWall != -1)
        return;
    const TWalls* walls = Walls();
    const Punkt Q = OnFloor(Drawing ? EndPoint : StartPoint);
    const TTileAndTextureParameters* layer = services_->GetFloorLayerTile(SnappedFloor);
    if (!layer || !layer->Tile || layer->Tile->width == 0 || layer->Tile->height == 0)
        return;
    const double a = -walls->GetFloorTileAngle(SnappedFloor) * kPi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double X = 0.001 * layer->Tile->width;
    const double Y = 0.001 * layer->Tile->height;
    // One tile along each grid axis, both ways; an arm leaving the floor
    // stops 6 cm from the point.
    const Punkt directions[4] = {Punkt(c, s, 0.0), Punkt(-c, -s, 0.0), Punkt(-s, c, 0.0), Punkt(s, -c, 0.0)};
    const double lengths[4] = {X, X, Y, Y};
    Punkt arms[4];
    for (int i = 0; i < 4; ++i) {
        arms[i] = Q + directions[i] * lengths[i];
        if (!IsPointInOrOnPolygon(walls->FloorPolygons, -1000.0 * arms[i].x, 1000.0 * arms[i].y, SnappedFloor))
            arms[i] = Q + directions[i] * kCrossInside;
    }
    AddMark(*wallMarker_, arms[0], arms[1], kWallMark);
    AddMark(*wallMarker_, arms[2], arms[3], kWallMark);
}

}  // namespace tessavo::tools
