#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/walls/plan_families.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

// A rectangle 4000 x 3000 with a dividing wall from the middle of the bottom
// wall to the middle of the top wall.
struct DividedRoom {
    TWalls w;
    std::vector<TWallSegment*> room;
    TWallSegment* divider = nullptr;

    DividedRoom()
    {
        room = AddRectangle(w, 4000, 3000, 100);
        divider = w.AddSegment(P(2000, 0), P(2000, 3000), 1, 100, 2600, 0);
    }
};

TEST(SplitAtJunctions, DividingWallCutsBothWalls)
{
    DividedRoom r;
    ASSERT_NE(r.divider, nullptr);
    ASSERT_EQ(r.w.SegmentCount(), 7);
    TWallSegment* bottom = r.room[0];
    TWallSegment* top = r.room[2];
    TWallSegment* piece1 = r.w.Segments[5];
    TWallSegment* piece2 = r.w.Segments[6];
    EXPECT_TRUE(SameXYZ(bottom->EndPoint, P(2000, 0)));
    EXPECT_TRUE(SameXYZ(piece1->StartPoint, P(2000, 0)));
    EXPECT_TRUE(SameXYZ(piece1->EndPoint, P(4000, 0)));
    EXPECT_EQ(piece1->SplitParent, bottom);
    EXPECT_TRUE(SameXYZ(top->EndPoint, P(2000, 3000)));
    EXPECT_TRUE(SameXYZ(piece2->StartPoint, P(2000, 3000)));
    EXPECT_TRUE(SameXYZ(piece2->EndPoint, P(0, 3000)));
    EXPECT_EQ(piece2->SplitParent, top);
    // The divider's ends are now junctions: the corner pass joined them.
    EXPECT_TRUE(Near(bottom->CornerAtEnd, 2100, -100));
    EXPECT_TRUE(Near(r.divider->CornerAtStart, 2100, -100));
    EXPECT_TRUE(Near(r.divider->CornerAtEnd, 2100, 3100));
    // Two rooms on the floor.
    EXPECT_EQ(r.w.GetFloorPolygonCount(), 2);
}

TEST(SplitAtJunctions, EndOnAnEndSplitsNothing)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.AddSegment(P(4000.000005, 0), P(2000, 1500), 1, 100, 2600, 0);
    EXPECT_EQ(w.SegmentCount(), 5);
}

TEST(SplitAtJunctions, PiecesKeepBandsAnglesAndTheirOpeningsTheNewOneNoTextureSlots)
{
    TWalls w;
    TWallSegment* a = w.AddSegment(P(0, 0), P(4000, 0), 0, 100, 2600, 0);
    a->LowerBandHeight = 900.0f;
    a->DecorBandHeight = 50.0f;
    a->BandTileAngles[0] = 90.0f;
    a->BandTileAngles[2] = 45.0f;
    auto* slot = reinterpret_cast<TDaneTeksturyObiektu*>(0x1234);   // not owned, never read here
    a->TextureSlots.assign(18, nullptr);
    a->TextureSlots[2] = slot;

    // Openings by plan position; with plan offsets 0 and scale 1 an opening at
    // plan x stands at x + 150 along the wall.
    TWallOpening door{1350, -150, 900, 100, 2000, 0};       // 1500 along: stays
    TWallOpening atCut{1850, -150, 600, 100, 1200, 900};    // 2000 exactly: stays
    TWallOpening justPast{1950, -150, 600, 100, 1200, 900}; // 2100: moves
    TWallOpening window{2850, -150, 600, 100, 1200, 900};   // 3000: moves
    for (TWallOpening* e : {&window, &door, &justPast, &atCut})
        a->Openings->Add(e);

    TWallSegment* cutter = w.AddSegment(P(2000, 0), P(2000, 2000), 1, 100, 2600, 1);
    ASSERT_NE(cutter, nullptr);
    ASSERT_EQ(w.SegmentCount(), 3);
    TWallSegment* n = w.Segments[2];
    EXPECT_TRUE(SameXYZ(n->StartPoint, P(2000, 0)));
    EXPECT_FLOAT_EQ(n->LowerBandHeight, 900.0f);
    EXPECT_FLOAT_EQ(n->DecorBandHeight, 50.0f);
    EXPECT_FLOAT_EQ(n->BandTileAngles[0], 90.0f);
    EXPECT_FLOAT_EQ(n->BandTileAngles[2], 45.0f);
    // Empty slots make the zone texturing fill the new piece from its parent.
    EXPECT_TRUE(n->TextureSlots.empty());
    EXPECT_EQ(n->SplitParent, a);
    ASSERT_EQ(a->TextureSlots.size(), 18u);
    EXPECT_EQ(a->TextureSlots[2], slot);

    ASSERT_EQ(a->Openings->Count(), 2);
    EXPECT_EQ(a->Openings->GetAt(0), &door);
    EXPECT_EQ(a->Openings->GetAt(1), &atCut);
    ASSERT_EQ(n->Openings->Count(), 2);
    EXPECT_EQ(n->Openings->GetAt(0), &window);
    EXPECT_EQ(n->Openings->GetAt(1), &justPast);
}

// The cut point is taken at floor level; a wall that rises only in z (from
// a damaged file) must not be cut into a piece whose ends are equal.
TEST(SplitAtJunctions, ACutNeverMakesAPieceWithoutLength)
{
    TWalls w;
    TWallSegment* riser = w.AddSegment(P(1000, 0, 2000), P(1000, 0, 0), 0, 100, 2600, 0);
    ASSERT_NE(riser, nullptr);
    w.AddSegment(P(1000, 0, 1000), P(1000, 3000, 1000), 1, 100, 2600, 0);
    for (const TWallSegment* s : w.Segments)
        EXPECT_FALSE(SameXYZ(s->StartPoint, s->EndPoint));
    EXPECT_EQ(w.SegmentCount(), 2);
}

TEST(SplitAtJunctions, CollinearSegmentOnAWallCutsOnlyAtItsStart)
{
    TWalls w;
    w.AddSegment(P(0, 0), P(4000, 0), 0, 100, 2600, 0);
    // Both ends lie on the wall. After the cut at its start, the new piece and
    // the segment share that start point, so they count as meeting and no
    // second cut is made.
    w.AddSegment(P(1000, 0), P(3000, 0), 1, 0, 2600, 2);
    ASSERT_EQ(w.SegmentCount(), 3);
    EXPECT_TRUE(SameXYZ(w.Segments[0]->EndPoint, P(1000, 0)));
    EXPECT_TRUE(SameXYZ(w.Segments[2]->StartPoint, P(1000, 0)));
    EXPECT_TRUE(SameXYZ(w.Segments[2]->EndPoint, P(4000, 0)));
}

// The split as defined: one cut at a time, each found by scanning every
// pair from the first, until none is left.
void SplitOneByOne(TWalls& w)
{
    while (SplitOneAtJunction(&w)) {
    }
}

struct Drawn {
    Point3 a, b;
    std::uint8_t split;
};

// Walls on a coarse grid, so that many ends land on other walls, some off
// the floor (z) as a damaged file has them.
std::vector<Drawn> RandomWalls(std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> grid(0, 6), height(0, 7), flag(0, 3);
    std::vector<Drawn> out;
    for (int i = 0; i < count; ++i) {
        const auto z = [&] { return height(random) == 0 ? 500.0 * (grid(random) - 3) : 0.0; };
        out.push_back({P(500.0 * grid(random), 500.0 * grid(random), z()),
                       P(500.0 * grid(random), 500.0 * grid(random), z()),
                       static_cast<std::uint8_t>(flag(random) != 0)});
    }
    return out;
}

// The split that keeps track of which walls can still be cut makes the
// very cuts of the one-by-one definition, in its order, whatever is known
// to be cut already.
TEST(SplitAtJunctions, MakesTheCutsOfTheOneByOneDefinitionInItsOrder)
{
    std::mt19937 random(20261214);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Rooms of more than 16 walls too: with many walls to look at, each
        // looks only at those with an end within its own reach.
        const std::vector<Drawn> drawn = RandomWalls(random, round % 4 == 3 ? 17 + round % 31 : 3 + round % 12);
        TWalls fast, reference, known;
        std::size_t junctionFree = 0;
        for (const Drawn& d : drawn) {
            fast.AddSegment(d.a, d.b, d.split, 100, 2600, 0);
            // As the walls reader adds them: what a split left is known to be cut.
            bool stopped = true;
            TWallSegment* s = known.AddSegment(d.a, d.b, d.split, 100, 2600, 0, junctionFree,
                                               static_cast<std::size_t>(-1), &stopped);
            EXPECT_FALSE(stopped);
            if (s && d.split)
                junctionFree = known.Segments.size();
            if (TWallSegment* r = reference.AddSegment(d.a, d.b, 0, 100, 2600, 0); r && d.split) {
                r->SplitFlag = d.split;
                SplitOneByOne(reference);
                BuildRoomOutlines(&reference);
            }
        }
        ASSERT_EQ(fast.SegmentCount(), reference.SegmentCount());
        ASSERT_EQ(known.SegmentCount(), reference.SegmentCount());
        for (std::size_t i = 0; i < reference.Segments.size(); ++i) {
            SCOPED_TRACE(i);
            for (const TWalls* w : {&fast, &known}) {
                const TWallSegment* s = w->Segments[i];
                const TWallSegment* r = reference.Segments[i];
                EXPECT_TRUE(SameXYZ(s->StartPoint, r->StartPoint));
                EXPECT_TRUE(SameXYZ(s->EndPoint, r->EndPoint));
                EXPECT_TRUE(SameXYZ(s->CornerAtStart, r->CornerAtStart));
                EXPECT_TRUE(SameXYZ(s->CornerAtEnd, r->CornerAtEnd));
                EXPECT_EQ(s->SplitParent ? w->IndexOfSegment(s->SplitParent) : -1,
                          r->SplitParent ? reference.IndexOfSegment(r->SplitParent) : -1);
            }
        }
    }
}

// A limit on the walls stops the cutting there and says so.
TEST(SplitAtJunctions, StopsAtTheLimitOfWalls)
{
    TWalls w;
    // Ten walls on one line, each starting inside all those before it.
    for (int i = 0; i < 10; ++i)
        w.AddSegment(P(100.0 * i, 0), P(100.0 * i + 50'000, 0), 0, 100, 2600, 0);
    bool stopped = false;
    w.AddSegment(P(0, 0), P(0, 3000), 1, 100, 2600, 0, 0, 30, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(w.SegmentCount(), 30);
    EXPECT_FALSE(SplitAtJunctions(&w, 0, 30));
    EXPECT_TRUE(SplitAtJunctions(&w));
    EXPECT_FALSE(SplitOneAtJunction(&w));
}

// What AddSegment would leave, counted beforehand on the walls' ends alone:
// the same as adding it does, for walls that end on others in every way
// (room corners, T-junctions, walls crossing, walls along one line, a room
// crossed by partitions that were never cut), with the split flag or
// without, and for a wall AddSegment refuses; a limit stops the count there.
TEST(SplitAtJunctions, TheCountAfterAddingIsWhatAddingLeaves)
{
    struct Case {
        const char* what;
        std::vector<planfamilies::Line> walls;
        Point3 start, end;
    };
    const std::vector<Case> cases = {
        {"a divider from wall to wall", planfamilies::Closed({P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)}),
         P(2000, 0), P(2000, 3000)},
        {"a wall from a corner into the room", planfamilies::Closed({P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)}),
         P(0, 0), P(2000, 1500)},
        {"a wall crossing the room, ends outside", planfamilies::Closed({P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)}),
         P(-500, 1500), P(4500, 1500)},
        {"walls along one line", [] {
             std::vector<planfamilies::Line> l;
             for (int i = 0; i < 10; ++i)
                 l.push_back({P(100.0 * i, 0), P(100.0 * i + 50'000, 0)});
             return l;
         }(),
         P(0, 0), P(0, 3000)},
        {"a room crossed by partitions never cut", planfamilies::RoomWithPartitions(8'000, 100, 40, 15, 5),
         P(1000, 4000), P(7000, 4000)},
        {"nested rooms", planfamilies::NestedDiamonds(10, 20'000), P(-20'000, 0), P(20'000, 0)},
    };
    auto build = [](TWalls& w, const std::vector<planfamilies::Line>& lines) {
        for (const planfamilies::Line& l : lines)
            w.AddSegment(l.start, l.end, 0, l.thickness > 0 ? l.thickness : 100, 2600, 0);
    };
    for (const Case& c : cases) {
        for (const std::uint8_t split : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(std::string(c.what) + (split ? ", split" : ""));
            TWalls w;
            build(w, c.walls);
            const std::size_t counted =
                SegmentCountAfterAdding(w, c.start, c.end, split, 100, 2600, static_cast<std::size_t>(-1));
            const std::size_t before = w.Segments.size();
            w.AddSegment(c.start, c.end, split, 100, 2600, 0);
            EXPECT_EQ(counted, w.Segments.size());
            EXPECT_GT(counted, before);
            EXPECT_EQ(SegmentCountAfterAdding(w, c.start, c.start, split, 100, 2600, 100000), w.Segments.size())
                << "a wall of no length adds nothing";
            EXPECT_EQ(SegmentCountAfterAdding(w, c.start, c.end, split, std::nan(""), 2600, 100000), w.Segments.size())
                << "nor one whose thickness is no number";
            EXPECT_LE(SegmentCountAfterAdding(w, P(1, 1), P(3999, 2999), split, 100, 2600, before), before);
        }
    }
}

TEST(MergeAlignedWalls, DeletingTheDividerMergesThePiecesAgain)
{
    DividedRoom r;
    TWallSegment* piece1 = r.w.Segments[5];
    TWallSegment* piece2 = r.w.Segments[6];
    TWallOpening window{2850, -150, 600, 100, 1200, 900};
    piece1->Openings->Add(&window);

    // While the divider stands nothing merges.
    EXPECT_TRUE(r.w.MergeAlignedWalls().empty());

    std::unique_ptr<TWallSegment> divider(r.divider);
    ASSERT_TRUE(r.w.DeleteSegment(divider.get()));
    std::vector<TWallSegment*> absorbed = r.w.MergeAlignedWalls();
    ASSERT_EQ(absorbed.size(), 2u);
    EXPECT_EQ(absorbed[0], piece1);
    EXPECT_EQ(absorbed[1], piece2);
    EXPECT_TRUE(SameXYZ(r.room[0]->EndPoint, P(4000, 0)));
    EXPECT_TRUE(SameXYZ(r.room[2]->EndPoint, P(0, 3000)));
    ASSERT_EQ(r.room[0]->Openings->Count(), 1);
    EXPECT_EQ(r.room[0]->Openings->GetAt(0), &window);
    EXPECT_EQ(piece1->Openings->Count(), 0);
    // Absorbed segments stay in the list until the caller deletes them.
    EXPECT_EQ(r.w.SegmentCount(), 6);
    for (TWallSegment* s : absorbed) {
        EXPECT_TRUE(r.w.DeleteSegment(s));
        delete s;
    }
    EXPECT_EQ(r.w.SegmentCount(), 4);
    EXPECT_EQ(r.w.GetFloorPolygonCount(), 1);
    EXPECT_TRUE(Near(r.room[0]->CornerAtEnd, 4100, -100));
}

struct MergeCase {
    const char* what;
    double secondHeight;
    bool withDivisionEnd;
    std::size_t merged;
};

class MergePairs : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergePairs, TwoAlignedWalls)
{
    const MergeCase c = GetParam();
    TWalls w;
    TWallSegment* a = w.AddSegment(P(0, 0), P(2000, 0), 0, 100, 2600, 0);
    w.AddSegment(P(2000, 0), P(5000, 0), 0, 100, c.secondHeight, 0);
    if (c.withDivisionEnd)
        w.AddSegment(P(2000, 1500), P(2000, 0), 0, 0, 2600, 2);
    const auto absorbed = w.MergeAlignedWalls();
    EXPECT_EQ(absorbed.size(), c.merged) << c.what;
    if (c.merged == 1)
        EXPECT_TRUE(SameXYZ(a->EndPoint, P(5000, 0)));
    else
        EXPECT_TRUE(SameXYZ(a->EndPoint, P(2000, 0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergePairs,
                         ::testing::Values(MergeCase{"plain", 2600, false, 1},
                                           MergeCase{"height within 0.001", 2600.0005, false, 1},
                                           MergeCase{"height 0.002 off", 2600.002, false, 0},
                                           MergeCase{"division ends there", 2600, true, 0}));

} // namespace
