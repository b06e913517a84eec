// The view state: what the view shows and its selection observers, and how
// a renderer hands its scene list, selection and mode over to a state it is
// given and takes them back. No GL: the renderer's surface has no context.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ViewState.h"

namespace {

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

using Calls = std::vector<std::pair<int, int>>;

class Recorder : public TViewStateObserver {
public:
    void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    Calls calls;
};

// Takes itself (and another) off the state while it is told.
class Leaver : public TViewStateObserver {
public:
    Leaver(TViewState& state, TViewStateObserver* other) : state(state), other(other) {}
    void SelectionChanged(int, int) override
    {
        ++told;
        state.RemoveObserver(this);
        state.RemoveObserver(other);
    }
    TViewState& state;
    TViewStateObserver* other;
    int told = 0;
};

TObject3D* Mesh(const std::string& name)
{
    auto* o = new TObject3D();
    o->Name = name;
    o->AddNewLayer()->AddQuad({0, 0, 0, 1}, {100, 0, 0, 1}, {100, 100, 0, 1}, {0, 100, 0, 1});
    return o;
}

TEST(ViewState, ObserversAreToldOnceEachAndMayLeaveWhileTold)
{
    TViewState state;
    EXPECT_FALSE(state.HasObservers());
    Recorder a, b;
    state.AddObserver(&a);
    state.AddObserver(&a);  // once is enough
    state.AddObserver(nullptr);
    state.AddObserver(&b);
    ASSERT_TRUE(state.HasObservers());
    state.selectedId = 500;
    state.selectedFace = 2;
    state.NotifySelection();
    state.NotifySelection(-1, -1);
    EXPECT_EQ(a.calls, (Calls{{500, 2}, {-1, -1}}));
    EXPECT_EQ(b.calls, a.calls);

    // One that leaves, taking b with it, while a notification goes round:
    // b is not told any more, a still is.
    TViewState other;
    Recorder c, d;
    Leaver leaver(other, &d);
    other.AddObserver(&c);
    other.AddObserver(&leaver);
    other.AddObserver(&d);
    other.NotifySelection(7, 0);
    other.NotifySelection(8, 0);
    EXPECT_EQ(c.calls, (Calls{{7, 0}, {8, 0}}));
    EXPECT_EQ(leaver.told, 1);
    EXPECT_TRUE(d.calls.empty());
}

TEST(ViewState, TakingTheSceneMovesEverythingButTheObservers)
{
    TViewState from, to;
    Recorder watching;
    to.AddObserver(&watching);
    TObject3D mesh;
    from.sceneMode = TSceneMode::CupboardDesigner;
    from.selectedId = 750;
    from.selectedFace = 1;
    from.objects = {&mesh};
    from.RoomCentre = Punkt(-2.0, 1.5, 0.0);
    from.floorArea = 12.0;
    to.TakeSceneFrom(from);
    EXPECT_TRUE(to.InCupboardDesigner());
    EXPECT_EQ(to.selectedId, 750);
    EXPECT_EQ(to.selectedFace, 1);
    EXPECT_EQ(to.objects, std::vector<TObject3D*>{&mesh});
    EXPECT_EQ(to.RoomCentre.x, -2.0);
    EXPECT_EQ(to.floorArea, 12.0);
    EXPECT_TRUE(to.HasObservers());
    // The other is left as a new view starts.
    EXPECT_EQ(from.sceneMode, TSceneMode::Plan);
    EXPECT_EQ(from.selectedId, -1);
    EXPECT_EQ(from.selectedFace, -1);
    EXPECT_TRUE(from.objects.empty());
    EXPECT_EQ(from.floorArea, 0.0);
    to.TakeSceneFrom(to);  // nothing happens
    EXPECT_EQ(to.objects.size(), 1u);
    to.objects.clear();
}

TEST(ViewState, ARendererDrawsFromTheStateItIsGivenAndTakesItsSceneBack)
{
    NoContextSurface surface;
    TMyOpenGL view(surface, 100, 80);
    TObject3D* wall = Mesh("SCIANA");
    TObject3D* box = Mesh("box");
    ASSERT_EQ(view.AddObject(wall), 0);
    ASSERT_EQ(view.AddObject(box), 1);
    view.State().selectedId = box->PickingBase;
    view.State().selectedFace = 0;

    TViewState shared;
    view.SetViewState(&shared);
    EXPECT_EQ(&view.State(), &shared);
    EXPECT_EQ(shared.objects, (std::vector<TObject3D*>{wall, box}));
    EXPECT_EQ(shared.selectedId, box->PickingBase);
    EXPECT_EQ(view.FindObjectById(box->PickingBase), box);
    // The registry works on the shared list: a change there is the view's.
    EXPECT_TRUE(view.DeleteObject(wall));
    EXPECT_EQ(shared.objects, std::vector<TObject3D*>{box});
    shared.sceneMode = TSceneMode::Perspective;

    // Back to its own: the scene goes with it, the shared state is left empty.
    view.SetViewState(nullptr);
    EXPECT_NE(&view.State(), &shared);
    EXPECT_TRUE(shared.objects.empty());
    EXPECT_EQ(view.GetObjects(), std::vector<TObject3D*>{box});
    EXPECT_EQ(view.State().sceneMode, TSceneMode::Perspective);
    EXPECT_EQ(view.State().selectedId, box->PickingBase);
    // The renderer frees what it registered, whichever state holds the list.
    view.ClearScene();
    EXPECT_EQ(view.GetSceneObjectCount(), 0);
    EXPECT_EQ(view.State().selectedId, -1);
}

}  // namespace
