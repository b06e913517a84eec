#pragma once
// The view and camera commands of the main window, without widgets: the zoom
// buttons, the zoom bar and the wheel, the 2D tab (a top view with the
// view-rotation popup and its four side views) and the 3D tab, the three
// animated view buttons, show everything, the field of view, and the
// walk-through's start and end.
//
// Camera moves run on the view's TCameraAnimation (a timer and a monotonic
// clock that tests replace): a command returns at once and the camera
// reaches its target after the move's time, one rendered frame per step;
// a new move first finishes the one under way at its end. The times: zoom
// buttons 0.5 s eased; top and side views 1.0 s, the 3D tab, the person view
// and the two turns 2.0 s, the start of the walk-through 1.1 s, linear.
//
//     ViewCommands views(document, window, animation);
//     views.onTab2DClick();             // top view, the popup shows
//     views.onIsometricProjectionClick(ViewCommands::kRotateLeft);
//     views.Image24Click();             // turn 210 degrees with a zoom
//
// GUI thread only. Without a renderer the commands change nothing.
//
// The commands observe the document's view state (their owner adds and
// removes them): the view-rotation popup goes when the scene leaves the
// plan, whichever command switched it.

#include "view3d/CameraAnimation.h"
#include "view3d/Kamera.h"
#include "view3d/ViewState.h"

#include <QString>

#include <vector>

class TMyOpenGL;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;

namespace tessavo::app {

// What the view commands show and switch in the main window.
class TViewsWindow {
public:
    virtual ~TViewsWindow() = default;

    // The room-editing controls come back (the cupboard designer's mode is left).
    virtual void LeaveCupboardMode() = 0;
    // The view band of the 3D tab (walk-through, field of view, show
    // everything, zoom area and the three view buttons) or of the 2D tab
    // (the dimension-lines switch instead).
    virtual void ShowViewBand(bool threeD) = 0;
    // Moves the field-of-view bar; its change handler runs when the value changes.
    virtual void SetFieldOfViewBar(int value) = 0;
    virtual void ShowFieldOfViewText(const QString& text) = 0;
    // The view-rotation popup over the view's top-left corner, and its
    // highlighted button (1 to 5).
    virtual void ShowIsometricPopup(int currentView) = 0;
    virtual void HideIsometricPopup() = 0;
    virtual void SetIsometricCurrentView(int currentView) = 0;
    // While a view button's move runs: Image19 and Image25 off, Image24 without its hint.
    virtual void SetViewButtonsBusy(bool busy) = 0;
    virtual void HideElementPopups() = 0;
    virtual void SetStatusHintText(const QString& text) = 0;
    virtual void SetCursorHidden(bool hidden) = 0;
    // The walk-through takes the view's mouse (moves turn the walker, buttons
    // do nothing) and keys (the key table is off), and the cursor goes to the
    // middle of the window; false gives them back.
    virtual void SetWalkThroughInput(bool walking) = 0;
    virtual void EndEditorTool() = 0;
    virtual void SetEditorTool(int tool) = 0;
};

class ViewCommands : public TViewStateObserver {
public:
    static constexpr double kZoomSeconds = 0.5;
    static constexpr double kTopOrSideSeconds = 1.0;
    static constexpr double kViewSeconds = 2.0;
    static constexpr double kWalkStartSeconds = 1.1;
    static constexpr int kTurnSteps = 30;
    static constexpr double kWalkEyeHeight = 1.6;  // metres
    // The zoom bar's range.
    static constexpr float kZoomBarLow = -160.0f;
    static constexpr float kZoomBarHigh = 75.0f;
    // The popup's buttons (their tags): 4 turns left, 2 turns right, 5 is
    // the top view; 1 and 3 are hidden.
    static constexpr int kRotateRight = 2;
    static constexpr int kRotateLeft = 4;
    static constexpr int kTopView = 5;

    // Not owned; all must outlive this. The animation is the view's, shared
    // with the zoom-window tool.
    ViewCommands(TObjectsManager& document, TViewsWindow& window, TCameraAnimation& animation);

    // ---- zoom ----
    void AnimateCameraZoom(int amount);
    void onGlZoomInExecute() { AnimateCameraZoom(20); }
    void onZoomOutExecute() { AnimateCameraZoom(-20); }
    void onGlZoomAreaExecute();
    // The zoom bar moved to value by the person.
    void ZoomBarChange(float value);
    // A wheel turn; overView: the pointer is over the 3D view.
    void onMouseWheel(int delta, bool overView);

    // ---- 2D and 3D tabs, the popup ----
    void onTab2DClick();
    void onWidok3DClick();
    void MoveCameraToTopView();
    void MoveCameraToSideView();
    void onIsometricProjectionClick(int kind);

    // ---- view buttons ----
    void Image19Click();  // person view
    void Image25Click();  // turn 210 degrees
    void Image24Click();  // turn 210 degrees with a zoom in, or back out close up
    void onPokazCalosc(); // show everything

    // ---- field of view ----
    void TrackBar2Change(float value);
    void Image34Click();

    // ---- walk-through ----
    void Image33Click();
    void ExitWalkThroughMode();
    bool WalkThroughActive() const;

    // ---- rules, for the commands and their tests ----
    // The side view a popup click asks for after side view `last`
    // (0 before any, 5 after a top view): left turns to last + 1, right to
    // last - 1, wrapping within 1 to 4; other kinds stand for themselves.
    static int RequestedSideView(int kind, int last);
    // The 31 key cameras of a turn: key i is `start` turned about its target
    // by angle x i / 30 and, for a zoom, zoomed by zoom x i / 30.
    static std::vector<Kamera> TurnKeyCameras(const Kamera& start, float angle, float zoom);
    // Where a turn ends: a default camera at the last key's eye, direction
    // and distance (zoom value and field of view of the default camera).
    static Kamera TurnEndCamera(const Kamera& last);
    // The field-of-view label: "45°".
    static QString FieldOfViewText(float value);

    TCameraAnimation& Animation() const { return animation_; }

    // TViewStateObserver: a mode of the view changed.
    void ViewModeChanged(const TViewState& state, TViewMode mode) override;

    // ---- state kept for the whole run ----
    int RequestedViewKind = 0;
    int LastSideViewKind = 0;
    float LastZoomBarValue = -50.0f;
    bool ZoomBarBusy = false;
    int CurrentView = 0;  // the popup's highlighted button

private:
    TMyOpenGL* View() const;
    void Render() const;
    // The view's camera is moved now: a move under way ends at its target first.
    void SettleCamera();
    void Turn(float angle, float zoom);
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TViewsWindow& window_;
    TCameraAnimation& animation_;
};

}  // namespace tessavo::app
