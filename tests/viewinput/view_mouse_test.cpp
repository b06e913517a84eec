// The 3D view's mouse handlers with the document and a recording main
// window, on a renderer without a context (nothing is picked by colour):
// which button does what to the camera, the click tolerance, dragging the
// selected element, the user's shadow and mirror settings, and the selection
// callback.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "tests/document/placement_fixture.h"
#include "tests/viewinput/recording_view_host.h"
#include "viewinput/Selection.h"
#include "viewinput/ViewMouse.h"
#include "tests/document/placement_access.h"

using namespace placementtest;
using namespace tessavo::viewinput;

namespace {

// The fixture starts from the document, view and room helpers of PlacementUnit and adds a
// recording host and the handlers under test. The base SetUp has to run first, because View() and
// doc are used straight after it. The room is built before the camera is aimed at it.
class Mouse : public PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        View()->SetHost(&viewHost);
        mouse = std::make_unique<TViewMouse>(*doc);
        BuildRoom();
        LookAt(Punkt(-2.0, -3.0, 3.0), Punkt(-2.0, 1.5, 0.0));
    }
    void TearDown() override
    {
        // The mirror is static, so it outlives the test. One test points it at this fixture's
        // viewHost, and the pointer would dangle in the next test if it were not cleared here.
        Kamera::SetZoomBarMirror(nullptr);
        PlacementUnit::TearDown();
    }
    // The button defaults to None because moves and clicks are sent without one; the handlers must
    // know from the earlier press what is held. The doubleClick flag keeps its default, and a test
    // that needs it sets it afterwards.
    static MouseEvent At(int x, int y, MouseButton b = MouseButton::None, bool shift = false)
    {
        MouseEvent e;
        e.x = x;
        e.y = y;
        e.button = b;
        e.shift = shift;
        return e;
    }
    // A reference to the view's live parameters, so tests can read the button flags and also set
    // them by hand where no real press could.
    TMyOpenGLParameters& State() { return *View()->GetParameters(); }
    // Records what the view state tells its observers.
    class SelectionRecorder : public TViewStateObserver {
    public:
        explicit SelectionRecorder(std::vector<std::pair<int, int>>& calls) : calls(calls) {}
        void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
        // A reference, not a copy: clearing the fixture's vector also resets what this recorder
        // has gathered.
        std::vector<std::pair<int, int>>& calls;
    };
    // Registration is left to the tests, so the handlers can also be run without this observer.
    void Callback() { View()->State().AddObserver(&recorder); }

    inputtest::RecordingViewHost viewHost;
    std::unique_ptr<TViewMouse> mouse;
    std::vector<std::pair<int, int>> reported;
    // Declared after the vector it refers to, so it is destroyed first.
    SelectionRecorder recorder{reported};
};

}  // namespace

TEST_F(Mouse, WhichButtonDoesWhat)
{
    enum class Effect { Rotate, Zoom, Pan, None };
    struct Case {
        const char* what;
        MouseButton button;
        bool shift;
        bool isometric;
        Effect effect;
    };
    // Shift turns the left button's rotation into a zoom but leaves the right button's pan as it
    // is. In a side view the left drag must not touch the camera at all.
    const Case cases[] = {
        {"left", MouseButton::Left, false, false, Effect::Rotate},
        {"left with Shift", MouseButton::Left, true, false, Effect::Zoom},
        {"middle", MouseButton::Middle, false, false, Effect::Zoom},
        {"right", MouseButton::Right, false, false, Effect::Pan},
        {"right with Shift", MouseButton::Right, true, false, Effect::Pan},
        {"left in a side view", MouseButton::Left, false, true, Effect::None},
        {"no button", MouseButton::None, false, false, Effect::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case moved the camera, so every case starts again from the same view.
        LookAt(Punkt(-2.0, -3.0, 3.0), Punkt(-2.0, 1.5, 0.0));
        View()->State().SetIsometricView(c.isometric);
        Kamera::SetZoomBarMirror(&viewHost);
        // Cleared after LookAt, so that a zoom bar report caused by placing the camera is not
        // counted as one of the drag's.
        viewHost.zoomBarMoves.clear();
        viewHost.mouseOverView = false;
        const Kamera before = Camera();
        mouse->OnMouseDown(At(200, 200, c.button, c.shift));
        // The drag goes 30 pixels right and 30 up, so it has a part in both axes. The move carries
        // no button: what happens depends on the flags the press left behind.
        mouse->OnMouseMove(At(230, 170, MouseButton::None, c.shift));
        const Kamera after = Camera();
        const bool turned = Length(after.direction - before.direction) > 1e-9;
        const bool moved = Length(after.eye - before.eye) > 1e-9;
        switch (c.effect) {
        case Effect::Rotate:
            EXPECT_TRUE(turned);
            break;
        case Effect::Zoom:
            EXPECT_FALSE(turned);
            EXPECT_LT(after.distance, before.distance);  // upwards zooms in
            // One move must reach the zoom bar exactly once.
            ASSERT_EQ(viewHost.zoomBarMoves.size(), 1u);
            break;
        case Effect::Pan:
            EXPECT_FALSE(turned);
            EXPECT_TRUE(moved);
            // A pan shifts the eye while the viewing direction and the distance stay the same.
            EXPECT_DOUBLE_EQ(after.distance, before.distance);
            break;
        case Effect::None:
            EXPECT_FALSE(turned);
            EXPECT_FALSE(moved);
            break;
        }
        // Every move with a button held says the mouse is over the view and
        // remembers where it was.
        const bool held = c.button != MouseButton::None;
        // The flag was set to false before the press, so a true here comes from the handlers and
        // not from the case before.
        EXPECT_EQ(viewHost.mouseOverView, held);
        if (held) {
            EXPECT_EQ(State().lastPoint.x, 230);
        }
        mouse->OnMouseUp(At(230, 170, c.button));
        EXPECT_FALSE(State().leftButtonDown || State().rightButtonDown || State().middleButtonDown);
    }
    View()->State().SetIsometricView(false);
}

TEST_F(Mouse, APressClearsTheOtherButtonsAndTheSecondPressOfADoubleClickIsIgnored)
{
    mouse->OnMouseDown(At(10, 10, MouseButton::Left));
    mouse->OnMouseDown(At(20, 20, MouseButton::Right));
    EXPECT_EQ(State().leftButtonDown, 0);
    EXPECT_EQ(State().rightButtonDown, 1);
    EXPECT_EQ(State().secondPressPoint.x, 20);
    // The left press wrote pressPoint and the right press wrote secondPressPoint, so the 10 of the
    // first press survives the second.
    EXPECT_EQ(State().pressPoint.x, 10);
    MouseEvent second = At(50, 50, MouseButton::Left);
    second.doubleClick = true;
    mouse->OnMouseDown(second);
    EXPECT_EQ(State().leftButtonDown, 0);
    EXPECT_EQ(State().pressPoint.x, 10);
    // Three presses, three calls: the ignored press of the double click still hides the popups.
    EXPECT_EQ(viewHost.Count("HideElementPopups"), 3);
}

TEST_F(Mouse, AClickCountsWithinTwoPixelsOfThePress)
{
    Callback();
    struct Case {
        int x, y;
        bool counts;
    };
    // The tolerance applies to x and y separately: (102, 98) is about 2.8 pixels away in a
    // straight line and still counts, while 3 pixels along one axis does not.
    const Case cases[] = {{100, 100, true}, {102, 98, true}, {98, 102, true}, {103, 100, false}, {100, 97, false}};
    auto* marked = new TObject3D();
    View()->AddObject(marked);
    // The id that SelectedId() reports while this object is selected.
    const int markedId = marked->PickingBase;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Something is selected; nothing is under the mouse (no colour pick here).
        View()->State().Select(marked);
        // Emptied after Select, so that a report made by the selection itself is not counted.
        reported.clear();
        viewHost.calls.clear();
        mouse->OnMouseDown(At(100, 100, MouseButton::Left));
        mouse->OnMouseUp(At(c.x, c.y, MouseButton::Left));
        // The click follows the release, yet it is still measured against the press at (100, 100),
        // so the release must leave that point alone.
        mouse->OnClick(At(c.x, c.y));
        // A click that counts but hits nothing clears the selection; one too far from the press
        // leaves the object selected.
        EXPECT_EQ(View()->State().SelectedId(), c.counts ? -1 : markedId);
        EXPECT_EQ(viewHost.Called("ResetLeftPanelLayout"), c.counts);
        EXPECT_EQ(reported.size(), c.counts ? 1u : 0u);
        // A double click there: the selection callback is told first.
        View()->State().Select(marked);
        reported.clear();
        // No new press comes before this, so the double click is measured against the same point
        // (100, 100).
        mouse->OnDblClick(At(c.x, c.y));
        EXPECT_EQ(reported.size(), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_EQ(reported[0], std::make_pair(-1, -1));
        }
        // The status line is cleared by every click.
        ASSERT_FALSE(viewHost.hints.empty());
        EXPECT_EQ(viewHost.hints.back(), -1);
    }
}

TEST_F(Mouse, TheSelectionObserversAreToldOnlyWhenThereAreAny)
{
    // The recorder has not been registered in this test, so this removes an observer the state
    // does not know.
    View()->State().RemoveObserver(&recorder);
    auto* marked = new TObject3D();
    View()->AddObject(marked);
    View()->State().Select(marked);
    // SelectElementAt returns false when it finds nothing, and it drops the current selection as
    // well. SelectObjectAt further down also returns false but keeps the selection.
    EXPECT_FALSE(SelectElementAt(*View(), 100, 100));
    EXPECT_EQ(View()->State().SelectedId(), -1);
    mouse->OnMouseDown(At(100, 100, MouseButton::Left));
    mouse->OnDblClick(At(100, 100));
    mouse->OnClick(At(100, 100));
    // Nothing under the mouse: the double click's selection stays as it was.
    View()->State().Select(marked);
    EXPECT_FALSE(SelectObjectAt(*View(), 100, 100));
    EXPECT_EQ(View()->State().SelectedObject(), marked);
    Callback();
    SelectElementAt(*View(), 100, 100);
    // The object was still selected when the recorder was added, and clearing it gives a single
    // report with -1 for both id and face.
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{-1, -1}}));
}

TEST_F(Mouse, DraggingTheSelectedElementMovesItUnderTheMouse)
{
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 1000, 1000);
    // The element gets its Object3D from this rebuild, and the drag needs something to move.
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(e->Object3D, nullptr);
    LookDown();
    // The left button went down on the selected element (which only a
    // colour pick can tell): the drag is armed.
    doc->Services().SetSelected(e);
    State().leftButtonDown = 1;
    State().dragArmed = 1;
    // Must differ from the pixel used below, because a move to the remembered point is ignored.
    State().lastPoint = {0, 0};
    int x = 0, y = 0;
    ASSERT_TRUE(PixelOf(Scene(2500, 1800), x, y));
    const Kamera before = Camera();
    mouse->OnMouseMove(At(x, y));
    // The mouse position is a whole pixel, so the element can only land near the target; 10 is the
    // slack allowed.
    EXPECT_NEAR(WallX(e->X), 2500.0, 10.0);
    EXPECT_NEAR(WallY(e->Y), 1800.0, 10.0);
    EXPECT_EQ(State().lastPoint.x, x);
    EXPECT_EQ(Camera().eye, before.eye);  // the camera stays
    EXPECT_EQ(Camera().direction, before.direction);
    // The same point again moves nothing; without a selection it is a plain frame.
    const float ex = e->X;
    // Shifts the element by 300 without the mouse. If the repeated point were handled as a drag,
    // the element would jump back under the cursor. The exact comparison below also needs ex to be
    // a whole number, since the cast drops a fraction.
    TPlacementTestAccess::MoveElementTo(*doc, e, static_cast<int>(ex) + 300, static_cast<int>(e->Y));
    mouse->OnMouseMove(At(x, y));
    EXPECT_EQ(e->X, ex + 300.0f);
    View()->State().ClearSelection();
    // A new pixel with the drag still armed: the missing selection alone must keep the element
    // where it is.
    mouse->OnMouseMove(At(x + 20, y));
    EXPECT_EQ(e->X, ex + 300.0f);
    mouse->OnMouseUp(At(x + 20, y, MouseButton::Left));
    EXPECT_EQ(State().dragArmed, 0);
}

TEST_F(Mouse, TheUsersShadowAndMirrorSettingsComeBackAfterADrag)
{
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 1000, 1000);
    doc->SceneFollower().RebuildScene();
    LookDown();
    struct Case {
        bool shadows, mirror;
    };
    // The order makes each target differ from the one before: (2500, 1700), (1500, 1700), (1500,
    // 1200), (2500, 1200). No first move is then skipped as a repeat of the last point.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
        View()->State().SetShadowsOn(c.shadows);
        View()->State().SetMirrorFloor(c.mirror);
        doc->Services().SetSelected(e);
        State().leftButtonDown = 1;
        State().dragArmed = 1;
        int x = 0, y = 0;
        ASSERT_TRUE(PixelOf(Scene(c.shadows ? 1500 : 2500, c.mirror ? 1200 : 1700), x, y));
        mouse->OnMouseMove(At(x, y));
        // Off while dragging ...
        EXPECT_FALSE(View()->State().ShadowsOn());
        EXPECT_FALSE(View()->State().MirrorFloor());
        // Both settings are already off at this second move. If the handler saved them again here,
        // the release would bring back off instead of the user's choice.
        mouse->OnMouseMove(At(x + 5, y));
        // ... and as the user had them after the release.
        mouse->OnMouseUp(At(x + 5, y, MouseButton::Left));
        EXPECT_EQ(View()->State().ShadowsOn(), c.shadows);
        EXPECT_EQ(View()->State().MirrorFloor(), c.mirror);
    }
    // A plain click leaves them alone too.
    View()->State().SetShadowsOn(false);
    mouse->OnMouseDown(At(10, 10, MouseButton::Left));
    mouse->OnMouseUp(At(10, 10, MouseButton::Left));
    EXPECT_FALSE(View()->State().ShadowsOn());
}

TEST_F(Mouse, TheReleaseDropsTheTemporaryElementAndTidiesTheDesignersCupboards)
{
    doc->Services().CreateTemporaryElement(Catalogue("basin", 400, 400, 800));
    // The right button's release is enough to drop the temporary element.
    mouse->OnMouseUp(At(0, 0, MouseButton::Right));
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
    InDesigner();
    Part(0, 600, 560, 800, 4790, 1000, 0);
    // Same size as the part before and just one unit away from it. The left release leaves one of
    // the two.
    Part(0, 600, 560, 800, 4790, 1001, 0);
    mouse->OnMouseUp(At(0, 0, MouseButton::Left));
    EXPECT_EQ(designer->parts.Count(), 1);
}

TEST_F(Mouse, EnterAndLeaveTellTheMainWindow)
{
    mouse->OnMouseEnter();
    EXPECT_TRUE(viewHost.mouseOverView);
    // Checked after the enter, so the flag really has to change back.
    mouse->OnMouseLeave();
    EXPECT_FALSE(viewHost.mouseOverView);
}
