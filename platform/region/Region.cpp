#include "platform/region/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tessavo {

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// Smallest integer >= num / den for den > 0.
std::int64_t CeilDiv(__int128 num, __int128 den)
{
    constexpr __int128 kLimit = std::numeric_limits<std::int64_t>::max();
    if (num >= -kLimit && num <= kLimit && den <= kLimit) {
        // Most edges: in 64 bits, which divide many times faster.
        const std::int64_t n = static_cast<std::int64_t>(num), d = static_cast<std::int64_t>(den);
        return n / d + (n % d != 0 && n > 0 ? 1 : 0);
    }
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return static_cast<std::int64_t>(q);
}

bool FitsInt(std::int64_t v) { return v >= kIntMin && v <= kIntMax; }

thread_local std::uint64_t workDone = 0;

// A rectangle [left, right) x [top, bottom) in 64-bit coordinates; empty when
// either side has no width.
struct Box {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool Holds(std::int64_t x, std::int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box Common(const Box& a, const Box& b)
{
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

bool Meet(const Box& a, const Box& b) { return !Common(a, b).IsEmpty(); }

Box BoxOf(const RegionRect& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// The box as a RegionRect, all zero when empty.
RegionRect RectOf(const Box& b)
{
    if (b.IsEmpty())
        return {};
    return RegionRect{static_cast<int>(b.left), static_cast<int>(b.top), static_cast<int>(b.right),
                      static_cast<int>(b.bottom)};
}

// The smallest rectangle holding both (an empty one holds nothing).
RegionRect Around(const RegionRect& a, const RegionRect& b)
{
    if (BoxOf(a).IsEmpty())
        return b;
    if (BoxOf(b).IsEmpty())
        return a;
    return RegionRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

RegionRect Within(const RegionRect& a, const RegionRect& b) { return RectOf(Common(BoxOf(a), BoxOf(b))); }

}  // namespace

namespace detail {

// The polygons of an outline region, as edges from their upper end to their
// lower end; horizontal edges cross no row and are left out.
struct RegionOutline {
    struct Edge {
        std::int64_t top, bottom;  // the rows top <= y < bottom it crosses
        std::int64_t x, dx;        // x at the upper end; the lower end's x less it
        int dir;                   // +1 downwards in the outline, -1 upwards
    };
    struct Shape {
        std::size_t firstEdge, endEdge;
        FillMode mode;
        bool cut;
        bool upright;  // every edge upright: its box is its hull
        Box box;       // where its pixels can lie: its points' box, within the bound
    };
    std::vector<Edge> edges;
    std::vector<Shape> shapes;  // the added ones first
    Box bound;
    Box extent;  // the added shapes' boxes together
};

}  // namespace detail

using detail::RegionOutline;

namespace {

// A polygon's edge over the rows it crosses, stepped from row to row in exact
// integer arithmetic: on the current row the edge crosses at x - rem / dy.
struct ScanEdge {
    std::int64_t yStart, yEnd;  // the rows yStart <= y < yEnd, within the window
    std::uint32_t shape;
    int dir;
    std::int64_t x;             // the first pixel at or right of the edge
    std::int64_t rem, dy;       // 0 <= rem < dy
    std::int64_t whole, part;   // the step per row: dx = whole * dy + part, 0 <= part < dy

    void Step()
    {
        x += whole;
        rem -= part;
        if (rem < 0) {
            rem += dy;
            ++x;
        }
    }
};

struct RowSpan {
    std::int64_t left, right;
};

struct Crossing {
    std::int64_t x;
    int dir;
};

// Where an edge wholly left of the window starts (+dir) or stops (-dir)
// crossing the rows.
struct LeftEvent {
    std::int64_t y;
    int dir;
    int count;  // +1 where an edge starts, -1 where it stops
};

// The arrays a scan works in. Each thread keeps them for its next scan, so
// that the many small scans of dragging an element allocate nothing.
struct ScanArrays {
    std::vector<ScanEdge> edges, active;
    std::vector<LeftEvent> leftEvents;
    std::vector<Crossing> crossings;
    std::vector<RowSpan> addSpans, cutSpans, spans;
    bool busy = false;
};
thread_local ScanArrays threadScanArrays;

// Sorted, overlapping or touching spans joined.
void JoinSpans(std::vector<RowSpan>& spans)
{
    if (spans.size() < 2)
        return;
    std::sort(spans.begin(), spans.end(), [](const RowSpan& a, const RowSpan& b) { return a.left < b.left; });
    std::size_t out = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].left <= spans[out].right)
            spans[out].right = std::max(spans[out].right, spans[i].right);
        else
            spans[++out] = spans[i];
    }
    spans.resize(out + 1);
}

// Whether a polygon of a few points plainly has no pixel in the window: its
// pixels lie in the hull of its edges' ends, and along one of its edges'
// normals that hull and the window's pixels lie apart. A long slanted wall,
// or the spike two walls meeting at a sharp angle make, reaches across many
// windows' boxes but into few of them.
bool Apart(const RegionOutline& o, const RegionOutline::Shape& shape, const Box& window)
{
    constexpr std::size_t kFewEdges = 8;
    if (shape.upright || shape.endEdge - shape.firstEdge > kFewEdges)
        return false;
    const std::int64_t corners[4][2] = {{window.left, window.top},
                                        {window.right - 1, window.top},
                                        {window.left, window.bottom - 1},
                                        {window.right - 1, window.bottom - 1}};
    for (std::size_t a = shape.firstEdge; a < shape.endEdge; ++a) {
        // The normal (dy, -dx) of edge a: a point's place along it.
        const __int128 nx = o.edges[a].bottom - o.edges[a].top, ny = -o.edges[a].dx;
        const auto along = [nx, ny](std::int64_t x, std::int64_t y) { return nx * x + ny * y; };
        __int128 lo = along(o.edges[a].x, o.edges[a].top), hi = lo;
        for (std::size_t i = shape.firstEdge; i < shape.endEdge; ++i) {
            const RegionOutline::Edge& e = o.edges[i];
            for (const __int128 v : {along(e.x, e.top), along(e.x + e.dx, e.bottom)}) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        __int128 wlo = along(corners[0][0], corners[0][1]), whi = wlo;
        for (const auto& c : corners) {
            wlo = std::min(wlo, along(c[0], c[1]));
            whi = std::max(whi, along(c[0], c[1]));
        }
        if (hi < wlo || whi < lo)
            return true;
    }
    return false;
}

// The rows of the outline inside `window` (outline coordinates), top to
// bottom, skipping stretches that no edge crosses: `row(top, bottom, spans)`
// gets the spans within the window's columns (possibly none) of the rows
// top <= y < bottom, which are all alike, and returns false to stop. Each row
// visits only the edges of the polygons that reach the window that cross the
// row within the window's columns: an edge left of all of them on every row
// of the window only says whether its rows start inside, and those of a
// polygon are taken together as a few upright edges just left of the window;
// an edge right of them all is left out. Rows between upright edges are
// visited as one, so a window among many long walls costs the edges that
// pass through it, not every edge crossing its rows.
template <class RowFn>
void ScanRows(const RegionOutline& o, Box window, RowFn&& row)
{
    window = Common(window, o.extent);
    if (window.IsEmpty())
        return;
    // A scan started from within another's row (none is now) gets arrays of its own.
    ScanArrays own;
    ScanArrays& arrays = threadScanArrays.busy ? own : threadScanArrays;
    arrays.busy = true;
    struct Release {
        ScanArrays& arrays;
        ~Release() { arrays.busy = false; }
    } release{arrays};
    std::vector<ScanEdge>& edges = arrays.edges;
    std::vector<LeftEvent>& leftEvents = arrays.leftEvents;
    edges.clear();
    bool anyAdded = false;
    std::uint64_t visited = 0;
    for (std::uint32_t s = 0; s < o.shapes.size(); ++s) {
        const RegionOutline::Shape& shape = o.shapes[s];
        if (!Meet(shape.box, window) || Apart(o, shape, window))
            continue;
        anyAdded = anyAdded || !shape.cut;
        leftEvents.clear();
        for (std::size_t i = shape.firstEdge; i < shape.endEdge; ++i) {
            const RegionOutline::Edge& edge = o.edges[i];
            const std::int64_t yStart = std::max(edge.top, window.top);
            const std::int64_t yEnd = std::min(edge.bottom, window.bottom);
            if (yStart >= yEnd)
                continue;
            ++visited;
            ScanEdge e{};
            e.yStart = yStart;
            e.yEnd = yEnd;
            e.shape = s;
            e.dir = edge.dir;
            e.dy = edge.bottom - edge.top;
            // The first pixel at or right of the edge on its first and last
            // rows in the window: its least and greatest, the edge being straight.
            std::int64_t first = edge.x, last = edge.x;
            if (edge.dx != 0) {
                e.whole = edge.dx / e.dy;
                e.part = edge.dx % e.dy;
                if (e.part < 0) {
                    e.part += e.dy;
                    --e.whole;
                }
                const __int128 num =
                    static_cast<__int128>(edge.x) * e.dy + static_cast<__int128>(yStart - edge.top) * edge.dx;
                // Pixels on a left edge are in.
                e.x = CeilDiv(num, e.dy);
                e.rem = static_cast<std::int64_t>(static_cast<__int128>(e.x) * e.dy - num);
                first = e.x;
                last = CeilDiv(num + static_cast<__int128>(yEnd - 1 - yStart) * edge.dx, e.dy);
            } else {
                // Upright: on every row at its own x.
                e.x = edge.x;
            }
            if (std::max(first, last) <= window.left) {
                // At or left of every pixel of the window on each of its
                // rows: it only says whether the rows start inside.
                leftEvents.push_back({yStart, edge.dir, 1});
                leftEvents.push_back({yEnd, -edge.dir, -1});
            } else if (std::min(first, last) < window.right) {
                edges.push_back(e);
            }
            // Right of the window's pixels on every row: it changes nothing in them.
        }
        if (leftEvents.empty())
            continue;
        // The edges left of the window, however many, as upright edges just
        // left of it: over each stretch of rows, one whose direction is what
        // they wind together (winding fill), or one where they are odd in
        // number (alternate fill), and none where they change nothing.
        std::sort(leftEvents.begin(), leftEvents.end(),
                  [](const LeftEvent& a, const LeftEvent& b) { return a.y < b.y; });
        int winding = 0, count = 0, openDir = 0;
        std::int64_t openTop = 0;
        for (std::size_t k = 0; k < leftEvents.size();) {
            const std::int64_t y = leftEvents[k].y;
            for (; k < leftEvents.size() && leftEvents[k].y == y; ++k) {
                winding += leftEvents[k].dir;
                count += leftEvents[k].count;
            }
            const int dir = shape.mode == FillMode::Winding ? winding : count & 1;
            if (dir == openDir)
                continue;
            if (openDir != 0) {
                ScanEdge e{};
                e.yStart = openTop;
                e.yEnd = y;
                e.shape = s;
                e.dir = openDir;
                e.x = window.left - 1;
                e.dy = 1;
                edges.push_back(e);
            }
            openDir = dir;
            openTop = y;
        }
    }
    if (!anyAdded) {
        workDone += visited;
        return;
    }

    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) { return a.yStart < b.yStart; });
    // The edges crossing the current row, kept in shape order.
    std::vector<ScanEdge>& active = arrays.active;
    std::vector<Crossing>& crossings = arrays.crossings;
    std::vector<RowSpan>&addSpans = arrays.addSpans, &cutSpans = arrays.cutSpans, &spans = arrays.spans;
    active.clear();
    std::size_t next = 0;
    std::int64_t y = 0;
    bool going = true;
    while (going && (next < edges.size() || !active.empty())) {
        if (active.empty())
            y = edges[next].yStart;
        if (next < edges.size() && edges[next].yStart == y) {
            for (; next < edges.size() && edges[next].yStart == y; ++next)
                active.push_back(edges[next]);
            std::stable_sort(active.begin(), active.end(),
                             [](const ScanEdge& a, const ScanEdge& b) { return a.shape < b.shape; });
        }

        // Each shape's spans on this row, by its own fill.
        addSpans.clear();
        cutSpans.clear();
        for (std::size_t i = 0; i < active.size();) {
            const std::uint32_t shape = active[i].shape;
            std::size_t j = i;
            while (j < active.size() && active[j].shape == shape)
                ++j;
            std::vector<RowSpan>& out = o.shapes[shape].cut ? cutSpans : addSpans;
            if (j - i == 2 &&
                (o.shapes[shape].mode == FillMode::Alternate || active[i].dir + active[i + 1].dir == 0)) {
                // Crossed twice (the outline's two sides there, or one in
                // the window and what the edges left of it add up to):
                // inside between the two by the even-odd rule, and by
                // winding when they run opposite ways.
                const std::int64_t a = active[i].x, b = active[i + 1].x;
                if (a != b)
                    out.push_back({std::min(a, b), std::max(a, b)});
            } else {
                // Only the crossings within the window's columns are put in
                // order: those at or left of its left column just say whether
                // it starts inside, those right of it change nothing in it.
                const FillMode mode = o.shapes[shape].mode;
                int winding = 0, count = 0;
                crossings.clear();
                for (std::size_t k = i; k < j; ++k) {
                    if (active[k].x <= window.left) {
                        winding += active[k].dir;
                        ++count;
                    } else if (active[k].x < window.right) {
                        crossings.push_back({active[k].x, active[k].dir});
                    }
                }
                if (mode == FillMode::Winding ? winding != 0 : (count & 1) != 0)
                    out.push_back({window.left, window.right});
                std::sort(crossings.begin(), crossings.end(),
                          [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                for (std::size_t k = 0; k < crossings.size();) {
                    const std::int64_t x = crossings[k].x;
                    const bool wasIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
                    for (; k < crossings.size() && crossings[k].x == x; ++k) {
                        winding += crossings[k].dir;
                        ++count;
                    }
                    const bool isIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
                    if (!wasIn && isIn)
                        out.push_back({x, window.right});
                    else if (wasIn && !isIn)
                        out.back().right = x;
                }
            }
            i = j;
        }

        // The added spans less the cut ones, within the window's columns.
        spans.clear();
        if (!addSpans.empty()) {
            JoinSpans(addSpans);
            JoinSpans(cutSpans);
            std::size_t c = 0;
            const auto keep = [&](std::int64_t l, std::int64_t r) {
                l = std::max(l, window.left);
                r = std::min(r, window.right);
                if (l < r)
                    spans.push_back({l, r});
            };
            for (RowSpan s : addSpans) {
                while (c < cutSpans.size() && cutSpans[c].right <= s.left)
                    ++c;
                for (std::size_t k = c; k < cutSpans.size() && cutSpans[k].left < s.right; ++k) {
                    if (cutSpans[k].left > s.left)
                        keep(s.left, cutSpans[k].left);
                    s.left = std::max(s.left, cutSpans[k].right);
                }
                if (s.left < s.right)
                    keep(s.left, s.right);
            }
        }
        // While every edge crossing the rows is upright, the rows stay the
        // same until an edge ends or begins: one stretch for all of them.
        std::int64_t until = y + 1;
        if (std::ranges::all_of(active, [](const ScanEdge& e) { return e.whole == 0 && e.part == 0; })) {
            until = window.bottom;
            if (next < edges.size())
                until = std::min(until, edges[next].yStart);
            for (const ScanEdge& e : active)
                until = std::min(until, e.yEnd);
        }
        going = row(y, until, std::span<const RowSpan>(spans));
        visited += active.size() + spans.size();

        y = until;
        std::erase_if(active, [y](const ScanEdge& e) { return e.yEnd <= y; });
        for (ScanEdge& e : active)
            e.Step();
    }
    workDone += visited;
}

// Whether the pixel (x, y), in outline coordinates, is in the outline: in an
// added polygon and in no cut one, each filled by its own rule. A pixel is in
// a polygon when the crossings of its row at or left of it wind around it
// (winding) or are odd in number (alternate): the spans a row scan gives.
bool OutlineHolds(const RegionOutline& o, std::int64_t x, std::int64_t y)
{
    if (!o.extent.Holds(x, y))
        return false;
    std::uint64_t visited = 0;
    bool added = false;
    for (const RegionOutline::Shape& shape : o.shapes) {
        if (shape.cut && !added)
            break;
        if (!shape.cut && added)
            continue;
        ++visited;
        if (!shape.box.Holds(x, y))
            continue;
        int winding = 0, count = 0;
        for (std::size_t i = shape.firstEdge; i < shape.endEdge; ++i) {
            const RegionOutline::Edge& e = o.edges[i];
            if (y < e.top || y >= e.bottom)
                continue;
            ++visited;
            // The crossing lies at or left of x: e.x + (y - top) dx / dy <= x.
            const __int128 dy = e.bottom - e.top;
            if (static_cast<__int128>(e.x) * dy + static_cast<__int128>(y - e.top) * e.dx <=
                static_cast<__int128>(x) * dy) {
                winding += e.dir;
                ++count;
            }
        }
        const bool in = shape.mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
        if (in && shape.cut) {
            added = false;
            break;
        }
        added = added || in;
    }
    workDone += visited;
    return added;
}

// A shape's corners in its polygon's order (horizontal runs leave only
// their ends), moved by (dx, dy).
struct Corner {
    std::int64_t x, y;
};
std::vector<Corner> ShapeCorners(const RegionOutline& o, const RegionOutline::Shape& shape, std::int64_t dx,
                                 std::int64_t dy)
{
    std::vector<Corner> corners;
    corners.reserve(2 * (shape.endEdge - shape.firstEdge));
    const auto add = [&](std::int64_t x, std::int64_t y) {
        if (corners.empty() || corners.back().x != x + dx || corners.back().y != y + dy)
            corners.push_back({x + dx, y + dy});
    };
    for (std::size_t i = shape.firstEdge; i < shape.endEdge; ++i) {
        const RegionOutline::Edge& e = o.edges[i];
        if (e.dir > 0) {
            add(e.x, e.top);
            add(e.x + e.dx, e.bottom);
        } else {
            add(e.x + e.dx, e.bottom);
            add(e.x, e.top);
        }
    }
    if (corners.size() > 1 && corners.front().x == corners.back().x && corners.front().y == corners.back().y)
        corners.pop_back();
    return corners;
}

// Whether two polygons' points lie apart along a normal of one of their
// edges: no point lies in both, since each polygon lies within the hull of
// its points. Exact, in integers.
bool CornersApart(const std::vector<Corner>& a, const std::vector<Corner>& b)
{
    const auto apartAlongEdgesOf = [](const std::vector<Corner>& p, const std::vector<Corner>& q) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Corner& s = p[i];
            const Corner& t = p[(i + 1) % p.size()];
            const __int128 nx = t.y - s.y, ny = s.x - t.x;
            if (nx == 0 && ny == 0)
                continue;
            const auto along = [nx, ny](const Corner& c) { return nx * c.x + ny * c.y; };
            __int128 plo = along(p[0]), phi = plo, qlo = along(q[0]), qhi = qlo;
            for (const Corner& c : p) {
                plo = std::min(plo, along(c));
                phi = std::max(phi, along(c));
            }
            for (const Corner& c : q) {
                qlo = std::min(qlo, along(c));
                qhi = std::max(qhi, along(c));
            }
            if (phi < qlo || qhi < plo)
                return true;
        }
        return false;
    };
    return apartAlongEdgesOf(a, b) || apartAlongEdgesOf(b, a);
}

// Twice the signed area: its sign is the polygon's turning.
double SignedArea(const std::vector<std::pair<double, double>>& p)
{
    double area = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& [x0, y0] = p[i];
        const auto& [x1, y1] = p[(i + 1) % p.size()];
        area += x0 * y1 - x1 * y0;
    }
    return area;
}

bool IsConvex(const std::vector<Corner>& p)
{
    int sign = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Corner& a = p[i];
        const Corner& b = p[(i + 1) % p.size()];
        const Corner& c = p[(i + 2) % p.size()];
        const __int128 cross = static_cast<__int128>(b.x - a.x) * (c.y - b.y) - static_cast<__int128>(b.y - a.y) * (c.x - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign)
            return false;
        if (s != 0)
            sign = s;
    }
    return sign != 0;
}

// Where two convex polygons plainly overlap: points near the middle of
// their common part, to be tried as pixels of both (none when the common
// part has no area).
std::vector<std::pair<std::int64_t, std::int64_t>> CommonMiddle(const std::vector<Corner>& a,
                                                               const std::vector<Corner>& b)
{
    std::vector<std::pair<double, double>> part, clip;
    for (const Corner& c : a)
        part.emplace_back(static_cast<double>(c.x), static_cast<double>(c.y));
    for (const Corner& c : b)
        clip.emplace_back(static_cast<double>(c.x), static_cast<double>(c.y));
    const double turn = SignedArea(clip) > 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < clip.size() && !part.empty(); ++i) {
        const double sx = clip[i].first, sy = clip[i].second;
        const double tx = clip[(i + 1) % clip.size()].first, ty = clip[(i + 1) % clip.size()].second;
        const auto side = [&](const std::pair<double, double>& p) {
            return turn * ((tx - sx) * (p.second - sy) - (ty - sy) * (p.first - sx));
        };
        std::vector<std::pair<double, double>> kept;
        for (std::size_t k = 0; k < part.size(); ++k) {
            const auto& p = part[k];
            const auto& q = part[(k + 1) % part.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0) && sp != sq) {
                const double t = sp / (sp - sq);
                kept.emplace_back(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
            }
        }
        part = std::move(kept);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    if (part.size() < 3 || std::fabs(SignedArea(part)) < 4.0)
        return points;
    double mx = 0.0, my = 0.0;
    for (const auto& [x, y] : part) {
        mx += x;
        my += y;
    }
    mx /= static_cast<double>(part.size());
    my /= static_cast<double>(part.size());
    const auto x = static_cast<std::int64_t>(std::floor(mx)), y = static_cast<std::int64_t>(std::floor(my));
    for (const auto& [ox, oy] : {std::pair<int, int>{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        points.emplace_back(x + ox, y + oy);
    return points;
}

}  // namespace

std::uint64_t Region::WorkDone() { return workDone; }

void Region::AppendBand(int top, int bottom, std::span<const Span> spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (!bands_.empty() && bands_.back().bottom == top && std::ranges::equal(SpansOf(bands_.size() - 1), spans)) {
        bands_.back().bottom = bottom;
        return;
    }
    for (const Span& span : spans)
        spans_.push_back(span);
    bands_.push_back(Band{top, bottom, spans_.size()});
}

Region Region::Rect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    Region r;
    const Span span{left, right};
    if (left < right)
        r.AppendBand(top, bottom, std::span<const Span>(&span, 1));
    return r;
}

Region Region::Polygon(std::span<const TPoint> points, FillMode mode)
{
    // No pixel lies in the int range's last column or row: a polygon reaches
    // them only with an excluded right or bottom edge.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return Polygon(points, mode, RegionRect{lo, lo, hi, hi});
}

Region Region::Polygon(std::span<const TPoint> points, FillMode mode, const RegionRect& bound)
{
    const RegionPolygon polygon{points, mode};
    Region r = Combined(std::span<const RegionPolygon>(&polygon, 1), {}, bound);
    if (!r.outline_)
        return r;
    // The rows its edges cross: few enough, and it is made into rows at once.
    std::int64_t rows = 0;
    for (const RegionOutline::Edge& e : r.outline_->edges)
        rows += std::max<std::int64_t>(0, std::min(e.bottom, r.outline_->bound.bottom) -
                                              std::max(e.top, r.outline_->bound.top));
    return rows <= kRowsMadeAtOnce ? r.Banded() : r;
}

Region Region::Combined(std::span<const RegionPolygon> added, std::span<const RegionPolygon> cut,
                        const RegionRect& bound)
{
    const Box b{std::min(bound.left, bound.right), std::min(bound.top, bound.bottom),
                std::max(bound.left, bound.right), std::max(bound.top, bound.bottom)};
    if (b.IsEmpty())
        return Region();

    auto o = std::make_shared<RegionOutline>();
    o->bound = b;
    std::uint64_t visited = 0;
    const auto addShape = [&](const RegionPolygon& polygon, bool isCut) {
        const std::size_t n = polygon.points.size();
        visited += n;
        if (n < 3)
            return;
        RegionOutline::Shape shape{o->edges.size(), 0, polygon.mode, isCut, true, Box{}};
        std::int64_t left = kIntMax, top = kIntMax, right = kIntMin, bottom = kIntMin;
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint a = polygon.points[i];
            const TPoint c = polygon.points[(i + 1) % n];
            left = std::min<std::int64_t>(left, a.x);
            right = std::max<std::int64_t>(right, a.x);
            top = std::min<std::int64_t>(top, a.y);
            bottom = std::max<std::int64_t>(bottom, a.y);
            if (a.y == c.y)
                continue;  // horizontal edges cross no row
            const TPoint p = a.y < c.y ? a : c, q = a.y < c.y ? c : a;
            // Half-open in y: the edge holds the rows p.y <= y < q.y.
            o->edges.push_back(RegionOutline::Edge{p.y, q.y, p.x, static_cast<std::int64_t>(q.x) - p.x,
                                                   a.y < c.y ? +1 : -1});
        }
        shape.endEdge = o->edges.size();
        shape.upright = std::all_of(o->edges.begin() + static_cast<std::ptrdiff_t>(shape.firstEdge), o->edges.end(),
                                    [](const RegionOutline::Edge& e) { return e.dx == 0; });
        // A pixel lies at or right of the leftmost crossing and left of the
        // rightmost one, on a row some edge crosses.
        shape.box = Common(Box{left, top, right, bottom}, b);
        if (shape.endEdge == shape.firstEdge || shape.box.IsEmpty()) {
            o->edges.resize(shape.firstEdge);
            return;
        }
        o->shapes.push_back(shape);
    };
    for (const RegionPolygon& p : added)
        addShape(p, false);
    Box extent{kIntMax, kIntMax, kIntMin, kIntMin};
    for (const RegionOutline::Shape& shape : o->shapes) {
        extent.left = std::min(extent.left, shape.box.left);
        extent.top = std::min(extent.top, shape.box.top);
        extent.right = std::max(extent.right, shape.box.right);
        extent.bottom = std::max(extent.bottom, shape.box.bottom);
    }
    workDone += visited;
    if (extent.IsEmpty())
        return Region();
    o->extent = extent;
    for (const RegionPolygon& p : cut)
        addShape(p, true);
    workDone += o->edges.size();

    Region r;
    r.outline_ = std::move(o);
    return r;
}

template <class RowFn>
void Region::ForEachOutlineRow(const RegionRect& window, RowFn&& row) const
{
    // The window in the outline's own coordinates; every pixel moved by
    // (dx_, dy_) lies within the int range (Offset keeps it so).
    const Box w{window.left - dx_, window.top - dy_, window.right - dx_, window.bottom - dy_};
    std::vector<Span> spans;
    ScanRows(*outline_, w, [&](std::int64_t top, std::int64_t bottom, std::span<const RowSpan> rowSpans) {
        if (rowSpans.empty())
            return true;
        spans.clear();
        for (const RowSpan& s : rowSpans)
            spans.push_back(Span{static_cast<int>(s.left + dx_), static_cast<int>(s.right + dx_)});
        return row(static_cast<int>(top + dy_), static_cast<int>(bottom + dy_), std::span<const Span>(spans));
    });
}

Region Region::RowsWithin(const RegionRect& window) const
{
    if (!outline_)
        return Combine(*this, Rect(window), Op::And);
    Region r;
    if (BoxOf(window).IsEmpty())
        return r;
    ForEachOutlineRow(window, [&r](int top, int bottom, std::span<const Span> spans) {
        r.AppendBand(top, bottom, spans);
        return true;
    });
    return r;
}

Region Region::Banded() const { return outline_ ? RowsWithin(Extent()) : *this; }

RegionRect Region::Extent() const
{
    if (!outline_)
        return BoundingBox();
    const Box& e = outline_->extent;
    // Clamped: the pixels themselves lie within the int range.
    const auto clamp = [](std::int64_t v) { return std::clamp(v, kIntMin, kIntMax); };
    return RectOf(Box{clamp(e.left + dx_), clamp(e.top + dy_), clamp(e.right + dx_), clamp(e.bottom + dy_)});
}

bool Region::IsEmpty() const
{
    if (!outline_)
        return bands_.empty();
    bool empty = true;
    ForEachOutlineRow(Extent(), [&empty](int, int, std::span<const Span>) {
        empty = false;
        return false;
    });
    return empty;
}

RegionKind Region::Kind() const
{
    if (outline_) {
        // Its first rows, until they make more than one band or span.
        Region r;
        ForEachOutlineRow(Extent(), [&r](int top, int bottom, std::span<const Span> spans) {
            r.AppendBand(top, bottom, spans);
            return r.bands_.size() < 2 && r.spans_.size() < 2;
        });
        return r.Kind();
    }
    if (bands_.empty())
        return RegionKind::Empty;
    if (bands_.size() == 1 && spans_.size() == 1)
        return RegionKind::Simple;
    return RegionKind::Complex;
}

RegionRect Region::BoundingBox() const
{
    if (outline_) {
        Box box{kIntMax, kIntMax, kIntMin, kIntMin};
        ForEachOutlineRow(Extent(), [&box](int top, int bottom, std::span<const Span> spans) {
            box.top = std::min<std::int64_t>(box.top, top);
            box.bottom = bottom;
            box.left = std::min<std::int64_t>(box.left, spans.front().left);
            box.right = std::max<std::int64_t>(box.right, spans.back().right);
            return true;
        });
        return RectOf(box);
    }
    if (bands_.empty())
        return {};
    RegionRect box{std::numeric_limits<int>::max(), bands_.front().top,
                   std::numeric_limits<int>::min(), bands_.back().bottom};
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const std::span<const Span> spans = SpansOf(i);
        box.left = std::min(box.left, spans.front().left);
        box.right = std::max(box.right, spans.back().right);
    }
    return box;
}

bool Region::Contains(int x, int y) const
{
    if (outline_)
        return OutlineHolds(*outline_, x - dx_, y - dy_);
    auto band = std::upper_bound(bands_.begin(), bands_.end(), y,
                                 [](int v, const Band& b) { return v < b.bottom; });
    if (band == bands_.end() || y < band->top)
        return false;
    const std::span<const Span> spans = SpansOf(static_cast<std::size_t>(band - bands_.begin()));
    auto span = std::upper_bound(spans.begin(), spans.end(), x,
                                 [](int v, const Span& s) { return v < s.right; });
    return span != spans.end() && x >= span->left;
}

std::int64_t Region::PixelCount() const
{
    std::int64_t total = 0;
    if (outline_) {
        ForEachOutlineRow(Extent(), [&total](int top, int bottom, std::span<const Span> spans) {
            std::int64_t width = 0;
            for (const Span& s : spans)
                width += static_cast<std::int64_t>(s.right) - s.left;
            total += width * (static_cast<std::int64_t>(bottom) - top);
            return true;
        });
        return total;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        std::int64_t width = 0;
        for (const Span& s : SpansOf(i))
            width += static_cast<std::int64_t>(s.right) - s.left;
        total += width * (static_cast<std::int64_t>(bands_[i].bottom) - bands_[i].top);
    }
    return total;
}

namespace {

// How many of a, a + m, a + 2m, ... lie in [lo, hi).
std::int64_t StepsWithin(std::int64_t a, std::int64_t m, std::int64_t lo, std::int64_t hi)
{
    lo = std::max(lo, a);
    if (hi <= lo)
        return 0;
    const std::int64_t first = a + (lo - a + m - 1) / m * m;
    return first >= hi ? 0 : (hi - 1 - first) / m + 1;
}

}  // namespace

std::int64_t Region::CountGridPoints(int x0, int y0, int step) const
{
    if (step < 1)
        return 0;
    std::int64_t count = 0;
    const auto rows = [&](std::int64_t top, std::int64_t bottom, std::span<const Span> spans) {
        const std::int64_t n = StepsWithin(y0, step, top, bottom);
        if (n == 0)
            return;
        std::int64_t perRow = 0;
        for (const Span& s : spans)
            perRow += StepsWithin(x0, step, s.left, s.right);
        count += n * perRow;
    };
    if (outline_) {
        ForEachOutlineRow(Extent(), [&rows](int top, int bottom, std::span<const Span> spans) {
            rows(top, bottom, spans);
            return true;
        });
        return count;
    }
    for (std::size_t i = 0; i < bands_.size(); ++i)
        rows(bands_[i].top, bands_[i].bottom, SpansOf(i));
    workDone += bands_.size() + spans_.size();
    return count;
}

std::vector<RegionRect> Region::Rects() const
{
    if (outline_)
        return Banded().Rects();
    std::vector<RegionRect> out;
    out.reserve(spans_.size());
    for (std::size_t i = 0; i < bands_.size(); ++i)
        for (const Span& s : SpansOf(i))
            out.push_back({s.left, bands_[i].top, s.right, bands_[i].bottom});
    return out;
}

bool Region::Offset(int dx, int dy)
{
    const auto movedFits = [dx, dy](const Box& b) {
        return FitsInt(b.left + dx) && FitsInt(b.right + dx) && FitsInt(b.top + dy) && FitsInt(b.bottom + dy);
    };
    if (outline_) {
        // The outline's extent is enough to say most moves fit; near the
        // ends of the int range the pixels themselves decide.
        const Box& e = outline_->extent;
        if (!movedFits(Box{e.left + dx_, e.top + dy_, e.right + dx_, e.bottom + dy_}) && !IsEmpty() &&
            !movedFits(BoxOf(BoundingBox())))
            return false;
        dx_ += dx;
        dy_ += dy;
        return true;
    }
    if (bands_.empty())
        return true;
    if (!movedFits(BoxOf(BoundingBox())))
        return false;
    for (Band& b : bands_) {
        b.top += dy;
        b.bottom += dy;
    }
    for (Span& s : spans_) {
        s.left += dx;
        s.right += dx;
    }
    return true;
}

bool operator==(const Region& a, const Region& b)
{
    if (!a.outline_ && !b.outline_)
        return a.bands_ == b.bands_ && a.spans_ == b.spans_;
    const RegionRect window = Around(a.Extent(), b.Extent());
    Region ta, tb;
    const Region& ra = a.outline_ ? (ta = a.RowsWithin(window)) : a;
    const Region& rb = b.outline_ ? (tb = b.RowsWithin(window)) : b;
    return ra.bands_ == rb.bands_ && ra.spans_ == rb.spans_;
}

void Region::CombineSpans(std::span<const Span> a, std::span<const Span> b, Op op, std::vector<Span>& out)
{
    auto inside = [op](bool inA, bool inB) {
        switch (op) {
        case Op::And: return inA && inB;
        case Op::Or: return inA || inB;
        case Op::Diff: return inA && !inB;
        case Op::Xor: return inA != inB;
        }
        return false;
    };
    // Walk the edges of both span lists left to right.
    out.clear();
    std::size_t ia = 0, ib = 0;
    bool inA = false, inB = false;
    auto nextEdge = [](std::span<const Span> s, std::size_t i, bool in) {
        if (i >= s.size())
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(in ? s[i].right : s[i].left);
    };
    bool isIn = false;
    for (;;) {
        const std::int64_t xa = nextEdge(a, ia, inA);
        const std::int64_t xb = nextEdge(b, ib, inB);
        const std::int64_t x = std::min(xa, xb);
        if (x == std::numeric_limits<std::int64_t>::max())
            break;
        if (xa == x) {
            if (inA)
                ++ia;
            inA = !inA;
        }
        if (xb == x) {
            if (inB)
                ++ib;
            inB = !inB;
        }
        const bool now = inside(inA, inB);
        if (now && !isIn) {
            if (!out.empty() && out.back().right == x)
                out.back().right = static_cast<int>(x);  // touching: reopen below
            else
                out.push_back(Span{static_cast<int>(x), static_cast<int>(x)});
        } else if (!now && isIn) {
            out.back().right = static_cast<int>(x);
        }
        isIn = now;
    }
    std::erase_if(out, [](const Span& s) { return s.left >= s.right; });
}

Region Region::Combine(const Region& a, const Region& b, Op op)
{
    // Walk both band lists down together, from one band edge of either to the next.
    Region r;
    std::vector<Span> spans;
    std::uint64_t visited = 0;
    const std::size_t na = a.bands_.size(), nb = b.bands_.size();
    std::size_t ia = 0, ib = 0;
    std::int64_t y = std::numeric_limits<std::int64_t>::max();
    if (na > 0)
        y = a.bands_.front().top;
    if (nb > 0)
        y = std::min<std::int64_t>(y, b.bands_.front().top);
    for (;;) {
        while (ia < na && a.bands_[ia].bottom <= y)
            ++ia;
        while (ib < nb && b.bands_[ib].bottom <= y)
            ++ib;
        if (ia == na && ib == nb)
            break;
        const bool inA = ia < na && a.bands_[ia].top <= y;
        const bool inB = ib < nb && b.bands_[ib].top <= y;
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        if (ia < na)
            next = inA ? a.bands_[ia].bottom : a.bands_[ia].top;
        if (ib < nb)
            next = std::min<std::int64_t>(next, inB ? b.bands_[ib].bottom : b.bands_[ib].top);
        if (inA || inB) {
            const std::span<const Span> sa = inA ? a.SpansOf(ia) : std::span<const Span>();
            const std::span<const Span> sb = inB ? b.SpansOf(ib) : std::span<const Span>();
            CombineSpans(sa, sb, op, spans);
            r.AppendBand(static_cast<int>(y), static_cast<int>(next), spans);
            visited += 1 + sa.size() + sb.size() + spans.size();
        }
        y = next;
    }
    workDone += visited;
    return r;
}

Region Region::CombineWithin(const Region& a, const Region& b, Op op, const RegionRect& window)
{
    if (!a.outline_ && !b.outline_)
        return Combine(a, b, op);
    if (BoxOf(window).IsEmpty())
        return Region();
    // Rows are made of an outline only inside the window; a region held as
    // rows is taken whole.
    Region ta, tb;
    const Region& ra = a.outline_ ? (ta = a.RowsWithin(window)) : a;
    const Region& rb = b.outline_ ? (tb = b.RowsWithin(window)) : b;
    return Combine(ra, rb, op);
}

namespace {

// Whether two rows of spans (each sorted left to right, apart) share a pixel;
// every pair of spans looked at counts in `visited`.
template <class Span>
bool SpansMeet(std::span<const Span> a, std::span<const Span> b, std::uint64_t& visited)
{
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        ++visited;
        if (a[i].right <= b[j].left)
            ++i;
        else if (b[j].right <= a[i].left)
            ++j;
        else
            return true;
    }
    return false;
}

}  // namespace

bool Region::Intersects(const Region& other) const
{
    if (outline_)
        return OutlineIntersects(other);
    if (other.outline_)
        return other.OutlineIntersects(*this);
    // Down both band lists together, to the first common span.
    std::uint64_t visited = 0;
    std::size_t ia = 0, ib = 0;
    bool found = false;
    while (!found && ia < bands_.size() && ib < other.bands_.size()) {
        const Band& a = bands_[ia];
        const Band& b = other.bands_[ib];
        ++visited;
        if (a.bottom <= b.top) {
            ++ia;
            continue;
        }
        if (b.bottom <= a.top) {
            ++ib;
            continue;
        }
        found = SpansMeet(SpansOf(ia), other.SpansOf(ib), visited);
        if (a.bottom <= b.bottom)
            ++ia;
        if (b.bottom <= a.bottom)
            ++ib;
    }
    workDone += visited;
    return found;
}

bool Region::OutlineIntersects(const Region& other) const
{
    const Box window = Common(BoxOf(Extent()), BoxOf(other.outline_ ? other.Extent() : other.BoundingBox()));
    if (window.IsEmpty())
        return false;
    // The polygons that reach the window, in the regions' own places.
    struct Shapes {
        std::vector<std::vector<Corner>> corners;
        bool convex = true;
    };
    std::uint64_t visited = 0;
    const auto addedShapes = [&window, &visited](const Region& r) {
        Shapes shapes;
        const RegionOutline& ro = *r.outline_;
        const Box moved{window.left - r.dx_, window.top - r.dy_, window.right - r.dx_, window.bottom - r.dy_};
        for (const RegionOutline::Shape& shape : ro.shapes) {
            visited += shape.endEdge - shape.firstEdge;
            if (shape.cut || !Meet(shape.box, moved) || Apart(ro, shape, moved))
                continue;
            shapes.corners.push_back(ShapeCorners(ro, shape, r.dx_, r.dy_));
            shapes.convex = shapes.convex && IsConvex(shapes.corners.back());
        }
        return shapes;
    };
    const Shapes mine = addedShapes(*this);
    if (mine.corners.empty()) {
        workDone += visited;
        return false;
    }
    const auto common = [this, &other](std::int64_t x, std::int64_t y) {
        return FitsInt(x) && FitsInt(y) && Contains(static_cast<int>(x), static_cast<int>(y)) &&
               other.Contains(static_cast<int>(x), static_cast<int>(y));
    };
    if (other.outline_) {
        const Shapes theirs = addedShapes(other);
        bool near = false;
        for (const auto& a : mine.corners)
            for (const auto& b : theirs.corners)
                if (!CornersApart(a, b)) {
                    near = true;
                    // Two convex polygons that overlap with some area: a pixel
                    // near the middle of the common part is most likely in both.
                    if (mine.convex && theirs.convex)
                        for (const auto& [x, y] : CommonMiddle(a, b))
                            if (common(x, y)) {
                                workDone += visited;
                                return true;
                            }
                }
        workDone += visited;
        if (!near)
            return false;
        // The other's rows within the window, then the scan below.
        return OutlineIntersects(other.RowsWithin(RectOf(window)));
    }
    if (mine.convex) {
        const std::vector<Corner> box{{window.left, window.top},
                                      {window.right - 1, window.top},
                                      {window.right - 1, window.bottom - 1},
                                      {window.left, window.bottom - 1}};
        for (const auto& a : mine.corners)
            for (const auto& [x, y] : CommonMiddle(a, box))
                if (common(x, y)) {
                    workDone += visited;
                    return true;
                }
    }
    workDone += visited;
    visited = 0;
    // Row by row within the window, against the other's bands, to the first
    // common span.
    bool found = false;
    std::size_t band = 0;
    ForEachOutlineRow(RectOf(window), [&](int top, int bottom, std::span<const Span> spans) {
        while (band < other.bands_.size() && other.bands_[band].bottom <= top)
            ++band;
        for (std::size_t k = band; k < other.bands_.size() && other.bands_[k].top < bottom; ++k)
            if (SpansMeet(spans, other.SpansOf(k), visited)) {
                found = true;
                return false;
            }
        return true;
    });
    workDone += visited;
    return found;
}

Region Region::Intersected(const Region& other) const
{
    if (!outline_ && !other.outline_)
        return Combine(*this, other, Op::And);
    return CombineWithin(*this, other, Op::And, Within(Extent(), other.Extent()));
}

Region Region::United(const Region& other) const
{
    if (!outline_ && !other.outline_)
        return Combine(*this, other, Op::Or);
    return CombineWithin(*this, other, Op::Or, Around(Extent(), other.Extent()));
}

Region Region::Subtracted(const Region& other) const
{
    if (!outline_ && !other.outline_)
        return Combine(*this, other, Op::Diff);
    return CombineWithin(*this, other, Op::Diff, Extent());
}

bool Region::IsWithin(const Region& other, int dx, int dy) const
{
    if (outline_) {
        // A footprint kept as its outline: its own rows, made here.
        const RegionRect extent = Extent();
        if (static_cast<std::int64_t>(extent.bottom) - extent.top <= kRowsMadeAtOnce)
            return Banded().IsWithin(other, dx, dy);
        Region moved = *this;
        return moved.Offset(dx, dy) && moved.Subtracted(other).IsEmpty();
    }
    if (bands_.empty())
        return true;
    const Box box = BoxOf(BoundingBox());
    if (!FitsInt(box.left + dx) || !FitsInt(box.right + dx) || !FitsInt(box.top + dy) || !FitsInt(box.bottom + dy))
        return false;
    // The ends of the first, middle and last bands' rows: a region that
    // plainly sticks out is told by a few point tests.
    const std::size_t last = bands_.size() - 1;
    for (const std::size_t b : {std::size_t{0}, last / 2, last}) {
        const std::span<const Span> spans = SpansOf(b);
        for (const int y : {bands_[b].top + dy, bands_[b].bottom - 1 + dy})
            if (!other.Contains(spans.front().left + dx, y) || !other.Contains(spans.back().right - 1 + dx, y))
                return false;
    }
    // The other's rows within this region's box, a stretch at a time, each
    // held against this region's bands there; the first row of this region
    // the other leaves out ends the scan.
    std::size_t band = 0;
    std::int64_t covered = bands_.front().top;  // this region's rows above are in the other (own places)
    bool within = true;
    std::vector<Span> mine, out;
    const auto stretch = [&](int top, int bottom, std::span<const Span> theirs) {
        const std::int64_t ownTop = static_cast<std::int64_t>(top) - dy, ownBottom = static_cast<std::int64_t>(bottom) - dy;
        while (band < bands_.size() && bands_[band].bottom <= covered)
            ++band;
        // A row of this region between the last stretch and this one: the other has no pixel there.
        if (band < bands_.size() && std::max<std::int64_t>(bands_[band].top, covered) < ownTop) {
            within = false;
            return false;
        }
        for (std::size_t b = band; b < bands_.size() && bands_[b].top < ownBottom; ++b) {
            mine.clear();
            for (const Span& sp : SpansOf(b))
                mine.push_back(Span{sp.left + dx, sp.right + dx});
            out.clear();
            CombineSpans(mine, theirs, Op::Diff, out);
            if (!out.empty()) {
                within = false;
                return false;
            }
        }
        covered = ownBottom;
        return true;
    };
    const RegionRect moved = RectOf(Box{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy});
    if (other.outline_) {
        other.ForEachOutlineRow(moved, stretch);
    } else {
        auto b = std::upper_bound(other.bands_.begin(), other.bands_.end(), moved.top,
                                  [](int v, const Band& x) { return v < x.bottom; });
        for (; b != other.bands_.end() && b->top < moved.bottom; ++b) {
            const std::size_t index = static_cast<std::size_t>(b - other.bands_.begin());
            workDone += other.SpansOf(index).size();
            if (!stretch(std::max(b->top, moved.top), std::min(b->bottom, moved.bottom), other.SpansOf(index)))
                break;
        }
    }
    if (!within)
        return false;
    while (band < bands_.size() && bands_[band].bottom <= covered)
        ++band;
    return band == bands_.size();
}

Region Region::Xored(const Region& other) const
{
    if (!outline_ && !other.outline_)
        return Combine(*this, other, Op::Xor);
    return CombineWithin(*this, other, Op::Xor, Around(Extent(), other.Extent()));
}

}  // namespace tessavo
