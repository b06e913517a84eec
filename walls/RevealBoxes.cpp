#include "walls/RevealBoxes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/Linie.h"

namespace {

Punkt ToPunkt(const Point3& p) { return Punkt(p.x, p.y, p.z); }

// The four corners projected on the coordinate plane most nearly parallel to
// the face.
struct Quad2D {
    double x[4], y[4];
};

Quad2D Project(const Point3 c[4], const Punkt& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    Quad2D q{};
    for (int i = 0; i < 4; ++i) {
        if (az >= ax && az >= ay) {
            q.x[i] = c[i].x;
            q.y[i] = c[i].y;
        } else if (ay >= ax) {
            q.x[i] = c[i].x;
            q.y[i] = c[i].z;
        } else {
            q.x[i] = c[i].y;
            q.y[i] = c[i].z;
        }
    }
    return q;
}

// True when some edge normal of either quad separates them (touching counts
// as separated): so only overlaps with an area count.
bool Separated(const Quad2D& a, const Quad2D& b)
{
    const double eps = 1e-6;
    for (const Quad2D* q : {&a, &b}) {
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const double nx = -(q->y[j] - q->y[i]);
            const double ny = q->x[j] - q->x[i];
            const double len = std::hypot(nx, ny);
            if (len < 1e-9)
                continue;
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (int k = 0; k < 4; ++k) {
                const double pa = (a.x[k] * nx + a.y[k] * ny) / len;
                const double pb = (b.x[k] * nx + b.y[k] * ny) / len;
                amin = std::min(amin, pa);
                amax = std::max(amax, pa);
                bmin = std::min(bmin, pb);
                bmax = std::max(bmax, pb);
            }
            if (amax <= bmin + eps || bmax <= amin + eps)
                return true;
        }
    }
    return false;
}

// Twice the area of a planar quad (the cross product of its diagonals).
double DoubleArea(const Point3 c[4])
{
    const Punkt d1 = ToPunkt(c[2]) - ToPunkt(c[0]);
    const Punkt d2 = ToPunkt(c[3]) - ToPunkt(c[1]);
    return Length(Cross(d1, d2));
}

// A reveal piece of no height (a jamb piece of a band the opening does not
// reach) has no plane; as a zero plane it would "coincide" with every plane
// through the origin.
}  // namespace

bool RevealHasArea(const TFace3D& f)
{
    return DoubleArea(f.Corners) > 1e-9;
}

namespace {

// An end face or top is left out where a reveal face lies over it in the same
// plane (the wall's end flush with a jamb, a strip's end at a jamb). Only
// reveal faces that overlap the candidate count, so the head of an opening
// at the wall's height does not take away the top of the other strips.
bool LiesClearOf(const Point3 c[4], const TFace3D& f)
{
    Plaszczyzna pc;
    pc.SetFromPoints(ToPunkt(c[0]), ToPunkt(c[1]), ToPunkt(c[2]));
    Plaszczyzna pr;
    pr.SetFromPoints(ToPunkt(f.Corners[0]), ToPunkt(f.Corners[1]), ToPunkt(f.Corners[2]));
    if (!pc.Coincides(pr))
        return true;
    Punkt n = pr.UnitNormal();
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
        n = pc.UnitNormal();
    return Separated(Project(c, n), Project(f.Corners, n));
}

constexpr double kNear = 1.0;  // mm

// The unit normal of the plane through the first three corners, as the
// look-up above takes it; zero when they lie on a line.
Punkt PlaneNormal(const Point3 c[4])
{
    Plaszczyzna p;
    p.SetFromPoints(ToPunkt(c[0]), ToPunkt(c[1]), ToPunkt(c[2]));
    return p.UnitNormal();
}

bool IsZero(const Punkt& n) { return n.x == 0.0 && n.y == 0.0 && n.z == 0.0; }

// The millimetre a height lies in, as a key of the level reveals (kept within
// what the key holds; a height that is no number lies near nothing anyway).
long long Millimetre(double z)
{
    if (!(z == z))
        return 0;
    return static_cast<long long>(std::floor(std::clamp(z, -1e15, 1e15)));
}

// A level reveal: its normal within 1e-4 of the vertical. A face whose normal
// leans by more than 1e-3 makes an angle with such a plane far beyond what
// the look-up takes for the same plane (1e-7), so it lies in none of them.
bool LevelReveal(const Punkt& n) { return !IsZero(n) && std::fabs(n.x) <= 1e-4 && std::fabs(n.y) <= 1e-4; }
bool Steep(const Punkt& n) { return !IsZero(n) && (std::fabs(n.x) > 1e-3 || std::fabs(n.y) > 1e-3); }

}  // namespace

RevealBoxes::Box RevealBoxes::BoxOf(const Point3 c[4], const TFace3D* face)
{
    Box b{{c[0].x, c[0].y, c[0].z}, {c[0].x, c[0].y, c[0].z}, face};
    for (int i = 1; i < 4; ++i) {
        const double v[3] = {c[i].x, c[i].y, c[i].z};
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], v[k]);
            b.hi[k] = std::max(b.hi[k], v[k]);
        }
    }
    return b;
}

RevealBoxes::RevealBoxes(const std::vector<TFace3D*>& reveals)
{
    std::vector<Box> boxes;
    boxes.reserve(reveals.size());
    for (const TFace3D* f : reveals)
        if (RevealHasArea(*f))
            boxes.push_back(BoxOf(f->Corners, f));
    // Along the axis the wall runs most nearly along.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const Box& b : boxes)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    axis_ = boxes.empty() || hi[0] - lo[0] >= hi[1] - lo[1] ? 0 : 1;
    std::vector<Box> rising;
    for (const Box& b : boxes) {
        if (LevelReveal(PlaneNormal(b.face->Corners))) {
            level_[Millimetre(b.lo[2])].boxes.push_back(b);
            levelRise_ = std::max(levelRise_, b.hi[2] - b.lo[2]);
        } else {
            rising.push_back(b);
        }
    }
    // The rising reveals by the millimetres their heights span: the
    // commonest spans each on its own, the rest in the last.
    using Span = std::pair<long long, long long>;
    const auto spanOf = [](const Box& b) { return Span{Millimetre(b.lo[2]), Millimetre(b.hi[2])}; };
    std::map<Span, std::size_t> counts;
    for (const Box& b : rising)
        ++counts[spanOf(b)];
    std::vector<std::pair<std::size_t, Span>> commonest;
    for (const auto& [span, count] : counts)
        commonest.emplace_back(count, span);
    const std::size_t apart = counts.size() <= kRisingSpans ? counts.size() : kRisingSpans - 1;
    std::partial_sort(commonest.begin(), commonest.begin() + static_cast<std::ptrdiff_t>(apart), commonest.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::map<Span, std::size_t> group;
    for (std::size_t i = 0; i < apart; ++i)
        group[commonest[i].second] = i;
    rising_.resize(apart < counts.size() ? apart + 1 : apart, Rising{1e300, -1e300, {}});
    for (const Box& b : rising) {
        const auto it = group.find(spanOf(b));
        Rising& r = rising_[it != group.end() ? it->second : apart];
        r.lo = std::min(r.lo, b.lo[2]);
        r.hi = std::max(r.hi, b.hi[2]);
        r.index.boxes.push_back(b);
    }
    for (Rising& r : rising_)
        r.index.Make(axis_);
    for (auto& [z, index] : level_)
        index.Make(axis_);
}

void RevealBoxes::Index::Make(int axis)
{
    const auto lengthClass = [axis](const Box& b) {
        const double run = b.hi[axis] - b.lo[axis];
        return run < 1.0 ? -1 : std::ilogb(run);
    };
    std::sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
        const int ca = lengthClass(a), cb = lengthClass(b);
        return ca != cb ? ca < cb : a.lo[axis] < b.lo[axis];
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i == 0 || lengthClass(boxes[i]) != lengthClass(boxes[i - 1]))
            classes.push_back({i, i, 0.0});
        Class& c = classes.back();
        c.end = i + 1;
        c.longest = std::max(c.longest, boxes[i].hi[axis] - boxes[i].lo[axis]);
    }
}

bool RevealBoxes::Index::Covers(const Point3 c[4], const Box& box, int axis) const
{
    for (const Class& cl : classes) {
        const auto end = boxes.begin() + static_cast<std::ptrdiff_t>(cl.end);
        const auto first = std::lower_bound(boxes.begin() + static_cast<std::ptrdiff_t>(cl.begin), end,
                                            box.lo[axis] - cl.longest - kNear,
                                            [axis](const Box& b, double v) { return b.lo[axis] < v; });
        for (auto it = first; it != end && it->lo[axis] <= box.hi[axis] + kNear; ++it) {
            bool near = true;
            for (int k = 0; k < 3; ++k)
                near = near && it->lo[k] <= box.hi[k] + kNear && box.lo[k] <= it->hi[k] + kNear;
            if (near && !LiesClearOf(c, *it->face))
                return true;
        }
    }
    return false;
}

bool RevealBoxes::Visible(const Point3 c[4]) const
{
    const Box box = BoxOf(c, nullptr);
    for (const Rising& r : rising_)
        if (r.lo <= box.hi[2] + kNear && box.lo[2] <= r.hi + kNear && r.index.Covers(c, box, axis_))
            return false;
    // A face that rises steeply lies in no level plane.
    if (Steep(PlaneNormal(c)) || level_.empty())
        return true;
    const long long lowest = Millimetre(box.lo[2] - kNear - levelRise_), highest = Millimetre(box.hi[2] + kNear);
    if (lowest > highest)
        return true;
    const auto from = level_.lower_bound(lowest);
    const auto to = level_.upper_bound(highest);
    for (auto it = from; it != to; ++it)
        if (it->second.Covers(c, box, axis_))
            return false;
    return true;
}

bool RevealBoxes::VisibleAmong(const std::vector<TFace3D*>& reveals, const Point3 c[4])
{
    const Box box = BoxOf(c, nullptr);
    for (const TFace3D* f : reveals) {
        if (!RevealHasArea(*f))
            continue;
        const Box b = BoxOf(f->Corners, f);
        bool near = true;
        for (int k = 0; k < 3; ++k)
            near = near && b.lo[k] <= box.hi[k] + kNear && box.lo[k] <= b.hi[k] + kNear;
        if (near && !LiesClearOf(c, *f))
            return false;
    }
    return true;
}
