/*
 * Draws a strip of numbered ticks and a hair line into an image kept between paints, then copies
 * that image to the widget. The setters store state and schedule a paint instead of drawing;
 * paintEvent later reads that state through Paint and DrawBackground. Inside the image the order
 * is background, raised edge, ticks, hair line, so later parts cover earlier ones. Ticks and hair
 * line share one pen, which the label code must put back after switching to the text colour.
 */
#include "tools/forms/Ruler.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tessavo::tools {

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kFontFamily = "Liberation Sans";

// The font's family as registered from its file; the system's font of that
// name when the file cannot be read.
QString RulerFontFamily()
{
    // The lambda runs on the first call only, so the font file is registered once for the process
    // however many rulers ask for it.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString::fromLatin1(kFontFamily) : families.front();
    }();
    return family;
}

// A line the way the original canvas draws it: the end point itself is left
// out. Only horizontal and vertical lines are drawn here.
void CanvasLine(QPainter& c, int x0, int y0, int x1, int y1)
{
    // Without this test a line of no length would fall into the branch below and be stretched to
    // two pixels.
    if (x0 == x1 && y0 == y1)
        return;
    // QPainter includes the end point, so the end moves one pixel back towards the start: from y 2
    // to y 30 paints 2 to 29, and from 30 to 2 paints 30 to 3.
    if (x0 == x1)
        y1 += y1 > y0 ? -1 : 1;
    else
        x1 += x1 > x0 ? -1 : 1;
    c.drawLine(x0, y0, x1, y1);
}

// The text with its cell's top-left corner at (x, y).
void TextOut(QPainter& c, int x, int y, const QString& text)
{
    // drawText expects the baseline, so the ascent is added to get there from the top of the cell.
    c.drawText(x, y + QFontMetrics(c.font()).ascent(), text);
}

}  // namespace

TRuler::TRuler(QWidget* owner) : QWidget(owner)
{
    setFont(RulerFont());
    // Qt no longer clears the widget before a paint, so every path through Paint has to cover the
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TRuler::~TRuler() = default;

QFont TRuler::RulerFont()
{
    QFont f(RulerFontFamily());
    // 8 * 96 / 72 is 10.67, rounded to 11. A size in pixels keeps the text from following the
    // screen's reported dpi.
    f.setPixelSize(11);   // 8 points at 96 dpi
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void TRuler::SetFlat(bool flat)
{
    if (flat != flat_) {
        flat_ = flat;
        Repaint();
    }
}

void TRuler::SetEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        Repaint();
    }
}

void TRuler::SetBackColor(const QColor& colour)
{
    if (colour != backColour_) {
        backColour_ = colour;
        Repaint();
    }
}

void TRuler::SetRulerColor(const QColor& colour)
{
    if (colour != rulerColour_) {
        rulerColour_ = colour;
        Repaint();
    }
}

void TRuler::SetRulerOrientation(TRulerOrientation orientation)
{
    // The range is dropped even when the orientation stays the same, so a caller sets the range
    // after the orientation.
    rangeStart_ = -1;
    rangeEnd_ = -1;
    if (orientation != orientation_) {
        orientation_ = orientation;
        Repaint();
    }
}

void TRuler::SetScale(double scale)
{
    // Narrowed before comparing: 0.3 as a double differs from the stored 0.3f and would count as a
    // change on every call.
    const float s = static_cast<float>(scale);
    if (s != scale_) {
        scale_ = s;
        Repaint();
    }
}

void TRuler::SetPixelsRange(std::int32_t start, std::int32_t end)
{
    if (start < 0 || end < 0) {
        rangeStart_ = start;
        rangeEnd_ = end;
        return;
    }
    // The end follows every call, so the ticks always stop where the room does.
    rangeEnd_ = end;
    // A start at or beyond the new end is ignored and the earlier one stays: with 50 to 300 set, a
    // call with 400 and 200 leaves 50 to 200.
    if (start < rangeEnd_)
        rangeStart_ = start;
    Repaint();
}

void TRuler::SetHairLinePosition(QPoint screenPoint)
{
    const QPoint p = mapFromGlobal(screenPoint);
    const bool horizontal = orientation_ == 0 || orientation_ == 1;
    // Only the coordinate along the ruler counts, so moving the pointer across the strip causes no
    // repaint.
    if (horizontal ? p.x() == hairLine_.x() : p.y() == hairLine_.y())
        return;
    hairLine_ = p;
    const int v = horizontal ? p.x() : p.y();
    // A point beyond either end is stored as (-1, -1), which DrawHairLine takes as no line.
    if (v < 0 || v > (horizontal ? width() : height()))
        hairLine_ = QPoint(-1, -1);
    else
        Repaint();
}

int TRuler::ClientLength() const
{
    return orientation_ == 0 || orientation_ == 1 ? width() : height();
}

void TRuler::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    Paint(screen, event->rect());
}

void TRuler::Paint(QPainter& screen, const QRect& clip)
{
    if (!enabled_) {
        screen.fillRect(clip, backColour_);
        return;
    }
    DrawBackground(screen);
}

void TRuler::DrawBackground(QPainter& screen)
{
    const qreal ratio = devicePixelRatioF();
    // Rounded up so that a fractional screen scale leaves no uncovered edge: 101 wide at 1.5 gives
    // 152 device pixels, not 151.
    const QSize device(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (bitmap_.size() != device)
        bitmap_ = QImage(device, QImage::Format_RGB32);
    // From here on painting uses widget coordinates; a newly made image starts with a ratio of 1,
    // so this must come before the painter is opened.
    bitmap_.setDevicePixelRatio(ratio);
    bitmap_.fill(backColour_);

    QPainter c(&bitmap_);
    if (!flat_) {
        // A raised edge: light outside and white inside at the top and left,
        // dark outside and grey inside at the bottom and right.
        const int w = width(), h = height();
        c.setPen(QColor(227, 227, 227));
        c.drawLine(0, 0, w - 1, 0);
        c.drawLine(0, 0, 0, h - 1);
        c.setPen(QColor(105, 105, 105));
        c.drawLine(0, h - 1, w - 1, h - 1);
        c.drawLine(w - 1, 0, w - 1, h - 1);
        c.setPen(Qt::white);
        c.drawLine(1, 1, w - 2, 1);
        c.drawLine(1, 1, 1, h - 2);
        c.setPen(QColor(160, 160, 160));
        c.drawLine(1, h - 2, w - 2, h - 2);
        c.drawLine(w - 2, 1, w - 2, h - 2);
    }
    c.setPen(QPen(rulerColour_, 1));
    DrawTicks(c);
    DrawHairLine(c, hairLine_);
    c.end();

    screen.drawImage(QRect(0, 0, width(), height()), bitmap_);
}

void TRuler::DrawTicks(QPainter& c)
{
    c.setFont(font());
    const QFontMetrics fm(c.font());
    const int h0 = fm.height();
    // The depth taken by the numbers, which long ticks stop short of. With a text height of 13 and
    // a margin of 2 it is 16.
    const int band = textMargin_ + h0 + 1;
    const int W = width();
    const int H = height();
    const QPen tickPen = c.pen();
    const QColor textColour = palette().color(QPalette::WindowText);

    const int end = rangeEnd_ == -1 ? ClientLength() : rangeEnd_;
    float p = rangeStart_ == -1 ? 0.0f : static_cast<float>(rangeStart_);
    int n = static_cast<int>(firstNumber_);
    // A scale of 0 or less (or one too small to move on) would never reach the end.
    if (!(scale_ > 0.0f))
        return;

    // p is the pixel position and n the number there; both advance together. At a scale of 0.3,
    // ticks 100 numbers apart stand 30 pixels apart and labels every 500 stand 150 apart.
    while (static_cast<float>(end) > p) {
        // The zero tests here and below keep the remainder from dividing by zero.
        if (tickStep_ != 0 && n % tickStep_ == 0) {
            const bool longTick = p == 0.0f || (labelStep_ != 0 && n % labelStep_ == 0);
            const QString text = QString::number(n);
            const int w = fm.horizontalAdvance(text);
            const int at = static_cast<int>(p);
            switch (orientation_) {
            case 0:
                CanvasLine(c, at, tickOffset_, at, longTick ? H - band : H - band - 10);
                if (longTick) {
                    c.setPen(textColour);
                    TextOut(c, static_cast<int>(p - w / 2), H - textMargin_ - h0, text);
                    c.setPen(tickPen);
                }
                break;
            case 1:
                if (longTick) {
                    c.setPen(textColour);
                    TextOut(c, static_cast<int>(p - w / 2), textMargin_, text);
                    c.setPen(tickPen);
                    CanvasLine(c, at, band, at, H - tickOffset_);
                } else {
                    CanvasLine(c, at, H - 10, at, H - tickOffset_);
                }
                break;
            case 2:
                CanvasLine(c, tickOffset_, at, longTick ? W - band : W - band - 10, at);
                if (longTick) {
                    c.setPen(textColour);
                    // The text runs upwards from its starting point, so half its width is added to
                    // centre it: a label 20 wide at 150 starts at 160 and ends near 140.
                    DrawRotatedText(c, 90, text, static_cast<int>(p + w / 2), W - textMargin_ - fm.height());
                    c.setPen(tickPen);
                }
                break;
            default:
                break;
            }
        }
        ++n;
        const float next = p + scale_;
        // A step below float precision leaves p unchanged and the loop would never end: near 1000,
        // adding 0.00001 is lost.
        if (next == p)
            break;
        p = next;
    }
}

// Takes y before x, unlike TextOut.
void TRuler::DrawRotatedText(QPainter& c, int angle, const QString& text, int y, int x)
{
    c.save();
    // Moving the origin first makes the text turn about its own corner instead of the ruler's.
    c.translate(x, y);
    c.rotate(-angle);   // counter-clockwise on screen, as the canvas turns its text
    TextOut(c, 0, 0, text);
    c.restore();
}

void TRuler::DrawHairLine(QPainter& c, QPoint point)
{
    if (point.x() < 0 && point.y() < 0)
        return;
    if (orientation_ == 0 || orientation_ == 1)
        CanvasLine(c, point.x(), tickOffset_, point.x(), height() - textMargin_);
    else
        CanvasLine(c, tickOffset_, point.y(), width() - textMargin_, point.y());
}

}  // namespace tessavo::tools
