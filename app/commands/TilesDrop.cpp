// Laying a dragged tile: on a wall zone or a floor zone as a whole, or as a
// single decorative tile in one grid cell of a tiled wall band; taking
// decorative tiles out again.
#include "app/commands/Tiles.h"

#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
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
// Tiles are laid on walls and floors; an element's own faces take colour
// variants only.
constexpr int kTileOnElementHint = 468;
constexpr int kSelectHint = 252;

}  // namespace

namespace {

constexpr std::string_view kInsertPrefix = "TILE_INSERT";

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
    const TSurfaceRef surface = services_.PickSurface(x, y);
    if (surface.IsNothing()) return false;
    bool accept = false;
    int refusal = 0;  // the hint that says why a single tile is not taken
    if (surface.IsWall()) {
        accept = true;
        if (single) {
            // Single tiles go only where the band under them has a tile grid.
            const std::string name = surface.HasLayer() ? surface.layer : std::string();
            if (TWallSegment::GetBandOfLayerName(name) >= 0) {
                const float angle = BandAngleOf(surface.wall, name);
                accept = angle == 0.0f || angle == 90.0f;
                if (!accept) refusal = kSingleTileTurnedBandHint;
            }
        }
    } else if (surface.IsFloor()) {
        accept = !single;
        if (!accept) refusal = kSingleTileFloorHint;
    } else if (surface.IsElement()) {
        refusal = kTileOnElementHint;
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
        // On a decorative tile: it is replaced or taken out.
        if (!onSurface && !InsertSingleTile(x, y)) onSurface = true;
        if (onSurface) {
            DropTileOnSurface(x, y);
            UpdateTileSettingsCommand();
        }
    }
    window_.ClearTileListSelection();
}

void TilesCommands::DropTileOnSurface(int x, int y) {
    TTile* tile = DraggedTile();
    if (!tile) return;
    const TSurfaceRef surface = services_.PickSurface(x, y);
    if (surface.IsNothing()) return;
    edits_.DropTileOnSurface(surface, tile, bandTileAngles_);
}

bool TilesCommands::InsertSingleTile(int x, int y) {
    TTile* tile = DraggedTile();
    if (!tile) return true;
    // Single tiles go on walls and the floor only.
    const TSurfaceRef surface = services_.PickSurface(x, y);
    if (!(surface.IsWall() || surface.IsFloor()) || !surface.HasLayer()) return true;
    if (view3d::StartsWith(surface.layer, kInsertPrefix)) return false;
    edits_.InsertTileAtPoint(surface, x, y, tile);
    return true;
}

TTile* TilesCommands::GetTileOfLayer(const TSurfaceRef& surface, const std::string& zoneName) {
    return services_.TileOfSurface(surface, zoneName);
}

bool TilesCommands::SelectedTile3DLayerDelete1Execute() {
    if (!View()) return false;
    return edits_.DeleteTileInsert(services_.SelectedSurface());
}

void TilesCommands::IgnoreProjectDBVersion1Execute() {
    const QString text = _TLUM.GetText(140) + QStringLiteral(" = ") +
                         (edits_.Model().AcceptDatabaseMismatch() ? QStringLiteral("1") : QStringLiteral("0")) +
                         QStringLiteral("; ") + _TLUM.GetText(141);
    if (tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Question, text, 12) == tessavo::ui::MessageAnswer::Yes)
        services_.SetAcceptDatabaseMismatch(!edits_.Model().AcceptDatabaseMismatch());
}

}  // namespace tessavo::app
