#pragma once
// The view-rotation popup of the 2D tab: a small transparent strip over the
// 3D view's top-left corner with three picture buttons, turn left (Image4),
// top view (Image5) and turn right (Image2). Image1 and Image3 exist but
// stay hidden. A button's tag is its number; clicked(tag) tells which.
//
// The button of the current view shows highlighted (its active picture) and
// has no hover effect; the others show their usual picture with hover.
// The main window holds the one instance (IsometricProjectionForm).

#include <QWidget>

#include <array>

namespace tessavo::ui {
class PictureButton;
}

class TIsometricProjectionForm : public QWidget {
    Q_OBJECT
public:
    explicit TIsometricProjectionForm(QWidget* parent = nullptr);

    // The highlighted button (1 to 5; 0 for none) and the hints again.
    void SetCurrentView(int kind);
    int CurrentView = 0;

    // Image1 to Image5; Images[i] is Image(i + 1).
    tessavo::ui::PictureButton* Image(int number) const;
    std::array<tessavo::ui::PictureButton*, 5> Images{};

signals:
    void clicked(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
};
