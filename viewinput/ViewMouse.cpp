#include "viewinput/ViewMouse.h"

#include <cstdlib>

#include "catalogue/ElementEx.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/ViewHost.h"
#include "viewinput/Selection.h"

namespace tessavo::viewinput {

namespace {

bool IsInWallKind(TElementEx* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b && (b->OrderKind == 3 || b->OrderKind == 4);
}

}  // namespace

TMyOpenGL* TViewMouse::View() const { return scene.GetRenderer(); }

TViewHost* TViewMouse::Host() const
{
    TMyOpenGL* view = View();
    return view ? view->GetHost() : nullptr;
}

bool TViewMouse::WithinClickTolerance(const MouseEvent& e) const
{
    const TPoint press = View()->GetParameters()->pressPoint;
    return std::abs(press.x - e.x) <= kClickTolerance && std::abs(press.y - e.y) <= kClickTolerance;
}

int TViewMouse::PickedId(const MouseEvent& e) const
{
    int face = -1, id = -1;
    View()->FindObject(e.x, e.y, 0, nullptr, &face, &id);
    return id;
}

void TViewMouse::OnMouseDown(const MouseEvent& e)
{
    TMyOpenGL* view = View();
    if (!view)
        return;
    if (TViewHost* host = Host())
        host->HideElementPopups();
    if (e.doubleClick)
        return;
    TMyOpenGLParameters& p = *view->GetParameters();
    const TPoint at{e.x, e.y};
    switch (e.button) {
    case MouseButton::Left:
        p.lastPoint = p.pressPoint = at;
        p.leftButtonDown = 1;
        p.middleButtonDown = 0;
        p.rightButtonDown = 0;
        // Pressed on the selected element: the drag moves it.
        if (view->State().SelectedId() != -1 && PickedId(e) == view->State().SelectedId())
            p.dragArmed = 1;
        break;
    case MouseButton::Right:
        p.leftButtonDown = 0;
        p.rightButtonDown = 1;
        p.middleButtonDown = 0;
        p.secondPressPoint = p.lastPoint = at;
        if (view->State().SelectedId() != -1 && PickedId(e) == view->State().SelectedId()) {
            TElementEx* element = services.GetSelectedElement();
            if (element && !IsInWallKind(element)) {
                if (TViewHost* host = Host()) {
                    host->SetSelectionCommandsEnabled(true);
                    host->ShowElementInfoPopup(element);
                }
                scene.RequestRepaint();
            }
        }
        break;
    case MouseButton::Middle:
        p.leftButtonDown = 0;
        p.rightButtonDown = 0;
        p.middleButtonDown = 1;
        p.secondPressPoint = p.lastPoint = at;
        break;
    case MouseButton::None:
        break;
    }
}

void TViewMouse::OnMouseMove(const MouseEvent& e)
{
    TMyOpenGL* view = View();
    if (!view)
        return;
    TMyOpenGLParameters& p = *view->GetParameters();
    if (!p.leftButtonDown && !p.rightButtonDown && !p.middleButtonDown)
        return;
    if (TViewHost* host = Host())
        host->SetMouseOverView(true);
    Kamera& camera = p.camera;
    const TPoint last = p.lastPoint;
    const TPoint at{e.x, e.y};

    if (p.middleButtonDown || (e.shift && p.leftButtonDown)) {
        camera.Zoom(static_cast<float>(last.y - e.y), true);
        p.lastPoint = at;
    } else if (p.leftButtonDown) {
        if (!p.dragArmed) {
            p.lastPoint = at;
            if (!view->State().IsometricView())
                camera.Rotate(static_cast<float>(last.x - e.x), static_cast<float>(last.y - e.y));
        } else {
            TElementEx* element = services.GetSelectedElement();
            if (element && (at.x != last.x || at.y != last.y)) {
                services.SetElementMovedByHand(true);
                const float x0 = element->X, y0 = element->Y, z0 = element->Elevation;
                services.Placement().MoveElementToScreenPoint(element, e.x, e.y, false, e.ctrl);
                edits.MoveRelatedElements(element, element->X - x0, element->Y - y0, element->Elevation - z0);
                // Shadows and the mirror are off while dragging (frames stay
                // quick); the user's choice comes back with the release.
                if (!effectsSaved) {
                    savedShadows = view->State().ShadowsOn();
                    savedMirror = view->State().MirrorFloor();
                    effectsSaved = true;
                }
                view->State().SetShadowsOn(false);
                view->State().SetMirrorFloor(false);
                // The move's follow-up makes the scene again; the effects
                // going off are the view's own, which no model change tells.
                scene.RequestRepaint();
                p.lastPoint = at;
                return;
            }
        }
    } else if (p.rightButtonDown) {
        camera.Pan(static_cast<float>(last.x - e.x), static_cast<float>(last.y - e.y));
        p.lastPoint = at;
    }
    view->Render(true, false);
}

void TViewMouse::OnMouseUp(const MouseEvent& e)
{
    TMyOpenGL* view = View();
    if (!view)
        return;
    TMyOpenGLParameters& p = *view->GetParameters();
    switch (e.button) {
    case MouseButton::Left:
        p.leftButtonDown = 0;
        p.dragArmed = 0;
        // The element moved by hand has its place.
        services.SetElementMovedByHand(false);
        if (effectsSaved) {
            view->State().SetShadowsOn(savedShadows);
            view->State().SetMirrorFloor(savedMirror);
            effectsSaved = false;
        }
        break;
    case MouseButton::Right:
        p.rightButtonDown = 0;
        break;
    case MouseButton::Middle:
        p.middleButtonDown = 0;
        break;
    case MouseButton::None:
        break;
    }
    edits.FinishDrag();
    view->Render(true, false);
    // The next pick reads the scene as it is now (drawn again for it).
    view->InvalidateIdImage();
}

void TViewMouse::OnDblClick(const MouseEvent& e)
{
    TMyOpenGL* view = View();
    if (!view)
        return;
    if (TViewHost* host = Host())
        host->HideElementPopups();
    if (!WithinClickTolerance(e))
        return;
    // A double click starts from nothing selected (the observers reset the
    // surface panel), then selects the layer under the pointer.
    view->State().Deselect();
    SelectObjectAt(*view, e.x, e.y);
    view->Render(true, false);
}

void TViewMouse::OnClick(const MouseEvent& e)
{
    TMyOpenGL* view = View();
    if (!view)
        return;
    TViewHost* host = Host();
    if (host)
        host->SetStatusHint(-1);
    if (!WithinClickTolerance(e))
        return;
    SelectElementAt(*view, e.x, e.y);
    if (view->State().SelectedId() == -1) {
        if (host)
            host->ResetLeftPanelLayout();
    } else {
        if (host) {
            host->ClearCatalogueFocus();
            host->ResetPopupElementId();
        }
        scene.SetCameraPivotToElement(services.GetSelectedElement());
        if (host)
            host->HideTileAngleLayout();
        const TObject3D* picked = view->FindObjectById(view->State().SelectedId());
        if (picked && picked->Name == view3d::kWallName) {
            if (host)
                host->SelectSurfaceForFinishing(view->State().SelectedId(), view->State().SelectedFace());
        } else if (picked && picked->Name == view3d::kFloorName) {
            services.DeselectAll();
        }
    }
    view->Render(true, false);
}

void TViewMouse::OnMouseEnter()
{
    if (TViewHost* host = Host())
        host->SetMouseOverView(true);
}

void TViewMouse::OnMouseLeave()
{
    if (TViewHost* host = Host())
        host->SetMouseOverView(false);
}

}  // namespace tessavo::viewinput
