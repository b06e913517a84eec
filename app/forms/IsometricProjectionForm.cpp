/*
 * Draws a translucent strip of view buttons and reports each click as a number through
 * clicked(tag). A click does not change the highlight by itself: the owner must call
 * SetCurrentView, which sets the state of all five buttons and reads the hints from the
 * translation table again.
 */
#include "app/forms/IsometricProjectionForm.h"

#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QHBoxLayout>
#include <QPainter>

TIsometricProjectionForm::TIsometricProjectionForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IsometricProjectionForm"));
    // Without this the corners outside the rounded strip would be filled with the window's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(150, 51);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Image4 turns left, Image5 shows the top view, Image2 turns right;
    // Image1 and Image3 (the other two sides) are never shown.
    const char* icons[5] = {"view-side", "rotate-right", "view-side", "rotate-left", "view-top"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new tessavo::ui::PictureButton(this);
        b->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        b->setProperty("Tag", i + 1);
        b->setPictureSize({40, 40});
        b->setIconName(QString::fromLatin1(icons[i]));
        b->setFadeDuration(200);
        // Captured by value, so each button keeps its own number after the loop has moved on.
        const int tag = i + 1;
        connect(b, &QAbstractButton::clicked, this, [this, tag] { emit clicked(tag); });
        Images[static_cast<std::size_t>(i)] = b;
    }
    // Hidden and left out of the row, yet still created, so Image(1) to Image(5) are non-null and
    // SetCurrentView can go through them without a check.
    Image(1)->setVisible(false);
    Image(3)->setVisible(false);
    row->addStretch(1);
    for (int number : {4, 5, 2}) row->addWidget(Image(number));
    row->addStretch(1);
    SetCurrentView(0);
}

tessavo::ui::PictureButton* TIsometricProjectionForm::Image(int number) const {
    // Numbers outside 1 to 5 give null; Image(4) is Images[3].
    return number >= 1 && number <= 5 ? Images[static_cast<std::size_t>(number - 1)] : nullptr;
}

void TIsometricProjectionForm::SetCurrentView(int kind) {
    CurrentView = kind;
    for (int number = 1; number <= 5; ++number) {
        tessavo::ui::PictureButton* b = Image(number);
        // With kind 0 no number matches, so no button is active and all of them have the hover
        // effect.
        const bool current = number == kind;
        b->setActive(current);
        b->setHoverEnabled(!current);
    }
    Image(4)->setToolTip(_TLUM.GetText(346));
    Image(5)->setToolTip(_TLUM.GetText(348));
    Image(2)->setToolTip(_TLUM.GetText(347));
}

void TIsometricProjectionForm::paintEvent(QPaintEvent*) {
    // A light strip, so the buttons read over any picture of the room.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = tessavo::ui::kPanel;
    back.setAlpha(225);
    p.setBrush(back);
    p.setPen(tessavo::ui::kLine);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
