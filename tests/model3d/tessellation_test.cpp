// Polygon tessellation: convex, concave and holed polygons.
#include <gtest/gtest.h>

#include <vector>

#include "model3d/Object3DLayer.h"
#include "model3d/Tessellation.h"

namespace {

Point3 P(double x, double y) { return Point3{x, y, 0, 0}; }

double TotalArea(const std::vector<TFace3D>& faces)
{
    double sum = 0;
    for (const TFace3D& f : faces)
        sum += f.GetArea();
    return sum;
}

// Every triangle keeps the input's orientation: counter-clockwise in gives
// normals pointing up.
void ExpectAllFacingUp(std::vector<TFace3D> faces)
{
    for (TFace3D& f : faces) {
        EXPECT_EQ(f.Corners[3], f.Corners[2]);
        f.ComputeNormal();
        EXPECT_NEAR(f.Normal.z, 1.0, 1e-9);
    }
}

TEST(Tessellation, ConvexConcaveAndHoledPolygons)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Point3>> contours;
        std::size_t faces;
        double area;
    };
    const std::vector<Case> cases = {
        {"square", {{P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000)}}, 2, 1e6},
        {"triangle", {{P(0, 0), P(4000, 0), P(0, 3000)}}, 1, 6e6},
        {"convex hexagon",
         {{P(0, 0), P(2000, 0), P(3000, 1000), P(2000, 2000), P(0, 2000), P(-1000, 1000)}},
         4, 6e6},
        {"L-shaped room",
         {{P(0, 0), P(4000, 0), P(4000, 2000), P(2000, 2000), P(2000, 5000), P(0, 5000)}},
         4, 4000.0 * 2000 + 2000.0 * 3000},
        {"U-shaped room",
         {{P(0, 0), P(3000, 0), P(3000, 3000), P(2000, 3000), P(2000, 1000), P(1000, 1000),
           P(1000, 3000), P(0, 3000)}},
         6, 9e6 - 2e6},
        {"square with a square hole",
         {{P(0, 0), P(3000, 0), P(3000, 3000), P(0, 3000)},
          {P(1000, 1000), P(1000, 2000), P(2000, 2000), P(2000, 1000)}},
         8, 9e6 - 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TFace3D> faces =
            c.contours.size() == 1
                ? TessellatePolygonToFaces(c.contours[0].data(), static_cast<int>(c.contours[0].size()))
                : TessellateContoursToFaces(c.contours);
        EXPECT_EQ(faces.size(), c.faces);
        EXPECT_NEAR(TotalArea(faces), c.area, c.area * 1e-6);
        ExpectAllFacingUp(faces);
    }
}

TEST(Tessellation, EdgeFlagsMarkTheOutline)
{
    const Point3 square[] = {P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000)};
    const std::vector<Point3> corners = TessellatePolygon(4, square);
    ASSERT_EQ(corners.size(), 6u);
    int outline = 0, inner = 0;
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const Point3& from = corners[3 * t + k];
            const Point3& to = corners[3 * t + (k + 1) % 3];
            const bool diagonal = from.x != to.x && from.y != to.y;
            EXPECT_EQ(from.edge, diagonal ? 0 : 1);
            (from.edge ? outline : inner)++;
        }
    EXPECT_EQ(outline, 4);
    EXPECT_EQ(inner, 2);

    // In a layer the flags become each face's edge mask.
    std::vector<TFace3D> faces = TessellatePolygonToFaces(square, 4);
    TObject3DLayer layer;
    for (TFace3D& f : faces)
        layer.AddFace(&f, false);
    for (const auto& f : layer.Faces()) {
        int expected = 0;
        for (int k = 0; k < 4; ++k)
            if (f->Corner(k).edge == 0)
                expected |= 1 << k;
        EXPECT_EQ(f->EdgeMask(), expected);
        EXPECT_NE(f->EdgeMask(), 0);
    }
}

TEST(Tessellation, ClockwiseInputGivesDownwardFaces)
{
    const Point3 cw[] = {P(0, 0), P(0, 1000), P(1000, 1000), P(1000, 0)};
    for (TFace3D f : TessellatePolygonToFaces(cw, 4)) {
        f.ComputeNormal();
        EXPECT_NEAR(f.Normal.z, -1.0, 1e-9);
    }
}

TEST(Tessellation, NoTrianglesForDegenerateOrCrossingContours)
{
    const Point3 two[] = {P(0, 0), P(1, 0)};
    EXPECT_TRUE(TessellatePolygonToFaces(two, 2).empty());
    EXPECT_TRUE(TessellatePolygonToFaces(nullptr, 0).empty());
    const Point3 line[] = {P(0, 0), P(1000, 0), P(2000, 0)};
    EXPECT_TRUE(TessellatePolygonToFaces(line, 3).empty());
    // A figure eight needs a new vertex where it crosses itself.
    const Point3 eight[] = {P(0, 0), P(1000, 1000), P(1000, 0), P(0, 1000)};
    EXPECT_TRUE(TessellatePolygonToFaces(eight, 4).empty());
}

TEST(Tessellation, RunsAreIndependent)
{
    const Point3 big[] = {P(0, 0), P(5000, 0), P(5000, 5000), P(0, 5000)};
    const Point3 small[] = {P(10, 10), P(20, 10), P(10, 20)};
    const auto first = TessellatePolygonToFaces(big, 4);
    const auto second = TessellatePolygonToFaces(small, 3);
    ASSERT_EQ(second.size(), 1u);
    for (const Point3& c : second[0].Corners)
        EXPECT_LE(c.x, 20);
    EXPECT_EQ(first.size(), 2u);
}

TEST(Tessellation, TiltedPolygonKeepsItsPlane)
{
    // A wall-like polygon in the x-z plane: GLU finds the plane itself.
    const Point3 wall[] = {{0, 0, 0, 0}, {3000, 0, 0, 0}, {3000, 0, 2500, 0}, {1500, 0, 3000, 0},
                           {0, 0, 2500, 0}};
    const auto faces = TessellatePolygonToFaces(wall, 5);
    EXPECT_EQ(faces.size(), 3u);
    for (const TFace3D& f : faces)
        for (const Point3& c : f.Corners)
            EXPECT_EQ(c.y, 0);
    EXPECT_NEAR(TotalArea(faces), 3000.0 * 2500 + 0.5 * 3000 * 500, 1.0);
}

}  // namespace
