/*
 * Builds a small frameless card for one element and repaints its texts and button row from a data
 * record. The constructor makes the widgets once; Fill then rewrites the values and picks the
 * buttons for the current mode, so one card serves many elements. What the buttons do is left to
 * whoever connects to them. Key releases and pointer crossings leave through two optional
 * callbacks, the second fed by an event filter on the inner widgets.
 */
#include "app/forms/PopupForm.h"

#include "app/commands/Elements.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TpopupForm* popupForm = nullptr;

namespace {

using tessavo::ui::PictureButton;

PictureButton* cardButton(QWidget* parent, const char* name, const char* icon, QSize size = {30, 30}) {
    auto* b = new PictureButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPictureSize(size);
    b->setIconName(QString::fromLatin1(icon));
    b->setCursor(Qt::PointingHandCursor);
    // A click on the button must not move the keyboard focus to it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* cardLabel(QWidget* parent, const char* name, const char* role = nullptr) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (role) l->setProperty("role", QString::fromLatin1(role));
    return l;
}

}  // namespace

TpopupForm::TpopupForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("popupForm"));
    // This keeps show() from activating the window, while the WindowDoesNotAcceptFocus flag above
    // keeps it from taking the focus later.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize);

    auto* outer = new QVBoxLayout(this);
    // One pixel on each side stays free for the border line that paintEvent draws; a child widget
    // there could cover it.
    outer->setContentsMargins(1, 1, 1, 1);
    Layout2 = new QWidget(this);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    outer->addWidget(Layout2);

    auto* column = new QVBoxLayout(Layout2);
    // Content starts at y = 1 + 10 = 11, well below the accent strip, which paintEvent puts in
    // rows 1 to 3.
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(6);

    // The title row: name and price.
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    TextName = cardLabel(Layout2, "TextName");
    TextName->setStyleSheet(QStringLiteral("color: #F27F0A; font-weight: bold;"));
    QFont big = TextName->font();
    big.setPointSizeF(big.pointSizeF() * 1.15);
    TextName->setFont(big);
    // Names and prices come from data, and a QLabel would otherwise guess the format and could
    // read a text with tags as rich text.
    TextName->setTextFormat(Qt::PlainText);
    TextCena = cardLabel(Layout2, "TextCena");
    TextCena->setStyleSheet(QStringLiteral("font-weight: bold;"));
    TextCena->setFont(big);
    TextCena->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextCena->setTextFormat(Qt::PlainText);
    title->addWidget(TextName, 1);
    title->addWidget(TextCena);
    column->addLayout(title);

    // The three sizes.
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(18);
    // Makes one caption and value pair. The label pointers come in by reference, so the call also
    // sets the members: the first one fills Text3 and TextDL. The caption gets its translated text
    // here for good, while the value stays empty until Fill.
    auto addSize = [&](QLabel*& caption, const char* captionName, int text, QLabel*& value, const char* valueName) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(5);
        caption = cardLabel(Layout2, captionName, "muted");
        caption->setText(_TLUM.GetText(text));
        value = cardLabel(Layout2, valueName, "value");
        value->setTextFormat(Qt::PlainText);
        pair->addWidget(caption);
        pair->addWidget(value);
        sizes->addLayout(pair);
    };
    addSize(Text3, "Text3", 300, TextDL, "TextDL");
    addSize(Text4, "Text4", 301, TextSZ, "TextSZ");
    addSize(Text5, "Text5", 302, TextWY, "TextWY");
    sizes->addStretch(1);
    column->addLayout(sizes);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    ImageRotateLeft = cardButton(Layout2, "ImageRotateLeft", "rotate-left");
    ImageRotateRight = cardButton(Layout2, "ImageRotateRight", "rotate-right");
    ImageMoveUp = cardButton(Layout2, "ImageMoveUp", "raise");
    ImageMoveDown = cardButton(Layout2, "ImageMoveDown", "lower");
    ImageDelete = cardButton(Layout2, "ImageDelete", "delete");
    Image3 = cardButton(Layout2, "Image3", "flip");
    // An explicit hide outlasts the showing of the parent, so the button stays away until Fill
    // asks for it. The layout gives hidden buttons no room.
    Image3->setVisible(false);
    for (PictureButton* b : {ImageRotateLeft, ImageRotateRight, ImageMoveUp, ImageMoveDown, ImageDelete, Image3})
        buttons->addWidget(b);
    ImageMoveUp->setToolTip(_TLUM.GetText(36));
    ImageMoveDown->setToolTip(_TLUM.GetText(37));
    ImageDelete->setToolTip(_TLUM.GetText(27));
    buttons->addStretch(1);
    Image1 = cardButton(Layout2, "Image1", "shop", {22, 22});
    Image1->setCaptionPlacement(PictureButton::Caption::Right);
    Image1->setFixedSize(101, 25);
    Image2 = cardButton(Layout2, "Image2", "continue", {23, 24});
    Image2->setFixedSize(23, 24);
    Image1->setVisible(false);
    Image2->setVisible(false);
    TextZobaczWSklepie = cardLabel(Layout2, "TextZobaczWSklepie");
    // This label is in no layout, so if shown it would lie over the card's top left corner.
    TextZobaczWSklepie->setVisible(false);
    buttons->addWidget(Image1);
    buttons->addWidget(Image2);
    column->addLayout(buttons);

    Text9 = cardLabel(Layout2, "Text9", "muted");
    Text9->setText(_TLUM.GetText(303));
    Text9->setWordWrap(true);
    QFont small = Text9->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    Text9->setFont(small);
    column->addWidget(Text9);

    // The filter brings the enter and leave events of these children to eventFilter, as the card's
    // own handlers would not receive them.
    for (QWidget* w : std::initializer_list<QWidget*>{Layout2, ImageRotateLeft, ImageMoveUp, ImageMoveDown,
                                                      ImageDelete, Image1, Image2})
        w->installEventFilter(this);
}

// Sets each value and each switchable button on every call, so nothing remains from the element
// before. With cupboardMode true the row holds flip and delete; with false it holds both turns,
// raise, lower and delete. The shop buttons follow shopLinks in either mode. The card itself is
// not shown here.
void TpopupForm::Fill(const tessavo::app::TElementPopupData& data) {
    TextName->setText(data.name);
    TextCena->setText(data.price);
    TextDL->setText(data.length);
    TextSZ->setText(data.width);
    TextWY->setText(data.height);
    Image1->setVisible(data.shopLinks);
    Image2->setVisible(data.shopLinks);
    Image3->setVisible(data.cupboardMode);
    for (PictureButton* b : {ImageRotateRight, ImageRotateLeft, ImageMoveUp, ImageMoveDown})
        b->setVisible(!data.cupboardMode);
    ImageDelete->setVisible(true);
}

void TpopupForm::SetShopHost(const QString& host) {
    // Image1 carries the host as a caption beside its picture; Image2 is sized to its picture
    // alone and gets it only as a tooltip.
    Image1->setText(host);
    Image1->setToolTip(host);
    Image2->setToolTip(host);
}

void TpopupForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A one pixel outline is drawn on the right and bottom edges of the rectangle plus one, hence
    // the -1: for 424 by 160 the lines fall on column 423 and row 159, the last ones visible.
    const QRect card = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), tessavo::ui::kPanel);
    p.setPen(tessavo::ui::kLine);
    p.drawRect(card);
    // The accent strip along the top, as the program's title bars have.
    p.fillRect(QRect(1, 1, width() - 2, 3), tessavo::ui::kAccent);
}

void TpopupForm::keyReleaseEvent(QKeyEvent* event) {
    // The callback may be empty, and calling an empty std::function throws. It runs before the
    // base class handles the event.
    if (OnKeyUp) OnKeyUp(event);
    QWidget::keyReleaseEvent(event);
}

// Reports true for Enter and false for Leave without naming the widget. Going from a watched
// button to the bare card also gives false, so one false does not prove that the pointer has left
// the card. The event is passed on, so the buttons still react to it.
bool TpopupForm::eventFilter(QObject* watched, QEvent* event) {
    if (OnPointerOver && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        OnPointerOver(event->type() == QEvent::Enter);
    return QWidget::eventFilter(watched, event);
}
