// Cutting walls where another wall or division ends on them, and joining
// aligned room walls again once nothing else meets them.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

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

namespace {

// Far enough outside a segment's box that no tolerance of the on-segment
// test reaches (coordinates stay within a few hundred metres).
constexpr double kBoxMargin = 1e-3;

bool InBox(const TWallSegment* s, const Point3& p)
{
    const Point3& a = s->StartPoint;
    const Point3& b = s->EndPoint;
    return p.x >= std::min(a.x, b.x) - kBoxMargin && p.x <= std::max(a.x, b.x) + kBoxMargin &&
           p.y >= std::min(a.y, b.y) - kBoxMargin && p.y <= std::max(a.y, b.y) + kBoxMargin &&
           p.z >= std::min(a.z, b.z) - kBoxMargin && p.z <= std::max(a.z, b.z) + kBoxMargin;
}

// Whether B gives A a cut, and where: B's start if it lies on A, else B's
// end; none when they already meet at an end, or when the cut (taken at
// floor level) would leave a piece without length.
bool CutOf(const TWallSegment* A, const TWallSegment* B, Point3& cut)
{
    if (B == A)
        return false;
    if (NearlyEqual(B->StartPoint, A->StartPoint) || NearlyEqual(B->StartPoint, A->EndPoint)
        || NearlyEqual(B->EndPoint, A->StartPoint) || NearlyEqual(B->EndPoint, A->EndPoint))
        return false;
    Point3 c;
    if (InBox(A, B->StartPoint) && LiesOn(A, B->StartPoint))
        c = B->StartPoint;
    else if (InBox(A, B->EndPoint) && LiesOn(A, B->EndPoint))
        c = B->EndPoint;
    else
        return false;
    // Walls lie in the floor plane, so the cut drops c's height; where that
    // would leave a piece without length (a wall that rises only in z, as a
    // damaged file can hold), there is nothing to cut.
    cut = Point3{c.x, c.y, 0.0, 0};
    return !SameXYZ(A->StartPoint, cut) && !SameXYZ(cut, A->EndPoint);
}

// The first B (in list order) that gives A a cut; false when none does.
bool FirstCutOf(const std::vector<TWallSegment*>& segs, const TWallSegment* A, Point3& cut)
{
    for (const TWallSegment* B : segs)
        if (CutOf(A, B, cut))
            return true;
    return false;
}

// Cuts A at `cut`: the new piece goes to the end of the list. Without
// `corners` the walls' corners are left as they are (a count of the cuts).
void CutAt(TWalls* walls, TWallSegment* A, const Point3& cut, bool corners)
{
    std::vector<TWallSegment*>& segs = walls->Segments;
    // The new piece keeps the bands and tile angles the wall's user chose.
    // Its texture slots start empty: the zone texturing fills them from the
    // used tiles and the split parent, which it skips for a wall whose slots
    // already exist.
    auto* N = new TWallSegment;
    N->SplitFlag = A->SplitFlag;
    N->GroupId = A->GroupId;
    N->StartPoint = cut;
    N->EndPoint = A->EndPoint;
    N->Thickness = A->Thickness;
    N->Height = A->Height;
    N->LowerBandHeight = A->LowerBandHeight;
    N->DecorBandHeight = A->DecorBandHeight;
    std::copy(std::begin(A->BandTileAngles), std::end(A->BandTileAngles), std::begin(N->BandTileAngles));
    N->PlanOffsetX = A->PlanOffsetX;
    N->PlanOffsetY = A->PlanOffsetY;
    N->PlanScale = A->PlanScale;
    N->SplitParent = A;

    A->EndPoint = N->StartPoint;
    A->PlaceAllTileGrids();
    segs.push_back(N);

    // Openings beyond the cut go to the new piece; one exactly at the cut
    // stays.
    const double newLength = std::hypot(cut.x - A->StartPoint.x, cut.y - A->StartPoint.y);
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
    if (corners)
        UpdateCorners(walls);
}

// SplitAtJunctions, with or without the corner pass at each cut.
bool SplitAt(TWalls* walls, std::size_t junctionFree, std::size_t maxSegments, bool corners);

} // namespace

bool SplitOneAtJunction(TWalls* walls)
{
    std::vector<TWallSegment*>& segs = walls->Segments;
    for (TWallSegment* A : segs) {
        Point3 cut;
        if (FirstCutOf(segs, A, cut)) {
            CutAt(walls, A, cut, true);
            return true;
        }
    }
    return false;
}

bool SplitAtJunctions(TWalls* walls, std::size_t junctionFree, std::size_t maxSegments)
{
    return SplitAt(walls, junctionFree, maxSegments, true);
}

std::size_t SegmentCountAfterAdding(const TWalls& walls, const Point3& start, const Point3& end,
                                    std::uint8_t splitFlag, double thickness, double height, std::size_t limit)
{
    const std::size_t n = walls.Segments.size();
    if (SameXYZ(start, end) || !IsSaneWallSegment(start, end, thickness, height))
        return std::min(n, limit);
    if (!splitFlag)
        return std::min(n + 1, limit);
    TWalls trial;
    trial.Segments.reserve(n + 1);
    auto add = [&trial](const Point3& a, const Point3& b) {
        auto* copy = new TWallSegment;
        copy->StartPoint = a;
        copy->EndPoint = b;
        trial.Segments.push_back(copy);
    };
    for (const TWallSegment* s : walls.Segments)
        add(s->StartPoint, s->EndPoint);
    add(start, end);
    SplitAt(&trial, 0, limit, false);
    return std::min(trial.Segments.size(), limit);
}

namespace {

bool SplitAt(TWalls* walls, std::size_t junctionFree, std::size_t maxSegments, bool corners)
{
    if (!walls)
        return true;
    std::vector<TWallSegment*>& segs = walls->Segments;
    const std::size_t n = segs.size();
    junctionFree = std::min(junctionFree, n);
    // The cuts are those of SplitOneAtJunction called until it finds none,
    // in the same order, without scanning every pair for each cut: a wall
    // ("row") is clean once no other wall gives it a cut, and a cut changes
    // only the wall it cuts and adds the new piece, so only the rows those
    // two can give a cut to become open again.
    std::vector<char> open(n, 0);
    std::set<std::size_t> rows;
    // A wall gives a cut only with an end inside the box of the wall it cuts.
    // A row looks for one among the walls with an end within its own x range
    // (their ends sorted by x), not at every wall: a row that no wall cuts is
    // not opened, where the pass below would have taken it up only to close
    // it again after a look at every wall. With every row new (a wall drawn
    // into the room) that made adding one wall to n cost n^2.
    using Ends = std::vector<std::pair<double, std::size_t>>;
    auto endsFrom = [&segs, n](std::size_t first) {
        Ends ends;
        ends.reserve(2 * (n - first));
        for (std::size_t j = first; j < n; ++j) {
            ends.emplace_back(segs[j]->StartPoint.x, j);
            ends.emplace_back(segs[j]->EndPoint.x, j);
        }
        std::sort(ends.begin(), ends.end());
        return ends;
    };
    // The rows before junctionFree are known not to cut each other: they
    // look only at the walls after it. A few new rows are simply opened.
    const Ends recent = endsFrom(junctionFree);
    const bool manyNew = n - junctionFree > 16;
    const Ends all = manyNew && junctionFree > 0 ? endsFrom(0) : Ends();
    for (std::size_t i = 0; i < n; ++i) {
        bool mayCut = i >= junctionFree && !manyNew;
        Point3 cut;
        const TWallSegment* A = segs[i];
        const Ends& ends = i >= junctionFree && junctionFree > 0 ? all : recent;
        const double low = std::min(A->StartPoint.x, A->EndPoint.x) - kBoxMargin;
        const double high = std::max(A->StartPoint.x, A->EndPoint.x) + kBoxMargin;
        for (auto e = std::lower_bound(ends.begin(), ends.end(), std::pair{low, std::size_t{0}});
             !mayCut && e != ends.end() && e->first <= high; ++e)
            mayCut = CutOf(A, segs[e->second], cut);
        if (mayCut) {
            open[i] = 1;
            rows.insert(i);
        }
    }
    // Each cut removes an end point from the inside of a wall, so the number
    // of cuts is bounded by the points; the limit only guards against points
    // that the tolerances keep finding again.
    std::size_t cutsLeft = 2 * n * n + 16;
    while (!rows.empty()) {
        const std::size_t ia = *rows.begin();
        TWallSegment* A = segs[ia];
        Point3 cut;
        if (!FirstCutOf(segs, A, cut)) {
            rows.erase(rows.begin());
            open[ia] = 0;
            continue;
        }
        if (cutsLeft == 0 || segs.size() >= maxSegments)
            return false;
        --cutsLeft;
        CutAt(walls, A, cut, corners);
        const std::size_t in = segs.size() - 1;
        open.push_back(1);
        rows.insert(in);
        TWallSegment* N = segs[in];
        for (std::size_t j = 0; j < in; ++j) {
            Point3 unused;
            if (!open[j] && (CutOf(segs[j], A, unused) || CutOf(segs[j], N, unused))) {
                open[j] = 1;
                rows.insert(j);
            }
        }
    }
    return true;
}

} // namespace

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
            // An opening across the joint is listed by both halves: the
            // wall they make lists it once.
            while (W->Openings->Count() > 0) {
                TWallOpening* e = W->Openings->GetAt(0);
                W->Openings->Remove(e);
                if (!S->Openings->Holds(e))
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
