#include "tools/DrawWalls.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "platform/trace/Trace.h"
#include "geometry/PlanGeometry.h"
#include "tools/PlanPoints.h"
#include "tools/ToolParameters.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr int kMetreTolerance = 50;  // mm either side of a whole metre

// The millimetres past the last whole metre of a length in metres.
long long MillimetresPastMetre(double metres)
{
    const long long n = static_cast<long long>(RoundHalfAwayFromZero(metres * 1000.0));
    return n % 1000;
}

// A length near a whole metre, brought to it.
double ToNearWholeMetre(double L)
{
    const long long r = MillimetresPastMetre(L);
    if (r < kMetreTolerance)
        return L - static_cast<double>(r) * 0.001;
    if (r > 1000 - kMetreTolerance)
        return L + static_cast<double>(1000 - r) * 0.001;
    return L;
}

}  // namespace

NarzedzieDrawWalls::NarzedzieDrawWalls(TObjectsManager* document, TToolHost* host)
    : PlanPointTool(document, host, kWallPointRange)
{
    Reset();
    wholePreview_ = std::make_unique<CompoundTempObjectToDraw>();
    auto segment = std::make_shared<CompoundTempObjectToDraw>();
    auto cursor = std::make_shared<CompoundTempObjectToDraw>();
    segmentPreview_ = segment.get();
    cursorPreview_ = cursor.get();
    wholePreview_->Add(segment);
    wholePreview_->Add(cursor);
}

NarzedzieDrawWalls::~NarzedzieDrawWalls() = default;

float NarzedzieDrawWalls::RoomHeight() const
{
    float highest = 0.0f;
    if (const TWalls* walls = Walls())
        for (const TWallSegment* s : walls->Segments)
            if (s && std::isfinite(s->Height))
                highest = std::max(highest, s->Height);
    return highest >= 1.0f ? highest : kDefaultHeight;
}

float NarzedzieDrawWalls::WallHeight() const { return HeightChosen ? Height : RoomHeight(); }

void NarzedzieDrawWalls::Reset() { ResetChain(); }

TempObjectToDraw* NarzedzieDrawWalls::GetTempObjects() const
{
    if (Drawing)
        return wholePreview_.get();
    return cursorPreview_;
}

// ---- parameters ----

std::string NarzedzieDrawWalls::GetParameter(const std::string& name) const
{
    if (name == "GRUBOSC")
        return FloatToText(Thickness);
    if (name == "WYSOKOSC")
        return FloatToText(WallHeight());
    return kNoSuchParameter;
}

void NarzedzieDrawWalls::SetParameter(const std::string& name, const std::string& value)
{
    if (name == "GRUBOSC") {
        if (!value.empty())
            Thickness = static_cast<float>(WholeNumberOr(value, static_cast<int>(kDefaultThickness)));
    } else if (name == "WYSOKOSC") {
        if (!value.empty()) {
            const float typed =
                std::max(1.0f, static_cast<float>(WholeNumberOr(value, static_cast<int>(kDefaultHeight))));
            HeightChosen = typed != RoomHeight();
            Height = typed;
        }
    } else {
        throw ToolParameterError();
    }
    UpdatePreview();
}

// ---- points ----

bool NarzedzieDrawWalls::PickPlanPoint(int x, int y, Punkt& target)
{
    SnappedWall = -1;
    if (!document_)
        return false;
    const bool onFloor = services_->Placement().PickFloorPoint(x, y, target);
    Punkt wallPoint;
    const bool onWall = services_->Placement().PickWallPoint(x, y, wallPoint);
    if (!onFloor && !onWall)
        return false;
    if (onFloor && onWall)
        TakeNearerWallPoint(target, wallPoint);
    else if (onWall)
        TakeWallPoint(target, wallPoint);
    return true;
}

void NarzedzieDrawWalls::SnapEndPoint()
{
    // The direction's length is first brought to a whole metre when it is
    // near one; a wall point is taken as it is.
    if (SnapEndToWallOrDirection(ToNearWholeMetre) == EndSnap::WallPoint)
        return;
    // Lengths just past a whole metre go back to it, in any direction.
    const Punkt S = StartPoint;
    Punkt E = EndPoint;
    const Punkt d = OnFloor(E) - OnFloor(S);
    const float L = static_cast<float>(Length(d));
    const long long r = MillimetresPastMetre(L);
    if (r < kMetreTolerance) {
        const Punkt u = Normalized(d);
        const float shorter = static_cast<float>(L - static_cast<double>(r) * 0.001);
        E = Punkt(S.x + u.x * shorter, S.y + u.y * shorter, 0.0);
    }
    EndPoint = E;
}

// ---- mouse ----

bool NarzedzieDrawWalls::PickStart(int x, int y) { return PickPlanPoint(x, y, StartPoint); }

void NarzedzieDrawWalls::SnapStart() { SnapStartPoint(); }

bool NarzedzieDrawWalls::PickEnd(int x, int y) { return PickPlanPoint(x, y, EndPoint); }

void NarzedzieDrawWalls::SnapEnd() { SnapEndPoint(); }

void NarzedzieDrawWalls::CommitSegment()
{
    const bool added =
        edits_->AddWall(PlanOfScene(StartPoint), PlanOfScene(EndPoint), true, Thickness, WallHeight(), 0, true);
    tessavo::platform::Trace("tools", added ? "wall drawn" : "wall not added");
    scene_->FitViewToWalls();
    // The plan follows the walls, and the tool's line starts anew.
    scene_->RequestRepaint();
}

void NarzedzieDrawWalls::ShowPoint(bool picked)
{
    if (picked)
        UpdatePreview();
}

void NarzedzieDrawWalls::OnMouseDown(const MouseEvent& input)
{
    if (host_)
        host_->HideElementPopups();
    if (input.button != MouseButton::Left)
        return;
    PressInChain(input);
}

void NarzedzieDrawWalls::OnMouseMove(const MouseEvent& input)
{
    MoveInChain(input);
    if (document_)
        scene_->RequestRepaint();
}

void NarzedzieDrawWalls::OnMouseUp(const MouseEvent& input)
{
    if (host_)
        host_->HideElementPopups();
    ReleaseInChain(input);
}

}  // namespace tessavo::tools
