// What a person points at in the 3D view, named by what it is (a wall, the
// floor, the ceiling, an element, and a layer by name), and the mesh found
// again for it when an operation runs.
#include "document/ObjectsManager.h"

#include <algorithm>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/TilesDBLoader.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/NoCase.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

TSurfaceRef TObjectsManager::SurfaceOfMesh(TObject3D* mesh, int face)
{
    TSurfaceRef surface;
    if (!mesh)
        return surface;
    if (mesh == scene.Floor()) {
        surface.kind = TSurfaceKind::Floor;
    } else if (mesh == scene.Ceiling()) {
        surface.kind = TSurfaceKind::Ceiling;
    } else if (TWallSegment* wall = FindWallByObject3D(mesh)) {
        surface.kind = TSurfaceKind::Wall;
        surface.wall = wall;
    } else if (TElementEx* element = FindElementByObject3D(mesh)) {
        surface.kind = TSurfaceKind::Element;
        surface.element = ElementId(element);
    } else {
        surface.kind = TSurfaceKind::Other;
        return surface;  // nothing to find it again by
    }
    if (face >= 0 && face < mesh->LayerCount()) {
        surface.layer = mesh->Layer(face)->GetName();
        surface.occurrence = 0;
        for (int i = 0; i < face; ++i)
            if (mesh->Layer(i)->GetName() == surface.layer)
                ++surface.occurrence;
    }
    return surface;
}

TObject3D* TObjectsManager::MeshOfSurface(const TSurfaceRef& surface, int* face)
{
    if (face)
        *face = -1;
    TObject3D* mesh = nullptr;
    switch (surface.kind) {
        case TSurfaceKind::Floor: mesh = scene.Floor(); break;
        case TSurfaceKind::Ceiling: mesh = scene.Ceiling(); break;
        case TSurfaceKind::Wall:
            if (const TWalls* walls = project.Walls();
                walls && surface.wall &&
                std::find(walls->Segments.begin(), walls->Segments.end(), surface.wall) != walls->Segments.end())
                mesh = surface.wall->Object3D;
            break;
        case TSurfaceKind::Element:
            if (const TElementEx* element = ElementOfSurface(surface))
                mesh = element->Object3D;
            break;
        case TSurfaceKind::None:
        case TSurfaceKind::Other: break;
    }
    if (!mesh || !surface.HasLayer())
        return mesh;
    // The layer of that name that was picked, wherever the rebuild put it.
    int seen = 0;
    for (int i = 0; i < mesh->LayerCount(); ++i) {
        if (mesh->Layer(i)->GetName() != surface.layer)
            continue;
        if (seen++ == surface.occurrence) {
            if (face)
                *face = i;
            return mesh;
        }
    }
    return nullptr;  // the layer is gone
}

TElementId TObjectsManager::ElementId(TElementEx* element)
{
    if (!element)
        return 0;
    if (element->DocumentId == 0)
        element->DocumentId = project.NewElementId();
    return element->DocumentId;
}

TElementEx* TObjectsManager::ElementWithId(TElementId id)
{
    const TElementLista* list = id != 0 ? GetCurrentElementList() : nullptr;
    if (!list)
        return nullptr;
    for (TElement* e : list->Items())
        if (TElementEx* p = e ? e->AsPlaced() : nullptr; p && p->DocumentId == id)
            return p;
    return nullptr;
}

TElementEx* TObjectsManager::ElementOfSurface(const TSurfaceRef& surface)
{
    return surface.IsElement() ? ElementWithId(surface.element) : nullptr;
}

TSurfaceRef TObjectsManager::PickSurface(int x, int y)
{
    TMyOpenGL* view = scene.Renderer();
    int id = -1, face = -1;
    if (!view || !view->PickByColour(x, y, &id, &face))
        return {};
    return SurfaceOfMesh(view->FindObjectById(id), face);
}

TSurfaceRef TObjectsManager::SelectedSurface()
{
    return SurfaceOfMesh(scene.State().SelectedObject(), scene.State().SelectedFace());
}

TTile* TObjectsManager::TileOfSurface(const TSurfaceRef& surface, const std::string& zoneName)
{
    int face = -1;
    TObject3D* mesh = MeshOfSurface(surface, &face);
    TObject3DLayer* layer = mesh && face >= 0 ? mesh->Layer(face) : nullptr;
    if (!mesh || (!layer && zoneName.empty()))
        return nullptr;
    // The tiles are bound to the wall or the element; the floor's and the
    // ceiling's to the layer itself.
    const void* key = surface.IsWall() ? static_cast<const void*>(surface.wall)
                      : surface.IsElement() ? static_cast<const void*>(ElementOfSurface(surface))
                                            : static_cast<const void*>(layer);
    if (key) {
        if (const TTileAndTextureParameters* record = project.LayerTiles()->GetLayerTileAndTexture(
                key, layer ? layer->GetName() : zoneName))
            return record->Tile;
    }
    if (auto* insert = dynamic_cast<TTileObject3DLayer*>(layer))
        return insert->Tile;
    return nullptr;
}

TTileAndTextureParameters* TObjectsManager::SurfaceTileRecord(const TSurfaceRef& layer)
{
    int face = -1;
    TObject3D* mesh = MeshOfSurface(layer, &face);
    if (!mesh || face < 0)
        return nullptr;
    TTileAndTextureParameters* record = nullptr;
    GetLayerTileTexture(mesh, mesh->Layer(face), &record, false, nullptr);
    return record;
}

float TObjectsManager::SurfaceFloorTileAngle(const TSurfaceRef& layer)
{
    int face = -1;
    const TWalls* walls = MeshOfSurface(layer, &face) ? project.Walls() : nullptr;
    return walls && face >= 0 ? walls->GetFloorTileAngle(face) : 0.0f;
}

TSurfaceRef TObjectsManager::LayoutZoneOf(const TSurfaceRef& surface)
{
    if (surface.IsFloor())
        return surface;
    if (!surface.IsElement() || !surface.HasLayer())
        return {};
    const TSurfaceRef zone = TSurfaceRef::OnFloor(surface.layer);
    const TTileAndTextureParameters* shown = SurfaceTileRecord(surface);
    const TTileAndTextureParameters* laid = SurfaceTileRecord(zone);
    if (!shown || !shown->Tile || !laid || laid->Tile != shown->Tile)
        return {};
    return zone;
}

bool TObjectsManager::LayoutOnAnotherLayer(const TSurfaceRef& surface)
{
    if (!surface.IsElement() || !surface.HasLayer() || LayoutZoneOf(surface).HasLayer())
        return false;
    TElementEx* element = ElementOfSurface(surface);
    if (!element)
        return false;
    std::vector<std::string> layers;
    if (element->Looks)
        for (const TElementLayerLook& look : *element->Looks)
            layers.push_back(look.Layer);
    if (element->Object3D)
        for (const TObject3DLayer* layer : element->Object3D->Layers)
            if (layer)
                layers.push_back(layer->GetName());
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    for (const std::string& name : layers) {
        if (tessavo::platform::EqualsAsciiNoCase(name, surface.layer))
            continue;
        if (LayoutZoneOf(surface.WithLayer(name)).HasLayer())
            return true;
        // Without the element's mesh: its look names the tile its zone shows.
        const TTileAndTextureParameters* laid = SurfaceTileRecord(TSurfaceRef::OnFloor(name));
        if (!laid || !laid->Tile || !element->Looks)
            continue;
        const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(element, name);
        if (bound && bound->Tile == laid->Tile)
            return true;
        for (const TElementLayerLook& look : *element->Looks)
            if (look.Layer == name && look.Texture == laid->Tile->name)
                return true;
    }
    return false;
}
