#include "platform/ui/GradientTitleBar.h"

#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace tessavo::ui {

namespace {

PictureButton* markButton(QWidget* parent, const QString& icon, const QString& name) {
    auto* b = new PictureButton(parent);
    b->setObjectName(name);
    // The marks sit on the orange bar: white pictures, a lighter tile on hover.
    const QSize size(18, 18);
    b->setPictureSize(size);
    const qreal dpr = parent->devicePixelRatioF();
    const QImage white = RenderIcon(icon, size, dpr, Qt::white);
    QPixmap normal = QPixmap::fromImage(white);
    QImage hover(white.size(), QImage::Format_ARGB32_Premultiplied);
    hover.setDevicePixelRatio(dpr);
    hover.fill(Qt::transparent);
    {
        QPainter p(&hover);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 3, 3);
        p.drawImage(QPointF(0, 0), white);
    }
    b->setPictures(normal, QPixmap::fromImage(hover));
    return b;
}

}  // namespace

GradientTitleBar::GradientTitleBar(QWidget* parent)
    : QWidget(parent), from_(kAccent), to_(kAccentLight) {
    setObjectName(QStringLiteral("TitleBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 4, 0);
    row->setSpacing(4);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("TitleText"));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(pal);
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(title_, 1);
    minimise_ = markButton(this, QStringLiteral("minimise"), QStringLiteral("MinimiseMark"));
    minimise_->setVisible(false);
    close_ = markButton(this, QStringLiteral("close"), QStringLiteral("CloseMark"));
    row->addWidget(minimise_, 0, Qt::AlignVCenter);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(close_, &QAbstractButton::clicked, this, &GradientTitleBar::closeClicked);
    connect(minimise_, &QAbstractButton::clicked, this, &GradientTitleBar::minimiseClicked);
    setFixedHeight(sizeHint().height());
}

void GradientTitleBar::setTitle(const QString& title) { title_->setText(title); }

QString GradientTitleBar::title() const { return title_->text(); }

void GradientTitleBar::setColours(const QColor& from, const QColor& to) {
    from_ = from;
    to_ = to;
    update();
}

void GradientTitleBar::setCloseVisible(bool visible) { close_->setVisible(visible); }

QSize GradientTitleBar::sizeHint() const {
    const int textHeight = QFontMetrics(title_->font()).height();
    return {200, std::max(26, textHeight + 10)};
}

void GradientTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0.0, from_);
    g.setColorAt(1.0, to_);
    p.fillRect(rect(), g);
}

void GradientTitleBar::mousePressEvent(QMouseEvent* event) {
    if (movesWindow_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GradientTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void GradientTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tessavo::ui
