#pragma once
// Integer region with the rules of the classic windowing-system regions:
// a set of whole pixels (x, y) described by rectangles [left, right) x [top, bottom),
// so a rectangle's right and bottom edges are excluded. Polygons are scan-
// converted by sampling every integer point with a top-left rule (a point on a
// left or top edge is inside, on a right or bottom edge outside), with winding
// (non-zero) or alternate (even-odd) fill.
//
// A Region is a plain value: copy it, compare it, combine it. The stored form is
// canonical (y-bands of sorted, non-touching x-spans, equal neighbouring bands
// merged), so two regions covering the same pixels compare equal.

#include "platform/region/TPoint.h"

#include <cstdint>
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

class Region {
public:
    Region() = default;  // empty

    // Corners in either order (they are sorted); zero width or height gives an
    // empty region.
    static Region Rect(int left, int top, int right, int bottom);
    static Region Rect(const RegionRect& r) { return Rect(r.left, r.top, r.right, r.bottom); }
    // The outline is closed implicitly; fewer than three points give an empty region.
    // Scan conversion visits every row between the lowest and the highest point.
    static Region Polygon(std::span<const TPoint> points, FillMode mode = FillMode::Winding);
    // The polygon's pixels inside `bound` (Polygon(points, mode).Intersected(Rect(bound))),
    // visiting only the rows of `bound`: a point far out, even at the end of the
    // int range, costs no more than one inside it.
    static Region Polygon(std::span<const TPoint> points, FillMode mode, const RegionRect& bound);
    // The union of the `added` polygons less the union of the `cut` ones, inside
    // `bound`: the pixels that uniting the added polygons' regions one by one
    // and subtracting the cut ones' would give. Each polygon is filled on its
    // own (two traced opposite ways do not cancel). Built in one pass over the
    // rows, each row visiting only the edges that cross it, so the cost follows
    // the rows and what crosses them rather than the polygons times the rows.
    static Region Combined(std::span<const RegionPolygon> added, std::span<const RegionPolygon> cut,
                           const RegionRect& bound);

    // What the calling thread's region operations have visited so far: the
    // edges crossing each row a polygon build scans, the spans of both
    // operands of each band a combination walks, and every span written. A
    // measure of their cost that a caller can bound without a clock.
    static std::uint64_t WorkDone();

    bool IsEmpty() const { return bands_.empty(); }
    RegionKind Kind() const;
    // The smallest rectangle holding the region; all zero when it is empty.
    RegionRect BoundingBox() const;
    bool Contains(int x, int y) const;
    bool Contains(TPoint p) const { return Contains(p.x, p.y); }
    // Exact number of pixels.
    std::int64_t PixelCount() const;
    // The region as disjoint rectangles, top to bottom, left to right.
    std::vector<RegionRect> Rects() const;

    // Moves the region; false (and no change) when a coordinate would leave the
    // int range.
    bool Offset(int dx, int dy);

    Region Intersected(const Region& other) const;
    Region United(const Region& other) const;
    Region Subtracted(const Region& other) const;
    Region Xored(const Region& other) const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    struct Span {
        int left, right;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // A band's spans are spans_[previous band's end, end): one array for the
    // whole region rather than one allocation per band, since a slanted wall
    // makes a band of every row.
    struct Band {
        int top, bottom;
        std::size_t end;
        friend bool operator==(const Band&, const Band&) = default;
    };
    enum class Op { And, Or, Diff, Xor };

    static Region Combine(const Region& a, const Region& b, Op op);
    static void CombineSpans(std::span<const Span> a, std::span<const Span> b, Op op, std::vector<Span>& out);
    std::span<const Span> SpansOf(std::size_t band) const
    {
        const std::size_t begin = band == 0 ? 0 : bands_[band - 1].end;
        return std::span<const Span>(spans_.data() + begin, bands_[band].end - begin);
    }
    // Adds a band below the last one, or lengthens the last one when it
    // touches it with the same spans.
    void AppendBand(int top, int bottom, std::span<const Span> spans);

    std::vector<Band> bands_;
    std::vector<Span> spans_;
};

}  // namespace tessavo
