#pragma once
// Small builders shared by the main window and its panels: the band's
// picture buttons, separators, tab buttons, button groups and labels in the
// window's look, and the rule that moves a band's commands to a second row.

#include <QObject>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tessavo::ui {
class PictureButton;
}  // namespace tessavo::ui

namespace tessavo::app {

// A band's picture button (30 x 30) with the named picture.
tessavo::ui::PictureButton* toolButton(QWidget* parent, const char* name, const char* icon);
// A one-pixel upright line between groups of a band.
QFrame* separator(QWidget* parent);
// A checkable tab of a band; it takes no keyboard focus.
QPushButton* tabButton(QWidget* parent, const char* name);
// A named widget with a tight row layout, handed back through `layout`.
QWidget* group(QWidget* parent, const char* name, QHBoxLayout** layout);
// A named label with an optional style role ("muted", "value", "heading").
QLabel* label(QWidget* parent, const char* name, const char* role = nullptr);

// Keeps a band's tabs on its first row and its commands beside them while
// both fit, on a second row when they do not; decided from the band's own
// width once it is shown (never at a hidden window's default size, which
// would make the shown window's view change size after its first frame). A
// child of the band.
class BandRows final : public QObject {
public:
    BandRows(QWidget* band, QGridLayout* rows, QWidget* tabs, QWidget* commands, QWidget* leadingSeparator);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();

    QWidget* band_;
    QGridLayout* rows_;
    QWidget* tabs_;
    QWidget* commands_;
    QWidget* lead_;
    bool twoRows_ = false;
};

}  // namespace tessavo::app
