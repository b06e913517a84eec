// Report data: the tiles laid in the room (pieces and square metres, into the
// program-wide tile report), the textured surfaces with their areas, and the
// free floor area.
//
// Areas: mesh coordinates are millimetres, so face areas are divided by
// 1 000 000; a tile's area is its width x height x 0.000001 square metres.
//
// An inserted decorative tile takes the place of one tile of its zone: the
// zone is counted without the cells its inserts took, so every tile on the
// wall is bought once. A zone is every layer of the wall's mesh that carries
// its key, as the zone's texture is.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/TileReport.h"
#include "geometry/HitChecker.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "view3d/ObjectNames.h"
#include "walls/VirtualGrid.h"
#include "walls/Walls.h"

namespace {

constexpr double kMillimetresPerSquareMetre = 1000000.0;

double TileArea(const TTile* tile)
{
    return tile ? static_cast<double>(tile->width) * static_cast<double>(tile->height) * 0.000001 : 0.0;
}

// Pieces that cover the area, cut pieces counted whole; 0 for a tile without size.
double PiecesForArea(double area, const TTile* tile) { return ::PiecesForArea(area, TileArea(tile)); }

// The area of floor layer i without the floor zones lying inside it.
double FloorLayerArea(TObject3D* floor, const TWalls* walls, int i)
{
    double area = floor->Layer(i)->GetSurfaceArea(kMillimetresPerSquareMetre);
    if (walls)
        for (std::int32_t k : walls->GetInnerPolygons(i))
            if (k >= 0 && k < floor->LayerCount())
                area -= floor->Layer(k)->GetSurfaceArea(kMillimetresPerSquareMetre);
    return area;
}

// The area of every layer of the mesh that carries the zone's name (the
// reveals of all the wall's openings share a layer per zone), a tile laid on
// the zone covering all of them. Null layer when the mesh has none.
double ZoneArea(const TObject3D* mesh, const char* key, TObject3DLayer** first)
{
    double area = 0.0;
    *first = nullptr;
    for (TObject3DLayer* layer : mesh->Layers) {
        if (!layer || !tessavo::platform::EqualsAsciiNoCase(layer->GetName(), key))
            continue;
        if (!*first)
            *first = layer;
        area += layer->GetSurfaceArea(kMillimetresPerSquareMetre);
    }
    return area;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    const std::string x = std::filesystem::path(a).filename().string();
    const std::string y = std::filesystem::path(b).filename().string();
    return tessavo::platform::EqualsAsciiNoCase(x, y);
}

}  // namespace

void TObjectsManager::MakeTilesReport()
{
    TTileReportItemManager* report = TTileReportItemManager::Instance();
    report->Clear();
    TTileObject3DLayerManager* bindings = project.LayerTiles();

    if (scene.Floor()) {
        for (int i = 0; i < scene.Floor()->LayerCount(); ++i) {
            TObject3DLayer* layer = scene.Floor()->Layer(i);
            const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(layer, layer->GetName());
            if (!bound || !bound->Tile)
                continue;
            const double area = FloorLayerArea(scene.Floor(), project.Walls(), i);
            if (area > 0.001)
                report->Add(bound->Tile, area, PiecesForArea(area, bound->Tile));
        }
    }

    TTileLayer3DList* inserts = project.TileInserts();
    for (TWallSegment* wall : project.Walls() ? project.Walls()->Segments : std::vector<TWallSegment*>{}) {
        if (!wall || !wall->Object3D || !bindings->GetLayerTileAndTexture(wall, std::string()))
            continue;
        TObject3D* mesh = wall->Object3D;

        // Inserted tiles, one piece each; remember how many cells of each zone they took.
        std::map<std::string, int> cellsTaken;
        for (const char* key : kWallBandLayerNames) {
            const TVirtualGridCreator* grid = wall->GetTileGridCreator(key);
            if (!grid)
                continue;
            for (TTileObject3DLayer* insert = inserts->NextLayerOfGrid(nullptr, grid); insert;
                 insert = inserts->NextLayerOfGrid(insert, grid)) {
                if (!insert->Tile)
                    continue;
                report->Add(insert->Tile, TileArea(insert->Tile), 1.0);
                ++cellsTaken[key];
            }
        }

        for (const char* key : kWallZoneKeys) {
            TObject3DLayer* layer = nullptr;
            const double zoneArea = ZoneArea(mesh, key, &layer);
            const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(wall, key);
            if (!layer || !bound || !bound->Tile)
                continue;
            TTile* tile = bound->Tile;
            const auto taken = cellsTaken.find(key);
            const int replaced = taken == cellsTaken.end() ? 0 : taken->second;
            const double area = std::max(0.0, zoneArea - replaced * TileArea(tile));
            double pieces = PiecesForArea(area, tile);
            if (tile->countingMethod == 1) {
                if (const TVirtualGridCreator* grid = wall->GetTileGridCreator(key))
                    pieces = static_cast<double>(std::max<std::int64_t>(
                        0, static_cast<std::int64_t>(grid->GetRowCount()) * grid->GetColumnCount() - replaced));
            }
            report->Add(tile, area, pieces);
        }
    }

    // The tiles on the layers of the placed elements (a tray's layer named
    // after the floor zone takes the zone's tiles), as the elements' looks
    // keep them; the area is the model's, the same for every copy.
    for (TElement* item : project.Elements()->Items()) {
        auto* e = dynamic_cast<TElementEx*>(item);
        if (!e || !e->Looks)
            continue;
        const TObject3D* shape = e->Object3D ? e->Object3D : e->GetModel();
        std::vector<std::string> counted;
        for (const TElementLayerLook& look : *e->Looks) {
            if (look.Texture.empty() || std::find(counted.begin(), counted.end(), look.Layer) != counted.end())
                continue;
            const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(e, look.Layer);
            if (!bound || bound->Name != look.Layer || !bound->Tile || bound->Tile->name != look.Texture)
                continue;
            counted.push_back(look.Layer);
            double area = 0.0;
            for (int i = 0; shape && i < shape->LayerCount(); ++i)
                if (shape->Layer(i)->GetName() == look.Layer)
                    area += shape->Layer(i)->GetSurfaceArea(kMillimetresPerSquareMetre);
            report->Add(bound->Tile, area, PiecesForArea(area, bound->Tile));
        }
    }

    report->MergeByKey();
}

std::vector<TTexturesReport> TObjectsManager::MakeTexturesReport()
{
    std::vector<TTexturesReport> rows;
    auto row = [this](TObject3DLayer* layer, const std::string& objectName, int kind, double area) {
        TTexturesReport r;
        r.layer = layer;
        r.textureId = layer->GetParameters().TextureId;
        const std::string file = layer->GetTextureFileName();
        r.textureName = GetSurfaceTextureName(objectName, file, r.textureId);
        if (const TDaneTeksturyObiektu* found = FindSurfaceTextureByFileName(objectName, file))
            r.syncCode = found->Texture ? found->Texture->SyncCode : std::string();
        r.kind = kind;
        r.area = area;
        return r;
    };

    if (scene.Floor()) {
        for (int i = 0; i < scene.Floor()->LayerCount(); ++i) {
            TObject3DLayer* layer = scene.Floor()->Layer(i);
            if (layer->GetTextureFileName().empty())
                continue;
            const double area = FloorLayerArea(scene.Floor(), project.Walls(), i);
            if (area > 0.01)
                rows.push_back(row(layer, scene.Floor()->Name, 0, area));
        }
    }
    for (TWallSegment* wall : project.Walls() ? project.Walls()->Segments : std::vector<TWallSegment*>{}) {
        if (!wall || !wall->Object3D)
            continue;
        TObject3D* mesh = wall->Object3D;
        for (const char* key : kWallZoneKeys) {
            TObject3DLayer* layer = nullptr;
            const double area = ZoneArea(mesh, key, &layer);
            if (!layer || layer->GetTextureFileName().empty())
                continue;
            if (area > 0.01)
                rows.push_back(row(layer, mesh->Name, 1, area));
        }
    }

    std::vector<TTexturesReport> merged;
    for (const TTexturesReport& r : rows) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const TTexturesReport& m) {
            return m.textureId == r.textureId && m.kind == r.kind;
        });
        if (same != merged.end())
            same->area += r.area;
        else
            merged.push_back(r);
    }
    return merged;
}

std::string TObjectsManager::GetSurfaceTextureName(const std::string& objectName, const std::string& textureFileName,
                                                   int /*textureId*/)
{
    const TDaneTeksturyObiektu* found = FindSurfaceTextureByFileName(objectName, textureFileName);
    return found && found->Texture ? found->Texture->Name : std::string();
}

TDaneTeksturyObiektu* TObjectsManager::FindSurfaceTextureByFileName(const std::string& objectName,
                                                                    const std::string& textureFileName)
{
    const TTeksturyObiektu* collection = nullptr;
    if (tessavo::platform::EqualsAsciiNoCase(objectName, view3d::kWallName))
        collection = project.Walls() ? project.Walls()->WallTextures.get() : nullptr;
    else if (tessavo::platform::EqualsAsciiNoCase(objectName, view3d::kFloorName))
        collection = project.ObjectTextures();
    if (!collection)
        return nullptr;
    for (const auto& entry : collection->Entries())
        if (entry && entry->Texture && SameFileName(entry->Texture->TextureFilePath, textureFileName))
            return entry.get();
    return nullptr;
}

double TObjectsManager::GetFreeFloorArea(bool subtract)
{
    double area = FloorArea();
    if (subtract && project.Elements()) {
        for (TElement* e : project.Elements()->Items()) {
            auto* placed = dynamic_cast<TElementEx*>(e);
            if (!placed)
                continue;
            area -= placed->FootprintAreaBySampling(kFootprintSamplingStep) * 0.000001;
        }
    }
    // Footprints that overlap each other or reach past the walls are taken
    // whole, so their sum can exceed the floor: nothing is left then, not less.
    return std::max(0.0, area);
}
