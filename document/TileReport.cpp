/*
 * Gathers area and piece counts per tile in an ordered list that is filled, merged and then
 * walked. Amounts are rounded on their way in, so with RoundUp set a merge sums numbers that are
 * already whole. The walk keeps no cursor but finds its place again from the item pointer handed
 * back, so that item must not have been cleared or merged away in between.
 */
#include "document/TileReport.h"

#include <algorithm>
#include <cmath>

namespace {

TTileReportItemManager*& InstanceSlot()
{
    static TTileReportItemManager* instance = nullptr;
    return instance;
}

}  // namespace

double RoundUpQuantity(double value, double noise)
{
    // std::ceil would hand infinity and NaN on into the sums; here they count as nothing.
    if (!std::isfinite(value))
        return 0.0;
    const double nearest = std::round(value);
    // The same for every size: a tolerance that grew with the value would
    // swallow a real part of a tile in a large count.
    if (std::fabs(value - nearest) <= noise)
        return nearest;
    return std::ceil(value);
}

double PiecesForArea(double area, double tileArea)
{
    // The noise is divided too, which turns it from an area into pieces: for 0.05 m2 tiles it is
    // 0.0004, so 4.8000025 / 0.05 = 96.00005 still gives 96.
    return tileArea > 0.0 ? RoundUpQuantity(area / tileArea, kAreaNoise / tileArea) : 0.0;
}

TTileReportItemManager* TTileReportItemManager::Instance()
{
    TTileReportItemManager*& slot = InstanceSlot();
    if (!slot)
        slot = new TTileReportItemManager();
    return slot;
}

void TTileReportItemManager::DestroyInstance()
{
    delete InstanceSlot();  // the destructor clears the slot
}

TTileReportItemManager::TTileReportItemManager() = default;

TTileReportItemManager::~TTileReportItemManager()
{
    // A manager made without Instance() must leave the shared slot alone.
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

void TTileReportItemManager::Clear() { Items.clear(); }

void TTileReportItemManager::Add(TTile* key, const double& area, const double& pieces)
{
    if (!key)
        return;
    auto item = std::make_unique<TTileReportItem>();
    item->Key = key;
    item->Area = RoundUp ? RoundUpQuantity(area, kAreaNoise) : area;
    item->Pieces = RoundUp ? RoundUpQuantity(pieces, kPieceNoise) : pieces;
    Items.emplace_back(key, std::move(item));
}

TTileReportItem* TTileReportItemManager::NextItem(const TTileReportItem* previous) const
{
    if (!previous)
        return Items.empty() ? nullptr : Items.front().second.get();
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].second.get() == previous)
            return i + 1 < Items.size() ? Items[i + 1].second.get() : nullptr;
    return nullptr;
}

void TTileReportItemManager::MergeByKey()
{
    for (std::size_t front = 0; front < Items.size(); ++front) {
        // Stays valid through the erasures below, which shift the pairs but not the items they
        // own.
        TTileReportItem& first = *Items[front].second;
        // From the back, so that removing an entry moves none still to be visited.
        for (std::size_t i = Items.size() - 1; i > front; --i) {
            if (Items[i].first != Items[front].first)
                continue;
            first.Area += Items[i].second->Area;
            first.Pieces += Items[i].second->Pieces;
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
