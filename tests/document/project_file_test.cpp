// The project file without a renderer: files written by hand for every
// version read into the document, the writer against hand-made bytes, the
// result codes, and damaged and hostile files that must be refused with
// their own error while the open project stays as it was; the editor held to
// the reader's limits, and a save that refuses what its reader would.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "document/UsedTiles.h"
#include "geometry/GlobalClasses/Streams.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/document_fixture.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/temp_dir.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"
#include "tests/document/document_access.h"

#include <tuple>

#include <sys/resource.h>
#include <unistd.h>

using namespace projectbytes;

namespace {

constexpr std::int32_t kDatabase = 77;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A document with no renderer, an element database of two elements and a
// wall texture, and (optionally) a project already open.
class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        basin = Add(*db, 7, "Basin", "B-1", 0);
        door = Add(*db, 8, "Door", "D-2", 3);
        auto tile = std::make_unique<TTeksturaElementu>();
        tile->Id = 5;
        tile->SyncCode = "W-5";
        wallTexture = tile.get();
        db->Textures.push_back(std::move(tile));
        auto link = std::make_unique<TLayersLink>();
        link->TextureId = 5;
        link->LayerName = "WALLS";
        db->LayerLinks.push_back(std::move(link));
        doc.Services().SetElementDatabase(std::move(db));
        doc.SetHost(&host);
    }

    static TElement* Add(TElemBase& db, int id, const char* name, const char* code, int orderKind)
    {
        auto* e = new TElement;
        e->GetBaseData()->Id = id;
        e->GetBaseData()->Name = name;
        e->GetBaseData()->SyncCode = code;
        e->GetBaseData()->OrderKind = orderKind;
        db.Elements->Add(e);
        return e;
    }

    // A triangle of walls, one element and settings of its own: what a
    // refused file must leave alone.
    void OpenSomething()
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(doc);
        w->AddSegment(doctest::P(0, 0), doctest::P(2000, 0), 0, 100, 2500, 0);
        w->AddSegment(doctest::P(2000, 0), doctest::P(0, 2000), 0, 100, 2500, 0);
        w->AddSegment(doctest::P(0, 2000), doctest::P(0, 0), 0, 100, 2500, 0);
        TElementEx* e = doc.Edits().AddElement(basin, false, false);
        e->X = 500;
        e->Y = 400;
        TObjectsManagerTestAccess::Project(doc).SetFloorTextureTable(std::make_unique<TNumberedLines>(TNumberedLines{{"PODLOGA0", 5}}));
        TObjectsManagerTestAccess::Project(doc).SetPlanOffset(3.0f, doc.Edits().Model().PlanOffsetY());
        doc.Edits().SetReflectionFactor(0.95f);
        before = Snapshot();
    }

    struct State {
        const TWalls* walls = nullptr;
        int segments = 0;
        std::vector<TElement*> elements;
        const TNumberedLines* floorTable = nullptr;
        float offsetX = 0, reflection = 0;
        bool operator==(const State&) const = default;
    };
    State Snapshot() const
    {
        return {doc.Edits().Model().Walls(),   doc.Edits().Model().Walls() ? doc.Edits().Model().Walls()->SegmentCount() : 0, doc.Edits().Model().Elements()->Items(),
                doc.Edits().Model().FloorTextureTable(), doc.Edits().Model().PlanOffsetX(), doc.Edits().Model().ReflectionFactor()};
    }

    int Load(const std::string& bytes)
    {
        TMemoryStream s(bytes);
        return doc.Services().LoadProject(&s);
    }
    std::vector<TElementEx*> Placed() const
    {
        std::vector<TElementEx*> out;
        for (TElement* e : doc.Edits().Model().Elements()->Items())
            out.push_back(dynamic_cast<TElementEx*>(e));
        return out;
    }
    std::string Save()
    {
        TMemoryStream s;
        EXPECT_TRUE(doc.SaveProject(&s));
        return s.ToString();
    }

    TObjectsManager doc;
    doctest::RecordingDocumentHost host;
    TElement* basin = nullptr;
    TElement* door = nullptr;
    TTeksturaElementu* wallTexture = nullptr;
    State before;
};

// The parts every version has, written in that version's form.
std::string AFile(int version, std::int32_t database = kDatabase)
{
    std::vector<Wall> room = Room();
    room[0].group = 5;
    room[0].lower = 900;
    room[0].decor = 50;
    room[0].angles[0] = 90;
    // One zone by its id only, one whose code the wall textures know.
    room[0].textures = {{"SCIANA_PLYTKI", 3, "nobody"}, {"", -1, ""}, {"SCIANA_KOLOR", 9, "W-5"}};
    Element basin(7, "Basin", "B-1", 1000, 500);
    basin.scheme = 4;
    basin.angle = 90;
    basin.layers = {{"RAMA", "oak", 600, 300}, {"EMALIA", "", 100, 100, 1.0f, 0.5f, 0.0f}};
    // The id belongs to the basin now; the name and code find the door.
    Element door(7, "door", "d-2", 2000, 100);
    door.colours = false;
    return Header(static_cast<std::uint32_t>(version), database) + Str("WALLS_DATA") + Walls(version, room) +
           Elements(version, {basin, door}) + FloorTextures({{"PODLOGA0", "marble", 45, 300, 600}}) +
           Reflection(0.9f) + TilesSection(InsertedTiles({{1, "SCIANA_PLYTKI", 2, 3, "Decor"}}));
}

}  // namespace

// ---- reading every version ----

TEST_F(ProjectFile, ReadsEveryVersion)
{
    for (int version = 101; version <= 105; ++version) {
        SCOPED_TRACE(version);
        doc.Edits().SetReflectionFactor(0.95f);
        const int placed = Load(AFile(version));
        const TProjectLoadReport& r = doc.Services().LastProjectLoad();
        EXPECT_EQ(r.Error, ProjectFileError::None) << r.Detail;
        // Below 103 a record has no code, so the door cannot be found by it.
        EXPECT_EQ(placed, version >= 103 ? 2 : 1);
        EXPECT_EQ(r.StoredElements, 2);
        EXPECT_EQ(r.ElementsNotInCatalogue, version >= 103 ? 0 : 1);

        ASSERT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 4);
        const TWallSegment* w = doc.Edits().Model().Walls()->Segments[0];
        EXPECT_EQ(w->GroupId, version >= 102 ? 5 : 0);
        EXPECT_FLOAT_EQ(w->LowerBandHeight, 900.0f);
        EXPECT_FLOAT_EQ(w->DecorBandHeight, 50.0f);
        EXPECT_FLOAT_EQ(w->BandTileAngles[0], 90.0f);
        ASSERT_TRUE(w->LoadedTextures);
        // From 104 on the code finds the wall texture, whose id replaces the file's.
        const TLoadedTextureList expected =
            version >= 104 ? TLoadedTextureList{{"SCIANA_PLYTKI", 3}, {"SCIANA_KOLOR", 5}}
                           : TLoadedTextureList{{"SCIANA_PLYTKI", 3}, {"SCIANA_KOLOR", 9}};
        EXPECT_EQ(*w->LoadedTextures, expected);

        const std::vector<TElementEx*> placedElements = Placed();
        ASSERT_EQ(placedElements.size(), static_cast<std::size_t>(placed));
        const TElementEx* b = nullptr;
        for (TElementEx* e : placedElements)
            if (e->GetCatalogueElement() == basin)
                b = e;
        ASSERT_NE(b, nullptr);
        // 1000, 500 in the file's plan, whose offsets are 0: 150 further in the room.
        EXPECT_EQ(b->X, 1150.0f);
        EXPECT_EQ(b->Y, 650.0f);
        EXPECT_EQ(b->Angle, 90.0f);
        EXPECT_EQ(b->ColourSchemeId, 4);  // kept for the next save
        ASSERT_TRUE(b->SavedLayerTextures);
        if (version >= 105) {
            ASSERT_EQ(b->LayerColours.count("EMALIA"), 1u);
            EXPECT_FLOAT_EQ(b->LayerColours.at("EMALIA").g, 0.5f);
            EXPECT_EQ((*b->SavedLayerTextures)[2].Text, "");  // a colour entry loses its layer name
        } else {
            EXPECT_TRUE(b->LayerColours.empty());
            EXPECT_EQ((*b->SavedLayerTextures)[2].Text, "EMALIA");
        }

        ASSERT_TRUE(doc.Edits().Model().FloorTextureTable());
        EXPECT_EQ(*doc.Edits().Model().FloorTextureTable(),
                  (TNumberedLines{{"PODLOGA0", 45}, {"PODLOGA0", 300}, {"marble", 600}}));
        EXPECT_FLOAT_EQ(doc.Edits().Model().ReflectionFactor(), 0.9f);
        // No tile catalogue: the tiles section is stepped over.
        EXPECT_TRUE(!doc.Edits().Model().UsedTiles() || doc.Edits().Model().UsedTiles()->Count() == 0);
        // The door a version-102 file cannot name is told to the user.
        EXPECT_EQ(host.messages.size(), version >= 103 ? 0u : 1u);
        host.messages.clear();
    }
}

TEST_F(ProjectFile, AZoneCodeFindsTheFirstWallTextureOfThatCode)
{
    // Two more wall textures: one of a code already taken (listed after the
    // first of it), one linked to the decor zones only.
    TElemBase& db = *doc.Edits().Model().ElementBase();
    for (const auto& [id, code, layers] : {std::tuple{6, "W-5", "WALLS"}, std::tuple{12, "W-12", "WALLS1"}}) {
        auto texture = std::make_unique<TTeksturaElementu>();
        texture->Id = id;
        texture->SyncCode = code;
        db.Textures.push_back(std::move(texture));
        auto link = std::make_unique<TLayersLink>();
        link->TextureId = id;
        link->LayerName = layers;
        db.LayerLinks.push_back(std::move(link));
    }
    std::vector<Wall> room = Room();
    room[0].textures = {{"SCIANA_KOLOR", 9, "W-5"}, {"SCIANA_DECOR", 9, "W-12"}, {"SCIANA_PLYTKI", 3, "w-5"}};
    room[1].textures = {{"SCIANA2_KOLOR", 9, "W-5"}, {"SCIANA2_DECOR", 4, "nobody"}};
    ASSERT_EQ(Load(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, room) + Elements(105, {})), 0);
    ASSERT_EQ(doc.Services().LastProjectLoad().Error, ProjectFileError::None);
    const TWallSegment* first = doc.Edits().Model().Walls()->Segments[0];
    const TWallSegment* second = doc.Edits().Model().Walls()->Segments[1];
    ASSERT_TRUE(first->LoadedTextures && second->LoadedTextures);
    // Codes compare exactly; one nobody has keeps the file's id.
    EXPECT_EQ(*first->LoadedTextures,
              (TLoadedTextureList{{"SCIANA_KOLOR", 5}, {"SCIANA_DECOR", 12}, {"SCIANA_PLYTKI", 3}}));
    EXPECT_EQ(*second->LoadedTextures, (TLoadedTextureList{{"SCIANA2_KOLOR", 5}, {"SCIANA2_DECOR", 4}}));
}

TEST_F(ProjectFile, TheWriterByteForByte)
{
    TWalls* w = TObjectsManagerTestAccess::Walls(doc);
    for (const Wall& r : Room())
        w->AddSegment(doctest::P(r.x0, r.y0), doctest::P(r.x1, r.y1), 0, 150, 2600, 0);
    TWallSegment* first = w->Segments[0];
    first->LowerBandHeight = 900;
    first->DecorBandHeight = 50;
    first->BandTileAngles[0] = 90;
    first->GroupId = 3;
    // Slot 2 holds the wall texture: slot order, not list order.
    w->WallTextures->Add(wallTexture, 0, "SCIANA_KOLOR");
    first->TextureSlots.assign(kWallZoneCount, nullptr);
    first->TextureSlots[2] = w->WallTextures->GetAt(0);

    TElementEx* e = doc.Edits().AddElement(basin, false, false);
    e->SetAngle(90.0f);
    e->SizeX = 600;
    e->SizeY = 400;
    e->SizeZ = 800;
    e->X = 1000;
    e->Y = 500;
    e->Elevation = 20;
    e->ColourSchemeId = 3;
    doc.Edits().SetReflectionFactor(0.95f);

    std::vector<Wall> room = Room();
    room[0].group = 3;
    room[0].lower = 900;
    room[0].decor = 50;
    room[0].angles[0] = 90;
    room[0].textures.assign(kWallZoneCount, {"", -1, ""});
    room[0].textures[2] = {"SCIANA_KOLOR", 5, "W-5"};
    // The file keeps places in the plan fitted to its walls: the room, 4150
    // by 3150 over the walls' outer faces, centred in the 10290 plan, whose
    // range starts 150 in. The basin stands 1000, 500 in the room.
    const float planX = (10290.0f - 4150.0f) / 2 + 150, planY = (10290.0f - 3150.0f) / 2 + 150;
    Element basinRecord(7, "Basin", "B-1", 1000 - 150 + planX, 500 - 150 + planY);
    basinRecord.scheme = 3;
    basinRecord.angle = 90;
    basinRecord.previousAngle = 0;
    basinRecord.elevation = 20;
    const std::string expected = Header(105, kDatabase, 1.0f, planX, planY) + Str("WALLS_DATA") + Walls(105, room) +
                                 Elements(105, {basinRecord}) + FloorTextures({}) + Reflection(0.95f) +
                                 TilesSection(InsertedTiles({}));
    std::string written = Save();
    ASSERT_EQ(written.size(), expected.size());
    // The saved-at date is today's; it is a day count after 2020.
    double days = 0;
    std::memcpy(&days, written.data() + DateOffset(), 8);
    EXPECT_GT(days, 43831.0);
    written.replace(DateOffset(), 8, F64(0.0));
    EXPECT_EQ(written, expected);
}

// ---- the result codes ----

TEST_F(ProjectFile, RefusedFilesGiveTheirCodeAndChangeNothing)
{
    OpenSomething();
    const std::string walls = Str("WALLS_DATA") + Walls(105, Room());
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        ProjectFileError error;
    };
    const Case cases[] = {
        {"empty", "", -1, ProjectFileError::NoData},
        {"three bytes", "TES", -1, ProjectFileError::NoData},
        {"other magic", Header(105, kDatabase, 1, 0, 0, "TESSAVOPROJECX") + walls + Elements(105, {}), -2,
         ProjectFileError::WrongMagic},
        {"magic length past the end", I32(1000) + "TESSAVOPROJECT", -2, ProjectFileError::WrongMagic},
        // Nothing after the version is looked at.
        {"newer version", Header(106, kDatabase).substr(0, DateOffset() + 12), -3, ProjectFileError::NewerVersion},
        {"version far ahead", Header(0xFFFFFFFFu, kDatabase) + "garbage", -3, ProjectFileError::NewerVersion},
        {"other database", Header(105, 78) + walls + Elements(105, {}), -4, ProjectFileError::OtherDatabase},
        {"database id 0", Header(105, 0) + walls + Elements(105, {}), -4, ProjectFileError::OtherDatabase},
        {"no walls tag", Header(105, kDatabase) + Elements(105, {}), -5, ProjectFileError::NoWallsBlock},
        {"header only", Header(105, kDatabase), -5, ProjectFileError::NoWallsBlock},
        {"no elements tag", Header(105, kDatabase) + walls + FloorTextures({}), -5, ProjectFileError::NoElementsBlock},
        {"walls only", Header(105, kDatabase) + walls, -5, ProjectFileError::NoElementsBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes), c.result);
        EXPECT_EQ(doc.Services().LastProjectLoad().Error, c.error);
        EXPECT_TRUE(Snapshot() == before);
    }
    EXPECT_EQ(doc.Services().LoadProject(nullptr), -1);
    EXPECT_EQ(doc.Services().LastProjectLoad().Error, ProjectFileError::NullStream);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ProjectFile, LowerCaseMagicAndTagsAndAnotherDatabaseWhenAccepted)
{
    const std::string file = Header(105, 78, 1, 0, 0, "tessavoproject") + Str("walls_data") + Walls(105, Room()) +
                             Str("Elems_Data") + I32(0) + Str("reflection_factor") + F32(0.86f);
    EXPECT_EQ(Load(file), -4);
    doc.Services().SetAcceptDatabaseMismatch(true);
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_FLOAT_EQ(doc.Edits().Model().ReflectionFactor(), 0.86f);
}

// ---- mapping, catalogue and what is kept ----

TEST_F(ProjectFile, PositionsMoveFromTheFilesPlanIntoTheDocuments)
{
    // Saved with scale 2 and offsets (10, 20), whose range starts 150 units
    // of the room in; the document keeps the room's millimetres.
    const Element e(7, "Basin", "B-1", 30, 40);
    EXPECT_EQ(Load(Header(105, kDatabase, 2.0f, 10.0f, 20.0f) + Str("WALLS_DATA") + Walls(105, Room()) +
                   Elements(105, {e})),
              1);
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_FLOAT_EQ(Placed()[0]->X, 160.0f);
    EXPECT_FLOAT_EQ(Placed()[0]->Y, 160.0f);
}

TEST_F(ProjectFile, ElementsThatCannotBePlacedAreCountedAndTold)
{
    std::vector<Element> list = {
        {7, "Basin", "B-1", 100, 100},
        {99, "Bidet", "X-9", 200, 100},  // not in the catalogue
        {7, "Basin", "B-1", kNaN, 100},  // no position
        {7, "Basin", "B-1"},
        {8, "Door", "D-2", 300, 0},
    };
    list[3].size[1] = kMaxProjectElementSize * 1.5f;  // deeper than any element
    EXPECT_EQ(Load(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, list)), 2);
    const TProjectLoadReport& r = doc.Services().LastProjectLoad();
    EXPECT_EQ(r.StoredElements, 5);
    EXPECT_EQ(r.PlacedElements, 2);
    EXPECT_EQ(r.ElementsNotInCatalogue, 1);
    EXPECT_EQ(r.ElementsWithBadValues, 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].toStdString(),
              "3 of the project's 5 elements could not be placed (1 not in the element catalogue, "
              "2 with unusable sizes or positions).");
}

TEST_F(ProjectFile, TheElementsSchemeSurvivesASecondSave)
{
    Element e(7, "Basin", "B-1", 100);
    e.scheme = 12;
    e.angle = 90;
    e.previousAngle = 0;
    ASSERT_EQ(Load(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {e})), 1);
    const std::string again = Save();
    // Its place moves into the plan the second save is fitted to.
    float offsets[2] = {0, 0};
    std::memcpy(offsets, again.data() + DateOffset() + 8 + 4 + 4 + 4, sizeof offsets);
    e.x += offsets[0];
    e.y += offsets[1];
    const std::string record = ElementRecord(105, e);
    EXPECT_NE(again.find(record), std::string::npos);
}

TEST_F(ProjectFile, AFileEndingAfterItsElementsStartsFromTheDefaults)
{
    OpenSomething();
    ASSERT_EQ(Load(Header(104, kDatabase) + Str("WALLS_DATA") + Walls(104, Room()) + Elements(104, {})), 0);
    EXPECT_EQ(doc.Edits().Model().FloorTextureTable(), nullptr);
    // The factor of the project open before does not carry over.
    EXPECT_FLOAT_EQ(doc.Edits().Model().ReflectionFactor(), kDefaultReflectionFactor);
    // Out of range factors are brought into the range the reflection keys keep.
    ASSERT_EQ(Load(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {}) +
                   Reflection(3.0f)),
              0);
    EXPECT_FLOAT_EQ(doc.Edits().Model().ReflectionFactor(), kMaxReflectionFactor);
    // A new project (the room start clears the document) starts from the default too.
    doc.Edits().SetReflectionFactor(0.9f);
    doc.Edits().ClearProject();
    EXPECT_FLOAT_EQ(doc.Edits().Model().ReflectionFactor(), kDefaultReflectionFactor);
}

// ---- damaged and hostile files ----

TEST_F(ProjectFile, EveryCutOfAFileIsRefusedOrReadWhole)
{
    OpenSomething();
    const std::string file = AFile(105);
    const std::size_t afterElements = file.find(Str("FLOOR_TEXTURES"));
    ASSERT_NE(afterElements, std::string::npos);
    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        const int result = Load(file.substr(0, n));
        if (result < 0) {
            ASSERT_TRUE(Snapshot() == before);
            continue;
        }
        // Only cuts between whole sections read, and the elements are all there.
        EXPECT_GE(n, afterElements);
        EXPECT_EQ(result, 2);
        // Back to the project before, for the next cut.
        doc.Edits().ClearProject();
        OpenSomething();
    }
}

TEST_F(ProjectFile, HostileValuesFailWithTheirOwnError)
{
    OpenSomething();
    const std::string head = Header(105, kDatabase);
    const std::string walls = Str("WALLS_DATA") + Walls(105, Room());
    const std::string elements = Elements(105, {});
    struct Case {
        const char* what;
        std::string bytes;
        ProjectFileError error;
    };
    const Case cases[] = {
        {"maker line past the end", Str("TESSAVOPROJECT") + I32(0x7FFFFFF0) + "x", ProjectFileError::BadText},
        {"ends in the date", Str("TESSAVOPROJECT") + Str("m") + "1234", ProjectFileError::Truncated},
        {"plan scale 0", Header(105, kDatabase, 0.0f) + walls + elements, ProjectFileError::BadPlan},
        {"plan scale below 0", Header(105, kDatabase, -1.0f) + walls + elements, ProjectFileError::BadPlan},
        {"plan scale not a number", Header(105, kDatabase, kNaN) + walls + elements, ProjectFileError::BadPlan},
        {"plan offset infinite", Header(105, kDatabase, 1, std::numeric_limits<float>::infinity()) + walls + elements,
         ProjectFileError::BadPlan},
        {"walls count past the bytes", head + Str("WALLS_DATA") + I32(400) + elements, ProjectFileError::BadWallsBlock},
        {"element count negative", head + walls + Str("ELEMS_DATA") + I32(-1), ProjectFileError::BadElements},
        {"element count past the bytes", head + walls + Str("ELEMS_DATA") + I32(0x7FFFFFFF),
         ProjectFileError::BadElements},
        {"element count past the limit", head + walls + Str("ELEMS_DATA") + I32(kMaxProjectElements + 1) +
                                             std::string(60 * (kMaxProjectElements + 1), '\0'),
         ProjectFileError::TooManyElements},
        {"element count past the limit and the bytes", head + walls + Str("ELEMS_DATA") + I32(kMaxProjectElements + 1) +
                                                           std::string(40 * kMaxProjectElements, '\0'),
         ProjectFileError::BadElements},
        {"element record cut", head + walls + Str("ELEMS_DATA") + I32(1) + I32(7) + I32(-1) + Str("Basin"),
         ProjectFileError::BadElements},
        {"floor textures count past the bytes", head + walls + elements + Str("FLOOR_TEXTURES") + I32(1000),
         ProjectFileError::BadFloorTextures},
        {"floor textures count negative", head + walls + elements + Str("FLOOR_TEXTURES") + I32(-5),
         ProjectFileError::BadFloorTextures},
        {"floor texture name past the end",
         head + walls + elements + Str("FLOOR_TEXTURES") + I32(1) + I32(1 << 30) + std::string(16, 'x'),
         ProjectFileError::BadFloorTextures},
        {"reflection factor missing", head + walls + elements + Str("REFLECTION_FACTOR") + "ab",
         ProjectFileError::BadReflectionFactor},
        {"reflection factor not a number", head + walls + elements + Reflection(kNaN),
         ProjectFileError::BadReflectionFactor},
        {"tiles length past the end", head + walls + elements + Str("TILES_SECTION") + I32(100) + "short",
         ProjectFileError::BadTilesSection},
        {"tiles length negative", head + walls + elements + Str("TILES_SECTION") + I32(-4),
         ProjectFileError::BadTilesSection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes), -1);
        EXPECT_EQ(doc.Services().LastProjectLoad().Error, c.error);
        EXPECT_TRUE(Snapshot() == before);
    }
    // The walls block says what was wrong with it.
    Load(head + Str("WALLS_DATA") + I32(400) + elements);
    EXPECT_EQ(doc.Services().LastProjectLoad().Detail, WallsBlockErrorText(WallsBlockError::BadCount));
}

// A wall no editor makes (zero, negative, denormal or not a number in its
// length, height or thickness) is refused with its reason, and the open
// project stays. One such wall, 1 mm long and 5.74e-42 mm high, took minutes
// of the open to build its floor region; four ate the memory. The smallest
// walls the editors make open.
TEST_F(ProjectFile, WallsNoEditorMakesAreRefused)
{
    OpenSomething();
    const auto wall = [](double x1, double y1, float thickness, float height, std::int16_t group = 0) {
        Wall w(0, 0, x1, y1);
        w.thickness = thickness;
        w.height = height;
        w.group = group;
        return w;
    };
    const float denormal = 5.74e-42f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        bool opens;
    };
    const Case cases[] = {
        {"a wall of a denormal height", {wall(1, 0, 100, denormal)}, false},
        {"four walls of a denormal height", std::vector<Wall>(4, wall(1, 0, 100, denormal)), false},
        {"a wall 1e-43 long", {wall(1e-43, 0, 100, 2600)}, false},
        {"a wall 1e-10 long", {wall(0, 1e-10, 100, 2600)}, false},
        {"no height", {wall(1000, 0, 100, 0)}, false},
        {"a negative height", {wall(1000, 0, 100, -2600)}, false},
        {"a height of 0.1", {wall(1000, 0, 100, 0.1f)}, false},
        {"a height that is not a number", {wall(1000, 0, 100, nan)}, false},
        {"an infinite height", {wall(1000, 0, 100, inf)}, false},
        {"a negative thickness", {wall(1000, 0, -150, 2600)}, false},
        {"a denormal thickness", {wall(1000, 0, 1e-44f, 2600)}, false},
        {"a thickness of 0.1", {wall(1000, 0, 0.1f, 2600)}, false},
        {"a thickness that is not a number", {wall(1000, 0, nan, 2600)}, false},
        // What the editors make, and the pieces of cut walls.
        {"a division: 1 mm high, no thickness", {wall(1000, 0, 0, 1, 1)}, true},
        {"a wall a millionth of a millimetre long", {wall(0.000001, 0, 100, 2600)}, true},
        {"the thinnest and highest wall the dialog makes", {wall(1000, 0, 5, 10000)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, c.walls) + Elements(105, {});
        if (c.opens) {
            EXPECT_EQ(Load(file), 0) << doc.Services().LastProjectLoad().Detail;
            EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), static_cast<int>(c.walls.size()));
            doc.Edits().ClearProject();
            OpenSomething();
            continue;
        }
        EXPECT_EQ(Load(file), -1);
        const TProjectLoadReport& r = doc.Services().LastProjectLoad();
        EXPECT_EQ(r.Error, ProjectFileError::BadWallsBlock);
        EXPECT_EQ(r.WallsError, WallsBlockError::BadSegment);
        EXPECT_EQ(r.RefusalText(), _TLUM.GetText(kTextOpenedWallNotDrawn));
        EXPECT_TRUE(Snapshot() == before);
    }
}

// The editing adds no wall the file would refuse: a drawn wall whose end's
// snapping shortened it to almost nothing is not added, and the project
// still saves.
TEST_F(ProjectFile, TheEditingAddsNoWallTheFileRefuses)
{
    ASSERT_NE(doc.Edits().AddWall(doctest::P(0, 0), doctest::P(2000, 0), true, 150, 2600, 0, false), nullptr);
    EXPECT_EQ(doc.Edits().AddWall(doctest::P(2000, 0), doctest::P(2000 + 1e-10, 0), true, 150, 2600, 0, false), nullptr);
    EXPECT_EQ(doc.Edits().AddWall(doctest::P(0, 500), doctest::P(1000, 500), true, 150, 0, 0, false), nullptr);
    EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 1);
    tessavo::test::TempDir dir;
    EXPECT_TRUE(doc.Services().SaveProjectToFile(dir / "room.tvo")) << doc.Services().LastSaveRefusal().toStdString();
}

// ---- the tiles section's parts, read for a loaded tile catalogue ----

namespace {

struct Parts {
    ProjectFileError error = ProjectFileError::None;
    TProjectFileBody body;
    std::int64_t left = 0;  // bytes after the body
};
Parts ReadTiles(const std::string& tileParts, const std::string& after = "")
{
    const std::string file = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {}) +
                             TilesSection(tileParts) + after;
    TMemoryStream s(file);
    TProjectFileHeader header;
    Parts p;
    EXPECT_EQ(ReadProjectHeader(s, header), ProjectFileError::None);
    p.error = ReadProjectBody(s, header.Version, nullptr, true, p.body);
    p.left = s.Remaining();
    return p;
}

}  // namespace

TEST(ProjectFileTiles, PartsAreReadWithinTheirSection)
{
    const Zone blue{"SCIANA_PLYTKI", "Blue", {90, 2, 0x00FF00}};
    const std::string walls = WallTilesPart({{1, {blue, {"SCIANA_DECOR", ""}}}, {3, {{"SCIANA2_KOLOR", "Sand"}}}});
    const std::string inserted = InsertedTiles({{1, "SCIANA_PLYTKI", 2, 3, "Decor"}});
    Parts p = ReadTiles(FloorTiles({{"PODLOGA0", "White", {0, 4, 0x123456}, 45.0f}}) + walls + inserted, "trailing");
    ASSERT_EQ(p.error, ProjectFileError::None);
    ASSERT_EQ(p.body.FloorTiles.size(), 1u);
    EXPECT_EQ(p.body.FloorTiles[0].TileName, "White");
    EXPECT_EQ(p.body.FloorTiles[0].GroutWidth, 4);
    EXPECT_EQ(p.body.FloorTiles[0].GroutColour, 0x123456);
    EXPECT_FLOAT_EQ(p.body.FloorTiles[0].Angle, 45.0f);
    ASSERT_EQ(p.body.WallTiles.size(), 2u);  // the zone marked absent adds nothing
    EXPECT_EQ(p.body.WallTiles[0].WallIndex, 1);
    EXPECT_EQ(p.body.WallTiles[0].Rotation, 90);
    EXPECT_EQ(p.body.WallTiles[1].LayerName, "SCIANA2_KOLOR");
    ASSERT_EQ(p.body.InsertedTiles.size(), 1u);
    EXPECT_EQ(p.body.InsertedTiles[0].Column, 3);
    // Whatever follows the section is left for the thumbnail.
    EXPECT_EQ(p.left, 8);

    // A floor count followed at once by the wall tiles: no floor entries.
    Parts q = ReadTiles(FloorTiles({}, 3) + walls);
    ASSERT_EQ(q.error, ProjectFileError::None);
    EXPECT_TRUE(q.body.FloorTiles.empty());
    EXPECT_EQ(q.body.WallTiles.size(), 2u);
}

TEST(ProjectFileTiles, DamagedPartsFail)
{
    const std::string zone = Str("SCIANA_PLYTKI") + U8(1) + Str("Blue") + KeyBytes({});
    const std::string cases[] = {
        Str("TILESONTHEFLOOR") + I32(2) + Str("PODLOGA0") + Str("White") + KeyBytes({}) + F32(0),
        Str("TILESONTHEFLOOR") + I32(-1),
        FloorTiles({{"PODLOGA0", "White", {}, kNaN}}),
        FloorTiles({{"PODLOGA0", "White", {}, 1000.0f}}),
        Str("TILESONTHEWALLS") + I32(1) + I32(0) + I32(kMaxProjectZonesPerWall + 1) +
            std::string(5 * (kMaxProjectZonesPerWall + 1), '\0'),
        Str("TILESONTHEWALLS") + I32(1) + I32(0) + I32(2) + zone,
        Str("TILESONTHEWALLS") + I32(3) + I32(0),
        Str("INSERTTILESONTHEWALLS") + I32(1) + I32(0) + Str("SCIANA_PLYTKI") + I32(0),
        Str("INSERTTILESONTHEWALLS") + I32(0x10000000),
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(4, 20));
        EXPECT_EQ(ReadTiles(c).error, ProjectFileError::BadTilesSection);
    }
}

TEST(ProjectFileTiles, WithoutATileCatalogueTheSectionIsSteppedOver)
{
    const std::string tiles = TilesSection(std::string(40, '\x7F'));  // not even read
    const std::string file = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {}) +
                             tiles + "tail";
    TMemoryStream s(file);
    TProjectFileHeader header;
    ASSERT_EQ(ReadProjectHeader(s, header), ProjectFileError::None);
    TProjectFileBody body;
    ASSERT_EQ(ReadProjectBody(s, header.Version, nullptr, false, body), ProjectFileError::None);
    EXPECT_TRUE(body.HasTilesSection);
    EXPECT_EQ(s.GetPosition(), static_cast<std::int64_t>(file.size() - 4));
}

// ---- the thumbnail ----

namespace {

std::string Jpeg(int width, int height, QRgb colour)
{
    TViewJpeg picture;
    picture.Picture = QImage(width, height, QImage::Format_RGB32);
    picture.Picture.fill(colour);
    const QByteArray bytes = picture.SaveToBytes();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TEST_F(ProjectFile, TheThumbnailIsFoundThroughTheTrailer)
{
    TViewJpeg picture;
    picture.Picture = QImage(48, 32, QImage::Format_RGB32);
    picture.Picture.fill(qRgb(200, 40, 40));
    TObjectsManagerTestAccess::Project(doc).SetThumbnail(&picture);
    TMemoryStream s;
    ASSERT_TRUE(doc.SaveProject(&s));
    TObjectsManagerTestAccess::Project(doc).SetThumbnail(nullptr);
    s.SetPosition(17);
    std::unique_ptr<QImage> read = TObjectsManager::ReadProjectThumbnail(&s);
    EXPECT_EQ(s.GetPosition(), 17);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(48, 32));
    const QColor c = read->pixelColor(24, 16);
    EXPECT_NEAR(c.red(), 200, 8);
    EXPECT_NEAR(c.green(), 40, 8);
    // The project reads as ever: its reader never looks at the thumbnail.
    s.SetPosition(0);
    EXPECT_EQ(doc.Services().LoadProject(&s), 0);

    // An empty picture gives a file without thumbnail.
    TViewJpeg empty;
    TObjectsManagerTestAccess::Project(doc).SetThumbnail(&empty);
    TMemoryStream none;
    ASSERT_TRUE(doc.SaveProject(&none));
    TObjectsManagerTestAccess::Project(doc).SetThumbnail(nullptr);
    none.SetPosition(5);
    EXPECT_EQ(TObjectsManager::ReadProjectThumbnail(&none), nullptr);
    EXPECT_EQ(none.GetPosition(), 5);
}

TEST(ProjectFileThumbnail, BadTrailersGiveNoPicture)
{
    const std::string project = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {});
    const std::string jpeg = Jpeg(8, 8, qRgb(0, 0, 255));
    const std::string good = project + Thumbnail(project, jpeg);
    const std::size_t trailer = good.size() - 4;
    struct Case {
        const char* what;
        std::string bytes;
        bool picture;
    };
    auto withOffset = [&](std::int32_t offset) { return good.substr(0, trailer) + I32(offset); };
    const Case cases[] = {
        {"good", good, true},
        {"lower-case tag", good.substr(0, trailer - 9) + "thumbnail" + good.substr(trailer), true},
        {"no thumbnail", project, false},
        {"shorter than a trailer", "THUMBNAIL", false},
        {"offset past the end", withOffset(static_cast<std::int32_t>(good.size())), false},
        {"offset on the trailer", withOffset(static_cast<std::int32_t>(trailer - 9)), false},
        {"offset negative", withOffset(-20), false},
        {"offset at the project's start", withOffset(0), false},
        {"cut JPEG", project + Thumbnail(project, jpeg.substr(0, 40)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(c.bytes);
        s.SetPosition(3);
        const std::unique_ptr<QImage> picture = TObjectsManager::ReadProjectThumbnail(&s);
        EXPECT_EQ(picture != nullptr, c.picture);
        EXPECT_EQ(s.GetPosition(), 3);
    }
    EXPECT_EQ(TObjectsManager::ReadProjectThumbnail(nullptr), nullptr);
}

// The tag is compared without regard to ASCII case in every locale. The
// program runs in the user's locale (Qt sets it from the environment), and in
// a Turkish single-byte one the C library upper-cases "i" to a dotted capital
// and a dotless "\xFD" to "I": a lower-case tag was lost and a foreign one found.
TEST(ProjectFileThumbnail, TheTagReadsAlikeInATurkishLocale)
{
    tessavo::test::TempDir locales;
    const std::string name = "tr_TR.ISO-8859-9";
    const std::string make = "localedef -i tr_TR -f ISO-8859-9 '" + (locales / name).string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no Turkish locale can be made here (localedef and the tr_TR source are needed)";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string savedPath = oldPath ? oldPath : "";
    const std::string savedLocale = std::setlocale(LC_CTYPE, nullptr);
    setenv("LOCPATH", locales.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_CTYPE, name.c_str()), nullptr);

    const std::string project = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {});
    const std::string good = project + Thumbnail(project, Jpeg(8, 8, qRgb(0, 0, 255)));
    const std::size_t trailer = good.size() - 4;
    auto tagged = [&](const std::string& tag) { return good.substr(0, trailer - 9) + tag + good.substr(trailer); };
    TMemoryStream lower(tagged("thumbnail")), dotless(tagged("THUMBNA\xFDL"));
    const bool lowerFound = TObjectsManager::ReadProjectThumbnail(&lower) != nullptr;
    const bool dotlessFound = TObjectsManager::ReadProjectThumbnail(&dotless) != nullptr;

    std::setlocale(LC_CTYPE, savedLocale.c_str());
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    EXPECT_TRUE(lowerFound);
    EXPECT_FALSE(dotlessFound);
}

// ---- saving ----

namespace {

// A stream that takes only so many bytes, as a full disk would.
class FullStream : public TMemoryStream {
public:
    explicit FullStream(std::int64_t room) : room_(room) {}
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        const std::int64_t left = std::max<std::int64_t>(0, room_ - GetPosition());
        return TMemoryStream::Write(buffer, static_cast<std::size_t>(std::min<std::int64_t>(left, count)));
    }

private:
    std::int64_t room_;
};

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(ProjectFile, AStreamThatFillsUpFailsTheSave)
{
    OpenSomething();
    TMemoryStream whole;
    ASSERT_TRUE(doc.SaveProject(&whole));
    const std::int64_t size = whole.Size();
    for (std::int64_t room : {std::int64_t{0}, std::int64_t{20}, size / 2, size - 30, size - 1}) {
        SCOPED_TRACE(room);
        FullStream full(room);
        EXPECT_FALSE(doc.SaveProject(&full));
    }
    FullStream enough(size);
    EXPECT_TRUE(doc.SaveProject(&enough));
    EXPECT_FALSE(doc.SaveProject(nullptr));
    EXPECT_FALSE(TObjectsManagerTestAccess::SaveInsertedWallTiles(doc, nullptr));
}

// The save goes through a temporary file of the program's own beside the
// project; what a killed save left of those goes at the next save, and a
// person's own hidden files beside the project stay, however private and
// old and whatever six letters their names end in.
TEST_F(ProjectFile, SavingToAFileReplacesItWhole)
{
    OpenSomething();
    tessavo::test::TempDir dir;
    const std::filesystem::path file = dir / "room.tvo";
    tessavo::test::writeFile(file, "the old project");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const char* name : {".room.tvo.backup", ".room.tvo.MINE60", ".room.tvo.tessavo-save.Ab12Cd"}) {
        tessavo::test::writeFile(dir / name, "mine");
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::last_write_time(dir / name, old);
    }
    ASSERT_TRUE(doc.Services().SaveProjectToFile(file));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{".room.tvo.MINE60", ".room.tvo.backup", "room.tvo"}));
    EXPECT_EQ(tessavo::test::readFile(dir / ".room.tvo.backup"), "mine");
    TMemoryStream read;
    ASSERT_TRUE(read.LoadFromFile(file));
    TObjectsManager other;
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    Add(*db, 7, "Basin", "B-1", 0);
    other.Services().SetElementDatabase(std::move(db));
    EXPECT_EQ(other.Services().LoadProject(&read), 1);
    EXPECT_EQ(other.Edits().Model().Walls()->SegmentCount(), 3);
}

// The two ways a save can fail on disk, each run in a child process: a
// folder the user may not write to (root is made an ordinary user first,
// since root writes anywhere) and a disk that fills up (a file size limit).
TEST_F(ProjectFile, ASaveThatCannotBeWrittenKeepsTheOldFile)
{
    OpenSomething();
    tessavo::test::TempDir dir;
    const std::filesystem::path folder = dir / "projects";
    const std::filesystem::path file = folder / "room.tvo";
    tessavo::test::writeFile(file, "the old project");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    auto saveAsAnOrdinaryUser = [&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(doc.Services().SaveProjectToFile(file) ? 1 : 0);
    };
    EXPECT_EXIT(saveAsAnOrdinaryUser(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(tessavo::test::readFile(file), "the old project");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"room.tvo"});

    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    auto saveOnAFullDisk = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(2);
        _exit(doc.Services().SaveProjectToFile(file) ? 1 : 0);
    };
    EXPECT_EXIT(saveOnAFullDisk(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(tessavo::test::readFile(file), "the old project");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"room.tvo"});
}

// ---- what the editor makes, the reader opens ----

namespace {

std::string ReadAll(const std::filesystem::path& file)
{
    return tessavo::test::readFile(file);
}

}  // namespace

// The editor stops at the reader's limits with a message of the program's
// texts: a wall that would make more walls than a file holds (counting the
// cuts it causes), an element past the element limit. What it stops at
// saves and opens again.
TEST_F(ProjectFile, TheEditorStopsWhereTheReaderDoes)
{
    TWalls* w = TObjectsManagerTestAccess::Walls(doc);
    // Short walls standing apart, one per 200 mm, none cutting another.
    auto free = [](int i) { return std::pair{doctest::P(200.0 * (i % 100), 1000.0 * (i / 100)), doctest::P(200.0 * (i % 100) + 100, 1000.0 * (i / 100) + 300)}; };
    for (int i = 0; i < kMaxWallsBlockSegments - 2; ++i) {
        const auto [a, b] = free(i);
        ASSERT_NE(w->AddSegment(a, b, 0, 10, 2500, 0), nullptr) << i;
    }
    ASSERT_EQ(w->SegmentCount(), kMaxWallsBlockSegments - 2);
    // From the middle of one wall to the middle of another: itself and the
    // two walls it cuts make three more, one past the limit.
    const TWallSegment* s0 = w->Segments[0];
    const TWallSegment* s1 = w->Segments[1];
    auto middle = [](const TWallSegment* s) {
        return doctest::P((s->StartPoint.x + s->EndPoint.x) / 2, (s->StartPoint.y + s->EndPoint.y) / 2);
    };
    EXPECT_EQ(doc.Edits().AddWall(middle(s0), middle(s1), true, 10, 2500, 2, false), nullptr);
    EXPECT_EQ(w->SegmentCount(), kMaxWallsBlockSegments - 2) << "the refused wall cut nothing";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], _TLUM.GetText(kTextTooManyWalls)
                                    .arg(kMaxWallsBlockSegments)
                                    .arg(kMaxWallsBlockSegments + 1));
    // Standing free, two more fit; the one after them does not.
    for (int i : {kMaxWallsBlockSegments - 2, kMaxWallsBlockSegments - 1}) {
        const auto [a, b] = free(i);
        EXPECT_NE(doc.Edits().AddWall(a, b, true, 10, 2500, 0, false), nullptr) << i;
    }
    const auto [a, b] = free(kMaxWallsBlockSegments);
    EXPECT_EQ(doc.Edits().AddWall(a, b, true, 10, 2500, 0, false), nullptr);
    EXPECT_EQ(w->SegmentCount(), kMaxWallsBlockSegments);
    EXPECT_EQ(host.messages.size(), 2u);

    // Elements up to the limit (put in directly: adding them one by one
    // sorts the list each time); the next one is refused.
    for (int i = 0; i < kMaxProjectElements; ++i) {
        auto* e = new TElementEx(basin);
        e->X = static_cast<float>(i % 100) * 50.0f;
        e->Y = static_cast<float>(i / 100) * 50.0f;
        TObjectsManagerTestAccess::Project(doc).Elements()->Add(e);
    }
    EXPECT_EQ(doc.Edits().AddElement(basin, false, false), nullptr);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), kMaxProjectElements);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[2], _TLUM.GetText(kTextTooManyElements).arg(kMaxProjectElements));

    // All of it saves, and opens again whole.
    tessavo::test::TempDir dir;
    const std::filesystem::path file = dir / "full.tvo";
    ASSERT_TRUE(doc.Services().SaveProjectToFile(file)) << doc.Services().LastSaveRefusal().toStdString();
    EXPECT_TRUE(doc.Services().LastSaveRefusal().isEmpty());
    TObjectsManager other;
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    Add(*db, 7, "Basin", "B-1", 0);
    other.Services().SetElementDatabase(std::move(db));
    TMemoryStream read;
    ASSERT_TRUE(read.LoadFromFile(file));
    EXPECT_EQ(other.Services().LoadProject(&read), kMaxProjectElements);
    EXPECT_EQ(other.Edits().Model().Walls()->SegmentCount(), kMaxWallsBlockSegments);

    // A well-formed file with one element more (written elsewhere) is
    // refused with the limit, as the save says it, not as a broken file.
    const std::vector<Element> past(kMaxProjectElements + 1, Element(7, "Basin", "B-1"));
    const std::vector<TElement*> placedBefore = other.Edits().Model().Elements()->Items();
    TMemoryStream tooMany(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, past));
    EXPECT_EQ(other.Services().LoadProject(&tooMany), -1);
    EXPECT_EQ(other.Services().LastProjectLoad().Error, ProjectFileError::TooManyElements);
    EXPECT_EQ(other.Services().LastProjectLoad().RefusalText(), _TLUM.GetText(kTextOpenedElementsPastLimit).arg(kMaxProjectElements));
    EXPECT_EQ(other.Edits().Model().Elements()->Items(), placedBefore);
}

// One limit for what opens, what the editor holds and what saves. The
// largest rooms the reader takes (as many walls as a project holds, each a
// record of its own or pieces of records that cut each other where they
// meet) open, take one more change and save, and the save opens again; a
// block whose records or cuts would make more walls is refused with its
// reason in the program's texts, and the open project stays.
TEST_F(ProjectFile, WhatOpensCanBeChangedAndSavedAgain)
{
    const int n = kMaxWallsBlockSegments;
    // Short walls standing apart, none touching another.
    const auto apart = [](int count) {
        std::vector<Wall> walls;
        for (int i = 0; i < count; ++i)
            walls.emplace_back(200.0 * (i % 100), 1000.0 * (i / 100), 200.0 * (i % 100) + 100, 1000.0 * (i / 100) + 300);
        return walls;
    };
    // `rows` long rows and as many posts whose both ends land inside two of
    // them: 2 * rows records, cut into 4 * rows walls.
    const auto grid = [](int rows) {
        std::vector<Wall> walls;
        for (int i = 0; i < rows; ++i)
            walls.emplace_back(0, 100.0 * i, 100'000, 100.0 * i);
        for (int j = 0; j < rows; ++j)
            walls.emplace_back(150.0 + 180.0 * j, 100.0 * (j % (rows - 1)), 150.0 + 180.0 * j,
                               100.0 * (j % (rows - 1) + 1));
        for (Wall& w : walls)
            w.split = 1;
        return walls;
    };
    const auto file = [](const std::vector<Wall>& walls) {
        return Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, walls) + Elements(105, {});
    };
    struct Case {
        const char* what;
        std::string bytes;
        WallsBlockError refused;  // None: it opens with n walls
    };
    const Case cases[] = {
        {"as many records as a project holds", file(apart(n)), WallsBlockError::None},
        {"records cut into as many walls", file(grid(n / 4)), WallsBlockError::None},
        {"one record more", file(apart(n + 1)), WallsBlockError::TooManyWalls},
        {"records cut into more walls", file(grid(n / 4 + 1)), WallsBlockError::TooManyCuts},
        {"as many records as a project holds, cut into twice as many walls", file(grid(n / 2)),
         WallsBlockError::TooManyCuts},
    };
    tessavo::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.Edits().ClearProject();
        OpenSomething();
        if (c.refused != WallsBlockError::None) {
            EXPECT_EQ(Load(c.bytes), -1);
            const TProjectLoadReport& r = doc.Services().LastProjectLoad();
            EXPECT_EQ(r.Error, ProjectFileError::BadWallsBlock);
            EXPECT_EQ(r.WallsError, c.refused);
            EXPECT_EQ(r.RefusalText(), _TLUM.GetText(kTextOpenedWallsPastLimit).arg(n));
            EXPECT_TRUE(Snapshot() == before);
            continue;
        }
        ASSERT_EQ(Load(c.bytes), 0) << doc.Services().LastProjectLoad().Detail;
        EXPECT_TRUE(doc.Services().LastProjectLoad().RefusalText().isEmpty());
        ASSERT_EQ(doc.Edits().Model().Walls()->SegmentCount(), n);
        // Full: a new wall is refused until one goes; then it is taken.
        host.messages.clear();
        const Point3 a = doctest::P(-5000, -5000), b = doctest::P(-4000, -5000);
        EXPECT_EQ(doc.Edits().AddWall(a, b, true, 100, 2500, 0, false), nullptr);
        EXPECT_EQ(host.messages.size(), 1u);
        doc.Edits().DeleteWall(doc.Edits().Model().Walls()->Segments[0]);
        ASSERT_NE(doc.Edits().AddWall(a, b, true, 100, 2500, 0, false), nullptr);
        ASSERT_EQ(doc.Edits().Model().Walls()->SegmentCount(), n);

        const std::filesystem::path saved = dir / "full.tvo";
        ASSERT_TRUE(doc.Services().SaveProjectToFile(saved)) << doc.Services().LastSaveRefusal().toStdString();
        TMemoryStream again;
        ASSERT_TRUE(again.LoadFromFile(saved));
        doc.Edits().ClearProject();
        ASSERT_EQ(doc.Services().LoadProject(&again), 0) << doc.Services().LastProjectLoad().Detail;
        EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), n);
        EXPECT_TRUE(SameXYZ(doc.Edits().Model().Walls()->Segments.back()->StartPoint, a));
    }
}

// Band heights from a colour scheme (any whole number the server sends) and
// from the band commands are held to what the reader takes; tile angles to
// within a turn.
TEST_F(ProjectFile, BandsAreHeldToWhatTheReaderTakes)
{
    TWalls* w = TObjectsManagerTestAccess::Walls(doc);
    TWallSegment* wall = w->AddSegment(doctest::P(0, 0), doctest::P(3000, 0), 0, 100, 2500, 0);
    ASSERT_NE(wall, nullptr);
    const float kTop = static_cast<float>(kMaxWallHeight);
    struct Case {
        float given, kept;
    };
    for (const Case& c : {Case{1200, 1200}, Case{0, 0}, Case{-5, 1}, Case{kNaN, 1}, Case{kTop, kTop},
                          Case{kTop + 1, kTop}, Case{2.0e9f, kTop}, Case{std::numeric_limits<float>::infinity(), kTop}}) {
        SCOPED_TRACE(c.given);
        float lower = c.given, decor = c.given;
        doc.Edits().SetWallBands(wall, &lower, &decor, 370, -725, 90);
        EXPECT_EQ(wall->LowerBandHeight, c.kept);
        EXPECT_EQ(wall->DecorBandHeight, c.kept);
        EXPECT_EQ(wall->BandTileAngles[0], 10.0f);
        EXPECT_EQ(wall->BandTileAngles[1], -5.0f);
        EXPECT_EQ(wall->BandTileAngles[2], 90.0f);
    }
    // A scheme from the server with a 150 m lower band.
    ColorScheme tall;
    tall.bottomBandHeight = 150'000;
    tall.decorBandHeight = 100;
    TObjectsManagerTestAccess::Project(doc).SetCurrentColorScheme(&tall);
    TObjectsManagerTestAccess::ApplyColorSchemeToWall(doc, wall);
    TObjectsManagerTestAccess::Project(doc).SetCurrentColorScheme(nullptr);
    EXPECT_EQ(wall->LowerBandHeight, kTop);
    EXPECT_EQ(wall->DecorBandHeight, 100.0f);
    const std::string saved = Save();
    TMemoryStream in(saved);
    EXPECT_GE(doc.Services().LoadProject(&in), 0) << ProjectFileErrorText(doc.Services().LastProjectLoad().Error);
    EXPECT_EQ(doc.Edits().Model().Walls()->Segments[0]->LowerBandHeight, kTop);
}

// A project its reader would refuse is not written: the old file stays,
// and the reason is in the program's texts.
TEST_F(ProjectFile, ASaveTheReaderWouldRefuseKeepsTheOldFile)
{
    tessavo::test::TempDir dir;
    const std::filesystem::path file = dir / "room.tvo";
    const QString lead = _TLUM.GetText(kTextSaveWouldNotOpen) + QStringLiteral("\n");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"walls past the limit",
         [&] {
             // Put in past the editor, as a damaged or older program could.
             for (int i = doc.Edits().Model().Walls()->SegmentCount(); i <= kMaxWallsBlockSegments; ++i) {
                 auto* s = new TWallSegment;
                 s->StartPoint = doctest::P(10.0 * i, 5000);
                 s->EndPoint = doctest::P(10.0 * i + 5, 5100);
                 s->Height = 2500;
                 TObjectsManagerTestAccess::Project(doc).Walls()->Segments.push_back(s);
             }
         },
         _TLUM.GetText(kTextSavedWallsPastLimit).arg(kMaxWallsBlockSegments + 1).arg(kMaxWallsBlockSegments)},
        {"elements past the limit",
         [&] {
             while (doc.Edits().Model().Elements()->Count() <= kMaxProjectElements)
                 TObjectsManagerTestAccess::Project(doc).Elements()->Add(new TElementEx(basin));
         },
         _TLUM.GetText(kTextSavedElementsPastLimit).arg(kMaxProjectElements + 1).arg(kMaxProjectElements)},
        {"a band past the reader's height", [&] { doc.Edits().Model().Walls()->Segments[0]->DecorBandHeight = 1.0e6f; },
         _TLUM.GetText(kTextSavedBandHeights).arg(kMaxWallHeight / 1000.0)},
        {"a band angle past a turn", [&] { doc.Edits().Model().Walls()->Segments[0]->BandTileAngles[1] = 720.0f; },
         _TLUM.GetText(kTextSavedDoesNotRead)
             .arg(QStringLiteral("the project's walls do not read: a wall's tile angles are not usable"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.Edits().ClearProject();
        host.messages.clear();
        OpenSomething();
        tessavo::test::writeFile(file, "the old project");
        c.make();
        EXPECT_FALSE(doc.Services().SaveProjectToFile(file));
        EXPECT_EQ(doc.Services().LastSaveRefusal(), lead + c.reason);
        EXPECT_EQ(ReadAll(file), "the old project");
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"room.tvo"});
    }
    // Mended, it saves, and the refusal is gone.
    doc.Edits().ClearProject();
    OpenSomething();
    EXPECT_TRUE(doc.Services().SaveProjectToFile(file));
    EXPECT_TRUE(doc.Services().LastSaveRefusal().isEmpty());
    EXPECT_NE(ReadAll(file), "the old project");
}

// The open measures what each element's footprint takes of the floor once
// for each shape of footprint: elements of one size and turn at any places
// (whole and fractional) take the area one of them measured, the area each
// measured alone would have, and the open's region work is that of its
// shapes, not of its elements.
TEST_F(ProjectFile, TheOpenMeasuresEachShapeOfFootprintOnce)
{
    struct Shape {
        float sx, sy, angle;
    };
    const Shape shapes[] = {{3000, 2000, 30}, {3000, 2000, 45}, {1200, 800, 0}, {2999, 2000, 30}};
    std::vector<Element> elements;
    for (int i = 0; i < 240; ++i) {
        const Shape& s = shapes[i % 4];
        Element e(7, "Basin", "B-1", 100.0f + 37.25f * static_cast<float>(i), 50.0f + 13.5f * static_cast<float>(i % 17));
        e.size[0] = s.sx;
        e.size[1] = s.sy;
        e.angle = s.angle;
        e.colours = false;
        elements.push_back(e);
    }
    // One element of each shape measured alone, for the work it takes.
    std::uint64_t oneOfEach = 0;
    {
        TObjectsManager alone;
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        Add(*db, 7, "Basin", "B-1", 0);
        alone.Services().SetElementDatabase(std::move(db));
        TMemoryStream s(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) +
                        Elements(105, std::vector<Element>(elements.begin(), elements.begin() + 4)));
        const std::uint64_t before = tessavo::Region::WorkDone();
        ASSERT_EQ(alone.Services().LoadProject(&s), 4);
        oneOfEach = tessavo::Region::WorkDone() - before;
    }
    const std::uint64_t before = tessavo::Region::WorkDone();
    ASSERT_EQ(Load(Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, elements)), 240);
    const std::uint64_t work = tessavo::Region::WorkDone() - before;
    std::set<int> areas;
    for (TElementEx* e : Placed()) {
        const int measured = e->FootprintAreaBySampling(TObjectsManager::kFootprintSamplingStep);
        EXPECT_EQ(measured, RegionAreaBySampling(e->GetFootprintRegion(), TObjectsManager::kFootprintSamplingStep));
        areas.insert(measured);
    }
    EXPECT_EQ(areas.size(), 4u);
    EXPECT_LT(work, 2 * oneOfEach);
}
