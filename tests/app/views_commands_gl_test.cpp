// The view commands and display switches on a real renderer (EGL), with a
// recording main window and the animation's clock in the test's hand: each
// move ends on its target after its time (also when the clock steps back
// or passes midnight), the tabs switch view modes and bands, the popup's
// turns go round the four sides, the turns end where they should with the
// zoom bar moved once, the zoom bar and the wheel, the walk-through in and
// out, and the lighting view, mirror, reflection keys, collision control
// and dimension lines.
#include "app/commands/Switches.h"
#include "app/commands/Views.h"

#include "document/ProjectFile.h"
#include "platform/ui/DialogSeam.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/document_fixture.h"
#include "view3d/PhotoHook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using tessavo::app::DisplaySwitches;
using tessavo::app::ViewCommands;
using tessavo::ui::ScriptedDialogs;

bool Near(const Punkt& a, const Punkt& b, double tolerance = 1e-6) { return Length(a - b) < tolerance; }
bool SameCamera(const Kamera& a, const Kamera& b) {
    return Near(a.eye, b.eye) && Near(a.direction, b.direction) && Near(a.up, b.up) &&
           std::fabs(a.distance - b.distance) < 1e-6 && std::fabs(a.fieldOfView - b.fieldOfView) < 1e-6 &&
           a.zoomValue == b.zoomValue;
}

class RecordingViewsWindow : public tessavo::app::TViewsWindow,
                             public tessavo::app::TSwitchesWindow,
                             public TZoomBarMirror {
public:
    // TViewsWindow
    void LeaveCupboardMode() override { ++cupboardLeft; }
    void ShowViewBand(bool threeD) override { band = threeD ? 3 : 2; }
    void SetFieldOfViewBar(int value) override {
        const bool changed = value != fieldOfViewBar;
        fieldOfViewBar = value;
        if (changed && onFieldOfViewBar) onFieldOfViewBar(static_cast<float>(value));
    }
    void ShowFieldOfViewText(const QString& text) override { fieldOfViewText = text; }
    void ShowIsometricPopup(int currentView) override {
        popupShown = true;
        popupView = currentView;
    }
    void HideIsometricPopup() override {
        popupShown = false;
        ++popupHides;
    }
    void SetIsometricCurrentView(int currentView) override { popupView = currentView; }
    void SetViewButtonsBusy(bool b) override { busy = b; }
    void HideElementPopups() override { ++popupsHidden; }
    void SetStatusHintText(const QString& text) override { status = text; }
    void SetCursorHidden(bool hidden) override { cursorHidden = hidden; }
    void SetWalkThroughInput(bool walking) override { walkInput = walking; }
    void EndEditorTool() override { tools.push_back(0); }
    void SetEditorTool(int tool) override { tools.push_back(tool); }
    // TSwitchesWindow
    bool PhotoRenderSupported() const override { return photoSupported; }
    void ShowLightingControls() override { ++lightingControls; }
    void SetBusyCursor(bool b) override { busyCursor.push_back(b); }
    void ShowCollisionControl(bool on) override { collisionPicture = on; }
    void ShowMeasuringLines(bool shown) override {
        measuringPicture = shown;
        ++measuringPictures;
    }
    // TZoomBarMirror
    void MoveZoomBarBy(float amount) override { zoomBar += amount; }

    int cupboardLeft = 0, band = 0, fieldOfViewBar = 45, popupView = 0, popupsHidden = 0, lightingControls = 0;
    int popupHides = 0, measuringPictures = 0;
    bool popupShown = false, busy = false, cursorHidden = false, walkInput = false, photoSupported = false;
    std::optional<bool> collisionPicture, measuringPicture;
    float zoomBar = -50.0f;
    QString fieldOfViewText, status;
    std::vector<int> tools;
    std::vector<bool> busyCursor;
    std::function<void(float)> onFieldOfViewBar;
};

// The photo renderer as the view reaches it: fills the picture with one colour.
class ColourPhoto : public TPhotoHook {
public:
    bool IsSupported() override { return true; }
    void SetBrightness(float b) override { brightness = b; }
    bool PrepareScene(TMyOpenGL&) override { return ++prepared, true; }
    void RenderPhoto(TMyOpenGL&) override {
        glClearColor(0.2f, 0.6f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    float brightness = 0.0f;
    int prepared = 0;
};

class ViewCommandsGL : public doctest::DocumentGL {
protected:
    ViewCommandsGL() : doctest::DocumentGL(96, 64) {}
    void SetUp() override {
        doctest::DocumentGL::SetUp();
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        doc->ComputeRoomCentreAndFloorArea();
        Kamera::SetZoomBarMirror(&window);
        animation.SetClock([this] { return now; });
        window.onFieldOfViewBar = [this](float v) { views->TrackBar2Change(v); };
        views = std::make_unique<ViewCommands>(*doc, window, animation);
        switches = std::make_unique<DisplaySwitches>(*doc, window);
        // As the main window adds them: the band follows the view's modes.
        doc->SceneFollower().Scene().State().AddObserver(views.get());
        doc->SceneFollower().Scene().State().AddObserver(switches.get());
    }
    void TearDown() override {
        animation.Cancel();
        Kamera::SetZoomBarMirror(nullptr);
        doc->SceneFollower().Scene().State().RemoveObserver(views.get());
        doc->SceneFollower().Scene().State().RemoveObserver(switches.get());
        switches.reset();
        views.reset();
        doctest::DocumentGL::TearDown();
    }
    Kamera& Camera() { return View()->GetCamera(); }
    // The clock moves on and the animation takes a step.
    bool StepAt(double seconds) {
        now = seconds;
        return animation.Step();
    }
    // Runs the animation under way to its end with a few steps.
    void RunOut() {
        for (int i = 0; i < 10 && animation.IsRunning(); ++i) StepAt(now + 0.3);
        ASSERT_FALSE(animation.IsRunning());
    }

    double now = 1000.0;
    TCameraAnimation animation;
    RecordingViewsWindow window;
    std::unique_ptr<ViewCommands> views;
    std::unique_ptr<DisplaySwitches> switches;
};

TEST_F(ViewCommandsGL, TheZoomButtonsEaseToTheirTargetAndMoveTheBarOnce) {
    const Kamera start = Camera();
    Kamera target = start;
    target.Zoom(20.0f, false);
    target.zoomValue += 20.0f;
    views->onGlZoomInExecute();
    EXPECT_EQ(window.zoomBar, -30.0f);
    EXPECT_TRUE(SameCamera(Camera(), start));
    // Half the time is half the way (cosine easing), and the last step lands on the target.
    EXPECT_TRUE(StepAt(now + 0.25));
    EXPECT_TRUE(Near(Camera().eye, Kamera::Interpolate(start, target, 0.5).eye));
    EXPECT_FALSE(StepAt(now + 0.3));
    EXPECT_TRUE(SameCamera(Camera(), target));
    EXPECT_EQ(window.zoomBar, -30.0f);

    // A zoom that cannot go further still lasts its time.
    Camera().distance = 0.9;
    const Kamera stuck = Camera();
    views->onGlZoomInExecute();
    EXPECT_TRUE(StepAt(now + 0.45));
    EXPECT_FALSE(StepAt(now + 0.1));
    EXPECT_TRUE(Near(Camera().eye, stuck.eye));
}

TEST_F(ViewCommandsGL, AMoveEndsAfterItsTimeWhateverTheClockDoes) {
    // Just before midnight of a clock of the time of day; the clock here
    // never turns back to 0, and a reading before the start keeps the first key.
    now = 86399.95;
    const Kamera start = Camera();
    views->Image25Click();
    EXPECT_TRUE(window.busy);
    EXPECT_TRUE(StepAt(86399.0));
    EXPECT_TRUE(SameCamera(Camera(), start));
    EXPECT_TRUE(StepAt(86400.95));  // one second in: key 15 of 30
    const std::vector<Kamera> keys = ViewCommands::TurnKeyCameras(start, 210.0f, 0.0f);
    EXPECT_TRUE(Near(Camera().eye, keys[15].eye, 1e-6));
    EXPECT_FALSE(StepAt(86401.96));
    EXPECT_TRUE(SameCamera(Camera(), ViewCommands::TurnEndCamera(keys.back())));
    EXPECT_FALSE(window.busy);
}

TEST_F(ViewCommandsGL, TheTurnsEndOnTheirLastKeyAndTheCloseTurnZoomsOut) {
    // Further than 3 m: 210 degrees with a zoom in of 30, the bar moved by 30 once.
    ASSERT_GT(Camera().GetDistance(), 3.0);
    Kamera start = Camera();
    views->Image24Click();
    EXPECT_EQ(window.zoomBar, -20.0f);
    RunOut();
    Kamera expected = ViewCommands::TurnEndCamera(ViewCommands::TurnKeyCameras(start, 210.0f, 30.0f).back());
    EXPECT_TRUE(SameCamera(Camera(), expected));
    EXPECT_NEAR(Camera().GetDistance(), start.GetDistance() * 0.4, 1e-6);

    // Exactly 3 m: turned back and zoomed out.
    Camera().distance = 3.0;
    start = Camera();
    views->Image24Click();
    EXPECT_EQ(window.zoomBar, -50.0f);
    RunOut();
    expected = ViewCommands::TurnEndCamera(ViewCommands::TurnKeyCameras(start, -210.0f, -30.0f).back());
    EXPECT_TRUE(SameCamera(Camera(), expected));
    EXPECT_GT(Camera().GetDistance(), 3.0);
}

TEST_F(ViewCommandsGL, ThePersonViewEndsAsAnOrbitCameraAtItsEye) {
    views->Image19Click();
    EXPECT_TRUE(window.busy);
    RunOut();
    EXPECT_FALSE(window.busy);
    Kamera person;
    person.SetPersonViewPreset();
    EXPECT_TRUE(Near(Camera().eye, person.eye));
    EXPECT_EQ(Camera().fieldOfView, 45.0);
}

TEST_F(ViewCommandsGL, TheTabsSwitchTheViewAndThePopupTurnsRoundTheSides) {
    views->onTab2DClick();
    EXPECT_EQ(window.cupboardLeft, 1);
    EXPECT_EQ(window.band, 2);
    EXPECT_EQ(window.fieldOfViewBar, 45);
    EXPECT_TRUE(window.popupShown);
    EXPECT_EQ(window.popupView, ViewCommands::kTopView);
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::Plan);
    RunOut();
    EXPECT_FALSE(Camera().IsPerspective());
    EXPECT_EQ(Camera().direction.z, -1.0);

    // From the top view, left gives side 1 and right side 4; then round.
    struct Click {
        int kind;
        int side;
    };
    for (const Click& c : {Click{ViewCommands::kRotateLeft, 1}, Click{ViewCommands::kRotateLeft, 2},
                           Click{ViewCommands::kRotateRight, 1}, Click{ViewCommands::kRotateRight, 4},
                           Click{ViewCommands::kRotateLeft, 1}, Click{ViewCommands::kTopView, 5},
                           Click{ViewCommands::kRotateRight, 4}}) {
        views->onIsometricProjectionClick(c.kind);
        EXPECT_EQ(window.popupView, c.kind);
        EXPECT_EQ(views->RequestedViewKind, c.side);
        RunOut();
        EXPECT_EQ(View()->State().IsometricView(), c.side != 5);
        if (c.side != 5) {
            // Six metres out on the side the kind names, looking at the room.
            EXPECT_NEAR(Camera().GetDistance(), 6.0, 1e-9);
            EXPECT_NEAR(Camera().direction.z, 0.0, 1e-9);
        }
    }

    views->onWidok3DClick();
    EXPECT_EQ(window.band, 3);
    EXPECT_FALSE(window.popupShown);
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::Perspective);
    EXPECT_FALSE(View()->State().IsometricView());
    RunOut();
    EXPECT_TRUE(SameCamera(Camera(), Kamera()));
}

TEST_F(ViewCommandsGL, TheFirstTurnAfterStartUp) {
    for (auto [kind, side] : {std::pair{ViewCommands::kRotateLeft, 1}, std::pair{ViewCommands::kRotateRight, 4}}) {
        ViewCommands fresh(*doc, window, animation);
        fresh.onIsometricProjectionClick(kind);
        EXPECT_EQ(fresh.RequestedViewKind, side);
        RunOut();
    }
    EXPECT_EQ(ViewCommands::RequestedSideView(ViewCommands::kRotateLeft, 4), 1);
    EXPECT_EQ(ViewCommands::RequestedSideView(ViewCommands::kRotateRight, 1), 4);
}

TEST_F(ViewCommandsGL, TheZoomBarZoomsByTheDistanceFromItsLastDrag) {
    const Kamera start = Camera();
    views->onGlZoomInExecute();
    RunOut();
    // The bar shows -30 now; the next drag to -29 counts from -50.
    const Kamera afterButton = Camera();
    views->ZoomBarChange(-29.0f);
    Kamera expected = afterButton;
    expected.Zoom(21.0f, false);
    EXPECT_TRUE(Near(Camera().eye, expected.eye));
    EXPECT_EQ(views->LastZoomBarValue, -29.0f);
    // The same value again does nothing; values past the ends are held there afterwards.
    const Kamera same = Camera();
    views->ZoomBarChange(-29.0f);
    EXPECT_TRUE(SameCamera(Camera(), same));
    views->ZoomBarChange(80.0f);
    EXPECT_EQ(views->LastZoomBarValue, 75.0f);
    (void)start;
}

TEST_F(ViewCommandsGL, TheWheelZoomsOverTheViewOnly) {
    const Kamera start = Camera();
    views->onMouseWheel(120, false);
    EXPECT_TRUE(SameCamera(Camera(), start));
    views->onMouseWheel(120, true);
    Kamera expected = start;
    expected.Zoom(5.0f, false);
    EXPECT_TRUE(Near(Camera().eye, expected.eye));
    EXPECT_EQ(window.zoomBar, -45.0f);
    views->onMouseWheel(-120, true);
    EXPECT_EQ(window.zoomBar, -50.0f);
}

TEST_F(ViewCommandsGL, TheFieldOfViewBar) {
    for (float v : {30.0f, 90.0f, 62.7f}) {
        views->TrackBar2Change(v);
        EXPECT_EQ(Camera().fieldOfView, std::floor(v));
    }
    EXPECT_EQ(window.fieldOfViewText, QStringLiteral("62°"));
    window.fieldOfViewBar = 62;
    views->Image34Click();
    EXPECT_EQ(Camera().fieldOfView, 45.0);
    EXPECT_EQ(window.fieldOfViewText, QStringLiteral("45°"));
}

TEST_F(ViewCommandsGL, ShowEverythingAndTheZoomArea) {
    Camera().Zoom(40.0f, false);
    views->onPokazCalosc();
    EXPECT_TRUE(SameCamera(Camera(), Kamera()));
    views->onGlZoomAreaExecute();
    EXPECT_EQ(window.tools, (std::vector<int>{0, 1}));
}

TEST_F(ViewCommandsGL, TheWalkThroughTakesTheInputAndGivesItBack) {
    views->Image33Click();
    EXPECT_TRUE(window.cursorHidden);
    EXPECT_EQ(window.status, _TLUM.GetText(327));
    EXPECT_FALSE(window.walkInput);
    RunOut();
    FppCamera& walker = View()->GetParameters()->walkCamera;
    EXPECT_TRUE(walker.active);
    EXPECT_TRUE(window.walkInput);
    EXPECT_TRUE(View()->State().LitView());
    EXPECT_NEAR(walker.z, 1.6, 1e-6);
    EXPECT_NEAR(Camera().eye.z, 1.6, 1e-6);
    // The eye stands inside the 4 x 3 m room (scene x is the plan's negated).
    EXPECT_LT(walker.x, 0.0f);
    EXPECT_GT(walker.x, -4.0f);
    EXPECT_GT(walker.y, 0.0f);
    EXPECT_LT(walker.y, 3.0f);
    EXPECT_TRUE(views->WalkThroughActive());
    // The wheel does nothing while walking.
    const Kamera walking = Camera();
    views->onMouseWheel(120, true);
    EXPECT_TRUE(SameCamera(Camera(), walking));

    views->ExitWalkThroughMode();
    EXPECT_FALSE(walker.active);
    EXPECT_FALSE(window.walkInput);
    EXPECT_FALSE(window.cursorHidden);
    EXPECT_FALSE(View()->State().LitView());
    EXPECT_TRUE(SameCamera(Camera(), Kamera()));
    EXPECT_EQ(window.status, _TLUM.GetText(327));
}

// ---- the switches ----

TEST_F(ViewCommandsGL, TheReflectionKeysStepWithinTheirBoundsAndSwitchTheMirror) {
    TMyOpenGL* view = View();
    switches->MirroOnTheFloorModeExecute();
    EXPECT_FALSE(view->State().MirrorFloor());
    doc->Edits().ClearModified();
    switches->ReflectionUp1Execute();  // F5
    EXPECT_FLOAT_EQ(doc->Edits().Model().ReflectionFactor(), 0.87f);
    EXPECT_TRUE(view->State().MirrorFloor());
    EXPECT_TRUE(doc->Edits().Modified()) << "the factor is saved with the project";
    for (int i = 0; i < 5; ++i) switches->ReflectionUp1Execute();
    EXPECT_EQ(doc->Edits().Model().ReflectionFactor(), kMinReflectionFactor);
    // A press at the bound changes nothing, so it marks nothing.
    doc->Edits().ClearModified();
    switches->ReflectionUp1Execute();
    EXPECT_FALSE(doc->Edits().Modified());
    int presses = 0;
    while (view->State().MirrorFloor() && presses < 20) {
        switches->ReflectionDown1Execute();  // F6
        ++presses;
        EXPECT_LE(doc->Edits().Model().ReflectionFactor(), 1.0f);
    }
    EXPECT_EQ(doc->Edits().Model().ReflectionFactor(), 1.0f);
    EXPECT_GE(presses, 8);
    EXPECT_LE(presses, 9);
    // Further F6 keeps 1 and the mirror off; F5 turns it on again.
    switches->ReflectionDown1Execute();
    EXPECT_EQ(doc->Edits().Model().ReflectionFactor(), 1.0f);
    EXPECT_FALSE(view->State().MirrorFloor());
    switches->ReflectionUp1Execute();
    EXPECT_TRUE(view->State().MirrorFloor());
}

TEST_F(ViewCommandsGL, CollisionControlAndDimensionLinesToggle) {
    EXPECT_TRUE(doc->Services().Placement().CollisionMode());
    switches->onCameraAnimationClick();
    EXPECT_FALSE(doc->Services().Placement().CollisionMode());
    EXPECT_EQ(window.collisionPicture, false);
    switches->onCameraAnimationClick();
    EXPECT_TRUE(doc->Services().Placement().CollisionMode());
    EXPECT_EQ(window.collisionPicture, true);

    EXPECT_FALSE(View()->State().MeasuringLinesShown());
    switches->ShowHideMeasuringLines();
    EXPECT_TRUE(View()->State().MeasuringLinesShown());
    EXPECT_EQ(window.measuringPicture, true);
    switches->ShowHideMeasuringLines();
    EXPECT_EQ(window.measuringPicture, false);
    EXPECT_EQ(window.measuringPictures, 2) << "one picture for each toggle";
}

// The band follows the view's modes, whoever sets them: the dimension-lines
// picture once for each change and not for a value that stays, the popup
// gone when the scene leaves the plan, and nothing else for the other modes.
TEST_F(ViewCommandsGL, TheBandFollowsTheModesWhoeverSetsThem) {
    TViewState& state = View()->State();
    state.SetMeasuringLinesShown(true);
    state.SetMeasuringLinesShown(true);
    EXPECT_EQ(window.measuringPicture, true);
    EXPECT_EQ(window.measuringPictures, 1);
    state.SetMeasuringLinesShown(false);
    EXPECT_EQ(window.measuringPicture, false);
    EXPECT_EQ(window.measuringPictures, 2);

    struct Case {
        TSceneMode mode;
        bool popupStays;
    };
    for (const Case& c : {Case{TSceneMode::Perspective, false}, Case{TSceneMode::Plan, true},
                          Case{TSceneMode::CupboardDesigner, false}}) {
        window.ShowIsometricPopup(ViewCommands::kTopView);
        state.SetSceneMode(c.mode);
        EXPECT_EQ(window.popupShown, c.popupStays) << static_cast<int>(c.mode);
    }
    state.SetSceneMode(TSceneMode::Plan);
    window.ShowIsometricPopup(ViewCommands::kTopView);
    const int hides = window.popupHides;
    state.SetIsometricView(true);
    state.SetLitView(true);
    state.SetShadowsOn(false);
    state.SetMirrorFloor(false);
    EXPECT_TRUE(window.popupShown);
    EXPECT_EQ(window.popupHides, hides);
    EXPECT_EQ(window.measuringPictures, 2);

    // The 3D tab hides the popup once, through the mode.
    views->onTab2DClick();
    RunOut();
    ASSERT_TRUE(window.popupShown);
    window.popupHides = 0;
    views->onWidok3DClick();
    EXPECT_FALSE(window.popupShown);
    EXPECT_EQ(window.popupHides, 1);
}

TEST_F(ViewCommandsGL, TheLightingView) {
    // Not supported here: text 284 alone, nothing else changes.
    {
        ScriptedDialogs dialogs;
        switches->onLightsOn();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].textNumber, 284);
        EXPECT_EQ(window.lightingControls, 0);
        EXPECT_FALSE(doc->SceneFollower().Scene().LitViewShown());
    }
    // Supported, a room without lights: text 271, then the photo.
    ColourPhoto photo;
    View()->SetPhotoHook(&photo);
    window.photoSupported = true;
    ScriptedDialogs dialogs;
    switches->onLightsOn();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 271);
    EXPECT_EQ(photo.prepared, 1);
    EXPECT_EQ(window.lightingControls, 1);
    EXPECT_TRUE(doc->SceneFollower().Scene().LitViewShown());
    EXPECT_FALSE(View()->State().LitView());
    EXPECT_EQ(window.busyCursor, (std::vector<bool>{true, false}));
    const QImage shown = View()->CaptureJpeg()->Picture;
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2).green(), 153);
    // The next ordinary frame ends it.
    View()->Render(true, false);
    EXPECT_FALSE(doc->SceneFollower().Scene().LitViewShown());
    // The brightness timer's tick runs it again, without asking for lights
    // once more; the person asking again is told again.
    switches->TimerChangeBrightnessTimer();
    switches->TimerChangeBrightnessTimer();
    EXPECT_EQ(photo.prepared, 3);
    EXPECT_EQ(dialogs.messages().size(), 1u) << "text 271 at each step of the brightness bar";
    switches->onLightsOn();
    EXPECT_EQ(photo.prepared, 4);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages().back().textNumber, 271);
    View()->SetPhotoHook(nullptr);
}

TEST_F(ViewCommandsGL, TheOpenGLInformationBox) {
    ScriptedDialogs dialogs;
    switches->RenderInfo1Execute();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const tessavo::ui::MessageRequest box = dialogs.messages()[0];  // messages() is a copy
    EXPECT_EQ(box.caption, QStringLiteral("INFO"));
    EXPECT_TRUE(box.text.startsWith(_TLUM.GetText(277)));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Mesa")) || box.text.contains(QStringLiteral("llvmpipe")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("\r\n\r\n")));
}

}  // namespace
