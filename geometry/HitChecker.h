#pragma once
// Overlap and containment tests of two plan outlines held as integer regions.
// The checker only carries a region that its owner (a wall segment, the walls
// or a placed element) builds, replaces and deletes.

#include "platform/region/Region.h"

class THitChecker {
public:
    THitChecker() = default;

    void SetRegion(const tessavo::Region* region) { region_ = region; }
    const tessavo::Region* GetRegion() const { return region_; }

    // The two regions share at least one pixel. A checker without a region
    // overlaps nothing.
    bool Intersects(const THitChecker& other) const;
    // This region lies wholly inside the other; false for an empty or missing region.
    bool IsInside(const THitChecker& other) const;

private:
    const tessavo::Region* region_ = nullptr;  // not owned
};

// Approximate area by testing the centre of every step x step cell of the
// bounding box; 0 for a missing or empty region or a step below 1.
int RegionAreaBySampling(const tessavo::Region* region, int step);
