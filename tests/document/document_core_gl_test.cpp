// The document with its renderer: selection, deleting elements with their
// meshes and openings, the cupboard designer's lists and groups, and the
// catalogue models kept for the scene.
#include "tests/document/document_fixture.h"

#include <algorithm>
#include <map>

#include "catalogue/ElemBase.h"
#include "document/DocumentTrace.h"
#include "model3d/Object3D.h"
#include "view3d/CupboardHooks.h"
#include "tests/document/document_access.h"

using namespace doctest;

namespace {

bool InScene(TMyOpenGL* view, const TObject3D* o)
{
    const auto& list = view->GetObjects();
    return std::find(list.begin(), list.end(), o) != list.end();
}

// The cupboard designer as the document sees it: its list of parts (which it
// owns), its scene, and relations given by the test.
class FakeCupboards : public TDocumentCupboardHooks, public TCupboardViewHooks {
public:
    ~FakeCupboards() override
    {
        for (TElement* e : parts.Items())
            delete e;
        parts.Items().clear();
        for (TObject3D* o : scene)
            delete o;
    }
    TElementLista* Cupboards() override { return &parts; }
    TWalls* Room() override { return nullptr; }
    bool AutoBacking() const override { return false; }
    TCupboardViewHooks* ViewHooks() override { return this; }
    void ComputeRelations(TObjectsManager&, RelatedElements& relations) override
    {
        ++computed;
        relations = given;
    }
    void MoveRelated(TObjectsManager&, TElementEx*, float, float, float) override {}
    void AddCompanion(TObjectsManager&, TElementEx*) override {}
    void RemoveUnattached(TObjectsManager&) override {}
    void Flip(TObjectsManager&, TElementEx*, bool) override {}

    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL&) override {}
    bool IsHiddenFromIdImage(const TObject3D*) override { return false; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt&) override {}

    TElementLista parts;
    std::vector<TObject3D*> scene;
    RelatedElements given;
    int computed = 0;
};

}  // namespace

class DocumentCore : public DocumentGL {
protected:
    void TearDown() override
    {
        DocumentGL::TearDown();
        TObjectsManager::SetCupboardsFactory(nullptr);
    }

    FakeCupboards* EnterCupboardMode()
    {
        FakeCupboards* made = nullptr;
        TObjectsManager::SetCupboardsFactory([&made](TObjectsManager&, TMyOpenGL&) {
            auto f = std::make_unique<FakeCupboards>();
            made = f.get();
            return std::unique_ptr<TDocumentCupboardHooks>(std::move(f));
        });
        doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
        return made;
    }
};

TEST_F(DocumentCore, DeselectAllClearsTheViewAndCallsBackOnlyWhenAsked)
{
    BuildRoom();
    TestElement* c = Catalogue("chair", SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    TElementEx* a = Place(c, 1000, 1000);
    TElementEx* b = Place(c, 2000, 1000);
    doc->SceneFollower().RebuildScene();
    doc->Services().SetSelected(a);
    doc->Services().SetSelected(b);  // does not clear the other
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_EQ(View()->State().SelectedId(), b->Object3D->PickingBase);
    EXPECT_EQ(View()->State().SelectedFace(), -1);

    doc->Services().DeselectAll();
    EXPECT_FALSE(a->Selected || b->Selected);
    EXPECT_EQ(View()->State().SelectedId(), -1);
    EXPECT_EQ(host.hints, std::vector<int>{252});

    struct Recorder : TViewStateObserver {
        std::vector<std::pair<int, int>> calls;
        void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    } recorder;
    doc->SceneFollower().Scene().State().AddObserver(&recorder);
    doc->Services().DeselectAll();
    doc->SceneFollower().Scene().State().RemoveObserver(&recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_EQ(host.selectionDisabled, 2);

    // An element without a mesh selects nothing in the view.
    TElementEx* fresh = Place(c, 3000, 1000);
    doc->Services().SetSelected(fresh);
    EXPECT_EQ(View()->State().SelectedId(), -1);
}

TEST_F(DocumentCore, ADeletedDoorLeavesTheSceneAndItsWall)
{
    BuildRoom(true, true);
    doc->SceneFollower().RebuildScene();
    TObject3D* mesh = door->Object3D;
    ASSERT_TRUE(InScene(View(), mesh));
    TWallSegment* wall = doc->Edits().Model().Walls()->Segments[0];
    EXPECT_EQ(TObjectsManagerTestAccess::FindWallHoldingElement(*doc, door), wall);
    EXPECT_EQ(doc->FindElementByObject3D(mesh), door);
    doc->Services().SetSelected(door);
    const int count = View()->GetSceneObjectCount();

    EXPECT_TRUE(doc->Edits().DeleteElement(door));
    EXPECT_EQ(View()->GetSceneObjectCount(), count - 1);
    EXPECT_EQ(View()->State().SelectedId(), -1);
    EXPECT_EQ(wall->Openings->Count(), 0);
    EXPECT_EQ(doc->Edits().Model().Elements()->Count(), 1);
    // The wall is whole again after the next rebuild.
    doc->SceneFollower().RebuildScene();
    EXPECT_LT(doc->Edits().Model().Walls()->Segments[0]->Object3D->FindLayerByName("PODLOGA_FRAMUGA"), 0);
    EXPECT_EQ(doc->FindElementByObject3D(nullptr), nullptr);
}

TEST_F(DocumentCore, ClearProjectWithAViewFreesMeshesThatNeverReachedTheScene)
{
    BuildRoom(true, false);
    doc->SceneFollower().RebuildScene();
    TestElement* c = Catalogue("chair", SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    doc->Services().CreateTemporaryElement(c);
    doc->Services().DraggedElement()->X = PlanX(2000);
    doc->Services().DraggedElement()->Y = PlanY(1000);
    TElementEx* e = doc->Edits().AddElement(c, true, false);
    ASSERT_NE(e->Object3D, nullptr);
    EXPECT_FALSE(InScene(View(), e->Object3D));
    doc->Edits().ClearProject();  // ASan: no leak, nothing freed twice
    EXPECT_EQ(View()->GetSceneObjectCount(), 0);
    EXPECT_EQ(doc->Edits().Model().Elements()->Count(), 0);
}

TEST_F(DocumentCore, TheCupboardDesignersListIsTheCurrentOne)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TestElement* chair = Catalogue("chair", SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    Place(chair, 1000, 1000);
    FakeCupboards* designer = EnterCupboardMode();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(doc->GetCupboards(), designer);
    EXPECT_EQ(View()->GetCupboardHooks(), designer);
    EXPECT_EQ(doc->Services().GetCurrentElementList(), &designer->parts);

    TestElement* base = Catalogue("base", SlabModel("KORPUS", {"A"}, 600, 560, 720));
    base->GetBaseData()->CupboardType = 0;
    TElementEx* a = doc->Edits().AddElement(base, false, false);
    EXPECT_EQ(designer->parts.IndexOf(a), 0);
    EXPECT_EQ(doc->Edits().Model().Elements()->Count(), 1) << "the room's elements stay as they were";
    a->X = 5000;
    a->Y = 1000;
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(a->Object3D, nullptr);
    EXPECT_NE(std::find(designer->scene.begin(), designer->scene.end(), a->Object3D), designer->scene.end());

    // Switching again makes no second designer.
    doc->SceneFollower().SetViewMode(TSceneMode::Plan);
    doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
    EXPECT_EQ(doc->GetCupboards(), designer);
}

TEST_F(DocumentCore, DeletingABaseCupboardTakesItsWholeGroup)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    FakeCupboards* designer = EnterCupboardMode();
    ASSERT_NE(designer, nullptr);
    TestElement* part = Catalogue("part", SlabModel("CZESC", {"A"}, 600, 560, 720));
    TElementEx* a = doc->Edits().AddElement(part, false, false);
    TElementEx* b = doc->Edits().AddElement(part, false, false);
    TElementEx* c = doc->Edits().AddElement(part, false, false);
    TElementEx* d = doc->Edits().AddElement(part, false, false);
    // a holds b and c, b holds c as well (c is reached twice), d is alone.
    designer->given = {{a, {b, c}}, {b, {c}}, {c, {}}, {d, {}}};
    doc->ComputeCupboardRelations();
    EXPECT_TRUE(doc->AreElementsRelated(a, c));
    EXPECT_FALSE(doc->AreElementsRelated(c, a));
    EXPECT_EQ(doc->Services().GetRelatedOwner(c), a);
    EXPECT_TRUE(doc->Services().HasRelatedElements(b));
    EXPECT_FALSE(doc->Services().HasRelatedElements(d));
    EXPECT_EQ(doc->Services().GetRelatedElements(a), (TRelatedElements{b, c}));

    designer->given.clear();  // what the designer computes after the deletion
    EXPECT_TRUE(doc->Edits().DeleteElement(a));
    ASSERT_EQ(designer->parts.Count(), 1);
    EXPECT_EQ(designer->parts.GetAt(0), d);
    EXPECT_TRUE(doc->Edits().Model().Relations().empty());
}

TEST_F(DocumentCore, AnAddedCupboardTheDuplicateCheckRemovesIsNotHandedOut)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    FakeCupboards* designer = EnterCupboardMode();
    ASSERT_NE(designer, nullptr);
    TestElement* base = Catalogue("base", SlabModel("KORPUS", {"A"}, 600, 560, 720));
    base->GetBaseData()->CupboardType = 2;
    TElementEx* first = doc->Edits().AddElement(base, false, false);
    first->X = 5000;
    first->Y = 1000;
    // The same cupboard dropped at the same place.
    doc->Services().CreateTemporaryElement(base);
    doc->Services().DraggedElement()->X = 5000;
    doc->Services().DraggedElement()->Y = 1001;
    TElementEx* second = doc->Edits().AddElement(base, true, true);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(designer->parts.Count(), 1);
    EXPECT_EQ(designer->parts.GetAt(0), first);
}

TEST_F(DocumentCore, CatalogueModelsOutsideTheSceneAreReleased)
{
    BuildRoom();
    auto base = std::make_unique<TElemBase>(nullptr);
    auto* used = new TestElement("bath", SlabModel("WANNA", {"A"}, 1700, 700, 500));
    auto* unused = new TestElement("sink", SlabModel("ZLEW", {"A"}, 600, 500, 200));
    used->GetBaseData()->Id = 1;
    unused->GetBaseData()->Id = 2;
    base->Elements->Add(used);
    base->Elements->Add(unused);
    doc->Services().SetElementDatabase(std::move(base));
    ASSERT_NE(doc->Services().FindElements("*", "*"), nullptr);
    Place(used, 2000, 1500);
    doc->SceneFollower().RebuildScene();

    doc->Services().ReleaseUnusedCatalogueModels();
    EXPECT_TRUE(used->HasModel()) << "its copy is in the scene";
    EXPECT_FALSE(unused->HasModel());
}

TEST_F(DocumentCore, TheDocumentOwnsWhatTheViewShowsWhicheverRendererDrawsIt)
{
    EXPECT_EQ(&View()->State(), &doc->SceneFollower().Scene().State());
    // (No scene yet: a renderer that goes takes its meshes, and so the
    // selection, with it.)
    doc->SceneFollower().Scene().State().SetSceneMode(TSceneMode::Perspective);
    struct Recorder : TViewStateObserver {
        std::vector<std::pair<int, int>> calls;
        void SelectionChanged(int id, int face) override { calls.emplace_back(id, face); }
    } recorder;
    doc->SceneFollower().Scene().State().AddObserver(&recorder);

    // A new renderer shows what a new view shows; the observers stay with
    // the document, and what the renderer registers goes into its list.
    doc->SetRenderer(std::make_unique<TMyOpenGL>(*surface, 64, 64));
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(&View()->State(), &doc->SceneFollower().Scene().State());
    EXPECT_EQ(doc->SceneFollower().Scene().State().SceneMode(), TSceneMode::Plan);
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedId(), -1);
    EXPECT_EQ(doc->SceneFollower().Scene().State().SelectedFace(), -1);
    doc->Services().DeselectAll();
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, int>>{{-1, -1}}));
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(doc->SceneFollower().Scene().Floor(), nullptr);
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, doc->SceneFollower().Scene().Floor()));
    EXPECT_EQ(View()->GetObjects(), doc->SceneFollower().Scene().State().objects);
    doc->Edits().ClearProject();
    EXPECT_TRUE(doc->SceneFollower().Scene().State().objects.empty());

    // Without a renderer the state is left as a new view starts, and the
    // document tells no one.
    doc->SceneFollower().Scene().State().SetSceneMode(TSceneMode::Perspective);
    doc->SetRenderer(nullptr);
    EXPECT_EQ(doc->SceneFollower().Scene().State().SceneMode(), TSceneMode::Plan);
    EXPECT_TRUE(doc->SceneFollower().Scene().State().objects.empty());
    doc->Services().DeselectAll();
    doc->SceneFollower().RequestRepaint();
    EXPECT_EQ(recorder.calls.size(), 1u);
    doc->SceneFollower().Scene().State().RemoveObserver(&recorder);
}

// The scene's meshes are the renderer's, and the document's walls, floor,
// ceiling and elements point into them: while a scene is built the renderer
// stays (a replacement or a drop is refused and said), the pointers stay
// good, and once the project is cleared a renderer can be changed again.
TEST_F(DocumentCore, TheRendererStaysWhileASceneIsBuiltOnIt)
{
    std::vector<std::string> trace;
    tessavo::document::SetTraceSink([&](const std::string& line) { trace.push_back(line); });
    BuildRoom(true);
    TestElement* chair = Catalogue("chair", SlabModel("KRZESLO", {"A"}, 400, 400, 900));
    TElementEx* placed = Place(chair, 1000, 1000);
    doc->SceneFollower().RebuildScene();
    TMyOpenGL* first = View();
    ASSERT_NE(doc->SceneFollower().Scene().Floor(), nullptr);
    ASSERT_NE(placed->Object3D, nullptr);
    const std::vector<TObject3D*> scene = doc->SceneFollower().Scene().State().objects;
    EXPECT_TRUE(TObjectsManagerTestAccess::HoldsRendererScene(*doc));

    struct Case {
        const char* what;
        bool withReplacement;
    } const cases[] = {{"replaced", true}, {"dropped", false}};
    for (const Case& c : cases) {
        trace.clear();
        auto other = c.withReplacement ? std::make_unique<TMyOpenGL>(*surface, 64, 64) : nullptr;
        EXPECT_FALSE(doc->SetRenderer(std::move(other))) << c.what;
        EXPECT_EQ(View(), first) << c.what;
        EXPECT_EQ(&View()->State(), &doc->SceneFollower().Scene().State()) << c.what;
        EXPECT_EQ(doc->SceneFollower().Scene().State().objects, scene) << c.what;
        ASSERT_EQ(trace.size(), 1u) << c.what;
        EXPECT_NE(trace[0].find(std::string("not ") + c.what), std::string::npos) << trace[0];
    }
    // The meshes are still the scene's: the document works on them.
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, doc->SceneFollower().Scene().Floor()));
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, placed->Object3D));
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, doc->Edits().Model().Walls()->Segments[0]->Object3D));
    doc->SceneFollower().RebuildScene();
    View()->Render(true, false);
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, doc->SceneFollower().Scene().Floor()));

    // Cleared, the document lets the renderer go and takes another, which
    // the next room is built on.
    doc->Edits().ClearProject();
    EXPECT_FALSE(TObjectsManagerTestAccess::HoldsRendererScene(*doc));
    EXPECT_TRUE(doc->SetRenderer(std::make_unique<TMyOpenGL>(*surface, 64, 64)));
    EXPECT_NE(View(), nullptr);
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    EXPECT_TRUE(TObjectsManagerTestAccess::InSceneList(*doc, doc->SceneFollower().Scene().Floor()));
    EXPECT_EQ(View()->GetObjects(), doc->SceneFollower().Scene().State().objects);
    tessavo::document::SetTraceSink(nullptr);
}

// The cupboard designer is made on the renderer it works with: once it is
// there the renderer stays too.
TEST_F(DocumentCore, TheRendererStaysOnceTheCupboardDesignerIsMadeOnIt)
{
    ASSERT_NE(EnterCupboardMode(), nullptr);
    doc->SceneFollower().SetViewMode(TSceneMode::Plan);
    TMyOpenGL* first = View();
    EXPECT_FALSE(doc->SetRenderer(std::make_unique<TMyOpenGL>(*surface, 64, 64)));
    EXPECT_FALSE(doc->SetRenderer(nullptr));
    EXPECT_EQ(View(), first);
}

TEST_F(DocumentCore, ChangesAskTheHostForAFrameAndTheDocumentDrawsNone)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    // Every frame the renderer draws clears the flag: it stays while none is drawn.
    doc->SceneFollower().Scene().SetLitViewShown(true);
    host.repaintRequests = 0;
    doc->Edits().SetBandsOnAllWalls(1000, 100, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(host.repaintRequests, 1);
    EXPECT_TRUE(doc->SceneFollower().Scene().LitViewShown()) << "the document drew a frame itself";
    doc->SceneFollower().SetViewMode(TSceneMode::Perspective);
    EXPECT_EQ(host.repaintRequests, 2);
    EXPECT_TRUE(doc->SceneFollower().Scene().LitViewShown());
    // The host's frame is an ordinary one.
    View()->Render(true, false);
    EXPECT_FALSE(doc->SceneFollower().Scene().LitViewShown());
    // Without a host nothing is asked and nothing drawn.
    doc->SceneFollower().Scene().SetLitViewShown(true);
    doc->SetHost(nullptr);
    doc->SceneFollower().RequestRepaint();
    EXPECT_TRUE(doc->SceneFollower().Scene().LitViewShown());
    doc->SetHost(&host);
    EXPECT_EQ(host.repaintRequests, 2);
}
