// Catalogue elements against a catalogue server on loopback: previews, plan
// symbols and models fetched on first use and taken from the cache after,
// group archives, failed and damaged files, names that try to leave the
// cache folder, layer-texture files, and the element lists.
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "model3d/Object3D.h"
#include "platform/image/Image.h"
#include "tests/elements/element_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>

namespace fs = std::filesystem;
using namespace tessavo::test;

namespace {

struct ElementFixture : ::testing::Test {
    CatalogueServer server;
    TempDir cache;
    fs::path folder;
    std::unique_ptr<ScopedNetDownloads> downloads;

    void SetUp() override
    {
        folder = cache / "DESIGN_DATA_1";
        for (const char* sub : {"3d", "2d", "preview", "kolory/preview"})
            fs::create_directories(folder / sub);
        downloads = std::make_unique<ScopedNetDownloads>(server.HostAndPort(), "/cat/");
    }

    std::unique_ptr<TElement> MakeElement(int id, const std::string& model, const std::string& preview,
                                          const std::string& group = "7")
    {
        auto e = std::make_unique<TElement>();
        TElementDaneBazowe* b = e->GetBaseData();
        b->Id = id;
        b->GroupId = group;
        b->SetFolderAndModelName(folder, model);
        b->SetPreviewName(preview);
        return e;
    }
};

TEST_F(ElementFixture, FilesAreFetchedOnFirstUseAndThenTakenFromTheCache)
{
    server.Put("cat/3d/wanna.dwx", MakeModel({"KORPUS", "DRZWI"}, 1700, 750, 600));
    server.Put("cat/preview/wanna.jpg", MakeJpeg(1000, 500));
    server.Put("cat/2d/wanna.jpg", MakeJpeg(40, 20, Qt::white));

    auto first = MakeElement(3, "wanna", "wanna.jpg");
    first->GetBaseData()->SetSize(1, 2, 3);
    ASSERT_TRUE(first->LoadModel());
    ASSERT_TRUE(first->LoadPreview(80, 80));
    ASSERT_TRUE(first->LoadPlanSymbol());

    // The catalogue's sizes give way to the model's own.
    TElementDaneBazowe* b = first->GetBaseData();
    EXPECT_NEAR(b->SizeX, 1700, 1.0);
    EXPECT_NEAR(b->SizeY, 750, 1.0);
    EXPECT_NEAR(b->SizeZ, 600, 1.0);
    TObject3D* model = first->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->LayerCount(), 2);
    EXPECT_TRUE(model->DrawFlag);
    // 1000 x 500 shrunk into 80 x 80 keeps its aspect ratio.
    ASSERT_NE(first->GetPreview(), nullptr);
    EXPECT_EQ(first->GetPreview()->size(), QSize(80, 40));
    // White is the plan symbol's transparent colour.
    EXPECT_EQ(qAlpha(first->GetPlanSymbol()->pixel(5, 5)), 0);

    EXPECT_TRUE(fs::exists(folder / "3d/wanna.dwx"));
    EXPECT_TRUE(fs::exists(folder / "preview/wanna.jpg"));
    EXPECT_EQ(server.Hits("/cat/3d/wanna.dwx"), 1);
    EXPECT_EQ(server.Hits("/cat/preview/wanna.jpg"), 1);
    EXPECT_EQ(server.Hits("/cat/2d/wanna.jpg"), 1);

    // A second load of a loaded model changes nothing.
    EXPECT_FALSE(first->LoadModel());
    EXPECT_EQ(first->GetModel(), model);

    // Another element of the same files reads them from the cache.
    const int before = server.TotalHits();
    auto second = MakeElement(3, "wanna", "wanna.jpg");
    EXPECT_TRUE(second->LoadModel());
    EXPECT_TRUE(second->LoadPreview(80, 80));
    EXPECT_TRUE(second->LoadPlanSymbol());
    EXPECT_EQ(server.TotalHits(), before);

    // Freeing the pictures keeps the model unless asked.
    second->FreePictures(true);
    EXPECT_EQ(second->GetPreview(), nullptr);
    EXPECT_TRUE(second->HasModel());
    second->FreePictures(false);
    EXPECT_FALSE(second->HasModel());
}

TEST_F(ElementFixture, MissingFilesAreAskedForOnceAndTheElementStaysWithoutThem)
{
    auto e = MakeElement(12, "none", "none.jpg", "");
    EXPECT_FALSE(e->LoadModel());
    EXPECT_FALSE(e->HasModel());
    EXPECT_EQ(e->ModelFailed, 1);
    EXPECT_EQ(server.Hits("/cat/3d/none.dwx"), 1);
    EXPECT_EQ(server.Hits("/cat/12/3d/3d.dwx"), 1);
    EXPECT_EQ(e->GetModel(), nullptr);

    EXPECT_FALSE(e->LoadPreview(80, 80));
    EXPECT_EQ(e->PreviewFailed, 1);
    EXPECT_FALSE(e->LoadPlanSymbol());
    EXPECT_EQ(e->PlanSymbolFailed, 1);

    // The failed kinds are not fetched again during the element's life.
    const int before = server.TotalHits();
    EXPECT_FALSE(e->LoadModel());
    EXPECT_FALSE(e->LoadPreview(80, 80));
    EXPECT_FALSE(e->LoadPlanSymbol());
    EXPECT_EQ(server.TotalHits(), before);
    EXPECT_FALSE(fs::exists(folder / "3d/none.dwx"));
}

TEST_F(ElementFixture, AModelAtTheElementsOwnAddressOrInItsOwnFolder)
{
    server.Put("elsewhere/szafka.dwx", MakeModel({"A"}, 400, 300, 800));
    auto e = MakeElement(20, "szafka", "szafka.jpg");
    e->GetBaseData()->ModelAddress = server.Url("/elsewhere/szafka.dwx");
    e->GetBaseData()->OrderKind = 4;
    ASSERT_TRUE(e->LoadModel());
    EXPECT_FALSE(e->GetModel()->DrawFlag);  // set into the wall
    EXPECT_EQ(server.Hits("/elsewhere/szafka.dwx"), 1);
    EXPECT_EQ(server.Hits("/cat/3d/szafka.dwx"), 0);

    // A catalogue that keeps each element in a folder named after its id, in
    // whatever case the system that wrote it used.
    struct Variant {
        int id;
        const char* file;
    };
    for (const Variant v : {Variant{21, "3D/3D.DWX"}, Variant{22, "3d/3d.dwx"}, Variant{23, "3d/3D.Dwx"}}) {
        writeFile(folder / std::to_string(v.id) / v.file, MakeModel({"A"}, 100, 100, 100));
        const std::string name = "lampa" + std::to_string(v.id);
        auto own = MakeElement(v.id, name, name + ".jpg");
        EXPECT_TRUE(own->LoadModel()) << v.file;
        EXPECT_EQ(server.Hits("/cat/3d/" + name + ".dwx"), 0) << v.file;
        EXPECT_EQ(server.Hits("/cat/" + std::to_string(v.id) + "/3d/3d.dwx"), 0) << v.file;
    }
}

TEST_F(ElementFixture, TheGroupArchiveBringsThePreviewWithoutAPreviewDownload)
{
    server.Put("cat/preview/7.zip", MakeZip({{"umywalka.jpg", MakeJpeg(60, 40)},
                                             {"inna.jpg", MakeJpeg(10, 10)},
                                             {"../../escape.jpg", MakeJpeg(10, 10)},
                                             {"folder/", ""}}));
    auto e = MakeElement(5, "umywalka", "umywalka.jpg");
    ASSERT_TRUE(e->LoadPreview(80, 80));
    EXPECT_EQ(e->GetPreview()->size(), QSize(60, 40));  // never enlarged
    EXPECT_EQ(server.Hits("/cat/preview/7.zip"), 1);
    EXPECT_EQ(server.Hits("/cat/preview/umywalka.jpg"), 0);
    EXPECT_TRUE(fs::exists(folder / "preview/inna.jpg"));
    // An entry that climbs out is unpacked by its plain name only.
    EXPECT_TRUE(fs::exists(folder / "preview/escape.jpg"));
    EXPECT_FALSE(fs::exists(cache / "escape.jpg"));
    EXPECT_FALSE(fs::exists(folder / "escape.jpg"));
}

// A server that gives no length and drops the connection halfway: the model
// and the group archive must not be cached as whole, and a good server later
// must be asked again. A model that is whole arrives the same way and is kept.
TEST_F(ElementFixture, ABodyCutShortWithoutALengthIsNeverCached)
{
    CloseDelimitedServer raw;
    downloads.reset();
    downloads = std::make_unique<ScopedNetDownloads>(raw.HostAndPort(), "/cat/");
    const std::string model = MakeModel({"KORPUS", "DRZWI"}, 1700, 750, 600);
    raw.Put("/cat/3d/szafka.dwx", model);
    raw.Put("/cat/preview/7.zip", MakeZip({{"szafka.jpg", MakeJpeg(60, 40)}, {"inna.jpg", MakeJpeg(300, 300)}}));

    raw.SetCut(true);
    // Refused at the download: the file that was there stays.
    for (const char* name : {"3d/szafka.dwx", "preview/7.zip"}) {
        const fs::path local = cache / "old" / fs::path(name).filename();
        tessavo::test::writeFile(local, "GOOD OLD FILE");
        EXPECT_FALSE(CatalogueDownload(name, local)) << name;
        EXPECT_EQ(tessavo::test::readFile(local), "GOOD OLD FILE") << name;
    }
    auto cut = MakeElement(4, "szafka", "szafka.jpg");
    EXPECT_FALSE(cut->LoadModel());
    EXPECT_FALSE(cut->LoadPreview(80, 80));
    EXPECT_FALSE(fs::exists(folder / "3d/szafka.dwx"));
    EXPECT_FALSE(fs::exists(folder / "preview/7.zip"));
    EXPECT_FALSE(fs::exists(folder / "preview/szafka.jpg"));

    raw.SetCut(false);
    auto whole = MakeElement(4, "szafka", "szafka.jpg");
    ASSERT_TRUE(whole->LoadModel());
    EXPECT_EQ(whole->GetModel()->LayerCount(), 2);
    ASSERT_TRUE(whole->LoadPreview(80, 80));
    EXPECT_EQ(whole->GetPreview()->size(), QSize(60, 40));
    EXPECT_EQ(raw.Hits("/cat/3d/szafka.dwx"), 3);
    EXPECT_EQ(raw.Hits("/cat/preview/7.zip"), 3);
    EXPECT_EQ(tessavo::test::readFile(folder / "3d/szafka.dwx"), model);
}

// A model in the cache that does not load (left by an older run) is removed,
// so that the next run fetches it again instead of failing for good.
TEST_F(ElementFixture, ACachedModelThatDoesNotLoadIsFetchedAgain)
{
    const std::string model = MakeModel({"KORPUS"}, 500, 500, 500);
    server.Put("cat/3d/regal.dwx", model);
    tessavo::test::writeFile(folder / "3d/regal.dwx", model.substr(0, model.size() / 2));

    auto broken = MakeElement(8, "regal", "");
    EXPECT_FALSE(broken->LoadModel());
    EXPECT_FALSE(fs::exists(folder / "3d/regal.dwx"));
    EXPECT_EQ(server.Hits("/cat/3d/regal.dwx"), 0);

    auto next = MakeElement(8, "regal", "");
    ASSERT_TRUE(next->LoadModel());
    EXPECT_EQ(server.Hits("/cat/3d/regal.dwx"), 1);
    EXPECT_EQ(tessavo::test::readFile(folder / "3d/regal.dwx"), model);
}

TEST_F(ElementFixture, ADamagedPreviewLeavesTheElementWithoutAPreview)
{
    // Starts like a JPEG, so it passes the download's content check.
    std::string damaged = MakeJpeg(50, 50);
    damaged.resize(40);
    damaged += std::string(200, '\x55');
    server.Put("cat/preview/zla.jpg", damaged);
    auto e = MakeElement(6, "zla", "zla.jpg", "");
    EXPECT_FALSE(e->LoadPreview(80, 80));
    EXPECT_EQ(e->GetPreview(), nullptr);
    EXPECT_EQ(e->PreviewFailed, 0);  // the file came; it just does not decode

    // An unknown extension gives no picture either.
    writeFile(folder / "preview/x.gif", "GIF89a");
    EXPECT_FALSE(e->LoadPreviewPicture(folder / "preview/x.gif", 80, 80));
}

TEST_F(ElementFixture, NamesFromTheCatalogueStayInsideTheirFolders)
{
    server.Put("cat/preview/evil.jpg", MakeJpeg(20, 20));
    auto e = MakeElement(8, "../../../model", "../../evil.jpg", "../x");
    EXPECT_EQ(e->GetPreviewPath(), folder / "preview/evil.jpg");
    EXPECT_EQ(e->GetPreviewRemotePath(), "preview/evil.jpg");
    EXPECT_EQ(e->GetModelPath(), folder / "3d/model.dwx");
    EXPECT_TRUE(e->LoadPreview(80, 80));

    // Names with nothing usable give no path, and nothing is fetched.
    auto dots = MakeElement(9, "..", "..", "..");
    EXPECT_TRUE(dots->GetPreviewPath().empty());
    EXPECT_TRUE(dots->GetModelPath().empty());
    const int before = server.TotalHits();
    EXPECT_FALSE(dots->LoadPreview(80, 80));
    EXPECT_FALSE(dots->LoadModel());
    EXPECT_EQ(server.TotalHits(), before);

    EXPECT_EQ(tessavo::elements::SafeFileName("a\\b\\c.jpg"), "c.jpg");
    EXPECT_EQ(tessavo::elements::SafeFileName("C:x.jpg"), "x.jpg");
    EXPECT_EQ(tessavo::elements::SafeFileName("dir/"), "");
    EXPECT_EQ(tessavo::elements::SafeFileName("."), "");
}

TEST_F(ElementFixture, ACupboardPreviewComesFromItsOwnAddress)
{
    server.Put("shop/img/front.jpg", MakeJpeg(300, 150));
    auto e = MakeElement(30, "szafa", "szafa.png");
    e->GetBaseData()->PreviewAddress = server.Url("/shop/img/front.jpg?v=2");
    EXPECT_EQ(e->DownloadPreview(), 0);
    ASSERT_NE(e->GetPreview(), nullptr);
    EXPECT_EQ(e->GetPreview()->size(), QSize(80, 40));
    EXPECT_TRUE(fs::exists(folder / "preview/szafa.jpg"));

    auto broken = MakeElement(31, "szafa2", "szafa2.jpg");
    broken->GetBaseData()->PreviewAddress = server.Url("/shop/img/missing.jpg");
    broken->DownloadPreview();
    EXPECT_EQ(broken->PreviewFailed, 1);
    EXPECT_EQ(broken->GetPreview(), nullptr);
}

TEST_F(ElementFixture, LoadingFromTwoThreadsGivesOneModel)
{
    server.Put("cat/3d/rownolegle.dwx", MakeModel({"A", "B"}, 500, 500, 500));
    server.Put("cat/preview/rownolegle.jpg", MakeJpeg(100, 100));
    auto e = MakeElement(40, "rownolegle", "rownolegle.jpg");
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            e->LoadPreview(80, 80);
            e->FreePictures(true);
        }
    });
    TObject3D* model = e->GetModel();
    worker.join();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(e->GetModel(), model);
    EXPECT_EQ(server.Hits("/cat/3d/rownolegle.dwx"), 1);
}

TEST(PreviewPicture, ShrinksToFitAndNeverEnlarges)
{
    TempDir dir;
    struct Case {
        int w, h, boxW, boxH, wantW, wantH;
        const char* ext;
    } cases[] = {
        {1000, 500, 80, 80, 80, 40, ".jpg"},
        {500, 1000, 80, 80, 40, 80, ".png"},
        {60, 40, 80, 80, 60, 40, ".bmp"},
        {200, 100, 80, 80, 80, 40, ".JPG"},
        {80, 80, 80, 80, 80, 80, ".jpg"},
    };
    for (const Case& c : cases) {
        QImage image(c.w, c.h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const std::string lower = c.ext == std::string(".JPG") ? ".jpg" : c.ext;
        const auto format = tessavo::image::formatFromExtension(fs::path("a" + lower));
        const fs::path file = dir / ("p" + std::to_string(c.w) + "x" + std::to_string(c.h) + c.ext);
        writeFile(file, tessavo::image::encode(image, format, 90));
        TElement e;
        ASSERT_TRUE(e.LoadPreviewPicture(file, c.boxW, c.boxH)) << file;
        EXPECT_EQ(e.GetPreview()->size(), QSize(c.wantW, c.wantH)) << file;
    }
}

TEST(LayerTextures, EntriesResolveToTheDatabasesTexturesAndInfoSetsThePrice)
{
    TempDir dir;
    TElemBase db(nullptr);
    auto oak = std::make_unique<TTeksturaElementu>();
    oak->Id = 4;
    oak->TextureFilePath = (dir / "kolory/dab.jpg").string();
    db.Textures.push_back(std::move(oak));

    writeFile(dir / "obj.xml",
              "<?xml version=\"1.0\"?>\n"
              "<LayerTextures>\n"
              "  <Layer layerName=\"FRONT\" MaterialName=\"kolory\\dab.jpg\"/>\n"
              "  <Layer layerName=\"BOK\" MaterialName=\"brak.jpg\"/>\n"
              "  <info price=\"1250\"/>\n"
              "</LayerTextures>\n");
    TElement e;
    EXPECT_TRUE(e.LoadLayerTextures(dir / "obj.xml", &db));
    ASSERT_EQ(e.GetObjectTextures()->Count(), 1);
    EXPECT_EQ(e.GetObjectTextures()->GetAt(0)->Name, "FRONT");
    EXPECT_EQ(e.GetObjectTextures()->GetAt(0)->Default, 1);
    EXPECT_EQ(e.GetBaseData()->Price, 1250.0f);

    // A price that is not an integer is refused; the price stays.
    writeFile(dir / "bad.xml", "<LayerTextures><info price=\"12,5\"/></LayerTextures>");
    TElement f;
    f.GetBaseData()->Price = 7;
    EXPECT_FALSE(f.LoadLayerTextures(dir / "bad.xml", &db));
    EXPECT_EQ(f.GetBaseData()->Price, 7.0f);

    // Files that are missing or not XML change nothing.
    writeFile(dir / "junk.xml", "<LayerTextures><Layer");
    EXPECT_FALSE(f.LoadLayerTextures(dir / "junk.xml", &db));
    EXPECT_FALSE(f.LoadLayerTextures(dir / "missing.xml", &db));
    EXPECT_EQ(f.GetObjectTextures()->Count(), 0);
}

TEST(ElementLists, PlainListsKeepTheirElementsOwningListsDeleteThem)
{
    TElementLista plain;
    EXPECT_EQ(plain.Add(nullptr), 0);
    EXPECT_EQ(plain.Count(), 0);

    auto owning = std::make_unique<TElementsManagment>();
    TElement* a = new TElement;
    TElement* b = new TElement;
    a->GetBaseData()->Id = 1;
    b->GetBaseData()->Id = 2;
    owning->Add(a);
    owning->Add(b);
    EXPECT_FALSE(owning->Remove(a));
    EXPECT_EQ(owning->Count(), 2);
    EXPECT_EQ(owning->FindById(2), b);
    EXPECT_EQ(owning->FindById(3), nullptr);

    EXPECT_EQ(plain.Add(a), 1);
    plain.Add(b);
    plain.Add(a);
    EXPECT_EQ(plain.IndexOf(a), 0);
    EXPECT_EQ(plain.GetAt(3), nullptr);
    EXPECT_TRUE(plain.Remove(a));
    EXPECT_EQ(plain.GetAt(0), b);
    EXPECT_EQ(plain.GetAt(1), a);
    EXPECT_FALSE(plain.Remove(nullptr));
    plain.Clear();
    EXPECT_EQ(plain.Count(), 0);
    EXPECT_EQ(owning->Count(), 2);  // the elements are still there (ASan would see otherwise)
    EXPECT_EQ(owning->GetAt(1)->GetBaseData()->Id, 2);
}

}  // namespace
