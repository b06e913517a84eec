#pragma once
// The record of which catalogue tile, with which tile texture, lies on each
// tiled surface of a project (a wall zone, a floor layer, a layer of a placed
// element), and the object-texture records of the tile textures that were
// laid; the project's model keeps it (TDocumentModel::LayerTiles). Tiles, textures and surfaces belong elsewhere: a binding points at its
// tile and keeps its own copy of the texture key it was laid with.
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TTile;

// The value of one binding: the tile laid and what was asked of its texture.
struct TTileAndTextureParameters {
    TTileAndTextureParameters() = default;
    TTileAndTextureParameters(TTile* tile, const TTileTextureParameters* parameters, std::string name)
        : Name(std::move(name)) {
        Set(tile, parameters);
    }
    // TextureParameters points into the binding itself.
    TTileAndTextureParameters(const TTileAndTextureParameters&) = delete;
    TTileAndTextureParameters& operator=(const TTileAndTextureParameters&) = delete;

    // Takes the tile and a copy of the parameters (null: none).
    void Set(TTile* tile, const TTileTextureParameters* parameters) {
        Tile = tile;
        if (parameters) key_ = *parameters;
        TextureParameters = parameters ? &key_ : nullptr;
    }

    TTile* Tile = nullptr;  // not owned
    // What the surface was laid with: the angle, grout width and grout
    // colour under which the tile keeps the texture. A copy of what was
    // given, so that it stays what was asked for whatever becomes of the
    // texture (a picture that comes later, another variant made current);
    // null when nothing was given.
    TTileTextureParameters* TextureParameters = nullptr;
    std::string Name;  // the layer the binding was made for

private:
    TTileTextureParameters key_;
};

class TTileObject3DLayerManager {
public:
    TTileObject3DLayerManager() = default;
    ~TTileObject3DLayerManager();
    TTileObject3DLayerManager(const TTileObject3DLayerManager&) = delete;
    TTileObject3DLayerManager& operator=(const TTileObject3DLayerManager&) = delete;

    // Records, updates (non-null tile) or removes (null tile) the binding of
    // (owner, name). A given name reaches the owner's first binding whose
    // name begins with it; an empty name reaches the owner's first binding.
    // A null owner does nothing.
    void SetLayerTileAndTexture(const void* owner, TTile* tile, const TTileTextureParameters* parameters,
                                const std::string& name);
    // Removes every binding of the owner: a surface that goes takes them
    // along, so that a later one at the same address finds none.
    void ForgetOwner(const void* owner);
    // The owner's first binding whose name begins with name (any name when
    // name is empty); with a null owner, the first binding of any owner whose
    // name begins with a non-empty name. Still owned by the manager.
    TTileAndTextureParameters* GetLayerTileAndTexture(const void* owner, const std::string& name) const;
    // The first record for this texture whose name is a beginning of the
    // given name; else a new record (tile texture, default) unless the texture is null.
    TDaneTeksturyObiektu* GetOrAddObjectTexture(const std::string& name, TTeksturaElementu* texture);
    void Clear();

    int BindingCount() const { return static_cast<int>(bindings_.size()); }
    int ObjectTextureCount() const { return static_cast<int>(objectTextures_.size()); }
    // The binding at index in list order (null outside), for readers that list them all.
    TTileAndTextureParameters* BindingAt(int index) const;

private:
    std::vector<std::pair<const void*, std::unique_ptr<TTileAndTextureParameters>>> bindings_;
    // Each owner's bindings in list order: a look-up by owner reads the
    // few of one surface, not every binding of the project.
    std::unordered_map<const void*, std::vector<TTileAndTextureParameters*>> byOwner_;
    std::vector<std::unique_ptr<TDaneTeksturyObiektu>> objectTextures_;
    // Each texture's records in list order: a room of many tile keys finds a
    // key's record among the few of its own texture.
    std::unordered_map<const TTeksturaElementu*, std::vector<TDaneTeksturyObiektu*>> byTexture_;
};
