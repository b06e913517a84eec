// The walk camera's movements: steps that stay on the floor, the room's
// limits and turning with the mouse. Its per-frame work with the keys and
// the status line is the walk-through driver's (viewinput/WalkCamera.h).
#include "view3d/FppCamera.h"

#include <algorithm>
#include <cmath>

#include "walls/Walls.h"

bool FppCamera::Step(float offset, const TWalls& walls)
{
    const float a = (yaw + offset) * 3.14159265358979f / 180.0f;
    const float dx = std::cos(a) * kStepLength;
    const float dy = std::sin(a) * kStepLength;
    const float nx = x - dx;
    const float ny = y - dy;
    // Scene x runs against the plan's.
    if (walls.FindFloorPolygonAt(-1000.0 * nx, 1000.0 * ny) == -1)
        return false;
    x = nx;
    y = ny;
    return true;
}

void FppCamera::ClampToRoom(const TWalls* walls)
{
    if (!walls || walls->SegmentCount() == 0)
        return;
    Point3 low{}, high{};
    walls->GetBoundingBox3D(low, high);
    const float x0 = static_cast<float>(low.x * 0.001), y0 = static_cast<float>(low.y * 0.001);
    const float x1 = static_cast<float>(high.x * 0.001), y1 = static_cast<float>(high.y * 0.001);
    x = std::min(x, -x0 - kRoomMargin);
    x = std::max(x, kRoomMargin - x1);
    y = std::max(y, y0 + kRoomMargin);
    y = std::min(y, y1 - kRoomMargin);
}

void FppCamera::Turn(int dx, int dy)
{
    yaw += static_cast<float>(dx) * kDegreesPerPixel;
    pitch += static_cast<float>(dy) * kDegreesPerPixel;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (!std::isfinite(yaw)) {
        yaw = 0.0f;
        return;
    }
    yaw = std::fmod(yaw, 360.0f);
    if (yaw < 0.0f)
        yaw += 360.0f;
    if (yaw >= 360.0f)
        yaw -= 360.0f;
}
