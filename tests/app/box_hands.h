#pragma once
// Message boxes answered as a person answers them: shown for real and their
// buttons pressed through the X server, in the order a test gives. The
// program's own modal windows are shown for real too, and file dialogs are
// answered from a script; everything asked is recorded.
#include "platform/ui/DialogSeam.h"
#include "tests/support/x_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace programtest {

// Message boxes and the program's own modal windows shown for real (a person
// answers them, here through the X server); file dialogs answered from a
// script, or shown for real once it has none left (showFileDialogs). Every
// request is recorded.
class RealMessages : public tessavo::ui::DialogBackend {
public:
    tessavo::ui::MessageAnswer showMessage(const tessavo::ui::MessageRequest& request) override {
        messages.push_back(request);
        return tessavo::ui::QtDialogBackend()->showMessage(request);
    }
    std::optional<std::filesystem::path> chooseFile(const tessavo::ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        if (files.empty() && showFileDialogs) return tessavo::ui::QtDialogBackend()->chooseFile(request);
        if (files.empty()) return std::nullopt;
        std::optional<std::filesystem::path> next = files.front();
        files.pop_front();
        return next;
    }
    std::optional<int> answerWindow(const tessavo::ui::ModalWindowRequest& request) override {
        windows.push_back(request.window);
        return std::nullopt;
    }
    std::vector<tessavo::ui::MessageRequest> messages;
    std::vector<tessavo::ui::FileDialogRequest> fileDialogs;
    std::deque<std::optional<std::filesystem::path>> files;  // nullopt: cancelled
    bool showFileDialogs = false;  // with no file left, the real dialog comes up
    std::vector<QString> windows;                            // the modal windows' names
};

// Presses a button of each message box as it comes up, through the X server,
// in the order given; `shown` runs first, while the box is up.
class BoxHands : public QObject {
public:
    BoxHands() {
        connect(&poll_, &QTimer::timeout, this, [this] { Look(); });
        poll_.start(40);
        // A timer is not called again while its own call runs: boxes that
        // come while one is being answered are seen by a second one.
        connect(&guard_, &QTimer::timeout, this, [this] { Unexpected(); });
        guard_.start(40);
    }
    void Then(QMessageBox::StandardButton button, std::function<void()> shown = {}) {
        steps_.push_back({button, std::move(shown)});
    }
    bool AllPressed() const { return steps_.empty() && !busy_; }
    std::vector<QString> texts;  // of the boxes, as they came

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (busy_ || !box || box == last_ || steps_.empty() || !box->isVisible()) return;
        busy_ = true;
        last_ = box;
        texts.push_back(box->text());
        Step step = std::move(steps_.front());
        steps_.pop_front();
        QTest::qWait(100);  // mapped and drawn
        if (step.shown) step.shown();
        QPointer<QMessageBox> still = box;
        if (still && still->button(step.button)) {
            QAbstractButton* b = still->button(step.button);
            XInput::Run([&](XInput& x) { x.Click(Global(b, b->rect().center())); });
        }
        // A click that did not reach the box (another window over it) is
        // counted, and the box answered, so that the test ends.
        if (!QTest::qWaitFor([&] { return !still || !still->isVisible(); }, 10000)) {
            ++missed;
            if (still) still->done(step.button);
        }
        busy_ = false;
    }

public:
    int missed = 0;      // boxes the click did not close
    int unexpected = 0;  // boxes no step was given for

private:
    // A box nobody expected (over the one being answered, or past the
    // script): counted, and closed so that the test ends.
    void Unexpected() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last_ || !box->isVisible() || !(busy_ || steps_.empty())) return;
        last_ = box;
        texts.push_back(box->text());
        ++unexpected;
        box->reject();
    }
    struct Step {
        QMessageBox::StandardButton button;
        std::function<void()> shown;
    };
    QTimer poll_, guard_;
    std::deque<Step> steps_;
    QPointer<QMessageBox> last_;
    bool busy_ = false;
};

}  // namespace programtest
