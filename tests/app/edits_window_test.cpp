// Edits made by hand that must take, each through the X server.
#include "tests/app/room_window_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/forms/ColourPicker.h"
#include "model3d/Object3D.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <X11/keysym.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

// Adds no members of its own, so each test works with what the fixture supplies: window for the
// widgets, hands for reading the document and folders for files. The tests call StartInRoom first,
// act through X pointer and key events, then read the result back from the document or the view's
// objects, so an edit that only looks done on screen still fails.
class EditsTest : public RoomWindowTest {};

TEST_F(EditsTest, AColourVariantDroppedOverAPickedColourTakes) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(wall, -600, 400, 0.0))));
    ASSERT_EQ(Placed(), 1);
    TElementEx* bath = hands->Placed(0);
    // Clears the selection so that the double click below has to make it. The check that the
    // bath's object is selected then proves the click landed on the bath.
    hands->Doc().Services().DeselectAll();
    const auto side = hands->PointOn(bath->Object3D, "WANNA");
    ASSERT_TRUE(side);
    // This screen point is used twice, for the double click and later as the drop target. It holds
    // only while the camera stays still, so nothing between the two may move the view.
    const QPoint onSide = Global(window->View(), *side);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.DoubleClick(onSide); }, 400));
    TMyOpenGL* view = hands->View();
    ASSERT_EQ(view->State().SelectedObject(), bath->Object3D);

    // The picker's page, and pure red from the square's top right corner.
    auto* pickerTab = window->Tiles().SurfacePanel()->findChild<QPushButton*>(QStringLiteral("Text20"));
    ASSERT_NE(pickerTab, nullptr);
    ASSERT_TRUE(pickerTab->isVisible());
    ASSERT_TRUE(Click(pickerTab));
    auto* quad = window->Tiles().ColourPickerPage()->findChild<tessavo::app::ColourQuad*>();
    ASSERT_NE(quad, nullptr);
    // Two pixels in from the right edge and one down from the top is still inside the widget but
    // not exactly the corner's colour, which is why the checks below allow 0.95 and 0.05 instead
    // of asking for 1 and 0.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(quad, {quad->width() - 2, 1})); }, 400));
    // The face index doubles as the layer index, and it is kept so that the same layer is examined
    // after the variant is dropped. The check for 0 or more comes before its first use because a
    // negative index names no layer.
    const int face = view->State().SelectedFace();
    TObject3D* mesh = bath->Object3D;
    ASSERT_GE(face, 0);
    EXPECT_GT(mesh->Layer(face)->Params.Color[0], 0.95f);
    EXPECT_LT(mesh->Layer(face)->Params.Color[1], 0.05f);
    Shot("edits_bath_picked_red");

    // The colours page: the variant dragged onto the bath's side.
    ASSERT_TRUE(Click(window->Tiles().ColoursTab()));
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    // The list counts as ready only when it is enabled and has at least one row; searching it
    // earlier could miss the variant. The wait gives up after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colours->isEnabled() && colours->count() > 0; }, 20000));
    // Stays -1 when no row carries the variant's name, which the assertion after the loop turns
    // into a failure instead of a drag from a row that does not exist.
    int row = -1;
    for (int i = 0; i < colours->count(); ++i)
        if (colours->item(i)->text() == QStringLiteral("Biały połysk")) row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Drag(Row(colours, row), onSide));
    // Fetched again from the element so that the checks do not depend on the pointer taken before
    // the drop.
    mesh = bath->Object3D;
    const TObject3DLayer* layer = mesh->Layer(face);
    // Green tells the two states apart: the picked red left it below 0.05, and the variant has to
    // bring it above 0.9. The texture check alone would pass even if the red still tinted the new
    // picture.
    EXPECT_GT(layer->Params.Color[1], 0.9f) << "the picked red stays";
    EXPECT_NE(layer->GetTextureFileName().find("bialy_polysk"), std::string::npos) << layer->GetTextureFileName();
    window->RepaintView();
    Shot("edits_bath_variant");
}

// The zones of a wall and what each shows (its picture's name).
std::map<std::string, std::string> ZonePictures(const TWallSegment* wall) {
    // Keyed by layer name, so comparing two results ignores the order of the layers; if two layers
    // shared a name, the later one would win. The rfind call with position 0 is a prefix test, and
    // SCIANA_GORA is left out although it has the prefix.
    std::map<std::string, std::string> out;
    for (const TObject3DLayer* layer : wall->Object3D->Layers)
        if (layer->GetName().rfind("SCIANA", 0) == 0 && layer->GetName() != "SCIANA_GORA")
            out[layer->GetName()] = layer->GetTextureFileName();
    return out;
}

TEST_F(EditsTest, AWallDividedByHandKeepsItsPaintsOnBothPieces) {
    ASSERT_TRUE(StartInRoom());
    const int segment = hands->RoomWalls()[1];
    TWallSegment* wall = hands->Segment(segment);
    hands->LookAtWall(hands->Line(segment));
    // Taken before the division, because the same segment is looked at again afterwards and must
    // still match this copy.
    const std::map<std::string, std::string> before = ZonePictures(wall);
    // at() throws when the zone is missing, so the test fails both for an absent zone and for one
    // without a picture.
    ASSERT_FALSE(before.at("SCIANA_KOLOR").empty()) << "the scheme's paint on the upper part";
    const int walls = hands->Doc().Edits().Model().Walls()->SegmentCount();

    // The divide tool, its walls page, a click on the wall's middle.
    ASSERT_TRUE(Click(window->Tools().DivideButton()));
    tessavo::tools::TDialogDzieleniaScianForm* dialog = window->Tools().DivideDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
    QTabBar* tabs = dialog->PageControlPodlogiSciany->tabBar();
    // tabRect answers in the tab bar's own coordinates, so the click converts its centre with
    // Global on that same bar, not on the dialog.
    const QRect wallsTab = tabs->tabRect(tessavo::tools::TDialogDzieleniaScianForm::kWallsPage);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(tabs, wallsTab.center())); }, 300));
    ASSERT_EQ(dialog->PageControlPodlogiSciany->currentIndex(), tessavo::tools::TDialogDzieleniaScianForm::kWallsPage);
    const QPoint middle = At(OnWall(hands->Line(segment), 0, 0, 1.8));
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(middle); }, 400));
    ASSERT_EQ(hands->Doc().Edits().Model().Walls()->SegmentCount(), walls + 2) << "the division and the wall's new piece";
    Shot("edits_wall_divided");

    // Both pieces show what the wall showed.
    const std::vector<int> room = hands->RoomWalls();
    // Relies on the new piece being the last of the room's walls; the next assertion catches the
    // case where the last one is still the divided wall, which would make the comparison below
    // check one segment twice.
    const TWallSegment* piece = hands->Segment(room.back());
    ASSERT_NE(piece, wall);
    EXPECT_EQ(ZonePictures(wall), before);
    EXPECT_EQ(ZonePictures(piece), before);

    // Saved and opened again, the pieces show the same.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }, 300));
    std::vector<std::map<std::string, std::string>> shown;
    for (int i : hands->RoomWalls()) shown.push_back(ZonePictures(hands->Segment(i)));
    ScriptedDialogs dialogs;
    const std::filesystem::path file = folders / "data" / "divided.tvo";
    // Each scripted answer is set just before the click that needs it, once for saving and once
    // for opening. The existence check in between shows that the save wrote the file before it is
    // opened.
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().SaveButton()));
    ASSERT_TRUE(std::filesystem::exists(file));
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().OpenButton()));
    ASSERT_TRUE(WaitForOpen(*window));
    // Collected through fresh segment lookups, as the pointers held before the opening belong to
    // the earlier walls. The vectors are compared in order, so the walls must also come back in
    // the same sequence.
    std::vector<std::map<std::string, std::string>> reopened;
    for (int i : hands->RoomWalls()) reopened.push_back(ZonePictures(hands->Segment(i)));
    EXPECT_EQ(reopened, shown);
}

// The room's wall of the greatest x (or y) among those that run along y (or x).
int FarWall(const session::Hands& hands, bool alongY) {
    // Stays -1 when no wall runs in the wanted direction, so callers must check the result before
    // using it as a segment.
    int best = -1;
    double far = -1e9;
    for (int i : hands.RoomWalls()) {
        const session::WallLine l = hands.Line(i);
        // A wall from (3000, 0) to (3000, 4000) spans 0 in x and 4000 in y, so it runs along y and
        // is ranked by its middle x, 3000. Equal spans count as running along x.
        const bool runsAlongY = std::abs(l.bx - l.ax) < std::abs(l.by - l.ay);
        const double at = alongY ? l.MidX() : l.MidY();
        if (runsAlongY == alongY && at > far) far = at, best = i;
    }
    return best;
}

// Where an element stands in the room (its walls' millimetres): as the
// document keeps it, and as the view shows it.
struct Standing {
    double x = 0, y = 0, shownX = 0, shownY = 0;
};
Standing StandingOf(const session::Hands& hands, TElementEx* e) {
    const auto [x, y] = hands.PlanOf(e);
    // The shown position starts as NaN and stays so for an element without a 3D object. NaN is
    // near nothing, so the comparison fails instead of passing by accident.
    Standing s{x, y, NAN, NAN};
    // The view's x axis runs opposite to the plan's, hence the sign change; y is taken as it is.
    if (e->Object3D) s.shownX = -e->Object3D->Position.x, s.shownY = e->Object3D->Position.y;
    return s;
}
void ExpectStanding(const session::Hands& hands, TElementEx* e, const Standing& before, const char* when) {
    ASSERT_NE(e, nullptr) << when;
    const Standing now = StandingOf(hands, e);
    EXPECT_NEAR(now.x, before.x, 1.0) << e->GetBaseData()->Name << " " << when;
    EXPECT_NEAR(now.y, before.y, 1.0) << e->GetBaseData()->Name << " " << when;
    // The shown position is compared with the document's earlier one, not with the earlier shown
    // one, so a view that has drifted from the document is caught as well.
    EXPECT_NEAR(now.shownX, before.x, 1.0) << e->GetBaseData()->Name << " shown " << when;
    EXPECT_NEAR(now.shownY, before.y, 1.0) << e->GetBaseData()->Name << " shown " << when;
}

TEST_F(EditsTest, WallsDrawnOutOfTheRoomMoveNothingPlacedThroughASaveAndAnOpen) {
    ASSERT_TRUE(StartInRoom());
    const int farX = FarWall(*hands, true), farY = FarWall(*hands, false);
    ASSERT_GE(farX, 0);
    ASSERT_GE(farY, 0);
    // The lines are read before anything is drawn and serve to the end of the test, so both new
    // walls and the door's view are placed by the original sides.
    const session::WallLine sideX = hands->Line(farX), sideY = hands->Line(farY);

    // A bath against the far-x wall, a door into the far-y wall, both clear
    // of the walls' middles, where the new walls start.
    hands->LookAtWall(sideX);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(sideX, -500, 400, 0.0))));
    hands->LookAtWall(sideY);
    ASSERT_TRUE(ChooseCategory("Doors"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Door Porta 80")), At(OnWall(sideY, 700, 0, 1.0))));
    ASSERT_EQ(Placed(), 2);
    TElementEx* bath = hands->PlacedNamed("Bath Lina 170");
    TElementEx* door = hands->PlacedNamed("Door Porta 80");
    ASSERT_TRUE(bath && door);
    const Standing bathBefore = StandingOf(*hands, bath), doorBefore = StandingOf(*hands, door);
    ASSERT_LT(sideY.DistanceTo(doorBefore.x, doorBefore.y), 160.0) << "the door is in its wall";

    // A wall out of the room from the middle of each far side, drawn with
    // the tool in a top view of the room and two metres around it.
    const auto drawOut = [&](const session::WallLine& side) {
        Point3 low, high;
        hands->Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
        Kamera& k = hands->View()->GetCamera();
        k.SetEye(session::PlanToScene((low.x + high.x) / 2, (low.y + high.y) / 2, 20.0));
        k.SetDirection(Punkt(0, 0, -1));
        k.SetDistance(20.0);
        // The larger extent in millimetres plus 2000 on each side, turned into metres and scaled
        // by 0.6. Walls of 4000 by 3000 give -0.6 * 8 = -4.8.
        k.SetFieldOfView(-0.6 * (std::max(high.x - low.x, high.y - low.y) + 4000.0) / 1000.0);
        k.UpdateUpVector();
        window->RepaintView();
        // On the wall's middle line (75 mm out of the room), then 1.5 m further out.
        const QPoint a = At(session::PlanToScene(side.MidX() - side.nx * 75, side.MidY() - side.ny * 75));
        // The side's normal points into the room, so subtracting it leads outwards. Both points
        // are worked out after the camera is set, because their pixels are valid for this view
        // only.
        const QPoint b = At(session::PlanToScene(side.MidX() - side.nx * 1575, side.MidY() - side.ny * 1575));
        const int walls = hands->Doc().Edits().Model().Walls()->SegmentCount();
        if (!Click(window->Tools().DrawWallsButton()) || window->CurrentTool() != 2) return false;
        QWidget* dialog = window->Tools().NewWallDialog();
        // A tool dialog lying over either point would take the click instead of the view, so the
        // drawing is given up.
        for (QPoint p : {a, b})
            if (dialog && dialog->isVisible() && dialog->frameGeometry().contains(p)) return false;
        const bool drawn = XInput::Run([&](XInput& x) {
            x.MoveTo(a, 4);
            x.Click(a);
            x.MoveTo(b, 8);
            x.Click(b);
        }, 300) && QTest::qWaitFor([&] { return !window->View()->InputHeld(); }, 30000);
        // Runs even when the drawing failed, so the tool is not left active for the steps that
        // follow.
        const bool ended = XInput::Run([&](XInput& x) { x.Key(XK_Escape); }, 300) &&
                           QTest::qWaitFor([&] { return window->CurrentTool() == 0; }, 5000);
        return drawn && ended && hands->Doc().Edits().Model().Walls()->SegmentCount() > walls;
    };
    ASSERT_TRUE(drawOut(sideX)) << "a wall past the far-x side";
    ExpectStanding(*hands, bath, bathBefore, "after the far-x wall");
    ExpectStanding(*hands, door, doorBefore, "after the far-x wall");
    ASSERT_TRUE(drawOut(sideY)) << "a wall past the far-y side";
    ExpectStanding(*hands, bath, bathBefore, "after the far-y wall");
    ExpectStanding(*hands, door, doorBefore, "after the far-y wall");

    // From inside the room the door's leaf fills its opening.
    const auto doorShown = [&](const char* when) {
        hands->LookAtWall(sideY);
        TElementEx* d = hands->PlacedNamed("Door Porta 80");
        ASSERT_TRUE(d && d->Object3D) << when;
        const QPoint middle = hands->PixelOf(session::PlanToScene(doorBefore.x, doorBefore.y, 1.0)).value_or(QPoint());
        const auto leaf = hands->PointOn(d->Object3D, "SKRZYDLO");
        ASSERT_TRUE(leaf) << "the door's leaf is drawn " << when;
        int id = -1, face = -1;
        // Picks whatever the view has in front at the opening's middle. Finding the leaf alone
        // would not do, since a point of it could be visible while a wall covers the middle.
        ASSERT_TRUE(hands->View()->FindObject(middle.x(), middle.y(), -1, nullptr, &face, &id)) << when;
        EXPECT_EQ(hands->View()->FindObjectById(id), d->Object3D) << "the door fills its opening " << when;
    };
    doorShown("after the walls");
    Shot("edits_walls_drawn_out");

    // Saved and opened again: everything where it stood.
    ScriptedDialogs dialogs;
    const std::filesystem::path file = folders / "data" / "walls_out.tvo";
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().SaveButton()));
    ASSERT_TRUE(std::filesystem::exists(file));
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().OpenButton()));
    ASSERT_TRUE(WaitForOpen(*window));
    ASSERT_EQ(Placed(), 2);
    ExpectStanding(*hands, hands->PlacedNamed("Bath Lina 170"), bathBefore, "opened again");
    ExpectStanding(*hands, hands->PlacedNamed("Door Porta 80"), doorBefore, "opened again");
    doorShown("opened again");
    Shot("edits_walls_drawn_out_opened");
}

}  // namespace
