// The view state: what the view shows and its observers (of the selection
// and of the modes), and how a renderer hands its scene list, selection and
// modes over to a state it is given and takes them back, telling what
// changed. No GL: the renderer's surface has no context.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
using Modes = std::vector<TViewMode>;

class Recorder : public TViewStateObserver {
public:
    void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    void ViewModeChanged(const TViewState&, TViewMode mode) override { modes.push_back(mode); }
    Calls calls;
    Modes modes;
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

// A mesh with a picking base of its own, as the renderer gives one.
struct Picked {
    explicit Picked(int id, int layers = 3)
    {
        mesh.PickingBase = id;
        for (int i = 0; i < layers; ++i)
            mesh.AddNewLayer()->SetName("LAYER" + std::to_string(i));
    }
    TObject3D mesh;
};

TEST(ViewState, EveryChangeOfTheSelectionIsToldOnceToEachObserver)
{
    TViewState state;
    EXPECT_FALSE(state.HasObservers());
    Recorder a, b;
    state.AddObserver(&a);
    state.AddObserver(&a);  // once is enough
    state.AddObserver(nullptr);
    state.AddObserver(&b);
    ASSERT_TRUE(state.HasObservers());
    Picked one(500), two(750);

    state.Select(&one.mesh, 2);
    state.Select(&one.mesh, 2);  // no change, nothing told
    state.Select(&one.mesh, 1);
    state.Select(&two.mesh);
    EXPECT_EQ(state.SelectedObject(), &two.mesh);
    state.ClearSelection();
    state.ClearSelection();  // nothing was selected
    state.Deselect();        // told even so
    state.Select(nullptr, 4);  // nothing has no layer
    EXPECT_EQ(a.calls, (Calls{{500, 2}, {500, 1}, {750, -1}, {-1, -1}, {-1, -1}}));
    EXPECT_EQ(b.calls, a.calls);
    EXPECT_EQ(state.SelectedFace(), -1);

    // A mesh that goes takes the selection with it; another one does not.
    a.calls.clear();
    state.Select(&one.mesh, 0);
    state.ForgetObject(&two.mesh);
    state.ForgetObject(&one.mesh);
    EXPECT_EQ(a.calls, (Calls{{500, 0}, {-1, -1}}));
    EXPECT_FALSE(state.HasSelection());

    // One that leaves, taking b with it, while a notification goes round:
    // b is not told any more, a still is.
    TViewState other;
    Recorder c, d;
    Leaver leaver(other, &d);
    other.AddObserver(&c);
    other.AddObserver(&leaver);
    other.AddObserver(&d);
    other.Select(&one.mesh, 0);
    other.Select(&two.mesh, 0);
    EXPECT_EQ(c.calls, (Calls{{500, 0}, {750, 0}}));
    EXPECT_EQ(leaver.told, 1);
    EXPECT_TRUE(d.calls.empty());
}

// What a rebuild does to the selection, and what the observers hear of it:
// the same surface carried to the mesh that replaced its own is no news; a
// selection that was lost, or changed, is told once when the rebuild ends.
TEST(ViewState, ARebuildCarriesTheSelectionOrTellsThatItWentOnce)
{
    TViewState state;
    Recorder told;
    state.AddObserver(&told);
    Picked old(250), rebuilt(1250), other(500);

    state.Select(&old.mesh, 1);
    told.calls.clear();
    {
        TViewState::Hold hold(state);
        state.ForgetObject(&old.mesh);  // the wall's mesh goes
        EXPECT_FALSE(state.HasSelection());
        state.Carry(&rebuilt.mesh, 1);  // and its band is found on the new one
        {
            TViewState::Hold inner(state);  // holds nest
        }
        EXPECT_TRUE(told.calls.empty());
    }
    EXPECT_TRUE(told.calls.empty()) << "the same surface: nothing to tell";
    EXPECT_EQ(state.SelectedObject(), &rebuilt.mesh);
    EXPECT_EQ(state.SelectedId(), 1250);

    {
        TViewState::Hold hold(state);
        state.ForgetObject(&rebuilt.mesh);  // gone, and nothing replaces it
        state.Select(&other.mesh);
        state.ClearSelection();
    }
    EXPECT_EQ(told.calls, (Calls{{-1, -1}})) << "told once, at the end";

    told.calls.clear();
    state.Select(&other.mesh, 2);
    told.calls.clear();
    {
        TViewState::Hold hold(state);
        state.Select(&old.mesh, 0);
        state.Select(&other.mesh, 2);  // back where it was
    }
    EXPECT_TRUE(told.calls.empty());
    {
        TViewState::Hold hold(state);
        state.ForgetObject(&other.mesh);
        state.Select(&other.mesh, 2);  // a new mesh where the old one was is not the old one
    }
    EXPECT_EQ(told.calls, (Calls{{500, 2}}));

    // Without a hold a carry is a change like any other.
    told.calls.clear();
    state.Carry(&old.mesh, 0);
    EXPECT_EQ(told.calls, (Calls{{250, 0}}));
}

// Each mode through its setter: told once to each observer when it changes,
// not at all when it stays, and never as a selection.
TEST(ViewState, AModeSetIsToldOnceWhenItChangesAndNotWhenItStays)
{
    struct Case {
        TViewMode mode;
        std::function<void(TViewState&)> change, keep;
        std::function<bool(const TViewState&)> changed;
    };
    const Case cases[] = {
        {TViewMode::Scene, [](TViewState& s) { s.SetSceneMode(TSceneMode::Perspective); },
         [](TViewState& s) { s.SetSceneMode(TSceneMode::Plan); },
         [](const TViewState& s) { return s.SceneMode() == TSceneMode::Perspective; }},
        {TViewMode::Isometric, [](TViewState& s) { s.SetIsometricView(true); },
         [](TViewState& s) { s.SetIsometricView(false); }, [](const TViewState& s) { return s.IsometricView(); }},
        {TViewMode::Lit, [](TViewState& s) { s.SetLitView(true); }, [](TViewState& s) { s.SetLitView(false); },
         [](const TViewState& s) { return s.LitView(); }},
        {TViewMode::MeasuringLines, [](TViewState& s) { s.SetMeasuringLinesShown(true); },
         [](TViewState& s) { s.SetMeasuringLinesShown(false); },
         [](const TViewState& s) { return s.MeasuringLinesShown(); }},
        {TViewMode::Shadows, [](TViewState& s) { s.SetShadowsOn(false); }, [](TViewState& s) { s.SetShadowsOn(true); },
         [](const TViewState& s) { return !s.ShadowsOn(); }},
        {TViewMode::MirrorFloor, [](TViewState& s) { s.SetMirrorFloor(false); },
         [](TViewState& s) { s.SetMirrorFloor(true); }, [](const TViewState& s) { return !s.MirrorFloor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TViewState state;
        Recorder a, b;
        state.AddObserver(&a);
        state.AddObserver(&b);
        c.keep(state);  // what a new view has already
        EXPECT_TRUE(a.modes.empty());
        c.change(state);
        EXPECT_TRUE(c.changed(state));
        c.change(state);  // again: no change
        EXPECT_EQ(a.modes, Modes{c.mode});
        EXPECT_EQ(b.modes, Modes{c.mode});
        EXPECT_TRUE(a.calls.empty());
        {
            // A hold is the selection's: a mode is told at once.
            TViewState::Hold hold(state);
            c.keep(state);
            EXPECT_EQ(a.modes, (Modes{c.mode, c.mode}));
        }
        EXPECT_FALSE(c.changed(state));
        EXPECT_TRUE(a.calls.empty());
    }
}

// The scene going with its renderer takes the selection, and says so; a
// view that had nothing selected has nothing to tell.
TEST(ViewState, ForgettingTheSceneTellsThatTheSelectionWent)
{
    TViewState state;
    Recorder told;
    state.AddObserver(&told);
    Picked mesh(500);
    state.ForgetScene();
    EXPECT_TRUE(told.calls.empty());
    state.Select(&mesh.mesh, 1);
    told.calls.clear();
    state.ForgetScene();
    EXPECT_EQ(told.calls, (Calls{{-1, -1}}));
    EXPECT_FALSE(state.HasSelection());

    // In a rebuild: told once at its end, even when the same mesh comes back
    // selected (it is not the mesh it was).
    state.Select(&mesh.mesh, 1);
    told.calls.clear();
    {
        TViewState::Hold hold(state);
        state.ForgetScene();
        state.Select(&mesh.mesh, 1);
        EXPECT_TRUE(told.calls.empty());
    }
    EXPECT_EQ(told.calls, (Calls{{500, 1}}));

    // A renderer that goes with its scene on this state: the observers hear it.
    NoContextSurface surface;
    auto view = std::make_unique<TMyOpenGL>(surface, 100, 80);
    view->SetViewState(&state);
    TObject3D* box = Mesh("box");
    view->AddObject(box);
    state.Select(box, 0);
    told.calls.clear();
    view.reset();
    EXPECT_EQ(told.calls, (Calls{{-1, -1}}));
    EXPECT_TRUE(told.modes.empty());
}

TEST(ViewState, TakingTheSceneMovesEverythingButTheObserversAndTellsWhatChanged)
{
    TViewState from, to;
    Recorder watching, left;
    to.AddObserver(&watching);
    from.AddObserver(&left);
    Picked mesh(750);
    from.SetSceneMode(TSceneMode::CupboardDesigner);
    from.SetMeasuringLinesShown(true);
    from.Select(&mesh.mesh, 1);
    from.objects = {&mesh.mesh};
    from.RoomCentre = Punkt(-2.0, 1.5, 0.0);
    from.floorArea = 12.0;
    left.calls.clear();
    left.modes.clear();
    // What an observer finds of the scene when it is told.
    std::vector<std::size_t> sceneSizes;
    struct Looker : Recorder {
        void SelectionChanged(int id, int face) override
        {
            Recorder::SelectionChanged(id, face);
            sizes->push_back(state->objects.size());
        }
        const TViewState* state = nullptr;
        std::vector<std::size_t>* sizes = nullptr;
    } looker;
    looker.state = &to;
    looker.sizes = &sceneSizes;
    to.AddObserver(&looker);

    to.TakeSceneFrom(from);
    EXPECT_TRUE(to.InCupboardDesigner());
    EXPECT_TRUE(to.MeasuringLinesShown());
    EXPECT_EQ(to.SelectedId(), 750);
    EXPECT_EQ(to.SelectedFace(), 1);
    EXPECT_EQ(to.objects, std::vector<TObject3D*>{&mesh.mesh});
    EXPECT_EQ(to.RoomCentre.x, -2.0);
    EXPECT_EQ(to.floorArea, 12.0);
    EXPECT_TRUE(to.HasObservers());
    // This one's observers hear the modes and the selection that came, once,
    // with the scene already here.
    EXPECT_EQ(watching.calls, (Calls{{750, 1}}));
    EXPECT_EQ(watching.modes, (Modes{TViewMode::Scene, TViewMode::MeasuringLines}));
    EXPECT_EQ(sceneSizes, std::vector<std::size_t>{1});
    // The other is left as a new view starts, and its observers hear what it lost.
    EXPECT_EQ(from.SceneMode(), TSceneMode::Plan);
    EXPECT_FALSE(from.MeasuringLinesShown());
    EXPECT_EQ(from.SelectedId(), -1);
    EXPECT_EQ(from.SelectedFace(), -1);
    EXPECT_TRUE(from.objects.empty());
    EXPECT_EQ(from.floorArea, 0.0);
    EXPECT_TRUE(from.HasObservers());
    EXPECT_EQ(left.calls, (Calls{{-1, -1}}));
    EXPECT_EQ(left.modes, (Modes{TViewMode::Scene, TViewMode::MeasuringLines}));

    // Taken from an empty view: nothing moves in, and what goes is told.
    watching.calls.clear();
    watching.modes.clear();
    TViewState empty;
    std::vector<TObject3D*> kept = std::move(to.objects);
    to.TakeSceneFrom(empty);
    EXPECT_EQ(watching.calls, (Calls{{-1, -1}}));
    EXPECT_EQ(watching.modes, (Modes{TViewMode::Scene, TViewMode::MeasuringLines}));
    to.objects = std::move(kept);

    watching.calls.clear();
    watching.modes.clear();
    to.TakeSceneFrom(to);  // nothing happens
    EXPECT_EQ(to.objects.size(), 1u);
    EXPECT_TRUE(watching.calls.empty());
    EXPECT_TRUE(watching.modes.empty());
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
    view.State().Select(box, 0);

    TViewState shared;
    // An observer of the state given finds the selection in the renderer's
    // scene when it is told.
    struct Finder : TViewStateObserver {
        void SelectionChanged(int id, int) override { found.push_back(view->FindObjectById(id)); }
        TMyOpenGL* view = nullptr;
        std::vector<TObject3D*> found;
    } finder;
    finder.view = &view;
    shared.AddObserver(&finder);
    view.SetViewState(&shared);
    EXPECT_EQ(finder.found, std::vector<TObject3D*>{box});
    shared.RemoveObserver(&finder);
    EXPECT_EQ(&view.State(), &shared);
    EXPECT_EQ(shared.objects, (std::vector<TObject3D*>{wall, box}));
    EXPECT_EQ(shared.SelectedId(), box->PickingBase);
    EXPECT_EQ(view.FindObjectById(box->PickingBase), box);
    // The registry works on the shared list: a change there is the view's.
    EXPECT_TRUE(view.DeleteObject(wall));
    EXPECT_EQ(shared.objects, std::vector<TObject3D*>{box});
    shared.SetSceneMode(TSceneMode::Perspective);

    // Back to its own: the scene goes with it, the shared state is left empty.
    view.SetViewState(nullptr);
    EXPECT_NE(&view.State(), &shared);
    EXPECT_TRUE(shared.objects.empty());
    EXPECT_EQ(view.GetObjects(), std::vector<TObject3D*>{box});
    EXPECT_EQ(view.State().SceneMode(), TSceneMode::Perspective);
    EXPECT_EQ(view.State().SelectedId(), box->PickingBase);
    // The renderer frees what it registered, whichever state holds the list.
    view.ClearScene();
    EXPECT_EQ(view.GetSceneObjectCount(), 0);
    EXPECT_EQ(view.State().SelectedId(), -1);
}

}  // namespace
