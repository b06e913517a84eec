// A project opened before its tiles' pictures are in the cache (someone
// else's project, a first run, a cleared cache), against a catalogue server
// that is slow to send them: the open does not wait for the pictures; once
// they have come (the fetched-later listeners told, as the main window is),
// the room shows what the same open shows with the pictures cached, and a
// save writes what was opened, grout and turned tiles included.
#include "tests/document/tiles_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElementList.h"
#include "catalogue/TilePicture.h"
#include "document/CupboardHooks.h"
#include "geometry/GlobalClasses/Streams.h"
#include "net/NetModule.h"
#include "model3d/Object3D.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/loopback_server.h"
#include "view3d/CupboardHooks.h"

using namespace tilestest;

namespace {

constexpr std::int32_t kBlueGrout = 0xFF0000;  // 0xBBGGRR
constexpr int kHoldMs = 300;                   // each picture, on the server

using projectbytes::Undated;

// The cupboard designer as the document sees it: its own list of parts
// and its own scene, whose meshes (the parts' among them) it frees as the
// designer does.
class EmptyCupboardDesigner : public TDocumentCupboardHooks, public TCupboardViewHooks {
public:
    ~EmptyCupboardDesigner() override
    {
        for (TElement* e : parts.Items()) {
            if (auto* part = dynamic_cast<TElementEx*>(e)) {
                if (std::find(scene.begin(), scene.end(), part->Object3D) == scene.end())
                    delete part->Object3D;
                part->Object3D = nullptr;
            }
            delete e;
        }
        parts.Items().clear();
        for (TObject3D* mesh : scene)
            delete mesh;
        scene.clear();
    }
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

    TElementLista parts;
    std::vector<TObject3D*> scene;
};

// The tiles' pictures as the catalogue server keeps them (scrambled), each
// of two colours side by side so that a turned tile looks turned; served
// after a hold.
struct SlowPictureServer : tessavo::test::FileServer {
    SlowPictureServer() : FileServer(kHoldMs)
    {
        for (const TileSpec& t : kTiles) {
            QImage picture(t.width / 10, t.height / 10, QImage::Format_RGB32);
            picture.fill(t.colour);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = picture.width() / 2; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(20, 20, 20));
            Put(std::string("/pict/") + t.name + ".jpg",
                tessavo::tilepicture::ScrambleJpeg(tessavo::image::encode(picture, tessavo::image::Format::Jpeg)));
        }
    }
};

class ArrivedTiles : public TilesGL {
protected:
    ArrivedTiles() : TilesGL(160, 120) {}

    void SetUp() override
    {
        TGlobalParameters::Reset();
        ResetFetchLater();
        pictureHost = server.HostAndPort();
        picturesInPlace = false;
        TilesGL::SetUp();
        auto database = std::make_unique<TElemBase>(nullptr);
        database->DatabaseId = 31;
        // A chest whose top can be tiled, its model in place.
        auto chest = std::make_unique<doctest::TestElement>(
            "Chest", doctest::SlabModel("SKRZYNIA", {"KORPUS", "BLAT"}, 600, 400, 800));
        chest->GetBaseData()->Id = 21;
        database->Elements->Add(chest.release());
        doc->Services().SetElementDatabase(std::move(database));
        net = std::make_unique<TNetModule>();
        NetModule = net.get();
        tessavo::net::ConnectCatalogueDownloads(*net);
        // What the main window does when fetched files have come.
        listener = AddFetchedLaterListener([this] { doc->SceneFollower().TakeArrivedFiles(); });
    }
    void TearDown() override
    {
        RemoveFetchedLaterListener(listener);
        tessavo::net::DisconnectCatalogueDownloads(*net);
        NetModule = nullptr;
        net.reset();
        TilesGL::TearDown();
        ResetFetchLater();
        TGlobalParameters::Reset();
    }
    // A fresh document and tile catalogue on the same cache, as in another run.
    void NextRun()
    {
        TearDown();
        SetUp();
    }

    // The fetches asked for have ended and the listeners have been told.
    static bool WaitForArrivals()
    {
        QElapsedTimer clock;
        clock.start();
        while (CatalogueFetchesPending() > 0 && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return CatalogueFetchesPending() == 0;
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

    // Lays the tile's texture of the key (angle, grout, grout colour) on a
    // layer, as the tile layout window's OK does.
    void LayKeyed(TObject3D* mesh, int layer, TTile* tile, int angle, float mapped, const float* bands = nullptr)
    {
        TTileTextureParameters key;
        key.Angle = angle;
        TTileTexture* texture = tile->GetTexture(Textures(), key, 5, kBlueGrout);
        ASSERT_GT(texture->GLTextureId, 0);
        doc->ApplyTileToObjectLayer(mesh, nullptr, mapped, layer, false, texture, bands);
    }

    // The tiled floor and the lower band of wall 0 as the view shows them.
    QImage Picture()
    {
        View()->InvalidateAllObjects();
        return View()->RenderToImage(false);
    }

    // What wall `wall`'s mesh shows, layer by layer in their order: the
    // name, the texture (numbered as first met, GL names differing between
    // runs) and every face's corners and texture coordinates, exactly.
    std::vector<std::string> WallShown(int wall, std::map<int, int>& textures)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < Mesh(wall)->LayerCount(); ++i) {
            const TObject3DLayer* layer = Mesh(wall)->Layer(i);
            const int id = layer->Params.TextureId;
            const int texture = id > 0 ? textures.try_emplace(id, static_cast<int>(textures.size())).first->second : -1;
            // An insert's name is numbered anew in each run.
            const std::string name = layer->GetName().rfind("TILE_INSERT", 0) == 0 ? "TILE_INSERT" : layer->GetName();
            std::string line = name + " texture " + std::to_string(texture);
            char number[64];
            for (int f = 0; f < layer->FaceCount(); ++f)
                for (int k = 0; k < 4; ++k) {
                    const Point3 c = layer->Face(f)->Corners()[static_cast<std::size_t>(k)];
                    const TTexCoord t = layer->Face(f)->TexCoord(k);
                    std::snprintf(number, sizeof number, " %a %a %a/%a %a", static_cast<double>(c.x),
                                  static_cast<double>(c.y), static_cast<double>(c.z), t.u, t.v);
                    line += number;
                }
            shown.push_back(std::move(line));
        }
        return shown;
    }

    // Files that came taken as the main window takes them: a slice in the
    // turn the listeners are told, the rest in later turns of the event
    // loop, each slice as short as it can be (a step). Counts the slices.
    void TakeArrivalsInSlices()
    {
        RemoveFetchedLaterListener(listener);
        slices = 0;
        nextSlice.setSingleShot(true);
        nextSlice.setInterval(0);
        QObject::disconnect(&nextSlice, nullptr, nullptr, nullptr);
        QObject::connect(&nextSlice, &QTimer::timeout, [this] {
            if (betweenSlices)
                betweenSlices();
            ++slices;
            if (!doc->SceneFollower().GoOnTakingArrivedFiles(std::chrono::steady_clock::now()))
                nextSlice.start();
        });
        listener = AddFetchedLaterListener([this] {
            ++slices;
            if (!doc->SceneFollower().TakeArrivedFiles(std::chrono::steady_clock::now()))
                nextSlice.start();
        });
    }
    // The fetches have ended, the listeners have heard of them (a fetch
    // counts as pending until then) and what came is all taken.
    bool WaitForArrivalsTaken()
    {
        const auto taken = [this] {
            return CatalogueFetchesPending() == 0 && !doc->SceneFollower().TakingArrivedFiles() &&
                   !nextSlice.isActive();
        };
        QElapsedTimer clock;
        clock.start();
        while (!taken() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return taken();
    }

    // The first layer two walls' pictures differ in.
    static void ExpectSameWall(const std::vector<std::string>& shown, const std::vector<std::string>& expected)
    {
        EXPECT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
            if (shown[i] != expected[i]) {
                ADD_FAILURE() << "layer " << i << ":\n  " << shown[i] << "\nand not\n  " << expected[i];
                return;
            }
    }

    SlowPictureServer server;
    QTimer nextSlice;
    int slices = 0;
    std::function<void()> betweenSlices;  // what a person does between two slices

    int InsertsOnMesh(int wall) const
    {
        int on = 0;
        for (const TObject3DLayer* layer : Mesh(wall)->Layers)
            on += layer->GetName().rfind("TILE_INSERT", 0) == 0 ? 1 : 0;
        return on;
    }
    std::unique_ptr<TNetModule> net;
    int listener = 0;
};

TEST_F(ArrivedTiles, AProjectOpenedBeforeItsTilePicturesCameShowsAndSavesThemAsLaid)
{
    // The project: wall 0's lower band laid at 90 degrees with 5 mm of blue
    // grout, the floor the same with its tiles turned to 30 degrees. Laid
    // with the pictures in the cache (fetched here, off the GUI thread).
    for (const TileSpec& t : kTiles)
        ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; }).get())
            << t.name;
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const float bands[3] = {90.0f, 0.0f, 0.0f};
    LayKeyed(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"), Tile("Blue"), 90, 0.0f, bands);
    LayKeyed(doc->SceneFollower().Scene().Floor(), 0, Tile("Sand"), 90, 30.0f);
    const std::string laid = Save();

    // Opened with the pictures cached.
    NextRun();
    ASSERT_EQ(Load(laid), 0);
    EXPECT_EQ(CatalogueFetchesPending(), 0) << "nothing to fetch";
    const QImage cached = Picture();
    EXPECT_EQ(Undated(Save()), Undated(laid));

    // Opened with an empty cache: the pictures come from the slow server
    // after the open.
    std::filesystem::remove_all(CachedPictures());
    NextRun();
    ASSERT_EQ(Load(laid), 0);
    EXPECT_GT(CatalogueFetchesPending(), 0) << "the open did not wait for the pictures";
    const QImage meanwhile = Picture();
    const std::string savedMeanwhile = Save();
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_TRUE(std::filesystem::exists(Tile("Sand")->picturePath.Path()));

    EXPECT_FALSE(meanwhile == cached) << "the pictures were not there yet";
    EXPECT_TRUE(Picture() == cached) << "the room shows its tiles as an open with the pictures cached does";
    EXPECT_GT(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, 0);
    EXPECT_GT(doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId, 0);
    // What was opened is saved, before the pictures came and after.
    EXPECT_EQ(Undated(savedMeanwhile), Undated(laid));
    EXPECT_EQ(Undated(Save()), Undated(laid));
}

// The floor and a wall's band laid with one tile key, opened before its
// picture came: when the picture is taken in, the texture may already have
// been made for the wall (built after the picture came, in the same open);
// the floor shows it all the same.
TEST_F(ArrivedTiles, AFloorOpenedBeforeItsPictureCameShowsItWhenAWallMadeTheTextureFirst)
{
    ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile("Blue")->LoadPictureBitmap() != nullptr; }).get());
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const float bands[3] = {90.0f, 0.0f, 0.0f};
    LayKeyed(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"), Tile("Blue"), 90, 0.0f, bands);
    LayKeyed(doc->SceneFollower().Scene().Floor(), 0, Tile("Blue"), 90, 0.0f);
    const std::string laid = Save();

    std::filesystem::remove_all(CachedPictures());
    NextRun();
    // What came is taken in by hand below, not when it comes.
    RemoveFetchedLaterListener(listener);
    listener = 0;
    ASSERT_EQ(Load(laid), 0);
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId, 0) << "the picture came before the open";
    ASSERT_TRUE(WaitForArrivals());
    // The wall's texture made once the picture is here, as a wall built then makes it.
    TTileTextureParameters key;
    key.Angle = 90;
    TTileTexture* texture = Tile("Blue")->GetTexture(Textures(), key, 5, kBlueGrout);
    ASSERT_GT(texture->GLTextureId, 0);

    doc->SceneFollower().TakeArrivedFiles();
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId, texture->GLTextureId);
    EXPECT_EQ(Undated(Save()), Undated(laid));
}

// Every kind of tiled surface, opened before its tile's picture came, shows
// the picture once it is taken in: whether its texture is still to be made
// then or was made since by another surface of the same tile and key (one
// built after the picture came, in the same open), and whether the room or
// the cupboard designer is shown when it is taken in.
TEST_F(ArrivedTiles, EveryKindOfSurfaceOpenedBeforeItsPictureCameShowsItWhenItIsTakenIn)
{
    TObjectsManager::SetCupboardsFactory(
        [](TObjectsManager&, TMyOpenGL&) { return std::make_unique<EmptyCupboardDesigner>(); });
    TElementEx* chest = nullptr;
    const auto chestTop = [&]() -> TObject3DLayer* {
        TObject3D* mesh = chest ? chest->Object3D : nullptr;
        const int i = mesh ? mesh->FindLayerByName("BLAT") : -1;
        return i < 0 ? nullptr : mesh->Layer(i);
    };
    const auto placeChest = [&] {
        chest = Place(doc->Services().GetElementDatabase()->Elements->Items().front(), 2000, 1500);
        doc->SceneFollower().RebuildScene();
        ASSERT_NE(chestTop(), nullptr);
    };
    const auto insertOf = [&]() -> TObject3DLayer* {
        for (TObject3DLayer* layer : Mesh(0)->Layers)
            if (layer->GetName().rfind("TILE_INSERT", 0) == 0)
                return layer;
        return nullptr;
    };
    const auto wallZone = [&] { return Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI"); };
    const auto chestKey = [&] { return Bindings()->GetLayerTileAndTexture(chest, "BLAT"); };
    const struct {
        const char* what;
        const char* tile;  // whose picture comes after the open
        // Laid with every picture here, saved and opened in another run
        // without the tile's picture; or for a cupboard part (which the
        // room's project does not hold), laid in the designer in a run
        // without it.
        std::function<void()> lay;
        bool part;
        std::function<TObject3DLayer*()> shown;
        // The binding whose key the surface's texture is asked by.
        std::function<const TTileAndTextureParameters*()> keyed;
    } kinds[] = {
        {"a wall's zone", "Blue",
         [&] {
             const float bands[3] = {90.0f, 0.0f, 0.0f};
             LayKeyed(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"), Tile("Blue"), 90, 0.0f, bands);
         },
         false, [&] { return Zone(0, "SCIANA_PLYTKI"); }, wallZone},
        {"a decorative tile in a wall's zone", "Decor",
         [&] {
             Lay(0, "SCIANA_PLYTKI", Tile("White"));
             ASSERT_NE(Insert(0, "SCIANA_PLYTKI", 1, 2, Tile("Decor")), nullptr);
         },
         false, insertOf, wallZone},
        {"a floor zone", "Blue", [&] { LayKeyed(doc->SceneFollower().Scene().Floor(), 0, Tile("Blue"), 90, 0.0f); },
         false, [&] { return doc->SceneFollower().Scene().Floor()->Layer(0); },
         [&] { return doc->Services().GetFloorLayerTile(0); }},
        {"an element's layer", "Blue",
         [&] {
             placeChest();
             LayKeyed(chest->Object3D, chest->Object3D->FindLayerByName("BLAT"), Tile("Blue"), 90, 0.0f);
         },
         false, chestTop, chestKey},
        {"a cupboard part's layer", "Blue",
         [&] {
             doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
             placeChest();
             doc->ApplyTileToObjectLayer(chest->Object3D, Tile("Blue"), 0.0f, chest->Object3D->FindLayerByName("BLAT"),
                                         false, nullptr, nullptr);
         },
         true, chestTop, chestKey},
    };
    enum class Way { InTheRoom, MadeFirst, InTheDesigner };
    const std::pair<Way, const char*> ways[] = {
        {Way::InTheRoom, ", taken in in the room"},
        {Way::MadeFirst, ", its texture made first by another surface"},
        {Way::InTheDesigner, ", taken in in the cupboard designer"},
    };
    const auto show = [&](TSceneMode mode) {
        if (doc->SceneFollower().Scene().State().SceneMode() != mode)
            doc->SceneFollower().SetViewMode(mode);
    };
    for (const auto& kind : kinds)
        for (const auto& [way, how] : ways) {
            SCOPED_TRACE(std::string(kind.what) + how);
            NextRun();
            std::string laid;
            int elements = 0;
            if (!kind.part) {
                for (const TileSpec& t : kTiles)
                    ASSERT_TRUE(
                        std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; })
                            .get());
                BuildRoom();
                doc->SceneFollower().RebuildScene();
                chest = nullptr;
                kind.lay();
                ASSERT_NE(kind.shown(), nullptr);
                ASSERT_GT(kind.shown()->Params.TextureId, 0);
                elements = doc->Edits().Model().Elements()->Count();
                laid = Save();
                std::filesystem::remove(Tile(kind.tile)->picturePath.Path());
                NextRun();
            } else {
                std::filesystem::remove_all(CachedPictures());
            }
            // What came is taken in by hand below, not when it comes.
            RemoveFetchedLaterListener(listener);
            listener = 0;
            if (!kind.part) {
                ASSERT_EQ(Load(laid), elements);
                chest = elements > 0 ? dynamic_cast<TElementEx*>(doc->Edits().Model().Elements()->Items().front())
                                     : nullptr;
            } else {
                BuildRoom();
                doc->SceneFollower().RebuildScene();
                kind.lay();
            }
            ASSERT_NE(kind.shown(), nullptr);
            ASSERT_LE(kind.shown()->Params.TextureId, 0) << "the picture came before the open";
            const TTileAndTextureParameters* keyed = kind.keyed();
            ASSERT_TRUE(keyed && keyed->TextureParameters);
            TTileTextureParameters key = *keyed->TextureParameters;
            const auto texture = [&] {
                return Tile(kind.tile)->GetTexture(Textures(), key, key.GroutWidth, key.GroutColour);
            };
            ASSERT_TRUE(WaitForArrivals());
            if (way == Way::MadeFirst) {
                ASSERT_GT(texture()->GLTextureId, 0);
            }

            show(way == Way::InTheDesigner ? TSceneMode::CupboardDesigner : TSceneMode::Plan);
            doc->SceneFollower().TakeArrivedFiles();
            // Where the surface is seen.
            show(kind.part ? TSceneMode::CupboardDesigner : TSceneMode::Plan);
            ASSERT_GT(texture()->GLTextureId, 0);
            EXPECT_EQ(kind.shown()->Params.TextureId, texture()->GLTextureId);
            if (!kind.part) {
                EXPECT_EQ(Undated(Save()), Undated(laid));
            }
        }
    TObjectsManager::SetCupboardsFactory(nullptr);
}

// A tile dropped on a zone takes over the turn and grout of the tile entry
// it replaces (here a quarter turn and 5 mm of blue), read from the project:
// the same whether the replaced tile's picture is in the cache or has not
// come yet, and saved so, before the pictures come and after.
TEST_F(ArrivedTiles, ATileDroppedBeforeThePicturesCameTakesOverTheTurnOfTheTileItReplaces)
{
    const struct {
        const char* what;
        bool floor;
        float mapped;  // the angle the zone's tiles are laid at
    } cases[] = {
        {"a floor laid straight", true, 0.0f},
        {"a floor laid at 30 degrees", true, 30.0f},
        {"a wall's lower band", false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextRun();
        for (const TileSpec& t : kTiles)
            ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; }).get())
                << t.name;
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        if (c.floor)
            LayKeyed(doc->SceneFollower().Scene().Floor(), 0, Tile("Sand"), 90, c.mapped);
        else
            LayKeyed(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"), Tile("Blue"), 90, c.mapped);
        const std::string laid = Save();

        // Opened again, and another tile dropped on the zone.
        auto dropped = [&] {
            EXPECT_EQ(Load(laid), 0);
            const TSurfaceRef zone = c.floor ? FloorZone(0) : WallLayer(0, "SCIANA_PLYTKI");
            doc->Edits().DropTileOnSurface(zone, Tile("White"), Wall(0)->BandTileAngles);
            const TTileAndTextureParameters* bound =
                c.floor ? doc->Services().GetFloorLayerTile(0) : Bindings()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
            EXPECT_TRUE(bound && bound->Tile == Tile("White") && bound->TextureParameters);
            if (bound && bound->TextureParameters) {
                EXPECT_EQ(bound->TextureParameters->Angle, 90);
                EXPECT_EQ(bound->TextureParameters->GroutWidth, 5);
                EXPECT_EQ(bound->TextureParameters->GroutColour, kBlueGrout);
            }
            if (c.floor) {
                EXPECT_FLOAT_EQ(doc->Edits().GetWalls()->GetFloorTileAngle(0), c.mapped);
            }
            return Undated(Save());
        };
        NextRun();
        const std::string cached = dropped();
        EXPECT_EQ(CatalogueFetchesPending(), 0);

        std::filesystem::remove_all(CachedPictures());
        NextRun();
        const std::string coming = dropped();
        EXPECT_GT(CatalogueFetchesPending(), 0) << "the pictures were there";
        EXPECT_TRUE(coming == cached) << "saved otherwise before the pictures came";
        ASSERT_TRUE(WaitForArrivals());
        EXPECT_TRUE(Undated(Save()) == cached) << "saved otherwise once the pictures came";
    }
}

TEST_F(ArrivedTiles, PicturesForWallsOfManyInsertsAreTakenOverManyTurnsAndShowWhatATakeInOneTurnShows)
{
    // Walls 0 and 1 tiled, every cell of their lower bands holding a
    // decorative tile: the pictures of both tiles come after the open.
    for (const TileSpec& t : kTiles)
        ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; }).get())
            << t.name;
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    int inserts = 0;
    for (int wall = 0; wall < 2; ++wall) {
        Lay(wall, "SCIANA_PLYTKI", Tile("White"));
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 14; ++column)
                inserts += Insert(wall, "SCIANA_PLYTKI", row, column, Tile("Decor")) ? 1 : 0;
    }
    ASSERT_EQ(inserts, 140);
    const std::string laid = Save();

    // Taken in one turn, as the listeners' first turn took them before.
    std::filesystem::remove_all(CachedPictures());
    NextRun();
    ASSERT_EQ(Load(laid), 0);
    ASSERT_GT(CatalogueFetchesPending(), 0);
    ASSERT_TRUE(WaitForArrivals());
    std::map<int, int> textures;
    const std::vector<std::string> whole[2] = {WallShown(0, textures), WallShown(1, textures)};
    const QImage wholePicture = Picture();
    ASSERT_EQ(whole[0].size(), whole[1].size());
    ASSERT_GT(whole[0].size(), 70u);

    // Taken a step at a time, the event loop turning between.
    std::filesystem::remove_all(CachedPictures());
    NextRun();
    TakeArrivalsInSlices();
    ASSERT_EQ(Load(laid), 0);
    ASSERT_GT(CatalogueFetchesPending(), 0);
    ASSERT_TRUE(WaitForArrivalsTaken());
    EXPECT_GT(slices, inserts) << "a step in each turn: the inserts of both walls hung over many";
    textures.clear();
    ExpectSameWall(WallShown(0, textures), whole[0]);
    ExpectSameWall(WallShown(1, textures), whole[1]);
    EXPECT_TRUE(Picture() == wholePicture);
    EXPECT_EQ(Undated(Save()), Undated(laid));
}

TEST_F(ArrivedTiles, AnInsertDeletedWhileItsWallIsRemadeStaysOffAndTheRestAreHung)
{
    for (const TileSpec& t : kTiles)
        ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; }).get())
            << t.name;
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    Lay(0, "SCIANA_PLYTKI", Tile("White"));
    int inserts = 0;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 14; ++column)
            inserts += Insert(0, "SCIANA_PLYTKI", row, column, Tile("Decor")) ? 1 : 0;
    ASSERT_EQ(inserts, 70);
    const std::string laid = Save();

    std::filesystem::remove_all(CachedPictures());
    NextRun();
    TakeArrivalsInSlices();
    // Between two slices, once wall 0's mesh has some of its inserts hung
    // again and not all, the last one hung is deleted, as a person's
    // Delete on it does.
    std::string gone;
    int onMeshAfter = -1;
    betweenSlices = [&] {
        const int on = InsertsOnMesh(0);
        if (!gone.empty() || on == 0 || on == inserts)
            return;
        gone = Mesh(0)->Layer(Mesh(0)->LayerCount() - 1)->GetName();
        doc->Edits().DeleteWallTileLayer(TSurfaceRef::OnWall(Wall(0), gone));
        onMeshAfter = InsertsOnMesh(0);
    };
    ASSERT_EQ(Load(laid), 0);
    ASSERT_TRUE(WaitForArrivalsTaken());
    betweenSlices = nullptr;

    ASSERT_FALSE(gone.empty()) << "the inserts were hung in one turn";
    EXPECT_EQ(onMeshAfter, inserts - 1) << "the rest were hung before it was taken off";
    EXPECT_EQ(Inserts()->Count(), inserts - 1);
    EXPECT_EQ(InsertsOnMesh(0), inserts - 1);
    for (const TObject3DLayer* layer : Mesh(0)->Layers) {
        EXPECT_NE(layer->GetName(), gone);
        if (layer->GetName().rfind("TILE_INSERT", 0) == 0) {
            EXPECT_GT(layer->Params.TextureId, 0) << layer->GetName();
        }
    }
    // And so it stays once the scene is made again.
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(InsertsOnMesh(0), inserts - 1);
}

}  // namespace

