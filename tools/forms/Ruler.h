#pragma once
// A ruler beside the 3D view: a strip of ticks with numbers, horizontal or
// vertical. The whole ruler is painted into one picture first and copied to
// the screen in one step, so a repaint never shows half a ruler. Its numbers
// are in Liberation Sans loaded from the font's file, so they look the same
// on every machine.
//
// Ticks: one every `scale` pixels from the range start (a number each), a
// short tick every 100 numbers and a long one with its number every 500 (and
// at the very first pixel), up to the range end.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>

namespace tessavo::tools {

// 0: horizontal, ticks hang from the top edge, numbers below them;
// 1: horizontal, ticks rise from the bottom edge, numbers at the top;
// 2: vertical, ticks from the left edge, numbers at the right reading upwards;
// 3: vertical range and hair line, no ticks.
using TRulerOrientation = int;

class TRuler : public QWidget {
    Q_OBJECT
public:
    explicit TRuler(QWidget* owner = nullptr);
    ~TRuler() override;

    void SetFlat(bool flat);
    void SetEnabled(bool enabled);
    void SetBackColor(const QColor& colour);
    void SetRulerColor(const QColor& colour);
    void SetRulerOrientation(TRulerOrientation orientation);
    void SetScale(double scale);
    // Pixels of the first tick and where the ticks stop; a negative value
    // puts back the whole client length.
    void SetPixelsRange(std::int32_t start, std::int32_t end);
    // A point in screen coordinates.
    void SetHairLinePosition(QPoint screenPoint);

    bool Flat() const { return flat_; }
    QColor BackColor() const { return backColour_; }
    QColor RulerColor() const { return rulerColour_; }
    TRulerOrientation Orientation() const { return orientation_; }
    float Scale() const { return scale_; }
    std::int32_t RangeStart() const { return rangeStart_; }
    std::int32_t RangeEnd() const { return rangeEnd_; }
    QPoint HairLine() const { return hairLine_; }

    // The ruler's numbers: Liberation Sans from its file, 8 points.
    static QFont RulerFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Paint(class QPainter& screen, const QRect& clip);
    void DrawBackground(QPainter& screen);
    void DrawTicks(QPainter& c);
    void DrawHairLine(QPainter& c, QPoint point);
    void DrawRotatedText(QPainter& c, int angle, const QString& text, int y, int x);
    void Repaint() { update(); }
    int ClientLength() const;

    double firstNumber_ = 0.0;
    bool flat_ = false;
    QColor rulerColour_{Qt::black};
    QColor backColour_{240, 240, 240};
    float scale_ = 0.3f;
    std::int32_t tickStep_ = 100;
    std::int32_t labelStep_ = 500;
    std::int32_t tickOffset_ = 2;
    std::int32_t textMargin_ = 2;
    QPoint hairLine_{-1, -1};
    TRulerOrientation orientation_ = 0;
    bool enabled_ = true;
    QImage bitmap_;
    std::int32_t rangeStart_ = -1;
    std::int32_t rangeEnd_ = -1;
};

}  // namespace tessavo::tools
