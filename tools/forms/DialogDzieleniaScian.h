#pragma once
// The divide dialog: the small window beside the 3D view while the divide
// tool (tool 3) is current. Its two pages choose what to divide (floors or
// walls, each with an example picture), five buttons step the selection
// through the divisions of that kind and delete the selected one, and the
// button at its foot ends the tool.
//
// It never holds the tool: it speaks "CODZIELIMY" and "ZAZNACZENIE" to
// whichever tool is current through the host (TToolHost) and reads the
// selection back after every action, so the buttons always match it:
//
//     reply        <<  <   Delete   >  >>
//     NIEMA        -   -     -      -   -
//     JEDYNY       -   -     x      -   -
//     PIERWSZY     -   -     x      x   x
//     OSTATNI      x   x     x      -   -
//     SRODKOWY     x   x     x      x   x      (and any other reply)
//
// Each showing turns to the page of the tool's mode, selects the last
// division of that kind and refreshes the buttons; the main window calls
// SelectionChanged after the tool added a division. GUI thread only.

#include "platform/ui/ToolDialog.h"

class QGroupBox;
class QLabel;
class QTabWidget;
class QToolButton;

namespace tessavo::ui {
class PictureButton;
}

namespace tessavo::tools {

class TToolHost;

class TDialogDzieleniaScianForm : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    // The host is not owned and must outlive the dialog.
    explicit TDialogDzieleniaScianForm(TToolHost* host, QWidget* parent = nullptr);

    static constexpr int kWidth = 178;
    static constexpr int kHeight = 287;
    static constexpr int kFloorsPage = 0;
    static constexpr int kWallsPage = 1;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControlPodlogiSciany = nullptr;
    QWidget* TabSheetPodlogi = nullptr;
    QWidget* TabSheetSciany = nullptr;
    QLabel* Image1 = nullptr;  // a floor with two zones
    QLabel* Image2 = nullptr;  // walls divided into zones
    QWidget* Panel3 = nullptr;
    QGroupBox* GroupBoxFloorDelete = nullptr;
    QToolButton* SpeedButtonBegin = nullptr;
    QToolButton* SpeedButtonBack = nullptr;
    QToolButton* SpeedButtonDelete = nullptr;
    QToolButton* SpeedButtonForward = nullptr;
    QToolButton* SpeedButtonEnd = nullptr;
    tessavo::ui::PictureButton* Layout1 = nullptr;  // "Close (ESC)" (Text1)

    // The title (Text2).
    QString Text2() const { return title(); }

    void FormShow();
    void FormKeyPress(int key);
    void ButtonExitClick();
    void PageControlPodlogiScianyChange();
    void SpeedButtonBeginClick();
    void SpeedButtonBackClick();
    void SpeedButtonForwardClick();
    void SpeedButtonEndClick();
    void SpeedButtonDeleteClick();

    void UpdateTabTexts();
    void UpdateSelectionButtons();
    // The main window's entry: the tool's selection has changed.
    void SelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Send(const char* name, const char* value);
    void SelectionCommand(const char* value);

    TToolHost* host_;
};

}  // namespace tessavo::tools
