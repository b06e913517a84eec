// The project's modified flag: every way the room can change marks it, and
// what only looks at the room (the camera, a selection, a rebuild, the
// element that follows a catalogue drag before its drop) leaves it clear.
// Each case starts from a clear flag on the same furnished, tiled room; on
// EGL with recording main windows, the mouse through the view's own handlers.
#include "tests/app/elements_fixture.h"
#include "tests/app/tiles_fixture.h"

#include "catalogue/ElementEx.h"
#include "document/ColorScheme.h"
#include "model3d/TileInserts.h"
#include "viewinput/ViewMouse.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

#include <functional>
#include <memory>

using namespace tilesapp;
using tessavo::app::ElementsCommands;
using tessavo::viewinput::MouseButton;
using tessavo::viewinput::MouseEvent;
using doctest::P;

namespace {

// All the tests here share the room that SetUp builds, and doc, the view and the tile helpers come
// from the base fixture. This class adds the element commands and a mouse handler, both built on
// the same doc, so a change made through either shows up in the one modified flag.
class ModifiedFlag : public TilesCommandsGL {
protected:
    // The order matters: doc must exist before the commands and the mouse are built from it, and
    // the room before the cabinet is placed in it. The closing rebuild and render give the cases a
    // drawn scene to search for pixels. Placing the cabinet is itself a change, so each test
    // clears the flag before it checks anything.
    void SetUp() override {
        TilesCommandsGL::SetUp();
        elements = std::make_unique<ElementsCommands>(*doc, elementsWindow, elementsWindow.lists, elementsWindow.elementList);
        mouse = std::make_unique<tessavo::viewinput::TViewMouse>(*doc);
        Room();
        box = Catalogue("box", doctest::SlabModel("SZAFKA", {"FRONT", "BODY"}, 600, 400, 800));
        cabinet = Place(box, 2000.0, 1500.0);
        doc->SceneFollower().RebuildScene();
        View()->Render(true, false);
    }
    // Goes back through SetUp in reverse: the mouse and the commands were built from *doc, so they
    // go before the base fixture takes its own state down.
    void TearDown() override {
        mouse.reset();
        elements.reset();
        elementsWindow.elementList.reset();
        TilesCommandsGL::TearDown();
    }

    // Selects in two places, the document's services and the view's state, because the cases go
    // through both the commands and the mouse. The ASSERT returns from this helper only, so the
    // calling case carries on after a failure.
    void SelectCabinet() {
        // Rebuilt first so that Object3D is the cabinet's object in the current scene; a pointer
        // kept from before an earlier case's changes could be out of date.
        doc->SceneFollower().RebuildScene();
        ASSERT_NE(cabinet->Object3D, nullptr);
        doc->Services().SetSelected(cabinet);
        View()->State().Select(cabinet->Object3D, -1);
    }
    // A press at `from`, moves in steps to `to` and a release there, as the
    // view panel hands the mouse on.
    void MouseDrag(QPoint from, QPoint to) {
        // The frame and the id image are refreshed before the press, so the mouse meets the scene
        // as the preceding case left it.
        View()->Render(true, false);
        View()->CaptureIdImage();
        mouse->OnMouseDown(MouseEvent{from.x(), from.y(), MouseButton::Left});
        for (int i = 1; i <= 8; ++i) {
            // Multiplying before dividing keeps the steps even and the last one exact: for a drag
            // of (40, 12), step 1 is (5, 2) after rounding 1.5, and step 8 is (40, 12), the
            // release point.
            const QPoint p = from + (to - from) * i / 8;
            // Moves carry no button, so the handler has to remember the drag from the press.
            mouse->OnMouseMove(MouseEvent{p.x(), p.y(), MouseButton::None});
        }
        mouse->OnMouseUp(MouseEvent{to.x(), to.y(), MouseButton::Left});
    }
    // A pixel of the floor away from the cabinet.
    QPoint FloorPoint() {
        const std::vector<QPoint> floor = PixelsOf(doc->SceneFollower().Scene().Floor(), "PODLOGA0");
        // EXPECT and a fallback to (0, 0), because gtest's ASSERT macros can't be used in a
        // function that returns a value.
        EXPECT_FALSE(floor.empty());
        return floor.empty() ? QPoint() : floor[floor.size() / 5];
    }

    // Declared before elements, which is built from this window and its lists, so the window is
    // also destroyed after it.
    elementstest::RecordingElementsWindow elementsWindow;
    std::unique_ptr<ElementsCommands> elements;
    std::unique_ptr<tessavo::viewinput::TViewMouse> mouse;
    doctest::TestElement* box = nullptr;
    TElementEx* cabinet = nullptr;
};

// The cases run in order on one room and build on each other, so moving or removing one can break
// those after it.
TEST_F(ModifiedFlag, EveryChangeOfTheRoomMarksTheProjectAndNothingElseDoes) {
    ColorScheme scheme;
    scheme.name = "Sea";
    scheme.bottomBandHeight = 900;
    scheme.decorBandHeight = 80;
    // These carry results between cases: one lambda fills a pointer by reference and a later one
    // deletes what it points to.
    TWallSegment* drawn = nullptr;
    TTileObject3DLayer* insert = nullptr;
    TElementEx* added = nullptr;

    struct Case {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    const Case cases[] = {
        // ---- only looking ----
        {"a rebuild and a frame", [&] { doc->SceneFollower().RebuildScene(); View()->Render(true, false); }, false},
        {"the cabinet selected", [&] { SelectCabinet(); }, false},
        {"a catalogue element dragged over the room, not dropped",
         [&] {
             doc->Services().CreateTemporaryElement(box);
             const QPoint p = FloorPoint();
             // The same call as for the cabinet below, but on the temporary element, which must
             // leave the flag clear.
             doc->Services().Placement().MoveElementToScreenPoint(doc->Services().DraggedElement(), p.x(), p.y(), false);
             doc->Services().DeleteTemporaryElement();
         },
         false},
        {"a tile dragged over a wall", [&] { Drag(Tile("Blue")); (void)tiles->TileDragOver(160, 60, false); }, false},
        {"a tile dropped on the cabinet",
         [&] {
             const std::vector<QPoint> front = PixelsOf(cabinet->Object3D, "BODY");
             ASSERT_FALSE(front.empty());
             tiles->SetSingleTileMode(false);
             Drag(Tile("White"));
             tiles->TileDragDrop(front[front.size() / 2].x(), front[front.size() / 2].y(), false);
         },
         false},

        // ---- elements ----
        {"the cabinet dragged with the mouse",
         [&] {
             SelectCabinet();
             const std::vector<QPoint> front = PixelsOf(cabinet->Object3D, "BODY");
             ASSERT_FALSE(front.empty());
             // The position is copied before the drag, so the check afterwards proves that the
             // mouse moved the cabinet and the flag wasn't set by something else.
             const float x = cabinet->X, y = cabinet->Y;
             const QPoint from = front[front.size() / 2];
             MouseDrag(from, from + QPoint(40, 12));
             EXPECT_TRUE(cabinet->X != x || cabinet->Y != y) << "the cabinet moved";
         },
         true},
        {"the cabinet put at a view point",
         [&] {
             const QPoint p = FloorPoint();
             doc->Services().Placement().MoveElementToScreenPoint(cabinet, p.x(), p.y(), false);
         },
         true},
        {"the cabinet raised", [&] { SelectCabinet(); elements->SelectedUpExecute(); }, true},
        {"the cabinet lowered", [&] { SelectCabinet(); elements->SelectedDownExecute(); }, true},
        {"the cabinet turned", [&] { SelectCabinet(); elements->RotateSelectedElement(15.0f); }, true},
        {"an element added", [&] { added = Place(box, 500.0, 2500.0); }, true},
        {"an element deleted", [&] { EXPECT_TRUE(doc->Edits().DeleteElement(added)); }, true},

        // ---- tiles, paints and bands ----
        {"a tile laid on a wall zone",
         [&] {
             const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
             ASSERT_TRUE(p);
             tiles->SetSingleTileMode(false);
             Drag(Tile("White"));
             tiles->TileDragDrop(p->x(), p->y(), false);
         },
         true},
        {"a single tile inserted into the zone",
         [&] {
             const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
             ASSERT_TRUE(p);
             tiles->SetSingleTileMode(true);
             Drag(Tile("Decor"));
             tiles->TileDragDrop(p->x(), p->y(), false);
             tiles->SetSingleTileMode(false);
             // With exactly one insert, LayerAt(0) can only be the tile just dropped.
             ASSERT_EQ(Inserts()->Count(), 1);
             insert = Inserts()->LayerAt(0);
         },
         true},
        {"the inserted tile deleted",
         [&] {
             ASSERT_NE(insert, nullptr);
             const auto& layers = Mesh(0)->Layers;
             const auto at = std::find(layers.begin(), layers.end(), insert);
             ASSERT_NE(at, layers.end());
             // Select takes a position in the mesh's layer list, so the insert's pointer is turned
             // into an index: the third layer gives 2.
             Select(Mesh(0), static_cast<int>(at - layers.begin()));
             EXPECT_TRUE(tiles->SelectedTile3DLayerDelete1Execute());
         },
         true},
        {"a tile laid on the floor", [&] { LayOnFloor(0, Tile("Sand"), 45.0f); }, true},
        {"a paint on a wall zone",
         [&] { doc->SetWallZoneTexture(Wall(1), "SCIANA_KOLOR", nullptr, nullptr); },
         true},
        {"a material on an element's layer",
         [&] { doc->SetElementLayerTexture(cabinet, "FRONT", nullptr); },
         true},
        {"band heights of one wall",
         [&] {
             float bottom = 1000.0f, decor = 150.0f;
             // The values must differ from the wall's present ones, since setting equal ones
             // leaves the flag clear, as the next test checks.
             doc->Edits().SetWallBands(Wall(2), &bottom, &decor, 0, 0, 0);
         },
         true},
        {"band angles of every wall", [&] { doc->Edits().SetBandsOnAllWalls(1000, 150, 0.0f, 45.0f, 0.0f); }, true},
        {"grout and angles of every wall",
         [&] {
             doc->Edits().ApplyTilePropertiesToAllWalls(1100, 100, 90.0f, 0.0f, 0.0f, 4.0f, 2.0f, 2.0f, 0x202020, 0xFFFFFF,
                                                0xFFFFFF);
         },
         true},
        {"a colour scheme", [&] { doc->Edits().ApplyColorScheme(&scheme); }, true},

        // The camera last but for the walls: the cases above find their pixels.
        {"the camera turned with the mouse off the cabinet",
         [&] {
             SelectCabinet();
             // The cabinet is selected, yet the press lands on the floor, so the drag turns the
             // camera and must not count as a change.
             const QPoint from = FloorPoint();
             MouseDrag(from, from + QPoint(30, 10));
         },
         false},

        // ---- walls ----
        {"a wall drawn across the room",
         [&] {
             drawn = doc->Edits().AddWall(P(2500, 0), P(2500, 3000), true, 100.0, 2600.0, 1, false);
             ASSERT_NE(drawn, nullptr);
             doc->SceneFollower().RebuildScene();
         },
         true},
        {"the drawn wall deleted",
         [&] {
             ASSERT_NE(drawn, nullptr);
             doc->Edits().DeleteWall(drawn);
         },
         true},
        {"another room's walls",
         [&] {
             auto other = std::make_unique<TWalls>();
             other->AddSegment(P(0, 0), P(3000, 0), 0, 150.0, 2600.0, 0);
             // release() gives up the test's ownership, so the walls must not be used or deleted
             // here afterwards. This list has a single segment while earlier cases use Wall(2), so
             // the case comes last.
             doc->Edits().GetWalls(other.release());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before every case, so a mark left by one can't make the next pass or fail.
        doc->Edits().ClearModified();
        c.run();
        EXPECT_EQ(doc->Edits().Modified(), c.changes) << c.what;
    }
    // The scheme lives on this function's stack, so the project must drop its pointer before the
    // function returns.
    TObjectsManagerTestAccess::Project(*doc).SetCurrentColorScheme(nullptr);  // the scheme is this test's
}

TEST_F(ModifiedFlag, APlaceTheChecksRefuseIsNoChange) {
    // Nothing to drop: the drag never had an element.
    host.dragObject = true;
    // An object is being dragged but isn't accepted, so AddElement must return null and leave the
    // flag alone.
    host.dragAccepted = false;
    doc->Edits().ClearModified();
    EXPECT_EQ(doc->Edits().AddElement(box, true, true), nullptr);
    EXPECT_FALSE(doc->Edits().Modified());
    // Setting what is there already changes nothing.
    float bottom = Wall(0)->LowerBandHeight, decor = Wall(0)->DecorBandHeight;
    // The wall's own heights and angles are handed back to it. The casts drop any fraction, so
    // this is a true no-op only while the stored angles are whole degrees.
    doc->Edits().SetWallBands(Wall(0), &bottom, &decor, static_cast<int>(Wall(0)->BandTileAngles[0]),
                      static_cast<int>(Wall(0)->BandTileAngles[1]), static_cast<int>(Wall(0)->BandTileAngles[2]));
    doc->Edits().SetDefaultBandHeights(doc->Edits().Model().DefaultBottomBandHeight(), doc->Edits().Model().DefaultDecorBandHeight());
    EXPECT_FALSE(doc->Edits().Modified());
}

}  // namespace
