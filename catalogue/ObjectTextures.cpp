/*
 * Keeps the records that tie layer names to textures, in the order they were added, and answers
 * look-ups by layer, file name, size, id or synchronisation code. Most look-ups walk the list, so
 * list order decides between equal matches. Look-ups by full texture file name go through an index
 * of plain pointers into the records, which Add and Clear drop and the next such question builds
 * again.
 */
#include "catalogue/ObjectTextures.h"

#include "catalogue/TileTexture.h"
#include "platform/codepage/NoCase.h"

#include <algorithm>
#include <cctype>

namespace {

using tessavo::platform::EqualsAsciiNoCase;

// Blanks and control characters count as blanks at either end.
std::string trimmed(const std::string& s) {
    // Taking the byte as unsigned keeps values from 0x80 up, such as parts of UTF-8 letters, from
    // counting as negative and being trimmed.
    auto blank = [](unsigned char c) { return c <= ' '; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The file name of a path without its folder, ASCII letters folded.
std::string foldedFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(tessavo::platform::FoldAscii(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TTeksturyObiektu::~TTeksturyObiektu() {
    Clear();
}

bool TTeksturyObiektu::Add(TTeksturaElementu* texture, uint8_t isDefault, const std::string& layerName) {
    if (!texture) return false;
    std::string name = trimmed(layerName);
    // Compared after trimming, so " * " stands for every layer too.
    if (name == "*") name.clear();
    auto e = std::make_unique<TDaneTeksturyObiektu>();
    e->TileTexture = 0;
    e->Name = std::move(name);
    e->Texture = texture;
    e->Default = isDefault;
    entries_.push_back(std::move(e));
    byFileName_.clear();
    byFileNameMade_ = false;
    return true;
}

void TTeksturyObiektu::Clear() {
    // The index points into these records, so it has to go with them.
    entries_.clear();
    byFileName_.clear();
    byFileNameMade_ = false;
}

// The first record with a name fills both halves of the pair and later ones replace only the
// second. With records A "x/Oak.jpg" and B "y/oak.JPG", the key "oak.jpg" holds (A, B). The
// question is folded but not cut at a slash, so it must be a bare file name. The pointer returned
// lasts until the next Add or Clear.
const TTeksturyObiektu::FirstAndLast* TTeksturyObiektu::ByTextureFileName(const std::string& fileName) const {
    if (!byFileNameMade_) {
        byFileName_.clear();
        for (const auto& e : entries_) {
            if (!e->Texture) continue;
            const auto [at, added] = byFileName_.try_emplace(foldedFileName(e->Texture->TextureFilePath), e.get(), e.get());
            if (!added) at->second.second = e.get();
        }
        byFileNameMade_ = true;
    }
    std::string key = fileName;
    for (char& c : key) c = static_cast<char>(tessavo::platform::FoldAscii(static_cast<unsigned char>(c)));
    const auto found = byFileName_.find(key);
    return found == byFileName_.end() ? nullptr : &found->second;
}

TDaneTeksturyObiektu* TTeksturyObiektu::FirstByTextureFileName(const std::string& fileName) const {
    const FirstAndLast* found = ByTextureFileName(fileName);
    return found ? found->first : nullptr;
}

TDaneTeksturyObiektu* TTeksturyObiektu::LastByTextureFileName(const std::string& fileName) const {
    const FirstAndLast* found = ByTextureFileName(fileName);
    return found ? found->second : nullptr;
}

TDaneTeksturyObiektu* TTeksturyObiektu::GetAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
}

TDaneTeksturyObiektu* TTeksturyObiektu::FindByLayerName(const std::string& name) const {
    TDaneTeksturyObiektu* first = nullptr;
    for (const auto& e : entries_) {
        // Any-layer records compete on equal terms with named ones: with "wall" (not default)
        // followed by "" (default), asking for "wall" gives the second.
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
        // The sizes must be equal exactly, without tolerance; a record that matches by name alone
        // is kept as the fallback.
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
        // A named match overwrites whatever was found before, while an any-layer record is taken
        // only when there is no answer yet. With "", "Door" and "door" under one id, asking for
        // "DOOR" gives the third.
        if (EqualsAsciiNoCase(e->Name, name)) answer = e.get();
        else if (e->Name.empty() && !answer) answer = e.get();
    }
    return answer;
}
