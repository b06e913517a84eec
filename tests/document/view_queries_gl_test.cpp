// What the views ask of the document: the selected element, the camera
// pivot, scene lights, plan offsets and a free point for the walk camera.
#include "tests/document/document_fixture.h"

#include <cmath>

#include "model3d/Object3D.h"
#include "tests/document/document_access.h"

using namespace doctest;

class ViewQueries : public DocumentGL {
protected:
    // The element mesh's box where the view draws it (metres): the model box
    // through the placement the renderer found for the mesh.
    void Box(const TObject3D* mesh, double lo[3], double hi[3])
    {
        mesh->GetBoundingBox(lo, hi);
        // The lights are not used here; the call comes first because the matrix asked for next is
        // the placement found for the mesh.
        View()->CollectSceneLights();
        const double* m = View()->GetWorldMatrix(mesh);
        // A failed assertion leaves only this helper, so the calling test goes on with lo and hi
        // still in model coordinates.
        ASSERT_NE(m, nullptr);
        // The matrix is stored by columns, with the shift in elements 12 and 13. Both results are
        // computed before v is written, because y also needs the old x. The height v[2] is left as
        // the model has it.
        auto place = [m](double v[3]) {
            const double x = m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12];
            const double y = m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13];
            v[0] = x;
            v[1] = y;
        };
        place(lo);
        place(hi);
    }
};

TEST_F(ViewQueries, TheSelectedElementIsTheOneWithTheSelectedId)
{
    BuildRoom(true, false);
    TElementEx* bath = Place(Catalogue("bath", SlabModel("WANNA", {"A"}, 1700, 700, 500)), 2000, 1500);
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(View()->State().SelectedId(), -1);
    EXPECT_EQ(doc->Services().GetSelectedElement(), nullptr) << "nothing selected, though there are elements";
    doc->Services().SetSelected(bath);
    // The selection is held as the picking base of the element's mesh, not as a pointer to the
    // element.
    EXPECT_EQ(View()->State().SelectedId(), bath->Object3D->PickingBase);
    EXPECT_EQ(doc->Services().GetSelectedElement(), bath);
    int box[4] = {};
    EXPECT_TRUE(static_cast<TViewDocument&>(*doc).GetSelectedFootprintBox(box));
    // The box holds the low x at index 0 and the high x at index 2, in millimetres, so the
    // difference is the model's width.
    EXPECT_EQ(box[2] - box[0], 1700);
    // The selection survives a rebuild that gives the bath a new mesh.
    bath->RebuildNeeded = 1;
    doc->SceneFollower().RebuildScene();
    // The id is read again from the new mesh, as a rebuilt mesh may have another picking base than
    // the one selected before.
    EXPECT_EQ(View()->State().SelectedId(), bath->Object3D->PickingBase);
    // A wall's id selects no element.
    View()->State().Select(doc->Edits().Model().Walls()->Segments[0]->Object3D);
    EXPECT_EQ(doc->Services().GetSelectedElement(), nullptr);
    EXPECT_EQ(doc->Services().GetSelectedWall(), doc->Edits().Model().Walls()->Segments[0]);
    doc->Services().DeselectAll();
    EXPECT_FALSE(static_cast<TViewDocument&>(*doc).GetSelectedFootprintBox(box));
}

TEST_F(ViewQueries, TheCameraPivotMovesToTheElementOnlyInPerspective)
{
    BuildRoom();
    TElementEx* e = Place(Catalogue("cabinet", SlabModel("SZAFKA", {"A"}, 600, 500, 800)), 2000, 1500);
    doc->SceneFollower().RebuildScene();
    Kamera& k = View()->GetCamera();
    k.eye = Punkt(-2.0, -3.0, 1.6);
    k.direction = Punkt(0, 1, 0);
    k.distance = 10.0;
    k.fieldOfView = -3.0;  // orthographic
    doc->SceneFollower().SetCameraPivotToElement(e);
    // The distance set above is untouched, so in this mode the call leaves the pivot alone.
    EXPECT_EQ(k.distance, 10.0);

    k.fieldOfView = 45.0;
    doc->SceneFollower().SetCameraPivotToElement(e);
    const Point3 c = e->Object3D->GetCentre();
    // The eye is in metres and the mesh centre in millimetres, hence the factor 0.001. Subtracting
    // the eye's -2 and -3 turns into adding; for the height, a centre at 400 mm gives 0.4 - 1.6 =
    // -1.2.
    const double expected = std::sqrt(std::pow(c.x * 0.001 + 2.0, 2) + std::pow(c.y * 0.001 + 3.0, 2) +
                                      std::pow(c.z * 0.001 - 1.6, 2));
    EXPECT_NEAR(k.distance, expected, 1e-9);
    EXPECT_NEAR(c.z, 400.0, 1e-3) << "the middle of the cabinet's height";
    EXPECT_DOUBLE_EQ(k.eye.y, -3.0) << "the eye stays";
    doc->SceneFollower().SetCameraPivotToElement(nullptr);  // nothing
}

TEST_F(ViewQueries, LightsComeFromTheModelsLightPoints)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_FALSE(doc->SceneFollower().SceneHasLights());
    auto lamp = SlabModel("LAMPA", {"KLOSZ"}, 300, 300, 300);
    // One group name goes with one list of circles, which holds the single point made below.
    lamp->GroupNames = {"LIGHT"};
    CCircle point;
    point.Centre[0] = point.Centre[1] = 150;
    point.Centre[2] = 0;
    point.Radius = 20;
    lamp->CircleGroups = {{point}};
    Place(Catalogue("lamp", std::move(lamp)), 2000, 1500, 2200.0f);
    // The lamp was placed after the first rebuild, so the scene is rebuilt before it is asked for
    // lights again.
    doc->SceneFollower().RebuildScene();
    EXPECT_TRUE(doc->SceneFollower().SceneHasLights());
}

TEST_F(ViewQueries, PlanOffsetsFollowTheWallsWithoutChangingTheScale)
{
    BuildRoom();
    const float x = doc->Edits().Model().PlanOffsetX(), y = doc->Edits().Model().PlanOffsetY();
    EXPECT_GT(x, 0.0f);
    // Wipe the offsets so that the old values can only come back by being computed again; x was
    // checked to be above zero, so a call that did nothing would be noticed.
    TObjectsManagerTestAccess::Project(*doc).SetPlanOffset(0.0f, 0.0f);
    TObjectsManagerTestAccess::Project(*doc).SetPlanScale(2.0f);
    doc->SceneFollower().UpdatePlanOffsets();
    EXPECT_EQ(doc->Edits().Model().PlanOffsetX(), x);
    EXPECT_EQ(doc->Edits().Model().PlanOffsetY(), y);
    EXPECT_EQ(doc->Edits().Model().PlanScale(), 2.0f);
    // The scale of the walls is separate from the plan's scale and stays at 1 while the latter is
    // 2.
    EXPECT_EQ(TObjectsManagerTestAccess::GetWallsScale(*doc), 1.0f);
}

TEST_F(ViewQueries, AFreePointStaysAndAnOccupiedOneMovesToTheBoxsFarCorner)
{
    BuildRoom();
    TElementEx* bath = Place(Catalogue("bath", SlabModel("WANNA", {"A"}, 1700, 700, 500)), 1000, 500);
    TElementEx* cabinet = Place(Catalogue("cabinet", SlabModel("SZAFKA", {"A"}, 600, 600, 800)), 3000, 2000);
    doc->SceneFollower().RebuildScene();
    double lo[3], hi[3];
    Box(bath->Object3D, lo, hi);

    // The view's x runs against the plan's: halfway between the placements at 1000 and 3000 mm is
    // 2000 mm on the plan and -2.0 m here.
    float x = -2.0f, y = 1.5f;  // the middle of the room, between the two
    doc->SceneFollower().FindFreeCameraPosition(x, y);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, 1.5f);

    // Start from the middle of the bath's box, which is certainly occupied; both coordinates must
    // then move to the hi corner.
    x = static_cast<float>((lo[0] + hi[0]) / 2);
    y = static_cast<float>((lo[1] + hi[1]) / 2);
    doc->SceneFollower().FindFreeCameraPosition(x, y);
    EXPECT_NEAR(x, hi[0], 1e-6);
    EXPECT_NEAR(y, hi[1], 1e-6);
    (void)cabinet;
}

TEST_F(ViewQueries, APointInsideATiledPartitionWalksOut)
{
    BuildRoom();
    TWalls* w = TObjectsManagerTestAccess::Project(*doc).Walls();
    TWallSegment* partition = w->AddSegment(P(2000, 3000), P(2000, 1500), 1, 100.0, 2600.0, 0);
    ASSERT_NE(partition, nullptr);
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(partition->Object3D, nullptr);
    double lo[3], hi[3];
    // The wall's box is compared with the camera point as it is, without the placement matrix that
    // Box applies to an element's mesh.
    partition->Object3D->GetBoundingBox(lo, hi);
    // The search draws random numbers, so a fixed seed makes the walk the same on each run.
    TObjectsManagerTestAccess::SeedRandom(*doc, 3);
    float x = static_cast<float>((lo[0] + hi[0]) / 2), y = static_cast<float>((lo[1] + hi[1]) / 2);
    doc->SceneFollower().FindFreeCameraPosition(x, y);
    // Being outside along one axis is enough. The exact end point is not checked, since it depends
    // on the random steps.
    EXPECT_FALSE(x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1]) << x << ", " << y;
}

TEST_F(ViewQueries, ASearchThatWouldNotEndFallsBackToTheRoomCentre)
{
    BuildRoom();
    // A tiled wall 150 m long across the plan: its box is too large to walk
    // out of within the search's bound.
    TWallSegment* long_ = TObjectsManagerTestAccess::Project(*doc).Walls()->AddSegment(P(-50000, -50000), P(100000, 100000), 1, 100.0, 2600.0, 0);
    ASSERT_NE(long_, nullptr);
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(long_->Object3D, nullptr);
    double lo[3], hi[3];
    long_->Object3D->GetBoundingBox(lo, hi);
    TObjectsManagerTestAccess::SeedRandom(*doc, 1);
    // The wall runs from -50000 to 100000 on both axes, so its middle is at 25000 and the nearest
    // side of the box is about 75 m away.
    float x = static_cast<float>((lo[0] + hi[0]) / 2), y = static_cast<float>((lo[1] + hi[1]) / 2);
    doc->SceneFollower().FindFreeCameraPosition(x, y);
    // The search gives up on its own point and returns the centre the document computes, which is
    // compared after narrowing to float because the camera position is passed as floats.
    const Punkt centre = doc->ComputeRoomCentre();
    EXPECT_FLOAT_EQ(x, static_cast<float>(centre.x));
    EXPECT_FLOAT_EQ(y, static_cast<float>(centre.y));
}
