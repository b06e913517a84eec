#pragma once
// The colour picker of the surface panel: a hue bar (ColorPicker1) bound to a
// saturation and brightness square (ColorQuad1), which shows its colour in a
// colour box (ColorBox1).
//
//     auto* hue = new HueBar(panel);
//     auto* quad = new ColourQuad(panel);
//     auto* box = new ColourBox(panel);
//     quad->Bind(hue, box);
//     QObject::connect(quad, &ColourQuad::colourPicked, ...);   // OnChange
//
// While the pointer drags, the square, the bar and the box follow it;
// colourPicked comes once the button is let go (on the square or the bar),
// not for every move: each pick recolours a layer.

#include <QColor>
#include <QWidget>

namespace tessavo::app {

class HueBar : public QWidget {
    Q_OBJECT
public:
    explicit HueBar(QWidget* parent = nullptr);
    int hue() const { return hue_; }  // 0 .. 359
    void setHue(int hue);
    QSize sizeHint() const override { return {18, 120}; }

signals:
    void hueMoved(int hue);   // while dragging
    void huePicked(int hue);  // the button let go

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int hueAt(double y) const;
    int hue_ = 0;
};

class ColourBox : public QWidget {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{Qt::red};
};

class ColourQuad : public QWidget {
    Q_OBJECT
public:
    explicit ColourQuad(QWidget* parent = nullptr);
    // The hue comes from the bar; the colour goes to the box.
    void Bind(HueBar* hue, ColourBox* box);
    QColor colour() const;
    // Picks a colour as the user would (the picked signal follows).
    void pick(const QColor& colour);
    QSize sizeHint() const override { return {120, 120}; }

signals:
    void colourPicked(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(const QPointF& p);
    void show(bool picked);

    HueBar* hue_ = nullptr;
    ColourBox* box_ = nullptr;
    int hueValue_ = 0;
    double saturation_ = 1.0;
    double value_ = 1.0;
};

}  // namespace tessavo::app
