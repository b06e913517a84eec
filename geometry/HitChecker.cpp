#include "geometry/HitChecker.h"

#include <cstdint>
#include <limits>

bool THitChecker::Intersects(const THitChecker& other) const
{
    if (region_ == nullptr || other.region_ == nullptr)
        return false;
    return other.region_->Intersects(*region_);
}

bool THitChecker::IsInside(const THitChecker& other) const
{
    if (region_ == nullptr || other.region_ == nullptr || region_->IsEmpty())
        return false;
    // Nothing of it outside the other: the other's rows are made only where
    // this region lies.
    return region_->IsWithin(*other.region_);
}

int RegionAreaBySampling(const tessavo::Region* region, int step)
{
    if (region == nullptr || region->IsEmpty() || step < 1)
        return 0;
    const tessavo::RegionRect box = region->BoundingBox();
    // The centres of the cells, counted along the region's rows: a 10 m
    // footprint is a few thousand rows, not a million points.
    const std::int64_t half = step / 2;
    if (box.left + half > std::numeric_limits<int>::max() || box.top + half > std::numeric_limits<int>::max())
        return 0;
    const std::int64_t area = region->CountGridPoints(static_cast<int>(box.left + half),
                                                      static_cast<int>(box.top + half), step) *
                              static_cast<std::int64_t>(step) * step;
    return static_cast<int>(area);
}
