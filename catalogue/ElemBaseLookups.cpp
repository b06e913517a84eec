// Lookups of the element database: selections for the object catalogue,
// elements and textures by id, name or path, the floor's and the walls'
// default textures, colour schemes. None of them changes the database.
#include "catalogue/ElemBase.h"

#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "platform/codepage/NoCase.h"

#include <algorithm>
#include <utility>

namespace {

using tessavo::platform::CompareAsciiNoCase;
using tessavo::platform::EqualsAsciiNoCase;

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view s)
{
    // Control characters count as blanks too. The unsigned char keeps bytes above 127 from turning
    // negative and being cut off as blanks.
    auto blank = [](unsigned char c) { return c <= ' '; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The runs between commas; empty runs give no item.
std::vector<std::string> splitGroupIds(const std::string& ids)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The test is "<=" so that a start at the very end still gets a last turn, which finds no
    // comma and adds nothing. For "3,,12" the turns start at 0, 2 and 3 and give "3" and "12";
    // start then becomes 6, past the size of 5, and the loop ends. Items keep their blanks, which
    // the caller trims.
    while (start <= ids.size()) {
        std::size_t comma = ids.find(',', start);
        if (comma == std::string::npos)
            comma = ids.size();
        if (comma > start)
            items.push_back(ids.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// The part after the last "\", "/" or ":".
std::string_view fileNamePart(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    // A path without any separator is a file name already; one that ends in a separator gives an
    // empty part.
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The lists hold elements and textures by pointer (an entry may be null)
// and schemes by value.
template <class T>
bool present(T* const& p)
{
    return p != nullptr;
}
template <class T>
bool present(const std::unique_ptr<T>& p)
{
    return p != nullptr;
}
// A scheme held by value cannot be missing. This overload lets findFirst use the same loop for
// lists of pointers and lists of values.
bool present(const TKolorystyka&) { return true; }
template <class T>
T& itemOf(T* const& p)
{
    return *p;
}
template <class T>
T& itemOf(const std::unique_ptr<T>& p)
{
    return *p;
}
const TKolorystyka& itemOf(const TKolorystyka& k) { return k; }

// Whether the lookup's map was made of the list as it stands, and the mark
// that it now is.
template <class Lookup, class Items>
bool madeOf(const Lookup& lookup, const Items& items)
{
    // Address and size reveal a list that grew, shrank or moved, at no cost per item. They do not
    // reveal items replaced within the same storage, which is why findFirst checks each hit and
    // why the readers call ForgetLookups.
    return lookup.made && lookup.data == static_cast<const void*>(items.data()) && lookup.size == items.size();
}
template <class Lookup, class Items>
void markMadeOf(Lookup& lookup, const Items& items)
{
    lookup.data = items.data();
    lookup.size = items.size();
    lookup.made = true;
}

// The position of the first item whose key is `key` (of the last with
// `last`; npos when none), from the lookup's map, made first when it is not
// of the list as it stands. A position whose item no longer has the key (an
// item changed in place) makes the map again.
template <class Lookup, class Items, class KeyOf>
std::size_t findFirst(Lookup& lookup, const Items& items, const typename decltype(Lookup::first)::key_type& key,
                      KeyOf keyOf, bool last = false)
{
    // The first pass may work with an old map. If its hit proves out of date, the second pass
    // makes the map again and looks once more. The caller must hold the lookups' lock, as both the
    // map and its mark can change here.
    for (int pass = 0; pass < 2; ++pass) {
        if (!madeOf(lookup, items)) {
            lookup.first.clear();
            lookup.first.reserve(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!present(items[i]))
                    continue;
                // With the keys 5, 7, 5 the map gets position 0 for key 5 through try_emplace,
                // which keeps the entry that is there, and position 2 through insert_or_assign,
                // which overwrites it.
                if (!last)
                    lookup.first.try_emplace(keyOf(itemOf(items[i])), i);
                else
                    lookup.first.insert_or_assign(keyOf(itemOf(items[i])), i);
            }
            markMadeOf(lookup, items);
        }
        const auto it = lookup.first.find(key);
        // A miss is final and does not make the map again, so a key written into an item in place
        // is found only after ForgetLookups or a change of the list's address or size.
        if (it == lookup.first.end())
            return std::string::npos;
        // The order matters: the position is checked against the size before it is used as an
        // index, and the item for null before its key is read.
        if (it->second < items.size() && present(items[it->second]) && keyOf(itemOf(items[it->second])) == key)
            return it->second;
        lookup.made = false;
    }
    return std::string::npos;
}

// Name and code as one key, ASCII letters folded: the name's length first, so
// that no two pairs make the same key.
std::string nameAndCodeKey(std::string_view name, std::string_view code)
{
    // Without the length, "AB" with "C" and "A" with "BC" would both give "ABC"; with it they give
    // "2:ABC" and "1:ABC".
    return std::to_string(name.size()) + ":" + tessavo::platform::UpperAscii(name) +
           tessavo::platform::UpperAscii(code);
}

// The elements of producer ("*": any) that keep accepts, in list order, once
// for "*" as groupIds and once more for each listed group (trimmed, any case)
// that names theirs; null when there are none.
template <class Keep>
std::unique_ptr<TElementLista> selectByProducerAndGroups(const std::vector<TElement*>& elements,
                                                         const std::string& producer, const std::string& groupIds,
                                                         Keep keep)
{
    const std::vector<std::string> items = splitGroupIds(groupIds);
    std::unique_ptr<TElementLista> result;
    // The list is made at the first hit, so a null result and "nothing matched" are the same
    // thing, and callers must test for null.
    auto add = [&](TElement* e) {
        if (!result)
            result = std::make_unique<TElementLista>();
        result->Add(e);
    };
    for (TElement* e : elements) {
        TElementDaneBazowe* b = e->GetBaseData();
        // The producer must match exactly, case included, unlike the group ids below.
        if (producer != "*" && b->Producer != producer)
            continue;
        if (!keep(*b))
            continue;
        if (groupIds == "*")
            add(e);
        // There is no break after a match: groupIds of "3, 3" adds an element of group 3 twice.
        // Trimming is what lets the second item, " 3", match.
        for (const std::string& item : items)
            if (EqualsAsciiNoCase(trimmed(item), b->GroupId))
                add(e);
    }
    return result;
}

}  // namespace

std::unique_ptr<TElementLista> TElemBase::SelectElements(const std::string& producer,
                                                         const std::string& groupIds) const
{
    auto any = [](const TElementDaneBazowe&) { return true; };
    std::unique_ptr<TElementLista> result = selectByProducerAndGroups(Elements->Items(), producer, groupIds, any);
    if (result) {
        // Only the new list is sorted, so the database keeps its order, on which positions in the
        // lookups depend. The stable sort leaves elements whose names differ only in ASCII case in
        // list order.
        std::stable_sort(result->Items().begin(), result->Items().end(), [](TElement* a, TElement* b) {
            return CompareAsciiNoCase(a->GetBaseData()->Name, b->GetBaseData()->Name) < 0;
        });
    }
    return result;
}

std::unique_ptr<TElementLista> TElemBase::SelectElementsInPriceRange(const std::string& producer,
                                                                     const std::string& groupIds,
                                                                     float lowest, float highest) const
{
    // A price that is not a number fails both comparisons.
    return selectByProducerAndGroups(Elements->Items(), producer, groupIds, [&](const TElementDaneBazowe& b) {
        // Both limits belong to the range, and a lowest above highest selects nothing. Unlike
        // SelectElements, the result stays in list order.
        return b.Price >= lowest && b.Price <= highest;
    });
}

TElement* TElemBase::FindElementById(int32_t id, bool searchSecondListFirst) const
{
    // The second list is scanned from the start, without a map or the lock. When it has no such
    // id, the search goes on in the main list.
    if (searchSecondListFirst && SecondElements) {
        for (TElement* e : SecondElements->Items())
            if (e && e->GetBaseData()->Id == id)
                return e;
    }
    if (!Elements)
        return nullptr;
    const std::vector<TElement*>& items = std::as_const(*Elements).Items();
    // An element at the position of its id is the first place to look.
    if (id >= 0 && static_cast<std::size_t>(id) < items.size() && items[static_cast<std::size_t>(id)] &&
        items[static_cast<std::size_t>(id)]->GetBaseData()->Id == id)
        return items[static_cast<std::size_t>(id)];
    // The method is const, yet findFirst may remake the shared map, hence the lock. The mutex is
    // not recursive, so code that holds it must not call another lookup that takes it.
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    const std::size_t at =
        findFirst(lookups_->elementsById, items, id, [](TElement& e) { return e.GetBaseData()->Id; });
    return at == std::string::npos ? nullptr : items[at];
}

TElement* TElemBase::FindElementByNameAndSyncCode(const std::string& name, const std::string& syncCode) const
{
    if (!Elements)
        return nullptr;
    const std::vector<TElement*>& items = std::as_const(*Elements).Items();
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    // The wanted pair and each element's pair go through the same nameAndCodeKey, which is what
    // makes the search ignore ASCII case in both parts. Of several equal pairs the first in the
    // list is found.
    const std::size_t at = findFirst(lookups_->elementsByNameAndCode, items, nameAndCodeKey(name, syncCode),
                                     [](TElement& e) {
                                         const TElementDaneBazowe* b = e.GetBaseData();
                                         return nameAndCodeKey(b->Name, b->SyncCode);
                                     });
    return at == std::string::npos ? nullptr : items[at];
}

TTeksturaElementu* TElemBase::FindTextureById(int32_t id) const
{
    const std::size_t n = Textures.size();
    // The texture at the position of its id wins over an earlier one with the same id: with the
    // ids 1, 1 a search for 1 returns position 1, while the map would give position 0. The pointer
    // stays owned by Textures and is dead once that list is cleared.
    if (id >= 0 && static_cast<std::size_t>(id) < n && Textures[static_cast<std::size_t>(id)] &&
        Textures[static_cast<std::size_t>(id)]->Id == id)
        return Textures[static_cast<std::size_t>(id)].get();
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    const std::size_t at =
        findFirst(lookups_->texturesById, Textures, id, [](const TTeksturaElementu& t) { return t.Id; });
    return at == std::string::npos ? nullptr : Textures[at].get();
}

TTeksturaElementu* TElemBase::FindTextureByPath(const std::string& path) const
{
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    // Paths are compared as exact text, so another case or another kind of slash is a different
    // path.
    const std::size_t at = findFirst(lookups_->texturesByPath, Textures, path,
                                     [](const TTeksturaElementu& t) { return t.TextureFilePath; });
    return at == std::string::npos ? nullptr : Textures[at].get();
}

void TElemBase::ForgetLookups()
{
    // Only the marks are cleared; each map is emptied and refilled by the next lookup that needs
    // it. This is needed when a list is cleared and filled again: a vector keeps its storage on
    // clear, so 40 new textures in place of 40 old ones could show the same address and size.
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    for (auto* made : {&lookups_->elementsById.made, &lookups_->elementsByNameAndCode.made,
                       &lookups_->texturesById.made, &lookups_->texturesByPath.made, &lookups_->schemesById.made,
                       &lookups_->pairsByScheme.made})
        *made = false;
}

TTeksturaElementu* TElemBase::FindTextureByFileName(const std::string& path) const
{
    // Folders are left out on both sides, so "C:\a\tile.jpg" finds a texture stored as
    // "kolory/tile.jpg". The name itself must match exactly, and the first match wins.
    const std::string_view wanted = fileNamePart(path);
    for (const auto& t : SecondTextures)
        if (fileNamePart(t->TextureFilePath) == wanted)
            return t.get();
    return nullptr;
}

TTeksturaElementu* TElemBase::FindTextureByFileNameInTextures(const std::string& path) const
{
    const std::string_view wanted = fileNamePart(path);
    // An empty path, or one that ends in a separator, names no file. Without this return it would
    // match the first texture whose path has no file name either.
    if (wanted.empty())
        return nullptr;
    for (const auto& t : Textures)
        if (fileNamePart(t->TextureFilePath) == wanted)
            return t.get();
    return nullptr;
}

void TElemBase::GetTexturesForFloor(TTeksturyObiektu* container) const
{
    // Only an empty container gets the defaults; textures it already holds are left as they are.
    if (!container || container->Count() > 0)
        return;
    for (const auto& link : LayerLinks)
        if (EqualsAsciiNoCase(link->LayerName, "FLOOR"))
            container->Add(FindTextureById(link->TextureId), link->Default ? 1 : 0, "");
}

const std::vector<std::string>& TElemBase::WallKeysFor(const std::string& layerLinkName)
{
    // The lists are static because the method returns references to them: they are built once and
    // stay valid after the call. The full list is the only one with "SCIANA_GORA", and
    // "SCIANA_FRAMUGA" is in all four.
    static const std::vector<std::string> walls = {
        "SCIANA_PLYTKI",  "SCIANA_DECOR",   "SCIANA_KOLOR",   "SCIANA_FRAMUGA", "SCIANA2_PLYTKI",
        "SCIANA2_DECOR",  "SCIANA2_KOLOR",  "SCIANA3_PLYTKI", "SCIANA3_DECOR",  "SCIANA3_KOLOR",
        "SCIANA4_PLYTKI", "SCIANA4_DECOR",  "SCIANA4_KOLOR",  "SCIANA_GORA",    "FRAMUGA_PLYTKI",
        "FRAMUGA_DECOR",  "FRAMUGA_KOLOR"};
    static const std::vector<std::string> walls0 = {"SCIANA_PLYTKI", "SCIANA2_PLYTKI", "SCIANA3_PLYTKI",
                                                    "SCIANA4_PLYTKI", "SCIANA_FRAMUGA"};
    static const std::vector<std::string> walls1 = {"SCIANA_DECOR", "SCIANA2_DECOR", "SCIANA3_DECOR",
                                                    "SCIANA4_DECOR", "SCIANA_FRAMUGA"};
    static const std::vector<std::string> walls2 = {"SCIANA_KOLOR",   "SCIANA2_KOLOR", "SCIANA3_KOLOR",
                                                    "SCIANA4_KOLOR",  "SCIANA_FRAMUGA", "FRAMUGA_PLYTKI",
                                                    "FRAMUGA_DECOR",  "FRAMUGA_KOLOR"};
    // Any other layer name gets this shared empty list, so the reference is valid in every case
    // and callers test it with empty().
    static const std::vector<std::string> none;
    if (EqualsAsciiNoCase(layerLinkName, "WALLS")) return walls;
    if (EqualsAsciiNoCase(layerLinkName, "WALLS0")) return walls0;
    if (EqualsAsciiNoCase(layerLinkName, "WALLS1")) return walls1;
    if (EqualsAsciiNoCase(layerLinkName, "WALLS2")) return walls2;
    return none;
}

void TElemBase::GetTexturesForWalls(TTeksturyObiektu* container) const
{
    if (!container || container->Count() > 0)
        return;
    for (const auto& link : LayerLinks) {
        const std::vector<std::string>& keys = WallKeysFor(link->LayerName);
        if (keys.empty())
            continue;
        // The texture is looked up once per link and added once per key: a link to "WALLS0" makes
        // five entries with the same texture and the same default mark.
        TTeksturaElementu* t = FindTextureById(link->TextureId);
        for (const std::string& key : keys)
            container->Add(t, link->Default ? 1 : 0, key);
    }
}

TKolorystyka TElemBase::GetColorScheme(int32_t id) const
{
    if (!ColourSchemes)
        return TKolorystyka{};
    const std::vector<TKolorystyka>& items = ColourSchemes->Items;
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    // The final true makes the last scheme of an id count, where the element and texture lookups
    // take the first. With the ids 4, 9, 4 a search for 4 copies the scheme at position 2.
    const std::size_t at =
        findFirst(lookups_->schemesById, items, id, [](const TKolorystyka& k) { return k.Id; }, true);
    return at == std::string::npos ? TKolorystyka{} : items[at];
}

TParyWarstwaMaterialList TElemBase::SchemePairs(int32_t key) const
{
    TParyWarstwaMaterialList result;
    if (!LayerMaterialPairs)
        return result;
    const std::vector<TParaWarstwaMaterial>& items = LayerMaterialPairs->Items;
    const std::lock_guard<std::mutex> hold(lookups_->lock);
    auto& lookup = lookups_->pairsByScheme;
    for (int pass = 0; pass < 2; ++pass) {
        if (!madeOf(lookup, items)) {
            lookup.positions.clear();
            // Positions are appended in rising order, so a scheme's pairs come out in list order.
            // The keys 4, 9, 4 give 4 the positions 0 and 2, and 9 the position 1.
            for (std::size_t i = 0; i < items.size(); ++i)
                lookup.positions[items[i].SchemeKey].push_back(i);
            markMadeOf(lookup, items);
        }
        const auto it = lookup.positions.find(key);
        if (it == lookup.positions.end())
            return result;
        // Every stored position must still be in the list and carry the key before any pair is
        // copied; one outdated position makes the whole map again.
        const bool current = std::all_of(it->second.begin(), it->second.end(), [&](std::size_t i) {
            return i < items.size() && items[i].SchemeKey == key;
        });
        if (current) {
            for (std::size_t i : it->second)
                result.Add(items[i]);
            return result;
        }
        lookup.made = false;
    }
    // A map just made agrees with its list, so this is reached only if the list changes during the
    // call. The pairs are then selected from the list directly, without the map.
    return SelectSchemePairs(*LayerMaterialPairs, key);
}
