#include "geometry/HitChecker.h"

#include <cstdint>

bool THitChecker::Intersects(const THitChecker& other) const
{
    if (region_ == nullptr || other.region_ == nullptr)
        return false;
    return !other.region_->Intersected(*region_).IsEmpty();
}

bool THitChecker::IsInside(const THitChecker& other) const
{
    if (region_ == nullptr || other.region_ == nullptr || region_->IsEmpty())
        return false;
    // Nothing of it outside the other: the other's rows are made only where
    // this region lies.
    return region_->Subtracted(*other.region_).IsEmpty();
}

int RegionAreaBySampling(const tessavo::Region* region, int step)
{
    if (region == nullptr || region->IsEmpty() || step < 1)
        return 0;
    const tessavo::RegionRect box = region->BoundingBox();
    const int half = step / 2;
    std::int64_t area = 0;
    // 64-bit counters so that the loops end even next to the int range.
    for (std::int64_t y = box.top; y <= box.bottom; y += step)
        for (std::int64_t x = box.left; x <= box.right; x += step)
            if (region->Contains(static_cast<int>(x + half), static_cast<int>(y + half)))
                area += static_cast<std::int64_t>(step) * step;
    return static_cast<int>(area);
}
