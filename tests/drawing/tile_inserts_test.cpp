// The tile insert list on grids given cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "model3d/TileInserts.h"

namespace {

// A wall grid along +x at y = 0: cell (r, c) spans x c*w..(c+1)*w, z r*h..(r+1)*h,
// unless a cell is given explicitly.
class TestGrid : public TTileInsertGrid {
public:
    // The default cell of 300 by 200 is also the tile size many tests here ask for, so their
    // inserts fill the cell exactly and nothing is centred.
    TestGrid(int rows, int columns, float w = 300, float h = 200)
        : rows_(rows), columns_(columns), w_(w), h_(h)
    {
    }
    // The address is the identity, so two grids of the same shape stay apart, and a grid must not
    // move while a list refers to it.
    const void* GridKey() const override { return this; }
    std::int32_t GetRowCount() const override { return rows_; }
    std::int32_t GetColumnCount() const override { return columns_; }
    std::unique_ptr<TTileInsertCell> CellCornersIn3D(std::int32_t r, std::int32_t c) const override
    {
        ++asked;
        // Cells given by SetCell win over the computed ones and are looked up before the range
        // check, so they may even lie outside the row and column counts.
        const auto it = special.find({r, c});
        if (it != special.end())
            return std::make_unique<TTileInsertCell>(it->second);
        if (r < 0 || c < 0 || r >= rows_ || c >= columns_)
            return nullptr;
        auto cell = std::make_unique<TTileInsertCell>();
        cell->SetFirstCorner(static_cast<float>(c) * w_, 0, static_cast<float>(r) * h_);
        cell->SetSecondCorner(static_cast<float>(c + 1) * w_, 0, static_cast<float>(r + 1) * h_);
        cell->Row = r;
        cell->Column = c;
        return cell;
    }
    void SetCell(int r, int c, float x1, float y1, float z1, float x2, float y2, float z2)
    {
        TTileInsertCell cell;
        cell.SetFirstCorner(x1, y1, z1);
        cell.SetSecondCorner(x2, y2, z2);
        special[{r, c}] = cell;
    }

    mutable int asked = 0;

private:
    int rows_, columns_;
    float w_, h_;
    std::map<std::pair<int, int>, TTileInsertCell> special;
};

struct Span {
    double x1, x2, z1, z2;
};

// The single face of an insert: corners 0 and 1 at the bottom, 2 and 3 at the top.
Span FaceSpan(const TObject3DLayer* l)
{
    // The checks here report without stopping, so a layer passed in must have at least one face.
    // The four equalities below show that the quad is a rectangle seen in x and z, which is why
    // two x values and two z values are enough to describe it.
    EXPECT_EQ(l->FaceCount(), 1);
    const TFaceRef f = l->Face(0);
    EXPECT_EQ(f.Corner(0).x, f.Corner(3).x);
    EXPECT_EQ(f.Corner(1).x, f.Corner(2).x);
    EXPECT_EQ(f.Corner(0).z, f.Corner(1).z);
    EXPECT_EQ(f.Corner(2).z, f.Corner(3).z);
    return {f.Corner(0).x, f.Corner(1).x, f.Corner(0).z, f.Corner(2).z};
}

TEST(TileInserts, CentredInTheCell)
{
    struct Case {
        const char* what;
        float x1, x2, z1, z2;  // the cell (y 0)
        int w, h;              // the insert's tile
        Span expected;
    };
    // A side starts at the cell's start plus half the difference: a 600 wide cell and a 200 wide
    // tile give (600 - 200) / 2 = 200, hence 200..400. A larger tile overhangs: (300 - 400) / 2 =
    // -50 moves the start from 300 to 250. The expected 200.4f needs its f, because the float and
    // the double 200.4 differ by more than the 1e-9 allowed.
    const Case cases[] = {
        {"narrower and lower", 0, 600, 0, 300, 200, 200, {200, 400, 50, 250}},
        {"same size", 300, 600, 200, 400, 300, 200, {300, 600, 200, 400}},
        {"wider and taller overhangs", 300, 600, 0, 200, 400, 300, {250, 650, -50, 250}},
        // Under 1 mm of difference after truncation: the float corners stay.
        {"within a millimetre", 0, 200.4f, 0, 200, 200, 200, {0, 200.4f, 0, 200}},
        // 0.6..201.0 truncates to 0..201, a difference of 1: the corners become
        // the whole-millimetre points of the centring (the half millimetre at
        // each end rounds back onto the cell).
        {"truncated width", 0.6f, 201.0f, 0, 200, 200, 200, {0, 201, 0, 200}},
    };
    for (const Case& c : cases) {
        TestGrid grid(1, 1);
        grid.SetCell(0, 0, c.x1, 0, c.z1, c.x2, 0, c.z2);
        TTileLayer3DList list;
        TTileObject3DLayer* l = list.AddTileInsert(&grid, 0, 0, c.w, c.h, true, nullptr, "SCIANA_PLYTKI");
        ASSERT_NE(l, nullptr) << c.what;
        const Span s = FaceSpan(l);
        EXPECT_NEAR(s.x1, c.expected.x1, 1e-9) << c.what;
        EXPECT_NEAR(s.x2, c.expected.x2, 1e-9) << c.what;
        EXPECT_NEAR(s.z1, c.expected.z1, 1e-9) << c.what;
        EXPECT_NEAR(s.z2, c.expected.z2, 1e-9) << c.what;
        // The face looks out of the wall (-y for corners running along +x, up).
        EXPECT_NEAR(l->Face(0)->Normal().y, -1.0, 1e-6) << c.what;
        EXPECT_TRUE(l->Shared) << c.what;
        EXPECT_EQ(l->Tile, nullptr);
    }
}

TEST(TileInserts, BuildInsertFacesWithoutIdDataOrCell)
{
    TTileLayer3DList list;
    TTileObject3DLayer layer(nullptr);
    layer.AddQuad({0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0});
    TTileInsertCell cell;
    cell.SetFirstCorner(0, 0, 0);
    cell.SetSecondCorner(600, 0, 300);
    // Null id data means no tile size, so nothing is centred and the face takes the cell's
    // corners.
    ASSERT_TRUE(list.BuildInsertFaces(&layer, &cell, nullptr));
    const Span s = FaceSpan(&layer);  // exactly the cell, the old face gone
    EXPECT_EQ(s.x1, 0);
    EXPECT_EQ(s.x2, 600);
    EXPECT_EQ(s.z1, 0);
    EXPECT_EQ(s.z2, 300);

    EXPECT_FALSE(list.BuildInsertFaces(&layer, nullptr, nullptr));
    EXPECT_EQ(layer.FaceCount(), 0);  // cleared even so
    EXPECT_FALSE(list.BuildInsertFaces(nullptr, &cell, nullptr));

    // A cell with no plan width keeps its corners rather than dividing by zero.
    TTileLayer3DListIdData id;
    id.TileWidth = 200;
    id.TileHeight = 300;
    cell.SetFirstCorner(5, 5, 0);
    cell.SetSecondCorner(5.5f, 5, 300);
    // Both x values truncate to 5, giving a whole-millimetre width of 0. The tile's 200 differs
    // from that, so only the zero-width rule keeps the centring from going ahead; the height of
    // 300 matches the cell and plays no part.
    ASSERT_TRUE(list.BuildInsertFaces(&layer, &cell, &id));
    EXPECT_FLOAT_EQ(cell.First[0], 5.0f);
    EXPECT_FLOAT_EQ(cell.Second[0], 5.5f);
}

TEST(TileInserts, SameCellAndSizeGivesTheSameInsert)
{
    TestGrid grid(3, 4);
    TTileLayer3DList list;
    TTileObject3DLayer* a = list.AddTileInsert(&grid, 1, 2, 300, 200, true, nullptr, "SCIANA_PLYTKI");
    ASSERT_NE(a, nullptr);
    // Grid, row, column and tile size decide which insert is meant; the zone name does not. A
    // match is returned even with create off, and the insert keeps the zone name it was made with.
    EXPECT_EQ(list.AddTileInsert(&grid, 1, 2, 300, 200, true, nullptr, "OTHER"), a);
    EXPECT_EQ(list.AddTileInsert(&grid, 1, 2, 300, 200, false, nullptr, ""), a);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IdData(0)->ZoneName, "SCIANA_PLYTKI");  // nothing changed

    // Another tile size: a second insert for the same cell; the first untouched.
    const Span before = FaceSpan(a);
    TTileObject3DLayer* b = list.AddTileInsert(&grid, 1, 2, 150, 200, true, nullptr, "SCIANA_PLYTKI");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(FaceSpan(a).x1, before.x1);
    // Cell (1, 2) starts at 600 and is 300 wide, so a 150 wide tile begins (300 - 150) / 2 = 75
    // further on.
    EXPECT_EQ(FaceSpan(b).x1, 600 + 75);

    const TTileLayer3DListIdData* id = list.FindIdDataOfLayer(b);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Layer, b);
    EXPECT_EQ(id->GridCreator, &grid);
    EXPECT_EQ(id->Row, 1);
    EXPECT_EQ(id->Column, 2);
    EXPECT_EQ(id->TileWidth, 150);
    EXPECT_EQ(id->TileHeight, 200);
    TObject3DLayer plain;
    EXPECT_EQ(list.FindIdDataOfLayer(&plain), nullptr);
    EXPECT_EQ(list.FindIdDataOfLayer(nullptr), nullptr);
}

TEST(TileInserts, NothingMadeWithoutCreateGridOrFaces)
{
    TestGrid grid(3, 4);
    TTileLayer3DList list;
    EXPECT_EQ(list.AddTileInsert(&grid, 0, 0, 300, 200, false, nullptr, ""), nullptr);
    EXPECT_EQ(list.AddTileInsert(nullptr, 0, 0, 300, 200, true, nullptr, ""), nullptr);
    TestGrid empty(0, 0);
    EXPECT_EQ(list.AddTileInsert(&empty, -1, -1, 0, 0, true, nullptr, ""), nullptr);
    EXPECT_EQ(list.AddTileInsert(&empty, 0, 0, 300, 200, true, nullptr, ""), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TileInserts, WholeGridCoversEveryCellFromBothSides)
{
    TestGrid grid(3, 4);
    TTileLayer3DList list;
    // Row and column -1 ask for one insert over the entire grid; the cells are covered at full
    // size, so the tile size of 0 has no effect. The one layer holds two faces per cell: 3 * 4 * 2
    // = 24.
    TTileObject3DLayer* l = list.AddTileInsert(&grid, -1, -1, 0, 0, true, nullptr, "");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->FaceCount(), 24);
    for (int i = 0; i < 24; i += 2) {
        const TFaceRef front = l->Face(i);
        const TFaceRef back = l->Face(i + 1);
        // The first face of a pair looks to +y, the opposite way from a single insert, so it is
        // the second one that looks out of the wall.
        EXPECT_NEAR(front.Normal().y, 1.0, 1e-6) << i;
        EXPECT_NEAR(back.Normal().y, -1.0, 1e-6) << i;
        EXPECT_EQ(front.Corner(0).z, back.Corner(3).z);
    }
    // Cell (1, 2) is the 7th cell in row-major order: faces 12 and 13.
    EXPECT_EQ(l->Face(12)->Corner(0).x, 600);
    EXPECT_EQ(l->Face(12)->Corner(1).x, 900);
    EXPECT_EQ(l->Face(12)->Corner(0).z, 400);  // first face starts at the top
    EXPECT_EQ(l->Face(13)->Corner(0).z, 200);
}

TEST(TileInserts, NamesAreUniqueDecimalTicks)
{
    TestGrid grid(10, 10);
    TTileLayer3DList list;
    std::set<std::string> names;
    // Made in one go, most of these share a millisecond.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            TTileObject3DLayer* l = list.AddTileInsert(&grid, r, c, 300, 200, true, nullptr, "Z");
            ASSERT_NE(l, nullptr);
            const std::string n = l->GetName();
            // rfind from position 0 can match only at the start, so this is a prefix check. The
            // prefix is 12 characters long, hence the substr(12) for the digits.
            ASSERT_EQ(n.rfind("TILE_INSERT_", 0), 0u) << n;
            const std::string digits = n.substr(12);
            ASSERT_FALSE(digits.empty());
            for (char ch : digits)
                ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(ch))) << n;
            names.insert(n);
        }
    EXPECT_EQ(names.size(), 100u);
    // Also unique against a list whose entries were renamed by someone (a
    // project loader taking names from a file).
    list.LayerAt(0)->SetName("TILE_INSERT_" + std::to_string(std::stoull(list.LayerAt(99)->GetName().substr(12)) + 1));
    // Every cell of the first grid already has an insert of this size and would just return it, so
    // a second grid is needed to force a new name. Entry 0 now holds the last number plus one, the
    // one a plain counter would give next.
    TestGrid other(1, 1);
    TTileObject3DLayer* l = list.AddTileInsert(&other, 0, 0, 300, 200, true, nullptr, "Z");
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->GetName(), list.LayerAt(0)->GetName());
}

// Added many at once, the new names step over the numbered names the list
// holds: a block of them just ahead of the counter (where the next names
// fall), with a number held twice, and names that only look numbered.
TEST(TileInserts, NamesAddedManyAtOnceStepOverTheNamesHeld)
{
    TestGrid grid(100, 100);
    TTileLayer3DList list;
    constexpr int kHeld = 3000;
    for (int i = 0; i < kHeld; ++i)
        ASSERT_NE(list.AddTileInsert(&grid, i / 100, i % 100, 300, 200, true, nullptr, "Z"), nullptr);
    const std::uint64_t last = std::stoull(list.LayerAt(kHeld - 1)->GetName().substr(12));
    for (int i = 0; i < kHeld; ++i)
        list.LayerAt(i)->SetName("TILE_INSERT_" + std::to_string(last + 1 + static_cast<std::uint64_t>(i)));
    // Entry 6 holds last + 7, so that number is now held twice and last + 3000 by no entry.
    list.LayerAt(kHeld - 1)->SetName(list.LayerAt(6)->GetName());  // a number held twice
    // Entries 8 and 9 give up last + 9 and last + 10 for look-alikes, one with a leading zero and
    // one with a trailing letter. Reading only the digits would take them for those numbers.
    list.LayerAt(8)->SetName("TILE_INSERT_0" + std::to_string(last + 9));
    list.LayerAt(9)->SetName("TILE_INSERT_" + std::to_string(last + 10) + "x");
    std::set<std::string> held;
    for (int i = 0; i < kHeld; ++i)
        held.insert(list.LayerAt(i)->GetName());

    std::set<std::string> made;
    {
        // The object marks the bulk add through its lifetime, so it needs a name: an unnamed
        // temporary would end with this statement, before the first insert is added.
        const TTileLayer3DList::AddingMany adding(list);
        for (int i = 0; i < 50; ++i) {
            // Rows 0 to 29 are full, so row 30 is the first with free cells; a used cell would
            // hand back an old insert with an old name.
            TTileObject3DLayer* l = list.AddTileInsert(&grid, 30 + i / 100, i % 100, 300, 200, true, nullptr, "Z");
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(held.count(l->GetName()), 0u) << l->GetName();
            EXPECT_TRUE(made.insert(l->GetName()).second) << l->GetName();
        }
    }
    // Without the list growing meanwhile, one more still steps over them.
    TTileObject3DLayer* l = list.AddTileInsert(&grid, 99, 99, 300, 200, true, nullptr, "Z");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(held.count(l->GetName()) + made.count(l->GetName()), 0u) << l->GetName();
}

TEST(TileInserts, WalkAndRemoveByGrid)
{
    TestGrid a(2, 2), b(2, 2);
    TTileLayer3DList list;
    TTileObject3DLayer* a1 = list.AddTileInsert(&a, 0, 0, 300, 200, true, nullptr, "Z");
    TTileObject3DLayer* b1 = list.AddTileInsert(&b, 0, 0, 300, 200, true, nullptr, "Z");
    TTileObject3DLayer* a2 = list.AddTileInsert(&a, 1, 1, 300, 200, true, nullptr, "Z");
    TTileObject3DLayer* b2 = list.AddTileInsert(&b, 1, 0, 300, 200, true, nullptr, "Z");
    ASSERT_EQ(list.Count(), 4);

    std::vector<TTileObject3DLayer*> walked;
    // Null starts the walk and the last result continues it, so an insert must not be removed
    // before the walk has moved past it.
    for (TTileObject3DLayer* l = list.NextLayerOfGrid(nullptr, &a); l; l = list.NextLayerOfGrid(l, &a))
        walked.push_back(l);
    EXPECT_EQ(walked, (std::vector<TTileObject3DLayer*>{a1, a2}));
    EXPECT_EQ(list.NextLayerOfGrid(b1, &a), nullptr);  // not an insert of that grid
    EXPECT_EQ(list.NextLayerOfGrid(nullptr, nullptr), nullptr);

    TestGrid none(1, 1);
    EXPECT_FALSE(list.RemoveInsertsOfGrid(&none));
    EXPECT_FALSE(list.RemoveInsertsOfGrid(nullptr));
    // a1 and a2 are freed here with their entries and must not be used again; the remaining
    // inserts close up and keep their order.
    EXPECT_TRUE(list.RemoveInsertsOfGrid(&a));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.LayerAt(0), b1);
    EXPECT_EQ(list.LayerAt(1), b2);

    TObject3DLayer plain;
    EXPECT_FALSE(list.RemoveObject3DLayer(&plain));
    EXPECT_FALSE(list.RemoveObject3DLayer(nullptr));
    // Both plain and stranger live on the stack, so a call that refuses them must not free them
    // either.
    TTileObject3DLayer stranger(nullptr);
    EXPECT_FALSE(list.RemoveLayer(&stranger));
    EXPECT_FALSE(list.RemoveLayer(nullptr));
    EXPECT_TRUE(list.RemoveObject3DLayer(static_cast<TObject3DLayer*>(b1)));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.LayerAt(0), b2);
    EXPECT_TRUE(list.RemoveLayer(b2));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.RemoveInsertsOfGrid(&b));  // empty list
}

TEST(TileInserts, ClearingOrFreeingTheListFreesItsInserts)
{
    auto l = std::make_unique<TTileLayer3DList>();
    TestGrid grid(1, 1);
    ASSERT_NE(l->AddTileInsert(&grid, 0, 0, 300, 200, true, nullptr, "Z"), nullptr);
    l->Clear();
    EXPECT_EQ(l->Count(), 0);
    ASSERT_NE(l->AddTileInsert(&grid, 0, 0, 300, 200, true, nullptr, "Z"), nullptr);
    l.reset();  // frees the insert with it (leak-checked under ASan)
}

// The list finds its inserts through indexes and leaves holes where inserts
// went: random edits answered as a plain list in add order answers them
// (first of a cell, walks by grid, counts and places, carried grids).
TEST(TileInserts, RandomEditsAnswerAsAListInAddOrder)
{
    std::vector<std::unique_ptr<TestGrid>> grids;
    for (int i = 0; i < 4; ++i)
        grids.push_back(std::make_unique<TestGrid>(3, 3));
    // One insert as the plain list sees it; the order of the vector is the order of adding. The
    // tile height is left out because it is 100 throughout.
    struct Kept {
        TTileObject3DLayer* layer;
        const void* grid;
        int row, column, width;
    };
    // The fixed seed and the plain remainder in pick give the same edits on every run, so a
    // failure can be repeated; the results of a standard distribution may differ between
    // libraries.
    std::mt19937 random(89);
    for (int round = 0; round < 20; ++round) {
        TTileLayer3DList list;
        std::vector<Kept> model;
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 400; ++step) {
            // Out of ten values, five add, two remove one insert, one empties a grid, one carries
            // grids over and one changes nothing. A single removal drawn while nothing is held
            // does nothing either.
            const int what = pick(10);
            if (what < 5) {
                TestGrid& g = *grids[static_cast<std::size_t>(pick(4))];
                const int r = pick(3), c = pick(3), w = 100 * (1 + pick(2));
                // Only the oldest insert of a cell is compared, whatever its width. If a cell
                // holds 100 and then 200, asking for 200 again adds a third insert, because the
                // first one found is 100 wide.
                const auto first = std::find_if(model.begin(), model.end(), [&](const Kept& k) {
                    return k.grid == &g && k.row == r && k.column == c;
                });
                TTileObject3DLayer* l = list.AddTileInsert(&g, r, c, w, 100, true, nullptr, "Z");
                ASSERT_NE(l, nullptr);
                if (first != model.end() && first->width == w)
                    EXPECT_EQ(l, first->layer);
                else
                    model.push_back({l, &g, r, c, w});
            } else if (what < 7 && !model.empty()) {
                const auto k = model.begin() + pick(static_cast<int>(model.size()));
                EXPECT_TRUE(list.RemoveLayer(k->layer));
                model.erase(k);
            } else if (what == 7) {
                const void* g = grids[static_cast<std::size_t>(pick(4))].get();
                const bool any = std::any_of(model.begin(), model.end(), [g](const Kept& k) { return k.grid == g; });
                EXPECT_EQ(list.RemoveInsertsOfGrid(g), any);
                std::erase_if(model, [g](const Kept& k) { return k.grid == g; });
            } else if (what == 8) {
                // Grids carried onto others, one dropped, in one pass.
                std::map<const void*, const void*> moved{{grids[0].get(), grids[1].get()},
                                                         {grids[1].get(), grids[0].get()},
                                                         {grids[2].get(), nullptr}};
                // Grids 0 and 1 trade inserts, grid 2 loses its own, and grid 3, not in the map,
                // is left alone. One pass matters: moving 0 to 1 and then 1 to 0 would put all of
                // them on grid 0.
                list.MoveInsertsToGrids(moved);
                // Dropped first, so the loop below never writes a null grid into the model.
                std::erase_if(model, [&](const Kept& k) { return k.grid == grids[2].get(); });
                for (Kept& k : model)
                    if (const auto it = moved.find(k.grid); it != moved.end())
                        k.grid = it->second;
            }
            ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
            for (const auto& g : grids) {
                std::vector<TTileObject3DLayer*> walked, expected;
                for (TTileObject3DLayer* l = list.NextLayerOfGrid(nullptr, g.get()); l;
                     l = list.NextLayerOfGrid(l, g.get()))
                    walked.push_back(l);
                for (const Kept& k : model)
                    if (k.grid == g.get())
                        expected.push_back(k.layer);
                // Walks must follow the order of adding even after grids were traded, not the
                // order in which inserts reached the grid.
                ASSERT_EQ(walked, expected);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(list.HasInsertAt(g.get(), r, c),
                                  std::any_of(model.begin(), model.end(), [&](const Kept& k) {
                                      return k.grid == g.get() && k.row == r && k.column == c;
                                  }));
            }
            for (const Kept& k : model) {
                const TTileLayer3DListIdData* id = list.FindIdDataOfLayer(k.layer);
                ASSERT_NE(id, nullptr);
                EXPECT_EQ(id->GridCreator, k.grid);
                EXPECT_EQ(id->Row, k.row);
                EXPECT_EQ(id->Column, k.column);
            }
        }
        // Places are compared once per round, after all 400 steps: index i has to count only
        // inserts still held, whatever gaps the removals left.
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list.LayerAt(static_cast<int>(i)), model[i].layer);
    }
}

}  // namespace
