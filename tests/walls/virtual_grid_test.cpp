#include <gtest/gtest.h>

#include <memory>

#include "walls/VirtualGrid.h"

namespace {

struct GridCase {
    float surfaceW, surfaceH, cellW, cellH;
    int columns, rows;
    float lastColumnWidth;   // width of the cell in row 0, last column
};

class GridBuild : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridBuild, CountsAndClippedLastColumn)
{
    const GridCase c = GetParam();
    TVirtualGridCustom1 g;
    g.BuildByCellSize(c.surfaceW, c.surfaceH, c.cellW, c.cellH, 0);
    EXPECT_EQ(g.GetColumnCount(), c.columns);
    EXPECT_EQ(g.GetRowCount(), c.rows);
    EXPECT_EQ(g.GetCellCount(), c.columns * c.rows);
    if (c.columns > 0 && c.rows > 0) {
        const auto last = g.GetCell(0, c.columns - 1);
        ASSERT_TRUE(last);
        EXPECT_FLOAT_EQ(last->width, c.lastColumnWidth);
        EXPECT_FLOAT_EQ(last->second[0], last->first[0] + last->width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, GridBuild,
    ::testing::Values(
        GridCase{1000.0f, 600.0f, 300.0f, 200.0f, 4, 3, 100.0f},
        // the last 0.5 mm gets no cell
        GridCase{1000.5f, 100.0f, 250.0f, 100.0f, 4, 1, 250.0f},
        // 1 mm is enough for a last column
        GridCase{1001.0f, 100.0f, 250.0f, 100.0f, 5, 1, 1.0f},
        GridCase{0.5f, 100.0f, 250.0f, 100.0f, 0, 1, 0.0f},
        // cells below 1 mm: the last column always goes, even on an exact fit
        GridCase{10.0f, 10.0f, 0.5f, 10.0f, 19, 1, 0.5f},
        // the same rule for rows: 2.5 rows of 200 keep their half row
        GridCase{300.0f, 500.0f, 300.0f, 200.0f, 1, 3, 300.0f}));

TEST(VirtualGrid, CellsAreRowMajorWithClippedLastRow)
{
    TVirtualGridCustom1 g;
    g.BuildByCellSize(1000.0f, 600.5f, 300.0f, 200.0f, 0);
    ASSERT_EQ(g.GetRowCount(), 3);   // 0.5 mm over three rows is dropped
    const auto c = g.GetCellAt(5);   // row 1, column 1
    ASSERT_TRUE(c);
    EXPECT_EQ(c->row, 1);
    EXPECT_EQ(c->column, 1);
    EXPECT_FLOAT_EQ(c->first[0], 300.0f);
    EXPECT_FLOAT_EQ(c->first[1], 200.0f);
    EXPECT_FALSE(g.GetCellAt(12));
    EXPECT_FALSE(g.GetCell(3, 0));
    EXPECT_FALSE(g.GetCell(0, -1));
    // The last cell is clipped in both directions.
    const auto last = g.GetCellAt(11);
    ASSERT_TRUE(last);
    EXPECT_FLOAT_EQ(last->width, 100.0f);
    EXPECT_FLOAT_EQ(last->height, 200.0f);
    EXPECT_FLOAT_EQ(last->second[0], 1000.0f);
}

// A zone of the largest wall laid with millimetre tiles: a billion cells,
// made again at every change of the walls, are worked out when asked for,
// not kept (kept, they took tens of gigabytes and a malloc each).
TEST(VirtualGrid, AGridOfABillionCellsKeepsNone)
{
    TVirtualGridCreator cr;
    cr.SetTileWidth(1.0f);
    cr.SetTileHeight(1.0f);
    cr.SetSurfaceWidth(400'000.0f);
    cr.SetSurfaceHeight(2'600.0f);
    EXPECT_EQ(cr.GetColumnCount(), 400'000);
    EXPECT_EQ(cr.GetRowCount(), 2'600);
    const std::unique_ptr<TVirtualGridCell> last(cr.GetCellByIndex(400'000 * 2'600 - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->row, 2'599);
    EXPECT_EQ(last->column, 399'999);
    EXPECT_EQ(cr.GetCellByIndex(400'000 * 2'600), nullptr);
}

TEST(VirtualGridCreator, BuildsOnlyWithAllFourSizesPositive)
{
    TVirtualGridCreator cr;
    EXPECT_FALSE(cr.SetTileWidth(300.0f));
    EXPECT_FALSE(cr.SetTileHeight(200.0f));
    EXPECT_FALSE(cr.SetSurfaceWidth(1000.0f));
    EXPECT_EQ(cr.GetRowCount(), 0);
    EXPECT_TRUE(cr.SetSurfaceHeight(600.0f));
    EXPECT_EQ(cr.GetColumnCount(), 4);
    EXPECT_EQ(cr.GetRowCount(), 3);

    // A zero (or negative, or NaN) surface keeps the grid that was there.
    EXPECT_FALSE(cr.SetSurfaceWidth(0.0f));
    EXPECT_EQ(cr.GetColumnCount(), 4);
    EXPECT_FALSE(cr.SetSurfaceWidth(-5.0f));
    EXPECT_EQ(cr.GetSurfaceWidth(), 0.0f);
    EXPECT_FALSE(cr.SetTileHeight(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(cr.GetTileHeight(), 0.0f);
    EXPECT_EQ(cr.GetRowCount(), 3);
}

TEST(VirtualGridCreator, CellCornersThroughIdentityPlacement)
{
    TVirtualGridCreator cr;
    EXPECT_EQ(cr.CellCornersIn3D(0, 0), nullptr);   // no grid yet
    cr.SetTileWidth(300.0f);
    cr.SetTileHeight(200.0f);
    cr.SetSurfaceWidth(1000.0f);
    cr.SetSurfaceHeight(600.0f);

    std::unique_ptr<TVirtualGridCell> c(cr.CellCornersIn3D(2, 3));
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->first[0], 3.0f);
    EXPECT_FLOAT_EQ(c->first[1], 2.0f);
    EXPECT_FLOAT_EQ(c->first[2], 2.0f);
    EXPECT_FLOAT_EQ(c->second[0], 4.0f);
    EXPECT_FLOAT_EQ(c->second[1], 3.0f);
    EXPECT_FLOAT_EQ(c->second[2], 2.0f);
    EXPECT_FLOAT_EQ(c->width, 100.0f);   // the clipped size travels along
    EXPECT_EQ(c->row, 2);
    EXPECT_EQ(c->column, 3);

    EXPECT_EQ(cr.CellCornersIn3D(-1, 0), nullptr);
    EXPECT_EQ(cr.CellCornersIn3D(0, cr.GetColumnCount()), nullptr);
    EXPECT_EQ(cr.GetCellByIndex(-1), nullptr);
    EXPECT_EQ(cr.GetCellByIndex(12), nullptr);
    std::unique_ptr<TVirtualGridCell> byIndex(cr.GetCellByIndex(11));
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->row, 2);
    EXPECT_EQ(byIndex->column, 3);
}

TEST(VirtualGridCreator, PlacementUsesTileSizeAtTheTimeOfTheCall)
{
    TVirtualGridCreator cr;
    cr.SetSurfaceWidth(1000.0f);
    cr.SetSurfaceHeight(600.0f);
    // A wall face along +x, 0..600 high; placed before any tile size is known.
    cr.SetPlacement(Punkt(0, 0, 600), Punkt(0, 0, 0), Punkt(1000, 0, 0), Punkt(0, 1, 0));
    cr.SetTileWidth(300.0f);
    cr.SetTileHeight(200.0f);
    std::unique_ptr<TVirtualGridCell> c(cr.CellCornersIn3D(1, 1));
    ASSERT_NE(c, nullptr);
    // Axes of length 0: every cell collapses onto the origin shifted by depth.
    EXPECT_FLOAT_EQ(c->first[0], c->second[0]);
    EXPECT_FLOAT_EQ(c->first[2], c->second[2]);

    cr.SetPlacement(Punkt(0, 0, 600), Punkt(0, 0, 0), Punkt(1000, 0, 0), Punkt(0, 1, 0));
    c.reset(cr.CellCornersIn3D(1, 1));
    EXPECT_FLOAT_EQ(c->first[0], 300.0f);
    EXPECT_FLOAT_EQ(c->first[2], 200.0f);
    EXPECT_FLOAT_EQ(c->second[0], 600.0f);
    EXPECT_FLOAT_EQ(c->second[2], 400.0f);
}

} // namespace
