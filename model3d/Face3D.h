#pragma once
// TFace3D: the one polygon type of every mesh. Always four corners; a triangle
// repeats its third corner in corner 3.

#include <string>

#include "geometry/Punkt.h"

struct TTexCoord {
    double u = 0.0;
    double v = 0.0;

    friend constexpr bool operator==(const TTexCoord&, const TTexCoord&) = default;
};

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
