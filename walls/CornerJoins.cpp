// The corner-join pass: every segment's outer corners, mitred where one room
// wall ends exactly where the next begins.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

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

// The segment's own offset on its clockwise side.
TPoint OffsetOf(const TWallSegment* A) { return ClockwiseOffset(PlanOf(A->StartPoint), PlanOf(A->EndPoint), A->Thickness); }

// The corners of a segment whose ends meet no other: its ends moved by its offset.
Point3 FreeStart(const TWallSegment* A, TPoint oA)
{
    const Point3& S = A->StartPoint;
    return Point3{S.x + oA.x, S.y + oA.y, S.z, 0};
}
Point3 FreeEnd(const TWallSegment* A, TPoint oA)
{
    const Point3& E = A->EndPoint;
    return Point3{E.x + oA.x, E.y + oA.y, E.z, 0};
}

// Where A's end meets its successor B's start: the crossing of their offset
// lines, or A's offset end when they run in line.
TPoint JoinPoint(const TWallSegment* A, TPoint oA, const TWallSegment* B)
{
    const Point3& S = A->StartPoint;
    const Point3& E = A->EndPoint;
    const TPoint oB = OffsetOf(B);
    const TPoint a1{TruncToInt32(S.x + oA.x), TruncToInt32(S.y + oA.y)};
    const TPoint a2{TruncToInt32(E.x + oA.x), TruncToInt32(E.y + oA.y)};
    const TPoint b1{TruncToInt32(B->StartPoint.x + oB.x), TruncToInt32(B->StartPoint.y + oB.y)};
    const TPoint b2{TruncToInt32(B->EndPoint.x + oB.x), TruncToInt32(B->EndPoint.y + oB.y)};
    bool parallel = false;
    TPoint c = IntersectLinesInt(a1, a2, b1, b2, parallel);
    if (parallel || A->IsAlignedWith(B))
        c = a2;
    return c;
}

// The join's point as A's end corner and as B's start corner.
void Join(TWallSegment* A, TPoint oA, TWallSegment* B)
{
    const TPoint c = JoinPoint(A, oA, B);
    A->CornerAtEnd = Point3{static_cast<double>(c.x), static_cast<double>(c.y), A->StartPoint.z, 0};
    A->CornerAtEndSet = 1;
    B->CornerAtStart = Point3{static_cast<double>(c.x), static_cast<double>(c.y), B->EndPoint.z, 0};
    B->CornerAtStartSet = 1;
}

// Exact equality of all three coordinates, as SameXYZ has it (0 and -0 are
// one key under <); a point with a NaN equals nothing.
bool UsablePoint(const Point3& p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }
using PointKey = std::array<double, 3>;
PointKey KeyOf(const Point3& p) { return {p.x, p.y, p.z}; }

// The first segment (in list order) of group 0 whose start, or whose end,
// is exactly a point: found by the point's coordinates, so that the pass does
// not compare every pair of walls (it runs after every cut of a split).
class FirstByPoint {
public:
    void Add(const Point3& p, std::size_t index)
    {
        if (UsablePoint(p))
            first_.emplace(KeyOf(p), index);  // keeps the first one added
    }
    // The segment's index, or npos.
    std::size_t Find(const Point3& p) const
    {
        if (!UsablePoint(p))
            return npos;
        const auto it = first_.find(KeyOf(p));
        return it == first_.end() ? npos : it->second;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::map<PointKey, std::size_t> first_;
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

        const TPoint oA = OffsetOf(A);

        if (A->GroupId != 0) {
            A->CornerAtStart = A->StartPoint;
            A->CornerAtEnd = A->EndPoint;
            A->CornerAtStartSet = 1;
            A->CornerAtEndSet = 1;
        }
        if (!A->CornerAtStartSet) {
            A->CornerAtStart = FreeStart(A, oA);
            A->CornerAtStartSet = 1;
        }

        if (B && successor) {
            Join(A, oA, B);
            continue;
        }
        if (B) {
            B->CornerAtEnd = A->EndPoint;
            B->CornerAtEndSet = 1;
            A->CornerAtEnd = previousCorner[ia];
            A->CornerAtEndSet = 1;
        }
        if (!A->CornerAtEndSet) {
            A->CornerAtEnd = FreeEnd(A, oA);
            A->CornerAtEndSet = 1;
        }
    }
    walls->RegionsStale = 1;
}

// ---- the pass kept up while segments are appended ----
//
// After a pass in which no segment took the fallback (a group-0 segment with
// no successor whose previous end corner is some segment's end point), every
// corner is a function of the walls alone:
// - a group-0 segment's end corner is its join with its successor (the first
//   segment, in list order, that starts where it ends), or its offset end;
// - its start corner is its join with the last segment, in list order, whose
//   successor it is, or its offset start;
// - a segment of another group has its own ends as corners.
// Call such a state settled. An appended segment N changes the successor of
// no segment but those that end where N starts, when N is the first to start
// there, and the predecessors of no segment but N's successor, whose last
// predecessor N becomes. So when the walls are settled and the pass over them
// with N takes no fallback, its result is the settled one, which differs from
// the state before only at N, at the segments that end where N starts and at
// N's successor. Whether a pass takes a fallback is known beforehand: the
// segments without a successor whose end corner is an end point are kept
// (pending), which in a settled state is their offset end. Otherwise, or when
// the walls are not known to be settled, the whole pass runs.
struct TAppendedCorners::Index {
    explicit Index(TWalls& w) : walls(w) {}

    TWalls& walls;
    bool settled = true;    // the state of the first `covered` segments is the settled one
    std::size_t covered = 0;
    std::map<PointKey, std::size_t> firstByStart;          // group 0
    std::map<PointKey, std::vector<std::size_t>> byEnd;    // group 0, all, in list order
    std::map<PointKey, std::set<std::size_t>> freeEnds;    // group 0 without a successor, by end corner
    std::set<std::size_t> pending;  // of those, the ones whose end corner is an end point

    void Clear()
    {
        firstByStart.clear();
        byEnd.clear();
        freeEnds.clear();
        pending.clear();
    }

    // Whether the full pass about to run takes a fallback.
    bool FullPassTakesFallback() const
    {
        const std::vector<TWallSegment*>& segs = walls.Segments;
        FirstByPoint starts, ends;
        for (std::size_t i = 0; i < segs.size(); ++i)
            if (segs[i]->GroupId == 0) {
                starts.Add(segs[i]->StartPoint, i);
                ends.Add(segs[i]->EndPoint, i);
            }
        for (const TWallSegment* s : segs)
            if (s->GroupId == 0 && s->CornerAtEndSet && starts.Find(s->EndPoint) == FirstByPoint::npos &&
                ends.Find(s->CornerAtEnd) != FirstByPoint::npos)
                return true;
        return false;
    }

    void FullPass()
    {
        settled = !FullPassTakesFallback();
        UpdateCorners(&walls);
        covered = walls.Segments.size();
        Clear();
        if (!settled)
            return;
        const std::vector<TWallSegment*>& segs = walls.Segments;
        for (std::size_t i = 0; i < segs.size(); ++i)
            if (segs[i]->GroupId == 0 && UsablePoint(segs[i]->StartPoint) && UsablePoint(segs[i]->EndPoint)) {
                firstByStart.emplace(KeyOf(segs[i]->StartPoint), i);
                byEnd[KeyOf(segs[i]->EndPoint)].push_back(i);
            }
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const TWallSegment* s = segs[i];
            if (s->GroupId != 0 || firstByStart.count(KeyOf(s->EndPoint)) || !UsablePoint(s->CornerAtEnd))
                continue;
            freeEnds[KeyOf(s->CornerAtEnd)].insert(i);
            if (byEnd.count(KeyOf(s->CornerAtEnd)))
                pending.insert(i);
        }
    }

    void Appended()
    {
        std::vector<TWallSegment*>& segs = walls.Segments;
        if (!settled || segs.size() != covered + 1) {
            FullPass();
            return;
        }
        const std::size_t k = covered;
        TWallSegment* N = segs[k];
        if (N->GroupId != 0) {
            // Joins nothing: the others keep their corners, and the pass
            // takes a fallback only where the last one would have.
            if (!pending.empty()) {
                FullPass();
                return;
            }
            N->ResetDerivedState();
            N->CornerAtStart = N->StartPoint;
            N->CornerAtEnd = N->EndPoint;
            N->CornerAtStartSet = 1;
            N->CornerAtEndSet = 1;
            walls.RegionsStale = 1;
            covered = segs.size();
            return;
        }
        if (!UsablePoint(N->StartPoint) || !UsablePoint(N->EndPoint) || N->CornerAtEndSet) {
            FullPass();
            return;
        }
        const PointKey start = KeyOf(N->StartPoint);
        const PointKey end = KeyOf(N->EndPoint);
        // The segments that end where N starts gain N as successor when it
        // is the first to start there.
        std::vector<std::size_t> gainers;
        const bool firstToStartHere = !firstByStart.count(start);
        if (firstToStartHere)
            if (const auto it = byEnd.find(start); it != byEnd.end())
                gainers = it->second;
        // The fallback this pass would take: a segment without a successor
        // (after N) whose end corner is an end point (with N's).
        std::set<std::size_t> fallback = pending;
        if (const auto it = freeEnds.find(end); it != freeEnds.end())
            fallback.insert(it->second.begin(), it->second.end());
        for (std::size_t g : gainers)
            fallback.erase(g);
        if (!fallback.empty()) {
            FullPass();
            return;
        }

        N->ResetDerivedState();
        const TPoint oN = OffsetOf(N);
        for (std::size_t g : gainers) {
            TWallSegment* A = segs[g];
            const auto it = freeEnds.find(KeyOf(A->CornerAtEnd));
            if (it != freeEnds.end()) {
                it->second.erase(g);
                if (it->second.empty())
                    freeEnds.erase(it);
            }
            pending.erase(g);
            // In list order: N's start corner is the last one's join.
            Join(A, OffsetOf(A), N);
        }
        if (gainers.empty()) {
            N->CornerAtStart = FreeStart(N, oN);
            N->CornerAtStartSet = 1;
        }
        if (firstToStartHere)
            firstByStart.emplace(start, k);
        byEnd[end].push_back(k);
        if (const auto it = firstByStart.find(end); it != firstByStart.end()) {
            Join(N, oN, segs[it->second]);
        } else {
            N->CornerAtEnd = FreeEnd(N, oN);
            N->CornerAtEndSet = 1;
            if (UsablePoint(N->CornerAtEnd)) {
                const PointKey corner = KeyOf(N->CornerAtEnd);
                freeEnds[corner].insert(k);
                if (byEnd.count(corner))
                    pending.insert(k);
            }
        }
        // Those whose corner is N's end were found above (no fallback), so
        // pending is only N.
        walls.RegionsStale = 1;
        covered = segs.size();
    }
};

TAppendedCorners::TAppendedCorners(TWalls& walls) : index_(std::make_unique<Index>(walls))
{
    index_->covered = walls.Segments.size();
    index_->settled = walls.Segments.empty();
}

TAppendedCorners::~TAppendedCorners() = default;

void TAppendedCorners::Appended() { index_->Appended(); }

void TAppendedCorners::Changed() { index_->settled = false; }
