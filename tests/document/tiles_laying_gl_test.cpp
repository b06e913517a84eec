// Laying tiles on wall zones, floor layers and element layers, and the tile
// properties applied to all walls at once.
#include "tests/document/tiles_fixture.h"

#include "catalogue/ObjectTextures.h"
#include "tests/document/document_access.h"

#include <algorithm>
#include <functional>
#include <tuple>

using namespace tilestest;

class TileLaying : public TilesGL {};

TEST_F(TileLaying, AWallZoneTakesTheTileItsSlotAndItsBandAngleAndKeepsThemThroughRebuilds)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TTile* blue = Tile("Blue");
    const float bands[3] = {90.0f, 0.0f, 0.0f};
    Lay(0, "SCIANA_PLYTKI", blue, bands);

    TTileAndTextureParameters* bound = Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, blue);
    ASSERT_NE(bound->TextureParameters, nullptr);
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 2) << "a new zone gets 2 mm of white grout";
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0xFFFFFF);
    EXPECT_EQ(Wall(0)->BandTileAngles[0], 90.0f);
    EXPECT_EQ(Wall(0)->BandTileAngles[1], 0.0f);

    TDaneTeksturyObiektu* slot = Wall(0)->TextureSlots[0];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->TileTexture, 1);
    const int glId = slot->Texture->GLTextureId;
    EXPECT_GT(glId, 0);

    // The rebuild inside the call made new meshes: the zone shows the tile,
    // the other zones and walls do not.
    EXPECT_EQ(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, glId);
    EXPECT_NE(Zone(0, "SCIANA_DECOR")->Params.TextureId, glId);
    EXPECT_NE(Zone(1, "SCIANA_PLYTKI")->Params.TextureId, glId);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(1), "SCIANA_PLYTKI"), nullptr);
    // The zone's grid takes the tile across the band laid at 90 degrees.
    const TVirtualGridCreator* grid = Wall(0)->GetTileGridCreator("SCIANA_PLYTKI");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetTileWidth(), 600.0f);
    EXPECT_EQ(grid->GetTileHeight(), 300.0f);

    const int before = Mesh(0)->PickingBase;
    doc->SceneFollower().RebuildScene();
    EXPECT_NE(Mesh(0)->PickingBase, before) << "a new mesh";
    EXPECT_EQ(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, glId);
}

TEST_F(TileLaying, ATileDroppedOnATiledZoneTakesOverTheGroutItShows)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const int index = ZoneIndex(0, "SCIANA_DECOR");
    TTileTextureParameters key;
    TTileTexture* groutedBlue = Tile("Blue")->GetTexture(Textures(), key, 5, 0x0000FF);
    doc->ApplyTileToObjectLayer(Mesh(0), nullptr, 0.0f, index, false, groutedBlue, nullptr);
    ASSERT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_DECOR")->Tile, Tile("Blue"))
        << "a texture alone names its tile";

    Lay(0, "SCIANA_DECOR", Tile("White"));
    TTileAndTextureParameters* bound = Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_DECOR");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, Tile("White"));
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 5);
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0x0000FF);
}

TEST_F(TileLaying, AFloorLayerTakesTheTileTheFloorGridAndTheAngle)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(doc->Services().GetFloorTileKind(), 0) << "an untextured floor";
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0), nullptr);

    LayOnFloor(0, Tile("Sand"), 0.0f);
    TTileAndTextureParameters* bound = doc->Services().GetFloorLayerTile(0);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, Tile("Sand"));
    EXPECT_EQ(doc->Services().GetFloorTileKind(), 1);
    ASSERT_NE(doc->Edits().Model().TileGridIfMade(), nullptr);
    EXPECT_EQ(doc->Edits().Model().TileGridIfMade()->GetTileWidth(), 200.0f);
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 0.0f);
    EXPECT_GT(doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId, 0);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(1), nullptr);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(-1), nullptr);
}

TEST_F(TileLaying, AnIndexOutsideTheMeshRecordsNothingAndNoObjectOrTextureDoesNothing)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const int basesBefore = LastWallPickingBase();
    doc->ApplyTileToObjectLayer(nullptr, Tile("Blue"), 0.0f, 0, false, nullptr, nullptr);
    EXPECT_EQ(LastWallPickingBase(), basesBefore) << "nothing redrawn without an object";

    doc->ApplyTileToObjectLayer(Mesh(0), Tile("Blue"), 0.0f, 500, false, nullptr, nullptr);
    EXPECT_EQ(Bindings()->BindingCount(), 0);
    EXPECT_GT(LastWallPickingBase(), basesBefore) << "rebuilt all the same";
}

TEST_F(TileLaying, TilePropertiesForAllWallsChangeBandsAnglesAndGroutWithOneRebuild)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    Lay(1, "SCIANA_DECOR", Tile("Blue"));
    Lay(2, "SCIANA_KOLOR", Tile("Sand"));
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 0, 1, Tile("Decor"));
    ASSERT_NE(insert, nullptr);

    const int before = LastWallPickingBase();
    doc->Edits().ApplyTilePropertiesToAllWalls(1000, 200, 0.0f, 90.0f, 0.0f, 2.7f, 3.0f, 0.0f, 0x0000FF, 0x00FF00,
                                       0x123456);
    // One rebuild gives each of the four walls one new mesh.
    EXPECT_EQ(LastWallPickingBase() - before, 4 * 250);

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Wall(i)->LowerBandHeight, 1000.0f);
        EXPECT_EQ(Wall(i)->DecorBandHeight, 200.0f);
        EXPECT_EQ(Wall(i)->BandTileAngles[1], 90.0f);
    }
    struct Case {
        int wall;
        const char* zone;
        int angle, grout, colour;
    } cases[] = {
        {0, "SCIANA_PLYTKI", 0, 2, 0x0000FF},   // 2.7 mm of grout is the 2 mm variant
        {1, "SCIANA_DECOR", 90, 3, 0x00FF00},
        {2, "SCIANA_KOLOR", 0, 0, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        TTileAndTextureParameters* bound = Bindings()->GetLayerTileAndTexture(Wall(c.wall), c.zone);
        ASSERT_NE(bound, nullptr);
        ASSERT_NE(bound->TextureParameters, nullptr);
        EXPECT_EQ(bound->TextureParameters->Angle, c.angle);
        EXPECT_EQ(bound->TextureParameters->GroutWidth, c.grout);
        EXPECT_EQ(bound->TextureParameters->GroutColour, c.colour);
        // The rebuilt zone shows that variant.
        EXPECT_EQ(Zone(c.wall, c.zone)->Params.TextureId,
                  Wall(c.wall)->TextureSlots[static_cast<std::size_t>(WallZoneIndex(c.zone))]->Texture->GLTextureId);
    }
    EXPECT_TRUE(OnMesh(0, insert)) << "the insert hangs on the new mesh";
}

TEST_F(TileLaying, TheLastFloorLayerDecidesTheFloorKind)
{
    EXPECT_EQ(doc->Services().GetFloorTileKind(), 2) << "no floor yet";
    Rooms(2);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 2);
    LayOnFloor(0, Tile("Sand"));
    EXPECT_EQ(doc->Services().GetFloorTileKind(), 0) << "the second floor, untextured, decides";

    struct Case {
        const char* file;
        int kind;
    } cases[] = {{"stoneM.jpg", 1}, {"parquetm.png", 1}, {"stoneP.jpg", 0}, {"stone.jpg", 0}};
    for (const Case& c : cases) {
        Show(doc->SceneFollower().Scene().Floor(), 1, TextureFile(c.file, qRgb(100, 100, 100)));
        EXPECT_EQ(doc->Services().GetFloorTileKind(), c.kind) << c.file;
    }
    LayOnFloor(1, Tile("White"));
    EXPECT_EQ(doc->Services().GetFloorTileKind(), 1);
}

// A tile laid makes again only what it was laid on: the wall's own mesh (so
// that its grids and inserts follow the tile), not the room's other walls;
// on the floor, no wall at all. The picture is the one a whole rebuild
// would draw.
TEST_F(TileLaying, ATileLaidMakesAgainOnlyTheWallItWasLaidOn)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    // A mesh made again gets a picking base of its own (its address may be
    // the old one's).
    std::vector<int> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(Mesh(i)->PickingBase);

    Lay(1, "SCIANA_PLYTKI", Tile("Blue"));
    EXPECT_NE(Mesh(1)->PickingBase, before[1]) << "the wall laid on is made again";
    for (int i : {0, 2, 3})
        EXPECT_EQ(Mesh(i)->PickingBase, before[static_cast<std::size_t>(i)]) << "wall " << i << " stays";
    EXPECT_GT(Zone(1, "SCIANA_PLYTKI")->Params.TextureId, 0);
    EXPECT_EQ(View()->FindObjectById(Mesh(1)->PickingBase), Mesh(1)) << "the new mesh is in the scene";
    const QImage laid = View()->RenderToImage(false);

    before[1] = Mesh(1)->PickingBase;
    LayOnFloor(0, Tile("Sand"), 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Mesh(i)->PickingBase, before[static_cast<std::size_t>(i)]) << "a floor tile leaves wall " << i;

    // What a whole rebuild would have shown.
    const QImage floorLaid = View()->RenderToImage(false);
    View()->InvalidateAllObjects();
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(View()->RenderToImage(false), floorLaid);
    EXPECT_NE(laid, floorLaid) << "the floor's tiles show";
}

// A tile laid on a floor zone, or a paint on it, goes onto every element's
// layer of the zone's name too, which marks every element for a rebuild:
// the elements are made again at once, showing on that layer what the zone
// shows (as their own looks say), as a whole rebuild makes them, and none is
// left waiting for some later rebuild (a window's glass would change in the
// saved project with whatever rebuild came next).
TEST_F(TileLaying, AFloorTileOrPaintMakesTheElementsItMarksAgainAtOnce)
{
    // Each element layer's look: its name, colour and texture.
    using Look = std::tuple<std::string, float, float, float, int>;
    auto looks = [&](const std::vector<TElementEx*>& elements) {
        std::vector<Look> all;
        for (TElementEx* e : elements)
            for (int i = 0; e->Object3D && i < e->Object3D->LayerCount(); ++i) {
                const TObject3DLayer* l = e->Object3D->Layer(i);
                all.emplace_back(l->GetName(), l->Params.Color[0], l->Params.Color[1], l->Params.Color[2],
                                 l->Params.TextureId);
            }
        return all;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* kept;  // the chair's layer look
    };
    const Case cases[] = {
        {"a tile laid on the floor", [&] { LayOnFloor(0, Tile("Sand")); }, "Sand"},
        {"a paint on the floor",
         [&] {
             TTeksturaElementu* stone = TextureFile("stone.jpg", qRgb(120, 120, 120));
             stone->Name = "Stone";
             TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(stone, 0, "STONE");
             ASSERT_TRUE(doc->Edits().PaintLayer(TSurfaceRef::OnFloor(doc->SceneFollower().Scene().Floor()->Layer(0)->GetName()), *stone));
         },
         "stone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        BuildRoom(false, true);  // a window with a pane of glass
        TElementEx* chair = Place(Catalogue("chair", doctest::SlabModel("KRZESLO", {"SIEDZISKO", "PODLOGA0"}, 400,
                                                                        400, 900)),
                                  2000, 1500);
        doc->SceneFollower().RebuildScene();
        c.change();
        EXPECT_EQ(chair->RebuildNeeded, 0);
        EXPECT_EQ(window->RebuildNeeded, 0);
        const TObject3DLayer* zone = doc->SceneFollower().Scene().Floor()->Layer(0);
        const TObject3DLayer* seat = chair->Object3D->Layer(chair->Object3D->FindLayerByName("PODLOGA0"));
        EXPECT_GT(zone->Params.TextureId, 0);
        EXPECT_EQ(seat->Params.TextureId, zone->Params.TextureId) << "the chair's layer shows the zone's finish";
        ASSERT_TRUE(chair->Looks);
        const auto look = std::find_if(chair->Looks->begin(), chair->Looks->end(),
                                       [](const TElementLayerLook& l) { return l.Layer == "PODLOGA0"; });
        ASSERT_NE(look, chair->Looks->end());
        EXPECT_EQ(look->Texture, c.kept) << "the chair keeps it";
        const std::vector<Look> made = looks({chair, window});
        View()->InvalidateAllObjects();
        doc->SceneFollower().RebuildScene();
        EXPECT_EQ(made, looks({chair, window})) << "what a whole rebuild makes";
    }
}
