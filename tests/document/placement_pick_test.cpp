// Window points to points of the room: the floor and wall pickers through the
// frame's matrices (from the cameras, or injected), and the visibility tests
// of a layer.
#include <gtest/gtest.h>

#include <cmath>

#include "document/PlacementView.h"
#include "model3d/Object3DLayer.h"
#include "tests/document/placement_fixture.h"
#include "tests/document/document_access.h"

using namespace placementtest;

namespace {

::testing::AssertionResult Near(const Punkt& a, const Punkt& b, double tolerance)
{
    if (Length(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within "
                                         << tolerance << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(ViewMatrices, ProjectAndUnProjectAreInverses)
{
    // A perspective and an orthographic frame; points in front of the eye
    // come back from their window position and depth.
    placement::TViewFrame f;
    f.viewport = {0, 0, 640, 480};
    f.modelview = placement::LookAtMatrix(Punkt(3, -4, 2), Punkt(0, 0, 0.5), Punkt(0, 0, 1));
    for (const Macierz4x4& projection :
         {placement::PerspectiveMatrix(45, 640.0 / 480.0, 0.1, 900), placement::OrthoMatrix(-4, 4, -3, 3, 0.1, 150)}) {
        f.projection = projection;
        for (const Punkt& p : {Punkt(0, 0, 0), Punkt(1, 2, 0.3), Punkt(-1.5, 0.5, 2.2)}) {
            double wx = 0, wy = 0, wz = 0;
            ASSERT_TRUE(placement::Project(p, f.modelview, f, wx, wy, wz));
            Punkt back;
            ASSERT_TRUE(placement::UnProject(wx, wy, wz, f, back));
            EXPECT_TRUE(Near(back, p, 1e-6));
        }
    }
    // A degenerate frame gives nothing.
    f.projection = Macierz4x4();
    f.projection.m[0] = 0.0;
    Punkt out;
    EXPECT_FALSE(placement::UnProject(10, 10, 0.5, f, out));
}

TEST(ViewMatrices, ObjectPlacementMovesScalesAndTurnsLikeTheMesh)
{
    // A mesh 1000 x 500 x 200 mm at (-1000, 2000, 300) mm, turned 90 degrees
    // about z: its local corner (0, 0, 0) goes round the middle of its size.
    TObject3D o;
    o.TargetSize = {1000, 500, 200};
    o.NativeSize = {1000, 500, 200};
    o.Position = {-1000, 2000, 300};
    o.Rotation = {0, 0, 90};
    const Macierz4x4 m = placement::ObjectPlacementMatrix(o);
    // Unturned the corner is at (-0.5, 1.75, 0.3); the middle of the box at
    // (0, 2.0, 0.4). A quarter turn about the middle takes (-0.5, -0.25) to (0.25, -0.5).
    EXPECT_TRUE(Near(m.TransformPoint(Punkt(0, 0, 0)), Punkt(0.25, 1.5, 0.3), 1e-9));
    // Twice the native size scales everything, the position too (the scale
    // goes onto the matrix first): (0.1, 0, 0) lands at 2 x (-0.4, 1.75, 0.3).
    o.Rotation = {0, 0, 0};
    o.NativeSize = {500, 250, 100};
    EXPECT_TRUE(Near(placement::ObjectPlacementMatrix(o).TransformPoint(Punkt(0.1, 0, 0)), Punkt(-0.8, 3.5, 0.6),
                     1e-9));
}

class FloorPick : public PlacementUnit {};

TEST_F(FloorPick, PointsUnderTheMouseComeBackFromTheirPixels)
{
    BuildRoom();
    struct Case {
        const char* camera;
        Punkt floor;
    };
    const Case cases[] = {
        {"top", Scene(1000, 1000)},   {"top", Scene(3950, 50)},  {"top", Scene(2000, 1500)},
        {"perspective", Scene(1000, 1000)}, {"perspective", Scene(3000, 2500)}, {"perspective", Scene(500, 2900)},
    };
    for (const Case& c : cases) {
        if (std::string(c.camera) == "top")
            LookDown();
        else
            LookAt(Punkt(-2.0, -3.0, 3.0), Punkt(-2.0, 1.5, 0.0));
        int x = 0, y = 0;
        ASSERT_TRUE(PixelOf(c.floor, x, y));
        Punkt hit;
        ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(x, y, hit)) << c.camera;
        EXPECT_NEAR(hit.z, 0.0, 1e-9);
        // Within the floor distance one pixel covers.
        EXPECT_TRUE(Near(hit, c.floor, c.camera == std::string("top") ? 0.0101 : 0.03)) << c.camera;
    }
}

TEST_F(FloorPick, TheScreenScaleOfTheSurfaceIsTakenIntoAccount)
{
    BuildRoom();
    LookDown();
    Punkt atOne, atTwo;
    ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(100, 100, atOne));
    // On a screen with two device pixels per view pixel the view is half as
    // many view pixels wide: view pixel 50 is where 100 was.
    surface.ratio = 2.0;
    ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(50, 50, atTwo));
    EXPECT_TRUE(Near(atOne, atTwo, 1e-9));
}

TEST_F(FloorPick, NoPointAboveTheHorizonOrWithoutAView)
{
    BuildRoom();
    // Looking level along +y: the upper half of the view is sky.
    LookAt(Punkt(-2.0, -3.0, 1.5), Punkt(-2.0, 10.0, 1.5));
    Punkt hit;
    EXPECT_FALSE(doc->Services().Placement().PickFloorPoint(400, 100, hit));
    EXPECT_TRUE(doc->Services().Placement().PickFloorPoint(400, 500, hit));
    TObjectsManager bare;
    EXPECT_FALSE(bare.Services().Placement().PickFloorPoint(400, 500, hit));
}

TEST_F(FloorPick, InjectedFramesReplaceTheCameras)
{
    BuildRoom();
    LookDown();
    // A frame of its own: 100 x 100 pixels looking down on the square
    // x -1..0, y 0..1 (metres).
    placement::TViewFrame f;
    f.viewport = {0, 0, 100, 100};
    f.modelview = placement::LookAtMatrix(Punkt(-0.5, 0.5, 5), Punkt(-0.5, 0.5, 0), Punkt(0, 1, 0));
    f.orbitView = f.modelview;
    f.projection = placement::OrthoMatrix(-0.5, 0.5, -0.5, 0.5, 0.1, 10);
    doc->Services().Placement().SetViewFrame(&f);
    Punkt hit;
    ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(0, 100, hit));  // the bottom-left corner
    EXPECT_TRUE(Near(hit, Punkt(-1.0, 0.0, 0.0), 1e-9));
    ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(50, 50, hit));
    EXPECT_TRUE(Near(hit, Punkt(-0.5, 0.5, 0.0), 1e-9));
    doc->Services().Placement().SetViewFrame(nullptr);
    ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(400, 300, hit));
    EXPECT_TRUE(Near(hit, Punkt(-2.0, 1.5, 0.0), 1e-9));
}

class WallPick : public PlacementUnit {};

TEST_F(WallPick, AFacingWallIsHitWithinItsHeight)
{
    BuildRoom();
    // From inside the room towards wall 1 (wall x = 4000, scene x = -4).
    LookAt(Punkt(-1.0, 1.5, 1.5), Punkt(-4.0, 1.5, 1.5));
    struct Case {
        double wallY, wallZ;
        bool hit;
    };
    const Case cases[] = {
        {1500, 1200, true}, {500, 300, true}, {2800, 2500, true},
        {1500, 2700, false},  // above the wall's 2600
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        ASSERT_TRUE(PixelOf(Scene(4000, c.wallY, c.wallZ), x, y));
        Punkt hit;
        const bool found = doc->Services().Placement().PickWallPoint(x, y, hit);
        EXPECT_EQ(found, c.hit) << c.wallY << ", " << c.wallZ;
        if (found && c.hit) {
            EXPECT_NEAR(hit.x, -4.0, 1e-9);
            EXPECT_TRUE(Near(hit, Scene(4000, c.wallY, c.wallZ), 0.02));
        }
    }
}

TEST_F(WallPick, FromAboveOnlyTheFootOfAFaceIsFound)
{
    BuildRoom();
    LookDown();
    // Straight down no wall face is hit; a floor point within 0.15 m of a
    // face snaps to its foot, one further in does not.
    struct Case {
        double wallX, wallY;
        bool found;
        Punkt foot;
    };
    const Case cases[] = {
        {2000, 100, true, Scene(2000, 0)},
        {3900, 1500, true, Scene(4000, 1500)},
        {2000, 200, false, Punkt()},
        {2000, 1500, false, Punkt()},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        ASSERT_TRUE(PixelOf(Scene(c.wallX, c.wallY), x, y));
        Punkt hit;
        EXPECT_EQ(doc->Services().Placement().PickWallPoint(x, y, hit), c.found) << c.wallX << ", " << c.wallY;
        if (c.found) {
            EXPECT_NEAR(hit.z, 0.0, 1e-9);
            EXPECT_TRUE(Near(hit, c.foot, 0.011));
        }
    }
}

TEST_F(WallPick, AWallSeenFromBehindIsNotHit)
{
    BuildRoom();
    // From outside behind wall 1, looking into the room through it: the
    // wall faces away, and its foot is far from the mouse's floor point.
    LookAt(Punkt(-6.0, 1.5, 1.5), Punkt(-2.0, 1.5, 0.5));
    int x = 0, y = 0;
    ASSERT_TRUE(PixelOf(Scene(4000, 1500, 1000), x, y));
    Punkt hit;
    EXPECT_FALSE(doc->Services().Placement().PickWallPoint(x, y, hit));
    // The far wall (wall 3, x = 0) faces the camera and is hit.
    ASSERT_TRUE(PixelOf(Scene(0, 1500, 500), x, y));
    ASSERT_TRUE(doc->Services().Placement().PickWallPoint(x, y, hit));
    EXPECT_NEAR(hit.x, 0.0, 1e-9);
}

TEST_F(WallPick, AWallTiledOnBothFacesIsFoundFromEitherSide)
{
    BuildRoom();
    // A free-standing partition 300 thick across the middle: its side 1 at
    // wall x 2000 (facing -x), its side 2 at 2300.
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TWallSegment* partition = w->AddSegment(P(2000, 1000), P(2000, 2000), 1, 300.0, 2600.0, 0);
    ASSERT_NE(partition, nullptr);
    ASSERT_NEAR(partition->CornerAtStart.x, 2300.0, 1e-9);
    LookDown();
    struct Case {
        double wallX;
        bool found;
        double footX;
    };
    const Case cases[] = {
        {1880, true, 2000},   // 0.12 in front of side 1
        {2100, true, 2000},   // 0.1 behind it: still its foot
        {2330, true, 2300},   // 0.33 behind: 0.3 behind, on side 2
        {2500, false, 0},     // 0.5 behind: too far
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        ASSERT_TRUE(PixelOf(Scene(c.wallX, 1500), x, y));
        Punkt hit;
        EXPECT_EQ(doc->Services().Placement().PickWallPoint(x, y, hit), c.found) << c.wallX;
        if (c.found) {
            EXPECT_NEAR(hit.x, -c.footX / 1000.0, 1e-6) << c.wallX;
            EXPECT_NEAR(hit.y, 1.5, 0.011);
        }
    }
}

class LayerVisibility : public PlacementUnit {};

TEST_F(LayerVisibility, CornersInsideTheViewport)
{
    BuildRoom();
    LookDown();
    TObject3D mesh;
    mesh.TargetSize = mesh.NativeSize = {500, 500, 100};
    TObject3DLayer* layer = mesh.AddNewLayer();
    doctest::AddBox(layer, 0, 0, 0, 500, 500, 100);
    TObject3DLayer* empty = mesh.AddNewLayer();
    struct Case {
        float x, y;  // mesh position (millimetres, scene axes)
        bool partly, fully;
    };
    const Case cases[] = {
        {-2250, 1250, true, true},    // the middle of the view
        {-6500, 1250, true, false},   // across the left edge (scene x -6 m)
        {-9000, 1250, false, false},  // beyond it
    };
    for (const Case& c : cases) {
        mesh.Position = {c.x, c.y, 0};
        EXPECT_EQ(doc->Services().Placement().IsLayerPartlyVisible(&mesh, layer), c.partly) << c.x;
        EXPECT_EQ(doc->Services().Placement().IsLayerFullyVisible(&mesh, layer), c.fully) << c.x;
    }
    // A layer without faces is fully but not partly visible; so is nothing.
    EXPECT_FALSE(doc->Services().Placement().IsLayerPartlyVisible(&mesh, empty));
    EXPECT_TRUE(doc->Services().Placement().IsLayerFullyVisible(&mesh, empty));
    EXPECT_FALSE(doc->Services().Placement().IsLayerPartlyVisible(nullptr, layer));
    EXPECT_TRUE(doc->Services().Placement().IsLayerFullyVisible(&mesh, nullptr));
}
