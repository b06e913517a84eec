// Dragging catalogue elements into the room and the commands on the selected
// element, on a document whose renderer has no GL context (the cameras and
// the picking matrices are there; one view pixel is 1 cm of floor): a drop
// near a wall places the element against it, turned, selected and the
// project modified, clear of the elements already there; a refused place or
// a drag that left the view places nothing; raising and lowering in 5 and
// 1 mm steps up to 20 mm, stopped by other elements and the floor; turning;
// deleting an element and a drawn wall; the popup; the shop page.
#include "tests/app/elements_fixture.h"

#include "app/ModelFollowUp.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "model3d/Object3D.h"
#include "tests/document/placement_fixture.h"
#include "walls/Walls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace placementtest;
using tessavo::app::ElementsCommands;
using elementstest::RecordingElementsWindow;

class ElementCommands : public PlacementUnit {
protected:
    void SetUp() override {
        PlacementUnit::SetUp();
        BuildRoom();
        LookDown();
        commands = std::make_unique<ElementsCommands>(*doc, window, window.lists, window.elementList);
        // The window's listener makes the scene again after a change, as in the program.
        followUp = std::make_unique<tessavo::app::ModelFollowUp>(*doc, nullptr);
    }
    void TearDown() override {
        followUp.reset();
        commands.reset();
        window.elementList.reset();
        PlacementUnit::TearDown();
    }

    // The chosen category lists these catalogue elements (tags 0, 1, ...).
    void List(std::initializer_list<TElement*> elements) {
        window.elementList = std::make_unique<TElementLista>();
        for (TElement* e : elements) window.elementList->Add(e);
        window.lists.SetCategoryElements(window.elementList.get());
    }
    std::pair<int, int> Pixel(double wallX, double wallY) {
        int x = 0, y = 0;
        EXPECT_TRUE(PixelOf(Scene(wallX, wallY), x, y));
        return {x, y};
    }
    // The whole drag: start on the list's entry, over the room to the wall
    // point, drop. Whether the last drag-over took the place.
    bool DragAndDrop(int tag, double wallX, double wallY) {
        commands->onObjectStartDrag(tag);
        const auto [x, y] = Pixel(wallX, wallY);
        const bool accepted = commands->OnViewPanelDragOver(x, y);
        commands->OnViewPanelDragDrop(x, y);
        return accepted;
    }
    int Placed() const { return doc->Edits().Model().Elements()->Count(); }
    TElementEx* PlacedAt(int i) const { return dynamic_cast<TElementEx*>(doc->Edits().Model().Elements()->GetAt(static_cast<unsigned>(i))); }
    // Selects a placed element as a click in the view does.
    void Select(TElementEx* e) {
        doc->SceneFollower().RebuildScene();
        ASSERT_NE(e->Object3D, nullptr);
        doc->Services().SetSelected(e);
    }

    RecordingElementsWindow window;
    std::unique_ptr<ElementsCommands> commands;
    std::unique_ptr<tessavo::app::ModelFollowUp> followUp;
};

TEST_F(ElementCommands, ADropNearAWallPlacesTheElementAgainstItSelected) {
    List({Catalogue("cabinet", 600, 300, 800)});
    commands->onObjectStartDrag(0);
    EXPECT_EQ(window.hints.back(), 253);
    ASSERT_NE(doc->Services().DraggedElement(), nullptr);
    ASSERT_NE(commands->DragElement(), nullptr);

    const auto [x, y] = Pixel(2000, 60);
    ASSERT_TRUE(commands->OnViewPanelDragOver(x, y));
    EXPECT_TRUE(commands->IsDragAccepted());
    commands->OnViewPanelDragDrop(x, y);

    ASSERT_EQ(Placed(), 1);
    TElementEx* e = PlacedAt(0);
    EXPECT_EQ(e->Angle, 0.0f) << "turned to face the room from wall 0";
    EXPECT_NEAR(WallX(e->X), 2000.0, 10.0);
    EXPECT_NEAR(WallY(e->Y), 150.0, 10.0) << "its 300 mm depth from the wall's face";
    EXPECT_EQ(doc->Services().GetSelectedElement(), e);
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_EQ(window.selectionCommands.back(), true);
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
    EXPECT_FALSE(commands->IsDragAccepted()) << "nothing is drawn for a finished drop";
}

TEST_F(ElementCommands, ASecondElementDroppedOnTheFirstIsKeptClearOfIt) {
    List({Catalogue("cabinet", 600, 300, 800), Catalogue("basin", 500, 400, 850)});
    ASSERT_TRUE(DragAndDrop(0, 2000, 60));
    ASSERT_TRUE(DragAndDrop(1, 2000, 60));
    ASSERT_EQ(Placed(), 2);
    EXPECT_FALSE(Overlap(PlacedAt(0), PlacedAt(1)));
    // Still against the wall (its 400 mm depth from the wall's face), beside the first.
    EXPECT_NEAR(WallY(PlacedAt(1)->Y), 200.0, 10.0);
    EXPECT_NEAR(std::abs(WallX(PlacedAt(1)->X) - WallX(PlacedAt(0)->X)), 550.0, 10.0);
}

TEST_F(ElementCommands, ARefusedPlaceOrADragThatLeftTheViewPlacesNothing) {
    List({Catalogue("cabinet", 600, 300, 800)});
    // Looking level: no floor under the top of the view.
    LookAt(Punkt(-2.0, -3.0, 1.5), Punkt(-2.0, 10.0, 20.0));
    commands->onObjectStartDrag(0);
    EXPECT_FALSE(commands->OnViewPanelDragOver(400, 10));
    commands->OnViewPanelDragDrop(400, 10);
    EXPECT_EQ(Placed(), 0);
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);

    LookDown();
    commands->onObjectStartDrag(0);
    const auto [x, y] = Pixel(2000, 1500);
    ASSERT_TRUE(commands->OnViewPanelDragOver(x, y));
    commands->OnViewPanelDragLeave();
    EXPECT_FALSE(commands->IsDragAccepted());
    commands->OnViewPanelDragDrop(x, y);
    EXPECT_EQ(Placed(), 0);
    EXPECT_FALSE(doc->Edits().Modified());

    // A drop without a drag start does nothing at all.
    commands->OnViewPanelDragDrop(x, y);
    EXPECT_EQ(Placed(), 0);
}

TEST_F(ElementCommands, AnEntryWithoutAnElementStartsNoDrag) {
    List({Catalogue("cabinet", 600, 300, 800)});
    commands->onObjectStartDrag(-1);
    commands->onObjectStartDrag(5);
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);
}

TEST_F(ElementCommands, RaisingAndLoweringMoveUpTo20mmAndStopAtOthersAndTheFloor) {
    TElement* box = Catalogue("box", 600, 400, 100);
    struct Case {
        const char* what;
        float start;
        float other;  // elevation of a second box over the same spot; < 0: none
        int direction;
        float end;
        int hint;  // -1: none
    } cases[] = {
        {"free raise", 0, -1, +1, 20, -1},
        {"7 mm free above", 0, 107, +1, 7, 258},
        {"lowered onto another", 112, 0, -1, 100, 259},
        {"3 mm above the floor", 3, -1, -1, 0, 259},
        {"on the floor", 0, -1, -1, 0, 259},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (Placed() > 0) doc->Edits().DeleteElement(PlacedAt(0));
        TElementEx* e = Place(box, 2000, 1500, c.start);
        if (c.other >= 0) Place(box, 2000, 1500, c.other);
        Select(e);
        doc->Edits().ClearModified();
        window.hints.clear();
        if (c.direction > 0)
            commands->MoveDownToolClick();  // Image18 raises
        else
            commands->MoveUpToolClick();  // Image4 lowers
        EXPECT_FLOAT_EQ(e->Elevation, c.end);
        EXPECT_FLOAT_EQ(e->Object3D->Position.z, c.end);
        EXPECT_EQ(window.hints.empty() ? -1 : window.hints.back(), c.hint);
        EXPECT_EQ(doc->Edits().Modified(), c.end != c.start) << "a changed height marks the project";
    }
}

TEST_F(ElementCommands, TurningBy15DegreesWrapsAndLeavesElementsInWallsAlone) {
    TElementEx* e = Place(Catalogue("box", 600, 400, 100), 2000, 1500);
    struct Case {
        float start;
        float step;
        float end;
    } cases[] = {{350, 15, 5}, {0, -15, 345}, {90, 15.9f, 105}};
    for (const Case& c : cases) {
        e->SetAngle(c.start);
        Select(e);
        doc->Edits().ClearModified();
        commands->RotateSelectedElement(c.step);
        EXPECT_EQ(e->Angle, c.end) << c.start << " + " << c.step;
        EXPECT_TRUE(TObjectsManager::DocumentStateOf(e).ManuallyRotated);
        EXPECT_TRUE(doc->Edits().Modified());
    }
    TElementEx* door = Place(Catalogue("door", 900, 150, 2000, 3), 1000, 0);
    Select(door);
    commands->onPopupRotateLeft();
    EXPECT_EQ(door->Angle, 0.0f);
}

TEST_F(ElementCommands, DeletingTheSelectedElementOrADrawnWall) {
    TElementEx* e = Place(Catalogue("box", 600, 400, 100), 2000, 1500);
    doc->Edits().ClearModified();  // the room as it was saved
    commands->onDeleteElementToolClick();
    EXPECT_EQ(Placed(), 1) << "nothing selected, nothing deleted";
    EXPECT_FALSE(doc->Edits().Modified());

    Select(e);
    window.popupVisible = true;
    commands->onPopupDeleteButton();
    EXPECT_EQ(Placed(), 0);
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_FALSE(window.popupVisible);

    // A wall drawn across the room (added with splitting on).
    const TWalls* walls = doc->Edits().Model().Walls();
    TWallSegment* drawn = doc->Edits().AddWall(P(2000, 0), P(2000, 3000), true, 100.0, 2600.0, 0, false);
    ASSERT_NE(drawn, nullptr);
    doc->SceneFollower().RebuildScene();
    const int before = walls->SegmentCount();
    ASSERT_NE(drawn->Object3D, nullptr);
    View()->State().Select(drawn->Object3D, -1);
    doc->Edits().ClearModified();
    commands->onDeleteElementToolClick();
    EXPECT_LT(walls->SegmentCount(), before);
    EXPECT_EQ(walls->IndexOfSegment(drawn), -1);
    EXPECT_TRUE(doc->Edits().Modified());
    EXPECT_EQ(View()->State().SelectedId(), -1) << "the deleted wall is not selected any more";
    for (TWallSegment* s : walls->Segments) EXPECT_NE(s->Object3D, nullptr);
}

TEST_F(ElementCommands, ThePopupShowsTheElementAndTheShopPageOpensOnlyOnTheWeb) {
    TElement* c = Catalogue("vanity", 600, 460, 850);
    TElementEx* e = Place(c, 2000, 1500);
    Select(e);
    commands->ShowElementInfoPopup(e);
    ASSERT_EQ(window.popupsShown.size(), 1u);
    EXPECT_EQ(window.popupsShown[0].name, QStringLiteral("vanity"));
    EXPECT_TRUE(window.popupVisible);
    EXPECT_TRUE(window.popupTimer);
    commands->ShowElementInfoPopup(nullptr);
    EXPECT_FALSE(window.popupVisible);

    TElementShopData& shop = c->GetBaseData()->ShopData;
    struct Case {
        const char* id;
        const char* address;
        bool opened;
    } cases[] = {
        {"17", "https://shop.example/p/17", true},
        {"-1", "https://shop.example/p/17", false},  // no product
        {"17", "javascript:alert(1)", false},
        {"17", "file:///home/someone/.ssh/id_rsa", false},
    };
    for (const Case& k : cases) {
        window.opened.clear();
        shop[0] = k.id;
        shop[5] = k.address;
        commands->HrefLinkClick();
        EXPECT_EQ(window.opened.size(), k.opened ? 1u : 0u) << k.id << " " << k.address;
    }
    // The details card keeps its first shop data: no product, nothing opens.
    window.opened.clear();
    commands->OnDetailsCardLinkClick();
    EXPECT_TRUE(window.opened.empty());
}

TEST_F(ElementCommands, TheLeftPanelsProportions) {
    window.leftPanelHeight = 640;
    commands->ResetLeftPanelLayout();
    EXPECT_EQ(window.surfacePanelHeight, 320);
    EXPECT_EQ(window.objectAreaHeight, 320);
    window.leftPanelHeight = 200;
    commands->ResetLeftPanelLayout();
    EXPECT_EQ(window.surfacePanelHeight, 143);
    EXPECT_EQ(window.objectAreaHeight, 200 - 143);
    window.leftPanelHeight = 640;
    commands->EnlargeSurfacePanel();
    EXPECT_EQ(window.surfacePanelHeight, 400);
    EXPECT_EQ(window.objectAreaHeight, 240);
}

TEST_F(ElementCommands, TheDragObjectLivesFromTheFirstDragToTheEnd) {
    List({Catalogue("cabinet", 600, 300, 800)});
    commands->onObjectStartDrag(0);
    tessavo::app::TDragElement* drag = commands->DragElement();
    ASSERT_NE(drag, nullptr);
    commands->onObjectStartDrag(0);
    EXPECT_EQ(commands->DragElement(), drag) << "made once";
    EXPECT_NE(doc->Services().DraggedElement(), nullptr);
    EXPECT_EQ(window.dragObjectsDestroyed, 0);
    commands.reset();
    EXPECT_EQ(window.dragObjectsDestroyed, 1);
}

}  // namespace
