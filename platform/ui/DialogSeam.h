#pragma once
// The one seam through which every modal question and file dialog passes.
//
// The program runs with the Qt backend (QMessageBox, QFileDialog). Tests put a
// ScriptedDialogs in place for the length of a test:
//
//     tessavo::ui::ScriptedDialogs dialogs;           // installs itself
//     dialogs.answerNext(MessageAnswer::No);           // the next question
//     dialogs.pickNextFile(dir / "room.tvo");          // the next file dialog
//     command.run();
//     EXPECT_EQ(dialogs.messages().at(0).textNumber, 232);
//
// The program's own modal windows that ask something (the exit window, for
// one) pass the same seam through RunModalWindow (platform/ui/ModalWindow.h):
//
//     dialogs.answerNextWindow(0);                     // the next such window
//
// Its destructor puts the previous backend back.

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QString>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessavo::ui {

// One of the program's own modal windows, about to be shown.
struct ModalWindowRequest {
    QString window;         // its class name, e.g. "TGoodbyeForm"
    int defaultAnswer = 0;  // what it answers when nobody can press a button
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // Both may be called from any thread.
    virtual MessageAnswer showMessage(const MessageRequest& request) = 0;
    virtual std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) = 0;
    // The answer for one of the program's own modal windows, or nothing to
    // let the window be shown for real (GUI thread only).
    virtual std::optional<int> answerWindow(const ModalWindowRequest& request) {
        (void)request;
        return std::nullopt;
    }
};

// Puts `backend` in place and returns the one it replaces. Null restores the
// built-in behaviour: Qt dialogs when a QApplication exists, otherwise the
// default answers (with the text on stderr) and cancelled file dialogs.
std::shared_ptr<DialogBackend> SetDialogBackend(std::shared_ptr<DialogBackend> backend);
std::shared_ptr<DialogBackend> CurrentDialogBackend();

// The backend with real windows. Calls from a thread other than the GUI
// thread are carried to it with a blocking queued call.
std::shared_ptr<DialogBackend> QtDialogBackend();

// How many questions, messages, file dialogs and modal windows of the
// program are being asked now, from their call until it has returned, on
// any thread. A box already closed whose call has not yet returned still
// counts: the code that asked it has not yet acted on the answer.
int DialogsUnderWay();
// Counts one for its life (the seam's own functions hold one).
class DialogUnderWay {
public:
    DialogUnderWay();
    ~DialogUnderWay();
    DialogUnderWay(const DialogUnderWay&) = delete;
    DialogUnderWay& operator=(const DialogUnderWay&) = delete;
};

// Answers from a script and a record of everything asked; thread-safe.
// A message box with no answer left gets its default answer (DefaultAnswer)
// and is listed in unscripted(); one-button boxes need no answer at all.
// A file dialog with no file left is cancelled.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers for the questions and abort/retry/ignore boxes, in order.
    void answerNext(MessageAnswer answer);
    void pickNextFile(const std::filesystem::path& file);
    void cancelNextFile();
    // The answer of the next modal window of the program's own (RunModalWindow);
    // a window with no answer left gets its default answer and is listed in
    // unscriptedWindows().
    void answerNextWindow(int answer);

    std::vector<MessageRequest> messages() const;
    std::vector<FileDialogRequest> fileDialogs() const;
    // Questions and abort/retry/ignore boxes asked with no answer scripted.
    std::vector<MessageRequest> unscripted() const;
    std::size_t pendingAnswers() const;
    std::vector<ModalWindowRequest> windows() const;
    std::vector<ModalWindowRequest> unscriptedWindows() const;

private:
    class Backend;
    std::shared_ptr<Backend> backend_;
    std::shared_ptr<DialogBackend> previous_;
};

}  // namespace tessavo::ui
