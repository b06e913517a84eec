/*
 * Builds a small frameless tool window laid out as a card, with a title and price on top, three
 * sizes below and two picture buttons at the bottom. The constructor puts in placeholder texts and
 * leaves the labels and buttons in public fields, and paintEvent draws the panel and its border.
 * The window flags and the show attribute keep it from taking the focus from the window being
 * worked in.
 */
#include "app/forms/InformationPopupForm.h"

#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TInformationPopupForm* InformationPopupForm = nullptr;

namespace {

tessavo::ui::PictureButton* picture(QWidget* parent, const char* name, const char* icon) {
    auto* b = new tessavo::ui::PictureButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPictureSize({28, 28});
    b->setIconName(QString::fromLatin1(icon));
    // Keeps the keyboard focus where it was when a button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TInformationPopupForm::TInformationPopupForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("InformationPopupForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    // The window is itself the card, so this pointer must not be deleted as a separate child.
    Card = this;
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setStyleSheet(QStringLiteral("color: #3C9A3C; font-weight: bold;"));
    Price = new QLabel(QStringLiteral("0zł"), this);
    Price->setObjectName(QStringLiteral("Price"));
    Price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(Title, 1);
    top->addWidget(Price);
    column->addLayout(top);
    auto* sizes = new QHBoxLayout;
    // Goes through the addresses of the fields, so each new label lands in its own member; the
    // object names follow after the loop.
    for (QLabel** l : {&SizeX, &SizeY, &SizeZ}) {
        *l = new QLabel(QStringLiteral("0,0 m"), this);
        (*l)->setProperty("role", QStringLiteral("value"));
        sizes->addWidget(*l);
    }
    SizeX->setObjectName(QStringLiteral("SizeX"));
    SizeY->setObjectName(QStringLiteral("SizeY"));
    SizeZ->setObjectName(QStringLiteral("SizeZ"));
    column->addLayout(sizes);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    Rotate = picture(this, "Rotate", "rotate-element");
    Delete = picture(this, "Delete", "delete");
    buttons->addWidget(Rotate);
    buttons->addWidget(Delete);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void TInformationPopupForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tessavo::ui::kPanel);
    p.setPen(tessavo::ui::kLine);
    // A one-pixel outline extends one pixel past the rectangle's width and height. Taking 1 off
    // each keeps the right and bottom lines inside the 292 by 171 window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
