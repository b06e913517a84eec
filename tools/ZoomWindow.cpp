#include "tools/ZoomWindow.h"

#include <cmath>

#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/gl/Surface.h"
#include "view3d/CameraAnimation.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::tools {

NarzedzieZoomWindow::NarzedzieZoomWindow(TObjectsManager* document, TToolHost* host, TCameraAnimation* animation)
    : scene_(document ? &SceneFollowerOf(*document) : nullptr), host_(host), animation_(animation)
{
    if (!animation_) {
        ownAnimation_ = std::make_unique<TCameraAnimation>();
        animation_ = ownAnimation_.get();
    }
}

NarzedzieZoomWindow::~NarzedzieZoomWindow() = default;

void NarzedzieZoomWindow::ClearRectangle()
{
    ButtonDown = false;
    Dragged = false;
    StartX = StartY = EndX = EndY = 0.0;
}

bool NarzedzieZoomWindow::GetRectangle(float corners[4]) const
{
    if (!Dragged)
        return false;
    corners[0] = static_cast<float>(StartX);
    corners[1] = static_cast<float>(StartY);
    corners[2] = static_cast<float>(EndX);
    corners[3] = static_cast<float>(EndY);
    return true;
}

void NarzedzieZoomWindow::OnMouseDown(const MouseEvent& input)
{
    if (host_)
        host_->HideElementPopups();
    if (input.button != MouseButton::Left)
        return;
    ButtonDown = true;
    StartX = input.x;
    StartY = input.y;
    // A new press marks a new rectangle: the last one's end is not reused.
    EndX = StartX;
    EndY = StartY;
    Dragged = false;
}

void NarzedzieZoomWindow::OnMouseMove(const MouseEvent& input)
{
    if (!ButtonDown)
        return;
    EndX = input.x;
    EndY = input.y;
    Dragged = true;
    if (scene_)
        scene_->RequestRepaint();
}

void NarzedzieZoomWindow::OnMouseUp(const MouseEvent& input)
{
    if (host_)
        host_->HideElementPopups();
    if (!ButtonDown || input.button != MouseButton::Left)
        return;
    ButtonDown = false;
    // A rectangle with no extent frames nothing (its zoom would divide by 0).
    if (!Dragged || (EndX == StartX && EndY == StartY)) {
        Dragged = false;
        if (scene_)
            scene_->RequestRepaint();
        return;
    }
    if (host_)
        host_->EndEditorTool();
    TMyOpenGL* view = scene_ ? scene_->GetRenderer() : nullptr;
    if (!view || view->GetWidth() <= 0 || view->GetHeight() <= 0)
        return;
    // The rectangle is in logical pixels, the view's size in device pixels.
    const double ratio = view->GetWindow() && view->GetWindow()->devicePixelRatio() > 0
                             ? view->GetWindow()->devicePixelRatio()
                             : 1.0;
    const float w = static_cast<float>(view->GetWidth() / ratio);
    const float h = static_cast<float>(view->GetHeight() / ratio);
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;

    const int centreX = static_cast<int>((StartX + EndX) * 0.5);
    const int centreY = static_cast<int>((StartY + EndY) * 0.5);
    Punkt target;
    int face = -1;
    int id = -1;
    if (!view->FindObject(centreX, centreY, -1, &target, &face, &id))
        target = camera.GetEye() + camera.GetDirection() * camera.GetDistance();

    Kamera end = start;
    end.ZoomToWindow(static_cast<float>(StartX) / w, static_cast<float>(StartY) / h,
                     static_cast<float>(EndX) / w, static_cast<float>(EndY) / h, target);

    TSceneFollower* scene = scene_;
    animation_->Start(camera, start, end, kDurationSeconds, TCameraAnimation::Easing::Linear,
                      [scene] { scene->RequestRepaint(); });
}

}  // namespace tessavo::tools
