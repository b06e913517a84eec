// The used-tiles list: what lies on the walls and the floor, carried across a
// rebuild of their meshes.
#include "document/UsedTiles.h"

#include <algorithm>

#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/NoCase.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

namespace {

// Compares the layer name with its case, because the bucket it filters was chosen without case. A
// groutWidth of -1 accepts any grout and skips the colour as well; any other value needs both
// width and colour to be equal.
bool Matches(const TLoadedTileTextureListItem& item, std::int32_t kind, std::int32_t wallIndex,
             const std::string& layerName, std::int32_t groutWidth, std::int32_t groutColour)
{
    if (item.kind != kind || item.wallIndex != wallIndex || item.layerName != layerName)
        return false;
    return groutWidth == -1 || (item.groutWidth == groutWidth && item.groutColour == groutColour);
}

// The file name of a texture path without its folder.
std::string FileNameOf(const std::string& path)
{
    // Either separator may come last; a path with neither is taken whole.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- the list ----

namespace {

// Changes ASCII capitals only and keeps every other byte, so the result does not depend on the
// locale: "PODLOGA3" becomes "podloga3".
std::string Folded(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace

// Packs the kind into the upper 32 bits and the wall index into the lower ones, then mixes that
// with the hash of the layer name. The unsigned cast keeps a negative wall index from spreading
// its sign over the kind. The layer has to be folded already, as Bucket does, or names differing
// in case would land under different keys.
std::size_t TLoadedTileTextureListManager::KeyHash::operator()(const Key& k) const
{
    const std::size_t h = std::hash<std::string>()(k.layer);
    return h ^ (std::hash<std::int64_t>()((static_cast<std::int64_t>(k.kind) << 32) ^
                                          static_cast<std::uint32_t>(k.wallIndex)) +
                0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Destroys the entries, so pointers got from Append or a search end here. The index must go with
// them because it stores positions, and the counter too: left at 5, it would make Bucket pass over
// the first five entries of the next list.
void TLoadedTileTextureListManager::Clear()
{
    items.clear();
    index.clear();
    indexed = 0;
    tiles.clear();
}

// Catches up first: entries appended since the last look-up are filed, each one once, starting at
// `indexed`. An entry is filed under the fields it has at that moment, so a search made between
// Append and the setting of its kind, wall and layer would leave it under the wrong key until
// Clear. Though const, this writes the mutable index, so two threads must not search at once.
const std::vector<std::size_t>* TLoadedTileTextureListManager::Bucket(std::int32_t kind, std::int32_t wallIndex,
                                                                      const std::string& layer) const
{
    for (; indexed < items.size(); ++indexed) {
        const TLoadedTileTextureListItem& item = *items[indexed];
        index[Key{item.kind, item.wallIndex, Folded(item.layerName)}].push_back(indexed);
    }
    // find rather than [], so that a miss does not leave an empty bucket behind;
    // FindItemIgnoringCase relies on that.
    const auto it = index.find(Key{kind, wallIndex, Folded(layer)});
    return it == index.end() ? nullptr : &it->second;
}

TLoadedTileTextureListItem* TLoadedTileTextureListManager::FindItem(std::int32_t kind, std::int32_t wallIndex,
                                                                    const std::string& layerName,
                                                                    std::int32_t groutWidth,
                                                                    std::int32_t groutColour) const
{
    return FindNextItem(nullptr, kind, wallIndex, layerName, groutWidth, groutColour);
}

TLoadedTileTextureListItem* TLoadedTileTextureListManager::FindNextItem(const TLoadedTileTextureListItem* previous,
                                                                        std::int32_t kind, std::int32_t wallIndex,
                                                                        const std::string& layerName,
                                                                        std::int32_t groutWidth,
                                                                        std::int32_t groutColour) const
{
    const std::vector<std::size_t>* bucket = Bucket(kind, wallIndex, layerName);
    std::size_t from = 0;
    if (previous) {
        // The stored position gives the place without a search. Comparing the pointer found there
        // turns away an item of another list, and an item made by no list has a position beyond
        // any size. `previous` is read here, so it must still exist.
        if (previous->position >= items.size() || items[previous->position].get() != previous)
            return nullptr;
        from = previous->position + 1;
    }
    if (!bucket)
        return nullptr;
    // Positions in a bucket rise, since entries are filed in list order, so a binary search finds
    // where to go on: in a bucket of 2, 5, 9 a search after position 5 starts from 6 and lands on
    // 9.
    for (auto it = std::lower_bound(bucket->begin(), bucket->end(), from); it != bucket->end(); ++it)
        if (Matches(*items[*it], kind, wallIndex, layerName, groutWidth, groutColour))
            return items[*it].get();
    return nullptr;
}

TLoadedTileTextureListItem* TLoadedTileTextureListManager::FindItemIgnoringCase(std::int32_t kind,
                                                                                std::int32_t wallIndex,
                                                                                const std::string& layerName) const
{
    const std::vector<std::size_t>* bucket = Bucket(kind, wallIndex, layerName);
    // Matches is not needed: sharing a bucket already means equal kind, wall and folded name. The
    // bucket has a front because it is created by its first push_back.
    return bucket ? items[bucket->front()].get() : nullptr;
}

// A null answer is remembered like a found tile, so a name missing from the catalogue is looked up
// once and stays null until Clear.
TTile* TLoadedTileTextureListManager::CatalogueTile(const TLoadedTileTextureListItem& item) const
{
    const auto [it, added] = tiles.try_emplace({item.tileName, item.collectionName}, nullptr);
    if (added)
        it->second = TTilesDBLoader::Instance()->FindTile(item.tileName, item.collectionName, std::string());
    return it->second;
}

// ---- building the list from the meshes ----

void TObjectsManager::BuildWallTilesList(int leaveOut, bool keep3DObjects, bool listInserts)
{
    if (!project.Walls())
        return;
    // An existing list is added to, not replaced, so wall and floor entries can stand in the same
    // one.
    if (!project.UsedTiles())
        project.SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
    TTileObject3DLayerManager* bindings = project.LayerTiles();

    // The wall number the entries carry. It rises before the checks for a missing or kept mesh, so
    // those walls still use up a number: of four walls with leaveOut 1, walls 0, 2 and 3 are
    // counted as 0, 1 and 2.
    int counted = -1;
    for (int i = 0; i < static_cast<int>(project.Walls()->Segments.size()); ++i) {
        if (i == leaveOut)
            continue;  // not counted: the indices are those after its removal
        ++counted;
        TWallSegment* wall = project.Walls()->Segments[static_cast<std::size_t>(i)];
        if (!wall || !wall->Object3D)
            continue;
        // A wall the rebuild under way keeps as it is (CreateWalls3D) needs
        // nothing of the list: a zone of a hundred thousand inserts is not
        // listed for nothing.
        if (keep3DObjects && keepFittingWalls && !WallMeshSetAside(wall) && WallMeshFits(wall, wall->Object3D))
            continue;
        for (TObject3DLayer* layer : wall->Object3D->Layers) {
            const std::string& name = layer->GetName();
            // A bound tile goes before a texture, so a layer gives at most one entry of its own,
            // and none when it has neither.
            if (TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(wall, name)) {
                TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
                item->kind = 2;
                item->wallIndex = counted;
                item->layerName = name;
                item->tileName = bound->Tile ? bound->Tile->name : std::string();
                // Without parameters the entry keeps the defaults of its class for rotation and
                // grout.
                if (bound->TextureParameters) {
                    item->rotation = bound->TextureParameters->Angle;
                    item->groutWidth = bound->TextureParameters->GroutWidth;
                    item->groutColour = bound->TextureParameters->GroutColour;
                }
                item->colour = 0xEEEEEE;
                // Inserts follow the entry of their zone and take the same wall number; a zone
                // without a bound tile lists none.
                if (listInserts)
                    ListInsertsOfGrid(wall->GetTileGridCreator(name), counted);
            } else if (layer->Params.TextureId > 0 && !layer->GetTextureFileName().empty()) {
                // Only a texture file can be found again; a plain colour has
                // no file name and the zone gets its colour from its slot.
                TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
                item->kind = 123;
                item->layerName = name;
                item->colour = 0xEEEEEE;
                item->textureId = layer->Params.TextureId;
                item->tileName = layer->GetTextureFileName();
                item->wallIndex = counted;
            }
        }
        // Comes last because the loop above still reads layer names and texture files from the
        // mesh.
        if (!keep3DObjects)
            DropWallMesh(wall);
    }
}

// The used-tiles list must exist before the call; both callers see to that. Zone name, row and
// column come from the insert's own id, while the wall number is handed in because the caller
// counts it. Rotation and grout keep their defaults, which do not affect FindNextListedInsert, as
// it searches with any grout.
void TObjectsManager::ListInsertsOfGrid(const void* grid, int wallIndex)
{
    if (!grid)
        return;
    project.TileInserts()->ForEachInsertOfGrid(grid, [&](const TTileObject3DLayer& insert,
                                                          const TTileLayer3DListIdData& id) {
        TLoadedTileTextureListItem* entry = project.UsedTiles()->Append();
        entry->kind = 3;
        entry->layerName = id.ZoneName;
        entry->wallIndex = wallIndex;
        entry->cellRow = id.Row;
        entry->cellColumn = id.Column;
        entry->tileName = insert.Tile ? insert.Tile->name : std::string();
        entry->colour = 0xEEEEEE;
    });
}

// grids[z] belongs to the zone named kWallBandLayerNames[z], so the six grids must come in the
// order of that table. A zone is passed over when it has no grid, when the mesh lacks its layer,
// or when the wall has no tile bound to it.
void TObjectsManager::ListInsertsOfMesh(const TWallSegment* wall, const TObject3D* mesh, int wallIndex,
                                        const std::array<const void*, 6>& grids)
{
    if (!mesh || !project.UsedTiles())
        return;
    // As BuildWallTilesList lists them: after the zones that carry a tile.
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    for (std::size_t z = 0; z < grids.size(); ++z)
        if (grids[z] && mesh->FindLayerByName(kWallBandLayerNames[z]) >= 0 &&
            bindings->GetLayerTileAndTexture(wall, kWallBandLayerNames[z]))
            ListInsertsOfGrid(grids[z], wallIndex);
}

void TObjectsManager::BuildFloorTilesList()
{
    if (!scene.Floor() || !project.Walls())
        return;
    if (!project.UsedTiles())
        project.SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    for (int k = 0; k < project.Walls()->GetFloorPolygonCount(); ++k) {
        // OutlineMap leads from the polygon's new number to its layer in the floor mesh that still
        // stands. If it maps 0 to 2, layer 2 is read and its entry is named PODLOGA0. A polygon
        // without a counterpart gets no entry.
        const auto earlier = project.Walls()->OutlineMap.find(k);
        if (earlier == project.Walls()->OutlineMap.end())
            continue;
        const int j = earlier->second;
        if (j < 0 || j >= scene.Floor()->LayerCount())
            continue;
        TObject3DLayer* layer = scene.Floor()->Layer(j);
        // Both kinds are named by the polygon's new number: a floor whose
        // polygons were renumbered keeps what lay on each of them.
        const std::string newName = "PODLOGA" + std::to_string(k);
        // The binding is still held under the old layer and its old name; only the entry takes the
        // new one.
        if (TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(layer, layer->GetName())) {
            TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
            // wallIndex stays 0 for floor tiles. It is part of the search key, so a look-up of
            // this kind has to pass 0 and tell the polygons apart by layer name.
            item->kind = 1;
            item->layerName = newName;
            item->tileName = bound->Tile ? bound->Tile->name : std::string();
            if (bound->TextureParameters) {
                item->rotation = bound->TextureParameters->Angle;
                item->groutWidth = bound->TextureParameters->GroutWidth;
                item->groutColour = bound->TextureParameters->GroutColour;
            }
            item->colour = 0xEEEEEE;
        } else if (layer->Params.TextureId > 0 && !layer->GetTextureFileName().empty()) {
            TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
            item->kind = 124;
            item->layerName = newName;
            item->colour = 0xEEEEEE;
            item->textureId = layer->Params.TextureId;
            item->tileName = layer->GetTextureFileName();
            // Unlike a floor tile, a floor texture carries the polygon number here as well, and a
            // search must pass the same number.
            item->wallIndex = k;
        }
    }
}

// ---- laying the listed tiles again ----

TDaneTeksturyObiektu* TObjectsManager::ApplyListedTile(int kind, int wallIndex, const std::string& layerName,
                                                       const void* owner, TTile** tile, int groutWidth,
                                                       int groutColour)
{
    if (tile)
        *tile = nullptr;
    if (!project.UsedTiles())
        return nullptr;
    TLoadedTileTextureListItem* item = project.UsedTiles()->FindItem(kind, wallIndex, layerName, groutWidth, groutColour);
    if (!item)
        return nullptr;
    item->tile = project.UsedTiles()->CatalogueTile(*item);
    if (!item->tile)
        return nullptr;
    // Handed out before the texture is made, so a caller can receive a tile together with a null
    // result.
    if (tile)
        *tile = item->tile;
    // Angle and grout come from the entry found, not from the arguments, where a grout width of -1
    // may only mean that any will do.
    TTileTextureParameters key;
    key.Angle = item->rotation;
    TTileTexture* texture = item->tile->GetTexture(scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr, key,
                                                   item->groutWidth, item->groutColour);
    if (!texture)
        return nullptr;
    // Bound only once the texture exists, so a failed look-up leaves the owner's binding
    // untouched. The stored parameters are the texture's own current ones, not the key built
    // above.
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    bindings->SetLayerTileAndTexture(owner, item->tile, texture->GetCurrentParameters(), layerName);
    return bindings->GetOrAddObjectTexture(layerName, texture);
}

TDaneTeksturyObiektu* TObjectsManager::FindListedWallTexture(int kind, int wallIndex, const std::string& layerName,
                                                             const void* /*owner*/)
{
    if (!project.UsedTiles() || !project.Walls() || !project.Walls()->WallTextures)
        return nullptr;
    // For texture entries tileName holds the picture's file name, perhaps with a folder. The
    // folder is cut off before the comparison, so a picture is found again by its name alone.
    const TLoadedTileTextureListItem* item = project.UsedTiles()->FindItemIgnoringCase(kind, wallIndex, layerName);
    if (!item)
        return nullptr;
    // The first of the walls' textures whose picture has that file name.
    return project.Walls()->WallTextures->FirstByTextureFileName(FileNameOf(item->tileName));
}

TDaneTeksturyObiektu* TObjectsManager::FindListedFloorTexture(int kind, int wallIndex, const std::string& layerName)
{
    if (!project.UsedTiles() || !project.ObjectTextures())
        return nullptr;
    const TLoadedTileTextureListItem* item = project.UsedTiles()->FindItemIgnoringCase(kind, wallIndex, layerName);
    if (!item)
        return nullptr;
    // The last of the floor's textures whose picture has that file name.
    return project.ObjectTextures()->LastByTextureFileName(FileNameOf(item->tileName));
}

// Walks the inserts of one zone: start with null, then pass back each result until null comes. An
// insert whose tile is not in the catalogue is still returned, with a null *tile, so the end of
// the walk must be judged by the result and not by the tile.
TLoadedTileTextureListItem* TObjectsManager::FindNextListedInsert(TLoadedTileTextureListItem* previous, int wallIndex,
                                                                  const std::string& zoneName, TTile** tile)
{
    if (tile)
        *tile = nullptr;
    if (!project.UsedTiles())
        return nullptr;
    TLoadedTileTextureListItem* item = project.UsedTiles()->FindNextItem(previous, 3, wallIndex, zoneName, -1, -1);
    if (!item)
        return nullptr;
    item->tile = project.UsedTiles()->CatalogueTile(*item);
    if (tile)
        *tile = item->tile;
    return item;
}
