#include "tools/PlanPointTool.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "tools/PlanPoints.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleStep = 15.0;      // degrees
constexpr double kAngleTolerance = 3.0;  // degrees

}  // namespace

PlanPointTool::PlanPointTool(TObjectsManager* document, TToolHost* host, double wallPointRange)
    : document_(document), edits_(document ? &EditsOf(*document) : nullptr),
      scene_(document ? &SceneFollowerOf(*document) : nullptr),
      services_(document ? &ServicesOf(*document) : nullptr), host_(host), wallPointRange_(wallPointRange)
{
}

const TWalls* PlanPointTool::Walls() const { return document_ ? edits_->GetWalls(nullptr) : nullptr; }

void PlanPointTool::ResetChain()
{
    ButtonDown = false;
    Drawing = false;
    SnappedWall = -1;
}

// ---- points ----

void PlanPointTool::TakeWallPoint(Punkt& target, const Punkt& wallPoint)
{
    target = wallPoint;
    SnappedWall = Walls()->FindSegmentAtPoint(wallPoint);
}

void PlanPointTool::TakeNearerWallPoint(Punkt& target, const Punkt& wallPoint)
{
    const Punkt eye = services_->Placement().CurrentViewFrame().eye;
    const float toFloor = static_cast<float>(Length(target - eye));
    const float toWall = static_cast<float>(Length(wallPoint - eye));
    if (toWall < toFloor)
        TakeWallPoint(target, wallPoint);
}

bool PlanPointTool::FindNearestWallPoint(const Punkt& p, Punkt& point, int& index) const
{
    return FindNearestWallPointWithin(Walls(), p, wallPointRange_, point, index);
}

void PlanPointTool::SnapStartPoint()
{
    Punkt point;
    int index = -1;
    if (FindNearestWallPoint(StartPoint, point, index)) {
        StartPoint = point;
        SnappedWall = index;
    }
}

bool PlanPointTool::AngleCandidate(const Punkt& start, const Punkt& end, double (*adjustLength)(double),
                                   Punkt& candidate)
{
    const double a = (end - start).AngleXY();
    if (std::isnan(a))
        return false;
    const double A = kAngleStep * std::floor((a + kAngleStep / 2.0) / kAngleStep);
    if (!(std::fabs(a - A) < kAngleTolerance))
        return false;
    const Punkt d = OnFloor(end) - OnFloor(start);
    double L = Length(d);
    if (adjustLength)
        L = adjustLength(L);
    const double radians = A * kPi / 180.0;
    const Punkt D(std::cos(radians), std::sin(radians), 0.0);
    L *= Dot(Normalized(d), D);
    candidate = Punkt(start.x + L * D.x, start.y + L * D.y, end.z);
    return true;
}

PlanPointTool::EndSnap PlanPointTool::SnapEndToWallOrDirection(double (*adjustLength)(double))
{
    constexpr double kFar = std::numeric_limits<double>::infinity();
    const Punkt E = EndPoint;
    Punkt angleCandidate;
    const double angleDistance =
        AngleCandidate(StartPoint, E, adjustLength, angleCandidate) ? Length(angleCandidate - E) : kFar;
    Punkt wallCandidate;
    int wallIndex = -1;
    const double wallDistance =
        FindNearestWallPoint(E, wallCandidate, wallIndex) ? Length(wallCandidate - E) : kFar;

    if (wallIndex != -1 && wallDistance <= angleDistance) {
        EndPoint = wallCandidate;
        SnappedWall = wallIndex;
        return EndSnap::WallPoint;
    }
    if (angleDistance < 1.0) {
        EndPoint = angleCandidate;
        SnappedWall = -1;
        return EndSnap::Direction;
    }
    return EndSnap::None;
}

const TWallSegment* PlanPointTool::WallUnderActivePoint()
{
    const TWalls* walls = Walls();
    if (!walls)
        return nullptr;
    if (SnappedWall == -1)
        SnappedWall = walls->FindSegmentAtPoint(ActivePoint());
    if (SnappedWall == -1)
        return nullptr;
    return walls->GetSegment(static_cast<unsigned>(SnappedWall));
}

// ---- the chain ----

void PlanPointTool::PressInChain(const MouseEvent& input)
{
    if (!Drawing && PickStart(input.x, input.y)) {
        SnapStart();
        Drawing = true;
        ClickPending = true;
        PressX = input.x;
        PressY = input.y;
    }
    ButtonDown = true;
}

void PlanPointTool::MoveInChain(const MouseEvent& input)
{
    if (Drawing) {
        if (std::abs(input.x - PressX) + std::abs(input.y - PressY) > kClickPixels)
            ClickPending = false;
        const bool picked = PickEnd(input.x, input.y);
        if (picked)
            SnapEnd();
        ShowPoint(picked);
    } else {
        const bool picked = PickStart(input.x, input.y);
        if (picked)
            SnapStart();
        ShowPoint(picked);
    }
}

void PlanPointTool::ReleaseInChain(const MouseEvent& input)
{
    if (ButtonDown && input.button == MouseButton::Left) {
        if (PickEnd(input.x, input.y) && Length(EndPoint - StartPoint) > kShortestDrag && !ClickPending) {
            SnapEnd();
            CommitSegment();
            StartPoint = EndPoint;
        }
        ButtonDown = false;
    }
    if (input.button == MouseButton::Right)
        Drawing = false;
}

}  // namespace tessavo::tools
