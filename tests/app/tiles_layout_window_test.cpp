// The tile layout window on its own: band heights balanced as the user types
// them, OK refused with its reason while they do not add up, the grout boxes
// and their "No grout" ticks, rotations, grout colours, the floor panel, and
// what it gives back. Widget events; under xvfb-run.
#include "app/forms/KaflePropForm.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

using tessavo::app::TTileLayoutSettings;

TTileLayoutSettings Wall2600() {
    TTileLayoutSettings s;
    s.wall = true;
    s.WallHeight = 2600;
    s.BottomHeight = 1200;
    s.MiddleHeight = 100;
    s.TopHeight = 1300;
    s.BottomTiled = true;
    s.TopTiled = true;
    s.BottomGrout = 2;
    s.TopGrout = 0;
    s.TopColour = 0x0000FF;
    return s;
}

// Types a value into a spin box as a person does.
void Type(tessavo::ui::SpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

int Value(const tessavo::ui::SpinBox* box) { return static_cast<int>(box->value()); }

class LayoutWindow : public ::testing::Test {
protected:
    void Open(const TTileLayoutSettings& s) {
        form.Load(s);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TKaflePropForm1 form;
};

TEST_F(LayoutWindow, AWallShowsItsThreeBandsAndHidesTheGroutOfAnUntiledBand) {
    Open(Wall2600());
    EXPECT_EQ(form.width(), 507);
    EXPECT_EQ(form.title(), "Tiles properties");
    EXPECT_TRUE(form.Rectangle2->isVisible());
    EXPECT_TRUE(form.Rectangle3->isVisible());
    EXPECT_TRUE(form.Rectangle4->isVisible());
    EXPECT_TRUE(form.CheckBox4->isVisible());
    EXPECT_FALSE(form.Rectangle13->isVisible());
    EXPECT_EQ(Value(form.SpinBox1), 1200);
    EXPECT_EQ(Value(form.SpinBox2), 100);
    EXPECT_EQ(Value(form.SpinBox3), 1300);
    EXPECT_FALSE(form.SpinBox3->isEnabled()) << "the top band follows the other two";
    EXPECT_EQ(form.Text20->text(), "1300");
    // The middle band carries no tile: no grout to set there.
    EXPECT_TRUE(form.GroupBox3->isVisible());
    EXPECT_FALSE(form.GroupBox7->isVisible());
    EXPECT_FALSE(form.GroupBox8->isVisible());
    EXPECT_TRUE(form.GroupBox11->isVisible());
    // 2 mm of grout shows 2, and "No grout" says it has grout; OK keeps it.
    EXPECT_EQ(Value(form.SpinBox4), 2);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_TRUE(form.CheckBox3->isChecked());
    EXPECT_EQ(form.ComboBox2->currentText(), "white");
    EXPECT_EQ(form.ComboBox4->currentText(), "red");
    EXPECT_EQ(form.ComboBox2->count(), 14);
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_TRUE(form.grab().save(QDir::current().absoluteFilePath("tile_layout_wall.png")));

    QTest::mouseClick(form.Image7, Qt::LeftButton);
    EXPECT_FALSE(form.Cancelled);
    TTileLayoutSettings out = Wall2600();
    form.Store(out);
    EXPECT_EQ(out.BottomGrout, 2);
    EXPECT_EQ(out.TopColour, 0x0000FF);
    EXPECT_FALSE(out.ApplyToAllWalls);
}

TEST_F(LayoutWindow, TheTopBandTakesWhatTheOthersLeaveAndOKSaysWhyItStaysOpen) {
    Open(Wall2600());
    Type(form.SpinBox1, "1500");
    EXPECT_EQ(Value(form.SpinBox3), 1000);
    EXPECT_EQ(form.Text20->text(), "1000");
    Type(form.SpinBox2, "300");
    EXPECT_EQ(Value(form.SpinBox3), 800);

    // Bottom as high as the wall with 300 in the middle: the top shows 0 and
    // the three no longer add up.
    Type(form.SpinBox1, "2600");
    EXPECT_EQ(Value(form.SpinBox1), 2600);
    EXPECT_EQ(Value(form.SpinBox3), 0);
    QTest::mouseClick(form.Image7, Qt::LeftButton);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(form.HeightsMessage->isVisible());
    EXPECT_TRUE(form.HeightsMessage->text().contains("2600"));
    EXPECT_TRUE(form.grab().save(QDir::current().absoluteFilePath("tile_layout_refused.png")));

    // Put right, OK closes with the heights.
    Type(form.SpinBox2, "0");
    EXPECT_FALSE(form.HeightsMessage->isVisible());
    QTest::mouseClick(form.Image7, Qt::LeftButton);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.BottomHeight, 2600);
    EXPECT_EQ(form.MiddleHeight, 0);
    EXPECT_EQ(form.TopHeight, 0);
}

TEST_F(LayoutWindow, GroutBoxesAndNoGroutFollowEachOther) {
    Open(Wall2600());
    // The arrows step by 2 within 0 to 6; 0 ticks "No grout", 2 clears it.
    form.SpinBox4->setFocus();
    QTest::keyClick(form.SpinBox4, Qt::Key_Down);
    EXPECT_EQ(form.BottomGrout, 0);
    EXPECT_TRUE(form.CheckBox1->isChecked());
    QTest::keyClick(form.SpinBox4, Qt::Key_Up);
    QTest::keyClick(form.SpinBox4, Qt::Key_Up);
    QTest::keyClick(form.SpinBox4, Qt::Key_Up);
    QTest::keyClick(form.SpinBox4, Qt::Key_Up);
    EXPECT_EQ(form.BottomGrout, 6);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    // Ticking "No grout" sets the width to 0.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.BottomGrout, 0);
    EXPECT_EQ(Value(form.SpinBox4), 0);

    // Rotation and colour of the top band.
    QTest::mouseClick(form.RadioButton9, Qt::LeftButton);
    EXPECT_EQ(form.TopAngle, 90);
    QTest::mouseClick(form.RadioButton8, Qt::LeftButton);
    EXPECT_EQ(form.TopAngle, 45);
    form.ComboBox4->setCurrentIndex(form.ComboBox4->findText("green"));
    form.CheckBox4->setChecked(true);
    QTest::mouseClick(form.Image7, Qt::LeftButton);
    TTileLayoutSettings out = Wall2600();
    form.Store(out);
    EXPECT_EQ(out.BottomGrout, 0);
    EXPECT_EQ(out.TopAngle, 45);
    EXPECT_EQ(out.TopColour, 0x008000);
    EXPECT_TRUE(out.ApplyToAllWalls);
}

TEST_F(LayoutWindow, AFloorZoneHasItsOwnNarrowPanel) {
    TTileLayoutSettings s;
    s.wall = false;
    s.FloorAngle = 45;
    s.FloorGrout = 4;
    s.FloorColour = 0x123456;  // not in the list: white stays
    Open(s);
    EXPECT_EQ(form.width(), 230);
    EXPECT_TRUE(form.Rectangle13->isVisible());
    EXPECT_FALSE(form.Rectangle2->isVisible());
    EXPECT_FALSE(form.CheckBox4->isVisible());
    EXPECT_TRUE(form.RadioPodloga2->isChecked());
    EXPECT_EQ(Value(form.GruboscFugaSpinBox), 4);
    EXPECT_EQ(form.ColoryFugPodloga->currentText(), "white");
    EXPECT_TRUE(form.grab().save(QDir::current().absoluteFilePath("tile_layout_floor.png")));

    QTest::mouseClick(form.RadioPodloga3, Qt::LeftButton);
    EXPECT_EQ(form.FloorAngle, 90);
    QTest::mouseClick(form.Image7, Qt::LeftButton);  // no heights to add up
    EXPECT_FALSE(form.Cancelled);
    form.Store(s);
    EXPECT_EQ(s.FloorAngle, 90);
    EXPECT_EQ(s.FloorGrout, 4);
    EXPECT_EQ(s.FloorColour, 0xFFFFFF);
    EXPECT_FALSE(s.ApplyToAllWalls);
}

TEST_F(LayoutWindow, EnterInAFieldIsOK) {
    // Heights that do not add up: Enter is OK, which says why and stays open.
    Open(Wall2600());
    Type(form.SpinBox2, "300");
    Type(form.SpinBox1, "2600");
    QTest::keyClick(form.SpinBox1, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.HeightsMessage->isVisible());
    // Put right, Enter (also the keypad's) closes with the heights.
    Type(form.SpinBox2, "0");
    QTest::keyClick(form.SpinBox2, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.BottomHeight, 2600);
    EXPECT_EQ(form.MiddleHeight, 0);
    EXPECT_EQ(form.TopHeight, 0);
}

TEST_F(LayoutWindow, CancelAndEscLeaveItCancelled) {
    Open(Wall2600());
    QTest::mouseClick(form.Image8, Qt::LeftButton);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
    Open(Wall2600());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
