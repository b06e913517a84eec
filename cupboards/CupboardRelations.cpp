/*
 * Decides which parts belong to a base cupboard, gathers those relations for a whole list, and
 * works out where an element goes when it is flipped. ComputeRelations runs IsNeighbour over the
 * ordered pairs of placed elements, while FlipPosition stands apart and takes the owner as already
 * found. Nothing here keeps state or alters an element.
 */
#include "cupboards/CupboardRelations.h"

#include "catalogue/ElementEx.h"
#include "cupboards/CupboardTypes.h"

namespace tessavo::cupboards {

namespace {

// B's span along the wall lies within A's, widened by t at both ends.
bool SpanHolds(const TElementEx& a, const TElementEx& b, float t)
{
    const float aLow = a.Y - a.SizeX * 0.5f;
    const float aHigh = a.Y + a.SizeX * 0.5f;
    const float bLow = b.Y - b.SizeX * 0.5f;
    const float bHigh = b.Y + b.SizeX * 0.5f;
    // Written as "not outside", so that a NaN fails the test.
    return aLow - t <= bLow && aHigh + t >= bHigh;
}

}  // namespace

bool IsNeighbour(TElementEx* a, TElementEx* b)
{
    if (!a || !b || a == b)
        return false;
    const std::int32_t ta = CupboardTypeOf(a);
    const std::int32_t tb = CupboardTypeOf(b);
    if (ta != kBaseCupboard)
        return false;
    // Only b's code can cut this, since a is code 0 by now: code 5 gets 50 * 0.2 = 10 mm, the
    // other parts accepted below the full 50.
    const float t = kNeighbourTolerance * ((CutsTolerance(ta) || CutsTolerance(tb)) ? 0.2f : 1.0f);
    if (IsHeightTolerantPart(tb))
        return SpanHolds(*a, *b, t) && a->Elevation - t <= b->Elevation &&
               a->Elevation + a->SizeZ + t >= b->Elevation + b->SizeZ;
    if (IsInsetPart(tb))
        return SpanHolds(*a, *b, t) && b->Elevation >= a->Elevation &&
               a->Elevation + a->SizeZ >= b->Elevation + b->SizeZ;
    return false;
}

void ComputeRelations(const std::vector<TElement*>& list, RelatedElements& relations)
{
    relations.clear();
    for (TElement* ea : list) {
        auto* a = dynamic_cast<TElementEx*>(ea);
        if (!a)
            continue;
        TRelatedElements set;
        for (TElement* eb : list) {
            auto* b = dynamic_cast<TElementEx*>(eb);
            if (b && b != a && IsNeighbour(a, b))
                set.insert(b);
        }
        relations[a] = std::move(set);
    }
}

FlipResult FlipPosition(const FlipInput& in)
{
    FlipResult out{false, in.x, in.flipped};
    float line = 0.0f;
    float shift = kFlipShift;
    const bool shallowOwner = in.owner && in.owner->type == kBaseCupboard && in.owner->sizeY < kShallowDepth;
    if (FlipsOnItsOwn(in.type)) {
        line = kFlipBaseLine - in.modelSizeY * 0.5f;
        // A NaN depth counts as shallow.
        if ((in.type == kBaseCupboard && !(in.sizeY >= kShallowDepth)) || shallowOwner)
            shift = kShallowFlipShift;
        if (in.owner && in.type == 10)
            line = kFlipBaseLine - in.owner->sizeY;
    } else if (FlipsWithItsBase(in.type) && in.asNeighbour && in.owner) {
        // Comes to 5070 less the base's depth plus half the part's: 20 deep on a 560 base gives
        // 4520.
        line = (kFlipBaseLine + in.sizeY - in.owner->sizeY) - in.sizeY * 0.5f;
        if (shallowOwner)
            shift = kShallowFlipShift;
        // Adds the shift chosen just above, so that choice has to come first.
        if (in.owner->flipped && in.flipped && in.type == 7)
            line += shift;
    } else {
        return out;
    }
    out.moved = true;
    // A base whose model is 600 deep has its line at 4770: x = 4770 steps to 4680 and is flipped,
    // and the next call finds 4680 outside the band and steps back. Either shift exceeds the
    // band's full 40, so a flipped element always lands outside it.
    if (line - kHomeBandHalfWidth < in.x && in.x < line + kHomeBandHalfWidth) {
        out.x = in.x - shift;
        out.flipped = true;
    } else {
        out.x = in.x + shift;
        out.flipped = false;
    }
    return out;
}

}  // namespace tessavo::cupboards
