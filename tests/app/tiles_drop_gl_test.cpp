// Tiles dragged from the list onto the 3D view: whole zones of walls and
// floor, single decorative tiles in the cell under the pointer, replaced and
// taken out again; on EGL with a recording main window.
#include "tests/app/tiles_fixture.h"

#include "model3d/TileInserts.h"
#include "platform/ui/DialogSeam.h"

using namespace tilesapp;

namespace {

// Blue clearly over red: a pixel of the blue tile, however it is lit.
bool Bluish(QRgb c) { return qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 20; }

}  // namespace

class TilesDrop : public TilesCommandsGL {
protected:
    TTileObject3DLayer* OnlyInsert() const { return Inserts()->Count() == 1 ? Inserts()->LayerAt(0) : nullptr; }
    static QRect BoxOf(const std::vector<QPoint>& points) {
        QRect box;
        for (const QPoint& q : points) box |= QRect(q, QSize(1, 1));
        return box;
    }
    int IndexOnMesh(int wall, const TObject3DLayer* layer) const {
        const auto& layers = Mesh(wall)->Layers;
        const auto it = std::find(layers.begin(), layers.end(), layer);
        return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
    }
};

TEST_F(TilesDrop, DragOverTakesWallsAndTheFloorAndSingleTilesOnlyOnBandsWithAGrid) {
    Room();
    Drag(Tile("Decor"));
    const auto bottom = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    const auto top = PixelOf(Mesh(0), "SCIANA_KOLOR");
    const auto floor = PixelOf(doc->SceneFollower().Scene().Floor(), "PODLOGA0");
    ASSERT_TRUE(bottom && top && floor);
    Wall(0)->BandTileAngles[0] = 45.0f;  // the bottom band laid at 45: no grid

    struct Case {
        const char* what;
        QPoint at;
        int mode;
        bool shift;
        bool accepted;
    };
    const Case cases[] = {
        {"bottom band, whole surface", *bottom, 0, false, true},
        {"bottom band at 45, single tiles", *bottom, 1, false, false},
        {"bottom band at 45, Shift", *bottom, 0, true, false},
        {"top band at 0, single tiles", *top, 1, false, true},
        {"floor, whole surface", *floor, 0, false, true},
        {"floor, single tiles", *floor, 1, false, false},
        {"floor, Shift", *floor, 0, true, false},
    };
    for (const Case& c : cases) {
        tiles->SetSingleTileMode(c.mode == 1);
        const int hidden = window.popupsHidden;
        EXPECT_EQ(tiles->TileDragOver(c.at.x(), c.at.y(), c.shift), c.accepted) << c.what;
        EXPECT_EQ(window.popupsHidden > hidden, c.accepted) << c.what << ": the popups go when a drop is taken";
    }
}

TEST_F(TilesDrop, AWallZoneTakesTheTileWithItsKeyAndShowsIt) {
    Room();
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);
    tiles->SetBandTileAngles(90.0f, 0.0f, 0.0f);
    Drag(Tile("Blue"));
    doc->Edits().ClearModified();

    tiles->TileDragDrop(p->x(), p->y(), false);

    const TTileAndTextureParameters* bound = Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, Tile("Blue"));
    ASSERT_NE(bound->TextureParameters, nullptr);
    // The key: angle, grout width, grout colour; a new zone has 2 mm of white.
    EXPECT_EQ(bound->TextureParameters->Angle, 0);
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 2);
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0xFFFFFF);
    EXPECT_EQ(Wall(0)->BandTileAngles[0], 90.0f) << "the band takes the angle of the last layout";
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_DECOR"), nullptr);
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_EQ(window.selectedTileTag, -1) << "the list's selection is cleared";

    // The frame shows the tile where it was dropped, and not above the band.
    const QImage frame = View()->RenderToImage(false);
    EXPECT_TRUE(Bluish(frame.pixel(*p))) << std::hex << frame.pixel(*p);
    const auto top = PixelOf(Mesh(0), "SCIANA_KOLOR");
    ASSERT_TRUE(top);
    EXPECT_FALSE(Bluish(frame.pixel(*top)));
}

TEST_F(TilesDrop, AFloorZoneKeepsTheAngleItsTilesWereTurnedTo) {
    Room();
    const auto p = PixelOf(doc->SceneFollower().Scene().Floor(), "PODLOGA0");
    ASSERT_TRUE(p);
    Drag(Tile("Sand"));
    tiles->TileDragDrop(p->x(), p->y(), false);
    ASSERT_EQ(doc->Services().GetFloorLayerTile(0)->Tile, Tile("Sand"));

    // The rotation buttons turn the selected zone's tiles.
    Select(doc->SceneFollower().Scene().Floor(), 0);
    doc->Edits().ClearModified();
    tiles->onTileAngleChange(45.0f);
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 45.0f);
    EXPECT_TRUE(doc->Edits().Modified());

    // Another tile laid there stays turned, and the buttons show the angle.
    Drag(Tile("White"));
    tiles->TileDragDrop(p->x(), p->y(), false);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0)->Tile, Tile("White"));
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 45.0f);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0)->TextureParameters->Angle, 0) << "the texture is not turned, its mapping is";
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnFloor(doc->SceneFollower().Scene().Floor()->Layer(0)->GetName()));
    EXPECT_TRUE(window.angleButtons);
    EXPECT_EQ(window.angleShown, 45);
}

TEST_F(TilesDrop, ASingleTileGoesIntoTheCellUnderThePointAndComesOutAgain) {
    Room();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);

    // Single tiles go only onto tiled zones.
    const auto untiled = PixelOf(Mesh(0), "SCIANA_KOLOR");
    ASSERT_TRUE(untiled);
    tiles->SetSingleTileMode(true);
    Drag(Tile("Decor"));
    tiles->TileDragDrop(untiled->x(), untiled->y(), false);
    EXPECT_EQ(Inserts()->Count(), 0);

    // A tile of the zone's size fills the cell it goes into.
    doc->Edits().ClearModified();
    Drag(Tile("Sand"));
    tiles->TileDragDrop(p->x(), p->y(), false);
    TTileObject3DLayer* insert = OnlyInsert();
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->Tile, Tile("Sand"));
    EXPECT_TRUE(OnMesh(0, insert));
    EXPECT_EQ(Inserts()->IdData(0)->ZoneName, "SCIANA_PLYTKI");
    // In the cell under the point: its pixels reach the point (a point on a
    // grout line belongs to one of the cells beside it).
    const QRect box = BoxOf(PixelsOf(Mesh(0), insert->GetName()));
    EXPECT_TRUE(box.adjusted(-2, -2, 2, 2).contains(*p)) << p->x() << "," << p->y();
    const QPoint q = box.center();
    EXPECT_TRUE(doc->Edits().Modified()) << "an inserted tile is a change of the project";

    // The zone's own tile dropped on it takes it out.
    doc->Edits().ClearModified();
    Drag(Tile("White"));
    tiles->TileDragDrop(q.x(), q.y(), false);
    EXPECT_EQ(Inserts()->Count(), 0);
    EXPECT_EQ(LayerAt(q), "SCIANA_PLYTKI");
    EXPECT_TRUE(doc->Edits().Modified());

    // Delete with the decorative tile selected does the same; with the zone selected nothing.
    Drag(Tile("Sand"));
    tiles->TileDragDrop(q.x(), q.y(), false);
    ASSERT_NE(OnlyInsert(), nullptr);
    Select(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"));
    EXPECT_FALSE(tiles->SelectedTile3DLayerDelete1Execute());
    EXPECT_EQ(Inserts()->Count(), 1);
    Select(Mesh(0), IndexOnMesh(0, OnlyInsert()));
    doc->Edits().ClearModified();
    EXPECT_TRUE(tiles->SelectedTile3DLayerDelete1Execute());
    EXPECT_EQ(Inserts()->Count(), 0);
    EXPECT_EQ(View()->State().SelectedFace(), -1);
    EXPECT_TRUE(doc->Edits().Modified());
}

TEST_F(TilesDrop, ADecorativeTileOfAnotherSizeTakesALayerOfItsOwnInTheSameCell) {
    Room();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);
    tiles->SetSingleTileMode(true);
    Drag(Tile("Sand"));
    tiles->TileDragDrop(p->x(), p->y(), false);
    TTileObject3DLayer* sand = OnlyInsert();
    ASSERT_NE(sand, nullptr);
    const int row = Inserts()->IdData(0)->Row, column = Inserts()->IdData(0)->Column;

    const QPoint q = BoxOf(PixelsOf(Mesh(0), sand->GetName())).center();
    Drag(Tile("Decor"));  // 100 x 100 for 200 x 200
    tiles->TileDragDrop(q.x(), q.y(), false);
    TTileObject3DLayer* decor = OnlyInsert();
    ASSERT_NE(decor, nullptr);
    EXPECT_NE(decor, sand);
    EXPECT_EQ(decor->Tile, Tile("Decor"));
    EXPECT_EQ(Inserts()->IdData(0)->Row, row);
    EXPECT_EQ(Inserts()->IdData(0)->Column, column);
    EXPECT_EQ(Inserts()->IdData(0)->TileWidth, 100);
    EXPECT_TRUE(OnMesh(0, decor));
    EXPECT_GT(decor->Params.TextureId, 0);
}

TEST_F(TilesDrop, OnABandLaidAt90ASingleTileLiesAcross) {
    Room();
    const float across[3] = {90.0f, 0.0f, 0.0f};
    Lay(0, "SCIANA_PLYTKI", Tile("White"), across);
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);
    tiles->SetSingleTileMode(true);
    Drag(Tile("Blue"));  // 300 x 600
    tiles->TileDragDrop(p->x(), p->y(), false);
    ASSERT_NE(OnlyInsert(), nullptr);
    EXPECT_EQ(Inserts()->IdData(0)->TileWidth, 600);
    EXPECT_EQ(Inserts()->IdData(0)->TileHeight, 300);
}

TEST_F(TilesDrop, AZoneTakesATileOfAnotherSizeWithoutItsDecorativeTiles) {
    Room();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));  // 200 x 200
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor")), nullptr);
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);

    Drag(Tile("Sand"));  // the same size: the decorative tile stays
    tiles->TileDragDrop(p->x(), p->y(), false);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, Tile("Sand"));
    EXPECT_EQ(Inserts()->Count(), 1);

    Drag(Tile("Blue"));  // 300 x 600
    tiles->TileDragDrop(p->x(), p->y(), false);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, Tile("Blue"));
    EXPECT_EQ(Inserts()->Count(), 0);
}

TEST_F(TilesDrop, TheDatabaseVersionSwitchAsksAndTurnsOnlyOnYes) {
    tessavo::ui::ScriptedDialogs dialogs;
    dialogs.answerNext(tessavo::ui::MessageAnswer::No);
    dialogs.answerNext(tessavo::ui::MessageAnswer::Yes);
    tiles->IgnoreProjectDBVersion1Execute();
    EXPECT_FALSE(doc->Edits().Model().AcceptDatabaseMismatch());
    tiles->IgnoreProjectDBVersion1Execute();
    EXPECT_TRUE(doc->Edits().Model().AcceptDatabaseMismatch());
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].text,
              "Ignore the database version while opening projects = 0; Would you like to change it?");
    EXPECT_EQ(dialogs.messages()[0].captionNumber, 12);
    EXPECT_EQ(dialogs.messages()[0].style, tessavo::ui::MessageStyle::Question);
}
