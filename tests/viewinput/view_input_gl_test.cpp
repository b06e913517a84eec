// The view's mouse on real frames (EGL): a click selects what is under it,
// a press on the selected element drags it, a right press shows its popup
// unless it is set into a wall, and the element being dragged in from the
// catalogue is drawn where it will go.
#include "tests/document/document_fixture.h"

#include <cmath>
#include <memory>

#include "catalogue/ElementList.h"
#include "document/PlacementView.h"
#include "model3d/Object3D.h"
#include "tests/viewinput/recording_view_host.h"
#include "viewinput/DraggedElementOverlay.h"
#include "viewinput/ViewMouse.h"
#include "viewinput/WalkCamera.h"

using namespace doctest;
using namespace tessavo::viewinput;

namespace {

// Records what the view state tells its observers.
class SelectionRecorder : public TViewStateObserver {
public:
    // Keeps a reference, not a copy: the vector has to outlive the recorder.
    explicit SelectionRecorder(std::vector<std::pair<int, int>>& calls) : calls(calls) {}
    void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    std::vector<std::pair<int, int>>& calls;
};

// Gives each test a furnished room with one cabinet, seen from above, and a mouse handler working
// on the document. Tests name points in wall millimetres, turn them into pixels with Scene and
// PixelOf, and send those to the mouse. The results are read from the view state, the recording
// host and the reported selections.
class InputGL : public DocumentGL {
protected:
    InputGL() : DocumentGL(320, 240) {}

    void SetUp() override
    {
        DocumentGL::SetUp();
        View()->SetHost(&viewHost);
        View()->State().AddObserver(&recorder);
        mouse = std::make_unique<TViewMouse>(*doc);
        BuildRoom(true);
        cabinet = Place(Catalogue("cabinet", SlabModel("SZAFKA", {"KORPUS", "BLAT"}, 800, 500, 850)), 2000, 1500);
        cabinet->BuildFootprintRegion();
        // The cabinet's mesh has to be in the scene before the frame and the ID image are made, or
        // a click could not find it.
        doc->SceneFollower().RebuildScene();
        View()->GetParameters()->camera.LookAt(Punkt(-2.0, -2.5, 3.5), Punkt(-2.0, 1.5, 0.0), 45.0);
        View()->Render(true, false);
        // Comes last, once the scene and the camera are settled, so that the IDs belong to the
        // frame the clicks are aimed at.
        View()->CaptureIdImage();
    }
    void TearDown() override
    {
        // The overlay is a local of the test that set it, so the view's pointer to it is dropped
        // before the view is torn down.
        View()->SetDraggedElementOverlay(nullptr);
        // The handler was built on the document, so it goes before the base fixture takes that
        // down.
        mouse.reset();
        DocumentGL::TearDown();
    }
    // Wall millimetres to scene metres, with X mirrored: (2000, 1500, 850) becomes (-2.0, 1.5,
    // 0.85).
    static Punkt Scene(double wallX, double wallY, double wallZ = 0.0)
    {
        return Punkt(-wallX / 1000.0, wallY / 1000.0, wallZ / 1000.0);
    }
    // Projection counts Y from the bottom and the mouse from the top, so Y is flipped by the
    // viewport's height: in a view 240 high, 200 becomes 40. A point that does not project fails
    // the test here.
    std::pair<int, int> PixelOf(const Punkt& p)
    {
        const placement::TViewFrame f = doc->Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        EXPECT_TRUE(placement::Project(p, f.modelview, f, wx, wy, wz));
        return {static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(f.viewport[3] - wy))};
    }
    static MouseEvent At(std::pair<int, int> p, MouseButton b = MouseButton::None)
    {
        MouseEvent e;
        e.x = p.first;
        e.y = p.second;
        e.button = b;
        return e;
    }
    // Sends the whole sequence of a left click, since selecting may depend on the press and the
    // release as well. The closing click event carries no button.
    void Click(std::pair<int, int> p)
    {
        mouse->OnMouseDown(At(p, MouseButton::Left));
        mouse->OnMouseUp(At(p, MouseButton::Left));
        mouse->OnClick(At(p));
    }
    // Takes a plan X back to wall millimetres, to compare with the values given to Scene. With an
    // offset of 20 and a scale of 0.1, 125 gives 1050 + 150 = 1200.
    double WallX(float planX) const { return (planX - doc->Edits().Model().PlanOffsetX()) / doc->Edits().Model().PlanScale() + 150.0; }
    int Presented() const { return surface->presentCount(); }

    inputtest::RecordingViewHost viewHost;
    std::unique_ptr<TViewMouse> mouse;
    std::vector<std::pair<int, int>> reported;
    SelectionRecorder recorder{reported};
    TElementEx* cabinet = nullptr;
};

}  // namespace

TEST_F(InputGL, AClickSelectsWhatIsUnderIt)
{
    // The cabinet is 850 high, so this aims at its top.
    const auto onCabinet = PixelOf(Scene(2000, 1500, 850));
    Click(onCabinet);
    ASSERT_NE(cabinet->Object3D, nullptr);
    EXPECT_EQ(View()->State().SelectedId(), cabinet->Object3D->PickingBase);
    // A single click takes the object as a whole: face -1 means no layer.
    EXPECT_EQ(View()->State().SelectedFace(), -1);
    EXPECT_TRUE(viewHost.Called("EnableSelectionCommands"));
    EXPECT_TRUE(viewHost.Called("ClearCatalogueFocus"));
    EXPECT_EQ(doc->Services().GetSelectedElement(), cabinet);

    // The floor: nothing stays selected and the document deselects all.
    reported.clear();
    Click(PixelOf(Scene(3000, 800)));
    EXPECT_EQ(View()->State().SelectedId(), -1);
    ASSERT_FALSE(reported.empty());
    // Looks at the last notification alone, so the test does not fix how many come before it.
    EXPECT_EQ(reported.back(), std::make_pair(-1, -1));

    // The far wall: the surface panel opens for it.
    Click(PixelOf(Scene(2500, 3000, 1500)));
    EXPECT_NE(View()->State().SelectedId(), -1);
    EXPECT_EQ(viewHost.Count("SelectSurfaceForFinishing(" + std::to_string(View()->State().SelectedId()) + ",-1)"), 1);

    // A double click selects the layer under it too, and says so.
    reported.clear();
    const auto onTop = PixelOf(Scene(2000, 1500, 850));
    mouse->OnMouseDown(At(onTop, MouseButton::Left));
    mouse->OnMouseUp(At(onTop, MouseButton::Left));
    // A double click arrives here without a plain click before it, so the two notifications below
    // come from this sequence alone.
    mouse->OnDblClick(At(onTop));
    EXPECT_EQ(View()->State().SelectedId(), cabinet->Object3D->PickingBase);
    EXPECT_EQ(View()->State().SelectedFace(), 1);  // the top slab, BLAT
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], std::make_pair(-1, -1));
    // Layers count from 0 in the order given to SlabModel, so BLAT, the second name, is 1.
    EXPECT_EQ(reported[1], std::make_pair(cabinet->Object3D->PickingBase, 1));
    // Without an observer to tell, the double click keeps no selection.
    View()->State().RemoveObserver(&recorder);
    mouse->OnDblClick(At(onTop));
    EXPECT_EQ(View()->State().SelectedId(), -1);
    EXPECT_EQ(View()->State().SelectedFace(), -1);
}

TEST_F(InputGL, APressOnTheSelectedElementDragsIt)
{
    Click(PixelOf(Scene(2000, 1500, 850)));
    ASSERT_EQ(doc->Services().GetSelectedElement(), cabinet);
    // A copy, so that the comparison after the drag is with the old camera and not with the live
    // one.
    const Kamera before = View()->GetParameters()->camera;
    mouse->OnMouseDown(At(PixelOf(Scene(2000, 1500, 850)), MouseButton::Left));
    // The press decides what the moves after it do: armed, they carry the element; not armed, as
    // further down, they turn the camera.
    EXPECT_EQ(View()->GetParameters()->dragArmed, 1);
    const auto target = PixelOf(Scene(1200, 900));
    mouse->OnMouseMove(At(target));
    mouse->OnMouseUp(At(target, MouseButton::Left));
    // The mouse moves in whole pixels, so the cabinet can only land near the target; 40 mm is
    // allowed either way.
    EXPECT_NEAR(WallX(cabinet->X), 1200.0, 40.0);
    EXPECT_EQ(View()->GetParameters()->camera.eye, before.eye);
    // Pressed elsewhere, the same drag turns the camera and leaves the cabinet.
    const float x = cabinet->X;
    mouse->OnMouseDown(At(PixelOf(Scene(3000, 2500)), MouseButton::Left));
    EXPECT_EQ(View()->GetParameters()->dragArmed, 0);
    mouse->OnMouseMove(At(PixelOf(Scene(3100, 2300))));
    mouse->OnMouseUp(At(PixelOf(Scene(3100, 2300)), MouseButton::Left));
    // Exact equality is meant: a camera drag must not move the element even slightly.
    EXPECT_EQ(cabinet->X, x);
    EXPECT_NE(View()->GetParameters()->camera.direction, before.direction);
}

TEST_F(InputGL, ARightPressShowsThePopupOfTheSelectedElementUnlessInAWall)
{
    const auto onCabinet = PixelOf(Scene(2000, 1500, 850));
    // Not selected yet: the right press shows nothing (as the README says).
    mouse->OnMouseDown(At(onCabinet, MouseButton::Right));
    mouse->OnMouseUp(At(onCabinet, MouseButton::Right));
    EXPECT_EQ(viewHost.Count("ShowElementInfoPopup"), 0);
    // The left click makes the selection that the next right press needs.
    Click(onCabinet);
    mouse->OnMouseDown(At(onCabinet, MouseButton::Right));
    EXPECT_EQ(viewHost.Count("ShowElementInfoPopup"), 1);
    EXPECT_TRUE(viewHost.Called("SetSelectionCommandsEnabled(true)"));
    mouse->OnMouseUp(At(onCabinet, MouseButton::Right));

    // The door in wall 0, seen from inside the room.
    Kamera& k = View()->GetParameters()->camera;
    k.eye = Punkt(-1.0, 2.5, 1.2);
    k.direction = Normalized(Scene(1000, 0, 1000) - k.eye);
    // The up vector depends on the direction, so it is brought up to date after the direction
    // changes and before the frame is drawn.
    k.UpdateUpVector();
    View()->Render(true, false);
    const auto onDoor = PixelOf(Scene(1000, 0, 1000));
    Click(onDoor);
    ASSERT_EQ(doc->Services().GetSelectedElement(), door);
    mouse->OnMouseDown(At(onDoor, MouseButton::Right));
    // Still the 1 from the cabinet: the press on the door added no popup.
    EXPECT_EQ(viewHost.Count("ShowElementInfoPopup"), 1);
}

TEST_F(InputGL, MovingWithoutAButtonDrawsNoFrame)
{
    const int frames = Presented();
    mouse->OnMouseMove(At({100, 100}));
    EXPECT_EQ(Presented(), frames);
    mouse->OnMouseDown(At({100, 100}, MouseButton::Right));
    mouse->OnMouseMove(At({110, 100}));
    // The count covers the press and the move together, so one frame is all that both may present.
    EXPECT_EQ(Presented(), frames + 1);
}

TEST_F(InputGL, TheElementBeingDraggedInIsDrawnWhereItGoes)
{
    TDraggedElementOverlay overlay(*doc);
    View()->SetDraggedElementOverlay(&overlay);
    // A red box dragged from the catalogue over the floor near the window.
    auto model = SlabModel("SKRZYNIA", {"SKRZYNIA"}, 600, 600, 600);
    // With green and blue at zero the box shows as red, which is what redAt looks for.
    model->Layer(0)->Params.Color[1] = model->Layer(0)->Params.Color[2] = 0.0f;
    TElement* box = Catalogue("box", std::move(model));
    doc->Services().CreateTemporaryElement(box);
    const auto over = PixelOf(Scene(3000, 700));
    // An assertion, because the pixel checks below mean nothing if the box was not placed under
    // the pointer.
    ASSERT_TRUE(doc->Services().Placement().MoveElementToScreenPoint(doc->Services().DraggedElement(), over.first, over.second, false, true));

    auto redAt = [&](std::pair<int, int> p) {
        // Turns the mouse's top-down Y back to the bottom-up rows of the picture; 240 is the
        // height the fixture asked for.
        const auto c = gl->pixel(p.first, 240 - p.second);
        // The limits leave room for shading: a red dimmed by the light to 130 still counts.
        return c.r > 120 && c.g < 60 && c.b < 60;
    };
    // The middle of its front (its top carries the box's facing arrow).
    const auto front = PixelOf(Scene(3000, 400, 300));
    viewHost.catalogueDrag = false;
    View()->Render(true, false);
    EXPECT_FALSE(redAt(front)) << "not drawn without a catalogue drag";
    viewHost.catalogueDrag = true;
    View()->Render(true, false);
    EXPECT_TRUE(redAt(front));
    // A spot away from the box, to show that the red comes from the box and not from the whole
    // picture.
    EXPECT_FALSE(redAt(PixelOf(Scene(1500, 2000, 300))));
    // Dropped (or at the plan's origin): not drawn.
    doc->Services().DraggedElement()->X = doc->Services().DraggedElement()->Y = 0.0f;
    View()->Render(true, false);
    EXPECT_FALSE(redAt(front));
}

TEST_F(InputGL, TheWalkCameraAsksForAFrameOnEveryMouseLookUnlessTheLightingViewIsShown)
{
    TWalkCamera walk(*doc, {nullptr, nullptr});
    View()->SetWalkCameraDriver(&walk);
    View()->GetParameters()->walkCamera.StartAt(Scene(2000, 1500, 1600));
    const int frames = Presented();
    // Drops requests left from the set-up, so the 1 expected below belongs to the mouse look.
    host.repaintRequests = 0;
    walk.OnMouseLook(700, 380);
    EXPECT_EQ(host.repaintRequests, 1);
    EXPECT_EQ(Presented(), frames) << "the host draws the frame, not the document";
    View()->Render(true, false);
    EXPECT_EQ(viewHost.hints.back(), TWalkCamera::kWalkHint);
    doc->SceneFollower().Scene().SetLitViewShown(true);
    walk.OnMouseLook(690, 380);
    // Still 1: the second look, with the lighting view shown, asked for nothing.
    EXPECT_EQ(host.repaintRequests, 1);
    // The walk camera is a local, so the view must let go of it before the test returns.
    View()->SetWalkCameraDriver(nullptr);
}
