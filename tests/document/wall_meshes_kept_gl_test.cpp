// The follow-up's rebuild after edits of shapes alone keeps the wall meshes
// whose walls came out as they were made for: a wall drawn, a wall deleted,
// an element moved makes again only the walls it touches, and what is kept
// is what a whole rebuild makes of the same walls.
#include "tests/document/tiles_fixture.h"
#include "tests/document/mesh_text.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"

namespace {

using doctest::MeshText;

class WallMeshesKept : public tilestest::TilesGL {
protected:
    // The room with its door and window, a tile on wall 2's lower band with
    // a decorative tile in it, and another tile on wall 0's.
    void FinishedRoom()
    {
        BuildRoom(true, true);
        doc->SceneFollower().RebuildScene();
        Lay(2, "SCIANA_PLYTKI", Tile("Blue"));
        ASSERT_NE(Insert(2, "SCIANA_PLYTKI", 0, 4, Tile("Decor")), nullptr);
        Lay(0, "SCIANA_PLYTKI", Tile("White"));
        decorated = Wall(2);
    }
    // A new mesh gets a new picking base (a freed mesh's address may be
    // given to the next one).
    std::vector<int> Meshes() const
    {
        std::vector<int> out;
        for (TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            out.push_back(s->Object3D ? s->Object3D->PickingBase : -1);
        return out;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            out.push_back(MeshText(s->Object3D));
        return out;
    }
    // The meshes a whole rebuild makes of the walls as they are now.
    std::vector<std::string> TextsOfAWholeRebuild()
    {
        doc->SceneFollower().RebuildScene();
        return Texts();
    }
    int InsertsShown() const
    {
        int n = 0;
        for (const TObject3DLayer* l : decorated->Object3D->Layers)
            n += Inserts()->FindIdDataOfLayer(l) != nullptr;
        return n;
    }
    TWallSegment* decorated = nullptr;
};

TEST_F(WallMeshesKept, AWallDrawnApartLeavesTheRoomsMeshesAsAWholeRebuildMakesThem)
{
    FinishedRoom();
    const std::vector<int> before = Meshes();
    const std::vector<std::string> shown = Texts();

    ASSERT_NE(doc->Edits().AddWall(doctest::P(10000, 0), doctest::P(11000, 0), false, 150.0, 2600.0, 0, false), nullptr);
    ASSERT_TRUE(doc->SceneFollower().RebuildSceneIfDue());
    const std::vector<int> after = Meshes();
    ASSERT_EQ(after.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << "wall " << i << " was made again";
    ASSERT_GT(after[4], 0);
    std::vector<std::string> kept = Texts();
    EXPECT_EQ(InsertsShown(), 1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(kept[i], shown[i]) << "wall " << i;

    const std::vector<std::string> whole = TextsOfAWholeRebuild();
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(kept[i], whole[i]) << "wall " << i;
    EXPECT_EQ(InsertsShown(), 1);

    // A wall drawn and the scene made whole at once (not the follow-up):
    // every wall made again, the decorated one with its tile.
    const std::vector<int> made = Meshes();
    ASSERT_NE(doc->Edits().AddWall(doctest::P(10000, 2000), doctest::P(11000, 2000), false, 150.0, 2600.0, 0, false), nullptr);
    doc->SceneFollower().RebuildScene();
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NE(Meshes()[i], made[i]) << "wall " << i;
    EXPECT_EQ(Texts()[2], whole[2]);
    EXPECT_EQ(InsertsShown(), 1);
    doc->Edits().DeleteWall(doc->Edits().Model().Walls()->Segments[5]);
    ASSERT_TRUE(doc->SceneFollower().RebuildSceneIfDue());

    // The wall deleted again: the room's walls keep their meshes again.
    const std::vector<int> room = Meshes();
    doc->Edits().DeleteWall(doc->Edits().Model().Walls()->Segments[4]);
    ASSERT_TRUE(doc->SceneFollower().RebuildSceneIfDue());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Meshes()[i], room[i]) << "wall " << i;
    kept = Texts();
    EXPECT_EQ(kept, TextsOfAWholeRebuild());
    EXPECT_EQ(InsertsShown(), 1);
}

TEST_F(WallMeshesKept, WhatAnEditTouchesIsMadeAgainAndTheRestKept)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::vector<bool> madeAgain;  // for walls 0 to 3 (a wall gone: false)
    };
    const std::vector<Case> cases = {
        {"wall 0 deleted: its neighbours lose their corners", [this] { doc->Edits().DeleteWall(Wall(0)); },
         {false, true, false, true}},
        {"wall 1 deleted: the decorated wall 2 is made again with its tiles", [this] { doc->Edits().DeleteWall(Wall(1)); },
         {true, false, true, false}},
        {"the window raised in wall 1", [this] { doc->Edits().StepElementHeight(window, 1); }, {false, true, false, false}},
        {"wall 3's bands, a finish the follow-up makes: every wall made again",
         [this] {
             float bottom = 900.0f;
             doc->Edits().SetWallBands(Wall(3), &bottom, nullptr, 0, 0, 0);
         },
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->Edits().ClearProject();
        FinishedRoom();
        std::vector<std::pair<TWallSegment*, int>> before;
        for (TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            before.emplace_back(s, s->Object3D->PickingBase);
        c.edit();
        ASSERT_TRUE(doc->SceneFollower().RebuildSceneIfDue());
        const std::vector<TWallSegment*>& now = doc->Edits().Model().Walls()->Segments;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool listed = std::find(now.begin(), now.end(), before[i].first) != now.end();
            EXPECT_EQ(listed && before[i].first->Object3D->PickingBase != before[i].second, c.madeAgain[i]) << "wall " << i;
        }
        const std::vector<std::string> kept = Texts();
        EXPECT_EQ(kept, TextsOfAWholeRebuild());
        EXPECT_EQ(InsertsShown(), 1);
    }
}

TEST_F(WallMeshesKept, EditingEnteredAfterAnOpenKeepsTheWallMeshesTheOpenMade)
{
    // What the main window does once an open has made the room: the meshes
    // made for the walls as they stand are kept, and are what a whole
    // rebuild makes.
    FinishedRoom();
    TMemoryStream saved;
    ASSERT_TRUE(doc->SaveProject(&saved));
    doc->Edits().ClearProject();
    doc->Services().SetAcceptDatabaseMismatch(true);  // the fixture's elements are of no catalogue's database
    TMemoryStream read(saved.ToString());
    ASSERT_EQ(doc->Services().LoadProject(&read), 0);
    decorated = Wall(2);
    ASSERT_EQ(InsertsShown(), 1);
    const std::vector<int> opened = Meshes();
    const std::vector<std::string> shown = Texts();

    doc->SceneFollower().RebuildSceneKeepingFittingWalls();
    EXPECT_EQ(Meshes(), opened) << "a wall was made again";
    EXPECT_EQ(Texts(), shown);
    EXPECT_EQ(InsertsShown(), 1);
    EXPECT_EQ(Texts(), TextsOfAWholeRebuild());
    EXPECT_EQ(InsertsShown(), 1);
}

}  // namespace
