// Tile inserts on a real wall: its zone grid and its openings, through the
// walls' adapters.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/TileTree.h"
#include "model3d/TileInserts.h"
#include "walls/VirtualGrid.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "walls/Walls.h"

namespace {

Point3 P(double x, double y) { return Point3{x, y, 0.0, 0}; }

// A wall (0,0)-(4000,0), 100 thick, 2600 high, tiles of 300 x 200 in its lower band.
struct TiledWall {
    TWalls walls;
    TTileTreeNode node;
    TWallSegment* s = nullptr;
    std::vector<std::unique_ptr<TWallOpening>> openings;

    TiledWall()
    {
        s = walls.AddSegment(P(0, 0), P(4000, 0), 0, 100, 2600, 0);
        TTile* tile = node.AddTile();
        tile->width = 300;
        tile->height = 200;
        s->SetGridTile(tile, "SCIANA_PLYTKI");
    }
    // An opening by its position along the wall (plan position 150 less at scale 1).
    void Open(double along, float width, float elevation, float height)
    {
        openings.push_back(std::make_unique<TWallOpening>(TWallOpening{
            static_cast<float>(along - 150.0), -150.0f, width, 100.0f, height, elevation}));
        s->Openings->Add(openings.back().get());
    }
    TVirtualGridCreator* Grid() const { return s->GetTileGridCreator("SCIANA_PLYTKI"); }
};

TEST(WallInserts, InsertSitsOnItsCellInFrontOfTheWall)
{
    TiledWall w;
    ASSERT_NE(w.Grid(), nullptr);
    TTileLayer3DList list;
    TVirtualGridInsertAdapter grid(w.Grid());
    EXPECT_EQ(grid.GetColumnCount(), w.Grid()->GetColumnCount());
    EXPECT_EQ(grid.GetRowCount(), w.Grid()->GetRowCount());
    EXPECT_EQ(grid.CellCornersIn3D(-1, -1), nullptr);

    TTileObject3DLayer* l = list.AddTileInsert(&grid, 2, 1, 100, 200, true, MakeInsertWall(w.s),
                                               "SCIANA_PLYTKI");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->FaceCount(), 1);
    const TFaceRef f = l->Face(0);
    // Cell (2, 1): x 300..600, z 400..600; a 100 mm tile centred across it.
    EXPECT_NEAR(f.Corner(0).x, 400, 1e-3);
    EXPECT_NEAR(f.Corner(1).x, 500, 1e-3);
    EXPECT_NEAR(f.Corner(0).z, 400, 1e-3);
    EXPECT_NEAR(f.Corner(2).z, 600, 1e-3);
    EXPECT_GT(f.Corner(0).y, 0.0);  // on the room side, in front of the face

    // A short-lived adapter of the same creator finds the same insert.
    TVirtualGridInsertAdapter again(w.Grid());
    EXPECT_EQ(list.AddTileInsert(&again, 2, 1, 100, 200, false, nullptr, ""), l);
    EXPECT_EQ(list.NextLayerOfGrid(nullptr, w.Grid()), l);
    EXPECT_TRUE(list.RemoveInsertsOfGrid(w.Grid()));
}

TEST(WallInserts, OpeningsCutOrDropTheInsert)
{
    TiledWall w;
    // A window 1000..1200 along the wall, 300..2000 high.
    w.Open(1100, 200, 300, 1700);
    TTileLayer3DList list;
    TVirtualGridInsertAdapter grid(w.Grid());

    // Cell (1, 3): x 900..1200, z 200..400: what lies in the window goes.
    TTileObject3DLayer* cut = list.AddTileInsert(&grid, 1, 3, 300, 200, true, MakeInsertWall(w.s),
                                                 "SCIANA_PLYTKI");
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->FaceCount(), 2);
    double area = 0;
    for (int i = 0; i < cut->FaceCount(); ++i)
        area += cut->Face(i)->GetArea();
    EXPECT_NEAR(area, 300.0 * 200.0 - 200.0 * 100.0, 1.0);

    // Cell (3, 4): x 1200..1500 touches the window only at its edge: whole.
    TTileObject3DLayer* whole = list.AddTileInsert(&grid, 3, 4, 300, 200, true,
                                                   MakeInsertWall(w.s), "SCIANA_PLYTKI");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->FaceCount(), 1);

    // A 100 mm tile centred in cell (3, 3) (x 1000..1100 at z 600..800) lies
    // wholly in the window: no insert.
    EXPECT_EQ(list.AddTileInsert(&grid, 3, 3, 100, 200, true, MakeInsertWall(w.s),
                                 "SCIANA_PLYTKI"),
              nullptr);
    EXPECT_EQ(list.Count(), 2);

    // Refit after the window is taken out: the stored wall clips no more.
    w.s->Openings->Remove(w.openings[0].get());
    const TTileLayer3DListIdData* id = list.FindIdDataOfLayer(cut);
    ASSERT_NE(id, nullptr);
    std::unique_ptr<TTileInsertCell> cell = grid.CellCornersIn3D(id->Row, id->Column);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(list.BuildInsertFaces(cut, cell.get(), id));
    EXPECT_EQ(cut->FaceCount(), 1);
}

}  // namespace
