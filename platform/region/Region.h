#pragma once
// Integer region with the rules of the classic windowing-system regions:
// a set of whole pixels (x, y) described by rectangles [left, right) x [top, bottom),
// so a rectangle's right and bottom edges are excluded. Polygons are scan-
// converted by sampling every integer point with a top-left rule (a point on a
// left or top edge is inside, on a right or bottom edge outside), with winding
// (non-zero) or alternate (even-odd) fill.
//
// A Region is a plain value: copy it, compare it, combine it. It is held in
// one of two forms, which give the same answers:
// - rows: y-bands of sorted, non-touching x-spans, equal neighbouring bands
//   merged (canonical, so two regions covering the same pixels hold the same
//   rows). Rectangles, polygons of few rows and the results of combinations
//   are held so.
// - an outline: the polygons a region was built from, kept as they are, with
//   where it has been moved. Larger polygons and Combined are held so, since
//   a long slanted wall is four points but a band for every one of its rows.
//   Rows are made only where they are asked for and only as many as asked
//   for: a point test looks at the edges crossing its row, a combination
//   makes the rows the operands can share (an element's footprint against
//   the whole floor makes the footprint's rows), and the questions about
//   the whole region (PixelCount, BoundingBox, Rects, IsEmpty, Kind,
//   equality) go over its rows one at a time without keeping them.

#include "platform/region/TPoint.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessavo {

struct RegionRect {
    int left = 0;
    int top = 0;
    int right = 0;   // excluded
    int bottom = 0;  // excluded

    friend constexpr bool operator==(const RegionRect&, const RegionRect&) = default;
};

enum class RegionKind { Empty, Simple, Complex };
enum class FillMode { Winding, Alternate };

// One polygon of Region::Combined, filled by its own rule.
struct RegionPolygon {
    std::span<const TPoint> points;
    FillMode mode = FillMode::Winding;
};

namespace detail {
struct RegionOutline;
}

class Region {
public:
    Region() = default;  // empty

    // Corners in either order (they are sorted); zero width or height gives an
    // empty region.
    static Region Rect(int left, int top, int right, int bottom);
    static Region Rect(const RegionRect& r) { return Rect(r.left, r.top, r.right, r.bottom); }
    // The outline is closed implicitly; fewer than three points give an empty region.
    // A polygon whose edges cross at most kRowsMadeAtOnce rows in all is made
    // into rows at once (an element's footprint is tested again and again); a
    // larger one is kept as its outline.
    static constexpr std::int64_t kRowsMadeAtOnce = 1 << 14;
    static Region Polygon(std::span<const TPoint> points, FillMode mode = FillMode::Winding);
    // The polygon's pixels inside `bound` (Polygon(points, mode).Intersected(Rect(bound))):
    // a point far out, even at the end of the int range, makes no row outside it.
    static Region Polygon(std::span<const TPoint> points, FillMode mode, const RegionRect& bound);
    // The union of the `added` polygons less the union of the `cut` ones, inside
    // `bound`: the pixels that uniting the added polygons' regions one by one
    // and subtracting the cut ones' would give. Each polygon is filled on its
    // own (two traced opposite ways do not cancel). Kept as an outline, however
    // few its rows: the cost is the polygons' points.
    static Region Combined(std::span<const RegionPolygon> added, std::span<const RegionPolygon> cut,
                           const RegionRect& bound);

    // What the calling thread's region operations have visited so far: the
    // edges an outline is made of, the edges crossing each row made of an
    // outline, the edges a point test looks at, the spans of both operands of
    // each band a combination walks, and every span written. A measure of
    // their cost that a caller can bound without a clock.
    static std::uint64_t WorkDone();

    bool IsEmpty() const;
    RegionKind Kind() const;
    // The smallest rectangle holding the region; all zero when it is empty.
    RegionRect BoundingBox() const;
    // A rectangle holding the region, found without going over its rows: the
    // bounding box, or larger for an outline (the box of its added polygons'
    // points within its bound); all zero when it is plainly empty.
    RegionRect Extent() const;
    bool Contains(int x, int y) const;
    bool Contains(TPoint p) const { return Contains(p.x, p.y); }
    // Exact number of pixels.
    std::int64_t PixelCount() const;
    // How many of the points (x0 + i * step, y0 + j * step), i, j >= 0, lie
    // in the region (0 for a step below 1): a region sampled on a grid,
    // counted row by row of the region rather than point by point.
    std::int64_t CountGridPoints(int x0, int y0, int step) const;
    // The region as disjoint rectangles, top to bottom, left to right.
    std::vector<RegionRect> Rects() const;
    // The same region held as rows, every row of it made at once.
    Region Banded() const;

    // Moves the region; false (and no change) when a coordinate would leave the
    // int range.
    bool Offset(int dx, int dy);

    Region Intersected(const Region& other) const;
    // Whether the two share a pixel (!Intersected(other).IsEmpty()), found
    // without making the rows they share: outlines that plainly lie apart
    // are not scanned, two that plainly overlap show a common pixel at
    // once, and a scan stops at the first common pixel.
    bool Intersects(const Region& other) const;
    Region United(const Region& other) const;
    Region Subtracted(const Region& other) const;
    // Every pixel of this region, moved by (dx, dy), lies in the other
    // (true for an empty region; false where the move leaves the int
    // range). A few corner pixels are looked up first, then the rows are
    // compared top down to the first one left out: a region tried against
    // a large floor position after position (a footprint looking for a
    // free place) costs what it takes to find where it sticks out.
    bool IsWithin(const Region& other, int dx = 0, int dy = 0) const;
    Region Xored(const Region& other) const;

    friend bool operator==(const Region& a, const Region& b);

private:
    struct Span {
        int left, right;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // A band's spans are spans_[previous band's end, end): one array for the
    // whole region rather than one allocation per band.
    struct Band {
        int top, bottom;
        std::size_t end;
        friend bool operator==(const Band&, const Band&) = default;
    };
    enum class Op { And, Or, Diff, Xor };

    static Region Combine(const Region& a, const Region& b, Op op);
    // a op b, where both are first made rows within `window` (which holds
    // every pixel the result can have).
    static Region CombineWithin(const Region& a, const Region& b, Op op, const RegionRect& window);
    static void CombineSpans(std::span<const Span> a, std::span<const Span> b, Op op, std::vector<Span>& out);
    std::span<const Span> SpansOf(std::size_t band) const
    {
        const std::size_t begin = band == 0 ? 0 : bands_[band - 1].end;
        return std::span<const Span>(spans_.data() + begin, bands_[band].end - begin);
    }
    // Adds a band below the last one, or lengthens the last one when it
    // touches it with the same spans.
    void AppendBand(int top, int bottom, std::span<const Span> spans);
    // The region's pixels inside `window`, held as rows.
    Region RowsWithin(const RegionRect& window) const;
    // Intersects for two regions of which this one is an outline.
    bool OutlineIntersects(const Region& other) const;
    // The rows of the outline inside `window` that hold pixels, top to
    // bottom, as stretches of alike rows top <= y < bottom with their spans;
    // `row(top, bottom, spans)` returns false to stop.
    template <class RowFn>
    void ForEachOutlineRow(const RegionRect& window, RowFn&& row) const;

    // Rows form: bands_ and spans_. Outline form: outline_ set (and the rows
    // empty), moved by (dx_, dy_).
    std::vector<Band> bands_;
    std::vector<Span> spans_;
    std::shared_ptr<const detail::RegionOutline> outline_;
    std::int64_t dx_ = 0, dy_ = 0;
};

}  // namespace tessavo
