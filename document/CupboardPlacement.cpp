// Placement rules of the cupboard designer (TSceneMode::CupboardDesigner): parts fitted into
// or attached to a base cupboard, heights snapped to slots and to the
// neighbouring cupboards, edges lined up, duplicates removed and overlapping
// fronts refused.
//
// The designer lines its cupboards up against the plan line x = 5070, with y
// along that line and the elevation upwards; a part's width runs along y.
#include "document/ObjectsManager.h"
#include "document/PlacementStep.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "view3d/MyOpenGL.h"

using placement::Trunc;

namespace {

constexpr double kCupboardLineX = 5070.0;
// Lining up with a neighbour happens within this distance (plan units).
constexpr double kSnapRange = 50.0;
// Fitted parts may be this much smaller than their base cupboard.
constexpr double kFitTolerance = 30.0;
// The producer code of the handle that turns with the side it is put on.
const char* const kTurningHandleCode = "315008";

TElementEx* Placed(TElement* e) { return dynamic_cast<TElementEx*>(e); }

int CodeOf(TElementEx* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b ? b->CupboardType : kNoCupboardType;
}

bool CodeIn(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The part fits the base cupboard's opening in width and height.
bool FitsInto(const TElementEx& part, const TElementEx& target)
{
    return target.SizeX - kFitTolerance <= part.SizeX && part.SizeX <= target.SizeX &&
           target.SizeZ - kFitTolerance <= part.SizeZ && part.SizeZ <= target.SizeZ;
}

// The slot nearest to the reference; strictly nearer wins, so the lowest of
// equal ones. count slots, slot(i) for i in [first, first + count).
template <class Slot>
double NearestSlot(double reference, int first, int count, Slot slot)
{
    double best = 0.0;
    double bestDistance = 0.0;
    for (int i = first; i < first + count; ++i) {
        const double s = slot(i);
        const double d = std::fabs(s - reference);
        if (i == first || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

// ---- heights ----

bool TPlacement::OverlapsCupboardInHeight(TElementEx* element)
{
    if (!element)
        return false;
    const double lo = element->Elevation;
    const double hi = element->Elevation + element->SizeZ;
    if (!CollidesWithOtherElements(element, Trunc(element->X), Trunc(element->Y)))
        return false;
    TElementLista* list = doc.GetCurrentElementList();
    if (!list)
        return false;
    for (TElement* e : list->Items()) {
        TElementEx* q = Placed(e);
        if (!q || q == element || !CodeIn(CodeOf(q), {0, 2, 6, 11, 12, 13}))
            continue;
        const double bottom = q->Elevation, top = q->Elevation + q->SizeZ;
        if ((bottom < hi && hi <= top) || (bottom < lo && lo <= top))
            return true;
    }
    return false;
}

bool TPlacement::SnapCode7Elevation(TElementEx* baseCupboard, TElementEx* part)
{
    if (!doc.InCupboardDesigner() || !baseCupboard || !part)
        return true;
    const ElementStep step(*this, part);
    const int count = part->SizeZ > 0.0f ? Trunc(baseCupboard->SizeZ / part->SizeZ) : 0;
    const double gap = count == 4 ? 13.0 : 6.0;
    if (count <= 0) {
        part->Elevation = 0.0f;
        return true;
    }
    part->Elevation = static_cast<float>(NearestSlot(part->Elevation, 0, count, [&](int i) {
        return baseCupboard->Elevation + i * (part->SizeZ + gap) + 12.0;
    }));
    return true;
}

bool TPlacement::SnapCode5Elevation(TElementEx* baseCupboard, TElementEx* part)
{
    if (!doc.InCupboardDesigner() || !baseCupboard || !part)
        return true;
    const ElementStep step(*this, part);
    const double reference = part->Elevation + part->SizeZ / 2.0;
    // Low drawers take the slots of a 163 high one.
    const double h = part->SizeZ < 160.0f ? 163.0 : part->SizeZ;
    const int count = Trunc(baseCupboard->SizeZ / h - 1.0);
    const double gap = count == 3 ? 13.0 : 6.0;
    if (count < 1) {
        part->Elevation = 0.0f;
        return true;
    }
    part->Elevation = static_cast<float>(NearestSlot(reference, 1, count, [&](int i) {
        return baseCupboard->Elevation + i * (h + gap) + 2.0;
    }));
    return true;
}

bool TPlacement::SnapCode3Elevation(TElementEx* baseCupboard, TElementEx* part)
{
    if (!doc.InCupboardDesigner() || !baseCupboard || !part)
        return true;
    const ElementStep step(*this, part);
    if (!(baseCupboard->SizeZ > 180.0f))
        part->X += 10.0f;
    const int count = part->SizeZ > 0.0f ? Trunc(baseCupboard->SizeZ / part->SizeZ) : 0;
    if (count <= 0)
        return false;
    part->Elevation = static_cast<float>(NearestSlot(part->Elevation, 0, count, [&](int i) {
        return baseCupboard->Elevation + i * (part->SizeZ + 18.0) + 2.0;
    }) + 12.0);
    return true;
}

bool TPlacement::SnapCupboardElevation(TElementEx* element)
{
    if (!doc.InCupboardDesigner() || !element)
        return true;
    const ElementStep step(*this, element);
    TElementLista* list = doc.GetCurrentElementList();
    if (!list)
        return true;
    const int code = CodeOf(element);
    const double middle = element->Elevation + element->SizeZ / 2.0;

    // Neighbours by distance in (y, middle height), nearest first; equal
    // distances keep the list's order.
    std::multimap<double, TElementEx*> byDistance;
    for (TElement* e : list->Items()) {
        TElementEx* s = Placed(e);
        if (!s || s == element)
            continue;
        const int sc = CodeOf(s);
        if ((code == 8 && sc != 0) || (code == 0 && sc == 15) || (code == 2 && sc != 0) ||
            (code == 0 && CodeIn(sc, {7, 14, 8, 5, 3, 10})))
            continue;
        const double dy = element->Y - s->Y;
        const double dz = middle - (s->Elevation + s->SizeZ / 2.0);
        byDistance.emplace(std::sqrt(dy * dy + dz * dz), s);
    }

    const int n = static_cast<int>(byDistance.size());
    int rank = 0;
    for (const auto& [distance, s] : byDistance) {
        const int i = rank++;
        const int sc = CodeOf(s);
        if ((code == 8 && sc != 0) || (code == 2 && sc != 0) || (code == 0 && CodeIn(sc, {7, 8, 5, 3})))
            continue;
        // Only the nearest neighbour pulls (the quotient is 1 for it alone).
        double factor = (n - i) / n;
        if (CodeIn(code, {6, 11}) || CodeIn(sc, {6, 11}))
            factor = 0.2;
        const double range = factor * kSnapRange;
        const double elevation = element->Elevation;
        const double top = element->Elevation + element->SizeZ;
        const double sTop = s->Elevation + s->SizeZ;
        if (!CodeIn(sc, {7, 5, 3}) && !CodeIn(code, {7, 3})) {
            const double d1 = s->Elevation - elevation;
            const double d2 = sTop - top;
            const double d3 = s->Elevation - top;
            const double d4 = sTop - elevation;
            auto within = [range](double d) { return -range < d && d < range; };
            if (within(d1))
                element->Elevation = s->Elevation;
            if (within(d2))
                element->Elevation = static_cast<float>(sTop - element->SizeZ);
            if (within(d3))
                element->Elevation = static_cast<float>(s->Elevation - element->SizeZ);
            if (within(d4))
                element->Elevation = static_cast<float>(sTop);
        }
        const double left = element->Y - element->SizeX / 2.0, right = element->Y + element->SizeX / 2.0;
        const bool widthHeld =
            s->Y - s->SizeX / 2.0 - range <= left && right <= s->Y + s->SizeX / 2.0 + range;
        if (code == 7 && sc == 0) {
            if (widthHeld && s->Elevation - range <= element->Elevation &&
                element->Elevation + element->SizeZ <= sTop + range) {
                const double mid = element->Elevation + element->SizeZ / 2.0;
                if (std::fabs(sTop - mid) <= std::fabs(mid - s->Elevation))
                    element->Elevation = static_cast<float>(sTop - element->SizeZ - 12.0);
                else
                    element->Elevation = s->Elevation + 12.0f;
                break;
            }
        } else if (code == 5 && sc == 0) {
            if (widthHeld && s->Elevation <= element->Elevation &&
                element->Elevation + element->SizeZ <= sTop)
                element->Elevation = static_cast<float>((s->SizeZ - 24.0) / 2.0 + s->Elevation + 6.0);
        }
    }
    return true;
}

// ---- lining up along the wall line ----

bool TPlacement::SnapToCupboardEdges(TElementEx* element, int /*x*/, int y, int& /*outX*/, int& outY)
{
    if (!doc.InCupboardDesigner() || !element)
        return true;
    TElementLista* list = doc.GetCurrentElementList();
    if (!list)
        return true;
    const int code = CodeOf(element);
    const int dy = Trunc(y - element->Y);
    const double yy = element->Y + dy;
    const double hw = element->SizeX != 0.0f ? element->SizeX / 2.0 : 4.0;
    for (TElement* e : list->Items()) {
        TElementEx* s = Placed(e);
        if (!s || s == element)
            continue;
        const int sc = CodeOf(s);
        if ((code == 8 && sc != 0) || (code == 0 && (sc == 15 || sc == 3)) || (code == 0 && sc == 8) ||
            CodeIn(sc, {7, 5, 14, 3, 10}) || CodeIn(code, {7, 3}))
            continue;
        const double shw = s->SizeX / 2.0;
        auto within = [](double d) { return -kSnapRange < d && d < kSnapRange; };
        if (within(yy - hw - s->Y))
            outY = Trunc(hw + s->Y);
        if (within(yy + hw - s->Y))
            outY = Trunc(s->Y - hw);
        if (within(yy - hw - (s->Y - shw)))
            outY = Trunc(hw + s->Y - shw);
        if (within(yy + hw - (s->Y + shw)))
            outY = Trunc(shw + s->Y - hw);
        if (within(yy - hw - (s->Y + shw)))
            outY = Trunc(hw + shw + s->Y);
        if (within(yy + hw - (s->Y - shw)))
            outY = Trunc(s->Y - shw - hw);
    }
    return true;
}

// ---- duplicates and overlapping fronts ----

void TObjectsManager::RemoveDuplicateCupboards()
{
    if (!scene.State().InCupboardDesigner())
        return;
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return;
    // Every part deleted (with its group): one change, the scene left to
    // the follow-up.
    const auto edit = project.Edit(TModelChange::Elements);
    // Deleting a part deletes its group too: walk a copy and look at each
    // part only while it is still in the list (the others are freed).
    const std::vector<TElement*> parts = list->Items();
    auto listedPart = [&](TElement* e) { return list->IndexOf(e) >= 0 ? Placed(e) : nullptr; };
    for (TElement* pe : parts) {
        TElementEx* p = listedPart(pe);
        if (!p)
            continue;
        for (TElement* qe : parts) {
            TElementEx* q = qe != pe ? listedPart(qe) : nullptr;
            if (!q || CodeOf(q) != CodeOf(p))
                continue;
            if (std::abs(Trunc(p->X - q->X)) < 2 && std::abs(Trunc(p->Y - q->Y)) < 2 &&
                std::abs(Trunc(p->Elevation - q->Elevation)) < 2) {
                DeleteElement(q);
                scene.State().ClearSelection();
                break;
            }
        }
    }
}

bool TPlacement::CupboardFrontsOverlap(TElementEx* element, int x, int y)
{
    (void)x;
    if (!doc.InCupboardDesigner() || !element || CodeOf(element) != 0)
        return false;
    TElementLista* list = doc.GetCurrentElementList();
    if (!list)
        return false;
    const double a = element->SizeX / 2.0;
    const double left = y - a + 20.0, right = y + a - 20.0;
    const double bottom = element->Elevation + 20.0, top = element->Elevation + element->SizeZ - 20.0;
    for (TElement* e : list->Items()) {
        TElementEx* q = Placed(e);
        if (!q || q == element || CodeOf(q) != 0)
            continue;
        const double b = q->SizeX / 2.0;
        const double qleft = q->Y - b, qright = q->Y + b;
        const double qbottom = q->Elevation, qtop = q->Elevation + q->SizeZ;
        auto inside = [&](double cy, double cz) { return qleft < cy && cy < qright && qbottom < cz && cz < qtop; };
        if (inside(left, bottom) || inside(right, bottom) || inside(right, top) || inside(left, top))
            return true;
    }
    return false;
}

// ---- dragging a part onto a cupboard ----

bool TPlacement::PlaceCupboardPart(TElementEx* part, TElementEx* target, const Punkt& picked, int mousePlanY)
{
    if (!part || !target || part == target)
        return false;
    const ElementStep step(*this, part);
    const int code = CodeOf(part);
    const int targetCode = CodeOf(target);

    if (code == 8 || code == 10) {
        if (code == 8 && targetCode == 0) {
            const double hw = part->SizeX != 0.0f ? part->SizeX / 2.0 : 4.0;
            const double thw = target->SizeX / 2.0;
            // The side of the cupboard the mouse is over.
            float qx = 0.0f, qy = 0.0f;
            doc.WorldToPlanPoint(picked, qx, qy);
            const int side = qy > target->Y ? 1 : -1;
            part->Y = static_cast<float>(Trunc(side * thw + target->Y + side * hw));
            part->X = target->X;
            part->Elevation = target->Elevation;
            if (side == 1)
                part->SetAngle(90.0f);
            part->RebuildNeeded = 1;
            return true;
        }
        if (code == 10 && targetCode == 3) {
            part->X = target->X - 18.0f;
            const bool turning = part->GetBaseData() && part->GetBaseData()->ProducerCode == kTurningHandleCode;
            if (mousePlanY < target->Y) {
                part->Y = target->Y - target->SizeX / 2.0f + 50.0f;
                if (turning)
                    part->SetAngle(270.0f);
            } else {
                part->Y = target->Y + target->SizeX / 2.0f - 50.0f;
                if (turning)
                    part->SetAngle(90.0f);
            }
            part->Elevation = target->Elevation + target->SizeZ / 2.0f;
            return true;
        }
        if (code == 10 && targetCode == 7) {
            part->X = target->X - target->SizeY / 2.0f - 12.0f;
            const double z = 1000.0 * picked.z;
            part->Elevation = target->Elevation + target->SizeZ / 2.0f > z ? target->Elevation + target->SizeZ * 0.25f
                                                                           : target->Elevation + target->SizeZ * 0.75f;
            part->Y = target->Y;
            return true;
        }
        return false;
    }

    if (!CodeIn(code, {3, 5, 7, 14}) || targetCode != 0)
        return false;
    double offset = doc.ElementState(target).Flipped() ? -90.0 : 0.0;
    if (target->SizeY < 200.0f)
        offset = -188.0;
    part->X = static_cast<float>(kCupboardLineX + part->SizeY / 2.0 - target->SizeY + offset);
    part->Y = target->Y + 1.0f;
    part->Elevation = static_cast<float>(1000.0 * picked.z);
    switch (code) {
    case 14:
        if (!FitsInto(*part, *target))
            return false;
        part->Elevation = target->Elevation + 12.0f;
        part->RebuildNeeded = 1;
        return true;
    case 7:
        if (!(target->SizeX - kFitTolerance <= part->SizeX && part->SizeX <= target->SizeX &&
              part->SizeZ <= target->SizeZ))
            return false;
        SnapCode7Elevation(target, part);
        part->RebuildNeeded = 1;
        return true;
    case 5:
        SnapCode5Elevation(target, part);
        part->RebuildNeeded = 1;
        return true;
    default:  // 3
        part->X = target->X - target->SizeY / 2.0f + part->SizeY / 2.0f;
        part->Y = target->Y + 1.2f;
        if (!FitsInto(*part, *target))
            return false;
        part->RebuildNeeded = 1;
        return SnapCode3Elevation(target, part);
    }
}
