// The main window's tool switching, tool bridges, key table and close query
// on a document with a renderer that has no GL context (the cameras and the
// picking matrices are there), with a recording main window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/EditorTools.h"
#include "document/PlacementView.h"
#include "tests/app/recording_window_commands.h"
#include "tests/document/placement_fixture.h"
#include "tools/DrawWalls.h"
#include "tools/PartitionWalls.h"
#include "tools/ToolParameters.h"
#include "tools/ZoomWindow.h"
#include "view3d/CameraAnimation.h"
#include "tests/document/document_access.h"

using tessavo::app::EditorTools;
using tessavo::app::MouseButton;
using tessavo::app::MouseEvent;
using tessavo::app::ViewKeyInput;

namespace {

// Plays both window roles that EditorTools is constructed with. Its overrides write to the same
// call list as the recorded window commands, so a test can compare the order of button, hint and
// dialog calls across the two interfaces.
class RecordingWindow : public RecordingWindowCommands<tessavo::app::TEditorWindowCommands>,
                        public tessavo::app::TEditorToolsWindow {
public:
    // The answer TextFieldHasFocus gives. False by default, so keys reach the key table unless a
    // test says a field has the focus.
    bool textFieldFocused = false;

    void SetToolButtonActive(int tool, bool active) override
    {
        calls.push_back("button " + std::to_string(tool) + (active ? " on" : " off"));
    }
    void ShowToolDialog(int tool) override { calls.push_back("show dialog " + std::to_string(tool)); }
    void HideToolDialog(int tool) override { calls.push_back("hide dialog " + std::to_string(tool)); }
    void DivideDialogSelectionChanged() override { calls.push_back("divide buttons"); }
    // A query, so it is not recorded: the expected call lists hold actions only.
    bool TextFieldHasFocus() const override { return textFieldFocused; }
};

// The view's own mouse handlers (tool 0), counted.
class RecordingViewMouse : public tessavo::tools::EditorTool {
public:
    // One counter for each kind of event, so a test can tell whether the view or a tool got the
    // mouse: downs stays where it was while a tool takes the presses.
    int downs = 0, moves = 0, ups = 0;
    void OnMouseDown(const tessavo::viewinput::MouseEvent&) override { ++downs; }
    void OnMouseMove(const tessavo::viewinput::MouseEvent&) override { ++moves; }
    void OnMouseUp(const tessavo::viewinput::MouseEvent&) override { ++ups; }
};

// A designer that counts the cupboards it flips.
class FlippingDesigner : public placementtest::RecordingDesigner {
public:
    // In the order of the flips. The pointers are only compared, not owned.
    std::vector<TElementEx*> flipped;
    void Flip(TObjectsManager&, TElementEx* element, bool asNeighbour) override
    {
        // A flip made because a neighbour was flipped is left out, so the list shows just the
        // cupboards the flip was asked for.
        if (!asNeighbour)
            flipped.push_back(element);
    }
};

// Builds a key press from a virtual-key number, such as 27 for Esc or 46 for Delete. Ctrl is the
// only modifier it sets.
ViewKeyInput Key(int virtualKey, bool ctrl = false)
{
    ViewKeyInput k;
    k.virtualKey = virtualKey;
    k.modifiers.ctrl = ctrl;
    return k;
}

// Rounds to the nearest whole pixel, as a plain cast would cut 299.9 down to 299 and put the
// pointer one pixel off. A move leaves the button at None.
MouseEvent Mouse(double x, double y, MouseButton button = MouseButton::None)
{
    MouseEvent m;
    m.x = static_cast<int>(std::lround(x));
    m.y = static_cast<int>(std::lround(y));
    m.button = button;
    return m;
}

class EditorToolsTest : public placementtest::PlacementUnit {
protected:
    void SetUp() override
    {
        // The base makes the document first, since the tools are built on it. The view's handlers
        // are given before tool 0 is chosen, because that tool stands for them, and the last Take
        // drops what the set-up recorded so each test starts with an empty list.
        PlacementUnit::SetUp();
        tools = std::make_unique<EditorTools>(*doc, window, window);
        tools->SetViewHandlers(&viewMouse);
        tools->SetEditorTool(0);
        window.Take();
    }
    void TearDown() override
    {
        // The tools refer to the document, so they go before the base takes it down.
        tools.reset();
        PlacementUnit::TearDown();
    }
    // The view's pixel over a scene point, in logical pixels as the panel gives them.
    std::pair<double, double> Pixel(const Punkt& p)
    {
        // The frame is read at each call, so the camera must already be in place, as after
        // LookDown, with the point in view.
        const placement::TViewFrame frame = placement::FrameOf(*View());
        double x = 0, y = 0, z = 0;
        placement::Project(p, frame.modelview, frame, x, y, z);
        // Projection counts framebuffer pixels upwards from the bottom, the mouse logical pixels
        // downwards from the top. With a framebuffer 600 high at ratio 2, y = 150 becomes (600 -
        // 150) / 2 = 225.
        return {x / frame.pixelRatio, (frame.viewport[3] - y) / frame.pixelRatio};
    }
    // Moves to the pixel before pressing, as a real mouse does, so the tool knows the pointer's
    // place when the button goes down.
    void Click(const Punkt& p)
    {
        const auto [x, y] = Pixel(p);
        tools->OnMouseMove(Mouse(x, y));
        tools->OnMouseDown(Mouse(x, y, MouseButton::Left));
        tools->OnMouseUp(Mouse(x, y, MouseButton::Left));
    }

    RecordingWindow window;
    RecordingViewMouse viewMouse;
    // Declared after the window and the mouse handlers it refers to, so it would be destroyed
    // before them in any case.
    std::unique_ptr<EditorTools> tools;
};

}  // namespace

TEST_F(EditorToolsTest, SwitchingToolsShowsAndHidesTheirParts)
{
    tools->onDrawWallToolClick();
    EXPECT_EQ(tools->EditorTool, 2);
    EXPECT_EQ(tools->BoundTool(), &tools->DrawWalls());
    // Every switch first puts both tool buttons off and sends hint -1; only then does the new tool
    // turn on its button, hint and dialog.
    EXPECT_EQ(window.Take(), (Calls{"button 2 off", "button 3 off", "hint -1", "button 2 on", "hint 254",
                                    "show dialog 2"}));
    // The divide button ends the wall drawing (its dialog hides) before the
    // divide dialog opens.
    tools->DrawWalls().Drawing = true;
    // Drawing was set by hand above, so that seeing it false afterwards proves the old tool was
    // reset by the switch.
    tools->onDivideToolClick();
    EXPECT_FALSE(tools->DrawWalls().Drawing);
    EXPECT_EQ(window.Take(), (Calls{"button 2 off", "button 3 off", "hint -1", "hide dialog 2",
                                    "button 3 on", "hint 255", "show dialog 3"}));
    EXPECT_EQ(tools->BoundTool(), &tools->PartitionWalls());

    // Any value but -1 would do: it only has to differ from the reset state checked below.
    tools->PartitionWalls().SelectedDivision = 7;
    tools->onZoomAreaToolClick();
    EXPECT_EQ(tools->PartitionWalls().SelectedDivision, -1);  // the tool was reset
    // The zoom tool has neither button nor dialog, so after the divide dialog hides just its hint
    // follows.
    EXPECT_EQ(window.Take(), (Calls{"button 2 off", "button 3 off", "hint -1", "hide dialog 3", "hint 260"}));
    EXPECT_EQ(tools->BoundTool(), &tools->ZoomWindow());

    tools->EndEditorTool();
    EXPECT_EQ(tools->EditorTool, 0);
    EXPECT_EQ(tools->BoundTool(), &viewMouse);
    EXPECT_EQ(window.Take(), (Calls{"button 2 off", "button 3 off", "hint -1"}));
    // A number that is no tool changes the number alone.
    tools->SetEditorTool(9);
    EXPECT_EQ(tools->EditorTool, 9);
    EXPECT_EQ(tools->BoundTool(), &viewMouse);
    EXPECT_TRUE(window.Take().empty());
}

TEST_F(EditorToolsTest, BridgesSpeakToTheCurrentTool)
{
    // These bridges take the tool's number and do not need it to be current: tool 0 stays current
    // here. Tools 0 and 1 have no parameters, so reading gives an empty text and writing is
    // ignored, which the wall height still at 2600 shows.
    EXPECT_EQ(tools->GetActiveToolParameter(0, "WYSOKOSC"), "");
    EXPECT_EQ(tools->GetActiveToolParameter(1, "WYSOKOSC"), "");
    tools->SetActiveToolParameter(1, "WYSOKOSC", "3000");
    EXPECT_EQ(tools->DrawWalls().Height, 2600.0f);
    tools->SetActiveToolParameter(2, "WYSOKOSC", "3000");
    EXPECT_EQ(tools->GetActiveToolParameter(2, "WYSOKOSC"), "3000");
    EXPECT_EQ(tools->GetActiveToolParameter(3, "CODZIELIMY"), "PODLOGI");
    tools->SetActiveToolParameter(3, "CODZIELIMY", "SCIANY");
    EXPECT_EQ(tools->GetActiveToolParameter(3, "CODZIELIMY"), "SCIANY");
    // For a tool that has parameters an unknown name is an error, not ignored as it is for tool 1.
    EXPECT_THROW(tools->SetActiveToolParameter(2, "HEIGHT", "1"), tessavo::tools::ToolParameterError);

    // Unlike the parameters, the overlay is that of the current tool, and tool 0 has none.
    EXPECT_EQ(tools->GetActiveToolOverlay(), nullptr);
    tools->SetEditorTool(2);
    EXPECT_EQ(tools->GetActiveToolOverlay(), tools->DrawWalls().GetTempObjects());
    tools->SetEditorTool(3);
    EXPECT_EQ(tools->GetActiveToolOverlay(), tools->PartitionWalls().GetTempObjects());
    // Drops the calls made by the tool switches, so the next comparison sees the dialog refresh
    // alone.
    window.Take();
    tools->RefreshDivideWallsDialog();
    EXPECT_EQ(window.Take(), Calls{"divide buttons"});
    tools->EndEditorTool();
    window.Take();
    // With the divide tool no longer current the same request must do nothing.
    tools->RefreshDivideWallsDialog();
    EXPECT_TRUE(window.Take().empty());
}

TEST_F(EditorToolsTest, TheMouseReachesTheCurrentTool)
{
    BuildRoom();
    LookDown();
    tools->OnMouseDown(Mouse(10, 10, MouseButton::Left));
    tools->OnMouseMove(Mouse(20, 10));
    tools->OnMouseUp(Mouse(20, 10, MouseButton::Left));
    EXPECT_EQ(viewMouse.downs + viewMouse.moves + viewMouse.ups, 3);

    // Tool 2 draws a wall with the panel's mouse.
    tools->onDrawWallToolClick();
    // The first click sets the wall's start and the second its end. The room has four segments, so
    // the new one is the fifth and the last in the list.
    Click(Scene(1000, 1000));
    Click(Scene(1000, 2000));
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 5);
    const TWallSegment* wall = doc->Edits().Model().Walls()->Segments.back();
    // The click falls on a whole pixel, so the wall's end may lie a little off the scene point; 10
    // allows for that.
    EXPECT_NEAR(wall->StartPoint.y, 1000.0, 10.0);
    EXPECT_NEAR(wall->EndPoint.y, 2000.0, 10.0);
    // Still the one press made under tool 0: the wall tool took both clicks and the view saw
    // neither.
    EXPECT_EQ(viewMouse.downs, 1);

    // Tool 1: a drag marks the rectangle, the release ends the tool.
    tools->onZoomAreaToolClick();
    float corners[4];
    EXPECT_FALSE(tools->GetZoomWindowRect(corners));
    tools->OnMouseDown(Mouse(100, 100, MouseButton::Left));
    tools->OnMouseMove(Mouse(300, 250));
    ASSERT_TRUE(tools->GetZoomWindowRect(corners));
    EXPECT_EQ(corners[2], 300.0f);
    tools->OnMouseUp(Mouse(300, 250, MouseButton::Left));
    EXPECT_EQ(tools->EditorTool, 0);
    EXPECT_FALSE(tools->GetZoomWindowRect(corners));
    // The release starts a camera animation; it is brought to its end here so that none is left
    // running.
    tools->ZoomWindow().Animation().Finish();
}

// On a screen of twice the density the panel's pixels are logical and the
// framebuffer has twice as many: the wall tool puts its ends where the
// pointer is, and the zoom window frames the same part of the view as a
// rectangle of the same place on a screen of single density.
TEST_F(EditorToolsTest, TheToolsTakeLogicalPixelsAtAnyDensity)
{
    BuildRoom();
    std::vector<Kamera> zoomed;
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        surface.ratio = ratio;
        // Also undoes the zoom of the pass before, so both densities start from the same view.
        LookDown();
        // Counted anew in each pass, because the wall drawn in the first pass stays in the
        // document.
        const int walls = doc->Edits().Model().Walls()->SegmentCount();
        tools->onDrawWallToolClick();
        Click(Scene(1000, 1000));
        Click(Scene(1000, 2000));
        ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), walls + 1);
        const TWallSegment* wall = doc->Edits().Model().Walls()->Segments.back();
        // A logical pixel covers twice the distance at ratio 2, so rounding may miss by twice as
        // much: 10 is allowed at ratio 1 and 20 at ratio 2.
        EXPECT_NEAR(wall->StartPoint.x, 1000.0, 10.0 * ratio);
        EXPECT_NEAR(wall->StartPoint.y, 1000.0, 10.0 * ratio);
        EXPECT_NEAR(wall->EndPoint.y, 2000.0, 10.0 * ratio);
        tools->EndEditorTool();

        // The view's right half, 400 of 800 logical pixels at density 1.
        tools->onZoomAreaToolClick();
        // At ratio 2 the drag runs from (200, 0) to (400, 300), which is the same part of the
        // framebuffer as (400, 0) to (800, 600) at ratio 1.
        tools->OnMouseDown(Mouse(400 / ratio, 0, MouseButton::Left));
        tools->OnMouseMove(Mouse(800 / ratio, 600 / ratio));
        tools->OnMouseUp(Mouse(800 / ratio, 600 / ratio, MouseButton::Left));
        tools->ZoomWindow().Animation().Finish();
        zoomed.push_back(Camera());
    }
    ASSERT_EQ(zoomed.size(), 2u);
    // The same framed part must give the same camera, so eye and field of view may differ by no
    // more than calculation error.
    EXPECT_NEAR(zoomed[1].eye.x, zoomed[0].eye.x, 1e-6);
    EXPECT_NEAR(zoomed[1].eye.y, zoomed[0].eye.y, 1e-6);
    EXPECT_NEAR(zoomed[1].fieldOfView, zoomed[0].fieldOfView, 1e-6);
}

TEST_F(EditorToolsTest, KeyTable)
{
    struct Row {
        int key;
        bool ctrl;
        Calls calls;
    };
    // Each row gives the full list of calls in order. The repaint comes after the command except
    // for key 112, where the lights follow it.
    const Row rows[] = {
        {37, false, {"rotate 15", "repaint"}},
        {39, false, {"rotate -15", "repaint"}},
        {38, false, {"up", "repaint"}},
        {40, false, {"down", "repaint"}},
        {46, false, {"delete", "repaint"}},
        {46, true, {"delete", "repaint"}},  // the Delete row takes any modifiers
        {80, false, {"repaint"}},           // P alone
        {80, true, {"print", "repaint"}},
        {78, true, {"new project", "repaint"}},
        {112, false, {"repaint", "lights"}},
        {65, false, {"repaint"}},  // no row: the repaint only
    };
    for (const Row& row : rows) {
        // The key counts as handled even when no row matches it, as for 65.
        EXPECT_TRUE(tools->FormKeyDown(Key(row.key, row.ctrl)));
        EXPECT_EQ(window.Take(), row.calls) << row.key << (row.ctrl ? " with Ctrl" : "");
    }
    // An open popup is hidden after the deletion and before the repaint.
    window.popupVisible = true;
    tools->FormKeyDown(Key(46));
    EXPECT_EQ(window.Take(), (Calls{"delete", "hide popup form", "repaint"}));

    // Esc ends a tool, then clears the selection.
    tools->onDrawWallToolClick();
    window.Take();
    tools->FormKeyDown(Key(27));
    EXPECT_EQ(tools->EditorTool, 0);
    EXPECT_EQ(window.Take(), (Calls{"button 2 off", "button 3 off", "hint -1", "hide dialog 2", "repaint"}));
    auto* selected = new TObject3D();
    View()->AddObject(selected);
    View()->State().Select(selected);
    // This hint goes through the document's host, not through the recording window, so its list is
    // emptied to leave only what Esc adds.
    host.hints.clear();
    tools->FormKeyDown(Key(27));
    EXPECT_EQ(View()->State().SelectedId(), -1);
    EXPECT_EQ(host.hints, std::vector<int>{252});
}

TEST_F(EditorToolsTest, KeysOfATextFieldGoToTheField)
{
    window.textFieldFocused = true;
    // Arrows, Delete, Space and keypad digits all serve to edit text. False leaves the key to the
    // field, and not even a repaint may happen.
    for (int key : {37, 38, 39, 40, 46, 32, 96, 104, 105}) {
        EXPECT_FALSE(tools->FormKeyDown(Key(key))) << key;
        EXPECT_TRUE(window.Take().empty()) << key;
    }
    // Keys a field has no use for still work.
    EXPECT_TRUE(tools->FormKeyDown(Key(80, true)));
    EXPECT_EQ(window.Take(), (Calls{"print", "repaint"}));
    tools->onDivideToolClick();
    tools->FormKeyDown(Key(27));
    EXPECT_EQ(tools->EditorTool, 0);
}

TEST_F(EditorToolsTest, KeypadMovesTheCamera)
{
    struct Row {
        int key;
        bool personView;
        float walkA, walkB;  // the walk made first (0, 0: none)
        float turn;          // then the turn (0: none)
    };
    // Outside the person view 103 and 105 only turn the camera. In the person view they step
    // first: 103 walks 0.3 and then turns by -5, 105 walks -0.3 and then turns by 5.
    const Row rows[] = {
        {104, false, 0, -1, 0}, {98, false, 0, 1, 0},   {100, false, -1, 0, 0}, {102, false, 1, 0, 0},
        {103, false, 0, 0, -5}, {105, false, 0, 0, 5},  {103, true, 0.3f, 0, -5}, {105, true, -0.3f, 0, 5},
    };
    for (const Row& row : rows) {
        Kamera& camera = Camera();
        // Each row starts from a fresh camera, so that the moves do not add up.
        camera = Kamera();
        if (row.personView)
            camera.SetPersonViewPreset();
        // Copied after the preset and before the key, then moved by the same calls the key should
        // make. The walk comes before the turn because turning first would change the direction
        // walked, and equal steps let the results be compared exactly.
        Kamera expected = camera;
        if (row.walkA != 0 || row.walkB != 0)
            expected.Walk(row.walkA, row.walkB);
        if (row.turn != 0)
            expected.Rotate(row.turn, 0);
        tools->FormKeyDown(Key(row.key));
        EXPECT_EQ(camera.eye, expected.eye) << row.key << " person view " << row.personView;
        EXPECT_EQ(camera.direction, expected.direction) << row.key;
        EXPECT_EQ(window.Take(), Calls{"repaint"}) << row.key;
    }
}

TEST_F(EditorToolsTest, SpaceFlipsOnlyASelectedCupboardOfTheDesigner)
{
    // Outside the designer: no flip, whatever is selected.
    auto* other = new TObject3D();
    View()->AddObject(other);
    View()->State().Select(other);
    tools->FormKeyDown(Key(32));

    FlippingDesigner* designer = nullptr;
    // Must be set before EnsureCupboards, which makes the designer through it. The document owns
    // the designer, and the plain pointer is kept only to look at its list.
    TObjectsManager::SetCupboardsFactory([&](TObjectsManager&, TMyOpenGL&) {
        auto d = std::make_unique<FlippingDesigner>();
        designer = d.get();
        return std::unique_ptr<TDocumentCupboardHooks>(std::move(d));
    });
    doc->EnsureCupboards();
    View()->State().SetSceneMode(TSceneMode::CupboardDesigner);
    ASSERT_NE(designer, nullptr);
    TElement* kind = Catalogue("cupboard", 600, 560, 820, 0, 0);
    auto* cupboard = new TElementEx(kind);
    designer->parts.Add(cupboard);
    auto* mesh = new TObject3D();
    View()->AddObject(mesh);
    // The selection holds scene objects, not cupboards; this link is what leads from the selected
    // mesh to the cupboard to flip.
    cupboard->Object3D = mesh;

    // The object selected at the start is still selected, so it is cleared to test Space with no
    // selection at all.
    View()->State().ClearSelection();
    tools->FormKeyDown(Key(32));  // nothing selected
    View()->State().Select(other);
    tools->FormKeyDown(Key(32));  // a selection that is no cupboard
    EXPECT_TRUE(designer->flipped.empty());
    View()->State().Select(mesh);
    tools->FormKeyDown(Key(32));
    EXPECT_EQ(designer->flipped, std::vector<TElementEx*>{cupboard});
    cupboard->Object3D = nullptr;  // the scene owns the mesh
}

TEST_F(EditorToolsTest, CloseQueryAsksOnlyForChanges)
{
    doc->Edits().ClearModified();
    EXPECT_TRUE(tools->FormCloseQuery());
    EXPECT_TRUE(window.Take().empty());
    // Marked once for all rows: no answer, not even the one that lets the window close, clears the
    // mark, so each row asks again.
    TObjectsManagerTestAccess::MarkModified(*doc);
    struct Row {
        int answer;
        bool closes;
    };
    // Only answer 0 lets the window close; 1 and 3 keep it open.
    for (const Row row : {Row{0, true}, Row{1, false}, Row{3, false}}) {
        window.goodbyeAnswer = row.answer;
        EXPECT_EQ(tools->FormCloseQuery(), row.closes) << row.answer;
        // The thumbnails are stopped before the question is asked, even when the answer then keeps
        // the window open.
        EXPECT_EQ(window.Take(), (Calls{"stop thumbnails", "goodbye"}));
    }
}
