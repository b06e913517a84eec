#pragma once
// Object textures: which catalogue textures may dress the layers of one 3D
// object (a catalogue element, the floor, the walls). Each record names a
// layer (empty: any layer) and points at a texture record it does not own.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TTeksturaElementu;

// One object-texture record. The layer tile bindings keep a list of the same
// records for the tile textures that were laid.
class TDaneTeksturyObiektu {
public:
    // 1 when Texture is a tile texture (TTileTexture) with its own GL id,
    // 0 for a colour or material texture loaded by file name.
    uint8_t TileTexture = 0;
    std::string Name;                         // layer or zone name; empty = any layer
    TTeksturaElementu* Texture = nullptr;     // not owned
    uint8_t Default = 0;                      // the layer's first-choice texture
};

class TTeksturyObiektu {
public:
    TTeksturyObiektu() = default;
    virtual ~TTeksturyObiektu();
    TTeksturyObiektu(const TTeksturyObiektu&) = delete;
    TTeksturyObiektu& operator=(const TTeksturyObiektu&) = delete;

    // Appends a record for the texture; the layer name is trimmed and "*"
    // stands for every layer (stored as ""). False, and nothing added, for a
    // null texture.
    bool Add(TTeksturaElementu* texture, uint8_t isDefault, const std::string& layerName);
    // Deletes every record; the textures stay.
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    // Null when the index is negative or not below Count.
    TDaneTeksturyObiektu* GetAt(int index) const;

    // Exact name (case counts) or an any-layer record; the first such record
    // marked default wins, else the first one in list order.
    TDaneTeksturyObiektu* FindByLayerName(const std::string& name) const;
    // Texture file name without folder and extension, case ignored.
    TDaneTeksturyObiektu* FindByFileName(const std::string& name) const;
    // As FindByFileName, preferring a texture of exactly width x height mm.
    TDaneTeksturyObiektu* FindByFileNameAndSize(const std::string& name, int width, int height) const;
    TDaneTeksturyObiektu* FindByTextureId(int id) const;
    // Synchronisation code, case counts.
    TDaneTeksturyObiektu* FindBySyncCode(const std::string& code) const;
    // What FindBySyncCode finds, for every code at once: for a reader that
    // asks for many codes of a list that does not change meanwhile.
    std::unordered_map<std::string, TDaneTeksturyObiektu*> FirstBySyncCode() const;
    // The last record with that texture id whose name equals name (case
    // ignored); failing that, the first any-layer record with that id.
    TDaneTeksturyObiektu* FindByLayerAndTextureId(const std::string& name, int id) const;

    // The first and the last record whose texture's file name (what follows
    // the last slash or backslash of its path) is fileName, ASCII letters folded;
    // null when there is none. Found through an index made at the first such
    // question and dropped when a record is added or the list cleared, for
    // readers that ask for many (a rebuild asks for each painted zone of
    // each wall): the records' textures and their paths may not change
    // meanwhile, and it is not for readers on several threads at once.
    TDaneTeksturyObiektu* FirstByTextureFileName(const std::string& fileName) const;
    TDaneTeksturyObiektu* LastByTextureFileName(const std::string& fileName) const;

    const std::vector<std::unique_ptr<TDaneTeksturyObiektu>>& Entries() const { return entries_; }

private:
    using FirstAndLast = std::pair<TDaneTeksturyObiektu*, TDaneTeksturyObiektu*>;
    const FirstAndLast* ByTextureFileName(const std::string& fileName) const;

    std::vector<std::unique_ptr<TDaneTeksturyObiektu>> entries_;
    // By texture file name, letters folded; made on demand.
    mutable std::unordered_map<std::string, FirstAndLast> byFileName_;
    mutable bool byFileNameMade_ = false;
};
