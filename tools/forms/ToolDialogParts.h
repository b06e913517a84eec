#pragma once
// What the two plan-tool dialogs (new wall, divide) share: their pictures,
// the wide button at their foot, where they stand on the screen, and Esc
// seen before the focused control.

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace tessavo::ui {
class PictureButton;
class ToolDialog;
}  // namespace tessavo::ui

namespace tessavo::tools {

// The picture ":/tool_dialogs/<name>.svg" drawn at size (and the widget's
// screen scale); a null pixmap when it is missing.
QPixmap ToolDialogPicture(const QString& name, QSize size, const QWidget* widget);

// The accent button across the dialog's foot with a white bold caption; its
// face fades in 0.2 s when the mouse enters or leaves.
tessavo::ui::PictureButton* MakeFootButton(QWidget* parent, const char* objectName, QSize size);

// The dialog's title bar of the given height, without a close mark (the
// button at the foot closes the tool), always on top.
void PrepareToolDialog(tessavo::ui::ToolDialog& dialog, int titleHeight);

// Left 180, top 75 of the screen the dialog's parent is on (or the primary one).
void PlaceToolDialog(QWidget& dialog);

// Sees key presses of a window and all its controls before they do (the
// key preview of the dialogs): Esc goes to onEscape and no further.
class EscapeWatcher : public QObject {
public:
    EscapeWatcher(QWidget& window, std::function<void()> onEscape);
    // Call again after controls were added.
    void WatchChildren();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<void()> onEscape_;
};

}  // namespace tessavo::tools
