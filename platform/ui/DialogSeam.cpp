#include "platform/ui/DialogSeam.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"

namespace tessavo::ui {

namespace {

std::mutex& backendMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DialogBackend>& installedBackend() {
    static std::shared_ptr<DialogBackend> backend;
    return backend;
}

QString toQString(const std::filesystem::path& p) { return QFile::decodeName(p.native().c_str()); }

std::filesystem::path fromQString(const QString& s) {
    return std::filesystem::path(QFile::encodeName(s).toStdString());
}

const char* styleName(MessageStyle style) {
    switch (style) {
        case MessageStyle::Information: return "information";
        case MessageStyle::Question: return "question";
        case MessageStyle::Error: return "error";
        case MessageStyle::Plain: return "message";
        case MessageStyle::AbortRetryIgnore: return "abort/retry/ignore";
    }
    return "message";
}

// No screen and no script: take the default button. A message's text goes
// to stderr whether tracing is on or not: it stands in for the box nobody can
// see, so that a run without a display still says what went wrong.
class HeadlessBackend final : public DialogBackend {
public:
    MessageAnswer showMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "[%s] %s: %s\n", styleName(request.style),
                     request.caption.toLocal8Bit().constData(),
                     request.text.toLocal8Bit().constData());
        return DefaultAnswer(request.style);
    }
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<int> answerWindow(const ModalWindowRequest& request) override {
        tessavo::platform::Trace("ui", request.window.toStdString() + ": default answer " +
                                           std::to_string(request.defaultAnswer));
        return request.defaultAnswer;
    }
};

QApplication* guiApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Runs `fn` on the GUI thread and waits for it.
template <typename Fn>
void onGuiThread(QApplication* app, Fn&& fn) {
    if (tessavo::platform::OnGuiThread()) {
        fn();
    } else {
        QMetaObject::invokeMethod(app, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
    }
}

// The window a box or a file dialog belongs over: the modal window waiting
// for the answer, else the active one. The active window alone is not
// enough: a window manager may leave a frameless dialog without the
// keyboard, and a box without an owner goes wherever new windows go (the
// screen's corner, for some).
QWidget* dialogOwner() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// A short message makes a narrow box, and the window manager cuts its
// title ("ATTENTI... avo 2012"): the title bar shows the caption with the
// program's name after it, in a bold face, beside the frame's icon and
// buttons. The box is made at least that wide (within the screen).
void KeepTitleWhole(QMessageBox& box) {
    QString shown = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    constexpr int kFrameButtons = 160;  // the frame's icon, its three buttons and margins
    int width = QFontMetrics(font).horizontalAdvance(shown) + kFrameButtons;
    if (const QScreen* screen = box.screen()) width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    // The box sizes itself from its layout's minimum width (setMinimumWidth
    // it overrides): an empty row of that width sets the floor.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// A file's path is read as one piece, yet the box's label breaks a line
// after any "/": a path after other words on its line is cut after its first
// "/" however wide the box is. Such a path begins a line of its own (the
// words of a path with blanks in it stay together).
QString PathsOnLinesOfTheirOwn(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    bool wordOnLine = false;   // a word came before on this line
    bool lastHadSlash = false;  // the word before has a "/"
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('\n')) {
            out += text[i++];
            wordOnLine = lastHadSlash = false;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j] != QLatin1Char('\n') && text[j].isSpace()) ++j;
        qsizetype k = j;
        while (k < text.size() && !text[k].isSpace()) ++k;
        const QStringView blanks = QStringView(text).mid(i, j - i), word = QStringView(text).mid(j, k - j);
        const bool slash = word.contains(QLatin1Char('/'));
        if (slash && wordOnLine && !lastHadSlash && !blanks.isEmpty())
            out += QLatin1Char('\n');
        else
            out += blanks;
        out += word;
        if (!word.isEmpty()) {
            wordOnLine = true;
            lastHadSlash = slash;
        }
        i = k;
    }
    return out;
}

// The label's column is made at least as wide as the text's widest path
// (within what a box may take of the screen), so that a path that begins a
// line comes whole on it.
void KeepPathsWhole(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid) return;
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (word.contains(QLatin1Char('/'))) widest = std::max(widest, metrics.horizontalAdvance(word) + 2);
    if (widest == 0) return;
    // Past the width a box may have, Qt breaks lines anywhere: the label
    // stays within it (its icon and margins take about 120 pixels).
    if (const QScreen* screen = box.screen()) {
        const int screenWidth = screen->availableGeometry().width();
        const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
        widest = std::min(widest, boxLimit - 120);
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->addItem(new QSpacerItem(widest, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), column);
}

MessageAnswer fromButton(int button, MessageStyle style) {
    switch (button) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Abort: return MessageAnswer::Abort;
        case QMessageBox::Retry: return MessageAnswer::Retry;
        case QMessageBox::Ignore: return MessageAnswer::Ignore;
        default: return DefaultAnswer(style);
    }
}

// Notes a close of the box from its frame and ends the box, which Qt would
// otherwise refuse (no button of abort/retry/ignore is its escape button).
class FrameCloseWatch final : public QObject {
public:
    bool closed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            closed = true;
            static_cast<QMessageBox*>(watched)->done(QMessageBox::Abort);
            return true;
        }
        return false;
    }
};

MessageAnswer runMessageBox(const MessageRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (request.style) {
        case MessageStyle::Information: icon = QMessageBox::Information; break;
        case MessageStyle::Error: icon = QMessageBox::Critical; break;
        case MessageStyle::Plain: break;
        case MessageStyle::Question:
            icon = QMessageBox::Question;
            buttons = QMessageBox::Yes | QMessageBox::No;
            defaultButton = QMessageBox::Yes;
            break;
        case MessageStyle::AbortRetryIgnore:
            icon = QMessageBox::Warning;
            buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            defaultButton = QMessageBox::Abort;
            break;
    }
    const QString text = PathsOnLinesOfTheirOwn(request.text);
    QMessageBox box(icon, request.caption, text, buttons, dialogOwner());
    box.setDefaultButton(defaultButton);
    box.setTextFormat(Qt::PlainText);
    KeepTitleWhole(box);
    KeepPathsWhole(box, text);
    FrameCloseWatch frameClose;
    if (request.style == MessageStyle::AbortRetryIgnore) box.installEventFilter(&frameClose);
    // A question about something that has ended goes by itself.
    bool withdrawn = false;
    QTimer look;
    if (request.withdrawn) {
        QObject::connect(&look, &QTimer::timeout, &box, [&] {
            if (withdrawn || !request.withdrawn()) return;
            withdrawn = true;
            box.done(QMessageBox::NoButton);
        });
        look.start(50);
    }
    const int button = box.exec();
    if (withdrawn) return MessageAnswer::Withdrawn;
    return frameClose.closed ? MessageAnswer::Closed : fromButton(button, request.style);
}

std::optional<std::filesystem::path> runFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(dialogOwner(), request.title, toQString(request.directory),
                       request.filter);
    // Qt's own dialog behaves the same on every desktop and under test.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.fileName.empty()) dialog.selectFile(toQString(request.fileName));
    QTimer look;
    if (request.withdrawn) {
        QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
            if (request.withdrawn()) dialog.reject();
        });
        look.start(50);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return fromQString(files.first());
}

class QtBackend final : public DialogBackend {
public:
    MessageAnswer showMessage(const MessageRequest& request) override {
        QApplication* app = guiApplication();
        if (!app) return headless_.showMessage(request);
        MessageAnswer answer = DefaultAnswer(request.style);
        onGuiThread(app, [&] { answer = runMessageBox(request); });
        return answer;
    }
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override {
        QApplication* app = guiApplication();
        if (!app) return headless_.chooseFile(request);
        std::optional<std::filesystem::path> chosen;
        onGuiThread(app, [&] { chosen = runFileDialog(request); });
        return chosen;
    }
    std::optional<int> answerWindow(const ModalWindowRequest& request) override {
        if (!guiApplication()) return headless_.answerWindow(request);
        return std::nullopt;
    }

private:
    HeadlessBackend headless_;
};

}  // namespace

namespace {
std::atomic<int> dialogsUnderWay{0};
}  // namespace

int DialogsUnderWay() { return dialogsUnderWay.load(); }
DialogUnderWay::DialogUnderWay() { ++dialogsUnderWay; }
DialogUnderWay::~DialogUnderWay() { --dialogsUnderWay; }

std::shared_ptr<DialogBackend> QtDialogBackend() {
    static const auto backend = std::make_shared<QtBackend>();
    return backend;
}

std::shared_ptr<DialogBackend> SetDialogBackend(std::shared_ptr<DialogBackend> backend) {
    std::lock_guard lock(backendMutex());
    std::shared_ptr<DialogBackend> previous = std::move(installedBackend());
    installedBackend() = std::move(backend);
    return previous;
}

std::shared_ptr<DialogBackend> CurrentDialogBackend() {
    {
        std::lock_guard lock(backendMutex());
        if (installedBackend()) return installedBackend();
    }
    // The Qt backend falls back to the headless answers by itself when there
    // is no QApplication.
    return QtDialogBackend();
}

// --- ScriptedDialogs ----------------------------------------------------------

class ScriptedDialogs::Backend final : public DialogBackend {
public:
    MessageAnswer showMessage(const MessageRequest& request) override {
        std::lock_guard lock(mutex);
        messages.push_back(request);
        const bool needsAnswer = request.style == MessageStyle::Question ||
                                 request.style == MessageStyle::AbortRetryIgnore;
        if (!needsAnswer) return MessageAnswer::Ok;
        if (answers.empty()) {
            unscripted.push_back(request);
            return DefaultAnswer(request.style);
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override {
        std::lock_guard lock(mutex);
        fileDialogs.push_back(request);
        if (files.empty()) return std::nullopt;
        std::optional<std::filesystem::path> file = files.front();
        files.pop_front();
        return file;
    }

    std::optional<int> answerWindow(const ModalWindowRequest& request) override {
        std::lock_guard lock(mutex);
        windows.push_back(request);
        if (windowAnswers.empty()) {
            unscriptedWindows.push_back(request);
            return request.defaultAnswer;
        }
        const int answer = windowAnswers.front();
        windowAnswers.pop_front();
        return answer;
    }

    mutable std::mutex mutex;
    std::deque<MessageAnswer> answers;
    std::deque<int> windowAnswers;
    std::vector<ModalWindowRequest> windows;
    std::vector<ModalWindowRequest> unscriptedWindows;
    std::deque<std::optional<std::filesystem::path>> files;
    std::vector<MessageRequest> messages;
    std::vector<MessageRequest> unscripted;
    std::vector<FileDialogRequest> fileDialogs;
};

ScriptedDialogs::ScriptedDialogs() : backend_(std::make_shared<Backend>()) {
    previous_ = SetDialogBackend(backend_);
}

ScriptedDialogs::~ScriptedDialogs() { SetDialogBackend(std::move(previous_)); }

void ScriptedDialogs::answerNext(MessageAnswer answer) {
    std::lock_guard lock(backend_->mutex);
    backend_->answers.push_back(answer);
}

void ScriptedDialogs::pickNextFile(const std::filesystem::path& file) {
    std::lock_guard lock(backend_->mutex);
    backend_->files.emplace_back(file);
}

void ScriptedDialogs::cancelNextFile() {
    std::lock_guard lock(backend_->mutex);
    backend_->files.emplace_back(std::nullopt);
}

void ScriptedDialogs::answerNextWindow(int answer) {
    std::lock_guard lock(backend_->mutex);
    backend_->windowAnswers.push_back(answer);
}

std::vector<ModalWindowRequest> ScriptedDialogs::windows() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->windows;
}

std::vector<ModalWindowRequest> ScriptedDialogs::unscriptedWindows() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->unscriptedWindows;
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->messages;
}

std::vector<FileDialogRequest> ScriptedDialogs::fileDialogs() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->fileDialogs;
}

std::vector<MessageRequest> ScriptedDialogs::unscripted() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->unscripted;
}

std::size_t ScriptedDialogs::pendingAnswers() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->answers.size();
}

}  // namespace tessavo::ui
