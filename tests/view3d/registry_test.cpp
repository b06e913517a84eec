// The renderer's scene registry: picking ids, the order that puts transparent
// objects last with their display-list slots, cupboard mode's own scene list,
// and the lookups. None of it needs GL: the renderer here has a surface whose
// context cannot be made current, which is also the failure the host reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model3d/Object3D.h"
#include "tests/view3d/renderer_access.h"
#include "platform/gl/Surface.h"
#include "view3d/CupboardHooks.h"
#include "view3d/MyOpenGL.h"

namespace {

// Exercises the renderer's scene registry on a surface that refuses its context. Objects built by
// Mesh go through AddObject, which gives each accepted one a PickingBase, a position and an entry
// in each of five slot lists; later calls reorder, delete or invalidate them. MarkSlots stamps the
// entries before such a change, and ExpectSlotsFollowTheirObjects checks afterwards that they
// moved with their objects. The Registry fixture builds a new view per test, so ids start again at
// 250. For cupboard mode, RecordingDesigner supplies the list that replaces the view's own.
class NoContextSurface : public tessavo::gl::Surface {
public:
    bool makeCurrent() override { return false; }
    GLuint framebuffer() const override { return 0; }
    int width() const override { return 100; }
    int height() const override { return 80; }
    double devicePixelRatio() const override { return 1.0; }
    int samples() const override { return 0; }
    void present() override {}
};

// Owns the objects in its list. The drawing and picking hooks are empty because the test using it
// neither draws nor picks.
class RecordingDesigner : public TCupboardViewHooks {
public:
    ~RecordingDesigner() override
    {
        // Whatever is still listed is freed here, so an object deleted elsewhere must leave the
        // list first or it would be freed twice.
        for (TObject3D* o : scene)
            delete o;
    }
    // Returned by reference, so the view's adds and deletions change this very list and the test
    // can read the result from scene.
    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL&) override {}
    bool IsHiddenFromIdImage(const TObject3D*) override { return false; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt&) override {}
    std::vector<TObject3D*> scene;
};

// Returns a raw pointer to an object with one layer holding a single quad. The caller must pass it
// to a scene that takes it, or own it.
TObject3D* Mesh(const std::string& name, bool transparent = false)
{
    auto* o = new TObject3D();
    o->Name = name;
    TObject3DLayer* l = o->AddNewLayer();
    l->AddQuad({0, 0, 0, 1}, {100, 0, 0, 1}, {100, 100, 0, 1}, {0, 100, 0, 1});
    if (transparent)
        l->Params.Transparency = 50;
    return o;
}

class Registry : public ::testing::Test {
protected:
    // Must stay declared before view, which is built on it: members are constructed in this order
    // and destroyed in reverse.
    NoContextSurface surface;
    TMyOpenGL view{surface, 100, 80};

    std::vector<std::string> Names()
    {
        std::vector<std::string> n;
        for (TObject3D* o : view.GetObjects())
            n.push_back(o->Name);
        return n;
    }
    // Marks each object's slot entries with its own numbers, so that moves show.
    void MarkSlots()
    {
        auto& list = view.GetObjects();
        // The thousands tell the slot and the rest tells the object: an object with base 500 gets
        // 3500 in slot 2. This stays readable while the bases are below 1000, as they are wherever
        // the marks are set.
        for (int slot = 0; slot < 5; ++slot)
            for (std::size_t i = 0; i < list.size(); ++i)
                TMyOpenGLTestAccess::Slots(view)[slot][i] = 1000 * (slot + 1) + list[i]->PickingBase;
    }
    void ExpectSlotsFollowTheirObjects()
    {
        auto& list = view.GetObjects();
        for (int slot = 0; slot < 5; ++slot) {
            // The lengths must match before the loop below indexes by object position. A failed
            // ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(TMyOpenGLTestAccess::Slots(view)[slot].size(), list.size()) << "slot " << slot;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const int v = TMyOpenGLTestAccess::Slots(view)[slot][i];
                // -1 is an empty entry, as an object added after MarkSlots has, so there is no
                // mark to compare.
                if (v != -1) {
                    EXPECT_EQ(v, 1000 * (slot + 1) + list[i]->PickingBase)
                        << "slot " << slot << " position " << i;
                }
            }
        }
    }
};

TEST_F(Registry, AContextThatCannotBeMadeCurrentIsReported)
{
    EXPECT_FALSE(view.ContextReady());
    EXPECT_FALSE(view.ContextError().empty());
    EXPECT_FALSE(view.MakeCurrent());
    view.Render(true, false);  // does nothing, and does not crash
    // CaptureJpeg still returns an object here; the failure shows as a null Picture inside it.
    EXPECT_EQ(view.CaptureJpeg()->Picture.isNull(), true);
}

TEST_F(Registry, PickingIdsStepBy250AndAreNeverReset)
{
    TObject3D* a = Mesh("A");
    TObject3D* b = Mesh("B");
    TObject3D* c = Mesh("C");
    // AddObject returns the position in the scene, not the picking id.
    EXPECT_EQ(view.AddObject(a), 0);
    EXPECT_EQ(view.AddObject(b), 1);
    EXPECT_EQ(view.AddObject(c), 2);
    EXPECT_EQ(a->PickingBase, 250);
    EXPECT_EQ(b->PickingBase, 500);
    EXPECT_EQ(c->PickingBase, 750);
    // Selects something first, so that the -1 values below show ClearScene dropping the selection
    // rather than a state never set.
    view.State().Select(b, 0);
    view.ClearScene();
    EXPECT_EQ(view.GetSceneObjectCount(), 0);
    EXPECT_EQ(view.State().SelectedId(), -1);
    EXPECT_EQ(view.State().SelectedFace(), -1);
    for (const auto& slot : TMyOpenGLTestAccess::Slots(view))
        EXPECT_TRUE(slot.empty());
    TObject3D* d = Mesh("D");
    view.AddObject(d);
    // The counter goes on from 750 across ClearScene, so an id from the old scene cannot name an
    // object in the new one.
    EXPECT_EQ(d->PickingBase, 1000);
    EXPECT_EQ(view.AddObject(nullptr), -1);
    EXPECT_EQ(TMyOpenGLTestAccess::NextPickingId(view), 1250) << "null takes no id";
}

TEST_F(Registry, TransparentObjectsGoLastWithTheirSlots)
{
    view.AddObject(Mesh("A"));
    view.AddObject(Mesh("T1", true));
    view.AddObject(Mesh("T2", true));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "T1", "T2"}));
    MarkSlots();
    TObject3D* x = Mesh("X");
    // The added object's own position, not the last one's.
    EXPECT_EQ(view.AddObject(x), 1);
    // X is appended at position 3 and changes places with T1. Opaque objects come first, but the
    // transparent ones do not keep their order among themselves: T2 now precedes T1.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "X", "T2", "T1"}));
    ExpectSlotsFollowTheirObjects();
    // The new object's entries are fresh.
    for (const auto& slot : TMyOpenGLTestAccess::Slots(view))
        EXPECT_EQ(slot[1], -1);

    // A transparent object added to an opaque list stays at the end.
    view.ClearScene();
    view.AddObject(Mesh("A"));
    view.AddObject(Mesh("B"));
    EXPECT_EQ(view.AddObject(Mesh("T", true)), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "T"}));
}

TEST_F(Registry, EveryObjectKeepsItsTransparentLayersLast)
{
    TObject3D* o = Mesh("M");
    o->Layers[0]->Params.Transparency = 40;
    o->Layers[0]->SetName("glass");
    TObject3DLayer* solid = o->AddNewLayer();
    solid->SetName("frame");
    solid->AddQuad({0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1});
    // Adding reorders the layers inside the object too, so a layer index taken before this call
    // may point to another layer after it: "glass" moves from 0 to 1.
    view.AddObject(o);
    EXPECT_EQ(o->Layer(0)->GetName(), "frame");
    EXPECT_EQ(o->Layer(1)->GetName(), "glass");
}

TEST_F(Registry, LookupsAndDeletion)
{
    TObject3D* a = Mesh("A");
    TObject3D* b = Mesh("B");
    TObject3D* c = Mesh("C");
    for (TObject3D* o : {a, b, c})
        view.AddObject(o);
    MarkSlots();
    EXPECT_EQ(view.GetObject(-1), nullptr);
    EXPECT_EQ(view.GetObject(3), nullptr);
    EXPECT_EQ(view.GetObject(1), b);
    EXPECT_EQ(view.FindObjectById(0), nullptr);
    EXPECT_EQ(view.FindObjectById(-1), nullptr);
    // The id is the object's PickingBase, and C, added third, has 3 * 250.
    EXPECT_EQ(view.FindObjectById(750), c);

    // Lives on the stack and was never added, so DeleteObject has to refuse it without freeing it.
    TObject3D stranger;
    EXPECT_FALSE(view.DeleteObject(nullptr));
    EXPECT_FALSE(view.DeleteObject(&stranger));
    EXPECT_TRUE(view.DeleteObject(b));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    // C moved from position 2 to 1 and must have brought its marks along; the checks after
    // InvalidateObject rely on that position.
    ExpectSlotsFollowTheirObjects();

    view.InvalidateObject(c);
    for (const auto& slot : TMyOpenGLTestAccess::Slots(view)) {
        EXPECT_EQ(slot[1], -1);
        EXPECT_NE(slot[0], -1) << "other objects keep their lists";
    }
    view.InvalidateAllObjects();
    // The entries are emptied, not removed: two objects still have two entries per slot.
    for (const auto& slot : TMyOpenGLTestAccess::Slots(view))
        EXPECT_EQ(slot, (std::vector<int>{-1, -1}));
}

TEST_F(Registry, InvalidatingAnEmptySceneLeavesEmptySlots)
{
    view.InvalidateAllObjects();
    for (const auto& slot : TMyOpenGLTestAccess::Slots(view))
        EXPECT_TRUE(slot.empty());
}

TEST_F(Registry, PositionIndex)
{
    TObject3D* a = Mesh("A");
    TObject3D* b = Mesh("B");
    a->SetPosition(300, 10, 0);
    b->SetPosition(-200, 10, 0);
    view.AddObject(a);
    view.AddObject(b);
    view.IndexObjectsByPosition();
    ASSERT_EQ(TMyOpenGLTestAccess::IndexX(view).size(), 2u);
    // The index is ordered by coordinate, so b at -200 comes first although it was added second.
    EXPECT_EQ(TMyOpenGLTestAccess::IndexX(view).begin()->second, b);
    // Both objects lie at y = 10, so the index must keep several objects under one key.
    EXPECT_EQ(TMyOpenGLTestAccess::IndexY(view).count(10.0f), 2u);
}

TEST(RegistryCupboardMode, TheDesignersListIsTheSceneAndRefusesWallsAndFloors)
{
    NoContextSurface surface;
    RecordingDesigner designer;
    {
        // The inner scope destroys the view while the designer and its list still exist.
        TMyOpenGL view(surface, 100, 80);
        TObject3D* own = Mesh("ROOM");
        view.AddObject(own);
        view.State().SetSceneMode(TSceneMode::CupboardDesigner);
        view.SetCupboardHooks(&designer);
        // ROOM stays in the view's own list, but the count now comes from the designer's, which is
        // empty.
        EXPECT_EQ(view.GetSceneObjectCount(), 0);

        // A refused object is not taken over, so the test keeps ownership of these two.
        auto wall = std::unique_ptr<TObject3D>(Mesh("SCIANA"));
        auto floor = std::unique_ptr<TObject3D>(Mesh("PODLOGA"));
        EXPECT_EQ(view.AddObject(wall.get()), -1);
        EXPECT_EQ(view.AddObject(floor.get()), -1);
        EXPECT_EQ(wall->PickingBase, 0);
        EXPECT_EQ(TMyOpenGLTestAccess::NextPickingId(view), 500) << "refused objects take no id";
        // The names are compared exactly here.
        TObject3D* lower = Mesh("sciana");
        EXPECT_EQ(view.AddObject(lower), 0);
        EXPECT_EQ(lower->PickingBase, 500);
        EXPECT_EQ(designer.scene.size(), 1u);
        EXPECT_EQ(view.FindObjectById(500), lower);
        EXPECT_EQ(view.FindObjectById(250), nullptr) << "the view's own list is not the scene now";

        TObject3D* cupboard = Mesh("cupboard");
        view.AddObject(cupboard);
        // DeleteObject also works on the designer's list, taking the size from 2 back to 1.
        EXPECT_TRUE(view.DeleteObject(cupboard));
        EXPECT_EQ(designer.scene.size(), 1u);
        // Destroying the view frees its own objects only; the designer frees its own.
    }
    EXPECT_EQ(designer.scene.size(), 1u);
}

}  // namespace

TEST_F(Registry, ABatchOfAddsIsPutInDrawingOrderOnceWhenItEnds)
{
    // A rebuild adds its objects in a batch: each add only appends (a pass
    // over the whole list at every add made n adds cost n * n), and the end
    // of the batch puts transparent objects and layers last, slots and all.
    view.AddObject(Mesh("A"));
    view.AddObject(Mesh("T1", true));
    MarkSlots();
    view.BeginObjectBatch();
    view.BeginObjectBatch();  // nested: only the outermost end orders
    // During a batch the returned position is only where the object was appended; the final
    // ordering may move it.
    EXPECT_EQ(view.AddObject(Mesh("X")), 2);
    TObject3D* glassy = Mesh("G");
    glassy->Layers[0]->Params.Transparency = 40;
    glassy->Layers[0]->SetName("glass");
    TObject3DLayer* frame = glassy->AddNewLayer();
    frame->SetName("frame");
    frame->AddQuad({0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1});
    EXPECT_EQ(view.AddObject(glassy), 3);
    EXPECT_EQ(view.AddObject(Mesh("Y")), 4);
    EXPECT_EQ(view.AddObject(nullptr), -1);
    view.EndObjectBatch();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "T1", "X", "G", "Y"})) << "not yet";
    // This call closes the outermost batch, and only now are the objects and their layers put in
    // order.
    view.EndObjectBatch();
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "A");
    // Only the split at 3 is fixed, not the order within each part, so both are sorted before
    // comparing. G belongs to the transparent part although its "frame" layer is opaque.
    std::vector<std::string> opaque(names.begin(), names.begin() + 3), transparent(names.begin() + 3, names.end());
    std::sort(opaque.begin(), opaque.end());
    std::sort(transparent.begin(), transparent.end());
    EXPECT_EQ(opaque, (std::vector<std::string>{"A", "X", "Y"}));
    EXPECT_EQ(transparent, (std::vector<std::string>{"G", "T1"}));
    ExpectSlotsFollowTheirObjects();
    EXPECT_EQ(glassy->Layer(0)->GetName(), "frame");
    EXPECT_EQ(glassy->Layer(1)->GetName(), "glass");
    // Outside a batch every add orders at once, as before.
    EXPECT_EQ(view.AddObject(Mesh("Z")), 3);
}
