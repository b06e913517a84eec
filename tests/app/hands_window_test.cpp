// The program in a person's hands: pointer and keys go through the X server
// (tests/support/x_input.h), so double-clicks come from timing, clicks land
// on whatever window lies under the pointer and typed keys reach the widget
// that has the focus. A tiled band double-clicked and its layout window used,
// Delete and Esc typed into the project's name, fast zooms of the top view
// and a dozen clicks of zoom-out. Under the test's own X server.
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/commands/Views.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/KaflePropForm.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/ZoomWindow.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "view3d/CameraAnimation.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <X11/keysym.h>

#include <functional>
#include <memory>

namespace {

using namespace programtest;
using session::Hands;
using tessavo::ui::ScriptedDialogs;

class HandsWindowTest : public ProgramTest {
protected:
    ~HandsWindowTest() override { program.Shutdown(); }

    // The program in its first room, on screen and active, its tile list filled.
    bool StartInRoom() {
        if (!(window = StartInFirstRoom(program))) return false;
        hands = std::make_unique<Hands>(*window);
        if (!QTest::qWaitFor(
                [&] { return window->Tiles().ProducerList()->count() > 0 && !hands->Tiles().TileListFilling(); },
                20000))
            return false;
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window) && XInput::Run([](XInput& x) { x.Pause(200); });
    }
    QPoint OnView(QPoint local) const { return Global(window->View(), local); }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
    std::unique_ptr<Hands> hands;
};

TEST_F(HandsWindowTest, ADoubleClickOnATiledBandOpensItsLayoutWindowWhichChangesTheBands) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ASSERT_TRUE(StartInRoom());
    const int segment = hands->RoomWalls().front();
    TWallSegment* wall = hands->Segment(segment);
    hands->LookAtWall(hands->Line(segment));
    const auto band = hands->PointOn(wall->Object3D, "SCIANA_PLYTKI");
    ASSERT_TRUE(band);
    const int row = hands->RowOf([](const TTile* t) { return t->type == 2 || t->type == 4; });
    ASSERT_GE(row, 0);
    ASSERT_TRUE(hands->DropTile(row, *band));

    // The double click picks the band under the pointer, and its release
    // leaves that choice alone.
    TMyOpenGL* view = hands->View();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(OnView(*band)); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));  // the view's input may wait for the driver
    TObject3D* mesh = wall->Object3D;
    ASSERT_EQ(view->State().SelectedId(), mesh->PickingBase);
    ASSERT_GE(view->State().SelectedFace(), 0);
    ASSERT_LT(view->State().SelectedFace(), mesh->LayerCount());
    EXPECT_EQ(mesh->Layer(view->State().SelectedFace())->GetName(), "SCIANA_PLYTKI");
    EXPECT_TRUE(window->Tiles().TilesTab()->isEnabled()) << "the tiles tab stays at hand";
    EXPECT_EQ(window->HintText(), _TLUM.GetText(252));
    ASSERT_TRUE(window->Tiles().LayoutButton()->isVisible());
    Screenshot(*window, QStringLiteral("hands_band_selected"));

    // The layout window: 1500 typed for the bottom band, its grout one step
    // up, its tiles turned by 45 degrees, OK.
    const int bottomBefore = static_cast<int>(wall->LowerBandHeight);
    ASSERT_NE(bottomBefore, 1500);
    bool opened = false, typed = false, shot = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TKaflePropForm1* form = KaflePropForm1;
        if (!form || !form->isVisible() || opened) return;
        opened = true;
        poll.stop();
        const int groutBefore = static_cast<int>(form->SpinBox4->value());
        const QPoint bottom = Global(form->SpinBox1, form->SpinBox1->rect().center());
        const QPoint grout = Global(form->SpinBox4, form->SpinBox4->rect().center());
        const QPoint turned = Global(form->RadioButton2, {8, form->RadioButton2->height() / 2});
        typed = XInput::Run([&](XInput& x) {
            x.Pause(200);
            x.Click(bottom);
            x.KeyDown(XK_Control_L);
            x.Key('a');
            x.KeyUp(XK_Control_L);
            x.Type("1500");
            x.Click(grout);
            x.Key(XK_Up);
            x.Click(turned);
        });
        EXPECT_EQ(static_cast<int>(form->SpinBox1->value()), 1500);
        EXPECT_EQ(static_cast<int>(form->SpinBox4->value()), groutBefore + 2);
        EXPECT_TRUE(form->RadioButton2->isChecked());
        shot = form->grab().save(QDir::current().absoluteFilePath("hands_layout_window.png"));
        const QPoint ok = Global(form->Image7, form->Image7->rect().center());
        XInput::Run([&](XInput& x) { x.Click(ok); });
    });
    poll.start();
    const QPoint button = Global(window->Tiles().LayoutButton(), window->Tiles().LayoutButton()->rect().center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(button); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && KaflePropForm1 == nullptr; }, 20000)) << "the window opened and closed";
    EXPECT_TRUE(typed);
    EXPECT_TRUE(shot);
    EXPECT_EQ(wall->LowerBandHeight, 1500.0f);
    int bottom = 0, decor = 0, top = 0, height = 0, bottomAngle = -1, decorAngle = 0, topAngle = 0;
    hands->Doc().Services().GetWallBands(wall, &bottom, &decor, &top, &height, &bottomAngle, &decorAngle, &topAngle);
    EXPECT_EQ(bottom, 1500);
    EXPECT_EQ(bottomAngle, 45);
    const TTileAndTextureParameters* bound = hands->Register()->GetLayerTileAndTexture(wall, "SCIANA_PLYTKI");
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound->TextureParameters, nullptr);
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 4);
    EXPECT_TRUE(hands->Doc().Edits().Modified());

    // OK built the wall's mesh again: the selection went with the band to
    // the new mesh, so the button stays and a click on it opens the window
    // again, for the same band.
    ASSERT_EQ(view->State().SelectedObject(), wall->Object3D);
    ASSERT_GE(view->State().SelectedFace(), 0);
    EXPECT_EQ(wall->Object3D->Layer(view->State().SelectedFace())->GetName(), "SCIANA_PLYTKI");
    ASSERT_TRUE(window->Tiles().LayoutButton()->isVisible());
    bool again = false;
    int shownBottom = 0;
    QTimer poll2;
    poll2.setInterval(50);
    QObject::connect(&poll2, &QTimer::timeout, [&] {
        TKaflePropForm1* form = KaflePropForm1;
        if (!form || !form->isVisible() || again) return;
        again = true;
        poll2.stop();
        shownBottom = static_cast<int>(form->SpinBox1->value());
        XInput::Run([&](XInput& x) {
            x.Pause(200);
            x.Key(XK_Escape);
        });
    });
    poll2.start();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(button); }, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again && KaflePropForm1 == nullptr; }, 20000))
        << "the layout button opens its window after OK";
    EXPECT_EQ(shownBottom, 1500);
    EXPECT_EQ(wall->LowerBandHeight, 1500.0f) << "Esc changed nothing";
}

TEST_F(HandsWindowTest, DeleteAndEscTypedIntoTheProjectNameStayThere) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    const int segment = hands->RoomWalls().front();
    TWallSegment* wall = hands->Segment(segment);
    hands->LookAtWall(hands->Line(segment));
    const auto cell = hands->PointOn(wall->Object3D, "SCIANA_PLYTKI");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(hands->DropTile(0, *cell));
    // A decorative tile in one cell, selected with a double click.
    QTest::mouseClick(window->Tiles().SingleTileButton(), Qt::LeftButton);
    const TTile* zoneTile = hands->Register()->GetLayerTileAndTexture(wall, "SCIANA_PLYTKI")->Tile;
    const int other = hands->RowOf([&](const TTile* t) { return t != zoneTile && (t->type == 2 || t->type == 4); });
    ASSERT_GE(other, 0);
    ASSERT_TRUE(hands->DropTile(other, *cell));
    const TTileLayer3DList* inserts = hands->Doc().Edits().Model().TileInserts();
    ASSERT_EQ(inserts->Count(), 1);
    TMyOpenGL* view = hands->View();
    auto selectInsert = [&] {
        return XInput::Run([&](XInput& x) { x.DoubleClick(OnView(*cell)); }, 400) &&
               QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000) && view->State().SelectedFace() >= 0 &&
               view->State().SelectedFace() < wall->Object3D->LayerCount() &&
               wall->Object3D->Layer(view->State().SelectedFace())->GetName().rfind("TILE_INSERT", 0) == 0;
    };
    ASSERT_TRUE(selectInsert());
    const int selectedId = view->State().SelectedId(), selectedFace = view->State().SelectedFace();

    // The project's name edited in place: Delete takes a letter out of the
    // name, Esc leaves the box; the tile, the selection and the modified
    // flag stay as they were.
    hands->Doc().Edits().ClearModified();
    QLabel* nameBox = window->ProjectsAndViews().ProjectNameBox();
    const QPoint name = Global(nameBox, nameBox->rect().center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(name); }));
    ASSERT_TRUE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    ASSERT_TRUE(window->ProjectsAndViews().ProjectNameEditor()->hasFocus());
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Type("Kitchen");
        x.Key(XK_Home);
        x.Key(XK_Delete);
    }));
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameEditor()->text(), "itchen");
    EXPECT_EQ(inserts->Count(), 1) << "Delete belonged to the name";
    EXPECT_FALSE(hands->Doc().Edits().Modified());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    EXPECT_FALSE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    EXPECT_EQ(view->State().SelectedId(), selectedId) << "Esc belonged to the name";
    EXPECT_EQ(view->State().SelectedFace(), selectedFace);
    EXPECT_EQ(inserts->Count(), 1);
    EXPECT_FALSE(hands->Doc().Edits().Modified());

    // The same with no window of the program active: the X focus follows
    // the pointer (as without a window manager, or once another program
    // took the focus and gave it back to the pointer), and the keys reach
    // the window under it, whose focus the name box still is.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(name); }));
    QLineEdit* editor = window->ProjectsAndViews().ProjectNameEditor();
    ASSERT_TRUE(editor->isVisible());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.FocusFollowsPointer(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 5000));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(window->focusWidget(), editor);
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Type("Bath");  // over the whole name, which the box selects when it opens
        x.Key(XK_Home);
        x.Key(XK_Delete);
    }));
    EXPECT_EQ(editor->text(), "ath") << "the keys reached the name box";
    EXPECT_EQ(inserts->Count(), 1) << "Delete belonged to the name";
    EXPECT_FALSE(hands->Doc().Edits().Modified());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view->State().SelectedId(), selectedId) << "Esc belonged to the name";
    EXPECT_EQ(view->State().SelectedFace(), selectedFace);
    EXPECT_EQ(inserts->Count(), 1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Delete and Esc outside a text field still act on the view's selection.
    ASSERT_TRUE(selectInsert());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Delete); }));
    EXPECT_EQ(inserts->Count(), 0);
    EXPECT_TRUE(hands->Doc().Edits().Modified());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    EXPECT_EQ(view->State().SelectedId(), -1);
}

TEST_F(HandsWindowTest, AFastZoomKeepsTheTopViewOrthographic) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    Kamera& camera = hands->View()->GetCamera();
    auto settled = [&] {
        return QTest::qWaitFor([&] { return !window->Tools().Commands().ZoomWindow().Animation().IsRunning(); }, 10000);
    };
    QPushButton* planTab = window->ProjectsAndViews().PlanTab();
    const QPoint tab = Global(planTab, planTab->rect().center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(tab); }));
    ASSERT_TRUE(settled());
    ASSERT_FALSE(camera.IsPerspective());
    if (QWidget* popup = window->IsometricPopup()) popup->hide();  // clear of the view's middle
    const QPoint middle = window->View()->rect().center();

    // Each: a drag of 120 pixels upwards in two moves (60 a move), which
    // zooms in; then the view is still orthographic and shows less.
    struct Way {
        const char* what;
        std::function<void(XInput&)> drag;
    } ways[] = {
        {"middle button",
         [&](XInput& x) {
             x.MoveTo(OnView(middle + QPoint(0, 80)));
             x.Press(2);
             x.MoveTo(OnView(middle - QPoint(0, 40)), 2);
             x.Release(2);
         }},
        {"Shift and the left button",
         [&](XInput& x) {
             x.MoveTo(OnView(middle + QPoint(0, 80)));
             x.KeyDown(XK_Shift_L);
             x.Press(1);
             x.MoveTo(OnView(middle - QPoint(0, 40)), 2);
             x.Release(1);
             x.KeyUp(XK_Shift_L);
         }},
    };
    for (const Way& way : ways) {
        const double half = camera.GetVisibleHalfHeight();
        ASSERT_TRUE(XInput::Run(way.drag)) << way.what;
        EXPECT_FALSE(camera.IsPerspective()) << way.what;
        // In, or at the closest the top view comes.
        if (half > Kamera::kClosestPlanHalfHeight) {
            EXPECT_LT(camera.GetVisibleHalfHeight(), half) << way.what;
        }
        EXPECT_GE(camera.GetVisibleHalfHeight(), Kamera::kClosestPlanHalfHeight) << way.what;
        EXPECT_GT(camera.GetVisibleHalfHeight(), 0.0) << way.what;
    }

    // The zoom bar's handle taken from its left end to its right end in two jumps.
    tessavo::ui::TrackBar* bar = window->ProjectsAndViews().ZoomBar();
    bar->setValue(bar->minimum());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.maximum = bar->QSlider::maximum();
    const int handleWidth =
        bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).width();
    const QPoint handle(handleWidth / 2, bar->height() / 2);
    const double half = camera.GetVisibleHalfHeight();
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Drag(Global(bar, handle), Global(bar, {bar->width() + 20, handle.y()}), 2);
    }));
    EXPECT_FALSE(camera.IsPerspective()) << "the zoom bar";
    EXPECT_LT(camera.GetVisibleHalfHeight(), half);
    // Stopped at the closest view, and the handle with it, short of the end.
    EXPECT_NEAR(camera.GetVisibleHalfHeight(), Kamera::kClosestPlanHalfHeight, 1e-9);
    EXPECT_LT(bar->value(), bar->maximum());
    Screenshot(*window, QStringLiteral("hands_top_view_zoomed"));
}

// Clicked a dozen times, the zoom-out button took the top view out until
// the room was a few pixels and then nothing, and a side view chosen from
// there was empty. It stops with the whole room plainly in the view: at
// least a sixth of the view's height across, inside it, in the top view and
// in a side view; the zoom bar stops with it.
TEST_F(HandsWindowTest, ZoomingOutOfTheTopViewStopsWithTheWholeRoomPlainlyInView) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    const Kamera& camera = hands->View()->GetCamera();
    auto settled = [&] {
        return QTest::qWaitFor([&] { return !window->Tools().Commands().ZoomWindow().Animation().IsRunning(); }, 10000);
    };
    auto click = [&](QWidget* w) {
        return XInput::Run([&](XInput& x) { x.Click(Global(w, w->rect().center())); }, 200) && settled();
    };
    Point3 low, high;
    hands->Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
    const QRect inView = window->View()->rect();
    const int plainly = inView.height() / 6;
    // Where the room's box shows in the view (logical pixels).
    auto roomOnScreen = [&] {
        QRect box;
        for (double x : {low.x, high.x})
            for (double y : {low.y, high.y})
                for (double z : {low.z, high.z}) {
                    const std::optional<QPoint> at = hands->PixelOf(session::PlanToScene(x, y, z / 1000.0));
                    if (!at) return QRect();
                    box |= QRect(*at, QSize(1, 1));
                }
        return box;
    };

    ASSERT_TRUE(click(window->ProjectsAndViews().PlanTab()));
    ASSERT_FALSE(camera.IsPerspective());
    tessavo::ui::PictureButton* zoomOut = window->ProjectsAndViews().ZoomOutButton();
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(click(zoomOut)) << "click " << i + 1;
    EXPECT_FALSE(camera.IsPerspective());
    QRect room = roomOnScreen();
    EXPECT_TRUE(inView.contains(room)) << "the whole room";
    EXPECT_GE(std::max(room.width(), room.height()), plainly) << room.width() << " x " << room.height();
    Screenshot(*window, QStringLiteral("hands_top_view_zoomed_out"));
    // One more click changes nothing, the zoom bar included.
    tessavo::ui::TrackBar* bar = window->ProjectsAndViews().ZoomBar();
    const auto barValue = bar->value();
    const double half = camera.GetVisibleHalfHeight();
    ASSERT_TRUE(click(zoomOut));
    EXPECT_EQ(camera.GetVisibleHalfHeight(), half);
    EXPECT_EQ(bar->value(), barValue);

    // A side view from there shows the room as plainly.
    auto* popup = qobject_cast<TIsometricProjectionForm*>(window->IsometricPopup());
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(click(popup->Image(tessavo::app::ViewCommands::kRotateLeft)));
    ASSERT_TRUE(hands->View()->State().IsometricView());
    room = roomOnScreen();
    EXPECT_TRUE(inView.contains(room)) << "the whole room";
    EXPECT_GE(room.width(), plainly) << room.width() << " x " << room.height();
    // Drawn: the walls cover a good part of the view.
    const QImage frame = hands->Frame();
    const QImage empty = [&] {
        QImage white(frame.size(), frame.format());
        white.fill(frame.pixel(2, 2));
        return white;
    }();
    EXPECT_GT(Hands::Differing(frame, empty), frame.width() * frame.height() / 100);
    Screenshot(*window, QStringLiteral("hands_side_view_zoomed_out"));
}

TEST_F(HandsWindowTest, TheDrawWallsButtonAndTwoClicksOnTheFloorDrawAWallAndEscEndsTheTool) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window->Tools().Commands().ZoomWindow().Animation().IsRunning(); }, 10000));
    if (QWidget* popup = window->IsometricPopup()) popup->hide();  // clear of the view
    TObjectsManager& document = hands->Doc();
    const int walls = document.Edits().Model().Walls()->SegmentCount();

    tessavo::ui::PictureButton* button = window->Tools().DrawWallsButton();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(button, button->rect().center())); }));
    ASSERT_EQ(window->CurrentTool(), 2);
    QWidget* dialog = window->Tools().NewWallDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(window->HintText(), _TLUM.GetText(254));

    // A metre of wall across the room's middle, where the frame shows it.
    window->RepaintView();
    const Punkt centre = document.ComputeRoomCentre();
    const auto a = hands->PixelOf(Punkt(centre.x - 0.5, centre.y, 0.0));
    const auto b = hands->PixelOf(Punkt(centre.x + 0.5, centre.y, 0.0));
    ASSERT_TRUE(a && b);
    ASSERT_GT((*b - *a).manhattanLength(), 40) << "the metre shows on the view";
    for (QPoint p : {*a, *b})
        ASSERT_FALSE(dialog->frameGeometry().contains(OnView(p))) << "the dialog covers the floor's middle";
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(OnView(*a), 4);
        x.Click(OnView(*a));
        x.MoveTo(OnView(*b), 8);
        x.Click(OnView(*b));
    }, 300));
    // The view's input may wait for the frame the driver is drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
    EXPECT_EQ(document.Edits().Model().Walls()->SegmentCount(), walls + 1);
    EXPECT_TRUE(document.Edits().Modified());
    Screenshot(*window, QStringLiteral("hands_draw_walls"));

    // Esc through the X server ends the tool: its dialog goes, its button rests.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
    EXPECT_EQ(window->CurrentTool(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(button->isActive());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(OnView(*a)); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
    EXPECT_EQ(document.Edits().Model().Walls()->SegmentCount(), walls + 1) << "a click of the view's own selects";
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
