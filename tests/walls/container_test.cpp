/*
 * Checks how the wall container adds, removes, measures and searches its walls, and where it puts
 * their outer corners. Walls are drawn in millimetres along their start and end points, and the
 * thickness lies on the clockwise side of that direction, which is the outside of the fixture
 * rooms. Adding a wall also brings the corners up to date, so the tests read the public fields
 * right after AddSegment. Indices follow the order of adding, and AddRectangle yields walls 0 to 3
 * starting along the x axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "catalogue/TileTree.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

TEST(WallsContainer, AddRefusesIdenticalEndsOnly)
{
    TWalls w;
    EXPECT_EQ(w.AddSegment(P(0, 0), P(0, 0), 0, 100, 2600, 0), nullptr);
    EXPECT_EQ(w.SegmentCount(), 0);
    // A millionth of a millimetre is enough: the ends are compared exactly, without a tolerance.
    TWallSegment* s = w.AddSegment(P(0, 0), P(0.000001, 0), 0, 100, 2600, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(w.SegmentCount(), 1);
    EXPECT_FLOAT_EQ(s->Thickness, 100.0f);
    EXPECT_EQ(w.IndexOfSegment(s), 0);
    EXPECT_EQ(w.GetSegment(0), s);
    // An index past the end gives null rather than a failure.
    EXPECT_EQ(w.GetSegment(1), nullptr);
}

// Values from a damaged project file or a stray tool must not reach the
// joins, outlines and plan regions, whose work grows with the coordinates.
TEST(WallsContainer, AddRefusesValuesNoRoomHas)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* what;
        Point3 start, end;
        double thickness, height;
    };
    // Every row spoils one value and keeps the others ordinary, so a refusal can be put down to
    // that value.
    const Case refused[] = {
        {"NaN x", P(nan, 0), P(1000, 0), 100, 2600},
        {"NaN z", P(0, 0), P(1000, 0, nan), 100, 2600},
        {"infinite y", P(0, inf), P(1000, 0), 100, 2600},
        {"huge x", P(0, 0), P(1e9, 0), 100, 2600},
        {"just past the limit", P(0, 0), P(kMaxWallCoordinate + 1, 0), 100, 2600},
        {"negative huge y", P(0, -1e300), P(1000, 0), 100, 2600},
        {"NaN thickness", P(0, 0), P(1000, 0), nan, 2600},
        {"huge thickness", P(0, 0), P(1000, 0), 1e7, 2600},
        {"infinite height", P(0, 0), P(1000, 0), 100, inf},
        {"huge height", P(0, 0), P(1000, 0), 100, -1e12},
    };
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    const auto before = w.FloorPolygons;
    for (const Case& c : refused) {
        // The split flag is 1, so a refused wall that got too far could cut the rectangle's walls.
        // The count of 4 below shows that none was cut.
        EXPECT_EQ(w.AddSegment(c.start, c.end, 1, c.thickness, c.height, 0), nullptr) << c.what;
        EXPECT_FALSE(IsSaneWallSegment(c.start, c.end, c.thickness, c.height)) << c.what;
    }
    EXPECT_EQ(w.SegmentCount(), 4);
    EXPECT_EQ(w.FloorPolygons.size(), before.size());

    // The limits themselves, negative values and divisions of thickness 0 pass.
    const double m = kMaxWallCoordinate;
    // The limits are inclusive: both coordinates, the thickness and the height sit exactly on
    // them.
    EXPECT_NE(w.AddSegment(P(-m, -m), P(m, m), 0, kMaxWallThickness, kMaxWallHeight, 0), nullptr);
    EXPECT_NE(w.AddSegment(P(0, 0), P(0, -500), 0, -100, -1, 0), nullptr);
    EXPECT_NE(w.AddSegment(P(2000, 0), P(2000, 3), 1, 0, 1, 1), nullptr);
}

TEST(WallsContainer, DeleteReleasesTheSegmentAndReplacesAllGrids)
{
    // Declared before the walls, so the tile is destroyed after the segments that were given it.
    TTileTreeNode node;
    TTile* tile = node.AddTile();
    tile->width = 300;
    tile->height = 200;

    TWalls w;
    auto walls = AddRectangle(w, 4000, 3000, 100);
    walls[1]->SetGridTile(tile, "SCIANA_PLYTKI");
    // The grid must have rows first, or the check for 0 after the failed delete would prove
    // nothing.
    ASSERT_GT(walls[1]->GridCreators[0]->GetRowCount(), 0);

    TWallSegment stranger;
    // A wall that is not in the container is refused by the return value, and the four walls stay.
    EXPECT_FALSE(w.DeleteSegment(&stranger));
    EXPECT_EQ(w.SegmentCount(), 4);
    // The joins and outlines ran anyway: every grid is new and empty.
    EXPECT_EQ(walls[1]->GridCreators[0]->GetRowCount(), 0);

    // Reset by hand, so the 1 expected below must come from the deletion.
    w.RegionsStale = 0;
    // DeleteSegment takes the wall out of the container without freeing it, so the caller owns it
    // afterwards. The unique_ptr does the freeing here.
    std::unique_ptr<TWallSegment> removed(walls[3]);
    EXPECT_TRUE(w.DeleteSegment(removed.get()));
    EXPECT_EQ(w.SegmentCount(), 3);
    EXPECT_EQ(w.IndexOfSegment(removed.get()), -1);
    EXPECT_EQ(w.RegionsStale, 1);
    // Still a valid object of the caller's.
    EXPECT_TRUE(SameXYZ(removed->StartPoint, P(0, 3000)));
    EXPECT_EQ(w.GetFloorPolygonCount(), 0);   // the room is open now
}

TEST(WallsContainer, ExtentsBoundingBoxAndHeights)
{
    TWalls w;
    EXPECT_EQ(w.GetExtentX(), 0.0f);
    // Filled with values that no empty result would have, to show that the call leaves them alone.
    Point3 mn = P(7, 7, 7), mx = P(8, 8, 8);
    w.GetBoundingBox3D(mn, mx);   // empty: untouched
    EXPECT_TRUE(SameXYZ(mn, P(7, 7, 7)));
    EXPECT_TRUE(SameXYZ(mx, P(8, 8, 8)));

    auto walls = AddRectangle(w, 4000, 3000, 100);
    // The extent is the largest coordinate and not the width: the walls reach from -100 to 4100,
    // which is 4200 across, but 4100 is returned.
    EXPECT_FLOAT_EQ(w.GetExtentX(), 4100.0f);   // the outer corners count
    EXPECT_FLOAT_EQ(w.GetExtentY(), 3100.0f);
    // Raising a single wall is enough to lift the top of the box.
    walls[2]->Height = 2800.0f;
    w.GetBoundingBox3D(mn, mx);
    EXPECT_TRUE(SameXYZ(mn, P(-100, -100, 0)));
    EXPECT_TRUE(SameXYZ(mx, P(4100, 3100, 2800)));

    w.SetHeightOfAll(3000.0f);
    // The default changes along with the existing walls.
    EXPECT_FLOAT_EQ(w.DefaultHeight, 3000.0f);
    for (const TWallSegment* s : w.Segments)
        EXPECT_FLOAT_EQ(s->Height, 3000.0f);

    TWalls neg;
    neg.AddSegment(P(-5000, -100), P(-1000, -100), 0, 0, 2600, 0);
    // The maximum starts from 0, so walls lying wholly at negative x give 0 and not -1000.
    EXPECT_EQ(neg.GetExtentX(), 0.0f);
}

TEST(WallsContainer, FloorTileAnglesAndIndices)
{
    TWalls w;
    // Setting index 5 in an empty list grows it to six entries, and the five skipped ones read as
    // 0.
    w.SetFloorTileAngle(5, 30.0f);
    ASSERT_EQ(w.FloorTileAngles.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.GetFloorTileAngle(i), 0.0f);
    EXPECT_EQ(w.GetFloorTileAngle(5), 30.0f);
    EXPECT_EQ(w.GetFloorTileAngle(6), 0.0f);
    EXPECT_EQ(w.GetFloorTileAngle(-1), 0.0f);
    w.SetFloorTileAngle(-1, 10.0f);
    // Neither the reads outside the list nor the write at -1 may change its size.
    EXPECT_EQ(w.FloorTileAngles.size(), 6u);
    EXPECT_TRUE(w.GetInnerPolygons(3).empty());
    EXPECT_EQ(w.GetMaxFloorLevel(), 0.0);
}

TEST(WallsContainer, GroupSearchesAndNextSegment)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    // The rectangle holds indices 0 to 3 in group 0, so these three walls become 4, 5 and 6 with
    // groups 1, 2 and 1.
    TWallSegment* d1 = w.AddSegment(P(500, 500), P(1500, 500), 0, 0, 2600, 1);
    w.AddSegment(P(500, 1000), P(1500, 1000), 0, 0, 2600, 2);
    TWallSegment* d2 = w.AddSegment(P(500, 1500), P(1500, 1500), 0, 0, 2600, 1);
    // The search leaves out the index it is given. For the forward search -1 means from the
    // beginning, for the backward one from the end, and so does an index past the last wall, such
    // as 100.
    EXPECT_EQ(w.FindNextSegmentOfGroup(1, -1), 4);
    EXPECT_EQ(w.FindNextSegmentOfGroup(1, 4), 6);
    EXPECT_EQ(w.FindNextSegmentOfGroup(1, 6), -1);
    EXPECT_EQ(w.FindPreviousSegmentOfGroup(1, -1), 6);
    EXPECT_EQ(w.FindPreviousSegmentOfGroup(1, 6), 4);
    EXPECT_EQ(w.FindPreviousSegmentOfGroup(1, 4), -1);
    EXPECT_EQ(w.FindNextSegmentOfGroup(0, 2), 3);
    EXPECT_EQ(w.FindPreviousSegmentOfGroup(2, 100), 5);

    EXPECT_EQ(w.GetNextSegment(nullptr), w.Segments[0]);
    // The step to the next wall ignores groups: after index 4 of group 1 comes index 5 of group 2.
    EXPECT_EQ(w.GetNextSegment(d1), w.Segments[5]);
    EXPECT_EQ(w.GetNextSegment(d2), nullptr);
    TWalls other;
    TWallSegment* foreign = other.AddSegment(P(0, 0), P(10, 0), 0, 0, 2600, 0);
    EXPECT_EQ(w.GetNextSegment(foreign), nullptr);
    EXPECT_EQ(other.GetNextSegment(nullptr), foreign);
    TWalls empty;
    EXPECT_EQ(empty.GetNextSegment(nullptr), nullptr);
}

TEST(WallsContainer, SegmentAtViewPointAndDistanceToEnds)
{
    TWalls w;
    auto walls = AddRectangle(w, 4000, 3000, 100);
    // View coordinates: metres with x negated; the point's own z is ignored.
    EXPECT_EQ(w.FindSegmentAtPoint(Punkt(-2.0, 0.0, 5.0)), 0);
    EXPECT_EQ(w.FindSegmentAtPoint(Punkt(-4.0, 1.5, 0.0)), 1);
    EXPECT_EQ(w.FindSegmentAtPoint(Punkt(2.0, 0.0, 0.0)), -1);
    // One millimetre beside the line is already a miss.
    EXPECT_EQ(w.FindSegmentAtPoint(Punkt(-2.0, 0.001, 0.0)), -1);

    // The nearest end is (4000, 0), 1000 away; the other corner on the x axis is 3000 away.
    EXPECT_DOUBLE_EQ(w.MinDistanceToSegmentEnds(3000, 0, nullptr), 1000.0);
    EXPECT_DOUBLE_EQ(w.MinDistanceToSegmentEnds(0, 0, walls[0]), 0.0);   // walls[3] ends there
    TWalls one;
    TWallSegment* s = one.AddSegment(P(0, 0), P(10, 0), 0, 0, 2600, 0);
    // With its one wall left out there is no end to measure, and the starting value of 1000000
    // comes back.
    EXPECT_DOUBLE_EQ(one.MinDistanceToSegmentEnds(5, 5, s), 1000000.0);
}

// ---- corner joins ----

TEST(CornerJoins, ClosedRectangleGetsMitredCorners)
{
    TWalls w;
    auto s = AddRectangle(w, 4000, 3000, 100);
    // Start and end corner of each wall. Wall 0 has its outer face on y = -100 and wall 3 on x =
    // -100, so they meet at (-100, -100), which is both the start of wall 0 and the end of wall 3.
    const double expect[4][4] = {{-100, -100, 4100, -100},
                                 {4100, -100, 4100, 3100},
                                 {4100, 3100, -100, 3100},
                                 {-100, 3100, -100, -100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(s[i]->CornerAtStart, expect[i][0], expect[i][1])) << i;
        EXPECT_TRUE(Near(s[i]->CornerAtEnd, expect[i][2], expect[i][3])) << i;
        EXPECT_EQ(s[i]->CornerAtStartSet, 1);
        EXPECT_EQ(s[i]->CornerAtEndSet, 1);
    }
    EXPECT_FLOAT_EQ(s[1]->DirectionAngle, 90.0f);
    // Angles run from 0 up to 360: a wall going down the y axis has 270, not -90.
    EXPECT_FLOAT_EQ(s[3]->DirectionAngle, 270.0f);
}

TEST(CornerJoins, LShapeReflexCorner)
{
    TWalls w;
    auto s = AddLShape(w, 100);
    // (4000,2000)->(2000,2000) then (2000,2000)->(2000,4000): the outer corner
    // of the notch lies inside the notch.
    EXPECT_TRUE(Near(s[2]->CornerAtEnd, 2100, 2100));
    EXPECT_TRUE(Near(s[3]->CornerAtStart, 2100, 2100));
    EXPECT_TRUE(Near(s[0]->CornerAtStart, -100, -100));
    EXPECT_TRUE(Near(s[1]->CornerAtEnd, 4100, 2100));
}

struct PairCase {
    const char* what;
    Point3 a0, a1, b0, b1;
    double ta, tb;
    double cx, cy;   // CornerAtEnd of the first wall
    // When false, the second wall's corner is not checked at all.
    bool joined;     // the second wall's start corner is the same point
};

class CornerPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(CornerPairs, SharedCorner)
{
    const PairCase c = GetParam();
    TWalls w;
    TWallSegment* a = w.AddSegment(c.a0, c.a1, 0, c.ta, 2600, 0);
    TWallSegment* b = w.AddSegment(c.b0, c.b1, 0, c.tb, 2600, 0);
    EXPECT_TRUE(Near(a->CornerAtEnd, c.cx, c.cy, 1e-6))
        << c.what << ": " << a->CornerAtEnd.x << "," << a->CornerAtEnd.y;
    if (c.joined) {
        EXPECT_TRUE(Near(b->CornerAtStart, c.cx, c.cy, 1e-6)) << c.what;
    }
}

// At the right angle the faces y = -100 and x = 2100 cross at (2100, -100). A rise of 10 over 2000
// is about 0.29 degrees and is treated as straight on, giving the square offset (2000, -100). With
// unequal thicknesses the first wall's 100 decides for both. Ends 0.000001 apart do not count as
// shared, so the first wall keeps its free end.
INSTANTIATE_TEST_SUITE_P(
    Joins, CornerPairs,
    ::testing::Values(
        PairCase{"right angle", P(0, 0), P(2000, 0), P(2000, 0), P(2000, 2000), 100, 100, 2100, -100, true},
        PairCase{"under one degree", P(0, 0), P(2000, 0), P(2000, 0), P(4000, 10), 100, 100, 2000, -100, true},
        PairCase{"collinear, other thickness", P(0, 0), P(2000, 0), P(2000, 0), P(4000, 0), 100, 200, 2000, -100, true},
        PairCase{"ends 0.000001 apart", P(0, 0), P(2000, 0), P(2000.000001, 0), P(2000, 2000), 100, 100, 2000, -100, false}));

TEST(CornerJoins, SingleWallAndDivisions)
{
    TWalls w;
    TWallSegment* s = w.AddSegment(P(0, 0), P(1000, 1000), 0, 100, 2600, 0);
    // Square offsets on the clockwise side, not truncated at the free ends.
    EXPECT_TRUE(Near(s->CornerAtStart, 70, -70));
    EXPECT_TRUE(Near(s->CornerAtEnd, 1070, 930));
    // A division, here a wall of group 1, gets no offset despite its thickness of 250: its corners
    // are its own end points.
    TWallSegment* d = w.AddSegment(P(0, 0), P(500, 0), 0, 250, 2600, 1);
    EXPECT_TRUE(SameXYZ(d->CornerAtStart, d->StartPoint));
    EXPECT_TRUE(SameXYZ(d->CornerAtEnd, d->EndPoint));
}

TEST(CornerJoins, NewSegmentDoesNotJoinAWallEndingAtTheOrigin)
{
    TWalls w;
    // This wall ends at (0, 0), the same value a zeroed point has. Adding a wall far away must not
    // be mistaken for a join there, so the corner has to stay exactly as it was.
    TWallSegment* a = w.AddSegment(P(1000, 1000), P(0, 0), 0, 100, 2600, 0);
    const Point3 before = a->CornerAtEnd;
    TWallSegment* b = w.AddSegment(P(3000, 0), P(4000, 0), 0, 100, 2600, 0);
    EXPECT_TRUE(SameXYZ(a->CornerAtEnd, before));
    EXPECT_TRUE(Near(b->CornerAtEnd, 4000, -100));
    EXPECT_TRUE(Near(b->CornerAtStart, 3000, -100));
}

} // namespace
