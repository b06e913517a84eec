// What the panels show follows what is going on, each case through the X
// server as a person brings it about (tests/support/x_input.h): the surface
// panel's tabs name and offer what the selection offers, and come back when
// the selection goes (Esc, a new room, the cupboard designer left); the
// element popup goes with its element's selection; a message about what
// happened goes from the status line when the next action starts.
// Screenshots in the build folder.
#include "tests/app/room_window_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormViews.h"
#include "app/commands/Cupboards.h"
#include "app/forms/PopupForm.h"
#include "cupboards/CupboardsController.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tools/forms/WallsEditor.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/main_window_access.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include <X11/keysym.h>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class PanelsWindowTest : public RoomWindowTest {
protected:
    QPushButton* TilesTab() const { return window->Tiles().TilesTab(); }
    // Texts as plain strings, so that a failure shows them.
    std::string ColoursTabText() const { return window->Tiles().ColoursTab()->text().toStdString(); }
    std::string TilesTabText() const { return TilesTab()->text().toStdString(); }
    std::string Hint() const { return window->HintText().toStdString(); }
    static std::string Text(int number) { return _TLUM.GetText(number).toStdString(); }
    // A double click on a view point, and the colours it offers listed.
    bool DoubleClickAndWait(QPoint inView) {
        const QPoint at = Global(window->View(), inView);
        return XInput::Run([&](XInput& x) { x.DoubleClick(at); }, 400) &&
               QTest::qWaitFor([&] { return !window->TextureWorkerRunning(); }, 20000);
    }
    // A single click on a view point, handled (the view's input may wait for the driver).
    bool ClickInView(QPoint inView) {
        const QPoint at = Global(window->View(), inView);
        return XInput::Run([&](XInput& x) { x.Click(at); }, 400) &&
               QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000);
    }
    bool Escape() { return XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 400); }
    // The tiles tab works: a click on it shows the tiles page.
    void ExpectTilesTabAtHand() {
        EXPECT_TRUE(TilesTab()->isEnabled());
        EXPECT_TRUE(TilesTab()->isVisible());
        EXPECT_EQ(TilesTabText(), Text(283));
        ASSERT_TRUE(Click(TilesTab()));
        EXPECT_TRUE(window->Tiles().TilesPage()->isVisible());
    }
    // The designer entered with a new design, its cupboards listed.
    bool EnterDesigner() {
        dialogs_.answerNextWindow(TProjectGalleryWindow::kNewProject);
        if (!Click(window->Cupboards().CupboardTab())) return false;
        tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
        return commands.InDesigner() && QTest::qWaitFor([&] { return !commands.Listing(); }, 60000);
    }

    ScriptedDialogs dialogs_;
};

// An element's layer double-clicked greys the tiles tab and offers the
// element's colour variants; a right click opens the element's popup. Esc
// deselects the element: the popup goes with it (its buttons would act on
// nothing), and the tabs are the plain ones again.
TEST_F(PanelsWindowTest, EscTakesTheElementsPopupAlongAndGivesTheTilesTabBack) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ChooseCategory("Furniture"));
    const session::WallLine wall = hands->Line(hands->RoomWalls().front());
    hands->LookAtWall(wall);
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 60")), At(OnWall(wall, 0, 300, 0.0))));
    TElementEx* unit = hands->PlacedNamed("Vanity unit Linea 60");
    ASSERT_NE(unit, nullptr);
    window->RepaintView();
    const auto front = hands->PointOn(unit->Object3D, "FRONT");
    ASSERT_TRUE(front);

    ASSERT_TRUE(DoubleClickAndWait(*front));
    ASSERT_FALSE(TilesTab()->isEnabled()) << "the unit's colour variants are offered";
    ASSERT_EQ(ColoursTabText(), Text(276));
    TpopupForm* popup = window->Elements().PopupForm();
    const QPoint onFront = Global(window->View(), *front);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(onFront, 3); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 10000));
    Shot("panels_element_popup");

    ASSERT_TRUE(Escape());
    EXPECT_EQ(window->GetRenderer()->State().SelectedId(), -1);
    EXPECT_FALSE(popup->isVisible()) << "the popup stays without its element";
    EXPECT_EQ(ColoursTabText(), Text(319));
    ExpectTilesTabAtHand();
    Shot("panels_after_escape");
}

// In the designer a cupboard's layer double-clicked greys the Stickers tab
// and offers its colour variants; the 3D tab leaves the designer, and the
// room's tiles tab is there to use, beside the plain colours tab.
TEST_F(PanelsWindowTest, LeavingTheDesignerGivesTheTilesTabBack) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(EnterDesigner());
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 80")), At(Punkt(0.3, 0.0, 0.0))));
    TElementLista* placed = window->Cupboards().Commands().Designer()->Cupboards();
    ASSERT_EQ(placed->Count(), 1);
    auto* unit = dynamic_cast<TElementEx*>(placed->GetAt(0));
    ASSERT_NE(unit, nullptr);
    window->RepaintView();
    const auto front = hands->PointOn(unit->Object3D, "FRONT");
    ASSERT_TRUE(front);
    ASSERT_TRUE(DoubleClickAndWait(*front));
    ASSERT_FALSE(TilesTab()->isEnabled());
    ASSERT_EQ(TilesTabText(), Text(318));
    ASSERT_EQ(ColoursTabText(), Text(276));

    ASSERT_TRUE(Click(window->ProjectsAndViews().ThreeDTab()));
    ASSERT_FALSE(window->Cupboards().Commands().InDesigner());
    EXPECT_EQ(ColoursTabText(), Text(319));
    ExpectTilesTabAtHand();
    Shot("panels_designer_left");
}

// The colours tab names what its list offers for the selection: a wall's
// paints and wallpapers, the floor's other floors, and the plain colours
// and textures once nothing is selected: after Esc, in a new room, in the
// designer.
TEST_F(PanelsWindowTest, TheColoursTabNamesWhatTheSelectionOffers) {
    ASSERT_TRUE(StartInRoom());
    EXPECT_EQ(ColoursTabText(), Text(319));
    const int segment = hands->RoomWalls().front();
    hands->LookAtWall(hands->Line(segment));
    TObject3D* floorMesh = TTessavoMainForm1TestAccess::Document(*window)->SceneFollower().Scene().Floor();
    ASSERT_TRUE(floorMesh && floorMesh->LayerCount() > 0);
    const auto band = hands->PointOn(hands->Segment(segment)->Object3D, "SCIANA_KOLOR");
    const auto floor = hands->PointOn(floorMesh, floorMesh->Layer(0)->GetName());
    ASSERT_TRUE(band && floor);

    ASSERT_TRUE(DoubleClickAndWait(*band));
    EXPECT_EQ(ColoursTabText(), Text(274));
    ASSERT_TRUE(Escape());
    EXPECT_EQ(ColoursTabText(), Text(319));

    // A new room.
    ASSERT_TRUE(DoubleClickAndWait(*floor));
    EXPECT_EQ(ColoursTabText(), Text(275));
    ASSERT_TRUE(Click(window->ProjectsAndViews().NewRoomButton()));
    tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(Click(start->Image18));
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_EQ(ColoursTabText(), Text(319)) << "after a new room";

    // The designer.
    hands->LookAtWall(hands->Line(hands->RoomWalls().front()));
    TObject3D* newFloor = TTessavoMainForm1TestAccess::Document(*window)->SceneFollower().Scene().Floor();
    ASSERT_TRUE(newFloor && newFloor->LayerCount() > 0);
    const auto newFloorPoint = hands->PointOn(newFloor, newFloor->Layer(0)->GetName());
    ASSERT_TRUE(newFloorPoint);
    ASSERT_TRUE(DoubleClickAndWait(*newFloorPoint));
    EXPECT_EQ(ColoursTabText(), Text(275));
    ASSERT_TRUE(EnterDesigner());
    EXPECT_EQ(ColoursTabText(), Text(319)) << "in the designer";
    EXPECT_EQ(TilesTabText(), Text(318));
    Shot("panels_designer_tabs");
}

// A single click on a wall turns the surface panel to the walls' paints
// and wallpapers, listed within seconds (their previews come from the
// catalogue server meanwhile, the cache being new), and only the page
// changes: the catalogue and its categories keep their heights. A second
// wall offers the same list, which stays as it is.
TEST_F(PanelsWindowTest, AClickOnAWallListsTheWallsPaintsAndKeepsTheColumn) {
    ASSERT_TRUE(StartInRoom());
    const std::vector<int> walls = hands->RoomWalls();
    ASSERT_GE(walls.size(), 2u);
    hands->LookAtWall(hands->Line(walls[0]));
    const auto upper = hands->PointOn(hands->Segment(walls[0])->Object3D, "SCIANA_KOLOR");
    ASSERT_TRUE(upper);
    QWidget* catalogue = window->Elements().CataloguePanel();
    QListWidget* categories = window->Elements().CategoryList();
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    ASSERT_EQ(colours->count(), 0);
    const int catalogueHeight = catalogue->height();
    const int categoriesHeight = categories->height();
    Shot("panels_wall_click_before");

    ASSERT_TRUE(ClickInView(*upper));
    ASSERT_NE(window->GetRenderer()->State().SelectedId(), -1);
    ASSERT_EQ(window->GetRenderer()->State().SelectedFace(), -1) << "a click selects the wall as a whole";
    EXPECT_TRUE(window->Tiles().ColoursPage()->isVisible());
    const bool filled = QTest::qWaitFor(
        [&] { return colours->count() > 0 && colours->isEnabled() && !window->TextureWorkerRunning(); }, 10000);
    Shot("panels_wall_click_after");
    EXPECT_TRUE(filled) << "the colours list is still empty";
    EXPECT_EQ(ColoursTabText(), Text(274));
    EXPECT_TRUE(window->Tiles().WallCaption()->isVisible());
    QStringList names;
    for (int i = 0; i < colours->count(); ++i) names << colours->item(i)->text();
    EXPECT_EQ(names.removeDuplicates(), 0) << "a finish listed once for each zone: "
                                           << names.join(QStringLiteral(", ")).toStdString();
    QTest::qWait(100);
    EXPECT_EQ(catalogue->height(), catalogueHeight);
    EXPECT_EQ(categories->height(), categoriesHeight);

    // The next wall: the same finishes, the list untouched.
    const int firstWall = window->GetRenderer()->State().SelectedId();
    QListWidgetItem* first = colours->item(0);
    hands->LookAtWall(hands->Line(walls[1]));
    const auto other = hands->PointOn(hands->Segment(walls[1])->Object3D, "SCIANA_KOLOR");
    ASSERT_TRUE(other);
    ASSERT_TRUE(ClickInView(*other));
    ASSERT_NE(window->GetRenderer()->State().SelectedId(), -1);
    ASSERT_NE(window->GetRenderer()->State().SelectedId(), firstWall);
    EXPECT_FALSE(window->TextureWorkerRunning());
    ASSERT_EQ(colours->count(), names.size());
    EXPECT_EQ(colours->item(0), first);
    EXPECT_EQ(catalogue->height(), catalogueHeight);
}

// A refusal stays in the status line until the person does something else:
// a click, a key (Shift alone, held for a drag, is none). A hint that says
// what to do stays through clicks.
TEST_F(PanelsWindowTest, AMessageOfWhatHappenedGoesWhenTheNextActionStarts) {
    ASSERT_TRUE(StartInRoom());
    hands->LookAtWall(hands->Line(hands->RoomWalls().front()));
    TObject3D* floorMesh = TTessavoMainForm1TestAccess::Document(*window)->SceneFollower().Scene().Floor();
    ASSERT_TRUE(floorMesh && floorMesh->LayerCount() > 0);
    const auto floor = hands->PointOn(floorMesh, floorMesh->Layer(0)->GetName());
    ASSERT_TRUE(floor);

    // A single tile dragged onto the floor is refused, and the status line says why.
    ASSERT_TRUE(Click(window->Tiles().SingleTileButton()));
    ASSERT_GT(window->Tiles().TileList()->count(), 0);
    ASSERT_TRUE(Drag(Row(window->Tiles().TileList(), 0), Global(window->View(), *floor)));
    ASSERT_EQ(Hint(), Text(377));
    // Any click: the colours tab.
    ASSERT_TRUE(Click(window->Tiles().ColoursTab()));
    EXPECT_EQ(Hint(), "") << "the refusal outlived the next action";

    // The lost connection the download module reports: Shift alone keeps it,
    // a key takes it.
    window->SetStatusHintText(_TLUM.GetText(341));
    const QPoint overFloor = Global(window->View(), *floor);
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(overFloor);
        x.KeyDown(XK_Shift_L);
        x.KeyUp(XK_Shift_L);
    }));
    EXPECT_EQ(Hint(), Text(341));
    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_End); }, 300));
    EXPECT_EQ(Hint(), "");

    // What a click in the view does stays through a click elsewhere.
    ASSERT_TRUE(Escape());
    ASSERT_EQ(Hint(), Text(252));
    ASSERT_TRUE(Click(window->Tiles().TilesTab()));
    EXPECT_EQ(Hint(), Text(252));
}

}  // namespace
