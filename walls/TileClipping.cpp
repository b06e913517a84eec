// Fitting a tile face (one cell of a band's tile grid) to its wall: cut back
// where it runs past either end of the wall side, limited to the wall's height
// and to its band, and cut around the doors and windows of the segment.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/PlanGeometry.h"
#include "model3d/Face3D.h"
#include "walls/WallStrips.h"
#include "walls/WallSegment.h"

namespace {

TPoint TruncPoint(const Point3& p) { return TPoint{TruncToInt32(p.x), TruncToInt32(p.y)}; }

// Cuts the bottom edge c0-c1 (and the top edge above it) at the line through
// a and a + n, keeping the part on the side of `far` (the other end of the
// wall side).
void ClipAtEnd(TFace3D& f, const Point3& a, const Punkt& n, const Point3& far)
{
    Point3* c = f.Corners;
    double x = 0.0, y = 0.0;
    if (!IntersectLines(c[0].x, c[0].y, c[1].x, c[1].y, a.x, a.y, a.x + n.x, a.y + n.y, x, y))
        return;
    const TPoint t0 = TruncPoint(c[0]);
    const TPoint t1 = TruncPoint(c[1]);
    if (t0 == t1)
        return;
    const double u = ProjectionParameter(t0, t1, TPoint{TruncToInt32(x), TruncToInt32(y)});
    if (!(0.01 < u && u < 0.99))
        return;
    const TPoint tf = TruncPoint(far);
    if (ObliczDL(t0, tf) > ObliczDL(t1, tf)) {
        c[0].x = c[3].x = x;
        c[0].y = c[3].y = y;
    } else {
        c[1].x = c[2].x = x;
        c[1].y = c[2].y = y;
    }
}

// A rectangle of the face in its own terms: s along the bottom edge (0 at c0,
// 1 at c1) and z the height.
struct Piece {
    double s0, s1, z0, z1;
};

// Fraction along c0 -> c1 where the line through p and p + (vx, vy) meets it.
bool EdgeFraction(const Point3& c0, const Point3& c1, const Point3& p, double vx, double vy,
                  double& s)
{
    double x = 0.0, y = 0.0;
    if (!IntersectLines(p.x, p.y, p.x + vx, p.y + vy, c0.x, c0.y, c1.x, c1.y, x, y))
        return false;
    const double dx = c1.x - c0.x, dy = c1.y - c0.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0.0)
        return false;
    s = ((x - c0.x) * dx + (y - c0.y) * dy) / len2;
    return std::isfinite(s);
}

} // namespace

std::vector<TFace3D*> TWallSegment::BuildTileLayerFaces(TFace3D*& face, int& count,
                                                        const std::string& layerName) const
{
    count = 0;
    std::vector<TFace3D*> pieces;
    if (!face)
        return pieces;
    TFace3D& f = *face;
    Point3* c = f.Corners;

    const bool side2 = layerName.rfind("SCIANA2", 0) == 0;
    const Point3& A = side2 ? CornerAtStart : StartPoint;
    const Point3& B = side2 ? CornerAtEnd : EndPoint;
    const Punkt N = f.Normal;
    ClipAtEnd(f, A, N, B);
    ClipAtEnd(f, B, N, A);

    // The wall's own height bounds the tiles, like the band of the upper part.
    const double wallTop = Height;
    if (c[0].z < 0.0)
        c[0].z = c[1].z = 0.0;
    if (c[2].z > wallTop)
        c[2].z = c[3].z = wallTop;
    std::int32_t bandBottom = 0, bandTop = 0;
    if (GetBandRange(layerName, bandBottom, bandTop) >= 0) {
        if (bandBottom > c[0].z)
            c[0].z = c[1].z = bandBottom;
        if (bandTop < c[2].z)
            c[2].z = c[3].z = bandTop;
    }
    const double zB = c[0].z;
    const double zT = c[2].z;

    // Cut the face around every opening it overlaps; a tile wholly inside an
    // opening is dropped.
    std::vector<Piece> parts{{0.0, 1.0, zB, zT}};
    bool cut = false;
    const double edgeLength = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    const double minS = edgeLength > 0.0 ? 1e-3 / edgeLength : 1.0;   // pieces under 0.001 mm go
    for (unsigned i = 0; i < static_cast<unsigned>(Openings->Count()); ++i) {
        const TWallOpening* e = Openings->GetAt(i);
        const OpeningPlacement pl = PlaceOpening(*this, *e, PlanOffsetX, PlanOffsetY, PlanScale);
        double sa = 0.0, sb = 0.0;
        if (!EdgeFraction(c[0], c[1], pl.e0, pl.perpX, pl.perpY, sa)
            || !EdgeFraction(c[0], c[1], pl.e1, pl.perpX, pl.perpY, sb))
            continue;
        const double os0 = std::min(sa, sb), os1 = std::max(sa, sb);
        const double oz0 = e->elevation, oz1 = static_cast<double>(e->elevation) + e->height;
        std::vector<Piece> next;
        for (const Piece& p : parts) {
            const double is0 = std::max(p.s0, os0), is1 = std::min(p.s1, os1);
            const double iz0 = std::max(p.z0, oz0), iz1 = std::min(p.z1, oz1);
            if (is1 - is0 <= minS || iz1 - iz0 <= 1e-6) {
                next.push_back(p);
                continue;
            }
            cut = true;
            if (is0 - p.s0 > minS)
                next.push_back({p.s0, is0, p.z0, p.z1});
            if (p.s1 - is1 > minS)
                next.push_back({is1, p.s1, p.z0, p.z1});
            if (iz0 - p.z0 > 1e-3)
                next.push_back({is0, is1, p.z0, iz0});
            if (p.z1 - iz1 > 1e-3)
                next.push_back({is0, is1, iz1, p.z1});
        }
        parts = std::move(next);
    }
    if (!cut)
        return pieces;
    if (parts.empty()) {
        delete face;
        face = nullptr;
        return pieces;
    }
    // The pieces replace the face; the caller deletes the face.
    const Point3 c0 = c[0], c1 = c[1];
    for (const Piece& p : parts) {
        auto* nf = new TFace3D;
        nf->CopyGeometryFrom(f);
        nf->Name = f.Name;
        auto at = [&](double s, double z) {
            return Point3{c0.x + s * (c1.x - c0.x), c0.y + s * (c1.y - c0.y), z, c0.edge};
        };
        nf->Corners[0] = at(p.s0, p.z0);
        nf->Corners[1] = at(p.s1, p.z0);
        nf->Corners[2] = at(p.s1, p.z1);
        nf->Corners[3] = at(p.s0, p.z1);
        for (int k = 0; k < 4; ++k)
            nf->Corners[k].edge = c[k].edge;
        nf->ComputeNormal();
        nf->UpdateEdgeMask();
        pieces.push_back(nf);
    }
    count = static_cast<int>(pieces.size());
    return pieces;
}
