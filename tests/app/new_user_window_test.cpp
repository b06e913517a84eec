// What a new user met in a whole session, each step through the X server
// (tests/support/x_input.h): the room's name after the cupboard designer,
// the 2D tab after a project opened from a new room's start window, the 2D
// view's zoom, doors dropped beside a bath and on the floor, the connection
// options, the report's save folders and a decorative tile on a turned band.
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
#include "cupboards/CupboardsController.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tools/forms/WallsEditor.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "model3d/TileInserts.h"
#include "net/NetModule.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/ValueControls.h"
#include "view3d/Kamera.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class NewUserTest : public RoomWindowTest {
protected:
    // No flow of a new user asks for a transfer on the GUI thread: what a
    // fresh cache lacks comes on workers.
    void TearDown() override {
        EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread(), 0);
        RoomWindowTest::TearDown();
    }
};

// ... and the element category that was open, with its pictures.
TEST_F(NewUserTest, LeavingTheDesignerBringsTheRoomsNameBack) {
    ASSERT_TRUE(StartInRoom());
    TMainFormViews& views = window->ProjectsAndViews();
    const QString room = views.ProjectName();
    ASSERT_FALSE(room.isEmpty());
    ASSERT_TRUE(ChooseCategory("Baths"));
    tessavo::ui::ImageListBox* objects = window->Elements().ObjectList();
    const int baths = objects->count();
    ASSERT_GT(baths, 0);
    const int category = hands->Elements().ChosenCategory();
    // The open category's elements listed with their pictures, as before the designer.
    auto listedAgain = [&] {
        return QTest::qWaitFor(
            [&] {
                return objects->count() == baths && !window->Elements().LoadingOverlay()->isVisible() &&
                       objects->isVisible() && hands->Elements().ChosenCategory() == category;
            },
            30000);
    };

    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    // The design saved as "szafki": the designer shows its name.
    commands.Designer()->OpenedProjectName = QStringLiteral("szafki");
    dialogs.answerNextWindow(0);
    window->Cupboards().SaveProjectAs();
    EXPECT_EQ(views.ProjectName(), QStringLiteral("szafki"));

    // Back in the room: the room's name, in the band and for the next save.
    ASSERT_TRUE(Click(views.ThreeDTab()));
    ASSERT_FALSE(commands.InDesigner());
    EXPECT_EQ(views.ProjectName().toStdString(), room.toStdString());
    EXPECT_EQ(views.ProjectNameBox()->text().toStdString(), room.toStdString());
    EXPECT_EQ(views.ProjectNameProposal().toStdString(), room.toStdString());
    EXPECT_TRUE(listedAgain()) << objects->count() << " of " << baths << " listed";
    Shot("new_user_room_name_after_designer");
    // And again after a second visit.
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    ASSERT_TRUE(Click(views.PlanTab()));
    EXPECT_EQ(views.ProjectName().toStdString(), room.toStdString());
    EXPECT_TRUE(listedAgain()) << objects->count() << " of " << baths << " listed";
    // Its entries are the room's elements again, not the designer's cupboards.
    for (int i = 0; i < objects->count(); ++i)
        EXPECT_TRUE(objects->item(i)->text().startsWith(QStringLiteral("Bath"))) << objects->item(i)->text().toStdString();
}

// From the 2D tab, a new room's start window loads a saved project: the view
// shows it from the default camera, and the tabs and the band say so.
TEST_F(NewUserTest, AProjectLoadedFromTheStartWindowShowsTheThreeDTab) {
    ASSERT_TRUE(StartInRoom());
    TMainFormViews& views = window->ProjectsAndViews();
    ScriptedDialogs dialogs;
    const std::filesystem::path file = folders / "data" / "pokój.tvo";
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(views.SaveButton()));
    ASSERT_TRUE(std::filesystem::exists(file));

    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "load a project" : "start designing");
        ASSERT_TRUE(Click(views.PlanTab()));
        ASSERT_TRUE(views.PlanTab()->isChecked());
        QTest::qWait(1200);  // the move to the top view
        ASSERT_TRUE(Click(views.NewRoomButton()));
        tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
        ASSERT_NE(start, nullptr);
        if (load) dialogs.pickNextFile(file);
        ASSERT_TRUE(Click(load ? start->SearchProject : start->Image18));
        ASSERT_TRUE(WaitForEditing(*window));
        QTest::qWait(300);
        Shot(load ? "new_user_loaded_from_start_window" : "new_user_started_from_plan_tab");
        EXPECT_TRUE(views.ThreeDTab()->isChecked());
        EXPECT_FALSE(views.PlanTab()->isChecked());
        EXPECT_TRUE(views.WalkButton()->isVisible()) << "the 3D band";
        EXPECT_FALSE(window->IsometricPopup()->isVisible());
        // A zoom step keeps the same view.
        ASSERT_TRUE(Click(views.ZoomInButton()));
        EXPECT_TRUE(views.ThreeDTab()->isChecked());
    }
}

// The 2D view zooms in as far as a metre of the room, no further: the wheel
// turned on past it changes nothing, the zoom bar stays with the view and
// the rulers stay; the way back out is as long as the way in.
TEST_F(NewUserTest, ZoomingInTheTwoDViewStopsWhereTheRoomStillFillsIt) {
    ASSERT_TRUE(StartInRoom());
    TMainFormViews& views = window->ProjectsAndViews();
    ASSERT_TRUE(Click(views.PlanTab()));
    const Kamera& camera = window->GetRenderer()->GetCamera();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !camera.IsPerspective(); }, 5000));
    QTest::qWait(1200);
    if (QWidget* popup = window->IsometricPopup()) popup->hide();
    const double start = camera.GetVisibleHalfHeight();
    const double barStart = views.ZoomBar()->value();
    const QPoint middle = Global(window->View(), window->View()->rect().center());
    auto wheel = [&](int clicks) {
        return XInput::Run([&](XInput& x) {
            x.MoveTo(middle);
            for (int i = 0; i < std::abs(clicks); ++i) {
                x.Wheel(clicks > 0 ? 1 : -1);
                x.Pause(20);
            }
        });
    };
    ASSERT_TRUE(wheel(40));
    const double closest = camera.GetVisibleHalfHeight();
    EXPECT_FALSE(camera.IsPerspective());
    EXPECT_NEAR(closest, Kamera::kClosestPlanHalfHeight, 1e-9);
    Shot("new_user_plan_zoomed_in");
    const double barClosest = views.ZoomBar()->value();
    EXPECT_LT(barClosest, barStart + 5.0 * 40) << "the bar went on past the view";
    ASSERT_TRUE(wheel(5));
    EXPECT_EQ(camera.GetVisibleHalfHeight(), closest) << "past the bound";
    EXPECT_EQ(views.ZoomBar()->value(), barClosest) << "the bar moved without the view";
    // Out again by as many wheel steps as the bar went in: the bar is back
    // where it started, the view out by the same steps.
    const int back = static_cast<int>(std::lround((barClosest - barStart) / 5.0));
    ASSERT_GT(back, 0);
    ASSERT_LT(back, 40);
    ASSERT_TRUE(wheel(-back));
    EXPECT_NEAR(views.ZoomBar()->value(), barStart, 2.5);
    EXPECT_NEAR(camera.GetVisibleHalfHeight(), closest * std::pow(1.15, back), 1e-6);
    EXPECT_GT(camera.GetVisibleHalfHeight(), start * 0.7);
}

// A door goes into the wall it is dropped on, beside a bath too; one that
// cannot go there, or is dropped on the floor, is refused with the reason in
// the hint line, and never lands in a wall the view does not draw.
TEST_F(NewUserTest, ADoorBesideTheBathOrOnTheFloorIsPlacedOrRefusedWithAReason) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(wall, -600, 400, 0.0))));
    ASSERT_EQ(Placed(), 1);
    ASSERT_TRUE(ChooseCategory("Doors"));
    // Beside the bath, high and low, where the door's width reaches into
    // the bath: refused, and the hint line says why.
    for (const double z : {1.0, 0.3}) {
        SCOPED_TRACE(z);
        ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 80")), At(OnWall(wall, 550, 0, z))));
        EXPECT_EQ(Placed(), 1);
        EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(374).toStdString());
    }
    // The free stretch beyond: it goes into the wall.
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 80")), At(OnWall(wall, 1500, 0, 0.3))));
    ASSERT_EQ(Placed(), 2);
    TElementEx* door = hands->PlacedNamed("Door Porta 80");
    ASSERT_NE(door, nullptr);
    const auto [dx, dy] = hands->PlanOf(door);
    EXPECT_LT(wall.DistanceTo(dx, dy), 160.0) << "in the wall";

    // From the default camera, on the floor half a metre before a wall the
    // view leaves out: refused, not put into that wall.
    window->GetRenderer()->GetCamera() = Kamera();
    window->RepaintView();
    const std::vector<int> roomWalls = hands->RoomWalls();
    auto hidden = std::find_if(roomWalls.begin(), roomWalls.end(), [&](int i) {
        return !window->GetRenderer()->IsWallFacingCamera(hands->Segment(i)->Built3DObject);
    });
    ASSERT_NE(hidden, roomWalls.end());
    const session::WallLine near = hands->Line(*hidden);
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 70")), At(OnWall(near, 0, 500, 0.0))));
    EXPECT_EQ(Placed(), 2);
    EXPECT_EQ(window->HintText().toStdString(), _TLUM.GetText(373).toStdString());
    // The walls it crossed on its way keep no opening for it: only the door's.
    int openings = 0;
    for (int i : roomWalls) openings += hands->Segment(i)->Openings->Count();
    EXPECT_EQ(openings, 1);
    window->RepaintView();
    Shot("new_user_doors");
}

// A single tile in a band stays when a door from the catalogue only passes
// over it: dragged across its cell (the door's opening covers the tile for a
// while) and dropped further along the wall; and when the placed door is
// moved by hand across the cell and on. A door that ends up over the tile
// takes it away, as any opening does.
TEST_F(NewUserTest, ASingleTileStaysWhenADoorOnlyPassesOverIt) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Tiles().ProducerList()->count() > 0 && !hands->Tiles().TileListFilling(); }, 20000));
    const int segment = hands->RoomWalls()[1];
    TWallSegment* wall = hands->Segment(segment);
    const session::WallLine line = hands->Line(segment);
    ASSERT_GT(line.Length(), 3000.0);
    hands->LookAtWall(line);
    // The band tiled, and one tile of another kind put into the cell at the
    // wall's middle, half a metre up.
    const std::optional<QPoint> cell = hands->PixelOf(OnWall(line, 0, 0, 0.5));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(hands->DropTile(0, *cell));
    QTest::mouseClick(window->Tiles().SingleTileButton(), Qt::LeftButton);
    const TTile* laid = hands->Register()->GetLayerTileAndTexture(wall, "SCIANA_PLYTKI")->Tile;
    const int other = hands->RowOf([&](const TTile* t) { return t != laid && (t->type == 2 || t->type == 4); });
    ASSERT_GE(other, 0);
    ASSERT_TRUE(hands->DropTile(other, *cell));
    const TTileLayer3DList* inserts = hands->Doc().Edits().Model().TileInserts();
    ASSERT_EQ(inserts->Count(), 1);
    const TTileObject3DLayer* insert = inserts->LayerAt(0);
    // Shown on the wall: a layer of the wall's mesh (compared by address
    // only, so that a tile deleted is no harm to read).
    auto shown = [&] {
        const auto& layers = wall->Object3D->Layers;
        return inserts->Count() == 1 && std::find(layers.begin(), layers.end(), insert) != layers.end();
    };
    ASSERT_TRUE(shown());
    // Whether the tile was off the wall at some moment (the door over it).
    // The script waits for it over the cell, as a person sees the door
    // there before going on: a busy program may handle the moves of a
    // whole stretch as one, later.
    std::atomic<bool> covered{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!shown()) covered = true;
    });
    watch.start(5);
    auto untilCovered = [&](XInput& x) {
        for (int waited = 0; !covered && waited < 30000; waited += 10) x.Pause(10);
    };

    ASSERT_TRUE(ChooseCategory("Doors"));
    const QPoint entry = Entry(QStringLiteral("Door Porta 80"));
    const QPoint over = At(OnWall(line, 0, 0, 0.6));
    const QPoint beyond = At(OnWall(line, 1200, 0, 0.6));
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(entry);
        x.Press();
        x.MoveTo(entry + QPoint(30, 0), 4);
        x.MoveTo(over, 24);
        untilCovered(x);
        x.MoveTo(over + QPoint(6, 0), 2);
        x.Pause(400);
        x.MoveTo(beyond, 24);
        x.Pause(200);
        x.Release();
    }, 600));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Placed() == 1; }, 10000)) << window->HintText().toStdString();
    TElementEx* door = hands->PlacedNamed("Door Porta 80");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(covered.load()) << "the door's way did not cover the tile";
    EXPECT_EQ(inserts->Count(), 1) << "the tile went with a door that only passed over it";
    EXPECT_TRUE(shown());
    Shot("new_user_tile_after_door_passed");

    // The placed door moved by hand across the cell and on to the other
    // side: clicked, and once it shows selected, taken a little above where
    // it was clicked (a second press on the same spot within the
    // double-click interval is a double click, which picks the door's layer
    // and moves nothing) and dragged.
    covered = false;
    window->RepaintView();
    const QPoint grip = At(OnWall(line, 1200, 0, 1.0));
    const QPoint hold = At(OnWall(line, 1200, 0, 1.3));
    const QPoint across = At(OnWall(line, 0, 0, 1.3));
    const QPoint away = At(OnWall(line, -1200, 0, 1.3));
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(grip); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands->View()->State().SelectedObject() == door->Object3D; }, 10000))
        << "the click did not select the door";
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(hold);
        x.Press();
        x.MoveTo(across, 24);
        untilCovered(x);
        x.MoveTo(away, 24);
        x.Pause(200);
        x.Release();
    }, 600));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->ButtonHeld(); }, 10000));
    const auto [dx, dy] = hands->PlanOf(door);
    const double along = ((dx - line.MidX()) * (line.bx - line.ax) + (dy - line.MidY()) * (line.by - line.ay)) / line.Length();
    EXPECT_LT(along, -800.0) << "the door did not move across";
    EXPECT_TRUE(covered.load()) << "the door's way did not cover the tile";
    EXPECT_EQ(inserts->Count(), 1) << "the tile went with a door moved across it";
    EXPECT_TRUE(shown());

    // A door dropped over the tile: its opening takes the cell.
    watch.stop();
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 70")), over));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Placed() == 2; }, 10000)) << window->HintText().toStdString();
    EXPECT_EQ(inserts->Count(), 0) << "a door over the tile left it";
    Shot("new_user_door_over_tile");
}

// Single tiles: a band whose tiles are turned by 45 degrees, and the floor,
// do not take one, and the hint line says why; a straight band does.
TEST_F(NewUserTest, ASingleTileRefusedOnATurnedBandSaysWhy) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Tiles().ProducerList()->count() > 0 && !hands->Tiles().TileListFilling(); }, 20000));
    const int segment = hands->RoomWalls().front();
    TWallSegment* wall = hands->Segment(segment);
    hands->LookAtWall(hands->Line(segment));
    const auto points = hands->PointsOn(wall->Object3D, {"SCIANA_PLYTKI", "SCIANA_KOLOR"});
    ASSERT_TRUE(points[0] && points[1]);
    // The lower band tiled with its tiles turned by 45 degrees.
    ASSERT_TRUE(hands->DropTile(0, *points[0]));
    wall->BandTileAngles[TWallSegment::GetBandOfLayerName("SCIANA_PLYTKI")] = 45.0f;

    ASSERT_TRUE(Click(window->Tiles().SingleTileButton()));
    tessavo::ui::ImageListBox* tiles = window->Tiles().TileList();
    const QPoint row = Global(tiles->viewport(), tiles->visualItemRect(tiles->item(1)).center());
    const auto inserts = [&] { return hands->Doc().Edits().Model().TileInserts()->Count(); };
    const int before = inserts();
    // (A busy machine may handle the drop after the drag's settling time:
    // what the drop did is waited for, not assumed.)
    const QString refused = _TLUM.GetText(376);
    ASSERT_TRUE(Drag(row, Global(window->View(), *points[0])));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText() == refused; }, 10000)) << window->HintText().toStdString();
    EXPECT_EQ(inserts(), before);
    Shot("new_user_single_tile_on_turned_band");
    // The band laid straight again takes it, and the hint goes.
    wall->BandTileAngles[TWallSegment::GetBandOfLayerName("SCIANA_PLYTKI")] = 0.0f;
    ASSERT_TRUE(Drag(row, Global(window->View(), *points[0])));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inserts() == before + 1; }, 10000)) << inserts() - before << " inserts";
    EXPECT_NE(window->HintText().toStdString(), refused.toStdString());
}

// Esc after an element's layer was selected: the panel shows what nothing
// selected offers, not the layer's colour variants and its colour picker
// (whose click could then only ask for a layer to be selected).
TEST_F(NewUserTest, EscLeavesThePanelOfNothingSelected) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(wall, -600, 400, 0.0))));
    ASSERT_EQ(Placed(), 1);
    TElementEx* bath = hands->Placed(0);
    hands->Doc().Services().DeselectAll();
    const auto side = hands->PointOn(bath->Object3D, "WANNA");
    ASSERT_TRUE(side);
    const QPoint onSide = Global(window->View(), *side);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(onSide); }, 400));
    ASSERT_EQ(hands->View()->State().SelectedObject(), bath->Object3D);
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return colours->isEnabled() && colours->count() > 0; }, 20000));
    auto* pickerTab = window->Tiles().SurfacePanel()->findChild<QPushButton*>(QStringLiteral("Text20"));
    ASSERT_NE(pickerTab, nullptr);
    ASSERT_TRUE(pickerTab->isVisible());
    ASSERT_TRUE(Click(pickerTab));
    ASSERT_TRUE(window->Tiles().ColourPickerPage()->isVisible());

    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(onSide);
        x.Key(XK_Escape);
    }, 400));
    EXPECT_FALSE(hands->View()->State().HasSelection());
    EXPECT_FALSE(pickerTab->isVisible()) << "the colour picker of a layer no longer selected";
    EXPECT_FALSE(window->Tiles().ColourPickerPage()->isVisible());
    EXPECT_EQ(colours->count(), 0) << "the colour variants of a layer no longer selected";
    EXPECT_TRUE(window->Tiles().TilesTab()->isEnabled());
    EXPECT_EQ(window->Tiles().ColoursTab()->text().toStdString(), _TLUM.GetText(319).toStdString());
    Shot("new_user_esc_nothing_selected");
}

// A floor tile dropped on an element's own face (the bath's side just above
// the floor line) is refused with the reason in the hint line, as other
// refused drops are, and lays nothing.
TEST_F(NewUserTest, ATileDroppedOnAnElementIsRefusedWithAReason) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Tiles().ProducerList()->count() > 0 && !hands->Tiles().TileListFilling(); }, 20000));
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(wall, -600, 400, 0.0))));
    ASSERT_EQ(Placed(), 1);
    TElementEx* bath = hands->Placed(0);
    hands->Doc().Services().DeselectAll();
    // The lowest point of the bath's side the view shows: just above the floor.
    TMyOpenGL* view = hands->View();
    view->Render(true, false);
    view->CaptureIdImage();
    std::optional<QPoint> low;
    for (int y = 4; y < window->View()->height() - 4; y += 4)
        for (int x = 4; x < window->View()->width() - 4; x += 8) {
            int face = -1, id = -1;
            if (view->FindObject(x, y, -1, nullptr, &face, &id) && view->FindObjectById(id) == bath->Object3D &&
                face >= 0 && bath->Object3D->Layer(face)->GetName() == "WANNA" && (!low || y > low->y()))
                low = QPoint(x, y - 6);
        }
    ASSERT_TRUE(low);
    hands->Doc().Edits().ClearModified();
    ASSERT_TRUE(Click(window->Tiles().TilesTab()));
    tessavo::ui::ImageListBox* tiles = window->Tiles().TileList();
    ASSERT_TRUE(tiles->isVisible());
    ASSERT_GT(tiles->count(), 0);
    const QString refused = _TLUM.GetText(468);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(Drag(Row(tiles, 0), Global(window->View(), *low)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText() == refused; }, 10000))
            << window->HintText().toStdString();
        EXPECT_FALSE(hands->Doc().Edits().Modified());
        if (attempt == 0) Shot("new_user_tile_on_bath");
    }
}

// A saved design is what the designer's gallery may replace without a
// question; a change made after the save is asked about again.
TEST_F(NewUserTest, TheDesignersGalleryAsksOnlyAboutChangesNotSaved) {
    ASSERT_TRUE(StartInRoom());
    TMainFormViews& views = window->ProjectsAndViews();
    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.Listing(); }, 60000));
    TElementLista* cupboards = commands.Designer()->Cupboards();
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 80")), At(Punkt(0.3, 0.0, 0.0))));
    ASSERT_EQ(cupboards->Count(), 1);
    const auto asked = [&] {
        const std::vector<tessavo::ui::MessageRequest> messages = dialogs.messages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const tessavo::ui::MessageRequest& m) { return m.textNumber == 232; });
    };

    // Not saved yet: the gallery asks first, and No keeps the design.
    dialogs.answerNext(tessavo::ui::MessageAnswer::No);
    ASSERT_TRUE(Click(views.NewRoomButton()));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(cupboards->Count(), 1);

    // Saved: neither the gallery's button nor the open button asks.
    commands.Designer()->OpenedProjectName = QStringLiteral("vanity");
    dialogs.answerNextWindow(0);
    ASSERT_TRUE(Click(views.SaveButton()));
    ASSERT_FALSE(dialogs.messages().empty());
    ASSERT_EQ(dialogs.messages().back().textNumber, 18) << "saved";
    const std::size_t windows = dialogs.windows().size();
    for (QWidget* button : {static_cast<QWidget*>(views.NewRoomButton()), static_cast<QWidget*>(views.OpenButton())}) {
        dialogs.answerNextWindow(TProjectGalleryWindow::kClosed);
        ASSERT_TRUE(Click(button));
    }
    EXPECT_EQ(asked(), 1) << "asked about a design just saved";
    EXPECT_EQ(dialogs.windows().size(), windows + 2) << "the gallery came both times";
    EXPECT_EQ(cupboards->Count(), 1);

    // Changed again: asked again.
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 80")), At(Punkt(0.0, 1.2, 0.0))));
    ASSERT_EQ(cupboards->Count(), 2);
    dialogs.answerNext(tessavo::ui::MessageAnswer::No);
    ASSERT_TRUE(Click(views.OpenButton()));
    EXPECT_EQ(asked(), 2);
    Shot("new_user_designer_saved");
}

}  // namespace
