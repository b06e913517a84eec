/*
 * Keeps the text field as the only store of the number: value() parses it on demand and stepBy
 * writes it back. Typing and arrow steps call fireChange, while setText alone does not.
 */
#include "tools/forms/LengthSpinBox.h"

#include <QLineEdit>

#include <algorithm>

namespace tessavo::tools {

LengthSpinBox::LengthSpinBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
        if (!fromCode_) fireChange();
    });
}

void LengthSpinBox::setSpinRange(int minimum, int maximum, int step)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, since std::clamp in stepBy needs ordered
    // bounds.
    maximum_ = std::max(minimum, maximum);
    step_ = step;
}

QString LengthSpinBox::text() const
{
    return lineEdit()->text();
}

void LengthSpinBox::setText(const QString& text)
{
    if (lineEdit()->text() == text)
        return;
    fromCode_ = true;
    lineEdit()->setText(text);
    fromCode_ = false;
}

int LengthSpinBox::value() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

QAbstractSpinBox::StepEnabled LengthSpinBox::stepEnabled() const
{
    StepEnabled e = StepNone;
    const int v = value();
    if (v < maximum_) e |= StepUpEnabled;
    if (v > minimum_) e |= StepDownEnabled;
    return e;
}

void LengthSpinBox::stepBy(int steps)
{
    // The sum is 64-bit so that it cannot overflow before clamping. With range 10 to 10000 and
    // step 10, 9995 steps up to 10000.
    const long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * step_;
    const int v = static_cast<int>(std::clamp<long long>(next, minimum_, maximum_));
    // Empty text also reads as 0, so a step that lands on 0 must still write it.
    if (v == value() && !text().isEmpty())
        return;
    setText(QString::number(v));
    // An arrow step is the user's edit.
    fireChange();
}

QValidator::State LengthSpinBox::validate(QString&, int&) const
{
    // The change handler keeps the digits itself.
    return QValidator::Acceptable;
}

}  // namespace tessavo::tools
