// Edits made by hand that must take, each through the X server.
#include "tests/app/room_window_fixture.h"
#include "tests/app/session_helpers.h"
#include "tests/support/x_input.h"

#include "app/MainFormTiles.h"
#include "app/forms/ColourPicker.h"
#include "model3d/Object3D.h"
#include "platform/ui/ImageListBox.h"
#include "view3d/MyOpenGL.h"

#include <QPushButton>

namespace {

using namespace programtest;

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

}  // namespace
