#pragma once
// Cutting a wall segment into vertical strips at its doors and windows, and
// the reveal faces that line every opening (two jambs of three pieces each,
// the sill and the head).

#include <chrono>
#include <vector>

#include "geometry/Punkt.h"

class TFace3D;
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

// BuildOpeningReveals a few openings at a time: made, it frees the segment's
// old reveal faces, takes the plan's offsets and sorts the openings (as
// BuildOpeningReveals does); each Cut goes on until `until`, at least one
// opening a call, so that a wall of thousands of doors is cut over as many
// turns as it needs. The reveal faces are the cutter's until taken (a cutter
// dropped half-way frees them and leaves the segment without any). The
// segment's openings must not change while it cuts.
class TOpeningCutter {
public:
    TOpeningCutter(TWallSegment* segment, float planOffsetX, float planOffsetY, float planScale, float L,
                   float D);
    ~TOpeningCutter();
    TOpeningCutter(const TOpeningCutter&) = delete;
    TOpeningCutter& operator=(const TOpeningCutter&) = delete;

    // True once every opening is cut.
    bool Cut(std::chrono::steady_clock::time_point until);
    bool Done() const;
    // Once Done(): the strips (2n + 1, or the whole wall's one) and the
    // reveal faces, in order, owned by the caller.
    std::vector<WallStrip> TakeStrips();
    std::vector<TFace3D*> TakeReveals();

private:
    void CutOpening(int k);
    TWallSegment* seg_;
    float ox_, oy_, scale_, L_, D_, H_;
    int count_ = 0;
    int next_ = 0;
    Point3 prev1_, prev2_;
    std::vector<WallStrip> strips_;
    std::vector<TFace3D*> reveals_;
};

// Where an opening stands along its wall: both ends (e0 towards the wall's
// start, e1 towards its end) and the perpendicular that gives the jamb lines.
struct OpeningPlacement {
    Point3 centre;
    Point3 e0, e1;
    double perpX = 0.0, perpY = 0.0;
};
OpeningPlacement PlaceOpening(const TWallSegment& segment, const TWallOpening& opening,
                              float planOffsetX, float planOffsetY, float planScale);
