// The project's model is the one source of what the room shows, what a save
// writes and what the report counts. One table of edits a person makes, each
// followed by the same three checks:
//   - the element and wall meshes thrown away and made again from the model
//     give the same document (tests/document/document_dump.h), the same
//     picture and the same report;
//   - the project saved, opened in a fresh run with the models and tile
//     pictures cached, and saved again gives the same bytes (but for the
//     date) and the same report;
//   - the same with an empty cache and a catalogue server that holds the
//     models and the tile pictures back (answers 404): nothing of what was
//     made is lost while they are missing;
//   - opened with the files cached, the document and the picture are the
//     ones saved;
//   - where an edit can be made while the models are missing, it is made so
//     as well: it saves the same bytes, and once the models come the room is
//     the one the edit made with them.
// The edits go on, one after the other, in the project opened from the cache.
#include "tests/document/tiles_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TilePicture.h"
#include "document/ColorScheme.h"
#include "document/TileReport.h"
#include "geometry/GlobalClasses/Streams.h"
#include "net/NetModule.h"
#include "tests/document/document_dump.h"
#include "tests/document/project_file_bytes.h"
#include "tests/elements/element_fixtures.h"
#include "tests/support/loopback_server.h"
#include "tests/document/placement_access.h"

using namespace tilestest;

namespace {

constexpr std::int32_t kDatabase = 31;

// The document's dump with the scene list as a set: in which order the
// renderer keeps meshes of one drawing rank is its own, not the model's.
std::string Dump(TObjectsManager& doc)
{
    std::istringstream in(documentdump::Of(doc));
    std::string out, line;
    std::vector<std::string> meshes;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find(" = ");
        if (line.starts_with("scene ") && !line.starts_with("scene mode") && eq != std::string::npos)
            meshes.push_back(line.substr(eq + 3));
        else
            out += line + "\n";
    }
    std::sort(meshes.begin(), meshes.end());
    for (const std::string& m : meshes)
        out += "scene has " + m + "\n";
    return out;
}

// The dump without what a project file does not carry: whether the project
// was changed since, the band heights new walls get, and which elements were
// turned by hand or flipped by the cupboard designer (they steer later moves).
std::string Carried(const std::string& dump)
{
    static const std::regex session("modified = \\d+ | default bands [^ \\n]+| turned by hand \\d+ flipped \\d+");
    return std::regex_replace(dump, session, "");
}

using projectbytes::Undated;

// The catalogue's elements: name, id, layers, size, order kind, cupboard
// type and colour scheme (-1 none).
struct ElementSpec {
    const char* name;
    int id;
    std::vector<std::string> layers;
    float sx, sy, sz;
    int cupboardType;
    int scheme;
};
const ElementSpec kElements[] = {
    {"Basin", 11, {"MISA", "NOGA"}, 600, 450, 850, 0, -1},
    {"Tray", 12, {"BRZEG", "PODLOGA0"}, 800, 800, 100, 0, -1},
    {"Cabinet", 13, {"KORPUS", "FRONT"}, 600, 500, 800, 0, 5},
    {"Sticker", 14, {"NAKLEJKA"}, 400, 20, 400, 8, 6},
};

std::string ModelFile(const ElementSpec& e) { return std::string(e.name) + ".dwx"; }

// Element models under /cat/3d/ and the tiles' pictures under /pict/, both
// refused while held.
struct CatalogueServer : tessavo::test::FileServer {
    CatalogueServer()
    {
        for (const ElementSpec& e : kElements)
            Put("/cat/3d/" + ModelFile(e), tessavo::test::MakeModel(e.layers, e.sx, e.sy, e.sz));
        for (const TileSpec& t : kTiles) {
            QImage picture(t.width / 10, t.height / 10, QImage::Format_RGB32);
            picture.fill(t.colour);
            Put(std::string("/pict/") + t.name + ".jpg",
                tessavo::tilepicture::ScrambleJpeg(tessavo::image::encode(picture, tessavo::image::Format::Jpeg)));
        }
    }
};

class ModelRoundTrip : public TilesGL {
protected:
    ModelRoundTrip() : TilesGL(160, 120) {}

    void SetUp() override
    {
        TGlobalParameters::Reset();
        ResetFetchLater();
        pictureHost = server.HostAndPort();
        picturesInPlace = picturesCached;
        TilesGL::SetUp();
        server.SetHeld(!modelsCached);
        const std::filesystem::path models = Models();
        std::filesystem::remove_all(models);
        // The catalogue names its models only in a folder that is there, and
        // fetches them into its "3d" folder.
        std::filesystem::create_directories(models / "3d");
        if (modelsCached)
            for (const ElementSpec& e : kElements)
                tessavo::test::writeFile(models / "3d" / ModelFile(e), server.File("/cat/3d/" + ModelFile(e)));
        if (!picturesCached)
            std::filesystem::remove_all(CachedPictures());
        TGlobalParameters::SetHost(server.HostAndPort());
        TGlobalParameters::SetRemotePath("/cat/");
        MakeCatalogue();
        net = std::make_unique<TNetModule>();
        NetModule = net.get();
        tessavo::net::ConnectCatalogueDownloads(*net);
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
    // A fresh document, tile catalogue and element catalogue, as in another
    // run of the program: with the cache warm, or empty and the server
    // holding the files back; or with the tiles' pictures cached and only the
    // models held back.
    void NextRun(bool warmCache) { NextRun(warmCache, warmCache); }
    void NextRun(bool models, bool pictures)
    {
        TearDown();
        // What the last run's worker told after it ended goes with it.
        QCoreApplication::processEvents();
        modelsCached = models;
        picturesCached = pictures;
        SetUp();
    }

    // The fetches the open asked for have ended (refused while held) and the
    // listeners were told. Moving to the next run ends the download worker,
    // and fetches still queued then end without asking the server.
    static bool WaitForFetches()
    {
        QElapsedTimer clock;
        clock.start();
        while (CatalogueFetchesPending() > 0 && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return CatalogueFetchesPending() == 0;
    }
    // The models held back come: asked for again (as a drag or the next open
    // asks), fetched, and every element of the room has its mesh.
    bool ModelsCome()
    {
        server.SetHeld(false);
        for (TElement* item : doc->Edits().Model().Elements()->Items())
            if (auto* e = dynamic_cast<TElementEx*>(item); e && e->GetCatalogueElement())
                e->GetCatalogueElement()->EnsureModelFile(/*askAgain=*/true);
        QElapsedTimer clock;
        clock.start();
        auto meshes = [&] {
            for (TElement* item : doc->Edits().Model().Elements()->Items())
                if (!dynamic_cast<TElementEx*>(item)->Object3D)
                    return false;
            return true;
        };
        while (!(CatalogueFetchesPending() == 0 && meshes()) && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return meshes();
    }

    std::filesystem::path Models() const { return CachedPictures().parent_path().parent_path() / "elements"; }

    // The element catalogue: the elements above with their models on the
    // server; wall and floor materials; colour variants; two element schemes.
    void MakeCatalogue()
    {
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        int id = 0;
        auto texture = [&](const std::string& name, QRgb colour, const std::string& code, const std::string& link) {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(colour);
            const std::filesystem::path file = pictures / (name + ".png");
            if (!std::filesystem::exists(file)) {
                EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
            }
            auto t = std::make_unique<TTeksturaElementu>();
            t->Id = ++id;
            t->Name = name;
            t->TextureFilePath = file.string();
            t->SyncCode = code;
            t->Width = 400;
            t->Height = 400;
            TTeksturaElementu* raw = t.get();
            db->Textures.push_back(std::move(t));
            if (!link.empty()) {
                auto l = std::make_unique<TLayersLink>();
                l->TextureId = raw->Id;
                l->LayerName = link;
                db->LayerLinks.push_back(std::move(l));
            }
            return raw;
        };
        wallPaint = texture("Plaster", qRgb(90, 140, 90), "W-1", "WALLS");
        texture("Marble", qRgb(220, 220, 230), "W-2", "WALLS");
        floorPaint = texture("Stone", qRgb(120, 120, 120), "F-1", "FLOOR");
        texture("Oak floor", qRgb(160, 110, 60), "F-2", "FLOOR");
        TTeksturaElementu* oak = texture("Oak", qRgb(150, 110, 60), "", "");
        TTeksturaElementu* white = texture("White gloss", qRgb(250, 250, 250), "", "");
        TTeksturaElementu* walnut = texture("Walnut", qRgb(90, 60, 40), "", "");

        db->ColourSchemes = std::make_unique<TKolorystykiList>();
        db->LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
        for (const auto& [scheme, material] : {std::pair{5, walnut}, std::pair{6, oak}}) {
            TKolorystyka s;
            s.Id = scheme;
            s.PairKey = scheme * 10;
            db->ColourSchemes->Add(s);
            db->LayerMaterialPairs->Add({scheme * 10, material->Id, "*"});
        }
        for (const ElementSpec& spec : kElements) {
            auto* e = new TElement();
            TElementDaneBazowe* b = e->GetBaseData();
            e->Name = spec.name;
            b->Id = spec.id;
            b->Name = spec.name;
            b->SyncCode = std::string("E-") + std::to_string(spec.id);
            b->CupboardType = spec.cupboardType;
            b->SetFolderAndModelName(Models(), spec.name);
            b->SetSize(spec.sx, spec.sy, spec.sz);
            for (TTeksturaElementu* t : {oak, white, walnut})
                e->GetObjectTextures()->Add(t, 0, spec.layers.front());
            if (spec.scheme >= 0) {
                e->GetColourSchemes()->Add(db->GetColorScheme(spec.scheme));
                e->ColourSchemeId = spec.scheme;
            }
            db->Elements->Add(e);
        }
        doc->Services().SetElementDatabase(std::move(db));
    }

    TElement* CatalogueElement(const std::string& name) const
    {
        for (TElement* e : doc->Services().GetElementDatabase()->Elements->Items())
            if (e->GetBaseData()->Name == name)
                return e;
        return nullptr;
    }
    // The n-th placed element of that catalogue element (0 the first).
    TElementEx* Placed(const std::string& name, int n = 0) const
    {
        for (TElement* item : doc->Edits().Model().Elements()->Items())
            if (auto* e = dynamic_cast<TElementEx*>(item); e && e->GetBaseData()->Name == name && n-- == 0)
                return e;
        ADD_FAILURE() << "no " << name << " in the room";
        return nullptr;
    }
    TElementEx* PlaceNew(const std::string& name, double wallX, double wallY)
    {
        TElementEx* e = Place(CatalogueElement(name), wallX, wallY);
        doc->SceneFollower().RebuildScene();
        return e;
    }
    // An entry of the element's colour variants by its texture's name.
    TDaneTeksturyObiektu* Variant(TElementEx* e, const std::string& texture) const
    {
        for (const auto& entry : e->GetObjectTextures()->Entries())
            if (entry->Texture && entry->Texture->Name == texture)
                return entry.get();
        return nullptr;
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
    QImage Picture()
    {
        View()->InvalidateAllObjects();
        return View()->RenderToImage(false);
    }
    // The tile report and the textures report, as the cost report shows them.
    std::string Report()
    {
        std::ostringstream out;
        doc->Services().MakeTilesReport();
        TTileReportItemManager* tiles = TTileReportItemManager::Instance();
        for (TTileReportItem* i = tiles->NextItem(nullptr); i; i = tiles->NextItem(i))
            out << "tile " << (i->Key ? i->Key->name : "?") << " " << i->Area << " m2 " << i->Pieces << " pieces\n";
        for (const TTexturesReport& r : doc->Services().MakeTexturesReport())
            out << "texture " << r.textureName << " kind " << r.kind << " " << std::round(r.area * 1000) / 1000
                << " m2\n";
        out << "free floor " << std::round(doc->Services().GetFreeFloorArea(true) * 1000) / 1000 << "\n";
        return out.str();
    }
    // The meshes of the elements and the walls made anew from the model.
    void RemakeMeshes()
    {
        for (TElement* item : doc->Edits().Model().Elements()->Items())
            if (auto* e = dynamic_cast<TElementEx*>(item))
                e->RebuildNeeded = 1;
        View()->InvalidateAllObjects();
        doc->SceneFollower().RebuildScene();
    }

    // Every run makes a GL context of its own: Mesa's compiled shaders are
    // kept for the whole test, not made again by each run.
    tessavo::test::TempDir shaders;
    tessavo::test::ScopedEnv shaderCacheDir{"MESA_SHADER_CACHE_DIR", shaders.path().string()};
    tessavo::test::ScopedEnv shaderCache{"MESA_SHADER_CACHE_DISABLE", "false"};

    bool modelsCached = true;
    bool picturesCached = true;
    CatalogueServer server;
    tessavo::test::TempDir pictures;
    std::unique_ptr<TNetModule> net;
    int listener = 0;
    TTeksturaElementu* wallPaint = nullptr;
    TTeksturaElementu* floorPaint = nullptr;
};

TEST_F(ModelRoundTrip, EveryEditIsTheModelsAndComesBackWhole)
{
    const float noBands[3] = {0.0f, 0.0f, 0.0f};
    ColorScheme roomScheme;
    roomScheme.id = 3;
    roomScheme.name = "Green";
    roomScheme.bottomMaterial = "W-2";
    roomScheme.topMaterial = "W-1";
    roomScheme.floorMaterial = "F-2";
    roomScheme.bottomBandHeight = 1100;
    roomScheme.decorBandHeight = 0;

    struct Edit {
        const char* what;
        std::function<void()> make;
        // The same edit as a person makes it while the models are missing
        // (none: it needs them).
        std::function<void()> withoutModels = nullptr;
        // The tiles' pictures held back then too.
        bool withoutPictures = false;
        // Made without the models on a project whose tray record does not
        // name its floor layer (written before the model had it, or by
        // another program): only the model tells of that layer, so what is
        // saved before it comes lacks it; once the model comes, or in a run
        // that has it, the layer shows its zone's finish.
        bool trayRecordWithoutFloorLayer = false;
    };
    // The project as saved now, but with the tray's record naming no floor layer.
    auto saveWithTrayFloorLayerUnnamed = [&] {
        TElementEx* tray = Placed("Tray");
        const std::optional<TElementLayerLooks> looks = tray->Looks;
        EXPECT_TRUE(looks && std::any_of(looks->begin(), looks->end(), [](const TElementLayerLook& l) {
            return l.Layer == "PODLOGA0";
        }));
        if (tray->Looks)
            std::erase_if(*tray->Looks, [](const TElementLayerLook& l) { return l.Layer == "PODLOGA0"; });
        const std::string bytes = Save();
        tray->Looks = looks;
        return bytes;
    };
    const auto hinted = [&](int text) {
        return std::find(host.hints.begin(), host.hints.end(), text) != host.hints.end();
    };
    const Edit edits[] = {
        {"the room's colour scheme", [&] { doc->Edits().ApplyColorScheme(&roomScheme); }},
        {"a basin placed", [&] { PlaceNew("Basin", 1000, 2600); }},
        {"a tile on a wall's lower band",
         [&] { doc->Edits().DropTileOnSurface(WallLayer(0, "SCIANA_PLYTKI"), Tile("Blue"), noBands); }},
        {"a decorative tile in the band",
         [&] { ASSERT_TRUE(doc->Edits().InsertTileIntoCell(WallLayer(0, "SCIANA_PLYTKI"), 1, 1, Tile("Decor"))); }},
        {"a paint on a wall's upper part",
         [&] { ASSERT_TRUE(doc->Edits().PaintWallZone(WallLayer(1, "SCIANA_KOLOR"), *wallPaint)); }},
        {"a tray placed", [&] { PlaceNew("Tray", 2500, 1500); }},
        {"a paint on the floor, and the tray's floor layer",
         [&] { ASSERT_TRUE(doc->Edits().PaintLayer(FloorZone(0), *floorPaint)); }},
        {"a tile on the floor, and the tray's floor layer", [&] { LayOnFloor(0, Tile("Sand")); }},
        {"another tile on the floor, and the tray's floor layer",
         [&] { LayOnFloor(0, Tile("White")); }, [&] { LayOnFloor(0, Tile("White")); }},
        {"the floor tiled again, the tray's record not naming its floor layer",
         [&] { LayOnFloor(0, Tile("Sand")); }, [&] { LayOnFloor(0, Tile("Sand")); }, false, true},
        {"the floor painted, the tray's record not naming its floor layer",
         [&] { ASSERT_TRUE(doc->Edits().PaintLayer(FloorZone(0), *floorPaint)); },
         [&] { ASSERT_TRUE(doc->Edits().PaintLayer(FloorZone(0), *floorPaint)); }, false, true},
        {"a tile on the floor again", [&] { LayOnFloor(0, Tile("White")); }},
        {"the layout of the tray's floor layer, which is its zone's",
         [&] {
             ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(TSurfaceRef::OnElement(doc->Services().ElementId(Placed("Tray")), "PODLOGA0"),
                                                  Tile("White"), 0, 45.0f, 4, 0x0000FF));
         },
         [&] { ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(FloorZone(0), Tile("White"), 0, 45.0f, 4, 0x0000FF)); }},
        {"the floor's layout, its tile turned by a quarter, while the tiles' pictures are missing too",
         [&] {
             ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(FloorZone(0), Tile("Blue"), 90, 0.0f, 2, 0x00FF00));
         },
         [&] {
             ASSERT_TRUE(doc->Edits().ApplyZoneTileLayout(FloorZone(0), Tile("Blue"), 90, 0.0f, 2, 0x00FF00));
         },
         true},
        {"a layout refused on an element's layer that shows no zone's tiles, and the hint line says why",
         [&] {
             host.hints.clear();
             EXPECT_FALSE(doc->Edits().ApplyZoneTileLayout(TSurfaceRef::OnElement(doc->Services().ElementId(Placed("Tray")), "BRZEG"),
                                                   Tile("White"), 90, 0.0f, 3, 0x0000FF));
             EXPECT_TRUE(hinted(kTextLayoutOnZoneLayer));
             // The floor's own layer has its layout: nothing to say there.
             EXPECT_FALSE(doc->Services().LayoutOnAnotherLayer(FloorZone(0)));
         },
         [&] {
             host.hints.clear();
             EXPECT_FALSE(doc->Edits().ApplyZoneTileLayout(TSurfaceRef::OnElement(doc->Services().ElementId(Placed("Tray")), "BRZEG"),
                                                   Tile("White"), 90, 0.0f, 3, 0x0000FF));
             EXPECT_TRUE(hinted(kTextLayoutOnZoneLayer)) << "said from the tray's record while its model is missing";
         },
         true},
        {"a paint on an element's layer",
         [&] { ASSERT_TRUE(doc->Edits().PaintLayer(TSurfaceRef::OnElement(doc->Services().ElementId(Placed("Basin")), "NOGA"), *floorPaint)); }},
        {"a colour variant",
         [&] {
             TElementEx* basin = Placed("Basin");
             ASSERT_TRUE(doc->Edits().ApplyColourVariant(TSurfaceRef::OnElement(doc->Services().ElementId(basin), "MISA"), Variant(basin, "Oak"), false));
         }},
        {"a second basin, and a colour variant on every basin",
         [&] {
             TElementEx* second = PlaceNew("Basin", 3000, 2600);
             ASSERT_TRUE(doc->Edits().ApplyColourVariant(TSurfaceRef::OnElement(doc->Services().ElementId(second), "MISA"),
                                                 Variant(second, "White gloss"), true));
         }},
        {"a picked colour",
         [&] { doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(Placed("Basin", 1)), "NOGA"), 200, 30, 40); }},
        {"a cabinet with its colour scheme", [&] { PlaceNew("Cabinet", 600, 1200); }},
        {"a sticker with its colour scheme", [&] { PlaceNew("Sticker", 3400, 600); }},
        {"a move",
         [&] {
             TPlacementTestAccess::MoveElementTo(*doc, Placed("Basin"), static_cast<int>(PlanX(1400)),
                                            static_cast<int>(PlanY(2500)));
             doc->SceneFollower().RebuildScene();
         }},
        {"a turn",
         [&] {
             doc->Edits().RotateElement(Placed("Cabinet"), 90);
             doc->SceneFollower().RebuildSceneIfDue();
         }},
        {"a flip",
         [&] {
             doc->Edits().SetElementFlipped(Placed("Tray"), true);
             doc->SceneFollower().RebuildScene();
         }},
        {"a wall divided",
         [&] {
             ASSERT_NE(doc->Edits().AddWall(doctest::P(2000, 0), doctest::P(2000, 400), true, 10.0, 2600.0, 1, false), nullptr);
             doc->SceneFollower().RebuildScene();
         }},
        {"the floor divided",
         [&] {
             ASSERT_NE(doc->Edits().AddWall(doctest::P(0, 2000), doctest::P(4000, 2000), true, 10.0, 2600.0, 2, false),
                       nullptr);
             View()->InvalidateAllObjects();
             doc->SceneFollower().RebuildScene();
         }},
        {"a basin deleted",
         [&] {
             ASSERT_TRUE(doc->Edits().DeleteElement(Placed("Basin", 1)));
             doc->SceneFollower().RebuildScene();
         }},
        {"the floor's reflection factor", [&] { doc->Edits().SetReflectionFactor(0.92f); }},
    };

    BuildRoom();
    doc->SceneFollower().RebuildScene();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string before = !edit.withoutModels                  ? std::string()
                                   : edit.trayRecordWithoutFloorLayer ? saveWithTrayFloorLayerUnnamed()
                                                                       : Save();
        edit.make();
        if (HasFatalFailure())
            return;
        const std::string dump = Dump(*doc);
        const QImage picture = Picture();
        const std::string report = Report();

        // The scene made again from the model.
        RemakeMeshes();
        EXPECT_EQ(Dump(*doc), dump);
        EXPECT_TRUE(Picture() == picture) << "the remade scene looks otherwise";
        EXPECT_EQ(Report(), report);

        // What an open is to give back: the room as shown, nothing selected.
        doc->SceneFollower().Scene().State().ClearSelection();
        const std::string shown = Carried(Dump(*doc));
        const QImage shownPicture = Picture();

        // Saved, and opened in a run whose cache is empty and whose server
        // holds the models and the tile pictures back.
        const std::string saved = Save();
        NextRun(false);
        ASSERT_GE(Load(saved), 0) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
        ASSERT_TRUE(WaitForFetches()) << "the held fetches did not end";
        for (TElement* item : doc->Edits().Model().Elements()->Items())
            EXPECT_EQ(dynamic_cast<TElementEx*>(item)->Object3D, nullptr) << "a model came";
        EXPECT_EQ(Undated(Save()), Undated(saved)) << "saved while the files were held back";

        std::string savedWithoutModel;
        if (edit.withoutModels) {
            SCOPED_TRACE(edit.withoutPictures ? "made while the models and the tiles' pictures were held back"
                                              : "made while the models were held back");
            NextRun(false, !edit.withoutPictures);
            ASSERT_GE(Load(before), 0) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
            ASSERT_TRUE(WaitForFetches()) << "the held fetches did not end";
            ASSERT_EQ(Placed("Tray")->Object3D, nullptr) << "the tray's model came";
            edit.withoutModels();
            if (HasFatalFailure())
                return;
            if (edit.trayRecordWithoutFloorLayer)
                savedWithoutModel = Save();
            else
                EXPECT_EQ(Undated(Save()), Undated(saved));
            // A failed picture is not asked for again in the run: with the
            // pictures held, the same bytes are all there is to compare (the
            // run with everything cached below opens them).
            if (!edit.withoutPictures) {
                ASSERT_TRUE(ModelsCome()) << "the models did not come";
                doc->SceneFollower().Scene().State().ClearSelection();
                EXPECT_EQ(Carried(Dump(*doc)), shown);
                EXPECT_TRUE(Picture() == shownPicture) << "the room looks otherwise once the models came";
                EXPECT_EQ(Report(), report);
                EXPECT_EQ(Undated(Save()), Undated(saved));
            }
        }
        if (!savedWithoutModel.empty()) {
            SCOPED_TRACE("saved while the tray's model was missing, opened with it");
            NextRun(true);
            ASSERT_GE(Load(savedWithoutModel), 0) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
            EXPECT_EQ(Carried(Dump(*doc)), shown);
            EXPECT_TRUE(Picture() == shownPicture) << "the opened project looks otherwise";
            EXPECT_EQ(Report(), report);
            EXPECT_EQ(Undated(Save()), Undated(saved));
        }

        // And in a run with them cached; the edits go on in this one.
        NextRun(true);
        ASSERT_GE(Load(saved), 0) << ProjectFileErrorText(doc->Services().LastProjectLoad().Error);
        EXPECT_EQ(CatalogueFetchesPending(), 0) << "everything was cached";
        for (TElement* item : doc->Edits().Model().Elements()->Items())
            EXPECT_NE(dynamic_cast<TElementEx*>(item)->Object3D, nullptr) << "a model is missing";
        EXPECT_EQ(Undated(Save()), Undated(saved));
        EXPECT_EQ(Report(), report);
        EXPECT_EQ(Carried(Dump(*doc)), shown);
        EXPECT_TRUE(Picture() == shownPicture) << "the opened project looks otherwise";
    }
    EXPECT_GT(server.Refused(), 0) << "the held runs asked the server";
}

}  // namespace
