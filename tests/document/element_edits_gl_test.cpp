// Changes of a placed element and of a layer made through the document:
// raising and lowering, turning, a picked colour, a decorative tile taken
// out. Each changes the room and marks the project modified, and marks
// nothing when nothing changed.
#include "tests/document/document_fixture.h"

#include "catalogue/ElementEx.h"
#include "model3d/Object3D.h"

using namespace doctest;

class ElementEdits : public DocumentGL {
protected:
    // A room with a chair in the middle and a door in wall 0, the scene
    // built and the project not modified.
    TElementEx* RoomWithChair(float elevation)
    {
        BuildRoom(true);
        TElementEx* chair =
            Place(Catalogue("chair", SlabModel("KRZESLO", {"SIEDZISKO", "NOGI"}, 400, 400, 900)), 2000, 1500, elevation);
        doc->SceneFollower().RebuildScene();
        doc->Edits().ClearModified();
        return chair;
    }
};

TEST_F(ElementEdits, RaisingAndLoweringStopAtTheFloorAndMarkOnlyAChange)
{
    struct Case {
        const char* what;
        float from;
        int direction;
        TElementHeightStop stop;
        float to;
        bool modified;
    };
    const Case cases[] = {
        {"raised by the whole 20 mm", 0.0f, +1, TElementHeightStop::Budget, 20.0f, true},
        {"lowered by the whole 20 mm", 100.0f, -1, TElementHeightStop::Budget, 80.0f, true},
        {"lowered onto the floor", 10.0f, -1, TElementHeightStop::Floor, 0.0f, true},
        {"on the floor already", 0.0f, -1, TElementHeightStop::Floor, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TElementEx* chair = RoomWithChair(c.from);
        EXPECT_EQ(doc->Edits().StepElementHeight(chair, c.direction), c.stop);
        EXPECT_FLOAT_EQ(chair->Elevation, c.to);
        ASSERT_NE(chair->Object3D, nullptr);
        EXPECT_EQ(doc->Edits().Modified(), c.modified);
        EXPECT_EQ(doc->SceneFollower().SceneRebuildDue(), c.modified) << "the rest of the scene is the follow-up's";
    }
}

TEST_F(ElementEdits, TurningMarksTheProjectUnlessTheElementMayNotTurn)
{
    TElementEx* chair = RoomWithChair(0.0f);
    doc->Edits().RotateElement(chair, -90);
    EXPECT_FLOAT_EQ(chair->Angle, 270.0f) << "a negative angle is kept within a turn";
    EXPECT_EQ(TObjectsManager::DocumentStateOf(chair).ManuallyRotated, 1);
    EXPECT_TRUE(doc->Edits().Modified());

    doc->Edits().ClearModified();
    const float doorAngle = door->Angle;
    doc->Edits().RotateElement(door, 90);  // order kind 3: a door is set into its wall
    EXPECT_FLOAT_EQ(door->Angle, doorAngle);
    EXPECT_FALSE(doc->Edits().Modified());

    doc->Edits().RotateElement(nullptr, 90);
    EXPECT_FALSE(doc->Edits().Modified());
    EXPECT_NE(chair->Object3D, nullptr) << "the scene is built again";
}

TEST_F(ElementEdits, APickedColourGoesOnTheLayerAndMarksTheProject)
{
    TElementEx* chair = RoomWithChair(0.0f);
    TObject3D* mesh = chair->Object3D;
    ASSERT_NE(mesh, nullptr);
    const int face = mesh->FindLayerByName("NOGI");
    ASSERT_GE(face, 0);

    doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(chair), "NO_SUCH_LAYER"), 255, 0, 0);
    EXPECT_FALSE(doc->Edits().Modified());

    doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(chair), "NOGI"), 255, 51, 0);
    EXPECT_TRUE(doc->Edits().Modified());
    const TObject3DLayer* layer = mesh->Layer(face);
    EXPECT_FLOAT_EQ(layer->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(layer->Params.Color[1], 0.2f);
    EXPECT_FLOAT_EQ(layer->Params.Color[2], 0.0f);
    EXPECT_EQ(View()->State().SelectedObject(), mesh);
    EXPECT_EQ(View()->State().SelectedFace(), face);
}

// The colour picked for a layer of an element that the rebuild makes again
// (one marked for it, as a tile laid on the floor or a paint marks every
// element): the layer of its new mesh is selected and shows the colour, and
// nothing reads the mesh that went (an address sanitizer build says so).
TEST_F(ElementEdits, APickedColourOnAnElementMadeAgainSelectsTheLayerOfItsNewMesh)
{
    TElementEx* chair = RoomWithChair(0.0f);
    TObject3D* mesh = chair->Object3D;
    ASSERT_NE(mesh, nullptr);
    const int face = mesh->FindLayerByName("NOGI");
    View()->State().Select(mesh, face);  // the layer double-clicked
    chair->RebuildNeeded = 1;

    doc->Edits().SetElementLayerColour(doc->Services().SelectedSurface(), 255, 51, 0);
    EXPECT_TRUE(doc->SceneFollower().SceneRebuildDue());
    doc->SceneFollower().RebuildSceneIfDue();  // what the main window's listener does then
    TObject3D* now = chair->Object3D;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(View()->State().SelectedObject(), now);
    EXPECT_EQ(View()->State().SelectedId(), now->PickingBase);
    ASSERT_EQ(View()->State().SelectedFace(), now->FindLayerByName("NOGI"));
    const TObject3DLayer* layer = now->Layer(View()->State().SelectedFace());
    EXPECT_FLOAT_EQ(layer->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(layer->Params.Color[1], 0.2f);
    EXPECT_FLOAT_EQ(layer->Params.Color[2], 0.0f);
    EXPECT_EQ(chair->RebuildNeeded, 0);
}

TEST_F(ElementEdits, TakingOutADecorativeTileMarksOnlyWhenOneWent)
{
    TElementEx* chair = RoomWithChair(0.0f);
    TObject3D* mesh = chair->Object3D;
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(doc->Edits().DeleteTileInsert(TSurfaceRef::OnElement(doc->Services().ElementId(chair), mesh->Layer(0)->GetName())))
        << "a layer that is no decorative tile stays";
    TSurfaceRef whole = TSurfaceRef::OnElement(doc->Services().ElementId(chair), std::string());
    whole.occurrence = -1;
    EXPECT_FALSE(doc->Edits().DeleteTileInsert(whole));
    EXPECT_EQ(mesh->LayerCount(), 2);
    EXPECT_FALSE(doc->Edits().Modified());
}
