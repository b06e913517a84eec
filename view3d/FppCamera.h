#pragma once
// FppCamera: the walk-through (first-person) camera record held by the view's
// parameters. While `active` is set, the frame is drawn from it with a 70-degree
// perspective (near 0.01, far 5000) instead of from the orbit camera.
//
// Its per-frame work that needs the document and the main window (status
// line, keys held, the room's limits) belongs to the walk-through driver, which
// the view calls before every frame drawn from this camera.

#include "geometry/Punkt.h"

class FppCamera;
class TWalls;

// The per-frame step of the walk-through: status text, keys, room limits.
class TWalkCameraDriver {
public:
    virtual ~TWalkCameraDriver() = default;
    virtual void BeforeFrame(FppCamera& camera) = 0;
};

class FppCamera {
public:
    static constexpr float kNearPlane = 0.01f;
    static constexpr double kFarPlane = 5000.0;

    FppCamera() { Reset(); }

    // Position and heading 0, pitch 50 (40 degrees below the horizon);
    // `active` and the field of view stay.
    void Reset()
    {
        x = y = z = 0.0f;
        yaw = 0.0f;
        pitch = 50.0f;
    }
    // Reset, then active at the point (scene metres).
    void StartAt(const Punkt& p)
    {
        Reset();
        active = true;
        x = static_cast<float>(p.x);
        y = static_cast<float>(p.y);
        z = static_cast<float>(p.z);
    }
    // The view transform onto the current modelview matrix: -pitch about x,
    // -yaw about z, then the eye moved to the origin.
    void ApplyView() const;

    // One walking step of kStepLength towards yaw + offset degrees (270
    // forward, 90 back, 180 right, 0 left); refused, changing nothing, when
    // the eye would leave every floor polygon of the walls.
    bool Step(float offset, const TWalls& walls);
    // Keeps the eye kRoomMargin inside the walls' bounding box (the lower x
    // and the upper y bound win in a room narrower than twice that);
    // nothing without walls.
    void ClampToRoom(const TWalls* walls);
    // Turns by a mouse movement in pixels, a quarter degree each: dx to the
    // left, dy up. Pitch stays within [kMinPitch, kMaxPitch], yaw in [0, 360).
    void Turn(int dx, int dy);

    static constexpr float kStepLength = 0.035f;  // metres
    static constexpr float kRoomMargin = 0.2f;    // metres
    static constexpr float kDegreesPerPixel = 0.25f;
    static constexpr float kMinPitch = 20.0f;
    static constexpr float kMaxPitch = 155.0f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;    // degrees in [0, 360); 0 looks along +y
    float pitch = 50.0f; // degrees: 0 straight down, 90 level, 180 straight up
    bool active = false;
    float fieldOfView = 70.0f;
};
