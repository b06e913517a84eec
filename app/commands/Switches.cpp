#include "app/commands/Switches.h"

#include "document/DocumentModel.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "document/ProjectFile.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

#include <QScopedValueRollback>

#include <GL/gl.h>

namespace tessavo::app {

using tessavo::ui::MessageStyle;

void TSwitchesWindow::DrawLitView(TMyOpenGL& view) {
    view.State().SetLitView(true);  // the ceiling is part of the photo
    view.RenderLitScene();
    view.State().SetLitView(false);
}

DisplaySwitches::DisplaySwitches(TObjectsManager& document, TSwitchesWindow& window)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)), window_(window) {}

TMyOpenGL* DisplaySwitches::View() const { return scene_.GetRenderer(); }

// ---- the lighting view ------------------------------------------------------------------

void DisplaySwitches::onLightsOn() { ShowLitView(true); }

void DisplaySwitches::ShowLitView(bool asked) {
    const QScopedValueRollback<bool> rendering(rendering_, true);
    const bool supported = window_.PhotoRenderSupported();
    TMyOpenGL* view = View();
    // The room's want of lights is told when the person asks for the view,
    // not again at every step of its brightness bar.
    if (asked && supported && !scene_.SceneHasLights()) tessavo::ui::ShowMessage(MessageStyle::Plain, 271);
    if (!supported) {
        tessavo::ui::ShowMessage(MessageStyle::Plain, 284);
        return;
    }
    if (!view) return;
    window_.SetBusyCursor(true);
    window_.HideElementPopups();
    window_.ShowLightingControls();
    scene_.Scene().SetLitViewShown(true);
    window_.DrawLitView(*view);
    window_.SetBusyCursor(false);
}

void DisplaySwitches::TimerChangeBrightnessTimer() {
    if (brightnessRunning_) return;
    brightnessRunning_ = true;
    ShowLitView(false);
    brightnessRunning_ = false;
}

// ---- the floor mirror --------------------------------------------------------------------

float DisplaySwitches::StepReflectionFactor(float factor, bool up) {
    if (up) {
        factor = factor + kReflectionStep;
        if (factor > kMaxReflectionFactor) factor = kMaxReflectionFactor;
    } else {
        factor = factor - kReflectionStep;
        if (factor < kMinReflectionFactor) factor = kMinReflectionFactor;
    }
    return factor;
}

void DisplaySwitches::MirroOnTheFloorModeExecute() {
    if (TMyOpenGL* view = View()) view->SetMirrorFloor(!view->State().MirrorFloor());
}

void DisplaySwitches::ReflectionUp1Execute() {
    const TDocumentModel& project = edits_.Model();
    edits_.SetReflectionFactor(StepReflectionFactor(project.ReflectionFactor(), false));
    TMyOpenGL* view = View();
    if (!view) return;
    if (project.ReflectionFactor() < kMaxReflectionFactor) view->SetMirrorFloor(true);
}

void DisplaySwitches::ReflectionDown1Execute() {
    const TDocumentModel& project = edits_.Model();
    edits_.SetReflectionFactor(StepReflectionFactor(project.ReflectionFactor(), true));
    TMyOpenGL* view = View();
    if (!view) return;
    if (project.ReflectionFactor() == kMaxReflectionFactor) view->SetMirrorFloor(false);
}

// ---- collision control and dimension lines -------------------------------------------------

void DisplaySwitches::onCameraAnimationClick() {
    services_.Placement().SetCollisionMode(!services_.Placement().CollisionMode());
    window_.ShowCollisionControl(services_.Placement().CollisionMode());
}

void DisplaySwitches::ShowHideMeasuringLines() {
    TMyOpenGL* view = View();
    if (!view) return;
    // The switch follows the mode (ViewModeChanged); the dimension lines are
    // the view's alone, and no change of the model tells of them.
    view->State().SetMeasuringLinesShown(!view->State().MeasuringLinesShown());
    scene_.RequestRepaint();
}

void DisplaySwitches::ViewModeChanged(const TViewState& state, TViewMode mode) {
    if (mode == TViewMode::MeasuringLines) window_.ShowMeasuringLines(state.MeasuringLinesShown());
}

// ---- the OpenGL information box ------------------------------------------------------------

QString DisplaySwitches::RenderInfoText(const QString& vendor, const QString& renderer, const QString& version) {
    return _TLUM.GetText(277) + vendor + _TLUM.GetText(278) + renderer + _TLUM.GetText(279) + version +
           QStringLiteral("\r\n\r\nTessavo draws its rooms with OpenGL through the Mesa drivers of this system "
                          "and uses Qt, libcurl, zlib, minizip, libharu and tinyxml2.");
}

void DisplaySwitches::RenderInfo1Execute() {
    TMyOpenGL* view = View();
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? QString::fromLatin1(reinterpret_cast<const char*>(s)) : QString();
    };
    QString vendor, renderer, version;
    if (view && view->MakeCurrent()) {
        vendor = text(GL_VENDOR);
        renderer = text(GL_RENDERER);
        version = text(GL_VERSION);
    }
    tessavo::ui::ShowMessageCaptioned(MessageStyle::Information, RenderInfoText(vendor, renderer, version),
                                      QStringLiteral("INFO"), 277);
}

}  // namespace tessavo::app
