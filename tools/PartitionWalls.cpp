#include "tools/PartitionWalls.h"

#include <cmath>

#include "catalogue/TileTree.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "geometry/PlanGeometry.h"
#include "catalogue/LayerTileBindings.h"
#include "tools/PlanPoints.h"
#include "tools/ToolParameters.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A tile corner is taken within this fraction of a tile along each grid axis.
constexpr double kCornerFraction = 0.075;
// The floor tile grid runs through the plan point (150, 150) mm.
const Punkt kTileGridOrigin(-0.15, 0.15, 0.0);

// The marker figure, in grid units: a flat underside with two feet, a
// domed back and a small bump at its left end.
const std::vector<std::pair<int, int>> kMarkerOutline = {
    {1, 2},  {7, 2},  {7, 1},  {9, 1},  {9, 2},  {14, 2}, {14, 1}, {16, 1}, {16, 2}, {20, 2}, {18, 3},
    {18, 4}, {17, 6}, {15, 8}, {13, 9}, {11, 9}, {9, 8},  {7, 6},  {6, 4},  {4, 5},  {2, 5},  {1, 4}};

double PlanDistance(const Punkt& a, const Punkt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

bool NearestTileGridCorner(const Punkt& p, int tileWidth, int tileHeight, double angleDegrees, Punkt& corner)
{
    if (tileWidth <= 0 || tileHeight <= 0)
        return false;
    const double W = tileWidth * 0.001;
    const double H = tileHeight * 0.001;
    const Punkt q = p - kTileGridOrigin;
    const double r = std::hypot(q.x, q.y);
    const double b = Punkt(q.x, q.y, 0.0).AngleXY();
    const double g = WrapDouble((b + angleDegrees) * kPi / 180.0, -kPi, kPi);
    const double u = r * std::cos(g) / W;
    const double v = r * std::sin(g) / H;
    const double i = std::floor(u + 0.5);
    const double j = std::floor(v + 0.5);
    if (!(std::fabs(u - i) < kCornerFraction && std::fabs(v - j) < kCornerFraction))
        return false;
    const Punkt s(i * W, j * H, 0.0);
    const double rs = std::hypot(s.x, s.y);
    const double gs = WrapDouble((s.AngleXY() - angleDegrees) * kPi / 180.0, -kPi, kPi);
    corner = Punkt(kTileGridOrigin.x + rs * std::cos(gs), kTileGridOrigin.y + rs * std::sin(gs), 0.0);
    return true;
}

NarzedziePartitionWalls::NarzedziePartitionWalls(TObjectsManager* document, TToolHost* host)
    : PlanPointTool(document, host, kWallPointRange),
      divisions_(std::make_shared<CompoundTempObjectToDraw>()),
      wallMarker_(std::make_shared<CompoundTempObjectToDraw>()),
      segment_(std::make_shared<CompoundTempObjectToDraw>()),
      cursor_(std::make_shared<CompoundTempObjectToDraw>()),
      wallModeView_(std::make_unique<CompoundTempObjectToDraw>()),
      floorIdleView_(std::make_unique<CompoundTempObjectToDraw>()),
      floorDrawingView_(std::make_unique<CompoundTempObjectToDraw>())
{
    MarkerOutline = kMarkerOutline;
    wallModeView_->Add(divisions_);
    wallModeView_->Add(wallMarker_);
    floorIdleView_->Add(divisions_);
    floorIdleView_->Add(wallMarker_);
    floorIdleView_->Add(cursor_);
    floorDrawingView_->Add(divisions_);
    floorDrawingView_->Add(segment_);
    floorDrawingView_->Add(wallMarker_);
    floorDrawingView_->Add(cursor_);
}

NarzedziePartitionWalls::~NarzedziePartitionWalls() = default;

void NarzedziePartitionWalls::Reset()
{
    ResetChain();
    SelectedDivision = -1;
}

TempObjectToDraw* NarzedziePartitionWalls::GetTempObjects() const
{
    if (WallMode)
        return wallModeView_.get();
    if (Drawing)
        return floorDrawingView_.get();
    return floorIdleView_.get();
}

// ---- points ----

bool NarzedziePartitionWalls::PickPlanPoint(int x, int y, Punkt& target, double tolerance)
{
    SnappedWall = -1;
    const TWalls* walls = Walls();
    if (!walls)
        return false;
    bool onFloor = services_->Placement().PickFloorPoint(x, y, target);
    Punkt wallPoint;
    const bool onWall = services_->Placement().PickWallPoint(x, y, wallPoint);
    const Punkt floorPoint = target;
    // Only the room's floor counts; the point stays written all the same.
    if (onFloor && !walls->IsPointOnFloor(-1000.0 * target.x, 1000.0 * target.y, 0))
        onFloor = false;
    if (!onFloor && !onWall)
        return false;
    if (WallMode) {
        if (!onWall)
            return false;
        TakeWallPoint(target, wallPoint);
        return true;
    }
    if (onFloor && onWall) {
        TakeNearerWallPoint(target, wallPoint);
        // A wall face counts only where it meets the floor near the floor point.
        if (tolerance > 0.0 && SnappedWall != -1 && PlanDistance(target, floorPoint) > tolerance) {
            SnappedWall = -1;
            target = floorPoint;
        }
        return true;
    }
    if (onWall)
        TakeWallPoint(target, wallPoint);
    return true;
}

void NarzedziePartitionWalls::SnapEndToWallPoint()
{
    Punkt point;
    int index = -1;
    if (FindNearestWallPoint(EndPoint, point, index) && Length(point - EndPoint) < 1.0) {
        EndPoint = point;
        SnappedWall = index;
    }
}

bool NarzedziePartitionWalls::FindNearestTileCorner(const Punkt& p, Punkt& corner, int& floorIndex) const
{
    const TWalls* walls = Walls();
    if (!walls)
        return false;
    const int f = walls->FindFloorPolygonAt(-1000.0 * p.x, 1000.0 * p.y);
    if (f == -1)
        return false;
    const TTileAndTextureParameters* layer = services_->GetFloorLayerTile(f);
    if (!layer || !layer->Tile || layer->Tile->width == 0 || layer->Tile->height == 0)
        return false;
    if (!NearestTileGridCorner(p, layer->Tile->width, layer->Tile->height, walls->GetFloorTileAngle(f), corner))
        return false;
    floorIndex = f;
    return true;
}

void NarzedziePartitionWalls::SnapToTileCorner(Punkt& p)
{
    Punkt corner;
    int floor = -1;
    if (FindNearestTileCorner(p, corner, floor)) {
        p = corner;
        SnappedFloor = floor;
        SnappedWall = -1;
    } else {
        SnappedFloor = -1;
    }
}

void NarzedziePartitionWalls::SnapStartToTileCorner() { SnapToTileCorner(StartPoint); }

void NarzedziePartitionWalls::SnapEndToTileCorner() { SnapToTileCorner(EndPoint); }

void NarzedziePartitionWalls::SnapEndPoint() { SnapEndToWallOrDirection(nullptr); }

// ---- mouse ----

void NarzedziePartitionWalls::OnMouseDown(const MouseEvent& input)
{
    if (input.button != MouseButton::Left)
        return;
    const TWalls* walls = Walls();
    if (!walls)
        return;
    if (WallMode) {
        if (!PickPlanPoint(input.x, input.y, StartPoint, 0.0))
            return;
        SnapStartPoint();
        const TWallSegment* wall =
            SnappedWall == -1 ? nullptr : walls->GetSegment(static_cast<unsigned>(SnappedWall));
        if (!wall || wall->GroupId != 0) {
            SnappedWall = -1;
            return;
        }
        const Point3 P = PlanOfScene(StartPoint);
        if (walls->MinDistanceToSegmentEnds(P.x, P.y, wall) <= kCornerClearance)
            return;
        const double g = WrapDouble(-static_cast<double>(wall->DirectionAngle) * kPi / 180.0, -kPi, kPi);
        EndPoint = StartPoint - Punkt(kWallDivisionLength * std::sin(g), -kWallDivisionLength * std::cos(g), 0.0);
        edits_->AddWall(P, PlanOfScene(EndPoint), true, DivisionThickness, DivisionHeight, 1, false);
        FinishCommit(1);
        return;
    }
    PressInChain(input);
}

void NarzedziePartitionWalls::OnMouseMove(const MouseEvent& input)
{
    const TWalls* walls = Walls();
    if (!walls)
        return;
    if (WallMode) {
        const bool ok = PickPlanPoint(input.x, input.y, StartPoint, 0.0);
        if (SnappedWall != -1) {
            const TWallSegment* wall = walls->GetSegment(static_cast<unsigned>(SnappedWall));
            if (!wall || wall->GroupId != 0)
                SnappedWall = -1;
        }
        UpdatePartitionPreview(ok);
    } else {
        MoveInChain(input);
    }
    scene_->RequestRepaint();
}

void NarzedziePartitionWalls::OnMouseUp(const MouseEvent& input)
{
    if (WallMode || !Walls())
        return;
    ReleaseInChain(input);
}

bool NarzedziePartitionWalls::PickStart(int x, int y) { return PickPlanPoint(x, y, StartPoint, 0.0); }

void NarzedziePartitionWalls::SnapStart()
{
    SnapStartToTileCorner();
    SnapStartPoint();
}

bool NarzedziePartitionWalls::PickEnd(int x, int y) { return PickPlanPoint(x, y, EndPoint, kEndTolerance); }

void NarzedziePartitionWalls::SnapEnd()
{
    SnapEndPoint();
    SnapEndToTileCorner();
    SnapEndToWallPoint();
}

void NarzedziePartitionWalls::CommitSegment()
{
    edits_->AddWall(PlanOfScene(StartPoint), PlanOfScene(EndPoint), true, DivisionThickness, DivisionHeight, 2,
                       false);
    FinishCommit(2);
}

void NarzedziePartitionWalls::ShowPoint(bool picked) { UpdatePartitionPreview(picked); }

void NarzedziePartitionWalls::FinishCommit(int group)
{
    SelectedDivision = Walls()->FindPreviousSegmentOfGroup(group, -1);
    if (host_)
        host_->RefreshDivideWallsDialog();
    scene_->FitViewToWalls();
    // The plan follows the walls, and the tool's line starts anew.
    scene_->RequestRepaint();
}

// ---- parameters ----

std::string NarzedziePartitionWalls::GetParameter(const std::string& name) const
{
    if (name == "CODZIELIMY")
        return WallMode ? "SCIANY" : "PODLOGI";
    if (name == "ZAZNACZENIE") {
        const TWalls* walls = Walls();
        const int group = Group();
        if (!walls || walls->FindNextSegmentOfGroup(group, -1) == -1)
            return "NIEMA";
        const bool hasPrevious = walls->FindPreviousSegmentOfGroup(group, SelectedDivision) != -1;
        const bool hasNext = walls->FindNextSegmentOfGroup(group, SelectedDivision) != -1;
        if (!hasPrevious && !hasNext)
            return "JEDYNY";
        if (!hasPrevious)
            return "PIERWSZY";
        if (!hasNext)
            return "OSTATNI";
        return "SRODKOWY";
    }
    return kNoSuchParameter;
}

void NarzedziePartitionWalls::SetParameter(const std::string& name, const std::string& value)
{
    const TWalls* walls = Walls();
    if (name == "CODZIELIMY") {
        WallMode = value == "SCIANY";
        SelectedDivision = walls ? walls->FindPreviousSegmentOfGroup(Group(), -1) : -1;
    } else if (name == "ZAZNACZENIE") {
        const int group = Group();
        if (!walls)
            SelectedDivision = -1;
        else if (value == "NASTEPNY")
            SelectedDivision = walls->FindNextSegmentOfGroup(group, SelectedDivision);
        else if (value == "POPRZEDNI")
            SelectedDivision = walls->FindPreviousSegmentOfGroup(group, SelectedDivision);
        else if (value == "PIERWSZY")
            SelectedDivision = walls->FindNextSegmentOfGroup(group, -1);
        else if (value == "OSTATNI")
            SelectedDivision = walls->FindPreviousSegmentOfGroup(group, -1);
        else if (value == "KASUJ")
            DeleteSelectedDivision();
        else
            SelectedDivision = -1;
    } else {
        throw ToolParameterError();
    }
    Drawing = false;
    SnappedWall = -1;
    UpdatePartitionPreview(false);
    if (document_)
        scene_->RequestRepaint();
}

void NarzedziePartitionWalls::DeleteSelectedDivision()
{
    const TWalls* walls = Walls();
    if (SelectedDivision == -1)
        return;
    TWallSegment* division = walls->GetSegment(static_cast<unsigned>(SelectedDivision));
    if (!division)
        return;
    edits_->DeleteWallMergingHalves(division);
    const int group = Group();
    const int previous = walls->FindPreviousSegmentOfGroup(group, SelectedDivision);
    SelectedDivision = previous != -1 ? previous : walls->FindPreviousSegmentOfGroup(group, -1);
    scene_->FitViewToWalls();
}

}  // namespace tessavo::tools
