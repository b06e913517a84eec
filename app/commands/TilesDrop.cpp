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

int IndexOfLayer(const TObject3D* object, const TObject3DLayer* layer) {
    const auto it = std::find(object->Layers.begin(), object->Layers.end(), layer);
    return it == object->Layers.end() ? -1 : static_cast<int>(it - object->Layers.begin());
}

TTileObject3DLayerManager* LayerRegister() { return TTilesDBLoader::Instance()->GetLayerManager(); }

// The layer of the object at the index, null outside.

// The angle of the band a zone belongs to on its wall (0 for other zones).
float BandAngleOf(const TWallSegment* wall, const std::string& zone) {
    const int band = TWallSegment::GetBandOfLayerName(zone);
    return wall && band >= 0 ? wall->BandTileAngles[band] : 0.0f;
}

// A single tile's size and angle on a band: turned across on a band laid at 90.
struct InsertShape {
    int width, height;
    float angle;
};
InsertShape ShapeOnBand(const TTile& tile, float bandAngle) {
    if (bandAngle == 90.0f) return {tile.height, tile.width, 90.0f};
    return {tile.width, tile.height, 0.0f};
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
            document_.SetModified(true);
        }
    }
    window_.ClearTileListSelection();
}

void TilesCommands::DropTileOnSurface(int x, int y) {
    TMyOpenGL* view = View();
    TTile* tile = DraggedTile();
    int id = -1, face = -1;
    if (!view || !tile || !view->PickByColour(x, y, &id, &face)) return;
    TObject3D* object = view->FindObjectById(id);
    if (!IsWall(object) && !IsFloor(object)) return;
    TObject3DLayer* layer = LayerAt(object, face);
    TTextureManager* textures = Textures();

    auto* insert = dynamic_cast<TTileObject3DLayer*>(layer);
    if (insert && layer->GetName().find(kInsertPrefix) != std::string::npos) {
        TTileLayer3DList* list = GetTileLayer3DList();
        const TTileLayer3DListIdData* idData = list->FindIdDataOfLayer(insert);
        const std::string zone = idData ? idData->ZoneName : std::string();
        TWallSegment* wall = IsWall(object) ? document_.FindWallByObject3D(object) : nullptr;
        const bool selected = view->FindObjectById(view->State().SelectedId()) == object && view->State().SelectedFace() == face;

        if (tile == GetTileOfLayer(object, nullptr, zone)) {
            // The zone's own tile dropped on a decorative tile takes it out.
            document_.DeleteTileInsert(object, insert);
            Redraw();
            return;
        }

        TTile* previous = insert->Tile;
        const float bandAngle = BandAngleOf(wall, zone);
        TTileAndTextureParameters* recorded = nullptr;
        document_.GetLayerTileTexture(object, LayerAt(object, object->FindLayerByName(zone)), &recorded, false,
                                      nullptr);
        const KluczDoTekstur key = TileTextureKey(bandAngle, recorded ? recorded->TextureParameters : nullptr);
        TTileTexture* texture = TileTextureFor(tile, textures, key);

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
                if (selected) view->State().Select(object, IndexOfLayer(object, resized));
                insert = resized;
            }
        }
        insert->Tile = tile;
        if (tile != previous && texture) {
            if (previous) {
                // The grout the decorative tile showed stays with it.
                TTileTexture* old = TileTextureFor(previous, textures, key);
                if (const TTileTextureParameters* p = old ? old->GetCurrentParameters() : nullptr) {
                    const TTileTextureParameters copy = *p;
                    texture->PrepareGLTexture(copy, &copy.GroutWidth, &copy.GroutColour);
                }
            }
            object->SetLayerTexture(textures, IndexOfLayer(object, insert), texture->GLTextureId,
                                    TruncToInt32(texture->Width), TruncToInt32(texture->Height), false, 0.0f);
            Redraw();
        }
        return;
    }

    // The zone itself: a tile of another size leaves no decorative tile of the old one.
    TTileAndTextureParameters* recorded = nullptr;
    if (layer) document_.GetLayerTileTexture(object, layer, &recorded, false, nullptr);
    if (layer && recorded && recorded->Tile &&
        (recorded->Tile->width != tile->width || recorded->Tile->height != tile->height))
        document_.RemoveTileInserts(object, nullptr, layer->GetName());
    view->InvalidateAllObjects();

    // A floor zone keeps the angle its tiles were turned to.
    const float floorAngle = IsFloor(object) && document_.GetWalls() ? document_.GetWalls()->GetFloorTileAngle(face) : 0.0f;
    if (floorAngle != 0.0f) {
        // The texture itself is not turned; its mapping is.
        TTileTexture* texture =
            TileTextureFor(tile, textures, TileTextureKey(0.0f, recorded ? recorded->TextureParameters : nullptr));
        ApplyTileToObjectLayer(object, tile, floorAngle, face, texture);
    } else {
        ApplyTileToObjectLayer(object, tile, 0.0f, face, nullptr);
    }
}

bool TilesCommands::InsertSingleTile(int x, int y) {
    TMyOpenGL* view = View();
    TTile* tile = DraggedTile();
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!view || !tile || !view->PickWallOrFloor(x, y, &object, &layer) || !layer) return true;
    const std::string zone = layer->GetName();
    if (view3d::StartsWith(zone, kInsertPrefix)) return false;
    TWallSegment* wall = IsWall(object) ? document_.FindWallByObject3D(object) : nullptr;
    TVirtualGridCreator* grid = wall ? wall->GetTileGridCreator(zone) : nullptr;
    if (!grid) return true;
    if (GetTileOfLayer(object, layer, std::string()) == tile) return true;

    // The cell under the point: a layer over every cell of the grid, picked
    // alone, then taken away again.
    TTileLayer3DList* list = GetTileLayer3DList();
    const TVirtualGridInsertAdapter cells(grid);
    std::unique_ptr<TVirtualGridCell> cell;
    if (TTileObject3DLayer* probe = list->AddTileInsert(&cells, -1, -1, 0, 0, true, nullptr, std::string())) {
        object->AddLayer(probe);
        probe->MirrorX(0.0f, 0.0f);
        const int index = view->PickBySelectBuffer(x, y, object, probe);
        object->RemoveLayer(probe, false);
        list->RemoveLayer(probe);
        if (index >= 0) cell.reset(grid->GetCellByIndex(index));
    }
    // Single tiles go only onto zones that carry tiles.
    TTileAndTextureParameters* recorded = nullptr;
    TTileTexture* texture = document_.GetLayerTileTexture(object, layer, &recorded, true, tile);
    if (!cell || !texture) return true;

    const InsertShape shape = ShapeOnBand(*tile, BandAngleOf(wall, zone));
    TTileObject3DLayer* insert = list->AddTileInsert(&cells, cell->row, cell->column, shape.width, shape.height,
                                                     true, MakeInsertWall(wall), zone);
    if (!insert) return true;
    insert->Tile = tile;
    if (IndexOfLayer(object, insert) < 0) {
        object->AddLayer(insert);
        insert->MirrorX(0.0f, 0.0f);
    }
    object->SetLayerTexture(Textures(), IndexOfLayer(object, insert), texture->GLTextureId,
                            TruncToInt32(texture->Width), TruncToInt32(texture->Height), false, shape.angle);
    document_.SetModified(true);
    Redraw();
    return true;
}

void TilesCommands::ApplyTileToObjectLayer(TObject3D* object, TTile* tile, float angle, int layerIndex,
                                           TTileTexture* texture) {
    document_.ApplyTileToObjectLayer(object, tile, angle, layerIndex, false, texture, BandTileAngles);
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
