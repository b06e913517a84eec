// Tile layout on layers: the tile grid matrix and both texture mappings.
#include <gtest/gtest.h>

#include <cmath>

#include "model3d/Object3DLayer.h"
#include "model3d/TileLayout.h"

namespace {

Point3 P(double x, double y, double z) { return Point3{x, y, z, 1}; }

void ExpectNear(const Punkt& p, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

void ExpectTex(const TFaceRef& f, int k, double u, double v, double tol = 1e-5)
{
    EXPECT_NEAR(f.TexCoord(k).u, u, tol) << "corner " << k;
    EXPECT_NEAR(f.TexCoord(k).v, v, tol) << "corner " << k;
}

TEST(TileGridMatrix, WallFloorAndShortBaseline)
{
    const Point3 any{0, 0, 0, 0};
    // A wall in the x-z plane: x along the floor line, y straight up.
    Macierz4x4 m = BuildTileGridMatrix(P(0, 0, 2600), P(0, 0, 0), P(1000, 0, 0), 300, 600, any, 0);
    ExpectNear(m.TransformPoint({1, 0, 0}), 300, 0, 0);
    ExpectNear(m.TransformPoint({0, 1, 0}), 0, 0, 600);
    ExpectNear(m.TransformPoint({0, 0, 1}), 0, 1, 0);  // depth runs along the normal

    // B and C closer than 1 mm: the x axis runs from B to A instead.
    m = BuildTileGridMatrix(P(0, 0, 1000), P(0, 0, 0), P(0.5, 0, 0), 200, 100, any, 0);
    ExpectNear(m.TransformPoint({1, 0, 0}), 0, 0, 200, 1e-6);

    // A floor: one grid origin for the whole plan, at A's height.
    for (double z : {0.0, 2500.0}) {
        m = BuildTileGridMatrix(P(5000, 7000, z), P(6000, 7000, z), P(6000, 8000, z), 300, 300,
                                any, 0);
        ExpectNear(m.TransformPoint({0, 0, 0}), -150, 150, z);
        ExpectNear(m.TransformPoint({1, 0, 0}), 150, 150, z);
    }

    // 90 degrees turns the grid a quarter turn about the normal through the origin.
    m = BuildTileGridMatrix(P(0, 0, 2600), P(0, 0, 0), P(1000, 0, 0), 300, 600, any, 90);
    const Punkt o = m.TransformPoint({0, 0, 0});
    const Punkt x = m.TransformPoint({1, 0, 0});
    ExpectNear(o, 0, 0, 0);
    EXPECT_NEAR(std::hypot(x.x, x.z), 300, 1e-9);
    EXPECT_NEAR(x.y, 0, 1e-9);
    EXPECT_NEAR(std::fabs(x.z), 300, 1e-9);  // now vertical
}

TEST(MapTextureStretched, CornersOfAWallLayer)
{
    TObject3DLayer empty;
    empty.MapTextureStretched(300, 600, 0);
    EXPECT_EQ(empty.TextureWidth, 300);
    EXPECT_EQ(empty.TextureHeight, 600);
    EXPECT_EQ(empty.FaceCount(), 0);

    TObject3DLayer wall;
    wall.AddQuad(P(0, 0, 2400), P(0, 0, 0), P(1200, 0, 0), P(1200, 0, 2400));
    wall.AddQuad(P(1200, 0, 2400), P(1200, 0, 0), P(1500, 0, 0), P(1500, 0, 2400));
    wall.MapTextureStretched(300, 600, 0);
    const TFaceRef f = wall.Face(0);
    ExpectTex(f, 0, 0, 4);
    ExpectTex(f, 1, 0, 0);
    ExpectTex(f, 2, 4, 0);
    ExpectTex(f, 3, 4, 4);
    ExpectTex(wall.Face(1), 2, 5, 0);  // the second face continues the first one's grid
}

TEST(MapTextureTileGrid, FloorLayerIsAlignedWithTheOrigin)
{
    TObject3DLayer floor;
    floor.SetName("PODLOGA_1");
    floor.AddQuad(P(0, 0, 0), P(600, 0, 0), P(600, 900, 0), P(0, 900, 0));
    floor.MapTextureTileGrid(300, 300);
    ExpectTex(floor.Face(0), 2, 2, 3);
    ExpectTex(floor.Face(0), 0, 0, 0);
    EXPECT_EQ(floor.TextureWidth, 300);

    // Equal |x| and |z| with y 0: the tie goes to z, so u follows x and v follows y.
    TObject3DLayer slope;
    slope.SetName("DACH");
    slope.AddQuad(P(0, 0, 0), P(0, 600, 0), P(300, 600, 300), P(300, 0, 300));
    ASSERT_NEAR(std::fabs(slope.Face(0)->Normal().x), std::fabs(slope.Face(0)->Normal().z), 1e-12);
    slope.MapTextureTileGrid(300, 300);
    ExpectTex(slope.Face(0), 2, 1, 2);
}

TEST(MapTextureTileGrid, WallLayers)
{
    auto wallFace = [](TObject3DLayer& l, double x0, double x1) {
        l.AddQuad(P(x0, 0, 0), P(x1, 0, 0), P(x1, 0, 2500), P(x0, 0, 2500));
    };
    {
        // Runs in +x, facing -y (folded onto y): u counts tile widths from the left bound.
        TObject3DLayer l;
        l.SetName("SCIANA_PLYTKI");
        wallFace(l, 0, 1000);
        ASSERT_NEAR(l.Face(0)->Normal().y, -1, 1e-12);
        l.MapTextureTileGrid(250, 500);
        ExpectTex(l.Face(0), 0, 0, 0);
        ExpectTex(l.Face(0), 1, 4, 0);
        ExpectTex(l.Face(0), 2, 4, 5);
    }
    {
        // Runs in -x: u counts down from the repeat value at the left bound.
        TObject3DLayer l;
        l.SetName("SCIANA_PLYTKI");
        wallFace(l, 1000, 0);
        l.MapTextureTileGrid(250, 500);
        ExpectTex(l.Face(0), 0, 0, 0);  // x = 1000: 4 - 4
        ExpectTex(l.Face(0), 1, 4, 0);  // x = 0: the repeat value
    }
    {
        // A known side length sets how many tiles span the layer.
        TObject3DLayer l;
        l.SetName("SCIANA_PLYTKI");
        wallFace(l, 0, 2000);
        l.SurfaceLength = 3000;
        l.MapTextureTileGrid(250, 500);
        ExpectTex(l.Face(0), 0, 0, 0);
        ExpectTex(l.Face(0), 1, 12, 0);
        TObject3DLayer r;
        r.SetName("TILE_INSERT_1");
        wallFace(r, 2000, 0);
        r.SurfaceLength = 3000;
        r.MapTextureTileGrid(250, 500);
        ExpectTex(r.Face(0), 0, 0, 0);
        ExpectTex(r.Face(0), 1, 12, 0);
    }
    {
        // Width 0 stretches one texture over the layer's extent.
        TObject3DLayer l;
        l.SetName("SCIANA_KOLOR");
        wallFace(l, 0, 1000);
        l.MapTextureTileGrid(0, 500);
        ExpectTex(l.Face(0), 0, 0, 0);
        ExpectTex(l.Face(0), 1, 1, 0);
    }
    {
        // A face of a wall layer lying flat swaps the coordinates of corners 1 and 3.
        TObject3DLayer l;
        l.SetName("SCIANA_GORA");
        l.AddQuad(P(0, 0, 100), P(1000, 0, 100), P(1000, 200, 100), P(0, 200, 100));
        l.MapTextureTileGrid(250, 100);
        ExpectTex(l.Face(0), 1, 0, 2);
        ExpectTex(l.Face(0), 3, 4, 0);
    }
}

}  // namespace
