/*
 * Shows one picture in a fixed, borderless dialog that is centred in the primary screen's
 * available area on each show. A press on the label arrives through eventFilter and a left press
 * on the dialog itself through mousePressEvent, and both end in close().
 */
#include "app/forms/ImagePreviewForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

TImagePreviewForm* ImagePreviewForm = nullptr;

TImagePreviewForm::TImagePreviewForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImagePreviewForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(279, 209);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->installEventFilter(this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Image1);
}

void TImagePreviewForm::SetPicture(const QPixmap& picture) {
    // A null pixmap goes through unscaled and leaves the label empty. Otherwise the proportions
    // are kept: 558 by 400 becomes 279 by 200.
    Image1->setPixmap(picture.isNull() ? picture
                                       : picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TImagePreviewForm::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TImagePreviewForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FormClick();
}

bool TImagePreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        Image1Click();
        // True stops the press here, so it does not go on to the dialog's mousePressEvent.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
