// Tiles, colours and elements dragged from their lists onto the 3D view
// through the X server, as a person drags them. Each lands where the view
// showed it under the pointer, and neither the moves over the view nor the
// drop draw a whole picture of the ids of their own there and then: they
// read the one the view panel drew for them ahead, in steps, of the kind
// the drag picks with (the surfaces for a tile or a colour, the scene for an
// element), in a perspective view and in the plan alike. Drawn at the drop,
// that picture held the window for seconds in a large room.
#include "tests/app/room_window_fixture.h"

#include "app/MainFormTiles.h"
#include "app/ViewPanel.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/ui/ImageListBox.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"

#include <string>

namespace {

using namespace programtest;

class DropsWindowTest : public RoomWindowTest {
protected:
    TMyOpenGL* View() { return window->GetRenderer(); }
    std::string ZonePicture(int segment, const char* zone) {
        for (const TObject3DLayer* layer : hands->Segment(segment)->Object3D->Layers)
            if (layer->GetName() == zone) return layer->GetTextureFileName();
        return {};
    }
};

TEST_F(DropsWindowTest, DropsOnTheViewReadThePictureThePanelDrewForThem) {
    ASSERT_TRUE(StartInRoom());
    const int segment = hands->RoomWalls()[1];
    hands->LookAtWall(hands->Line(segment));
    const auto points = hands->PointsOn(hands->Segment(segment)->Object3D, {"SCIANA_PLYTKI", "SCIANA_KOLOR"});
    ASSERT_TRUE(points[0] && points[1]);
    const unsigned drawn = View()->WholeIdImagesDrawn();
    Shot("drops_before");

    // A tile other than the zone's onto the tiled zone.
    const std::string laid = hands->BoundTile(segment, "SCIANA_PLYTKI");
    const int row = hands->RowOf([&](const TTile* t) { return t->name != laid && (t->type == 2 || t->type == 4); });
    ASSERT_GE(row, 0);
    const std::string tile = hands->TileAt(row)->name;
    ASSERT_TRUE(Drag(Row(window->Tiles().TileList(), row), Global(window->View(), *points[0])));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hands->BoundTile(segment, "SCIANA_PLYTKI") == tile; }, 10000))
        << hands->BoundTile(segment, "SCIANA_PLYTKI") << " laid, not " << tile;
    EXPECT_EQ(View()->WholeIdImagesDrawn(), drawn) << "the tile's drag drew a picture of the ids of its own";

    // The wall clicked once lists its paints; one of them onto its upper zone.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(window->View(), *points[1])); }, 400));
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return colours->count() > 1 && colours->isEnabled() && !window->TextureWorkerRunning(); }, 20000));
    const std::string painted = ZonePicture(segment, "SCIANA_KOLOR");
    const unsigned clicked = View()->WholeIdImagesDrawn();
    bool repainted = false;
    for (int i = 0; i < colours->count() && !repainted; ++i) {
        ASSERT_TRUE(Drag(Row(colours, i), Global(window->View(), *points[1])));
        repainted = QTest::qWaitFor([&] { return ZonePicture(segment, "SCIANA_KOLOR") != painted; }, 3000);
    }
    EXPECT_TRUE(repainted) << "no paint of the list took on the wall's upper zone";
    EXPECT_EQ(hands->BoundTile(segment, "SCIANA_PLYTKI"), tile) << "the paint went onto the tiles";
    EXPECT_EQ(View()->WholeIdImagesDrawn(), clicked) << "a colour's drag drew a picture of the ids of its own";

    // A bath onto the floor before the wall: the drag's moves pick the scene.
    ASSERT_TRUE(ChooseCategory("Baths"));
    const unsigned listed = View()->WholeIdImagesDrawn();
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 160")), At(OnWall(hands->Line(segment), -600, 400, 0.0))));
    EXPECT_EQ(Placed(), 1);
    EXPECT_EQ(View()->WholeIdImagesDrawn(), listed) << "the element's drag drew a picture of the ids of its own";
    Shot("drops_after");

    // The plan, where the surfaces' picture is not the scene's: a floor tile
    // onto the floor, from the tiles' page again.
    ASSERT_TRUE(Click(window->Tiles().TilesTab()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Tiles().TileList()->isVisible(); }, 5000));
    hands->LookDown();
    TObject3D* floor = hands->Doc().SceneFollower().Scene().Floor();
    const auto onFloor = hands->PointOn(floor, floor->Layer(0)->GetName());
    ASSERT_TRUE(onFloor);
    const int floorRow = hands->RowOf([](const TTile* t) { return t->type == 1 || t->type == 4; });
    ASSERT_GE(floorRow, 0);
    const TTile* floorTile = hands->TileAt(floorRow);
    const unsigned planned = View()->WholeIdImagesDrawn();
    ASSERT_TRUE(Drag(Row(window->Tiles().TileList(), floorRow), Global(window->View(), *onFloor)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands->Doc().Services().GetFloorLayerTile(0) != nullptr; }, 10000));
    EXPECT_EQ(hands->Doc().Services().GetFloorLayerTile(0)->Tile, floorTile);
    EXPECT_EQ(View()->WholeIdImagesDrawn(), planned) << "the plan's tile drag drew a picture of the ids of its own";
}

}  // namespace
