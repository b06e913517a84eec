/*
 * Forwards the insert list's calls to a zone's grid creator or to a wall segment, and turns the
 * raw pointers they return into owned ones.
 */
#include "walls/VirtualGridInsertAdapter.h"

#include "walls/VirtualGrid.h"
#include "walls/WallSegment.h"

std::int32_t TVirtualGridInsertAdapter::GetRowCount() const
{
    return creator_ ? creator_->GetRowCount() : 0;
}

std::int32_t TVirtualGridInsertAdapter::GetColumnCount() const
{
    return creator_ ? creator_->GetColumnCount() : 0;
}

std::unique_ptr<TTileInsertCell> TVirtualGridInsertAdapter::CellCornersIn3D(
    std::int32_t row, std::int32_t column) const
{
    if (!creator_)
        return nullptr;
    // The creator hands over a new cell, so it is held here and freed once its corners are copied.
    const std::unique_ptr<TVirtualGridCell> c(creator_->CellCornersIn3D(row, column));
    if (!c)
        return nullptr;
    auto cell = std::make_unique<TTileInsertCell>();
    cell->SetFirstCorner(c->first[0], c->first[1], c->first[2]);
    cell->SetSecondCorner(c->second[0], c->second[1], c->second[2]);
    cell->Row = c->row;
    cell->Column = c->column;
    return cell;
}

std::vector<std::unique_ptr<TFace3D>> TWallSegmentInsertAdapter::BuildTileLayerFaces(
    std::unique_ptr<TFace3D>& face, const std::string& zoneName) const
{
    std::vector<std::unique_ptr<TFace3D>> out;
    if (!wall_ || !face)
        return out;
    // The wall may delete the face and null the pointer, so ownership is given up first; otherwise
    // the face would be deleted twice.
    TFace3D* raw = face.release();
    int count = 0;
    const std::vector<TFace3D*> pieces = wall_->BuildTileLayerFaces(raw, count, zoneName);
    face.reset(raw);  // null when the wall dropped it
    out.reserve(pieces.size());
    // With the room reserved above, no reallocation can fail halfway and lose the remaining raw
    // pieces.
    for (TFace3D* p : pieces)
        out.emplace_back(p);
    return out;
}

std::shared_ptr<const TTileInsertWall> MakeInsertWall(const TWallSegment* wall)
{
    if (!wall)
        return nullptr;
    return std::make_shared<TWallSegmentInsertAdapter>(wall);
}
