// Cutting walls where another wall or division ends on them, and joining
// aligned room walls again once nothing else meets them.

#include <algorithm>
#include <cmath>

#include "geometry/Linie.h"
#include "geometry/PlanGeometry.h"
#include "walls/Walls.h"

namespace {

bool NearlyEqual(const Point3& a, const Point3& b)
{
    return std::fabs(a.x - b.x) < 0.00001 && std::fabs(a.y - b.y) < 0.00001
           && std::fabs(a.z - b.z) < 0.00001;
}

Punkt ToPunkt(const Point3& p) { return Punkt(p.x, p.y, p.z); }

bool LiesOn(const TWallSegment* s, const Point3& p)
{
    return Odcinek(ToPunkt(s->StartPoint), ToPunkt(s->EndPoint)).ContainsPoint(ToPunkt(p));
}

// Where an opening stands along the wall: the wall coordinates of its plan
// position with the plan mapping of the latest 3D build and the fixed shift
// the plan mapping uses (the same placement as the 3D build).
Point3 OpeningPositionOnWall(const TWallSegment* s, const TWallOpening* e)
{
    const float scale = s->PlanScale != 0.0f ? s->PlanScale : 1.0f;
    return Point3{(e->x - s->PlanOffsetX) / scale + 150.0, (e->y - s->PlanOffsetY) / scale + 150.0,
                  0.0, 0};
}

bool Contains(const std::vector<TWallSegment*>& list, const TWallSegment* s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

bool SplitOneAtJunction(TWalls* walls)
{
    std::vector<TWallSegment*>& segs = walls->Segments;
    for (std::size_t ia = 0; ia < segs.size(); ++ia) {
        TWallSegment* A = segs[ia];
        for (std::size_t ib = 0; ib < segs.size(); ++ib) {
            TWallSegment* B = segs[ib];
            if (B == A)
                continue;
            if (NearlyEqual(B->StartPoint, A->StartPoint) || NearlyEqual(B->StartPoint, A->EndPoint)
                || NearlyEqual(B->EndPoint, A->StartPoint) || NearlyEqual(B->EndPoint, A->EndPoint))
                continue;
            Point3 c;
            if (LiesOn(A, B->StartPoint))
                c = B->StartPoint;
            else if (LiesOn(A, B->EndPoint))
                c = B->EndPoint;
            else
                continue;
            // Walls lie in the floor plane, so the cut drops c's height; where
            // that would leave a piece without length (a wall that rises only
            // in z, as a damaged file can hold), there is nothing to cut.
            const Point3 cut{c.x, c.y, 0.0, 0};
            if (SameXYZ(A->StartPoint, cut) || SameXYZ(cut, A->EndPoint))
                continue;

            // The new piece keeps the bands and tile angles the wall's user
            // chose. Its texture slots start empty: the zone texturing fills
            // them from the used tiles and the split parent, which it skips
            // for a wall whose slots already exist.
            auto* N = new TWallSegment;
            N->SplitFlag = A->SplitFlag;
            N->GroupId = A->GroupId;
            N->StartPoint = cut;
            N->EndPoint = A->EndPoint;
            N->Thickness = A->Thickness;
            N->Height = A->Height;
            N->LowerBandHeight = A->LowerBandHeight;
            N->DecorBandHeight = A->DecorBandHeight;
            std::copy(std::begin(A->BandTileAngles), std::end(A->BandTileAngles),
                      std::begin(N->BandTileAngles));
            N->PlanOffsetX = A->PlanOffsetX;
            N->PlanOffsetY = A->PlanOffsetY;
            N->PlanScale = A->PlanScale;
            N->SplitParent = A;

            A->EndPoint = N->StartPoint;
            A->PlaceAllTileGrids();
            segs.push_back(N);

            // Openings beyond the cut go to the new piece; one exactly at the
            // cut stays.
            const double newLength = std::hypot(c.x - A->StartPoint.x, c.y - A->StartPoint.y);
            for (unsigned i = 0; i < static_cast<unsigned>(A->Openings->Count());) {
                TWallOpening* e = A->Openings->GetAt(i);
                const Point3 p = OpeningPositionOnWall(A, e);
                const double d = std::hypot(p.x - A->StartPoint.x, p.y - A->StartPoint.y);
                if (d > newLength) {
                    A->Openings->Remove(e);
                    N->Openings->Add(e);
                } else {
                    ++i;
                }
            }
            UpdateCorners(walls);
            return true;
        }
    }
    return false;
}

void SplitAtJunctions(TWalls* walls)
{
    if (!walls)
        return;
    // Each cut removes one end point from the inside of a wall, so the number
    // of cuts is bounded by the number of end points; the limit only guards
    // against points that the tolerances keep finding again.
    const std::size_t n = walls->Segments.size();
    std::size_t limit = 2 * n * n + 16;
    while (limit-- > 0 && SplitOneAtJunction(walls)) {
    }
}

TWallSegment* MergeOneAlignedPair(TWalls* walls, const std::vector<TWallSegment*>& absorbed)
{
    std::vector<TWallSegment*>& segs = walls->Segments;
    for (TWallSegment* S : segs) {
        if (S->GroupId != 0 || Contains(absorbed, S))
            continue;
        for (TWallSegment* W : segs) {
            if (W == S || W->GroupId != 0 || Contains(absorbed, W))
                continue;
            if (!SameXYZ(W->StartPoint, S->EndPoint) || !S->IsAlignedWith(W))
                continue;
            const Point3 J = S->EndPoint;
            bool blocked = false;
            for (TWallSegment* T : segs) {
                if (T == S || T == W || Contains(absorbed, T))
                    continue;
                if (SameXYZ(T->StartPoint, J) || SameXYZ(T->EndPoint, J)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked)
                continue;
            S->EndPoint = W->EndPoint;
            S->PlaceAllTileGrids();
            while (W->Openings->Count() > 0) {
                TWallOpening* e = W->Openings->GetAt(0);
                W->Openings->Remove(e);
                S->Openings->Add(e);
            }
            return W;
        }
    }
    return nullptr;
}

std::vector<TWallSegment*> TWalls::MergeAlignedWalls()
{
    std::vector<TWallSegment*> absorbed;
    while (TWallSegment* w = MergeOneAlignedPair(this, absorbed))
        absorbed.push_back(w);
    return absorbed;
}
