// The document tells its observers what changed in the model, once for each
// change and with its kind, so that whatever follows a change is done by one
// listener and no edit can forget it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "document/ColorScheme.h"
#include "document/ModelObserver.h"
#include "document/PlacementView.h"
#include "geometry/GlobalClasses/Streams.h"
#include "tests/document/document_access.h"
#include "tests/document/placement_access.h"
#include "tests/document/placement_fixture.h"
#include "tiles_fixture.h"

namespace {
using namespace doctest;

class RecordingObserver : public TModelObserver {
public:
    std::vector<TModelChange> told;
    void ModelChanged(TModelChange change) override { told.push_back(change); }
};

// An edit and the changes it must tell, in their order.
struct EditCase {
    const char* edit;
    std::function<void()> run;
    std::vector<TModelChange> expected;
};

using ModelChanges = tilestest::TilesGL;

TEST_F(ModelChanges, EachEditTellsItsKindOnce)
{
    BuildRoom();
    TElement* box = Catalogue("box", SlabModel("SKRZYNKA", {"KORPUS"}, 600, 400, 800));
    doc->SceneFollower().RebuildScene();
    // A decorative tile in a tiled band, for taking it out again.
    Lay(0, "SCIANA_PLYTKI", Tile("Blue"));
    TTileObject3DLayer* decor = Insert(0, "SCIANA_PLYTKI", 1, 1, Tile("Decor"));
    ASSERT_NE(decor, nullptr);
    TTeksturaElementu* paint = TextureFile("plaster.jpg", qRgb(90, 140, 90));
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(paint, 0, "PLASTER");
    TDaneTeksturyObiektu* plaster = doc->Edits().Model().ObjectTextures()->Entries().back().get();
    // Two colour variants of the box's body (a box shows the first), and a
    // box that keeps its own look.
    box->GetObjectTextures()->Add(TextureFile("oak.jpg", qRgb(150, 110, 60)), 0, "KORPUS");
    box->GetObjectTextures()->Add(TextureFile("walnut.jpg", qRgb(90, 60, 40)), 0, "KORPUS");
    TDaneTeksturyObiektu* walnut = box->GetObjectTextures()->Entries().back().get();
    TElementEx* other = Place(box, 3000.0, 500.0);
    RecordingObserver observer;
    doc->Edits().AddObserver(&observer);

    TElementEx* placed = nullptr;
    TWallSegment* added = nullptr;
    // The decorative tile on the second wall, on whichever mesh it has now.
    const auto insertOnSecondWall = [&] {
        for (TObject3DLayer* layer : Mesh(1)->Layers)
            if (layer->GetName().find("TILE_INSERT") != std::string::npos)
                return WallLayer(1, layer->GetName());
        ADD_FAILURE() << "no decorative tile on the second wall";
        return TSurfaceRef();
    };
    const auto variant = [&](bool everyElement) {
        ASSERT_TRUE(doc->Edits().ApplyColourVariant(TSurfaceRef::OnElement(doc->Services().ElementId(placed), "KORPUS"), walnut, everyElement));
    };
    const float factor = doc->Edits().Model().ReflectionFactor();
    // The element to the floor point under the view pixel of wall point (x, y).
    View()->SetTopView(-250.0f, -250.0f, 4250.0f, 3250.0f);
    const auto moveTo = [&](double wallX, double wallY) {
        const placement::TViewFrame frame = placement::FrameOf(*View());
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(placement::Project(Punkt(-wallX / 1000.0, wallY / 1000.0, 0.0), frame.modelview, frame, x, y, z));
        doc->Services().Placement().MoveElementToScreenPoint(placed, static_cast<int>(std::lround(x)),
                                                  static_cast<int>(std::lround(frame.viewport[3] - y)), false, true);
    };
    const auto raise = [&] { doc->Edits().StepElementHeight(placed, +1); };
    // The plan point of wall millimetres, as placement's steps take it.
    const auto planX = [&](double wallX) { return static_cast<int>(std::trunc(PlanX(wallX))); };
    const auto planY = [&](double wallY) { return static_cast<int>(std::trunc(PlanY(wallY))); };
    // The other box, turned off the walls' way first (no edit), then turned
    // or snapped by a step of placement alone.
    const auto turn = [&](float from) {
        if (from >= 0.0f)
            other->SetAngle(from);
        return TPlacementTestAccess::TurnTowardsNearestWall(*doc, other, planX(3000.0), planY(500.0));
    };
    const auto snapIntoWall = [&](float from) {
        if (from >= 0.0f)
            other->SetAngle(from);
        Punkt onFace(-3.0, 0.08, 0.5);  // on wall 0's face, a little into the room
        return TPlacementTestAccess::SnapIntoWallPlane(*doc, other, 0, onFace, 0);
    };
    TElementEx* dropped = nullptr;
    float bandBottom = 900.0f, bandDecor = 150.0f;
    ColorScheme scheme;
    scheme.id = 7;
    scheme.bottomBandHeight = 1000;
    scheme.decorBandHeight = 100;
    const std::vector<EditCase> cases = {
        {"a wall added", [&] { added = doc->Edits().AddWall(P(6000, 0), P(6000, 2000), false, 150.0, 2600.0, 0, false); },
         {TModelChange::Walls}},
        {"that wall deleted", [&] { doc->Edits().DeleteWall(added); }, {TModelChange::Walls}},
        {"a wall that is not the room's deleted", [&] { doc->Edits().DeleteWall(nullptr); }, {}},
        {"an element placed", [&] { placed = Place(box, 1000.0, 1000.0); }, {TModelChange::Elements}},
        {"a paint the walls do not offer", [&] { EXPECT_FALSE(doc->Edits().PaintWallZone(WallLayer(1, "SCIANA_KOLOR"), *paint)); },
         {}},
        {"a paint on the element's layer",
         [&] { ASSERT_TRUE(doc->Edits().PaintLayer(TSurfaceRef::OnElement(doc->Services().ElementId(placed), "KORPUS"), *paint)); },
         {TModelChange::SurfaceFinish}},
        {"a paint on a layer the element does not have",
         [&] { EXPECT_FALSE(doc->Edits().PaintLayer(TSurfaceRef::OnElement(doc->Services().ElementId(placed), "DRZWI"), *paint)); }, {}},
        {"a colour variant on the element's layer", [&] { variant(false); }, {TModelChange::SurfaceFinish}},
        {"the variant it has already", [&] { variant(false); }, {}},
        {"the variant on every element's layer, one still without it", [&] { variant(true); },
         {TModelChange::SurfaceFinish}},
        {"the variant on every element's layer again", [&] { variant(true); }, {}},
        {"a colour on the element's layer",
         [&] { doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(placed), "KORPUS"), 10, 20, 30); },
         {TModelChange::SurfaceFinish}},
        {"a colour on a layer the element does not have",
         [&] { doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(placed), "DRZWI"), 10, 20, 30); }, {}},
        {"a finish on the element's layer", [&] { doc->SetElementLayerTexture(placed, "KORPUS", plaster); },
         {TModelChange::SurfaceFinish}},
        {"a finish on every element's layer of a name", [&] { doc->SetElementLayerTexture(nullptr, "KORPUS", plaster); },
         {TModelChange::SurfaceFinish}},
        {"a finish on a wall zone", [&] { doc->SetWallZoneTexture(Wall(1), "SCIANA_KOLOR", plaster, nullptr); },
         {TModelChange::SurfaceFinish}},
        {"a finish on a zone of every wall", [&] { doc->SetWallZoneTexture(nullptr, "SCIANA_KOLOR", plaster, nullptr); },
         {TModelChange::SurfaceFinish}},
        {"the element moved to another point of the floor", [&] { moveTo(2500.0, 2000.0); }, {TModelChange::Placement}},
        {"moved to where it stands", [&] { moveTo(2500.0, 2000.0); }, {}},
        {"the element turned", [&] { doc->Edits().RotateElement(placed, 90); }, {TModelChange::Placement}},
        {"turned by a whole turn", [&] { doc->Edits().RotateElement(placed, 360); }, {}},
        {"the element raised", raise, {TModelChange::Placement}},
        {"its height as it was",
         [&] { TObjectsManagerTestAccess::ElementHeightChanged(*doc, placed, placed->Elevation); }, {}},
        {"the element flipped", [&] { doc->Edits().SetElementFlipped(placed, true); }, {TModelChange::Placement}},
        {"flipped as it is", [&] { doc->Edits().SetElementFlipped(placed, true); }, {}},
        {"a wall's band heights", [&] { doc->Edits().SetWallBands(Wall(2), &bandBottom, &bandDecor, 0, 0, 0); },
         {TModelChange::SurfaceFinish}},
        {"the same band heights again", [&] { doc->Edits().SetWallBands(Wall(2), &bandBottom, &bandDecor, 0, 0, 0); }, {}},
        {"the tile properties on every wall",
         [&] { doc->Edits().ApplyTilePropertiesToAllWalls(1100, 100, 90.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0, 0, 0); },
         {TModelChange::SurfaceFinish}},
        {"a floor zone's tile turned", [&] { doc->Edits().SetLayerTileAngle(FloorZone(0), 45.0f); },
         {TModelChange::SurfaceFinish}},
        {"a tile turned on no surface", [&] { doc->Edits().SetLayerTileAngle(TSurfaceRef(), 45.0f); }, {}},
        {"the band heights of new walls", [&] { doc->Edits().SetDefaultBandHeights(1000, 150); }, {TModelChange::Settings}},
        {"the same band heights of new walls", [&] { doc->Edits().SetDefaultBandHeights(1000, 150); }, {}},
        {"a colour scheme with its bands and band heights", [&] { doc->Edits().ApplyColorScheme(&scheme); },
         {TModelChange::SurfaceFinish}},
        {"no scheme after it", [&] { doc->Edits().ApplyColorScheme(nullptr); }, {TModelChange::SurfaceFinish}},
        {"no scheme after none", [&] { doc->Edits().ApplyColorScheme(nullptr); }, {}},
        {"the decorative tile taken out", [&] { ASSERT_TRUE(doc->Edits().DeleteTileInsert(WallLayer(0, decor->GetName()))); },
         {TModelChange::SurfaceFinish}},
        {"a tile laid on a wall's zone",
         [&] { doc->Edits().DropTileOnSurface(WallLayer(1, "SCIANA_PLYTKI"), Tile("Blue"), nullptr); },
         {TModelChange::SurfaceFinish}},
        {"a tile laid on a floor zone", [&] { doc->Edits().DropTileOnSurface(FloorZone(0), Tile("Sand"), nullptr); },
         {TModelChange::SurfaceFinish}},
        {"no tile dropped", [&] { doc->Edits().DropTileOnSurface(FloorZone(0), nullptr, nullptr); }, {}},
        {"a decorative tile put into a cell",
         [&] { ASSERT_TRUE(doc->Edits().InsertTileIntoCell(WallLayer(1, "SCIANA_PLYTKI"), 1, 1, Tile("Decor"))); },
         {TModelChange::SurfaceFinish}},
        {"the same tile dropped on it", [&] { EXPECT_FALSE(doc->Edits().ReplaceTileInsert(insertOnSecondWall(), Tile("Decor"))); },
         {}},
        {"another tile dropped on it", [&] { EXPECT_TRUE(doc->Edits().ReplaceTileInsert(insertOnSecondWall(), Tile("White"))); },
         {TModelChange::SurfaceFinish}},
        {"the zone's own tile dropped on it, which takes it out",
         [&] { doc->Edits().DropTileOnSurface(insertOnSecondWall(), Tile("Blue"), nullptr); }, {TModelChange::SurfaceFinish}},
        // Placement's steps that move, turn or raise an element: each an
        // edit of its own when it runs alone (in a drag, the drag's).
        {"the element moved on the plan alone",
         [&] { TPlacementTestAccess::MoveElementTo(*doc, placed, planX(2600.0), planY(1800.0)); },
         {TModelChange::Placement}},
        {"moved on the plan to where it stands",
         [&] { TPlacementTestAccess::MoveElementTo(*doc, placed, planX(2600.0), planY(1800.0)); }, {}},
        {"an element turned towards the nearest wall", [&] { EXPECT_TRUE(turn(45.0f)); }, {TModelChange::Placement}},
        {"turned towards it as it faces it", [&] { EXPECT_FALSE(turn(-1.0f)); }, {}},
        {"an element snapped into a wall's plane", [&] { EXPECT_TRUE(snapIntoWall(45.0f)); }, {TModelChange::Placement}},
        {"snapped into it as it stands", [&] { EXPECT_TRUE(snapIntoWall(-1.0f)); }, {}},
        {"the element of a catalogue drag moved on the plan",
         [&] {
             doc->Services().CreateTemporaryElement(box);
             TPlacementTestAccess::MoveElementTo(*doc, doc->Services().DraggedElement(), planX(1000.0), planY(2000.0));
             TPlacementTestAccess::TurnTowardsNearestWall(*doc, doc->Services().DraggedElement(), planX(1000.0), planY(2000.0));
             doc->Services().DeleteTemporaryElement();
         },
         {}},
        {"the element of a catalogue drag dropped",
         [&] {
             doc->Services().CreateTemporaryElement(box);
             doc->Services().DraggedElement()->X = PlanX(1000.0);
             doc->Services().DraggedElement()->Y = PlanY(2000.0);
             dropped = doc->Edits().AddElement(box, true, true);
             EXPECT_NE(dropped, nullptr);
             EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
         },
         {TModelChange::Elements}},
        {"a drag let go in the room", [&] { doc->Edits().FinishDrag(); }, {}},
        {"a decorative tile put into a cell again",
         [&] { ASSERT_TRUE(doc->Edits().InsertTileIntoCell(WallLayer(1, "SCIANA_PLYTKI"), 1, 1, Tile("Decor"))); },
         {TModelChange::SurfaceFinish}},
        {"the decorative tiles of a zone taken off",
         [&] { EXPECT_TRUE(TObjectsManagerTestAccess::RemoveTileInserts(*doc, Mesh(1), nullptr, "SCIANA_PLYTKI")); },
         {TModelChange::SurfaceFinish}},
        {"the decorative tiles of a zone without any taken off",
         [&] { EXPECT_FALSE(TObjectsManagerTestAccess::RemoveTileInserts(*doc, Mesh(1), nullptr, "SCIANA_PLYTKI")); },
         {}},
        {"that element deleted", [&] { doc->Edits().DeleteElement(placed); }, {TModelChange::Elements}},
        {"the reflection factor changed", [&] { doc->Edits().SetReflectionFactor(factor / 2.0f); },
         {TModelChange::Settings}},
        {"the reflection factor set to what it is", [&] { doc->Edits().SetReflectionFactor(factor / 2.0f); }, {}},
        {"a wall drawn across the room", [&] { added = doc->Edits().AddWall(P(2000, 0), P(2000, 3000), true, 100.0, 2600.0, 0, true); },
         {TModelChange::Walls}},
        {"that wall deleted, the walls it cut whole again", [&] { doc->Edits().DeleteWallMergingHalves(added); },
         {TModelChange::Walls}},
        {"the project opened", [&] {
             TMemoryStream saved;
             ASSERT_TRUE(doc->SaveProject(&saved));
             TMemoryStream bytes(saved.ToString());
             // The fixture's catalogue has no element database of its own.
             doc->Services().SetAcceptDatabaseMismatch(true);
             EXPECT_GE(doc->Services().LoadProject(&bytes), 0);
         },
         {TModelChange::ProjectData}},
        {"a file that is no project opened", [&] {
             TMemoryStream bytes(std::string("no project"));
             EXPECT_LT(doc->Services().LoadProject(&bytes), 0);
         },
         {}},
        {"the project cleared", [&] { doc->Edits().ClearProject(); }, {TModelChange::ProjectData}},
        {"a finish on a zone of every wall of a room without walls",
         [&] {
             doc->Edits().ClearModified();
             doc->SetWallZoneTexture(nullptr, "SCIANA_KOLOR", nullptr, nullptr);
             EXPECT_FALSE(doc->Edits().Modified()) << "nothing to change is no change";
         },
         {}},
        {"a finish on every element's layer of a room without elements",
         [&] {
             doc->Edits().ClearModified();
             doc->SetElementLayerTexture(nullptr, "KORPUS", nullptr);
             EXPECT_FALSE(doc->Edits().Modified()) << "nothing to change is no change";
         },
         {}},
    };
    for (const EditCase& c : cases) {
        // The meshes of the room as it is now (a rebuild changes no model).
        doc->SceneFollower().RebuildScene();
        observer.told.clear();
        c.run();
        EXPECT_EQ(observer.told, c.expected) << c.edit;
    }

    // One that has gone hears nothing more.
    doc->Edits().RemoveObserver(&observer);
    observer.told.clear();
    doc->Edits().SetReflectionFactor(factor);
    EXPECT_TRUE(observer.told.empty());
}

// The cupboard designer's steps and settling: a part moved by a rule is one
// change, the duplicates a let-go finds are one change together, and a part
// no list holds (the element of a catalogue drag) tells no one.
class ModelChangesInTheDesigner : public placementtest::PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        InDesigner();
    }
    // A base cupboard 600 wide, 560 deep, 800 high against the wall line.
    TElementEx* Base(float y, float elevation = 100.0f) { return Part(0, 600, 560, 800, 5070 - 280, y, elevation); }
};

TEST_F(ModelChangesInTheDesigner, EachStepAndSettlingTellsOnce)
{
    TElementEx* base = Base(1000.0f);
    TElementEx* drawer = Part(5, 590, 500, 160, 4800, 1001, 300);
    TElementEx* door = Part(7, 600, 20, 200, 4780, 1001, 500);
    TElementEx* box = Part(3, 590, 500, 780, 4800, 1001, 0);
    TElementEx* moving = Part(0, 600, 560, 800, 4790, 1650, 60);
    // A worktop (8) that is in no list: the element of a catalogue drag.
    TElement* worktop = Catalogue("worktop", 400, 600, 40, 0, 8);
    TElementEx loose(worktop);
    const Punkt picked = doc->SceneFollower().PlanToWorldPoint(4790.0f, 1100.0f) + Punkt(0, 0, 0.5);
    RecordingObserver observer;
    doc->Edits().AddObserver(&observer);

    const std::vector<EditCase> cases = {
        {"a door put into its base's slot", [&] { TPlacementTestAccess::SnapCode7Elevation(*doc, base, door); },
         {TModelChange::Placement}},
        {"a door in its slot already", [&] { TPlacementTestAccess::SnapCode7Elevation(*doc, base, door); }, {}},
        {"a drawer put into its base's slot", [&] { TPlacementTestAccess::SnapCode5Elevation(*doc, base, drawer); },
         {TModelChange::Placement}},
        {"a drawer in its slot already", [&] { TPlacementTestAccess::SnapCode5Elevation(*doc, base, drawer); }, {}},
        {"a drawer box put into its base's slot",
         [&] { EXPECT_TRUE(TPlacementTestAccess::SnapCode3Elevation(*doc, base, box)); }, {TModelChange::Placement}},
        {"a cupboard lined up with the nearest one's bottom",
         [&] { TPlacementTestAccess::SnapCupboardElevation(*doc, moving); }, {TModelChange::Placement}},
        {"a cupboard lined up already", [&] { TPlacementTestAccess::SnapCupboardElevation(*doc, moving); }, {}},
        {"a drawer put by the rules of the base it is over",
         [&] { EXPECT_TRUE(TPlacementTestAccess::PlaceCupboardPart(*doc, drawer, base, picked, 1000)); },
         {TModelChange::Placement}},
        {"a worktop of a catalogue drag put beside the base",
         [&] { EXPECT_TRUE(TPlacementTestAccess::PlaceCupboardPart(*doc, &loose, base, picked, 1000)); }, {}},
        {"two parts standing on two others, removed",
         [&] {
             Part(5, 590, 500, 160, drawer->X, drawer->Y, drawer->Elevation);
             Part(0, 600, 560, 800, moving->X + 1, moving->Y, moving->Elevation);
             doc->RemoveDuplicateCupboards();
             EXPECT_EQ(doc->Services().GetCurrentElementList()->Count(), 5);
         },
         {TModelChange::Elements}},
        {"no duplicates removed", [&] { doc->RemoveDuplicateCupboards(); }, {}},
        {"a drag let go on a duplicate",
         [&] {
             Part(7, 600, 20, 200, door->X, door->Y + 1, door->Elevation);
             doc->Edits().FinishDrag();
             EXPECT_EQ(doc->Services().GetCurrentElementList()->Count(), 5);
         },
         {TModelChange::Elements}},
        {"a drag let go with nothing to settle", [&] { doc->Edits().FinishDrag(); }, {}},
    };
    for (const EditCase& c : cases) {
        observer.told.clear();
        c.run();
        EXPECT_EQ(observer.told, c.expected) << c.edit;
    }
    doc->Edits().RemoveObserver(&observer);
}

// An observer may leave while it is told; the others still hear the change.
TEST_F(ModelChanges, AnObserverMayLeaveWhileTold)
{
    struct Leaving : RecordingObserver {
        TObjectsManager* doc = nullptr;
        void ModelChanged(TModelChange change) override
        {
            RecordingObserver::ModelChanged(change);
            doc->Edits().RemoveObserver(this);
        }
    };
    Leaving first;
    first.doc = doc.get();
    RecordingObserver second;
    doc->Edits().AddObserver(&first);
    doc->Edits().AddObserver(&second);
    doc->Edits().AddObserver(&second);  // once only
    doc->Edits().SetReflectionFactor(kMinReflectionFactor);
    doc->Edits().SetReflectionFactor(kMaxReflectionFactor);
    EXPECT_EQ(first.told.size(), 1u);
    EXPECT_EQ(second.told.size(), 2u);
    doc->Edits().RemoveObserver(&second);
}

}  // namespace
