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

constexpr int kSelectTheLayer = 326;

// A colour variant is meant for the layer it names, or, named for no layer
// (the catalogue's "*"), for every layer of its element: the list offers it
// there too.
bool VariantFits(const TDaneTeksturyObiektu* entry, const std::string& layerName) {
    return entry && (entry->Name.empty() || entry->Name == layerName);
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
        accept = layer && document_.FindElementByObject3D(object) && VariantFits(entry, layer->GetName());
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

        if (!IsWall(object) && !IsFloor(object) && VariantFits(entry, name)) {
            // A colour variant on its layer: this element, or with Shift every
            // element's layer of that name. The rebuild makes the elements'
            // meshes anew: go on with this element's new mesh.
            object = document_.ApplyColourVariant(object, face, entry, shiftHeld);
            Redraw();
            if (!object) {
                window_.ClearColoursListSelection();
                return;
            }
        }

        if (IsWall(object) && !view3d::StartsWith(name, "PODLOGA_FRAMUGA"))
            document_.PaintWallZone(object, face, name, dragged);
        else
            document_.PaintLayer(object, face, name, dragged);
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
    if (IsWall(object) || IsFloor(object)) {
        // The picker colours layers of elements only.
        window_.SetColourPickerMessage(_TLUM.GetText(kSelectTheLayer));
        return;
    }
    document_.SetElementLayerColour(object, view->State().SelectedFace(), red, green, blue);
}

}  // namespace tessavo::app
