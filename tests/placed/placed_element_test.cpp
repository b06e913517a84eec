// Placed elements: start values and forwarding, angles, footprint regions of
// rotated elements, collision and containment tests, draw order.
#include "catalogue/ElementEx.h"

#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using tessavo::Region;
using tessavo::RegionRect;

// Catalogue elements and the placed elements made of them.
struct Room : ::testing::Test {
    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;

    TElementEx* Place(float w, float d, float h, float x, float y, float elevation = 0.0f,
                      bool belowFloor = false)
    {
        auto c = std::make_unique<TElement>();
        c->GetBaseData()->SetSize(w, d, h);
        c->GetBaseData()->BelowFloor = belowFloor ? 1 : 0;
        auto e = std::make_unique<TElementEx>(c.get());
        e->X = x;
        e->Y = y;
        e->Elevation = elevation;
        catalogue.push_back(std::move(c));
        placed.push_back(std::move(e));
        return placed.back().get();
    }
    void TearDown() override { TElementEx::SetServices({}); }
};

TEST_F(Room, StartValuesComeFromTheCatalogueElement)
{
    TElement c;
    TElementDaneBazowe* b = c.GetBaseData();
    b->SetSize(601, 400, 850);
    b->InsertionHeight = 120;
    b->Name = "Basin";
    c.ColourSchemeId = 5;
    TTeksturaElementu texture;
    c.GetObjectTextures()->Add(&texture, 1, "FRONT");

    TElementEx e(&c);
    EXPECT_EQ(e.SizeX, 601.0f);
    EXPECT_EQ(e.SizeY, 400.0f);
    EXPECT_EQ(e.SizeZ, 850.0f);
    EXPECT_EQ(e.Elevation, 120.0f);
    EXPECT_EQ(e.ColourSchemeId, 5);
    EXPECT_EQ(e.Angle, 0.0f);
    EXPECT_EQ(e.PreviousAngle, 360.0f);
    EXPECT_EQ(e.RebuildNeeded, 1);
    EXPECT_EQ(e.DocumentFactor, 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.X), 0xFFFFFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.Y), 0xFFFFFFFFu);
    EXPECT_FALSE(e.IsPlaced());
    EXPECT_EQ(e.GetCatalogueElement(), &c);
    EXPECT_EQ(e.GetBaseData(), b);
    EXPECT_EQ(e.GetObjectTextures(), c.GetObjectTextures());
    EXPECT_EQ(e.GetObjectTextures()->Count(), 1);
}

TEST_F(Room, WithoutACatalogueElementForwardedOperationsGiveNothing)
{
    TElementEx e(nullptr);
    EXPECT_EQ(e.GetBaseData(), nullptr);
    EXPECT_EQ(e.GetModel(), nullptr);
    EXPECT_EQ(e.GetPreview(), nullptr);
    EXPECT_FALSE(e.LoadModel());
    EXPECT_FALSE(e.LoadPlanSymbol());
    EXPECT_FALSE(e.LoadPreview(80, 80));
    EXPECT_EQ(e.GetObjectTextures(), nullptr);
    EXPECT_FALSE(e.IsBelowFloor());
}

TEST_F(Room, SetAngle)
{
    struct Case {
        float start;
        float set;
        float angle;
        float previous;
        bool changed;
    };
    const Case cases[] = {
        {90, 360, 0, 90, true},   // one turn less
        {0, 360, 0, 360, false},  // the same angle: nothing happens
        {0, -90, -90, 0, true},
        {0, 720, 360, 0, true},   // only one turn is taken off
        {45, 359, 359, 45, true},
        {45, 45, 45, 360, false},
    };
    for (const Case& c : cases) {
        TElementEx* e = Place(601, 400, 800, 0, 0);
        e->Angle = c.start;
        const Region* before = e->GetFootprintRegion();
        e->RebuildNeeded = 0;
        e->SetAngle(c.set);
        EXPECT_EQ(e->Angle, c.angle) << c.start << " -> " << c.set;
        EXPECT_EQ(e->PreviousAngle, c.changed ? c.previous : 360.0f) << c.start << " -> " << c.set;
        EXPECT_EQ(e->RebuildNeeded, c.changed ? 1 : 0) << c.start << " -> " << c.set;
        if (!c.changed) {
            EXPECT_EQ(e->GetFootprintRegion(), before) << "an unchanged angle keeps the regions";
        }
    }
}

TEST_F(Room, FootprintAtAngleZeroSpansTheWholeWidth)
{
    TElementEx* e = Place(601, 400, 800, 0, 0);
    e->X = e->Y = std::bit_cast<float>(0xFFFFFFFFu);  // not placed: the footprint stays at the origin
    const Region* base = e->BuildFootprintRegion();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(*base, Region::Rect(-300, -200, 301, 200));
    EXPECT_EQ(base->BoundingBox().right - base->BoundingBox().left, 601);
    EXPECT_EQ(*e->GetFootprintRegion(), *base);
}

TEST_F(Room, FootprintsOfRotatedElements)
{
    // Plan y grows downwards; RotatePoint2D turns counter-clockwise with y
    // up, and the footprint is turned by minus the angle.
    struct Case {
        float angle;
        RegionRect box;
    };
    const Case cases[] = {
        {0, {-300, -200, 301, 200}},
        {90, {-200, -301, 200, 300}},
        {180, {-301, -200, 300, 200}},
        {-90, {-200, -300, 200, 301}},
        {270, {-200, -300, 200, 301}},
    };
    for (const Case& c : cases) {
        TElementEx* e = Place(601, 400, 800, 0, 0);
        e->Angle = c.angle;
        const Region* base = e->BuildFootprintRegion();
        EXPECT_EQ(*base, Region::Rect(c.box)) << c.angle;
        EXPECT_EQ(base->PixelCount(), 601 * 400) << c.angle;
    }

    // At 45 degrees a 400 x 400 square becomes a diamond: the old corners are
    // outside, the points along the axes up to about 282 inside.
    TElementEx* d = Place(400, 400, 800, 0, 0);
    d->SetAngle(45);
    const Region* diamond = d->GetFootprintRegion();
    EXPECT_FALSE(diamond->Contains(190, 190));
    EXPECT_FALSE(diamond->Contains(-190, 190));
    EXPECT_TRUE(diamond->Contains(0, 0));
    EXPECT_TRUE(diamond->Contains(0, 270));
    EXPECT_TRUE(diamond->Contains(270, 0));
    EXPECT_TRUE(diamond->Contains(-270, 0));
    EXPECT_TRUE(diamond->Contains(135, 135));
    EXPECT_FALSE(diamond->Contains(0, 290));
    EXPECT_NEAR(static_cast<double>(diamond->PixelCount()), 400.0 * 400.0, 400.0 * 400.0 * 0.01);
}

TEST_F(Room, PlacedFootprintFollowsThePosition)
{
    TElementEx* e = Place(100, 50, 800, 1000.9f, -500.9f);
    const Region* placedRegion = e->GetFootprintRegion();
    // Positions are cut toward zero.
    EXPECT_EQ(placedRegion->BoundingBox(), (RegionRect{950, -525, 1050, -475}));
    EXPECT_EQ(e->GetFootprintRegionRef()->GetRegion(), placedRegion);

    e->OffsetFootprintRegion(10, -20);
    EXPECT_EQ(e->GetFootprintRegion()->BoundingBox(), (RegionRect{960, -545, 1060, -495}));
    // The base footprint only changes with the angle or the sizes.
    e->SetAngle(90);
    EXPECT_EQ(e->GetFootprintRegion()->BoundingBox(), (RegionRect{975, -550, 1025, -450}));
    EXPECT_EQ(e->GetFootprintRegionRef()->GetRegion(), e->GetFootprintRegion());
}

// The sampled area is worked out once per footprint: moves keep it, as a
// fresh sampling of the moved footprint finds; a turn makes it anew.
TEST_F(Room, TheSampledAreaGoesWithItsFootprint)
{
    TElementEx* e = Place(430, 270, 800, 1003.4f, -497.8f);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> move(-5000, 5000), turn(0, 359), what(0, 2);
    for (int i = 0; i < 200; ++i) {
        switch (what(random)) {
        case 0: e->OffsetFootprintRegion(move(random), move(random)); break;
        case 1: e->SetAngle(static_cast<float>(turn(random))); break;
        default: break;  // asked again as it is
        }
        for (int step : {10, 7})
            ASSERT_EQ(e->FootprintAreaBySampling(step), RegionAreaBySampling(e->GetFootprintRegion(), step))
                << "operation " << i << ", step " << step;
    }
}

TEST_F(Room, OffsetWithoutAFootprintBuildsItWhereTheElementStands)
{
    TElementEx* e = Place(100, 100, 800, 300, 400);
    e->OffsetFootprintRegion(1000, 1000);
    EXPECT_EQ(e->GetFootprintRegion()->BoundingBox(), (RegionRect{250, 350, 350, 450}));
}

TEST_F(Room, SizesFromADamagedFileGiveABoundedFootprint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    for (float size : {huge, -huge, nan, std::numeric_limits<float>::infinity()}) {
        TElementEx* e = Place(size, size, 800, huge, nan);
        e->SetAngle(30);
        const Region* r = e->GetFootprintRegion();
        ASSERT_NE(r, nullptr);
        const RegionRect box = r->BoundingBox();
        EXPECT_LE(box.right - box.left, 3 * TElementEx::kMaxFootprintHalfSide) << size;
    }
    for (float angle : {nan, huge, -huge}) {
        TElementEx* e = Place(100, 100, 800, 0, 0);
        e->SetAngle(angle);
        ASSERT_NE(e->GetFootprintRegion(), nullptr);
        EXPECT_LE(e->GetFootprintRegion()->PixelCount(), 4 * 100 * 100) << angle;
    }
}

TEST_F(Room, PlanScaleComesFromTheWalls)
{
    TElementEx::SetServices({[] { return 2.0; }, nullptr});
    TElementEx* e = Place(100, 50, 800, 0, 0);
    EXPECT_EQ(*e->BuildFootprintRegion(), Region::Rect(-100, -50, 100, 50));
}

// A at the origin, B beside it to the right: A spans x -50..49, B 70..169.
struct Collision : Room {
    TElementEx* a = nullptr;
    TElementEx* b = nullptr;
    void SetUp() override
    {
        a = Place(100, 100, 850, 0, 0);
        b = Place(100, 100, 850, 120, 0);
    }
};

TEST_F(Collision, MovesAreTestedPerAxis)
{
    const THitChecker& other = *b->GetFootprintRegionRef();
    struct Case {
        int dy, dx;
        TPoint expected;
    };
    const Case cases[] = {
        {0, 0, {0, 0}},
        {0, 30, {1, 0}},    // into B
        {0, 10, {0, 0}},    // stops short of it
        {0, 20, {0, 0}},    // touching edges do not overlap (right edge excluded)
        {0, 21, {1, 0}},
        {500, 0, {0, 0}},   // only y: y result
        {10, 30, {1, 1}},   // both: both results
        {200, 30, {0, 0}},
    };
    const Region before = *a->GetFootprintRegion();
    for (const Case& c : cases) {
        TPoint results{7, 7};
        a->TestCollision(other, results, b, c.dy, c.dx);
        EXPECT_EQ(results, c.expected) << "dx " << c.dx << " dy " << c.dy;
        EXPECT_EQ(*a->GetFootprintRegion(), before) << "the test moves the footprint back";
    }

    // Standing on B: both results from where it stands.
    TElementEx* c = Place(100, 100, 850, 100, 30);
    TPoint results;
    c->TestCollision(other, results, b, 0, 0);
    EXPECT_EQ(results, (TPoint{1, 1}));
    // Only dy moved: the x result stays 0 even though c overlaps B.
    c->TestCollision(other, results, b, 5, 0);
    EXPECT_EQ(results, (TPoint{0, 1}));
}

TEST_F(Collision, HangingElementsAndElementsBelowTheFloorAreExempt)
{
    b->Elevation = 1000;  // hangs above A's top of 850
    TPoint results;
    // The hanging B is not tested against A ...
    b->TestCollision(*a->GetFootprintRegionRef(), results, a, 0, -30);
    EXPECT_EQ(results, (TPoint{0, 0}));
    // ... while A against the hanging B is.
    a->TestCollision(*b->GetFootprintRegionRef(), results, b, 0, 30);
    EXPECT_EQ(results, (TPoint{1, 0}));
    // Without the other element no exemption applies.
    b->TestCollision(*a->GetFootprintRegionRef(), results, nullptr, 0, -30);
    EXPECT_EQ(results, (TPoint{1, 0}));

    // In the cupboard designer everything is tested.
    TElementEx::SetServices({nullptr, [] { return true; }});
    b->TestCollision(*a->GetFootprintRegionRef(), results, a, 0, -30);
    EXPECT_EQ(results, (TPoint{1, 0}));
    TElementEx::SetServices({});

    b->Elevation = 0;
    TElementEx* drain = Place(100, 100, 50, 0, 0, 0, true);
    drain->TestCollision(*a->GetFootprintRegionRef(), results, a, 0, 0);
    EXPECT_EQ(results, (TPoint{0, 0}));
    a->TestCollision(*drain->GetFootprintRegionRef(), results, drain, 0, 0);
    EXPECT_EQ(results, (TPoint{0, 0}));
}

TEST_F(Collision, InsideTheRoomAt)
{
    const Region room = Region::Rect(-100, -100, 400, 300);
    THitChecker holder;
    holder.SetRegion(&room);
    EXPECT_TRUE(a->IsInsideRegionAt(holder, 0, 0));
    EXPECT_TRUE(a->IsInsideRegionAt(holder, 350, 250));
    EXPECT_FALSE(a->IsInsideRegionAt(holder, 351, 0));
    EXPECT_FALSE(a->IsInsideRegionAt(holder, 0, -51));
    EXPECT_EQ(a->GetFootprintRegion()->BoundingBox(), (RegionRect{-50, -50, 50, 50}));

    // Turned by 45 degrees the square needs more room.
    const Region tight = Region::Rect(-55, -55, 55, 55);
    holder.SetRegion(&tight);
    EXPECT_TRUE(a->IsInsideRegionAt(holder, 0, 0));
    a->SetAngle(45);
    EXPECT_FALSE(a->IsInsideRegionAt(holder, 0, 0));
}

TEST_F(Room, DrawOrder)
{
    TElementEx* flagged = Place(10, 10, 100, 0, 0, 0, true);
    TElementEx* top500 = Place(10, 10, 500, 0, 0);
    TElementEx* top300 = Place(10, 10, 200, 0, 0, 100);
    std::vector<TElementEx*> v{flagged, top500, top300};
    SortElementsByDrawOrder(v);
    EXPECT_EQ(v, (std::vector<TElementEx*>{top300, top500, flagged}));

    TElementEx* flagged2 = Place(10, 10, 900, 0, 0, 0, true);
    TElementEx* high = Place(10, 10, 100, 0, 0, 2000);
    TElementEx* low = Place(10, 10, 10, 0, 0);
    std::vector<TElementEx*> w{flagged, high, flagged2, top500, low, top300};
    SortElementsByDrawOrder(w);
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ((std::vector<TElementEx*>{w[0], w[1], w[2], w[3]}),
              (std::vector<TElementEx*>{low, top300, top500, high}));
    EXPECT_TRUE(w[4]->IsBelowFloor());
    EXPECT_TRUE(w[5]->IsBelowFloor());

    std::vector<TElementEx*> empty;
    SortElementsByDrawOrder(empty);
    EXPECT_TRUE(empty.empty());
}

// The order n exchange passes over neighbours give, written out plainly: the
// sort must end in the same order, equal keys included.
std::vector<TElementEx*> ByExchangePasses(std::vector<TElementEx*> v)
{
    for (std::size_t pass = 0; pass < v.size(); ++pass)
        for (std::size_t j = 0; j + 1 < v.size(); ++j) {
            TElementEx* q = v[j];
            TElementEx* r = v[j + 1];
            const bool keep = (r->IsBelowFloor() && !q->IsBelowFloor()) ||
                              (!q->IsBelowFloor() && !r->IsBelowFloor() && r->Top() > q->Top());
            if (!keep)
                std::swap(v[j], v[j + 1]);
        }
    return v;
}

TEST_F(Room, DrawOrderOfEqualKeysIsTheExchangePassesOrder)
{
    std::mt19937 random(7);
    // Few distinct tops, so that groups of equal key are large and mixed with
    // greater and smaller keys in every way.
    struct Case {
        std::size_t size;
        int tops;
        int belowInTen;
    };
    for (const Case c : {Case{2, 1, 0}, Case{3, 2, 5}, Case{5, 2, 3}, Case{8, 3, 2}, Case{17, 4, 3},
                         Case{40, 5, 2}, Case{64, 2, 1}, Case{100, 10, 1}, Case{150, 40, 0}, Case{33, 1, 5}}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<TElementEx*> v;
            for (std::size_t i = 0; i < c.size; ++i)
                v.push_back(Place(10, 10, 100, 0, 0, static_cast<float>(100 * (random() % c.tops)),
                                  static_cast<int>(random() % 10) < c.belowInTen));
            const std::vector<TElementEx*> expected = ByExchangePasses(v);
            SortElementsByDrawOrder(v);
            ASSERT_EQ(v, expected) << c.size << " elements, " << c.tops << " tops, round " << round;
        }
    }
}

TEST_F(Room, DrawOrderAfterEachAddedElementIsTheExchangePassesOrder)
{
    // The document sorts after every element it adds: the list is ordered but
    // for its last element, and equal groups turn on every sort.
    std::mt19937 random(11);
    std::vector<TElementEx*> v;
    std::vector<TElementEx*> expected;
    for (int i = 0; i < 120; ++i) {
        TElementEx* e = Place(10, 10, 100, 0, 0, static_cast<float>(100 * (random() % 4)), random() % 8 == 0);
        v.push_back(e);
        expected.push_back(e);
        SortElementsByDrawOrder(v);
        expected = ByExchangePasses(expected);
        ASSERT_EQ(v, expected) << "after " << i + 1 << " elements";
        if (i % 30 == 29) {
            // An element moved since the last sort leaves more than the last out of order.
            v[static_cast<std::size_t>(i) / 3]->Elevation += 150.0f;
        }
    }
}

TEST_F(Room, DrawOrderWithATopThatIsNotANumber)
{
    TElementEx* a = Place(10, 10, 100, 0, 0, 300);
    TElementEx* b = Place(10, 10, 100, 0, 0, std::numeric_limits<float>::quiet_NaN());
    TElementEx* c = Place(10, 10, 100, 0, 0, 0);
    TElementEx* d = Place(10, 10, 100, 0, 0, 0, true);
    std::vector<TElementEx*> v{a, d, b, c, a};
    const std::vector<TElementEx*> expected = ByExchangePasses(v);
    SortElementsByDrawOrder(v);
    EXPECT_EQ(v, expected);
}

TEST_F(Room, TheCatalogueElementOutlivesItsPlacedCopies)
{
    TElement c;
    c.GetBaseData()->SetSize(10, 10, 10);
    {
        auto e = std::make_unique<TElementEx>(&c);
        e->GetFootprintRegionRef();
        e->Attachment = std::make_unique<TPlacedElementAttachment>();
        e->SavedLayerTextures = std::make_unique<TSavedLayerTextures>();
    }
    EXPECT_EQ(c.GetBaseData()->SizeX, 10.0f);
}

}  // namespace
