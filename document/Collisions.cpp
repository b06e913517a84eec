// Collisions of placed elements with the walls and with each other, and the
// elements set into walls (doors, windows), which every wall they overlap
// lists among its openings.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/StepBack.h"
#include "geometry/HitChecker.h"
#include "model3d/Object3D.h"
#include "platform/region/TPoint.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

using placement::StepBack;
using placement::StepBackEnd;
using placement::TrialMove;
using placement::Trunc;

namespace {

// The wall step-back gives up after this many steps.
constexpr int kWallStepLimit = 2500;
// The free-position search tries offsets below this many plan units (scale 1).
constexpr double kSearchRange = 501.0;
// In-wall elements start a search this far around the target (scale 1).
constexpr double kRandomRange = 500.0;
// The cupboard designer lines its cupboards up against this plan line.
constexpr double kCupboardLineX = 5070.0;

TElementEx* Placed(TElement* e) { return dynamic_cast<TElementEx*>(e); }

int OrderKindOf(TElementEx* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b ? b->OrderKind : 0;
}

int CupboardCodeOf(TElementEx* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b ? b->CupboardType : kNoCupboardType;
}

bool IsInWallKind(int kind) { return kind == 3 || kind == 4; }

// Parts fitted into or attached to cupboards never collide with anything.
bool NeverPairedCode(int code)
{
    return code == 3 || code == 4 || code == 5 || code == 7 || code == 8 || code == 10 || code == 15;
}

}  // namespace

// ---- regions ----

namespace {

// A holder of its own for the floor or the walls region (the walls hand out
// one shared holder for both, so two tests at once would see one region).
struct RegionHolder {
    THitChecker holder;
    bool ok = false;
};

RegionHolder RegionFor(const TWalls* w, int kind)
{
    RegionHolder r;
    if (!w)
        return r;
    const tessavo::Region* region = IsInWallKind(kind) ? w->WallsRegion.get() : w->FloorRegion.get();
    r.holder.SetRegion(region);
    r.ok = region != nullptr;
    return r;
}

}  // namespace

bool TPlacement::IsElementOutOfPlace(TElementEx* element)
{
    if (!element || !doc.Walls() || !doc.Walls()->FloorRegion)
        return false;
    THitChecker floor;
    floor.SetRegion(doc.Walls()->FloorRegion.get());
    const bool inside = element->IsInsideRegionAt(floor, 0, 0);
    // A door or window standing wholly on the floor is out of place.
    return OrderKindOf(element) == 3 ? inside : !inside;
}

// ---- in-wall elements ----

// The walls that come near each part of the plan: a grid of square cells,
// each listing the walls whose outlines reach into it, so that an element
// is tested against the walls around it and not against every wall of the
// room (ten thousand doors among five hundred long walls).
class TWallCells {
public:
    explicit TWallCells(const std::vector<TWallSegment*>& walls) : walls_(walls), seen_(walls.size(), 0)
    {
        for (std::size_t w = 0; w < walls.size(); ++w) {
            const std::vector<TPoint>& p = walls[w] ? walls[w]->PlanPoints : std::vector<TPoint>();
            if (p.size() < 3) {
                unplaced_.push_back(w);  // no outline to place: tested with every element
                continue;
            }
            std::int64_t top = p[0].y, bottom = p[0].y;
            for (const TPoint& q : p) {
                top = std::min<std::int64_t>(top, q.y);
                bottom = std::max<std::int64_t>(bottom, q.y);
            }
            // Row of cells by row: the outline's reach across that band.
            for (std::int64_t row = Cell(top); row <= Cell(bottom); ++row) {
                const double y0 = static_cast<double>(row * kCell), y1 = y0 + kCell;
                double left = 1e300, right = -1e300;
                for (std::size_t i = 0; i < p.size(); ++i) {
                    const TPoint a = p[i], b = p[(i + 1) % p.size()];
                    const double ay = a.y, by = b.y;
                    if (std::max(ay, by) < y0 || std::min(ay, by) > y1)
                        continue;
                    // The part of the edge within the band.
                    const double t0 = ay == by ? 0.0 : std::clamp((y0 - ay) / (by - ay), 0.0, 1.0);
                    const double t1 = ay == by ? 1.0 : std::clamp((y1 - ay) / (by - ay), 0.0, 1.0);
                    for (const double t : {t0, t1}) {
                        const double x = a.x + t * (static_cast<double>(b.x) - a.x);
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
                if (left > right)
                    continue;
                for (std::int64_t column = Cell(static_cast<std::int64_t>(std::floor(left)));
                     column <= Cell(static_cast<std::int64_t>(std::ceil(right))); ++column)
                    cells_[Key(column, row)].push_back(w);
            }
        }
    }

    // Calls near(wall) once for each wall whose cells the extent reaches.
    template <class Near>
    void ForEachNear(const tessavo::RegionRect& extent, Near near)
    {
        ++stamp_;
        for (const std::size_t w : unplaced_)
            Visit(w, near);
        if (extent.left >= extent.right || extent.top >= extent.bottom)
            return;
        for (std::int64_t row = Cell(extent.top); row <= Cell(extent.bottom - 1); ++row)
            for (std::int64_t column = Cell(extent.left); column <= Cell(extent.right - 1); ++column)
                if (const auto it = cells_.find(Key(column, row)); it != cells_.end())
                    for (const std::size_t w : it->second)
                        Visit(w, near);
    }

private:
    static constexpr std::int64_t kCell = 2048;  // plan units
    static std::int64_t Cell(std::int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
    static std::int64_t Key(std::int64_t column, std::int64_t row) { return (row << 32) ^ (column & 0xFFFFFFFF); }
    template <class Near>
    void Visit(std::size_t w, Near& near)
    {
        if (seen_[w] == stamp_)
            return;
        seen_[w] = stamp_;
        near(walls_[w]);
    }

    const std::vector<TWallSegment*>& walls_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> unplaced_;
    std::vector<std::uint64_t> seen_;
    std::uint64_t stamp_ = 0;
};

TInWallPass::TInWallPass() = default;
TInWallPass::~TInWallPass() = default;

void TObjectsManager::AssignInWallElementsToWalls()
{
    TInWallPass pass;
    AssignInWallElementsToWalls(std::chrono::steady_clock::time_point::max(), pass);
}

bool TObjectsManager::AssignInWallElementsToWalls(std::chrono::steady_clock::time_point until, TInWallPass& pass)
{
    TElementLista* list = GetCurrentElementList();
    if (!list || !project.Walls())
        return true;
    if (!pass.cells)
        pass.cells = std::make_unique<TWallCells>(project.Walls()->Segments);
    const std::vector<TElement*>& items = list->Items();
    for (bool first = true; pass.next < items.size(); first = false) {
        // Each element costs a test against each wall near it: the clock
        // is asked every few.
        if (!first && pass.next % 16 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        TElementEx* p = Placed(items[pass.next++]);
        if (!p || !IsInWallKind(OrderKindOf(p)))
            continue;
        TElementEx* tested = draggedElement ? draggedElement.get() : p;
        const tessavo::Region* footprint = tested->GetFootprintRegion();
        TWallSegment* holder = FindWallHoldingElement(p);
        bool holderNear = false;
        pass.cells->ForEachNear(footprint ? footprint->Extent() : tessavo::RegionRect{}, [&](TWallSegment* s) {
            holderNear = holderNear || s == holder;
            AssignElementToWall(p, s, holder);
        });
        // A former holder that no wall near it is lets it go.
        if (holder && !holderNear)
            AssignElementToWall(p, holder, holder);
    }
    return true;
}

void TObjectsManager::AssignElementToWalls(TElementEx* element)
{
    if (!element || !project.Walls())
        return;
    TWallSegment* holder = FindWallHoldingElement(element);
    for (TWallSegment* s : project.Walls()->Segments)
        AssignElementToWall(element, s, holder);
}

void TObjectsManager::AssignElementToWall(TElementEx* element, TWallSegment* s, TWallSegment* holder)
{
    if (!s || !s->Openings)
        return;
    THitChecker* region = s->GetRegion();
    if (!region || !region->GetRegion())
        return;
    TElementEx* tested = draggedElement ? draggedElement.get() : element;
    TWallOpening* opening = ElementOpening(element);
    TPoint overlap{0, 0};
    tested->TestCollision(*region, overlap, nullptr, 0, 0);
    const bool overlaps = overlap.x || overlap.y;
    // Listed by every wall it overlaps, once each; a former holder that
    // it no longer overlaps lets it go.
    if (overlaps && !s->Openings->Holds(opening))
        s->Openings->Add(opening);
    else if (!overlaps && s == holder)
        while (s->Openings->Remove(opening)) {
        }
}

void TObjectsManager::RemoveElementFromWalls(TElementEx* element)
{
    if (!element || !project.Walls())
        return;
    auto* state = dynamic_cast<TDocumentElementState*>(element->Attachment.get());
    if (!state || !state->Opening)
        return;
    for (TWallSegment* s : project.Walls()->Segments)
        if (s && s->Openings)
            while (s->Openings->Remove(state->Opening.get())) {
            }
}

// ---- elements against each other ----

namespace {

// A box moved by (dx, dy), in 64 bits (an extent may reach the int range's ends).
struct Box64 {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

Box64 BoxOf(const tessavo::RegionRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Meet(const Box64& a, const Box64& b)
{
    return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom && a.left < b.right &&
           b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The other elements a footprint may overlap while it is tried at offsets
// within a box of moves: those whose footprint's extent reaches into the
// footprint's extent swept over the box (an extent holds every pixel of its
// region, so the rest cannot meet it anywhere there). A trial asks whether
// any of them overlaps the footprint at one offset; the one that overlapped
// last is asked first, since a large footprint stepped back a unit at a time
// keeps overlapping the same element for many steps, and the others are
// asked only where their extents meet the moved footprint's. So a trial in a
// pile of ten thousand overlapping elements costs one test, not ten thousand.
class TOthersInReach {
public:
    // `moves` holds every (dx, dy) that will be asked about; `keep(q)` says
    // which of the list's elements count at all; `asElements`, whether each
    // is tested as the element it is (TestCollision's rules of height and of
    // elements below the floor) or as a bare footprint.
    template <class Keep>
    TOthersInReach(TElementEx& element, const std::vector<TElement*>& items, const Box64& moves, Keep keep,
                   bool asElements = true)
        : element_(element), asElements_(asElements)
    {
        const tessavo::Region* footprint = element.GetFootprintRegion();
        if (!footprint)
            return;
        extent_ = BoxOf(footprint->Extent());
        const Box64 swept{extent_.left + moves.left, extent_.top + moves.top, extent_.right + moves.right,
                          extent_.bottom + moves.bottom};
        for (TElement* e : items) {
            TElementEx* q = Placed(e);
            if (!q || q == &element || !keep(q))
                continue;
            THitChecker* holder = q->GetFootprintRegionRef();
            const tessavo::Region* region = holder ? holder->GetRegion() : nullptr;
            if (!region)
                continue;
            const Box64 box = BoxOf(region->Extent());
            if (Meet(box, swept))
                others_.push_back({q, holder, box});
        }
    }

    // Whether any of them overlaps the footprint moved by (dx, dy), as
    // TestCollision with that element tells it.
    bool AnyAt(int dx, int dy)
    {
        if (last_ < others_.size() && Overlaps(others_[last_], dx, dy))
            return true;
        for (std::size_t i = 0; i < others_.size(); ++i) {
            if (i != last_ && Overlaps(others_[i], dx, dy)) {
                last_ = i;
                return true;
            }
        }
        return false;
    }

private:
    struct Other {
        TElementEx* element;
        THitChecker* holder;
        Box64 extent;
    };

    bool Overlaps(const Other& q, int dx, int dy)
    {
        const Box64 moved{extent_.left + dx, extent_.top + dy, extent_.right + dx, extent_.bottom + dy};
        if (!Meet(moved, q.extent))
            return false;
        TPoint overlap{0, 0};
        element_.TestCollision(*q.holder, overlap, asElements_ ? q.element : nullptr, dy, dx);
        return overlap.x || overlap.y;
    }

    TElementEx& element_;
    bool asElements_;
    Box64 extent_;
    std::vector<Other> others_;
    std::size_t last_ = static_cast<std::size_t>(-1);
};

// The moves from (x0, y0) to (x1, y1), either way round.
Box64 MovesBetween(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

// The others that CollidesWithOtherElements counts for `element`, of those
// the moves can reach; none when it collides with nothing at all.
std::optional<TOthersInReach> CollidingOthers(TElementEx* element, TElementLista* list, const Box64& moves)
{
    if (!element || !list || NeverPairedCode(CupboardCodeOf(element)))
        return std::nullopt;
    const int ez = Trunc(element->Elevation);
    const int et = Trunc(ez + element->SizeZ);
    return std::optional<TOthersInReach>(std::in_place, *element, list->Items(), moves, [&](TElementEx* q) {
        if (NeverPairedCode(CupboardCodeOf(q)) || OrderKindOf(q) == 2)
            return false;
        // Only those beside it in height.
        const int qz = Trunc(q->Elevation);
        const int qt = Trunc(qz + q->SizeZ);
        return (qz <= ez && ez < qt) || (ez <= qz && qz < et);
    });
}

}  // namespace

bool TPlacement::CollidesWithOtherElements(TElementEx* element, int x, int y)
{
    if (!element)
        return false;
    const int dx = Trunc(x - element->X);
    const int dy = Trunc(y - element->Y);
    std::optional<TOthersInReach> others =
        CollidingOthers(element, doc.GetCurrentElementList(), MovesBetween(dx, dy, dx, dy));
    return others && others->AnyAt(dx, dy);
}

bool TPlacement::DoorwayBlocked(TElementEx* element, int x, int y)
{
    TElementLista* list = doc.GetCurrentElementList();
    if (!element || !list || !doc.Walls() || !doc.Walls()->FloorRegion || !IsInWallKind(OrderKindOf(element)) ||
        Trunc(element->Elevation) > 0 || doc.InCupboardDesigner())
        return false;
    // The way into the room: of the element's two axes and their senses,
    // the one that leads from the wall onto the floor.
    const double a = element->Angle * std::numbers::pi / 180.0;
    const double axes[4][2] = {{std::cos(a), std::sin(a)}, {-std::cos(a), -std::sin(a)},
                               {-std::sin(a), std::cos(a)}, {std::sin(a), -std::cos(a)}};
    const double probe = std::max(50.0, static_cast<double>(element->SizeY)) + 150.0;
    const double* into = nullptr;
    for (const auto& d : axes)
        if (doc.Walls()->FloorRegion->Contains(Trunc(x + d[0] * probe), Trunc(y + d[1] * probe))) {
            into = d;
            break;
        }
    if (!into)
        return false;
    const int baseX = Trunc(x - element->X), baseY = Trunc(y - element->Y);
    const int et = Trunc(element->SizeZ);
    const int reach = std::max(100, Trunc(element->SizeX));
    // The footprint swept from the wall into the room, a step at a time,
    // against the elements standing on the floor lower than its top.
    std::vector<std::pair<int, int>> steps;
    Box64 moves{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (int t = 50; t <= reach; t += 50) {
        steps.emplace_back(baseX + Trunc(into[0] * t), baseY + Trunc(into[1] * t));
        moves.left = std::min<std::int64_t>(moves.left, steps.back().first);
        moves.top = std::min<std::int64_t>(moves.top, steps.back().second);
        moves.right = std::max<std::int64_t>(moves.right, steps.back().first + std::int64_t{1});
        moves.bottom = std::max<std::int64_t>(moves.bottom, steps.back().second + std::int64_t{1});
    }
    if (steps.empty())
        return false;
    TOthersInReach others(
        *element, list->Items(), moves,
        [et](TElementEx* q) { return OrderKindOf(q) != 2 && !IsInWallKind(OrderKindOf(q)) && Trunc(q->Elevation) < et; },
        false);
    for (const auto& [sx, sy] : steps)
        if (others.AnyAt(sx, sy))
            return true;
    return false;
}

// ---- stepping back until the move fits ----

bool TPlacement::MoveElementAndCollideWithWalls(TElementEx* element, int x, int y, int& outX, int& outY)
{
    if (!element || doc.InCupboardDesigner())
        return false;
    const RegionHolder region = RegionFor(doc.Walls(), OrderKindOf(element));
    if (!region.ok)
        return false;
    const TElementEx::FootprintTrials trials(*element);
    int dx = 0, dy = 0;
    const StepBackEnd end = StepBack(Trunc(x - element->X), Trunc(y - element->Y), kWallStepLimit,
                                     [&](int tx, int ty) {
                                         TrialMove t;
                                         t.fits = element->IsInsideRegionAt(region.holder, tx, ty);
                                         if (t.fits)
                                             return t;
                                         t.blockedX = tx != 0 && !element->IsInsideRegionAt(region.holder, tx, 0);
                                         t.blockedY = ty != 0 && !element->IsInsideRegionAt(region.holder, 0, ty);
                                         // Each axis alone fits but not both (a corner in the way):
                                         // step back on both rather than take a move that does not fit.
                                         if (!t.blockedX && !t.blockedY)
                                             t.blockedX = t.blockedY = true;
                                         return t;
                                     },
                                     dx, dy);
    const bool fits = end == StepBackEnd::Fits;
    if (!fits || (dx == 0 && dy == 0))
        return false;
    outX = Trunc(dx + element->X);
    outY = Trunc(dy + element->Y);
    return true;
}

bool TPlacement::MoveElementAndCollideWithOtherElements(TElementEx* element, int x, int y, int& outX,
                                                             int& outY)
{
    if (!element)
        return false;
    TElementLista* list = doc.GetCurrentElementList();
    const int startX = Trunc(x - element->X), startY = Trunc(y - element->Y);
    // A trial (tx, ty) asks whether the element collides at the plan point
    // it reaches (CollidesWithOtherElements: the point's offset from where
    // it stands, which a fractional position may take a unit or more from
    // (tx, ty)), and when it does, which axes an element is in the way on.
    const auto collisionOffset = [element](int tx, int ty) {
        return std::pair<int, int>(Trunc(Trunc(tx + element->X) - element->X),
                                   Trunc(Trunc(ty + element->Y) - element->Y));
    };
    // Every trial lies between no move and the whole move; the offsets grow
    // with it, so the two ends bound them.
    const auto [lowX, lowY] = collisionOffset(std::min(0, startX), std::min(0, startY));
    const auto [highX, highY] = collisionOffset(std::max(0, startX), std::max(0, startY));
    std::optional<TOthersInReach> colliding = CollidingOthers(element, list, MovesBetween(lowX, lowY, highX, highY));
    std::optional<TOthersInReach> inTheWay;
    if (list)
        inTheWay.emplace(*element, list->Items(), MovesBetween(0, 0, startX, startY), [element](TElementEx* q) {
            return OrderKindOf(q) != 2 && !(element->Elevation > q->Top());
        });
    int dx = 0, dy = 0;
    const StepBackEnd end = StepBack(startX, startY, 0,
                                     [&](int tx, int ty) {
                                         TrialMove t;
                                         const auto [cx, cy] = collisionOffset(tx, ty);
                                         t.fits = !colliding || !colliding->AnyAt(cx, cy);
                                         if (t.fits || !inTheWay)
                                             return t;
                                         // Moved on both axes, an overlap is in the way on
                                         // both; moved on one, on that one.
                                         if (tx != 0 && ty != 0)
                                             t.blockedX = t.blockedY = inTheWay->AnyAt(tx, ty);
                                         else if (tx != 0)
                                             t.blockedX = inTheWay->AnyAt(tx, 0);
                                         else if (ty != 0)
                                             t.blockedY = inTheWay->AnyAt(0, ty);
                                         return t;
                                     },
                                     dx, dy);
    const bool result = end != StepBackEnd::Exhausted;
    outX = Trunc(dx + element->X);
    outY = Trunc(dy + element->Y);
    return result;
}

// ---- a free position near the target ----

bool TPlacement::FindNoncollidingElementPositionWithWalls(TElementEx* element, int x, int y, int& outX,
                                                               int& outY)
{
    outX = x;
    outY = y;
    if (!element)
        return false;
    if (doc.InCupboardDesigner()) {
        // The designer stands every part against its wall line.
        TObject3D* model = element->GetModel();
        const double depth = model ? model->NativeSize.y : 0.0;
        outX = Trunc(kCupboardLineX - depth / 2.0);
        return true;
    }
    const RegionHolder region = RegionFor(doc.Walls(), OrderKindOf(element));
    if (!region.ok)
        return false;
    const int dx = Trunc(x - element->X);
    const int dy = Trunc(y - element->Y);
    const TElementEx::FootprintTrials trials(*element);
    if (element->IsInsideRegionAt(region.holder, dx, dy))
        return true;
    const int n = Trunc(doc.PlanScale() * kSearchRange);
    // Every place tried lies within n of the first one: the region's rows
    // there, made once, rather than its outline scanned again at each place
    // (a floor of many long walls has hundreds of edges across every row).
    const tessavo::RegionRect box = element->GetFootprintRegion()->Extent();
    const auto clamped = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    const std::int64_t reach = std::max(n, 0);
    const tessavo::Region near = region.holder.GetRegion()->Intersected(tessavo::Region::Rect(
        clamped(std::int64_t{box.left} + dx - reach), clamped(std::int64_t{box.top} + dy - reach),
        clamped(std::int64_t{box.right} + dx + reach), clamped(std::int64_t{box.bottom} + dy + reach)));
    THitChecker nearby;
    nearby.SetRegion(&near);
    for (int s = 1; s < n; s += 4) {
        if (element->IsInsideRegionAt(nearby, dx + s, dy)) {
            outX = x + s;
            return true;
        }
        if (element->IsInsideRegionAt(nearby, dx - s, dy)) {
            outX = x - s;
            return true;
        }
    }
    for (int s = 1; s < n; s += 4) {
        if (element->IsInsideRegionAt(nearby, dx, dy + s)) {
            outY = y + s;
            return true;
        }
        if (element->IsInsideRegionAt(nearby, dx, dy - s)) {
            outY = y - s;
            return true;
        }
    }
    return false;
}

bool TPlacement::PlaceElementWithCollisions(TElementEx* element, int x, int y, int& outX, int& outY,
                                                 bool withWalls, bool withElements, bool* elementInTheWay)
{
    if (elementInTheWay)
        *elementInTheWay = false;
    if (!element)
        return false;
    bool ok = false;
    if (withWalls) {
        // A fresh element (at 0, 0) has nothing to step back to.
        if (element->X != 0.0f || element->Y != 0.0f)
            ok = MoveElementAndCollideWithWalls(element, x, y, outX, outY);
        if (!ok) {
            if (IsInWallKind(OrderKindOf(element))) {
                const RegionHolder region = RegionFor(doc.Walls(), OrderKindOf(element));
                if (region.ok && element->IsInsideRegionAt(region.holder, 0, 0)) {
                    outX = Trunc(element->X);
                    outY = Trunc(element->Y);
                    ok = true;
                } else {
                    // Start the search somewhere around the target.
                    const int range = Trunc(doc.PlanScale() * kRandomRange);
                    const int offsetX = range > 0 ? Trunc(doc.Random()() % range - doc.PlanScale() * 250.0) : 0;
                    const int offsetY = range > 0 ? Trunc(doc.Random()() % range - doc.PlanScale() * 250.0) : 0;
                    ok = FindNoncollidingElementPositionWithWalls(element, x + offsetX, y + offsetY, outX, outY);
                }
            } else {
                ok = FindNoncollidingElementPositionWithWalls(element, x, y, outX, outY);
            }
        }
    }
    if (!withElements || !ok)
        return ok;
    const int cx = outX, cy = outY;
    if (doc.InCupboardDesigner()) {
        SnapToCupboardEdges(element, cx, cy, outX, outY);
        if (CollidesWithOtherElements(element, cx, cy))
            ok = MoveElementAndCollideWithOtherElements(element, cx, cy, outX, outY);
    } else {
        ok = MoveElementAndCollideWithOtherElements(element, cx, cy, outX, outY);
    }
    if (elementInTheWay)
        *elementInTheWay = !ok;
    return ok;
}
