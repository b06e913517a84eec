#pragma once
// The neighbour relations of cupboard parts and the flip's arithmetic, as
// plain functions of the placed elements (no document, no view), so that
// they can be checked case by case.
//
// Geometry read from a placed element (millimetres, floats): y along the
// designer's wall, x across it (towards the room), Elevation up; SizeX is the
// width (along y), SizeY the depth (along x), SizeZ the height.
#include <cstdint>
#include <optional>
#include <vector>

#include "document/CupboardHooks.h"

class TElement;
class TElementEx;

namespace tessavo::cupboards {

// The line the designer's cupboards stand against, and the two flip shifts.
inline constexpr float kFlipBaseLine = 5070.0f;
inline constexpr float kFlipShift = 90.0f;
inline constexpr float kShallowFlipShift = 188.0f;
inline constexpr float kShallowDepth = 200.0f;
inline constexpr float kHomeBandHalfWidth = 20.0f;
// The neighbour tolerance, cut to a fifth by codes 5, 6 and 11.
inline constexpr float kNeighbourTolerance = 50.0f;

// Whether part b belongs to base cupboard a (only base cupboards hold
// neighbours; a NaN anywhere fails the test).
bool IsNeighbour(TElementEx* a, TElementEx* b);

// Empties `relations` and gives every placed element of `list` (in list
// order) an entry with its neighbours.
void ComputeRelations(const std::vector<TElement*>& list, RelatedElements& relations);

// What the flip needs of the element flipped and of its owner (the first
// base that holds it, if any).
struct FlipOwner {
    std::int32_t type = -1;
    float sizeY = 0.0f;
    bool flipped = false;
};
struct FlipInput {
    std::int32_t type = -1;
    float x = 0.0f;
    float sizeY = 0.0f;
    float modelSizeY = 0.0f;  // the catalogue model's own depth
    bool flipped = false;
    bool asNeighbour = false;
    std::optional<FlipOwner> owner;
};
struct FlipResult {
    bool moved = false;
    float x = 0.0f;
    bool flipped = false;
};
// Where the element goes: from its home band (line +- 20) it steps `shift`
// towards lower x and is flipped; from anywhere else it steps back up and is
// not. Elements that do not flip (or parts flipped without their base) stay.
FlipResult FlipPosition(const FlipInput& in);

}  // namespace tessavo::cupboards
