#pragma once
// Track bar, spin box, check box and number box that keep the change-event
// rules the program's handlers were written for:
//
//   - TrackBar and CheckBox: a value set from code runs OnChange when the
//     value changes, exactly as a change by the user does;
//   - SpinBox: a value set from code (setValue) runs no handler; only the
//     user's typing, arrows and wheel run OnChange;
//   - where a handler must not react to a change made in code, detach it for
//     that moment:
//
//         { tessavo::ui::DetachChange quiet(zoomBar); zoomBar.setValue(v); }
//
//   - NumberEdit (one-line number box): printable keys other than digits
//     are swallowed, never inserted; pasted text is held to digits too.
//
// OnChange is a plain std::function so that a handler can be swapped or
// detached; it runs on the GUI thread.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>

#include <functional>

namespace tessavo::ui {

// Holds OnChange; the controls below derive from it.
class ChangeHandler {
public:
    std::function<void()> OnChange;

protected:
    void fireChange() {
        if (OnChange) OnChange();
    }
};

// Takes a control's OnChange away until the end of the scope.
class DetachChange {
public:
    explicit DetachChange(ChangeHandler& control) : control_(control), saved_(std::move(control.OnChange)) {
        control_.OnChange = nullptr;
    }
    ~DetachChange() { control_.OnChange = std::move(saved_); }
    DetachChange(const DetachChange&) = delete;
    DetachChange& operator=(const DetachChange&) = delete;

private:
    ChangeHandler& control_;
    std::function<void()> saved_;
};

// A horizontal or vertical bar over a range of real values with a step
// ("frequency"); values are held exactly as set, within the range.
class TrackBar : public QSlider, public ChangeHandler {
    Q_OBJECT
public:
    explicit TrackBar(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    // The step of a move by the user (1 by default).
    void setFrequency(double step);

    // Clamped to the range; runs OnChange when the value changes.
    void setValue(double value);
    double value() const { return value_; }

private:
    void syncSlider();
    void onSliderMoved(int position);

    double min_ = 0;
    double max_ = 100;
    double step_ = 1;
    double value_ = 0;
    bool syncing_ = false;
};

class SpinBox : public QDoubleSpinBox, public ChangeHandler {
    Q_OBJECT
public:
    explicit SpinBox(QWidget* parent = nullptr);

    // From code: no handler runs. (Hides QDoubleSpinBox::setValue; call it on
    // a SpinBox, not through a base pointer.)
    void setValue(double value);

    // Runs after a key is released in the box, with the Qt key code.
    std::function<void(int key)> OnKeyUp;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool fromCode_ = false;
};

class CheckBox : public QCheckBox, public ChangeHandler {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);
};

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    // The digits as a number (0 when empty or too large for an int).
    int number() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tessavo::ui
