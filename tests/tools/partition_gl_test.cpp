// The divide tool on a real 3D view (EGL) with the tile catalogue: a wall
// and the floor divided with the mouse give zones that tiles then fill one
// by one, and the floor's tile grid catches the point with its cross.
#include <gtest/gtest.h>

#include <vector>

#include "model3d/Object3D.h"
#include "tests/document/tiles_fixture.h"
#include "tests/tools/tool_gl_fixture.h"
#include "tools/PartitionWalls.h"
#include "tools/TempObjects.h"
#include "walls/Walls.h"

using tessavo::tools::NarzedziePartitionWalls;
using tessavo::tools::Temp3DLineToDraw;
using tooltest::At;
using tooltest::Plan;
using tooltest::Press;
using tooltest::MouseButton;

namespace {

class PartitionGL : public tooltest::ToolGL<tilestest::TilesGL> {
protected:
    void Click(NarzedziePartitionWalls& tool, const Punkt& p, MouseButton button = MouseButton::Left)
    {
        const auto [x, y] = ViewPixel(p);
        tool.OnMouseMove(At(x, y));
        tool.OnMouseDown(Press(x, y, button));
        tool.OnMouseUp(Press(x, y, button));
    }
    int Count(int group)
    {
        int n = 0;
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            n += s->GroupId == group ? 1 : 0;
        return n;
    }
    // The room-wall pieces along plan y = 0, in list order.
    std::vector<int> PiecesOfWallZero()
    {
        std::vector<int> out;
        for (int i = 0; i < doc->Edits().Model().Walls()->SegmentCount(); ++i) {
            const TWallSegment* s = Wall(i);
            if (s->GroupId == 0 && s->StartPoint.y == 0.0 && s->EndPoint.y == 0.0)
                out.push_back(i);
        }
        return out;
    }
};

}  // namespace

TEST_F(PartitionGL, DividedWallAndFloorGiveZonesThatTilesFill)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TopView();
    NarzedziePartitionWalls tool(doc.get(), &toolHost);
    viewHost.tool = 3;
    viewHost.overlay = [&] { return tool.GetTempObjects(); };

    // A wall division in wall 0, clicked just inside the room.
    tool.SetParameter("CODZIELIMY", "SCIANY");
    Click(tool, Plan(2000, 40));
    ASSERT_EQ(Count(1), 1);
    const std::vector<int> pieces = PiecesOfWallZero();
    ASSERT_EQ(pieces.size(), 2u);

    // A floor division from wall 3 to wall 1, clicked on the walls (off the
    // room's floor, so the wall points count).
    tool.SetParameter("CODZIELIMY", "PODLOGI");
    Click(tool, Plan(-40, 1500));
    Click(tool, Plan(4040, 1500));
    Click(tool, Plan(4040, 1500), MouseButton::Right);
    ASSERT_EQ(Count(2), 1);
    EXPECT_EQ(doc->Edits().Model().Walls()->GetFloorPolygonCount(), 2);
    EXPECT_TRUE(doc->Edits().Modified());

    doc->SceneFollower().RebuildScene();
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 2);
    LayOnFloor(0, Tile("White"));
    LayOnFloor(1, Tile("Blue"));
    ASSERT_NE(doc->Services().GetFloorLayerTile(0), nullptr);
    ASSERT_NE(doc->Services().GetFloorLayerTile(1), nullptr);
    EXPECT_EQ(doc->Services().GetFloorLayerTile(0)->Tile, Tile("White"));
    EXPECT_EQ(doc->Services().GetFloorLayerTile(1)->Tile, Tile("Blue"));

    Lay(pieces[0], "SCIANA_PLYTKI", Tile("Sand"));
    Lay(pieces[1], "SCIANA_PLYTKI", Tile("Decor"));
    ASSERT_NE(Bindings()->GetLayerTileAndTexture(Wall(pieces[0]), "SCIANA_PLYTKI"), nullptr);
    ASSERT_NE(Bindings()->GetLayerTileAndTexture(Wall(pieces[1]), "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(pieces[0]), "SCIANA_PLYTKI")->Tile, Tile("Sand"));
    EXPECT_EQ(Bindings()->GetLayerTileAndTexture(Wall(pieces[1]), "SCIANA_PLYTKI")->Tile, Tile("Decor"));
}

TEST_F(PartitionGL, PointsSnapToTheFloorTileGrid)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TopView();
    ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 1);
    LayOnFloor(0, Tile("White"));  // 200 x 200, the grid through plan (150, 150)
    NarzedziePartitionWalls tool(doc.get(), &toolHost);

    // Plan (1750, 1350) is a grid corner; the pixel over it is within 9 mm
    // of it (a pixel of the view is about 17 mm), the corner takes 15 mm.
    const Punkt corner = Plan(1750, 1350);
    const auto [x, y] = ViewPixel(corner);
    tool.OnMouseMove(At(x, y));
    EXPECT_EQ(tool.SnappedFloor, 0);
    EXPECT_NEAR(tool.StartPoint.x, corner.x, 1e-9);
    EXPECT_NEAR(tool.StartPoint.y, corner.y, 1e-9);
    // The cross along the grid's axes, one tile each way.
    std::vector<Temp3DLineToDraw*> lines;
    tooltest::CollectLines(tool.WallMarkerOverlay(), lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(Length(lines[0]->Second() - lines[0]->First()), 0.4, 1e-9);
    EXPECT_NEAR(Length(lines[2]->Second() - lines[2]->First()), 0.4, 1e-9);

    // Near a wall the arm that would leave the floor stops 6 cm from the point.
    const Punkt nearWall = Plan(150, 1350);  // 150 mm from wall 3, a corner of the grid
    const auto [wx, wy] = ViewPixel(nearWall);
    tool.OnMouseMove(At(wx, wy));
    ASSERT_EQ(tool.SnappedFloor, 0);
    lines.clear();
    tooltest::CollectLines(tool.WallMarkerOverlay(), lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(Length(lines[0]->Second() - lines[0]->First()), 0.2 + 0.06, 1e-9);

    // Off the grid's corners nothing snaps.
    const auto [ox, oy] = ViewPixel(Plan(1850, 1250));
    tool.OnMouseMove(At(ox, oy));
    EXPECT_EQ(tool.SnappedFloor, -1);
    EXPECT_EQ(tool.WallMarkerOverlay()->Count(), 0);
}
