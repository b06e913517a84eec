// Tile layers on walls and floor, tiles inserted into single grid cells.
//
// An inserted tile lives in the program-wide insert list under the address of
// its zone's grid creator and hangs, as a shared layer, on the wall's current
// mesh. Every scene rebuild makes new wall meshes, so the inserts are hung on
// again (and, with relay, fitted to the zone's grid as it is now) at its end.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/UsedTiles.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/NoCase.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "walls/Walls.h"

namespace {

constexpr std::string_view kTileInsertPrefix = "TILE_INSERT";

int IndexOfLayer(const TObject3D* mesh, const TObject3DLayer* layer)
{
    const auto it = std::find(mesh->Layers.begin(), mesh->Layers.end(), layer);
    return it == mesh->Layers.end() ? -1 : static_cast<int>(it - mesh->Layers.begin());
}

// The tile's texture for a binding's key (rotation, grout width, grout colour).
TTileTexture* TextureForKey(TTile* tile, TTextureManager* textures, const TTileAndTextureParameters* binding)
{
    const TTileTextureParameters* recorded = binding ? binding->TextureParameters : nullptr;
    return tile ? tile->GetTextureAt(textures, recorded ? static_cast<float>(recorded->Angle) : 0.0f, recorded)
                : nullptr;
}

// Takes the layers off the mesh in one pass.
void TakeLayersOff(TObject3D* mesh, const std::vector<TTileObject3DLayer*>& layers)
{
    if (!mesh || layers.empty())
        return;
    const std::unordered_set<const TObject3DLayer*> gone(layers.begin(), layers.end());
    std::erase_if(mesh->Layers, [&gone](const TObject3DLayer* layer) { return gone.count(layer) > 0; });
}

// Takes every insert of a grid off the mesh and destroys it; with `keep`,
// only takes them off (set aside). True when there was one.
bool RemoveInsertsOfGrid(TTileLayer3DList* list, TObject3D* mesh, const void* grid, bool keep = false)
{
    if (!grid)
        return false;
    std::vector<TTileObject3DLayer*> layers;
    for (TTileObject3DLayer* layer = list->NextLayerOfGrid(nullptr, grid); layer;
         layer = list->NextLayerOfGrid(layer, grid))
        layers.push_back(layer);
    TakeLayersOff(mesh, layers);
    if (!keep)
        list->RemoveInsertsOfGrid(grid);
    return !layers.empty();
}

bool IsWallMesh(const TObject3D* mesh)
{
    return mesh && tessavo::platform::EqualsAsciiNoCase(mesh->Name, view3d::kWallName);
}

// The angle of the band a zone belongs to on its wall (0 for other zones).
float BandAngleOf(const TWallSegment* wall, const std::string& zone)
{
    const int band = TWallSegment::GetBandOfLayerName(zone);
    return wall && band >= 0 ? wall->BandTileAngles[band] : 0.0f;
}

// A single tile's size and angle on a band: turned across on a band laid at 90.
struct InsertShape {
    int width, height;
    float angle;
};
InsertShape ShapeOnBand(const TTile& tile, float bandAngle)
{
    if (bandAngle == 90.0f)
        return {tile.height, tile.width, 90.0f};
    return {tile.width, tile.height, 0.0f};
}

// The tile's texture turned to whole degrees of `angle`, with the grout
// recorded (2 mm of white without a record).
TTileTexture* TextureAtAngle(TTile* tile, TTextureManager* textures, float angle,
                             const TTileTextureParameters* recorded)
{
    return tile ? tile->GetTextureAt(textures, angle, recorded) : nullptr;
}

}  // namespace

TTileTexture* TObjectsManager::GetLayerTileTexture(TObject3D* mesh, TObject3DLayer* layer,
                                                   TTileAndTextureParameters** record, bool wantTexture, TTile* tile)
{
    if (record)
        *record = nullptr;
    if (!layer)
        return nullptr;
    const void* owner = nullptr;
    if (mesh && tessavo::platform::EqualsAsciiNoCase(mesh->Name, view3d::kWallName))
        owner = FindWallByObject3D(mesh);
    else
        owner = FindElementByObject3D(mesh);
    if (!owner)
        owner = layer;  // floor layers are their own owners
    TTileAndTextureParameters* found = project.LayerTiles()->GetLayerTileAndTexture(owner, layer->GetName());
    if (record)
        *record = found;
    if (!found || !wantTexture || !tile)
        return nullptr;
    return TextureForKey(tile, scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr, found);
}

TTileAndTextureParameters* TObjectsManager::GetFloorLayerTile(int index)
{
    if (!scene.Floor() || index < 0 || index >= scene.Floor()->LayerCount())
        return nullptr;
    TObject3DLayer* layer = scene.Floor()->Layer(index);
    return project.LayerTiles()->GetLayerTileAndTexture(layer, layer->GetName());
}

int TObjectsManager::GetFloorTileKind()
{
    if (!scene.Floor())
        return 2;
    int kind = 2;
    for (TObject3DLayer* layer : scene.Floor()->Layers) {
        if (project.LayerTiles()->GetLayerTileAndTexture(layer, layer->GetName())) {
            kind = 1;
            continue;
        }
        // A texture whose file name ends in "M" is taken as a tiled floor too.
        const std::string file = layer->GetTextureFileName();
        const std::size_t slash = file.find_last_of("/\\");
        std::string stem = slash == std::string::npos ? file : file.substr(slash + 1);
        if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos)
            stem.erase(dot);
        const char last = stem.empty() ? '\0' : stem.back();
        kind = last == 'M' || last == 'm' ? 1 : 0;
    }
    return kind;
}

bool TObjectsManager::SetTileGridSize(TTile* tile)
{
    if (!tile)
        return false;
    TVirtualGridCreator& grid = project.TileGrid();
    grid.SetTileWidth(static_cast<float>(tile->width));
    return grid.SetTileHeight(static_cast<float>(tile->height));
}

bool TObjectsManager::RelayInsertedWallTiles(bool relay, TWallSegment* wall)
{
    if (!project.Walls())
        return false;
    bool attached = false;
    for (TWallSegment* w : project.Walls()->Segments) {
        if (!w || (wall && w != wall) || !w->Object3D)
            continue;
        TWallInsertsRelay r;
        RelayWallInserts(w, relay, r, std::chrono::steady_clock::time_point::max());
        attached = attached || r.attached;
    }
    return attached;
}

bool TObjectsManager::RelayWallInserts(TWallSegment* w, bool relay, TWallInsertsRelay& r,
                                       std::chrono::steady_clock::time_point until)
{
    TTileLayer3DList* list = project.TileInserts();
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TObject3D* mesh = w->Object3D;
    if (!mesh)
        return true;
    // The openings of an element that follows the mouse are a state its way
    // passes through: what they cover is only set aside (SettleInsertsSetAside).
    const bool provisional = InsertsProvisional();
    if (r.stage == 0) {
        for (int z = 0; z < 6; ++z) {
            const std::string key = kWallBandLayerNames[z];
            if (mesh->FindLayerByName(key) >= 0)
                r.grids[z] = w->GetTileGridCreator(key);
            if (!r.grids[z]) {
                // The zone is gone (or laid at an angle without a grid): so
                // are its inserts, listed by the grid they were put in, which
                // a band at such an angle no longer hands out.
                const void* grid = static_cast<std::size_t>(z) < w->GridCreators.size()
                                       ? w->GridCreators[static_cast<std::size_t>(z)].get()
                                       : nullptr;
                if (RemoveInsertsOfGrid(list, mesh, grid, provisional) && provisional)
                    insertsSetAside = true;
                continue;
            }
            if (relay) {
                // Fit the grid to the wall as it is now (bands, length) and to
                // the zone's tile, so that the inserts land in its cells.
                const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(w, key);
                if (bound && bound->Tile)
                    w->SetGridTile(bound->Tile, key);
                else
                    w->PlaceTileGrid(key);
            }
        }
        r.stage = 1;
    }
    if (r.stage == 1) {
        // The inserts that stay, with their zones; those whose cells are
        // gone are taken off the mesh in one pass, then the others hung on
        // (a mesh of many inserts is searched once, not once for each).
        bool begun = false;
        for (; r.zone < 6; ++r.zone, r.last = nullptr) {
            TVirtualGridCreator* grid = r.grids[r.zone];
            if (!grid)
                continue;
            const TVirtualGridInsertAdapter cells(grid);
            for (TTileObject3DLayer* insert = list->NextLayerOfGrid(r.last, grid); insert;
                 insert = list->NextLayerOfGrid(insert, grid)) {
                if (begun && std::chrono::steady_clock::now() >= until)
                    return false;
                begun = true;
                const TTileLayer3DListIdData* id = list->FindIdDataOfLayer(insert);
                bool keep = true;
                if (relay) {
                    keep = false;
                    if (id) {
                        std::unique_ptr<TTileInsertCell> cell = cells.CellCornersIn3D(id->Row, id->Column);
                        if (cell && list->BuildInsertFaces(insert, cell.get(), id)) {
                            insert->MirrorX(0.0f, 0.0f);  // as the wall meshes are
                            keep = true;
                        }
                    }
                }
                if (keep)
                    r.kept.emplace_back(insert, r.zone);
                else
                    r.gone.push_back(insert);
                r.last = insert;
            }
        }
        r.stage = 2;
        TakeLayersOff(mesh, r.gone);
        if (provisional && !r.gone.empty())
            insertsSetAside = true;
        else
            for (TTileObject3DLayer* insert : r.gone)
                list->RemoveLayer(insert);
        r.gone.clear();
        r.onMesh.Clear();
        r.hung = 0;
    }
    // Hung on, a slice at a time: a zone of a hundred thousand inserts is
    // textured over as many turns as it takes.
    std::map<std::string, const TTileAndTextureParameters*> zoneBindings;
    // Many inserts show one tile: its texture is asked of it once.
    std::map<std::pair<TTile*, const TTileAndTextureParameters*>, TTileTexture*> tileTextures;
    bool begun = false;
    for (; r.hung < r.kept.size(); ++r.hung) {
        if (begun && std::chrono::steady_clock::now() >= until)
            return false;
        begun = true;
        const auto& [insert, z] = r.kept[r.hung];
        int at = r.onMesh.Find(mesh, insert);
        if (at < 0)
            at = r.onMesh.Append(mesh, insert);
        r.attached = true;
        const TTileLayer3DListIdData* id = list->FindIdDataOfLayer(insert);
        const TTileAndTextureParameters* bound = nullptr;
        if (id) {
            const auto [binding, added] = zoneBindings.try_emplace(id->ZoneName, nullptr);
            if (added)
                binding->second = bindings->GetLayerTileAndTexture(w, id->ZoneName);
            bound = binding->second;
        }
        TTileTexture* texture = nullptr;
        if (bound) {
            const auto [known, added] = tileTextures.try_emplace({insert->Tile, bound}, nullptr);
            if (added)
                known->second = TextureForKey(insert->Tile, textures, bound);
            texture = known->second;
        }
        if (texture)
            mesh->SetLayerTexture(textures, at, texture->GLTextureId, TruncToInt32(texture->Width),
                                  TruncToInt32(texture->Height), false, w->BandTileAngles[z % 3]);
    }
    r.onMesh.Clear();
    if (scene.Renderer())
        scene.Renderer()->InvalidateObject(mesh);
    r.stage = 3;
    return true;
}

bool TObjectsManager::InsertsProvisional() const
{
    return draggedElement || elementMovedByHand;
}

void TObjectsManager::SetElementMovedByHand(bool moving)
{
    elementMovedByHand = moving;
    if (!moving)
        SettleInsertsSetAside();
}

void TObjectsManager::SettleInsertsSetAside()
{
    if (!insertsSetAside || InsertsProvisional())
        return;
    insertsSetAside = false;
    if (!scene.Renderer())
        return;
    // The walls made again with the openings where the elements stand now:
    // an insert set aside comes back, unless an opening covers it now.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    const int before = project.TileInserts()->Count();
    RebuildScene();
    RequestRepaint();
    if (project.TileInserts()->Count() != before)
        edit.Changed();
}

void TObjectsManager::ReinsertWallTiles(TWallSegment* wall)
{
    if (!project.Walls() || project.Walls()->Segments.empty())
        return;
    for (TWallSegment* w : project.Walls()->Segments) {
        if (!w || (wall && w != wall))
            continue;
        for (const char* key : kWallBandLayerNames)
            ReinsertZoneTiles(w, w->GetTileGridCreator(key), key, w->Object3D);
    }
}

void TObjectsManager::ReinsertZoneTiles(TWallSegment* wall, TVirtualGridCreator* grid, const std::string& zoneKey,
                                        TObject3D* mesh)
{
    if (!mesh)
        return;
    TMeshLayerPlaces onMesh;
    TLoadedTileTextureListItem* item = nullptr;
    HangListedInserts(wall, grid, zoneKey, mesh, &item, onMesh, false, std::chrono::steady_clock::time_point::max());
}

bool TObjectsManager::HangListedInserts(TWallSegment* wall, TVirtualGridCreator* grid, const std::string& zoneKey,
                                        TObject3D* mesh, TLoadedTileTextureListItem** after,
                                        TMeshLayerPlaces& onMesh, bool relayFollows,
                                        std::chrono::steady_clock::time_point until)
{
    if (!wall || !grid || !mesh || zoneKey.empty() || !project.Walls())
        return true;
    const int zoneIndex = mesh->FindLayerByName(zoneKey);
    if (zoneIndex < 0)
        return true;
    TObject3DLayer* zone = mesh->Layer(zoneIndex);
    const int position = project.Walls()->IndexOfSegment(wall);
    TTileLayer3DList* list = project.TileInserts();
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const TVirtualGridInsertAdapter cells(grid);
    // The zone's binding is the same for every insert; the mesh's layers are
    // found through a map kept up as inserts are hung on it, so that a zone
    // of many inserts is not searched once for each.
    TTileAndTextureParameters* record = nullptr;
    GetLayerTileTexture(mesh, zone, &record, false, nullptr);
    const int band = wall->GetBandOfLayerIndex(zoneIndex);
    const float angle = band >= 0 ? wall->BandTileAngles[band] : 0.0f;
    const std::shared_ptr<const TTileInsertWall> insertWall = MakeInsertWall(wall);
    const TTileLayer3DList::AddingMany adding(*list);
    bool begun = false;
    TTile* tile = nullptr;
    for (TLoadedTileTextureListItem* item = FindNextListedInsert(*after, position, zoneKey, &tile); item;
         item = FindNextListedInsert(item, position, zoneKey, &tile)) {
        if (begun && std::chrono::steady_clock::now() >= until)
            return false;
        begun = true;
        *after = item;
        if (!tile)
            continue;  // the catalogue no longer has it
        std::unique_ptr<TTileInsertCell> cell = cells.CellCornersIn3D(item->cellRow, item->cellColumn);
        if (!cell)
            continue;  // the cell is outside the zone's grid now
        std::int32_t width = tile->width, height = tile->height;
        if (angle == 90.0f)
            std::swap(width, height);
        const int before = list->Count();
        TTileObject3DLayer* insert = list->AddTileInsert(&cells, item->cellRow, item->cellColumn, width, height,
                                                         true, insertWall, zone->GetName());
        if (!insert)
            continue;
        insert->Tile = tile;
        int at = onMesh.Find(mesh, insert);
        if (relayFollows) {
            // Its faces, turned as the mesh is, and its texture come with
            // the fitting that follows for every insert of the wall.
            if (at < 0)
                onMesh.Append(mesh, insert);
            continue;
        }
        if (list->Count() == before && at < 0) {
            // An insert already listed for that cell: its faces were turned
            // for an earlier mesh; make them again from the cell.
            list->BuildInsertFaces(insert, cell.get(), list->FindIdDataOfLayer(insert));
        }
        if (at < 0) {
            at = onMesh.Append(mesh, insert);
            insert->MirrorX(0.0f, 0.0f);
        }
        if (TTileTexture* texture = record ? TextureForKey(tile, textures, record) : nullptr)
            mesh->SetLayerTexture(textures, at, texture->GLTextureId, TruncToInt32(texture->Width),
                                  TruncToInt32(texture->Height), false, angle);
    }
    return true;
}

void TObjectsManager::DeleteWallTileLayer(const TSurfaceRef& insert)
{
    FinishArrivedWallInserts();
    int layerIndex = -1;
    TObject3D* mesh = insert.IsWall() ? MeshOfSurface(insert, &layerIndex) : nullptr;
    if (!mesh || layerIndex < 0)
        return;
    TObject3DLayer* layer = mesh->Layer(layerIndex);
    TTileLayer3DList* list = project.TileInserts();
    // A zone layer is the mesh's own: taking it off would lose it.
    if (!list->FindIdDataOfLayer(layer))
        return;
    // The wall is made again without it by the follow-up.
    auto edit = project.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild);
    mesh->RemoveLayer(layer, false);
    list->RemoveObject3DLayer(layer);
    edit.Changed();
}

bool TObjectsManager::RemoveTileInserts(TObject3D* object, TObject3DLayer* layer, const std::string& zoneName)
{
    if (!object)
        return false;
    FinishArrivedWallInserts();
    // The mesh shows it at once; part of a larger edit, or one of its own.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    TTileLayer3DList* list = project.TileInserts();
    // The layers that go, found from the last; taken off in one pass, so
    // that a zone of many inserts does not search the mesh once for each.
    std::vector<int> going;
    for (int i = object->LayerCount() - 1; i >= 0; --i) {
        TObject3DLayer* candidate = object->Layer(i);
        if ((layer && candidate != layer) || !view3d::StartsWith(candidate->GetName(), kTileInsertPrefix))
            continue;
        if (!zoneName.empty()) {
            const TTileLayer3DListIdData* idData = list->FindIdDataOfLayer(candidate);
            if (idData && tessavo::platform::CompareCp1250NoCase(idData->ZoneName, zoneName) != 0)
                continue;
        }
        going.push_back(i);
        if (layer)
            break;
    }
    if (going.empty())
        return false;
    TViewState& state = scene.State();
    if (state.SelectedObject() == object) {
        // The selection keeps pointing at the layer it pointed at.
        const int face = state.SelectedFace();
        const auto below = std::count_if(going.begin(), going.end(), [face](int i) { return i < face; });
        if (std::find(going.begin(), going.end(), face) != going.end())
            state.Select(object, -1);
        else if (below > 0)
            state.Select(object, face - static_cast<int>(below));
    }
    std::vector<TObject3DLayer*> layers;
    for (const int i : going)
        layers.push_back(object->Layer(i));
    const std::unordered_set<const TObject3DLayer*> gone(layers.begin(), layers.end());
    std::erase_if(object->Layers, [&gone](const TObject3DLayer* l) { return gone.count(l) > 0; });
    for (TObject3DLayer* l : layers)
        list->RemoveObject3DLayer(l);
    edit.Changed();
    return true;
}

bool TObjectsManager::DeleteTileInsert(const TSurfaceRef& surface)
{
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    return object && face >= 0 && RemoveTileInserts(object, object->Layer(face), std::string());
}

bool TObjectsManager::InsertTileIntoCell(const TSurfaceRef& surface, int row, int column, TTile* tile)
{
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    TObject3DLayer* zone = object && face >= 0 ? object->Layer(face) : nullptr;
    if (!object || !zone || !tile)
        return false;
    const std::string name = zone->GetName();
    TWallSegment* wall = IsWallMesh(object) ? FindWallByObject3D(object) : nullptr;
    TVirtualGridCreator* grid = wall ? wall->GetTileGridCreator(name) : nullptr;
    if (!grid)
        return false;
    const TVirtualGridInsertAdapter cells(grid);
    const std::unique_ptr<TTileInsertCell> cell = cells.CellCornersIn3D(row, column);
    // Single tiles go only onto zones that carry tiles.
    TTileAndTextureParameters* recorded = nullptr;
    TTileTexture* texture = GetLayerTileTexture(object, zone, &recorded, true, tile);
    if (!cell || !texture)
        return false;

    auto edit = project.Edit(TModelChange::SurfaceFinish);
    TTileLayer3DList* list = project.TileInserts();
    const InsertShape shape = ShapeOnBand(*tile, BandAngleOf(wall, name));
    TTileObject3DLayer* insert =
        list->AddTileInsert(&cells, row, column, shape.width, shape.height, true, MakeInsertWall(wall), name);
    if (!insert)
        return false;
    insert->Tile = tile;
    if (IndexOfLayer(object, insert) < 0) {
        object->AddLayer(insert);
        insert->MirrorX(0.0f, 0.0f);
    }
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    object->SetLayerTexture(textures, IndexOfLayer(object, insert), texture->GLTextureId,
                            TruncToInt32(texture->Width), TruncToInt32(texture->Height), false, shape.angle);
    edit.Changed();
    RequestRepaint();
    return true;
}

bool TObjectsManager::InsertTileAtPoint(const TSurfaceRef& surface, int x, int y, TTile* tile)
{
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    TObject3DLayer* zone = object && face >= 0 ? object->Layer(face) : nullptr;
    if (!object || !zone || !tile)
        return false;
    TWallSegment* wall = IsWallMesh(object) ? FindWallByObject3D(object) : nullptr;
    TVirtualGridCreator* grid = wall ? wall->GetTileGridCreator(zone->GetName()) : nullptr;
    if (!grid)
        return false;
    // The zone's own tile is no decorative tile on it.
    const TTileAndTextureParameters* own = project.LayerTiles()->GetLayerTileAndTexture(wall, zone->GetName());
    if (own && own->Tile == tile)
        return false;
    int row = -1, column = -1;
    if (!placement.PickTileGridCell(x, y, object, grid, &row, &column))
        return false;
    return InsertTileIntoCell(surface, row, column, tile);
}

bool TObjectsManager::ReplaceTileInsert(const TSurfaceRef& surface, TTile* tile)
{
    TMyOpenGL* view = scene.Renderer();
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    TObject3DLayer* layer = object && face >= 0 ? object->Layer(face) : nullptr;
    auto* insert = dynamic_cast<TTileObject3DLayer*>(layer);
    if (!insert || !tile || layer->GetName().find(kTileInsertPrefix) == std::string::npos)
        return false;
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    TTileLayer3DList* list = project.TileInserts();
    const TTileLayer3DListIdData* idData = list->FindIdDataOfLayer(insert);
    const std::string zone = idData ? idData->ZoneName : std::string();
    const bool isWall = IsWallMesh(object);
    TWallSegment* wall = isWall ? FindWallByObject3D(object) : nullptr;
    const bool selected = scene.State().SelectedObject() == object && scene.State().SelectedFace() == face;

    // The zone's own tile dropped on a decorative tile takes it out.
    const void* owner = isWall ? static_cast<const void*>(wall) : FindElementByObject3D(object);
    const TTileAndTextureParameters* own = owner ? project.LayerTiles()->GetLayerTileAndTexture(owner, zone) : nullptr;
    if (own && own->Tile == tile) {
        const bool removed = DeleteTileInsert(surface);
        RequestRepaint();
        return removed;
    }

    TTextureManager* textures = view ? view->GetTextureManager() : nullptr;
    TTile* previous = insert->Tile;
    const float bandAngle = BandAngleOf(wall, zone);
    TTileAndTextureParameters* recorded = nullptr;
    const int zoneIndex = object->FindLayerByName(zone);
    GetLayerTileTexture(object, zoneIndex >= 0 && zoneIndex < object->LayerCount() ? object->Layer(zoneIndex) : nullptr,
                        &recorded, false, nullptr);
    const TTileTextureParameters* grout = recorded ? recorded->TextureParameters : nullptr;
    TTileTexture* texture = TextureAtAngle(tile, textures, bandAngle, grout);

    bool changed = false;
    if (idData) {
        // A tile of another size needs a layer of its own in the same cell.
        const TVirtualGridInsertAdapter grid(static_cast<const TVirtualGridCreator*>(idData->GridCreator));
        const InsertShape shape = ShapeOnBand(*tile, bandAngle);
        const std::int32_t row = idData->Row, column = idData->Column;
        const auto insertWall = idData->Wall;
        TTileObject3DLayer* resized =
            list->AddTileInsert(&grid, row, column, shape.width, shape.height, true, insertWall, zone);
        if (resized && resized != insert) {
            object->RemoveLayer(insert, false);
            list->RemoveLayer(insert);
            object->AddLayer(resized);
            resized->MirrorX(0.0f, 0.0f);
            if (selected)
                scene.State().Select(object, IndexOfLayer(object, resized));
            insert = resized;
            changed = true;
        }
    }
    insert->Tile = tile;
    if (tile != previous)
        changed = true;
    if (tile != previous && texture) {
        if (previous) {
            // The grout the decorative tile showed stays with it.
            TTileTexture* old = TextureAtAngle(previous, textures, bandAngle, grout);
            if (const TTileTextureParameters* p = old ? old->GetCurrentParameters() : nullptr) {
                const TTileTextureParameters copy = *p;
                texture->PrepareGLTexture(copy, &copy.GroutWidth, &copy.GroutColour);
            }
        }
        object->SetLayerTexture(textures, IndexOfLayer(object, insert), texture->GLTextureId,
                                TruncToInt32(texture->Width), TruncToInt32(texture->Height), false, 0.0f);
    }
    if (changed)
        edit.Changed();
    if (tile != previous && texture)
        RequestRepaint();
    return changed;
}
