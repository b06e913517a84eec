/*
 * Helpers that give tool dialogs their pictures, foot button, window setup and position, plus an
 * event filter for Esc. The functions keep no state apart from a one-time resource registration.
 * The filter sits on the window and on the child widgets found when WatchChildren runs, so it sees
 * Esc before they handle it.
 */
#include "tools/forms/ToolDialogParts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ToolDialog.h"
#include "tools/forms/WallsEditorPictures.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initToolDialogsResource() { Q_INIT_RESOURCE(tool_dialogs); }

namespace tessavo::tools {

QPixmap ToolDialogPicture(const QString& name, QSize size, const QWidget* widget)
{
    // A static initialiser registers the resource once, before the first picture is looked up.
    static const bool registered = [] {
        initToolDialogsResource();
        return true;
    }();
    (void)registered;
    const qreal dpr = widget ? widget->devicePixelRatioF() : 1.0;
    const QImage image = RenderPicture(QStringLiteral(":/tool_dialogs/%1.svg").arg(name), size, dpr);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

tessavo::ui::PictureButton* MakeFootButton(QWidget* parent, const char* objectName, QSize size)
{
    auto* button = tessavo::ui::MakeDialogButton(parent, objectName, size, true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size);
    return button;
}

void PrepareToolDialog(tessavo::ui::ToolDialog& dialog, int titleHeight)
{
    // Changing a window flag hides a window that is already showing, so this belongs before the
    // dialog is shown.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.titleBar()->setCloseVisible(false);
    dialog.titleBar()->setFixedHeight(titleHeight);
}

void PlaceToolDialog(QWidget& dialog)
{
    const QWidget* parent = dialog.parentWidget();
    QScreen* screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint(0, 0);
    // The offset counts from the chosen screen's corner: a screen starting at (1920, 0) puts the
    // dialog at (2100, 75).
    dialog.move(origin + QPoint(180, 75));
}

// The window becomes the QObject parent and deletes the watcher with itself, so a watcher made
// with new needs no other owner.
EscapeWatcher::EscapeWatcher(QWidget& window, std::function<void()> onEscape)
    : QObject(&window), window_(window), onEscape_(std::move(onEscape))
{
    window_.installEventFilter(this);
    WatchChildren();
}

void EscapeWatcher::WatchChildren()
{
    for (QWidget* child : window_.findChildren<QWidget*>()) {
        // Installing twice would not filter twice, but keep it tidy.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

bool EscapeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press. Accepting it keeps Esc from triggering a
    // shortcut, and the callback waits for KeyPress so that it does not run for both events.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress && onEscape_)
            onEscape_();
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessavo::tools
