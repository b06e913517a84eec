#pragma once
// The program-wide record of which catalogue tile, with which tile texture,
// lies on each tiled surface (a wall zone, a floor layer, a layer of a placed
// element), and the object-texture records of the tile textures that were
// laid. Only pointers are kept: tiles, textures and surfaces belong elsewhere.
#include "catalogue/ObjectTextures.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TTile;
struct TTileTextureParameters;

// The value of one binding.
struct TTileAndTextureParameters {
    TTileAndTextureParameters() = default;
    TTileAndTextureParameters(TTile* tile, TTileTextureParameters* parameters, std::string name)
        : Tile(tile), TextureParameters(parameters), Name(std::move(name)) {}

    TTile* Tile = nullptr;                              // not owned
    // The parameters of the tile texture in use; their angle, grout width and
    // grout colour are the key under which the tile keeps that texture.
    TTileTextureParameters* TextureParameters = nullptr;  // not owned
    std::string Name;                                   // the layer the binding was made for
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
    void SetLayerTileAndTexture(const void* owner, TTile* tile, TTileTextureParameters* parameters,
                                const std::string& name);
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
    std::vector<std::unique_ptr<TDaneTeksturyObiektu>> objectTextures_;
};
