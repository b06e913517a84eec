#pragma once
// Kamera: the orbit camera of the 3D view, a plain value copied whole (camera
// animations blend two of them, the zoom-window tool swaps them).
//
// The field of view alone decides the kind of view:
//   > 0        perspective orbit view (45 by default), turning about the target;
//   == 70      person view: the same projection, but Rotate looks around;
//   <= 0       orthographic; -fieldOfView is half the visible height in metres.
// Scene coordinates are metres, z up; a plan point (x, y) in millimetres is
// the scene point (-x / 1000, y / 1000). The target is never stored:
// target = eye + direction * distance.

#include "geometry/Punkt.h"

#include <limits>

// The main window's zoom bar. The mirrored zoom operations move it by their
// amount without letting its change handler zoom a second time.
class TZoomBarMirror {
public:
    virtual ~TZoomBarMirror() = default;
    virtual void MoveZoomBarBy(float amount) = 0;
};

class Kamera {
public:
    static constexpr double kNearPlane = 0.1;
    static constexpr double kFarPlane = 150.0;
    static constexpr double kPersonViewFieldOfView = 70.0;

    // Eye (8.22, 9.28, 7.35) looking at (-2.5, 2.0, -0.01), 45 degrees, then
    // zoomed in by 20 (60 percent of the first distance remains).
    Kamera();

    void SetEye(const Punkt& p) { eye = p; }
    void SetDirection(const Punkt& d) { direction = d; }
    Punkt GetEye() const { return eye; }
    Punkt GetDirection() const { return direction; }
    Punkt GetUp() const { return up; }
    double GetDistance() const { return distance; }
    void SetDistance(double d) { distance = d; }
    double GetFieldOfView() const { return fieldOfView; }
    void SetFieldOfView(double f) { fieldOfView = f; }
    double GetNearPlane() const { return kNearPlane; }
    double GetFarPlane() const { return kFarPlane; }
    Punkt GetTarget() const { return eye + direction * distance; }

    bool IsPerspective() const { return fieldOfView > 0.0; }
    bool IsPersonView() const { return fieldOfView == kPersonViewFieldOfView; }
    // Half the visible height at the target (perspective) or of the box.
    double GetVisibleHalfHeight() const;

    // up := the direction's up in the vertical plane; (0, 1, 0) when looking
    // straight up or down.
    void UpdateUpVector();

    // The eye at `from` looking at `target` (the distance between them),
    // with the given field of view; the up vector follows.
    void LookAt(const Punkt& from, const Punkt& target, double fov);

    // Mouse amounts are the previous cursor position minus the current one.
    // Orbit about the target (person view: LookAround). A top view does not
    // turn; a step over the top or below the target is undone.
    void Rotate(float dx, float dy);
    void LookAround(float dx, float dy);
    // Turns the eye about the vertical line through the target.
    void RotateAroundTarget(float angle);
    // Towards the target (positive) or away; orthographic: the box shrinks by
    // 3 percent per unit, down to kClosestPlanHalfHeight, and grows up to
    // farthestPlanHalfHeight. A step as long as the distance or longer does
    // nothing, so the eye never reaches the target. With mirror, the zoom
    // value and the zoom bar follow by what was applied. Returns that: the
    // amount, or less when the box met a bound.
    float Zoom(float amount, bool mirror);
    // The orthographic view comes no closer than this (metres above and below
    // its middle): a metre of the room from top to bottom still shows walls
    // and tiles, and the rulers their millimetres.
    static constexpr double kClosestPlanHalfHeight = 0.5;
    // The top view goes out to this many times the half height it framed the
    // room with, no farther: the whole room still fills a quarter of the
    // view's height, where it used to shrink to a few pixels and then to
    // nothing (and the side views from there with it).
    static constexpr double kFarthestPlanZoomOut = 4.0;
    void Pan(float dx, float dy);
    // Frames the view rectangle (fractions of the view, 0 at the left and top)
    // around the scene point under its centre.
    void ZoomToWindow(float x1, float y1, float x2, float y2, const Punkt& point);
    void Walk(float a, float b);
    void SetPersonViewPreset();
    // Plan metres.
    void SetTopView(float x1, float y1, float x2, float y2);
    void SetSideView(int kind, float x1, float y1, float z1, float x2, float y2, float z2);

    static Kamera Interpolate(const Kamera& a, const Kamera& b, double t);

    // Where the mirrored operations send their amounts; null for nowhere. The
    // main window registers itself once.
    static void SetZoomBarMirror(TZoomBarMirror* mirror);
    static TZoomBarMirror* GetZoomBarMirror();

    float zoomValue = 250.0f;
    // The most the orthographic view zooms out to (half height, metres): set
    // by SetTopView from the room it frames; no bound before.
    double farthestPlanHalfHeight = std::numeric_limits<double>::infinity();
    Punkt eye;
    Punkt direction;
    Punkt up;
    double distance = 0.0;
    double fieldOfView = 45.0;
};

// Easing of the zoom buttons' animation: (1 - cos(pi * elapsed / duration)) / 2,
// 1 from the duration on.
double EaseCosine(double elapsedSeconds, double durationSeconds);
// The other camera animations: elapsed / duration, 1 from the duration on.
double EaseLinear(double elapsedSeconds, double durationSeconds);
