/*
 * Computes on the CPU the matrices OpenGL would hold for a frame, and carries points between the
 * window and the scene with them. FrameOf gathers a TViewFrame from the view: one of two cameras
 * gives the modelview, FrameProjection the projection, the surface its viewport. UnProject and
 * Project then take that frame as a plain value and ask nothing more of the view. The matrix
 * builders start from a new Macierz4x4 and write just the cells that differ from the identity, so
 * they rely on its default being the identity.
 */
#include "document/PlacementView.h"

#include <cmath>

#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "view3d/FppCamera.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"

namespace placement {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerMillimetre = 0.001;

// Element (row, column) of the GL (column-vector) matrix m, which is
// m.m[4 * column + row].
double& GL(Macierz4x4& m, int row, int column) { return m.m[4 * column + row]; }

// GL's M := M * B, which with Macierz4x4's row vectors is B * M.
Macierz4x4 Then(const Macierz4x4& m, const Macierz4x4& b) { return b * m; }

}  // namespace

// The rows are the camera's right, up and backward axes, and the eye is moved to the origin before
// they apply. f and up must not be parallel: their cross product, which s is made of, would be
// zero.
Macierz4x4 LookAtMatrix(const Punkt& eye, const Punkt& centre, const Punkt& up)
{
    const Punkt f = Normalized(centre - eye);
    const Punkt s = Normalized(Cross(f, up));
    const Punkt u = Cross(s, f);
    Macierz4x4 m;
    GL(m, 0, 0) = s.x;
    GL(m, 0, 1) = s.y;
    GL(m, 0, 2) = s.z;
    GL(m, 1, 0) = u.x;
    GL(m, 1, 1) = u.y;
    GL(m, 1, 2) = u.z;
    GL(m, 2, 0) = -f.x;
    GL(m, 2, 1) = -f.y;
    GL(m, 2, 2) = -f.z;
    return Then(m, TranslationMatrix(-eye));
}

Macierz4x4 PerspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar)
{
    // For 90 degrees half is 45 and the cotangent 1, so an aspect of 2 gives x a scale of 0.5 and
    // y a scale of 1.
    const double half = fovyDegrees / 2.0 * kPi / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(half);
    Macierz4x4 m;
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0)
        return m;  // gluPerspective leaves the matrix as it is
    const double cotangent = std::cos(half) / sine;
    GL(m, 0, 0) = cotangent / aspect;
    GL(m, 1, 1) = cotangent;
    GL(m, 2, 2) = -(zFar + zNear) / depth;
    GL(m, 3, 2) = -1.0;
    GL(m, 2, 3) = -2.0 * zNear * zFar / depth;
    // The identity's 1 must go from the corner: with -1 in the cell before it, w becomes -z, the
    // distance in front of the eye.
    GL(m, 3, 3) = 0.0;
    return m;
}

Macierz4x4 OrthoMatrix(double left, double right, double bottom, double top, double zNear,
                       double zFar)
{
    Macierz4x4 m;
    if (right == left || top == bottom || zFar == zNear)
        return m;  // glOrtho refuses these
    GL(m, 0, 0) = 2.0 / (right - left);
    GL(m, 1, 1) = 2.0 / (top - bottom);
    GL(m, 2, 2) = -2.0 / (zFar - zNear);
    GL(m, 0, 3) = -(right + left) / (right - left);
    GL(m, 1, 3) = -(top + bottom) / (top - bottom);
    GL(m, 2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

Macierz4x4 RotationMatrix(double angleDegrees, const Punkt& axis)
{
    Macierz4x4 m;
    const Punkt a = Normalized(axis);
    // An axis without a direction means no turn at all.
    if (a == Punkt())
        return m;
    const double r = angleDegrees * kPi / 180.0;
    const double c = std::cos(r), s = std::sin(r), t = 1.0 - c;
    GL(m, 0, 0) = a.x * a.x * t + c;
    GL(m, 0, 1) = a.x * a.y * t - a.z * s;
    GL(m, 0, 2) = a.x * a.z * t + a.y * s;
    GL(m, 1, 0) = a.y * a.x * t + a.z * s;
    GL(m, 1, 1) = a.y * a.y * t + c;
    GL(m, 1, 2) = a.y * a.z * t - a.x * s;
    GL(m, 2, 0) = a.z * a.x * t - a.y * s;
    GL(m, 2, 1) = a.z * a.y * t + a.x * s;
    GL(m, 2, 2) = a.z * a.z * t + c;
    return m;
}

Macierz4x4 TranslationMatrix(const Punkt& offset)
{
    Macierz4x4 m;
    GL(m, 0, 3) = offset.x;
    GL(m, 1, 3) = offset.y;
    GL(m, 2, 3) = offset.z;
    return m;
}

Macierz4x4 ScaleMatrix(const Punkt& factors)
{
    Macierz4x4 m;
    GL(m, 0, 0) = factors.x;
    GL(m, 1, 1) = factors.y;
    GL(m, 2, 2) = factors.z;
    return m;
}

Macierz4x4 OrbitViewMatrix(const Kamera& camera)
{
    return LookAtMatrix(camera.eye, camera.eye + camera.direction * 10.0, camera.up);
}

// With row vectors the factor added last acts first: a point is moved by the camera's place, then
// turned by yaw, then by pitch.
Macierz4x4 WalkViewMatrix(const FppCamera& camera)
{
    Macierz4x4 m = RotationMatrix(-camera.pitch, Punkt(1, 0, 0));
    m = Then(m, RotationMatrix(-camera.yaw, Punkt(0, 0, 1)));
    return Then(m, TranslationMatrix(Punkt(-camera.x, -camera.y, -camera.z)));
}

Macierz4x4 FrameProjection(const Kamera& orbit, const FppCamera& walk, int width, int height)
{
    // A surface without height has no ratio, so it counts as square rather than dividing by zero.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    if (walk.active)
        return PerspectiveMatrix(walk.fieldOfView, aspect, FppCamera::kNearPlane, FppCamera::kFarPlane);
    if (orbit.IsPerspective())
        return PerspectiveMatrix(orbit.fieldOfView, aspect, orbit.GetNearPlane(), orbit.GetFarPlane() * 6.0);
    const double f = orbit.fieldOfView;
    // The limits are passed swapped, so x and y are both negated. With f = 2 and aspect 1.5, left
    // is 3 and right -3, which scales x by -1/3; y is scaled by -1/2.
    return OrthoMatrix(f * aspect, -f * aspect, f, -f, orbit.GetNearPlane(), orbit.GetFarPlane());
}

Macierz4x4 ObjectPlacementMatrix(const TObject3D& o)
{
    // A native size of zero gives no ratio, so that axis keeps its scale of 1.
    auto scale = [](float target, float native) { return native == 0.0f ? 1.0 : double(target) / native; };
    const Punkt half(o.TargetSize.x / 2.0 * kMetresPerMillimetre, o.TargetSize.y / 2.0 * kMetresPerMillimetre,
                     o.TargetSize.z / 2.0 * kMetresPerMillimetre);
    Macierz4x4 m = ScaleMatrix(Punkt(scale(o.TargetSize.x, o.NativeSize.x), scale(o.TargetSize.y, o.NativeSize.y),
                                     scale(o.TargetSize.z, o.NativeSize.z)));
    // The centre lies half a size further along x but half a size back along y: x 1000 with size
    // 600 gives 1.3 m, y 2000 with size 400 gives 1.8 m.
    m = Then(m, TranslationMatrix(Punkt((o.Position.x + o.TargetSize.x / 2.0) * kMetresPerMillimetre,
                                        (o.Position.y - o.TargetSize.y / 2.0) * kMetresPerMillimetre,
                                        o.Position.z * kMetresPerMillimetre)));
    m = Then(m, TranslationMatrix(half));
    // A point meets these factors from the last to the first: shifted by -half, turned about z, y
    // and x, then shifted back, so the turn is about the middle of the target box.
    m = Then(m, RotationMatrix(o.Rotation.x, Punkt(1, 0, 0)));
    m = Then(m, RotationMatrix(o.Rotation.y, Punkt(0, 1, 0)));
    m = Then(m, RotationMatrix(o.Rotation.z, Punkt(0, 0, 1)));
    return Then(m, TranslationMatrix(-half));
}

TViewFrame FrameOf(const TMyOpenGL& view)
{
    TViewFrame frame;
    const TMyOpenGLParameters* p = view.GetParameters();
    // The default frame has an empty viewport, which UnProject refuses.
    if (!p)
        return frame;
    frame.projection = FrameProjection(p->camera, p->walkCamera, view.GetWidth(), view.GetHeight());
    frame.orbitView = OrbitViewMatrix(p->camera);
    frame.modelview = p->walkCamera.active ? WalkViewMatrix(p->walkCamera) : frame.orbitView;
    frame.viewport = {0, 0, view.GetWidth(), view.GetHeight()};
    frame.pixelRatio = view.GetWindow() ? view.GetWindow()->devicePixelRatio() : 1.0;
    // Written as a negation so that not-a-number is replaced as well.
    if (!(frame.pixelRatio > 0.0))
        frame.pixelRatio = 1.0;
    frame.eye = p->camera.eye;
    return frame;
}

bool UnProject(double winX, double winY, double winZ, const TViewFrame& frame, Punkt& out)
{
    const auto& vp = frame.viewport;
    if (vp[2] == 0 || vp[3] == 0)
        return false;
    const Macierz4x4 all = frame.modelview * frame.projection;
    const Macierz4x4 inverse = all.Inverted();
    // Inverted() answers a singular matrix with the identity: check the product.
    const Macierz4x4 check = all * inverse;
    // Indexes 0, 5, 10 and 15 are the diagonal, where the product must be 1; elsewhere it must be
    // 0.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(check.m[i] - (i % 5 == 0 ? 1.0 : 0.0)) > 1e-6)
            return false;
    // Window to the range -1..1: in a viewport 800 wide starting at 0, winX 200 gives -0.5.
    const double x = (winX - vp[0]) / vp[2] * 2.0 - 1.0;
    const double y = (winY - vp[1]) / vp[3] * 2.0 - 1.0;
    const double z = winZ * 2.0 - 1.0;
    const double w = inverse.m[3] * x + inverse.m[7] * y + inverse.m[11] * z + inverse.m[15];
    if (w == 0.0 || !std::isfinite(w))
        return false;
    out = inverse.TransformPoint(Punkt(x, y, z)) * (1.0 / w);
    return !out.IsNaN();
}

bool Project(const Punkt& p, const Macierz4x4& modelview, const TViewFrame& frame, double& winX,
             double& winY, double& winZ)
{
    const Macierz4x4 all = modelview * frame.projection;
    // w is taken by hand because the point has to be divided by it afterwards. When it is refused,
    // winX, winY and winZ stay unwritten.
    const double w = all.m[3] * p.x + all.m[7] * p.y + all.m[11] * p.z + all.m[15];
    // A point behind the eye (w < 0) would land mirrored inside the viewport.
    if (!(w > 0.0) || !std::isfinite(w))
        return false;
    const Punkt c = all.TransformPoint(p) * (1.0 / w);
    const auto& vp = frame.viewport;
    winX = vp[0] + (c.x + 1.0) * vp[2] / 2.0;
    winY = vp[1] + (c.y + 1.0) * vp[3] / 2.0;
    winZ = (c.z + 1.0) / 2.0;
    return true;
}

}  // namespace placement
