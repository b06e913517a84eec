#pragma once
// The new-wall dialog: the small window beside the 3D view while the
// draw-walls tool (tool 2) is current. It sets the height and thickness of
// the walls to be drawn, in whole millimetres, and ends the tool.
//
// It never holds the tool: it reads and writes "WYSOKOSC" and "GRUBOSC" of
// whichever tool is current through the host (TToolHost). The main window
// makes it once and shows it, not modally, when tool 2 becomes current:
//
//     auto* dialog = new TDialogRysowaniaScianyForm(&editorTools, mainWindow);
//     dialog->show();     // FormShow reads the tool's values
//     dialog->hide();     // when the tool ends
//
// Every change the user makes in a box goes to the tool at once; values put
// into the boxes by FormShow are not sent back. Esc anywhere in the dialog,
// or the button at its foot, ends the tool. GUI thread only.

#include "platform/ui/ToolDialog.h"

class QLabel;

namespace tessavo::ui {
class PictureButton;
class SpinBox;
}  // namespace tessavo::ui

namespace tessavo::tools {

class TToolHost;

class TDialogRysowaniaScianyForm : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    // The host is not owned and must outlive the dialog.
    explicit TDialogRysowaniaScianyForm(TToolHost* host, QWidget* parent = nullptr);

    static constexpr int kWidth = 178;
    static constexpr int kHeight = 320;

    QLabel* Image2 = nullptr;                    // a picture of a wall
    QLabel* Text2 = nullptr;                     // "Wall height"
    tessavo::ui::SpinBox* SpinBox1 = nullptr;    // height, 1 to 10000 mm
    QLabel* Text3 = nullptr;                     // "Wall thickness"
    tessavo::ui::SpinBox* SpinBox2 = nullptr;    // thickness, 5 to 1000 mm
    tessavo::ui::PictureButton* Image3 = nullptr;  // "End drawing (ESC)" (Text4)

    // The title (Text1).
    QString Text1() const { return title(); }

    void FormShow();
    void WysokoscScianyEditChange();
    void GruboscScianyEditChange();
    void Button1Click();
    // Esc (27) ends the tool; other keys go on to the focused control.
    void FormKeyPress(int key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TToolHost* host_;
};

}  // namespace tessavo::tools
