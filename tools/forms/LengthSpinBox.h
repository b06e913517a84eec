#pragma once
// A whole-number box with spin arrows whose text is what matters: the start
// window's length boxes. Unlike tessavo::ui::SpinBox its change event comes
// with every edit of the text (each key typed, each arrow step), and the text
// may hold anything for a moment, since the handler filters it itself;
// setting the text or the value from code runs no handler.
//
//     auto* a = new LengthSpinBox(window);
//     a->setSpinRange(10, 10000, 10);
//     a->OnChange = [this, a] { onTextBoxChangeTracking(a); };
//     a->setText("450");                 // no handler runs

#include <QAbstractSpinBox>

#include "platform/ui/ValueControls.h"

namespace tessavo::tools {

class LengthSpinBox : public QAbstractSpinBox, public tessavo::ui::ChangeHandler {
    Q_OBJECT
public:
    explicit LengthSpinBox(QWidget* parent = nullptr);

    // The range and step of the arrows (typed text is not held to it).
    void setSpinRange(int minimum, int maximum, int step);

    QString text() const;
    // From code: no handler runs.
    void setText(const QString& text);
    // The text as a whole number, 0 when it is not one.
    int value() const;
    void setValue(int value) { setText(QString::number(value)); }

    // The box's text field.
    QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}

protected:
    StepEnabled stepEnabled() const override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int step_ = 1;
    bool fromCode_ = false;
};

}  // namespace tessavo::tools
