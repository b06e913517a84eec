#pragma once
// Message boxes by text number.
//
// Every message of the program is a numbered text from the translation table
// with, as a rule, caption text 12. All of them go through one seam
// (platform/ui/DialogSeam.h) so that command logic runs without a person:
// tests install tessavo::ui::ScriptedDialogs and say what the next question
// is answered; without a QApplication and without a script the boxes answer
// with their default button and print the text on stderr.
//
// Safe to call from any thread: on the Qt path a call from a worker thread is
// carried out on the GUI thread and the worker waits for the answer.

#include <QString>

#include <functional>

namespace tessavo::ui {

// The caption most messages use.
inline constexpr int kDefaultCaption = 12;

enum class MessageStyle {
    Information,       // icon i, button OK
    Question,          // icon ?, buttons Yes and No
    Error,             // icon x, button OK
    Plain,             // no icon, button OK
    AbortRetryIgnore,  // warning icon, buttons Abort, Retry and Ignore
};

// Closed: an abort/retry/ignore box closed from its frame (the window
// manager's close) rather than answered: the person wants the program to
// end. Other boxes closed so answer as their escape button does.
// Withdrawn: the box went by itself, since what it asked about has ended
// (MessageRequest::withdrawn); nobody answered it.
enum class MessageAnswer { Ok, Yes, No, Abort, Retry, Ignore, Closed, Withdrawn };

// What one message box asks. Numbers are -1 where the text was not taken
// from the translation table by number.
struct MessageRequest {
    MessageStyle style = MessageStyle::Information;
    int textNumber = -1;
    int captionNumber = -1;
    QString text;
    QString caption;
    // Set for a question about something that may end while it is asked
    // (a transfer): looked at on the GUI thread while the box is shown, and
    // once it says true the box goes, answering Withdrawn. Must be safe to
    // call from the GUI thread for as long as the box may be shown.
    std::function<bool()> withdrawn;
};

// The button a box answers when nobody can press one (headless, or a script
// that ran out of answers): Ok for one-button boxes, No for questions, Abort
// for abort/retry/ignore.
MessageAnswer DefaultAnswer(MessageStyle style);

// Shows text `textNumber` with caption `captionNumber` and returns the answer.
MessageAnswer ShowMessage(MessageStyle style, int textNumber, int captionNumber = kDefaultCaption);

// For messages put together from a numbered text and something else (a file
// name, a count). `textNumber` records the text it was built from, if any.
// A negative caption number gives an empty caption.
MessageAnswer ShowMessageText(MessageStyle style, const QString& text,
                              int captionNumber = kDefaultCaption, int textNumber = -1);

// For the few boxes whose caption is no numbered text (a fixed word, or none).
MessageAnswer ShowMessageCaptioned(MessageStyle style, const QString& text, const QString& caption,
                                   int textNumber = -1);

// Shorthands for the five styles.
void InformationBox(int textNumber, int captionNumber = kDefaultCaption);
void ErrorBox(int textNumber, int captionNumber = kDefaultCaption);
void PlainBox(int textNumber, int captionNumber = kDefaultCaption);
// True when the answer is Yes.
bool QuestionBox(int textNumber, int captionNumber = kDefaultCaption);
MessageAnswer AbortRetryIgnoreBox(int textNumber, int captionNumber = kDefaultCaption);
// The same about something that may end while it is asked: the box goes by
// itself, answering Withdrawn, once `withdrawn` says true.
MessageAnswer AbortRetryIgnoreBox(int textNumber, int captionNumber, std::function<bool()> withdrawn);

}  // namespace tessavo::ui
