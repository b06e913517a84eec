#include "tools/DrawWalls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "document/ObjectsManager.h"
#include "geometry/PlanGeometry.h"
#include "tools/PlanPoints.h"
#include "tools/ToolParameters.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleStep = 15.0;      // degrees
constexpr double kAngleTolerance = 3.0;  // degrees
constexpr int kMetreTolerance = 50;      // mm either side of a whole metre

// The millimetres past the last whole metre of a length in metres.
long long MillimetresPastMetre(double metres)
{
    const long long n = static_cast<long long>(RoundHalfAwayFromZero(metres * 1000.0));
    return n % 1000;
}

}  // namespace

NarzedzieDrawWalls::NarzedzieDrawWalls(TObjectsManager* document, TToolHost* host)
    : document_(document), host_(host)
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

TWalls* NarzedzieDrawWalls::Walls() const { return document_ ? document_->GetWalls(nullptr) : nullptr; }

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

void NarzedzieDrawWalls::Reset()
{
    ButtonDown = false;
    Drawing = false;
    SnappedWall = -1;
}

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
    const bool onFloor = document_->PickFloorPoint(x, y, target);
    Punkt wallPoint;
    const bool onWall = document_->PickWallPoint(x, y, wallPoint);
    if (!onFloor && !onWall)
        return false;
    if (onFloor && onWall) {
        const Punkt eye = document_->CurrentViewFrame().eye;
        const float toFloor = static_cast<float>(Length(target - eye));
        const float toWall = static_cast<float>(Length(wallPoint - eye));
        if (toWall < toFloor) {
            target = wallPoint;
            SnappedWall = Walls()->FindSegmentAtPoint(wallPoint);
        }
        return true;
    }
    if (onFloor)
        return true;
    target = wallPoint;
    SnappedWall = Walls()->FindSegmentAtPoint(wallPoint);
    return true;
}

bool NarzedzieDrawWalls::FindNearestWallPoint(const Punkt& p, Punkt& point, int& index) const
{
    return FindNearestWallPointWithin(Walls(), p, kWallPointRange, point, index);
}

void NarzedzieDrawWalls::SnapStartPoint()
{
    Punkt point;
    int index = -1;
    if (FindNearestWallPoint(StartPoint, point, index)) {
        StartPoint = point;
        SnappedWall = index;
    }
}

void NarzedzieDrawWalls::SnapEndPoint()
{
    const Punkt S = StartPoint;
    Punkt E = EndPoint;
    constexpr double kFar = std::numeric_limits<double>::infinity();

    // Angle candidate: the end turned to the nearest 15-degree direction,
    // its length first brought to a whole metre when it is near one.
    double angleDistance = kFar;
    Punkt angleCandidate;
    const double a = (E - S).AngleXY();
    if (!std::isnan(a)) {
        const double A = kAngleStep * std::floor((a + kAngleStep / 2.0) / kAngleStep);
        if (std::fabs(a - A) < kAngleTolerance) {
            const Punkt d = OnFloor(E) - OnFloor(S);
            double L = Length(d);
            const long long r = MillimetresPastMetre(L);
            if (r < kMetreTolerance)
                L -= static_cast<double>(r) * 0.001;
            else if (r > 1000 - kMetreTolerance)
                L += static_cast<double>(1000 - r) * 0.001;
            const double radians = A * kPi / 180.0;
            const Punkt D(std::cos(radians), std::sin(radians), 0.0);
            L *= Dot(Normalized(d), D);
            angleCandidate = Punkt(S.x + L * D.x, S.y + L * D.y, E.z);
            angleDistance = Length(angleCandidate - E);
        }
    }

    Punkt wallCandidate;
    int wallIndex = -1;
    const double wallDistance =
        FindNearestWallPoint(E, wallCandidate, wallIndex) ? Length(wallCandidate - E) : kFar;

    if (wallIndex != -1 && wallDistance <= angleDistance) {
        EndPoint = wallCandidate;
        SnappedWall = wallIndex;
        return;
    }
    if (angleDistance < 1.0) {
        E = angleCandidate;
        SnappedWall = -1;
    }
    // Lengths just past a whole metre go back to it, in any direction.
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

void NarzedzieDrawWalls::OnMouseDown(const ToolMouseInput& input)
{
    if (host_)
        host_->HideElementPopups();
    if (input.button != ToolButton::Left)
        return;
    if (!Drawing && PickPlanPoint(input.x, input.y, StartPoint)) {
        SnapStartPoint();
        Drawing = true;
        ClickPending = true;
        PressX = input.x;
        PressY = input.y;
    }
    ButtonDown = true;
}

void NarzedzieDrawWalls::OnMouseMove(const ToolMouseInput& input)
{
    if (Drawing) {
        if (std::abs(input.x - PressX) + std::abs(input.y - PressY) > kClickPixels)
            ClickPending = false;
        if (PickPlanPoint(input.x, input.y, EndPoint)) {
            SnapEndPoint();
            UpdatePreview();
        }
    } else if (PickPlanPoint(input.x, input.y, StartPoint)) {
        SnapStartPoint();
        UpdatePreview();
    }
    if (document_)
        document_->RequestRepaint();
}

void NarzedzieDrawWalls::OnMouseUp(const ToolMouseInput& input)
{
    if (host_)
        host_->HideElementPopups();
    if (ButtonDown && input.button == ToolButton::Left) {
        if (PickPlanPoint(input.x, input.y, EndPoint) && Length(EndPoint - StartPoint) > kShortestDrag &&
            !ClickPending) {
            SnapEndPoint();
            document_->AddWall(PlanOfScene(StartPoint), PlanOfScene(EndPoint), true, Thickness, WallHeight(), 0,
                               true);
            document_->RebuildScene();
            document_->FitViewToWalls();
            document_->RequestRepaint();
            StartPoint = EndPoint;
        }
        ButtonDown = false;
    }
    if (input.button == ToolButton::Right)
        Drawing = false;
}

}  // namespace tessavo::tools
