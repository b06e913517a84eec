#pragma once
// The tile layout dialog: for a wall its three bands (height, tile rotation,
// grout width and colour of the band's tile), and "apply to all walls"; for
// a tiled floor zone its rotation and grout. Made for one use:
//
//     TKaflePropForm1 form(mainWindow);
//     form.Load(settings);                         // fills, sizes and shows the panels
//     int accepted = tessavo::ui::RunModalWindow(form, "TKaflePropForm1", 0,
//                                                [&] { return form.Cancelled ? 0 : 1; });
//     if (accepted) form.Store(settings);
//
// The top band takes what the other two leave of the wall's height; OK
// closes only when the three add up to it and says why otherwise. Cancel,
// the close mark and Esc leave Cancelled set.

#include "app/commands/Tiles.h"
#include "platform/ui/ToolDialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tessavo::ui {
class CheckBox;
class PictureButton;
class SpinBox;
}  // namespace tessavo::ui

class TKaflePropForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TKaflePropForm1(QWidget* parent = nullptr);
    ~TKaflePropForm1() override;

    // The wall or floor layout, the band grouts and colours of the settings;
    // the form takes its width (507 for a wall, 230 for a floor).
    void Load(const tessavo::app::TTileLayoutSettings& settings);
    // What the user chose, into the settings.
    void Store(tessavo::app::TTileLayoutSettings& settings) const;

    // ---- fields (mm, degrees) ----
    int BottomHeight = 0, MiddleHeight = 0, TopHeight = 0;
    int WallHeight = 0;
    int BottomAngle = 0, MiddleAngle = 0, TopAngle = 0;
    int BottomGrout = 0, MiddleGrout = 0, TopGrout = 0;
    int FloorAngle = 0;
    int FloorGrout = 0;
    bool Cancelled = true;

    // ---- handlers ----
    void FormShow();
    void Button1Click();  // OK
    void onCancelClick();
    void Edit1Change();   // bottom height
    void Edit2Change();   // middle height
    void SpinBox1KeyUp();
    void SpinBox2KeyUp();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Rectangle13GruboscFugaSpinBoxChange();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Rectangle13BezFugiPodlogaChange();
    void RadioPlytkiObrotPDClick();
    void RadioPlytkiObrotPSClick();
    void RadioPlytkiObrotPGClick();
    void RadioPodloga1Click();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void Rectangle13ColoryFugPodlogaChange();

    // The 14 grout colours in the four lists, each item's data its colour;
    // white selected in all four.
    void FillGroutColourLists();
    // The first item of that colour becomes the list's selection (no match
    // leaves it); then the list's change handler runs.
    void SelectGroutColour(QComboBox* list, std::int32_t colour);
    // The colour value of a list's selected item (white without one).
    static std::int32_t SelectedColour(const QComboBox* list);

    // ---- controls ----
    QLabel* Text1 = nullptr;  // title (the title bar's text)
    QFrame* Rectangle2 = nullptr;  // bottom band
    QFrame* Rectangle3 = nullptr;  // middle band
    QFrame* Rectangle4 = nullptr;  // top band
    QFrame* Rectangle13 = nullptr; // floor
    QLabel* Text2 = nullptr;
    QLabel* Text3 = nullptr;
    QLabel* Text4 = nullptr;
    QLabel* PodlogaHeader = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // heights
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // rotations
    QGroupBox* GroupBox5 = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    QGroupBox* KatPlytkiPodloga = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // grout widths
    QGroupBox* GroupBox7 = nullptr;
    QGroupBox* GroupBox11 = nullptr;
    QGroupBox* GruboscFugiPodlogaGBox = nullptr;
    QGroupBox* GroupBox6 = nullptr;  // grout colours
    QGroupBox* GroupBox8 = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    QGroupBox* KolorFugiGBox = nullptr;
    tessavo::ui::SpinBox* SpinBox1 = nullptr;
    tessavo::ui::SpinBox* SpinBox2 = nullptr;
    tessavo::ui::SpinBox* SpinBox3 = nullptr;
    tessavo::ui::SpinBox* SpinBox4 = nullptr;
    tessavo::ui::SpinBox* SpinBox5 = nullptr;
    tessavo::ui::SpinBox* SpinBox6 = nullptr;
    tessavo::ui::SpinBox* GruboscFugaSpinBox = nullptr;
    tessavo::ui::CheckBox* CheckBox1 = nullptr;
    tessavo::ui::CheckBox* CheckBox2 = nullptr;
    tessavo::ui::CheckBox* CheckBox3 = nullptr;
    tessavo::ui::CheckBox* BezFugiPodloga = nullptr;
    tessavo::ui::CheckBox* CheckBox4 = nullptr;  // apply to all walls
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QRadioButton* RadioButton9 = nullptr;
    QRadioButton* RadioPodloga1 = nullptr;
    QRadioButton* RadioPodloga2 = nullptr;
    QRadioButton* RadioPodloga3 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ColoryFugPodloga = nullptr;
    QFrame* Rectangle7 = nullptr;  // swatches
    QFrame* Rectangle8 = nullptr;
    QFrame* Rectangle9 = nullptr;
    QFrame* ColorPodlogaRect = nullptr;
    QLabel* Text20 = nullptr;       // mirrors the top band's height (hidden)
    QLabel* HeightsMessage = nullptr;  // why OK does not close
    tessavo::ui::PictureButton* Image7 = nullptr;  // OK (Text18)
    tessavo::ui::PictureButton* Image8 = nullptr;  // Cancel (Text19)

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowTop(int top);
    void HideHeightsMessage();
};

// The dialog while it lives (null otherwise).
extern TKaflePropForm1* KaflePropForm1;
