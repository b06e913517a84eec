/*
 * Exercises a single wall segment on its own: the defaults it starts with, the figures it derives
 * from its ends, thickness and height, and the six tile grids it lays on its two sides. The tests
 * write the input fields directly and then call the method that derives from them, so the order of
 * those steps matters. One numbering runs through the band names, the grids and the tile angles:
 * bands 0 to 2 from bottom to top, with 3 added for the grids of side 2. Grid tests pass a tile
 * and a band name to SetGridTile, then read the result back from the matching grid creator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "catalogue/TileTree.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "walls/WallSegment.h"

namespace {

Point3 P(double x, double y, double z = 0.0) { return Point3{x, y, z, 0}; }

// A straight wall (0,0)-(len,0) with its corners set as the corner-join pass
// would (thickness on the clockwise side, here y < 0).
std::unique_ptr<TWallSegment> StraightWall(double len = 4000.0, float thickness = 100.0f)
{
    auto s = std::make_unique<TWallSegment>();
    s->StartPoint = P(0, 0);
    s->EndPoint = P(len, 0);
    s->Thickness = thickness;
    // Must come before the corners are set, because it puts both corner points back to (0,0). It
    // also works out DirectionAngle from the two ends.
    s->ResetDerivedState();
    s->CornerAtStart = P(0, -thickness);
    s->CornerAtEnd = P(len, -thickness);
    return s;
}

TEST(WallSegment, Defaults)
{
    TWallSegment s;
    // Three bands on each of two sides. Side 2 follows side 1, so the middle band of side 2 is
    // creator 1 + 3 = 4.
    EXPECT_EQ(s.GridCreators.size(), 6u);
    for (const auto& g : s.GridCreators)
        ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(s.LowerBandHeight, 1200.0f);
    EXPECT_FLOAT_EQ(s.DecorBandHeight, 100.0f);
    EXPECT_FLOAT_EQ(s.Height, 2600.0f);
    // A new segment counts as stale until BuildPlanRegion has run, which is also why PlanRegion is
    // still null below.
    EXPECT_EQ(s.RegionsStale, 1);
    ASSERT_NE(s.Openings, nullptr);
    EXPECT_EQ(s.Openings->Count(), 0);
    ASSERT_NE(s.HitChecker, nullptr);
    EXPECT_EQ(s.PlanRegion, nullptr);
    EXPECT_EQ(s.LoadedTextures, nullptr);
}

// The three heights are the input. The integers are the expected grid index, -1 for a name without
// a grid, and the expected limits of the band above the floor.
struct BandCase {
    std::string name;
    float lower, decor, height;
    int grid, bottom, top;
};

class BandRange : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandRange, GridIndexAndHeights)
{
    const BandCase c = GetParam();
    TWallSegment s;
    s.LowerBandHeight = c.lower;
    s.DecorBandHeight = c.decor;
    s.Height = c.height;
    // Neither value is a possible result, so the checks show that both outputs are written even
    // when -1 is returned.
    std::int32_t bottom = -99, top = -99;
    EXPECT_EQ(s.GetBandRange(c.name, bottom, top), c.grid) << c.name;
    EXPECT_EQ(bottom, c.bottom) << c.name;
    EXPECT_EQ(top, c.top) << c.name;
}

// The middle band starts where the lower one ends, and the upper band runs from there to the
// wall's height. Each band height loses its fraction before the sum: 1200.7 and 100.9 give 1200 +
// 100 = 1300, while adding first would give 1301. SCIANA3 and SCIANA4 names still get heights
// although they have no grid, and SCIANA_GORA gets an empty range at the top of the wall.
INSTANTIATE_TEST_SUITE_P(
    Names, BandRange,
    ::testing::Values(
        BandCase{"SCIANA_PLYTKI", 1200, 100, 2600, 0, 0, 1200},
        BandCase{"SCIANA_DECOR", 1200, 100, 2600, 1, 1200, 1300},
        BandCase{"SCIANA_KOLOR", 1200, 100, 2600, 2, 1300, 2600},
        BandCase{"SCIANA2_PLYTKI", 1200, 100, 2600, 3, 0, 1200},
        BandCase{"SCIANA2_DECOR", 1200.7f, 100.9f, 2600, 4, 1200, 1300},
        BandCase{"SCIANA2_KOLOR", 1200, 100, 2600, 5, 1300, 2600},
        BandCase{"SCIANA3_DECOR", 1200, 100, 2600, -1, 1200, 1300},
        BandCase{"SCIANA4_KOLOR", 1200, 100, 2600, -1, 1300, 2600},
        BandCase{"SCIANA_GORA", 1200, 100, 2600, -1, 2600, 2600},
        BandCase{"FRAMUGA_PLYTKI", 1200, 100, 2600, -1, 0, 0},
        // case-insensitive, whole name
        BandCase{"sciana_plytki", 1200, 100, 2600, 0, 0, 1200},
        BandCase{"SCIANA_PLYTKI_X", 1200, 100, 2600, -1, 0, 0},
        // a taller wall is tiled up to its own height
        BandCase{"SCIANA_KOLOR", 1200, 100, 3000, 2, 1300, 3000},
        BandCase{"SCIANA2_KOLOR", 1200, 100, 3200, 5, 1300, 3200},
        BandCase{"SCIANA_GORA", 1200, 100, 3000, -1, 3000, 3000},
        // negative band heights count as 0
        BandCase{"SCIANA_PLYTKI", -5, 100, 2600, 0, 0, 0},
        BandCase{"SCIANA_DECOR", -5, 100, 2600, 1, 0, 100},
        BandCase{"SCIANA_KOLOR", 1200, -50, 2600, 2, 1200, 2600}));

// Unlike GetBandRange, this lookup ignores the side and the prefix: SCIANA2_PLYTKI gives band 0,
// not grid 3, and a FRAMUGA name gets a band too. The result must therefore not be used as an
// index into GridCreators.
TEST(WallSegment, BandOfLayerNameIsCaseSensitiveSubstring)
{
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("SCIANA2_PLYTKI"), 0);
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("FRAMUGA_DECOR"), 1);
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("SCIANA_KOLOR"), 2);
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("sciana_plytki"), -1);
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("KOLOR_DECOR"), 1);   // DECOR tested first
    EXPECT_EQ(TWallSegment::GetBandOfLayerName("SCIANA_GORA"), -1);
    TWallSegment s;
    EXPECT_EQ(s.GetBandOfLayerIndex(0), -1);   // no 3D object
}

struct AngleCase {
    double ex, ey;
    float angle;
};

class DirectionAngle : public ::testing::TestWithParam<AngleCase> {};

// The end (1000,-17) lies at about -0.97 degrees, which is 359.03 once wrapped into 0 to 360, and
// so gives 359. Dropping the fraction before wrapping would give 0 instead.
TEST_P(DirectionAngle, WholeDegreesCounterClockwiseFromX)
{
    const AngleCase c = GetParam();
    TWallSegment s;
    s.StartPoint = P(0, 0);
    s.EndPoint = P(c.ex, c.ey);
    // The angle is a stored field, so changing the ends has no effect on it until this call.
    s.ResetDerivedState();
    EXPECT_FLOAT_EQ(s.DirectionAngle, c.angle) << c.ex << "," << c.ey;
}

INSTANTIATE_TEST_SUITE_P(Directions, DirectionAngle,
                         ::testing::Values(AngleCase{1000, 0, 0}, AngleCase{0, 1000, 90},
                                           AngleCase{-1000, 0, 180}, AngleCase{0, -1000, 270},
                                           AngleCase{1000, 1000, 45}, AngleCase{1000, -1000, 315},
                                           AngleCase{1000, -17, 359}));

TEST(WallSegment, AlignmentWrapsAroundZero)
{
    TWallSegment a, b;
    a.Thickness = b.Thickness = 100.0f;
    a.Height = b.Height = 2600.0f;
    // The angles are set by hand, with no ResetDerivedState afterwards that would overwrite them.
    // 359 and 0 are one degree apart across the wrap and still count as aligned; 358 is two
    // degrees off and does not.
    a.DirectionAngle = 359.0f;
    b.DirectionAngle = 0.0f;
    EXPECT_TRUE(a.IsAlignedWith(&b));
    EXPECT_TRUE(b.IsAlignedWith(&a));
    a.DirectionAngle = 358.0f;
    EXPECT_FALSE(a.IsAlignedWith(&b));
    // Leaves the pair aligned, so that the failures below come from the thickness and the height
    // alone.
    a.DirectionAngle = 0.5f;
    EXPECT_TRUE(a.IsAlignedWith(&b));
    b.Thickness = 100.002f;
    EXPECT_FALSE(a.IsAlignedWith(&b));
    // Put back first, so that the height is the one remaining difference.
    b.Thickness = 100.0f;
    b.Height = 2600.01f;
    EXPECT_FALSE(a.IsAlignedWith(&b));
    EXPECT_FALSE(a.IsAlignedWith(nullptr));
}

// The normal is the wall's direction turned 90 degrees clockwise, (dx, dy) to (dy, -dx), at length
// 1. For (4000, 0) that is (0, -1); for (1000, 1000) it is about (0.707, -0.707).
TEST(WallSegment, FaceNormalPointsTowardsSideTwo)
{
    auto s = StraightWall();
    Punkt o, n;
    s->GetFaceNormal(o, n);
    EXPECT_EQ(o, Punkt(0, 0, 0));
    EXPECT_NEAR(n.x, 0.0, 1e-7);
    EXPECT_NEAR(n.y, -1.0, 1e-7);
    EXPECT_NEAR(n.z, 0.0, 1e-7);

    // No ResetDerivedState follows: the normal comes from the current end points, not from a
    // stored angle.
    s->EndPoint = P(1000, 1000);
    s->GetFaceNormal(o, n);
    EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(n.y, -std::sqrt(0.5), 1e-6);

    s->Height = 0.0f;   // no face: no normal
    s->GetFaceNormal(o, n);
    // n still held the slanted normal from the call before, so this also shows that the output is
    // cleared rather than left alone.
    EXPECT_EQ(n, Punkt(0, 0, 0));
}

TEST(WallSegment, LengthOfTruncatedEnds)
{
    TWallSegment s;
    s.StartPoint = P(0.9, 0.2);
    s.EndPoint = P(1000.7, 0.9);
    // Each coordinate loses its fraction before the subtraction: 1000.7 becomes 1000 and 0.9
    // becomes 0. The untruncated ends would give about 999.8.
    EXPECT_DOUBLE_EQ(s.GetLength(), 1000.0);
    s.EndPoint = P(300.5, 400.5);
    EXPECT_DOUBLE_EQ(s.GetLength(), 500.0);
    s.EndPoint = P(0.95, 0.3);   // less than 1 apart
    EXPECT_DOUBLE_EQ(s.GetLength(), 0.0);
}

// The order runs along side 1 from start to end and back along side 2, so the four points form a
// loop that does not cross itself. The plan points below keep the same order.
TEST(WallSegment, OutlineOrder)
{
    auto s = StraightWall(1000.0);
    const std::vector<Point3> o = s->GetOutline();
    ASSERT_EQ(o.size(), 4u);
    EXPECT_TRUE(SameXYZ(o[0], P(0, 0)));
    EXPECT_TRUE(SameXYZ(o[1], P(1000, 0)));
    EXPECT_TRUE(SameXYZ(o[2], P(1000, -100)));
    EXPECT_TRUE(SameXYZ(o[3], P(0, -100)));
}

TEST(WallSegment, PlanRegionOfStraightWall)
{
    auto s = StraightWall(1000.0);
    int count = 0;
    s->BuildPlanRegion(1.0f, 3145, 3645, count);
    // The count leaves out the closing point, which repeats the first one and makes PlanPoints one
    // longer.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(s->RegionsStale, 0);
    ASSERT_EQ(s->PlanPoints.size(), 5u);
    EXPECT_EQ(s->PlanPoints[0], (TPoint{3145, 3645}));
    EXPECT_EQ(s->PlanPoints[1], (TPoint{4145, 3645}));
    EXPECT_EQ(s->PlanPoints[2], (TPoint{4145, 3545}));
    EXPECT_EQ(s->PlanPoints[3], (TPoint{3145, 3545}));
    EXPECT_EQ(s->PlanPoints[4], s->PlanPoints[0]);
    ASSERT_NE(s->PlanRegion, nullptr);
    EXPECT_TRUE(s->PlanRegion->Contains(3645, 3600));
    EXPECT_TRUE(s->PlanRegion->Contains(3145, 3545));    // top-left corner pixel
    EXPECT_FALSE(s->PlanRegion->Contains(3645, 3645));   // the start-end line is the excluded edge
    EXPECT_FALSE(s->PlanRegion->Contains(3645, 3700));
    // Low edges belong to the region and high edges do not: x runs from 3145 to 4144 and y from
    // 3545 to 3644, which makes exactly 1000 by 100 pixels.
    EXPECT_EQ(s->PlanRegion->PixelCount(), 1000 * 100);

    THitChecker* hc = s->GetRegion();
    ASSERT_NE(hc, nullptr);
    // The hit checker refers to the segment's own region, not to a copy of it.
    EXPECT_EQ(hc->GetRegion(), s->PlanRegion.get());

    // Rebuilding with a scale replaces the points and the region.
    s->BuildPlanRegion(0.5f, 0, 0, count);
    EXPECT_EQ(s->PlanPoints.size(), 5u);
    EXPECT_EQ(s->PlanPoints[1], (TPoint{500, 0}));
    EXPECT_EQ(s->PlanPoints[2], (TPoint{500, -50}));
    EXPECT_EQ(s->PlanRegion->PixelCount(), 500 * 50);
}

TEST(WallSegment, PlanRegionOfAngledWall)
{
    TWallSegment s;
    s.StartPoint = P(0, 0);
    s.EndPoint = P(1000, 1000);
    s.ResetDerivedState();
    // 70.7 in x and -70.7 in y is a shift of about 100 at right angles to this 45 degree wall, on
    // its clockwise side.
    s.CornerAtStart = P(70.7, -70.7);
    s.CornerAtEnd = P(1070.7, 929.3);
    int count = 0;
    s.BuildPlanRegion(1.0f, 100, 100, count);
    ASSERT_EQ(s.PlanPoints.size(), 5u);
    EXPECT_EQ(s.PlanPoints[2], (TPoint{1170, 1029}));   // truncated
    // The offset is added before the fraction is dropped: -70.7 + 100 = 29.3 gives 29. Truncating
    // the coordinate first would give -70 + 100 = 30.
    EXPECT_EQ(s.PlanPoints[3], (TPoint{170, 29}));
    // The middle of the band is inside, a point beside the wall on the room side is not.
    EXPECT_TRUE(s.PlanRegion->Contains(100 + 535, 100 + 465));
    EXPECT_FALSE(s.PlanRegion->Contains(100 + 400, 100 + 600));
    // Area of a 1414 x 100 band, give or take the pixels along the slanted edges.
    EXPECT_NEAR(static_cast<double>(s.PlanRegion->PixelCount()), 141421.0, 2500.0);
}

// The tile comes from the node and the tests never delete it, so the node has to stay alive while
// the pointer is in use.
TTile* MakeTile(TTileTreeNode& node, int x, int y)
{
    TTile* t = node.AddTile();
    t->width = x;
    t->height = y;
    return t;
}

TEST(WallSegment, GridCreatorsOnlyForAnglesZeroAndNinety)
{
    auto s = StraightWall();
    // There is one angle per band, shared by both sides, so 45 here takes the grid away from
    // SCIANA_DECOR and SCIANA2_DECOR alike.
    s->BandTileAngles[1] = 45.0f;
    s->BandTileAngles[2] = 90.0f;
    EXPECT_EQ(s->GetTileGridCreator("SCIANA_PLYTKI"), s->GridCreators[0].get());
    EXPECT_EQ(s->GetTileGridCreator("sciana2_plytki"), s->GridCreators[3].get());
    EXPECT_EQ(s->GetTileGridCreator("SCIANA_DECOR"), nullptr);
    EXPECT_EQ(s->GetTileGridCreator("SCIANA2_DECOR"), nullptr);
    EXPECT_EQ(s->GetTileGridCreator("SCIANA_KOLOR"), s->GridCreators[2].get());
    EXPECT_EQ(s->GetTileGridCreator("SCIANA2_KOLOR"), s->GridCreators[5].get());
    EXPECT_EQ(s->GetTileGridCreator("SCIANA3_PLYTKI"), nullptr);
    EXPECT_EQ(s->GetTileGridCreator("SCIANA_GORA"), nullptr);
}

TEST(WallSegment, SetGridTileBuildsTheBandGrid)
{
    TTileTreeNode node;
    TTile* tile = MakeTile(node, 300, 200);
    auto s = StraightWall(1000.0);
    s->SetGridTile(tile, "SCIANA_PLYTKI");
    TVirtualGridCreator* g = s->GridCreators[0].get();
    // A part tile at the end still gets a column: three of 300 and a fourth clipped to 100.
    EXPECT_EQ(g->GetColumnCount(), 4);   // 1000 / 300
    EXPECT_EQ(g->GetRowCount(), 6);      // 1200 / 200
    // Cell (0, 1) lies on side 1 along +x, 2 mm in front of the face (y > 0
    // is the room side of this wall).
    std::unique_ptr<TVirtualGridCell> c(g->CellCornersIn3D(0, 1));
    ASSERT_NE(c, nullptr);
    // The arguments are row, then column. Column 1 covers 300 to 600 along the wall, and row 0
    // covers 0 to 200 in height.
    EXPECT_NEAR(c->first[0], 300.0f, 1e-3);
    EXPECT_NEAR(c->first[1], 2.0f, 1e-3);
    EXPECT_NEAR(c->first[2], 0.0f, 1e-3);
    EXPECT_NEAR(c->second[0], 600.0f, 1e-3);
    EXPECT_NEAR(c->second[2], 200.0f, 1e-3);

    // The upper part of a taller wall reaches its top.
    s->Height = 3000.0f;
    s->SetGridTile(tile, "SCIANA_KOLOR");
    // The height is read at the time of the call: 3000 less the 1200 and 100 of the two bands
    // below leaves 1700.
    EXPECT_FLOAT_EQ(s->GridCreators[2]->GetSurfaceHeight(), 1700.0f);

    // Side 2 runs between the corner points, facing away from side 1.
    s->SetGridTile(tile, "SCIANA2_DECOR");
    TVirtualGridCreator* g2 = s->GridCreators[4].get();
    EXPECT_FLOAT_EQ(g2->GetSurfaceWidth(), 1000.0f);
    EXPECT_FLOAT_EQ(g2->GetSurfaceHeight(), 100.0f);
    c.reset(g2->CellCornersIn3D(0, 0));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->first[0], 0.0f, 1e-3);      // origin at CornerAtStart
    EXPECT_NEAR(c->first[1], -102.0f, 1e-3);   // 2 mm outside side 2
    EXPECT_NEAR(c->first[2], 1200.0f, 1e-3);
}

TEST(WallSegment, SetGridTileAngles)
{
    TTileTreeNode node;
    TTile* tile = MakeTile(node, 300, 200);
    auto s = StraightWall(1000.0);
    s->BandTileAngles[0] = 90.0f;
    s->BandTileAngles[1] = 45.0f;
    s->SetGridTile(tile, "SCIANA2_PLYTKI");   // side 2 uses the side-1 angle
    // At 90 degrees the tile's sides change places, so 300 by 200 is laid as 200 by 300.
    EXPECT_FLOAT_EQ(s->GridCreators[3]->GetTileWidth(), 200.0f);
    EXPECT_FLOAT_EQ(s->GridCreators[3]->GetTileHeight(), 300.0f);

    // 45 degrees: surface and placement are set, the tile size is not.
    s->SetGridTile(tile, "SCIANA_DECOR");
    EXPECT_FLOAT_EQ(s->GridCreators[1]->GetSurfaceWidth(), 1000.0f);
    EXPECT_FLOAT_EQ(s->GridCreators[1]->GetSurfaceHeight(), 100.0f);
    EXPECT_FLOAT_EQ(s->GridCreators[1]->GetTileWidth(), 0.0f);
    // A creator builds its cells only when all four sizes are positive, and the tile size here is
    // still 0.
    EXPECT_EQ(s->GridCreators[1]->GetRowCount(), 0);

    // No tile, or a name without a grid: nothing changes.
    s->SetGridTile(nullptr, "SCIANA_KOLOR");
    // This creator has not been used in this test, so a width other than 0 could only come from
    // the call with no tile.
    EXPECT_FLOAT_EQ(s->GridCreators[2]->GetSurfaceWidth(), 0.0f);
    s->SetGridTile(tile, "SCIANA3_KOLOR");
    for (int i : {2, 5})
        EXPECT_FLOAT_EQ(s->GridCreators[static_cast<std::size_t>(i)]->GetSurfaceWidth(), 0.0f);
}

TEST(WallSegment, PlaceAllTileGridsSetsSurfacesOfAllSix)
{
    auto s = StraightWall(2000.0);
    s->PlaceAllTileGrids();
    // With the default heights the upper band is 2600 - 1200 - 100 = 1300. No tile is involved, as
    // surfaces can be set without one.
    const float heights[6] = {1200, 100, 1300, 1200, 100, 1300};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s->GridCreators[static_cast<std::size_t>(i)]->GetSurfaceWidth(), 2000.0f) << i;
        EXPECT_FLOAT_EQ(s->GridCreators[static_cast<std::size_t>(i)]->GetSurfaceHeight(), heights[i]) << i;
    }
}

TEST(WallSegment, ResetDerivedStateForgetsGridsCornersAndMesh)
{
    TTileTreeNode node;
    TTile* tile = MakeTile(node, 300, 200);
    auto s = StraightWall(1000.0);
    s->SetGridTile(tile, "SCIANA_PLYTKI");
    // Makes sure there is a grid to forget; otherwise the zero checks after the reset would prove
    // nothing.
    ASSERT_GT(s->GridCreators[0]->GetRowCount(), 0);
    s->CornerAtStartSet = s->CornerAtEndSet = 1;
    s->RegionsStale = 0;
    // The address is not a real object, so the reset must neither read nor delete what it points
    // to.
    s->Object3D = reinterpret_cast<TObject3D*>(0x10);   // not owned: only forgotten
    s->ResetDerivedState();
    EXPECT_EQ(s->GridCreators.size(), 6u);
    for (const auto& g : s->GridCreators) {
        EXPECT_EQ(g->GetRowCount(), 0);
        EXPECT_FLOAT_EQ(g->GetTileWidth(), 0.0f);
        EXPECT_FLOAT_EQ(g->GetSurfaceWidth(), 0.0f);
    }
    EXPECT_TRUE(SameXYZ(s->CornerAtStart, P(0, 0)));
    // The end corner also goes to (0,0), not to the wall's end at (1000,0), so the corners have to
    // be set again after a reset.
    EXPECT_TRUE(SameXYZ(s->CornerAtEnd, P(0, 0)));
    EXPECT_EQ(s->CornerAtStartSet, 0);
    EXPECT_EQ(s->CornerAtEndSet, 0);
    EXPECT_EQ(s->RegionsStale, 1);
    EXPECT_EQ(s->Object3D, nullptr);
}

} // namespace
