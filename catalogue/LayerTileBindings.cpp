#include "catalogue/LayerTileBindings.h"

namespace {

// A stored name begins with the given one; an empty given name never matches by itself.
bool beginsWith(const std::string& stored, const std::string& given) {
    return !given.empty() && stored.compare(0, given.size(), given) == 0;
}

}  // namespace

TTileObject3DLayerManager::~TTileObject3DLayerManager() {
    Clear();
}

void TTileObject3DLayerManager::SetLayerTileAndTexture(const void* owner, TTile* tile,
                                                       const TTileTextureParameters* parameters,
                                                       const std::string& name) {
    if (!owner) return;
    auto it = bindings_.begin();
    for (; it != bindings_.end(); ++it)
        if (it->first == owner && (name.empty() || beginsWith(it->second->Name, name))) break;
    if (it != bindings_.end()) {
        if (tile)
            it->second->Set(tile, parameters);
        else
            bindings_.erase(it);
        return;
    }
    if (tile) bindings_.emplace_back(owner, std::make_unique<TTileAndTextureParameters>(tile, parameters, name));
}

void TTileObject3DLayerManager::ForgetOwner(const void* owner) {
    std::erase_if(bindings_, [owner](const auto& binding) { return binding.first == owner; });
}

TTileAndTextureParameters* TTileObject3DLayerManager::GetLayerTileAndTexture(const void* owner,
                                                                             const std::string& name) const {
    for (const auto& [key, value] : bindings_) {
        if (owner && key == owner && (name.empty() || beginsWith(value->Name, name))) return value.get();
        if (!owner && beginsWith(value->Name, name)) return value.get();
    }
    return nullptr;
}

TDaneTeksturyObiektu* TTileObject3DLayerManager::GetOrAddObjectTexture(const std::string& name,
                                                                       TTeksturaElementu* texture) {
    for (const auto& r : objectTextures_)
        if (r->Texture == texture && beginsWith(name, r->Name)) return r.get();
    if (!texture) return nullptr;
    auto r = std::make_unique<TDaneTeksturyObiektu>();
    r->TileTexture = 1;
    r->Name = name;
    r->Texture = texture;
    r->Default = 1;
    objectTextures_.push_back(std::move(r));
    return objectTextures_.back().get();
}

void TTileObject3DLayerManager::Clear() {
    bindings_.clear();
    objectTextures_.clear();
}

TTileAndTextureParameters* TTileObject3DLayerManager::BindingAt(int index) const {
    if (index < 0 || index >= BindingCount()) return nullptr;
    return bindings_[static_cast<std::size_t>(index)].second.get();
}
