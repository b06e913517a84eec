// A person's whole session with the program against the sample catalogue, in
// one run: an L-shaped room from the start window, every wall tiled in its
// three bands, one wall divided with two different tiles, the floor tiled, a
// decorative tile put into a cell; a bath, a washbasin with a mirror above
// it, a door and a window; the top, side and person views, a dimension line,
// shadows off and on; the project saved, the program closed and started
// again, the project opened the same; the cost report with its web page and
// a PDF of two snapshots; the photo view; the cupboard designer and back.
// Each stage is checked in the document and in the frame, and leaves
// whole_session_<n>_<what>.png and the whole document as text
// (whole_session_<n>_document.txt, tests/app/document_dump.h) in the working
// folder: two runs of the same program write the same files, which is how a
// change meant to keep what a person sees is checked. Under xvfb-run.
#include "tests/app/document_dump.h"
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/commands/Cupboards.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/OpenProjectForm.h"
#include "app/forms/KaflePropForm.h"
#include "app/forms/SnapshotForm.h"
#include "net/NetModule.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "reports/forms/RaportForm.h"
#include "tests/reports/pdf_tools.h"
#include "tools/ZoomWindow.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/LengthSpinBox.h"
#include "tools/forms/OpenGLPanel.h"
#include "tests/support/main_window_access.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <iostream>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace programtest;
using session::Hands;
using session::PlanToScene;
using session::WallLine;
using tessavo::test::RunTool;
using tessavo::ui::ScriptedDialogs;

// Holds one running program together with its main window and the Hands that work it. StartProgram
// fills all three, and stage 5 empties them by hand before it starts the program a second time.
class WholeSession : public ProgramTest {
protected:
    // A failed ASSERT leaves the test in the middle of a stage, so the shutdown is done here for a
    // program still running. The pointer is null when no program was started after the last reset.
    ~WholeSession() override {
        if (program) program->Shutdown();
    }

    // A fresh program on the same private folders; its main window.
    TTessavoMainForm1* StartProgram() {
        // The new program is built before the assignment lets go of an old one, so a caller that
        // restarts must shut down and reset the old one first, or two would exist at once.
        program = std::make_unique<TessavoProgram>();
        // Start gives an exit code when the program ended while starting, and an empty optional
        // when it runs on. The failure is noted with EXPECT, since ASSERT cannot be used in a
        // function that returns a value; the null window then stops the caller.
        const std::optional<int> code = program->Start({SampleServer::Get().ServerArgument()});
        EXPECT_FALSE(code.has_value()) << "ended with " << code.value_or(-1);
        window = code ? nullptr : program->MainForm();
        hands = window ? std::make_unique<Hands>(*window) : nullptr;
        return window;
    }
    bool WaitForTileList() {
        // A filled producer list is not enough: the tiles are put in after it, so the list must
        // also have stopped filling. False after 20 seconds.
        return QTest::qWaitFor(
            [&] { return window->Tiles().ProducerList()->count() > 0 && !hands->Tiles().TileListFilling(); }, 20000);
    }
    bool WaitForCamera() {
        // The view buttons start an animation and return at once. A pixel or a frame taken before
        // it ends would belong to a camera in between.
        return QTest::qWaitFor([&] { return !window->Tools().Commands().ZoomWindow().Animation().IsRunning(); }, 10000);
    }
    static void Type(QLineEdit* edit, const QString& keys) {
        // The old text is selected first, so the first key replaces it and the rest follow as
        // typed.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    void Shot(int stage, const char* what) {
        // Shot(2, "tiles") is named whole_session_2_tiles. The name must stay the same from run to
        // run, as the pictures are compared by it.
        Screenshot(*window, QStringLiteral("whole_session_%1_%2").arg(stage).arg(QLatin1String(what)));
    }
    // Looked up at each call and not kept, so it gives the new program's document after the
    // restart. The window must not be null.
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    void Dump(int stage) {
        std::ofstream(QDir::current().absoluteFilePath(QStringLiteral("whole_session_%1_document.txt").arg(stage)).toStdString())
            << documentdump::Of(*window);
    }

    std::unique_ptr<TessavoProgram> program;
    // Not owned: it belongs to the program and is null between the shutdown and the next start.
    TTessavoMainForm1* window = nullptr;
    // Declared after the program so that it is destroyed before it, as it works on the program's
    // window.
    std::unique_ptr<Hands> hands;
    // The report's page and the PDF go here, apart from the project file, which is saved in the
    // fixture's own folders.
    TempDir out;
};

// The stages build on each other: the walls of stage 1 get tiles in stage 2, elements in stage 3,
// and are saved, reopened and priced after that. A failed ASSERT in the test's body therefore ends
// the whole session, as the later stages would have nothing to work on.
TEST_F(WholeSession, FromTheStartWindowToTheReportAndThePhoto) {
    // Held by pointer because one script may exist at a time and this one has to go twice: while
    // the tile layout window is shown for real, and at the restart.
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // How long each stage took, for whoever fits the test into CI's time.
    QElapsedTimer clock;
    clock.start();
    // restart returns the time since the last lap and begins again at zero, so each figure is for
    // one stage alone.
    auto lap = [&](int stage) {
        std::cout << "stage " << stage << ": " << clock.restart() << " ms" << std::endl;
    };

    // ---------------------------------------------------------------- 1
    {
        SCOPED_TRACE("stage 1: the room start window");
        ASSERT_NE(StartProgram(), nullptr);
        tessavo::tools::TWallsEditor1* editor = WaitForStartWindow(*window);
        ASSERT_NE(editor, nullptr);
        // The L: 5 x 4 m less a 2 x 2 m corner; walls 270 cm high.
        QListWidget* strip = editor->HorzImageListBox2;
        // The third picture of the strip is the L. The click goes to the viewport because
        // visualItemRect gives its rectangle in the viewport's coordinates.
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(2)).center());
        const char* lengths[] = {"500", "400", "200", "300"};
        // Typed in centimetres, while the document keeps millimetres: 500 becomes the 5000 mm side
        // of the corners checked below, and 300 the front side that the cut corner leaves.
        for (int k = 0; k < 4; ++k) Type(editor->LengthBoxes[static_cast<std::size_t>(k)]->Edit(), lengths[k]);
        QLineEdit* height = editor->SpinBox6->findChild<QLineEdit*>();
        ASSERT_NE(height, nullptr);
        Type(height, QStringLiteral("270"));
        // Leaving the field with Tab makes the box take the typed text; the value is read back
        // next to prove that it did.
        QTest::keyClick(height, Qt::Key_Tab);
        ASSERT_EQ(editor->SpinBox6->value(), 270);
        ASSERT_TRUE(editor->RoomProblem().empty()) << editor->RoomProblem();
        // The colour scheme right of the one the carousel opens on.
        const int schemes = Doc().Services().ColorSchemeCount();
        // With a single scheme there would be none to the right of it to choose.
        ASSERT_GE(schemes, 2);
        QTest::mouseClick(editor->Image27, Qt::LeftButton);
        // The carousel glides, so its position is waited for. Positions count from 1 and schemes
        // from 0: with 4 schemes the click ends on position 3, which is the scheme of index 2 that
        // stage 1 expects in the document.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->Carousel->GetPosition() == float(schemes / 2 + 1); }, 3000));
        Screenshot(*editor, QStringLiteral("whole_session_1_start_window"));
        QTest::mouseClick(editor->Image18, Qt::LeftButton);
        // The click ends the start window. Editing and the tile list become ready some time later,
        // and the steps below need both.
        ASSERT_TRUE(WaitForEditing(*window));
        ASSERT_TRUE(WaitForTileList());

        const std::vector<int> walls = hands->RoomWalls();
        ASSERT_EQ(walls.size(), 6u);
        // The corners from the room's lowest one.
        double lowX = 1e9, lowY = 1e9;
        // Measured from the lowest x and y, so the check does not depend on where in the plan the
        // editor puts the room. That point is no corner itself: the 2 x 2 m piece is cut away
        // there.
        for (int i : walls) {
            lowX = std::min(lowX, double(hands->Segment(i)->StartPoint.x));
            lowY = std::min(lowY, double(hands->Segment(i)->StartPoint.y));
        }
        // In a closed room each wall starts where another ends, so the six start points are the
        // six corners. A set leaves open which wall comes first and which way round they run.
        std::set<std::pair<double, double>> corners;
        for (int i : walls) {
            const TWallSegment* s = hands->Segment(i);
            corners.insert({s->StartPoint.x - lowX, s->StartPoint.y - lowY});
            EXPECT_FLOAT_EQ(s->Height, 2700.0f) << i;
        }
        const std::set<std::pair<double, double>> expected = {{2000, 0}, {5000, 0}, {5000, 4000},
                                                              {0, 4000}, {0, 2000}, {2000, 2000}};
        EXPECT_EQ(corners, expected);
        EXPECT_EQ(Doc().Edits().Model().CurrentColorScheme(), Doc().Services().GetColorScheme(schemes / 2));
        EXPECT_EQ(window->FloorAreaText(), TTessavoMainForm1::FormatArea(Doc().Services().GetFreeFloorArea(false)));
        EXPECT_TRUE(Doc().SceneFollower().Scene().Built());
        Shot(1, "room");
        lap(1);
    }

    // ---------------------------------------------------------------- 2
    // The long wall along the back, divided in its middle first, so that
    // its two pieces take different tiles with the others.
    WallLine back;
    std::vector<int> pieces;
    std::string wallTile, otherWallTile, decorStrip, upperTile, floorTile;
    {
        SCOPED_TRACE("stage 2: dividing a wall");
        int backIndex = -1;
        // The sides are 5000, 4000, 3000 and three of 2000 mm, so the length alone picks out the
        // back wall.
        for (int i : hands->RoomWalls())
            if (hands->Line(i).Length() == 5000.0) backIndex = i;
        ASSERT_GE(backIndex, 0);
        // A copy of the line and not of the index: dividing changes the segments, and the whole
        // wall's line is needed to find its pieces and again in stage 3 to place the window.
        back = hands->Line(backIndex);
        const int before = Doc().Edits().Model().Walls()->SegmentCount();

        QTest::mouseClick(window->ProjectsAndViews().PlanTab(), Qt::LeftButton);  // the top view
        ASSERT_TRUE(WaitForCamera());
        QTest::mouseClick(window->Tools().DivideButton(), Qt::LeftButton);
        ASSERT_EQ(window->CurrentTool(), 3);
        ASSERT_NE(window->Tools().DivideDialog(), nullptr);
        // Choosing the page also sets the tool's parameter, which the check after it reads back:
        // the next click must divide a wall and not the floor.
        window->Tools().DivideDialog()->PageControlPodlogiSciany->setCurrentIndex(
            tessavo::tools::TDialogDzieleniaScianForm::kWallsPage);
        ASSERT_EQ(window->Tools().Commands().GetActiveToolParameter(3, "CODZIELIMY"), "SCIANY");
        // The wall's middle moved 40 mm along its normal into the room, from plan to scene and
        // from there to a pixel. The result is empty when the point is not in view.
        const auto at = hands->PixelOf(PlanToScene(back.MidX() + back.nx * 40, back.MidY() + back.ny * 40));
        ASSERT_TRUE(at);
        QTest::mouseMove(window->View(), *at);
        QTest::mousePress(window->View(), Qt::LeftButton, {}, *at);
        QTest::mouseRelease(window->View(), Qt::LeftButton, {}, *at);
        // The view's input may wait for the frame the driver is drawing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000));
        Shot(2, "divided_top");
        window->Tools().EndEditorTool();
        EXPECT_EQ(window->CurrentTool(), 0);
        EXPECT_GT(Doc().Edits().Model().Walls()->SegmentCount(), before);
        // A piece has both of its ends within 1 mm of the old line. The side walls touch that line
        // with one end alone and so are left out.
        for (int i : hands->RoomWalls()) {
            const WallLine l = hands->Line(i);
            if (back.DistanceTo(l.ax, l.ay) < 1 && back.DistanceTo(l.bx, l.by) < 1) pieces.push_back(i);
        }
        ASSERT_EQ(pieces.size(), 2u) << "the back wall in two pieces";
        // Nothing of the wall may be lost, so the sum is held to 1 mm. The place of the cut has 60
        // mm of room, since the click went through whole pixels.
        EXPECT_NEAR(hands->Line(pieces[0]).Length() + hands->Line(pieces[1]).Length(), 5000.0, 1.0);
        EXPECT_NEAR(hands->Line(pieces[0]).Length(), 2500.0, 60.0) << "divided where it was clicked";
        QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);  // back to 3D
        ASSERT_TRUE(WaitForCamera());
    }
    {
        SCOPED_TRACE("stage 2: tiles on every wall, the floor and one inserted tile");
        // A marble collection with tiles of every kind, as a person picks it.
        QComboBox* producers = window->Tiles().ProducerList();
        // findText gives -1 for a name that is not there, which leaves no current entry, and the
        // check after it stops the test. The producer comes before the collection because the
        // collections listed are its own.
        producers->setCurrentIndex(producers->findText(QStringLiteral("Ceramika Wisła")));
        ASSERT_GE(producers->currentIndex(), 0);
        QComboBox* collections = window->Tiles().CollectionList();
        collections->setCurrentIndex(collections->findText(QStringLiteral("Carrara")));
        ASSERT_GE(collections->currentIndex(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !hands->Tiles().TileListFilling(); }, 20000));
        // The rows are found by the tile's type and height, not by fixed numbers, so the order of
        // the list does not matter. Type 3 is split at 100 mm: lower ones make the strip, higher
        // ones the single inserted tile.
        const int wallRow = hands->RowOf([](const TTile* t) { return t->type == 2; });
        const int otherWallRow = hands->RowOf([&](const TTile* t) { return t->type == 2 && t->name != hands->TileAt(wallRow)->name; });
        const int stripRow = hands->RowOf([](const TTile* t) { return t->type == 3 && t->height <= 100; });
        const int upperRow = hands->RowOf([](const TTile* t) { return t->type != 1 && t->type != 2 && t->type != 3; });
        const int floorRow = hands->RowOf([](const TTile* t) { return t->type == 1; });
        const int decorRow = hands->RowOf([](const TTile* t) { return t->type == 3 && t->height > 100; });
        // For the failure message alone: a row that was not found is reported with the whole list
        // of names, types and sizes.
        std::string listed;
        for (int i = 0; i < window->Tiles().TileList()->count(); ++i)
            listed += hands->TileAt(i)->name + " " + std::to_string(hands->TileAt(i)->type) + " " +
                      std::to_string(hands->TileAt(i)->width) + "x" + std::to_string(hands->TileAt(i)->height) + "\n";
        for (int row : {wallRow, otherWallRow, stripRow, upperRow, floorRow, decorRow}) ASSERT_GE(row, 0) << listed;
        // Names and not pointers or rows, because the report in stage 6 is compared with them
        // after the program has been closed and started again.
        wallTile = hands->TileAt(wallRow)->name;
        otherWallTile = hands->TileAt(otherWallRow)->name;
        decorStrip = hands->TileAt(stripRow)->name;
        upperTile = hands->TileAt(upperRow)->name;
        floorTile = hands->TileAt(floorRow)->name;

        // The colour scheme has no decor strip: the first wall's tile layout
        // window gives every wall one 10 cm high.
        Doc().Edits().ClearModified();
        {
            const int first = hands->RoomWalls()[0];
            // A point on a zone can be found once the zone is in view, so the camera is put before
            // the wall first.
            hands->LookAtWall(hands->Line(first));
            const auto at = hands->PointOn(hands->Segment(first)->Object3D, "SCIANA_PLYTKI");
            ASSERT_TRUE(at);
            ASSERT_TRUE(hands->DropTile(wallRow, *at));
            TObject3D* mesh = hands->Segment(first)->Object3D;  // the drop built it again
            TMyOpenGL* view = hands->View();
            // The layout button shows for a selected wall zone, so the zone is selected through
            // the view's state on the mesh just fetched.
            view->State().Select(mesh, mesh->FindLayerByName("SCIANA_PLYTKI"));
            ASSERT_TRUE(window->Tiles().LayoutButton()->isVisible());
            dialogs.reset();  // the layout window is shown for real
            bool done = false;
            // The button's click further down does not return until the layout window closes, so
            // the work inside that window is set up beforehand on a timer. An ASSERT that fails in
            // here leaves this function alone; done then stays false and stops the test outside.
            QTimer::singleShot(300, [&] {
                TKaflePropForm1* form = KaflePropForm1;
                ASSERT_NE(form, nullptr);
                form->SpinBox2->setFocus();
                form->SpinBox2->selectAll();
                QTest::keyClicks(form->SpinBox2, QStringLiteral("100"));
                // With this box on, the height goes to every wall and not to the selected one
                // alone, as the loop after the window checks.
                form->CheckBox4->setChecked(true);
                QTest::qWait(150);
                form->grab().save(QDir::current().absoluteFilePath(QStringLiteral("whole_session_2_tile_layout.png")));
                QTest::mouseClick(form->Image7, Qt::LeftButton);
                done = !form->isVisible();
            });
            QTest::mouseClick(window->Tiles().LayoutButton(), Qt::LeftButton);
            // Back to scripted answers before any later step can bring up a message box.
            dialogs = std::make_unique<ScriptedDialogs>();
            ASSERT_TRUE(done) << "the layout window took the heights";
            for (int i : hands->RoomWalls()) EXPECT_EQ(hands->Segment(i)->DecorBandHeight, 100.0f) << i;
            view->State().ClearSelection();
        }
        for (int i : hands->RoomWalls()) {
            SCOPED_TRACE("wall " + std::to_string(i));
            hands->LookAtWall(hands->Line(i));
            // The second piece of the divided wall takes the other wall tile; without that,
            // nothing would show that the pieces are tiled apart.
            const bool second = i == pieces[1];
            const char* zones[] = {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"};
            const int rows[] = {second ? otherWallRow : wallRow, stripRow, upperRow};
            // All three points are found before the first drop. The camera stays where it is
            // through the drops, so the pixels still hold after the wall's mesh has been built
            // again.
            const auto points = hands->PointsOn(hands->Segment(i)->Object3D, {zones[0], zones[1], zones[2]});
            bool changes[3] = {};
            const QImage before = hands->Frame();
            for (int b = 0; b < 3; ++b) {
                ASSERT_TRUE(points[b]) << zones[b] << " not in view";
                // Asked before the drop: a zone that already has this tile, as the wall tiled
                // before the layout window may, looks the same afterwards, and its pixels are then
                // not compared.
                changes[b] = hands->BoundTile(i, zones[b]) != hands->TileAt(rows[b])->name;
                ASSERT_TRUE(hands->DropTile(rows[b], *points[b])) << zones[b];
                EXPECT_EQ(hands->BoundTile(i, zones[b]), hands->TileAt(rows[b])->name) << zones[b];
            }
            const QImage after = hands->Frame();
            for (int b = 0; b < 3; ++b) {
                if (changes[b]) {
                    EXPECT_GT(Hands::Differing(before, after, hands->Device(*points[b]), 6), 20)
                        << zones[b] << ": the band shows the tiles";
                }
            }
        }
        // The mark was cleared before the first drop, so it was set by the tiling and not left
        // over from making the room.
        EXPECT_TRUE(Doc().Edits().Modified());
        EXPECT_NE(hands->BoundTile(pieces[0], "SCIANA_PLYTKI"), hands->BoundTile(pieces[1], "SCIANA_PLYTKI"));

        // The floor, seen in front of the first wall.
        hands->LookAtWall(hands->Line(hands->RoomWalls()[0]));
        // The floor's layer is taken by its own name, read from the mesh, as there is no fixed
        // zone name for it here.
        const auto onFloor = hands->PointOn(Doc().SceneFollower().Scene().Floor(), Doc().SceneFollower().Scene().Floor()->Layer(0)->GetName());
        ASSERT_TRUE(onFloor);
        const QImage bare = hands->Frame();
        ASSERT_TRUE(hands->DropTile(floorRow, *onFloor));
        ASSERT_NE(Doc().Services().GetFloorLayerTile(0), nullptr);
        EXPECT_EQ(Doc().Services().GetFloorLayerTile(0)->Tile->name, floorTile);
        EXPECT_GT(Hands::Differing(bare, hands->Frame(), hands->Device(*onFloor), 6), 20) << "the floor shows the tiles";

        // A single decorative tile in a cell of the first wall's lower band.
        QTest::mouseClick(window->Tiles().SingleTileButton(), Qt::LeftButton);
        // In this mode a drop fills one cell and goes into the list of inserts, while the zone
        // keeps the tile it had.
        ASSERT_TRUE(hands->Tiles().SingleTileMode());
        const int first = hands->RoomWalls()[0];
        const auto cell = hands->PointOn(hands->Segment(first)->Object3D, "SCIANA_PLYTKI");
        ASSERT_TRUE(cell);
        const QImage plain = hands->Frame();
        ASSERT_TRUE(hands->DropTile(decorRow, *cell));
        const TTileLayer3DList* inserts = hands->Doc().Edits().Model().TileInserts();
        ASSERT_EQ(inserts->Count(), 1);
        EXPECT_EQ(inserts->IdData(0)->ZoneName, "SCIANA_PLYTKI");
        EXPECT_GT(Hands::Differing(plain, hands->Frame(), hands->Device(*cell), 4), 10) << "the inserted tile shows";
        QTest::mouseClick(window->Tiles().WholeSurfaceButton(), Qt::LeftButton);
        EXPECT_FALSE(hands->Tiles().SingleTileMode());
        EXPECT_EQ(hands->BoundTile(first, "SCIANA_PLYTKI"), wallTile) << "the zone keeps its tile around the insert";
        Shot(2, "tiles");
        Dump(2);
        lap(2);
    }

    // ---------------------------------------------------------------- 3
    WallLine right, left, front;
    {
        SCOPED_TRACE("stage 3: elements");
        // The walls by where they stand: the right one (the largest x), the
        // left one (the smallest) and the front one (the smallest y).
        double lowX = 1e9, highX = -1e9, lowY = 1e9;
        // The start points are enough for the extremes, since each corner of the closed room is
        // the start of one wall.
        for (int i : hands->RoomWalls()) {
            const WallLine l = hands->Line(i);
            lowX = std::min(lowX, l.ax), highX = std::max(highX, l.ax), lowY = std::min(lowY, l.ay);
        }
        // A wall counts when both of its ends lie on the extreme. Measured from the room's lowest
        // x and y, the left wall is the one from (0, 2000) to (0, 4000), and the front wall runs
        // between (2000, 0) and (5000, 0), because the corner is cut away.
        for (int i : hands->RoomWalls()) {
            const WallLine l = hands->Line(i);
            if (l.ax == highX && l.bx == highX) right = l;
            if (l.ax == lowX && l.bx == lowX) left = l;
            if (l.ay == lowY && l.by == lowY) front = l;
        }
        ASSERT_GT(right.Length(), 0);
        ASSERT_GT(left.Length(), 0);
        ASSERT_GT(front.Length(), 0);
        // A place is given relative to a wall, so it does not depend on where the room stands. The
        // back wall is the line from before the division: 1200 mm from its middle is close to the
        // centre of one 2500 mm piece, well away from the joint.
        struct Piece {
            const char* category;
            const char* name;
            const WallLine* wall;
            double along;   // mm from the wall's middle
            double inside;  // mm into the room
        } const pieces3[] = {
            {"Baths", "Bath Lina 160", &front, 0, 400},
            {"Washbasins", "Washbasin Ovo 60", &right, 500, 300},
            {"Mirrors", "Mirror Luna 60", &right, 500, 300},
            {"Doors", "Door Porta 80", &left, 0, 150},
            {"Windows", "Window Okno 90x120", &back, 1200, 150},
        };
        for (const Piece& p : pieces3) {
            SCOPED_TRACE(p.name);
            ASSERT_TRUE(hands->ChooseCategory(p.category));
            const int row = hands->ElementRow(QString::fromLatin1(p.name));
            ASSERT_GE(row, 0);
            // Before the pixel is worked out, because the pixel depends on the camera.
            hands->LookDown();
            const WallLine& l = *p.wall;
            // The unit vector along the wall, from its start to its end. For the right wall, with
            // its middle at (5000, 2000) from the room's lowest x and y, 300 inside gives x =
            // 4700, and 500 along gives y = 1500 or 2500 by the direction the wall runs in.
            const double ux = (l.bx - l.ax) / l.Length(), uy = (l.by - l.ay) / l.Length();
            const double x = l.MidX() + ux * p.along + l.nx * p.inside, y = l.MidY() + uy * p.along + l.ny * p.inside;
            const auto at = hands->PixelOf(PlanToScene(x, y));
            ASSERT_TRUE(at);
            const int count = Doc().Edits().Model().Elements()->Count();
            const QImage before = hands->Frame();
            ASSERT_TRUE(hands->DropElement(row, *at));
            ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), count + 1);
            TElementEx* e = hands->PlacedNamed(p.name);
            ASSERT_NE(e, nullptr);
            const auto [ex, ey] = hands->PlanOf(e);
            // The program may move the element to fit the wall, so its distance to the wall is
            // checked and not the exact drop point. The bath was dropped 400 mm in, within this
            // limit.
            EXPECT_LT(l.DistanceTo(ex, ey), 500.0) << "against its wall";
            Doc().Services().DeselectAll();
            // The element's frame may still be drawn in steps (or its model
            // still coming) when the drop returns: wait for it to show.
            const QPoint device = hands->Device(*hands->PixelOf(PlanToScene(ex, ey)));
            // Compared where the element ended up, not where it was dropped, as placing may have
            // moved it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Hands::Differing(before, hands->Frame(), device, 4) > 5; }, 10000))
                << "drawn where it went";
        }
        TElementEx* basin = hands->PlacedNamed("Washbasin Ovo 60");
        TElementEx* mirror = hands->PlacedNamed("Mirror Luna 60");
        const auto [bx, by] = hands->PlanOf(basin);
        const auto [mx, my] = hands->PlanOf(mirror);
        EXPECT_LT(std::hypot(bx - mx, by - my), 300.0) << "the mirror over the washbasin";
        // Both were dropped at the same plan point, so they are told apart by height: the mirror's
        // lower edge must be no lower than the washbasin's elevation plus its height.
        EXPECT_GE(mirror->Elevation, basin->Elevation + basin->SizeZ) << "the mirror above the washbasin";
        EXPECT_GT(hands->PlacedNamed("Window Okno 90x120")->Elevation, 0.0f) << "a window sits above the floor";
        hands->LookFromAbove(500, 3500);
        Shot(3, "elements");
        Dump(3);
        lap(3);
    }

    // ---------------------------------------------------------------- 4
    {
        SCOPED_TRACE("stage 4: views");
        TMyOpenGL* view = hands->View();
        QTest::mouseClick(window->ProjectsAndViews().PlanTab(), Qt::LeftButton);
        ASSERT_TRUE(WaitForCamera());
        EXPECT_FALSE(view->GetCamera().IsPerspective());
        // The plain top view serves twice, as the frame without dimension lines and as the one the
        // side view must differ from.
        const QImage top = hands->Frame();
        QTest::mouseClick(window->ProjectsAndViews().DimensionLinesButton(), Qt::LeftButton);
        EXPECT_TRUE(view->State().MeasuringLinesShown());
        EXPECT_GT(Hands::Differing(top, hands->Frame()), 100) << "the dimension lines are drawn";
        Shot(4, "top_dimensions");

        TIsometricProjectionForm* popup = window->ProjectsAndViews().Popup();
        ASSERT_NE(popup, nullptr);
        // From the top view this picture turns to side 1. Its number names the turn, not the side,
        // which is why the side is checked separately.
        QTest::mouseClick(popup->Image(4), Qt::LeftButton);
        ASSERT_TRUE(WaitForCamera());
        EXPECT_EQ(window->ProjectsAndViews().Views().LastSideViewKind, 1);
        EXPECT_TRUE(view->State().IsometricView());
        // A far higher limit than for the dimension lines: those change thin strokes of the
        // picture, while another side changes most of what is drawn.
        EXPECT_GT(Hands::Differing(top, hands->Frame()), 1000) << "the side is not the top";
        Shot(4, "side");

        QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);
        ASSERT_TRUE(WaitForCamera());
        QTest::mouseClick(window->ProjectsAndViews().PersonButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForCamera());
        EXPECT_TRUE(view->GetCamera().IsPerspective());
        // The scene is in metres, the plan in millimetres: this is an eye 1.7 m above the floor.
        EXPECT_NEAR(view->GetCamera().eye.z, 1.7, 1e-9);
        Shot(4, "person");

        // Shadows: the bath's on the floor, seen from above.
        hands->LookFromAbove(4600, 3600);
        // The toggles below start from shadows on. If they were off here, the first comparison
        // would still pass with the two frames swapped.
        ASSERT_TRUE(view->State().ShadowsOn());
        const QImage shadows = hands->Frame();
        view->ToggleShadows();
        const QImage none = hands->Frame();
        EXPECT_GT(Hands::Differing(shadows, none), 50) << "shadows off changes the frame";
        Shot(4, "shadows_off");
        view->ToggleShadows();
        EXPECT_TRUE(view->State().ShadowsOn());
        // Not one pixel may differ. The camera has not moved since the first frame, so any
        // difference would come from something the toggle did not put back.
        EXPECT_EQ(Hands::Differing(shadows, hands->Frame()), 0) << "shadows back on draw the first frame again";
        Shot(4, "shadows_on");
        Dump(4);
        lap(4);
    }

    // ---------------------------------------------------------------- 5
    {
        SCOPED_TRACE("stage 5: save, close, start again, open");
        // The inventory, the camera and the frame are copies that do not point into the program,
        // so they can still be compared once it is gone.
        const std::vector<std::string> before = session::Inventory(*hands);
        hands->LookAtWall(hands->Line(hands->RoomWalls()[0]));
        const Kamera camera = hands->View()->GetCamera();
        // The reopened project starts with nothing selected, so a selection showing in this frame
        // would count as a difference.
        Doc().Services().DeselectAll();
        const QImage frame = hands->Frame();

        // The file is named before the click because the program asks for it during the click. It
        // is given without an ending, and the program adds .tvo.
        dialogs->pickNextFile(folders / "bathroom");
        QTest::mouseClick(window->ProjectsAndViews().SaveButton(), Qt::LeftButton);
        ASSERT_TRUE(fs::is_regular_file(folders / "bathroom.tvo"));
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("bathroom"));
        EXPECT_TRUE(dialogs->messages().empty());

        // Shut down first, then destroyed. The window and the hands belong to the program that is
        // gone, so they are dropped before the next start.
        program->Shutdown();
        program.reset();
        window = nullptr;
        hands.reset();
        dialogs.reset();  // one script at a time: the old one goes first
        dialogs = std::make_unique<ScriptedDialogs>();

        ASSERT_NE(StartProgram(), nullptr);
        tessavo::tools::TWallsEditor1* editor = WaitForStartWindow(*window);
        ASSERT_NE(editor, nullptr);
        dialogs->pickNextFile(folders / "bathroom.tvo");
        // The start window's own way to open a project, so no room is made first and the program
        // goes straight to editing.
        QTest::mouseClick(editor->SearchProject, Qt::LeftButton);
        ASSERT_TRUE(WaitForEditing(*window));
        ASSERT_TRUE(WaitForTileList());
        EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("bathroom"));
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text.toStdString();

        const std::vector<std::string> after = session::Inventory(*hands);
        EXPECT_EQ(after, before);
        // The same camera shows the same room.
        hands->View()->GetCamera() = camera;
        const QImage again = hands->Frame();
        // The pixels can be compared one by one only in frames of equal size.
        ASSERT_EQ(again.size(), frame.size());
        // Up to one pixel in a hundred may differ: in a frame of 800 x 600 that is fewer than
        // 4800. The inventory above has no such room and must match exactly.
        EXPECT_LT(Hands::Differing(frame, again), frame.width() * frame.height() / 100) << "the reopened room looks the same";
        Shot(5, "reopened");
        Dump(5);
        lap(5);
    }

    // ---------------------------------------------------------------- 6
    {
        SCOPED_TRACE("stage 6: the cost report");
        bool shown = false;
        // Takes the place of showing the report window and waiting for a person. It runs inside
        // the click on the summary button below, and shown proves that it was reached.
        window->Report().RunReportWindow = [&](TRaportForm1& report) {
            shown = true;
            std::set<std::string> elements;
            // Each element was placed once, so each row must count 1. The set then compares the
            // names whatever the order of the rows.
            for (const auto& row : report.Model().elementRows) {
                elements.insert(row.cells[0]);
                EXPECT_EQ(row.count, 1) << row.cells[0];
            }
            EXPECT_EQ(elements, (std::set<std::string>{"Bath Lina 160", "Washbasin Ovo 60", "Mirror Luna 60",
                                                        "Door Porta 80", "Window Okno 90x120"}));
            std::set<std::string> tiles;
            // Rows without data stand for no tile and are passed over. The data is an untyped
            // pointer, so the cast relies on tileRows carrying TTile.
            for (const auto& row : report.Model().tileRows)
                if (row.data) tiles.insert(static_cast<TTile*>(row.data)->name);
            for (const std::string& t : {wallTile, otherWallTile, decorStrip, upperTile, floorTile})
                EXPECT_TRUE(tiles.count(t)) << t << " in the tile list";
            EXPECT_FALSE(report.Text4->text().isEmpty());
            EXPECT_FALSE(report.Text6->text().isEmpty());
            report.show();
            // A failed ASSERT from here on leaves this function and not the test. The check for
            // the one message after the click catches that, as the page would not have been saved.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
            Screenshot(report, QStringLiteral("whole_session_6_report"));

            dialogs->pickNextFile(out / "offer.html");
            ASSERT_TRUE(report.SpeedButton1Click());
            // The name asked for ends in .html, the file written in .htm, with its picture beside
            // it as offer_screen.jpg.
            std::ifstream in(out / "offer.htm", std::ios::binary);
            const std::string page{std::istreambuf_iterator<char>(in), {}};
            for (const char* name : {"Bath Lina 160", "Mirror Luna 60", "Window Okno 90x120"})
                EXPECT_NE(page.find(name), std::string::npos) << name << " on the page";
            EXPECT_NE(page.find(floorTile), std::string::npos) << floorTile << " on the page";
            EXPECT_NE(page.find("offer_screen.jpg"), std::string::npos);
            EXPECT_GT(fs::file_size(out / "offer_screen.jpg"), 0u);
            report.Image2Click();
        };
        QTest::mouseClick(window->Report().SummaryButton(), Qt::LeftButton);
        EXPECT_TRUE(shown);
        // The script is the one made at the restart, and stage 5 found it empty, so this is the
        // first message since then.
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].textNumber, 56) << "the page was saved";

        // Two snapshots of two walls into a PDF.
        window->Report().OpenWrittenPdf = false;
        Doc().Services().DeselectAll();
        // The snapshot window stays open beside the main one and the click returns, so the camera
        // can be moved between two snapshots.
        QTest::mouseClick(window->Report().PdfButton(), Qt::LeftButton);
        TSnapshotForm* snapshots = window->Report().SnapshotWindow();
        ASSERT_NE(snapshots, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(snapshots));
        hands->LookAtWall(hands->Line(hands->RoomWalls()[0]));
        QTest::mouseClick(snapshots->Image1, Qt::LeftButton);
        // The line kept from stage 3 still fits, because it holds plain coordinates and the
        // reopened room stands where the saved one did.
        hands->LookAtWall(right);
        QTest::mouseClick(snapshots->Image1, Qt::LeftButton);
        ASSERT_EQ(window->Report().Snapshots().Count(), 2);
        QTest::qWait(600);  // the flash has faded
        Screenshot(*snapshots, QStringLiteral("whole_session_6_snapshots"));
        dialogs->pickNextFile(out / "tiles");
        QTest::mouseClick(snapshots->Image3, Qt::LeftButton);
        const fs::path pdf = out / "tiles.pdf";
        ASSERT_TRUE(fs::exists(pdf));
        // The PDF is read by programs other than the one that wrote it: qpdf checks its structure,
        // pdfinfo counts the pages and pdftotext brings out the words. All three must be
        // installed.
        EXPECT_EQ(RunTool("qpdf", {"--check", q(pdf)}).exitCode, 0);
        const std::string info = RunTool("pdfinfo", {q(pdf)}).out;
        std::smatch pages;
        // The count is the group in brackets: from a line such as "Pages:   2" it takes the 2. One
        // page is expected for each snapshot.
        ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +(\\d+)\\n"))) << info;
        EXPECT_EQ(std::stoi(pages[1]), 2) << info;
        const std::string text = RunTool("pdftotext", {"-layout", q(pdf), "-"}).out;
        // The project's name comes from the file saved in stage 5. The wall tile is on the first
        // wall, which the first snapshot shows.
        EXPECT_NE(text.find("bathroom"), std::string::npos) << text;
        EXPECT_NE(text.find(wallTile), std::string::npos) << wallTile << "\n" << text;
        fs::copy_file(pdf, fs::current_path() / "whole_session_6_snapshots.pdf", fs::copy_options::overwrite_existing);
        // Writing the PDF empties the list, so the next one starts without these two snapshots.
        EXPECT_EQ(window->Report().Snapshots().Count(), 0);
        snapshots->close();
        Shot(6, "after_report");
        lap(6);
    }

    // ---------------------------------------------------------------- 7
    {
        SCOPED_TRACE("stage 7: the photo view");
        ASSERT_TRUE(window->ProjectsAndViews().PhotoRenderSupported());
        hands->LookFromAbove(4600, 3600);
        // An ordinary frame first, so that the picture taken from the panel belongs to the camera
        // just set. The photo is later read from the panel in the same way.
        hands->View()->Render(true, false);
        const QImage plain = hands->PanelFrame();
        // The script already holds the report's message, so the lamp message is counted from here.
        const std::size_t said = dialogs->messages().size();
        QTest::mouseClick(window->ProjectsAndViews().LightingTab(), Qt::LeftButton);
        EXPECT_TRUE(Doc().SceneFollower().Scene().LitViewShown());
        EXPECT_TRUE(window->ProjectsAndViews().BrightnessControls()->isVisible()) << "the brightness bar";
        // The room has no lamp: the program says so once and lights it anyway.
        ASSERT_EQ(dialogs->messages().size(), said + 1);
        EXPECT_EQ(dialogs->messages().back().textNumber, 271);
        // Drawn in steps, the window answering meanwhile.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window->LitViewDrawing() && !window->View()->FrameInFlight(); }, 60000));
        const QImage photo = hands->PanelFrame();
        ASSERT_EQ(photo.size(), plain.size());
        // At least a quarter of the pixels must change, as the photo lights the whole picture anew
        // and not one spot in it.
        EXPECT_GT(Hands::Differing(plain, photo), plain.width() * plain.height() / 4) << "the photo, not the frame";
        photo.save(QDir::current().absoluteFilePath(QStringLiteral("whole_session_7_photo_frame.png")));
        window->screen()->grabWindow(0).save(QDir::current().absoluteFilePath(QStringLiteral("whole_session_7_photo.png")));
        Dump(7);
        lap(7);
    }

    // ---------------------------------------------------------------- 8
    {
        SCOPED_TRACE("stage 8: the cupboard designer and back");
        // Going back to 3D draws ordinary frames again, and that ends the lit view.
        QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);
        ASSERT_TRUE(WaitForCamera());
        EXPECT_FALSE(Doc().SceneFollower().Scene().LitViewShown());
        // The gallery opens when the cupboards are listed: a new design.
        dialogs->answerNextWindow(TProjectGalleryWindow::kNewProject);
        // The gallery's answer had to be ready before this click, as the gallery comes up while
        // the designer is opening its list.
        QTest::mouseClick(window->Cupboards().CupboardTab(), Qt::LeftButton);
        tessavo::app::CupboardCommands& designer = window->Cupboards().Commands();
        ASSERT_TRUE(designer.InDesigner());
        // The cupboards are listed in the background after the designer has opened. The picture
        // waits for the end of it, so that two runs show the same list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !designer.Listing(); }, 60000));
        EXPECT_TRUE(Doc().Services().InCupboardMode());
        Shot(8, "designer");
        // The same tab that ended the photo view also leaves the designer, without a separate
        // button for it.
        QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);
        EXPECT_FALSE(designer.InDesigner());
        EXPECT_FALSE(Doc().Services().InCupboardMode());
        ASSERT_TRUE(WaitForCamera());
        // The five pieces of stage 3, which came through the save, the restart and the designer.
        EXPECT_EQ(Doc().Edits().Model().Elements()->Count(), 5) << "the room's elements are back";
        Shot(8, "room_again");
        Dump(8);
        lap(8);
    }
    // From a fresh cache, the whole session fetched every model, picture and
    // list it needed on workers: no step asked for a transfer on the GUI thread.
    EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread(), 0);
}

}  // namespace
