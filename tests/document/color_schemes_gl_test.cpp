// Colour schemes applied to all walls and the floor, and to one new wall.
#include "tests/document/tiles_fixture.h"

#include "catalogue/ObjectTextures.h"
#include "platform/codepage/NoCase.h"
#include "document/TileReport.h"
#include "tests/document/document_access.h"

using namespace tilestest;

// Checks what a colour scheme does to the walls and the floor of a room held by a document. A test
// builds the room, registers textures under material codes, rebuilds the scene and then applies a
// scheme or adds a wall. Results are read from two sides: band heights, angles and texture slots
// on the wall segments, and the picture file shown by the layers of the scene. The codes join the
// two halves, since a scheme names its materials by code and the zones take the registered
// textures that carry them.
class ColorSchemesGL : public TilesGL {
protected:
    // Wall textures of the catalogue: every zone of the three bands may take
    // each material (as the catalogue's "WALLS" link gives them); the floor
    // one is the floor's.
    void Materials()
    {
        // Each wall texture is registered under every band name, so a scheme that dressed a zone
        // with the wrong material would show the wrong file instead of nothing.
        const struct {
            const char* file;
            QRgb colour;
            const char* code;
        } wall[] = {{"tiles.jpg", qRgb(30, 60, 200), "M-1"},
                    {"decor.jpg", qRgb(200, 40, 40), "M-2"},
                    {"paint.jpg", qRgb(90, 140, 90), "M-3"}};
        // The wall textures get ids 1, 2 and 3 and the floor's gets 4. They have to differ,
        // because a zone's record is found by texture id and name.
        int id = 0;
        for (const auto& m : wall) {
            TTeksturaElementu* t = TextureFile(m.file, m.colour, m.code, ++id);
            for (const char* key : kWallBandLayerNames)
                doc->Edits().Model().Walls()->WallTextures->Add(t, 0, key);
        }
        // The floor's texture goes into the project's list of object textures, not into the walls'
        // list that the loop fills.
        TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(TextureFile("floor.jpg", qRgb(150, 120, 90), "M-4", 4), 0, "FLOORS");
    }
    // The document keeps the address of the scheme it is given, so a test must hold the returned
    // value in a variable that lives as long as the document may use it.
    ColorScheme Scheme(int bottom, int decor) const
    {
        ColorScheme s;
        s.id = 7;
        s.name = "Zielona";
        s.bottomMaterial = "M-1";
        s.decorMaterial = "M-2";
        s.topMaterial = "M-3";
        s.floorMaterial = "M-4";
        s.bottomBandHeight = bottom;
        s.decorBandHeight = decor;
        return s;
    }
};

TEST_F(ColorSchemesGL, ASchemeDressesEveryWallByZoneAlsoWithoutADecorStrip)
{
    BuildRoom();
    Materials();
    doc->SceneFollower().RebuildScene();
    // Wall 0 first gets heights and angles that differ from the scheme's, so the checks below show
    // that applying a scheme overwrites them and does not just fill in unset walls.
    float bottom = 1200.0f, decor = 100.0f;
    doc->Edits().SetWallBands(Wall(0), &bottom, &decor, 90, 90, 90);

    ColorScheme scheme = Scheme(900, 0);
    doc->Edits().ApplyColorScheme(&scheme);

    // Compares addresses: the current scheme is the caller's object itself.
    EXPECT_EQ(doc->Edits().Model().CurrentColorScheme(), &scheme);
    EXPECT_EQ(doc->Edits().Model().DefaultBottomBandHeight(), 900);
    EXPECT_EQ(doc->Edits().Model().DefaultDecorBandHeight(), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Wall(i)->LowerBandHeight, 900.0f);
        EXPECT_EQ(Wall(i)->DecorBandHeight, 0.0f);
        // Wall 0 had 90 here before, so a zero on it means that the scheme also resets the angle
        // of the tiles.
        EXPECT_EQ(Wall(i)->BandTileAngles[0], 0.0f);
        ASSERT_EQ(Zone(i, "SCIANA_DECOR"), nullptr) << "no strip of height 0";
        EXPECT_EQ(ShownFile(Zone(i, "SCIANA_PLYTKI")), "tiles.jpg");
        EXPECT_EQ(ShownFile(Zone(i, "SCIANA_KOLOR")), "paint.jpg") << "the upper part, not the decor material";
    }
    EXPECT_EQ(ShownFile(doc->SceneFollower().Scene().Floor()->Layer(0)), "floor.jpg");

    // The next rebuild keeps the scheme's materials on.
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(ShownFile(Zone(3, "SCIANA_KOLOR")), "paint.jpg");
    EXPECT_EQ(ShownFile(doc->SceneFollower().Scene().Floor()->Layer(0)), "floor.jpg");
}

TEST_F(ColorSchemesGL, ASchemeMaterialTheWallsLackLeavesThatBandAsItWas)
{
    BuildRoom();
    Materials();
    doc->SceneFollower().RebuildScene();
    // The bottom code matches no registered texture and the decor code is empty, while the top
    // code M-3 is present. One band that finds nothing must not keep the others from being
    // dressed.
    ColorScheme scheme = Scheme(1200, 100);
    scheme.bottomMaterial = "M-99";
    scheme.decorMaterial.clear();
    doc->Edits().ApplyColorScheme(&scheme);
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_PLYTKI")), "");
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_DECOR")), "");
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_KOLOR")), "paint.jpg");
}

TEST_F(ColorSchemesGL, ANewWallTakesTheCurrentSchemeAndNoOtherWallChanges)
{
    BuildRoom();
    Materials();
    doc->SceneFollower().RebuildScene();
    // Three sets of heights are in play: 1500 and 200 on wall 1, 1200 as the bottom band of an
    // untouched wall, and 900 and 150 in the scheme. A value copied from the wrong place therefore
    // shows.
    float bottom = 1500.0f, decor = 200.0f;
    doc->Edits().SetWallBands(Wall(1), &bottom, &decor, 90, 0, 45);
    doc->SceneFollower().RebuildScene();
    ColorScheme scheme = Scheme(900, 150);
    // Setting the scheme on the project, without ApplyColorScheme, leaves the existing walls
    // undressed, so whatever the scheme changes below comes with the added wall.
    TObjectsManagerTestAccess::Project(*doc).SetCurrentColorScheme(&scheme);  // chosen earlier in the room's start window

    TWallSegment* added = doc->Edits().AddWall(doctest::P(6000, 0), doctest::P(6000, 2000), false, 150.0, 2600.0, 0, true);
    ASSERT_NE(added, nullptr);
    // The new wall's mesh and its layers are read after this rebuild.
    doc->SceneFollower().RebuildScene();

    EXPECT_EQ(added->LowerBandHeight, 900.0f);
    EXPECT_EQ(added->DecorBandHeight, 150.0f);
    TObject3D* mesh = added->Object3D;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(ShownFile(mesh->Layer(mesh->FindLayerByName("SCIANA_PLYTKI"))), "tiles.jpg");
    EXPECT_EQ(ShownFile(mesh->Layer(mesh->FindLayerByName("SCIANA_DECOR"))), "decor.jpg");
    EXPECT_EQ(ShownFile(mesh->Layer(mesh->FindLayerByName("SCIANA_KOLOR"))), "paint.jpg");

    EXPECT_EQ(Wall(1)->LowerBandHeight, 1500.0f);
    EXPECT_EQ(Wall(1)->DecorBandHeight, 200.0f);
    EXPECT_EQ(Wall(1)->BandTileAngles[0], 90.0f);
    EXPECT_EQ(Wall(1)->BandTileAngles[2], 45.0f);
    // Wall 0 keeps its 1200 although the default for later walls is 900 by now.
    EXPECT_EQ(Wall(0)->LowerBandHeight, 1200.0f);
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_PLYTKI")), "") << "the other walls keep their own zones";
    EXPECT_EQ(doc->Edits().Model().DefaultBottomBandHeight(), 900) << "later walls take the scheme's bands";

    // With the current scheme cleared, the next wall must come out without a texture, which shows
    // that the first one got its materials from the scheme and not from the defaults.
    TObjectsManagerTestAccess::Project(*doc).SetCurrentColorScheme(nullptr);
    TWallSegment* plain = doc->Edits().AddWall(doctest::P(7000, 0), doctest::P(7000, 2000), false, 150.0, 2600.0, 0, true);
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ShownFile(plain->Object3D->Layer(plain->Object3D->FindLayerByName("SCIANA_PLYTKI"))), "")
        << "no scheme, nothing applied";
}

// The walls' textures with a code twice, a code in other letters, records
// of one texture and zone in two letter cases and two textures of one id:
// each zone takes the record a walk of the list finds (the first texture of
// the material's code, then the first record of its id and the zone's name,
// letters folded), on every wall at once and on a wall added later.
TEST_F(ColorSchemesGL, EachZoneTakesTheRecordAWalkOfTheWallsTexturesFinds)
{
    BuildRoom();
    // Two textures share the code M-1, and first and sameId share the id 1. The code m-2 differs
    // from M-2 in its letter case, and codes are compared exactly, so the texture called lower
    // must be passed over.
    TTeksturaElementu* first = TextureFile("first.jpg", qRgb(30, 60, 200), "M-1", 1);
    TTeksturaElementu* again = TextureFile("again.jpg", qRgb(30, 60, 90), "M-1", 9);
    TTeksturaElementu* lower = TextureFile("lower.jpg", qRgb(200, 40, 40), "m-2", 2);
    TTeksturaElementu* decor = TextureFile("decor.jpg", qRgb(200, 90, 40), "M-2", 3);
    TTeksturaElementu* sameId = TextureFile("same.jpg", qRgb(90, 140, 90), "M-3", 1);
    TTeksturyObiektu& list = *doc->Edits().Model().Walls()->WallTextures;
    // The order of the records decides the results. M-1 leads to id 1, whose first bottom record
    // is the one in small letters, ahead of the exact spelling. M-3 leads to sameId, but its id 1
    // is met first in the decor-free top record of first, so that zone shows first.jpg.
    const std::pair<TTeksturaElementu*, const char*> records[] = {
        {first, "sciana_plytki"}, {again, "SCIANA_PLYTKI"}, {first, "SCIANA_PLYTKI"}, {lower, "SCIANA_DECOR"},
        {decor, "Sciana_Decor"},  {decor, "SCIANA_DECOR"},  {first, "SCIANA_KOLOR"},  {sameId, "SCIANA_KOLOR"},
    };
    for (const auto& [texture, name] : records)
        list.Add(texture, 0, name);
    doc->SceneFollower().RebuildScene();
    ColorScheme scheme = Scheme(1200, 100);
    // No floor texture is registered in this test, so the scheme names none.
    scheme.floorMaterial.clear();

    // A plain reference search to hold the document's choice against. The first pass settles on a
    // texture by its exact code, the second on a record by that texture's id and the zone name
    // with letters folded. It gives null if either is absent, and the pointer belongs to the list.
    auto walk = [&](const std::string& code, const std::string& zone) -> TDaneTeksturyObiektu* {
        const TTeksturaElementu* texture = nullptr;
        for (const auto& r : list.Entries())
            if (!texture && r->Texture && r->Texture->SyncCode == code)
                texture = r->Texture;
        for (const auto& r : list.Entries())
            if (texture && r->Texture && r->Texture->Id == texture->Id &&
                tessavo::platform::EqualsAsciiNoCase(r->Name, zone))
                return r.get();
        return nullptr;
    };
    const std::pair<const char*, std::string> zones[] = {
        {"SCIANA_PLYTKI", scheme.bottomMaterial}, {"SCIANA_DECOR", scheme.decorMaterial}, {"SCIANA_KOLOR", scheme.topMaterial}};
    // Records are compared by address, because different records can show the same picture file. A
    // failed ASSERT leaves just this lambda, not the test.
    auto expectWalked = [&](const TWallSegment* wall) {
        for (const auto& [zone, code] : zones) {
            SCOPED_TRACE(zone);
            TDaneTeksturyObiektu* expected = walk(code, zone);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(wall->TextureSlots[static_cast<std::size_t>(WallZoneIndex(zone))], expected);
        }
    };
    // What the walk gives here, spelled out.
    EXPECT_EQ(walk("M-1", "SCIANA_PLYTKI")->Name, "sciana_plytki");
    EXPECT_EQ(walk("M-1", "SCIANA_PLYTKI")->Texture, first);
    EXPECT_EQ(walk("M-2", "SCIANA_DECOR")->Name, "Sciana_Decor");
    EXPECT_EQ(walk("M-3", "SCIANA_KOLOR")->Texture, first) << "the first record of the id";

    doc->Edits().ApplyColorScheme(&scheme);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectWalked(Wall(i));
        EXPECT_EQ(ShownFile(Zone(i, "SCIANA_PLYTKI")), "first.jpg");
        EXPECT_EQ(ShownFile(Zone(i, "SCIANA_KOLOR")), "first.jpg");
    }
    // This wall gets its records from the scheme that ApplyColorScheme left as the current one.
    TWallSegment* added = doc->Edits().AddWall(doctest::P(6000, 0), doctest::P(6000, 2000), false, 150.0, 2600.0, 0, true);
    ASSERT_NE(added, nullptr);
    doc->SceneFollower().RebuildScene();
    SCOPED_TRACE("added");
    expectWalked(added);
}

// A scheme's material replaces what was laid on a zone, as a paint does: the
// zone's tile and its decorative tiles go, so the report lists none of them
// and a rebuild (or a reopen) brings none back.
TEST_F(ColorSchemesGL, ASchemeReplacesTheTilesOfTheZonesItDresses)
{
    BuildRoom();
    Materials();
    doc->SceneFollower().RebuildScene();
    Lay(0, "SCIANA_PLYTKI", Tile("Blue"));
    ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor")), nullptr);
    LayOnFloor(0, Tile("Sand"));
    doc->Services().MakeTilesReport();
    // The report must hold an item before the scheme is applied, otherwise the empty report at the
    // end would prove nothing.
    ASSERT_NE(TTileReportItemManager::Instance()->NextItem(nullptr), nullptr);

    ColorScheme scheme = Scheme(1200, 100);
    doc->Edits().ApplyColorScheme(&scheme);
    // The tile bindings are checked after a rebuild, so a tile that was merely hidden and then
    // laid again would be noticed.
    doc->SceneFollower().RebuildScene();

    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI"), nullptr);
    TObject3DLayer* floor = doc->SceneFollower().Scene().Floor()->Layer(0);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(floor, floor->GetName()), nullptr);
    EXPECT_EQ(Inserts()->Count(), 0);
    EXPECT_EQ(ShownFile(Zone(0, "SCIANA_PLYTKI")), "tiles.jpg");
    EXPECT_EQ(ShownFile(floor), "floor.jpg");
    doc->Services().MakeTilesReport();
    EXPECT_EQ(TTileReportItemManager::Instance()->NextItem(nullptr), nullptr) << "no tile is left to buy";
}
