// Element placement against real frames on EGL: the pickers' points agree
// with what the colour pick finds on the drawn floor and walls, an element on
// a surface stands on what is under the mouse (also after the scene's picking
// bases have moved on), and a worktop dragged over a drawn base cupboard goes
// beside it.
#include "tests/document/document_fixture.h"

#include <GL/glu.h>

#include <cmath>
#include <tuple>

#include "catalogue/ElementList.h"
#include "document/PlacementView.h"
#include "model3d/Object3D.h"

using namespace doctest;

namespace {

class PlacementGL : public DocumentGL {
protected:
    PlacementGL() : DocumentGL(320, 240) {}

    Kamera& Camera() { return View()->GetParameters()->camera; }
    void LookAt(Punkt eye, Punkt target)
    {
        Kamera& k = Camera();
        k.eye = eye;
        k.direction = Normalized(target - eye);
        k.distance = Length(target - eye);
        k.fieldOfView = 45.0;
        k.UpdateUpVector();
    }
    // The room from above its south-west, looking at its middle.
    void LookIntoTheRoom() { LookAt(Punkt(-2.0, -2.5, 3.5), Punkt(-2.0, 1.5, 0.0)); }
    void Frame()
    {
        View()->Render(true, false);
        View()->CaptureIdImage();
    }
    static Punkt Scene(double wallX, double wallY, double wallZ = 0.0)
    {
        return Punkt(-wallX / 1000.0, wallY / 1000.0, wallZ / 1000.0);
    }
    std::pair<int, int> PixelOf(const Punkt& p)
    {
        const placement::TViewFrame f = doc->Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        EXPECT_TRUE(placement::Project(p, f.modelview, f, wx, wy, wz));
        return {static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(f.viewport[3] - wy))};
    }
    double WallX(float planX) const { return (planX - doc->Edits().Model().PlanOffsetX()) / doc->Edits().Model().PlanScale() + 150.0; }
    double WallY(float planY) const { return (planY - doc->Edits().Model().PlanOffsetY()) / doc->Edits().Model().PlanScale() + 150.0; }
    TElementEx* Placed(TElement* c, double wallX, double wallY)
    {
        TElementEx* e = Place(c, wallX, wallY);
        e->BuildFootprintRegion();
        return e;
    }
};

}  // namespace

TEST_F(PlacementGL, TheFramesMatricesAreTheOnesTheRendererSetsUp)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    for (const double fov : {45.0, -2.5}) {
        LookIntoTheRoom();
        Camera().fieldOfView = fov;
        ASSERT_TRUE(View()->MakeCurrent());
        View()->SetupProjection();
        double projection[16], modelview[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        const Kamera& k = Camera();
        const Punkt c = k.eye + k.direction * 10.0;
        gluLookAt(k.eye.x, k.eye.y, k.eye.z, c.x, c.y, c.z, k.up.x, k.up.y, k.up.z);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        const placement::TViewFrame f = doc->Services().Placement().CurrentViewFrame();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(f.projection.m[i], projection[i], 1e-6) << fov << " [" << i << "]";
            EXPECT_NEAR(f.modelview.m[i], modelview[i], 1e-6) << fov << " [" << i << "]";
        }
    }
}

TEST_F(PlacementGL, PickedPointsAgreeWithTheColourPickOfTheFrame)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    LookIntoTheRoom();
    Frame();
    // Floor points, and points of the far wall (wall 2, y = 3000) that faces
    // the camera; within a centimetre (GL's look-at works in single precision).
    for (const Punkt& p : {Scene(2000, 1500), Scene(1000, 700), Scene(3200, 2400)}) {
        const auto [x, y] = PixelOf(p);
        Punkt colour, mine;
        int face = -1, id = -1;
        ASSERT_TRUE(View()->FindObject(x, y, 0, &colour, &face, &id));
        EXPECT_EQ(id, doc->SceneFollower().Scene().Floor()->PickingBase);
        ASSERT_TRUE(doc->Services().Placement().PickFloorPoint(x, y, mine));
        EXPECT_LT(Length(mine - colour), 0.01);
        EXPECT_LT(Length(mine - p), 0.04);
    }
    for (const Punkt& p : {Scene(2000, 3000, 1200), Scene(800, 3000, 2000)}) {
        const auto [x, y] = PixelOf(p);
        Punkt colour, mine;
        int face = -1, id = -1;
        ASSERT_TRUE(View()->FindObject(x, y, 0, &colour, &face, &id));
        ASSERT_TRUE(doc->Services().Placement().PickWallPoint(x, y, mine));
        EXPECT_LT(Length(mine - colour), 0.01);
        EXPECT_LT(Length(mine - p), 0.04);
    }
}

TEST_F(PlacementGL, AnElementOnASurfaceStandsOnWhatIsUnderTheMouse)
{
    BuildRoom();
    TElementEx* cabinet = Placed(Catalogue("cabinet", SlabModel("SZAFKA", {"KORPUS"}, 800, 500, 850)), 2000, 1500);
    TElement* lampC = Catalogue("lamp", SlabModel("LAMPA", {"KLOSZ"}, 100, 100, 200));
    lampC->GetBaseData()->BelowFloor = 1;
    TElementEx* lamp = Placed(lampC, 600, 600);
    doc->SceneFollower().RebuildScene();
    LookIntoTheRoom();
    Frame();
    ASSERT_NE(cabinet->Object3D, nullptr);

    // Over the cabinet's top: up there.
    auto [x, y] = PixelOf(Scene(1950, 1480, 850));
    ASSERT_TRUE(doc->Services().Placement().MoveElementToScreenPoint(lamp, x, y, false, true));
    EXPECT_NEAR(lamp->Elevation, 850.0f, 1.0f);
    EXPECT_NEAR(WallX(lamp->X), 1950.0, 40.0);

    // Over the floor: down there, and after the scene was made anew (its
    // picking bases moved on) the floor is still told apart from the rest.
    std::tie(x, y) = PixelOf(Scene(800, 900));
    ASSERT_TRUE(doc->Services().Placement().MoveElementToScreenPoint(lamp, x, y, false, true));
    EXPECT_NEAR(lamp->Elevation, 0.0f, 1e-6);
    // A new project: the scene's picking bases go on from where they were.
    doc->Edits().ClearProject();
    BuildRoom();
    lamp = Placed(lampC, 600, 600);
    doc->SceneFollower().RebuildScene();
    Frame();
    ASSERT_GT(doc->SceneFollower().Scene().Floor()->PickingBase, 750);
    std::tie(x, y) = PixelOf(Scene(1200, 2200));
    ASSERT_TRUE(doc->Services().Placement().MoveElementToScreenPoint(lamp, x, y, false, true));
    EXPECT_NEAR(lamp->Elevation, 0.0f, 1e-6);
    EXPECT_NEAR(WallX(lamp->X), 1200.0, 40.0);
    EXPECT_NEAR(WallY(lamp->Y), 2200.0, 40.0);
}

TEST_F(PlacementGL, AWorktopDraggedOverABaseCupboardGoesBesideIt)
{
    BuildRoom();
    TElement* carcass = Catalogue("carcass", SlabModel("KORPUS", {"KORPUS"}, 600, 560, 800));
    carcass->GetBaseData()->CupboardType = 0;
    TElementEx* base = Placed(carcass, 2000, 1500);
    TElement* top = Catalogue("worktop", SlabModel("BLAT", {"BLAT"}, 400, 600, 40));
    top->GetBaseData()->CupboardType = 8;
    TElementEx* worktop = Placed(top, 600, 600);
    doc->SceneFollower().RebuildScene();
    LookIntoTheRoom();
    Frame();
    // Over the cupboard's +y half (wall y 1650): on that side of it, turned.
    const auto [x, y] = PixelOf(Scene(2000, 1650, 800));
    ASSERT_TRUE(doc->Services().Placement().MoveElementToScreenPoint(worktop, x, y, false));
    EXPECT_FLOAT_EQ(worktop->X, base->X);
    EXPECT_FLOAT_EQ(worktop->Y, base->Y + 300.0f + 200.0f);
    EXPECT_FLOAT_EQ(worktop->Elevation, base->Elevation);
    EXPECT_FLOAT_EQ(worktop->Angle, 90.0f);
    // Over the floor there is no cupboard to go by: refused, nothing moves.
    const float wx = worktop->X;
    const auto [fx, fy] = PixelOf(Scene(800, 800));
    EXPECT_FALSE(doc->Services().Placement().MoveElementToScreenPoint(worktop, fx, fy, false));
    EXPECT_EQ(worktop->X, wx);
}
