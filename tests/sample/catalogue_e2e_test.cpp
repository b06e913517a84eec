// The sample catalogue served on loopback and read through the program's own
// code, the way a start of the program reads its catalogue server.
#include <gtest/gtest.h>

#include <httplib.h>
#include <tinyxml2.h>

#include <chrono>
#include <map>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "model3d/Object3D.h"
#include "net/NetModule.h"
#include "platform/codepage/CodePage.h"
#include "platform/image/Image.h"
#include "sample-catalogue/SampleCatalogue.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

// TileCount covers the node's own tiles, so the subtree total needs the recursion.
// NextChild(nullptr) starts the walk and a null result ends it.
int CountTiles(TTileTreeNode* node)
{
    int n = node->TileCount();
    for (TTileTreeNode* c = node->NextChild(nullptr); c; c = node->NextChild(c))
        n += CountTiles(c);
    return n;
}

// Depth first, with a node's own tiles before those of its children, so the first match in that
// order wins. Names are compared byte for byte: a Polish name must be passed in Windows-1250.
// Returns null if nothing matches; the tile stays with the tree.
TTile* FirstTileNamed(TTileTreeNode* node, const std::string& name)
{
    for (TTile* t = node->NextTile(nullptr); t; t = node->NextTile(t))
        if (t->name == name)
            return t;
    for (TTileTreeNode* c = node->NextChild(nullptr); c; c = node->NextChild(c))
        if (TTile* t = FirstTileNamed(c, name))
            return t;
    return nullptr;
}

// One server and one written catalogue serve the whole suite, while every test gets its own cache
// folder, net module and catalogue list. The code under test reaches the latter two through the
// globals NetModule and CatalogueList, so tests of this fixture cannot run side by side in one
// process.
class SampleCatalogueServed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        std::filesystem::create_directories(*dir_ / "server");
        // The server starts before the catalogue is written, because the catalogue needs the
        // server's host and port.
        server_ = new LoopbackServer({}, *dir_ / "server");
        tessavo::sample::Options options;
        options.host = server_->hostAndPort();
        // The returned counts are what the tests compare the loaded databases with.
        summary_ = tessavo::sample::WriteSampleCatalogue(*dir_ / "server", options);
    }
    static void TearDownTestSuite()
    {
        // The server goes first, while the folder it serves still exists.
        delete server_;
        delete dir_;
    }

    // Raising run_ names a new cache folder, so a file left by an earlier test cannot stand in for
    // a download. Clearing both proxy variables keeps a proxy set on the machine away from the
    // loopback requests. These initialisers run before the body, so the net module is created with
    // the variables already in place.
    SampleCatalogueServed()
        : cache_("XDG_CACHE_HOME", (*dir_ / ("cache-" + std::to_string(++run_))).string()),
          config_("XDG_CONFIG_HOME", (*dir_ / "config").string()), proxy1_("http_proxy", ""),
          proxy2_("HTTP_PROXY", "")
    {
        TGlobalParameters::Reset();
        module_ = std::make_unique<TNetModule>();
        // The global only borrows the module; module_ owns it.
        NetModule = module_.get();
        tessavo::net::ConnectCatalogueDownloads(*module_);
        CatalogueList = &list_;
    }
    // The globals are cleared because the objects behind them die with the fixture. The tile
    // loader is a singleton and would otherwise carry its tree and its fatal handler into the next
    // test.
    ~SampleCatalogueServed() override
    {
        NetModule = nullptr;
        module_.reset();
        CatalogueList = nullptr;
        TTilesDBLoader::DestroyInstance();
        TGlobalParameters::Reset();
    }

    // A failed ASSERT in a helper leaves the helper but not the test that called it, so the tests
    // still check the entries they take from the list.
    void LoadList()
    {
        ASSERT_TRUE(LoadCatalogueConfiguration(&list_, server_->hostAndPort(), "/config/",
                                               tessavo::sample::kDefaultConfigPage));
    }

    // Static because the suite hooks run without a fixture object; these last for the whole suite.
    static TempDir* dir_;
    static LoopbackServer* server_;
    static tessavo::sample::Summary summary_;
    static int run_;
    // Declared ahead of the module and the list, so the variables keep their test values until
    // both are destroyed.
    ScopedEnv cache_, config_, proxy1_, proxy2_;
    std::unique_ptr<TNetModule> module_;
    TListaBaz list_;
};

TempDir* SampleCatalogueServed::dir_ = nullptr;
LoopbackServer* SampleCatalogueServed::server_ = nullptr;
tessavo::sample::Summary SampleCatalogueServed::summary_;
int SampleCatalogueServed::run_ = 0;

TEST_F(SampleCatalogueServed, CatalogueListNamesBothDatabasesAndTheDefault)
{
    // Fixed numbers here, since the other tests compare with the summary and would accept a
    // catalogue that had shrunk along with it.
    EXPECT_EQ(summary_.tiles, 300);
    EXPECT_GE(summary_.elements, 30);
    LoadList();
    ASSERT_EQ(list_.Count(), 2);
    TParametryBaz* active = list_.GetActive();
    ASSERT_NE(active, nullptr);
    // The default database is the list's own first entry, not a copy, so pointers can be compared.
    EXPECT_EQ(active, list_.Item(0));
    EXPECT_EQ(active->FileName, tessavo::sample::kElementsTagFile);
    EXPECT_EQ(active->Host, server_->hostAndPort());
    EXPECT_EQ(active->RemotePath, tessavo::sample::kElementsRemotePath);
    EXPECT_EQ(active->EtOrder.size(), 12u);
    EXPECT_EQ(list_.Item(1)->FileName, tessavo::sample::kElementsPackageFile);
    EXPECT_EQ(list_.Item(1)->EtOrder.front(), "Cupboards");
}

TEST_F(SampleCatalogueServed, DefaultDatabaseGivesElementsModelsAndPreviews)
{
    LoadList();
    TParametryBaz* active = list_.GetActive();
    ASSERT_NE(active, nullptr);
    // The entry is activated before a TElemBase is built on it, an order kept throughout these
    // tests.
    active->Activate();
    TElemBase db(active);
    // The constructor does the reading, so success has to be asked for afterwards, before the
    // contents are used.
    ASSERT_EQ(db.ReadStatus(), TElemBase::Status::Read) << db.ErrorText();
    ASSERT_EQ(db.Elements->Count(), summary_.elements);
    EXPECT_EQ(static_cast<int>(db.Textures.size()), summary_.textures);
    EXPECT_EQ(static_cast<int>(db.Groups.size()), summary_.groups);
    EXPECT_NE(db.GetDatabaseId(), 0u);
    EXPECT_EQ(db.LayerLinks.size(), 7u);  // two floor and five wall textures

    TElement* bath = db.FindElementById(1, false);
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(bath->GetBaseData()->Name, "Bath Lina 170");
    TElement* vanity = db.FindElementById(14, false);
    ASSERT_NE(vanity, nullptr);
    // 0 is a type a cupboard really has, so an element that is none has to be recognised by
    // kNoCupboardType.
    EXPECT_EQ(vanity->GetBaseData()->CupboardType, 0);
    EXPECT_EQ(bath->GetBaseData()->CupboardType, kNoCupboardType);

    // The model comes from the server as a DWX file and keeps its real size.
    ASSERT_TRUE(bath->LoadModel());
    TObject3D* model = bath->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_GE(model->LayerCount(), 2);
    // The sizes are in millimetres: 170 in the name stands for 1700. They are checked after
    // LoadModel, with 2 mm allowed for rounding in the model.
    EXPECT_NEAR(bath->GetBaseData()->SizeX, 1700, 2);
    EXPECT_NEAR(bath->GetBaseData()->SizeY, 750, 2);
    EXPECT_NEAR(bath->GetBaseData()->SizeZ, 560 + 165, 2);  // the tap's spout stands above the rim
    // served gzip-compressed, kept unpacked
    EXPECT_EQ(tessavo::test::readFile(db.DataFolder / "3d" / "bath_lina_170.dwx").substr(0, 3), "DWX");

    // A texture of an element layer is fetched from "kolory/" as the 3D view asks for it.
    TTeksturaElementu* oak = db.FindTextureById(3);
    ASSERT_NE(oak, nullptr);
    TTextureManager textures;
    // The 0 is the expected answer here, not a failure; the proof of the download is the file
    // decoded below.
    EXPECT_EQ(textures.GetTexture(oak->RemoteAddress, oak->TextureFilePath, 0xFFFFFF, true), 0);  // download only
    const auto swatch = tessavo::image::loadFile(oak->TextureFilePath, tessavo::image::Format::Jpeg);
    ASSERT_TRUE(swatch.ok()) << oak->TextureFilePath;
    EXPECT_EQ(swatch.image.size(), QSize(512, 512));

    // The preview arrives with its group's archive and is shrunk to the list size.
    ASSERT_TRUE(vanity->LoadPreview(80, 80));
    ASSERT_NE(vanity->GetPreview(), nullptr);
    EXPECT_EQ(vanity->GetPreview()->size(), QSize(80, 80));
    EXPECT_TRUE(std::filesystem::exists(db.DataFolder / "preview" / "drawers_linea_40.jpg"));
    // the preview is drawn, not blank: it holds the white background and darker parts
    const QImage p = *vanity->GetPreview();
    // The corner must be pure white background, and a point in the upper middle must be clearly
    // darker. An empty or single-coloured picture fails one of the two.
    EXPECT_EQ(QColor(p.pixel(1, 1)).lightness(), 255);
    EXPECT_LT(QColor(p.pixel(40, 20)).lightness(), 200);
}

TEST_F(SampleCatalogueServed, TileTreeAndOneScrambledPicture)
{
    LoadList();
    TTilesDBLoader* loader = TTilesDBLoader::Instance();
    // The loader does not take its source from list_, so it is given the same server and page, and
    // this has to happen before loading.
    loader->SetConfigurationSource(server_->hostAndPort(), "/config/", tessavo::sample::kDefaultConfigPage);
    std::string fatal;
    // The handler refers to the local string, so it is good only while this test body runs. The
    // text is shown if the load below fails.
    loader->SetFatalHandler([&](const std::string& why) { fatal = why; });
    ASSERT_TRUE(loader->LoadTilesDatabase()) << fatal;
    TTileTree* tree = loader->GetTileTree();
    ASSERT_NE(tree, nullptr);
    TTileTreeNode* root = tree->GetRoot();
    // The tree has producers directly under the root and collections one level below them.
    EXPECT_EQ(root->ChildCount(), summary_.producers);
    int collections = 0;
    for (TTileTreeNode* p = root->NextChild(nullptr); p; p = root->NextChild(p))
        collections += p->ChildCount();
    EXPECT_EQ(collections, summary_.collections);
    EXPECT_EQ(CountTiles(root), summary_.tiles);

    TTile* tile = FirstTileNamed(root, "Carrara Bianco 30x60");
    ASSERT_NE(tile, nullptr);
    // "30x60" is in centimetres and the tile's fields are in millimetres, hence 300 and 600. The
    // picture of 320 by 640 pixels keeps the same 1:2 shape.
    EXPECT_EQ(tile->width, 300);
    EXPECT_EQ(tile->height, 600);
    EXPECT_EQ(tile->type, 2);
    EXPECT_GT(tile->price, 100.0f);
    std::unique_ptr<QImage> picture = tile->LoadPictureBitmap();
    // Both a null pointer and a null image would mean that there is no picture.
    ASSERT_TRUE(picture && !picture->isNull());
    EXPECT_EQ(picture->size(), QSize(320, 640));
    // The cache keeps the picture as the server holds it: scrambled.
    const std::string cached = tessavo::test::readFile(tile->picturePath.Path());
    EXPECT_TRUE(tessavo::tilepicture::HasScrambleMarker(cached));
    // A marble tile is light with darker veins, not a flat colour.
    int light = 0, dark = 0;
    for (int y = 0; y < picture->height(); y += 4)
        for (int x = 0; x < picture->width(); x += 4) {
            // Every fourth pixel both ways gives 80 x 160 = 12800 samples. Lightness from 200 to
            // 220 counts as neither, so soft edges of the veins do not blur the comparison.
            const int l = QColor(picture->pixel(x, y)).lightness();
            light += l > 220;
            dark += l < 200;
        }
    // More than five light samples for each dark one; the next check rules out a picture without
    // veins.
    EXPECT_GT(light, 5 * dark);
    EXPECT_GT(dark, 0);

    TTile* mosaic = FirstTileNamed(root, "Pixel Mix Caldo 10x10");
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(mosaic->width, 100);
}

// Elements, textures and tiles whose names and file names hold Polish letters
// ("ó", "Ź", "ł"...): the databases carry them in Windows-1250, the server's
// files are named in UTF-8, and every download must find its file.
TEST_F(SampleCatalogueServed, PolishNamedElementsTexturesAndTilesArrive)
{
    LoadList();
    // The two databases store the same things in different formats, so each must pass the same
    // checks.
    for (int catalogue = 0; catalogue < 2; ++catalogue) {
        SCOPED_TRACE(catalogue == 0 ? "tag-format database" : "dataset package");
        TParametryBaz* params = list_.Item(catalogue);
        ASSERT_NE(params, nullptr);
        params->Activate();
        TElemBase db(params);
        ASSERT_EQ(db.ReadStatus(), TElemBase::Status::Read) << db.ErrorText();
        TElement* basin = db.FindElementById(35, false);
        ASSERT_NE(basin, nullptr);
        // The database text stays in Windows-1250 in memory, so the UTF-8 literal is converted
        // before comparing.
        EXPECT_EQ(basin->GetBaseData()->Name, tessavo::Utf8ToCp1250("Umywalka Źródło 55"));
        EXPECT_TRUE(basin->LoadModel());
        EXPECT_NEAR(basin->GetBaseData()->SizeX, 550, 2);
        EXPECT_TRUE(basin->LoadPreview(80, 80));
        EXPECT_TRUE(basin->LoadPlanSymbol());
        // A paint's swatch in the colours list: its preview is fetched the way
        // the colours list's worker fetches it.
        TTeksturaElementu* sage = db.FindTextureById(12);
        ASSERT_NE(sage, nullptr);
        EXPECT_EQ(sage->Name, tessavo::Utf8ToCp1250("Ściana szałwia"));
        // The same file has two spellings: the local path holds the real letters, while the remote
        // path below keeps Windows-1250. The blank of the name is an underscore in both.
        EXPECT_EQ(sage->PreviewFile().filename(), std::filesystem::path("Ściana_szałwia.jpg"));
        EXPECT_EQ(sage->PreviewRemotePath(), "kolory/preview/" + tessavo::Utf8ToCp1250("Ściana_szałwia.jpg"));
        // The file has to arrive under its UTF-8 name on the server although it is asked for by a
        // Windows-1250 path.
        ASSERT_TRUE(CatalogueDownload(sage->PreviewRemotePath(), sage->PreviewFile()));
        const auto preview = tessavo::image::loadFile(sage->PreviewFile(), tessavo::image::Format::Jpeg);
        EXPECT_TRUE(preview.ok()) << sage->PreviewFilePath;
    }

    // The loop ended with the second entry active, so the first is activated again before its
    // database is read.
    list_.Item(0)->Activate();
    TElemBase db(list_.Item(0));
    ASSERT_EQ(db.ReadStatus(), TElemBase::Status::Read) << db.ErrorText();
    TTeksturaElementu* slate = db.FindTextureById(14);
    ASSERT_NE(slate, nullptr);
    TTextureManager textures;
    EXPECT_EQ(textures.GetTexture(slate->RemoteAddress, slate->TextureFilePath, 0xFFFFFF, true), 0);
    const auto swatch = tessavo::image::loadFile(slate->TextureFilePath, tessavo::image::Format::Jpeg);
    EXPECT_TRUE(swatch.ok()) << slate->TextureFilePath;

    TTilesDBLoader* loader = TTilesDBLoader::Instance();
    loader->SetConfigurationSource(server_->hostAndPort(), "/config/", tessavo::sample::kDefaultConfigPage);
    std::string fatal;
    loader->SetFatalHandler([&](const std::string& why) { fatal = why; });
    ASSERT_TRUE(loader->LoadTilesDatabase()) << fatal;
    // The tree's names are in Windows-1250 too; a UTF-8 name would not match here.
    TTile* tile = FirstTileNamed(loader->GetTileTree()->GetRoot(), tessavo::Utf8ToCp1250("Źródło Różany 20x20"));
    ASSERT_NE(tile, nullptr);
    std::unique_ptr<QImage> picture = tile->LoadPictureBitmap();
    ASSERT_TRUE(picture && !picture->isNull());
    EXPECT_EQ(picture->size(), QSize(400, 400));
}

// Each element's colour schemes as (id, name, price, element, pairs).
std::map<int, std::vector<std::string>> SchemesByElement(const TElemBase& db)
{
    // Elements without schemes get no entry. The map sorts by element id, so the order of elements
    // in a database does not matter, but the order of schemes within an element and of pairs
    // within a scheme does.
    std::map<int, std::vector<std::string>> out;
    for (TElement* e : db.Elements->Items())
        for (const TKolorystyka& s : e->GetColourSchemes()->Items) {
            // With made-up values, scheme 5 on element 21 giving layer "top" material 3 reads "5
            // name price @21 top=3".
            std::string text = std::to_string(s.Id) + " " + s.Name + " " + s.Price + " @" + std::to_string(s.ElementId);
            for (const TParaWarstwaMaterial& p : s.Pairs.Items)
                text += " " + p.LayerName + "=" + std::to_string(p.MaterialId);
            out[e->GetBaseData()->Id].push_back(text);
        }
    return out;
}

TEST_F(SampleCatalogueServed, DatasetPackageGivesTheSameElementsWithColourSchemes)
{
    LoadList();
    TParametryBaz* first = list_.Item(0);
    TParametryBaz* second = list_.Item(1);
    ASSERT_NE(second, nullptr);
    second->Activate();
    TElemBase db(second);
    ASSERT_EQ(db.ReadStatus(), TElemBase::Status::Read) << db.ErrorText();
    // The same totals as for the default database, although the format differs.
    EXPECT_EQ(db.Elements->Count(), summary_.elements);
    EXPECT_EQ(static_cast<int>(db.Textures.size()), summary_.textures);
    ASSERT_NE(db.ColourSchemes, nullptr);
    EXPECT_EQ(db.GetColorScheme(5).Name, "White marble");
    TElement* worktop = db.FindElementById(21, false);
    ASSERT_NE(worktop, nullptr);
    ASSERT_TRUE(worktop->LoadModel());
    EXPECT_NEAR(worktop->GetBaseData()->SizeX, 1200, 2);
    EXPECT_FALSE(db.LayerLinks.empty());  // floor and walls from the room record

    // The default database, in the tag format, has the same schemes for the
    // same elements; the cupboard designer's stickers (type 8) among them.
    first->Activate();
    // Both databases are now open together; the first one read is still compared below, after
    // another entry was activated.
    TElemBase tag(first);
    ASSERT_EQ(tag.ReadStatus(), TElemBase::Status::Read) << tag.ErrorText();
    ASSERT_NE(tag.ColourSchemes, nullptr);
    const auto schemes = SchemesByElement(tag);
    // Compares ids, names, prices, elements and layer pairs in one step, since the strings hold
    // them all.
    EXPECT_EQ(schemes, SchemesByElement(db));
    int stickers = 0;
    for (TElement* e : tag.Elements->Items())
        if (e->GetBaseData()->CupboardType == 8) {
            SCOPED_TRACE(e->GetBaseData()->Name);
            EXPECT_GE(e->GetColourSchemes()->Count(), 4);
            stickers += e->GetColourSchemes()->Count();
        }
    // Shows that the loop met at least one sticker element; without any it would have checked
    // nothing.
    EXPECT_GE(stickers, 4);
}

// The room colour schemes of the start window name their materials by
// synchronisation code; the room takes a scheme's wall material only from the
// textures the walls may take (zone by zone) and its floor material only from
// the floor's. Both databases must offer every scheme's materials there, or a
// room started in a scheme stays in the plain default grey.
TEST_F(SampleCatalogueServed, EveryRoomSchemeFindsItsMaterialsOnTheWallsAndFloorOfBothDatabases)
{
    // The file is searched for by name, so the test does not depend on the folder it is written
    // to.
    std::filesystem::path xmlFile;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir_ / "server"))
        if (entry.path().filename() == "cs_matches.xml")
            xmlFile = entry.path();
    ASSERT_FALSE(xmlFile.empty());
    tinyxml2::XMLDocument xml;
    ASSERT_EQ(xml.LoadFile(xmlFile.string().c_str()), tinyxml2::XML_SUCCESS);
    struct Band {
        const char* element;  // the scheme's field
        const char* zone;     // the zone of a wall it dresses; empty: the floor
    };
    // Three wall zones and the floor, each with the scheme field that supplies its material.
    const Band bands[] = {{"materialDol", "SCIANA_PLYTKI"},
                          {"materialDecor", "SCIANA_DECOR"},
                          {"materialGora", "SCIANA_KOLOR"},
                          {"materialPodloga", ""}};

    LoadList();
    ASSERT_EQ(list_.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TParametryBaz* base = list_.Item(i);
        SCOPED_TRACE(base->FileName);
        base->Activate();
        TElemBase db(base);
        ASSERT_EQ(db.ReadStatus(), TElemBase::Status::Read) << db.ErrorText();
        // Filled anew for each database; the textures found through them belong to db and are used
        // only within this round.
        TTeksturyObiektu walls, floor;
        db.GetTexturesForWalls(&walls);
        db.GetTexturesForFloor(&floor);
        int schemes = 0;
        for (auto* s = xml.RootElement()->FirstChildElement("scheme"); s; s = s->NextSiblingElement("scheme")) {
            ++schemes;
            SCOPED_TRACE(s->FirstChildElement("nazwa")->GetText());
            for (const Band& band : bands) {
                const char* text = s->FirstChildElement(band.element)->GetText();
                // GetText returns null for an element without text, and a std::string cannot be
                // built from that. The empty string then fails the prefix check below.
                const std::string code = text ? text : "";
                SCOPED_TRACE(code);
                ASSERT_EQ(code.rfind("M-", 0), 0u);
                // The number after "M-" is the texture's id: "M-12" gives 12. The prefix check
                // comes first, so substr(2) stays within the text.
                const int id = std::stoi(code.substr(2));
                const TTeksturaElementu* found = nullptr;
                if (*band.zone == 0) {
                    // An unknown code gives a null entry, which turns into a null texture and is
                    // reported below with the band's name.
                    const TDaneTeksturyObiektu* r = floor.FindBySyncCode(code);
                    found = r ? r->Texture : nullptr;
                } else {
                    // The code alone is not enough for a wall: the entry must also belong to the
                    // band's zone, as a texture offered in another zone would not dress this one.
                    for (const auto& r : walls.Entries())
                        if (r->Texture && r->Texture->SyncCode == code && r->Name == band.zone)
                            found = r->Texture;
                }
                // Stops here on a missing material, since the next lines read from the pointer.
                ASSERT_NE(found, nullptr) << band.element;
                EXPECT_EQ(found->Id, id);
                EXPECT_FALSE(found->TextureFilePath.empty());
            }
        }
        // Guards against an empty scheme list, with which the loop above would pass unchecked.
        EXPECT_EQ(schemes, 4);
    }
}

}  // namespace
