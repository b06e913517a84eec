/*
 * Works out the cells of a tiled rectangle by arithmetic instead of storing them: the grid holds
 * only counts and sizes, and a cell is computed when asked for. Each size setter of the creator
 * stores its value and tries a rebuild, so a grid first appears once all four sizes are positive.
 * SetPlacement reads the tile sizes for its matrix and so belongs after them. A 3D lookup takes
 * the range check and the clipped sizes from the flat grid and the corners from that matrix.
 */
#include "walls/VirtualGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model3d/TileLayout.h"

TVirtualGrid::~TVirtualGrid() = default;

void TVirtualGrid::Clear()
{
    // Zero counts are enough to empty the grid, because GetCell and GetCellAt then refuse every
    // position; the sizes stay.
    rowCount = 0;
    columnCount = 0;
}

std::int32_t TVirtualGrid::GetCellCount() const
{
    // BuildByCellSize allows up to a million rows and a million columns, so the product needs 64
    // bits before it is capped.
    const std::int64_t n = static_cast<std::int64_t>(rowCount) * columnCount;
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}

std::optional<TVirtualGridCell> TVirtualGrid::GetCell(const std::int32_t& row, const std::int32_t& column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return std::nullopt;
    // Cut row by row from the origin corner, the last row and column
    // clipped to the surface.
    const float x = static_cast<float>(column) * cellWidth;
    // With a surface 1000 wide and cells 300 wide there are 4 columns; column 3 starts at 900 and
    // is clipped to a width of 100.
    const float y = static_cast<float>(row) * cellHeight;
    TVirtualGridCell cell;
    cell.column = column;
    cell.row = row;
    cell.SetFirstCorner(x, y, 0.0f);
    cell.SetWidth(std::min(cellWidth, surfaceWidth - x));
    cell.SetHeight(std::min(cellHeight, surfaceHeight - y));
    cell.SetSecondCorner(x + cell.width, y + cell.height, 0.0f);
    return cell;
}

std::optional<TVirtualGridCell> TVirtualGrid::GetCellAt(std::uint64_t index) const
{
    // The column test comes first because the index is divided by columnCount below.
    if (columnCount <= 0 || index >= static_cast<std::uint64_t>(rowCount) * static_cast<std::uint64_t>(columnCount))
        return std::nullopt;
    // With 4 columns, index 6 gives row 1, column 2.
    return GetCell(static_cast<std::int32_t>(index / static_cast<std::uint64_t>(columnCount)),
                   static_cast<std::int32_t>(index % static_cast<std::uint64_t>(columnCount)));
}

namespace {
// ceil of a quotient as a count; a non-finite or huge quotient gives no cells
// rather than an undefined conversion.
std::int32_t CeilCount(float num, float den)
{
    const double q = std::ceil(static_cast<double>(num) / static_cast<double>(den));
    // A zero divisor gives infinity or NaN, and both end here as a count of 0.
    if (!std::isfinite(q) || q <= 0.0)
        return 0;
    if (q > 1.0e6)
        return 0;
    return static_cast<std::int32_t>(q);
}
} // namespace

void TVirtualGridCustom1::BuildByCellSize(const float& W, const float& H, const float& cw,
                                          const float& ch, const std::int32_t& corner)
{
    Clear();
    startCorner = corner;
    surfaceWidth = W;
    surfaceHeight = H;

    columnCount = CeilCount(W, cw);
    rowCount = CeilCount(H, ch);
    // A last column or row covering less than 1 mm of the surface is dropped.
    if (static_cast<float>(columnCount) * cw - W > cw - 1.0f)
        --columnCount;
    // For H 900.5 and ch 300 the count is 4; 4 * 300 - 900.5 = 299.5 exceeds 299, so the row
    // covering 0.5 mm goes and 3 remain.
    if (static_cast<float>(rowCount) * ch - H > ch - 1.0f)
        --rowCount;
    // A count of 0 can still be lowered above when the cell and the surface are both under 1 mm,
    // which would leave -1.
    if (columnCount < 0)
        columnCount = 0;
    if (rowCount < 0)
        rowCount = 0;

    cellWidth = cw;
    cellHeight = ch;
}

TVirtualGridCreator* CreateVirtualGridCreator() { return new TVirtualGridCreator; }

TVirtualGridCreator::~TVirtualGridCreator() { DeleteGrid(); }

void TVirtualGridCreator::DeleteGrid()
{
    // Nulling the pointer lets BuildGrid make a new grid and lets the destructor follow an earlier
    // call.
    delete grid;
    grid = nullptr;
}

namespace {
// NaN and negative sizes become 0, which BuildGrid refuses.
float NonNegative(float v) { return (std::isnan(v) || v < 0.0f) ? 0.0f : v; }
} // namespace

bool TVirtualGridCreator::SetTileWidth(const float& v)
{
    tileWidth = NonNegative(v);
    return BuildGrid();
}

bool TVirtualGridCreator::SetTileHeight(const float& v)
{
    tileHeight = NonNegative(v);
    return BuildGrid();
}

bool TVirtualGridCreator::SetSurfaceWidth(const float& v)
{
    surfaceWidth = NonNegative(v);
    return BuildGrid();
}

bool TVirtualGridCreator::SetSurfaceHeight(const float& v)
{
    surfaceHeight = NonNegative(v);
    return BuildGrid();
}

bool TVirtualGridCreator::BuildGrid()
{
    // While the sizes are being set one by one, false only means that some are still missing.
    if (!(tileWidth > 0.0f && tileHeight > 0.0f && surfaceWidth > 0.0f && surfaceHeight > 0.0f))
        return false;
    if (!grid)
        grid = new TVirtualGridCustom1;
    // The same grid object is refilled on each rebuild, so its address lasts until DeleteGrid.
    grid->BuildByCellSize(surfaceWidth, surfaceHeight, tileWidth, tileHeight, startCorner);
    return true;
}

bool TVirtualGridCreator::SetPlacement(const Punkt& first, const Punkt& second, const Punkt& third,
                                       const Punkt& normal)
{
    // The matrix is fixed with the tile sizes held now; after a change of tile size it has to be
    // built again.
    placement = BuildTileGridMatrix(first, second, third, static_cast<std::int32_t>(tileWidth),
                                  static_cast<std::int32_t>(tileHeight), normal, 0.0f);
    return true;
}

std::int32_t TVirtualGridCreator::GetRowCount() const { return grid ? grid->GetRowCount() : 0; }

std::int32_t TVirtualGridCreator::GetColumnCount() const
{
    return grid ? grid->GetColumnCount() : 0;
}

TVirtualGridCell* TVirtualGridCreator::CellCornersIn3D(const std::int32_t& row,
                                                       const std::int32_t& column) const
{
    if (!grid)
        return nullptr;
    const std::optional<TVirtualGridCell> src = grid->GetCell(row, column);
    if (!src)
        return nullptr;
    auto* cell = new TVirtualGridCell;
    cell->SetWidth(src->width);
    cell->SetHeight(src->height);
    // The matrix takes column and row numbers, not millimetres: row 1, column 2 spans the grid
    // points (2, 1) to (3, 2).
    const Punkt a = placement.TransformPointDivW(Punkt(column, row, 2.0));
    const Punkt b = placement.TransformPointDivW(Punkt(column + 1, row + 1, 2.0));
    cell->SetFirstCorner(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
    cell->SetSecondCorner(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
    cell->column = column;
    cell->row = row;
    return cell;
}

TVirtualGridCell* TVirtualGridCreator::GetCellByIndex(const std::int32_t& index) const
{
    if (!grid || index < 0)
        return nullptr;
    const std::optional<TVirtualGridCell> src = grid->GetCellAt(static_cast<std::uint64_t>(index));
    if (!src)
        return nullptr;
    // The flat cell serves only to turn the index into a row and column; the returned cell is a
    // new one that the caller owns.
    return CellCornersIn3D(src->row, src->column);
}
