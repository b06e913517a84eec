// The corner-join pass: every segment's outer corners, mitred where one room
// wall ends exactly where the next begins.

#include <array>
#include <cmath>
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

// The first segment (in list order) of group 0 whose start, or whose end,
// is exactly a point: found by the point's coordinates, so that the pass does
// not compare every pair of walls (it runs after every cut of a split).
class FirstByPoint {
public:
    void Add(const Point3& p, std::size_t index)
    {
        if (Usable(p))
            first_.emplace(Key(p), index);  // keeps the first one added
    }
    // The segment's index, or npos.
    std::size_t Find(const Point3& p) const
    {
        if (!Usable(p))
            return npos;
        const auto it = first_.find(Key(p));
        return it == first_.end() ? npos : it->second;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    // Exact equality of all three, as SameXYZ has it (0 and -0 are one key
    // under <); a point with a NaN equals nothing.
    static bool Usable(const Point3& p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }
    static std::array<double, 3> Key(const Point3& p) { return {p.x, p.y, p.z}; }
    std::map<std::array<double, 3>, std::size_t> first_;
};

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
    std::vector<Point3> previousCorner(segs.size());
    std::vector<char> hadPass(segs.size(), 0);
    FirstByPoint byStart, byEnd;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        TWallSegment* s = segs[i];
        previousCorner[i] = s->CornerAtEnd;
        hadPass[i] = s->CornerAtEndSet != 0;
        s->ResetDerivedState();
        if (s->GroupId == 0) {
            byStart.Add(s->StartPoint, i);
            byEnd.Add(s->EndPoint, i);
        }
    }

    for (std::size_t ia = 0; ia < segs.size(); ++ia) {
        TWallSegment* A = segs[ia];
        TWallSegment* B = nullptr;
        bool successor = false;
        if (A->GroupId == 0) {
            if (const std::size_t next = byStart.Find(A->EndPoint); next != FirstByPoint::npos) {
                B = segs[next];
                successor = true;
            }
            if (!B && hadPass[ia])
                if (const std::size_t other = byEnd.Find(previousCorner[ia]); other != FirstByPoint::npos)
                    B = segs[other];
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
            A->CornerAtEnd = previousCorner[ia];
            A->CornerAtEndSet = 1;
        }
        if (!A->CornerAtEndSet) {
            A->CornerAtEnd = Point3{E.x + oA.x, E.y + oA.y, E.z, 0};
            A->CornerAtEndSet = 1;
        }
    }
    walls->RegionsStale = 1;
}
