#pragma once
// TFace3D: the polygon of every mesh, as a face on its own (what tessellation,
// walls and tile pieces build and hand to a layer). Always four corners; a
// triangle repeats its third corner in corner 3. A layer keeps its faces in a
// compact store of its own (model3d/FaceStore.h) and shows them as TFaceRef,
// worked out with the same corner geometry below.

#include <cmath>
#include <string>

#include "geometry/Punkt.h"

struct TTexCoord {
    double u = 0.0;
    double v = 0.0;

    friend constexpr bool operator==(const TTexCoord&, const TTexCoord&) = default;
};

// The geometry of a face's four corners (positions only; edge flags play no
// part), for any corner type with x, y and z.

// True when two consecutive corners lie at distance 0 (NaN counts as 0).
template <typename P>
bool HasCoincidentEdgeOf(const P& c0, const P& c1, const P& c2, const P& c3)
{
    // The distance is positive exactly when its square is: a sum of squares is
    // never negative, and its root is positive whenever it is.
    auto apart = [](const P& a, const P& b) {
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        return dx * dx + dy * dy + dz * dz > 0.0;
    };
    return !(apart(c0, c1) && apart(c1, c2) && apart(c2, c3) && apart(c3, c0));
}

// Three corners that span the face, skipping a repeated corner.
template <typename P>
void ThreeDistinctCornersOf(const P& c0, const P& c1, const P& c2, const P& c3, const P*& a,
                            const P*& b, const P*& c)
{
    a = &c0;
    b = &c1;
    c = &c2;
    if (!HasCoincidentEdgeOf(c0, c1, c2, c3))
        return;
    auto same = [](const P& p, const P& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    if (!same(c1, c0)) {
        c = same(c2, c1) ? &c3 : &c2;
    } else {
        b = &c2;
        c = &c3;
    }
}

// Unit normal from three distinct corners (right-hand rule over the corner
// order); the length is taken in single precision, and a degenerate face
// keeps its unnormalised (zero or NaN) cross product.
template <typename P>
Punkt FaceNormalOf(const P& c0, const P& c1, const P& c2, const P& c3)
{
    const P *a, *b, *c;
    ThreeDistinctCornersOf(c0, c1, c2, c3, a, b, c);
    const Punkt u{b->x - a->x, b->y - a->y, b->z - a->z};
    const Punkt v{c->x - a->x, c->y - a->y, c->z - a->z};
    Punkt n = Cross(u, v);
    const float len = static_cast<float>(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
    if (len != 0.0f) {
        n.x /= len;
        n.y /= len;
        n.z /= len;
    }
    return n;
}

inline Punkt FaceNormalOf(const Point3 (&c)[4]) { return FaceNormalOf(c[0], c[1], c[2], c[3]); }
inline bool HasCoincidentEdgeOf(const Point3 (&c)[4]) { return HasCoincidentEdgeOf(c[0], c[1], c[2], c[3]); }
void ThreeDistinctCornersOf(const Point3 (&corners)[4], Point3& a, Point3& b, Point3& c);
// Area in square millimetres (Heron's formula in single precision per triangle).
double AreaOf(const Point3 (&corners)[4]);

class TFace3D {
public:
    TFace3D();

    // Corners in outline order (millimetres). Edge flag 1 means the edge that
    // starts at this corner is drawn.
    Point3 Corners[4];
    // One pair per corner, in texture units (1.0 = one texture or tile).
    TTexCoord TexCoords[4];
    // Unit face normal after ComputeNormal, unless the face is degenerate.
    Punkt Normal;
    // Normal used when drawing each corner: the face normal, or a smoothed one.
    Punkt VertexNormals[4];
    // Running number of the face in the model file it came from; -1 otherwise.
    int SourceFaceNumber = -1;
    // Bit i set when corner i's edge flag is 0.
    int EdgeMask = 0;
    std::string Name;

    // Normal from three distinct corners (right-hand rule over the corner
    // order); copied into all four vertex normals.
    void ComputeNormal();
    // Three corners that span the face, skipping a repeated corner.
    void GetThreeDistinctCorners(Point3& a, Point3& b, Point3& c) const;
    // True when two consecutive corners lie at distance 0.
    bool HasCoincidentEdge() const;
    // Area in square millimetres (Heron's formula in single precision per triangle).
    double GetArea() const;
    // Corners in reverse order (0<->3, 1<->2), normal recomputed.
    void ReverseVertexOrder();
    // Corner edge flags from the low four bits of the mask; the mask is stored as given.
    void SetEdgeMask(int mask);
    // Mask recomputed from the corner edge flags.
    void UpdateEdgeMask();
    // Everything but the name.
    void CopyGeometryFrom(const TFace3D& other);
};
