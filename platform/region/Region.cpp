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

}  // namespace

void Region::AppendBand(int top, int bottom, std::vector<Span>&& spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back(Band{top, bottom, std::move(spans)});
}

Region Region::Rect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    Region r;
    if (left < right)
        r.AppendBand(top, bottom, {Span{left, right}});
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
    Region r;
    const std::size_t n = points.size();
    if (n < 3)
        return r;

    struct Edge {
        std::int64_t x0, y0, x1, y1;  // y0 < y1
        int dir;                      // +1 downwards in the outline, -1 upwards
    };
    std::vector<Edge> edges;
    edges.reserve(n);
    std::int64_t minY = std::numeric_limits<std::int64_t>::max();
    std::int64_t maxY = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint a = points[i];
        const TPoint b = points[(i + 1) % n];
        if (a.y == b.y)
            continue;  // horizontal edges cross no scan line
        if (a.y < b.y)
            edges.push_back({a.x, a.y, b.x, b.y, +1});
        else
            edges.push_back({b.x, b.y, a.x, a.y, -1});
        minY = std::min<std::int64_t>(minY, std::min(a.y, b.y));
        maxY = std::max<std::int64_t>(maxY, std::max(a.y, b.y));
    }
    if (edges.empty())
        return r;
    const int left = std::min(bound.left, bound.right), right = std::max(bound.left, bound.right);
    minY = std::max<std::int64_t>(minY, std::min(bound.top, bound.bottom));
    maxY = std::min<std::int64_t>(maxY, std::max(bound.top, bound.bottom));
    if (left == right)
        return r;

    struct Crossing {
        std::int64_t x;
        int dir;
    };
    std::vector<Crossing> crossings;
    std::vector<Span> spans;
    for (std::int64_t y = minY; y < maxY; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            // Half-open in y: the edge holds the scan lines y0 <= y < y1.
            if (y < e.y0 || y >= e.y1)
                continue;
            const __int128 dy = e.y1 - e.y0;
            const __int128 num = static_cast<__int128>(e.x0) * dy +
                                 static_cast<__int128>(y - e.y0) * (e.x1 - e.x0);
            // The first pixel at or right of the edge: pixels on a left edge are in.
            crossings.push_back({CeilDiv(num, dy), e.dir});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        spans.clear();
        int winding = 0;
        int count = 0;
        std::size_t i = 0;
        while (i < crossings.size()) {
            const std::int64_t x = crossings[i].x;
            const bool wasIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
            for (; i < crossings.size() && crossings[i].x == x; ++i) {
                winding += crossings[i].dir;
                ++count;
            }
            const bool isIn = mode == FillMode::Winding ? winding != 0 : (count & 1) != 0;
            if (!wasIn && isIn)
                spans.push_back(Span{static_cast<int>(x), static_cast<int>(x)});
            else if (wasIn && !isIn)
                spans.back().right = static_cast<int>(x);
        }
        for (Span& s : spans) {
            s.left = std::max(s.left, left);
            s.right = std::min(s.right, right);
        }
        std::erase_if(spans, [](const Span& s) { return s.left >= s.right; });
        r.AppendBand(static_cast<int>(y), static_cast<int>(y + 1), std::vector<Span>(spans));
    }
    return r;
}

RegionKind Region::Kind() const
{
    if (bands_.empty())
        return RegionKind::Empty;
    if (bands_.size() == 1 && bands_.front().spans.size() == 1)
        return RegionKind::Simple;
    return RegionKind::Complex;
}

RegionRect Region::BoundingBox() const
{
    if (bands_.empty())
        return {};
    RegionRect box{std::numeric_limits<int>::max(), bands_.front().top,
                   std::numeric_limits<int>::min(), bands_.back().bottom};
    for (const Band& b : bands_) {
        box.left = std::min(box.left, b.spans.front().left);
        box.right = std::max(box.right, b.spans.back().right);
    }
    return box;
}

bool Region::Contains(int x, int y) const
{
    auto band = std::upper_bound(bands_.begin(), bands_.end(), y,
                                 [](int v, const Band& b) { return v < b.bottom; });
    if (band == bands_.end() || y < band->top)
        return false;
    auto span = std::upper_bound(band->spans.begin(), band->spans.end(), x,
                                 [](int v, const Span& s) { return v < s.right; });
    return span != band->spans.end() && x >= span->left;
}

std::int64_t Region::PixelCount() const
{
    std::int64_t total = 0;
    for (const Band& b : bands_) {
        std::int64_t width = 0;
        for (const Span& s : b.spans)
            width += static_cast<std::int64_t>(s.right) - s.left;
        total += width * (static_cast<std::int64_t>(b.bottom) - b.top);
    }
    return total;
}

std::vector<RegionRect> Region::Rects() const
{
    std::vector<RegionRect> out;
    for (const Band& b : bands_)
        for (const Span& s : b.spans)
            out.push_back({s.left, b.top, s.right, b.bottom});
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
        for (Span& s : b.spans) {
            s.left += dx;
            s.right += dx;
        }
    }
    return true;
}

std::vector<Region::Span> Region::CombineSpans(const std::vector<Span>& a,
                                               const std::vector<Span>& b, Op op)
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
    std::vector<Span> out;
    std::size_t ia = 0, ib = 0;
    bool inA = false, inB = false;
    auto nextEdge = [](const std::vector<Span>& s, std::size_t i, bool in) {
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
    return out;
}

Region Region::Combine(const Region& a, const Region& b, Op op)
{
    std::vector<int> ys;
    ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
    for (const Band& band : a.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const Band& band : b.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    static const std::vector<Span> none;
    Region r;
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0)
            ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0)
            ++ib;
        const std::vector<Span>& sa =
            (ia < a.bands_.size() && a.bands_[ia].top <= y0) ? a.bands_[ia].spans : none;
        const std::vector<Span>& sb =
            (ib < b.bands_.size() && b.bands_[ib].top <= y0) ? b.bands_[ib].spans : none;
        r.AppendBand(y0, y1, CombineSpans(sa, sb, op));
    }
    return r;
}

Region Region::Intersected(const Region& other) const { return Combine(*this, other, Op::And); }
Region Region::United(const Region& other) const { return Combine(*this, other, Op::Or); }
Region Region::Subtracted(const Region& other) const { return Combine(*this, other, Op::Diff); }
Region Region::Xored(const Region& other) const { return Combine(*this, other, Op::Xor); }

}  // namespace tessavo
