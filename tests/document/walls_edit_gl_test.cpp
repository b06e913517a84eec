// Walls added and deleted through the document, with the tiles, textures
// and inserted tiles of the walls that stay; band layout; the view mode.
#include "tests/document/tiles_fixture.h"

#include <functional>
#include <limits>

#include "view3d/CupboardHooks.h"
#include "tests/document/document_access.h"

using namespace tilestest;

namespace {

// Gives the smallest x among all face corners of the layer, which the tests use as the place of an
// inserted tile.
double MinX(const TObject3DLayer* layer)
{
    // The search starts from the largest double so that the first corner replaces it; a layer
    // without faces gives that value back.
    double m = std::numeric_limits<double>::max();
    for (int f = 0; f < layer->FaceCount(); ++f)
        for (const Point3& c : layer->Face(f)->Corners())
            m = std::min(m, c.x);
    return m;
}

}  // namespace

// The helpers split the work: FurnishedRoom lays out a room whose walls differ from one another
// and notes where the insert lies, the test then edits walls, and ExpectRoomKept compares what is
// left with those notes.
class WallsEdit : public TilesGL {
protected:
    void TearDown() override
    {
        TilesGL::TearDown();
        // The factory is static and outlives the document. The one set in the designer test holds
        // a reference to a local counter, so it must not stay set for the next test.
        TObjectsManager::SetCupboardsFactory(nullptr);
    }

    // The room with wall 0's lower band tiled (an insert in it), wall 2's
    // upper part painted and wall 3's bands and angles changed.
    void FurnishedRoom()
    {
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
        insert = Insert(0, "SCIANA_PLYTKI", 1, 3, Tile("Decor"));
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_NE(insert, nullptr);
        paint = TextureFile("paint.jpg", qRgb(90, 140, 90), "M-3", 3);
        // The record is fetched back by index 0 on the next line, so it has to be the first in the
        // list. The check for paint.jpg at the end of this helper would show if another one had
        // been taken.
        doc->Edits().Model().Walls()->WallTextures->Add(paint, 0, "SCIANA_KOLOR");
        doc->SetWallZoneTexture(Wall(2), "SCIANA_KOLOR", doc->Edits().Model().Walls()->WallTextures->GetAt(0), nullptr);
        float bottom = 900.0f, decor = 150.0f;
        // The values 900, 150 and the angles 90, 0, 90 are those ExpectRoomKept looks for; change
        // them in both places.
        doc->Edits().SetWallBands(Wall(3), &bottom, &decor, 90, 0, 90);
        doc->SceneFollower().RebuildScene();
        // Measured after the last rebuild, so later comparisons are with the insert as it lies on
        // the finished room.
        insertX = MinX(insert);
        ASSERT_EQ(ShownFile(Zone(2, "SCIANA_KOLOR")), "paint.jpg");
    }

    // What the room keeps of FurnishedRoom (wall 2 and 3 at the positions given).
    void ExpectRoomKept(int wall2, int wall3)
    {
        EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, Tile("White"));
        // The layer on the mesh and the wall's slot must name the same GL texture, which shows
        // that the rebuilt mesh was filled from the slot.
        EXPECT_EQ(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, Wall(0)->TextureSlots[0]->Texture->GLTextureId);
        ASSERT_EQ(Inserts()->Count(), 1);
        // The pointers are compared: the insert must be the same layer object carried over to the
        // new mesh, and not an equal one made afresh.
        EXPECT_EQ(Inserts()->LayerAt(0), insert);
        EXPECT_TRUE(OnMesh(0, insert));
        EXPECT_NEAR(MinX(insert), insertX, 1e-3) << "in the same cell";
        EXPECT_EQ(ShownFile(Zone(wall2, "SCIANA_KOLOR")), "paint.jpg");
        EXPECT_EQ(Wall(wall3)->LowerBandHeight, 900.0f);
        EXPECT_EQ(Wall(wall3)->DecorBandHeight, 150.0f);
        EXPECT_EQ(Wall(wall3)->BandTileAngles[0], 90.0f);
        EXPECT_EQ(Wall(wall3)->BandTileAngles[2], 90.0f);
    }

    // Set by FurnishedRoom and used after rebuilds to recognise the layer; the fixture does not
    // delete it.
    TTileObject3DLayer* insert = nullptr;
    TTeksturaElementu* paint = nullptr;
    double insertX = 0.0;
};

TEST_F(WallsEdit, AWallAddedBesideTheRoomLeavesTheOtherWallsAsTheyWere)
{
    FurnishedRoom();
    // The defaults are changed only once the room is furnished, and differ from wall 3's 900 and
    // 150, so a default that spilled over to an existing wall would show in ExpectRoomKept.
    doc->Edits().SetDefaultBandHeights(1000, 50);
    TWallSegment* added = doc->Edits().AddWall(doctest::P(6000, 0), doctest::P(6000, 2000), false, 150.0, 2600.0, 0, false);
    ASSERT_NE(added, nullptr);
    doc->SceneFollower().RebuildScene();

    ExpectRoomKept(2, 3);
    EXPECT_EQ(added->LowerBandHeight, 1000.0f) << "new walls take the default bands";
    EXPECT_EQ(added->DecorBandHeight, 50.0f);
    EXPECT_EQ(added->BandTileAngles[0], 0.0f);
    EXPECT_NE(added->Object3D, nullptr);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(added, "SCIANA_PLYTKI"), nullptr);
}

TEST_F(WallsEdit, AWallThatCutsAnotherLeavesItsTilesOnBothPiecesAndItsInsertsWhereTheWallStands)
{
    FurnishedRoom();
    // A second insert in the same band but farther along: the cut at x = 2000 falls between the
    // two, so one must stay and the other go.
    TTileObject3DLayer* beyond = Insert(0, "SCIANA_PLYTKI", 1, 16, Tile("Decor"));
    ASSERT_NE(beyond, nullptr);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(Inserts()->Count(), 2);

    // A partition from the middle of wall 0 into the room cuts wall 0 in two.
    TWallSegment* added =
        doc->Edits().AddWall(doctest::P(2000, 0), doctest::P(2000, 1500), true, 100.0, 2600.0, 0, false);
    ASSERT_NE(added, nullptr);
    doc->SceneFollower().RebuildScene();
    // Four walls of the room, the partition and the cut-off piece make six. The piece is last in
    // the list, while wall 0 keeps its index and now ends at x = 2000.
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 6);
    TWallSegment* piece = doc->Edits().Model().Walls()->Segments[5];
    ASSERT_EQ(Wall(0)->EndPoint.x, 2000.0);

    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(piece, "SCIANA_PLYTKI")->Tile, Tile("White"))
        << "the cut-off piece keeps the tiles";
    ASSERT_EQ(Inserts()->Count(), 1) << "the insert beyond the cut had no cell left";
    EXPECT_EQ(Inserts()->LayerAt(0), insert);
    EXPECT_TRUE(OnMesh(0, insert));
    EXPECT_NEAR(MinX(insert), insertX, 1e-3);
}

TEST_F(WallsEdit, DeletingAWallKeepsTheOthersAndForgetsWhatLayOnIt)
{
    FurnishedRoom();
    Lay(1, "SCIANA_DECOR", Tile("Blue"));
    // The pointer is taken before the deletion because Wall(1) means another wall afterwards.
    TWallSegment* gone = Wall(1);
    ASSERT_NE(Insert(1, "SCIANA_DECOR", 0, 1, Tile("Decor")), nullptr);
    // Two inserts before the deletion, while ExpectRoomKept wants exactly one: wall 1's must go
    // and wall 0's must stay.
    ASSERT_EQ(Inserts()->Count(), 2);

    doc->Edits().DeleteWall(gone);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 3);
    // Walls 2 and 3 are now 1 and 2, and keep what they had.
    ExpectRoomKept(1, 2);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(gone, ""), nullptr);
    // Index 1 now belongs to the former wall 2, which must not inherit the tile that lay on the
    // wall deleted from that place.
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(1), "SCIANA_DECOR"), nullptr);

    // Neither null nor a wall that is not in the document's list may change the count of three.
    doc->Edits().DeleteWall(nullptr);
    TWallSegment stranger;
    doc->Edits().DeleteWall(&stranger);
    EXPECT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 3);
}

TEST_F(WallsEdit, WallEndsAreEqualOnlyWhenExactlyEqual)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    struct Case {
        const char* what;
        Point3 end;
        bool added;
    } cases[] = {
        {"equal ends", doctest::P(1000, 1000), false},
        {"a millionth apart", doctest::P(1000, 1000.000001), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, since the walls add up: the first case leaves four, the second
        // makes five.
        const int before = doc->Edits().Model().Walls()->SegmentCount();
        // Cleared first, so that a snapshot found after the call can only come from this AddWall.
        TObjectsManagerTestAccess::Project(*doc).SetUsedTiles(nullptr);
        TWallSegment* w = doc->Edits().AddWall(doctest::P(1000, 1000), c.end, false, 100.0, 2600.0, 0, false);
        EXPECT_EQ(w != nullptr, c.added);
        EXPECT_EQ(doc->Edits().Model().Walls()->SegmentCount(), before + (c.added ? 1 : 0));
        // Either way the snapshot was taken (the meshes went into it).
        EXPECT_NE(doc->Edits().Model().UsedTiles(), nullptr);
        // Even the refused wall costs the room its meshes until the next rebuild, so a caller has
        // to rebuild whether or not it got a wall back.
        EXPECT_EQ(Mesh(0), nullptr);
        doc->SceneFollower().RebuildScene();
        EXPECT_NE(Mesh(0), nullptr);
    }
}

TEST_F(WallsEdit, BandHeightsReadBackWithinTheWall)
{
    BuildRoom();
    TWallSegment* w = Wall(0);
    struct Case {
        float height, bottom, decor;
        // The lower band is limited to the wall, the decorative band to what is left above it, and
        // the top gets the rest. For 2600, 1200 and 1500 the decorative band is cut to 2600 - 1200
        // = 1400 and the top is 0; negative heights read as 0.
        int expectBottom, expectDecor, expectTop;
    } cases[] = {
        {2600, 1200, 100, 1200, 100, 1300},
        {2600, 1200, 1500, 1200, 1400, 0},
        {1000, 1200, 100, 1000, 0, 0},
        {2600, -5, -7, 0, 0, 2600},
    };
    for (const Case& c : cases) {
        // The fields are written directly, because SetWallBands corrects values itself (below, -5
        // becomes 1) and the reading would not be tested with them.
        w->Height = c.height;
        w->LowerBandHeight = c.bottom;
        w->DecorBandHeight = c.decor;
        int bottom = -1, decor = -1, top = -1, height = -1, a0 = -1, a1 = -1, a2 = -1;
        doc->Services().GetWallBands(w, &bottom, &decor, &top, &height, &a0, &a1, &a2);
        EXPECT_EQ(bottom, c.expectBottom) << c.bottom;
        EXPECT_EQ(decor, c.expectDecor) << c.decor;
        EXPECT_EQ(top, c.expectTop);
        EXPECT_EQ(height, static_cast<int>(c.height));
    }
    int bottom = 7, decor = 7, top = 7, height = 7, angle = 7;
    // Without a wall the four heights are set to 0 and the angle keeps its 7. The last two
    // arguments show that null is accepted for angles the caller does not want.
    doc->Services().GetWallBands(nullptr, &bottom, &decor, &top, &height, &angle, nullptr, nullptr);
    EXPECT_EQ(bottom + decor + top + height, 0);
    EXPECT_EQ(angle, 7) << "no angles without a wall";

    float negative = -5.0f, decor0 = 0.0f;
    doc->Edits().SetWallBands(w, &negative, &decor0, 0, 45, 90);
    // Writing has a lower limit of 1 for the lower band, where reading has 0; the decorative band
    // may be 0.
    EXPECT_EQ(w->LowerBandHeight, 1.0f);
    EXPECT_EQ(w->DecorBandHeight, 0.0f);
    EXPECT_EQ(w->BandTileAngles[1], 45.0f);
}

TEST_F(WallsEdit, BandsOnAllWallsRebuildEachWallOnceAndAZeroLowerBandIsOneMillimetre)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const int before = LastWallPickingBase();
    doc->Edits().SetBandsOnAllWalls(0, 300, 90.0f, 0.0f, 45.5f);
    // Each wall mesh made moves the picking base on by 250, so four walls built once give 1000; a
    // second round of rebuilding would give 2000.
    EXPECT_EQ(LastWallPickingBase() - before, 4 * 250);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Wall(i)->LowerBandHeight, 1.0f);
        EXPECT_EQ(Wall(i)->DecorBandHeight, 300.0f);
        EXPECT_EQ(Wall(i)->BandTileAngles[0], 90.0f);
        // The 45.5 passed in comes back as 45: the fraction is dropped, not rounded up.
        EXPECT_EQ(Wall(i)->BandTileAngles[2], 45.0f) << "angles are whole degrees";
    }
}

namespace {

class CountingDesigner : public TDocumentCupboardHooks, public TCupboardViewHooks {
public:
    TElementLista* Cupboards() override { return &parts; }
    TWalls* Room() override { return nullptr; }
    bool AutoBacking() const override { return false; }
    TCupboardViewHooks* ViewHooks() override { return this; }
    void ComputeRelations(TObjectsManager&, RelatedElements&) override {}
    void MoveRelated(TObjectsManager&, TElementEx*, float, float, float) override {}
    void AddCompanion(TObjectsManager&, TElementEx*) override {}
    void RemoveUnattached(TObjectsManager&) override {}
    void Flip(TObjectsManager&, TElementEx*, bool) override {}
    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL&) override {}
    bool IsHiddenFromIdImage(const TObject3D*) override { return false; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt&) override {}

    // Cupboards and SceneObjects give out these members themselves, so what they return is good
    // only while the designer lives.
    TElementLista parts;
    std::vector<TObject3D*> scene;
};

}  // namespace

TEST_F(WallsEdit, TheDesignerModeMakesItsDesignerOnce)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    int made = 0;
    TObjectsManager::SetCupboardsFactory([&made](TObjectsManager&, TMyOpenGL&) {
        ++made;
        return std::unique_ptr<TDocumentCupboardHooks>(std::make_unique<CountingDesigner>());
    });
    doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
    // Asking again for the mode already shown must not call the factory a second time.
    doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::CupboardDesigner);
    doc->SceneFollower().SetViewMode(TSceneMode::Perspective);
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::Perspective);
    EXPECT_NE(doc->GetCupboards(), nullptr) << "kept for the document's life";
    EXPECT_NE(Mesh(0), nullptr) << "the room's walls are back";
}

TEST_F(WallsEdit, WallsAreFoundByTheirMeshAndTheSelection)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(doc->FindWallByObject3D(Mesh(2)), Wall(2));
    // The floor is a mesh of the scene but no wall's, so the lookup gives null, as it does for
    // null itself.
    EXPECT_EQ(doc->FindWallByObject3D(doc->SceneFollower().Scene().Floor()), nullptr);
    EXPECT_EQ(doc->FindWallByObject3D(nullptr), nullptr);
    View()->State().ClearSelection();
    EXPECT_EQ(doc->Services().GetSelectedWall(), nullptr);
    View()->State().Select(Mesh(3));
    EXPECT_EQ(doc->Services().GetSelectedWall(), Wall(3));
    View()->State().Select(doc->SceneFollower().Scene().Floor());
    EXPECT_EQ(doc->Services().GetSelectedWall(), nullptr);
}

// Whatever rebuilds a wall's mesh while one of its bands is selected, the
// selection stays on that band of the wall's mesh of the moment (never on a
// mesh that went, never by a picking id handed out again) and is no news to
// the observers; where the wall's mesh goes before a new one is made (a wall
// that cuts it, the wall deleted), the selection goes too and the observers
// hear it once.
TEST_F(WallsEdit, TheSelectionFollowsItsBandThroughEveryRebuildOrGoesAndSaysSo)
{
    FurnishedRoom();
    struct Told : TViewStateObserver {
        std::vector<std::pair<int, int>> calls;
        // Keeps each call in order, so a test can tell silence, one message and repeated messages
        // apart.
        void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    } told;
    TViewState& state = View()->State();
    state.AddObserver(&told);
    struct Case {
        const char* what;
        std::function<void()> run;
        bool kept;
    };
    // The cases run in this order on one room, with nothing restored between them. Those that keep
    // the selection come first; then wall 0 is cut, and last the piece still at index 0 is
    // deleted.
    const Case cases[] = {
        {"the wall rebuilt alone", [&] { TObjectsManagerTestAccess::RebuildWallObject3D(*doc, Wall(0)); }, true},
        {"the whole scene rebuilt", [&] { doc->SceneFollower().RebuildScene(); }, true},
        {"bands on every wall", [&] { doc->Edits().SetBandsOnAllWalls(1500, 100, 0.0f, 0.0f, 0.0f); }, true},
        {"tile properties on every wall",
         [&] { doc->Edits().ApplyTilePropertiesToAllWalls(1400, 80, 0, 0, 0, 2, 2, 2, 0, 0, 0); }, true},
        {"a tile laid on the selected band", [&] { Lay(0, "SCIANA_PLYTKI", Tile("Blue")); }, true},
        {"a wall added that cuts it",
         [&] {
             ASSERT_NE(doc->Edits().AddWall(doctest::P(2000, 0), doctest::P(2000, 1500), true, 100.0, 2600.0, 0, false),
                       nullptr);
             doc->SceneFollower().RebuildScene();
         },
         false},
        {"the wall deleted",
         [&] {
             doc->Edits().DeleteWall(Wall(0));
             doc->SceneFollower().RebuildScene();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected afresh for each case, and before the calls are cleared, so that the news of
        // this selection is not counted against the edit.
        state.Select(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"));
        told.calls.clear();
        c.run();
        if (!c.kept) {
            EXPECT_FALSE(state.HasSelection());
            // Exactly one message, with -1 for both id and face, although the edit and the scene
            // rebuild after it both ran.
            EXPECT_EQ(told.calls, (std::vector<std::pair<int, int>>{{-1, -1}}));
            continue;
        }
        ASSERT_EQ(state.SelectedObject(), Mesh(0)) << "on the wall's mesh of the moment";
        // The id must lead to the new mesh too, as a rebuilt mesh has a new picking base and the
        // old id would be stale.
        EXPECT_EQ(View()->FindObjectById(state.SelectedId()), Mesh(0));
        ASSERT_GE(state.SelectedFace(), 0);
        // The face is an index into the mesh's layers, so the band is checked by name on the mesh
        // as it is now.
        EXPECT_EQ(Mesh(0)->Layer(state.SelectedFace())->GetName(), "SCIANA_PLYTKI");
        EXPECT_TRUE(told.calls.empty());
        EXPECT_EQ(doc->Services().GetSelectedWall(), Wall(0));
    }
    // The observer is a local of this test and has to be taken off before it goes out of scope, as
    // the view state lives on into TearDown.
    state.RemoveObserver(&told);
}
