// Flows of the whole program as a person's hands make them: every press,
// drag, double click and key goes through the X server (XTEST), so the
// program gets them as it gets a person's (QDrag's own loop, the modal
// message box, the layout changes that follow). Each checks what the person
// saw go wrong: cupboards that could not be placed, the room shown damaged
// after the designer, a door that a wall refused or that went through a
// washbasin, a lighting view that vanished with the area texts, report
// pictures with the room off in a corner, a walk-through that ended by
// itself or turned the wrong way, a summary row that selected nothing after
// a rebuild, and a reflection change that closing did not ask about.
// Screenshots in the build folder.
#include "tests/app/room_window_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/commands/Cupboards.h"
#include "app/forms/GoodbyeForm.h"
#include "cupboards/CupboardsController.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "reports/forms/RaportForm.h"
#include "resources/Tlumaczenie.h"
#include "tools/ZoomWindow.h"
#include "view3d/CameraAnimation.h"
#include "view3d/MyOpenGL.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <X11/keysym.h>

#include <cmath>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class PersonFlowsTest : public RoomWindowTest {};

TEST_F(PersonFlowsTest, CupboardsArePlacedByDragAndDoubleClickAndSummedUpInFull) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);  // the gallery: a new design
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(commands.InDesigner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    TElementLista* cupboards = commands.Designer()->Cupboards();
    ASSERT_EQ(cupboards->Count(), 0);

    // Dragged onto the floor before the designer's wall, onto the wall and
    // onto the wall's foot: each place takes a unit.
    const QPoint vanity = Entry(QStringLiteral("Vanity unit Linea 80"));
    for (const Punkt& p : {Punkt(0.3, 0.0, 0.0), Punkt(0.0, -1.0, 1.2), Punkt(0.0, 1.2, 0.0)}) {
        const int before = cupboards->Count();
        ASSERT_TRUE(Drag(vanity, At(p)));
        EXPECT_EQ(cupboards->Count(), before + 1) << "dropped at " << p.x << ", " << p.y << ", " << p.z;
    }
    // A double click puts one where there is room for it.
    const int before = cupboards->Count();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(Entry(QStringLiteral("Vanity unit Linea 80"))); }, 400));
    EXPECT_EQ(cupboards->Count(), before + 1);
    window->RepaintView();
    Shot("person_cupboards_placed");

    // The summary: every column of the cupboards' list whole.
    bool shown = false;
    window->Report().RunReportWindow = [&](TRaportForm1& report) {
        shown = true;
        report.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
        EXPECT_EQ(report.ListView1->topLevelItemCount(), 1);
        QHeaderView* header = report.ListView1->header();
        EXPECT_LE(header->length(), report.ListView1->viewport()->width()) << "a column cut off";
        EXPECT_GE(report.width(), window->Elements().LeftPanel()->width());
        EXPECT_TRUE(report.grab().save(QDir::current().absoluteFilePath("person_cupboards_summary.png")));
        report.hide();
    };
    ASSERT_TRUE(Click(window->Report().SummaryButton()));
    EXPECT_TRUE(shown);
}

// The cupboards' tree of the summary names the cupboards, not the meshes
// they had when it was filled: after a rebuild while it is open (a model or
// picture that came late makes new meshes), a click on a row still selects
// that cupboard in the view.
TEST_F(PersonFlowsTest, ATreeRowSelectsItsCupboardAfterARebuild) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(commands.InDesigner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    TElementLista* cupboards = commands.Designer()->Cupboards();
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 60")), At(Punkt(0.3, 0.1, 0.0))));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Drawer unit Linea 40")), At(Punkt(0.3, -0.8, 0.0))));
    ASSERT_EQ(cupboards->Count(), 2);
    TElementEx* drawers = nullptr;
    for (TElement* e : cupboards->Items())
        if (e->GetBaseData()->Name == "Drawer unit Linea 40") drawers = dynamic_cast<TElementEx*>(e);
    ASSERT_NE(drawers, nullptr);
    hands->Doc().Services().DeselectAll();

    bool shown = false;
    window->Report().RunReportWindow = [&](TRaportForm1& report) {
        shown = true;
        report.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(report.TreeView1); *it; ++it)
            if ((*it)->text(0).startsWith(QStringLiteral("Drawer unit Linea 40"))) row = *it;
        ASSERT_NE(row, nullptr);

        // Every cupboard's mesh made anew, as when a late file comes.
        const int before = drawers->Object3D->PickingBase;
        for (TElement* e : cupboards->Items()) dynamic_cast<TElementEx*>(e)->RebuildNeeded = 1;
        hands->Doc().SceneFollower().RebuildScene();
        ASSERT_NE(drawers->Object3D->PickingBase, before) << "a new mesh";

        report.TreeView1->scrollToItem(row);
        const QPoint at = Global(report.TreeView1->viewport(), report.TreeView1->visualItemRect(row).center());
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(at); }, 300));
        EXPECT_EQ(report.TreeView1->currentItem(), row);
        EXPECT_EQ(hands->Doc().Services().GetSelectedElement(), drawers) << "the drawer unit lights up in the view";
        report.hide();
    };
    ASSERT_TRUE(Click(window->Report().SummaryButton()));
    EXPECT_TRUE(shown);
}

// The floor mirror's reflection factor is saved with the project: F5 changes
// the project, so closing asks first.
TEST_F(PersonFlowsTest, TheReflectionKeysChangeTheProjectSoClosingAsks) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    ASSERT_FALSE(hands->Doc().Edits().Modified());
    const float before = hands->Doc().Edits().Model().ReflectionFactor();
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            x.MoveTo(Global(window->View(), window->View()->rect().center()));
            x.Key(XK_F5);
        },
        300));
    EXPECT_FLOAT_EQ(hands->Doc().Edits().Model().ReflectionFactor(), before - 0.02f);
    EXPECT_TRUE(hands->Doc().Edits().Modified());

    dialogs.answerNextWindow(TGoodbyeForm::No);
    ASSERT_TRUE(Click(window->CloseButton()));
    ASSERT_EQ(dialogs.windows().size(), 1u) << "closing asked";
    EXPECT_EQ(dialogs.windows()[0].window, "TGoodbyeForm");
    EXPECT_TRUE(window->isVisible()) << "No keeps the room";
}

TEST_F(PersonFlowsTest, TheRoomIsWholeAgainAfterTheCupboardDesigner) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[0]);
    hands->LookAtWall(wall);
    // A window in the wall and tiles on its lower band, laid by hand.
    ASSERT_TRUE(ChooseCategory("Windows"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Window Okno 90x120")), At(OnWall(wall, -700, 10, 1.6))));
    ASSERT_EQ(Placed(), 1);
    tessavo::ui::ImageListBox* tiles = window->Tiles().TileList();
    ASSERT_GT(tiles->count(), 0);
    ASSERT_TRUE(Drag(Global(tiles->viewport(), tiles->visualItemRect(tiles->item(0)).center()),
                     At(OnWall(wall, 700, 10, 0.6))));
    ASSERT_FALSE(hands->BoundTile(hands->RoomWalls()[0], "SCIANA_PLYTKI").empty());
    hands->Doc().Services().DeselectAll();
    const Kamera camera = window->GetRenderer()->GetCamera();
    const QImage before = hands->Frame();
    const std::vector<std::string> inventory = session::Inventory(*hands);

    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 60")), At(Punkt(0.3, 0.0, 0.0))));
    ASSERT_TRUE(Click(window->ProjectsAndViews().ThreeDTab()));
    ASSERT_FALSE(commands.InDesigner());

    // The same room from the same place, the window in its opening and the
    // tiles on the wall, without a detour through the 2D view.
    window->GetRenderer()->GetCamera() = camera;
    const QImage after = hands->Frame();
    Shot("person_room_after_designer");
    ASSERT_EQ(after.size(), before.size());
    const int differing = session::Hands::Differing(before, after);
    EXPECT_LT(differing, before.width() * before.height() / 200) << "of " << before.width() * before.height();
    EXPECT_EQ(session::Inventory(*hands), inventory);
}

TEST_F(PersonFlowsTest, ADoorGoesIntoTheWallButNotThroughAWashbasin) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Washbasins"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Washbasin Ovo 60")), At(OnWall(wall, 0, 300, 0.0))));
    ASSERT_EQ(Placed(), 1);
    TElementEx* basin = hands->Placed(0);

    ASSERT_TRUE(ChooseCategory("Doors"));
    // Dropped on the wall's face, clear of the washbasin: it goes into the wall there.
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 80")), At(OnWall(wall, 900, 0, 1.0))));
    ASSERT_EQ(Placed(), 2);
    TElementEx* door = hands->PlacedNamed("Door Porta 80");
    ASSERT_NE(door, nullptr);
    const auto [dx, dy] = hands->PlanOf(door);
    EXPECT_LT(wall.DistanceTo(dx, dy), 160.0) << "in the wall";
    const auto [bx, by] = hands->PlanOf(basin);
    EXPECT_GT(std::hypot(dx - bx, dy - by), (door->SizeX + basin->SizeX) / 2 - 1) << "beside the washbasin";
    // Dropped on the floor before the washbasin: refused, not put behind it.
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 70")), At(OnWall(wall, 100, 300, 0.0))));
    EXPECT_EQ(Placed(), 2);
    window->RepaintView();
    Shot("person_door_and_washbasin");
}

TEST_F(PersonFlowsTest, TheLightingViewWithoutLampsStaysAndTheAreaTextsComeBack) {
    ASSERT_TRUE(StartInRoom());
    hands->LookFromAbove(300, 300);
    ASSERT_TRUE(window->AreaTexts()->isVisible());
    const QSize viewSize = window->View()->size();
    const QImage normal = hands->PanelFrame();
    // The lighting tab; the hint to add lamps (a real message box) closed with Enter.
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            QPushButton* lighting = window->ProjectsAndViews().LightingTab();
            x.Click(Global(lighting, lighting->rect().center()));
            x.Pause(1500);
            x.Key(XK_Return);
            x.Pause(1500);
        },
        1000, 60000));
    QTest::qWait(500);
    // Drawn in steps, the window answering meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->LitViewDrawing() && !window->View()->FrameInFlight(); }, 60000));
    EXPECT_TRUE(hands->Doc().SceneFollower().Scene().LitViewShown()) << "the lit picture is still shown";
    EXPECT_TRUE(window->ProjectsAndViews().BrightnessControls()->isVisible());
    EXPECT_EQ(window->View()->size(), viewSize) << "the view kept its size";
    const QImage lit = hands->PanelFrame();
    ASSERT_EQ(lit.size(), normal.size());
    EXPECT_GT(session::Hands::Differing(normal, lit), normal.width() * normal.height() / 10) << "a lit picture";
    Shot("person_lighting_view");
    // Turning the view ends it: the normal picture and the area texts again.
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Drag(Global(window->View(), {500, 500}), Global(window->View(), {560, 500}), 6);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));  // the view's input may wait for the driver
    EXPECT_FALSE(hands->Doc().SceneFollower().Scene().LitViewShown());
    EXPECT_TRUE(window->AreaTexts()->isVisible());
    EXPECT_FALSE(window->ProjectsAndViews().BrightnessControls()->isVisible());
}

TEST_F(PersonFlowsTest, TheReportsPictureHasTheRoomInItsMiddle) {
    ASSERT_TRUE(StartInRoom());
    // The view turned so that the room sits in a corner of it.
    Point3 low, high;
    hands->Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
    const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2;
    const Punkt aside = session::PlanToScene(cx + 2500, cy - 2500, 0.0);
    hands->Aim(session::PlanToScene(cx - 6000, cy - 6000, 5.0), aside, 45.0);
    const std::optional<QPoint> roomInView = hands->PixelOf(session::PlanToScene(cx, cy, 0.0));
    ASSERT_TRUE(roomInView.has_value());
    EXPECT_GT(std::abs(roomInView->x() - window->View()->width() / 2), window->View()->width() / 8)
        << "the room off the view's middle";
    QImage picture;
    window->Report().RunReportWindow = [&](TRaportForm1& report) {
        picture = report.Capture(1.0f);  // the report page's picture
    };
    ASSERT_TRUE(Click(window->Report().SummaryButton()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QDir::current().absoluteFilePath("person_report_picture.png")));
    // The room: every pixel that is not the background (the picture's corner).
    const QColor empty = picture.pixelColor(0, 0);
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - empty.red()) + std::abs(c.green() - empty.green()) +
                    std::abs(c.blue() - empty.blue()) <= 12)
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left);
    const double midX = (left + right) / 2.0, midY = (top + bottom) / 2.0;
    EXPECT_NEAR(midX, picture.width() / 2.0, picture.width() * 0.05) << left << ".." << right;
    EXPECT_NEAR(midY, picture.height() / 2.0, picture.height() * 0.05) << top << ".." << bottom;
    // The whole room, not a part of it, and filling the picture's height.
    EXPECT_GT(left, 0);
    EXPECT_LT(right, picture.width() - 1);
    EXPECT_GT(bottom - top, picture.height() / 2);
    // The view itself keeps its camera.
    EXPECT_EQ(hands->PixelOf(session::PlanToScene(cx, cy, 0.0)), roomInView);
}

// The walk-through as a person takes it: the person view first, the walk
// button, a tap of W, S or Up, then Esc; and again. An Esc pressed over the
// view before (to clear the selection, or to end the last walk) is not the
// new walk's: it went on showing the hint while the camera snapped back to
// the room's overview, at once or at the first step, and so on every try.
TEST_F(PersonFlowsTest, AWalkGoesOnAfterAnEarlierEscAndEscEndsItOnTheOverview) {
    ASSERT_TRUE(StartInRoom());
    FppCamera& walker = hands->View()->GetParameters()->walkCamera;
    TCameraAnimation& animation = window->Tools().Commands().ZoomWindow().Animation();
    tessavo::ui::PictureButton* walkButton = window->ProjectsAndViews().WalkButton();
    const QPoint overView = Global(window->View(), window->View()->rect().center() + QPoint(150, 100));
    auto key = [](unsigned long keysym) { return XInput::Run([&](XInput& x) { x.Key(keysym); }, 300); };
    auto walkingAfter = [&](int ms) {
        QTest::qWait(ms);
        return walker.active;
    };
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(overView);
        x.Key(XK_Escape);
    }));
    ASSERT_TRUE(Click(window->ProjectsAndViews().PersonButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.IsRunning(); }, 10000));

    for (int walk = 1; walk <= 2; ++walk) {
        SCOPED_TRACE(walk == 1 ? "after an Esc over the view" : "after an Esc that ended a walk");
        ASSERT_TRUE(Click(walkButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return walker.active; }, 10000));
        ASSERT_TRUE(walkingAfter(300)) << "the walk ended by itself";
        EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(327).toStdString());
        // Each tap steps the walker along its heading (0: along +y), a step
        // or a few while the key is down; it stays where it is and looks
        // where it looked.
        struct Tap {
            unsigned long keysym;
            int direction;  // +1 forward, -1 back
        } taps[] = {{XK_w, 1}, {XK_s, -1}, {XK_Up, 1}};
        for (const Tap& tap : taps) {
            const float x = walker.x, y = walker.y;
            ASSERT_TRUE(key(tap.keysym));
            // At the next frame, however late it comes behind the last one.
            auto moved = [&] { return (walker.y - y) * static_cast<float>(tap.direction); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return moved() >= FppCamera::kStepLength * 0.99f; }, 10000))
                << "tap " << tap.keysym << ": moved " << moved();
            ASSERT_TRUE(walkingAfter(100)) << "tap " << tap.keysym;
            EXPECT_LT(moved(), FppCamera::kStepLength * 30.0f) << "tap " << tap.keysym;
            EXPECT_FLOAT_EQ(walker.x, x) << "tap " << tap.keysym;
            EXPECT_FLOAT_EQ(walker.z, 1.6f);
            EXPECT_FLOAT_EQ(walker.yaw, 0.0f);
            EXPECT_FLOAT_EQ(walker.pitch, 50.0f);
        }
        Shot(walk == 1 ? "person_walk_stepped" : "person_walk_stepped_again");
        // Esc ends it, on the room's overview.
        ASSERT_TRUE(key(XK_Escape));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !walker.active; }, 5000));
        const Kamera overview;
        const Kamera& camera = hands->View()->GetCamera();
        EXPECT_NEAR(camera.GetEye().x, overview.GetEye().x, 1e-9);
        EXPECT_NEAR(camera.GetEye().y, overview.GetEye().y, 1e-9);
        EXPECT_NEAR(camera.GetEye().z, overview.GetEye().z, 1e-9);
        EXPECT_EQ(camera.GetFieldOfView(), overview.GetFieldOfView());
        ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(window->View()->OnMouseDown); }, 5000));
    }
}

// The cursor while walking: hidden from the walk button's click on, in the
// middle of the window's client area when the walk begins (wherever the
// window sits on the screen), and the mouse look turns by its distance from
// there: 40 pixels right and 20 up turn 10 degrees right and 5 up.
TEST_F(PersonFlowsTest, TheWalkHidesTheCursorAndTurnsFromTheMiddleOfTheWindow) {
    ASSERT_TRUE(StartInRoom());
    // Below a desktop's bar and beside its dock, not in the screen's corner.
    window->setGeometry(120, 70, 1600, 940);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == QRect(120, 70, 1600, 940); }, 5000));
    QTest::qWait(300);
    FppCamera& walker = hands->View()->GetParameters()->walkCamera;
    const QPoint middle = window->mapToGlobal(QPoint(window->width() / 2, window->height() / 2));
    ASSERT_NE(middle, QPoint(window->width() / 2, window->height() / 2));

    ASSERT_TRUE(Click(window->ProjectsAndViews().WalkButton()));
    ASSERT_FALSE(walker.active) << "the camera is still on its way in";
    const QCursor* cursor = QGuiApplication::overrideCursor();
    ASSERT_NE(cursor, nullptr) << "the cursor shows over the walk button";
    EXPECT_EQ(cursor->shape(), Qt::BlankCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return walker.active; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(QCursor::pos(), middle);
    EXPECT_FLOAT_EQ(walker.yaw, 0.0f);
    EXPECT_FLOAT_EQ(walker.pitch, 50.0f);

    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.MoveTo(middle + QPoint(40, -20)); }, 300));
    EXPECT_NEAR(walker.yaw, 350.0f, 1e-3);
    EXPECT_NEAR(walker.pitch, 55.0f, 1e-3);
    EXPECT_EQ(QCursor::pos(), middle) << "back in the middle";
    Shot("person_walk_turned");

    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !walker.active; }, 5000));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor shows again";
}

}  // namespace
