// The surface panel following the view's selection (colours offered, tabs,
// rotation buttons, layout command), colours and textures dropped on
// surfaces, the colour picker, and the tile layout settings of a wall and a
// floor zone; on EGL with a recording main window.
#include "tests/app/tiles_fixture.h"

#include "catalogue/ElementEx.h"
#include "model3d/TileInserts.h"
#include "platform/image/Image.h"
#include "tests/document/document_access.h"

#include <QTest>

using namespace tilesapp;
using tessavo::app::TTileLayoutSettings;

class TilesPanel : public TilesCommandsGL {
protected:
    // Paints for every zone and one for the bottom zone only, a paint for the
    // top zone, and a floor material.
    void Paints() {
        TTeksturyObiektu* wall = doc->Edits().Model().Walls()->WallTextures.get();
        wall->Add(TextureFile("Sky.jpg", qRgb(120, 160, 220)), 0, "*");
        wall->Add(TextureFile("Apricot.jpg", qRgb(240, 180, 120)), 0, "SCIANA_PLYTKI");
        wall->Add(TextureFile("Olive.jpg", qRgb(120, 130, 60)), 0, "SCIANA_KOLOR");
        TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(TextureFile("Oak.jpg", qRgb(160, 110, 60)), 0, "*");
    }
    std::vector<QString> Offered() const { return window.hiddenTexts; }
    // A floor zone's layout as OK gives it: tiles turned by 90 degrees, 4 mm of grey grout.
    static bool TurnedWithGreyGrout(TTileLayoutSettings& s) {
        s.FloorAngle = 90;
        s.FloorGrout = 4;
        s.FloorColour = 0x808080;
        return true;
    }
    // What the texture worker does at its end.
    void FinishLoad() { window.FinishTextureWorker(*tiles); }
    int ColourTag(const std::string& name) const {
        for (int i = 0; i < static_cast<int>(window.lists.LoadedColourEntries().size()); ++i)
            if (tiles->GetShownTexture(i) && tiles->GetShownTexture(i)->Texture->Name == name) return i;
        return -1;
    }
    // An element with one layer "FRONT" and colour variants of two categories.
    TElementEx* Cabinet() {
        doctest::TestElement* c = Catalogue("cabinet", doctest::SlabModel("SZAFKA", {"FRONT", "BODY"}, 600, 400, 800));
        TTeksturyObiektu* variants = c->GetObjectTextures();
        auto variant = [&](const char* name, const char* category, const char* layer) {
            TTeksturaElementu* t = TextureFile(name, qRgb(200, 200, 200));
            t->CategoryName = category;
            variants->Add(t, 0, layer);
        };
        variant("Walnut.jpg", " Wood ", "FRONT");
        variant("Gloss white.jpg", "Lacquer", "FRONT");
        variant("Ash.jpg", "wood", "*");
        variant("Steel.jpg", "", "BODY");
        TElementEx* e = Place(c, 2000.0, 600.0);
        doc->SceneFollower().RebuildScene();
        View()->Render(true, false);
        return e;
    }
};

TEST_F(TilesPanel, AWallZoneOffersItsPaintsAndTheLayoutCommand) {
    Room();
    Paints();
    const int zone = ZoneIndex(0, "SCIANA_PLYTKI");
    Select(Mesh(0), zone);
    window.tilesTabEnabled = false;  // as an element's colour variants leave it
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnWall(Wall(0), "SCIANA_PLYTKI"));

    EXPECT_EQ(Offered(), (std::vector<QString>{"Apricot.jpg", "Sky.jpg"})) << "sorted by name, other zones left out";
    EXPECT_EQ(window.coloursTabText, 274);
    EXPECT_TRUE(window.tilesTabEnabled) << "a wall band is tiled as well as painted";
    EXPECT_FALSE(window.pickerTab);
    EXPECT_FALSE(window.angleButtons);
    EXPECT_TRUE(window.tileSettings);
    EXPECT_GT(window.coloursPageShown, 0);
    EXPECT_FALSE(window.busyCursor);
    ASSERT_EQ(window.workersStarted.size(), 1u);
    EXPECT_TRUE(window.coloursBusy) << "the spinner turns while previews load";

    // A second selection while the previews load changes nothing in the panel.
    const int floorLayer = 0;
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnFloor(doc->SceneFollower().Scene().Floor()->Layer(floorLayer)->GetName()));
    EXPECT_EQ(window.coloursTabText, 274);
    EXPECT_EQ(window.workersStarted.size(), 1u);

    FinishLoad();
    EXPECT_FALSE(window.coloursBusy);
    ASSERT_EQ(window.lists.LoadedColourEntries().size(), 2u);
    EXPECT_EQ(tiles->GetShownTexture(0)->Texture->Name, "Apricot.jpg");
    EXPECT_EQ(tiles->GetShownTexture(2), nullptr);

    // The same paints again (another zone of the same wall): no reload.
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnWall(Wall(0), "SCIANA_PLYTKI"));
    EXPECT_EQ(window.workersStarted.size(), 1u);
}

// A wall clicked as a whole offers the walls' finishes of every zone, each
// once, and leaves the panel's size alone; a finish taken from that list
// goes on a zone that lists it. A click while another list loads waits for
// that load, unless another selection came after it.
TEST_F(TilesPanel, AWallClickedAsAWholeOffersEveryPaintOfTheWallsOnce) {
    Room();
    Paints();
    TTeksturyObiektu* listed = doc->Edits().Model().Walls()->WallTextures.get();
    listed->Add(listed->GetAt(2)->Texture, 0, "SCIANA_GORA");  // Olive again, for another zone
    auto clickWall = [&](int wall) {
        Select(Mesh(wall), -1);
        const TSurfaceRef whole = doc->Services().SelectedSurface();
        ASSERT_TRUE(whole.IsWall() && !whole.HasLayer());
        tiles->OnSceneSelectionChanged(whole);  // the view's own report of the selection
        tiles->SelectSurfaceForFinishing(whole);
    };

    clickWall(0);
    EXPECT_EQ(Offered(), (std::vector<QString>{"Apricot.jpg", "Olive.jpg", "Sky.jpg"}));
    EXPECT_EQ(window.coloursTabText, 274);
    EXPECT_GT(window.coloursPageShown, 0);
    EXPECT_EQ(window.panelEnlarged, 0) << "a click leaves the column as it is";
    EXPECT_FALSE(window.tileSettings) << "no zone to lay out";
    ASSERT_EQ(window.workersStarted.size(), 1u);
    EXPECT_TRUE(window.coloursBusy);
    FinishLoad();
    EXPECT_FALSE(window.coloursBusy);

    // Another wall offers the same: the list stays.
    clickWall(1);
    EXPECT_EQ(window.workersStarted.size(), 1u);

    const auto band = PixelOf(Mesh(0), "SCIANA_KOLOR");
    ASSERT_TRUE(band);
    window.selectedColourTag = ColourTag("Olive.jpg");
    ASSERT_GE(window.selectedColourTag, 0);
    tiles->TeksturaDragDrop(band->x(), band->y(), false);
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_KOLOR")), "Olive.jpg");

    // An element's variants loading: the click waits for them, then the walls' finishes come.
    TElementEx* cabinet = Cabinet();
    TObject3D* model = cabinet->Object3D;
    const TSurfaceRef front = TSurfaceRef::OnElement(doc->Services().ElementId(cabinet), "FRONT");
    Select(model, model->FindLayerByName("FRONT"));
    tiles->OnSceneSelectionChanged(front);
    ASSERT_EQ(window.workersStarted.size(), 2u);
    clickWall(0);
    EXPECT_EQ(Offered(), (std::vector<QString>{"Gloss white.jpg"}));
    FinishLoad();
    EXPECT_EQ(Offered(), (std::vector<QString>{"Apricot.jpg", "Olive.jpg", "Sky.jpg"}));
    EXPECT_EQ(window.coloursTabText, 274);
    ASSERT_EQ(window.workersStarted.size(), 3u);
    FinishLoad();

    // ... unless the element was selected again before that load ended.
    Select(model, model->FindLayerByName("FRONT"));
    tiles->OnSceneSelectionChanged(front);
    ASSERT_EQ(window.workersStarted.size(), 4u);
    clickWall(0);
    Select(model, model->FindLayerByName("FRONT"));
    tiles->OnSceneSelectionChanged(front);
    FinishLoad();
    EXPECT_EQ(Offered(), (std::vector<QString>{"Gloss white.jpg"}));
    EXPECT_EQ(window.workersStarted.size(), 4u);
}

TEST_F(TilesPanel, AFloorZoneOffersMaterialsAndTheLayoutCommandOnlyWhenTiled) {
    Room();
    Paints();
    Select(doc->SceneFollower().Scene().Floor(), 0);
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnFloor(doc->SceneFollower().Scene().Floor()->Layer(0)->GetName()));
    EXPECT_EQ(Offered(), (std::vector<QString>{"Oak.jpg"}));
    EXPECT_EQ(window.coloursTabText, 275);
    EXPECT_TRUE(window.tilesTabEnabled);
    EXPECT_TRUE(window.angleButtons);
    EXPECT_EQ(window.angleShown, 0);
    EXPECT_FALSE(window.tileSettings) << "an untiled floor has no layout";
    FinishLoad();

    LayOnFloor(0, Tile("Sand"));
    Select(doc->SceneFollower().Scene().Floor(), 0);
    tiles->UpdateTileSettingsCommand();
    EXPECT_TRUE(window.tileSettings);

    // A click into nothing resets the panel, and its list offers nothing.
    ASSERT_FALSE(window.hiddenTexts.empty());
    tiles->OnSceneSelectionChanged(TSurfaceRef());
    EXPECT_EQ(window.hints.back(), 252);
    EXPECT_FALSE(window.angleButtons);
    EXPECT_FALSE(window.tileSettings);
    EXPECT_TRUE(window.hiddenTexts.empty());
}

TEST_F(TilesPanel, AnElementLayerOffersTheVariantsOfTheCategoryThatSortsFirst) {
    Room();
    TElementEx* cabinet = Cabinet();
    TObject3D* model = cabinet->Object3D;
    ASSERT_NE(model, nullptr);
    const int front = model->FindLayerByName("FRONT");
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnElement(doc->Services().ElementId(doc->FindElementByObject3D(model)), model->Layer(front)->GetName()));
    // "Lacquer" and "Wood"/"wood" (one category, letter case aside): "Lacquer" first.
    EXPECT_EQ(Offered(), (std::vector<QString>{"Gloss white.jpg"}));
    EXPECT_EQ(window.coloursTabText, 276);
    EXPECT_TRUE(window.pickerTab);
    EXPECT_TRUE(window.selectionCommands);
    EXPECT_FALSE(window.tileSettings);

    // Cleared (Esc) while the variants load: the load ends first, then the
    // variants and the picker go.
    ASSERT_TRUE(window.workerRunning);
    tiles->OnSceneSelectionChanged(TSurfaceRef());
    EXPECT_TRUE(window.pickerTab);
    FinishLoad();
    EXPECT_FALSE(window.pickerTab);
    EXPECT_TRUE(window.hiddenTexts.empty());
    EXPECT_TRUE(window.lists.LoadedColourEntries().empty());
}

TEST_F(TilesPanel, ADecorativeTileSelectedLeavesOnlyTheDeleteIcon) {
    Room();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    TTileObject3DLayer* insert = Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor"));
    ASSERT_NE(insert, nullptr);
    const int index = Mesh(0)->FindLayerByName(insert->GetName());
    window.workerRunning = true;  // even while previews load
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnWall(Wall(0), Mesh(0)->Layer(index)->GetName()));
    EXPECT_TRUE(window.selectionCommands);
    EXPECT_EQ(window.decorativeIcons, 1);
}

TEST_F(TilesPanel, APaintDroppedOnATiledZoneReplacesItsTilesAndDecorativeTiles) {
    Room();
    Paints();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor")), nullptr);
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnWall(Wall(0), "SCIANA_PLYTKI"));
    FinishLoad();
    const auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
    ASSERT_TRUE(p);

    // A paint for any zone changes a zone only when the walls offer it for
    // that zone by name.
    window.selectedColourTag = ColourTag("Sky.jpg");
    EXPECT_TRUE(tiles->TeksturaDragOver(p->x(), p->y()));
    doc->Edits().ClearModified();
    tiles->TeksturaDragDrop(p->x(), p->y(), false);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile, Tile("White"));
    EXPECT_EQ(Inserts()->Count(), 1);
    EXPECT_FALSE(doc->Edits().Modified());
    EXPECT_EQ(window.selectedColourTag, -1);

    window.selectedColourTag = ColourTag("Apricot.jpg");
    tiles->TeksturaDragDrop(p->x(), p->y(), false);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(Inserts()->Count(), 0);
    ASSERT_NE(Wall(0)->TextureSlots[0], nullptr);
    EXPECT_EQ(Wall(0)->TextureSlots[0]->Texture->Name, "Apricot.jpg");
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_PLYTKI")), "Apricot.jpg");
    EXPECT_TRUE(doc->Edits().Modified());
}

TEST_F(TilesPanel, AColourVariantGoesOnlyOntoItsLayerAndWithShiftOntoEveryElement) {
    Room();
    TElementEx* left = Cabinet();
    TElementEx* right = Place(left->GetCatalogueElement(), 3000.0, 600.0);
    doc->SceneFollower().RebuildScene();
    View()->Render(true, false);
    TObject3D* model = left->Object3D;
    const int front = model->FindLayerByName("FRONT");
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnElement(doc->Services().ElementId(doc->FindElementByObject3D(model)), model->Layer(front)->GetName()));
    FinishLoad();
    window.selectedColourTag = ColourTag("Gloss white.jpg");
    ASSERT_GE(window.selectedColourTag, 0);

    const auto onFront = PixelOf(model, "FRONT");
    const auto onBody = PixelOf(model, "BODY");
    ASSERT_TRUE(onFront && onBody);
    EXPECT_TRUE(tiles->TeksturaDragOver(onFront->x(), onFront->y()));
    EXPECT_FALSE(tiles->TeksturaDragOver(onBody->x(), onBody->y())) << "a variant of another layer";

    // On one element alone it is a change of the project all the same.
    doc->Edits().ClearModified();
    tiles->TeksturaDragDrop(onFront->x(), onFront->y(), false);
    EXPECT_EQ(ShownFile(left->Object3D->Layer(left->Object3D->FindLayerByName("FRONT"))), "Gloss white.jpg");
    EXPECT_TRUE(doc->Edits().Modified());

    window.selectedColourTag = ColourTag("Gloss white.jpg");
    tiles->TeksturaDragDrop(onFront->x(), onFront->y(), true);
    EXPECT_EQ(ShownFile(left->Object3D->Layer(left->Object3D->FindLayerByName("FRONT"))), "Gloss white.jpg");
    EXPECT_EQ(ShownFile(right->Object3D->Layer(right->Object3D->FindLayerByName("FRONT"))), "Gloss white.jpg")
        << "with Shift every element's layer of that name";
}

TEST_F(TilesPanel, ThePickerColoursElementLayersOnly) {
    Room();
    TElementEx* cabinet = Cabinet();
    // With a wall selected the picker says what to select, and the wall stays.
    Select(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"));
    doc->Edits().ClearModified();
    tiles->ColorQuad1Change(0xFF0000);
    EXPECT_EQ(window.pickerMessage, "Select the object layer");
    EXPECT_FALSE(doc->Edits().Modified());
    Select(Mesh(0), -1);
    tiles->ColorQuad1Change(0xFF0000);
    EXPECT_EQ(window.pickerMessage, "Select the object layer");

    const int front = cabinet->Object3D->FindLayerByName("FRONT");
    Select(cabinet->Object3D, front);
    tiles->ColorQuad1Change(0xFF0000);  // pure red
    EXPECT_TRUE(window.pickerMessage.isEmpty());
    const TObject3DLayer* layer = cabinet->Object3D->Layer(front);
    EXPECT_EQ(layer->Params.Color[0], 1.0f);
    EXPECT_EQ(layer->Params.Color[1], 0.0f);
    EXPECT_EQ(layer->Params.Color[2], 0.0f);
    EXPECT_EQ(layer->Params.Color[3], 0.0f);
    EXPECT_EQ(View()->State().SelectedFace(), front);
    EXPECT_TRUE(doc->Edits().Modified());
}

TEST_F(TilesPanel, TheWallLayoutChangesBandsAndGroutAndMayGoToEveryWall) {
    Room();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    Lay(0, "SCIANA_KOLOR", Tile("Blue"));
    Lay(1, "SCIANA_PLYTKI", Tile("Sand"));
    Select(Mesh(0), ZoneIndex(0, "SCIANA_DECOR"));

    window.dialog = [](TTileLayoutSettings& s) {
        s.BottomHeight = 1500;
        s.MiddleHeight = 200;
        s.TopHeight = 900;
        s.BottomAngle = 90;
        s.BottomGrout = 4;
        s.BottomColour = 0x0000FF;
        s.TopGrout = 0;
        return true;
    };
    doc->Edits().ClearModified();
    tiles->KafleProperties1Execute();
    ASSERT_EQ(window.dialogsShown.size(), 1u);
    const TTileLayoutSettings& shown = window.dialogsShown[0];
    EXPECT_TRUE(shown.wall);
    EXPECT_EQ(shown.WallHeight, 2600);
    EXPECT_EQ(shown.BottomHeight, 1200);
    EXPECT_EQ(shown.MiddleHeight, 100);
    EXPECT_EQ(shown.TopHeight, 1300);
    EXPECT_TRUE(shown.BottomTiled);
    EXPECT_FALSE(shown.MiddleTiled) << "its grout boxes are hidden";
    EXPECT_TRUE(shown.TopTiled);
    EXPECT_EQ(shown.BottomGrout, 2);
    EXPECT_EQ(shown.BottomColour, 0xFFFFFF);

    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_EQ(Wall(0)->LowerBandHeight, 1500.0f);
    EXPECT_EQ(Wall(0)->DecorBandHeight, 200.0f);
    EXPECT_EQ(Wall(0)->BandTileAngles[0], 90.0f);
    EXPECT_EQ(tiles->BandTileAngles()[0], 90.0f);
    const TTileAndTextureParameters* bottom = Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->Tile, Tile("White"));
    EXPECT_EQ(bottom->TextureParameters->GroutWidth, 4);
    EXPECT_EQ(bottom->TextureParameters->GroutColour, 0x0000FF);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_KOLOR")->TextureParameters->GroutWidth, 0);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_DECOR"), nullptr) << "its texture is left alone";
    EXPECT_EQ(Wall(1)->LowerBandHeight, 1200.0f) << "only the selected wall";

    // "Apply to all walls".
    Select(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"));
    window.dialog = [](TTileLayoutSettings& s) {
        s.BottomHeight = 1000;
        s.MiddleHeight = 300;
        s.TopHeight = 1300;
        s.BottomGrout = 6;
        s.ApplyToAllWalls = true;
        return true;
    };
    tiles->KafleProperties1Execute();
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(Wall(w)->LowerBandHeight, 1000.0f) << w;
        EXPECT_EQ(Wall(w)->DecorBandHeight, 300.0f) << w;
    }
    EXPECT_EQ(Register()->GetLayerTileAndTexture(Wall(1), "SCIANA_PLYTKI")->TextureParameters->GroutWidth, 6);

    // Cancel changes nothing.
    window.dialog = [](TTileLayoutSettings&) { return false; };
    doc->Edits().ClearModified();
    tiles->KafleProperties1Execute();
    EXPECT_FALSE(doc->Edits().Modified());
    EXPECT_EQ(Wall(0)->LowerBandHeight, 1000.0f);
}

TEST_F(TilesPanel, TheFloorLayoutTurnsTheZonesTilesAndSetsTheirGrout) {
    Room();
    Select(doc->SceneFollower().Scene().Floor(), 0);
    tiles->KafleProperties1Execute();
    EXPECT_TRUE(window.dialogsShown.empty()) << "an untiled floor zone has no layout";

    LayOnFloor(0, Tile("Sand"));
    Select(doc->SceneFollower().Scene().Floor(), 0);
    window.dialog = TurnedWithGreyGrout;
    tiles->KafleProperties1Execute();
    ASSERT_EQ(window.dialogsShown.size(), 1u);
    EXPECT_FALSE(window.dialogsShown[0].wall);
    EXPECT_EQ(window.dialogsShown[0].FloorGrout, 2);
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 90.0f);
    const TTileAndTextureParameters* bound = doc->Services().GetFloorLayerTile(0);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, Tile("Sand"));
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 4);
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0x808080);
    EXPECT_TRUE(doc->Edits().Modified());
}

// A tray's layer named after a floor zone shows the zone's tiles, and its
// record keeps only the tile's name: the layout window on it is the zone's,
// and what OK sets is the zone's (the tray's layer with it). A layer that
// shows no zone's tiles has no layout, also while a list is loading.
TEST_F(TilesPanel, AnElementLayerNamedAfterAFloorZoneIsLaidOutAsTheZone) {
    Room();
    Paints();
    const std::string zone = doc->SceneFollower().Scene().Floor()->Layer(0)->GetName();
    TElementEx* tray = Place(Catalogue("tray", doctest::SlabModel("BRODZIK", {"BRZEG", zone}, 800, 800, 100)), 2000, 1500);
    doc->SceneFollower().RebuildScene();
    LayOnFloor(0, Tile("Sand"));
    TObjectsManagerTestAccess::Project(*doc).Walls()->SetFloorTileAngle(0, 45.0f);
    const TSurfaceRef trayFloor = TSurfaceRef::OnElement(doc->Services().ElementId(tray), zone);
    const TSurfaceRef rim = TSurfaceRef::OnElement(doc->Services().ElementId(tray), "BRZEG");
    ASSERT_EQ(doc->Services().TileOfSurface(trayFloor, ""), Tile("Sand"));

    Select(tray->Object3D, tray->Object3D->FindLayerByName(zone));
    tiles->OnSceneSelectionChanged(trayFloor);
    EXPECT_TRUE(window.tileSettings);
    window.dialog = TurnedWithGreyGrout;
    tiles->KafleProperties1Execute();
    ASSERT_EQ(window.dialogsShown.size(), 1u);
    EXPECT_FALSE(window.dialogsShown[0].wall);
    EXPECT_EQ(window.dialogsShown[0].FloorAngle, 45) << "the zone's";
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 90.0f);
    for (const TTileAndTextureParameters* laid : {doc->Services().GetFloorLayerTile(0), doc->Services().SurfaceTileRecord(trayFloor)}) {
        ASSERT_TRUE(laid && laid->TextureParameters);
        EXPECT_EQ(laid->Tile, Tile("Sand"));
        EXPECT_EQ(laid->TextureParameters->GroutWidth, 4);
        EXPECT_EQ(laid->TextureParameters->GroutColour, 0x808080);
    }

    // The rim, selected while the floor's materials load: no layout, and the
    // command goes with the floor's selection.
    Select(doc->SceneFollower().Scene().Floor(), 0);
    tiles->OnSceneSelectionChanged(TSurfaceRef::OnFloor(zone));
    ASSERT_TRUE(window.workerRunning);
    EXPECT_TRUE(window.tileSettings);
    ASSERT_TRUE(doc->ApplyTileToObjectLayer(tray->Object3D, Tile("White"), 0.0f,
                                            tray->Object3D->FindLayerByName("BRZEG"), false, nullptr, nullptr));
    Select(tray->Object3D, tray->Object3D->FindLayerByName("BRZEG"));
    window.hints.clear();
    tiles->OnSceneSelectionChanged(rim);
    EXPECT_FALSE(window.tileSettings) << "left on from the floor zone";
    // The hint line says why the command went, and where the layout is.
    ASSERT_FALSE(window.hints.empty());
    EXPECT_EQ(window.hints.back(), kTextLayoutOnZoneLayer);
    tiles->KafleProperties1Execute();
    EXPECT_EQ(window.dialogsShown.size(), 1u);
    EXPECT_FALSE(doc->Edits().ApplyZoneTileLayout(rim, Tile("White"), 90, 0.0f, 3, 0x0000FF));
    const TTileAndTextureParameters* onRim = doc->Services().SurfaceTileRecord(rim);
    ASSERT_TRUE(onRim && onRim->TextureParameters);
    EXPECT_EQ(onRim->TextureParameters->GroutWidth, 2) << "as a save keeps it";
    FinishLoad();
}

TEST_F(TilesPanel, TheLayoutOfTheSecondSideWorksOnItsOwnBands) {
    Room();
    // A partition across the room is tiled on both its sides.
    TWallSegment* partition = doc->Edits().AddWall(doctest::P(2000, 0), doctest::P(2000, 3000), true, 100.0, 2600.0, 0, false);
    ASSERT_NE(partition, nullptr);
    doc->SceneFollower().RebuildScene();
    TObject3D* mesh = partition->Object3D;
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->FindLayerByName("SCIANA2_DECOR"), 0);
    doc->ApplyTileToObjectLayer(mesh, Tile("White"), 0.0f, mesh->FindLayerByName("SCIANA2_PLYTKI"), false, nullptr,
                                tiles->BandTileAngles());
    mesh = partition->Object3D;
    Select(mesh, mesh->FindLayerByName("SCIANA2_DECOR"));
    window.dialog = [](TTileLayoutSettings& s) {
        s.BottomGrout = 4;
        return true;
    };
    tiles->KafleProperties1Execute();
    ASSERT_EQ(window.dialogsShown.size(), 1u);
    EXPECT_TRUE(window.dialogsShown[0].BottomTiled) << "the bottom band of the second side";
    EXPECT_EQ(Register()->GetLayerTileAndTexture(partition, "SCIANA2_PLYTKI")->TextureParameters->GroutWidth, 4);
    EXPECT_EQ(Register()->GetLayerTileAndTexture(partition, "SCIANA_PLYTKI"), nullptr);

    // A wall that goes while the window is open (the scene rebuilt without
    // it): OK has nothing left to change.
    mesh = partition->Object3D;
    Select(mesh, mesh->FindLayerByName("SCIANA2_PLYTKI"));
    window.dialog = [&](TTileLayoutSettings& s) {
        doc->Edits().DeleteWall(partition);
        doc->SceneFollower().RebuildScene();
        doc->Edits().ClearModified();
        s.BottomHeight = 1500;
        return true;
    };
    tiles->KafleProperties1Execute();
    ASSERT_EQ(window.dialogsShown.size(), 2u);
    EXPECT_FALSE(doc->Edits().Modified());
    for (int w = 0; w < 4; ++w) EXPECT_NE(Wall(w)->LowerBandHeight, 1500.0f) << w;
}

TEST_F(TilesPanel, TheListShowsANodesTilesWithTheirThumbnailsInTheNodesOrder) {
    // Pictures in the cache for three tiles; "Blue" has none and cannot be
    // fetched (no catalogue server), so it is left out.
    for (const char* name : {"White", "Decor", "Sand"}) {
        TTile* t = Tile(name);
        t->thumbnailBitmap.reset();
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(qRgb(90, 140, 200));
        std::filesystem::create_directories(t->picturePath.parent_path());
        ASSERT_TRUE(tessavo::image::saveFile(picture, t->picturePath.Path(), tessavo::image::Format::Jpeg));
    }
    Tile("Blue")->thumbnailBitmap.reset();
    const tessavo::app::TTileNodeList& nodes = tiles->Nodes();
    int basic = -1;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes.NodeAt(i) && nodes.NodeAt(i)->GetData()->name == "Basic") basic = i;
    ASSERT_GE(basic, 0);

    tiles->FillTileList(basic);
    EXPECT_TRUE(window.tileListBusy) << "the busy pointer while thumbnails are made";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tiles->TileListFilling(); }, 10000));
    EXPECT_FALSE(window.tileListBusy);
    std::vector<QString> names;
    for (const auto& [name, tag] : window.tileRows) {
        EXPECT_EQ(tag, static_cast<int>(names.size()));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<QString>{"Decor", "Sand", "White"})) << "the node's order (sorted by name)";
    ASSERT_EQ(tiles->ShownTiles().size(), 3u);
    EXPECT_EQ(tiles->GetShownTile(2), Tile("White"));
    EXPECT_EQ(tiles->GetShownTile(3), nullptr);
    EXPECT_NE(Tile("White")->thumbnailBitmap, nullptr) << "kept by the tile";
    EXPECT_TRUE(Tile("Blue")->failed);

    // A second time the thumbnails are there: the list fills at once; the
    // filters leave out what is off.
    tessavo::app::TTileKindFilter noWall;
    noWall.wall = false;
    tiles->SetFilter(noWall);
    tiles->FillTileList(basic);
    EXPECT_FALSE(tiles->TileListFilling());
    EXPECT_TRUE(window.tileRows.empty()) << "every tile of the sample node is a wall tile";
    tiles->SetFilter(tessavo::app::TTileKindFilter());
    tiles->FillTileList(basic);
    EXPECT_EQ(window.tileRows.size(), 3u);
    tiles->FillTileList(-1);
    EXPECT_EQ(window.tileRows.size(), 3u) << "a negative position changes nothing";
}
