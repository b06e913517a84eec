#pragma once
// The wait window shown around long work: a borderless box in the middle of
// the screen with a picture, a message and a progress bar.
//
//     FormStatus->Label1->setText(_TLUM.GetText(10));
//     FormStatus->ProgressBar->setVisible(false);
//     FormStatus->show();
//     FormStatus->repaint();
//     ... work ...
//     FormStatus->hide();
//
// Showing it (from hidden) puts up the busy pointer and hides the progress
// bar again; hiding it restores the pointer. Its timer, running from
// creation, hides it once 5 s after start-up and then stops for good.
//
// It stays on top of the other windows, yet a question that comes up while
// it shows (a stalled connection, the proxy settings) must be readable: the
// wait window moves out of the way of a modal window, below it or above it.

#include <QTimer>
#include <QWidget>

#include "app/CursorHold.h"

class QLabel;
class QProgressBar;

class TFormStatus : public QWidget {
    Q_OBJECT
public:
    explicit TFormStatus(QWidget* parent = nullptr);
    ~TFormStatus() override;

    QWidget* Panel2 = nullptr;
    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Animate = nullptr;  // kept hidden
    QProgressBar* ProgressBar = nullptr;
    QTimer Timer;

    void FormShow();
    void FormHide();
    void TimerTimer();

    static constexpr int kTimerMs = 5000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnScreen();
    // Moves beside `window` where it would cover it.
    void StandAsideFrom(QWidget* window);
    TCursorHold busyCursor_{Qt::BusyCursor};
};

// The program's wait window (creation 14; null when none).
extern TFormStatus* FormStatus;
