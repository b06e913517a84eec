#include "viewinput/WalkCamera.h"

#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ViewHost.h"
#include "walls/Walls.h"

namespace tessavo::viewinput {

void TWalkCamera::ApplyFrame(FppCamera& camera)
{
    TMyOpenGL* view = scene.GetRenderer();
    if (TViewHost* host = view ? view->GetHost() : nullptr)
        host->SetStatusHint(kWalkHint);
    HandleKeys(camera);
    camera.ClampToRoom(edits.Model().Walls());
}

void TWalkCamera::HandleKeys(FppCamera& camera)
{
    if (const TWalls* walls = edits.Model().Walls()) {
        if (Down(keys::kW) || Down(keys::kUp))
            camera.Step(270.0f, *walls);
        if (Down(keys::kS) || Down(keys::kDown))
            camera.Step(90.0f, *walls);
        if (Down(keys::kD) || Down(keys::kRight))
            camera.Step(180.0f, *walls);
        if (Down(keys::kA) || Down(keys::kLeft))
            camera.Step(0.0f, *walls);
    }
    pressedSinceFrame.reset();
    const bool escape = escapePressed;
    escapePressed = false;
    if (escape) {
        TMyOpenGL* view = scene.GetRenderer();
        if (TViewHost* host = view ? view->GetHost() : nullptr)
            host->ExitWalkThroughMode();
    }
}

bool TWalkCamera::Down(int virtualKey) const
{
    return Held(virtualKey) || (virtualKey >= 0 && virtualKey < int(pressedSinceFrame.size()) &&
                                pressedSinceFrame.test(std::size_t(virtualKey)));
}

void TWalkCamera::NoteKeyPressed(int virtualKey)
{
    const TMyOpenGL* view = scene.GetRenderer();
    if (!view || !view->GetParameters()->walkCamera.active)
        return;
    if (virtualKey == keys::kEscape)
        escapePressed = true;
    else if (virtualKey >= 0 && virtualKey < int(pressedSinceFrame.size()))
        pressedSinceFrame.set(std::size_t(virtualKey));
}

void TWalkCamera::OnMouseLook(int x, int y)
{
    TMyOpenGL* view = scene.GetRenderer();
    TViewHost* host = view ? view->GetHost() : nullptr;
    if (!view || !host)
        return;
    const QSize client = host->ClientSize();
    const int cx = client.width() / 2;
    const int cy = client.height() / 2;
    view->GetParameters()->walkCamera.Turn(cx - x, cy - y);
    if (platform.SetCursorPos)
        platform.SetCursorPos(cx, cy);
    if (!scene.Scene().LitViewShown())
        scene.RequestRepaint();
}

}  // namespace tessavo::viewinput
