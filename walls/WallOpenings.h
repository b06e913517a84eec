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
        return true;
    }
    bool Remove(TWallOpening* e)
    {
        auto it = std::find(items.begin(), items.end(), e);
        if (it == items.end())
            return false;
        items.erase(it);
        return true;
    }
    int IndexOf(const TWallOpening* e) const
    {
        auto it = std::find(items.begin(), items.end(), e);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    void Clear() { items.clear(); }
    // In-place reordering used by the 3D build.
    void Swap(std::size_t a, std::size_t b) { std::swap(items[a], items[b]); }

private:
    std::vector<TWallOpening*> items;
};
