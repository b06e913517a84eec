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
    const auto list = byOwner_.find(owner);
    if (list != byOwner_.end()) {
        std::vector<TTileAndTextureParameters*>& mine = list->second;
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            TTileAndTextureParameters* binding = *it;
            if (!name.empty() && !beginsWith(binding->Name, name)) continue;
            if (tile) {
                binding->Set(tile, parameters);
                return;
            }
            mine.erase(it);
            if (mine.empty()) byOwner_.erase(list);
            std::erase_if(bindings_, [binding](const auto& b) { return b.second.get() == binding; });
            return;
        }
    }
    if (!tile) return;
    bindings_.emplace_back(owner, std::make_unique<TTileAndTextureParameters>(tile, parameters, name));
    byOwner_[owner].push_back(bindings_.back().second.get());
}

void TTileObject3DLayerManager::ForgetOwner(const void* owner) {
    if (byOwner_.erase(owner) == 0) return;
    std::erase_if(bindings_, [owner](const auto& binding) { return binding.first == owner; });
}

TTileAndTextureParameters* TTileObject3DLayerManager::GetLayerTileAndTexture(const void* owner,
                                                                             const std::string& name) const {
    if (owner) {
        const auto list = byOwner_.find(owner);
        if (list == byOwner_.end()) return nullptr;
        for (TTileAndTextureParameters* binding : list->second)
            if (name.empty() || beginsWith(binding->Name, name)) return binding;
        return nullptr;
    }
    for (const auto& [key, value] : bindings_)
        if (beginsWith(value->Name, name)) return value.get();
    return nullptr;
}

TDaneTeksturyObiektu* TTileObject3DLayerManager::GetOrAddObjectTexture(const std::string& name,
                                                                       TTeksturaElementu* texture) {
    if (!texture) return nullptr;
    std::vector<TDaneTeksturyObiektu*>& mine = byTexture_[texture];
    for (TDaneTeksturyObiektu* r : mine)
        if (beginsWith(name, r->Name)) return r;
    auto r = std::make_unique<TDaneTeksturyObiektu>();
    r->TileTexture = 1;
    r->Name = name;
    r->Texture = texture;
    r->Default = 1;
    mine.push_back(r.get());
    objectTextures_.push_back(std::move(r));
    return objectTextures_.back().get();
}

void TTileObject3DLayerManager::Clear() {
    bindings_.clear();
    byOwner_.clear();
    objectTextures_.clear();
    byTexture_.clear();
}

TTileAndTextureParameters* TTileObject3DLayerManager::BindingAt(int index) const {
    if (index < 0 || index >= BindingCount()) return nullptr;
    return bindings_[static_cast<std::size_t>(index)].second.get();
}
