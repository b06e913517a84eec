#include "platform/ui/BusySpinner.h"

#include "platform/ui/Style.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tessavo::ui {

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { rotateBy(stepDegrees_); });
}

void BusySpinner::start() {
    spinning_ = true;
    mode_ = Mode::Spinning;
    if (isVisible()) timer_.start();
    update();
}

void BusySpinner::stop() {
    spinning_ = false;
    timer_.stop();
}

void BusySpinner::setAngle(double degrees) {
    if (!std::isfinite(degrees)) return;
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    angle_ = a;
    update();
}

void BusySpinner::setProgress(double endAngle, const QString& text) {
    mode_ = Mode::Progress;
    pieAngle_ = std::isfinite(endAngle) ? std::clamp(endAngle, 0.0, 360.0) : 0.0;
    text_ = text;
    update();
}

void BusySpinner::showEvent(QShowEvent* event) {
    if (spinning_) timer_.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const qreal pen = std::max(2.0, side / 10.0);
    QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    ring.adjust(pen / 2, pen / 2, -pen / 2, -pen / 2);

    QColor faint = kAccent;
    faint.setAlpha(60);
    p.setPen(QPen(faint, pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);

    if (mode_ == Mode::Spinning) {
        p.setPen(QPen(kAccent, pen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles anticlockwise in 1/16 degree; the arc turns clockwise.
        p.drawArc(ring, int(std::lround(-angle_ * 16)), -100 * 16);
        return;
    }
    const QRectF pie = ring.adjusted(pen, pen, -pen, -pen);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The pie grows clockwise from twelve o'clock.
    p.drawPie(pie, 90 * 16, int(std::lround(-pieAngle_ * 16)));
    if (!text_.isEmpty()) {
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(std::max(8, int(side / 4.5)));
        p.setFont(f);
        p.setPen(kInk);
        QRectF back = pie.adjusted(pie.width() * 0.22, pie.height() * 0.3, -pie.width() * 0.22,
                                   -pie.height() * 0.3);
        p.setBrush(QColor(255, 255, 255, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(back, 3, 3);
        p.setPen(kInk);
        p.drawText(pie, Qt::AlignCenter, text_);
    }
}

}  // namespace tessavo::ui
