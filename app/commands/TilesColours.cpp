// Paints, wallpapers, floor materials and colour variants dropped from the
// colours list on a surface of the 3D view, and the colour picker's colour
// on a layer of an element.
#include "app/commands/Tiles.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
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
    const TSurfaceRef surface = services_.PickSurface(x, y);
    if (surface.IsNothing()) return false;
    const TDaneTeksturyObiektu* entry = GetShownTexture(window_.SelectedColourTag());
    // A colour variant goes only onto the element layer it is meant for.
    const bool accept = surface.IsWall() || surface.IsFloor() ||
                        (surface.IsElement() && surface.HasLayer() && VariantFits(entry, surface.layer));
    if (accept) window_.HideElementPopups();
    return accept;
}

void TilesCommands::TeksturaDragDrop(int x, int y, bool shiftHeld) {
    const TSurfaceRef surface = services_.PickSurface(x, y);
    // A surface the room knows, with a layer under the point.
    const bool onLayer = !surface.IsNothing() && surface.kind != TSurfaceKind::Other && surface.HasLayer();
    TDaneTeksturyObiektu* entry = GetShownTexture(window_.SelectedColourTag());
    if (onLayer) window_.ClearCatalogueFocus();
    if (onLayer && entry && entry->Texture) {
        const std::string& name = surface.layer;
        const TTeksturaElementu& dragged = *entry->Texture;

        if (!surface.IsWall() && !surface.IsFloor() && VariantFits(entry, name)) {
            // A colour variant on its layer: this element, or with Shift every
            // element's layer of that name. The rebuild makes the elements'
            // meshes anew; the surface names the layer on the new one.
            const bool element = edits_.ApplyColourVariant(surface, entry, shiftHeld);
            if (!element) {
                window_.ClearColoursListSelection();
                return;
            }
        }

        if (surface.IsWall() && !view3d::StartsWith(name, "PODLOGA_FRAMUGA"))
            edits_.PaintWallZone(surface, dragged);
        else
            edits_.PaintLayer(surface, dragged);
    }
    window_.ClearColoursListSelection();
}

void TilesCommands::ColorQuad1Change(std::uint32_t rgb) {
    window_.SetColourPickerMessage(QString());
    if (!View()) return;
    const TSurfaceRef surface = services_.SelectedSurface();
    if (!surface.HasLayer()) {
        window_.SetColourPickerMessage(_TLUM.GetText(kSelectTheLayer));
        return;
    }
    if (surface.IsNothing()) return;
    const int red = static_cast<int>((rgb >> 16) & 0xFF);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    if (surface.IsWall() || surface.IsFloor()) {
        // The picker colours layers of elements only.
        window_.SetColourPickerMessage(_TLUM.GetText(kSelectTheLayer));
        return;
    }
    edits_.SetElementLayerColour(surface, red, green, blue);
}

}  // namespace tessavo::app
