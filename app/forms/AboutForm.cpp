#include "app/forms/AboutForm.h"

#include "app/commands/Edition.h"
#include "net/ProxyServerForm.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TAboutForm1* AboutForm1 = nullptr;

namespace {

// The program's logo with its name beside it, as wide as the window.
QPixmap LogoPicture(qreal dpr) {
    const QSize size(432, 96);
    QImage picture(size * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage logo = tessavo::ui::RenderIcon(QStringLiteral("logo"), {80, 80}, dpr);
    p.drawImage(QPointF(20, 8), logo);
    QFont name(QStringLiteral("Liberation Sans"));
    name.setPixelSize(40);
    name.setBold(true);
    p.setFont(name);
    p.setPen(tessavo::ui::kInk);
    p.drawText(QRectF(118, 0, size.width() - 118, size.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tessavo"));
    p.end();
    return QPixmap::fromImage(picture);
}

QLabel* TextLabel(QWidget* parent, const char* name, bool bold) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

TAboutForm1::TAboutForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("AboutForm1"));
    setClientSize({442, 372});
    setTitle(_TLUM.GetText(70));

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* area = new QWidget(body());
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(5, 5, 5, 5);
    Rectangle2 = new QWidget(area);
    Rectangle2->setObjectName(QStringLiteral("Rectangle2"));
    Rectangle2->setAttribute(Qt::WA_StyledBackground);
    Rectangle2->setStyleSheet(QStringLiteral("#Rectangle2 { background: #FFFFFF; border: 1px solid #D5DAE0; "
                                             "border-radius: 10px; }"));
    areaLayout->addWidget(Rectangle2);
    column->addWidget(area, 1);

    auto* inside = new QVBoxLayout(Rectangle2);
    inside->setContentsMargins(5, 5, 5, 5);
    inside->setSpacing(2);
    Image3 = new QLabel(Rectangle2);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(LogoPicture(devicePixelRatioF()));
    Image3->setAlignment(Qt::AlignCenter);
    inside->addWidget(Image3);
    Text2 = TextLabel(Rectangle2, "Text2", true);
    Text2->setText(QStringLiteral("Tessavo: tiled rooms, furnished and seen in 3D."));
    Text2->setAlignment(Qt::AlignCenter);
    inside->addWidget(Text2);
    Text3 = TextLabel(Rectangle2, "Text3", false);
    Text3->setText(_TLUM.GetText(288));
    Text3->setContentsMargins(5, 10, 5, 0);
    Text3->setStyleSheet(QStringLiteral("color: #6B7785;"));
    inside->addWidget(Text3);
    Image4 = new QLabel(Rectangle2);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setFixedHeight(36);
    Image4->setAlignment(Qt::AlignCenter);
    Image4->setPixmap(
        QPixmap::fromImage(tessavo::ui::RenderIcon(QStringLiteral("tiles"), {32, 32}, devicePixelRatioF())));
    inside->addWidget(Image4);
    Text4 = TextLabel(Rectangle2, "Text4", true);
    Text4->setText(_TLUM.GetText(289));
    Text4->setAlignment(Qt::AlignCenter);
    inside->addWidget(Text4);
    Text5 = TextLabel(Rectangle2, "Text5", true);
    Text5->setAlignment(Qt::AlignCenter);
    Text5->setStyleSheet(QStringLiteral("color: #F27F0A;"));
    Text5->setCursor(Qt::PointingHandCursor);
    Text5->installEventFilter(this);
    Text5->setVisible(false);
    inside->addWidget(Text5);
    inside->addStretch(1);

    Panel1 = new QWidget(body());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: rgb(224, 224, 224); }"));
    Panel1->setFixedHeight(40);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 7, 8, 8);
    Button2 = new QPushButton(_TLUM.GetText(94), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedWidth(193);
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(_TLUM.GetText(6), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(75);
    Button1->setDefault(true);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &TAboutForm1::Button2Click);
}

void TAboutForm1::SetLinks(tessavo::app::EditionLinks* links, std::function<void()> minimise) {
    links_ = links;
    minimise_ = std::move(minimise);
    const bool shown = links_ && links_->HasHomePage();
    Text5->setText(shown ? links_->Settings().homePage : QString());
    Text5->setVisible(shown);
    // "Find out more ..." and its picture lead to the home page: without one
    // they would invite a click that goes nowhere.
    Image4->setVisible(shown);
    Text4->setVisible(shown);
}

void TAboutForm1::Button2Click() {
    TProxyServerForm1 proxy(this);
    proxy.ReadProxySettings();
    const int answer = tessavo::ui::RunModalWindow(proxy, QStringLiteral("TProxyServerForm1"), 0, [&proxy] {
        return proxy.result() == QDialog::Accepted ? 1 : 0;
    });
    if (answer != 1) return;
    tessavo::app::StoreProxySettings(proxy.Edit1->text(), proxy.Edit2->text());
}

void TAboutForm1::Text5Click() {
    if (links_) links_->Text5Click(minimise_);
}

void TAboutForm1::showEvent(QShowEvent* event) {
    // Centred on its owner.
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    } else {
        centreOnScreen();
    }
    ToolDialog::showEvent(event);
}

bool TAboutForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Text5Click();
        return true;
    }
    return ToolDialog::eventFilter(watched, event);
}
