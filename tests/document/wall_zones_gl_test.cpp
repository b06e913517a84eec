// Textures and colours on the zones of the wall meshes and on the floor:
// slots filled from a project's key list, the single-sided top, records
// nothing confirms, a texture dropped on a zone and kept through a wall edit,
// and the floor's textures from a project file.
#include "tests/document/document_fixture.h"

#include <QImage>
#include <QTemporaryDir>

#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/document/document_access.h"

using namespace doctest;

namespace {

const TObject3DLayer* LayerNamed(const TObject3D* mesh, const std::string& name)
{
    const int i = mesh->FindLayerByName(name);
    return i < 0 ? nullptr : mesh->Layer(i);
}

::testing::AssertionResult HasColour(const TObject3DLayer* l, int bgr)
{
    if (!l)
        return ::testing::AssertionFailure() << "no such layer";
    const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    const float* c = l->Params.Color;
    if (std::abs(c[0] * 255 - r) < 0.01 && std::abs(c[1] * 255 - g) < 0.01 && std::abs(c[2] * 255 - b) < 0.01)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << c[0] * 255 << ", " << c[1] * 255 << ", " << c[2] * 255
                                         << ")";
}

}  // namespace

class WallZones : public DocumentGL {
protected:
    void SetUp() override
    {
        DocumentGL::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // A texture record with a real picture file, kept for the test's life.
    TTeksturaElementu* Texture(int id, const std::string& file, float size, const std::string& code = {})
    {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = id;
        t->Name = "texture " + std::to_string(id);
        t->TextureFilePath = (dir.path() + "/" + QString::fromStdString(file)).toStdString();
        t->Width = t->Height = size;
        t->SyncCode = code;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(QColor(40 * id % 255, 90, 160));
        EXPECT_TRUE(picture.save(QString::fromStdString(t->TextureFilePath)));
        textures.push_back(std::move(t));
        return textures.back().get();
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TTeksturaElementu>> textures;
};

TEST_F(WallZones, SlotsFromAProjectsKeyListInKeyOrder)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* tiles = Texture(11, "tiles.png", 200);
    Texture(12, "unused.png", 200);
    w->WallTextures->Add(tiles, 0, "SCIANA_PLYTKI");
    TWallSegment* s = w->Segments[0];
    // Ids for two zones; the second has no record.
    s->LoadedTextures = std::make_unique<TLoadedTextureList>(TLoadedTextureList{{"SCIANA_KOLOR", 99}, {"SCIANA_PLYTKI", 11}});
    doc->SceneFollower().RebuildScene();

    ASSERT_EQ(s->TextureSlots.size(), 18u);
    ASSERT_NE(s->TextureSlots[0], nullptr);
    EXPECT_EQ(s->TextureSlots[0]->Texture, tiles);
    for (int j = 1; j < 18; ++j)
        EXPECT_EQ(s->TextureSlots[j], nullptr) << kWallZoneKeys[j];
    EXPECT_EQ(s->LoadedTextures, nullptr) << "the key list is used once";
    // The zone shows the file's texture at its size; the record came from the file.
    const TObject3DLayer* lower = LayerNamed(s->Object3D, "SCIANA_PLYTKI");
    EXPECT_EQ(lower->GetTextureFileName(), tiles->TextureFilePath);
    EXPECT_EQ(lower->TextureWidth, 200);
    EXPECT_TRUE(HasColour(lower, 0xFFFFFF));
    // Walls without a key list have eighteen empty slots.
    EXPECT_EQ(w->Segments[1]->TextureSlots, std::vector<TDaneTeksturyObiektu*>(18, nullptr));
}

TEST_F(WallZones, TheTopIsPlainGreyUnlessADoubleSidedWallHasItsOwnTexture)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* top = Texture(21, "top.png", 100);
    w->WallTextures->Add(top, 0, "SCIANA_GORA");
    // Walls 1 and 2 become walls tiled on both sides; only wall 2 has a top texture.
    w->Segments[1]->SplitFlag = 1;
    w->Segments[2]->SplitFlag = 1;
    for (TWallSegment* s : {w->Segments[0], w->Segments[2]})
        s->LoadedTextures = std::make_unique<TLoadedTextureList>(TLoadedTextureList{{"SCIANA_GORA", 21}});
    doc->SceneFollower().RebuildScene();

    const TObject3DLayer* single = LayerNamed(w->Segments[0]->Object3D, "SCIANA_GORA");
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(HasColour(single, 0x999999));
    EXPECT_EQ(single->GetTextureFileName(), "");
    EXPECT_EQ(w->Segments[0]->TextureSlots[13]->Texture, top) << "the slot is filled all the same";

    const TObject3DLayer* both = LayerNamed(w->Segments[2]->Object3D, "SCIANA_GORA");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetTextureFileName(), top->TextureFilePath);

    // Without a texture of its own a double-sided top is as grey as a single-sided one.
    const TObject3DLayer* plain = LayerNamed(w->Segments[1]->Object3D, "SCIANA_GORA");
    EXPECT_TRUE(HasColour(plain, 0x999999));
    EXPECT_EQ(plain->GetTextureFileName(), "");
}

TEST_F(WallZones, ARecordNothingConfirmsShowsPlainLightGrey)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* tiles = Texture(31, "tiles.png", 300);
    w->WallTextures->Add(tiles, 0, "SCIANA_PLYTKI");
    TWallSegment* s = w->Segments[3];
    // A slot that is filled but neither read from a project nor listed.
    s->TextureSlots.assign(18, nullptr);
    s->TextureSlots[0] = w->WallTextures->GetAt(0);
    doc->SceneFollower().RebuildScene();
    const TObject3DLayer* lower = LayerNamed(s->Object3D, "SCIANA_PLYTKI");
    EXPECT_TRUE(HasColour(lower, 0xEEEEEE));
    EXPECT_EQ(lower->GetTextureFileName(), "");
    EXPECT_EQ(lower->TextureWidth, 128) << "a 128 mm grid";
}

TEST_F(WallZones, AZoneTextureStaysThroughAWallEdit)
{
    BuildRoom(true, false);
    doc->SceneFollower().RebuildScene();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* blue = Texture(41, "blue.png", 250);
    w->WallTextures->Add(blue, 0, "SCIANA_KOLOR");
    TDaneTeksturyObiektu* record = w->WallTextures->GetAt(0);

    TWallSegment* s = w->Segments[0];
    doc->SetWallZoneTexture(s, "SCIANA_KOLOR", record, nullptr);
    EXPECT_EQ(s->TextureSlots[2], record);
    EXPECT_EQ(LayerNamed(s->Object3D, "SCIANA_KOLOR")->GetTextureFileName(), blue->TextureFilePath);
    EXPECT_EQ(LayerNamed(w->Segments[1]->Object3D, "SCIANA_KOLOR")->GetTextureFileName(), "")
        << "only the given wall";

    // A wall edit: the lower band of every wall grows, and the scene is rebuilt.
    doc->Edits().SetBandsOnAllWalls(1500, 100, 0, 0, 0);
    s = w->Segments[0];
    ASSERT_NE(s->Object3D, nullptr);
    const TObject3DLayer* upper = LayerNamed(s->Object3D, "SCIANA_KOLOR");
    EXPECT_EQ(upper->GetTextureFileName(), blue->TextureFilePath);
    EXPECT_TRUE(HasColour(upper, 0xFFFFFF));
    EXPECT_EQ(s->LowerBandHeight, 1500.0f);
    EXPECT_EQ(LayerNamed(w->Segments[1]->Object3D, "SCIANA_KOLOR")->GetTextureFileName(), "");
}

TEST_F(WallZones, DroppedOnEveryWallAndOnALayerThatIsNoZone)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* back = Texture(51, "back.png", 400);
    w->WallTextures->Add(back, 0, "_SCIANA_TYL");
    TDaneTeksturyObiektu* record = w->WallTextures->GetAt(0);
    doc->SetWallZoneTexture(nullptr, "_SCIANA_TYL", record, nullptr);
    for (TWallSegment* s : w->Segments) {
        EXPECT_EQ(s->TextureSlots, std::vector<TDaneTeksturyObiektu*>(18, nullptr)) << "no slot changes";
        EXPECT_EQ(LayerNamed(s->Object3D, "_SCIANA_TYL")->GetTextureFileName(), back->TextureFilePath);
    }
}

TEST_F(WallZones, ATextureIdAppliedToTheZoneOfAWallMesh)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TTeksturaElementu* decor = Texture(61, "decor.png", 100);
    TTeksturaElementu* other = Texture(62, "other.png", 100);
    w->WallTextures->Add(other, 0, "SCIANA_KOLOR");
    w->WallTextures->Add(decor, 0, "SCIANA_DECOR");
    TWallSegment* s = w->Segments[1];
    TObject3DLayer* layer = s->Object3D->Layer(s->Object3D->FindLayerByName("SCIANA_DECOR"));
    doc->ApplyTextureToWallZone(s->Object3D, layer, 62);  // no record of that id for this zone
    EXPECT_EQ(s->TextureSlots[1], nullptr);
    doc->ApplyTextureToWallZone(s->Object3D, layer, 61);
    ASSERT_NE(s->TextureSlots[1], nullptr);
    EXPECT_EQ(s->TextureSlots[1]->Texture, decor);
    EXPECT_EQ(layer->GetTextureFileName(), decor->TextureFilePath);
    doc->ApplyTextureToWallZone(s->Object3D, nullptr, 61);  // nothing
}

// A project file names the floor's texture in Windows-1250 ("p\xb3ytka" is
// "płytka"); the catalogue's texture files are UTF-8 paths.
TEST_F(WallZones, AFloorTextureWithAPolishNameIsFoundByItsFileName)
{
    BuildRoom();
    TTeksturaElementu* grey = Texture(73, "płytka_szara.png", 600);
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(grey, 0, "PODLOGA0");
    TObjectsManagerTestAccess::Project(*doc).SetFloorTextureTable(std::make_unique<TNumberedLines>(
        TNumberedLines{{"PODLOGA0", 30}, {"PODLOGA0", 600}, {"p\xb3ytka_szara", 600}}));
    doc->SceneFollower().RebuildScene();
    const TObject3DLayer* floor = doc->SceneFollower().Scene().Floor()->Layer(0);
    EXPECT_EQ(floor->GetTextureFileName(), grey->TextureFilePath) << "not the plain grey grid";
    EXPECT_EQ(floor->TextureWidth, 600);
}

// A file may name many zones the room does not have before its own, and
// its own in another case: each floor zone takes the first entry that bears
// its name, and a later one of the same name counts for nothing.
TEST_F(WallZones, EachFloorZoneTakesTheFirstEntryThatBearsItsName)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
    const Point3 second[4] = {P(6000, 0), P(8000, 0), P(8000, 2000), P(6000, 2000)};
    for (int i = 0; i < 4; ++i)
        w->AddSegment(second[i], second[(i + 1) % 4], 0, 150.0, 2600.0, 0);
    doc->SceneFollower().FitViewToWalls();
    TTeksturaElementu* oak = Texture(81, "oak.png", 300);
    TTeksturaElementu* slate = Texture(82, "slate.png", 400);
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(oak, 0, "PODLOGA0");
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(slate, 0, "PODLOGA1");
    TNumberedLines table;
    const auto entry = [&table](const std::string& layer, const std::string& texture, int angle, int size) {
        table.insert(table.end(), {{layer, angle}, {layer, size}, {texture, size}});
    };
    for (int i = 2; i < 200; ++i)
        entry("PODLOGA" + std::to_string(i), "oak", 0, 300);
    entry("podloga1", "slate", 30, 400);
    entry("PODLOGA0", "oak", 45, 300);
    entry("PODLOGA1", "oak", 60, 300);
    TObjectsManagerTestAccess::Project(*doc).SetFloorTextureTable(std::make_unique<TNumberedLines>(std::move(table)));
    doc->SceneFollower().RebuildScene();

    const TObject3D* floor = doc->SceneFollower().Scene().Floor();
    ASSERT_EQ(floor->LayerCount(), 2);
    const TObject3DLayer* zero = LayerNamed(floor, "PODLOGA0");
    const TObject3DLayer* one = LayerNamed(floor, "PODLOGA1");
    ASSERT_TRUE(zero && one);
    EXPECT_EQ(zero->GetTextureFileName(), oak->TextureFilePath);
    EXPECT_EQ(zero->TextureWidth, 300);
    EXPECT_EQ(one->GetTextureFileName(), slate->TextureFilePath);
    EXPECT_EQ(one->TextureWidth, 400);
}

TEST_F(WallZones, FloorTexturesFromAProjectFileAreUsedOnce)
{
    BuildRoom();
    TTeksturaElementu* small = Texture(71, "parquet.png", 300);
    TTeksturaElementu* large = Texture(72, "parquet.png", 600);
    large->TextureFilePath = small->TextureFilePath;
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(small, 0, "PODLOGA0");
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(large, 0, "PODLOGA0");
    TObjectsManagerTestAccess::Project(*doc).SetFloorTextureTable(std::make_unique<TNumberedLines>(
        TNumberedLines{{"PODLOGA0", 45}, {"PODLOGA0", 600}, {"parquet", 600}}));
    doc->SceneFollower().RebuildScene();

    const TObject3DLayer* floor = doc->SceneFollower().Scene().Floor()->Layer(0);
    EXPECT_EQ(floor->GetTextureFileName(), small->TextureFilePath);
    EXPECT_EQ(floor->TextureWidth, 600) << "the record of the saved size";
    EXPECT_EQ(doc->Edits().Model().FloorTextureTable(), nullptr);

    // A partition wall from wall 0 into the room: still one floor polygon,
    // but an outline with one more corner, tessellated again, with its
    // texture kept.
    const int triangles = doc->SceneFollower().Scene().Floor()->Layer(0)->FaceCount();
    ASSERT_NE(doc->Edits().AddWall(P(2000, 0), P(2000, 1000), true, 100.0, 2600.0, 0, false), nullptr);
    ASSERT_EQ(doc->Edits().Model().Walls()->FloorPolygons[0].size(), 5u) << "the split wall gives the outline a corner";
    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 1);
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(0)->FaceCount(), triangles + 1);
    EXPECT_NEAR(TObjectsManagerTestAccess::FloorArea(*doc), 12.0, 1e-4);
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(0)->GetTextureFileName(), small->TextureFilePath);

    // Without the file's word, the database's floor texture gives only a
    // light grey grid of its size.
    doc->Edits().ClearProject();
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(small, 0, "PODLOGA0");
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const TObject3DLayer* plain = doc->SceneFollower().Scene().Floor()->Layer(0);
    EXPECT_EQ(plain->GetTextureFileName(), "");
    EXPECT_TRUE(HasColour(plain, 0xEEEEEE));
    EXPECT_EQ(plain->TextureWidth, 300);
}
