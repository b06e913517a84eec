#include "catalogue/ElementEx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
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
QImage* TElementEx::GetPreview() { return catalogue_ ? catalogue_->GetPreview() : nullptr; }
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
    baseFootprint_ = std::make_unique<tessavo::Region>(
        tessavo::Region::Polygon(corners, tessavo::FillMode::Winding));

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
    if (!GetFootprintRegion())
        return false;
    tessavo::Region moved = *placedFootprint_;
    if (!moved.Offset(dx, dy))
        return false;
    THitChecker h;
    h.SetRegion(&moved);
    return h.IsInside(region);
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

void SortElementsByDrawOrder(std::vector<TElementEx*>& v)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    for (std::size_t pass = 0; pass < n; ++pass) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            TElementEx* q = v[j];
            TElementEx* r = v[j + 1];
            const bool qBelow = q->IsBelowFloor();
            const bool rBelow = r->IsBelowFloor();
            const bool keep = (rBelow && !qBelow) || (!qBelow && !rBelow && r->Top() > q->Top());
            if (!keep)
                std::swap(v[j], v[j + 1]);
        }
    }
}
