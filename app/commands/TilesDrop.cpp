// Laying a dragged tile: on a wall zone or a floor zone as a whole, or as a
// single decorative tile in one grid cell of a tiled wall band; taking
// decorative tiles out again.
#include "app/commands/Tiles.h"

#include "app/commands/SceneObjects.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tessavo::app {

namespace {

// Why a single tile is not taken: a band whose tiles are turned by 45
// degrees has no grid of whole tiles; the floor takes whole surfaces only.
constexpr int kSingleTileTurnedBandHint = 376;
constexpr int kSingleTileFloorHint = 377;
constexpr int kSelectHint = 252;

}  // namespace

namespace {

constexpr std::string_view kInsertPrefix = "TILE_INSERT";

TTileObject3DLayerManager* LayerRegister() { return TTilesDBLoader::Instance()->GetLayerManager(); }

// The layer of the object at the index, null outside.

// The angle of the band a zone belongs to on its wall (0 for other zones).
float BandAngleOf(const TWallSegment* wall, const std::string& zone) {
    const int band = TWallSegment::GetBandOfLayerName(zone);
    return wall && band >= 0 ? wall->BandTileAngles[band] : 0.0f;
}

}  // namespace

TTile* TilesCommands::DraggedTile() const { return GetShownTile(window_.SelectedTileTag()); }

// ---- drag and drop --------------------------------------------------------------

bool TilesCommands::TileDragOver(int x, int y, bool shiftHeld) {
    const bool single = IsSingleTileMode(shiftHeld);
    TMyOpenGL* view = View();
    int id = -1, face = -1;
    if (!view || !view->PickByColour(x, y, &id, &face)) return false;
    TObject3D* object = view->FindObjectById(id);
    bool accept = false;
    int refusal = 0;  // the hint that says why a single tile is not taken
    if (IsWall(object)) {
        accept = true;
        if (single) {
            // Single tiles go only where the band under them has a tile grid.
            const TObject3DLayer* layer = LayerAt(object, face);
            const TWallSegment* wall = document_.FindWallByObject3D(object);
            const std::string name = layer ? layer->GetName() : std::string();
            if (wall && TWallSegment::GetBandOfLayerName(name) >= 0) {
                const float angle = BandAngleOf(wall, name);
                accept = angle == 0.0f || angle == 90.0f;
                if (!accept) refusal = kSingleTileTurnedBandHint;
            }
        }
    } else if (IsFloor(object)) {
        accept = !single;
        if (!accept) refusal = kSingleTileFloorHint;
    }
    if (refusal != 0) {
        window_.SetStatusHint(refusal);
        refusalShown_ = true;
    } else if (refusalShown_) {
        window_.SetStatusHint(kSelectHint);
        refusalShown_ = false;
    }
    if (accept) window_.HideElementPopups();
    return accept;
}

void TilesCommands::TileDragDrop(int x, int y, bool shiftHeld) {
    TTile* tile = DraggedTile();
    // The picture is in the cache already (the list showed its thumbnail);
    // without one there is nothing to lay.
    if (tile && tile->GetTextureBitmap()) {
        window_.ClearCatalogueFocus();
        bool onSurface = !IsSingleTileMode(shiftHeld);
        if (!onSurface && !InsertSingleTile(x, y)) {
            // On a decorative tile: it is replaced or taken out.
            document_.RequestRepaint();
            onSurface = true;
        }
        if (onSurface) {
            DropTileOnSurface(x, y);
            UpdateTileSettingsCommand();
        }
    }
    window_.ClearTileListSelection();
}

void TilesCommands::DropTileOnSurface(int x, int y) {
    TMyOpenGL* view = View();
    TTile* tile = DraggedTile();
    int id = -1, face = -1;
    if (!view || !tile || !view->PickByColour(x, y, &id, &face)) return;
    document_.DropTileOnSurface(view->FindObjectById(id), face, tile, BandTileAngles);
}

bool TilesCommands::InsertSingleTile(int x, int y) {
    TMyOpenGL* view = View();
    TTile* tile = DraggedTile();
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!view || !tile || !view->PickWallOrFloor(x, y, &object, &layer) || !layer) return true;
    if (view3d::StartsWith(layer->GetName(), kInsertPrefix)) return false;
    document_.InsertTileAtPoint(object, layer, x, y, tile);
    return true;
}

TTile* TilesCommands::GetTileOfLayer(TObject3D* object, TObject3DLayer* layer, const std::string& zoneName) {
    if (!object || (!layer && zoneName.empty())) return nullptr;
    const void* key = nullptr;
    if (IsWall(object))
        key = document_.FindWallByObject3D(object);
    else
        key = document_.FindElementByObject3D(object);
    if (!key) key = layer;
    // Without an owner the register would answer for any surface of that name.
    if (key) {
        if (const TTileAndTextureParameters* record =
                LayerRegister()->GetLayerTileAndTexture(key, layer ? layer->GetName() : zoneName))
            return record->Tile;
    }
    if (auto* insert = dynamic_cast<TTileObject3DLayer*>(layer)) return insert->Tile;
    return nullptr;
}

bool TilesCommands::SelectedTile3DLayerDelete1Execute() {
    TMyOpenGL* view = View();
    if (!view) return false;
    TObject3D* object = view->FindObjectById(view->State().SelectedId());
    TObject3DLayer* layer = LayerAt(object, view->State().SelectedFace());
    if (!document_.DeleteTileInsert(object, layer)) return false;
    Redraw();
    return true;
}

void TilesCommands::IgnoreProjectDBVersion1Execute() {
    const QString text = _TLUM.GetText(140) + QStringLiteral(" = ") +
                         (document_.Model().AcceptDatabaseMismatch() ? QStringLiteral("1") : QStringLiteral("0")) +
                         QStringLiteral("; ") + _TLUM.GetText(141);
    if (tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Question, text, 12) == tessavo::ui::MessageAnswer::Yes)
        document_.Model().SetAcceptDatabaseMismatch(!document_.Model().AcceptDatabaseMismatch());
}

}  // namespace tessavo::app
