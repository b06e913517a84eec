// The used-tiles list built from the wall and floor meshes, and laid again on
// new meshes: tiles, inserts and textures, a wall left out, and floor
// polygons that change their numbers.
#include "tests/document/tiles_fixture.h"

#include "catalogue/ObjectTextures.h"
#include "tests/document/document_access.h"

using namespace tilestest;

class UsedTilesGL : public TilesGL {
protected:
    std::vector<const TLoadedTileTextureListItem*> OfKind(int kind) const
    {
        std::vector<const TLoadedTileTextureListItem*> out;
        for (const auto& item : doc->Edits().Model().UsedTiles()->Items())
            if (item->kind == kind)
                out.push_back(item.get());
        return out;
    }
};

TEST_F(UsedTilesGL, TheWallListCountsWallsAsTheyWillBeAndTakesTilesInsertsAndTextures)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 2, 3, Tile("Decor")), nullptr);
    Lay(2, "SCIANA_DECOR", Tile("Blue"));
    TTeksturaElementu* paint = TextureFile("paint.jpg", qRgb(90, 140, 90));
    Show(Mesh(3), ZoneIndex(3, "SCIANA_KOLOR"), paint);

    // Wall 1 is left out (as when it is deleted): walls 2 and 3 count as 1 and 2.
    TObjectsManagerTestAccess::BuildWallTilesList(*doc, 1, true);

    const auto tiles = OfKind(2);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0]->wallIndex, 0);
    EXPECT_EQ(tiles[0]->layerName, "SCIANA_PLYTKI");
    EXPECT_EQ(tiles[0]->tileName, "White");
    EXPECT_EQ(tiles[0]->groutWidth, 2);
    EXPECT_EQ(tiles[1]->wallIndex, 1);
    EXPECT_EQ(tiles[1]->layerName, "SCIANA_DECOR");
    EXPECT_EQ(tiles[1]->tileName, "Blue");

    const auto inserts = OfKind(3);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0]->wallIndex, 0);
    EXPECT_EQ(inserts[0]->layerName, "SCIANA_PLYTKI");
    EXPECT_EQ(inserts[0]->cellRow, 2);
    EXPECT_EQ(inserts[0]->cellColumn, 3);
    EXPECT_EQ(inserts[0]->tileName, "Decor");

    const auto painted = OfKind(123);
    ASSERT_EQ(painted.size(), 1u) << "plain colours and bare zones give nothing";
    EXPECT_EQ(painted[0]->wallIndex, 2);
    EXPECT_EQ(painted[0]->layerName, "SCIANA_KOLOR");
    EXPECT_EQ(std::filesystem::path(painted[0]->tileName).filename(), "paint.jpg");
    EXPECT_EQ(painted[0]->textureId, Zone(3, "SCIANA_KOLOR")->Params.TextureId);

    // Kept meshes stay; without the keep flag the meshes go, and a wall
    // without one is counted but adds nothing.
    EXPECT_NE(Mesh(0), nullptr);
    TObjectsManagerTestAccess::Project(*doc).UsedTiles()->Clear();
    TObjectsManagerTestAccess::BuildWallTilesList(*doc, -1, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Mesh(i), nullptr);
    const std::size_t all = doc->Edits().Model().UsedTiles()->Items().size();
    TObjectsManagerTestAccess::BuildWallTilesList(*doc, -1, false);
    EXPECT_EQ(doc->Edits().Model().UsedTiles()->Items().size(), all);
}

TEST_F(UsedTilesGL, AListedTileThatTheCatalogueLacksLaysNothing)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TObjectsManagerTestAccess::Project(*doc).SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
    TLoadedTileTextureListItem* item = TObjectsManagerTestAccess::Project(*doc).UsedTiles()->Append();
    item->kind = 2;
    item->layerName = "SCIANA_PLYTKI";
    item->tileName = "Nowhere";
    TTile* tile = Tile("White");
    EXPECT_EQ(TObjectsManagerTestAccess::ApplyListedTile(*doc, 2, 0, "SCIANA_PLYTKI", Wall(0), &tile, -1, -1), nullptr);
    EXPECT_EQ(tile, nullptr);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI"), nullptr);

    item->tileName = "white";  // names of tiles compare without case
    TDaneTeksturyObiektu* record = TObjectsManagerTestAccess::ApplyListedTile(*doc, 2, 0, "SCIANA_PLYTKI", Wall(0), &tile, -1, -1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tile, Tile("White"));
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, tile);
    EXPECT_EQ(TObjectsManagerTestAccess::ApplyListedTile(*doc, 2, 0, "SCIANA_PLYTKI", Wall(0), &tile, 3, 0xFFFFFF), nullptr)
        << "another grout";
}

TEST_F(UsedTilesGL, FloorsThatChangeTheirNumbersKeepTheirTilesAndTextures)
{
    Rooms(3);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->Edits().Model().Walls()->GetFloorPolygonCount(), 3);
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 3);
    // Which floor polygon is which room: the x of its first point.
    auto roomOf = [&](int polygon) {
        return static_cast<int>(doc->Edits().Model().Walls()->FloorPolygons[static_cast<std::size_t>(polygon)][0].x + 1000.0) / 5000;
    };
    int second = -1, third = -1;
    for (int i = 0; i < 3; ++i) {
        if (roomOf(i) == 1)
            second = i;
        if (roomOf(i) == 2)
            third = i;
    }
    ASSERT_GE(second, 0);
    ASSERT_GE(third, 0);
    LayOnFloor(second, Tile("Sand"));
    TTeksturaElementu* stone = TextureFile("stone.jpg", qRgb(120, 120, 120));
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(stone, 0, "STONE");  // found by its file, not by a layer name
    Show(doc->SceneFollower().Scene().Floor(), third, stone);
    const int stoneId = doc->SceneFollower().Scene().Floor()->Layer(third)->Params.TextureId;

    // The first room loses a wall: its floor goes, the others are numbered anew.
    doc->Edits().DeleteWall(doc->Edits().Model().Walls()->Segments[0]);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->Edits().Model().Walls()->GetFloorPolygonCount(), 2);
    int tiled = -1, textured = -1;
    for (int i = 0; i < 2; ++i) {
        if (roomOf(i) == 1)
            tiled = i;
        if (roomOf(i) == 2)
            textured = i;
    }
    ASSERT_GE(tiled, 0);
    ASSERT_GE(textured, 0);
    ASSERT_TRUE(tiled != second || textured != third) << "the numbers changed";

    TTileAndTextureParameters* bound = doc->Services().GetFloorLayerTile(tiled);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, Tile("Sand"));
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(textured)->Params.TextureId, stoneId);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(textured), nullptr);
    // The floor's old layers took their tiles along: a new layer where one
    // of them was finds none.
    EXPECT_EQ(Bindings()->BindingCount(), 1);
}
