#pragma once
// Doors and windows set into a wall segment, as far as the walls read them:
// the plan position of the opening's centre, its width along the wall, its
// height and its elevation above the floor. The list does not own the
// openings; the walls reorder it, move entries between the lists of two
// pieces of a split wall and read it back.
//
// This is the walls' seam to the placed elements of the catalogue: the
// document hands each opening in as a TWallOpening whose fields mirror the
// placed element's plan x, plan y, size x (width), size z (height) and
// elevation.

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

struct TWallOpening {
    float x = 0.0f;          // plan position of the centre (plan units)
    float y = 0.0f;
    float width = 0.0f;      // along the wall, mm
    float depth = 0.0f;      // across the wall, mm (not read by the walls)
    float height = 0.0f;     // mm
    float elevation = 0.0f;  // bottom above the floor, mm
};

class TWallOpeningList {
public:
    int Count() const { return static_cast<int>(items.size()); }
    TWallOpening* GetAt(unsigned index) const
    {
        return index < items.size() ? items[index] : nullptr;
    }
    bool Add(TWallOpening* e)
    {
        if (!e)
            return false;
        items.push_back(e);
        ++listed[e];
        return true;
    }
    bool Remove(TWallOpening* e)
    {
        const auto at = listed.find(e);
        if (at == listed.end())
            return false;
        items.erase(std::find(items.begin(), items.end(), e));
        if (--at->second == 0)
            listed.erase(at);
        return true;
    }
    int IndexOf(const TWallOpening* e) const
    {
        if (!Holds(e))
            return -1;
        return static_cast<int>(std::find(items.begin(), items.end(), e) - items.begin());
    }
    // Whether the list holds the opening, found without looking through it.
    bool Holds(const TWallOpening* e) const { return listed.count(e) > 0; }
    void Clear()
    {
        items.clear();
        listed.clear();
    }
    // In-place reordering used by the 3D build.
    void Swap(std::size_t a, std::size_t b) { std::swap(items[a], items[b]); }
    // Orders the openings by key(opening), those of equal keys keeping their
    // order; each key is worked out once.
    template <class Key>
    void SortBy(Key key)
    {
        std::vector<std::pair<double, TWallOpening*>> keyed;
        keyed.reserve(items.size());
        for (TWallOpening* e : items)
            keyed.emplace_back(key(*e), e);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            items[i] = keyed[i].second;
    }

private:
    std::vector<TWallOpening*> items;
    std::unordered_map<const TWallOpening*, int> listed;  // how often each is listed
};
