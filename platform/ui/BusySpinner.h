#pragma once
// The loading indicator: a faint ring with a bright arc that turns, or, in
// progress mode, a pie filled to an angle with a percentage in the middle.
//
//     auto* spinner = new tessavo::ui::BusySpinner(list);
//     spinner->start();                 // turns by 5 degrees every 10 ms
//     ...
//     spinner->stop();
//
//     spinner->rotateBy(5);             // or turned by the owner's own timer
//     spinner->setProgress(120, "33%"); // pie to 120 degrees, text in the middle
//
// The spinner's own timer ticks only while the widget is visible.

#include <QTimer>
#include <QWidget>

namespace tessavo::ui {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Spinning, Progress };

    explicit BusySpinner(QWidget* parent = nullptr);

    void start();
    void stop();

    // The arc's start angle in degrees, kept within [0, 360).
    void setAngle(double degrees);
    double angle() const { return angle_; }
    void rotateBy(double degrees) { setAngle(angle_ + degrees); }

    // Switches to progress mode: the pie's end angle in degrees (0 to 360)
    // and the text shown over it.
    void setProgress(double endAngle, const QString& text);
    double progressAngle() const { return pieAngle_; }
    Mode mode() const { return mode_; }

    bool timerActive() const { return timer_.isActive(); }

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    Mode mode_ = Mode::Spinning;
    bool spinning_ = false;
    double angle_ = 0;
    double stepDegrees_ = 5;
    double pieAngle_ = 0;
    QString text_;
};

}  // namespace tessavo::ui
