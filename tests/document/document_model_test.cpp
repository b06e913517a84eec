// The project without a view: the room's walls and elements, the band
// defaults, the reflection factor and the modified flag, and clearing the
// room. No GL, no display.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentModel.h"
#include "walls/VirtualGrid.h"
#include "walls/Walls.h"

namespace {

// Both heights go in with one call and are compared with the ones held now, so the project is
// marked only if at least one of them differs.
TEST(DocumentModel, TheBandDefaultsMarkTheProjectOnlyWhenTheyChange)
{
    TDocumentModel model;
    EXPECT_FALSE(model.Modified());
    EXPECT_EQ(model.DefaultBottomBandHeight(), 1200);
    EXPECT_EQ(model.DefaultDecorBandHeight(), 100);
    model.SetDefaultBandHeights(1200, 100);
    EXPECT_FALSE(model.Modified()) << "the same heights change nothing";
    model.SetDefaultBandHeights(900, 100);
    EXPECT_TRUE(model.Modified());
    EXPECT_EQ(model.DefaultBottomBandHeight(), 900);
    model.ClearModified();  // as a save does
    // Only the second height differs here, 150 against 100, with the first still 900. A comparison
    // of the bottom band alone would leave the flag clear.
    model.SetDefaultBandHeights(900, 150);
    EXPECT_TRUE(model.Modified());
}

// The floor mirror's factor is the project's: a change marks it, what an open
// restores does not, and a new room starts from the default.
TEST(DocumentModel, TheReflectionFactorIsProjectDataKeptInItsRange)
{
    TDocumentModel model;
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kDefaultReflectionFactor);
    model.SetReflectionFactor(kDefaultReflectionFactor);
    EXPECT_FALSE(model.Modified()) << "the same factor changes nothing";
    model.SetReflectionFactor(0.87f);
    EXPECT_TRUE(model.Modified());
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), 0.87f);

    model.ClearModified();
    // NaN passes through an ordinary clamp, and it compares unequal to everything, itself
    // included. Unless it is turned away first, it would be stored and mark the project.
    model.SetReflectionFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(model.Modified());
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), 0.87f) << "no number changes nothing";
    // A number out of range is not refused as NaN is: it is brought to the nearest limit, so 3.0
    // is held as the maximum.
    model.SetReflectionFactor(3.0f);
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kMaxReflectionFactor);

    model.ClearModified();
    // Restoring keeps the same range, so 0.5 comes back as the minimum. The flag was cleared just
    // before, so the check after it shows that restoring does not set it.
    model.RestoreReflectionFactor(0.5f);
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kMinReflectionFactor);
    EXPECT_FALSE(model.Modified()) << "what a file holds is no change";
    model.ClearRoom();
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kDefaultReflectionFactor);
}

// An edit marks the project, leaves the rebuild to the follow-up when its
// kind does, and tells once when it ends; edits inside it fold into it.
TEST(DocumentModel, AnEditTellsOnceAtItsEndAndNothingWhenNothingChanged)
{
    // Keeps every call in order, so comparing the whole vector catches a second telling as well as
    // a wrong kind.
    struct Recorder : TModelObserver {
        std::vector<TModelChange> told;
        void ModelChanged(TModelChange change) override { told.push_back(change); }
    };
    // The three expectations hold after run has returned, when every edit object it made has been
    // destroyed.
    struct Case {
        const char* what;
        std::function<void(TDocumentModel&)> run;
        std::vector<TModelChange> told;
        bool modified;
        bool rebuildDue;
    };
    // An edit lasts as long as the object Edit returns. A temporary ends with its statement, a
    // named one at the closing brace, so whatever is edited while a named one lives is nested in
    // it.
    const std::vector<Case> cases = {
        {"an edit that changed nothing", [](TDocumentModel& m) { auto e = m.Edit(TModelChange::Elements); }, {},
         false, false},
        {"an element placed", [](TDocumentModel& m) { m.Edit(TModelChange::Elements).Changed(); },
         {TModelChange::Elements}, true, true},
        {"a finish, its meshes made as it went", [](TDocumentModel& m) { m.Edit(TModelChange::SurfaceFinish).Changed(); },
         {TModelChange::SurfaceFinish}, true, false},
        {"a finish left to the follow-up's rebuild",
         [](TDocumentModel& m) { m.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild).Changed(); },
         {TModelChange::SurfaceFinish}, true, true},
        {"walls replaced as a whole", [](TDocumentModel& m) { m.Edit(TModelChange::Walls, TSceneFollow::Nothing).Changed(); },
         {TModelChange::Walls}, true, false},
        {"the project cleared", [](TDocumentModel& m) { m.Edit(TModelChange::ProjectData).Changed(); },
         {TModelChange::ProjectData}, false, false},
        {"changed twice", [](TDocumentModel& m) {
             auto e = m.Edit(TModelChange::Placement);
             e.Changed();
             e.Changed();
         },
         {TModelChange::Placement}, true, true},
        {"edits inside an edit tell once, with the outer kind", [](TDocumentModel& m) {
             // The outer edit never calls Changed itself; it takes the change over from the two
             // inside. Only its kind, Walls, is told, yet no rebuild is due, because neither inner
             // edit asked for one.
             auto outer = m.Edit(TModelChange::Walls);
             m.Edit(TModelChange::SurfaceFinish).Changed();
             {
                 auto inner = m.Edit(TModelChange::Settings);
                 inner.Changed();
                 EXPECT_TRUE(inner.HasChanged());
             }
             EXPECT_TRUE(outer.HasChanged());
         },
         {TModelChange::Walls}, true, false},
        {"an inner edit's change is the outer's", [](TDocumentModel& m) {
             auto outer = m.Edit(TModelChange::Elements);
             m.Edit(TModelChange::Placement).Changed();
             EXPECT_TRUE(outer.HasChanged());
         },
         {TModelChange::Elements}, true, true},
        {"an edit taken back", [](TDocumentModel& m) {
             // Forget also drops the change that the nested edit had already passed up, so nothing
             // is told, marked or left to a rebuild.
             auto e = m.Edit(TModelChange::Elements);
             m.Edit(TModelChange::Elements).Changed();
             e.Forget();
             EXPECT_FALSE(e.HasChanged());
         },
         {}, false, false},
        {"an inner edit taken back leaves what was changed before it", [](TDocumentModel& m) {
             // Forget goes back to how things stood when the inner edit began. The outer finish
             // changed before that and is still told, while the rebuild asked for by the inner
             // Elements edit is gone.
             auto outer = m.Edit(TModelChange::SurfaceFinish);
             outer.Changed();
             auto inner = m.Edit(TModelChange::Elements);
             inner.Changed();
             inner.Forget();
             EXPECT_FALSE(inner.HasChanged());
         },
         {TModelChange::SurfaceFinish}, true, false},
    };
    // The modified flag and the due rebuild outlive an edit, so each case gets its own model and
    // starts from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocumentModel model;
        Recorder recorder;
        model.AddObserver(&recorder);
        c.run(model);
        EXPECT_EQ(recorder.told, c.told);
        EXPECT_EQ(model.Modified(), c.modified);
        EXPECT_EQ(model.RebuildDue(), c.rebuildDue);
        // An edit left open would take in later ones as nested, and they would no longer be told
        // on their own.
        EXPECT_FALSE(model.Editing());
    }
}

// The rebuild after edits of walls, elements and placements alone may keep
// the wall meshes that still fit; any other edit left to it makes them all.
TEST(DocumentModel, ARebuildIsDueForShapesOnlyWhenEveryEditBeforeItChangedShapes)
{
    struct Case {
        const char* what;
        std::function<void(TDocumentModel&)> run;
        bool shapesOnly;
    };
    // Rebuild is passed because a finish by default leaves no rebuild due, as the previous test
    // shows, and there would then be nothing to judge.
    const auto finish = [](TDocumentModel& m) { m.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild).Changed(); };
    const std::vector<Case> cases = {
        {"nothing due", [](TDocumentModel&) {}, false},
        {"a wall drawn", [](TDocumentModel& m) { m.Edit(TModelChange::Walls).Changed(); }, true},
        {"an element placed, then moved",
         [](TDocumentModel& m) {
             m.Edit(TModelChange::Elements).Changed();
             m.Edit(TModelChange::Placement).Changed();
         },
         true},
        {"a finish left to the rebuild", finish, false},
        {"a wall drawn, then a finish left to the rebuild",
         [&](TDocumentModel& m) {
             // One edit of another kind is enough to need all the meshes made again. This case and
             // the next give the same answer in both orders.
             m.Edit(TModelChange::Walls).Changed();
             finish(m);
         },
         false},
        {"a finish, then a wall drawn",
         [&](TDocumentModel& m) {
             finish(m);
             m.Edit(TModelChange::Walls).Changed();
         },
         false},
        {"a new wall's bands inside the wall's edit",
         [&](TDocumentModel& m) {
             // The finish asks for a rebuild but is nested, so the outer Walls kind decides and
             // the rebuild stays one for shapes. Run after the wall's edit has ended, the same
             // finish gives false.
             auto wall = m.Edit(TModelChange::Walls);
             finish(m);
             wall.Changed();
         },
         true},
        {"a finish taken back after a wall drawn",
         [](TDocumentModel& m) {
             // The wall's edit is over before the finish starts, so Forget has to bring back the
             // rebuild that was due then, still for shapes only.
             m.Edit(TModelChange::Walls).Changed();
             auto e = m.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild);
             e.Changed();
             e.Forget();
         },
         true},
        {"a finish, the scene rebuilt, then an element placed",
         [&](TDocumentModel& m) {
             finish(m);
             // The rebuild settles what was due, including the finish, so the element placed next
             // is judged alone.
             m.SceneRebuilt();
             m.Edit(TModelChange::Elements).Changed();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocumentModel model;
        c.run(model);
        // With nothing due the answer is false, so true also tells the caller that a rebuild is
        // waiting.
        EXPECT_EQ(model.RebuildDueForShapesOnly(), c.shapesOnly);
    }
}

// Told when the edit has ended: an observer reads the model as the edit left
// it, and an edit it makes itself is told after, on its own.
TEST(DocumentModel, AnObserverHearsTheEditAfterItEnded)
{
    // Makes an edit from inside the notification. It does so for Walls only, so the Settings call
    // that follows ends the chain.
    struct Follower : TModelObserver {
        TDocumentModel* model = nullptr;
        std::vector<std::pair<TModelChange, bool>> told;  // with whether an edit was under way
        void ModelChanged(TModelChange change) override
        {
            // Recorded before the factor is set, so the Walls entry stays first even if the second
            // telling arrives while this call is still running.
            told.emplace_back(change, model->Editing());
            if (change == TModelChange::Walls)
                model->SetReflectionFactor(kMaxReflectionFactor);
        }
    };
    TDocumentModel model;
    Follower follower;
    follower.model = &model;
    model.AddObserver(&follower);
    model.Edit(TModelChange::Walls).Changed();
    // Both flags are false: the wall's edit is closed before its observers are called, and the
    // factor's change counts as a separate Settings edit, not as part of Walls.
    const std::vector<std::pair<TModelChange, bool>> expected = {{TModelChange::Walls, false},
                                                                 {TModelChange::Settings, false}};
    EXPECT_EQ(follower.told, expected);
    model.SceneRebuilt();
    EXPECT_FALSE(model.RebuildDue());
}

TEST(DocumentModel, ClearingTheRoomTakesWallsElementsAndFloorTexturesButKeepsTheSettings)
{
    // Declared before the model and so destroyed after it, because the model's texture list is
    // given its address.
    TTeksturaElementu parquet;
    TDocumentModel model;
    EXPECT_EQ(model.Walls(), nullptr) << "no room before the first wall";
    ASSERT_NE(model.Elements(), nullptr);
    ASSERT_NE(model.ObjectTextures(), nullptr);
    auto walls = std::make_unique<TWalls>();
    walls->AddSegment(Point3{0, 0, 0, 1}, Point3{3000, 0, 0, 1}, 0, 100, 2600, 0);
    model.SetWalls(std::move(walls));
    ASSERT_EQ(model.Walls()->SegmentCount(), 1);
    model.Elements()->Items().push_back(new TElement());
    ASSERT_TRUE(model.ObjectTextures()->Add(&parquet, 0, "PODLOGA0"));
    model.SetPlanOffset(10.0f, 20.0f);
    model.SetPlanScale(2.0f);
    model.SetDefaultBandHeights(1000, 80);
    // Asking this way does not make the grid, while TileGrid makes it on first use, so this check
    // has to come before that call.
    EXPECT_EQ(model.TileGridIfMade(), nullptr);
    model.TileGrid().SetTileWidth(300.0f);
    EXPECT_EQ(&model.TileGrid(), model.TileGridIfMade()) << "made once";

    model.ClearRoom();
    // The walls go back to null, while the element and texture lists stay in place and are only
    // emptied. Code that runs after a clear has to test Walls before using it.
    EXPECT_EQ(model.Walls(), nullptr);
    EXPECT_EQ(model.Elements()->Count(), 0);
    EXPECT_EQ(model.ObjectTextures()->Count(), 0);
    EXPECT_EQ(model.PlanOffsetX(), 10.0f);
    EXPECT_EQ(model.PlanScale(), 2.0f);
    EXPECT_EQ(model.DefaultBottomBandHeight(), 1000);
    // The width set before the clear is still there. A grid dropped with the room would give null
    // here, and a new one would not have the 300.
    EXPECT_EQ(model.TileGridIfMade()->GetTileWidth(), 300.0f);
}

}  // namespace
