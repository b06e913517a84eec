// The corner-join pass: every segment's outer corners, mitred where one room
// wall ends exactly where the next begins.

#include <array>
#include <map>

#include "geometry/PlanGeometry.h"
#include "walls/Walls.h"

namespace {

// Offset of thickness t on the clockwise side of s -> e (integer plan points).
TPoint ClockwiseOffset(TPoint s, TPoint e, double t)
{
    TPoint o = PerpendicularOffset(s, e, t);
    ApplyClockwiseNormalSigns(s, e, o);
    return o;
}

TPoint PlanOf(const Point3& p) { return TPoint{TruncToInt32(p.x), TruncToInt32(p.y)}; }

} // namespace

void UpdateCorners(TWalls* walls)
{
    if (!walls)
        return;
    std::vector<TWallSegment*>& segs = walls->Segments;
    // End corner of the previous pass. A segment that has not been through a
    // pass has no such corner (its zero point is not a corner), so the fallback
    // search is not applied to it: otherwise a wall ending at the origin would
    // join a brand-new free-ended segment.
    std::map<const TWallSegment*, Point3> previousCorner;
    std::map<const TWallSegment*, bool> hadPass;
    for (TWallSegment* s : segs) {
        previousCorner[s] = s->CornerAtEnd;
        hadPass[s] = s->CornerAtEndSet != 0;
        s->ResetDerivedState();
    }

    // The first wall (in list order) of group 0 that starts, and that ends, at
    // each point: looked up by every wall, a search through all of them made
    // adding walls one by one cubic. Points compare exactly, as SameXYZ does.
    using Key = std::array<double, 3>;
    const auto key = [](const Point3& p) { return Key{p.x, p.y, p.z}; };
    std::map<Key, TWallSegment*> startingAt, endingAt;
    for (TWallSegment* c : segs)
        if (c->GroupId == 0) {
            startingAt.try_emplace(key(c->StartPoint), c);
            endingAt.try_emplace(key(c->EndPoint), c);
        }

    for (TWallSegment* A : segs) {
        TWallSegment* B = nullptr;
        bool successor = false;
        if (A->GroupId == 0) {
            if (const auto it = startingAt.find(key(A->EndPoint)); it != startingAt.end()) {
                B = it->second;
                successor = true;
            }
            if (!B && hadPass[A])
                if (const auto it = endingAt.find(key(previousCorner[A])); it != endingAt.end())
                    B = it->second;
        }

        const Point3& S = A->StartPoint;
        const Point3& E = A->EndPoint;
        const TPoint oA = ClockwiseOffset(PlanOf(S), PlanOf(E), A->Thickness);

        if (A->GroupId != 0) {
            A->CornerAtStart = A->StartPoint;
            A->CornerAtEnd = A->EndPoint;
            A->CornerAtStartSet = 1;
            A->CornerAtEndSet = 1;
        }
        if (!A->CornerAtStartSet) {
            A->CornerAtStart = Point3{S.x + oA.x, S.y + oA.y, S.z, 0};
            A->CornerAtStartSet = 1;
        }

        if (B && successor) {
            const TPoint oB = ClockwiseOffset(PlanOf(B->StartPoint), PlanOf(B->EndPoint), B->Thickness);
            const TPoint a1{TruncToInt32(S.x + oA.x), TruncToInt32(S.y + oA.y)};
            const TPoint a2{TruncToInt32(E.x + oA.x), TruncToInt32(E.y + oA.y)};
            const TPoint b1{TruncToInt32(B->StartPoint.x + oB.x), TruncToInt32(B->StartPoint.y + oB.y)};
            const TPoint b2{TruncToInt32(B->EndPoint.x + oB.x), TruncToInt32(B->EndPoint.y + oB.y)};
            bool parallel = false;
            TPoint c = IntersectLinesInt(a1, a2, b1, b2, parallel);
            if (parallel || A->IsAlignedWith(B))
                c = a2;
            A->CornerAtEnd = Point3{static_cast<double>(c.x), static_cast<double>(c.y), S.z, 0};
            A->CornerAtEndSet = 1;
            B->CornerAtStart = Point3{static_cast<double>(c.x), static_cast<double>(c.y),
                                      B->EndPoint.z, 0};
            B->CornerAtStartSet = 1;
            continue;
        }
        if (B) {
            B->CornerAtEnd = A->EndPoint;
            B->CornerAtEndSet = 1;
            A->CornerAtEnd = previousCorner[A];
            A->CornerAtEndSet = 1;
        }
        if (!A->CornerAtEndSet) {
            A->CornerAtEnd = Point3{E.x + oA.x, E.y + oA.y, E.z, 0};
            A->CornerAtEndSet = 1;
        }
    }
    walls->RegionsStale = 1;
}
