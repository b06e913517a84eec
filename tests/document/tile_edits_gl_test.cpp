// Tiles laid through the document the way the tile commands lay them: a tile
// dropped on a wall zone or a floor zone, a decorative tile put into a grid
// cell and replaced by one of another size, the tile layout window's OK.
// Each changes the room and marks the project modified, and marks nothing
// when nothing changed.
#include "tests/document/tiles_fixture.h"

#include <algorithm>
#include <limits>

using namespace tilestest;

namespace {

// Runs the tile commands of doc->Edits() on a freshly built room and reads the outcome back from
// the tile bound to a layer, the list of decorative tiles, the wall mesh and the modified flag.
// The scene is rebuilt before a surface is named or tiled, because the fixture's helpers read
// layers of meshes that must already exist. The flag is cleared after the setup, so its later
// value comes from the command under test. Refused commands are checked for the flag staying down
// as well as for their result.
struct Heights {
    double minZ = std::numeric_limits<double>::max(), maxZ = -std::numeric_limits<double>::max();
};

// The range starts inverted, so the first corner sets both ends; a layer without faces comes back
// with minZ above maxZ. The layer is dereferenced unchecked, so callers assert that the zone
// exists first.
Heights HeightsOf(const TObject3DLayer* layer)
{
    Heights h;
    for (int f = 0; f < layer->FaceCount(); ++f)
        for (const Point3& c : layer->Face(f)->Corners()) {
            h.minZ = std::min(h.minZ, c.z);
            h.maxZ = std::max(h.maxZ, c.z);
        }
    return h;
}

}  // namespace

// The lookups answer null or -1 for something absent instead of failing, so a test can expect the
// absence itself.
class TileEdits : public TilesGL {
protected:
    // The room, the scene built, wall 0's lower band laid with 200 x 200
    // tiles and the project not modified.
    void TiledRoom()
    {
        BuildRoom();
        // Lay looks the zone up on wall 0's mesh, so the rebuild has to come before it.
        doc->SceneFollower().RebuildScene();
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
        // Cleared last, so nothing the setup did can pass for the effect of a tested command.
        doc->Edits().ClearModified();
    }
    // Null stands both for a layer without a record and for a record without a tile.
    TTile* TileOn(int wall, const std::string& key) const
    {
        const TTileAndTextureParameters* record = Bindings()->GetLayerTileAndTexture(Wall(wall), key);
        return record ? record->Tile : nullptr;
    }
    // Finds the layer by address, not by name. The index is what the scene state takes and returns
    // as the selected face; -1 means the layer is not on this wall's mesh.
    int IndexOn(int wall, const TObject3DLayer* layer) const
    {
        const auto& layers = Mesh(wall)->Layers;
        const auto at = std::find(layers.begin(), layers.end(), layer);
        return at == layers.end() ? -1 : static_cast<int>(at - layers.begin());
    }
};

TEST_F(TileEdits, ATileDroppedOnAWallZoneOrAFloorZoneIsLaidAndMarksTheProject)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    doc->Edits().ClearModified();
    // One angle per band; the lower band reads element 0, so only that one is turned.
    const float angles[3] = {90.0f, 0.0f, 0.0f};
    doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_PLYTKI"), Tile("Blue"), angles);
    EXPECT_EQ(TileOn(0, "SCIANA_PLYTKI"), Tile("Blue"));
    EXPECT_FLOAT_EQ(Wall(0)->BandTileAngles[0], 90.0f) << "the band takes the angle given";
    EXPECT_TRUE(doc->Edits().Modified());

    // A floor zone turned to 45 degrees keeps its angle under a new tile.
    LayOnFloor(0, Tile("White"), 45.0f);
    // Without this the flag raised by the wall drop would satisfy the last check even if the floor
    // drop marked nothing.
    doc->Edits().ClearModified();
    // No angles are passed here, so the 45 degrees read back can only be those the zone already
    // had.
    doc->Edits().DropTileOnSurface(FloorZone(0), Tile("Sand"), nullptr);
    ASSERT_NE(doc->Services().GetFloorLayerTile(0), nullptr);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0)->Tile, Tile("Sand"));
    EXPECT_FLOAT_EQ(doc->Edits().GetWalls()->GetFloorTileAngle(0), 45.0f);
    EXPECT_TRUE(doc->Edits().Modified());
}

TEST_F(TileEdits, ATileOfAnotherSizeOnTheZoneTakesItsDecorativeTilesOut)
{
    TiledRoom();
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 2, Tile("Decor")), nullptr);
    // Sand differs from White in picture but not in size, so cell (1, 2) still exists in the new
    // grid.
    doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_PLYTKI"), Tile("Sand"), nullptr);
    EXPECT_EQ(Inserts()->Count(), 1) << "200 x 200 again: the decorative tile stays";
    // Blue changes the cell from 200 x 200 to 300 x 600, so row 1, column 2 would now be a
    // different place on the wall.
    doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_PLYTKI"), Tile("Blue"), nullptr);
    EXPECT_EQ(Inserts()->Count(), 0) << "300 x 600: no cell of the old grid is left";
    EXPECT_EQ(TileOn(0, "SCIANA_PLYTKI"), Tile("Blue"));
    EXPECT_TRUE(doc->Edits().Modified());
}

// The flag is cleared once, before the first drop. A drop that wrongly marks the project therefore
// fails the checks after it too, and the first failure names the culprit.
TEST_F(TileEdits, ADropThatMissesEverySurfaceMarksNothing)
{
    BuildRoom(true);
    doc->SceneFollower().RebuildScene();
    doc->Edits().ClearModified();
    doc->Edits().DropTileOnSurface(TSurfaceRef(), Tile("Blue"), nullptr);
    EXPECT_FALSE(doc->Edits().Modified()) << "no mesh under the point";
    // The layer name is read from the door's own mesh, so the refusal is due to the kind of
    // surface and not to an unknown name.
    doc->Edits().DropTileOnSurface(TSurfaceRef::OnElement(doc->Services().ElementId(door), door->Object3D->Layer(0)->GetName()), Tile("Blue"), nullptr);
    EXPECT_FALSE(doc->Edits().Modified()) << "an element takes no dropped tile";
    ASSERT_NE(doc->SceneFollower().Scene().Ceiling(), nullptr);
    TSurfaceRef ceiling;
    ceiling.kind = TSurfaceKind::Ceiling;
    // A ceiling without layers leaves the name at its default; the drop has to be refused either
    // way.
    if (doc->SceneFollower().Scene().Ceiling()->LayerCount() > 0)
        ceiling.layer = doc->SceneFollower().Scene().Ceiling()->Layer(0)->GetName();
    ceiling.occurrence = 0;
    doc->Edits().DropTileOnSurface(ceiling, Tile("Blue"), nullptr);
    EXPECT_FALSE(doc->Edits().Modified()) << "nor does the ceiling";
    doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_NO_SUCH_ZONE"), Tile("Blue"), nullptr);
    EXPECT_FALSE(doc->Edits().Modified()) << "no such layer";
    // The zone is a real one this time, so only the missing tile can stop the drop.
    doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_PLYTKI"), nullptr, nullptr);
    EXPECT_FALSE(doc->Edits().Modified()) << "no tile";
    EXPECT_EQ(TileOn(0, "SCIANA_PLYTKI"), nullptr);
}

TEST_F(TileEdits, ADecorativeTileGoesIntoACellAndOneOfAnotherSizeTakesALayerOfItsOwn)
{
    TiledRoom();
    ASSERT_TRUE(doc->Edits().InsertTileIntoCell(WallLayer(0, "SCIANA_PLYTKI"), 1, 2, Tile("Decor")));
    EXPECT_TRUE(doc->Edits().Modified());
    // Asserted rather than expected, because LayerAt(0) is read next.
    ASSERT_EQ(Inserts()->Count(), 1);
    TTileObject3DLayer* decor = Inserts()->LayerAt(0);
    ASSERT_TRUE(OnMesh(0, decor));
    EXPECT_EQ(decor->Tile, Tile("Decor"));
    const TTileLayer3DListIdData* id = Inserts()->FindIdDataOfLayer(decor);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Row, 1);
    EXPECT_EQ(id->Column, 2);
    EXPECT_EQ(id->TileWidth, 100);
    EXPECT_EQ(id->ZoneName, "SCIANA_PLYTKI");

    // Replaced by a 200 x 200 tile while selected: a layer of its own in the
    // same cell, which the selection follows.
    doc->Edits().ClearModified();
    // The selection holds a layer index on the mesh, so replacing the layer could leave it
    // pointing at something else; this sets up the check further down.
    doc->SceneFollower().Scene().State().Select(Mesh(0), IndexOn(0, decor));
    // The surface carries the decorative tile's own layer name, so the drop is aimed at that tile
    // and not at the zone around it.
    doc->Edits().DropTileOnSurface(WallLayer(0, decor->GetName()), Tile("Sand"), nullptr);
    EXPECT_TRUE(doc->Edits().Modified());
    ASSERT_EQ(Inserts()->Count(), 1);
    TTileObject3DLayer* sand = Inserts()->LayerAt(0);
    EXPECT_NE(sand, decor);
    ASSERT_TRUE(OnMesh(0, sand));
    EXPECT_EQ(sand->Tile, Tile("Sand"));
    // Looked up again for the new layer: the cell stays (1, 2) while the width goes from Decor's
    // 100 to Sand's 200.
    id = Inserts()->FindIdDataOfLayer(sand);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Row, 1);
    EXPECT_EQ(id->Column, 2);
    EXPECT_EQ(id->TileWidth, 200);
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedObject(), Mesh(0));
    // The expected index is worked out after the replacement, since the new layer need not sit
    // where the old one did.
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedFace(), IndexOn(0, sand));

    // The same tile again changes nothing.
    doc->Edits().ClearModified();
    doc->Edits().DropTileOnSurface(WallLayer(0, sand->GetName()), Tile("Sand"), nullptr);
    EXPECT_FALSE(doc->Edits().Modified());
    EXPECT_EQ(Inserts()->Count(), 1);
    EXPECT_TRUE(OnMesh(0, sand));

    // The zone's own tile takes it out.
    doc->Edits().DropTileOnSurface(WallLayer(0, sand->GetName()), Tile("White"), nullptr);
    // The flag was still down after the repeated Sand, so this mark belongs to the White drop
    // alone.
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_EQ(Inserts()->Count(), 0);
}

TEST_F(TileEdits, ASingleTileThatFindsNoCellOrNoTiledZoneMarksNothing)
{
    TiledRoom();
    // The lower band is 1200 mm high, which gives six rows of 200 mm cells, so row 1000 lies far
    // outside.
    EXPECT_FALSE(doc->Edits().InsertTileIntoCell(WallLayer(0, "SCIANA_PLYTKI"), 1000, 0, Tile("Decor")))
        << "a cell outside the grid";
    // TiledRoom lays tiles on wall 0 only; wall 1 has the zone but no tile in it.
    EXPECT_FALSE(doc->Edits().InsertTileIntoCell(WallLayer(1, "SCIANA_PLYTKI"), 0, 0, Tile("Decor")))
        << "a zone without tiles";
    EXPECT_FALSE(doc->Edits().InsertTileIntoCell(FloorZone(0), 0, 0, Tile("Decor")))
        << "the floor has no grid of single tiles";
    // The fixture's view is 64 x 64 by default, so (32, 32) is its middle.
    EXPECT_FALSE(doc->Edits().InsertTileAtPoint(WallLayer(0, "SCIANA_PLYTKI"), 32, 32, Tile("White")))
        << "the zone's own tile";
    EXPECT_EQ(Inserts()->Count(), 0);
    EXPECT_FALSE(doc->Edits().Modified());
}

TEST_F(TileEdits, TheLayoutsBandHeightsKeepTheTilesOnTheBands)
{
    TiledRoom();
    Lay(0, "SCIANA_DECOR", Tile("Decor"));
    // Row 0 lies within the lowest 200 mm, so it survives the lower band shrinking from 1200 to
    // 900 mm.
    TTileObject3DLayer* decor = Insert(0, "SCIANA_PLYTKI", 0, 1, Tile("Decor"));
    ASSERT_NE(decor, nullptr);
    doc->Edits().ClearModified();

    TWallTileLayout layout;
    // The middle band starts where the lower one ends: 0 to 900 mm, then 900 to 1050 mm.
    layout.bottomHeight = 900;
    layout.middleHeight = 150;
    // Index 0 of grouts, colours, tiles and bandNames describes the lower band, index 1 the middle
    // one.
    layout.grouts[0] = 4;
    layout.colours[0] = 0x202020;
    layout.grouts[1] = 2;
    layout.colours[1] = 0xFFFFFF;
    layout.tiles[0] = Tile("White");
    layout.tiles[1] = Tile("Decor");
    layout.bandNames[0] = "SCIANA_PLYTKI";
    layout.bandNames[1] = "SCIANA_DECOR";
    layout.bandNames[2] = "SCIANA_KOLOR";
    ASSERT_TRUE(doc->Edits().ApplyWallTileLayout(Wall(0), layout));
    EXPECT_TRUE(doc->Edits().Modified());

    // The call fills seven values; only the two heights set by the layout are compared.
    int bottom = 0, middle = 0, top = 0, height = 0, a0 = 0, a1 = 0, a2 = 0;
    doc->Services().GetWallBands(Wall(0), &bottom, &middle, &top, &height, &a0, &a1, &a2);
    EXPECT_EQ(bottom, 900);
    EXPECT_EQ(middle, 150);
    ASSERT_NE(Zone(0, "SCIANA_PLYTKI"), nullptr);
    ASSERT_NE(Zone(0, "SCIANA_DECOR"), nullptr);
    // The mesh is measured as well as the stored heights, since the stored numbers alone would not
    // show that the wall was rebuilt. The shared 900 proves there is neither gap nor overlap.
    EXPECT_NEAR(HeightsOf(Zone(0, "SCIANA_PLYTKI")).maxZ, 900.0, 1e-3);
    EXPECT_NEAR(HeightsOf(Zone(0, "SCIANA_DECOR")).minZ, 900.0, 1e-3);
    EXPECT_NEAR(HeightsOf(Zone(0, "SCIANA_DECOR")).maxZ, 1050.0, 1e-3);
    EXPECT_EQ(TileOn(0, "SCIANA_PLYTKI"), Tile("White"));
    EXPECT_EQ(TileOn(0, "SCIANA_DECOR"), Tile("Decor"));
    const TTileAndTextureParameters* record = Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->TextureParameters, nullptr);
    EXPECT_EQ(record->TextureParameters->GroutWidth, 4);
    EXPECT_EQ(record->TextureParameters->GroutColour, 0x202020);
    EXPECT_EQ(Inserts()->Count(), 1);
    EXPECT_TRUE(OnMesh(0, decor)) << "the decorative tile of row 0 stays on the lower band";
    // The layout leaves allWalls at its default, so wall 1 must not pick up the tile.
    EXPECT_EQ(TileOn(1, "SCIANA_PLYTKI"), nullptr) << "only this wall";
}

TEST_F(TileEdits, TheLayoutOnAllWallsAndOnAFloorZone)
{
    TiledRoom();
    TWallTileLayout layout;
    layout.bottomHeight = 1000;
    layout.middleHeight = 100;
    layout.tiles[0] = Tile("White");
    layout.bandNames[0] = "SCIANA_PLYTKI";
    layout.bandNames[1] = "SCIANA_DECOR";
    layout.bandNames[2] = "SCIANA_KOLOR";
    // The command is given wall 0 only; this flag is what carries the heights to the other three.
    layout.allWalls = true;
    ASSERT_TRUE(doc->Edits().ApplyWallTileLayout(Wall(0), layout));
    for (int w = 0; w < 4; ++w) {
        int bottom = 0, middle = 0, top = 0, height = 0, a0 = 0, a1 = 0, a2 = 0;
        doc->Services().GetWallBands(Wall(w), &bottom, &middle, &top, &height, &a0, &a1, &a2);
        EXPECT_EQ(bottom, 1000) << w;
    }

    // The zone already has Sand at 0 degrees, so the layout below brings a new angle and grout but
    // no new tile.
    LayOnFloor(0, Tile("Sand"));
    doc->Edits().ClearModified();
    ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(FloorZone(0), Tile("Sand"), 0, 45.0f, 4, 0x202020));
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_FLOAT_EQ(doc->Edits().GetWalls()->GetFloorTileAngle(0), 45.0f);
    ASSERT_NE(doc->Services().GetFloorLayerTile(0), nullptr);
    ASSERT_NE(doc->Services().GetFloorLayerTile(0)->TextureParameters, nullptr);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0)->TextureParameters->GroutWidth, 4);
}

TEST_F(TileEdits, ALayoutForAWallOrZoneTheRoomNoLongerHasChangesNothing)
{
    TiledRoom();
    // A segment that was never added to the room stands in for a wall deleted while the layout
    // window was open.
    TWallSegment gone;
    TWallTileLayout layout;
    // Differs from the room's 1200, so a layout applied by mistake would show in the last check.
    layout.bottomHeight = 500;
    EXPECT_FALSE(doc->Edits().ApplyWallTileLayout(&gone, layout));
    EXPECT_FALSE(doc->Edits().ApplyWallTileLayout(nullptr, layout));
    // The zone exists and is tiled, so the refusal comes from its being on a wall, which this
    // command does not serve.
    EXPECT_FALSE(doc->Edits().ApplyZoneTileLayout(WallLayer(0, "SCIANA_PLYTKI"), Tile("Sand"), 0, 0.0f, 2, 0xFFFFFF))
        << "neither the floor nor an element";
    EXPECT_FALSE(doc->Edits().ApplyZoneTileLayout(TSurfaceRef::OnFloor("PODLOGA_NO_SUCH_ZONE"), Tile("Sand"), 0, 0.0f, 2,
                                          0xFFFFFF))
        << "no such floor zone";
    EXPECT_FALSE(doc->Edits().Modified());
    // Wall 0 is read back because the flag alone would miss a height changed without marking the
    // project.
    int bottom = 0, middle = 0, top = 0, height = 0, a0 = 0, a1 = 0, a2 = 0;
    doc->Services().GetWallBands(Wall(0), &bottom, &middle, &top, &height, &a0, &a1, &a2);
    EXPECT_EQ(bottom, 1200);
}
