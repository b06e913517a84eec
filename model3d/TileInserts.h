#pragma once
// Tile inserts: single decorative tiles put into one cell of a wall zone's tile
// grid. The list (the project's, TDocumentModel::TileInserts) owns each
// insert's layer and its identity (grid, cell, tile size, wall, zone). Callers
// show the layers in the wall's 3D object as shared layers and must take a
// layer off that object before removing it here.
//
// The tile grid and the wall belong to the walls library, which builds on this
// one; they are reached through the two small interfaces below (the walls
// library adapts TVirtualGridCreator and TWallSegment to them).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model3d/Face3D.h"
#include "model3d/Object3DLayer.h"

// One cell of a wall grid in 3D: the first corner is the bottom of one vertical
// edge, the second the top of the other (plan (x1, y1) to (x2, y2), height z1 to z2).
struct TTileInsertCell {
    float First[3] = {0, 0, 0};
    float Second[3] = {0, 0, 0};
    std::int32_t Column = -1;
    std::int32_t Row = -1;

    void SetFirstCorner(float x, float y, float z) { First[0] = x; First[1] = y; First[2] = z; }
    void SetSecondCorner(float x, float y, float z) { Second[0] = x; Second[1] = y; Second[2] = z; }
};

// The tile grid of one wall zone, as the inserts need it.
class TTileInsertGrid {
public:
    virtual ~TTileInsertGrid();
    // What identifies the grid: the grid creator's address. Inserts remember
    // this key only, so an adapter may be a short-lived object.
    virtual const void* GridKey() const = 0;
    virtual std::int32_t GetRowCount() const = 0;
    virtual std::int32_t GetColumnCount() const = 0;
    // The cell mapped into 3D; null without a grid or outside it (-1 included).
    virtual std::unique_ptr<TTileInsertCell> CellCornersIn3D(std::int32_t row,
                                                             std::int32_t column) const = 0;
};

// The wall that clips an insert's face to its zone band and around its openings.
class TTileInsertWall {
public:
    virtual ~TTileInsertWall();
    // Either returns the pieces that replace face (face kept for the caller),
    // or returns nothing and leaves face changed in place, or returns nothing
    // and resets face (it lay wholly in an opening).
    virtual std::vector<std::unique_ptr<TFace3D>> BuildTileLayerFaces(
        std::unique_ptr<TFace3D>& face, const std::string& zoneName) const = 0;
};

// The identity of one insert.
struct TTileLayer3DListIdData {
    const void* GridCreator = nullptr;       // key of the zone's grid (not owned)
    TTileObject3DLayer* Layer = nullptr;     // the insert's layer (owned by the list entry)
    std::shared_ptr<const TTileInsertWall> Wall;  // may be null; the wall itself is not owned
    std::int32_t Row = -1;
    std::int32_t Column = -1;
    std::int32_t TileWidth = 0;   // millimetres along the wall
    std::int32_t TileHeight = 0;  // millimetres
    std::string ZoneName;         // the wall layer the insert lies on, e.g. "SCIANA_PLYTKI"
};

// The list keeps the inserts in the order they were added and finds them by
// cell and by grid through indexes of its own, and by layer through the
// place each of its layers carries, so that a zone of many thousands of
// inserts costs each look-up the same as a zone of one.
// An insert taken out leaves a hole that a later look-up steps over; the
// holes are dropped once they outnumber the inserts.
class TTileLayer3DList {
public:
    TTileLayer3DList() = default;
    ~TTileLayer3DList();
    TTileLayer3DList(const TTileLayer3DList&) = delete;
    TTileLayer3DList& operator=(const TTileLayer3DList&) = delete;

    // The insert of (grid, row, column) with this tile size when there is one
    // (returned untouched); otherwise, with create set and a grid, a new insert
    // over that cell, or over every cell of the grid (two faces per cell, both
    // sides) when the cell does not exist. Null when nothing was made.
    TTileObject3DLayer* AddTileInsert(const TTileInsertGrid* grid, std::int32_t row,
                                      std::int32_t column, std::int32_t tileWidth,
                                      std::int32_t tileHeight, bool create,
                                      std::shared_ptr<const TTileInsertWall> wall,
                                      const std::string& zoneName);
    // Replaces the layer's faces by one face over the cell, centred for the tile
    // size of idData and clipped by its wall. cell may be changed (centring).
    // True when the layer has a face afterwards.
    bool BuildInsertFaces(TObject3DLayer* layer, TTileInsertCell* cell,
                          const TTileLayer3DListIdData* idData);

    // The identity of an insert's layer; null for a layer that is none.
    const TTileLayer3DListIdData* FindIdDataOfLayer(const TObject3DLayer* layer) const;
    // Whether some insert lies in that cell of the grid.
    bool HasInsertAt(const void* gridKey, std::int32_t row, std::int32_t column) const;
    // Walks the inserts of one grid in list order: start with null, pass the
    // result back until null comes.
    TTileObject3DLayer* NextLayerOfGrid(const TObject3DLayer* after, const void* gridKey) const;
    // Calls visit(layer, idData) for each insert of one grid, in list order;
    // visit may not add or remove inserts.
    template <typename Visit>
    void ForEachInsertOfGrid(const void* gridKey, Visit visit) const
    {
        const auto it = byGrid.find(gridKey);
        if (it == byGrid.end())
            return;
        for (const std::size_t position : it->second)
            if (const Entry& e = entries[position]; e.id)
                visit(*e.layer, *e.id);
    }
    bool RemoveInsertsOfGrid(const void* gridKey);
    // These delete the layer: take it off its 3D object first.
    bool RemoveLayer(const TTileObject3DLayer* layer);
    bool RemoveObject3DLayer(const TObject3DLayer* layer);
    // Gives the inserts of each grid named in `moved` the grid it maps to, in
    // one pass over the list: a null grid deletes them (take their layers off
    // their 3D objects first). Grids not named keep their inserts.
    void MoveInsertsToGrids(const std::map<const void*, const void*>& moved);
    void Clear();

    // While one lives, a new insert's name is checked against the numbered
    // names the list held when the first was given out, not against every
    // insert (names given out since have lower numbers than any to come):
    // many inserts added at once (the walls laid again) then cost each what
    // one does, and nothing at all when no name held is numbered that high.
    // Nothing may rename an insert meanwhile. Nests.
    class AddingMany {
    public:
        explicit AddingMany(TTileLayer3DList& list);
        ~AddingMany();
        AddingMany(const AddingMany&) = delete;
        AddingMany& operator=(const AddingMany&) = delete;

    private:
        TTileLayer3DList& list_;
    };

    // Room for that many more inserts, so that adding them grows no index.
    void Reserve(std::size_t more);
    int Count() const { return static_cast<int>(entries.size() - holes); }
    // How many entries the calling thread's lists have looked at so far in
    // their look-ups, adds and removals: a measure of their cost that a
    // caller can bound.
    static std::uint64_t WorkDone();
    // The i-th insert in list order.
    const TTileLayer3DListIdData* IdData(int i) const
    {
        DropHoles();
        return entries[static_cast<std::size_t>(i)].id.get();
    }
    TTileObject3DLayer* LayerAt(int i) const
    {
        DropHoles();
        return entries[static_cast<std::size_t>(i)].layer.get();
    }

private:
    // Both null once the insert is taken out (a hole).
    struct Entry {
        std::unique_ptr<TTileLayer3DListIdData> id;
        std::unique_ptr<TTileObject3DLayer> layer;
    };
    struct CellKey {
        const void* grid;
        std::int32_t row, column;
        friend bool operator==(const CellKey&, const CellKey&) = default;
    };
    struct CellHash {
        std::size_t operator()(const CellKey& k) const;
    };
    std::string NewInsertName() const;
    // The position of the list's entry of that layer; none when the layer
    // is not one of the list's.
    std::size_t PositionOf(const TObject3DLayer* layer) const;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    void Index(std::size_t position) const;
    // Takes the insert at `position` out, leaving a hole.
    void Drop(std::size_t position);
    // Drops the holes when they outnumber the inserts (or all of them).
    void DropHolesIfMany();
    void DropHoles() const;
    // Drops the holes and lists every insert afresh.
    void Reindex() const;

    // Mutable: dropping the holes moves no insert, only where it is listed.
    mutable std::vector<Entry> entries;
    mutable std::size_t holes = 0;
    // A cell's inserts (never holes); a grid's in list order, holes among them.
    mutable std::unordered_multimap<CellKey, std::size_t, CellHash> byCell;
    mutable std::unordered_map<const void*, std::vector<std::size_t>> byGrid;
    int addingMany = 0;
    // While adding many: the numbers of the names held, in order, listed
    // when the first is given out.
    mutable bool namesListed = false;
    mutable std::vector<std::uint64_t> listedNumbers;
};
