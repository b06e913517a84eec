/*
 * Works out the area, normal and spanning corners of a four-cornered face. The free functions take
 * bare corners, so TFace3D and the references into the face store measure with the same geometry.
 * A face with a repeated corner is measured as one triangle, any other as two. Normals and mask
 * are stored values: code that writes Corners directly has to call ComputeNormal and
 * UpdateEdgeMask to refresh them.
 */
#include "model3d/Face3D.h"

#include <cmath>
#include <utility>

namespace {

// Heron's formula with the roundings the stored areas were made with: sides and
// half perimeter in single precision, the product in double.
float TriangleArea(double sideA, double sideB, double sideC)
{
    const float a = static_cast<float>(sideA);
    const float b = static_cast<float>(sideB);
    const float c = static_cast<float>(sideC);
    // Sides 3, 4 and 5 give s = 6 and p = 6 * 3 * 2 * 1 = 36, so the area is 6.
    const float s = static_cast<float>((static_cast<double>(a) + b + c) * 0.5);
    const double p = static_cast<double>(s) * (static_cast<double>(s) - a) *
                     (static_cast<double>(s) - b) * (static_cast<double>(s) - c);
    if (!(p > 0.0))  // 0, a sliver's negative rounding, or NaN
        return 0.0f;
    return static_cast<float>(std::sqrt(p));
}

}  // namespace

void ThreeDistinctCornersOf(const Point3 (&corners)[4], Point3& a, Point3& b, Point3& c)
{
    const Point3 *pa, *pb, *pc;
    ThreeDistinctCornersOf(corners[0], corners[1], corners[2], corners[3], pa, pb, pc);
    a = *pa;
    b = *pb;
    c = *pc;
}

double AreaOf(const Point3 (&corners)[4])
{
    if (HasCoincidentEdgeOf(corners)) {
        Point3 a, b, c;
        ThreeDistinctCornersOf(corners, a, b, c);
        return TriangleArea(Distance3D(a, b), Distance3D(b, c), Distance3D(c, a));
    }
    const Point3* k = corners;
    // The quad is cut along the diagonal from corner 1 to corner 3, into triangles 0-1-3 and
    // 1-2-3.
    const float first = TriangleArea(Distance3D(k[1], k[0]), Distance3D(k[3], k[1]),
                                     Distance3D(k[3], k[0]));
    const float second = TriangleArea(Distance3D(k[2], k[1]), Distance3D(k[3], k[1]),
                                      Distance3D(k[3], k[2]));
    return static_cast<double>(first) + static_cast<double>(second);
}

TFace3D::TFace3D()
{
    for (Point3& c : Corners)
        c.edge = 1;
}

void TFace3D::ComputeNormal()
{
    Normal = FaceNormalOf(Corners);
    for (Punkt& n : VertexNormals)
        n = Normal;
}

bool TFace3D::HasCoincidentEdge() const { return HasCoincidentEdgeOf(Corners); }

void TFace3D::GetThreeDistinctCorners(Point3& a, Point3& b, Point3& c) const
{
    ThreeDistinctCornersOf(Corners, a, b, c);
}

double TFace3D::GetArea() const { return AreaOf(Corners); }

void TFace3D::ReverseVertexOrder()
{
    std::swap(Corners[0], Corners[3]);
    std::swap(Corners[1], Corners[2]);
    ComputeNormal();
}

void TFace3D::SetEdgeMask(int mask)
{
    // A set bit hides an edge: mask 5 puts flag 0 on corners 0 and 2, flag 1 on corners 1 and 3.
    const int m = mask & 15;
    for (int i = 0; i < 4; ++i)
        Corners[i].edge = (m & (1 << i)) ? 0 : 1;
    EdgeMask = mask;
}

void TFace3D::UpdateEdgeMask()
{
    int mask = 0;
    for (int i = 0; i < 4; ++i)
        if (Corners[i].edge == 0)
            mask |= 1 << i;
    // Bits above the low four, which SetEdgeMask stores, are lost here.
    EdgeMask = mask;
}

void TFace3D::CopyGeometryFrom(const TFace3D& other)
{
    for (int i = 0; i < 4; ++i) {
        Corners[i] = other.Corners[i];
        TexCoords[i] = other.TexCoords[i];
        VertexNormals[i] = other.VertexNormals[i];
    }
    Normal = other.Normal;
    SourceFaceNumber = other.SourceFaceNumber;
    EdgeMask = other.EdgeMask;
}
