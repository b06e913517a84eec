#include "catalogue/ObjectTextures.h"

#include "catalogue/TileTexture.h"
#include "platform/codepage/NoCase.h"

#include <algorithm>
#include <cctype>

namespace {

using tessavo::platform::EqualsAsciiNoCase;

// Blanks and control characters count as blanks at either end.
std::string trimmed(const std::string& s) {
    auto blank = [](unsigned char c) { return c <= ' '; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

TTeksturyObiektu::~TTeksturyObiektu() {
    Clear();
}

bool TTeksturyObiektu::Add(TTeksturaElementu* texture, uint8_t isDefault, const std::string& layerName) {
    if (!texture) return false;
    std::string name = trimmed(layerName);
    if (name == "*") name.clear();
    auto e = std::make_unique<TDaneTeksturyObiektu>();
    e->TileTexture = 0;
    e->Name = std::move(name);
    e->Texture = texture;
    e->Default = isDefault;
    entries_.push_back(std::move(e));
    return true;
}

void TTeksturyObiektu::Clear() {
    entries_.clear();
}

TDaneTeksturyObiektu* TTeksturyObiektu::GetAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByLayerName(const std::string& name) const {
    TDaneTeksturyObiektu* first = nullptr;
    for (const auto& e : entries_) {
        const bool candidate = (e->Texture && e->Name == name) || e->Name.empty();
        if (!candidate) continue;
        if (e->Default) return e.get();
        if (!first) first = e.get();
    }
    return first;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileName(const std::string& name) const {
    for (const auto& e : entries_)
        if (e->Texture && EqualsAsciiNoCase(e->Texture->FileNameStem(), name)) return e.get();
    return nullptr;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByFileNameAndSize(const std::string& name, int width,
                                                               int height) const {
    TDaneTeksturyObiektu* first = nullptr;
    for (const auto& e : entries_) {
        if (!e->Texture || !EqualsAsciiNoCase(e->Texture->FileNameStem(), name)) continue;
        if (static_cast<float>(width) == e->Texture->Width && static_cast<float>(height) == e->Texture->Height)
            return e.get();
        if (!first) first = e.get();
    }
    return first;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByTextureId(int id) const {
    for (const auto& e : entries_)
        if (e->Texture && e->Texture->Id == id) return e.get();
    return nullptr;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindBySyncCode(const std::string& code) const {
    for (const auto& e : entries_)
        if (e->Texture && e->Texture->SyncCode == code) return e.get();
    return nullptr;
}

std::unordered_map<std::string, TDaneTeksturyObiektu*> TTeksturyObiektu::FirstBySyncCode() const {
    std::unordered_map<std::string, TDaneTeksturyObiektu*> first;
    first.reserve(entries_.size());
    for (const auto& e : entries_)
        if (e->Texture) first.try_emplace(e->Texture->SyncCode, e.get());
    return first;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByLayerAndTextureId(const std::string& name, int id) const {
    TDaneTeksturyObiektu* answer = nullptr;
    for (const auto& e : entries_) {
        if (!e->Texture || e->Texture->Id != id) continue;
        if (EqualsAsciiNoCase(e->Name, name)) answer = e.get();
        else if (e->Name.empty() && !answer) answer = e.get();
    }
    return answer;
}
