/*
 * Builds a frameless product card: a coloured header over a body with sizes, a read-only
 * description and a row of links. The constructor sets only the fixed texts; the name, price, size
 * and producer labels start empty and are public for others to fill. Two optional callbacks lead
 * out of the card, one run when it is hidden and one when its text link is clicked.
 */
#include "app/forms/PopupForm2.h"

#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TpopupForm2* popupForm2 = nullptr;

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Keeps product texts literal; by default a QLabel may take a text with tags for rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

tessavo::ui::PictureButton* linkPicture(QWidget* parent, const char* name, const char* icon) {
    auto* b = new tessavo::ui::PictureButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPictureSize({22, 22});
    b->setIconName(QString::fromLatin1(icon));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TpopupForm2::TpopupForm2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("popupForm2"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSize);

    auto* column = new QVBoxLayout(this);
    // Leaves the outermost pixels to paintEvent's outline: at 379 by 219 the children keep to
    // columns 1 to 377 and rows 1 to 217, so the header cannot cover the line.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    Header = new QWidget(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the orange to this widget, and the second rule turns only the labels
    // inside it white; those in the body keep their colour.
    Header->setStyleSheet(QStringLiteral("#Header { background: #E97714; } #Header QLabel { color: white; }"));
    auto* head = new QHBoxLayout(Header);
    head->setContentsMargins(12, 8, 12, 8);
    Text1 = label(Header, "Text1");
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    Text2 = label(Header, "Text2", QStringLiteral("Cena:"));
    Text3 = label(Header, "Text3");
    Text3->setFont(bold);
    Text8 = label(Header, "Text8");
    QFont struck = Text8->font();
    struck.setStrikeOut(true);
    Text8->setFont(struck);
    // The stretch gives the name all spare width, which pushes the price labels to the right edge.
    head->addWidget(Text1, 1);
    for (QLabel* l : {Text2, Text3, Text8}) head->addWidget(l);
    column->addWidget(Header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    body->setSpacing(4);
    auto* sizes = new QHBoxLayout;
    Text4 = label(this, "Text4", QStringLiteral("Wymiary produktu"));
    Text4->setProperty("role", QStringLiteral("muted"));
    Text5 = label(this, "Text5");
    sizes->addWidget(Text4);
    sizes->addWidget(Text5, 1);
    body->addLayout(sizes);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    body->addWidget(Memo1, 1);
    auto* links = new QHBoxLayout;
    Text6 = label(this, "Text6", QStringLiteral("Powiększ"));
    Text6->setCursor(Qt::PointingHandCursor);
    Text6->setStyleSheet(QStringLiteral("color: #E97714;"));
    // A QLabel has no clicked signal, so the filter has to catch the mouse release for it.
    Text6->installEventFilter(this);
    Image3 = linkPicture(this, "Image3", "picture");
    TextProducent = label(this, "TextProducent");
    Image4 = label(this, "Image4");
    Text7 = label(this, "Text7", QStringLiteral("48h"));
    Image1 = linkPicture(this, "Image1", "shop");
    Image2 = linkPicture(this, "Image2", "continue");
    links->addWidget(Image3);
    links->addWidget(Text6);
    links->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{TextProducent, Image4, Text7, Image1, Image2}) links->addWidget(w);
    body->addLayout(links);
    column->addLayout(body, 1);
}

void TpopupForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Runs after the base class has handled the event. Hiding a card that is already hidden sends
    // no event, so the callback does not run a second time.
    if (OnHide) OnHide();
}

void TpopupForm2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tessavo::ui::kPanel);
    p.setPen(tessavo::ui::kLine);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Only a release on Text6 triggers the callback, and only if one is set. The event then goes on to
// the label as usual.
bool TpopupForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text6 && event->type() == QEvent::MouseButtonRelease && OnText6Click) OnText6Click();
    return QWidget::eventFilter(watched, event);
}
