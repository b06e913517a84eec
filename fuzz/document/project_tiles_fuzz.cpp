// The project reader's document half with a tile catalogue loaded and a
// renderer on a headless EGL context: what a file lays on the floor and the
// walls goes through the used-tiles checks (floor polygon, wall index, zone,
// grid cell, tile) and the scene rebuild.
//
// The rebuild lays the used-tiles list and empties it, so the bytes go to a
// document without a renderer first, where the list stays: each record must
// point at an existing wall, zone, floor polygon, cell and catalogue tile,
// and records kept and dropped must add up to what the file holds. Then the
// document with the renderer reads them: the scene is built, no more tiles
// are "not laid again" than were kept, every insert hangs on a grid of an
// existing wall, the insert list having looked at a few entries per insert
// and per wall zone; and the save of what was read reads back with the same
// elements and walls, and nothing of its tiles dropped.
//
// The seed files are this room's own saves: run the target with
// TESSAVO_FUZZ_WRITE_SEEDS=<folder> to write them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QImage>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "document/UsedTiles.h"
#include "fuzz/support/fuzz_files.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "view3d/MyOpenGL.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "walls/Walls.h"

namespace {

constexpr std::int32_t kDatabase = 77;
const char* const kTileNames[] = {"White", "Blue", "Decor"};

// A catalogue element without a model file.
class PlainElement : public TElement {
public:
    bool LoadModel() override { return false; }
};

void WriteTileCatalogue(const std::filesystem::path& cache)
{
    const std::filesystem::path temp = cache / "tessavo";
    std::filesystem::create_directories(temp / "tiles");
    std::ofstream(temp / "config.php") << "[TILESDB]\r\nNAME=Tiles\r\nHOST=127.0.0.1:1\r\n"
                                          "FILENAME=tiles.db\r\nLOCALDIR=tiles\r\nOFFLINE=1\r\n";
    tessavo::testing::FlatTextWriter w;
    w.SetDate("2024-05-01");
    w.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
    w.AddRow({"Ceramika", "2024-05-01 10:20"});
    w.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
    w.AddRow({"1", "0", "Maker", "Maker"});
    w.AddRow({"10", "1", "Basic", "Maker"});
    w.AddTable("tiles", {"COLLECTION", "PICTURE", "NAME", "ID", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
    w.AddRow({"10", "p/White.jpg", "White", "101", "200", "200", "10", "2", "0"});
    w.AddRow({"10", "p/Blue.jpg", "Blue", "102", "300", "600", "10", "2", "0"});
    w.AddRow({"10", "p/Decor.jpg", "Decor", "103", "100", "100", "10", "2", "0"});
    w.WriteFile(temp / "tiles" / "tiles.db", true);
}

struct World {
    std::unique_ptr<tessavo::test::HeadlessGL> gl;
    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<TObjectsManager> doc;
    std::unique_ptr<TObjectsManager> plain;  // no renderer: no rebuild
};

std::unique_ptr<TElemBase> NewElementBase()
{
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    for (int id : {1, 2}) {
        auto* e = new PlainElement;
        e->GetBaseData()->Id = id;
        e->GetBaseData()->Name = id == 1 ? "A" : "Door";
        e->GetBaseData()->SyncCode = id == 1 ? "a" : "d";
        e->GetBaseData()->OrderKind = id == 1 ? 0 : 3;
        db->Elements->Add(e);
    }
    return db;
}

World& TheWorld()
{
    static World* world = [] {
        const std::filesystem::path cache = tessavo::fuzz::FreshFolder("cache");
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        WriteTileCatalogue(cache);
        TTilesDBLoader* loader = TTilesDBLoader::Instance();
        loader->SetConfigurationSource("127.0.0.1:1", "/config/", "config.php");
        loader->SetFatalHandler([](const std::string&) { std::abort(); });
        if (!loader->LoadTilesDatabase())
            std::abort();
        for (const char* name : kTileNames) {
            TTile* tile = loader->FindTile(name, "", "");
            if (!tile)
                std::abort();
            // A plain picture, so that no picture file is read.
            tile->textureBitmap = std::make_unique<QImage>(tile->width / 10, tile->height / 10, QImage::Format_RGB32);
            tile->textureBitmap->fill(0xFF808080u);
            tile->aspectRatio = static_cast<float>(tile->width) / static_cast<float>(tile->height);
        }
        auto* w = new World;
        w->gl = std::make_unique<tessavo::test::HeadlessGL>(32, 32);
        w->surface = std::make_unique<tessavo::test::EglSurface>(*w->gl);
        w->doc = std::make_unique<TObjectsManager>();
        auto view = std::make_unique<TMyOpenGL>(*w->surface, 32, 32);
        if (!view->ContextReady())
            std::abort();
        w->doc->SetRenderer(std::move(view));
        w->doc->SceneFollower().CreateViewRecord();
        w->doc->Services().SetElementDatabase(NewElementBase());
        w->plain = std::make_unique<TObjectsManager>();
        w->plain->SceneFollower().CreateViewRecord();
        w->plain->Services().SetElementDatabase(NewElementBase());
        return w;
    }();
    return *world;
}

TTile* Tile(const char* name) { return TTilesDBLoader::Instance()->FindTile(name, "", ""); }

// The seed rooms: a square room (and an L-shaped one) with tiles laid on
// wall zones and the floor and decorative tiles put into grid cells, saved.
void WriteSeeds(const std::filesystem::path& folder)
{
    TObjectsManager& doc = *TheWorld().doc;
    std::filesystem::create_directories(folder);
    for (int room = 0; room < 2; ++room) {
        doc.Edits().ClearProject();
        auto w = std::make_unique<TWalls>();
        const std::vector<Point3> square = {{0, 0, 0, 1}, {3000, 0, 0, 1}, {3000, 2500, 0, 1}, {0, 2500, 0, 1}};
        const std::vector<Point3> ell = {{0, 0, 0, 1},       {4000, 0, 0, 1},    {4000, 1500, 0, 1},
                                         {2000, 1500, 0, 1}, {2000, 3000, 0, 1}, {0, 3000, 0, 1}};
        const auto& c = room == 0 ? square : ell;
        for (std::size_t i = 0; i < c.size(); ++i)
            w->AddSegment(c[i], c[(i + 1) % c.size()], 0, 150.0, 2600.0, 0);
        doc.Edits().GetWalls(w.release());
        TElementEx* e = doc.Edits().AddElement(doc.Edits().Model().ElementBase()->FindElementById(1, false), false, false);
        e->X = e->Y = 200.0f;
        doc.SceneFollower().RebuildScene();
        const float none[3] = {0, 0, 0};
        for (int wall = 0; wall < 2; ++wall) {
            TObject3D* mesh = doc.Edits().Model().Walls()->Segments[static_cast<std::size_t>(wall)]->Object3D;
            doc.ApplyTileToObjectLayer(mesh, Tile(wall == 0 ? "White" : "Blue"), 0.0f,
                                       mesh->FindLayerByName("SCIANA_PLYTKI"), false, nullptr, none);
        }
        if (doc.SceneFollower().Scene().Floor())
            doc.ApplyTileToObjectLayer(doc.SceneFollower().Scene().Floor(), Tile("White"), 45.0f, 0, false, nullptr, nullptr);
        // A decorative tile in a cell of wall 0, as a drop into the grid puts it.
        doc.Edits().InsertTileIntoCell(TSurfaceRef::OnWall(doc.Edits().Model().Walls()->Segments[0], "SCIANA_PLYTKI"), 1, 2,
                               Tile("Decor"));
        doc.SceneFollower().RebuildScene();
        TMemoryStream out;
        if (!doc.SaveProject(&out))
            std::abort();
        std::ofstream(folder / (room == 0 ? "square_room.tvo" : "l_room.tvo"), std::ios::binary) << out.ToString();
    }
}

bool KnownWallZone(const std::string& key)
{
    for (const char* k : kWallZoneKeys)
        if (key == k)
            return true;
    return false;
}

// Every record of the used-tiles list points at something that exists.
void CheckUsedTiles(const TObjectsManager& doc)
{
    if (!doc.Edits().Model().UsedTiles())
        return;
    const int walls = doc.Edits().Model().Walls()->SegmentCount();
    for (int i = 0; i < doc.Edits().Model().UsedTiles()->Count(); ++i) {
        const TLoadedTileTextureListItem* t = doc.Edits().Model().UsedTiles()->GetAt(i);
        if (t->kind == 1) {
            if (doc.Edits().Model().Walls()->GetFloorPolygonCount() == 0)
                __builtin_trap();
        } else if (t->kind == 2 || t->kind == 3) {
            if (t->wallIndex < 0 || t->wallIndex >= walls || !KnownWallZone(t->layerName))
                __builtin_trap();
            if (t->kind == 3 && (t->cellRow < 0 || t->cellColumn < 0))
                __builtin_trap();
        } else {
            __builtin_trap();
        }
        if (!Tile(t->tileName.c_str()))
            __builtin_trap();
    }
}

int CountKind(const TObjectsManager& doc, int kind)
{
    int n = 0;
    for (int i = 0; doc.Edits().Model().UsedTiles() && i < doc.Edits().Model().UsedTiles()->Count(); ++i)
        n += doc.Edits().Model().UsedTiles()->GetAt(i)->kind == kind;
    return n;
}

// Every insert hangs on the grid of a zone of one of the document's walls.
void CheckInserts(const TObjectsManager& doc)
{
    const TTileLayer3DList* inserts = doc.Edits().Model().TileInserts();
    for (int i = 0; inserts && i < inserts->Count(); ++i) {
        const TTileLayer3DListIdData* id = inserts->IdData(i);
        if (!id || id->Row < 0 || id->Column < 0)
            __builtin_trap();
        bool found = false;
        for (const TWallSegment* w : doc.Edits().Model().Walls()->Segments)
            found = found || (KnownWallZone(id->ZoneName) && w->GetTileGridCreator(id->ZoneName) == id->GridCreator);
        if (!found)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("TESSAVO_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = TheWorld();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // What the file holds, as the reader with a tile catalogue reads it.
    TProjectFileBody body;
    bool bodyRead = false;
    {
        TMemoryStream in(bytes);
        TProjectFileHeader header;
        try {
            bodyRead = ReadProjectHeader(in, header) == ProjectFileError::None &&
                       ReadProjectBody(in, header.Version, nullptr, true, body) == ProjectFileError::None;
        } catch (const EStreamError&) {
            bodyRead = false;
        }
    }

    // Both documents read each input from an empty room.
    world.doc->Edits().ClearProject();
    TMemoryStream plainIn(bytes);
    const int plainResult = world.plain->Services().LoadProject(&plainIn);
    if (plainResult >= 0) {
        const TObjectsManager& p = *world.plain;
        const TProjectLoadReport& r = p.Services().LastProjectLoad();
        CheckUsedTiles(p);
        if (bodyRead && (CountKind(p, 1) + r.FloorTilesDropped != static_cast<int>(body.FloorTiles.size()) ||
                         CountKind(p, 2) + r.WallTilesDropped != static_cast<int>(body.WallTiles.size()) ||
                         CountKind(p, 3) + r.InsertedTilesDropped != static_cast<int>(body.InsertedTiles.size())))
            __builtin_trap();
    }
    world.plain->Edits().ClearProject();

    TObjectsManager& doc = *world.doc;
    TMemoryStream in(bytes);
    const std::uint64_t listWork = TTileLayer3DList::WorkDone();
    const int result = doc.Services().LoadProject(&in);
    if (result != plainResult)
        __builtin_trap();
    if (result < 0)
        return 0;
    // The inserts are listed, found and hung on their walls at a cost per
    // insert and per wall's zone, not per insert times inserts.
    if (bodyRead && TTileLayer3DList::WorkDone() - listWork >
                        64 * (body.InsertedTiles.size() + 6 * static_cast<std::size_t>(doc.Edits().Model().Walls()->SegmentCount()) + 1))
        __builtin_trap();
    const TProjectLoadReport first = doc.Services().LastProjectLoad();
    if (!doc.SceneFollower().Scene().Built() || doc.Edits().Model().Elements()->Count() != result)
        __builtin_trap();
    const int kept = !bodyRead ? 1 << 30 : static_cast<int>(body.FloorTiles.size() + body.WallTiles.size() + body.InsertedTiles.size()) -
                     first.FloorTilesDropped - first.WallTilesDropped - first.InsertedTilesDropped;
    if (first.FloorTilesNotLaid + first.WallTilesNotLaid + first.InsertedTilesNotLaid > kept)
        __builtin_trap();
    CheckInserts(doc);

    // The save of what was read reads back whole.
    const int walls = doc.Edits().Model().Walls()->SegmentCount();
    TMemoryStream saved;
    if (!doc.SaveProject(&saved))
        __builtin_trap();
    saved.SetPosition(0);
    if (doc.Services().LoadProject(&saved) != result || doc.Edits().Model().Walls()->SegmentCount() != walls)
        __builtin_trap();
    const TProjectLoadReport& again = doc.Services().LastProjectLoad();
    if (again.FloorTilesDropped + again.WallTilesDropped + again.InsertedTilesDropped != 0)
        __builtin_trap();
    CheckInserts(doc);
    return 0;
}
