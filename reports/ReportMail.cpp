/*
 * Sends the report through xdg-email as four attachments from a temporary folder. SendReportMail
 * makes the folder, gives it to the one MailFolderKeeper, fills it and, when all four files are
 * there, passes them to SendMapiMail, which starts the process without waiting for it. The outcome
 * arrives later through the event loop in FinishMail, which may show a message and then calls the
 * callback. After a failure the folder goes at once; after a success it stays, since the mail
 * program may still be reading from it.
 */
#include "reports/ReportMail.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/codepage/CodePage.h"
#include "geometry/GlobalClasses/PolishLetters.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportTrace.h"
#include "resources/Tlumaczenie.h"

namespace fs = std::filesystem;

namespace tessavo::reports {

namespace {

// Page, project, screenshot and logo: a send goes out with all of them or not at all.
constexpr int kAttachmentCount = 4;

// The folder of the last send. Removed by the next send and, at the latest,
// when the program ends (static destruction).
class MailFolderKeeper {
public:
    ~MailFolderKeeper() { Remove(); }
    // The old folder is removed before the new one is taken, so at most one is held. An empty path
    // is allowed and leaves nothing held.
    void Replace(const fs::path& folder) {
        std::lock_guard lock(mutex_);
        RemoveLocked();
        folder_ = folder;
    }
    void Remove() {
        std::lock_guard lock(mutex_);
        RemoveLocked();
    }
    fs::path Current() const {
        std::lock_guard lock(mutex_);
        return folder_;
    }

private:
    // The caller must hold `mutex_`, which is not recursive and so cannot be locked again here.
    // File system errors go into `ec` instead of being thrown, which matters because the
    // destructor comes this way; the path is forgotten even if the removal failed.
    void RemoveLocked() {
        if (folder_.empty()) return;
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
    mutable std::mutex mutex_;
    fs::path folder_;
};

MailFolderKeeper& Keeper() {
    static MailFolderKeeper keeper;
    return keeper;
}

// A new private (0700) folder below the program's temporary folder.
fs::path MakePrivateFolder() {
    const fs::path root = GetTempDirectoryPath();
    if (root.empty()) return {};
    // mkdtemp writes the real name over the six X, so the string must be writable and holds the
    // new folder's path afterwards.
    std::string pattern = (root / "report-mail-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return fs::path(pattern);
}

bool WriteBytes(const fs::path& file, std::string_view bytes) {
    return tessavo::platform::ReplaceFileWith(file, bytes, 0600);
}

bool IsExistingFile(const fs::path& file) {
    // With `ec` a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

// The state of one xdg-email process, shared by the handlers of its two signals. `finished` lets
// only the first of them report.
struct MailRun {
    QProcess* process = nullptr;
    fs::path folder;
    bool showErrors = false;
    std::function<void(const MailResult&)> done;
    bool finished = false;
};

void FinishMail(MailRun& run, int exitCode, bool failedToStart) {
    if (run.finished) return;  // a failure may be reported twice
    run.finished = true;
    MailResult result;
    result.exitCode = exitCode;
    result.sent = exitCode == 0;
    // A failed start takes the text of code 3, no mail program found, while `exitCode` in the
    // result stays -1. A crash also comes with -1 but gets the default text.
    result.text = MailResultText(failedToStart ? 3 : exitCode, run.folder);
    Trace(result.sent ? std::string("report e-mail handed to the mail program")
                      : "report e-mail: xdg-email failed with code " + std::to_string(exitCode));
    // `showErrors` governs the success message as well, since MailResultText has a text for code 0
    // too.
    if (run.showErrors && !result.text.isEmpty()) {
        tessavo::ui::ShowMessageText(
            result.sent ? tessavo::ui::MessageStyle::Information : tessavo::ui::MessageStyle::Plain,
            result.text, -1);
    }
    // This runs inside a signal of the process itself, so deleting it directly would destroy the
    // sender and the running handler.
    run.process->deleteLater();
    // Moved out of the run first, so that whatever the callback holds is released when this
    // function ends and not only with the process.
    auto done = std::move(run.done);
    if (done) done(result);
}

}  // namespace

std::string MakeMailBaseName(const QString& customerName) {
    // Blanks and control characters at both ends go (as any code up to 0x20).
    qsizetype first = 0, last = customerName.size();
    while (first < last && customerName.at(first).unicode() <= 0x20) ++first;
    while (last > first && customerName.at(last - 1).unicode() <= 0x20) --last;
    // The order matters: Polish letters are converted and blanks turned into '_' before the last
    // step, whose list of allowed characters has neither. " Biuro Nowe " becomes "biuro_nowe"; an
    // empty name stays empty, and the page is then called "_report.htm".
    const QString lower = customerName.mid(first, last - first).toLower();
    std::string s = ConvertPolishLetters(tessavo::QStringToCp1250(lower), PolishMode::WIN2BRAK);
    for (char& c : s)
        if (c == ' ') c = '_';
    return KeepAllowedCharacters(s, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567890_-");
}

QString MailSubject(const QString& typedName) {
    QString subject = _TLUM.GetText(339);
    // The name goes in as typed, not in its file name form; an empty one leaves no trailing comma.
    if (!typedName.isEmpty()) subject += QStringLiteral(", ") + typedName;
    return subject;
}

// Only the text for code 0 names the folder, because that is the case in which the files are kept.
QString MailResultText(int exitCode, const fs::path& folder) {
    switch (exitCode) {
    case 0:
        return QStringLiteral(
                   "Your mail program was asked to open a new message with the report attached. "
                   "Mail programs reached through a plain mailto: link leave the attachments out; "
                   "the four files are in %1 until the next report is sent or the program ends.")
            .arg(QString::fromStdString(folder.string()));
    case 2:  // a file does not exist
        return QStringLiteral("One or more files could not be located. No message was sent.");
    case 5:  // no permission to read a file
        return QStringLiteral("One or more files could not be located. No message was sent.");
    case 3:  // no tool to open a mail program
        return QStringLiteral("No mail program was found. No message was sent.");
    case 4:  // the mail program failed
        return QStringLiteral(
            "One or more unspecified errors occurred while sending the message. It is not known if "
            "the message was sent.");
    default:
        return QStringLiteral("Unidentified error (%1). No message was sent.").arg(exitCode);
    }
}

void SendMapiMail(const QString& subject, const QString& body, bool showErrors,
                  const std::vector<fs::path>& attachments, std::function<void(const MailResult&)> done) {
    // Exactly four files are a precondition: with another number nothing is started and `done` is
    // not called. SendReportMail checks the number beforehand.
    if (attachments.size() != kAttachmentCount) return;
    // The arguments go to the process as a list without a shell, so blanks and quotes in a subject
    // or path need no quoting.
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!body.isEmpty()) args << QStringLiteral("--body") << body;
    for (const auto& file : attachments)
        args << QStringLiteral("--attach") << QString::fromStdString(fs::absolute(file).string());
    auto run = std::make_shared<MailRun>();
    run->process = new QProcess;
    // The success text names this folder for all files, so the attachments must lie together.
    run->folder = attachments.front().parent_path();
    run->showErrors = showErrors;
    run->done = std::move(done);
    QProcess* process = run->process;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The connections hold the state; they go with the process.
    QObject::connect(process, &QProcess::errorOccurred, process, [run](QProcess::ProcessError error) {
        // A process that could not start emits no `finished`, so this is the only word of it.
        // Other errors are not reported here; after a crash `finished` still comes.
        if (error == QProcess::FailedToStart) FinishMail(*run, -1, true);
    });
    QObject::connect(process, &QProcess::finished, process, [run](int exitCode, QProcess::ExitStatus status) {
        FinishMail(*run, status == QProcess::NormalExit ? exitCode : -1, false);
    });
    Trace("report e-mail: starting xdg-email with 4 attachments");
    process->start(QStringLiteral("xdg-email"), args);
}

bool SendReportMail(const ReportMailRequest& request, std::function<void(const MailResult&)> done) {
    const fs::path folder = MakePrivateFolder();
    // The previous send's files go here, before anything new is written, even if this send fails
    // later. When no folder could be made, the empty path leads to an empty list and to the
    // failure branch below.
    Keeper().Replace(folder);
    std::vector<fs::path> attachments;
    if (!folder.empty() && request.model) {
        const std::string base = MakeMailBaseName(request.customerName);
        const fs::path page = folder / (base + "_report.htm");
        const fs::path project = folder / (base + "_project.tvo");
        const fs::path screen = folder / (base + "_screen.jpg");
        const fs::path logo = folder / "rubeta_logo.jpg";
        // A file that cannot be written is left out and the rest are still tried; the count below
        // then shows that one is missing.
        if (WriteBytes(page, BuildReportHtml(*request.model, screen.filename().string()))) attachments.push_back(page);
        if (request.saveProject && request.saveProject(project)) attachments.push_back(project);
        if (SaveViewScreenshot(request.capture, screen)) attachments.push_back(screen);
        if (SaveLogoFromResource(logo)) attachments.push_back(logo);
    }
    bool complete = attachments.size() == kAttachmentCount;
    // The project comes from the caller's function, so its answer is checked against what really
    // lies on the disk.
    for (const auto& file : attachments) complete = complete && IsExistingFile(file);
    if (!complete) {
        Trace("report e-mail: the files could not all be written");
        Keeper().Remove();
        tessavo::ui::ErrorBox(57);
        return false;
    }
    SendMapiMail(MailSubject(request.customerName), QString(), true, attachments,
                 [done = std::move(done)](const MailResult& result) {
                     // Nothing for a mail program to read: the files can go now.
                     if (!result.sent) Keeper().Remove();
                     // Called after the removal, so on a failure the callback already finds
                     // CurrentReportMailFolder empty.
                     if (done) done(result);
                 });
    // True means only that the start of xdg-email was requested; the outcome comes through `done`,
    // which is not called when this function returns false.
    return true;
}

fs::path CurrentReportMailFolder() { return Keeper().Current(); }

void RemoveReportMailFolder() { Keeper().Remove(); }

}  // namespace tessavo::reports
