// Furnishing a room in the whole program against the sample catalogue: a
// category chosen in the list shows its elements as their thumbnails arrive
// (a category with sub-categories its own elements too); elements dragged
// from the list onto the floor of the room land against the wall they are
// near, clear of each other; the toolbar raises, lowers and deletes the
// selected element and the key table turns it; a right click on it opens the
// popup with its data. Under xvfb-run; the screenshots are the catalogue
// panel and the furnished room.
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"

#include "app/MainFormElements.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/forms/GoodbyeForm.h"
#include "app/forms/PopupForm.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "platform/codepage/CodePage.h"
#include "model3d/Object3D.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/x_input.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>
#include <optional>

namespace {

using namespace programtest;
using tessavo::app::ElementsCommands;
using tessavo::ui::ScriptedDialogs;

class ElementsWindowTest : public ProgramTest {
protected:
    ~ElementsWindowTest() override { program.Shutdown(); }

    // The program in the room of the start window's first shape, in editing.
    bool StartInRoom() {
        return (window = StartInFirstRoom(program)) != nullptr && window->Elements().CategoryList()->count() > 0;
    }
    ElementsCommands& Elements() { return window->Elements().Commands(); }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    TMyOpenGL* View() { return window->GetRenderer(); }

    // The category entry of that name; -1 when the list has none.
    int Entry(const char* name) {
        const auto& entries = Elements().CategoryEntries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // A click on the entry's header, as a person makes it; then the
    // thumbnails of the whole category.
    bool ChooseCategory(const char* name) {
        const int entry = Entry(name);
        if (entry < 0) return false;
        QWidget* row = window->Elements().CategoryList()->itemWidget(window->Elements().CategoryList()->item(entry));
        QWidget* header = row ? row->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
        if (!header) return false;
        QTest::mouseClick(header, Qt::LeftButton);
        // The click runs after the release: wait for it to take the category.
        const int id = Elements().CategoryEntries()[static_cast<std::size_t>(entry)].id;
        return QTest::qWaitFor([&] { return Elements().ChosenCategory() == id; }, 5000) && WaitForThumbnails();
    }
    // The listing has ended; every element of the category came with its picture.
    bool WaitForThumbnails() {
        const bool ended = QTest::qWaitFor(
            [&] { return !Elements().LoadingActive() && !window->Elements().LoadingOverlay()->isVisible(); }, 30000);
        EXPECT_TRUE(ended) << window->Elements().ObjectList()->count() << " listed so far";
        if (!ended || !window->Elements().ElementList) return false;
        EXPECT_EQ(window->Elements().ObjectList()->count(), window->Elements().ElementList->Count());
        return true;
    }
    // The entry of ObjectListBox showing the element of that name.
    int Row(const char* name) {
        for (int i = 0; i < window->Elements().ObjectList()->count(); ++i)
            if (window->Elements().ObjectList()->item(i)->text() == QString::fromUtf8(name)) return i;
        return -1;
    }

    void LookDown() { session::Hands(*window).LookDown(); }
    // A perspective view from above a corner of the room towards its middle.
    void LookFromCorner() {
        Point3 low, high;
        Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
        session::Hands(*window).Aim(session::PlanToScene(low.x + 250.0, low.y + 250.0, 2.3),
                                    session::PlanToScene((low.x + high.x) / 2, (low.y + high.y) / 2, 0.6), 70.0);
    }
    // The view pixel (logical) over a scene point.
    QPoint PixelOf(const Punkt& p) {
        const placement::TViewFrame f = Doc().Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        EXPECT_TRUE(placement::Project(p, f.modelview, f, wx, wy, wz));
        return {static_cast<int>(std::lround(wx / f.pixelRatio)),
                static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio))};
    }
    // The scene point `inside` mm into the room from the middle of wall i.
    Punkt NearWall(int i, double inside) {
        const TWallSegment* w = Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)];
        Point3 low, high;
        Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
        const double mx = (w->StartPoint.x + w->EndPoint.x) / 2, my = (w->StartPoint.y + w->EndPoint.y) / 2;
        const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2;
        const double len = std::hypot(cx - mx, cy - my);
        // Walls of the start window's rectangle: the way in is towards the middle.
        const double px = mx + (cx - mx) / len * inside, py = my + (cy - my) / len * inside;
        return Punkt(-px / 1000.0, py / 1000.0, 0.0);
    }
    // Distance (mm) from a placed element's middle to the inner face of wall i.
    double DistanceToWall(TElementEx* e, int i) {
        const TWallSegment* w = Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)];
        const Punkt p = Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y);  // metres, scene
        const double x = -p.x * 1000.0, y = p.y * 1000.0;
        const double ax = w->StartPoint.x, ay = w->StartPoint.y, bx = w->EndPoint.x, by = w->EndPoint.y;
        return std::abs((bx - ax) * (ay - y) - (ax - x) * (by - ay)) / std::hypot(bx - ax, by - ay);
    }
    // The drag of a list row onto a view point, as the list and the panel hand it on.
    bool DragRowTo(int row, QPoint at) {
        tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
        list->setCurrentRow(row);
        if (!list->dragMayBegin(list->tagAt(row))) return false;
        ::ViewPanel* panel = window->View();
        if (!panel->OnDragOver || !panel->OnDragDrop) return false;
        tessavo::app::ViewDragInput in;
        const qreal dpr = panel->devicePixelRatioF();
        in.x = at.x() * dpr;
        in.y = at.y() * dpr;
        in.mimeType = "application/x-tessavo-element";
        in.payload = std::to_string(list->tagAt(row));
        const bool taken = panel->OnDragOver(in);
        if (taken) panel->OnDragDrop(in);
        emit list->dragEnded();
        return taken;
    }
    // The vanity unit of the Furniture list dragged next to wall 1; null when
    // the row is missing or the drag did not place it.
    TElementEx* DragVanityNearWall() {
        const int vanity = Row("Vanity unit Linea 60");
        if (vanity < 0 || !DragRowTo(vanity, PixelOf(NearWall(1, 300)))) return nullptr;
        return Placed(0);
    }
    TElementEx* Placed(int i) {
        return dynamic_cast<TElementEx*>(Doc().Edits().Model().Elements()->GetAt(static_cast<unsigned>(i)));
    }
    static bool Overlap(TElementEx* a, TElementEx* b) {
        TPoint r{0, 0};
        a->TestCollision(*b->GetFootprintRegionRef(), r, nullptr, 0, 0);
        return r.x || r.y;
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

TEST_F(ElementsWindowTest, ACategoryShowsItsElementsAsTheirThumbnailsArrive) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    // Top-level categories only, each with a header.
    EXPECT_GE(window->Elements().CategoryList()->count(), 10);
    ASSERT_GE(Entry("Furniture"), 0);

    // Furniture has the sub-category Cupboards and two elements of its own:
    // all of them are listed, each with its picture, in the list's order.
    ASSERT_TRUE(ChooseCategory("Furniture"));
    const int furniture = window->Elements().ObjectList()->count();
    EXPECT_GE(Row("Worktop Linea 120"), 0) << "filed under Furniture itself";
    EXPECT_GE(Row("Vanity unit Linea 60"), 0);
    for (int i = 0; i < window->Elements().ObjectList()->count(); ++i) {
        EXPECT_FALSE(window->Elements().ObjectList()->pictureAt(i).isNull()) << i;
        TElement* e = window->Elements().ElementList->GetAt(static_cast<unsigned>(window->Elements().ObjectList()->tagAt(i)));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(tessavo::Cp1250ToQString(e->GetBaseData()->Name), window->Elements().ObjectList()->item(i)->text());
    }
    EXPECT_FALSE(window->Elements().LoadingIndicator()->isVisible());
    // The expanded entry's sub-list offers the sub-category.
    QListWidget* sub = window->Elements().SubList(Entry("Furniture"));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->count(), 1);
    EXPECT_EQ(sub->item(0)->text(), QStringLiteral("Cupboards"));
    EXPECT_TRUE(sub->isVisible());
    Screenshot(*window->Elements().LeftPanel(), QStringLiteral("elements_catalogue_panel"));

    // The sub-category alone.
    QTest::mouseClick(sub->viewport(), Qt::LeftButton, {}, sub->visualItemRect(sub->item(0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Elements().ChosenCategory() == 12; }, 5000));
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_GE(Row("Vanity unit Linea 60"), 0);
    EXPECT_LT(Row("Worktop Linea 120"), 0);
    EXPECT_LT(window->Elements().ObjectList()->count(), furniture);

    // Another category replaces the list.
    ASSERT_TRUE(ChooseCategory("Baths"));
    EXPECT_EQ(window->Elements().ObjectList()->count(), 3);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ElementsWindowTest, ElementsDroppedOnTheFloorLandAgainstTheWallClearOfEachOther) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ChooseCategory("Baths"));
    LookDown();
    const int bath = Row("Bath Lina 160");
    ASSERT_GE(bath, 0);

    // 30 cm from the middle of wall 0: the bath turns and goes against it.
    ASSERT_TRUE(DragRowTo(bath, PixelOf(NearWall(0, 300))));
    ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), 1);
    TElementEx* first = Placed(0);
    EXPECT_NEAR(DistanceToWall(first, 0), first->SizeY / 2.0, 20.0) << "its back against the wall";
    EXPECT_EQ(Doc().Services().GetSelectedElement(), first);
    EXPECT_TRUE(Doc().Edits().Modified());
    EXPECT_TRUE(window->Elements().DeleteButton()->isEnabled()) << "the selection commands are live";
    EXPECT_FALSE(window->IsCatalogueDragInProgress());
    EXPECT_EQ(Doc().Services().DraggedElement(), nullptr);

    // A second bath dropped at the same place goes beside the first.
    ASSERT_TRUE(DragRowTo(bath, PixelOf(NearWall(0, 300))));
    ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), 2);
    TElementEx* second = Placed(0) == first ? Placed(1) : Placed(0);
    EXPECT_FALSE(Overlap(first, second));
    EXPECT_NEAR(DistanceToWall(second, 0), second->SizeY / 2.0, 20.0);

    // Raise (Image18) and lower (Image4) in the toolbar, 20 mm at a time.
    Doc().Services().SetSelected(second);
    Doc().Edits().ClearModified();
    const float start = second->Elevation;
    QTest::mouseClick(window->Elements().RaiseButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(second->Elevation, start + 20.0f);
    EXPECT_TRUE(Doc().Edits().Modified());
    QTest::mouseClick(window->Elements().LowerButton(), Qt::LeftButton);
    QTest::mouseClick(window->Elements().LowerButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(second->Elevation, 0.0f);
    EXPECT_EQ(window->HintText(), _TLUM.GetText(259));
    // The pointer leaving the button clears the hint line.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window->Elements().LowerButton(), &leave);
    EXPECT_TRUE(window->HintText().isEmpty());

    // Left arrow in the view turns it by 15 degrees.
    const float angle = second->Angle;
    window->View()->setFocus();
    QTest::keyClick(window->View(), Qt::Key_Left);
    EXPECT_FLOAT_EQ(second->Angle, std::fmod(angle + 15.0f, 360.0f));

    // Delete in the toolbar.
    QTest::mouseClick(window->Elements().DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), 1);
    EXPECT_EQ(Placed(0), first);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ElementsWindowTest, AnElementMovedWithTheMouseIsAChangeTheCloseAsksAbout) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    EXPECT_FALSE(Doc().Edits().Modified()) << "a new room has nothing to save yet";
    ASSERT_TRUE(ChooseCategory("Furniture"));
    LookDown();
    TElementEx* e = DragVanityNearWall();
    ASSERT_NE(e, nullptr);

    // Saved: nothing is left to ask about.
    dialogs.pickNextFile(folders / "room");
    QTest::mouseClick(window->ProjectsAndViews().SaveButton(), Qt::LeftButton);
    ASSERT_FALSE(Doc().Edits().Modified());

    // A click on the vanity, then a drag of it towards the middle of the
    // room, with the pointer as a person moves it.
    window->raise();
    window->activateWindow();
    window->RepaintView();
    ::ViewPanel* panel = window->View();
    const QPoint from = PixelOf(Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y));
    const QPoint to = PixelOf(NearWall(1, 1200));
    const float x = e->X, y = e->Y;
    ASSERT_TRUE(XInput::Run([&](XInput& in) {
        in.Click(Global(panel, from));
        in.Pause(700);  // no double click
        in.Drag(Global(panel, from), Global(panel, to), 16);
    }));
    EXPECT_EQ(Doc().Services().GetSelectedElement(), e);
    EXPECT_GT(std::hypot(e->X - x, e->Y - y), 300.0) << "the vanity followed the pointer";
    EXPECT_TRUE(Doc().Edits().Modified());

    // Closing asks; "no" keeps the window and the moved vanity.
    dialogs.answerNextWindow(TGoodbyeForm::No);
    QTest::mouseClick(window->CloseButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.windows().size(), 1u);
    EXPECT_EQ(dialogs.windows()[0].window, "TGoodbyeForm");
    EXPECT_TRUE(Doc().Edits().Modified());
}

// A click selects the vanity and brings raise, lower and delete; the delete
// button takes it away, and with it what worked on it: the three go grey.
TEST_F(ElementsWindowTest, DeletingTheSelectedElementTakesItsCommandsWithIt) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ChooseCategory("Furniture"));
    LookDown();
    TElementEx* e = DragVanityNearWall();
    ASSERT_NE(e, nullptr);
    Doc().Services().DeselectAll();
    window->raise();
    window->activateWindow();
    window->RepaintView();
    tessavo::ui::PictureButton* raise = window->Elements().RaiseButton();
    tessavo::ui::PictureButton* lower = window->Elements().LowerButton();
    tessavo::ui::PictureButton* remove = window->Elements().DeleteButton();
    ASSERT_FALSE(remove->isEnabled());

    const QPoint at = Global(window->View(), PixelOf(Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y)));
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(at); }, 700));
    ASSERT_EQ(Doc().Services().GetSelectedElement(), e);
    ASSERT_TRUE(raise->isEnabled());
    ASSERT_TRUE(lower->isEnabled());
    ASSERT_TRUE(remove->isEnabled());

    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(remove, remove->rect().center())); }));
    EXPECT_EQ(Doc().Edits().Model().Elements()->Count(), 0);
    EXPECT_EQ(Doc().SceneFollower().Scene().State().SelectedId(), -1);
    EXPECT_FALSE(raise->isEnabled());
    EXPECT_FALSE(lower->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // A second click on the grey button deletes nothing more.
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(remove, remove->rect().center())); }));
    EXPECT_TRUE(dialogs.messages().empty());
}

// The commands only change the room: the area texts and the 3D view follow
// a placed and a deleted element by themselves.
TEST_F(ElementsWindowTest, TheAreasAndTheViewFollowAnElementPlacedAndDeleted) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ChooseCategory("Furniture"));
    LookDown();
    session::Hands hands(*window);
    const QString floor = window->FloorAreaText();
    const QString none = window->OccupiedAreaText();
    // The room as it stands once its pictures have come (the floor's comes
    // after the room is open, and is drawn in its plain colour until then):
    // the frame that no longer changes.
    ASSERT_TRUE(WaitForArrivals());
    QImage bare = hands.Frame();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(200);
            QImage next = hands.Frame();
            const bool same = next == bare;
            bare = std::move(next);
            return same;
        },
        20000));

    TElementEx* e = DragVanityNearWall();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->OccupiedAreaText() != none; }, 2000)) << "the unit takes floor";
    EXPECT_EQ(window->FloorAreaText(), floor);
    Doc().Services().DeselectAll();
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hands.Frame() != bare; }, 5000)) << "the unit is drawn";

    const QPoint at = Global(window->View(), PixelOf(Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y)));
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(at); }, 700));
    ASSERT_EQ(Doc().Services().GetSelectedElement(), e);
    tessavo::ui::PictureButton* remove = window->Elements().DeleteButton();
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(remove, remove->rect().center())); }));
    ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->OccupiedAreaText() == none; }, 2000)) << window->OccupiedAreaText().toStdString();
    EXPECT_EQ(window->FloorAreaText(), floor);
    // The walls and the scene follow the delete in the event loop's turns
    // (the walls it stood against are remade a slice at a time): wait for
    // the frame rather than take the first one after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hands.Frame() == bare; }, 5000)) << "the room is drawn as it was before";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ElementsWindowTest, ARightClickOnTheSelectedElementOpensItsPopup) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ChooseCategory("Furniture"));
    LookDown();
    TElementEx* e = DragVanityNearWall();
    ASSERT_NE(e, nullptr);
    window->RepaintView();

    const QPoint at = PixelOf(Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y));
    QTest::mousePress(window->View(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window->View(), Qt::RightButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));  // the view's input may wait for the driver
    TpopupForm* popup = window->Elements().PopupForm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 10000));
    EXPECT_EQ(popup->TextName->text(), QStringLiteral("Vanity unit Linea 60"));
    const QString decimal = QLocale().decimalPoint();
    EXPECT_EQ(popup->TextDL->text(), QStringLiteral("60") + decimal + QStringLiteral("0cm"));
    EXPECT_EQ(popup->TextWY->text(), QStringLiteral("85") + decimal + QStringLiteral("0cm"));
    EXPECT_TRUE(popup->ImageMoveUp->isVisible());
    EXPECT_FALSE(popup->Image1->isVisible()) << "no shop page in the sample catalogue";
    // Its corner stays inside the view's top-left.
    const QPoint panel = window->ViewFrame()->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(popup->x(), panel.x());
    EXPECT_GE(popup->y(), panel.y());

    // Its buttons work on the selected element; a press in the view hides it.
    const float angle = e->Angle;
    QTest::mouseClick(popup->ImageRotateLeft, Qt::LeftButton);
    EXPECT_FLOAT_EQ(e->Angle, std::fmod(angle + 15.0f, 360.0f));
    QTest::mousePress(window->View(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(window->View(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ElementsWindowTest, AFurnishedRoom) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    LookDown();
    struct Piece {
        const char* category;
        const char* name;
        int wall;
    } pieces[] = {
        {"Baths", "Bath Lina 170", 0},        {"Washbasins", "Washbasin Ovo 60", 1},
        {"WCs", "WC Compact Solo", 1},        {"Cupboards", "Tall cupboard Linea 40", 2},
        {"Doors", "Door Porta 80", 3},        {"Radiators", nullptr, 2},
        {"Mirrors", "Mirror Luna 60", 1},
    };
    int placed = 0;
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.category);
        if (std::string(p.category) == "Cupboards") {
            ASSERT_TRUE(ChooseCategory("Furniture"));
        } else {
            ASSERT_TRUE(ChooseCategory(p.category));
        }
        const int row = p.name ? Row(p.name) : 0;
        ASSERT_GE(row, 0);
        if (DragRowTo(row, PixelOf(NearWall(p.wall, 300)))) ++placed;
    }
    EXPECT_GE(placed, 6);
    EXPECT_EQ(Doc().Edits().Model().Elements()->Count(), placed);
    for (int i = 0; i < Doc().Edits().Model().Elements()->Count(); ++i) {
        for (int j = i + 1; j < Doc().Edits().Model().Elements()->Count(); ++j) {
            if (Placed(i)->Elevation == 0.0f && Placed(j)->Elevation == 0.0f) {
                EXPECT_FALSE(Overlap(Placed(i), Placed(j))) << i << " and " << j;
            }
        }
    }
    Doc().Services().DeselectAll();
    LookFromCorner();
    Screenshot(*window, QStringLiteral("elements_furnished_room"));
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
