#include "catalogue/ElementEx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <span>
#include <utility>

#include "geometry/PlanGeometry.h"

namespace {

std::mutex& servicesMutex()
{
    static std::mutex m;
    return m;
}

TPlacedElementServices& servicesSlot()
{
    static TPlacedElementServices s;
    return s;
}

// Truncation toward zero that stays defined for any float: not-a-number
// gives 0 and values beyond the limit give the limit.
int TruncClamped(double v, int limit)
{
    if (std::isnan(v))
        return 0;
    if (v >= limit)
        return limit;
    if (v <= -limit)
        return -limit;
    return static_cast<int>(v);
}

// Positions stay well inside int so that moving a footprint cannot overflow.
constexpr int kMaxPlanPosition = 1 << 29;

const float kNotPlaced = std::bit_cast<float>(0xFFFFFFFFu);

}  // namespace

TElementEx::TElementEx(TElement* catalogueElement)
    : X(kNotPlaced), Y(kNotPlaced), catalogue_(catalogueElement)
{
    if (catalogue_) {
        const TElementDaneBazowe* b = catalogue_->GetBaseData();
        SizeX = b->SizeX;
        SizeY = b->SizeY;
        SizeZ = b->SizeZ;
        Elevation = b->InsertionHeight;
        ColourSchemeId = catalogue_->ColourSchemeId;
    }
}

TElementEx::~TElementEx()
{
    // The holder points into the placed footprint: let go of it first.
    holder_->SetRegion(nullptr);
}

bool TElementEx::LoadPlanSymbol() { return catalogue_ ? catalogue_->LoadPlanSymbol() : false; }
bool TElementEx::LoadPreview(int w, int h) { return catalogue_ ? catalogue_->LoadPreview(w, h) : false; }
bool TElementEx::LoadModel() { return catalogue_ ? catalogue_->LoadModel() : false; }
TElementDaneBazowe* TElementEx::GetBaseData() { return catalogue_ ? catalogue_->GetBaseData() : nullptr; }
std::shared_ptr<const QImage> TElementEx::GetPreview()
{
    return catalogue_ ? catalogue_->GetPreview() : nullptr;
}
TObject3D* TElementEx::GetModel() { return catalogue_ ? catalogue_->GetModel() : nullptr; }

TTeksturyObiektu* TElementEx::GetObjectTextures()
{
    return catalogue_ ? catalogue_->GetObjectTextures() : nullptr;
}

void TElementEx::SetAngle(float angle)
{
    if (angle > 359.0f)
        angle -= 360.0f;
    if (angle == Angle)
        return;
    PreviousAngle = Angle;
    Angle = angle;
    RebuildNeeded = 1;
    BuildFootprintRegion();
}

const tessavo::Region* TElementEx::BuildFootprintRegion()
{
    holder_->SetRegion(nullptr);
    baseFootprint_.reset();
    placedFootprint_.reset();
    trialRows_.reset();
    sampledArea_ = -1;

    const double s = PlanScale();
    const double w = SizeX, d = SizeY;
    const int lim = kMaxFootprintHalfSide;
    const int left = TruncClamped(-w * s * 0.5, lim);
    const int right = TruncClamped(w * s * 0.5 + 0.5, lim);
    const int top = TruncClamped(-d * s * 0.5, lim);
    const int bottom = TruncClamped(d * s * 0.5 + 0.5, lim);

    const TPoint origin{0, 0};
    const std::array<TPoint, 4> corners{
        RotatePoint2D(TPoint{left, top}, origin, -double(Angle)),
        RotatePoint2D(TPoint{right, top}, origin, -double(Angle)),
        RotatePoint2D(TPoint{right, bottom}, origin, -double(Angle)),
        RotatePoint2D(TPoint{left, bottom}, origin, -double(Angle)),
    };
    // Kept as its outline: the rows of a 10 m element are some 14,000 bands,
    // which ten thousand elements would hold at once; tests against walls and
    // other footprints look at the outlines first and make rows only where
    // the two come near.
    outline_ = corners;
    const tessavo::RegionPolygon outline{corners, tessavo::FillMode::Winding};
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    baseFootprint_ = std::make_unique<tessavo::Region>(tessavo::Region::Combined(
        std::span<const tessavo::RegionPolygon>(&outline, 1), {}, tessavo::RegionRect{lo, lo, hi, hi}));

    placedFootprint_ = std::make_unique<tessavo::Region>(*baseFootprint_);
    // An element that is not placed yet keeps its footprint about the origin.
    placedFootprint_->Offset(TruncClamped(X, kMaxPlanPosition), TruncClamped(Y, kMaxPlanPosition));
    SyncHolder();
    return baseFootprint_.get();
}

const tessavo::Region* TElementEx::GetFootprintRegion()
{
    if (!placedFootprint_)
        BuildFootprintRegion();
    return placedFootprint_.get();
}

void TElementEx::OffsetFootprintRegion(int dx, int dy)
{
    if (!placedFootprint_) {
        BuildFootprintRegion();
        return;
    }
    placedFootprint_->Offset(dx, dy);
    trialRows_.reset();
}

int TElementEx::FootprintAreaBySampling(int step)
{
    const tessavo::Region* region = GetFootprintRegion();
    if (sampledArea_ < 0 || sampledStep_ != step) {
        sampledArea_ = RegionAreaBySampling(region, step);
        sampledStep_ = step;
    }
    return sampledArea_;
}

std::array<TPoint, 4> TElementEx::FootprintOutline()
{
    GetFootprintRegion();
    return outline_;
}

bool TElementEx::TakeFootprintAreaBySampling(const std::array<TPoint, 4>& outline, int step, int area)
{
    if (area < 0 || FootprintOutline() != outline)
        return false;
    sampledArea_ = area;
    sampledStep_ = step;
    return true;
}

THitChecker* TElementEx::GetFootprintRegionRef()
{
    GetFootprintRegion();
    SyncHolder();
    return holder_.get();
}

void TElementEx::SyncHolder()
{
    holder_->SetRegion(placedFootprint_.get());
}

void TElementEx::TestCollision(const THitChecker& other, TPoint& results, TElementEx* otherElement,
                               int dy, int dx)
{
    results = TPoint{0, 0};
    if (otherElement && !InCupboardMode()) {
        if (IsBelowFloor() || otherElement->IsBelowFloor() || otherElement->Top() < Elevation)
            return;
    }
    if (!GetFootprintRegion())
        return;

    // The footprint is tested where it would be, on a moved copy, so the
    // element's own footprint never changes under the test.
    const auto overlapsMovedBy = [&](int mx, int my) {
        if (mx == 0 && my == 0)
            return holder_->Intersects(other) ? 1 : 0;
        tessavo::Region moved = *placedFootprint_;
        if (!moved.Offset(mx, my))
            return 0;
        THitChecker h;
        h.SetRegion(&moved);
        return h.Intersects(other) ? 1 : 0;
    };
    if (dx != 0 && dy != 0) {
        results.x = results.y = overlapsMovedBy(dx, dy);
    } else if (dx != 0) {
        results.x = overlapsMovedBy(dx, 0);
    } else if (dy != 0) {
        results.y = overlapsMovedBy(0, dy);
    } else {
        results.x = results.y = overlapsMovedBy(0, 0);
    }
}

bool TElementEx::IsInsideRegionAt(const THitChecker& region, int dx, int dy)
{
    if (!GetFootprintRegion() || !region.GetRegion())
        return false;
    if (trialsOpen_ && !trialRows_)
        trialRows_ = std::make_unique<tessavo::Region>(placedFootprint_->Banded());
    const tessavo::Region& footprint = trialRows_ ? *trialRows_ : *placedFootprint_;
    return !footprint.IsEmpty() && footprint.IsWithin(*region.GetRegion(), dx, dy);
}

TElementEx::FootprintTrials::FootprintTrials(TElementEx& element)
    : element_(element), outer_(!std::exchange(element.trialsOpen_, true))
{
}

TElementEx::FootprintTrials::~FootprintTrials()
{
    if (!outer_)
        return;
    element_.trialsOpen_ = false;
    element_.trialRows_.reset();
}

bool TElementEx::IsBelowFloor()
{
    const TElementDaneBazowe* b = GetBaseData();
    return b && b->BelowFloor != 0;
}

bool TElementEx::IsPlaced() const
{
    return !std::isnan(X) && !std::isnan(Y);
}

void TElementEx::SetServices(TPlacedElementServices services)
{
    std::lock_guard<std::mutex> lock(servicesMutex());
    servicesSlot() = std::move(services);
}

double TElementEx::PlanScale()
{
    std::function<double()> f;
    {
        std::lock_guard<std::mutex> lock(servicesMutex());
        f = servicesSlot().PlanScale;
    }
    return f ? f() : 1.0;
}

bool TElementEx::InCupboardMode()
{
    std::function<bool()> f;
    {
        std::lock_guard<std::mutex> lock(servicesMutex());
        f = servicesSlot().InCupboardMode;
    }
    return f ? f() : false;
}

namespace {

// The draw-order key: rank 0 above the floor, ordered by top; rank 1 below it.
struct DrawKey {
    bool below;
    float top;
};

// True when a must come before b in the finished order.
bool DrawsBefore(const DrawKey& a, const DrawKey& b)
{
    if (a.below != b.below)
        return b.below;
    return !a.below && a.top < b.top;
}

bool SameDrawKey(const DrawKey& a, const DrawKey& b) { return !DrawsBefore(a, b) && !DrawsBefore(b, a); }

// The exchange passes themselves: n passes over neighbouring pairs, a pair
// kept only when its order is strict. Used only where a top is not a number,
// which has no order the faster forms below could rely on.
void ExchangePasses(std::vector<TElementEx*>& v, const std::vector<DrawKey>& keys)
{
    const std::size_t n = v.size();
    std::vector<DrawKey> k = keys;
    for (std::size_t pass = 0; pass < n; ++pass) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const DrawKey& q = k[j];
            const DrawKey& r = k[j + 1];
            const bool keep = (r.below && !q.below) || (!q.below && !r.below && r.top > q.top);
            if (!keep) {
                std::swap(v[j], v[j + 1]);
                std::swap(k[j], k[j + 1]);
            }
        }
    }
}

// The passes exchange equal neighbours too, so elements of equal key do not
// keep their order; what they end in follows from where the greater keys
// stand. Per group of equal key: a pass that finds no greater key before the
// group's first member carries that member over the members that precede the
// first greater key, and a member has joined that leading run once as many
// passes have gone by as there are greater keys before it. So each group is a
// queue: members join at the back on their pass, and every pass moves the
// front to the back.
void OrderedLikeThePasses(std::vector<TElementEx*>& v, const std::vector<DrawKey>& keys)
{
    const std::size_t n = v.size();
    std::vector<std::size_t> byKey(n);
    for (std::size_t i = 0; i < n; ++i)
        byKey[i] = i;
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](std::size_t a, std::size_t b) { return DrawsBefore(keys[a], keys[b]); });
    std::vector<std::size_t> rank(n);
    std::size_t groups = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && !SameDrawKey(keys[byKey[i - 1]], keys[byKey[i]]))
            ++groups;
        rank[byKey[i]] = groups;
    }
    ++groups;

    // greaterBefore[i]: how many elements before i have a greater key
    // (a Fenwick tree over the ranks).
    std::vector<std::size_t> tree(groups + 1, 0);
    std::vector<std::size_t> greaterBefore(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t atMost = 0;
        for (std::size_t r = rank[i] + 1; r > 0; r -= r & (~r + 1))
            atMost += tree[r];
        greaterBefore[i] = i - atMost;
        for (std::size_t r = rank[i] + 1; r <= groups; r += r & (~r + 1))
            ++tree[r];
    }

    std::vector<TElementEx*> out;
    out.reserve(n);
    std::deque<std::size_t> queue;
    // byKey holds each group's members in their original order.
    for (std::size_t s = 0; s < n;) {
        std::size_t e = s + 1;
        while (e < n && rank[byKey[e]] == rank[byKey[s]])
            ++e;
        if (e - s == 1) {
            out.push_back(v[byKey[s]]);
            s = e;
            continue;
        }
        queue.clear();
        std::size_t next = s;
        std::size_t pass = 1;  // passes are counted from 1
        while (pass <= n) {
            while (next < e && greaterBefore[byKey[next]] < pass)
                queue.push_back(byKey[next++]);
            const std::size_t until = next < e ? greaterBefore[byKey[next]] + 1 : n + 1;
            if (queue.size() > 1) {
                const std::size_t turns = (until - pass) % queue.size();
                for (std::size_t t = 0; t < turns; ++t) {
                    queue.push_back(queue.front());
                    queue.pop_front();
                }
            }
            pass = until;
        }
        for (std::size_t i : queue)
            out.push_back(v[i]);
        s = e;
    }
    v = std::move(out);
}

} // namespace

void SortElementsByDrawOrder(std::vector<TElementEx*>& v)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::vector<DrawKey> keys(n);
    bool numbers = true;
    bool ordered = true;  // all but the last already in draw order
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = DrawKey{v[i]->IsBelowFloor(), v[i]->Top()};
        numbers = numbers && (keys[i].below || !std::isnan(keys[i].top));
        if (i > 0 && i + 1 < n && DrawsBefore(keys[i], keys[i - 1]))
            ordered = false;
    }
    if (!numbers) {
        ExchangePasses(v, keys);
        return;
    }
    if (!ordered) {
        OrderedLikeThePasses(v, keys);
        return;
    }

    // The common case, one element added to an ordered list, in one sweep:
    // with every greater key after it, a group of g turns n times (n mod g),
    // and the new element's group turns once per greater key before the new
    // member joins its back, then turns with it for the remaining passes.
    const DrawKey added = keys[n - 1];
    std::vector<TElementEx*> out;
    out.reserve(n);
    bool placed = false;
    const auto turned = [&](std::size_t s, std::size_t e, std::size_t turns) {
        const std::size_t from = out.size();
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(s), v.begin() + static_cast<std::ptrdiff_t>(e));
        std::rotate(out.begin() + static_cast<std::ptrdiff_t>(from),
                    out.begin() + static_cast<std::ptrdiff_t>(from + turns % (e - s)), out.end());
    };
    for (std::size_t s = 0; s + 1 < n;) {
        std::size_t e = s + 1;
        while (e + 1 < n && SameDrawKey(keys[e], keys[s]))
            ++e;
        const std::size_t g = e - s;
        if (!placed && SameDrawKey(keys[s], added)) {
            const std::size_t greater = (n - 1) - e;
            const std::size_t from = out.size();
            turned(s, e, greater);
            out.push_back(v[n - 1]);
            std::rotate(out.begin() + static_cast<std::ptrdiff_t>(from),
                        out.begin() + static_cast<std::ptrdiff_t>(from + (n - greater) % (g + 1)), out.end());
            placed = true;
        } else {
            if (!placed && DrawsBefore(added, keys[s])) {
                out.push_back(v[n - 1]);
                placed = true;
            }
            turned(s, e, n);
        }
        s = e;
    }
    if (!placed)
        out.push_back(v[n - 1]);
    v = std::move(out);
}
