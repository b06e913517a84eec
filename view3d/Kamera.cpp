#include "view3d/Kamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/Macierz.h"

namespace {

constexpr Punkt kZ{0.0, 0.0, 1.0};
constexpr double kDegToRad = std::numbers::pi / 180.0;
// Orbit and look-around turn by about 0.004 radian per pixel.
constexpr double kTurnPerPixel = 0.004;
// The farthest the eye may be from its target: 85 percent of the far plane.
constexpr double kMaxDistance = Kamera::kFarPlane * 0.85;

TZoomBarMirror* g_zoomBarMirror = nullptr;

void MirrorZoom(Kamera& k, float amount)
{
    k.zoomValue += amount;
    if (g_zoomBarMirror)
        g_zoomBarMirror->MoveZoomBarBy(amount);
}

}  // namespace

Kamera::Kamera()
{
    eye = Punkt(8.22, 9.28, 7.35);
    direction = Punkt(-2.5, 2.0, -0.01) - eye;
    distance = Length(direction);
    Normalize(direction);
    UpdateUpVector();
    fieldOfView = 45.0;
    Zoom(20.0f, false);
}

void Kamera::SetZoomBarMirror(TZoomBarMirror* mirror) { g_zoomBarMirror = mirror; }

TZoomBarMirror* Kamera::GetZoomBarMirror() { return g_zoomBarMirror; }

double Kamera::GetVisibleHalfHeight() const
{
    if (IsPerspective())
        return std::tan(fieldOfView / 2.0 * kDegToRad) * distance;
    return -fieldOfView;
}

void Kamera::UpdateUpVector()
{
    const Punkt side = Cross(direction, kZ);
    if (Length(side) < 0.001)
        up = Punkt(0.0, 1.0, 0.0);
    else
        up = Normalized(Cross(side, direction));
}

void Kamera::LookAt(const Punkt& from, const Punkt& target, double fov)
{
    eye = from;
    distance = Length(target - from);
    direction = Normalized(target - from);
    fieldOfView = fov;
    UpdateUpVector();
}

void Kamera::Rotate(float dx, float dy)
{
    if (!IsPerspective() && Dot(direction, Punkt(0, 0, -1)) > 0.999)
        return;
    if (IsPersonView()) {
        LookAround(dx, dy);
        return;
    }
    const Punkt target = GetTarget();
    const Punkt side = Cross(direction, up);
    const double h = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Punkt newEye = eye + side * (dx * h * distance * kTurnPerPixel) -
                         up * (dy * distance * kTurnPerPixel);
    direction = Normalized(target - newEye);
    const Punkt u = Cross(side, direction);
    // Over the top: keep the previous tilt.
    if (u.z < 0.0)
        direction = Normalized(target - eye);
    // Below the target looking up more than about 5 degrees: the same.
    if (direction.z > 0.09 && u.z > 0.599)
        direction = Normalized(target - eye);
    eye = target - direction * distance;
    UpdateUpVector();
}

void Kamera::LookAround(float dx, float dy)
{
    const Punkt target = GetTarget();
    const Punkt side = Cross(direction, up);
    const Punkt moved = target + side * (dx * kTurnPerPixel) - up * (dy * kTurnPerPixel);
    direction = Normalized(moved - eye);
    UpdateUpVector();
}

void Kamera::RotateAroundTarget(float angle)
{
    if (!IsPerspective() && Dot(direction, Punkt(0, 0, -1)) > 0.999)
        return;
    const Punkt target = GetTarget();
    Macierz4x4 turn;
    turn.RotateAboutPoint(angle, kZ, target);
    eye = turn.TransformPoint(eye);
    direction = Normalized(target - eye);
    UpdateUpVector();
}

float Kamera::Zoom(float amount, bool mirror)
{
    if (!std::isfinite(amount))
        return 0.0f;
    float applied = amount;
    if (IsPerspective()) {
        const float step = static_cast<float>(distance) * amount * 0.02f;
        // A step of the whole distance would put the eye on the target, where
        // no later step (a multiple of the distance) can move it again.
        if (distance <= step)
            return 0.0f;
        if ((amount < 0 && distance < kMaxDistance) || (amount > 0 && distance > 1.0)) {
            eye += direction * step;
            distance -= step;
        }
        if (distance > kMaxDistance) {
            eye = -direction * kMaxDistance;
            distance = kMaxDistance;
        }
    } else {
        // The box shrinks by 3 % of itself per unit. A step of 1 / 0.03 units
        // or more would take it through zero, and the sign of the field of
        // view alone makes the view perspective: a long step (a fast drag, a
        // jump of the zoom bar) is taken as that many shorter ones, so the
        // view zooms in a long way and stays what it is.
        constexpr float kLongestStep = 30.0f;
        const double before = -fieldOfView;
        const int parts = amount > kLongestStep ? static_cast<int>(std::ceil(amount / kLongestStep)) : 1;
        const float part = amount / static_cast<float>(parts);
        for (int i = 0; i < parts; ++i) {
            const float step = -static_cast<float>(fieldOfView) * part * 0.03f;
            fieldOfView += step;
        }
        // In no closer and out no farther than the bounds (a box already
        // past one stays); the part of the step taken is the part of the
        // change of size that was.
        const double wanted = -fieldOfView;
        if (amount > 0.0f && wanted < kClosestPlanHalfHeight) {
            const double reached = std::min(before, kClosestPlanHalfHeight);
            fieldOfView = -reached;
            applied = before > wanted ? static_cast<float>(amount * (before - reached) / (before - wanted)) : 0.0f;
        }
        if (amount < 0.0f && wanted > farthestPlanHalfHeight) {
            const double reached = std::max(before, farthestPlanHalfHeight);
            fieldOfView = -reached;
            applied = wanted > before ? static_cast<float>(amount * (reached - before) / (wanted - before)) : 0.0f;
        }
    }
    if (mirror && applied != 0.0f)
        MirrorZoom(*this, applied);
    return applied;
}

void Kamera::Pan(float dx, float dy)
{
    const Punkt side = Cross(direction, up);
    if (IsPerspective()) {
        const double k = dx * 0.015 * distance * 0.1;
        const double m = dy * 0.015 * distance * 0.1;
        eye += side * k - up * m;
    } else {
        eye += side * (-fieldOfView * dx * 0.002) - up * (-fieldOfView * dy * 0.0027);
    }
}

void Kamera::ZoomToWindow(float x1, float y1, float x2, float y2, const Punkt& point)
{
    const Punkt side = Cross(direction, up);
    const double ext = std::max(std::fabs(static_cast<double>(x2) - x1),
                                std::fabs(static_cast<double>(y2) - y1));
    const double cx = (static_cast<double>(x1) + x2) / 2.0;
    const double cy = (static_cast<double>(y1) + y2) / 2.0;
    MirrorZoom(*this, static_cast<float>(6.0 * Length(point - eye)));
    if (IsPerspective()) {
        distance = std::max(Length(point - eye) * ext, 0.5);
        eye = point - direction * distance;
    } else {
        eye += side * (-fieldOfView * 2.6 * (cx - 0.5)) - up * (-fieldOfView * 2.0 * (cy - 0.5));
        const double before = -fieldOfView;
        if (x1 < x2)
            fieldOfView *= ext;
        else
            fieldOfView /= ext;
        if (-fieldOfView < kClosestPlanHalfHeight)
            fieldOfView = -std::min(before, kClosestPlanHalfHeight);
        if (-fieldOfView > farthestPlanHalfHeight)
            fieldOfView = -std::max(before, farthestPlanHalfHeight);
    }
}

void Kamera::Walk(float a, float b)
{
    distance = 3.4;
    UpdateUpVector();
    const Punkt side = Cross(direction, up);
    eye -= direction * (b * 0.1);
    eye += side * (a * 0.1);
}

void Kamera::SetPersonViewPreset()
{
    if (!IsPerspective())
        direction = Punkt(1.0, 1.0, 0.0);
    eye = Punkt(-2.0, 2.0, 1.7);
    fieldOfView = kPersonViewFieldOfView;
    direction.z = 0.0;
    UpdateUpVector();
    distance = 3.4;
}

void Kamera::SetTopView(float x1, float y1, float x2, float y2)
{
    const Punkt centre(-(static_cast<double>(x1) + x2) / 2.0, (static_cast<double>(y1) + y2) / 2.0,
                       0.0);
    distance = 6.0;
    eye = centre + Punkt(0.0, 0.0, 6.0);
    direction = Punkt(0.0, 0.0, -1.0);
    UpdateUpVector();
    fieldOfView = -0.5 * std::max(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    farthestPlanHalfHeight = std::max(kFarthestPlanZoomOut * -fieldOfView, kClosestPlanHalfHeight);
}

void Kamera::SetSideView(int kind, float x1, float y1, float z1, float x2, float y2, float z2)
{
    distance = 6.0;
    // The box centre in scene coordinates (plan x negated) for every kind, so
    // the eye stands 6 m outside the box centre on the side the kind names.
    const Punkt centre(-(static_cast<double>(x1) + x2) / 2.0, (static_cast<double>(y1) + y2) / 2.0,
                       (static_cast<double>(z1) + z2) / 2.0);
    Punkt axis;
    switch (kind) {
    case 2: axis = Punkt(0, 1, 0); break;
    case 3: axis = Punkt(-1, 0, 0); break;
    case 4: axis = Punkt(0, -1, 0); break;
    default: axis = Punkt(1, 0, 0); break;
    }
    eye = centre + axis * 6.0;
    direction = -axis;
    UpdateUpVector();
}

Kamera Kamera::Interpolate(const Kamera& a, const Kamera& b, double t)
{
    Kamera r = a;
    r.eye = a.eye + (b.eye - a.eye) * t;
    r.direction = a.direction + (b.direction - a.direction) * t;
    r.up = a.up + (b.up - a.up) * t;
    r.distance = a.distance + t * (b.distance - a.distance);
    r.zoomValue = static_cast<float>(a.zoomValue + t * (b.zoomValue - a.zoomValue));
    // A perspective camera blends towards a 4-degree view and becomes
    // orthographic only in the last 5 percent; the other way round it starts
    // at 4 degrees.
    constexpr double kNarrowView = 4.0;
    if (a.IsPerspective() == b.IsPerspective())
        r.fieldOfView = a.fieldOfView + t * (b.fieldOfView - a.fieldOfView);
    else if (a.IsPerspective())
        r.fieldOfView = t > 0.95 ? b.fieldOfView : a.fieldOfView + t * (kNarrowView - a.fieldOfView);
    else
        r.fieldOfView = kNarrowView + t * (b.fieldOfView - kNarrowView);

    const double hA = a.GetVisibleHalfHeight();
    const double hB = b.GetVisibleHalfHeight();
    const double h = hA + t * (hB - hA);
    if (r.IsPerspective()) {
        const double back = h / std::tan(r.fieldOfView / 2.0 * kDegToRad) - r.distance;
        r.eye -= Normalized(r.direction) * back;
    } else {
        r.fieldOfView = -h;
        const Punkt side = Cross(r.direction, kZ);
        if (Length(side) >= 0.001)
            r.up = Normalized(Cross(side, r.direction));
        else
            r.up.y = 1.0;
    }
    return r;
}

double EaseCosine(double elapsedSeconds, double durationSeconds)
{
    if (durationSeconds <= 0.0 || elapsedSeconds >= durationSeconds)
        return 1.0;
    return (1.0 - std::cos(std::numbers::pi * elapsedSeconds / durationSeconds)) / 2.0;
}

double EaseLinear(double elapsedSeconds, double durationSeconds)
{
    if (durationSeconds <= 0.0 || elapsedSeconds >= durationSeconds)
        return 1.0;
    return std::max(0.0, elapsedSeconds / durationSeconds);
}
