#pragma once
// The cupboard type codes of catalogue elements (TElementDaneBazowe::CupboardType)
// and the roles the designer gives them. Codes not listed play no role;
// kNoCupboardType (an element the catalogue gives no code) none at all.
//
//   0  base cupboard: holds neighbours, gets a backing when automatic backing
//      is on, flips by 90 (188 when shallower than 200)
//   2  flips on its own
//   3  neighbour when wholly inside its base's height; flips with its base
//   5  neighbour inside the base's height with the tolerance cut to a fifth;
//      flips with its base; removed when loose
//   6  cuts the tolerance to a fifth; flips on its own
//   7  neighbour with the tolerance on height too; flips with its base (its
//      line shifted when both are flipped); removed when loose
//   8  neighbour with the tolerance on height too; removed when loose
//  10  neighbour inside the base's height; flips on its own, its line from
//      its base's depth
//  11  cuts the tolerance to a fifth; flips on its own; glow strips
//  14  neighbour inside the base's height; flips with its base
//  15  the backing: neighbour inside the base's height; flips on its own;
//      never in the colour-ID image
#include <cstdint>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"

namespace tessavo::cupboards {

inline constexpr std::int32_t kBaseCupboard = 0;
inline constexpr std::int32_t kBacking = 15;
inline constexpr std::int32_t kGlowCupboard = 11;

// The cupboard type of a placed element's catalogue element.
inline std::int32_t CupboardTypeOf(TElementEx* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b ? b->CupboardType : kNoCupboardType;
}
inline std::int32_t CupboardTypeOf(TElement* e)
{
    const TElementDaneBazowe* b = e ? e->GetBaseData() : nullptr;
    return b ? b->CupboardType : kNoCupboardType;
}

// Neighbours measured with the tolerance on height as well.
inline bool IsHeightTolerantPart(std::int32_t t) { return t == 7 || t == 8; }
// Neighbours that must lie wholly inside their base's height.
inline bool IsInsetPart(std::int32_t t) { return t == 5 || t == 3 || t == 14 || t == 15 || t == 10; }
// Either element of a pair cuts the neighbour tolerance to a fifth.
inline bool CutsTolerance(std::int32_t t) { return t == 5 || t == 6 || t == 11; }
// Flips by itself (with its own flip line), also when flipped as a neighbour.
inline bool FlipsOnItsOwn(std::int32_t t) { return t == 0 || t == 6 || t == 2 || t == 11 || t == 15 || t == 10; }
// Moves only when its base flips.
inline bool FlipsWithItsBase(std::int32_t t) { return t == 7 || t == 5 || t == 3 || t == 14; }
// Deleted when no base cupboard holds it.
inline bool IsRemovedWhenLoose(std::int32_t t) { return t == 8 || t == 7 || t == 5; }

}  // namespace tessavo::cupboards
