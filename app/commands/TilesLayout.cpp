// The tile layout settings of a wall (three bands: heights, tile rotation,
// grout) or of a tiled floor zone (rotation, grout), and what OK does with
// them.
#include "app/commands/Tiles.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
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
    const TSurfaceRef picked = View() ? services_.SelectedSurface() : TSurfaceRef();
    // An element's layer that shows a floor zone's tiles is laid out as that zone.
    const TSurfaceRef selected = picked.IsElement() ? services_.LayoutZoneOf(picked) : picked;
    if (!selected.HasLayer()) return std::nullopt;
    const bool catalogue = TTilesDBLoader::Instance()->GetTileTree() != nullptr;

    auto target = std::make_unique<LayoutTarget>();
    target->zone = selected;
    // The tile a surface carries and the angle its texture is keyed by.
    auto entryOf = [&](const TSurfaceRef& l, int slot) {
        if (!catalogue || !l.HasLayer() || Contains(l.layer, "FRAMUGA") || Contains(l.layer, "INSERT")) return false;
        const TTileAndTextureParameters* record = services_.SurfaceTileRecord(l);
        if (!record || !record->Tile) return false;
        target->tiles[slot] = record->Tile;
        target->keyAngles[slot] = record->TextureParameters ? record->TextureParameters->Angle : 0;
        return true;
    };
    auto groutOf = [&](const TSurfaceRef& l, int& width, std::int32_t& colour) {
        const TTileAndTextureParameters* record = services_.SurfaceTileRecord(l);
        if (record && record->TextureParameters) {
            width = record->TextureParameters->GroutWidth;
            colour = record->TextureParameters->GroutColour;
        }
    };

    TTileLayoutSettings s;
    target->wall = selected.IsWall() ? selected.wall : nullptr;
    if (target->wall) {
        s.wall = true;
        const std::string& name = selected.layer;
        const std::string side = name.size() > 6 && name[6] >= '1' && name[6] <= '4' ? name.substr(6, 1) : "";
        const char* suffixes[3] = {"_PLYTKI", "_DECOR", "_KOLOR"};
        bool* tiled[3] = {&s.BottomTiled, &s.MiddleTiled, &s.TopTiled};
        int* grouts[3] = {&s.BottomGrout, &s.MiddleGrout, &s.TopGrout};
        std::int32_t* colours[3] = {&s.BottomColour, &s.MiddleColour, &s.TopColour};
        for (int b = 0; b < 3; ++b) {
            target->bandNames[b] = "SCIANA" + side + suffixes[b];
            const TSurfaceRef band = selected.WithLayer(target->bandNames[b]);
            *tiled[b] = entryOf(band, b);
            if (*tiled[b]) groutOf(band, *grouts[b], *colours[b]);
        }
        services_.GetWallBands(target->wall, &s.BottomHeight, &s.MiddleHeight, &s.TopHeight, &s.WallHeight,
                               &s.BottomAngle, &s.MiddleAngle, &s.TopAngle);
    } else {
        if (!entryOf(selected, 0)) return std::nullopt;  // an untiled floor zone has no settings
        s.wall = false;
        s.FloorAngle = TruncToInt32(services_.SurfaceFloorTileAngle(selected));
        groutOf(selected, s.FloorGrout, s.FloorColour);
    }
    layout_ = std::move(target);
    return s;
}

void TilesCommands::ApplyTileLayout(const TTileLayoutSettings& s) {
    if (!layout_ || !View()) return;
    const std::unique_ptr<LayoutTarget> target = std::move(layout_);
    if (!target->wall) {
        edits_.ApplyZoneTileLayout(target->zone, target->tiles[0], target->keyAngles[0],
                                      static_cast<float>(s.FloorAngle), s.FloorGrout, s.FloorColour);
        return;
    }
    TWallTileLayout layout;
    layout.bottomHeight = s.BottomHeight;
    layout.middleHeight = s.MiddleHeight;
    const int angles[3] = {s.BottomAngle, s.MiddleAngle, s.TopAngle};
    const int grouts[3] = {s.BottomGrout, s.MiddleGrout, s.TopGrout};
    const std::int32_t colours[3] = {s.BottomColour, s.MiddleColour, s.TopColour};
    for (int b = 0; b < 3; ++b) {
        layout.angles[b] = angles[b];
        layout.grouts[b] = grouts[b];
        layout.colours[b] = colours[b];
        layout.tiles[b] = target->tiles[b];
        layout.keyAngles[b] = target->keyAngles[b];
        layout.bandNames[b] = target->bandNames[b];
    }
    layout.allWalls = s.ApplyToAllWalls;
    // A tile laid on a wall band later gives the band these angles.
    if (edits_.ApplyWallTileLayout(target->wall, layout))
        for (int b = 0; b < 3; ++b) bandTileAngles_[b] = static_cast<float>(angles[b]);
}

void TilesCommands::KafleProperties1Execute() {
    std::optional<TTileLayoutSettings> settings = PrepareTileLayout();
    if (!settings) return;
    if (window_.RunTileLayoutDialog(*settings)) ApplyTileLayout(*settings);
    layout_.reset();
}

}  // namespace tessavo::app
