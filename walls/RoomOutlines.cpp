// Room outlines and floor polygons: the faces of the plane graph whose edges
// are the wall segments, traced by always taking the sharpest
// counter-clockwise turn.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "geometry/PlanGeometry.h"
#include "model3d/Tessellation.h"
#include "walls/PolygonPredicates.h"
#include "walls/Walls.h"

namespace {

bool MutuallyInside(const std::vector<Point3>& a, const std::vector<Point3>& b)
{
    return PolygonInsidePolygon(a, b) && PolygonInsidePolygon(b, a);
}

bool ListHas(const std::vector<std::int32_t>& list, std::int32_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The segments (by list position, ascending, each once) that leave a point:
// by their start or start corner for the forward direction, by their end or
// end corner for the reverse one. A trace step looks up its point instead
// of testing every segment, so a build costs about one pass over the walls.
class SegmentsAtPoint {
public:
    void Add(const Point3& p, std::size_t i)
    {
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            return;  // equals no point
        std::vector<std::size_t>& list = at_[{p.x, p.y, p.z}];
        if (list.empty() || list.back() != i)
            list.push_back(i);
    }
    const std::vector<std::size_t>& At(const Point3& p) const
    {
        static const std::vector<std::size_t> none;
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            return none;
        const auto it = at_.find({p.x, p.y, p.z});
        return it == at_.end() ? none : it->second;
    }

private:
    // Exact equality, as SameXYZ has it (0 and -0 are one key under <).
    std::map<std::array<double, 3>, std::vector<std::size_t>> at_;
};

} // namespace

void BuildRoomOutlines(TWalls* walls)
{
    if (!walls)
        return;
    const std::vector<std::vector<Point3>> oldPolygons = walls->FloorPolygons;
    const std::vector<float> oldAngles = walls->FloorTileAngles;
    walls->FloorPolygons.clear();
    walls->FloorTileAngles.clear();
    walls->FloorPolygonLevels.clear();
    walls->InnerPolygons.clear();

    const std::vector<TWallSegment*> segs = walls->Segments;
    const std::size_t n = segs.size();
    std::vector<char> fwdUsed(n, 0), revUsed(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        revUsed[i] = segs[i]->SplitFlag ? 0 : 1;
    // Points do not move during the build. Segments are added in list order,
    // so each point's list is ascending.
    SegmentsAtPoint leaving, arriving;
    for (std::size_t i = 0; i < n; ++i) {
        leaving.Add(segs[i]->StartPoint, i);
        leaving.Add(segs[i]->CornerAtStart, i);
        arriving.Add(segs[i]->EndPoint, i);
        arriving.Add(segs[i]->CornerAtEnd, i);
    }
    // Flags are only ever set: the first unused one never moves back.
    std::size_t firstFwd = 0, firstRev = 0;

    // Every trace sets at least one flag, so the loop ends after at most 2n traces.
    for (;;) {
        Point3 P1, P2;
        bool found = false;
        while (firstFwd < n && fwdUsed[firstFwd])
            ++firstFwd;
        if (firstFwd < n) {
            fwdUsed[firstFwd] = 1;
            P1 = segs[firstFwd]->StartPoint;
            P2 = segs[firstFwd]->EndPoint;
            found = true;
        }
        while (!found && firstRev < n && revUsed[firstRev])
            ++firstRev;
        if (!found && firstRev < n) {
            revUsed[firstRev] = 1;
            P1 = segs[firstRev]->EndPoint;
            P2 = segs[firstRev]->StartPoint;
            found = true;
        }
        if (!found)
            break;

        std::vector<Point3> poly{P1, P2};
        Point3 prev = P1;
        Point3 cur = P2;
        bool abandoned = false;
        // Each step uses up a segment direction or removes a point, so the
        // trace is bounded; the guard only protects against a logic slip.
        std::size_t guard = 4 * n + 8;
        while (guard-- > 0) {
            const double dinX = cur.x - prev.x;
            const double dinY = cur.y - prev.y;
            std::map<double, std::pair<std::size_t, Point3>> turns;
            auto consider = [&](std::size_t i, const Point3& next) {
                const double a = std::atan2(dinY, dinX) - std::atan2(next.y - cur.y, next.x - cur.x);
                const double key = std::atan2(std::sin(a), std::cos(a));
                turns.emplace(key, std::make_pair(i, next));
            };
            for (const std::size_t i : leaving.At(cur)) {
                if (fwdUsed[i])
                    continue;
                const TWallSegment* s = segs[i];
                if (!SameXYZ(prev, s->EndPoint))
                    consider(i, s->EndPoint);
            }
            for (const std::size_t i : arriving.At(cur)) {
                if (revUsed[i])
                    continue;
                const TWallSegment* s = segs[i];
                if (!SameXYZ(prev, s->StartPoint))
                    consider(i, s->StartPoint);
            }

            if (turns.empty()) {
                if (poly.size() > 2) {
                    poly.pop_back();
                    cur = prev;
                    prev = poly[poly.size() - 2];
                } else {
                    abandoned = true;
                    break;
                }
            } else {
                const std::size_t i = turns.begin()->second.first;
                const TWallSegment* s = segs[i];
                Point3 next;
                if (SameXYZ(cur, s->StartPoint) || SameXYZ(cur, s->CornerAtStart)) {
                    next = s->EndPoint;
                    fwdUsed[i] = 1;
                } else {
                    next = s->StartPoint;
                    revUsed[i] = 1;
                }
                poly.push_back(next);
                prev = cur;
                cur = next;
            }
            if (SameXYZ(cur, P1))
                break;
        }
        if (abandoned || !SameXYZ(cur, P1) || poly.size() < 4)
            continue;
        poly.pop_back();
        bool duplicate = false;
        for (const auto& existing : walls->FloorPolygons)
            if (MutuallyInside(existing, poly)) {
                duplicate = true;
                break;
            }
        if (duplicate)
            continue;
        if (PolygonSignedArea(poly) >= 0.0)
            std::reverse(poly.begin(), poly.end());
        walls->FloorPolygons.push_back(std::move(poly));
        walls->FloorTileAngles.push_back(0.0f);
    }

    // Nesting.
    const std::size_t np = walls->FloorPolygons.size();
    std::vector<std::uint16_t> levels(np, 0);
    std::vector<std::vector<std::int32_t>> inner(np);
    for (std::size_t i = 0; i < np; ++i)
        for (std::size_t j = 0; j < np; ++j) {
            if (i == j)
                continue;
            if (PolygonInsidePolygon(walls->FloorPolygons[j], walls->FloorPolygons[i])) {
                inner[i].push_back(static_cast<std::int32_t>(j));
                ++levels[j];
            }
        }
    // Keep only direct children.
    std::vector<std::vector<std::int32_t>> direct = inner;
    for (std::size_t i = 0; i < np; ++i) {
        std::vector<std::int32_t> keep;
        for (std::int32_t j : inner[i]) {
            bool nested = false;
            for (std::int32_t k : inner[i])
                if (k != j && ListHas(inner[static_cast<std::size_t>(k)], j)) {
                    nested = true;
                    break;
                }
            if (!nested)
                keep.push_back(j);
        }
        direct[i] = std::move(keep);
    }
    walls->FloorPolygonLevels = levels;
    walls->InnerPolygons = std::move(direct);
    for (std::size_t i = 0; i < np; ++i)
        if (levels[i] > 0)
            for (Point3& p : walls->FloorPolygons[i])
                p.z = static_cast<double>(levels[i]);

    // Carry the floor tile angles over from the polygons of the previous build.
    walls->OutlineMap.clear();
    std::vector<std::size_t> unmatched;
    for (std::size_t i = 0; i < np; ++i) {
        bool matched = false;
        for (std::size_t o = 0; o < oldPolygons.size(); ++o) {
            if (MutuallyInside(walls->FloorPolygons[i], oldPolygons[o])) {
                walls->OutlineMap[static_cast<std::int32_t>(i)] = static_cast<std::int32_t>(o);
                walls->FloorTileAngles[i] = o < oldAngles.size() ? oldAngles[o] : 0.0f;
                matched = true;
                break;
            }
        }
        if (!matched)
            unmatched.push_back(i);
    }
    for (std::size_t u : unmatched) {
        const auto& up = walls->FloorPolygons[u];
        auto pick = [&](bool outerCandidates) -> int {
            std::vector<std::size_t> cand;
            for (std::size_t o = 0; o < oldPolygons.size(); ++o) {
                const bool ok = outerCandidates ? PolygonInsidePolygon(up, oldPolygons[o])
                                                : PolygonInsidePolygon(oldPolygons[o], up);
                if (ok)
                    cand.push_back(o);
            }
            if (cand.size() == 1)
                return static_cast<int>(cand[0]);
            for (std::size_t c : cand) {
                bool clash = false;
                for (std::size_t d : cand) {
                    if (d == c)
                        continue;
                    // outer candidates: the innermost (contains none of the
                    // others); inner ones: the outermost (inside none).
                    const bool rel = outerCandidates ? PolygonInsidePolygon(oldPolygons[d], oldPolygons[c])
                                                     : PolygonInsidePolygon(oldPolygons[c], oldPolygons[d]);
                    if (rel) {
                        clash = true;
                        break;
                    }
                }
                if (!clash)
                    return static_cast<int>(c);
            }
            return -1;
        };
        int m = pick(true);
        if (m < 0)
            m = pick(false);
        if (m >= 0) {
            walls->OutlineMap[static_cast<std::int32_t>(u)] = m;
            walls->FloorTileAngles[u] =
                static_cast<std::size_t>(m) < oldAngles.size() ? oldAngles[static_cast<std::size_t>(m)] : 0.0f;
        }
    }
}

void TWalls::MoveToOrigin()
{
    double mx = GetExtentX() + 1.0;
    double my = GetExtentY() + 1.0;
    double mz = 0.0;
    for (const TWallSegment* s : Segments)
        for (const Point3* p : {&s->StartPoint, &s->EndPoint, &s->CornerAtStart, &s->CornerAtEnd}) {
            mx = std::min(mx, p->x);
            my = std::min(my, p->y);
            mz = std::min(mz, p->z);
        }
    for (TWallSegment* s : Segments)
        for (Point3* p : {&s->StartPoint, &s->EndPoint}) {
            p->x -= mx;
            p->y -= my;
            p->z -= mz;
        }
    UpdateCorners(this);
    BuildRoomOutlines(this);
}

std::vector<TFace3D> TWalls::TessellateFloorPolygon(int index, int& count) const
{
    count = 0;
    if (index < 0 || index >= GetFloorPolygonCount())
        return {};
    const std::vector<Point3> copy = FloorPolygons[static_cast<std::size_t>(index)];
    std::vector<TFace3D> faces =
        TessellatePolygonToFaces(copy.data(), static_cast<int>(copy.size()));
    count = static_cast<int>(faces.size());
    return faces;
}
