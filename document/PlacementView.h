#pragma once
// The view's transforms as values: the frame's modelview and projection
// matrices and viewport, computed from the view's cameras on the CPU the way
// the renderer sets them up in GL, so that picking points in the room and the
// visibility tests need no current context (and run in plain unit tests).
//
// Matrices are Macierz4x4 (points as row vectors); their 16 values are the
// column-major arrays GL would hold, so a GL matrix read back with
// glGetDoublev is the same Macierz4x4. A point goes to clip space as
// p * modelview * projection.

#include <array>

#include "geometry/Macierz.h"
#include "geometry/Punkt.h"

class FppCamera;
class Kamera;
class TMyOpenGL;
class TObject3D;

namespace placement {

// Truncation toward zero that is defined for every value: not-a-number (an
// element not placed yet) gives 0, and values beyond a billion are held there.
inline int Trunc(double v)
{
    constexpr double kLimit = 1'000'000'000.0;
    if (!(v == v))
        return 0;
    if (v >= kLimit)
        return static_cast<int>(kLimit);
    if (v <= -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

struct TViewFrame {
    Macierz4x4 modelview;   // the frame's camera
    Macierz4x4 orbitView;   // the orbit camera's view, also while walking
    Macierz4x4 projection;
    // GL viewport (x, y, width, height), device pixels.
    std::array<int, 4> viewport{0, 0, 0, 0};
    // Device pixels per view pixel: window points arrive in view pixels.
    double pixelRatio = 1.0;
    // The orbit camera's eye (metres).
    Punkt eye;
};

// gluLookAt, gluPerspective and glOrtho as matrices.
Macierz4x4 LookAtMatrix(const Punkt& eye, const Punkt& centre, const Punkt& up);
Macierz4x4 PerspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar);
Macierz4x4 OrthoMatrix(double left, double right, double bottom, double top, double zNear,
                       double zFar);
// glRotate (angle in degrees about an axis) and glTranslate, glScale.
Macierz4x4 RotationMatrix(double angleDegrees, const Punkt& axis);
Macierz4x4 TranslationMatrix(const Punkt& offset);
Macierz4x4 ScaleMatrix(const Punkt& factors);

// The orbit camera's view: from the eye towards eye + 10 x direction.
Macierz4x4 OrbitViewMatrix(const Kamera& camera);
// The walk camera's view: -pitch about x, -yaw about z, eye to the origin.
Macierz4x4 WalkViewMatrix(const FppCamera& camera);
// The projection a frame of width x height device pixels uses.
Macierz4x4 FrameProjection(const Kamera& orbit, const FppCamera& walk, int width, int height);
// A mesh's placement in the scene (millimetres of the mesh to metres), as
// TObject3D::ApplyTransform multiplies it onto the modelview.
Macierz4x4 ObjectPlacementMatrix(const TObject3D& object);

// What the renderer's frames use: the frame's projection, the walk camera's
// view while it is active (else the orbit camera's) and the whole surface.
TViewFrame FrameOf(const TMyOpenGL& view);

// Window point (GL y, bottom-up, device pixels) at window depth winZ to the
// scene; false when the matrices cannot be inverted.
bool UnProject(double winX, double winY, double winZ, const TViewFrame& frame, Punkt& out);
// Scene point to the window (GL y, device pixels) and window depth; false
// when it lies in the eye's plane or behind the eye.
bool Project(const Punkt& p, const Macierz4x4& modelview, const TViewFrame& frame, double& winX,
             double& winY, double& winZ);

}  // namespace placement
