// The tile report the cost report reads: entries rounded up one by one,
// merged per tile at the place of the tile's first entry, walked in order.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/TileTree.h"
#include "document/TileReport.h"

namespace {

class TileReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            tiles.push_back(collection.AddTile());
        report.Clear();
    }
    std::vector<const TTileReportItem*> Walk() const
    {
        std::vector<const TTileReportItem*> items;
        for (const TTileReportItem* i = report.NextItem(nullptr); i; i = report.NextItem(i))
            items.push_back(i);
        return items;
    }

    TTileTreeNode collection;
    std::vector<TTile*> tiles;  // A, B, C, D
    TTileReportItemManager report;
};

TEST_F(TileReport, EachEntryIsRoundedUpWhenItIsAdded)
{
    struct Case {
        double area, pieces, wantArea, wantPieces;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0},            // a bound tile on no area still gives an entry
        {2.0001, 7.0, 3.0, 7.0},
        {2.3, 122.2, 3.0, 123.0},
        {12.000000000000002, 133.00000000000003, 12.0, 133.0},  // sums of face areas, not more tiles
        {11.99999999999999, 0.5, 12.0, 1.0},
        {4.8000025, 96.00005, 5.0, 96.0},  // measuring noise of a 4.8 m2 zone
        {10.0000625, 16000.1, 11.0, 16001.0},
        {1000.01, 1'600'000.5, 1001.0, 1'600'001.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        report.Clear();
        const double area = c.area, pieces = c.pieces;
        report.Add(tiles[0], area, pieces);
        ASSERT_EQ(report.Count(), 1);
        const TTileReportItem* item = report.NextItem(nullptr);
        EXPECT_EQ(item->Key, tiles[0]);
        EXPECT_EQ(item->Area, c.wantArea);
        EXPECT_EQ(item->Pieces, c.wantPieces);
        EXPECT_EQ(area, c.area) << "the caller's value stays";
    }
    report.Add(nullptr, 5.0, 5.0);
    EXPECT_EQ(report.Count(), 1) << "a null key adds nothing";
}

// Pieces from a measured area: the measuring noise is a fixed area, so a
// tenth of a tile counts however many tiles there are.
TEST(TilePieces, ATenthOfATileCountsInAnyCount)
{
    const double mosaic = 0.025 * 0.025, wallTile = 0.2 * 0.25;
    struct Case {
        double area, tileArea, pieces;
    };
    const Case cases[] = {
        {10.0 + 0.1 * mosaic, mosaic, 16'001.0},  // a 10 m2 floor of 2.5 cm mosaic and a tenth of a tile
        {10.0 + 0.000004, mosaic, 16'000.0},      // 4 mm2 of measuring noise
        {10.0 - 0.000004, mosaic, 16'000.0},
        {4.8000025, wallTile, 96.0},              // as measured on a 4.8 m2 wall zone
        {3.499999, wallTile, 70.0},
        {4.57, wallTile, 92.0},
        {1000.0 + 0.1 * mosaic, mosaic, 1'600'001.0},
        {1.0, 0.0, 0.0},                          // a tile without size
    };
    for (const Case& c : cases)
        EXPECT_EQ(PiecesForArea(c.area, c.tileArea), c.pieces) << c.area << " / " << c.tileArea;
}

TEST_F(TileReport, MergingKeepsEachTilesFirstPlaceAndAddsItsAmounts)
{
    TTile* a = tiles[0];
    TTile* b = tiles[1];
    TTile* c = tiles[2];
    // Three zones of A of 2.3, 1.2 and 0.4 m2 merge to 3 + 2 + 1, not to the ceiling of 3.9.
    report.Add(a, 2.3, 46.0);
    report.Add(b, 1.0, 10.0);
    report.Add(a, 1.2, 24.0);
    report.Add(c, 4.0, 1.0);
    report.Add(a, 0.4, 8.0);
    report.Add(b, 0.5, 1.0);
    report.MergeByKey();

    const auto items = Walk();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->Key, a);
    EXPECT_EQ(items[0]->Area, 6.0);
    EXPECT_EQ(items[0]->Pieces, 78.0);
    EXPECT_EQ(items[1]->Key, b);
    EXPECT_EQ(items[1]->Area, 2.0);
    EXPECT_EQ(items[1]->Pieces, 11.0);
    EXPECT_EQ(items[2]->Key, c);
    ASSERT_EQ(report.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(report.Items[static_cast<std::size_t>(i)].first, items[static_cast<std::size_t>(i)]->Key);

    // All keys different already: nothing changes.
    report.MergeByKey();
    EXPECT_EQ(Walk(), items);
}

TEST_F(TileReport, WalkingStopsAfterTheLastAndAtItemsItDoesNotHold)
{
    EXPECT_EQ(report.NextItem(nullptr), nullptr) << "empty";
    report.Add(tiles[0], 1.0, 1.0);
    report.Add(tiles[1], 1.0, 1.0);
    ASSERT_EQ(Walk().size(), 2u);
    TTileReportItem stranger;
    EXPECT_EQ(report.NextItem(&stranger), nullptr);
    report.Clear();
    EXPECT_EQ(report.NextItem(nullptr), nullptr) << "cleared";
}

TEST(TileReportInstance, OneManagerUntilItIsDestroyed)
{
    TTileReportItemManager* first = TTileReportItemManager::Instance();
    EXPECT_EQ(TTileReportItemManager::Instance(), first);
    EXPECT_TRUE(first->RoundUp);
    TTileReportItemManager::DestroyInstance();
    TTileReportItemManager* second = TTileReportItemManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Count(), 0);
    TTileReportItemManager::DestroyInstance();
}

}  // namespace
