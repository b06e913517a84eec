// A model that came after the room was built: only the elements that wait
// for it get their meshes, in slices when asked, and nothing else of the
// scene is made or compiled again.
#include "tests/document/document_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

#include "tests/view3d/renderer_access.h"
#include "tests/document/document_access.h"

using namespace doctest;

namespace {

// A catalogue element whose model is not here until the test gives it, and
// that counts how often it was asked to load one.
class LateElement : public TestElement {
public:
    explicit LateElement(const std::string& name) : TestElement(name, nullptr) { GetBaseData()->SetSize(400, 400, 400); }
    bool LoadModel() override
    {
        ++loads;
        return false;
    }
    int loads = 0;
};

class ArrivedModels : public DocumentGL {
protected:
    void SetUp() override
    {
        DocumentGL::SetUp();
        BuildRoom();
        here = Catalogue("cabinet", SlabModel("SZAFKA", {"KORPUS", "FRONT"}, 600, 500, 850));
        late = std::make_unique<LateElement>("bath");
        for (int i = 0; i < 2; ++i)
            placedHere.push_back(Place(here, 500.0 + 800.0 * i, 600.0));
        for (int i = 0; i < 5; ++i)
            waiting.push_back(Place(late.get(), 500.0 + 600.0 * i, 2000.0));
        doc->SceneFollower().RebuildScene();
        View()->Render(false, false);
    }
    void TearDown() override
    {
        DocumentGL::TearDown();
        late.reset();
    }
    int Made() const
    {
        int n = 0;
        for (const TElementEx* e : waiting)
            n += e->Object3D ? 1 : 0;
        return n;
    }
    // The compiled list of a mesh of the scene (-1: none).
    int ListOf(const TObject3D* mesh)
    {
        const auto& objects = View()->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == mesh)
                return TMyOpenGLTestAccess::Slots(*View())[1][i];
        return -2;
    }

    TestElement* here = nullptr;
    std::unique_ptr<LateElement> late;
    std::vector<TElementEx*> placedHere, waiting;
};

TEST_F(ArrivedModels, OnlyTheElementsThatWaitedAreMadeAndNothingElseIsDrawnAnew)
{
    // A mesh is known by its picking base: every mesh the scene takes gets
    // a new one (an address may come back for a mesh made anew).
    ASSERT_EQ(Made(), 0);
    std::vector<int> walls, kept, keptLists;
    for (TWallSegment* w : doc->Edits().Model().Walls()->Segments)
        walls.push_back(w->Object3D->PickingBase);
    for (TElementEx* e : placedHere) {
        kept.push_back(e->Object3D->PickingBase);
        keptLists.push_back(ListOf(e->Object3D));
        ASSERT_GE(keptLists.back(), 0);
    }
    const int floor = doc->SceneFollower().Scene().Floor()->PickingBase;
    const int ceiling = doc->SceneFollower().Scene().Ceiling()->PickingBase;

    late->SetModel(SlabModel("WANNA", {"WANNA"}, 400, 400, 400));
    doc->SceneFollower().TakeArrivedFiles();

    EXPECT_EQ(Made(), 5);
    for (std::size_t i = 0; i < placedHere.size(); ++i) {
        EXPECT_EQ(placedHere[i]->Object3D->PickingBase, kept[i]) << "element " << i << " is not made again";
        EXPECT_EQ(ListOf(placedHere[i]->Object3D), keptLists[i]) << "nor compiled again";
        EXPECT_TRUE(glIsList(static_cast<GLuint>(keptLists[i])));
    }
    for (std::size_t i = 0; i < walls.size(); ++i)
        EXPECT_EQ(doc->Edits().Model().Walls()->Segments[i]->Object3D->PickingBase, walls[i])
            << "wall " << i << " is not made again";
    EXPECT_EQ(doc->SceneFollower().Scene().Floor()->PickingBase, floor);
    EXPECT_EQ(doc->SceneFollower().Scene().Ceiling()->PickingBase, ceiling);
    EXPECT_FALSE(doc->SceneFollower().TakingArrivedFiles());
}

TEST_F(ArrivedModels, TheMeshesAreMadeInSlicesWhileTheListMayChange)
{
    late->loads = 0;
    late->SetModel(SlabModel("WANNA", {"WANNA"}, 400, 400, 400));
    const auto past = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);

    // A slice whose time is up makes one mesh.
    EXPECT_FALSE(doc->SceneFollower().TakeArrivedFiles(past));
    EXPECT_EQ(Made(), 1);
    EXPECT_TRUE(doc->SceneFollower().TakingArrivedFiles());

    // Between two slices an element that waits goes, and a new one comes in
    // front of where the pass stands.
    const auto without = std::find_if(waiting.begin(), waiting.end(), [](TElementEx* e) { return !e->Object3D; });
    ASSERT_NE(without, waiting.end());
    TElementEx* gone = *without;
    waiting.erase(without);
    ASSERT_TRUE(doc->Edits().DeleteElement(gone));
    TElementEx* added = Place(late.get(), 3500.0, 600.0);
    std::vector<TElement*>& items = TObjectsManagerTestAccess::Project(*doc).Elements()->Items();
    const auto at = std::find(items.begin(), items.end(), added);
    ASSERT_NE(at, items.end());
    std::rotate(items.begin(), at, at + 1);
    waiting.push_back(added);

    int slices = 1;
    while (!doc->SceneFollower().GoOnTakingArrivedFiles(past) && slices < 50)
        ++slices;
    EXPECT_EQ(Made(), 5) << "the one put in front of the pass included";
    EXPECT_FALSE(doc->SceneFollower().TakingArrivedFiles());
    EXPECT_LE(slices, 6);
}

TEST_F(ArrivedModels, TheSceneIsPutInOrderOnceForThePassAndEveryFrameDrawsItInOrder)
{
    // Glass: each copy's mesh goes behind the opaque ones.
    late->SetModel(SlabModel("WANNA", {"SZYBA"}, 400, 400, 400));
    const auto past = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    auto transparentLast = [this] {
        bool seen = false;
        for (const TObject3D* o : View()->GetObjects()) {
            const bool glass = o && o->HasTransparentLayer();
            if (seen && o && !glass)
                return false;
            seen = seen || glass;
        }
        return seen;
    };

    // A slice leaves the whole list's order (and its index) to the pass's
    // end: over the whole scene at every slice, it made the slices of
    // thousands of copies ever longer.
    ASSERT_FALSE(doc->SceneFollower().TakeArrivedFiles(past));
    EXPECT_TRUE(View()->OrderPending());
    // A frame drawn between two slices draws the list in order.
    View()->Render(false, false);
    EXPECT_FALSE(View()->OrderPending());
    EXPECT_TRUE(transparentLast());
    ASSERT_FALSE(doc->SceneFollower().GoOnTakingArrivedFiles(past));
    EXPECT_TRUE(View()->OrderPending());

    for (int slices = 2; Made() < 5 && slices < 50; ++slices)
        EXPECT_FALSE(doc->SceneFollower().GoOnTakingArrivedFiles(past));
    EXPECT_EQ(Made(), 5);
    // The last meshes took their slice's time: the order has a turn of its own.
    EXPECT_TRUE(View()->OrderPending());
    EXPECT_TRUE(doc->SceneFollower().TakingArrivedFiles());
    EXPECT_TRUE(doc->SceneFollower().GoOnTakingArrivedFiles(past));
    EXPECT_FALSE(View()->OrderPending()) << "the pass's end puts it in order";
    EXPECT_TRUE(transparentLast());
    std::size_t meshes = 0;
    for (const TObject3D* o : View()->GetObjects())
        meshes += o ? 1 : 0;
    EXPECT_EQ(TMyOpenGLTestAccess::IndexX(*View()).size(), meshes) << "every mesh indexed by its place";
}

TEST_F(ArrivedModels, AModelStillMissingIsAskedForOnceForAllItsCopies)
{
    // Asking looks for the file and queues its fetch: thousands of copies
    // asking each held the window after an open. Files that came, and the
    // whole rebuild that shows an opened room, ask once.
    for (const bool whole : {false, true}) {
        late->loads = 0;
        if (whole)
            doc->SceneFollower().RebuildScene();
        else
            doc->SceneFollower().TakeArrivedFiles();
        EXPECT_EQ(Made(), 0);
        EXPECT_EQ(late->loads, 1) << (whole ? "whole rebuild" : "files that came");
    }
    EXPECT_FALSE(doc->SceneFollower().TakingArrivedFiles());
}

TEST_F(ArrivedModels, AWholeRebuildTakesTheMeshesOfEveryCopyWhoseModelWentAway)
{
    late->SetModel(SlabModel("WANNA", {"WANNA"}, 400, 400, 400));
    doc->SceneFollower().TakeArrivedFiles();
    ASSERT_EQ(Made(), 5);
    late->FreePictures(false);
    late->loads = 0;
    for (TElementEx* e : waiting)
        e->RebuildNeeded = 1;

    doc->SceneFollower().RebuildScene();

    EXPECT_EQ(Made(), 0) << "no copy keeps a mesh of the model that went";
    EXPECT_EQ(late->loads, 1);
    for (TElementEx* e : waiting)
        EXPECT_TRUE(e->RebuildNeeded) << "the next rebuild tries again";
    for (TElementEx* e : placedHere)
        EXPECT_NE(e->Object3D, nullptr);
}

}  // namespace
