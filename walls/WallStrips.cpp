#include "walls/WallStrips.h"

#include <utility>

#include "geometry/PlanGeometry.h"
#include "model3d/Face3D.h"
#include "walls/WallSegment.h"

namespace {

TPoint TruncPoint(const Point3& p) { return TPoint{TruncToInt32(p.x), TruncToInt32(p.y)}; }
Point3 At(const Point3& p, double z) { return Point3{p.x, p.y, z, p.edge}; }

void Set(float* iv, float bottom, float top)
{
    iv[0] = bottom;
    iv[1] = top;
}

void FullIntervals(WallStrip& s, float L, float D, float H)
{
    Set(s.LowerFirst, 0.0f, L);
    Set(s.LowerSecond, 0.0f, L);
    Set(s.DecorFirst, L, D);
    Set(s.DecorSecond, L, D);
    Set(s.UpperFirst, D, H);
    Set(s.UpperSecond, D, H);
}

// The point where the jamb line through e (direction v) meets the line a-b,
// kept between a and b.
Point3 JambPoint(const Point3& e, double vx, double vy, const Point3& a, const Point3& b)
{
    double x = 0.0, y = 0.0;
    IntersectLines(e.x, e.y, e.x + vx, e.y + vy, a.x, a.y, b.x, b.y, x, y);
    Point3 p{x, y, 0.0, 0};
    const TPoint ta = TruncPoint(a);
    const TPoint tb = TruncPoint(b);
    if (ta == tb)
        return a;
    const double t = ProjectionParameter(tb, ta, TruncPoint(p));
    if (t > 1.0)
        return b;
    if (t < 0.0)
        return a;
    return p;
}

TFace3D* MakeFace(const char* name, const Point3& c0, const Point3& c1, const Point3& c2,
                  const Point3& c3)
{
    auto* f = new TFace3D;
    f->Corners[0] = c0;
    f->Corners[1] = c1;
    f->Corners[2] = c2;
    f->Corners[3] = c3;
    f->Name = name;
    f->ComputeNormal();
    f->UpdateEdgeMask();
    return f;
}

double DistanceFromStart(const TWallSegment& s, const TWallOpening& e)
{
    const OpeningPlacement pl = PlaceOpening(s, e, s.PlanOffsetX, s.PlanOffsetY, s.PlanScale);
    return ObliczDL(TruncPoint(s.StartPoint), TruncPoint(pl.centre));
}

} // namespace

OpeningPlacement PlaceOpening(const TWallSegment& s, const TWallOpening& e, float ox, float oy,
                              float scale)
{
    OpeningPlacement pl;
    const float sc = scale != 0.0f ? scale : 1.0f;
    pl.centre = Point3{(e.x - ox) / sc + 150.0, (e.y - oy) / sc + 150.0, 0.0, 0};
    const double half = e.width / 2.0;
    const Point3 a0{pl.centre.x, pl.centre.y, 0.0, 0};
    const Point3 a1{pl.centre.x, pl.centre.y, 100.0, 0};
    pl.e0 = RotatePointAboutAxis(Point3{pl.centre.x - half, pl.centre.y, 0.0, 0}, s.DirectionAngle, a0, a1);
    pl.e1 = RotatePointAboutAxis(Point3{pl.centre.x + half, pl.centre.y, 0.0, 0}, s.DirectionAngle, a0, a1);
    TPoint v;
    const TPoint t0 = TruncPoint(pl.e0);
    const TPoint t1 = TruncPoint(pl.e1);
    // An opening without width has no direction of its own: take the wall's.
    if (t0 == t1)
        v = PerpendicularOffset(TruncPoint(s.StartPoint), TruncPoint(s.EndPoint), 1000.0);
    else
        v = PerpendicularOffset(t0, t1, 1000.0);
    ApplyCounterClockwiseNormalSigns(TruncPoint(s.StartPoint), TruncPoint(s.EndPoint), v);
    pl.perpX = v.x;
    pl.perpY = v.y;
    return pl;
}

TOpeningCutter::TOpeningCutter(TWallSegment* seg, float ox, float oy, float scale, float L, float D)
    : seg_(seg), ox_(ox), oy_(oy), scale_(scale), L_(L), D_(D < L ? L : D), H_(seg->Height)
{
    for (TFace3D* f : seg->RevealFaces)
        delete f;
    seg->RevealFaces.clear();
    seg->PlanOffsetX = ox;
    seg->PlanOffsetY = oy;
    seg->PlanScale = scale;

    TWallOpeningList& list = *seg->Openings;
    count_ = list.Count();
    if (count_ == 0) {
        WallStrip s;
        s.Side1Start = seg->StartPoint;
        s.Side1End = seg->EndPoint;
        s.Side2Start = seg->CornerAtStart;
        s.Side2End = seg->CornerAtEnd;
        FullIntervals(s, L_, D_, H_);
        strips_.push_back(s);
        return;
    }

    // Nearest first, openings at equal distances keeping their order. The
    // list keeps the new order.
    list.SortBy([seg](const TWallOpening& e) { return DistanceFromStart(*seg, e); });

    strips_.resize(static_cast<std::size_t>(2 * count_ + 1));
    reveals_.reserve(static_cast<std::size_t>(8 * count_));
    prev1_ = seg->StartPoint;
    prev2_ = seg->CornerAtStart;
}

TOpeningCutter::~TOpeningCutter()
{
    for (TFace3D* f : reveals_)
        delete f;
}

bool TOpeningCutter::Done() const { return next_ == count_; }

bool TOpeningCutter::Cut(std::chrono::steady_clock::time_point until)
{
    if (Done())
        return true;
    do {
        CutOpening(next_++);
    } while (!Done() && std::chrono::steady_clock::now() < until);
    if (!Done())
        return false;
    WallStrip& last = strips_.back();
    last.Side1Start = prev1_;
    last.Side2Start = prev2_;
    last.Side1End = seg_->EndPoint;
    last.Side2End = seg_->CornerAtEnd;
    FullIntervals(last, L_, D_, H_);
    return true;
}

std::vector<WallStrip> TOpeningCutter::TakeStrips() { return Done() ? std::move(strips_) : std::vector<WallStrip>(); }

std::vector<TFace3D*> TOpeningCutter::TakeReveals()
{
    return Done() ? std::exchange(reveals_, {}) : std::vector<TFace3D*>();
}

void TOpeningCutter::CutOpening(int k)
{
    TWallSegment* seg = seg_;
    const float L = L_, D = D_, H = H_;
    const TWallOpening& e = *seg->Openings->GetAt(static_cast<unsigned>(k));
    const OpeningPlacement pl = PlaceOpening(*seg, e, ox_, oy_, scale_);
    const float b = e.elevation;
    const float t = b + e.height;
    const Point3 p1 = JambPoint(pl.e0, pl.perpX, pl.perpY, seg->StartPoint, seg->EndPoint);
    const Point3 q1 = JambPoint(pl.e1, pl.perpX, pl.perpY, seg->StartPoint, seg->EndPoint);
    const Point3 p2 = JambPoint(pl.e0, pl.perpX, pl.perpY, seg->CornerAtStart, seg->CornerAtEnd);
    const Point3 q2 = JambPoint(pl.e1, pl.perpX, pl.perpY, seg->CornerAtStart, seg->CornerAtEnd);

    float z1 = L, z2 = D, z3 = t;
    if (L < b && b < D) {
        z1 = D;
        z2 = t;
    } else if ((D < b && b < H) || t < L || b > H) {
        z1 = z2 = t;
    }
    const char* sill = b <= 0.0f ? "PODLOGA_FRAMUGA" : "SCIANA_FRAMUGA";
    auto& rf = reveals_;
    rf.push_back(MakeFace("FRAMUGA_PLYTKI", At(p1, b), At(p2, b), At(p2, z1), At(p1, z1)));
    rf.push_back(MakeFace("FRAMUGA_DECOR", At(p1, z2), At(p2, z2), At(p2, z1), At(p1, z1)));
    rf.push_back(MakeFace("FRAMUGA_KOLOR", At(p1, z2), At(p2, z2), At(p2, z3), At(p1, z3)));
    rf.push_back(MakeFace("FRAMUGA_PLYTKI", At(q1, z1), At(q2, z1), At(q2, b), At(q1, b)));
    rf.push_back(MakeFace("FRAMUGA_DECOR", At(q1, z1), At(q2, z1), At(q2, z2), At(q1, z2)));
    rf.push_back(MakeFace("FRAMUGA_KOLOR", At(q1, z3), At(q2, z3), At(q2, z2), At(q1, z2)));
    rf.push_back(MakeFace(sill, At(p1, b), At(q1, b), At(q2, b), At(p2, b)));
    rf.push_back(MakeFace("SCIANA_FRAMUGA", At(p2, t), At(q2, t), At(q1, t), At(p1, t)));

    WallStrip& before = strips_[static_cast<std::size_t>(2 * k)];
    before.Side1Start = prev1_;
    before.Side2Start = prev2_;
    before.Side1End = p1;
    before.Side2End = p2;
    FullIntervals(before, L, D, H);

    WallStrip& over = strips_[static_cast<std::size_t>(2 * k + 1)];
    over.Side1Start = p1;
    over.Side1End = q1;
    over.Side2Start = p2;
    over.Side2End = q2;
    // Each band minus the opening [b, t]; an unused second interval is
    // stored as [0, 0], which is never drawn.
    Set(over.LowerFirst, 0.0f, b < L ? b : L);
    Set(over.LowerSecond, 0.0f, 0.0f);
    if (t < L)
        Set(over.LowerSecond, t, L);

    Set(over.DecorSecond, 0.0f, 0.0f);
    if (t <= L || b >= D) {
        Set(over.DecorFirst, L, D);
    } else if (L < b && b < D) {
        Set(over.DecorFirst, L, b);
        if (t < D)
            Set(over.DecorSecond, t, D);
    } else if (b <= L && L < t && t < D) {
        Set(over.DecorFirst, t, D);
    } else {
        Set(over.DecorFirst, 0.0f, 0.0f);
    }

    Set(over.UpperSecond, 0.0f, 0.0f);
    if (t <= D || b >= H) {
        Set(over.UpperFirst, D, H);
    } else if (D <= b && b < H) {
        Set(over.UpperFirst, D, b);
        if (t < H)
            Set(over.UpperSecond, t, H);
    } else if (b < D && D < t && t < H) {
        Set(over.UpperFirst, t, H);
    } else {
        Set(over.UpperFirst, 0.0f, 0.0f);
    }

    prev1_ = q1;
    prev2_ = q2;
}

std::vector<WallStrip> BuildOpeningReveals(TWallSegment* seg, float ox, float oy, float scale,
                                           float L, float D, int& stripCount, int& revealCount)
{
    TOpeningCutter cutter(seg, ox, oy, scale, L, D);
    cutter.Cut(std::chrono::steady_clock::time_point::max());
    seg->RevealFaces = cutter.TakeReveals();
    std::vector<WallStrip> strips = cutter.TakeStrips();
    stripCount = static_cast<int>(strips.size());
    revealCount = static_cast<int>(seg->RevealFaces.size());
    return strips;
}
