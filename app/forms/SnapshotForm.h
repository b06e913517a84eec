#pragma once
// The snapshot window of the PDF report of tiles: a small window that stays
// open beside the main window, listing the pictures taken so far
// ("Snapshot 1", "Snapshot 2", ...), with three buttons at its foot: delete
// the selected picture (left), take a picture (centre), make the PDF report
// (right). A new picture flashes the list white for a moment.
//
// The window only shows and forwards: the main window binds the three
// buttons each time it shows the window (OnTake, OnDelete, OnExport) and
// lists the store again after every change (ShowSnapshots).
#include <QImage>

#include <functional>
#include <vector>

#include "platform/ui/ToolDialog.h"

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tessavo::ui {
class ImageListBox;
class PictureButton;
}  // namespace tessavo::ui

class TSnapshotForm : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TSnapshotForm(QWidget* parent = nullptr);
    ~TSnapshotForm() override;

    // The pictures in store order: entry k is "Snapshot k+1", tag k.
    void ShowSnapshots(const std::vector<QImage>& pictures);
    // The tag of the selected entry; -1 for none.
    int SelectedSnapshot() const;
    // The flash over the list: shown at once, then fading out.
    void Flash();
    bool Flashing() const;

    std::function<void()> OnTake;    // Image1
    std::function<void()> OnDelete;  // Image2
    std::function<void()> OnExport;  // Image3

    tessavo::ui::ImageListBox* ImageListBox1 = nullptr;
    tessavo::ui::PictureButton* Image1 = nullptr;  // take a picture
    tessavo::ui::PictureButton* Image2 = nullptr;  // delete the selected one
    tessavo::ui::PictureButton* Image3 = nullptr;  // the PDF report
    QLabel* Image4 = nullptr;                      // the flash
    QLabel* EmptyHint = nullptr;                   // shown while the list is empty
    QPropertyAnimation* FloatAnimation1 = nullptr;
    QPropertyAnimation* FloatAnimation2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    QGraphicsOpacityEffect* flashOpacity_ = nullptr;
};
