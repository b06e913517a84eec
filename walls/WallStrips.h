#pragma once
// Cutting a wall segment into vertical strips at its doors and windows, and
// the reveal faces that line every opening (two jambs of three pieces each,
// the sill and the head).

#include <vector>

#include "geometry/Punkt.h"

class TWallSegment;
struct TWallOpening;

struct WallStrip {
    WallStrip() {}
    Point3 Side1Start;
    Point3 Side1End;
    Point3 Side2Start;
    Point3 Side2End;
    float LowerFirst[2];    // bottom, top
    float LowerSecond[2];
    float DecorFirst[2];
    float DecorSecond[2];
    float UpperFirst[2];
    float UpperSecond[2];
};

// The strips of the segment; the reveal faces (8 per opening) are left in the
// segment's RevealFaces. Reorders the segment's Openings by distance from its
// start. L and D are the tops of the lower band and of the decor strip.
std::vector<WallStrip> BuildOpeningReveals(TWallSegment* segment, float planOffsetX,
                                           float planOffsetY, float planScale, float L, float D,
                                           int& stripCount, int& revealCount);

// Where an opening stands along its wall: both ends (e0 towards the wall's
// start, e1 towards its end) and the perpendicular that gives the jamb lines.
struct OpeningPlacement {
    Point3 centre;
    Point3 e0, e1;
    double perpX = 0.0, perpY = 0.0;
};
OpeningPlacement PlaceOpening(const TWallSegment& segment, const TWallOpening& opening,
                              float planOffsetX, float planOffsetY, float planScale);
