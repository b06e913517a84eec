#pragma once
// An application-wide pointer shape held while something lasts (a panel at
// work, the walk-through's hidden pointer): put on Qt's override stack once
// however often it is asked for, taken off once, and taken off when its
// holder goes, so that the stack stays balanced.
#include <QCursor>
#include <QGuiApplication>

class TCursorHold {
public:
    explicit TCursorHold(Qt::CursorShape shape) : shape_(shape) {}
    ~TCursorHold() { Set(false); }
    TCursorHold(const TCursorHold&) = delete;
    TCursorHold& operator=(const TCursorHold&) = delete;

    void Set(bool on) {
        if (on == held_) return;
        held_ = on;
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(shape_));
        else
            QGuiApplication::restoreOverrideCursor();
    }
    bool Held() const { return held_; }

private:
    Qt::CursorShape shape_;
    bool held_ = false;
};
