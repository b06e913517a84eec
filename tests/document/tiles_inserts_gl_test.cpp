// Single tiles inserted into grid cells of wall zones: hung on every rebuilt
// wall mesh, fitted to the zone's grid as it is now, re-created from the
// used-tiles list, and taken off again.
#include "tests/document/tiles_fixture.h"
#include "tests/document/document_access.h"
#include "tests/document/mesh_text.h"
#include "tests/document/placement_access.h"

#include <algorithm>
#include <limits>

using namespace tilestest;

namespace {

// Puts decorative tiles into grid cells and checks that they outlive the wall meshes they hang on:
// a rebuild makes a new mesh, and the list behind Inserts() supplies the layers to hang on it
// again. The tests therefore compare two things, the list's count and the layer's presence on the
// current mesh. Tiles are laid on a zone before anything is inserted, because the zone's grid
// supplies the cells. Some tests call the relay, listing and reinserting steps directly, others
// reach them through a rebuild or a drag.
struct Box {
    double minX = std::numeric_limits<double>::max(), maxX = -std::numeric_limits<double>::max();
    double minZ = std::numeric_limits<double>::max(), maxZ = -std::numeric_limits<double>::max();
};

// Extent along X and Z only; Y is left out. The limits start inverted, so a layer without faces
// gives a minimum above its maximum.
Box BoxOf(const TObject3DLayer* layer)
{
    Box b;
    for (int f = 0; f < layer->FaceCount(); ++f)
        for (const Point3& c : layer->Face(f)->Corners()) {
            b.minX = std::min(b.minX, c.x);
            b.maxX = std::max(b.maxX, c.x);
            b.minZ = std::min(b.minZ, c.z);
            b.maxZ = std::max(b.maxZ, c.z);
        }
    return b;
}

}  // namespace

// Unlike a test of the edit commands, this setup leaves the modified flag alone, as no test here
// reads it.
class TileInserts : public TilesGL {
protected:
    // Wall 0's lower band laid with 200 x 200 tiles (six rows of cells).
    void TiledRoom()
    {
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        // The band is 1200 mm high, so 200 mm tiles make rows 0 to 5.
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
    }
};

TEST_F(TileInserts, AnInsertHangsOnEveryRebuiltMeshCentredInItsCell)
{
    TiledRoom();
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 0, 1, Tile("Decor"));
    ASSERT_NE(insert, nullptr);

    // The second round starts from a mesh that a rebuild made, so it catches an insert that
    // survives one rebuild but not the next.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each mesh added to the view takes the next picking base, so a changed number proves that
        // the wall was really made again.
        const int before = Mesh(0)->PickingBase;
        doc->SceneFollower().RebuildScene();
        ASSERT_NE(Mesh(0)->PickingBase, before) << "a new mesh";
        EXPECT_TRUE(OnMesh(0, insert));
        ASSERT_EQ(Inserts()->Count(), 1);
        // A 100 mm tile in a 200 mm cell of row 0: 50 mm of the cell on each side.
        const Box b = BoxOf(insert);
        EXPECT_NEAR(b.maxX - b.minX, 100.0, 1e-3);
        // (200 - 100) / 2 leaves 50 mm below the tile, and 50 + 100 puts its top at 150.
        EXPECT_NEAR(b.minZ, 50.0, 1e-3);
        EXPECT_NEAR(b.maxZ, 150.0, 1e-3);
        EXPECT_GT(insert->Params.TextureId, 0) << "textured as its zone";
    }
}

TEST_F(TileInserts, ABandThatShrinksLosesTheInsertsOfItsLostRowsOnly)
{
    TiledRoom();
    TTileObject3DLayer* low = Insert(0, "SCIANA_PLYTKI", 0, 2, Tile("Decor"));
    // Row 4 spans 800 to 1000 mm, well above the 300 mm the band is about to be cut to.
    TTileObject3DLayer* high = Insert(0, "SCIANA_PLYTKI", 4, 2, Tile("Decor"));
    ASSERT_TRUE(low && high);
    ASSERT_EQ(Inserts()->Count(), 2);

    // At 300 mm, row 0 is whole (0 to 200) and row 1 is cut (200 to 300); rows 2 to 5 are gone.
    doc->Edits().SetBandsOnAllWalls(300, 100, 0.0f, 0.0f, 0.0f);  // two rows of cells remain

    ASSERT_EQ(Inserts()->Count(), 1);
    // Compared by address: the surviving insert is the same layer, not a new one made for the
    // cell.
    EXPECT_EQ(Inserts()->LayerAt(0), low);
    EXPECT_TRUE(OnMesh(0, low));
    const Box b = BoxOf(low);
    EXPECT_NEAR(b.minZ, 50.0, 1e-3);
    EXPECT_NEAR(b.maxZ, 150.0, 1e-3);
}

TEST_F(TileInserts, RelayWithoutRefittingHangsTheInsertsAsTheyAre)
{
    TiledRoom();
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    const Box before = BoxOf(insert);
    // Takes the layer off the mesh but leaves it alive, as the relay and the checks below go on
    // using it.
    Mesh(0)->RemoveLayer(insert, false);
    ASSERT_FALSE(OnMesh(0, insert));

    // The first argument turns refitting off, so the geometry must not be recalculated and the
    // corners can be compared exactly, without a tolerance.
    EXPECT_TRUE(TObjectsManagerTestAccess::RelayInsertedWallTiles(*doc, false, Wall(0)));
    EXPECT_TRUE(OnMesh(0, insert));
    const Box after = BoxOf(insert);
    EXPECT_EQ(after.minX, before.minX);
    EXPECT_EQ(after.maxZ, before.maxZ);
    TTileTextureParameters plain;
    // The texture expected is Decor's own with default parameters, which shows that a relay
    // without refitting still textures the layer.
    EXPECT_EQ(insert->Params.TextureId, Tile("Decor")->GetTexture(Textures(), plain, 2, 0xFFFFFF)->GLTextureId);
    // The result tells whether the wall had inserts to hang, so an untouched wall answers false.
    EXPECT_FALSE(TObjectsManagerTestAccess::RelayInsertedWallTiles(*doc, false, Wall(1))) << "no inserts there";
}

TEST_F(TileInserts, ListedInsertsAreMadeAgainTurnedForABandLaidAt90Degrees)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    // Only the lower band is turned. Its angle decides whether a listed tile's width and height
    // are swapped.
    const float bands[3] = {90.0f, 0.0f, 0.0f};
    Lay(0, "SCIANA_PLYTKI", Tile("White"), bands);

    // Starts from an empty list, so the three entries below are the only ones that can produce
    // inserts.
    TObjectsManagerTestAccess::Project(*doc).SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
    struct Entry {
        int row, column;
        const char* tile;
    } entries[] = {
        {1, 2, "Blue"},      // 300 x 600, made as 600 x 300
        {99, 0, "Blue"},     // no such cell: skipped
        {2, 3, "Missing"},   // not in the catalogue: skipped
    };
    // The entries differ only in cell and tile name; wall and zone are the same, so a skipped
    // entry is skipped for its cell or its tile.
    for (const Entry& e : entries) {
        TLoadedTileTextureListItem* item = TObjectsManagerTestAccess::Project(*doc).UsedTiles()->Append();
        item->kind = 3;
        item->wallIndex = 0;
        item->layerName = "SCIANA_PLYTKI";
        item->cellRow = e.row;
        item->cellColumn = e.column;
        item->tileName = e.tile;
    }
    TObjectsManagerTestAccess::ReinsertZoneTiles(*doc, Wall(0), Wall(0)->GetTileGridCreator("SCIANA_PLYTKI"), "SCIANA_PLYTKI", Mesh(0));

    // One of three entries yields an insert, and the two bad ones must not stop the good one.
    ASSERT_EQ(Inserts()->Count(), 1);
    const TTileLayer3DListIdData* id = Inserts()->IdData(0);
    EXPECT_EQ(id->Row, 1);
    EXPECT_EQ(id->Column, 2);
    // Blue is 300 x 600; at 90 degrees the sides change places, giving 600 x 300.
    EXPECT_EQ(id->TileWidth, 600);
    EXPECT_EQ(id->TileHeight, 300);
    EXPECT_EQ(Inserts()->LayerAt(0)->Tile, Tile("Blue"));
    EXPECT_TRUE(OnMesh(0, Inserts()->LayerAt(0)));

    // Asked again, the same cell gives the same insert, not a second one.
    TObjectsManagerTestAccess::ReinsertZoneTiles(*doc, Wall(0), Wall(0)->GetTileGridCreator("SCIANA_PLYTKI"), "SCIANA_PLYTKI", Mesh(0));
    // A cell that already holds its insert must not get another, or repeated rebuilds would pile
    // layers up.
    EXPECT_EQ(Inserts()->Count(), 1);
}

TEST_F(TileInserts, OnlyAnInsertLayerCanBeDeletedFromAWall)
{
    TiledRoom();
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 2, 2, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    // Baseline for both outcomes: a refused deletion keeps this count, the accepted one lowers it
    // by exactly one.
    const int layers = Mesh(0)->LayerCount();
    // A copy of the name, so it can still be used to build the references below and for the
    // deletion at the end.
    const std::string name = insert->GetName();

    TSurfaceRef secondOfItsName = TSurfaceRef::OnWall(Wall(0), name);
    // Occurrence 1 asks for the second layer of that name, while the wall has just the one insert.
    secondOfItsName.occurrence = 1;
    TSurfaceRef wholeWall = TSurfaceRef::OnWall(Wall(0), std::string());
    wholeWall.occurrence = -1;
    struct Case {
        const char* what;
        TSurfaceRef layer;
    } refused[] = {{"a zone layer", TSurfaceRef::OnWall(Wall(0), "SCIANA_PLYTKI")},
                   {"no layer of that name", TSurfaceRef::OnWall(Wall(0), "TILE_INSERT_NONE")},
                   {"a second layer of its name", secondOfItsName},
                   {"the wall as a whole", wholeWall},
                   {"no wall", TSurfaceRef::OnWall(nullptr, name)},
                   {"the floor", TSurfaceRef::OnFloor(name)}};
    // The mesh and the insert list are both checked after each refusal, since a deletion that
    // touched only one of them would leave the two out of step.
    for (const Case& c : refused) {
        doc->Edits().DeleteWallTileLayer(c.layer);
        EXPECT_EQ(Mesh(0)->LayerCount(), layers) << c.what;
        EXPECT_EQ(Inserts()->Count(), 1) << c.what;
    }

    doc->Edits().DeleteWallTileLayer(TSurfaceRef::OnWall(Wall(0), name));
    EXPECT_EQ(Mesh(0)->LayerCount(), layers - 1);
    EXPECT_EQ(Inserts()->Count(), 0);
    // Rebuilding hangs whatever the list still holds, so a layer removed from the mesh alone would
    // reappear here.
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(Mesh(0)->LayerCount(), layers - 1) << "and it does not come back";
}

TEST_F(TileInserts, ARoomReadBackGetsItsTilesAndInsertsFromTheList)
{
    TiledRoom();
    // A different wall and band from the first, so the restored tiles have to be matched by wall
    // index and layer name.
    Lay(2, "SCIANA_DECOR", Tile("Blue"));
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 3, 4, Tile("Decor")), nullptr);
    // Writes the laid tiles and the inserts into the used-tiles list, from which the room is
    // restored below.
    TObjectsManagerTestAccess::BuildWallTilesList(*doc, -1, true);
    // The items are copied by value, so they do not depend on the project that is about to be
    // cleared.
    std::vector<TLoadedTileTextureListItem> listed;
    for (const auto& item : doc->Edits().Model().UsedTiles()->Items())
        listed.push_back(*item);

    // What the project reader does: a new room of the same walls, the list
    // filled from the file, one rebuild.
    doc->Edits().ClearProject();
    EXPECT_EQ(Inserts()->Count(), 0) << "the old room's inserts went with it";
    EXPECT_EQ(Bindings()->BindingCount(), 0);
    // The same walls in the same order, because the listed items refer to a wall by its index.
    BuildRoom();
    TObjectsManagerTestAccess::Project(*doc).SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
    for (const TLoadedTileTextureListItem& item : listed)
        *TObjectsManagerTestAccess::Project(*doc).UsedTiles()->Append() = item;
    // This single rebuild has to lay the zone tiles before it makes the insert, whose cell (3, 4)
    // comes from the tiled zone's grid.
    doc->SceneFollower().RebuildScene();

    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, Tile("White"));
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(2), "SCIANA_DECOR")->Tile, Tile("Blue"));
    // A wall that had no tiles must not gain any from the list.
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(1), "SCIANA_PLYTKI"), nullptr);
    ASSERT_EQ(Inserts()->Count(), 1);
    EXPECT_EQ(Inserts()->IdData(0)->Row, 3);
    EXPECT_EQ(Inserts()->IdData(0)->Column, 4);
    EXPECT_TRUE(OnMesh(0, Inserts()->LayerAt(0)));
    // The texture shown on the mesh must be the one held in the wall's slot for that band; a
    // restored binding alone would not prove that the picture is there.
    EXPECT_EQ(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, Wall(0)->TextureSlots[0]->Texture->GLTextureId);
    // With the list empty, a later rebuild has nothing to apply a second time over the user's
    // changes.
    EXPECT_EQ(doc->Edits().Model().UsedTiles()->Count(), 0) << "the rebuild empties the list";
}

// A door from the catalogue carried over a wall opens it and sets the
// decorative tiles under it aside. Once the pointer leaves the view, or the
// drag ends without a drop, the wall's mesh is what it was before the drag:
// no opening, its decorative tile hung again.
TEST_F(TileInserts, AWallADraggedDoorLeftIsMadeAsItWasWithItsDecorativeTiles)
{
    TiledRoom();
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 1, 5, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    // The reference text is taken from a mesh that a rebuild made, the same way as the meshes it
    // is compared with.
    doc->SceneFollower().RebuildScene();
    const std::string before = doctest::MeshText(Mesh(0));
    doctest::TestElement* door =
        Catalogue("door", doctest::SlabModel("DRZWI", {"RAMA", "SKRZYDLO"}, 900, 150, 2000), 3);

    // Each case pairs a place on the wall with the command that ends the drag, called through a
    // member pointer so that one loop body serves both commands.
    const struct {
        const char* end;
        double along;  // where the door is carried, mm along wall 0
        void (TCommandServices::*step)();
    } ends[] = {
        {"the pointer left the view", 1100.0, &TCommandServices::TakeDraggedElementOutOfWalls},
        {"the drag ended", 1100.0, &TCommandServices::DeleteTemporaryElement},
        {"the drag ended away from the decorative tile", 3000.0, &TCommandServices::DeleteTemporaryElement},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.end);
        // What a drag over the wall does with the element of the drag.
        doc->Services().CreateTemporaryElement(door);
        TElementEx* dragged = doc->Services().DraggedElement();
        TPlacementTestAccess::MoveElementTo(*doc, dragged, static_cast<int>(PlanX(e.along)),
                                            static_cast<int>(PlanY(-75.0)));
        // The door is assigned before the rebuild, so the new mesh is cut with its opening.
        doc->AssignElementToWalls(dragged);
        doc->SceneFollower().RebuildScene();
        ASSERT_EQ(Wall(0)->Openings->Count(), 1);
        // Guards the comparison after the drag: if the door had changed nothing, finding the old
        // mesh again would prove nothing.
        ASSERT_NE(doctest::MeshText(Mesh(0)), before) << "the wall opened";
        // Works in both directions: at 1100 mm the decorative tile must be off the mesh, at 3000
        // mm it must still hang there.
        ASSERT_EQ(OnMesh(0, insert), e.along > 2000.0) << "a decorative tile under the door is set aside";

        (doc->Services().*e.step)();
        // The test calls no rebuild after the step, so the command itself has to close the wall
        // and hang the tile again.
        EXPECT_EQ(Wall(0)->Openings->Count(), 0);
        EXPECT_TRUE(OnMesh(0, insert));
        EXPECT_EQ(doctest::MeshText(Mesh(0)), before);
        // Ends the drag in the case where the pointer only left the view, and is a repeated call
        // in the other two. In either case the restored mesh must stay as it is, and the next
        // round starts without a dragged element.
        doc->Services().DeleteTemporaryElement();
        EXPECT_EQ(doctest::MeshText(Mesh(0)), before);
        EXPECT_EQ(Inserts()->Count(), 1);
    }
}
