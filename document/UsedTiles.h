#pragma once
// The used-tiles list: a transient snapshot of the tiles, tile inserts and
// layer textures on every wall zone and floor layer, taken before walls or
// the floor are rebuilt (or read from a project file) and laid again on the
// new meshes; the scene rebuild empties it at its end. The document owns it.
//
// Entries are found by kind, wall index (the wall's position as the builder
// counted it) and layer name; the document's side is in UsedTiles.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTile;

class TLoadedTileTextureListItem {
public:
    // 1 floor-layer tile, 2 wall-layer tile, 3 tile inserted into one grid
    // cell of a wall zone, 123 texture of a wall layer, 124 texture of a floor layer.
    std::int32_t kind = 0;
    std::int32_t wallIndex = 0;
    std::string layerName;
    std::string tileName;
    std::string collectionName;
    TTile* tile = nullptr;  // not owned
    std::int32_t rotation = 0;
    std::int32_t groutWidth = 0;
    std::int32_t groutColour = 0xFFFFFF;
    std::int32_t cellRow = -1;
    std::int32_t cellColumn = -1;
    std::int32_t colour = 0xEEEEEE;
    std::int32_t textureId = -1;
};

class TLoadedTileTextureListManager {
public:
    void Clear() { items.clear(); }
    int Count() const { return static_cast<int>(items.size()); }
    TLoadedTileTextureListItem* GetAt(int i) const
    {
        return i >= 0 && i < Count() ? items[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // Appends and returns the new entry (owned by the list).
    TLoadedTileTextureListItem* Append()
    {
        items.push_back(std::make_unique<TLoadedTileTextureListItem>());
        return items.back().get();
    }

    TLoadedTileTextureListItem* FindItem(std::int32_t kind, std::int32_t wallIndex,
                                         const std::string& layerName, std::int32_t groutWidth,
                                         std::int32_t groutColour) const;
    TLoadedTileTextureListItem* FindNextItem(const TLoadedTileTextureListItem* previous,
                                             std::int32_t kind, std::int32_t wallIndex,
                                             const std::string& layerName,
                                             std::int32_t groutWidth,
                                             std::int32_t groutColour) const;
    TLoadedTileTextureListItem* FindItemIgnoringCase(std::int32_t kind, std::int32_t wallIndex,
                                                     const std::string& layerName) const;

    std::vector<std::unique_ptr<TLoadedTileTextureListItem>> items;
};
