#pragma once
// The main window's display switches, without widgets: the lighting view and
// its brightness bar, the reflective floor (F4) and its reflection factor
// (F5 down, F6 up within 0.84 to 1), collision control, the dimension lines
// of the 2D tab, and the OpenGL information box.
//
//     DisplaySwitches switches(document, window);
//     switches.onLightsOn();                 // F1, the lighting tab
//     switches.ReflectionUp1Execute();       // F5
//     switches.onCameraAnimationClick();     // Image16
//
// The lighting view is the photo renderer's (through the view's photo hook);
// it stays on screen until the next ordinary frame, which also hides the
// brightness bar. GUI thread only; nothing here runs the event loop.
//
// The switches observe the document's view state (their owner adds and
// removes them): the dimension-lines picture follows the mode, whoever set it.

#include <QString>

#include "view3d/ViewState.h"

class TMyOpenGL;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;

namespace tessavo::app {

// What the switches need of the main window.
class TSwitchesWindow {
public:
    virtual ~TSwitchesWindow() = default;

    // The photo renderer runs on this machine (asked at the first activation).
    virtual bool PhotoRenderSupported() const = 0;
    virtual void HideElementPopups() = 0;
    // The lighting view's look: the area texts go, the brightness bar comes,
    // drawn at once (before the photo, which takes a while).
    virtual void ShowLightingControls() = 0;
    // Draws the lighting view's photo of the view (the ceiling is part of
    // it): here at once; a window whose view draws long frames in steps
    // draws it in steps, answering meanwhile, a later photo replacing one
    // under way.
    virtual void DrawLitView(TMyOpenGL& view);
    virtual void SetBusyCursor(bool busy) = 0;
    // Image16's picture: collision control on (hover effect) or off (faded, none).
    virtual void ShowCollisionControl(bool on) = 0;
    // Image32's picture: dimension lines shown (active, no hover effect) or not.
    virtual void ShowMeasuringLines(bool shown) = 0;
};

class DisplaySwitches : public TViewStateObserver {
public:
    static constexpr float kReflectionStep = 0.02f;

    DisplaySwitches(TObjectsManager& document, TSwitchesWindow& window);

    // F1 and the lighting tab: text 271 first when the room has no lights,
    // text 284 alone when the machine cannot do it.
    void onLightsOn();
    // The brightness bar's timer tick (250 ms after a change): the lighting
    // view once more, never inside a run of it, without text 271 again.
    void TimerChangeBrightnessTimer();
    // The lighting view is being asked for (from its first question until
    // its photo is drawn, or handed to the window to draw in steps).
    bool Rendering() const { return rendering_; }

    void MirroOnTheFloorModeExecute();  // F4
    // F5 and F6 step the project's reflection factor (a change marks the
    // project modified).
    void ReflectionUp1Execute();        // F5: the factor goes down
    void ReflectionDown1Execute();      // F6: the factor goes up
    void onCameraAnimationClick();      // collision control
    void ShowHideMeasuringLines();      // Image32
    // Ctrl+Alt+I: the OpenGL strings of the view's context in a box.
    void RenderInfo1Execute();

    // The factor after one press: F5 (down) or F6 (up), kept within
    // 0.84 to 1, in float arithmetic.
    static float StepReflectionFactor(float factor, bool up);
    // The information box's text for the three strings of a context.
    static QString RenderInfoText(const QString& vendor, const QString& renderer, const QString& version);

    // TViewStateObserver: a mode of the view changed.
    void ViewModeChanged(const TViewState& state, TViewMode mode) override;

private:
    TMyOpenGL* View() const;
    // The lighting view: `asked` by the person (F1, the tab) or drawn again
    // for the brightness bar.
    void ShowLitView(bool asked);
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TSwitchesWindow& window_;
    bool brightnessRunning_ = false;
    bool rendering_ = false;
};

}  // namespace tessavo::app
