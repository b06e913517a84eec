// What the 3D view asks of the main window, and the renderer's life on the
// view's panel.
#include "app/MainForm.h"

#include "app/ViewPanel.h"
#include "platform/trace/Trace.h"
#include "platform/ui/ValueControls.h"
#include "view3d/MyOpenGL.h"

#include <cmath>

void TTessavoMainForm1::MoveZoomBarBy(float amount) {
    // The camera moved the zoom itself: the bar follows without zooming again.
    tessavo::ui::DetachChange quiet(*ZoomBar);
    ZoomBar->setValue(ZoomBar->value() + amount);
}

void TTessavoMainForm1::HideBusyLayout() { Layout21->setVisible(false); }

bool TTessavoMainForm1::GetZoomWindowRect(float corners[4]) const {
    (void)corners;
    return false;  // the zoom-window tool keeps its own rectangle
}

int TTessavoMainForm1::BrightnessPosition() const { return int(std::lround(TrackBar1->value())); }

void TTessavoMainForm1::ClearCatalogueFocus() {
    if (QWidget* focused = focusWidget(); focused && LeftPanelLayout->isAncestorOf(focused)) focused->clearFocus();
}

void TTessavoMainForm1::HideTileAngleLayout() { TileAngleLayout->setVisible(false); }

bool TTessavoMainForm1::CreateRenderer() {
    if (Renderer) return true;
    if (!ViewPanel || !ViewPanel->ContextCreated()) return false;
    tessavo::gl::Surface& surface = ViewPanel->Surface();
    auto renderer = std::make_unique<TMyOpenGL>(surface, surface.width(), surface.height());
    if (!renderer->contextReady) {
        tessavo::platform::Trace("app", "3D view: " + renderer->contextError);
        return false;
    }
    renderer->SetHost(this);
    renderer->Resize(surface.width(), surface.height());
    Renderer = std::move(renderer);
    ViewPanel->OnContextLost = [this] {
        if (Renderer) Renderer->ForgetGLObjects();
    };
    return true;
}

void TTessavoMainForm1::DestroyRenderer() {
    if (!Renderer) return;
    if (ViewPanel) {
        ViewPanel->OnPaint = nullptr;
        ViewPanel->OnContextLost = nullptr;
    }
    Renderer.reset();
}
