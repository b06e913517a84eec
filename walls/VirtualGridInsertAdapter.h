#pragma once
// The walls' side of the tile inserts: a wall zone's grid creator and a wall
// segment seen through the interfaces the insert list asks for.
//
//   TVirtualGridInsertAdapter grid(wall->GetTileGridCreator("SCIANA_PLYTKI"));
//   inserts->AddTileInsert(&grid, row, column, w, h, true, MakeInsertWall(wall), "SCIANA_PLYTKI");
//   inserts->NextLayerOfGrid(nullptr, wall->GetTileGridCreator(...));
//
// The grid adapter may be short-lived: inserts remember the creator's address
// only. The wall adapter is kept by the insert; the wall must outlive it.

#include <memory>

#include "model3d/TileInserts.h"

class TVirtualGridCreator;
class TWallSegment;

class TVirtualGridInsertAdapter : public TTileInsertGrid {
public:
    explicit TVirtualGridInsertAdapter(const TVirtualGridCreator* creator) : creator_(creator) {}

    const void* GridKey() const override { return creator_; }
    std::int32_t GetRowCount() const override;
    std::int32_t GetColumnCount() const override;
    std::unique_ptr<TTileInsertCell> CellCornersIn3D(std::int32_t row,
                                                     std::int32_t column) const override;

private:
    const TVirtualGridCreator* creator_;  // not owned; may be null
};

class TWallSegmentInsertAdapter : public TTileInsertWall {
public:
    explicit TWallSegmentInsertAdapter(const TWallSegment* wall) : wall_(wall) {}

    std::vector<std::unique_ptr<TFace3D>> BuildTileLayerFaces(
        std::unique_ptr<TFace3D>& face, const std::string& zoneName) const override;

private:
    const TWallSegment* wall_;  // not owned
};

// Null for a null wall.
std::shared_ptr<const TTileInsertWall> MakeInsertWall(const TWallSegment* wall);
