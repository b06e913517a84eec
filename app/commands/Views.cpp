#include "app/commands/Views.h"

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <algorithm>
#include <cmath>

namespace tessavo::app {

using Easing = TCameraAnimation::Easing;

ViewCommands::ViewCommands(TObjectsManager& document, TViewsWindow& window, TCameraAnimation& animation)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)), window_(window),
      animation_(animation) {}

TMyOpenGL* ViewCommands::View() const { return scene_.GetRenderer(); }

void ViewCommands::Render() const {
    // The camera is the view's alone: no change of the model tells of it.
    scene_.RequestRepaint();
}

void ViewCommands::SettleCamera() {
    if (animation_.IsRunning()) animation_.Finish();
}

bool ViewCommands::WalkThroughActive() const {
    TMyOpenGL* view = View();
    return view && view->GetParameters()->walkCamera.active;
}

// ---- rules -----------------------------------------------------------------------------

int ViewCommands::RequestedSideView(int kind, int last) {
    int requested = kind;
    if (kind == kRotateLeft) requested = last + 1;
    if (kind == kRotateRight) requested = last - 1;
    if (requested > 4) requested = 1;
    if (requested < 1) requested = 4;
    return requested;
}

std::vector<Kamera> ViewCommands::TurnKeyCameras(const Kamera& start, float angle, float zoom) {
    std::vector<Kamera> keys;
    keys.reserve(kTurnSteps + 1);
    for (int i = 0; i <= kTurnSteps; ++i) {
        Kamera key = start;
        const float share = static_cast<float>(i) / static_cast<float>(kTurnSteps);
        key.RotateAroundTarget(angle * share);
        // The zoom bar follows the turn's zoom once, when it starts (not once
        // per key, which would throw it to its end).
        if (zoom != 0.0f) key.Zoom(zoom * share, false);
        keys.push_back(key);
    }
    return keys;
}

Kamera ViewCommands::TurnEndCamera(const Kamera& last) {
    Kamera end;
    end.SetEye(last.GetEye());
    end.SetDirection(last.GetDirection());
    end.SetDistance(last.GetDistance());
    end.UpdateUpVector();
    return end;
}

QString ViewCommands::FieldOfViewText(float value) {
    return QString::number(static_cast<int>(std::trunc(value))) + QChar(0x00B0);
}

// ---- zoom ------------------------------------------------------------------------------

void ViewCommands::AnimateCameraZoom(int amount) {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    Kamera target = start;
    // Mirrored: the zoom bar moves by the amount, its handler not running.
    target.Zoom(static_cast<float>(amount), true);
    animation_.Start(camera, start, target, kZoomSeconds, Easing::Cosine, [this] { Render(); });
}

void ViewCommands::onGlZoomAreaExecute() {
    window_.EndEditorTool();
    window_.SetEditorTool(1);
}

void ViewCommands::ZoomBarChange(float value) {
    if (ZoomBarBusy) return;
    ZoomBarBusy = true;
    if (value != LastZoomBarValue) {
        if (TMyOpenGL* view = View()) {
            SettleCamera();
            const float step = std::trunc(value - LastZoomBarValue);
            const float applied = view->GetCamera().Zoom(step, false);
            Render();
            // The top view stopped at its closest or farthest: the bar goes back to where the view is.
            if (applied != step && !view->GetCamera().IsPerspective()) {
                value -= step - applied;
                if (TZoomBarMirror* bar = Kamera::GetZoomBarMirror()) bar->MoveZoomBarBy(applied - step);
            }
        }
        LastZoomBarValue = std::clamp(value, kZoomBarLow, kZoomBarHigh);
    }
    ZoomBarBusy = false;
}

void ViewCommands::onMouseWheel(int delta, bool overView) {
    TMyOpenGL* view = View();
    if (!view || !overView || WalkThroughActive()) return;
    SettleCamera();
    view->GetCamera().Zoom(delta > 0 ? 5.0f : -5.0f, true);
    Render();
}

// ---- the tabs and the popup -----------------------------------------------------------

void ViewCommands::onTab2DClick() {
    window_.LeaveCupboardMode();
    window_.ShowViewBand(false);
    window_.SetFieldOfViewBar(45);
    MoveCameraToTopView();
    CurrentView = kTopView;
    window_.ShowIsometricPopup(CurrentView);
}

void ViewCommands::MoveCameraToTopView() {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    const bool wasCupboardMode = view->State().InCupboardDesigner();
    scene_.SetViewMode(TSceneMode::Plan);
    view->State().SetIsometricView(false);
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    Point3 low, high;
    if (const TWalls* walls = edits_.GetWalls()) walls->GetBoundingBox3D(low, high);
    view->SetTopView(static_cast<float>(low.x + 500.0), static_cast<float>(low.y - 500.0),
                     static_cast<float>(high.x), static_cast<float>(high.y));
    const Kamera target = camera;
    // A turn after a top view starts afresh: left gives side view 1, right 4.
    LastSideViewKind = kTopView;
    if (wasCupboardMode) {
        Render();
        return;
    }
    animation_.Start(camera, start, target, kTopOrSideSeconds, Easing::Linear, [this] { Render(); });
}

void ViewCommands::MoveCameraToSideView() {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    view->State().SetIsometricView(true);
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    Point3 low, high;
    if (const TWalls* walls = edits_.GetWalls()) walls->GetBoundingBox3D(low, high);
    view->SetIsometricView(static_cast<float>(low.x), static_cast<float>(low.y), static_cast<float>(low.z),
                           static_cast<float>(high.x), static_cast<float>(high.y), static_cast<float>(high.z),
                           RequestedViewKind);
    const Kamera target = camera;
    // Noted at once, so that a click during the move turns on from here.
    LastSideViewKind = RequestedViewKind;
    animation_.Start(camera, start, target, kTopOrSideSeconds, Easing::Linear, [this] { Render(); });
}

void ViewCommands::onIsometricProjectionClick(int kind) {
    CurrentView = kind;
    window_.SetIsometricCurrentView(kind);
    if (kind >= 1 && kind <= 4) {
        RequestedViewKind = RequestedSideView(kind, LastSideViewKind);
        MoveCameraToSideView();
    } else if (kind == kTopView) {
        RequestedViewKind = kTopView;
        MoveCameraToTopView();
    }
}

void ViewCommands::onWidok3DClick() {
    window_.LeaveCupboardMode();
    window_.ShowViewBand(true);
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    const bool wasCupboardMode = view->State().InCupboardDesigner();
    scene_.SetViewMode(TSceneMode::Perspective);  // the popup goes (ViewModeChanged)
    view->State().SetIsometricView(false);
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    const Kamera target;
    if (wasCupboardMode) {
        camera = target;
        Render();
        return;
    }
    animation_.Start(camera, start, target, kViewSeconds, Easing::Linear, [this] { Render(); });
}

void ViewCommands::ViewModeChanged(const TViewState& state, TViewMode mode) {
    // The popup turns the plan: the 3D view and the cupboard designer have no use for it.
    if (mode == TViewMode::Scene && state.SceneMode() != TSceneMode::Plan) window_.HideIsometricPopup();
}

// ---- the view buttons ------------------------------------------------------------------

void ViewCommands::Image19Click() {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    window_.SetViewButtonsBusy(true);
    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    Kamera target = start;
    target.SetPersonViewPreset();
    animation_.Start(camera, start, target, kViewSeconds, Easing::Linear, [this] { Render(); },
                     [this, view, target] {
                         // Kept without a frame: the person view stays on screen
                         // until the next frame shows the orbit camera there.
                         view->GetCamera() = TurnEndCamera(target);
                         window_.SetViewButtonsBusy(false);
                     });
}

void ViewCommands::Turn(float angle, float zoom) {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    window_.SetViewButtonsBusy(true);
    Kamera& camera = view->GetCamera();
    std::vector<Kamera> keys = TurnKeyCameras(camera, angle, zoom);
    const Kamera end = TurnEndCamera(keys.back());
    if (zoom != 0.0f)
        if (TZoomBarMirror* bar = Kamera::GetZoomBarMirror()) bar->MoveZoomBarBy(zoom);
    animation_.StartKeyed(camera, std::move(keys), kViewSeconds, [this] { Render(); },
                          [this, view, end] {
                              view->GetCamera() = end;
                              Render();
                              window_.SetViewButtonsBusy(false);
                          });
}

void ViewCommands::Image25Click() { Turn(210.0f, 0.0f); }

void ViewCommands::Image24Click() {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    if (view->GetCamera().GetDistance() > 3.0)
        Turn(210.0f, 30.0f);
    else
        Turn(-210.0f, -30.0f);
}

void ViewCommands::onPokazCalosc() {
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    view->GetCamera() = Kamera();
    Render();
}

// ---- field of view ---------------------------------------------------------------------

void ViewCommands::TrackBar2Change(float value) {
    window_.ShowFieldOfViewText(FieldOfViewText(value));
    TMyOpenGL* view = View();
    if (!view) return;
    SettleCamera();
    view->GetCamera().SetFieldOfView(std::floor(value));
    Render();
}

void ViewCommands::Image34Click() { window_.SetFieldOfViewBar(45); }

// ---- the walk-through ------------------------------------------------------------------

void ViewCommands::Image33Click() {
    TMyOpenGL* view = View();
    if (!view || WalkThroughActive()) return;
    SettleCamera();
    services_.DeselectAll();
    window_.HideElementPopups();
    window_.SetStatusHintText(_TLUM.GetText(327));
    window_.SetCursorHidden(true);

    Kamera& camera = view->GetCamera();
    const Kamera start = camera;
    float x = static_cast<float>(view->State().RoomCentre.x);
    float y = static_cast<float>(view->State().RoomCentre.y);
    scene_.FindFreeCameraPosition(x, y);
    const Punkt eye(x, y, kWalkEyeHeight);
    Kamera target;
    target.SetEye(eye);
    target.SetDirection(start.GetDirection());
    target.UpdateUpVector();
    animation_.Start(camera, start, target, kWalkStartSeconds, Easing::Linear, [this] { Render(); },
                     [this, view, eye] {
                         window_.SetWalkThroughInput(true);
                         view->State().SetLitView(true);  // the ceiling is drawn while walking
                         view->GetParameters()->walkCamera.StartAt(eye);
                         // The first frame from the walker's eyes.
                         Render();
                     });
}

void ViewCommands::ExitWalkThroughMode() {
    TMyOpenGL* view = View();
    window_.SetWalkThroughInput(false);
    window_.SetCursorHidden(false);
    if (!view) return;
    SettleCamera();
    view->GetParameters()->walkCamera.active = false;
    view->State().SetLitView(false);
    view->GetCamera() = Kamera();
    // Called from inside a frame (the walker's Esc) this draws nothing: that
    // frame goes on from the orbit camera set here.
    Render();
}

}  // namespace tessavo::app
