// The tile layout settings of a wall (three bands: heights, tile rotation,
// grout) or of a tiled floor zone (rotation, grout), and what OK does with
// them.
#include "app/commands/Tiles.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "catalogue/LayerTileBindings.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessavo::app {

const std::array<TGroutColour, 14> kGroutColours = {{
    {98, 16777215},   // white
    {99, 0},          // black
    {100, 8421504},   // dark grey
    {101, 10789024},  // grey
    {102, 12632256},  // light grey
    {104, 16711680},  // blue
    {105, 32768},     // green
    {106, 255},       // red
    {107, 65535},     // yellow
    {108, 2175365},   // brown
    {172, 8030633},   // dark beige
    {173, 12436949},  // light beige
    {174, 1223935},   // orange
    {103, 15847341},  // pale blue
}};

TBandHeights BalanceBandHeights(int wallHeight, TBandHeights current, int band, int value) {
    const int v = std::clamp(value, 0, std::max(wallHeight, 0));
    if (band == 0) current.bottom = v;
    if (band == 1) current.middle = v;
    const long long rest = static_cast<long long>(wallHeight) - current.bottom - current.middle;
    current.top = rest < 0 ? 0 : static_cast<int>(rest);
    return current;
}

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::optional<TTileLayoutSettings> TilesCommands::PrepareTileLayout() {
    layout_.reset();
    TMyOpenGL* view = View();
    TObject3D* object = view ? view->FindObjectById(view->State().SelectedId()) : nullptr;
    const int face = view ? view->State().SelectedFace() : -1;
    if (!object || face < 0 || face >= object->LayerCount()) return std::nullopt;
    TObject3DLayer* layer = object->Layer(face);
    const bool catalogue = TTilesDBLoader::Instance()->GetTileTree() != nullptr;

    auto target = std::make_unique<LayoutTarget>();
    target->floor = object == document_.Scene().Floor();
    target->element = document_.FindElementByObject3D(object);
    target->face = face;
    // The tile a surface carries and the angle its texture is keyed by.
    auto entryOf = [&](TObject3DLayer* l, int slot) {
        if (!catalogue || !l || Contains(l->GetName(), "FRAMUGA") || Contains(l->GetName(), "INSERT")) return false;
        TTileAndTextureParameters* record = nullptr;
        document_.GetLayerTileTexture(object, l, &record, false, nullptr);
        if (!record || !record->Tile) return false;
        target->tiles[slot] = record->Tile;
        target->keyAngles[slot] = record->TextureParameters ? record->TextureParameters->Angle : 0;
        return true;
    };
    auto groutOf = [&](TObject3DLayer* l, int& width, std::int32_t& colour) {
        TTileAndTextureParameters* record = nullptr;
        document_.GetLayerTileTexture(object, l, &record, false, nullptr);
        if (record && record->TextureParameters) {
            width = record->TextureParameters->GroutWidth;
            colour = record->TextureParameters->GroutColour;
        }
    };

    TTileLayoutSettings s;
    target->wall = document_.FindWallByObject3D(object);
    if (target->wall) {
        s.wall = true;
        const std::string& name = layer->GetName();
        const std::string side = name.size() > 6 && name[6] >= '1' && name[6] <= '4' ? name.substr(6, 1) : "";
        const char* suffixes[3] = {"_PLYTKI", "_DECOR", "_KOLOR"};
        bool* tiled[3] = {&s.BottomTiled, &s.MiddleTiled, &s.TopTiled};
        int* grouts[3] = {&s.BottomGrout, &s.MiddleGrout, &s.TopGrout};
        std::int32_t* colours[3] = {&s.BottomColour, &s.MiddleColour, &s.TopColour};
        for (int b = 0; b < 3; ++b) {
            target->bandNames[b] = "SCIANA" + side + suffixes[b];
            TObject3DLayer* band = nullptr;
            if (const int i = object->FindLayerByName(target->bandNames[b]); i >= 0) band = object->Layer(i);
            *tiled[b] = entryOf(band, b);
            if (*tiled[b]) groutOf(band, *grouts[b], *colours[b]);
        }
        document_.GetWallBands(target->wall, &s.BottomHeight, &s.MiddleHeight, &s.TopHeight, &s.WallHeight,
                               &s.BottomAngle, &s.MiddleAngle, &s.TopAngle);
    } else {
        if (!entryOf(layer, 0)) return std::nullopt;  // an untiled floor zone has no settings
        s.wall = false;
        const TWalls* walls = document_.GetWalls();
        s.FloorAngle = walls ? TruncToInt32(walls->GetFloorTileAngle(face)) : 0;
        groutOf(layer, s.FloorGrout, s.FloorColour);
    }
    layout_ = std::move(target);
    return s;
}

void TilesCommands::ApplyTileLayout(const TTileLayoutSettings& s) {
    TMyOpenGL* view = View();
    if (!layout_ || !view) return;
    const std::unique_ptr<LayoutTarget> target = std::move(layout_);
    TTextureManager* textures = Textures();
    // The room may have changed while the dialog was open: the zone's mesh of
    // the moment, and its wall or element only while the room still has it.
    TObject3D* zone = target->floor ? document_.Scene().Floor() : nullptr;
    if (target->element) {
        const TElementLista* list = document_.GetCurrentElementList();
        if (list && std::find(list->Items().begin(), list->Items().end(), target->element) != list->Items().end())
            zone = target->element->Object3D;
    }
    if (target->wall) {
        const TWalls* walls = document_.GetWalls();
        if (!walls || std::find(walls->Segments.begin(), walls->Segments.end(), target->wall) == walls->Segments.end())
            return;
    } else if (!zone || target->face >= zone->LayerCount()) {
        return;
    }
    document_.SetModified(true);

    if (target->wall) {
        TWallSegment* wall = target->wall;
        float bottom = static_cast<float>(s.BottomHeight);
        float middle = static_cast<float>(s.MiddleHeight);
        document_.SetWallBands(wall, &bottom, &middle, s.BottomAngle, s.MiddleAngle, s.TopAngle);
        BandTileAngles[0] = static_cast<float>(s.BottomAngle);
        BandTileAngles[1] = static_cast<float>(s.MiddleAngle);
        BandTileAngles[2] = static_cast<float>(s.TopAngle);
        document_.BuildWallTilesList(-1, true);
        TObject3D* rebuilt = document_.RebuildWallObject3D(wall);

        const int grouts[3] = {s.BottomGrout, s.MiddleGrout, s.TopGrout};
        const std::int32_t colours[3] = {s.BottomColour, s.MiddleColour, s.TopColour};
        // Each band's tile again, with its new grout, on the wall's mesh of the moment.
        auto relay = [&](int b, TObject3D* mesh) {
            TTile* tile = target->tiles[b];
            if (!tile || !mesh) return;
            KluczDoTekstur key;
            key.first = target->keyAngles[b];
            key.second = grouts[b];
            key.third = colours[b];
            TTileTexture* texture = TileTextureFor(tile, textures, key);
            ApplyTileToObjectLayer(mesh, tile, 0.0f, mesh->FindLayerByName(target->bandNames[b]), texture);
        };
        relay(0, rebuilt);
        view->InvalidateAllObjects();
        document_.RebuildScene();
        document_.RequestRepaint();
        relay(1, wall->Object3D);
        relay(2, wall->Object3D);
        for (const char* name : kWallBandLayerNames) wall->PlaceTileGrid(name);
        document_.RelayInsertedWallTiles(true, wall);
    } else if (TTile* tile = target->tiles[0]) {
        KluczDoTekstur key;
        key.first = target->keyAngles[0];
        key.second = s.FloorGrout;
        key.third = s.FloorColour;
        TTileTexture* texture = TileTextureFor(tile, textures, key);
        ApplyTileToObjectLayer(zone, tile, static_cast<float>(s.FloorAngle), target->face, texture);
    }

    view->InvalidateAllObjects();
    document_.RebuildScene();
    document_.RequestRepaint();
    if (target->wall && s.ApplyToAllWalls)
        document_.ApplyTilePropertiesToAllWalls(s.BottomHeight, s.MiddleHeight, static_cast<float>(s.BottomAngle),
                                                static_cast<float>(s.MiddleAngle), static_cast<float>(s.TopAngle),
                                                static_cast<float>(s.BottomGrout), static_cast<float>(s.MiddleGrout),
                                                static_cast<float>(s.TopGrout), s.BottomColour, s.MiddleColour,
                                                s.TopColour);
}

void TilesCommands::KafleProperties1Execute() {
    std::optional<TTileLayoutSettings> settings = PrepareTileLayout();
    if (!settings) return;
    if (window_.RunTileLayoutDialog(*settings)) ApplyTileLayout(*settings);
    layout_.reset();
}

}  // namespace tessavo::app
