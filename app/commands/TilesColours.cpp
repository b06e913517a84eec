// Paints, wallpapers, floor materials and colour variants dropped from the
// colours list on a surface of the 3D view, and the colour picker's colour
// on a layer of an element.
#include "app/commands/Tiles.h"

#include "app/commands/SceneObjects.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

#include <cmath>
#include <limits>

namespace tessavo::app {

namespace {

using tessavo::platform::CompareCp1250NoCase;

constexpr int kSelectTheLayer = 326;

// The record's picture (or plain colour) on layer i of the object.
void SetMaterial(TObject3D* object, TTextureManager* textures, int i, const TTeksturaElementu& r, bool grid) {
    object->SetLayerMaterial(textures, i, r.RemoteAddress, r.TextureFilePath, TruncToInt32(r.Width),
                             TruncToInt32(r.Height), grid, 0.0f, r.Colour, r.Transparency, false);
}

}  // namespace

bool TilesCommands::TeksturaDragOver(int x, int y) {
    TMyOpenGL* view = View();
    int id = -1, face = -1;
    if (!view || !view->PickByColour(x, y, &id, &face)) return false;
    TObject3D* object = view->FindObjectById(id);
    if (!object) return false;
    const TDaneTeksturyObiektu* entry = GetShownTexture(window_.SelectedColourTag());
    bool accept = IsWall(object) || IsFloor(object);
    if (!accept) {
        // A colour variant goes only onto the element layer it is meant for.
        const TObject3DLayer* layer = LayerAt(object, face);
        accept = layer && entry && document_.FindElementByObject3D(object) && entry->Name == layer->GetName();
    }
    if (accept) window_.HideElementPopups();
    return accept;
}

void TilesCommands::TeksturaDragDrop(int x, int y, bool shiftHeld) {
    TMyOpenGL* view = View();
    int id = -1, face = -1;
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (view && view->PickByColour(x, y, &id, &face)) {
        object = view->FindObjectById(id);
        layer = LayerAt(object, face);
    }
    TDaneTeksturyObiektu* entry = GetShownTexture(window_.SelectedColourTag());
    if (object && layer) window_.ClearCatalogueFocus();
    if (object && layer && entry && entry->Texture) {
        const std::string name = layer->GetName();
        const TTeksturaElementu& dragged = *entry->Texture;
        TTextureManager* textures = Textures();
        TTileObject3DLayerManager* bindings = TTilesDBLoader::Instance()->GetLayerManager();

        if (!IsWall(object) && !IsFloor(object) && entry->Name == name) {
            // A colour variant on its layer: this element, or with Shift every
            // element's layer of that name.
            SetMaterial(object, textures, face, dragged, true);
            // The element's mesh is where the project keeps the variant.
            document_.SetModified(true);
            if (shiftHeld) {
                // The rebuild gives every element back what its mesh showed:
                // so the other elements' meshes show the variant first.
                if (TElementLista* list = document_.GetCurrentElementList()) {
                    for (TElement* item : list->Items()) {
                        auto* other = dynamic_cast<TElementEx*>(item);
                        TObject3D* mesh = other ? other->Object3D : nullptr;
                        for (int i = 0; mesh && mesh != object && i < mesh->LayerCount(); ++i)
                            if (mesh->Layer(i)->GetName() == name) SetMaterial(mesh, textures, i, dragged, true);
                    }
                }
                document_.SetElementLayerTexture(nullptr, name, entry);
            }
            // The rebuild makes the elements' meshes anew: go on with this
            // element's new mesh.
            TElementEx* element = document_.FindElementByObject3D(object);
            document_.RebuildScene();
            object = element ? element->Object3D : nullptr;
            layer = LayerAt(object, face);
            Redraw();
            if (!object) {
                window_.ClearColoursListSelection();
                return;
            }
        }

        if (IsWall(object) && !view3d::StartsWith(name, "PODLOGA_FRAMUGA")) {
            // A wall zone takes only what the walls offer for that zone.
            TDaneTeksturyObiektu* found = nullptr;
            if (const TWalls* walls = document_.GetWalls(); walls && walls->WallTextures) {
                for (const auto& e : walls->WallTextures->Entries()) {
                    if (e->Texture && CompareCp1250NoCase(e->Name, name) == 0 &&
                        CompareCp1250NoCase(e->Texture->Name, dragged.Name) == 0) {
                        found = e.get();
                        break;
                    }
                }
            }
            TWallSegment* wall = found ? document_.FindWallByObject3D(object) : nullptr;
            if (wall) {
                SetMaterial(object, textures, face, dragged, false);
                // The paint replaces the zone's tiles, decorative ones included.
                bindings->SetLayerTileAndTexture(wall, nullptr, nullptr, name);
                document_.RemoveTileInserts(object, nullptr, name);
                document_.SetWallZoneTexture(wall, name, found, nullptr);
                document_.SetModified(true);
            }
        } else {
            TDaneTeksturyObiektu* found = nullptr;
            if (const TTeksturyObiektu* materials = document_.Model().ObjectTextures()) {
                for (const auto& e : materials->Entries()) {
                    if (e->Texture && CompareCp1250NoCase(e->Texture->Name, dragged.Name) == 0) {
                        found = e.get();
                        break;
                    }
                }
            }
            if (found) {
                SetMaterial(object, textures, face, dragged, false);
                TElementEx* element = document_.FindElementByObject3D(object);
                bindings->SetLayerTileAndTexture(element ? static_cast<const void*>(element) : layer, nullptr, nullptr,
                                                 name);
                document_.SetElementLayerTexture(element, name, found);
                document_.SetModified(true);
            }
        }
        Redraw();
    }
    window_.ClearColoursListSelection();
}

void TilesCommands::ColorQuad1Change(std::uint32_t rgb) {
    window_.SetColourPickerMessage(QString());
    TMyOpenGL* view = View();
    if (!view) return;
    if (view->State().SelectedFace() == -1) {
        window_.SetColourPickerMessage(_TLUM.GetText(kSelectTheLayer));
        return;
    }
    TObject3D* object = view->FindObjectById(view->State().SelectedId());
    if (!object) return;
    const int red = static_cast<int>((rgb >> 16) & 0xFF);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    const std::int32_t packed = blue * 65536 + green * 256 + red;
    if (IsWall(object) || IsFloor(object)) {
        // The picker colours layers of elements only.
        window_.SetColourPickerMessage(_TLUM.GetText(kSelectTheLayer));
        return;
    }
    const int face = view->State().SelectedFace();
    TObject3DLayer* layer = LayerAt(object, face);
    if (!layer) return;
    object->SetLayerMaterial(Textures(), face, std::string(), std::string(), 100, 100, true, 0.0f, packed, 1.0f, false);
    layer->Params.Color[0] = static_cast<float>(red) / 255.0f;
    layer->Params.Color[1] = static_cast<float>(green) / 255.0f;
    layer->Params.Color[2] = static_cast<float>(blue) / 255.0f;
    layer->Params.Color[3] = 0.0f;
    document_.SetModified(true);
    view->InvalidateAllObjects();
    document_.RebuildScene();
    view->State().Select(object, face);
    document_.RequestRepaint();
}

}  // namespace tessavo::app
