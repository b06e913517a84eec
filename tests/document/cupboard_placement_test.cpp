// The cupboard designer's placement rules: which part goes where by its type
// code, the height slots of drawers and shelves, lining up with neighbours,
// duplicates and overlapping fronts.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "tests/document/placement_fixture.h"
#include "tests/document/placement_access.h"

using namespace placementtest;

namespace {

class Cupboards : public PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        InDesigner();
    }
    // A base cupboard 600 wide, 560 deep, 800 high standing against the
    // designer's wall line, 100 above the floor.
    TElementEx* Base(float y = 1000.0f, float width = 600.0f, float depth = 560.0f, float height = 800.0f,
                     float elevation = 100.0f)
    {
        return Part(0, width, depth, height, 5070.0f - depth / 2.0f, y, elevation);
    }
};

constexpr float kUnplaced = -12345.0f;

}  // namespace

TEST_F(Cupboards, EachTypeCodeGoesWhereItsRuleSays)
{
    TElementEx* base = Base();
    TElementEx* drawerBox = Part(3, 600, 500, 200, 4800, 1000, 300);   // a code 3 part already in the base
    TElementEx* doorPart = Part(7, 600, 20, 400, 4780, 1000, 112);     // a code 7 door
    // The picked point: on the base's front, 500 above the floor, on its
    // +y half (scene metres).
    float qx = 0, qy = 0;
    const Punkt picked = doc->SceneFollower().PlanToWorldPoint(4790.0f, 1100.0f) + Punkt(0, 0, 0.5);
    doc->SceneFollower().WorldToPlanPoint(picked, qx, qy);
    ASSERT_GT(qy, base->Y);

    struct Case {
        int code;
        TElementEx* target;
        float width, depth, height;
        bool placed;
        float x, y, elevation, angle;
    };
    const Case cases[] = {
        // Not parts: the designer's rules do not place them.
        {0, base, 600, 560, 800, false, kUnplaced, kUnplaced, kUnplaced, 0},
        {15, base, 600, 20, 800, false, kUnplaced, kUnplaced, kUnplaced, 0},
        // Fitted into the base: the line x = 5070 less the base's depth.
        {14, base, 580, 20, 780, true, 5070 + 10 - 560, 1001, 112, 0},
        {7, base, 590, 20, 200, true, 5070 + 10 - 560, 1001, 100 + 12 + 2 * (200 + 13), 0},  // slot nearest 500
        {5, base, 590, 500, 160, true, 5070 + 250 - 560, 1001, 100 + 3 * (160 + 6) + 2, 0},  // middle nearest 580
        {3, base, 590, 500, 780, true, 4790 - 280 + 250, 1001.2f, 100 + 2 + 12, 0},
        // Attached: a worktop (8) beside the base on the side the mouse is
        // over, turned there; a handle (10) on a drawer box or a door.
        {8, base, 400, 600, 40, true, 4790, 1000 + 300 + 200, 100, 90},
        {8, drawerBox, 400, 600, 40, false, kUnplaced, kUnplaced, kUnplaced, 0},
        {10, drawerBox, 100, 20, 20, true, 4800 - 18, 1000 + 300 - 50, 300 + 100, 0},
        {10, doorPart, 100, 20, 20, true, 4780 - 10 - 12, 1000, 112 + 400 * 0.75f, 0},  // above its middle
        {10, base, 100, 20, 20, false, kUnplaced, kUnplaced, kUnplaced, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " on code " +
                     std::to_string(c.target->GetBaseData()->CupboardType));
        TElementEx* part = Part(c.code, c.width, c.depth, c.height, kUnplaced, kUnplaced, kUnplaced);
        EXPECT_EQ(TPlacementTestAccess::PlaceCupboardPart(*doc, part, c.target, picked, static_cast<int>(qy)), c.placed);
        if (c.placed) {
            EXPECT_FLOAT_EQ(part->X, c.x);
            EXPECT_FLOAT_EQ(part->Y, c.y);
            EXPECT_FLOAT_EQ(part->Elevation, c.elevation);
            EXPECT_FLOAT_EQ(part->Angle, c.angle);
        } else if (c.code == 8 || c.code == 10 || c.code == 0 || c.code == 15) {
            EXPECT_EQ(part->X, kUnplaced);
        }
        designer->parts.Remove(part);
        delete part;
    }
}

TEST_F(Cupboards, DraggedPartsGoByTheirRulesOthersByTheFloor)
{
    // Dragging through the document: parts (3, 5, 7, 8, 10, 14) need a
    // cupboard under the mouse, which only a colour pick finds, so here they
    // stay; 0 and 15 stand against the designer's wall line under the mouse.
    LookDown();
    int x = 0, y = 0;
    ASSERT_TRUE(PixelOf(doc->SceneFollower().PlanToWorldPoint(5000.0f, 2000.0f), x, y));
    for (const int code : {0, 3, 5, 7, 8, 10, 14, 15}) {
        SCOPED_TRACE("code " + std::to_string(code));
        TElementEx* part = Part(code, 400, 300, 500, 4000, 500, 0);
        const bool moved = doc->Services().Placement().MoveElementToScreenPoint(part, x, y, false);
        const bool byTheFloor = code == 0 || code == 15;
        EXPECT_EQ(moved, byTheFloor);
        if (byTheFloor) {
            EXPECT_FLOAT_EQ(part->X, 5070.0f - 150.0f);
            EXPECT_NEAR(part->Y, 2000.0f, 10.0f);
            EXPECT_FLOAT_EQ(part->Angle, 270.0f);
        } else {
            EXPECT_FLOAT_EQ(part->X, 4000.0f);
            EXPECT_FLOAT_EQ(part->Y, 500.0f);
        }
        designer->parts.Remove(part);
        delete part;
    }
}

TEST_F(Cupboards, DrawerAndShelfSlots)
{
    TElementEx* base = Base(1000, 600, 560, 800, 0);
    // Code 7, 200 high in 800: four slots 13 apart, from 12 up.
    TElementEx* p7 = Part(7, 590, 20, 200, 0, 0, 0);
    const struct {
        float from, to;
    } sevens[] = {{0, 12}, {100, 12}, {200, 225}, {440, 438}, {900, 651}};
    for (const auto& s : sevens) {
        p7->Elevation = s.from;
        TPlacementTestAccess::SnapCode7Elevation(*doc, base, p7);
        EXPECT_FLOAT_EQ(p7->Elevation, s.to) << s.from;
    }
    // Between two slots at equal distance the lower one wins.
    p7->Elevation = (12.0f + 225.0f) / 2.0f;
    TPlacementTestAccess::SnapCode7Elevation(*doc, base, p7);
    EXPECT_FLOAT_EQ(p7->Elevation, 12.0f);
    // Code 5 below 160 high is laid out as 163: three slots 13 apart, from 178.
    TElementEx* p5 = Part(5, 590, 500, 100, 0, 0, 0);
    const struct {
        float from, to;
    } fives[] = {{0, 178}, {300, 354}, {600, 530}};
    for (const auto& s : fives) {
        p5->Elevation = s.from;
        TPlacementTestAccess::SnapCode5Elevation(*doc, base, p5);
        EXPECT_FLOAT_EQ(p5->Elevation, s.to) << s.from;
    }
    // Code 3: 18 apart from 2, plus 12; none fits a part taller than the base.
    TElementEx* p3 = Part(3, 590, 500, 250, 0, 0, 0);
    p3->Elevation = 300;
    EXPECT_TRUE(TPlacementTestAccess::SnapCode3Elevation(*doc, base, p3));
    EXPECT_FLOAT_EQ(p3->Elevation, 0 + 1 * (250 + 18) + 2 + 12);
    p3->SizeZ = 900;
    EXPECT_FALSE(TPlacementTestAccess::SnapCode3Elevation(*doc, base, p3));
    // Outside the designer the rules do nothing.
    View()->State().SetSceneMode(TSceneMode::Perspective);
    p7->Elevation = 440;
    EXPECT_TRUE(TPlacementTestAccess::SnapCode7Elevation(*doc, base, p7));
    EXPECT_FLOAT_EQ(p7->Elevation, 440.0f);
}

TEST_F(Cupboards, FittedPartsMustFitAndFollowTheBasesDepth)
{
    const Punkt picked(0, 0, 0.3);
    struct Case {
        float baseDepth;
        bool flipped;
        float partWidth;
        bool fits;
        float x;
    };
    const Case cases[] = {
        {560, false, 600, true, 5070 + 10 - 560},
        {560, false, 570, true, 5070 + 10 - 560},
        {560, false, 569, false, 0},
        {560, false, 601, false, 0},
        {560, true, 600, true, 5070 + 10 - 560 - 90},
        {200, false, 600, true, 5070 + 10 - 200},
        {199, false, 600, true, 5070 + 10 - 199 - 188},
        {199, true, 600, true, 5070 + 10 - 199 - 188},
    };
    for (const Case& c : cases) {
        TElementEx* base = Base(1000, 600, c.baseDepth, 800, 0);
        doc->Edits().SetElementFlipped(base, c.flipped);
        TElementEx* part = Part(14, c.partWidth, 20, 790, 0, 0, 0);
        EXPECT_EQ(TPlacementTestAccess::PlaceCupboardPart(*doc, part, base, picked, 1000), c.fits) << c.baseDepth << " " << c.partWidth;
        if (c.fits) {
            EXPECT_FLOAT_EQ(part->X, c.x) << c.baseDepth << " " << c.flipped;
        }
    }
}

TEST_F(Cupboards, ElevationsLineUpWithTheNearestCupboardOnly)
{
    TElementEx* nearBase = Base(1000, 600, 560, 800, 100);
    Base(2400, 600, 560, 800, 340);
    TElementEx* moving = Part(0, 600, 560, 800, 4790, 1650, 0);
    // 100 below the nearest one's bottom: too far (range 50) ...
    moving->Elevation = 0;
    TPlacementTestAccess::SnapCupboardElevation(*doc, moving);
    EXPECT_FLOAT_EQ(moving->Elevation, 0.0f);
    // ... 40 below it: taken to its bottom; the farther one (360 up) pulls not.
    moving->Elevation = 60;
    TPlacementTestAccess::SnapCupboardElevation(*doc, moving);
    EXPECT_FLOAT_EQ(moving->Elevation, 100.0f);
    // With a code 6 part the range is 10.
    TElementEx* six = Part(6, 600, 560, 800, 4790, 1600, 0);
    nearBase->Elevation = 1000;  // out of the way
    six->Elevation = 30;
    moving->Elevation = 0;
    TPlacementTestAccess::SnapCupboardElevation(*doc, moving);
    EXPECT_FLOAT_EQ(moving->Elevation, 0.0f);
    six->Elevation = 8;
    TPlacementTestAccess::SnapCupboardElevation(*doc, moving);
    EXPECT_FLOAT_EQ(moving->Elevation, 8.0f);
}

TEST_F(Cupboards, EdgesLineUpWithinFifty)
{
    Base(1000, 600, 560, 800, 0);  // spans y 700 .. 1300
    TElementEx* moving = Base(3000, 400, 560, 800, 0);
    int ox = 0, oy = 0;
    // Its left edge (y - 200) 30 past the other's right edge: put against it.
    oy = 1530;
    EXPECT_TRUE(doc->Services().Placement().SnapToCupboardEdges(moving, 0, 1530, ox, oy));
    EXPECT_EQ(oy, 1500);
    // Far from every edge: left alone.
    oy = 2000;
    doc->Services().Placement().SnapToCupboardEdges(moving, 0, 2000, ox, oy);
    EXPECT_EQ(oy, 2000);
    // Its right edge 20 short of the other's right edge: flush with it.
    oy = 1080;
    doc->Services().Placement().SnapToCupboardEdges(moving, 0, 1080, ox, oy);
    EXPECT_EQ(oy, 1100);
    EXPECT_EQ(ox, 0);
}

TEST_F(Cupboards, FrontsOverlapOnlyBeyondTwentyOnEachSide)
{
    TElementEx* a = Base(1000, 600, 560, 800, 0);  // y 700 .. 1300, z 0 .. 800
    TElementEx* b = Base(5000, 600, 560, 800, 0);
    struct Case {
        float y, z;
        bool overlap;
    };
    const Case cases[] = {
        {1580, 0, false},  // 20 over the right edge
        {1579, 0, true},   // 21 over
        {1000, 780, false},
        {1000, 779, true},
        {3000, 0, false},
    };
    for (const Case& c : cases) {
        b->Elevation = c.z;
        EXPECT_EQ(doc->Services().Placement().CupboardFrontsOverlap(b, 0, static_cast<int>(c.y)), c.overlap) << c.y << ", " << c.z;
    }
    // Only base cupboards count.
    TElementEx* shelf = Part(7, 600, 20, 800, 4780, 1000, 0);
    EXPECT_FALSE(doc->Services().Placement().CupboardFrontsOverlap(shelf, 0, 1000));
    (void)a;
}

TEST_F(Cupboards, OverlapsInHeightOnlyWhereTheyCollide)
{
    Base(1000, 600, 560, 800, 0);
    TElementEx* wallUnit = Part(2, 600, 350, 700, 4895, 1000, 0);
    // Standing in it: overlaps; hung above it: does not.
    EXPECT_TRUE(doc->Services().Placement().OverlapsCupboardInHeight(wallUnit));
    wallUnit->Elevation = 1400;
    EXPECT_FALSE(doc->Services().Placement().OverlapsCupboardInHeight(wallUnit));
    EXPECT_FALSE(doc->Services().Placement().OverlapsCupboardInHeight(nullptr));
}

TEST_F(Cupboards, ASecondIdenticalCupboardIsRemovedAndNeverHandedBack)
{
    // A base cupboard in the designer, then the same one dropped on it.
    TElement* c = Catalogue("carcass", 600, 560, 800, 0, 0);
    doc->Services().CreateTemporaryElement(c);
    doc->Services().DraggedElement()->X = 4790;
    doc->Services().DraggedElement()->Y = 1000;
    TElementEx* first = doc->Edits().AddElement(c, true, true);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(designer->parts.Count(), 1);
    doc->Services().CreateTemporaryElement(c);
    doc->Services().DraggedElement()->X = 4791;
    doc->Services().DraggedElement()->Y = 999;
    TElementEx* second = doc->Edits().AddElement(c, true, true);
    // The new one went, and is not handed back; the first one stays.
    EXPECT_EQ(designer->parts.Count(), 1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(designer->parts.IndexOf(first), 0);
    EXPECT_EQ(View()->State().SelectedId(), -1);
    // Two apart in any direction are different cupboards.
    TElementEx* apart = Part(0, 600, 560, 800, 4790, 1002, 0);
    doc->RemoveDuplicateCupboards();
    EXPECT_EQ(designer->parts.Count(), 2);
    EXPECT_GE(designer->parts.IndexOf(apart), 0);
}
