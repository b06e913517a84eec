/*
 * Adapts Qt's input widgets so that their change events follow fixed rules on who caused the
 * change. The track bar keeps the exact real value itself and uses the integer QSlider as a mere
 * display and input device, with a flag that silences the slider while code moves it. The spin box
 * uses a similar flag to keep changes from code away from OnChange, while the check box passes on
 * each toggle. The number box filters keys before QLineEdit gets them.
 */
#include "platform/ui/ValueControls.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <cmath>

namespace tessavo::ui {

// --- TrackBar -------------------------------------------------------------------

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, &TrackBar::onSliderMoved);
    syncSlider();
}

void TrackBar::setRange(double minimum, double maximum) {
    if (maximum < minimum) std::swap(minimum, maximum);
    min_ = minimum;
    max_ = maximum;
    // Needed even though setValue follows: setValue returns early when the value still fits, and
    // the slider would keep its old scale. If the value no longer fits, as 80 in a new range of 0
    // to 50, setValue clamps it to 50 and OnChange runs.
    syncSlider();
    setValue(value_);
}

void TrackBar::setFrequency(double step) {
    // The step is a divisor in syncSlider, so zero, negative and NaN steps become 1.
    step_ = step > 0 ? step : 1;
    syncSlider();
}

void TrackBar::setValue(double value) {
    // NaN would pass through the clamp and, being unequal to itself, count as a change on each
    // call.
    if (std::isnan(value)) return;
    const double clamped = std::clamp(value, min_, max_);
    if (clamped == value_) return;
    value_ = clamped;
    syncSlider();
    fireChange();
}

void TrackBar::syncSlider() {
    // QSlider::setValue emits valueChanged at once, and without the flag onSliderMoved would round
    // value_ to the step grid. With range 0 to 100, step 10 and value 37, the slider goes to
    // position 4 while value_ stays 37, not 40.
    syncing_ = true;
    const int steps = static_cast<int>(std::lround((max_ - min_) / step_));
    QSlider::setRange(0, std::max(0, steps));
    QSlider::setValue(static_cast<int>(std::lround((value_ - min_) / step_)));
    setSingleStep(1);
    setPageStep(std::max(1, steps / 10));
    syncing_ = false;
}

void TrackBar::onSliderMoved(int position) {
    if (syncing_) return;
    // The last position can lie past the end: range 0 to 10 with step 4 gives lround(2.5) = 3
    // steps, and position 3 means 12, held to 10.
    const double v = std::clamp(min_ + position * step_, min_, max_);
    if (v == value_) return;
    value_ = v;
    fireChange();
}

// --- SpinBox --------------------------------------------------------------------

SpinBox::SpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(0);
    setKeyboardTracking(true);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double) {
        if (!fromCode_) fireChange();
    });
}

void SpinBox::setValue(double value) {
    // valueChanged arrives inside the base call, so the flag need only be set around it.
    fromCode_ = true;
    QDoubleSpinBox::setValue(value);
    fromCode_ = false;
}

void SpinBox::keyReleaseEvent(QKeyEvent* event) {
    QDoubleSpinBox::keyReleaseEvent(event);
    if (OnKeyUp) OnKeyUp(event->key());
}

// --- CheckBox -------------------------------------------------------------------

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // toggled comes for changes made in code as for clicks, and only when the
    // state changes.
    connect(this, &QCheckBox::toggled, this, [this](bool) { fireChange(); });
}

// --- NumberEdit -----------------------------------------------------------------

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
    // Pasted text is held to digits as well.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

int NumberEdit::number() const {
    bool ok = false;
    const int n = text().toInt(&ok);
    // toInt fails for an empty box and for digits beyond the int range, such as 99999999999; both
    // give 0.
    return ok ? n : 0;
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    // Printable keys other than digits are dropped. Enter and Esc still reach
    // the dialog's default and cancel buttons, as they did before the box saw
    // them; QLineEdit inserts neither.
    const QString typed = event->text();
    // Keys without printable text, such as arrows and Backspace, and Ctrl or Alt combinations such
    // as Ctrl+V skip the digit test and keep their usual effect.
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        const bool digit = typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9');
        if (!digit) {
            // An accepted key does not travel on to the parent widget.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace tessavo::ui
