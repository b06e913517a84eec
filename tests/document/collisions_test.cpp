// Collisions of placed elements: which pairs collide, the step back towards
// the start until a move fits the floor (or, for doors and windows, the
// walls), the search for a free position near the target, its random start
// from the document's own seeded generator, and the walls that list a door.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/StepBack.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "tests/document/placement_fixture.h"
#include "tests/document/document_access.h"
#include "tests/document/placement_access.h"

using namespace placementtest;

namespace {

class Collisions : public PlacementUnit {
protected:
    void SetUp() override
    {
        PlacementUnit::SetUp();
        BuildRoom();
    }
    THitChecker Floor()
    {
        THitChecker h;
        h.SetRegion(doc->Edits().Model().Walls()->FloorRegion.get());
        return h;
    }
    THitChecker WallsRegion()
    {
        THitChecker h;
        h.SetRegion(doc->Edits().Model().Walls()->WallsRegion.get());
        return h;
    }
    int PX(double wallX) const { return static_cast<int>(PlanX(wallX)); }
    int PY(double wallY) const { return static_cast<int>(PlanY(wallY)); }
};

}  // namespace

TEST_F(Collisions, WhichPairsCollide)
{
    // Two 500 x 500 footprints, the second 300 to the right of the first:
    // they overlap; what decides is kind, cupboard code and height.
    struct Case {
        const char* what;
        int otherKind, otherCode, movingCode;
        float movingZ, movingH, otherZ, otherH;
        bool below;  // the moving element is surface-mounted
        bool collides;
    };
    const Case cases[] = {
        {"plain", 0, kNoCupboardType, kNoCupboardType, 0, 800, 0, 800, false, true},
        {"other of kind 2", 2, kNoCupboardType, kNoCupboardType, 0, 800, 0, 800, false, false},
        {"other of code 8", 0, 8, kNoCupboardType, 0, 800, 0, 800, false, false},
        {"moving of code 8", 0, kNoCupboardType, 8, 0, 800, 0, 800, false, false},
        {"moving of code 10", 0, kNoCupboardType, 10, 0, 800, 0, 800, false, false},
        {"base cupboards", 0, 0, 0, 0, 800, 0, 800, false, true},
        {"top on the other's top", 0, kNoCupboardType, kNoCupboardType, 800, 400, 0, 800, false, false},
        {"bottom under the other", 0, kNoCupboardType, kNoCupboardType, 0, 500, 500, 800, false, false},
        {"overlapping heights", 0, kNoCupboardType, kNoCupboardType, 700, 400, 0, 800, false, true},
        {"hanging above", 0, kNoCupboardType, kNoCupboardType, 1200, 400, 0, 800, false, false},
        {"surface-mounted", 0, kNoCupboardType, kNoCupboardType, 0, 800, 0, 800, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TElement* oc = Catalogue(std::string("other ") + c.what, 500, 500, c.otherH, c.otherKind, c.otherCode);
        TElement* mc = Catalogue(std::string("moving ") + c.what, 500, 500, c.movingH, 0, c.movingCode);
        mc->GetBaseData()->BelowFloor = c.below;
        TElementEx* other = Place(oc, 2000, 1500, c.otherZ);
        other->SizeZ = c.otherH;
        TElementEx* moving = Place(mc, 1000, 1500, c.movingZ);
        moving->SizeZ = c.movingH;
        EXPECT_EQ(doc->Services().Placement().CollidesWithOtherElements(moving, PX(1700), PY(1500)), c.collides);
        // Not where they are, 1000 apart.
        EXPECT_FALSE(doc->Services().Placement().CollidesWithOtherElements(moving, PX(1000), PY(1500)));
        doc->Edits().DeleteElement(other);
        doc->Edits().DeleteElement(moving);
    }
}

TEST_F(Collisions, AFloorElementSlidesAlongTheWallItRunsInto)
{
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 1000, 1000);
    const THitChecker floor = Floor();
    // Diagonally into wall 3 (x = 0): x gives way, y goes all the way.
    int ox = 0, oy = 0;
    ASSERT_TRUE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, PX(-500), PY(1600), ox, oy));
    EXPECT_EQ(oy, PY(1600));
    EXPECT_GT(ox, PX(150));
    EXPECT_LE(ox, PX(210));
    EXPECT_TRUE(e->IsInsideRegionAt(floor, ox - static_cast<int>(e->X), oy - static_cast<int>(e->Y)));
    // Along x it is free, only y is in the way (wall 0): y gives way.
    ASSERT_TRUE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, PX(1600), PY(-300), ox, oy));
    EXPECT_EQ(ox, PX(1600));
    EXPECT_GT(oy, PY(150));
    EXPECT_LE(oy, PY(210));
    // No move, or none that fits: false and the outputs as they were.
    ox = oy = -1;
    EXPECT_FALSE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, static_cast<int>(e->X), static_cast<int>(e->Y), ox, oy));
    EXPECT_EQ(ox, -1);
    EXPECT_EQ(oy, -1);
}

TEST_F(Collisions, TheStepBackGivesUpAfter2500Steps)
{
    // Standing in the wall, nothing on the way to a target 3 m outside fits.
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 2000, -75);
    int ox = -1, oy = -1;
    EXPECT_FALSE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, PX(2000), PY(-3000), ox, oy));
    EXPECT_EQ(ox, -1);
    // Within reach of the floor, the same stepping back finds it.
    EXPECT_TRUE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, PX(2000), PY(-3000 + 2925 * 2), ox, oy));
}

// The loop ends by its own count of steps, also for a trial that calls an
// axis blocked that has no step left to give (the loop would stand still on
// it). A trial that tells the truth is never cut short.
TEST(StepBack, EndsWhateverTheTrialAnswers)
{
    using placement::StepBack;
    using placement::StepBackEnd;
    using placement::TrialMove;
    // Before it gives in, the trial lets the move fit, so that a loop
    // without a guard ends the test instead of hanging it.
    constexpr int kGivesIn = 100000;
    struct Case {
        const char* what;
        int startX, startY;
        TrialMove (*answer)(int dx, int dy);
        StepBackEnd end;
        int lastX, lastY;
        int maxTrials;
    };
    const Case cases[] = {
        {"y blocked at 0, from the first step", 5, 0,
         [](int, int) { return TrialMove{false, false, true}; }, StepBackEnd::Exhausted, 5, 0, 11},
        {"x blocked at 0, from the first step", 0, -7,
         [](int, int) { return TrialMove{false, true, false}; }, StepBackEnd::Exhausted, 0, -7, 15},
        {"y blocked at 0 once x has stepped back to 0 (Y-first pass)", 3, 0,
         [](int dx, int) { return TrialMove{false, dx != 0, true}; }, StepBackEnd::Exhausted, 3, 0, 7},
        {"truthful, never fits", 3, -4,
         [](int dx, int dy) { return TrialMove{false, dx != 0, dy != 0}; }, StepBackEnd::Exhausted, 0, 0, 14},
        {"truthful, fits within 2 on x", 9, 1,
         [](int dx, int) { return TrialMove{std::abs(dx) <= 2, std::abs(dx) > 2, false}; }, StepBackEnd::Fits, 2,
         1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int trials = 0;
        int dx = 0, dy = 0;
        const StepBackEnd end = StepBack(c.startX, c.startY, 0,
                                         [&](int tx, int ty) {
                                             if (++trials >= kGivesIn)
                                                 return TrialMove{true, false, false};
                                             return c.answer(tx, ty);
                                         },
                                         dx, dy);
        EXPECT_EQ(end, c.end);
        EXPECT_LE(trials, c.maxTrials);
        EXPECT_EQ(dx, c.lastX);
        EXPECT_EQ(dy, c.lastY);
    }
}

TEST_F(Collisions, AnInnerCornerIsNotCutByADiagonalMove)
{
    // An L-shaped room: the 4 x 4 m square without its upper right quarter.
    doc->Edits().GetWalls(new TWalls());
    TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
    const Point3 corners[6] = {P(0, 0), P(4000, 0), P(4000, 2000), P(2000, 2000), P(2000, 4000), P(0, 4000)};
    for (int i = 0; i < 6; ++i)
        w->AddSegment(corners[i], corners[(i + 1) % 6], 0, 150.0, 2600.0, 0);
    doc->SceneFollower().FitViewToWalls();
    // From the shared square, right alone and up alone fit; both together
    // end in the missing quarter.
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 1500, 1500);
    const THitChecker floor = Floor();
    const int dx = PX(3000) - static_cast<int>(e->X), dy = PY(3000) - static_cast<int>(e->Y);
    ASSERT_TRUE(e->IsInsideRegionAt(floor, dx, 0));
    ASSERT_TRUE(e->IsInsideRegionAt(floor, 0, dy));
    ASSERT_FALSE(e->IsInsideRegionAt(floor, dx, dy));
    int ox = 0, oy = 0;
    ASSERT_TRUE(doc->Services().Placement().MoveElementAndCollideWithWalls(e, PX(3000), PY(3000), ox, oy));
    EXPECT_TRUE(e->IsInsideRegionAt(floor, ox - static_cast<int>(e->X), oy - static_cast<int>(e->Y)))
        << WallX(static_cast<float>(ox)) << ", " << WallY(static_cast<float>(oy));
}

TEST_F(Collisions, ElementsStepBackFromEachOther)
{
    TElementEx* still = Place(Catalogue("bath", 600, 600, 600), 2000, 1500);
    TElementEx* e = Place(Catalogue("stool", 400, 400, 450), 1000, 1500);
    int ox = 0, oy = 0;
    // Straight into the bath: it stops against it (x 1700 - 200 at most).
    EXPECT_TRUE(doc->Services().Placement().MoveElementAndCollideWithOtherElements(e, PX(2000), PY(1500), ox, oy));
    EXPECT_EQ(oy, PY(1500));
    EXPECT_LE(ox, PX(1500));
    EXPECT_GE(ox, PX(1490));
    // Kind 2 never blocks.
    TElementEx* rug = Place(Catalogue("rug", 800, 800, 10, 2), 1000, 500);
    EXPECT_TRUE(doc->Services().Placement().MoveElementAndCollideWithOtherElements(e, PX(1000), PY(600), ox, oy));
    EXPECT_EQ(oy, PY(600));
    (void)still;
    (void)rug;
}

TEST_F(Collisions, TheFreePositionSearchTriesXFirstInStepsOfFour)
{
    TElementEx* e = Place(Catalogue("cabinet", 400, 400, 800), 2000, 1500);
    const THitChecker floor = Floor();
    // Where it fits, the target itself.
    int ox = 0, oy = 0;
    ASSERT_TRUE(doc->Services().Placement().FindNoncollidingElementPositionWithWalls(e, PX(1000), PY(1000), ox, oy));
    EXPECT_EQ(ox, PX(1000));
    EXPECT_EQ(oy, PY(1000));
    // 70 into wall 3: the first fitting offset of 1, 5, 9, ... on x.
    ASSERT_TRUE(doc->Services().Placement().FindNoncollidingElementPositionWithWalls(e, PX(130), PY(1000), ox, oy));
    EXPECT_EQ(oy, PY(1000));
    const int s = ox - PX(130);
    EXPECT_EQ(s % 4, 1);
    EXPECT_TRUE(e->IsInsideRegionAt(floor, ox - static_cast<int>(e->X), oy - static_cast<int>(e->Y)));
    EXPECT_FALSE(e->IsInsideRegionAt(floor, ox - 4 - static_cast<int>(e->X), oy - static_cast<int>(e->Y)));
    // Into wall 0, x cannot help: y does.
    ASSERT_TRUE(doc->Services().Placement().FindNoncollidingElementPositionWithWalls(e, PX(2000), PY(100), ox, oy));
    EXPECT_EQ(ox, PX(2000));
    EXPECT_EQ((oy - PY(100)) % 4, 1);
    // More than 497 away from any fit: nothing.
    EXPECT_FALSE(doc->Services().Placement().FindNoncollidingElementPositionWithWalls(e, PX(2000), PY(-600), ox, oy));
}

TEST_F(Collisions, InWallSearchesStartFromTheDocumentsOwnRandomOffset)
{
    // A door standing on the floor, sent to the face of wall 0: no step on
    // the way fits the walls region and it is not in it, so the search for a
    // free place starts from a random offset around the target.
    TElement* door = Catalogue("door", 900, 150, 2000, 3);
    auto run = [&](std::uint32_t seed, unsigned cRandomSeed) {
        TElementEx* e = Place(door, 2000, 1500);
        TObjectsManagerTestAccess::SeedRandom(*doc, seed);
        std::srand(cRandomSeed);
        int ox = 0, oy = 0;
        const bool ok = doc->Services().Placement().PlaceElementWithCollisions(e, PX(2000), PY(0), ox, oy, true, false);
        doc->Edits().DeleteElement(e);
        return std::tuple<bool, int, int>(ok, ox, oy);
    };
    const auto first = run(7, 1);
    ASSERT_TRUE(std::get<0>(first));
    // In the wall, within 250 (plus the search's last step) of the target.
    EXPECT_LE(std::abs(std::get<1>(first) - PX(2000)), 250);
    EXPECT_LE(WallY(static_cast<float>(std::get<2>(first))), -75.0);
    EXPECT_GE(WallY(static_cast<float>(std::get<2>(first))), -150.0);
    // The same seed gives the same place, whatever the C library's generator does.
    EXPECT_EQ(run(7, 99), first);
    // Another seed starts elsewhere.
    EXPECT_NE(run(8, 1), first);
    // It took two draws of the document's generator.
    TElementEx* e = Place(door, 2000, 1500);
    TObjectsManagerTestAccess::SeedRandom(*doc, 7);
    int ox = 0, oy = 0;
    doc->Services().Placement().PlaceElementWithCollisions(e, PX(2000), PY(0), ox, oy, true, false);
    std::mt19937 expected(7);
    expected.discard(2);
    EXPECT_EQ(TObjectsManagerTestAccess::Random(*doc)(), expected());
}

TEST_F(Collisions, ADoorIsListedByTheWallsItStandsIn)
{
    TElementEx* door = Place(Catalogue("door", 900, 150, 2000, 3), 1000, -75);
    TWallOpening* opening = TObjectsManager::ElementOpening(door);
    doc->AssignElementToWalls(door);
    EXPECT_EQ(Wall(0)->Openings->IndexOf(opening), 0);
    EXPECT_EQ(Wall(1)->Openings->Count() + Wall(2)->Openings->Count() + Wall(3)->Openings->Count(), 0);
    // Assigning again (the reader, then the open command) lists it once.
    doc->AssignElementToWalls(door);
    doc->AssignInWallElementsToWalls();
    EXPECT_EQ(Wall(0)->Openings->Count(), 1);
    // Moved into wall 1 while still listed by wall 0: wall 0 lets it go.
    door->SetAngle(270.0f);
    TPlacementTestAccess::MoveElementTo(*doc, door, PX(4075), PY(1500));
    doc->AssignElementToWalls(door);
    EXPECT_EQ(Wall(0)->Openings->Count(), 0);
    EXPECT_EQ(Wall(1)->Openings->IndexOf(opening), 0);
    EXPECT_FLOAT_EQ(opening->x, door->X);
    doc->Services().RemoveElementFromWalls(door);
    EXPECT_EQ(Wall(1)->Openings->Count(), 0);
    doc->Services().RemoveElementFromWalls(nullptr);
    doc->AssignElementToWalls(nullptr);
}

// All the doors at once (the open's end) are listed by the walls each one
// alone is: long slanted walls close together, doors of every size and
// turn among them, some moved out of the walls that held them.
TEST_F(Collisions, AllDoorsAtOnceAreListedAsEachAlone)
{
    TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
    for (int i = 0; i < 12; ++i)
        w->AddSegment(P(-20000 + 700 * i, -20000), P(20000, 20000 - 700 * i), 0, 100.0, 2600.0, 0);
    w->AddSegment(P(-20000, 5000), P(20000, 5000), 0, 150.0, 2600.0, 0);
    doc->SceneFollower().FitViewToWalls();
    std::mt19937 random(8911);
    const auto between = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<TElementEx*> doors;
    for (int i = 0; i < 150; ++i)
        doors.push_back(Place(Catalogue("door" + std::to_string(i), between(10, 9000), between(10, 9000), 2000, 3),
                              between(-20000, 20000), between(-20000, 20000), 0.0f,
                              static_cast<float>(between(0, 359))));
    const auto listed = [&] {
        std::vector<std::vector<int>> walls;
        for (TWallSegment* s : w->Segments) {
            std::vector<int> which;
            for (std::size_t d = 0; d < doors.size(); ++d)
                if (s->Openings->Holds(TObjectsManager::ElementOpening(doors[d])))
                    which.push_back(static_cast<int>(d));
            walls.push_back(which);
        }
        return walls;
    };
    for (int round = 0; round < 2; ++round) {
        // Each door alone, then all at once (in one go, then a few at a
        // time), from the same listing.
        const auto before = listed();
        for (TElementEx* d : doors)
            doc->AssignElementToWalls(d);
        const auto eachAlone = listed();
        for (TWallSegment* s : w->Segments)
            s->Openings->Clear();
        for (std::size_t i = 0; i < before.size(); ++i)
            for (const int d : before[i])
                w->Segments[i]->Openings->Add(TObjectsManager::ElementOpening(doors[static_cast<std::size_t>(d)]));
        if (round == 0) {
            doc->AssignInWallElementsToWalls();
        } else {
            // A few at a time, the time always up (as the open's slices do).
            TInWallPass pass;
            int calls = 1;
            while (!doc->AssignInWallElementsToWalls(std::chrono::steady_clock::time_point::min(), pass))
                ++calls;
            EXPECT_GT(calls, 5);
        }
        EXPECT_EQ(listed(), eachAlone) << round;
        std::size_t total = 0;
        for (const auto& which : eachAlone)
            total += which.size();
        EXPECT_GT(total, doors.size() / 2) << round;
        // Half of them moved elsewhere: the walls that held them let them go.
        for (std::size_t d = 0; d < doors.size(); d += 2)
            TPlacementTestAccess::MoveElementTo(*doc, doors[d], PlanX(between(-20000, 20000)),
                                                PlanY(between(-20000, 20000)));
    }
}

TEST_F(Collisions, OutOfPlace)
{
    struct Case {
        const char* what;
        int kind;
        double x, y;
        bool outOfPlace;
    };
    const Case cases[] = {
        {"cabinet on the floor", 0, 1000, 1000, false},
        {"cabinet across a wall", 0, 1000, 50, true},
        {"door in its wall", 3, 1000, -75, false},
        {"door on the floor", 3, 1000, 1000, true},
        {"window on the floor", 4, 1000, 1000, false},
    };
    for (const Case& c : cases) {
        TElementEx* e = Place(Catalogue(c.what, 400, 150, 800, c.kind), c.x, c.y);
        EXPECT_EQ(doc->Services().Placement().IsElementOutOfPlace(e), c.outOfPlace) << c.what;
    }
    EXPECT_FALSE(doc->Services().Placement().IsElementOutOfPlace(nullptr));
    TObjectsManager bare;
    TElementEx loose(Catalogue("loose", 400, 400, 400));
    EXPECT_FALSE(bare.Services().Placement().IsElementOutOfPlace(&loose));
}

// ---- many elements ----

namespace {

// The element-against-element questions answered by testing every other
// element of the list in turn, as they were answered before the elements
// in reach were sorted out: the answers the document must still give.
struct EachInTurn {
    TObjectsManager& doc;

    static int Kind(TElementEx* e) { return e->GetBaseData() ? e->GetBaseData()->OrderKind : 0; }
    static bool NeverPaired(TElementEx* e)
    {
        const int code = e->GetBaseData() ? e->GetBaseData()->CupboardType : kNoCupboardType;
        return code == 3 || code == 4 || code == 5 || code == 7 || code == 8 || code == 10 || code == 15;
    }
    std::vector<TElementEx*> Others(TElementEx* element)
    {
        std::vector<TElementEx*> out;
        for (TElement* e : doc.Services().GetCurrentElementList()->Items())
            if (auto* q = dynamic_cast<TElementEx*>(e); q && q != element)
                out.push_back(q);
        return out;
    }
    bool Collides(TElementEx* element, int x, int y)
    {
        const int dx = placement::Trunc(x - element->X), dy = placement::Trunc(y - element->Y);
        if (NeverPaired(element))
            return false;
        const int ez = placement::Trunc(element->Elevation), et = placement::Trunc(ez + element->SizeZ);
        for (TElementEx* q : Others(element)) {
            if (NeverPaired(q) || Kind(q) == 2)
                continue;
            TPoint overlap{0, 0};
            element->TestCollision(*q->GetFootprintRegionRef(), overlap, q, dy, dx);
            const int qz = placement::Trunc(q->Elevation), qt = placement::Trunc(qz + q->SizeZ);
            if ((overlap.x || overlap.y) && ((qz <= ez && ez < qt) || (ez <= qz && qz < et)))
                return true;
        }
        return false;
    }
    bool Move(TElementEx* element, int x, int y, int& outX, int& outY)
    {
        int dx = 0, dy = 0;
        const auto end = placement::StepBack(
            placement::Trunc(x - element->X), placement::Trunc(y - element->Y), 0,
            [&](int tx, int ty) {
                placement::TrialMove t;
                t.fits = !Collides(element, placement::Trunc(tx + element->X), placement::Trunc(ty + element->Y));
                if (t.fits)
                    return t;
                for (TElementEx* q : Others(element)) {
                    if (Kind(q) == 2)
                        continue;
                    TPoint overlap{0, 0};
                    element->TestCollision(*q->GetFootprintRegionRef(), overlap, q, ty, tx);
                    if ((overlap.x || overlap.y) && !(element->Elevation > q->Top())) {
                        t.blockedX = t.blockedX || overlap.x;
                        t.blockedY = t.blockedY || overlap.y;
                    }
                }
                return t;
            },
            dx, dy);
        outX = placement::Trunc(dx + element->X);
        outY = placement::Trunc(dy + element->Y);
        return end != placement::StepBackEnd::Exhausted;
    }
    // The sweep of DoorwayBlocked from (baseX, baseY) along `into`.
    bool Swept(TElementEx* element, int baseX, int baseY, const double into[2])
    {
        const int et = placement::Trunc(element->SizeZ);
        const int reach = std::max(100, placement::Trunc(element->SizeX));
        for (TElementEx* q : Others(element)) {
            if (Kind(q) == 2 || Kind(q) == 3 || Kind(q) == 4 || placement::Trunc(q->Elevation) >= et)
                continue;
            for (int t = 50; t <= reach; t += 50) {
                TPoint overlap{0, 0};
                element->TestCollision(*q->GetFootprintRegionRef(), overlap, nullptr,
                                       baseY + placement::Trunc(into[1] * t), baseX + placement::Trunc(into[0] * t));
                if (overlap.x || overlap.y)
                    return true;
            }
        }
        return false;
    }
};

}  // namespace

// Elements of every size (up to 10 m), turn, height, kind and cupboard code
// crowded over one another, some below the floor, at fractional places:
// whether one collides, where a move of it stops and whether a door's way
// is blocked come out as when every other element is tested in turn.
TEST_F(Collisions, AmongManyElementsTheAnswersAreThoseOfEachOneInTurn)
{
    std::mt19937 random(20261217);
    const auto between = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int codes[] = {kNoCupboardType, kNoCupboardType, kNoCupboardType, 0, 8, 10};
    const int kinds[] = {0, 0, 0, 0, 2, 3};
    std::vector<TElementEx*> placed;
    for (int i = 0; i < 40; ++i) {
        const double size = i % 10 == 0 ? 10000.0 : between(100, 1500);
        TElement* c = Catalogue("e" + std::to_string(i), size, i % 10 == 0 ? size : between(100, 1500),
                                between(100, 1200), kinds[pick(6)], codes[pick(6)]);
        c->GetBaseData()->BelowFloor = i % 17 == 5;
        TElementEx* e = Place(c, between(-2000, 6000), between(-2000, 5000), static_cast<float>(pick(4) * 300),
                              static_cast<float>(pick(360)));
        e->SizeZ = static_cast<float>(between(100, 1200));
        placed.push_back(e);
    }
    EachInTurn reference{*doc};
    int collided = 0, stopped = 0, refused = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        TElementEx* e = placed[static_cast<std::size_t>(pick(static_cast<int>(placed.size())))];
        const int x = static_cast<int>(e->X + between(-250, 250)), y = static_cast<int>(e->Y + between(-250, 250));
        const bool collides = doc->Services().Placement().CollidesWithOtherElements(e, x, y);
        ASSERT_EQ(collides, reference.Collides(e, x, y));
        collided += collides;
        int ox = 0, oy = 0, rx = 0, ry = 0;
        const bool moved = doc->Services().Placement().MoveElementAndCollideWithOtherElements(e, x, y, ox, oy);
        ASSERT_EQ(moved, reference.Move(e, x, y, rx, ry));
        ASSERT_EQ(ox, rx);
        ASSERT_EQ(oy, ry);
        stopped += moved && (ox != x || oy != y);
        refused += !moved;
    }
    // Every kind of answer came up.
    EXPECT_GT(collided, 10);
    EXPECT_GT(stopped, 5);
    EXPECT_GT(refused, 5);

    // Beside the crowd, pairs at fractional places: a move along one axis
    // into the other element stops where the trial of CollidesWithOtherElements
    // (at the plan point the move reaches, a unit short of it from a
    // fractional place) first fits.
    for (int pair = 0; pair < 12; ++pair) {
        SCOPED_TRACE(pair);
        const double x0 = 40000 + 3000 * pair + between(0, 1), y0 = 40000 + between(0, 1);
        const bool alongX = pair % 2 == 0, forward = pair % 4 < 2;
        const double gap = 600 + between(0, 1);
        TElementEx* mover = Place(Catalogue("mover" + std::to_string(pair), 500, 500, 500), x0, y0);
        TElementEx* other = Place(Catalogue("other" + std::to_string(pair), 500, 500, 500),
                                  x0 + (alongX ? (forward ? gap : -gap) : 0.0),
                                  y0 + (alongX ? 0.0 : (forward ? gap : -gap)));
        const int reach = forward ? 400 : -400;
        const int x = static_cast<int>(mover->X) + (alongX ? reach : 0);
        const int y = static_cast<int>(mover->Y) + (alongX ? 0 : reach);
        int ox = 0, oy = 0, rx = 0, ry = 0;
        ASSERT_TRUE(doc->Services().Placement().MoveElementAndCollideWithOtherElements(mover, x, y, ox, oy));
        ASSERT_TRUE(reference.Move(mover, x, y, rx, ry));
        EXPECT_EQ(ox, rx);
        EXPECT_EQ(oy, ry);
        // It stopped short of the target, against the other.
        EXPECT_NE(alongX ? ox : oy, alongX ? x : y);
        doc->Edits().DeleteElement(mover);
        doc->Edits().DeleteElement(other);
    }

    // Doors in each wall, of many widths and heights, with the crowd before
    // them; the 10 m elements hang at 2 m, where the highest doors meet them.
    for (std::size_t i = 0; i < placed.size(); i += 10)
        placed[i]->Elevation = 2000.0f;
    int blocked = 0, free = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const double width = between(200, 1500);
        const int wall = pick(4);
        const double along = between(0, wall % 2 ? 3000 : 4000);
        const double wx = wall == 0 ? along : wall == 1 ? 4075 : wall == 2 ? along : -75;
        const double wy = wall == 0 ? -75 : wall == 1 ? along : wall == 2 ? 3075 : along;
        TElementEx* door = Place(Catalogue("door" + std::to_string(trial), width, 150, between(200, 2200), 3), wx, wy,
                                 0.0f, static_cast<float>(wall * 90 + (wall % 2 ? 180 : 0)));
        const bool isBlocked = doc->Services().Placement().DoorwayBlocked(door, static_cast<int>(door->X), static_cast<int>(door->Y));
        // The reference sweeps each axis that leads onto the floor as the
        // document picks it: the first of the four whose probe point is on it.
        const double a = door->Angle * std::numbers::pi / 180.0;
        const double axes[4][2] = {{std::cos(a), std::sin(a)}, {-std::cos(a), -std::sin(a)},
                                   {-std::sin(a), std::cos(a)}, {std::sin(a), -std::cos(a)}};
        const double probe = std::max(50.0, static_cast<double>(door->SizeY)) + 150.0;
        bool expected = false;
        for (const auto& d : axes)
            if (doc->Edits().Model().Walls()->FloorRegion->Contains(
                    placement::Trunc(static_cast<int>(door->X) + d[0] * probe),
                    placement::Trunc(static_cast<int>(door->Y) + d[1] * probe))) {
                expected = reference.Swept(door, 0, 0, d);
                break;
            }
        ASSERT_EQ(isBlocked, expected);
        (isBlocked ? blocked : free)++;
        doc->Edits().DeleteElement(door);
    }
    EXPECT_GT(blocked, 5);
    EXPECT_GT(free, 5);
}

// A move of one element of a pile of 10 x 10 m elements, each over many
// others, steps back a unit at a time to where it stood (every step
// collides): each step tests the element it overlapped at the step before,
// not every element of the pile again, nor those far away at all. So its
// work follows the steps, whatever the pile holds (each step tested against
// the whole pile made some 20,000 units of work a step).
TEST_F(Collisions, StepsThroughAPileCostWhatTheStepsDoNotWhatThePileHolds)
{
    TElement* large = Catalogue("large", 10000, 10000, 850);
    // 1,500 turned by 30 degrees over 20 x 20 m beside the room, as many
    // again far from it.
    std::vector<TElementEx*> elements;
    for (int i = 0; i < 1500; ++i) {
        const double x = 20000.0 * ((i * 37) % 101) / 100.0, y = 20000.0 * ((i * 53) % 97) / 96.0;
        elements.push_back(Place(large, 10000 + x, 1000 + y, 0.0f, 30.0f));
        Place(large, 300000 + x, y, 0.0f, 30.0f);
    }
    TElementEx* e = elements[700];
    // It overlaps others where it stands.
    ASSERT_TRUE(doc->Services().Placement().CollidesWithOtherElements(e, static_cast<int>(e->X), static_cast<int>(e->Y)));
    const int moveX = 700, moveY = -400;
    const std::uint64_t steps = placement::StepBackStepBound(moveX, moveY);
    const std::uint64_t before = tessavo::Region::WorkDone();
    int ox = 0, oy = 0;
    EXPECT_FALSE(doc->Services().Placement().MoveElementAndCollideWithOtherElements(e, static_cast<int>(e->X) + moveX,
                                                                         static_cast<int>(e->Y) + moveY, ox, oy));
    const std::uint64_t work = tessavo::Region::WorkDone() - before;
    EXPECT_EQ(ox, static_cast<int>(e->X));
    EXPECT_EQ(oy, static_cast<int>(e->Y));
    EXPECT_LT(work, 100 * steps);
}
