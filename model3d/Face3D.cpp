#include "model3d/Face3D.h"

#include <cmath>
#include <utility>

namespace {

bool SamePosition(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Heron's formula with the roundings the stored areas were made with: sides and
// half perimeter in single precision, the product in double.
float TriangleArea(double sideA, double sideB, double sideC)
{
    const float a = static_cast<float>(sideA);
    const float b = static_cast<float>(sideB);
    const float c = static_cast<float>(sideC);
    const float s = static_cast<float>((static_cast<double>(a) + b + c) * 0.5);
    const double p = static_cast<double>(s) * (static_cast<double>(s) - a) *
                     (static_cast<double>(s) - b) * (static_cast<double>(s) - c);
    if (!(p > 0.0))  // 0, a sliver's negative rounding, or NaN
        return 0.0f;
    return static_cast<float>(std::sqrt(p));
}

}  // namespace

TFace3D::TFace3D()
{
    for (Point3& c : Corners)
        c.edge = 1;
}

void TFace3D::ComputeNormal()
{
    Point3 a, b, c;
    GetThreeDistinctCorners(a, b, c);
    const Punkt u{b.x - a.x, b.y - a.y, b.z - a.z};
    const Punkt v{c.x - a.x, c.y - a.y, c.z - a.z};
    Normal = Cross(u, v);
    const float len = static_cast<float>(
        std::sqrt(Normal.x * Normal.x + Normal.y * Normal.y + Normal.z * Normal.z));
    if (len != 0.0f) {
        Normal.x /= len;
        Normal.y /= len;
        Normal.z /= len;
    }
    for (Punkt& n : VertexNormals)
        n = Normal;
}

bool TFace3D::HasCoincidentEdge() const
{
    // The distance is positive exactly when its square is: a sum of squares is
    // never negative, and its root is positive whenever it is.
    for (int i = 0; i < 4; ++i) {
        const Point3& a = Corners[i];
        const Point3& b = Corners[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        if (!(dx * dx + dy * dy + dz * dz > 0.0))  // NaN counts as coincident
            return true;
    }
    return false;
}

void TFace3D::GetThreeDistinctCorners(Point3& a, Point3& b, Point3& c) const
{
    if (!HasCoincidentEdge()) {
        a = Corners[0];
        b = Corners[1];
        c = Corners[2];
        return;
    }
    a = Corners[0];
    if (!SamePosition(Corners[1], Corners[0])) {
        b = Corners[1];
        c = SamePosition(Corners[2], Corners[1]) ? Corners[3] : Corners[2];
    } else {
        b = Corners[2];
        c = Corners[3];
    }
}

double TFace3D::GetArea() const
{
    if (HasCoincidentEdge()) {
        Point3 a, b, c;
        GetThreeDistinctCorners(a, b, c);
        return TriangleArea(Distance3D(a, b), Distance3D(b, c), Distance3D(c, a));
    }
    const Point3* k = Corners;
    const float first = TriangleArea(Distance3D(k[1], k[0]), Distance3D(k[3], k[1]),
                                     Distance3D(k[3], k[0]));
    const float second = TriangleArea(Distance3D(k[2], k[1]), Distance3D(k[3], k[1]),
                                      Distance3D(k[3], k[2]));
    return static_cast<double>(first) + static_cast<double>(second);
}

void TFace3D::ReverseVertexOrder()
{
    std::swap(Corners[0], Corners[3]);
    std::swap(Corners[1], Corners[2]);
    ComputeNormal();
}

void TFace3D::SetEdgeMask(int mask)
{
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
