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
#include "view3d/MyOpenGL.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <X11/keysym.h>

#include <map>
#include <string>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class EditsTest : public RoomWindowTest {};

TEST_F(EditsTest, AColourVariantDroppedOverAPickedColourTakes) {
    ASSERT_TRUE(StartInRoom());
    const session::WallLine wall = hands->Line(hands->RoomWalls()[1]);
    hands->LookAtWall(wall);
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 170")), At(OnWall(wall, -600, 400, 0.0))));
    ASSERT_EQ(Placed(), 1);
    TElementEx* bath = hands->Placed(0);
    hands->Doc().DeselectAll();
    const auto side = hands->PointOn(bath->Object3D, "WANNA");
    ASSERT_TRUE(side);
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
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(quad, {quad->width() - 2, 1})); }, 400));
    const int face = view->State().SelectedFace();
    TObject3D* mesh = bath->Object3D;
    ASSERT_GE(face, 0);
    EXPECT_GT(mesh->Layer(face)->Params.Color[0], 0.95f);
    EXPECT_LT(mesh->Layer(face)->Params.Color[1], 0.05f);
    Shot("edits_bath_picked_red");

    // The colours page: the variant dragged onto the bath's side.
    ASSERT_TRUE(Click(window->Tiles().ColoursTab()));
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return colours->isEnabled() && colours->count() > 0; }, 20000));
    int row = -1;
    for (int i = 0; i < colours->count(); ++i)
        if (colours->item(i)->text() == QStringLiteral("Biały połysk")) row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(Drag(Row(colours, row), onSide));
    mesh = bath->Object3D;
    const TObject3DLayer* layer = mesh->Layer(face);
    EXPECT_GT(layer->Params.Color[1], 0.9f) << "the picked red stays";
    EXPECT_NE(layer->GetTextureFileName().find("bialy_polysk"), std::string::npos) << layer->GetTextureFileName();
    window->RepaintView();
    Shot("edits_bath_variant");
}

// The zones of a wall and what each shows (its picture's name).
std::map<std::string, std::string> ZonePictures(const TWallSegment* wall) {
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
    const std::map<std::string, std::string> before = ZonePictures(wall);
    ASSERT_FALSE(before.at("SCIANA_KOLOR").empty()) << "the scheme's paint on the upper part";
    const int walls = hands->Doc().Model().Walls()->SegmentCount();

    // The divide tool, its walls page, a click on the wall's middle.
    ASSERT_TRUE(Click(window->Tools().DivideButton()));
    tessavo::tools::TDialogDzieleniaScianForm* dialog = window->Tools().DivideDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
    QTabBar* tabs = dialog->PageControlPodlogiSciany->tabBar();
    const QRect wallsTab = tabs->tabRect(tessavo::tools::TDialogDzieleniaScianForm::kWallsPage);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(tabs, wallsTab.center())); }, 300));
    ASSERT_EQ(dialog->PageControlPodlogiSciany->currentIndex(), tessavo::tools::TDialogDzieleniaScianForm::kWallsPage);
    const QPoint middle = At(OnWall(hands->Line(segment), 0, 0, 1.8));
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(middle); }, 400));
    ASSERT_EQ(hands->Doc().Model().Walls()->SegmentCount(), walls + 2) << "the division and the wall's new piece";
    Shot("edits_wall_divided");

    // Both pieces show what the wall showed.
    const std::vector<int> room = hands->RoomWalls();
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
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().SaveButton()));
    ASSERT_TRUE(std::filesystem::exists(file));
    dialogs.pickNextFile(file);
    ASSERT_TRUE(Click(window->ProjectsAndViews().OpenButton()));
    ASSERT_TRUE(WaitForOpen(*window));
    std::vector<std::map<std::string, std::string>> reopened;
    for (int i : hands->RoomWalls()) reopened.push_back(ZonePictures(hands->Segment(i)));
    EXPECT_EQ(reopened, shown);
}

}  // namespace
