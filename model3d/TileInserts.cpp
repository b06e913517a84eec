/*
 * Keeps a list of tile inserts, each a mesh layer made for a grid cell, and finds them by cell, by
 * grid or by layer. AddTileInsert builds the faces, names the layer, appends an entry and indexes
 * it; byCell, byGrid and the layer itself all refer to the entry by its position. Removal
 * therefore empties an entry in place and leaves a hole, and Reindex later closes the holes and
 * renumbers everything. MoveInsertsToGrids gives inserts new grid keys without moving their
 * entries.
 */
#include "model3d/TileInserts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>

#include "geometry/PlanGeometry.h"

TTileInsertGrid::~TTileInsertGrid() = default;
TTileInsertWall::~TTileInsertWall() = default;

namespace {

// The corner order decides which way the computed normal points.
std::unique_ptr<TFace3D> MakeFace(const Point3& a, const Point3& b, const Point3& c,
                                  const Point3& d)
{
    auto f = std::make_unique<TFace3D>();
    f->Corners[0] = a;
    f->Corners[1] = b;
    f->Corners[2] = c;
    f->Corners[3] = d;
    f->ComputeNormal();
    return f;
}

Point3 P(double x, double y, double z) { return Point3{x, y, z, 0}; }

// Drops the fraction towards zero: 7.9 gives 7 and -7.9 gives -7. Clamping is done in double
// because float cannot hold 2147483647 exactly, and casting a value out of range is undefined.
int TruncToInt(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0));
}

// Milliseconds of a clock that never goes back, standing in for the system tick count.
std::uint64_t TickCount()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Shared by all lists, so two lists do not give out the same name.
std::uint64_t lastInsertNumber = 0;

const std::string kInsertNamePrefix = "TILE_INSERT_";

// The number of a name as NewInsertName writes it (the prefix, then the
// number in decimal without leading zeros); false for any other name.
bool InsertNameNumber(const std::string& name, std::uint64_t* number)
{
    if (name.size() <= kInsertNamePrefix.size() || name.compare(0, kInsertNamePrefix.size(), kInsertNamePrefix) != 0)
        return false;
    const char* first = name.data() + kInsertNamePrefix.size();
    const char* last = name.data() + name.size();
    // "007" is another name than "7" and must not count as taking number 7; a lone "0" is
    // accepted.
    if (*first == '0' && last - first > 1)
        return false;
    const auto [end, error] = std::from_chars(first, last, *number);
    // Rejects trailing characters such as "12a" and numbers that do not fit 64 bits.
    return error == std::errc() && end == last;
}

// Counts the entries and index steps visited on this thread; no decision here depends on it.
thread_local std::uint64_t workDone = 0;

}  // namespace

std::uint64_t TTileLayer3DList::WorkDone() { return workDone; }

TTileLayer3DList::~TTileLayer3DList() { Clear(); }

std::size_t TTileLayer3DList::CellHash::operator()(const CellKey& k) const
{
    std::size_t h = std::hash<const void*>()(k.grid);
    // Row goes in the upper half and column in the lower: row 1, column 2 gives 0x100000002. The
    // unsigned cast keeps a negative column from spreading its sign bits over the row.
    h ^= std::hash<std::int64_t>()((static_cast<std::int64_t>(k.row) << 32) ^ static_cast<std::uint32_t>(k.column)) +
         0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::string TTileLayer3DList::NewInsertName() const
{
    // The tick count alone repeats for inserts made within one millisecond (the
    // whole-grid probe and the real insert of one drop): count on from the last
    // number given out, and past any name already in the list. Numbers only
    // grow, so no name given out before can come again.
    std::uint64_t n = std::max(TickCount(), lastInsertNumber + 1);
    if (addingMany > 0) {
        if (!namesListed) {
            // The numbers the list's names hold, once for all the inserts
            // added meanwhile.
            workDone += entries.size();
            listedNumbers.clear();
            for (const Entry& e : entries)
                if (std::uint64_t number = 0; e.layer && InsertNameNumber(e.layer->GetName(), &number))
                    listedNumbers.push_back(number);
            std::sort(listedNumbers.begin(), listedNumbers.end());
            listedNumbers.erase(std::unique(listedNumbers.begin(), listedNumbers.end()), listedNumbers.end());
            namesListed = true;
        }
        ++workDone;
        // The numbers are sorted and unique, so one walk forward finds the gap: from 500 with 500,
        // 501 and 503 listed it stops at 502. Names given out meanwhile need not be added to the
        // list, as lastInsertNumber already lies past them.
        auto at = std::lower_bound(listedNumbers.begin(), listedNumbers.end(), n);
        for (; at != listedNumbers.end() && *at == n; ++at, ++workDone)
            ++n;
        lastInsertNumber = n;
        return kInsertNamePrefix + std::to_string(n);
    }
    // Outside a batch every candidate is compared with all the names; holes have no layer and are
    // passed over.
    for (;;) {
        std::string name = kInsertNamePrefix + std::to_string(n);
        workDone += entries.size();
        const bool taken = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.layer && e.layer->GetName() == name;
        });
        if (!taken) {
            lastInsertNumber = n;
            return name;
        }
        ++n;
    }
}

// Guards may nest; the count tells when the last one ends. A guard must not outlive its list, and
// a layer renamed to an insert name after the numbers were listed goes unnoticed until the batch
// is over.
TTileLayer3DList::AddingMany::AddingMany(TTileLayer3DList& list) : list_(list) { ++list_.addingMany; }

TTileLayer3DList::AddingMany::~AddingMany()
{
    if (--list_.addingMany == 0) {
        list_.listedNumbers.clear();
        list_.namesListed = false;
    }
}

// The entry must be live, and positions must be indexed in rising order: byGrid's lists are only
// appended to here, and NextLayerOfGrid searches them as sorted.
void TTileLayer3DList::Index(std::size_t position) const
{
    const Entry& e = entries[position];
    e.layer->insertListPosition = position;
    byCell.emplace(CellKey{e.id->GridCreator, e.id->Row, e.id->Column}, position);
    byGrid[e.id->GridCreator].push_back(position);
}

// Empties one live entry. Its cell key is read from the id, so the byCell record has to go before
// the id does. The grid's list must stay untouched, because RemoveInsertsOfGrid is walking it
// while calling this.
void TTileLayer3DList::Drop(std::size_t position)
{
    Entry& e = entries[position];
    const auto [first, last] = byCell.equal_range(CellKey{e.id->GridCreator, e.id->Row, e.id->Column});
    // Several inserts may share a cell, so the record is picked by position, not by key alone.
    for (auto it = first; it != last; ++it, ++workDone)
        if (it->second == position) {
            byCell.erase(it);
            break;
        }
    // The grid's list keeps the position: stepped over as a hole.
    e.id.reset();
    e.layer.reset();
    ++holes;
}

void TTileLayer3DList::DropHolesIfMany()
{
    // With 10 entries, 4 holes stay and the fifth triggers the rebuild. Waiting until half the
    // list is holes spreads the cost of a rebuild over many removals.
    if (holes > 0 && holes >= entries.size() - holes)
        DropHoles();
}

void TTileLayer3DList::DropHoles() const
{
    if (holes > 0)
        Reindex();
}

// Closes the holes, keeping the list order. Positions change, so any held from before are invalid
// afterwards; pointers to the layers stay good.
void TTileLayer3DList::Reindex() const
{
    workDone += entries.size();
    std::erase_if(entries, [](const Entry& e) { return !e.id; });
    holes = 0;
    byCell.clear();
    byGrid.clear();
    byCell.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        Index(i);
}

// Returns the cell's insert if it has the same tile size, otherwise makes one when create is set.
// The list owns the layer returned; null means nothing was found and none was made, for lack of
// permission, grid or faces.
TTileObject3DLayer* TTileLayer3DList::AddTileInsert(const TTileInsertGrid* grid,
                                                    std::int32_t row, std::int32_t column,
                                                    std::int32_t tileWidth,
                                                    std::int32_t tileHeight, bool create,
                                                    std::shared_ptr<const TTileInsertWall> wall,
                                                    const std::string& zoneName)
{
    const void* key = grid ? grid->GridKey() : nullptr;
    const Entry* found = nullptr;
    if (key) {
        // The first of the cell's inserts in list order.
        const auto [first, last] = byCell.equal_range(CellKey{key, row, column});
        ++workDone;
        for (auto it = first; it != last; ++it, ++workDone)
            if (!found || it->second < static_cast<std::size_t>(found - entries.data()))
                found = &entries[it->second];
    }
    std::unique_ptr<TTileInsertCell> cell = grid ? grid->CellCornersIn3D(row, column) : nullptr;
    // An insert of another tile size is no match: with 200 x 200 in the cell, asking for 300 x 200
    // goes on to add a second insert there.
    if (found && found->id->TileWidth == tileWidth && found->id->TileHeight == tileHeight)
        return found->layer.get();
    if (!create || !grid)
        return nullptr;

    auto id = std::make_unique<TTileLayer3DListIdData>();
    id->GridCreator = key;
    id->Row = row;
    id->Column = column;
    id->TileWidth = tileWidth;
    id->TileHeight = tileHeight;
    id->ZoneName = zoneName;
    // Must be set before BuildInsertFaces, which asks the wall to cut the face.
    id->Wall = std::move(wall);
    auto layer = std::make_unique<TTileObject3DLayer>(nullptr);
    id->Layer = layer.get();

    if (cell) {
        BuildInsertFaces(layer.get(), cell.get(), id.get());
    } else {
        // No such cell: cover the whole grid, each cell from both sides, so that
        // picking can find the cell under the mouse.
        const std::int32_t rows = grid->GetRowCount();
        const std::int32_t columns = grid->GetColumnCount();
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t j = 0; j < columns; ++j) {
                const std::unique_ptr<TTileInsertCell> c = grid->CellCornersIn3D(i, j);
                if (!c)
                    continue;
                const double x1 = c->First[0], y1 = c->First[1], z1 = c->First[2];
                const double x2 = c->Second[0], y2 = c->Second[1], z2 = c->Second[2];
                layer->AddFace(
                    MakeFace(P(x1, y1, z2), P(x2, y2, z2), P(x2, y2, z1), P(x1, y1, z1)).release(),
                    true);
                // The same rectangle with its corners in reverse order, so its normal points the
                // other way.
                layer->AddFace(
                    MakeFace(P(x1, y1, z1), P(x2, y2, z1), P(x2, y2, z2), P(x1, y1, z2)).release(),
                    true);
            }
    }
    // Leaving here, before naming and appending, discards the layer without using up a number or
    // changing the list.
    if (layer->FaceCount() == 0)
        return nullptr;
    layer->SetName(NewInsertName());
    TTileObject3DLayer* result = layer.get();
    entries.push_back(Entry{std::move(id), std::move(layer)});
    // Index reads the entry through its position, so it can only follow the push_back.
    Index(entries.size() - 1);
    return result;
}

// Replaces the layer's faces by those of one cell. The old faces go even when cell is null, and
// the cell's corners may be changed in place. Without idData the face fills the cell uncentred and
// uncut.
bool TTileLayer3DList::BuildInsertFaces(TObject3DLayer* layer, TTileInsertCell* cell,
                                        const TTileLayer3DListIdData* idData)
{
    if (!layer)
        return false;
    layer->ClearFaces();
    if (!cell)
        return false;

    if (idData) {
        // Centre the tile across the cell when their widths differ by 1 mm or more.
        const TPoint p1{TruncToInt(cell->First[0]), TruncToInt(cell->First[1])};
        const TPoint p2{TruncToInt(cell->Second[0]), TruncToInt(cell->Second[1])};
        const double cellWidth = ObliczDL(p1, p2);
        const double d = cellWidth - idData->TileWidth;
        // A cell without plan width has no across-direction to centre along;
        // its corners are kept.
        if ((d <= -1.0 || d >= 1.0) && cellWidth > 0.0) {
            // Each end moves by half the difference: a 300 mm cell with a 200 mm tile has d = 100
            // and t = 1/6, so 50 mm at either end. A tile wider than the cell makes t negative,
            // and the ends move outwards.
            const double t = d * 0.5 / cellWidth;
            // Both points are worked out from the original ends before either corner is replaced.
            const TPoint a = InterpolatePoint2D(p1, p2, t);
            const TPoint b = InterpolatePoint2D(p2, p1, t);
            cell->SetFirstCorner(static_cast<float>(a.x), static_cast<float>(a.y), cell->First[2]);
            cell->SetSecondCorner(static_cast<float>(b.x), static_cast<float>(b.y),
                                  cell->Second[2]);
        }
    }
    const double x1 = cell->First[0], y1 = cell->First[1], z1 = cell->First[2];
    const double x2 = cell->Second[0], y2 = cell->Second[1], z2 = cell->Second[2];
    // Centres in height likewise, but without the 1 mm threshold: a cell 300 high with a tile of
    // 200 gives 50, taken off at the bottom and the top. A taller tile gives a negative offset and
    // sticks out of the cell.
    const double offset = idData ? ((z2 - z1) - static_cast<double>(idData->TileHeight)) * 0.5 : 0.0;

    std::unique_ptr<TFace3D> face = MakeFace(P(x1, y1, z1 + offset), P(x2, y2, z1 + offset),
                                             P(x2, y2, z2 - offset), P(x1, y1, z2 - offset));
    if (idData && idData->Wall) {
        std::vector<std::unique_ptr<TFace3D>> pieces =
            idData->Wall->BuildTileLayerFaces(face, idData->ZoneName);
        // With no pieces returned the whole face is used, provided the wall has left it in place.
        // Normals are computed again because the wall may have altered the corners.
        if (!pieces.empty()) {
            for (auto& piece : pieces) {
                piece->ComputeNormal();
                layer->AddFace(piece.release(), true);
            }
        } else if (face) {
            face->ComputeNormal();
            layer->AddFace(face.release(), true);
        }
    } else {
        layer->AddFace(face.release(), true);
    }
    return layer->FaceCount() > 0;
}

const TTileLayer3DListIdData* TTileLayer3DList::FindIdDataOfLayer(const TObject3DLayer* layer) const
{
    const std::size_t position = PositionOf(layer);
    return position == kNone ? nullptr : entries[position].id.get();
}

// Finds the entry without a search, from the position the layer remembers. The comparison catches
// a layer that belongs to another list or to none; the layer itself must still exist, as it is
// read.
std::size_t TTileLayer3DList::PositionOf(const TObject3DLayer* layer) const
{
    if (!layer)
        return kNone;
    const std::size_t position = layer->insertListPosition;
    return position < entries.size() && entries[position].layer.get() == layer ? position : kNone;
}

bool TTileLayer3DList::HasInsertAt(const void* gridKey, std::int32_t row, std::int32_t column) const
{
    // Drop takes its record out of byCell, so a hit here is a live insert, not a hole.
    return byCell.find(CellKey{gridKey, row, column}) != byCell.end();
}

// Walks a grid's inserts in list order: start with a null after, then pass the layer last
// returned. That layer must still be in the list, so fetch the next one before removing it.
TTileObject3DLayer* TTileLayer3DList::NextLayerOfGrid(const TObject3DLayer* after, const void* gridKey) const
{
    const auto grid = byGrid.find(gridKey);
    if (grid == byGrid.end())
        return nullptr;
    const std::vector<std::size_t>& positions = grid->second;
    auto next = positions.begin();
    if (after) {
        // After an insert of this grid only.
        const std::size_t at = PositionOf(after);
        if (at == kNone || entries[at].id->GridCreator != gridKey)
            return nullptr;
        // With the grid's positions 2, 5 and 9 and after at 5, the walk goes on at 9.
        next = std::upper_bound(positions.begin(), positions.end(), at);
    }
    ++workDone;
    for (; next != positions.end(); ++next, ++workDone)
        if (entries[*next].id)
            return entries[*next].layer.get();
    return nullptr;
}

// A null key removes nothing, even if inserts without a grid key are listed.
bool TTileLayer3DList::RemoveInsertsOfGrid(const void* gridKey)
{
    const auto grid = gridKey ? byGrid.find(gridKey) : byGrid.end();
    if (grid == byGrid.end())
        return false;
    bool removed = false;
    workDone += grid->second.size();
    for (const std::size_t position : grid->second)
        if (entries[position].id) {
            Drop(position);
            removed = true;
        }
    // The list goes before DropHolesIfMany, since a rebuild clears byGrid and would leave this
    // iterator dangling.
    byGrid.erase(grid);
    DropHolesIfMany();
    return removed;
}

// Destroys the layer, so the caller's pointer is dead once this returns true.
bool TTileLayer3DList::RemoveLayer(const TTileObject3DLayer* layer)
{
    const std::size_t position = PositionOf(layer);
    if (position == kNone)
        return false;
    Drop(position);
    DropHolesIfMany();
    return true;
}

bool TTileLayer3DList::RemoveObject3DLayer(const TObject3DLayer* layer)
{
    // The cast gives null for a null pointer as well as for a layer of another type, and both
    // return false.
    const auto* tileLayer = dynamic_cast<const TTileObject3DLayer*>(layer);
    return tileLayer && RemoveLayer(tileLayer);
}

// Maps old grid keys to new ones; a null new key removes the grid's inserts.
void TTileLayer3DList::MoveInsertsToGrids(const std::map<const void*, const void*>& moved)
{
    // Only the inserts of the grids named are looked at, found through
    // their grids' lists: a change of walls that gives one wall new grids
    // does not list the inserts of every wall afresh. The lists are all
    // taken first, so that grids passed on to each other swap their inserts.
    std::vector<std::pair<const void*, std::vector<std::size_t>>> taken;
    for (const auto& [from, to] : moved) {
        if (from == to)
            continue;
        // With A to B and B to A, both lists are out of the index before either is put back, so
        // neither grid's inserts are moved twice.
        auto list = byGrid.extract(from);
        if (!list.empty())
            taken.emplace_back(to, std::move(list.mapped()));
    }
    bool dropped = false;
    for (auto& [to, positions] : taken) {
        workDone += positions.size();
        std::vector<std::size_t> kept;
        kept.reserve(positions.size());
        for (const std::size_t position : positions) {
            Entry& e = entries[position];
            if (!e.id)
                continue;  // a hole
            if (!to) {
                Drop(position);
                dropped = true;
                continue;
            }
            // The old key is still needed to find the record, so GridCreator is changed only
            // afterwards. Extracting the node allows its key to be changed without building a new
            // record.
            const auto [first, last] = byCell.equal_range(CellKey{e.id->GridCreator, e.id->Row, e.id->Column});
            for (auto it = first; it != last; ++it, ++workDone)
                if (it->second == position) {
                    auto node = byCell.extract(it);
                    node.key().grid = to;
                    byCell.insert(std::move(node));
                    break;
                }
            e.id->GridCreator = to;
            kept.push_back(position);
        }
        // Going on would leave an empty list for the new grid in byGrid.
        if (kept.empty())
            continue;
        // The grid's list stays in list order.
        std::vector<std::size_t>& list = byGrid[to];
        std::vector<std::size_t> merged;
        merged.reserve(list.size() + kept.size());
        // Both lists are in rising order: 1, 6 merged with 3, 4 gives 1, 3, 4, 6.
        std::merge(list.begin(), list.end(), kept.begin(), kept.end(), std::back_inserter(merged));
        list = std::move(merged);
    }
    // Held back until all lists are done, because a rebuild would renumber the positions still
    // waiting in taken.
    if (dropped)
        DropHolesIfMany();
}

// Makes room ahead of adding many inserts, so that neither the entries nor the cell index has to
// grow step by step.
void TTileLayer3DList::Reserve(std::size_t more)
{
    entries.reserve(entries.size() + more);
    byCell.reserve(byCell.size() + more);
}

// Destroys all the layers. The last number given out is kept, so names from before do not come
// back.
void TTileLayer3DList::Clear()
{
    entries.clear();
    holes = 0;
    byCell.clear();
    byGrid.clear();
}
