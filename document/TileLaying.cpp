// Laying a catalogue tile on one layer of a mesh, a tile dropped on a wall or
// floor zone, the tile layout window's settings, and the tile properties
// applied to every wall at once.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/UsedTiles.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "platform/codepage/NoCase.h"
#include "model3d/TileInserts.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool IsNamed(const TObject3D* mesh, std::string_view name)
{
    return mesh && tessavo::platform::EqualsAsciiNoCase(mesh->Name, name);
}

}  // namespace

bool TObjectsManager::ApplyTileToObjectLayer(TObject3D* object, TTile* tile, float angle, int layerIndex,
                                             bool skipOwnerLookup, TTileTexture* texture, const float* bandAngles)
{
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    if (!LayTileOnLayer(object, tile, angle, layerIndex, skipOwnerLookup, texture, bandAngles))
        return false;
    if (!scene.Renderer())
        return true;
    // Only what was laid on is made again: a wall's mesh with its grids and
    // inserts. A floor zone or an element's layer was drawn anew as it was
    // laid (LayTileOnLayer), and the elements whose models took the tile's
    // texture (every element's layer of that name, for a floor zone) are
    // made again from them.
    const bool isWall = object && tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kWallName);
    if (TWallSegment* wall = isWall && !skipOwnerLookup ? FindWallByObject3D(object) : nullptr) {
        RebuildWallScene(wall);
    } else if (isWall) {
        RebuildScene();
    } else {
        RebuildMarkedElements();
    }
    RequestRepaint();
    return true;
}

bool TObjectsManager::LayTileOnLayer(TObject3D* object, TTile* tile, float angle, int layerIndex,
                                     bool skipOwnerLookup, TTileTexture* texture, const float* bandAngles)
{
    if (layerIndex < 0)
        layerIndex = scene.Renderer() ? scene.State().SelectedFace() : -1;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TObject3DLayer* layer =
        object && layerIndex >= 0 && layerIndex < object->LayerCount() ? object->Layer(layerIndex) : nullptr;
    const bool isWall = object && tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kWallName);
    const bool isFloor = object && tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kFloorName);
    TWallSegment* wall = isWall && !skipOwnerLookup ? FindWallByObject3D(object) : nullptr;
    TElementEx* element = !isWall && !isFloor && !skipOwnerLookup ? FindElementByObject3D(object) : nullptr;

    const bool made = tile && !texture;
    if (made) {
        // The grout this surface was laid with stays; a new surface gets 2 mm of white.
        TTileAndTextureParameters* settings = nullptr;
        if (layer)
            GetLayerTileTexture(object, layer, &settings, false, nullptr);
        texture = tile->GetTextureAt(textures, angle, settings ? settings->TextureParameters : nullptr);
    }
    if (!object || !texture || layerIndex < 0)
        return false;
    if (!layer)
        return true;  // redrawn all the same, nothing recorded
    // Part of a larger edit, or one of its own.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    if (!tile)
        tile = texture->GetTile();

    if (made) {
        // A tile replacing another takes over the variant (angle and grout)
        // the layer was laid with, as the project keeps it: the old tile's
        // texture may still wait for its picture and show none of it.
        TTileAndTextureParameters* previous = nullptr;
        GetLayerTileTexture(object, layer, &previous, false, nullptr);
        if (previous && previous->Tile && previous->TextureParameters) {
            const TTileTextureParameters copy = *previous->TextureParameters;
            texture->PrepareGLTexture(copy, &copy.GroutWidth, &copy.GroutColour);
        }
    }

    object->SetLayerTexture(textures, layerIndex, texture->GLTextureId, TruncToInt32(texture->Width),
                            TruncToInt32(texture->Height), !(isWall || isFloor), angle);
    edit.Changed();
    const std::string name = layer->GetName();
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    if (isWall) {
        if (wall) {
            bindings->SetLayerTileAndTexture(wall, tile, texture->GetCurrentParameters(), name);
            TDaneTeksturyObiektu* record = bindings->GetOrAddObjectTexture(name, texture);
            PutWallZoneTexture(wall, name, record, tile);
            const int band = wall->GetBandOfLayerIndex(layerIndex);
            if (band >= 0 && bandAngles)
                wall->BandTileAngles[band] = bandAngles[band];
        }
    } else {
        bindings->SetLayerTileAndTexture(element ? static_cast<const void*>(element) : layer, tile,
                                         texture->GetCurrentParameters(), name);
        TDaneTeksturyObiektu* record = bindings->GetOrAddObjectTexture(name, texture);
        PutElementLayerTexture(element, name, record);
        if (isFloor) {
            SetTileGridSize(tile);
            if (project.Walls())
                project.Walls()->SetFloorTileAngle(layerIndex, angle);
        }
    }
    return true;
}

void TObjectsManager::ApplyTilePropertiesToAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1,
                                                    float angle2, float groutWidth0, float groutWidth1,
                                                    float groutWidth2, int groutColour0, int groutColour1,
                                                    int groutColour2)
{
    if (!scene.Renderer() || !project.Walls())
        return;
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    BuildWallTilesList(-1, true);

    // The walls of the scene, each once.
    std::vector<TWallSegment*> sceneWalls;
    for (TObject3D* object : scene.Renderer()->GetObjects()) {
        if (!object || !tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kWallName))
            continue;
        TWallSegment* wall = FindWallByObject3D(object);
        if (wall && std::find(sceneWalls.begin(), sceneWalls.end(), wall) == sceneWalls.end())
            sceneWalls.push_back(wall);
    }

    float bottom = static_cast<float>(bottomHeight == 0 ? 1 : bottomHeight);
    float decor = static_cast<float>(decorHeight);
    const float angles[3] = {angle0, angle1, angle2};
    const float groutWidths[3] = {groutWidth0, groutWidth1, groutWidth2};
    const int groutColours[3] = {groutColour0, groutColour1, groutColour2};
    const bool catalogueLoaded = TTilesDBLoader::Instance()->GetTileTree() != nullptr;
    TTextureManager* textures = scene.Renderer()->GetTextureManager();

    // Everything is recorded on the walls (bands, zone slots, the layer
    // register, grids) and shown by one rebuild at the end, which makes the
    // meshes for the new bands and fits the inserts to the new grids.
    for (TWallSegment* wall : sceneWalls) {
        SetWallBands(wall, &bottom, &decor, TruncToInt32(angle0), TruncToInt32(angle1), TruncToInt32(angle2));
        std::copy(std::begin(angles), std::end(angles), std::begin(wall->BandTileAngles));
        TObject3D* mesh = wall->Object3D;
        for (int j = 0; mesh && catalogueLoaded && j < mesh->LayerCount(); ++j) {
            TObject3DLayer* layer = mesh->Layer(j);
            const std::string name = layer->GetName();
            if (Contains(name, "FRAMUGA") || Contains(name, "INSERT"))
                continue;
            TTileAndTextureParameters* record = nullptr;
            GetLayerTileTexture(mesh, layer, &record, false, nullptr);
            if (!record || !record->Tile)
                continue;
            const int band = Contains(name, "DECOR") ? 1 : Contains(name, "KOLOR") ? 2 : 0;
            TTileTextureParameters key;
            key.Angle = TruncToInt32(angles[band]);
            TTileTexture* texture =
                record->Tile->GetTexture(textures, key, TruncToInt32(groutWidths[band]), groutColours[band]);
            LayTileOnLayer(mesh, record->Tile, 0.0f, j, false, texture, angles);
        }
        for (const char* key : kWallBandLayerNames)
            wall->PlaceTileGrid(key);
    }
    RebuildScene();
    if (!sceneWalls.empty())
        edit.Changed();
}

void TObjectsManager::SetLayerTileAngle(const TSurfaceRef& surface, float angle)
{
    TMyOpenGL* view = scene.Renderer();
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    if (!view || !object || face < 0)
        return;
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    TObject3DLayer* layer = object->Layer(face);
    object->SetLayerTexture(layer->Params.TextureManager, face, layer->Params.TextureId, layer->TextureWidth,
                            layer->TextureHeight, false, angle);
    // The angle belongs to a floor polygon: a door's floor on a wall is no
    // polygon of the floor and keeps none.
    if (tessavo::platform::EqualsAsciiNoCase(object->Name, view3d::kFloorName)) {
        if (TWalls* walls = EnsureWalls())
            walls->SetFloorTileAngle(face, angle);
    }
    edit.Changed();
}

void TObjectsManager::DropTileOnSurface(const TSurfaceRef& surface, TTile* tile, const float* bandAngles)
{
    TMyOpenGL* view = scene.Renderer();
    int face = -1;
    TObject3D* object = surface.IsWall() || surface.IsFloor() ? MeshOfSurface(surface, &face) : nullptr;
    const bool isFloor = IsNamed(object, view3d::kFloorName);
    if (!view || !tile || face < 0 || !(IsNamed(object, view3d::kWallName) || isFloor))
        return;
    TObject3DLayer* layer = object->Layer(face);
    if (dynamic_cast<TTileObject3DLayer*>(layer) && Contains(layer->GetName(), "TILE_INSERT")) {
        ReplaceTileInsert(surface, tile);
        return;
    }
    // The decorative tiles taken out and the tile laid: one change.
    auto edit = project.Edit(TModelChange::SurfaceFinish);

    // The zone itself: a tile of another size leaves no decorative tile of the old one.
    TTileAndTextureParameters* recorded = nullptr;
    if (layer)
        GetLayerTileTexture(object, layer, &recorded, false, nullptr);
    if (layer && recorded && recorded->Tile &&
        (recorded->Tile->width != tile->width || recorded->Tile->height != tile->height))
        RemoveTileInserts(object, nullptr, layer->GetName());

    // A floor zone keeps the angle its tiles were turned to; laying the
    // tile on a zone marks the project modified (LayTileOnLayer).
    const float floorAngle = isFloor && GetWalls() ? GetWalls()->GetFloorTileAngle(face) : 0.0f;
    if (floorAngle != 0.0f) {
        // The texture is turned by quarters as the zone's tile entry is; the
        // zone's angle turns its mapping.
        const TTileTextureParameters* entry = recorded ? recorded->TextureParameters : nullptr;
        TTileTexture* texture =
            tile->GetTextureAt(view->GetTextureManager(), entry ? static_cast<float>(entry->Angle) : 0.0f, entry);
        ApplyTileToObjectLayer(object, tile, floorAngle, face, false, texture, bandAngles);
    } else {
        ApplyTileToObjectLayer(object, tile, 0.0f, face, false, nullptr, bandAngles);
    }
}

bool TObjectsManager::ApplyWallTileLayout(TWallSegment* wall, const TWallTileLayout& layout)
{
    TMyOpenGL* view = scene.Renderer();
    // The room may have changed while the window was open.
    const TWalls* walls = view && wall ? GetWalls() : nullptr;
    if (!walls || std::find(walls->Segments.begin(), walls->Segments.end(), wall) == walls->Segments.end())
        return false;
    // The bands, each band's tile and every wall's, when asked: one change.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    edit.Changed();

    float bottom = static_cast<float>(layout.bottomHeight);
    float middle = static_cast<float>(layout.middleHeight);
    SetWallBands(wall, &bottom, &middle, layout.angles[0], layout.angles[1], layout.angles[2]);
    const float bandAngles[3] = {static_cast<float>(layout.angles[0]), static_cast<float>(layout.angles[1]),
                                 static_cast<float>(layout.angles[2])};
    BuildWallTilesList(-1, true);
    TObject3D* rebuilt = RebuildWallObject3D(wall);

    TTextureManager* textures = view->GetTextureManager();
    // Each band's tile again, with its new grout, on the wall's mesh of the moment.
    auto relay = [&](int b, TObject3D* mesh) {
        TTile* tile = layout.tiles[b];
        if (!tile || !mesh)
            return;
        TTileTextureParameters key;
        key.Angle = layout.keyAngles[b];
        TTileTexture* texture = tile->GetTexture(textures, key, layout.grouts[b], layout.colours[b]);
        ApplyTileToObjectLayer(mesh, tile, 0.0f, mesh->FindLayerByName(layout.bandNames[b]), false, texture,
                               bandAngles);
    };
    relay(0, rebuilt);
    RebuildScene();
    relay(1, wall->Object3D);
    relay(2, wall->Object3D);
    for (const char* name : kWallBandLayerNames)
        wall->PlaceTileGrid(name);
    RelayInsertedWallTiles(true, wall);

    RebuildScene();
    if (layout.allWalls)
        ApplyTilePropertiesToAllWalls(layout.bottomHeight, layout.middleHeight, bandAngles[0], bandAngles[1],
                                      bandAngles[2], static_cast<float>(layout.grouts[0]),
                                      static_cast<float>(layout.grouts[1]), static_cast<float>(layout.grouts[2]),
                                      layout.colours[0], layout.colours[1], layout.colours[2]);
    return true;
}

bool TObjectsManager::ApplyZoneTileLayout(const TSurfaceRef& surface, TTile* tile, std::int32_t keyAngle, float angle,
                                          int grout, std::int32_t groutColour)
{
    TMyOpenGL* view = scene.Renderer();
    if (!view)
        return false;
    // The zone's mesh of the moment. An element's layer keeps no layout of
    // its own through a save: it is laid out as the zone it shows.
    const TSurfaceRef target = LayoutZoneOf(surface);
    int face = -1;
    TObject3D* zone = target.IsFloor() ? MeshOfSurface(target, &face) : nullptr;
    if (!zone || face < 0) {
        if (host && LayoutOnAnotherLayer(surface))
            host->SetStatusHint(kTextLayoutOnZoneLayer);
        return false;
    }
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    edit.Changed();
    if (tile) {
        TTileTextureParameters key;
        key.Angle = keyAngle;
        TTileTexture* texture = tile->GetTexture(view->GetTextureManager(), key, grout, groutColour);
        ApplyTileToObjectLayer(zone, tile, angle, face, false, texture, nullptr);
    }
    RebuildScene();
    return true;
}
