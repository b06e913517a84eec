// Wall zones: the eighteen zone keys, textures and colours on the zones of
// the wall meshes and on the floor layers, and the texture look-ups of the
// walls block.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesDBLoader.h"
#include "document/UsedTiles.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

const char* const kWallZoneKeys[kWallZoneCount] = {
    "SCIANA_PLYTKI",  "SCIANA_DECOR",   "SCIANA_KOLOR",   "SCIANA_FRAMUGA", "SCIANA2_PLYTKI",
    "SCIANA2_DECOR",  "SCIANA2_KOLOR",  "SCIANA3_PLYTKI", "SCIANA3_DECOR",  "SCIANA3_KOLOR",
    "SCIANA4_PLYTKI", "SCIANA4_DECOR",  "SCIANA4_KOLOR",  "SCIANA_GORA",    "PODLOGA_FRAMUGA",
    "FRAMUGA_PLYTKI", "FRAMUGA_DECOR",  "FRAMUGA_KOLOR",
};

// The reveal keys 15 to 17 all take the lower band's angle.
const int kWallZoneBand[kWallZoneCount] = {0, 1, 2, -1, 0, 1, 2, 0, 1, 2, 0, 1, 2, -1, 0, 0, 0, 0};

int WallZoneIndex(const std::string& name)
{
    for (int j = 0; j < kWallZoneCount; ++j)
        if (tessavo::platform::EqualsAsciiNoCase(name, kWallZoneKeys[j]))
            return j;
    return -1;
}

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::vector<std::string> TObjectsManager::WallZoneKeys() const
{
    return std::vector<std::string>(std::begin(kWallZoneKeys), std::end(kWallZoneKeys));
}

bool TObjectsManager::ApplyWallZoneTextures(TWallSegment* wall, TTeksturyObiektu* wallTextures, bool hangInserts)
{
    bool insertsDue = false;
    if (!wall)
        return insertsDue;
    // The split parent is used once, and only while it is still one of the
    // walls (a parent deleted since must not be read).
    TWallSegment* parent = wall->SplitParent;
    wall->SplitParent = nullptr;
    if (parent && (!project.Walls() || project.Walls()->IndexOfSegment(parent) < 0))
        parent = nullptr;
    bool fromFile[kWallZoneCount] = {};

    TObject3D* mesh = wall->Object3D;
    if (!mesh)
        return insertsDue;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const int position = project.Walls() ? project.Walls()->IndexOfSegment(wall) : -1;
    const int parentPosition = parent ? project.Walls()->IndexOfSegment(parent) : -1;

    if (wall->TextureSlots.empty()) {
        wall->TextureSlots.assign(kWallZoneCount, nullptr);
        if (wall->LoadedTextures) {
            for (int j = 0; j < kWallZoneCount; ++j) {
                for (const auto& [key, id] : *wall->LoadedTextures) {
                    if (!tessavo::platform::EqualsAsciiNoCase(key, kWallZoneKeys[j]))
                        continue;
                    TDaneTeksturyObiektu* r =
                        wallTextures ? wallTextures->FindByLayerAndTextureId(kWallZoneKeys[j], id) : nullptr;
                    if (r) {
                        wall->TextureSlots[j] = r;
                        fromFile[j] = true;
                    }
                    break;
                }
            }
        }
        if (project.UsedTiles()) {
            for (int j = 0; j < kWallZoneCount; ++j) {
                const std::string key = kWallZoneKeys[j];
                int grout = -1, groutColour = -1;
                if (!Contains(key, "FRAMUGA") && !Contains(key, "INSERT")) {
                    for (TObject3DLayer* layer : mesh->Layers) {
                        if (layer->GetName() != key)
                            continue;
                        TTileAndTextureParameters* record = nullptr;
                        GetLayerTileTexture(mesh, layer, &record, false, nullptr);
                        if (record && record->TextureParameters) {
                            grout = record->TextureParameters->GroutWidth;
                            groutColour = record->TextureParameters->GroutColour;
                        }
                        break;
                    }
                }
                TTile* tile = nullptr;
                TDaneTeksturyObiektu* r = ApplyListedTile(2, position, key, wall, &tile, grout, groutColour);
                if (parent)
                    r = ApplyListedTile(2, parentPosition, key, wall, &tile, grout, groutColour);
                if (r) {
                    wall->TextureSlots[j] = r;
                    wall->SetGridTile(tile, key);
                }
            }
            if (hangInserts)
                ReinsertWallTiles(wall);
            else
                insertsDue = true;
        }
    }
    wall->LoadedTextures.reset();

    for (int n = 0; n < mesh->LayerCount(); ++n) {
        const std::string name = mesh->Layer(n)->GetName();
        // A single-sided wall shows a plain grey top; so does a double-sided
        // one whose top has no texture of its own: the rebuild has coloured
        // every layer white, and a white top would not stand out in the plan.
        const bool top = tessavo::platform::EqualsAsciiNoCase(name, "SCIANA_GORA");
        auto greyTop = [&] {
            mesh->SetLayerMaterial(textures, n, std::string(), std::string(), 128, 128, true, 0.0f, 0x999999,
                                   100.0f, false);
        };
        if (top && !wall->SplitFlag) {
            greyTop();
            continue;
        }
        int j = -1;
        for (int k = 0; k < kWallZoneCount && k < static_cast<int>(wall->TextureSlots.size()); ++k)
            if (tessavo::platform::EqualsAsciiNoCase(name, kWallZoneKeys[k])) {
                j = k;
                break;
            }
        if (j < 0) {
            if (top)
                greyTop();
            continue;
        }

        // An empty slot still takes what the zone showed before the walls
        // changed: a piece cut off a wall has no slots of its own yet, and
        // shows its parent's paints. The slot keeps that texture's record for
        // this zone, the one the project's reader finds again.
        TDaneTeksturyObiektu* record = wall->TextureSlots[j];
        const float angle = kWallZoneBand[j] >= 0 ? wall->BandTileAngles[kWallZoneBand[j]] : 0.0f;
        TDaneTeksturyObiektu* listed = FindListedWallTexture(123, position, name, wall);
        if (!listed && parent)
            listed = FindListedWallTexture(123, parentPosition, name, wall);
        if (listed) {
            record = listed;
            if (!wall->TextureSlots[j]) {
                TDaneTeksturyObiektu* forZone =
                    wallTextures && listed->Texture
                        ? wallTextures->FindByLayerAndTextureId(kWallZoneKeys[j], listed->Texture->Id)
                        : nullptr;
                wall->TextureSlots[j] = forZone ? forZone : listed;
            }
        }
        if (!record || !record->Texture) {
            if (top)
                greyTop();
            continue;
        }
        const TTeksturaElementu* t = record->Texture;
        const int w = TruncToInt32(t->Width), h = TruncToInt32(t->Height);

        if (record->TileTexture) {
            mesh->SetLayerTexture(textures, n, t->GLTextureId, w, h, false, angle);
            continue;
        }
        // A picture that cannot be had leaves the zone as built (reported once
        // with the rebuild); the other zones go on.
        if (!t->TextureFilePath.empty() &&
            GetTextureByName(textures, t->RemoteAddress, t->TextureFilePath, false) == 0)
            continue;
        if (listed || fromFile[j]) {
            mesh->SetLayerMaterial(textures, n, t->RemoteAddress, t->TextureFilePath, w, h, false, angle,
                                   static_cast<std::int32_t>(0xFFFFFFFF), 100.0f, false);
            continue;
        }
        // A record nothing confirms: a piece of a split wall takes what its
        // parent showed on the same zone; anything else shows plain grey.
        TDaneTeksturyObiektu* parentRecord =
            parent && j < static_cast<int>(parent->TextureSlots.size()) ? parent->TextureSlots[j] : nullptr;
        const TObject3D* parentMesh = parent ? parent->Object3D : nullptr;
        if (parentRecord && parentRecord->Texture && parentMesh && n < parentMesh->LayerCount() &&
            tessavo::platform::CompareCp1250NoCase(parentMesh->Layer(n)->GetTextureFileName(),
                                                 parentRecord->Texture->TextureFilePath) == 0 &&
            tessavo::platform::CompareCp1250NoCase(record->Name, parentRecord->Name) == 0) {
            const TTeksturaElementu* pt = parentRecord->Texture;
            if (GetTextureByName(textures, pt->RemoteAddress, pt->TextureFilePath, false) == 0)
                continue;
            mesh->SetLayerMaterial(textures, n, pt->RemoteAddress, pt->TextureFilePath, TruncToInt32(pt->Width),
                                   TruncToInt32(pt->Height), false, angle, static_cast<std::int32_t>(0xFFFFFFFF),
                                   100.0f, false);
            wall->TextureSlots[j] = parentRecord;
        } else {
            mesh->SetLayerMaterial(textures, n, std::string(), std::string(), 128, 128, true, 0.0f, 0xEEEEEE,
                                   100.0f, false);
            // The zone shows no finish, so it holds none: a save writes none
            // (a zone the bands took away and gave back had kept the record).
            wall->TextureSlots[j] = nullptr;
        }
    }
    return insertsDue;
}

void TObjectsManager::SetWallZoneTexture(TWallSegment* wall, const std::string& zoneKey,
                                         TDaneTeksturyObiektu* record, TTile* tile)
{
    PutWallZoneTexture(wall, zoneKey, record, tile);
}

bool TObjectsManager::PutWallZoneTexture(TWallSegment* wall, const std::string& zoneKey,
                                         TDaneTeksturyObiektu* record, TTile* tile)
{
    if (!project.Walls())
        return false;
    // The walls' meshes show it at once; part of a larger edit, or one of its own.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    bool found = false;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const int j = WallZoneIndex(zoneKey);
    for (TWallSegment* w : project.Walls()->Segments) {
        if (!w || (wall && w != wall))
            continue;
        found = true;
        edit.Changed();
        if (j >= 0 && j < static_cast<int>(w->TextureSlots.size()))
            w->TextureSlots[j] = record;
        if (w->Object3D && record && record->Texture) {
            const int index = w->Object3D->FindLayerByName(zoneKey);
            const TTeksturaElementu* t = record->Texture;
            if (index >= 0) {
                if (!t->TextureFilePath.empty())
                    w->Object3D->SetLayerMaterial(textures, index, t->RemoteAddress, t->TextureFilePath,
                                                  TruncToInt32(t->Width), TruncToInt32(t->Height), false, 0.0f,
                                                  static_cast<std::int32_t>(0xFFFFFFFF), 100.0f, false);
                else
                    w->Object3D->SetLayerTexture(textures, index, t->GLTextureId, TruncToInt32(t->Width),
                                                 TruncToInt32(t->Height), false, 0.0f);
                if (scene.Renderer())
                    scene.Renderer()->InvalidateObject(w->Object3D);
            }
        }
        w->SetGridTile(tile, zoneKey);
    }
    return found;
}

void TObjectsManager::ApplyTextureToWallZone(TObject3D* wallMesh, TObject3DLayer* layer, int textureId)
{
    if (!layer || !project.Walls() || !project.Walls()->WallTextures)
        return;
    const std::string& name = layer->GetName();
    for (const auto& r : project.Walls()->WallTextures->Entries()) {
        if (r->Texture && r->Texture->Id == textureId && tessavo::platform::EqualsAsciiNoCase(r->Name, name)) {
            PutWallZoneFinish(wallMesh, name, r.get());
            return;
        }
    }
}

void TObjectsManager::PutWallZoneFinish(TObject3D* wallMesh, const std::string& zone, TDaneTeksturyObiektu* record)
{
    if (TWallSegment* wall = FindWallByObject3D(wallMesh)) {
        auto edit = project.Edit(TModelChange::SurfaceFinish);
        // The finish replaces the zone's tiles, decorative ones included.
        project.LayerTiles()->SetLayerTileAndTexture(wall, nullptr, nullptr, zone);
        RemoveTileInserts(wallMesh, nullptr, zone);
        SetWallZoneTexture(wall, zone, record, nullptr);
    }
}

TTeksturaElementu* TObjectsManager::FindWallTextureByName(const std::string& code)
{
    if (code.empty() || !project.Walls() || !project.Walls()->WallTextures)
        return nullptr;
    if (project.Walls()->WallTextures->Count() == 0 && project.ElementBase())
        project.ElementBase()->GetTexturesForWalls(project.Walls()->WallTextures.get());
    for (const auto& r : project.Walls()->WallTextures->Entries())
        if (r->Texture && r->Texture->SyncCode == code)
            return r->Texture;
    return nullptr;
}

TTeksturaElementu* TObjectsManager::FindTextureByFileName(const std::string& path)
{
    return project.ElementBase() ? project.ElementBase()->FindTextureByPath(path) : nullptr;
}

std::vector<std::size_t> TObjectsManager::FirstFloorTextureLines() const
{
    // A layer's entry is the first line that bears its name (letters folded),
    // whichever of an entry's three lines that is, with two lines after it.
    // The floor's layer names are found in one walk of the table, not one
    // walk for each layer: a file may hold a hundred thousand entries.
    const int layers = scene.Floor() ? scene.Floor()->LayerCount() : 0;
    std::vector<std::size_t> first(static_cast<std::size_t>(std::max(layers, 0)), kNotListed);
    const TNumberedLines* table = project.FloorTextureTable();
    if (!table || layers <= 0)
        return first;
    const auto folded = [](std::string_view text) {
        std::string f(text);
        for (char& c : f)
            c = static_cast<char>(tessavo::platform::FoldCp1250(static_cast<unsigned char>(c)));
        return f;
    };
    std::unordered_map<std::string, std::size_t> byName;
    std::size_t shortest = std::string::npos, longest = 0;
    for (int i = 0; i < layers; ++i) {
        const std::string& name = scene.Floor()->Layer(i)->GetName();
        byName.try_emplace(folded(name), static_cast<std::size_t>(i));
        shortest = std::min(shortest, name.size());
        longest = std::max(longest, name.size());
    }
    std::size_t left = byName.size();
    std::string line;
    for (std::size_t k = 0; k + 2 < table->size() && left > 0; ++k) {
        const std::string& text = (*table)[k].first;
        if (text.size() < shortest || text.size() > longest)
            continue;
        line = folded(text);
        const auto it = byName.find(line);
        if (it == byName.end() || first[it->second] != kNotListed)
            continue;
        first[it->second] = k;
        --left;
    }
    // Layers of one name (none are made so) share the first's entry.
    for (int i = 0; i < layers; ++i)
        first[static_cast<std::size_t>(i)] = first[byName.at(folded(scene.Floor()->Layer(i)->GetName()))];
    return first;
}

void TObjectsManager::ApplyFloorTextures()
{
    if (!scene.Floor())
        return;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const std::vector<std::size_t> found = FirstFloorTextureLines();
    for (int i = 0; i < scene.Floor()->LayerCount(); ++i) {
        TObject3DLayer* layer = scene.Floor()->Layer(i);
        const std::string name = layer->GetName();
        float angle = project.Walls() ? project.Walls()->GetFloorTileAngle(i) : 0.0f;
        TDaneTeksturyObiektu* record = nullptr;
        bool fromFile = false, listed = false, savedTexture = false;

        if (project.FloorTextureTable() && found[static_cast<std::size_t>(i)] != kNotListed) {
            const TNumberedLines& lines = *project.FloorTextureTable();
            {
                const std::size_t k = found[static_cast<std::size_t>(i)];
                angle = static_cast<float>(lines[k].second);
                // The file holds the name as text (Windows-1250); the catalogue's
                // file names are paths (UTF-8).
                const std::string texture = tessavo::PathFromAnsi(lines[k + 2].first).string();
                const int width = lines[k + 1].second, height = lines[k + 2].second;
                record = width <= 0 || height <= 0 ? project.ObjectTextures()->FindByFileName(texture)
                                                   : project.ObjectTextures()->FindByFileNameAndSize(texture, width, height);
                fromFile = record != nullptr;
            }
        }
        if (!record && project.UsedTiles()) {
            TTile* tile = nullptr;
            record = ApplyListedTile(1, 0, name, layer, &tile, -1, -1);
            listed = record != nullptr;
        }
        if (!record)
            record = project.ObjectTextures()->FindByLayerName(name);
        if (TDaneTeksturyObiektu* s = FindListedFloorTexture(124, i, name)) {
            record = s;
            savedTexture = true;
        }
        if (!record || !record->Texture)
            continue;  // the layer keeps its grey from the rebuild

        const TTeksturaElementu* t = record->Texture;
        const int w = TruncToInt32(t->Width), h = TruncToInt32(t->Height);
        const bool confirmed = fromFile || listed || savedTexture;
        if (record->TileTexture) {
            if (confirmed) {
                scene.Floor()->SetLayerTexture(textures, i, t->GLTextureId, w, h, false, angle);
                continue;
            }
        } else {
            if (!t->TextureFilePath.empty() &&
                GetTextureByName(textures, t->RemoteAddress, t->TextureFilePath, false) == 0)
                continue;
            if (confirmed) {
                scene.Floor()->SetLayerMaterial(textures, i, t->RemoteAddress, t->TextureFilePath, w, h, false, angle,
                                              t->Colour, t->Transparency, false);
                continue;
            }
        }
        // Plain light grey with a grid of the texture's size.
        scene.Floor()->SetLayerMaterial(textures, i, std::string(), std::string(), w, h, true, 0.0f, 0xEEEEEE,
                                      100.0f, false);
    }
    project.SetFloorTextureTable(nullptr);
}

bool TObjectsManager::PaintWallZone(const TSurfaceRef& surface, const TTeksturaElementu& paint)
{
    int face = -1;
    TObject3D* object = surface.IsWall() ? MeshOfSurface(surface, &face) : nullptr;
    if (!object || face < 0)
        return false;
    const std::string& zoneKey = surface.layer;
    // A wall zone takes only what the walls offer for that zone.
    TDaneTeksturyObiektu* found = nullptr;
    if (const TWalls* walls = GetWalls(); walls && walls->WallTextures) {
        for (const auto& e : walls->WallTextures->Entries()) {
            if (e->Texture && tessavo::platform::CompareCp1250NoCase(e->Name, zoneKey) == 0 &&
                tessavo::platform::CompareCp1250NoCase(e->Texture->Name, paint.Name) == 0) {
                found = e.get();
                break;
            }
        }
    }
    TWallSegment* wall = found ? surface.wall : nullptr;
    if (!wall)
        return false;
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    SetLayerMaterialOf(object, face, paint, false);
    // The paint replaces the zone's tiles, decorative ones included.
    project.LayerTiles()->SetLayerTileAndTexture(wall, nullptr, nullptr, zoneKey);
    RemoveTileInserts(object, nullptr, zoneKey);
    PutWallZoneTexture(wall, zoneKey, found, nullptr);
    edit.Changed();
    return true;
}
