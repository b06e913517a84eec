/*
 * Builds a frameless dialog from a title bar and an empty body widget, and gives it its own ways
 * to close and to confirm. The title bar's close signal and Esc both end in a rejection and set
 * closedByMark_ on the way; each showing clears that flag again. Enter is turned into a click on
 * the default button before QDialog sees the key.
 */
#include "platform/ui/ToolDialog.h"

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/Style.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace tessavo::ui {

ToolDialog::ToolDialog(QWidget* parent, Kind kind) : QDialog(parent) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= kind == Kind::Tool ? Qt::Tool : Qt::Dialog;
    setWindowFlags(flags);
    setProperty("role", QStringLiteral("tooldialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);  // room for the border
    column->setSpacing(0);
    titleBar_ = new GradientTitleBar(this);
    column->addWidget(titleBar_);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("ToolDialogBody"));
    column->addWidget(body_, 1);
    connect(titleBar_, &GradientTitleBar::closeClicked, this, [this] {
        emit closeMarkClicked();
        closedByMark_ = true;
        // Comes last because QDialog reports the rejection from inside this call, and handlers
        // that ask closedByMark() there must find it set.
        reject();
    });
}

void ToolDialog::setTitle(const QString& title) {
    titleBar_->setTitle(title);
    setWindowTitle(title);
}

QString ToolDialog::title() const { return titleBar_->title(); }

void ToolDialog::setClientSize(QSize size) { setFixedSize(size); }

void ToolDialog::centreOnScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    // Uses the size the window has now, so fix the size before centring.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void ToolDialog::showEvent(QShowEvent* event) {
    closedByMark_ = false;
    QDialog::showEvent(event);
}

void ToolDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the numeric pad carries KeypadModifier, so that one modifier is let
    // through; Shift, Ctrl or Alt with Enter goes on to QDialog. The QPointer turns null if the
    // button is destroyed first.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && defaultButton_ && defaultButton_->isVisible() &&
        defaultButton_->isEnabled()) {
        defaultButton_->click();
        return;
    }
    // No return here: QDialog::keyPressEvent below does the actual rejecting, after the flag is
    // set.
    if (event->key() == Qt::Key_Escape) {
        closedByMark_ = true;
        emit closeMarkClicked();
    }
    QDialog::keyPressEvent(event);
}

void ToolDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(kLine.darker(115));
    // A 1 px pen draws one pixel beyond the rectangle's width and height. At 558 x 205 the shrunk
    // rectangle puts the right and bottom lines on pixels 557 and 204, the last visible ones.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tessavo::ui
