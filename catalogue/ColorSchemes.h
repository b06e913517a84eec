#pragma once
// Colour schemes: named finishes of a catalogue element. A scheme carries its
// own layer-to-material pairs and a key into the element database's list of
// pairs; applying one puts each pair's material on its layer of the model.
// Schemes and pairs are values: lookups always hand out copies.
#include <cstdint>
#include <string>
#include <vector>

// One layer-to-material pair.
struct TParaWarstwaMaterial {
    int32_t SchemeKey = -1;   // pair-list key of the scheme the pair belongs to
    int32_t MaterialId = -1;  // id of a texture or material record
    std::string LayerName;    // empty or "*": every layer
};

class TParyWarstwaMaterialList {
public:
    std::vector<TParaWarstwaMaterial> Items;

    void Add(const TParaWarstwaMaterial& pair) { Items.push_back(pair); }
    int Count() const { return static_cast<int>(Items.size()); }
};

// One scheme. The empty scheme has id -1, empty texts and no pairs.
struct TKolorystyka {
    int32_t FirstNumber = 0;  // carried along; nothing reads it
    int32_t Id = -1;
    int32_t ElementId = -1;
    int32_t PairKey = -1;     // key of the scheme's pairs in the database's pair list
    std::string PreviewFile;  // picture kept in the element folder's "preview/"
    std::string PreviewAddress;
    std::string Price;        // as text; empty when none
    std::string File;
    std::string Name;
    TParyWarstwaMaterialList Pairs;

    bool IsEmpty() const { return Id == -1; }
};

class TKolorystykiList {
public:
    std::vector<TKolorystyka> Items;

    void Add(const TKolorystyka& scheme) { Items.push_back(scheme); }
    int Count() const { return static_cast<int>(Items.size()); }
    // A copy of the scheme at index; the empty scheme when the index is not below the count.
    TKolorystyka GetAt(unsigned index) const;
    // A copy of the last scheme with that id; the empty scheme when none.
    TKolorystyka FindById(int32_t id) const;
};

// Copies of the pairs whose scheme key equals key, in list order.
TParyWarstwaMaterialList SelectSchemePairs(const TParyWarstwaMaterialList& pairs, int32_t key);
