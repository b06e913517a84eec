/*
 * Paints three linked widgets and turns pointer positions into hue, saturation and brightness.
 * Bind joins them: the bar's two signals bring its hue to the square, which keeps its own copy
 * beside saturation and value, and the square pushes each resulting colour to the box. Moves and
 * presses only refresh the display; a release, or a call of pick, also emits colourPicked. Before
 * Bind the square still works alone, with its own hue.
 */
#include "app/forms/ColourPicker.h"

#include "platform/ui/Style.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessavo::app {

namespace {

constexpr double kRadius = 4.0;

QPainterPath Rounded(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, kRadius, kRadius);
    return path;
}

}  // namespace

// ---- hue bar ----------------------------------------------------------------

HueBar::HueBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorPicker1"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(16, 60);
}

// Emits nothing, so pick() can place the marker without the hue coming back through the
// connections made in Bind.
void HueBar::setHue(int hue) {
    hue_ = std::clamp(hue, 0, 359);
    update();
}

int HueBar::hueAt(double y) const {
    // A drag can leave the widget, so the position is held to 0..1. Dividing by height - 1 lets
    // the last pixel row reach 359, and the max avoids dividing by zero in a bar one pixel high.
    // With height 121, y = 60 gives 0.5, then 179.5, rounded to 180.
    const double h = std::clamp(y / std::max(1, height() - 1), 0.0, 1.0);
    return std::clamp(static_cast<int>(std::lround(h * 359.0)), 0, 359);
}

void HueBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Seven stops at 0, 60 .. 300 and again 0, so both ends of the bar are red.
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
    p.fillPath(Rounded(r), g);
    p.setPen(tessavo::ui::kLine.darker(115));
    p.drawPath(Rounded(r));
    const double y = r.top() + r.height() * hue_ / 359.0;
    // A white ring inside a dark one keeps the marker visible on every hue.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, y - 3, width() - 1.0, 6), 2, 2);
    p.setPen(QPen(tessavo::ui::kInk, 1));
    p.drawRoundedRect(QRectF(0.5, y - 4, width() - 1.0, 8), 2, 2);
}

void HueBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setHue(hueAt(event->position().y()));
    emit hueMoved(hue_);
}

void HueBar::mouseMoveEvent(QMouseEvent* event) {
    // In a move event button() is always NoButton, so the held buttons are asked instead.
    if (!(event->buttons() & Qt::LeftButton)) return;
    setHue(hueAt(event->position().y()));
    emit hueMoved(hue_);
}

void HueBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setHue(hueAt(event->position().y()));
    emit huePicked(hue_);
}

// ---- colour box ------------------------------------------------------------------

ColourBox::ColourBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorBox1"));
    setMinimumSize(28, 28);
}

void ColourBox::setColour(const QColor& colour) {
    colour_ = colour;
    // The box shows the plain colour: with its alpha kept, a translucent one would mix with the
    // background.
    colour_.setAlphaF(1.0);
    update();
}

void ColourBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(Rounded(r), colour_);
    p.setPen(tessavo::ui::kLine.darker(115));
    p.drawPath(Rounded(r));
}

// ---- the square -----------------------------------------------------------------------

ColourQuad::ColourQuad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorQuad1"));
    setCursor(Qt::CrossCursor);
    setMinimumSize(60, 60);
}

// Either pointer may be null. The bar's present hue is taken over at once, while saturation and
// value stay; the closing show(false) fills the box without announcing a pick.
void ColourQuad::Bind(HueBar* hue, ColourBox* box) {
    hue_ = hue;
    box_ = box;
    if (hue_) {
        hueValue_ = hue_->hue();
        connect(hue_, &HueBar::hueMoved, this, [this](int h) {
            hueValue_ = h;
            show(false);
        });
        connect(hue_, &HueBar::huePicked, this, [this](int h) {
            hueValue_ = h;
            show(true);
        });
    }
    show(false);
}

// fromHsvF wants the hue as a part of the circle, so 180 becomes 0.5.
QColor ColourQuad::colour() const { return QColor::fromHsvF(hueValue_ / 360.0, saturation_, value_); }

void ColourQuad::pick(const QColor& colour) {
    const QColor hsv = colour.toHsv();
    // A grey has no hue and Qt reports -1 for it; it is taken as 0, which moves the bar to red.
    hueValue_ = std::max(0, hsv.hsvHue());
    saturation_ = hsv.hsvSaturationF();
    value_ = hsv.valueF();
    if (hue_) hue_->setHue(hueValue_);
    show(true);
}

// The one way out for every change: callers set the fields first, then come here. The name hides
// QWidget::show() in this class, so use setVisible(true) to show the widget.
void ColourQuad::show(bool picked) {
    update();
    if (box_) box_->setColour(colour());
    if (picked) emit colourPicked(colour());
}

// Left to right is saturation, bottom to top is brightness. In a 121 by 121 square the point (30,
// 90) gives saturation 0.25 and value 1 - 0.75 = 0.25.
void ColourQuad::moveTo(const QPointF& p) {
    saturation_ = std::clamp(p.x() / std::max(1, width() - 1), 0.0, 1.0);
    value_ = 1.0 - std::clamp(p.y() / std::max(1, height() - 1), 0.0, 1.0);
}

void ColourQuad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Rounded(r);
    // The two fills are plain rectangles; the clip rounds their corners. It is lifted before the
    // outline, whose outer half it would cut off.
    p.setClipPath(shape);
    // White to the pure hue across, then clear to black downwards, gives each point the colour
    // that moveTo reads there.
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsv(hueValue_, 255, 255));
    p.fillRect(r, across);
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(r, down);
    p.setClipping(false);
    p.setPen(tessavo::ui::kLine.darker(115));
    p.drawPath(shape);
    const QPointF at(r.left() + saturation_ * r.width(), r.top() + (1.0 - value_) * r.height());
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(at, 5, 5);
    p.setPen(QPen(tessavo::ui::kInk, 1));
    p.drawEllipse(at, 6.5, 6.5);
}

void ColourQuad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    moveTo(event->position());
    show(false);
}

void ColourQuad::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    moveTo(event->position());
    show(false);
}

void ColourQuad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    moveTo(event->position());
    show(true);
}

}  // namespace tessavo::app
