#include <gtest/gtest.h>

#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

const int kViewRecord = 1;   // any non-null view record

TEST(PlanSpace, OffsetsAndRanges)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 0);
    EXPECT_FLOAT_EQ(TWalls::GetPlanScale(), 1.0f);
    float ox = 0, oy = 0, lo = 0, hi = 0;
    w.GetPlanOffset(nullptr, ox, oy);
    EXPECT_FLOAT_EQ(ox, 3145.0f);
    EXPECT_FLOAT_EQ(oy, 3645.0f);
    w.GetPlanRangeX(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 3295.0f);
    EXPECT_FLOAT_EQ(hi, 6995.0f);
    w.GetPlanRangeY(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 3795.0f);
    EXPECT_FLOAT_EQ(hi, 6495.0f);

    TWalls empty;
    empty.GetPlanOffset(nullptr, ox, oy);
    EXPECT_FLOAT_EQ(ox, 5145.0f);
    EXPECT_FLOAT_EQ(oy, 5145.0f);
    empty.GetPlanRangeX(nullptr, lo, hi);
    EXPECT_FLOAT_EQ(lo, 5295.0f);
    EXPECT_FLOAT_EQ(hi, 4995.0f);   // low above high
}

TEST(PlanRegions, NothingBeforeTheFirstBuildOrWithoutAViewRecord)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(w.GetWallsRegion(), nullptr);
    w.UpdateRegions(nullptr);
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(w.RegionsStale, 1);
}

TEST(PlanRegions, SecondUpdateRebuildsNothing)
{
    TWalls w;
    auto s = AddRectangle(w, 4000, 3000, 100);
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(w.RegionsStale, 0);
    const tessavo::Region* floor = w.FloorRegion.get();
    const tessavo::Region* plan0 = s[0]->PlanRegion.get();
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(plan0, nullptr);
    EXPECT_EQ(s[0]->RegionsStale, 0);
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(w.FloorRegion.get(), floor);
    EXPECT_EQ(s[0]->PlanRegion.get(), plan0);

    // Both getters hand out the one holder, carrying the latest region.
    THitChecker* f = w.GetFloorRegion();
    EXPECT_EQ(f->GetRegion(), w.FloorRegion.get());
    THitChecker* wr = w.GetWallsRegion();
    EXPECT_EQ(wr, f);
    EXPECT_EQ(wr->GetRegion(), w.WallsRegion.get());

    // A rebuild moves the holder on to the new region it carried.
    w.RegionsStale = 1;
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(wr->GetRegion(), w.WallsRegion.get());
    s[0]->RegionsStale = 1;
    THitChecker* own = s[0]->GetRegion();
    w.UpdateRegions(&kViewRecord);
    EXPECT_EQ(own->GetRegion(), s[0]->PlanRegion.get());

    w.Clear();
    EXPECT_EQ(w.GetFloorRegion(), nullptr);
    EXPECT_EQ(wr->GetRegion(), nullptr);
    EXPECT_EQ(w.RegionsStale, 1);
}

// Rectangle 4000 x 3000, walls 100 thick outside: extents 4100 x 3100, so the
// plan offsets are 3095 and 3595.
class RectangleRegions : public ::testing::Test {
protected:
    void SetUp() override
    {
        walls = AddRectangle(w, 4000, 3000, 100);
        w.UpdateRegions(&kViewRecord);
        ASSERT_NE(w.FloorRegion, nullptr);
        ASSERT_NE(w.WallsRegion, nullptr);
    }
    bool Floor(int x, int y) const { return w.FloorRegion->Contains(x + 3095, y + 3595); }
    bool Wall(int x, int y) const { return w.WallsRegion->Contains(x + 3095, y + 3595); }

    TWalls w;
    std::vector<TWallSegment*> walls;
};

TEST_F(RectangleRegions, FloorStopsThreeUnitsShortOfEveryWall)
{
    EXPECT_TRUE(Floor(2000, 1500));
    EXPECT_TRUE(Floor(3, 3));
    EXPECT_FALSE(Floor(2, 3));
    EXPECT_FALSE(Floor(3, 2));
    EXPECT_TRUE(Floor(3996, 2996));
    EXPECT_FALSE(Floor(3997, 2996));
    EXPECT_FALSE(Floor(3996, 2997));
    EXPECT_EQ(w.FloorRegion->PixelCount(), 3994LL * 2994LL);
}

TEST_F(RectangleRegions, WallsAreWidenedOutwardsAndFreedAtTheirEnds)
{
    EXPECT_TRUE(Wall(2000, -1));
    EXPECT_TRUE(Wall(2000, -100));
    EXPECT_TRUE(Wall(2000, -149));    // half a thickness beyond side 2
    EXPECT_FALSE(Wall(2000, -151));
    // The 3-unit strip belongs to neither region.
    for (int y : {0, 1, 2}) {
        EXPECT_FALSE(Wall(2000, y)) << y;
        EXPECT_FALSE(Floor(2000, y)) << y;
    }
    // Squares grown by the thickness around every wall end are cut out.
    EXPECT_FALSE(Wall(50, -50));
    EXPECT_FALSE(Wall(99, -50));
    EXPECT_TRUE(Wall(101, -50));
    EXPECT_FALSE(Wall(3950, 3050));
    EXPECT_TRUE(Wall(4050, 1500));
}

TEST(PlanRegions, DividingWallIsCutExactlyAndDivisionsAreIgnored)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.AddSegment(P(2000, 0), P(2000, 3000), 1, 100, 2600, 0);
    w.AddSegment(P(500, 500), P(1500, 500), 0, 0, 2600, 1);
    w.AddSegment(P(500, 1000), P(1500, 1000), 1, 0, 2600, 2);
    w.UpdateRegions(&kViewRecord);
    auto floor = [&](int x, int y) { return w.FloorRegion->Contains(x + 3095, y + 3595); };
    auto wall = [&](int x, int y) { return w.WallsRegion->Contains(x + 3095, y + 3595); };
    // The floor outline still follows the four room walls at the head of the list.
    EXPECT_TRUE(floor(1000, 1500));
    EXPECT_TRUE(floor(3000, 1500));
    EXPECT_TRUE(floor(1999, 1500));
    EXPECT_FALSE(floor(2000, 1500));
    EXPECT_FALSE(floor(2099, 1500));
    EXPECT_TRUE(floor(2100, 1500));
    // Divider without widening.
    EXPECT_TRUE(wall(2050, 1500));
    EXPECT_FALSE(wall(2101, 1500));
    EXPECT_FALSE(wall(1999, 1500));
    // Divisions cut nothing.
    EXPECT_TRUE(floor(1000, 500));
    EXPECT_TRUE(floor(1000, 1000));
    EXPECT_FALSE(wall(1000, 500));
}

} // namespace
