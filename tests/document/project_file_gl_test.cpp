// The project file with the renderer and a tile catalogue on EGL: a whole
// room saved, read back and saved again gives the same bytes, also when it
// is put in a piece at a time; tiles, inserts and floor angles go back where
// they lay, and what no longer fits is counted; the thumbnail is a picture of
// the view.
#include "tests/document/tiles_fixture.h"
#include "tests/document/document_contents.h"
#include "tests/document/mesh_text.h"

#include <gtest/gtest.h>

#include <QImage>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TilePicture.h"
#include "model3d/Object3D.h"
#include "document/ModelObserver.h"
#include "document/PlacementView.h"
#include "document/ProjectFile.h"
#include "document/TileReport.h"
#include "geometry/GlobalClasses/Streams.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/temp_dir.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

using namespace tilestest;

namespace {

constexpr std::int32_t kDatabase = 31;

using projectbytes::Comparable;

}  // namespace

class ProjectFileGL : public TilesGL {
protected:
    ProjectFileGL() : TilesGL(160, 120) {}

    void SetUp() override
    {
        TilesGL::SetUp();
        // The catalogue's elements and textures: a basin with a red and a
        // white layer, a door and a window; two wall materials and a floor one.
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        basin = AddElement(*db, 11, "Basin", "B-11", BasinModel(), 0);
        trayElement = AddElement(*db, 14, "Tray", "T-14",
                                 doctest::SlabModel("BRODZIK", {"BRZEG", "PODLOGA0"}, 800, 800, 100), 0);
        doorElement = AddElement(*db, 12, "Door", "D-12",
                                 doctest::SlabModel("DRZWI", {"RAMA", "SKRZYDLO"}, 900, 150, 2000), 3);
        windowElement = AddElement(*db, 13, "Window", "W-13",
                                   doctest::SlabModel("OKNO", {"RAMA", "OKNO-S"}, 1200, 150, 1200), 4);
        green = AddTexture(*db, 21, "Green", "T-21", qRgb(40, 160, 60), "WALLS");
        brick = AddTexture(*db, 22, "Brick", "T-22", qRgb(160, 60, 40), "WALLS");
        stone = AddTexture(*db, 23, "Stone", "T-23", qRgb(120, 120, 120), "FLOOR");
        doc->Services().SetElementDatabase(std::move(db));
    }
    void TearDown() override
    {
        TilesGL::TearDown();
    }

    static std::unique_ptr<TObject3D> BasinModel()
    {
        auto model = doctest::SlabModel("UMYWALKA", {"MISA", "NOGA"}, 600, 450, 850);
        model->Layer(0)->Params.Color[1] = model->Layer(0)->Params.Color[2] = 0.0f;
        return model;
    }
    TElement* AddElement(TElemBase& db, int id, const std::string& name, const std::string& code,
                         std::unique_ptr<TObject3D> model, int orderKind)
    {
        auto* e = new doctest::TestElement(name, std::move(model), orderKind);
        e->GetBaseData()->Id = id;
        e->GetBaseData()->SyncCode = code;
        db.Elements->Add(e);
        return e;
    }
    // A texture of the catalogue with a picture of its own, linked to the walls or the floor.
    TTeksturaElementu* AddTexture(TElemBase& db, int id, const std::string& name, const std::string& code,
                                  QRgb colour, const std::string& link)
    {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        const std::filesystem::path file = pictures / (name + ".png");
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = id;
        t->Name = name;
        t->TextureFilePath = file.string();
        t->SyncCode = code;
        t->Width = 500;
        t->Height = 250;
        TTeksturaElementu* raw = t.get();
        db.Textures.push_back(std::move(t));
        auto l = std::make_unique<TLayersLink>();
        l->TextureId = id;
        l->LayerName = link;
        db.LayerLinks.push_back(std::move(l));
        return raw;
    }
    // The wall zone record of a texture, as the walls keep it.
    TDaneTeksturyObiektu* WallRecord(const std::string& key, const TTeksturaElementu* texture) const
    {
        return doc->Edits().Model().Walls()->WallTextures->FindByLayerAndTextureId(key, texture->Id);
    }

    std::string Save()
    {
        TMemoryStream s;
        EXPECT_TRUE(doc->SaveProject(&s));
        return s.ToString();
    }
    int Load(const std::string& bytes)
    {
        TMemoryStream s(bytes);
        return doc->Services().LoadProject(&s);
    }
    const TTileAndTextureParameters* WallTile(int wall, const std::string& key) const
    {
        return Bindings()->GetLayerTileAndTexture(Wall(wall), key);
    }

    // The room with everything a project holds.
    void FurnishedRoom()
    {
        BuildRoom();
        TElementEx* door = Place(doorElement, 1000.0, -75.0);
        SetIntoWall(doc->Edits().Model().Walls()->Segments[0], door);
        TElementEx* window = Place(windowElement, 4075.0, 1500.0, 900.0f);
        window->SetAngle(90.0f);
        SetIntoWall(doc->Edits().Model().Walls()->Segments[1], window);
        TElementEx* b = Place(basin, 2000.0, 2700.0, 0.0f);
        b->SetAngle(180.0f);
        b->ColourSchemeId = 42;
        // Wall 2 has lower bands of 900 and tiles at 90 degrees there.
        float lower = 900.0f, decor = 150.0f;
        doc->Edits().SetWallBands(Wall(2), &lower, &decor, 90, 0, 0);
        doc->SceneFollower().RebuildScene();

        doc->SetWallZoneTexture(Wall(1), "SCIANA_KOLOR", WallRecord("SCIANA_KOLOR", green), nullptr);
        doc->SetWallZoneTexture(Wall(3), "SCIANA_DECOR", WallRecord("SCIANA_DECOR", brick), nullptr);
        const float angles[3] = {90.0f, 0.0f, 0.0f};
        Lay(2, "SCIANA_PLYTKI", Tile("Blue"), angles);
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
        Lay(0, "SCIANA_DECOR", Tile("Sand"));
        ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 2, Tile("Decor")), nullptr);
        ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 3, 0, Tile("Decor")), nullptr);
        ASSERT_NE(Insert(2, "SCIANA_PLYTKI", 0, 1, Tile("Decor")), nullptr);
        // A stone floor, as a texture dropped on it puts it.
        doc->SceneFollower().Scene().Floor()->SetLayerMaterial(Textures(), 0, stone->Name, stone->TextureFilePath, 500, 250, false,
                                           0.0f, static_cast<std::int32_t>(0xFFFFFFFF), 100.0f, false);
        doc->SceneFollower().RebuildScene();
        doc->Edits().SetReflectionFactor(0.92f);
    }

    tessavo::test::TempDir pictures;
    TElement* basin = nullptr;
    TElement* doorElement = nullptr;
    TElement* windowElement = nullptr;
    TElement* trayElement = nullptr;
    TTeksturaElementu* green = nullptr;
    TTeksturaElementu* brick = nullptr;
    TTeksturaElementu* stone = nullptr;
};

TEST_F(ProjectFileGL, AWholeRoomSavedReadAndSavedAgainGivesTheSameBytes)
{
    FurnishedRoom();
    auto picture = View()->CaptureJpeg();
    TObjectsManagerTestAccess::Project(*doc).SetThumbnail(picture.get());
    const std::string first = Save();
    TObjectsManagerTestAccess::Project(*doc).SetThumbnail(nullptr);
    ASSERT_EQ(Inserts()->Count(), 3);

    TObjectsManagerTestAccess::Project(*doc).RestoreReflectionFactor(kDefaultReflectionFactor);
    ASSERT_EQ(Load(first), 3) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
    EXPECT_FALSE(doc->Services().LastProjectLoad().LostSomething()) << doc->Services().LastProjectLoad().LossText();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(doc->SceneFollower().Scene().Built());
    EXPECT_FLOAT_EQ(doc->Edits().Model().ReflectionFactor(), 0.92f);

    // What the room shows again: the zones' materials and tiles, the inserts,
    // the stone floor and the elements.
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_EQ(Wall(1)->TextureSlots[2], WallRecord("SCIANA_KOLOR", green));
    EXPECT_EQ(Wall(3)->TextureSlots[1], WallRecord("SCIANA_DECOR", brick));
    EXPECT_FLOAT_EQ(Wall(2)->LowerBandHeight, 900.0f);
    ASSERT_TRUE(WallTile(2, "SCIANA_PLYTKI"));
    EXPECT_EQ(WallTile(2, "SCIANA_PLYTKI")->Tile, Tile("Blue"));
    EXPECT_EQ(WallTile(0, "SCIANA_DECOR")->Tile, Tile("Sand"));
    EXPECT_EQ(Inserts()->Count(), 3);
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(0)->GetTextureFileName(), stone->TextureFilePath);
    EXPECT_EQ(doc->Edits().Model().Elements()->Count(), 3);

    const std::string second = Save();
    EXPECT_EQ(Comparable(second), Comparable(first));
    EXPECT_NE(second.size(), first.size()) << "only the first has a thumbnail";
}

// A wall drawn or deleted changes which walls a door or window stands in:
// each is listed by those walls at once, and the walls show its opening, as
// the project opened lists and shows them.
TEST_F(ProjectFileGL, AWallAddedOrDeletedListsDoorsAndWindowsByTheWallsTheyStandIn)
{
    // Which walls list which door or window.
    const auto listings = [&] {
        std::string out;
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments) {
            out += "wall:";
            for (int i = 0; i < s->Openings->Count(); ++i) {
                TElementEx* e = TObjectsManagerTestAccess::FindElementOfOpening(
                    *doc, s->Openings->GetAt(static_cast<unsigned>(i)));
                out += " " + (e ? e->GetBaseData()->Name : std::string("?"));
            }
            out += "\n";
        }
        return out;
    };
    const auto meshes = [&] {
        std::vector<std::string> out;
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            out.push_back(doctest::MeshText(s->Object3D));
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a partition that ends in the door's middle",
         [&] { doc->Edits().AddWall(doctest::P(3600, 0), doctest::P(3600, 1500), true, 100.0, 2600.0, 1, false); }},
        {"a partition that ends in the window's middle",
         [&] { doc->Edits().AddWall(doctest::P(4000, 1500), doctest::P(2500, 1500), true, 100.0, 2600.0, 1, false); }},
        {"the wall beside the door's end deleted", [&] { doc->Edits().DeleteWall(Wall(1)); }},
        {"that wall drawn again", [&] {
             doc->Edits().DeleteWall(Wall(1));
             doc->SceneFollower().RebuildScene();
             doc->Edits().AddWall(doctest::P(4000, 0), doctest::P(4000, 3000), true, 150.0, 2600.0, 0, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildRoom();
        // The door reaches past the end of wall 0 into the corner.
        SetIntoWall(Wall(0), Place(doorElement, 3600.0, -75.0));
        TElementEx* window = Place(windowElement, 4075.0, 1500.0, 900.0f);
        window->SetAngle(90.0f);
        SetIntoWall(Wall(1), window);
        doc->AssignInWallElementsToWalls();
        doc->SceneFollower().RebuildScene();
        ASSERT_GE(Load(Save()), 0);
        c.edit();
        doc->SceneFollower().FitViewToWalls();
        doc->SceneFollower().RebuildScene();
        const std::string listed = listings();
        const std::vector<std::string> shown = meshes();
        ASSERT_GE(Load(Save()), 0);
        EXPECT_EQ(listings(), listed);
        const std::vector<std::string> opened = meshes();
        ASSERT_EQ(opened.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(opened[i] == shown[i]) << "wall " << i << "'s mesh";
        doc->Edits().ClearProject();
    }
}

// What a save writes is the project's own: another document that starts a
// new room (or opens one) leaves this one's tiles, inserts and factor alone.
TEST_F(ProjectFileGL, AnotherDocumentsNewRoomLeavesThisProjectWhole)
{
    FurnishedRoom();
    const std::string first = Save();
    {
        TObjectsManager other;
        other.Edits().ClearProject();
        other.Edits().SetReflectionFactor(kMaxReflectionFactor);
    }
    EXPECT_EQ(Inserts()->Count(), 3);
    ASSERT_TRUE(WallTile(2, "SCIANA_PLYTKI"));
    EXPECT_EQ(WallTile(2, "SCIANA_PLYTKI")->Tile, Tile("Blue"));
    EXPECT_EQ(Comparable(Save()), Comparable(first));
}

TEST_F(ProjectFileGL, TheThumbnailIsAPictureOfTheView)
{
    FurnishedRoom();
    auto picture = View()->CaptureJpeg();
    ASSERT_FALSE(picture->Empty());
    TObjectsManagerTestAccess::Project(*doc).SetThumbnail(picture.get());
    TMemoryStream s;
    ASSERT_TRUE(doc->SaveProject(&s));
    TObjectsManagerTestAccess::Project(*doc).SetThumbnail(nullptr);
    const std::unique_ptr<QImage> read = TObjectsManager::ReadProjectThumbnail(&s);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), picture->Picture.size());
    // JPEG keeps the picture, not its bytes: the middle is near what the view showed.
    const QColor shown = picture->Picture.pixelColor(80, 60), back = read->pixelColor(80, 60);
    EXPECT_NEAR(back.red(), shown.red(), 24);
    EXPECT_NEAR(back.green(), shown.green(), 24);
    EXPECT_NEAR(back.blue(), shown.blue(), 24);
}

// A window turned by the element's popup stands in other walls than
// before: near a corner, its ends reach into the wall beside its own or
// leave it. The walls list it by where it stands now and show its opening
// there, as the project opened lists and shows it.
TEST_F(ProjectFileGL, AWindowTurnedIsListedByTheWallsItNowStandsIn)
{
    BuildRoom();
    TElementEx* window = Place(windowElement, 4075.0, 500.0, 900.0f);
    window->SetAngle(90.0f);
    doc->AssignInWallElementsToWalls();
    doc->SceneFollower().RebuildScene();
    const auto turned = [&] {
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (e->GetBaseData()->Name == "Window")
                return dynamic_cast<TElementEx*>(e);
        return static_cast<TElementEx*>(nullptr);
    };
    // How often each wall lists the window, and what each wall shows.
    const auto listings = [&] {
        std::vector<int> counts;
        const TWallOpening* opening = TObjectsManager::ElementOpening(turned());
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            counts.push_back(s->Openings->Holds(opening) ? 1 : 0);
        return counts;
    };
    const auto meshes = [&] {
        std::vector<std::string> out;
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            out.push_back(doctest::MeshText(s->Object3D));
        return out;
    };
    ASSERT_EQ(listings(), (std::vector<int>{1, 1, 0, 0})) << "its end reaches into wall 0";
    // Along wall 0's line it stands in wall 1 alone; a quarter on, in both again.
    for (const std::vector<int>& expected : {std::vector<int>{0, 1, 0, 0}, std::vector<int>{1, 1, 0, 0}}) {
        doc->Edits().RotateElement(turned(), 90);
        doc->SceneFollower().RebuildSceneIfDue();
        SCOPED_TRACE("turned to " + std::to_string(static_cast<int>(turned()->Angle)));
        EXPECT_EQ(listings(), expected);
        const std::vector<std::string> shown = meshes();
        ASSERT_GE(Load(Save()), 0);
        EXPECT_EQ(listings(), expected) << "opened";
        const std::vector<std::string> opened = meshes();
        for (std::size_t i = 0; i < shown.size() && i < opened.size(); ++i)
            EXPECT_TRUE(opened[i] == shown[i]) << "wall " << i << "'s mesh";
    }
}

TEST_F(ProjectFileGL, SavingToAFileTakesTheViewAsThumbnail)
{
    FurnishedRoom();
    doc->SceneFollower().Scene().SetBuilt(false);  // a change since the last rebuild
    const std::filesystem::path file = pictures / "room.tvo";
    ASSERT_TRUE(doc->Services().SaveProjectToFile(file));
    EXPECT_TRUE(doc->SceneFollower().Scene().Built());
    EXPECT_EQ(doc->Edits().Model().Thumbnail(), nullptr);
    TMemoryStream s;
    ASSERT_TRUE(s.LoadFromFile(file));
    const std::unique_ptr<QImage> read = TObjectsManager::ReadProjectThumbnail(&s);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(160, 120));
    EXPECT_EQ(Load(s.ToString()), 3);
}

TEST_F(ProjectFileGL, TilesThatFitNoWallZoneOrCellAreCountedAndTheRestLaid)
{
    using namespace projectbytes;
    const std::vector<WallTiles> laid = {
        {1, {{"SCIANA_PLYTKI", "White"}, {"sciana_decor", "Sand"}, {"NO_SUCH_ZONE", "White"}}},
        {9, {{"SCIANA_PLYTKI", "White"}}},                 // no such wall
        {2, {{"SCIANA_KOLOR", "Marble"}}},                 // not in the tile catalogue
        {3, {{"SCIANA_PLYTKI", "White", {0, 1000, 0}}}},   // a grout no texture can have
    };
    const std::vector<Inserted> inserts = {
        {1, "SCIANA_PLYTKI", 1, 1, "Decor"},
        {1, "SCIANA_PLYTKI", 500, 1, "Decor"},   // beyond the zone's grid
        {1, "SCIANA_GORA", 0, 0, "Decor"},       // a zone without a grid
        {1, "SCIANA_PLYTKI", -1, 0, "Decor"},
        {4, "SCIANA_PLYTKI", 0, 0, "Decor"},
    };
    const std::string file = Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, {}) +
                             TilesSection(WallTilesPart(laid) + InsertedTiles(inserts));
    ASSERT_EQ(Load(file), 0);
    const TProjectLoadReport& r = doc->Services().LastProjectLoad();
    EXPECT_EQ(r.WallTilesDropped, 4);
    EXPECT_EQ(r.WallTilesNotLaid, 0);
    EXPECT_EQ(r.InsertedTilesDropped, 3);
    EXPECT_EQ(r.InsertedTilesNotLaid, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].toStdString(),
              "4 wall tile(s) could not be laid again.\n4 inserted decorative tile(s) could not be put back.");

    ASSERT_TRUE(WallTile(1, "SCIANA_PLYTKI"));
    EXPECT_EQ(WallTile(1, "SCIANA_PLYTKI")->Tile, Tile("White"));
    ASSERT_TRUE(WallTile(1, "SCIANA_DECOR"));  // a key in other letters is the same zone
    EXPECT_EQ(WallTile(3, "SCIANA_PLYTKI"), nullptr);
    ASSERT_EQ(Inserts()->Count(), 1);
    EXPECT_EQ(Inserts()->IdData(0)->Row, 1);
    EXPECT_EQ(Inserts()->IdData(0)->GridCreator, Wall(1)->GetTileGridCreator("SCIANA_PLYTKI"));
}

TEST_F(ProjectFileGL, FloorTileAnglesGoWithTheirOwnPolygons)
{
    using namespace projectbytes;
    // A dividing wall across the room makes two floors.
    std::vector<projectbytes::Wall> room = Room();
    room.emplace_back(2000, 0, 2000, 3000);
    std::string block = Walls(105, room);
    // The split flag of the last record (after its six coordinates).
    block[block.size() - projectbytes::WallRecord(105, room.back()).size() + 48] = 1;
    // Only the second floor is tiled; a floor that does not exist is not.
    const std::string file = Header(105, kDatabase) + Str("WALLS_DATA") + block + Elements(105, {}) +
                             FloorTextures({{"PODLOGA0", "Stone", 30, 500, 250}}) +
                             TilesSection(FloorTiles({{"PODLOGA1", "Sand", {}, 45.0f},
                                                      {"PODLOGA7", "Sand", {}, 15.0f}}));
    ASSERT_EQ(Load(file), 0);
    ASSERT_EQ(doc->Edits().Model().Walls()->GetFloorPolygonCount(), 2);
    EXPECT_FLOAT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(1), 45.0f);
    // The textured floor keeps the angle its entry gives.
    EXPECT_FLOAT_EQ(doc->Edits().Model().Walls()->GetFloorTileAngle(0), 30.0f);
    EXPECT_EQ(doc->Services().LastProjectLoad().FloorTilesDropped, 1);
    const int sand = doc->SceneFollower().Scene().Floor()->FindLayerByName("PODLOGA1");
    ASSERT_GE(sand, 0);
    const TTileAndTextureParameters* bound =
        Bindings()->GetLayerTileAndTexture(doc->SceneFollower().Scene().Floor()->Layer(sand), "PODLOGA1");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->Tile, Tile("Sand"));
}

// A door that spans the joint of a wall's two halves is listed by both; once
// the wall that cut them goes and they are one wall again, that wall lists
// the door once, as an open of the project lists it.
TEST_F(ProjectFileGL, HalvesMadeOneAgainListTheirDoorOnce)
{
    BuildRoom();
    SetIntoWall(Wall(0), Place(doorElement, 1000.0, -75.0));
    // A partition that ends in the door's middle cuts wall 0 under it.
    ASSERT_NE(doc->Edits().AddWall(doctest::P(1000, 0), doctest::P(1000, 1500), true, 100.0, 2600.0, 1, false), nullptr);
    doc->SceneFollower().RebuildScene();
    ASSERT_GE(Load(Save()), 0);
    const auto door = [&] {
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (e->GetBaseData()->Name == "Door")
                return dynamic_cast<TElementEx*>(e);
        return static_cast<TElementEx*>(nullptr);
    };
    // How often each wall lists the door's opening.
    const auto listings = [&] {
        std::vector<int> counts;
        const TWallOpening* opening = TObjectsManager::ElementOpening(door());
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments) {
            int n = 0;
            for (int i = 0; i < s->Openings->Count(); ++i)
                n += s->Openings->GetAt(static_cast<unsigned>(i)) == opening ? 1 : 0;
            counts.push_back(n);
        }
        return counts;
    };
    ASSERT_EQ(listings(), (std::vector<int>{1, 0, 0, 0, 0, 1})) << "both halves list the door";

    TWallSegment* partition = Wall(4);
    ASSERT_EQ(partition->GroupId, 1);
    doc->Edits().DeleteWallMergingHalves(partition);
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_EQ(listings(), (std::vector<int>{1, 0, 0, 0}));

    // The wall shows one opening for it, as the project opened shows it.
    const std::vector<int> session = listings();
    const std::string shown = doctest::MeshText(Wall(0)->Object3D);
    ASSERT_GE(Load(Save()), 0);
    EXPECT_EQ(listings(), session) << "opened";
    EXPECT_EQ(doctest::MeshText(Wall(0)->Object3D), shown) << "opened";
}

TEST_F(ProjectFileGL, ARefusedFileLeavesTheRoomOnScreen)
{
    FurnishedRoom();
    const std::string good = Save();
    const std::vector<TObject3D*> scene = View()->GetObjects();
    const TWalls* walls = doc->Edits().Model().Walls();
    // The elements' block is cut short: nothing of the room may change.
    const std::string cut = good.substr(0, good.find("FLOOR_TEXTURES") - 40);
    EXPECT_EQ(Load(cut), -1);
    EXPECT_EQ(doc->Services().LastProjectLoad().Error, ProjectFileError::BadElements);
    EXPECT_EQ(View()->GetObjects(), scene);
    EXPECT_EQ(doc->Edits().Model().Walls(), walls);
    EXPECT_EQ(Inserts()->Count(), 3);
    EXPECT_EQ(WallTile(2, "SCIANA_PLYTKI")->Tile, Tile("Blue"));
    EXPECT_FLOAT_EQ(doc->Edits().Model().ReflectionFactor(), 0.92f);
}

// Put in a piece at a time, as the open command does between turns of the
// window's event loop, a project ends as it does read at once: the same
// room, tiles, inserts and scene, in the same order.
TEST_F(ProjectFileGL, AProjectPutInAPieceAtATimeEndsAsOneReadAtOnce)
{
    FurnishedRoom();
    const std::string saved = Save();
    auto names = [this] {
        std::vector<std::string> out;
        for (const TObject3D* o : View()->GetObjects())
            out.push_back(o ? o->Name : std::string("-"));
        return out;
    };
    ASSERT_EQ(Load(saved), 3);
    const std::string atOnce = Comparable(Save());
    const std::vector<std::string> sceneAtOnce = names();

    TMemoryStream bytes(saved);
    TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
    int steps = 0;
    // A time already past: each step does the least it can.
    while (!apply.Step(std::chrono::steady_clock::time_point::min()))
        ASSERT_LT(++steps, 1000);
    EXPECT_GT(steps, 10);
    EXPECT_EQ(apply.Result(), 3);
    EXPECT_FALSE(doc->Services().LastProjectLoad().LostSomething()) << doc->Services().LastProjectLoad().LossText();
    EXPECT_TRUE(doc->SceneFollower().Scene().Built());
    EXPECT_FALSE(doc->SceneFollower().Scene().InRebuild());
    EXPECT_EQ(names(), sceneAtOnce);
    EXPECT_EQ(Inserts()->Count(), 3);
    ASSERT_TRUE(WallTile(2, "SCIANA_PLYTKI"));
    EXPECT_EQ(WallTile(2, "SCIANA_PLYTKI")->Tile, Tile("Blue"));
    EXPECT_EQ(Comparable(Save()), atOnce);
}

// A wall of many doors is made over many steps of an open (each step a
// few of its strips or reveals), and ends as a whole rebuild makes it; an
// open dropped in the middle of that wall leaves the next one whole.
// A wall zone that its bands took away and gave back shows no finish any
// more (nothing confirms the paint it had, it is plain grey): it holds none
// either, so the project saved then opens with the zone plain, and the
// report counts no paint there.
TEST_F(ProjectFileGL, AZoneThatCameBackWithoutItsFinishOpensWithout)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    ASSERT_TRUE(doc->Edits().PaintWallZone(WallLayer(1, "SCIANA_KOLOR"), *green));
    Lay(1, "SCIANA_PLYTKI", Tile("White"));
    doc->SceneFollower().RebuildSceneIfDue();
    // The lower bands reach the top: the wall has no upper part; then back.
    for (float lower : {1300.0f, 1200.0f}) {
        float decor = lower == 1300.0f ? 1300.0f : 100.0f;
        doc->Edits().SetWallBands(Wall(1), &lower, &decor, 0, 0, 0);
        doc->SceneFollower().RebuildSceneIfDue();
    }
    ASSERT_NE(Zone(1, "SCIANA_KOLOR"), nullptr);
    // The zone's paint (its picture and the record its wall keeps) and the
    // paints the report counts.
    const auto shown = [&] {
        const TDaneTeksturyObiektu* record = Wall(1)->TextureSlots[2];
        std::string out = "shows \"" + ShownFile(Zone(1, "SCIANA_KOLOR")) + "\" holds \"" +
                          (record ? record->Name : std::string()) + "\" counted";
        for (const TTexturesReport& r : doc->Services().MakeTexturesReport())
            out += " " + r.textureName;
        return out;
    };
    const std::string session = shown();
    EXPECT_EQ(session, "shows \"\" holds \"\" counted");
    ASSERT_GE(Load(Save()), 0);
    EXPECT_EQ(shown(), session) << "opened";
    ASSERT_TRUE(WallTile(1, "SCIANA_PLYTKI"));
    EXPECT_EQ(WallTile(1, "SCIANA_PLYTKI")->Tile, Tile("White")) << "the tiles stay";
}

TEST_F(ProjectFileGL, AWallOfManyOpeningsIsMadeOverManyStepsAsAWholeRebuildMakesIt)
{
    FurnishedRoom();
    for (int i = 0; i < 40; ++i)
        SetIntoWall(doc->Edits().Model().Walls()->Segments[0], Place(doorElement, 300.0 + 85.0 * i, -75.0));
    doc->SceneFollower().RebuildScene();
    const std::string saved = Save();
    ASSERT_EQ(Load(saved), 43);
    const std::string atOnce = Comparable(Save());
    const auto texts = [this] {
        std::vector<std::string> out;
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            out.push_back(doctest::MeshText(s->Object3D));
        return out;
    };
    // Steps after every element has its mesh in which wall 0 has none yet.
    const auto makingWall0 = [this] {
        if (!doc->SceneFollower().Scene().InRebuild() || doc->Edits().Model().Walls()->Segments[0]->Object3D)
            return false;
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e); !p || !p->Object3D)
                return false;
        return true;
    };
    for (const bool dropped : {true, false}) {
        TMemoryStream bytes(saved);
        TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
        int steps = 0, wall0 = 0;
        while (!apply.Step(std::chrono::steady_clock::time_point::min())) {
            ASSERT_LT(++steps, 5000);
            wall0 += makingWall0();
            if (dropped && wall0 == 20)
                break;
        }
        if (dropped) {
            ASSERT_EQ(wall0, 20);
            continue;
        }
        EXPECT_EQ(apply.Result(), 43);
        // 41 openings: 83 strips and their reveals.
        EXPECT_GT(wall0, 83);
        const std::vector<std::string> stepped = texts();
        doc->SceneFollower().RebuildScene();
        EXPECT_EQ(stepped, texts());
        EXPECT_EQ(doc->Edits().Model().Walls()->Segments[0]->Openings->Count(), 41);
        EXPECT_EQ(Comparable(Save()), atOnce);
    }
}

// Dropped in the middle of its scene (the window went), it ends the
// rebuild it began: the next read is whole.
TEST_F(ProjectFileGL, AProjectDroppedHalfWayLeavesTheNextReadWhole)
{
    FurnishedRoom();
    const std::string saved = Save();
    {
        TMemoryStream bytes(saved);
        TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
        for (int i = 0; i < 100 && !doc->SceneFollower().Scene().InRebuild(); ++i)
            ASSERT_FALSE(apply.Step(std::chrono::steady_clock::time_point::min()));
        ASSERT_TRUE(doc->SceneFollower().Scene().InRebuild());
        ASSERT_FALSE(apply.Step(std::chrono::steady_clock::time_point::min()));
    }
    EXPECT_FALSE(doc->SceneFollower().Scene().InRebuild());
    ASSERT_EQ(Load(saved), 3);
    EXPECT_TRUE(doc->SceneFollower().Scene().Built());
    EXPECT_EQ(Inserts()->Count(), 3);
    EXPECT_EQ(Comparable(Save()), Comparable(saved));
}

// The window follows the model's changes (the floor-area figures among
// them): while a project goes in a piece at a time the model is half-way, so
// the open is told once it is whole, or when it is dropped half-way.
// A placed door dragged to where it may not stand is refused, and stays as
// it stood: at its place, turned as it was, listed by its wall, which shows
// its opening; so the project saved then opens as the room was.
TEST_F(ProjectFileGL, ADoorRefusedByADragStaysAsItStood)
{
    struct Drag {
        const char* what;
        double x, y;  // room millimetres
        int hint;
    };
    const Drag drags[] = {
        {"onto the window in the next wall", 3900.0, 1500.0, 374},
        {"along its wall to where the basin stands in its doorway", 3000.0, 0.0, 375},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        BuildRoom();
        SetIntoWall(Wall(0), Place(doorElement, 1000.0, -75.0));
        TElementEx* window = Place(windowElement, 4075.0, 1500.0, 900.0f);
        window->SetAngle(90.0f);
        SetIntoWall(Wall(1), window);
        Place(basin, 3000.0, 300.0);
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            dynamic_cast<TElementEx*>(e)->BuildFootprintRegion();
        doc->SceneFollower().RebuildScene();
        TElementEx* door = nullptr;
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (e->GetBaseData()->Name == "Door")
                door = dynamic_cast<TElementEx*>(e);
        // Where the door stands, how it is turned, which walls list it, and wall 0.
        const auto stood = [&] {
            std::string out = std::to_string(door->X) + "," + std::to_string(door->Y) + " turned " +
                              std::to_string(door->Angle) + " listed by";
            for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
                out += s->Openings->Holds(TObjectsManager::ElementOpening(door)) ? " 1" : " 0";
            return out + "\n" + doctest::MeshText(Wall(0)->Object3D);
        };
        const std::string before = stood();

        // The room from above; the door taken to the point's pixel.
        View()->SetTopView(-1000.0f, -1000.0f, 5000.0f, 4000.0f);
        View()->Render(true, false);
        View()->CaptureIdImage();
        const placement::TViewFrame frame = placement::FrameOf(*View());
        double px = 0, py = 0, pz = 0;
        ASSERT_TRUE(placement::Project(Punkt(-d.x / 1000.0, d.y / 1000.0, 0.0), frame.modelview, frame, px, py, pz));
        host.hints.clear();
        EXPECT_FALSE(doc->Services().Placement().MoveElementToScreenPoint(door, static_cast<int>(std::lround(px)),
                                                                static_cast<int>(std::lround(frame.viewport[3] - py)), false));
        EXPECT_NE(std::find(host.hints.begin(), host.hints.end(), d.hint), host.hints.end()) << "refused, and why";
        doc->SceneFollower().RebuildSceneIfDue();
        EXPECT_EQ(stood(), before);

        ASSERT_GE(Load(Save()), 0);
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (e->GetBaseData()->Name == "Door")
                door = dynamic_cast<TElementEx*>(e);
        EXPECT_EQ(stood(), before) << "opened";
        doc->Edits().ClearProject();
    }
}

TEST_F(ProjectFileGL, AProjectPutInAPieceAtATimeTellsItsChangesOnceItIsIn)
{
    FurnishedRoom();
    const std::string saved = Save();
    struct Recording : TModelObserver {
        std::vector<TModelChange> told;
        void ModelChanged(TModelChange change) override { told.push_back(change); }
    } observer;
    doc->Edits().AddObserver(&observer);
    const std::vector<TModelChange> opened = {TModelChange::ProjectData};

    {
        TMemoryStream bytes(saved);
        TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
        while (!apply.Step(std::chrono::steady_clock::time_point::min()))
            ASSERT_TRUE(observer.told.empty()) << "told after step " << apply.Steps();
        EXPECT_EQ(observer.told, opened);
    }

    observer.told.clear();
    {
        TMemoryStream bytes(saved);
        TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
        for (int i = 0; i < 100 && !doc->SceneFollower().Scene().InRebuild(); ++i)
            ASSERT_FALSE(apply.Step(std::chrono::steady_clock::time_point::min()));
        EXPECT_TRUE(observer.told.empty());
    }
    EXPECT_EQ(observer.told, opened) << "dropped half-way";

    // Held no longer: the next change is told at once.
    observer.told.clear();
    doc->Edits().SetReflectionFactor(kMaxReflectionFactor);
    EXPECT_EQ(observer.told, std::vector<TModelChange>{TModelChange::Settings});
    doc->Edits().RemoveObserver(&observer);
}

// A project opened onto a room of many elements takes them away a batch at a
// time, each step leaving the rest whole (every element left with its mesh
// in the scene, no mesh of one gone), and ends as the project read at once.
TEST_F(ProjectFileGL, AnOpenTakesALargeRoomAwayAPieceAtATime)
{
    FurnishedRoom();
    const std::string saved = Save();
    for (int i = 0; i < 600; ++i)
        Place(basin, 400.0 + (i % 30) * 110.0, 400.0 + (i / 30) * 110.0);
    doc->SceneFollower().RebuildScene();
    const std::size_t before = doc->Edits().Model().Elements()->Items().size();
    // The scene's meshes that are not elements': walls, floor, ceiling.
    auto elementMeshes = [this] {
        std::size_t n = 0;
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e); p && p->Object3D)
                ++n;
        return n;
    };
    const std::size_t others = View()->GetObjects().size() - elementMeshes();

    TMemoryStream bytes(saved);
    TProjectApply apply(*doc, TObjectsManager::ParseProject(bytes, doc->Services().ProjectReadContext()));
    std::vector<std::size_t> left;
    while (!doc->Edits().Model().Elements()->Items().empty()) {
        ASSERT_FALSE(apply.Step(std::chrono::steady_clock::time_point::min()));
        left.push_back(doc->Edits().Model().Elements()->Items().size());
        if (left.back() == 0)
            break;
        const std::vector<TObject3D*>& scene = View()->GetObjects();
        for (TElement* e : doc->Edits().Model().Elements()->Items()) {
            auto* p = dynamic_cast<TElementEx*>(e);
            ASSERT_TRUE(p && p->Object3D);
            ASSERT_NE(std::find(scene.begin(), scene.end(), p->Object3D), scene.end());
        }
        ASSERT_EQ(scene.size(), others + left.back());
    }
    // Two steps at least with part of the room left.
    EXPECT_GE(std::count_if(left.begin(), left.end(), [before](std::size_t n) { return n > 0 && n < before; }), 2);
    EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend()));
    while (!apply.Step(std::chrono::steady_clock::time_point::min())) {
    }
    EXPECT_EQ(apply.Result(), 3);
    EXPECT_EQ(Inserts()->Count(), 3);
    EXPECT_EQ(Comparable(Save()), Comparable(saved));
}

// What a person gave an element's layers (a picked colour, a colour variant)
// is the element's: a project opened while the element's model has not come
// is saved as it was opened, the hint line names the element that waits, and
// once the model comes the element shows its looks.
// A band laid at an angle other than 0 or 90 has no grid of cells, so no
// decorative tiles: turned so, it loses those it had, in the room and in
// what the report counts, as the project saved then opens without them.
TEST_F(ProjectFileGL, ABandTurnedOffItsGridLosesItsDecorativeTilesAsTheProjectOpened)
{
    struct Turn {
        const char* what;
        std::function<void()> make;
    };
    const Turn turns[] = {
        {"the wall's bands",
         [&] {
             float lower = 1200.0f, decor = 100.0f;
             doc->Edits().SetWallBands(Wall(0), &lower, &decor, 45, 0, 0);
         }},
        {"the tile properties of every wall",
         [&] { doc->Edits().ApplyTilePropertiesToAllWalls(1200, 100, 45.0f, 0.0f, 0.0f, 2, 2, 2, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF); }},
    };
    // The decorative tiles listed, and the pieces of each tile the report counts.
    const auto counted = [&] {
        std::string out = std::to_string(Inserts()->Count()) + " inserted;";
        doc->Services().MakeTilesReport();
        for (TTileReportItem* i = TTileReportItemManager::Instance()->NextItem(nullptr); i;
             i = TTileReportItemManager::Instance()->NextItem(i))
            out += " " + (i->Key ? i->Key->name : std::string("?")) + " " + std::to_string(i->Pieces);
        return out;
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
        Lay(0, "SCIANA_DECOR", Tile("Sand"));
        ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 2, Tile("Decor")), nullptr);
        ASSERT_NE(Insert(0, "SCIANA_DECOR", 0, 1, Tile("Decor")), nullptr);
        doc->SceneFollower().RebuildScene();
        ASSERT_EQ(Inserts()->Count(), 2);

        t.make();
        doc->SceneFollower().RebuildSceneIfDue();
        ASSERT_EQ(Wall(0)->GetTileGridCreator("SCIANA_PLYTKI"), nullptr) << "the lower band has no grid";
        EXPECT_EQ(Inserts()->Count(), 1) << "the decor band's insert stays";
        const std::string session = counted();
        ASSERT_GE(Load(Save()), 0);
        EXPECT_EQ(counted(), session) << "opened";
        doc->Edits().ClearProject();
    }
}

TEST_F(ProjectFileGL, AnElementsLooksAreSavedAsOpenedWhileItsModelHasNotCome)
{
    BuildRoom();
    TTeksturaElementu* oak = TextureFile("oak.jpg", qRgb(150, 110, 60));
    basin->GetObjectTextures()->Add(oak, 0, "MISA");
    TElementEx* b = Place(basin, 2000.0, 1500.0);
    doc->SceneFollower().RebuildScene();
    doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(b), "NOGA"), 10, 200, 30);
    ASSERT_TRUE(doc->Edits().ApplyColourVariant(TSurfaceRef::OnElement(doc->Services().ElementId(b), "MISA"),
                                        basin->GetObjectTextures()->Entries().back().get(), false));
    const std::string saved = Save();

    auto* catalogueBasin = static_cast<doctest::TestElement*>(basin);
    catalogueBasin->SetModel(nullptr);
    ASSERT_EQ(Load(saved), 1) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
    b = dynamic_cast<TElementEx*>(doc->Edits().Model().Elements()->GetAt(0u));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Object3D, nullptr);
    EXPECT_EQ(Comparable(Save()), Comparable(saved));
    ASSERT_FALSE(host.hintTexts.empty());
    EXPECT_TRUE(host.hintTexts.back().contains(QStringLiteral("Basin"))) << host.hintTexts.back().toStdString();

    // The model comes.
    catalogueBasin->SetModel(BasinModel());
    doc->SceneFollower().TakeArrivedFiles();
    ASSERT_NE(b->Object3D, nullptr);
    const TObject3DLayer* leg = b->Object3D->Layer(b->Object3D->FindLayerByName("NOGA"));
    EXPECT_NEAR(leg->Params.Color[0], 10 / 255.0f, 1e-6);
    EXPECT_NEAR(leg->Params.Color[1], 200 / 255.0f, 1e-6);
    EXPECT_NEAR(leg->Params.Color[2], 30 / 255.0f, 1e-6);
    EXPECT_EQ(ShownFile(b->Object3D->Layer(b->Object3D->FindLayerByName("MISA"))), "oak.jpg");
    EXPECT_TRUE(host.hintTexts.back().isEmpty()) << "nothing waits any more";
    EXPECT_EQ(Comparable(Save()), Comparable(saved));
}

// A tile or a paint laid on a floor zone goes onto every element's layer
// named after the zone (a tray's floor): the element shows it as the zone
// does, its record names it (the tile by its name, not a plain colour), the
// tile report counts the layer, and the project opened again shows and saves
// the same.
TEST_F(ProjectFileGL, AFloorFinishOnAnElementsLayerOfTheZonesNameStaysIsSavedAndCounted)
{
    struct Case {
        const char* what;
        bool tile;
    };
    for (const Case c : {Case{"a tile", true}, Case{"a paint", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        BuildRoom();
        TElementEx* tray = Place(trayElement, 2000.0, 1500.0);
        doc->SceneFollower().RebuildScene();
        if (c.tile)
            LayOnFloor(0, Tile("Sand"));
        else
            ASSERT_TRUE(doc->Edits().PaintLayer(FloorZone(0), *stone));
        const std::string name = c.tile ? "Sand" : "Stone";

        auto trayLayer = [&]() -> const TObject3DLayer* {
            TObject3D* mesh = tray->Object3D;
            return mesh ? mesh->Layer(mesh->FindLayerByName("PODLOGA0")) : nullptr;
        };
        auto showsTheFloors = [&] {
            const TObject3DLayer* floor = doc->SceneFollower().Scene().Floor()->Layer(0);
            ASSERT_NE(trayLayer(), nullptr);
            EXPECT_GT(floor->Params.TextureId, 0);
            if (c.tile)
                EXPECT_EQ(trayLayer()->Params.TextureId, floor->Params.TextureId);
            else
                EXPECT_EQ(ShownFile(trayLayer()), "Stone.png");
        };
        showsTheFloors();

        const std::string saved = Save();
        const std::size_t elements = saved.find(projectbytes::Str("ELEMS_DATA"));
        const std::size_t entry = saved.find(projectbytes::Str("PODLOGA0") + projectbytes::Str(name), elements);
        EXPECT_LT(entry, saved.find(projectbytes::Str("FLOOR_TEXTURES"))) << "the tray's record names it";

        if (c.tile) {
            doc->Services().MakeTilesReport();
            double area = 0.0;
            for (TTileReportItem* i = TTileReportItemManager::Instance()->NextItem(nullptr); i;
                 i = TTileReportItemManager::Instance()->NextItem(i))
                if (i->Key == Tile("Sand"))
                    area += i->Area;
            const double trayArea = trayLayer()->GetSurfaceArea(1000000.0);
            EXPECT_DOUBLE_EQ(area, std::ceil(doc->Services().GetFreeFloorArea(false)) + std::ceil(trayArea));
        }

        ASSERT_EQ(Load(saved), 1);
        tray = dynamic_cast<TElementEx*>(doc->Edits().Model().Elements()->GetAt(0u));
        ASSERT_NE(tray, nullptr);
        showsTheFloors();
        EXPECT_EQ(Comparable(Save()), Comparable(saved));
    }
}

// The element's record keeps a picked colour without a transparency: opened,
// a layer that shows a plain colour is see-through if it is glass. A colour
// picked there keeps the glass see-through in the room too, and an opaque
// layer stays opaque.
TEST_F(ProjectFileGL, APickedColourShowsTheTransparencyTheProjectOpensWith)
{
    struct Pick {
        const char* what;
        const char* element;
        const char* layer;
        int transparency;
    };
    const Pick picks[] = {
        {"the window's pane", "Window", "OKNO-S", 50},
        {"the basin's bowl", "Basin", "MISA", 100},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.what);
        BuildRoom();
        TElementEx* window = Place(windowElement, 4075.0, 1500.0, 900.0f);
        window->SetAngle(90.0f);
        SetIntoWall(Wall(1), window);
        Place(basin, 2000.0, 2700.0);
        doc->SceneFollower().RebuildScene();
        const auto shown = [&] {
            for (TElement* e : doc->Edits().Model().Elements()->Items())
                if (e->GetBaseData()->Name == p.element) {
                    const TObject3D* mesh = dynamic_cast<TElementEx*>(e)->Object3D;
                    const int i = mesh ? mesh->FindLayerByName(p.layer) : -1;
                    return i < 0 ? std::string("no layer") : contents::LayerLook(*mesh->Layer(i));
                }
            return std::string("no element");
        };
        TElementEx* picked = nullptr;
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (e->GetBaseData()->Name == p.element)
                picked = dynamic_cast<TElementEx*>(e);
        doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(picked), p.layer), 200, 30, 40);
        doc->SceneFollower().RebuildSceneIfDue();
        EXPECT_EQ(shown(), "colour 0.78,0.12,0.16 transparency " + std::to_string(p.transparency));
        ASSERT_GE(Load(Save()), 0);
        EXPECT_EQ(shown(), "colour 0.78,0.12,0.16 transparency " + std::to_string(p.transparency)) << "opened";
        doc->Edits().ClearProject();
    }
}

// What a room showed of the tiles is given back when the project goes: its
// keys and the tiles' textures at once, the pictures it alone showed once
// the next room is in, while those the next room shows again are neither
// decoded nor uploaded again. A room opened again after all of it went
// shows what it showed the first time, not a picture whose name went.
TEST_F(ProjectFileGL, AProjectThatGoesGivesBackItsTileKeysTexturesAndPictures)
{
    // The pictures are read from the cache, as the program reads them, so
    // that one given back can be decoded again.
    for (const TileSpec& t : kTiles) {
        TTile* tile = Tile(t.name);
        tessavo::test::writeFile(tile->picturePath.Path(),
                                 tessavo::tilepicture::ScrambleJpeg(tessavo::image::encode(
                                     *tile->textureBitmap, tessavo::image::Format::Jpeg)));
        tile->textureBitmap.reset();
    }
    const int keysBefore = TTextureManager::TileKeysAlive(), texturesBefore = TTile::TexturesHeld();
    // What the tiles hold for the room: keys, textures, pictures uploaded.
    const auto held = [&] {
        return std::to_string(TTextureManager::TileKeysAlive() - keysBefore) + " keys, " +
               std::to_string(TTile::TexturesHeld() - texturesBefore) + " textures, " +
               std::to_string(Textures()->TilePictureUploads()) + " pictures";
    };
    const auto picture = [&] {
        View()->InvalidateAllObjects();
        return View()->RenderToImage(false);
    };
    // GL textures of the tiles' picture size (256 x 256) named from `from`
    // on: GL hands out names counting up, so these were made since.
    const auto tilePicturesFrom = [](GLuint from) {
        int n = 0;
        for (GLuint id = from; id < from + 256; ++id) {
            if (!glIsTexture(id))
                continue;
            GLint w = 0, h = 0;
            glBindTexture(GL_TEXTURE_2D, id);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            n += w == 256 && h == 256;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return n;
    };
    const auto nextName = [] {
        GLuint name = 0;
        glGenTextures(1, &name);
        glDeleteTextures(1, &name);
        return name;
    };

    // A small project of one tile, Blue laid as the furnished room lays it.
    BuildRoom();
    float lower = 900.0f, decor = 150.0f;
    doc->Edits().SetWallBands(Wall(2), &lower, &decor, 90, 0, 0);
    doc->SceneFollower().RebuildScene();
    const float angles[3] = {90.0f, 0.0f, 0.0f};
    Lay(2, "SCIANA_PLYTKI", Tile("Blue"), angles);
    const std::string blueRoom = Save();
    ASSERT_GE(Load(blueRoom), 0);
    const std::string blueHeld = held();

    FurnishedRoom();
    const std::string furnished = Save();
    ASSERT_GE(Load(furnished), 0);
    const QImage furnishedShown = picture();
    const std::string furnishedHeld = held();
    ASSERT_EQ(furnishedHeld, "4 keys, 4 textures, 4 pictures");
    ASSERT_EQ(blueHeld, "1 keys, 1 textures, 1 pictures");

    struct Case {
        const char* what;
        std::function<void()> replace;
        std::string left;
    };
    const Case cases[] = {
        {"another project opened, of a tile the furnished room shows too", [&] { ASSERT_GE(Load(blueRoom), 0); },
         blueHeld},
        // What the new project command does: the room cleared, the start
        // window's walls taken, the view's textures deleted.
        {"a new room",
         [&] {
             doc->Edits().ClearProject();
             BuildRoom();
             doc->SceneFollower().RebuildScene();
             View()->DeleteTextures();
         },
         "0 keys, 0 textures, 0 pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(Load(furnished), 0);
        ASSERT_EQ(held(), furnishedHeld);
        const QImage* blue = Tile("Blue")->textureBitmap.get();
        const GLuint from = nextName();
        c.replace();
        EXPECT_EQ(held(), c.left);
        // The tile shown again was neither decoded nor uploaded again.
        if (c.left == blueHeld) {
            EXPECT_EQ(Tile("Blue")->textureBitmap.get(), blue);
            EXPECT_EQ(tilePicturesFrom(from), 0);
        }
        // The others' pictures went with their textures.
        for (const char* name : {"White", "Sand", "Decor"})
            EXPECT_EQ(Tile(name)->textureBitmap, nullptr) << name;

        // The room opened again after what it used went, and after other
        // textures took names: it looks as it did.
        for (int i = 0; i < 8; ++i) {
            QImage other(256, 256, QImage::Format_RGB32);
            other.fill(qRgb(255, 0, 255));
            Textures()->UploadBitmap(other);
        }
        ASSERT_GE(Load(furnished), 0);
        EXPECT_EQ(held(), furnishedHeld);
        EXPECT_TRUE(picture() == furnishedShown);
    }
}
