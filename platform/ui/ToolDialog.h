#pragma once
// A frameless dialog with the gradient title bar on top and a thin border:
// the program's small windows (questions, tool parameters, wait notices).
//
//     tessavo::ui::ToolDialog dialog(parent);
//     dialog.setTitle(_TLUM.GetText(249));
//     auto* layout = new QVBoxLayout(dialog.body());    // content goes in body()
//     ...
//     dialog.setClientSize({558, 205});                  // title bar included
//     dialog.exec();
//
// The close mark and Esc reject the dialog; closedByMark() tells them apart
// from a reject() called by the content. Kind::Tool makes a window that
// floats over its parent without taking the input (the tool dialogs).

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

namespace tessavo::ui {

class GradientTitleBar;

class ToolDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Modal, Tool };

    explicit ToolDialog(QWidget* parent = nullptr, Kind kind = Kind::Modal);

    GradientTitleBar* titleBar() const { return titleBar_; }
    QWidget* body() const { return body_; }

    void setTitle(const QString& title);
    QString title() const;

    // Fixes the window's size (title bar and border included).
    void setClientSize(QSize size);
    // Centres the window on the screen its parent is on (or the primary one).
    void centreOnScreen();

    // True when the last close came from the close mark or Esc.
    bool closedByMark() const { return closedByMark_; }

    // The button Enter clicks when the widget with the focus leaves the key
    // (a value field does; a list or a text area keeps it). The program's
    // picture buttons are no QPushButton, so QDialog's own default does not
    // reach them. Not owned; none by default.
    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }

signals:
    void closeMarkClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    GradientTitleBar* titleBar_ = nullptr;
    QWidget* body_ = nullptr;
    bool closedByMark_ = false;
    QPointer<QAbstractButton> defaultButton_;
};

}  // namespace tessavo::ui
