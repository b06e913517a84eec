// Dragging an element to a window point: it lands on the floor point under
// the mouse, turns towards the nearest wall (or, set into a wall, snaps into
// its plane and becomes one of its openings), and never ends up overlapping
// another element.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "geometry/HitChecker.h"
#include "tests/document/placement_fixture.h"
#include "tests/document/placement_access.h"

using namespace placementtest;

namespace {

class Drag : public PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        BuildRoom();
        LookDown();
    }
    // The view pixel over a wall point.
    std::pair<int, int> Pixel(double wallX, double wallY)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(PixelOf(Scene(wallX, wallY), x, y));
        return {x, y};
    }
    bool DragTo(TElementEx* e, double wallX, double wallY, bool ctrl = false)
    {
        const auto [x, y] = Pixel(wallX, wallY);
        return doc->Services().Placement().MoveElementToScreenPoint(e, x, y, false, ctrl);
    }
    bool InsideFloor(TElementEx* e)
    {
        THitChecker floor;
        floor.SetRegion(doc->Edits().Model().Walls()->FloorRegion.get());
        return e->IsInsideRegionAt(floor, 0, 0);
    }
};

}  // namespace

TEST_F(Drag, TheElementLandsOnTheFloorPointUnderTheMouse)
{
    TElementEx* e = Place(Catalogue("basin", 400, 400, 800), 1000, 1000);
    const struct {
        double x, y;
    } targets[] = {{2000, 1500}, {1200, 2200}, {3000, 1100}};
    for (const auto& t : targets) {
        ASSERT_TRUE(DragTo(e, t.x, t.y, true));
        // One view pixel is 1 cm of floor.
        EXPECT_NEAR(WallX(e->X), t.x, 10.0);
        EXPECT_NEAR(WallY(e->Y), t.y, 10.0);
        EXPECT_EQ(e->Angle, 0.0f) << "Ctrl keeps the angle";
        EXPECT_TRUE(e->RebuildNeeded);
    }
    // The footprint moved with it.
    EXPECT_TRUE(InsideFloor(e));
    const tessavo::Region* fp = e->GetFootprintRegion();
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(fp->Contains(static_cast<int>(e->X), static_cast<int>(e->Y)));
    EXPECT_FALSE(fp->Contains(static_cast<int>(e->X) + 250, static_cast<int>(e->Y)));
    // The status line says how to avoid the turning.
    ASSERT_FALSE(host.hints.empty());
    EXPECT_EQ(host.hints.back(), 253);
}

TEST_F(Drag, NearAWallTheElementTurnsToFaceTheRoomAndStaysOnTheFloor)
{
    // 600 wide, 300 deep: turned, the depth runs away from the wall.
    TElementEx* e = Place(Catalogue("cabinet", 600, 300, 800), 2000, 1500);
    const struct {
        double x, y;
        float angle;
    } cases[] = {
        {2000, 100, 0.0f},    // wall 0 (along +x)
        {3900, 1500, 270.0f}, // wall 1 (along +y)
        {2000, 2900, 180.0f}, // wall 2 (along -x)
        {100, 1500, 90.0f},   // wall 3 (along -y)
    };
    for (const auto& c : cases) {
        DragTo(e, 2000, 1500, true);  // back to the middle first
        ASSERT_TRUE(DragTo(e, c.x, c.y));
        EXPECT_EQ(e->Angle, c.angle) << c.x << ", " << c.y;
        // Its footprint stays wholly on the floor, against the wall.
        EXPECT_TRUE(InsideFloor(e)) << c.x << ", " << c.y;
        EXPECT_FALSE(doc->Services().Placement().IsElementOutOfPlace(e));
    }
    // Against wall 0 the 300 deep footprint ends at the wall's face.
    DragTo(e, 2000, 1500, true);
    ASSERT_TRUE(DragTo(e, 2000, 50));
    EXPECT_NEAR(WallY(e->Y), 150.0, 10.0);
}

TEST_F(Drag, CtrlAndAHandTurnedAngleKeepTheAngle)
{
    TElementEx* e = Place(Catalogue("cabinet", 600, 300, 800), 2000, 1500);
    ASSERT_TRUE(DragTo(e, 3800, 1500, true));
    EXPECT_EQ(e->Angle, 0.0f);
    e->SetAngle(45.0f);
    TObjectsManager::DocumentStateOf(e).ManuallyRotated = 1;
    ASSERT_TRUE(DragTo(e, 3700, 1000));
    EXPECT_EQ(e->Angle, 45.0f);
}

TEST_F(Drag, ATurnThatWouldHitAnotherElementIsNotMade)
{
    // A long bench along wall 1, and a tall cupboard in the way of its turn.
    TElementEx* e = Place(Catalogue("bench", 1600, 300, 500), 3000, 1500);
    TElementEx* other = Place(Catalogue("cupboard", 400, 400, 2000), 3500, 2150);
    ASSERT_FALSE(Overlap(e, other));
    // Turned to wall 1 at (3700, 1500) it would reach y 700..2300 over the cupboard.
    DragTo(e, 3700, 1500);
    EXPECT_EQ(e->Angle, 0.0f);
    EXPECT_FALSE(Overlap(e, other));
    // Without collision tests it turns.
    doc->Services().Placement().SetCollisionMode(false);
    ASSERT_TRUE(DragTo(e, 3700, 1500));
    EXPECT_EQ(e->Angle, 270.0f);
}

TEST_F(Drag, WhenTheTurnedElementFitsNowhereItIsPlacedUnturned)
{
    // 3.2 m long: along wall 3 (3 m) it cannot stand, across the room it can.
    TElementEx* e = Place(Catalogue("bench", 3200, 300, 500), 2000, 1500);
    ASSERT_TRUE(DragTo(e, 300, 1500));
    EXPECT_EQ(e->Angle, 0.0f);
    EXPECT_TRUE(InsideFloor(e));
    EXPECT_NEAR(WallX(e->X), 1600.0, 10.0);  // its left end against wall 3
}

TEST_F(Drag, TwoElementsNeverOverlapAfterPlacement)
{
    TElementEx* still = Place(Catalogue("bath", 700, 1600, 600), 2000, 1500);
    TElementEx* moving = Place(Catalogue("stool", 400, 400, 450), 600, 600);
    // Across the room and straight over the bath, with and without Ctrl.
    int overlaps = 0, moves = 0;
    for (int step = 0; step <= 40; ++step) {
        const double x = 300 + step * 85.0;
        const double y = 400 + (step % 7) * 350.0;
        for (const bool ctrl : {true, false}) {
            moves += DragTo(moving, x, y, ctrl) ? 1 : 0;
            overlaps += Overlap(still, moving) ? 1 : 0;
        }
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(moves, 40);
    EXPECT_TRUE(InsideFloor(moving));
}

TEST_F(Drag, ADoorSnapsIntoTheWallAndBecomesOneOfItsOpenings)
{
    TElement* door = Catalogue("door", 900, 150, 2000, 3);
    doc->Services().CreateTemporaryElement(door);
    TElementEx* dragged = doc->Services().DraggedElement();
    ASSERT_NE(dragged, nullptr);
    // Over the floor 30 cm in front of wall 1. Coming from nowhere, its
    // search starts somewhere within 25 cm of the mouse; the next move of the
    // mouse brings it under it.
    ASSERT_TRUE(DragTo(dragged, 3700, 1500));
    EXPECT_EQ(dragged->Angle, 270.0f);
    EXPECT_NEAR(WallY(dragged->Y), 1500.0, 250.0);
    ASSERT_TRUE(DragTo(dragged, 3700, 1500));
    // Inside the wall: between its face (4000) and its outer side.
    EXPECT_GE(WallX(dragged->X), 4075.0);
    EXPECT_LE(WallX(dragged->X), 4150.0);
    EXPECT_NEAR(WallY(dragged->Y), 1500.0, 10.0);
    TWallOpening* opening = TObjectsManager::ElementOpening(dragged);
    EXPECT_GE(Wall(1)->Openings->IndexOf(opening), 0);
    EXPECT_LT(Wall(0)->Openings->IndexOf(opening), 0);
    EXPECT_FLOAT_EQ(opening->width, 900.0f);
    EXPECT_FLOAT_EQ(opening->y, dragged->Y);

    // Dropped: the placed door is in the wall, the temporary one is gone.
    host.dragObject = true;
    host.dragAccepted = true;
    TElementEx* placed = doc->Edits().AddElement(door, true, true);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
    EXPECT_GE(Wall(1)->Openings->IndexOf(TObjectsManager::ElementOpening(placed)), 0);
    EXPECT_EQ(Wall(1)->Openings->Count(), 1);

    // Dragged along the wall it stays in it; dragged to another wall it moves over.
    ASSERT_TRUE(DragTo(placed, 3800, 1000));
    EXPECT_NEAR(WallY(placed->Y), 1000.0, 10.0);
    EXPECT_EQ(Wall(1)->Openings->Count(), 1);
    ASSERT_TRUE(DragTo(placed, 2000, 300));
    EXPECT_EQ(placed->Angle, 0.0f);
    EXPECT_EQ(Wall(1)->Openings->Count(), 0);
    EXPECT_EQ(Wall(0)->Openings->IndexOf(TObjectsManager::ElementOpening(placed)), 0);
    EXPECT_LE(WallY(placed->Y), -75.0);
}

TEST_F(Drag, ADoorFarFromEveryWallSlidesAlongItsOwn)
{
    TElementEx* door = Place(Catalogue("door", 900, 150, 2000, 3), 1000, -75);
    doc->AssignElementToWalls(door);
    ASSERT_EQ(Wall(0)->Openings->Count(), 1);
    // No wall plane is within 1 m of the middle of the room: nothing snaps.
    Punkt p = Scene(2000, 1500);
    EXPECT_FALSE(TPlacementTestAccess::SnapIntoWallPlane(*doc, door, 0, p, 0));
    EXPECT_TRUE(TPlacementTestAccess::SnapIntoWallPlane(*doc, door, 0, p = Scene(2000, 900), 0));
    // Dragged there, it follows the mouse along its wall as far as it can.
    ASSERT_TRUE(DragTo(door, 2000, 1500));
    EXPECT_EQ(door->Angle, 0.0f);
    EXPECT_NEAR(WallX(door->X), 2000.0, 10.0);
    EXPECT_FLOAT_EQ(WallY(door->Y), -75.0f);
    EXPECT_EQ(Wall(0)->Openings->Count(), 1);
}

TEST_F(Drag, NothingUnderTheMouseChangesNothing)
{
    TElementEx* e = Place(Catalogue("basin", 400, 400, 800), 1000, 1000);
    // Looking level: the top of the view shows no floor and no wall.
    LookAt(Punkt(-2.0, -3.0, 1.5), Punkt(-2.0, 10.0, 20.0));
    const float x = e->X, y = e->Y;
    EXPECT_FALSE(doc->Services().Placement().MoveElementToScreenPoint(e, 400, 10, false));
    EXPECT_EQ(e->X, x);
    EXPECT_EQ(e->Y, y);
    EXPECT_FALSE(doc->Services().Placement().MoveElementToScreenPoint(nullptr, 400, 300, false));
}

TEST_F(Drag, ASurfaceMountedElementTakesTheHeightOfThePointUnderIt)
{
    // Without a context nothing is picked by colour: the floor takes it.
    TElement* c = Catalogue("lamp", 200, 200, 300);
    c->GetBaseData()->BelowFloor = 1;
    TElementEx* e = Place(c, 1000, 1000, 700.0f);
    ASSERT_TRUE(DragTo(e, 1500, 1500, true));
    EXPECT_NEAR(WallX(e->X), 1500.0, 10.0);
    EXPECT_FLOAT_EQ(e->Elevation, 0.0f);
}

TEST_F(Drag, TheTemporaryElementStartsAtTheOriginOutOfPlace)
{
    doc->Services().CreateTemporaryElement(Catalogue("basin", 400, 400, 800));
    TElementEx* t = doc->Services().DraggedElement();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->X, 0.0f);
    EXPECT_EQ(t->Y, 0.0f);
    EXPECT_TRUE(TObjectsManager::DocumentStateOf(t).OutOfPlace);
    // From the origin it goes straight to a free place under the mouse.
    ASSERT_TRUE(DragTo(t, 2000, 1500, true));
    EXPECT_NEAR(WallX(t->X), 2000.0, 10.0);
    doc->Services().CreateTemporaryElement(nullptr);
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
}

// A new door refused says why in the hint line: dropped where no wall is
// near, and dropped into a wall where a basin stands in front of it, in the
// way of the door's leaf. Nothing of it stays in the walls.
TEST_F(Drag, ARefusedNewDoorSaysWhy)
{
    // Half a metre in front of wall 1 (its face at 4000), clear of the wall.
    Place(Catalogue("basin", 400, 400, 800), 3500, 1500);
    TElement* door = Catalogue("door", 900, 150, 2000, 3);
    doc->Services().CreateTemporaryElement(door);
    TElementEx* dragged = doc->Services().DraggedElement();
    ASSERT_NE(dragged, nullptr);
    EXPECT_FALSE(DragTo(dragged, 2000, 1500));  // the middle of the room
    ASSERT_FALSE(host.hints.empty());
    EXPECT_EQ(host.hints.back(), 373);

    EXPECT_FALSE(DragTo(dragged, 3700, 1500));
    EXPECT_EQ(host.hints.back(), 375);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Wall(i)->Openings->Count(), 0) << i;
    // Further along the same wall it goes in (as a door coming from nowhere,
    // at the second move of the mouse there).
    DragTo(dragged, 3700, 2400);
    EXPECT_TRUE(DragTo(dragged, 3700, 2400));
    EXPECT_EQ(host.hints.back(), 253);
    EXPECT_GE(Wall(1)->Openings->IndexOf(TObjectsManager::ElementOpening(dragged)), 0);
}

// A new door taken along wall 0 and round the corner onto wall 1 of an empty
// room: where its way makes the walls refuse it, the hint line says that the
// wall did, never that an element stands in the way (none does). The way
// decides: dropped straight onto the same points of wall 1, it goes in.
TEST_F(Drag, ADoorRefusedRoundACornerOfAnEmptyRoomBlamesTheWall)
{
    TElement* door = Catalogue("door", 800, 150, 2000, 3);
    int refused = 0;
    for (const double along : {400.0, 500.0, 600.0, 800.0}) {
        SCOPED_TRACE(along);
        doc->Services().CreateTemporaryElement(door);
        TElementEx* dragged = doc->Services().DraggedElement();
        ASSERT_NE(dragged, nullptr);
        // Along wall 0 (its face at y 0) towards the corner at x 4000.
        for (double x = 2800.0; x <= 3600.0; x += 200.0)
            DragTo(dragged, x, 300);
        ASSERT_GE(Wall(0)->Openings->IndexOf(TObjectsManager::ElementOpening(dragged)), 0) << "not in wall 0";
        host.hints.clear();
        if (DragTo(dragged, 3700, along))
            continue;
        ++refused;
        ASSERT_FALSE(host.hints.empty());
        EXPECT_NE(host.hints.back(), 374) << "no element is in the room";
        EXPECT_EQ(host.hints.back(), 472);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Wall(i)->Openings->Count(), 0) << i;
    }
    EXPECT_GT(refused, 0) << "every way round the corner took the door";
    // Straight onto wall 1 from the middle of the room.
    doc->Services().CreateTemporaryElement(door);
    TElementEx* straight = doc->Services().DraggedElement();
    DragTo(straight, 3700, 800);
    EXPECT_TRUE(DragTo(straight, 3700, 800));
    EXPECT_GE(Wall(1)->Openings->IndexOf(TObjectsManager::ElementOpening(straight)), 0);
    doc->Services().DeleteTemporaryElement();
}
