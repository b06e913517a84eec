#pragma once
// The price box: a small modal window in which the cost report lets the
// person type a whole-number price for an element. Only digits can be typed
// (no sign, no decimal separator); the arrows step the price by 10 up to
// 10000. OK clears the cancelled flag; Cancel and the window's close leave
// it set.
//
//     TForm1 price(parent);
//     price.Edit1->setText(QString::number(current));
//     price.UpDown1->setValue(int(current));
//     price.exec();
//     if (!price.Cancelled) newPrice = price.Edit1->text().toInt();

#include <QDialog>

#include "platform/ui/ToolDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Two arrows that step a whole number within a range.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int maximum, int step, QWidget* parent = nullptr);
    int value() const { return value_; }
    // Kept within 0 to the maximum; valueChanged when it changes.
    void setValue(int value);
    void stepBy(int steps) { setValue(value_ + steps * step_); }

    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;

signals:
    void valueChanged(int value);

private:
    int value_ = 0;
    int maximum_;
    int step_;
};

class TForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    static constexpr int kMaximum = 10000;
    static constexpr int kStep = 10;

    explicit TForm1(QWidget* parent = nullptr);

    bool Cancelled = true;

    // Whether a typed character reaches the box: digits and backspace.
    static bool Edit1KeyPress(QChar key);
    void Button1Click();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    // The arrows beside the box; their value goes into the box.
    TUpDown* UpDown1 = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The price box made at start-up (creation 18; null when none).
extern TForm1* Form1;
