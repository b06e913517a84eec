// The main window's controls in a person's hands, each through the X server
// (tests/support/x_input.h): a sticker dragged from the designer's Stickers
// page into the view, the colours list left loading by a new room, the
// status line after the tool icons and after the walk-through, the left
// panel's proportions under the page tabs and a click on the window's
// background, and the titles of the small windows. Screenshots in the build
// folder.
#include "tests/app/room_window_fixture.h"
#include "tests/sample/served_tree.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/commands/Cupboards.h"
#include "app/forms/ConsoleForm.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/ProjectsGalleryForm.h"
#include "platform/ui/GradientTitleBar.h"
#include "view3d/MyOpenGL.h"
#include "tools/forms/WallsEditor.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "cupboards/CupboardsController.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/main_window_access.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <X11/keysym.h>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class ControlsWindowTest : public RoomWindowTest {};

// The sample catalogue's stickers (side decors in colour schemes), dragged
// from the designer's Stickers page as a person drags them: where no
// cupboard is, nothing is placed and the hint line says where a sticker
// goes; onto a vanity unit, the sticker in the scheme picked follows the
// pointer and goes against the side of the unit under it, and stays there.
TEST_F(ControlsWindowTest, AStickerDraggedOntoACupboardGoesOnItsSideInThatScheme) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(commands.InDesigner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    TElementLista* placed = commands.Designer()->Cupboards();

    ASSERT_TRUE(Click(window->Tiles().TilesTab()));  // "Stickers" in the designer
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.FetchingSchemePictures(); }, 30000));
    tessavo::ui::ImageListBox* stickers = window->Tiles().ColourSchemeList();
    ASSERT_TRUE(stickers->isVisible());
    ASSERT_GE(stickers->count(), 4) << "the sample catalogue's stickers";

    // On the empty floor: nothing.
    ASSERT_TRUE(Drag(Row(stickers, 0), At(Punkt(1.5, 0.0, 0.0))));
    EXPECT_EQ(placed->Count(), 0);
    EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(430).toStdString());

    tessavo::ui::ImageListBox* catalogue = window->Elements().ObjectList();
    int vanity = -1;
    for (int i = 0; i < catalogue->count(); ++i)
        if (catalogue->item(i)->text() == QStringLiteral("Vanity unit Linea 80")) vanity = i;
    ASSERT_GE(vanity, 0);
    ASSERT_TRUE(Drag(Row(catalogue, vanity), At(Punkt(0.3, 0.0, 0.0))));
    ASSERT_EQ(placed->Count(), 1);
    auto* unit = dynamic_cast<TElementEx*>(placed->GetAt(0));
    ASSERT_NE(unit, nullptr);

    // The second sticker onto each half of the unit in turn: the row already
    // picked readies it again.
    const int row = 1;
    const int scheme = stickers->tagAt(row);
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        Punkt over = TTessavoMainForm1TestAccess::Document(*window)->SceneFollower().PlanToWorldPoint(unit->X, unit->Y + side * unit->SizeX / 4);
        over.z = 0.5;
        // Seen while the drag runs (its own event loop turns the timer); the
        // button is let go once it has been seen, or after 6 s.
        std::atomic<bool> followed{false};
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const TElementEx* dragged = TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement();
            if (!followed && dragged && dragged->ColourSchemeId == scheme &&
                window->Elements().Commands().IsDragAccepted()) {
                if (side == 1) Shot("controls_sticker_dragged");
                followed = true;
            }
        });
        watch.start();
        const int before = placed->Count();
        const QPoint from = Row(stickers, row), to = At(over);
        ASSERT_TRUE(XInput::Run(
            [&](XInput& x) {
                x.MoveTo(from);
                x.Press();
                x.MoveTo(to, 24);
                for (int i = 0; i < 60 && !followed; ++i) x.Pause(100);
                x.Pause(100);
                x.Release();
            },
            400));
        watch.stop();
        EXPECT_TRUE(followed) << "nothing followed the pointer";
        EXPECT_TRUE(TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement() == nullptr) << "the drop was not taken";
        ASSERT_EQ(placed->Count(), before + 1) << "no sticker stayed";
        TElementEx* sticker = nullptr;
        for (TElement* e : placed->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e); p && p != unit && (p->Y - unit->Y) * side > 0) sticker = p;
        ASSERT_NE(sticker, nullptr) << "not on that side";
        EXPECT_EQ(sticker->GetBaseData()->CupboardType, 8);
        EXPECT_EQ(sticker->ColourSchemeId, scheme);
        EXPECT_NEAR(std::fabs(sticker->Y - unit->Y), (unit->SizeX + sticker->SizeX) / 2, 1.0f);
        EXPECT_FLOAT_EQ(sticker->Elevation, unit->Elevation);
        EXPECT_TRUE(TTessavoMainForm1TestAccess::Document(*window)->AreElementsRelated(unit, sticker)) << "it belongs to the unit";
    }
    Shot("controls_stickers_placed");
}

// A catalogue server that answers every colour preview after 3 s: a band
// double-clicked starts the colours list loading, and a new room made at
// once stops that load. The list must not stay busy.
TEST_F(ControlsWindowTest, ANewRoomEndsTheColoursListsLoading) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    TempDir slowDir;
    std::filesystem::create_directories(slowDir / "server");
    LoopbackServer slow(
        [](httplib::Server& server) {
            server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
                if (request.path.find("/kolory/preview/") != std::string::npos)
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                return httplib::Server::HandlerResponse::Unhandled;
            });
        },
        slowDir / "server");
    tessavo::sample::Options options;
    options.host = slow.hostAndPort();
    tessavo::sample::testing::WriteServedCatalogue(slowDir / "server", options);

    // A preview held 3 s would bring the stall question (asked after 3 s
    // without a byte) whenever the load runs that long, as it may on a busy
    // machine; here the server is slow, not stalled. Nothing is asked: a
    // question would otherwise wait, as a modal box, for a person who is not
    // there.
    ScriptedDialogs dialogs;
    ASSERT_FALSE(program.Start({QStringLiteral("--server=http://%1").arg(QString::fromStdString(slow.hostAndPort()))}));
    ASSERT_NE(NetModule, nullptr);
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 100);
    window = program.MainForm();
    ASSERT_NE(window, nullptr);
    tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    hands = std::make_unique<session::Hands>(*window);
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const int segment = hands->RoomWalls().front();
    hands->LookAtWall(hands->Line(segment));
    const auto band = hands->PointOn(hands->Segment(segment)->Object3D, "SCIANA_KOLOR");
    ASSERT_TRUE(band);
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(Global(window->View(), *band)); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));  // the view's input may wait for the driver
    ASSERT_TRUE(window->TextureWorkerRunning());
    EXPECT_FALSE(colours->isEnabled()) << "loading";

    // A new room at once: the new-room button, then START DESIGNING.
    ASSERT_TRUE(Click(window->ProjectsAndViews().NewRoomButton()));
    start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(Click(start->Image18));
    ASSERT_TRUE(WaitForEditing(*window));
    Shot("controls_new_room_colours");
    // The stopped load fetches nothing: the list ends its loading empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return colours->isEnabled(); }, 10000)) << "the list stays loading";
    EXPECT_FALSE(window->TextureWorkerRunning());
    EXPECT_EQ(colours->count(), 0);
    for (const auto& m : dialogs.messages()) ADD_FAILURE() << "asked: " << m.text.toStdString();
}

// The surface panel's share of the left column.
double SurfaceShare(TTessavoMainForm1& w) {
    return double(w.Tiles().SurfacePanel()->height()) / w.LeftPanel()->height();
}

TEST_F(ControlsWindowTest, TheStatusLineAndTheLeftPanelFollowThePointer) {
    ASSERT_TRUE(StartInRoom());
    // Somewhere on the window's background: the hint line's empty end.
    const QPoint background = Global(window, {window->width() - 40, window->height() - 6});

    // Leaving any of the tool icons clears the status line.
    TMainFormViews& views = window->ProjectsAndViews();
    for (QWidget* icon : std::initializer_list<QWidget*>{window->Tools().DrawWallsButton(), window->Tools().DivideButton(),
                                                         window->Report().SaveViewButton(), views.CollisionButton()}) {
        SCOPED_TRACE(icon->objectName().toStdString());
        ASSERT_TRUE(icon->isVisible());
        window->SetStatusHint(252);
        // Over the icon first: a busy window takes a quick pass over it
        // as no visit at all (its motion comes as one move).
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.MoveTo(Global(icon, icon->rect().center()), 4); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return icon->underMouse(); }, 5000));
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.MoveTo(background, 8); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText().isEmpty(); }, 5000))
            << window->HintText().toStdString();
    }

    // Each page tab enlarges the surface panel; a click on the background
    // puts it back at rest.
    const double rest = SurfaceShare(*window);
    EXPECT_LT(rest, 0.56);
    for (QWidget* tab : std::initializer_list<QWidget*>{window->Tiles().ColoursTab(), window->Tiles().TilesTab()}) {
        SCOPED_TRACE(tab->objectName().toStdString());
        ASSERT_TRUE(Click(tab));
        EXPECT_NEAR(SurfaceShare(*window), 0.625, 0.03);
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(background); }, 300));
        EXPECT_NEAR(SurfaceShare(*window), rest, 0.01);
    }
}

TEST_F(ControlsWindowTest, AWallsPaintsAreCaptionedWall) {
    ASSERT_TRUE(StartInRoom());
    QLabel* caption = window->Tiles().WallCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), _TLUM.GetText(282));
    const int segment = hands->RoomWalls().front();
    hands->LookAtWall(hands->Line(segment));
    TObject3D* floorMesh = TTessavoMainForm1TestAccess::Document(*window)->SceneFollower().Scene().Floor();
    ASSERT_TRUE(floorMesh && floorMesh->LayerCount() > 0);
    const auto band = hands->PointOn(hands->Segment(segment)->Object3D, "SCIANA_KOLOR");
    const auto floor = hands->PointOn(floorMesh, floorMesh->Layer(0)->GetName());
    ASSERT_TRUE(band && floor);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(Global(window->View(), *band)); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));  // the view's input may wait for the driver
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TextureWorkerRunning(); }, 20000));
    ASSERT_TRUE(window->Tiles().ColoursPage()->isVisible());
    EXPECT_TRUE(caption->isVisible()) << "a wall's paints";
    Shot("controls_wall_caption");
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(Global(window->View(), *floor)); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TextureWorkerRunning(); }, 20000));
    EXPECT_FALSE(caption->isVisible()) << "the floor's materials";

}

TEST_F(ControlsWindowTest, EscEndsTheWalkThroughAndItsHintStays) {
    ASSERT_TRUE(StartInRoom());
    TMyOpenGL* view = window->GetRenderer();
    ASSERT_TRUE(Click(window->ProjectsAndViews().WalkButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->GetParameters()->walkCamera.active; }, 10000));
    EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(327).toStdString());
    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->GetParameters()->walkCamera.active; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(327).toStdString());
    // The next Esc is the room's again: it clears the selection.
    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 400));
    EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(252).toStdString());
}

// The small windows carry their titles in the program's own title bar, as
// the other windows do, not only in a frame the window manager may not draw.
TEST(SmallWindows, CarryTheirTitleInTheirOwnTitleBar) {
    TForm1 price;
    TProjectsGalleryForm1 gallery;
    TBigPrevForm1 preview;
    TKeyboardForm1 keyboard;
    const std::pair<tessavo::ui::ToolDialog*, QString> windows[] = {
        {&price, _TLUM.GetText(15)},
        {&gallery, _TLUM.GetText(370)},
        {&preview, _TLUM.GetText(113)},
        {&keyboard, _TLUM.GetText(371)},
    };
    for (const auto& [dialog, title] : windows) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(dialog->titleBar()->isVisible());
        EXPECT_EQ(dialog->titleBar()->title(), title);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(dialog->windowTitle(), title);
        EXPECT_TRUE(dialog->grab().save(QDir::current().absoluteFilePath(QStringLiteral("controls_title_%1.png").arg(dialog->objectName()))));
        dialog->hide();
    }
    // What they show is the program's texts, not a fixed language.
    EXPECT_EQ(gallery.Button1->text(), _TLUM.GetText(7));
    EXPECT_EQ(keyboard.CancelButton1->text(), _TLUM.GetText(7));
    EXPECT_EQ(keyboard.BackspaceButton1->toolTip(), _TLUM.GetText(372));
}

}  // namespace
