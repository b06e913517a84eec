#pragma once
// The used-tiles list: a transient snapshot of the tiles, tile inserts and
// layer textures on every wall zone and floor layer, taken before walls or
// the floor are rebuilt (or read from a project file) and laid again on the
// new meshes; the scene rebuild empties it at its end. The document owns it.
//
// Entries are found by kind, wall index (the wall's position as the builder
// counted it) and layer name; the document's side is in UsedTiles.cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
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

private:
    friend class TLoadedTileTextureListManager;
    // Its place in the list that made it (none when no list did).
    std::size_t position = static_cast<std::size_t>(-1);
};

// The entries are found through an index of their kind, wall index and
// layer name (its ASCII letters folded), made as they are first looked for:
// a list of a hundred thousand inserts costs each look-up what a list of
// one does. An entry's kind, wall index and layer name are set right after
// Append and not changed afterwards.
class TLoadedTileTextureListManager {
public:
    void Clear();
    int Count() const { return static_cast<int>(items.size()); }
    TLoadedTileTextureListItem* GetAt(int i) const
    {
        return i >= 0 && i < Count() ? items[static_cast<std::size_t>(i)].get() : nullptr;
    }
    const std::vector<std::unique_ptr<TLoadedTileTextureListItem>>& Items() const { return items; }
    // Appends and returns the new entry (owned by the list).
    TLoadedTileTextureListItem* Append()
    {
        items.push_back(std::make_unique<TLoadedTileTextureListItem>());
        items.back()->position = items.size() - 1;
        return items.back().get();
    }

    TLoadedTileTextureListItem* FindItem(std::int32_t kind, std::int32_t wallIndex,
                                         const std::string& layerName, std::int32_t groutWidth,
                                         std::int32_t groutColour) const;
    // The first match after `previous` (null: from the start) in list order;
    // null when there is none or `previous` is not in the list.
    TLoadedTileTextureListItem* FindNextItem(const TLoadedTileTextureListItem* previous,
                                             std::int32_t kind, std::int32_t wallIndex,
                                             const std::string& layerName,
                                             std::int32_t groutWidth,
                                             std::int32_t groutColour) const;
    TLoadedTileTextureListItem* FindItemIgnoringCase(std::int32_t kind, std::int32_t wallIndex,
                                                     const std::string& layerName) const;
    // The catalogue tile of an entry's tile and collection names, looked up
    // once for every entry of the list that names it.
    TTile* CatalogueTile(const TLoadedTileTextureListItem& item) const;

private:
    struct Key {
        std::int32_t kind, wallIndex;
        std::string layer;  // folded
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    // The entries of (kind, wall, layer ignoring case), positions in list order.
    const std::vector<std::size_t>* Bucket(std::int32_t kind, std::int32_t wallIndex, const std::string& layer) const;

    std::vector<std::unique_ptr<TLoadedTileTextureListItem>> items;
    mutable std::unordered_map<Key, std::vector<std::size_t>, KeyHash> index;
    mutable std::size_t indexed = 0;  // the entries the index holds, from the first
    mutable std::map<std::pair<std::string, std::string>, TTile*> tiles;
};
