#pragma once
// Tile grid of a rectangular surface (one band of one wall face): the surface
// is cut into tile-sized cells row by row from its origin corner, the last row
// and column clipped to the surface. A creator owns one grid and places it in
// 3D, so that a cell can be turned into a rectangle in front of the face.

#include <cstdint>
#include <optional>

#include "geometry/Macierz.h"
#include "geometry/Punkt.h"

class TVirtualGridCell {
public:
    TVirtualGridCell() = default;

    void SetWidth(const float& w) { width = w < 0.0f ? 0.0f : w; }
    void SetHeight(const float& h) { height = h < 0.0f ? 0.0f : h; }
    void SetFirstCorner(const float& x, const float& y, const float& z)
    {
        first[0] = x; first[1] = y; first[2] = z;
    }
    void SetSecondCorner(const float& x, const float& y, const float& z)
    {
        second[0] = x; second[1] = y; second[2] = z;
    }

    float width = 0.0f;            // clipped width, never negative
    float height = 0.0f;           // clipped height, never negative
    float first[3] = {0, 0, 0};    // corner nearest the surface origin (or its 3D image)
    float second[3] = {0, 0, 0};   // opposite corner (or its 3D image)
    std::int32_t column = -1;
    std::int32_t row = -1;
};

class TVirtualGrid {
public:
    TVirtualGrid() = default;
    virtual ~TVirtualGrid();
    TVirtualGrid(const TVirtualGrid&) = delete;
    TVirtualGrid& operator=(const TVirtualGrid&) = delete;

    virtual void BuildByCellSize(const float& surfaceWidth, const float& surfaceHeight,
                                 const float& cellWidth, const float& cellHeight,
                                 const std::int32_t& startCorner) = 0;

    void Clear();
    // The cell, worked out from the sizes: a grid keeps no cells, so that a
    // zone of millions of small tiles costs nothing to make again. None
    // outside the grid.
    std::optional<TVirtualGridCell> GetCell(const std::int32_t& row, const std::int32_t& column) const;
    // Row-major.
    std::optional<TVirtualGridCell> GetCellAt(std::uint64_t index) const;
    std::int32_t GetRowCount() const { return rowCount; }
    std::int32_t GetColumnCount() const { return columnCount; }
    // Rows x columns (at most the largest int32).
    std::int32_t GetCellCount() const;
    float GetSurfaceWidth() const { return surfaceWidth; }
    float GetSurfaceHeight() const { return surfaceHeight; }

protected:
    std::int32_t rowCount = 0;
    std::int32_t columnCount = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    std::int32_t startCorner = 0;
    float surfaceWidth = 0.0f;
    float surfaceHeight = 0.0f;
};

class TVirtualGridCustom1 : public TVirtualGrid {
public:
    void BuildByCellSize(const float& surfaceWidth, const float& surfaceHeight,
                         const float& cellWidth, const float& cellHeight,
                         const std::int32_t& startCorner) override;
};

class TVirtualGridCreator {
public:
    TVirtualGridCreator() = default;
    ~TVirtualGridCreator();
    TVirtualGridCreator(const TVirtualGridCreator&) = delete;
    TVirtualGridCreator& operator=(const TVirtualGridCreator&) = delete;

    bool SetTileWidth(const float& v);
    bool SetTileHeight(const float& v);
    bool SetSurfaceWidth(const float& v);
    bool SetSurfaceHeight(const float& v);
    bool BuildGrid();
    bool SetPlacement(const Punkt& first, const Punkt& second, const Punkt& third,
                      const Punkt& normal);
    void DeleteGrid();

    std::int32_t GetRowCount() const;
    std::int32_t GetColumnCount() const;
    // New cell owned by the caller; null without a grid or outside it.
    TVirtualGridCell* CellCornersIn3D(const std::int32_t& row, const std::int32_t& column) const;
    TVirtualGridCell* GetCellByIndex(const std::int32_t& index) const;

    float GetTileWidth() const { return tileWidth; }
    float GetTileHeight() const { return tileHeight; }
    float GetSurfaceWidth() const { return surfaceWidth; }
    float GetSurfaceHeight() const { return surfaceHeight; }

private:
    TVirtualGridCustom1* grid = nullptr;   // owned
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    float surfaceWidth = 0.0f;
    float surfaceHeight = 0.0f;
    std::int32_t startCorner = 0;
    Macierz4x4 placement;
};

TVirtualGridCreator* CreateVirtualGridCreator();
