#include "platform/region/Region.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tessavo {

namespace {

// Smallest integer >= num / den for den > 0.
std::int64_t CeilDiv(__int128 num, __int128 den)
{
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return static_cast<std::int64_t>(q);
}

bool FitsInt(std::int64_t v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

thread_local std::uint64_t workDone = 0;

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
    return Combined(std::span<const RegionPolygon>(&polygon, 1), {}, bound);
}

namespace {

// A polygon's edge over the rows it crosses, stepped from row to row in exact
// integer arithmetic: on the current row the edge crosses at x - rem / dy.
struct ScanEdge {
    std::int64_t yStart, yEnd;  // the rows yStart <= y < yEnd, within the bound
    std::uint32_t polygon;      // the added polygons first, then the cut ones
    int dir;                    // +1 downwards in the outline, -1 upwards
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

}  // namespace

Region Region::Combined(std::span<const RegionPolygon> added, std::span<const RegionPolygon> cut,
                        const RegionRect& bound)
{
    Region r;
    const std::int64_t left = std::min(bound.left, bound.right), right = std::max(bound.left, bound.right);
    const std::int64_t top = std::min(bound.top, bound.bottom), bottom = std::max(bound.top, bound.bottom);
    if (left == right || top == bottom)
        return r;

    std::vector<ScanEdge> edges;
    const auto addEdges = [&](const RegionPolygon& polygon, std::uint32_t index) {
        const std::size_t n = polygon.points.size();
        if (n < 3)
            return;
        for (std::size_t i = 0; i < n; ++i) {
            const TPoint a = polygon.points[i];
            const TPoint b = polygon.points[(i + 1) % n];
            if (a.y == b.y)
                continue;  // horizontal edges cross no row
            const TPoint p = a.y < b.y ? a : b, q = a.y < b.y ? b : a;
            // Half-open in y: the edge holds the rows p.y <= y < q.y.
            const std::int64_t yStart = std::max<std::int64_t>(p.y, top);
            const std::int64_t yEnd = std::min<std::int64_t>(q.y, bottom);
            if (yStart >= yEnd)
                continue;
            ScanEdge e{};
            e.yStart = yStart;
            e.yEnd = yEnd;
            e.polygon = index;
            e.dir = a.y < b.y ? +1 : -1;
            e.dy = static_cast<std::int64_t>(q.y) - p.y;
            const std::int64_t dx = static_cast<std::int64_t>(q.x) - p.x;
            e.whole = dx / e.dy;
            e.part = dx % e.dy;
            if (e.part < 0) {
                e.part += e.dy;
                --e.whole;
            }
            const __int128 num = static_cast<__int128>(p.x) * e.dy + static_cast<__int128>(yStart - p.y) * dx;
            // The first pixel at or right of the edge: pixels on a left edge are in.
            e.x = CeilDiv(num, e.dy);
            e.rem = static_cast<std::int64_t>(static_cast<__int128>(e.x) * e.dy - num);
            edges.push_back(e);
        }
    };
    std::uint32_t index = 0;
    for (const RegionPolygon& p : added)
        addEdges(p, index++);
    const std::uint32_t firstCut = index;
    for (const RegionPolygon& p : cut)
        addEdges(p, index++);
    std::vector<FillMode> modes;
    modes.reserve(index);
    for (const RegionPolygon& p : added)
        modes.push_back(p.mode);
    for (const RegionPolygon& p : cut)
        modes.push_back(p.mode);

    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) { return a.yStart < b.yStart; });
    // The edges crossing the current row, kept in polygon order.
    std::vector<ScanEdge> active;
    struct Crossing {
        std::int64_t x;
        int dir;
    };
    std::vector<Crossing> crossings;
    std::vector<RowSpan> addSpans, cutSpans, rowSpans;
    std::vector<Span> spans;
    std::uint64_t visited = edges.size();
    std::size_t next = 0;
    std::int64_t y = 0;
    while (next < edges.size() || !active.empty()) {
        if (active.empty())
            y = edges[next].yStart;
        if (next < edges.size() && edges[next].yStart == y) {
            for (; next < edges.size() && edges[next].yStart == y; ++next)
                active.push_back(edges[next]);
            std::stable_sort(active.begin(), active.end(),
                             [](const ScanEdge& a, const ScanEdge& b) { return a.polygon < b.polygon; });
        }

        // Each polygon's spans on this row, by its own fill.
        addSpans.clear();
        cutSpans.clear();
        for (std::size_t i = 0; i < active.size();) {
            const std::uint32_t polygon = active[i].polygon;
            std::size_t j = i;
            while (j < active.size() && active[j].polygon == polygon)
                ++j;
            std::vector<RowSpan>& out = polygon < firstCut ? addSpans : cutSpans;
            if (j - i == 2) {
                // A closed outline crossed twice: inside between the two, by either rule.
                const std::int64_t a = active[i].x, b = active[i + 1].x;
                if (a != b)
                    out.push_back({std::min(a, b), std::max(a, b)});
            } else {
                crossings.clear();
                for (std::size_t k = i; k < j; ++k)
                    crossings.push_back({active[k].x, active[k].dir});
                std::sort(crossings.begin(), crossings.end(),
                          [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                const FillMode mode = modes[polygon];
                int winding = 0, count = 0;
                for (std::size_t k = 0; k < crossings.size();) {
                    const std::int64_t x = crossings[k].x;
                    const bool wasIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
                    for (; k < crossings.size() && crossings[k].x == x; ++k) {
                        winding += crossings[k].dir;
                        ++count;
                    }
                    const bool isIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
                    if (!wasIn && isIn)
                        out.push_back({x, x});
                    else if (wasIn && !isIn)
                        out.back().right = x;
                }
            }
            i = j;
        }

        // The added spans less the cut ones, within the bound's columns.
        spans.clear();
        if (!addSpans.empty()) {
            JoinSpans(addSpans);
            JoinSpans(cutSpans);
            std::size_t c = 0;
            for (RowSpan s : addSpans) {
                while (c < cutSpans.size() && cutSpans[c].right <= s.left)
                    ++c;
                for (std::size_t k = c; k < cutSpans.size() && cutSpans[k].left < s.right; ++k) {
                    if (cutSpans[k].left > s.left)
                        rowSpans.push_back({s.left, cutSpans[k].left});
                    s.left = std::max(s.left, cutSpans[k].right);
                }
                if (s.left < s.right)
                    rowSpans.push_back(s);
            }
            for (const RowSpan& s : rowSpans) {
                const std::int64_t l = std::max(s.left, left), rt = std::min(s.right, right);
                if (l < rt)
                    spans.push_back(Span{static_cast<int>(l), static_cast<int>(rt)});
            }
            rowSpans.clear();
        }
        r.AppendBand(static_cast<int>(y), static_cast<int>(y + 1), spans);
        visited += active.size() + spans.size();

        ++y;
        std::erase_if(active, [y](const ScanEdge& e) { return e.yEnd <= y; });
        for (ScanEdge& e : active)
            e.Step();
    }
    workDone += visited;
    return r;
}

RegionKind Region::Kind() const
{
    if (bands_.empty())
        return RegionKind::Empty;
    if (bands_.size() == 1 && spans_.size() == 1)
        return RegionKind::Simple;
    return RegionKind::Complex;
}

RegionRect Region::BoundingBox() const
{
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
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        std::int64_t width = 0;
        for (const Span& s : SpansOf(i))
            width += static_cast<std::int64_t>(s.right) - s.left;
        total += width * (static_cast<std::int64_t>(bands_[i].bottom) - bands_[i].top);
    }
    return total;
}

std::vector<RegionRect> Region::Rects() const
{
    std::vector<RegionRect> out;
    out.reserve(spans_.size());
    for (std::size_t i = 0; i < bands_.size(); ++i)
        for (const Span& s : SpansOf(i))
            out.push_back({s.left, bands_[i].top, s.right, bands_[i].bottom});
    return out;
}

bool Region::Offset(int dx, int dy)
{
    if (bands_.empty())
        return true;
    const RegionRect box = BoundingBox();
    if (!FitsInt(static_cast<std::int64_t>(box.left) + dx) ||
        !FitsInt(static_cast<std::int64_t>(box.right) + dx) ||
        !FitsInt(static_cast<std::int64_t>(box.top) + dy) ||
        !FitsInt(static_cast<std::int64_t>(box.bottom) + dy))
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

Region Region::Intersected(const Region& other) const { return Combine(*this, other, Op::And); }
Region Region::United(const Region& other) const { return Combine(*this, other, Op::Or); }
Region Region::Subtracted(const Region& other) const { return Combine(*this, other, Op::Diff); }
Region Region::Xored(const Region& other) const { return Combine(*this, other, Op::Xor); }

}  // namespace tessavo
