#include "app/commands/Projects.h"
#include "platform/trace/Trace.h"

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/CommandServices.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "net/NetModule.h"
#include "platform/codepage/NoCase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace tessavo::app {

namespace {

using tessavo::ui::MessageAnswer;
using tessavo::ui::MessageStyle;

QString FileNameText(const fs::path& file) { return QFile::decodeName(file.c_str()); }

// The bytes of a local file. A path that names no file (a web address from a
// link, a file gone meanwhile) gives no bytes and no error, as an empty
// file does; a file that is there but cannot be read, or is too big to be a
// project, gives the reason. A file whose start is not a project's is not
// read further (notProject).
struct FileBytes {
    TMemoryStream bytes;
    QString error;
    bool notProject = false;
};

QString Megabytes(std::uintmax_t bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0) + QStringLiteral(" MB");
}

FileBytes ReadFileBytes(const fs::path& file) {
    FileBytes out;
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return out;
    if (!fs::is_regular_file(file, ec)) {
        out.error = QStringLiteral("not a file");
        return out;
    }
    QFile f(FileNameText(file));
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = f.errorString();
        return out;
    }
    // The header first: a file that is no project is refused without
    // reading the rest, however big it is.
    const QByteArray head = f.read(kProjectHeadBytes);
    if (f.error() != QFileDevice::NoError) {
        out.error = f.errorString();
        return out;
    }
    {
        TMemoryStream start(std::string(head.constData(), static_cast<std::size_t>(head.size())));
        TProjectFileHeader header;
        if (ReadProjectHeader(start, header) == ProjectFileError::WrongMagic) {
            out.notProject = true;
            return out;
        }
    }
    const std::uintmax_t size = static_cast<std::uintmax_t>(f.size());
    if (size > kMaxProjectFileBytes) {
        out.error = QStringLiteral("the file is too big for a project (%1; a project has at most %2)")
                        .arg(Megabytes(size), Megabytes(kMaxProjectFileBytes));
        return out;
    }
    std::string data(head.constData(), static_cast<std::size_t>(head.size()));
    data.resize(static_cast<std::size_t>(std::max<std::uintmax_t>(size, data.size())));
    std::size_t filled = static_cast<std::size_t>(head.size());
    while (filled < data.size()) {
        const qint64 n = f.read(data.data() + filled, static_cast<qint64>(data.size() - filled));
        if (n < 0) {
            out.error = f.errorString();
            return out;
        }
        if (n == 0) break;  // the file got shorter meanwhile
        filled += static_cast<std::size_t>(n);
    }
    data.resize(filled);
    // A file that grew meanwhile is taken as far as it was when measured.
    out.bytes = TMemoryStream(std::move(data));
    return out;
}

// What reading a file whose start is not a project's gives.
int NotProjectResult(const fs::path& file) { return HasProjectExtension(file) ? -2 : -1; }

void ShowLoadError(const QString& second, int textNumber) {
    tessavo::ui::ShowMessageText(MessageStyle::Error, _TLUM.GetText(22) + QStringLiteral(".\n") + second,
                                 tessavo::ui::kDefaultCaption, textNumber);
}

void EnsureFolder(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
}

}  // namespace

// ---- names and folders ---------------------------------------------------------------

fs::path ProjectsFolder() {
    fs::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        base = fs::path(data);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    return base.empty() ? fs::path() : base / "tessavo";
}

bool HasProjectExtension(const fs::path& file) {
    return tessavo::platform::EqualsAsciiNoCase(file.extension().string(), ".tvo");
}

fs::path WithProjectExtension(const fs::path& file) {
    if (file.empty() || HasProjectExtension(file)) return file;
    fs::path out = file;
    out += ".tvo";
    return out;
}

QString FilterProjectName(const QString& name) {
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-')
            kept.append(c);
    }
    return kept;
}

// ---- the commands ----------------------------------------------------------------------

ProjectCommands::ProjectCommands(TObjectsManager& document, TProjectsWindow& window)
    : document_(document), edits_(EditsOf(document)), services_(ServicesOf(document)), window_(window) {}

ProjectCommands::~ProjectCommands() = default;

void ProjectCommands::AbandonOpen() {
    apply_.reset();
    opening_ = false;
}

int ProjectCommands::LoadProjectAsking(TStream& bytes, const fs::path& file, bool keepAccepting) {
    loadRefusal_.clear();
    if (!HasProjectExtension(file)) return -1;
    bytes.SetPosition(0);
    int result = services_.LoadProject(&bytes);
    loadRefusal_ = services_.LastProjectLoad().RefusalText();
    if (result != -4) return result;
    const QString question = _TLUM.GetText(24) + QStringLiteral("\r\n") + _TLUM.GetText(138) +
                             QStringLiteral("\r\n\r\n") + _TLUM.GetText(21);
    if (tessavo::ui::ShowMessageText(MessageStyle::Question, question, tessavo::ui::kDefaultCaption, 24) !=
        MessageAnswer::Yes) {
        return -4;
    }
    services_.SetAcceptDatabaseMismatch(true);
    // The first read stopped where it found the database: read it all again.
    bytes.SetPosition(0);
    result = services_.LoadProject(&bytes);
    loadRefusal_ = services_.LastProjectLoad().RefusalText();
    if (!keepAccepting) services_.SetAcceptDatabaseMismatch(false);
    return result;
}

struct ProjectCommands::OpenJob {
    fs::path file;
    bool startup = false;        // the start-up project handed over
    bool keepAccepting = false;  // the consent to another database stays on for the run
    TProjectReadContext context;
    // Off the GUI thread:
    FileBytes read;
    bool missing = false;  // no file of that name when it was read
    bool checked = false;  // parsed
    TProjectFileRead parsed;
};

int ProjectCommands::onOpenProjectLabelClick() {
    if (opening_) return kReading;
    editingAtOpen_ = window_.EditingActive();
    if (services_.InCupboardMode()) {
        // The designer's projects; the designer asks first when its design has
        // changes that are not saved.
        if (OpenCupboardProject) OpenCupboardProject();
        return kKept;
    }
    if (edits_.Modified()) {
        window_.HidePopupForm();
        if (!tessavo::ui::QuestionBox(232, 233)) return kKept;
    }

    auto job = std::make_shared<OpenJob>();
    loadRefusal_.clear();
    if (std::optional<QString> startup = window_.TakeStartupProject()) {
        job->file = QFile::encodeName(*startup).toStdString();
        job->startup = true;
        job->keepAccepting = true;
    } else {
        EnsureFolder(ProjectsFolder());
        tessavo::ui::FileDialogRequest dialog;
        dialog.title = _TLUM.GetText(20);
        dialog.filter = _TLUM.GetText(16) + QStringLiteral(" (*.tvo)");
        dialog.directory = ProjectsFolder();
        dialog.withdrawn = [this] { return handedInstead_.has_value(); };
        choosingFile_ = true;
        // A project handed over while the question above was up takes the
        // dialog's place before it shows: what the person picks in it is
        // never replaced by that project afterwards.
        window_.FileDialogComing();
        std::optional<fs::path> chosen;
        if (!handedInstead_) chosen = tessavo::ui::ChooseFile(dialog);
        choosingFile_ = false;
        if (handedInstead_) {
            // The dialog gave way to a project handed over meanwhile.
            tessavo::platform::Trace("app", "the open dialog gave way to a project handed over");
            chosen = std::exchange(handedInstead_, std::nullopt);
        }
        if (!chosen) {
            // Nothing was opened: the project stays as it was, changes and all.
            Finish(kCancelled, false, false);
            if (OnOpenFinished) OnOpenFinished(kCancelled);
            return kCancelled;
        }
        job->file = *chosen;
    }
    opening_ = true;
    lastResult_ = kReading;
    // Whether a room was being edited when the open began: the new-project
    // command that hands a start-up project over goes on meanwhile.
    editingAtOpen_ = window_.EditingActive();
    window_.HoldInputBehindWaitWindow(true);
    window_.ShowWaitWindow(160);
    StartReading(job);
    return opening_ ? kReading : lastResult_;
}

bool ProjectCommands::OpenInsteadOfDialog(const fs::path& file) {
    if (!choosingFile_ || handedInstead_) return false;
    handedInstead_ = file;
    return true;
}

// Off the GUI thread: the job's file read (unless it was) and parsed.
void ProjectCommands::ReadJob(OpenJob& job) {
    QElapsedTimer clock;
    clock.start();
    struct Done {
        QElapsedTimer& clock;
        ~Done() {
            tessavo::platform::Trace("app", "project read and parsed off the GUI thread in " +
                                                std::to_string(clock.elapsed()) + " ms");
        }
    } done{clock};
    if (job.read.bytes.Size() == 0) {
        std::error_code ec;
        job.missing = !fs::exists(job.file, ec);
        job.read = ReadFileBytes(job.file);
    }
    if (!job.read.error.isEmpty() || job.read.notProject || !HasProjectExtension(job.file)) return;
    job.read.bytes.SetPosition(0);
    job.parsed = TCommandServices::ParseProject(job.read.bytes, job.context);
    job.checked = true;
    // The bytes go as soon as they are read, unless a second reading may
    // want them (the question about another element database).
    if (job.parsed.Error != ProjectFileError::OtherDatabase) job.read.bytes = TMemoryStream();
}

void ProjectCommands::StartReading(std::shared_ptr<OpenJob> job) {
    // Taken here: the worker only looks the database up, and nothing changes
    // it while the wait window holds the input.
    job->context = services_.ProjectReadContext();
    auto work = [job] { ReadJob(*job); };
    auto then = [this, job] { FinishOpen(job); };
    if (RunInBackground && RunInBackground(work, then)) return;
    work();
    then();
}

void ProjectCommands::FinishOpen(std::shared_ptr<OpenJob> job) {
    if (job->read.error.isEmpty() && !job->startup && job->missing) job->read.error = QStringLiteral("no such file");
    if (!job->read.error.isEmpty()) {
        window_.HideWaitWindow();
        window_.HoldInputBehindWaitWindow(false);
        ShowLoadError(FileNameText(job->file) + QStringLiteral(": ") + job->read.error, 22);
        EndOpen(job, -1, false);
        return;
    }
    int result = -1;
    if (job->read.notProject) {
        result = NotProjectResult(job->file);
    } else if (!job->checked) {
        result = -1;  // not a ".tvo" file
    } else if (job->parsed.Error == ProjectFileError::OtherDatabase && !job->context.AcceptDatabaseMismatch) {
        const QString question = _TLUM.GetText(24) + QStringLiteral("\r\n") + _TLUM.GetText(138) +
                                 QStringLiteral("\r\n\r\n") + _TLUM.GetText(21);
        window_.HideWaitWindow();
        window_.HoldInputBehindWaitWindow(false);
        if (tessavo::ui::ShowMessageText(MessageStyle::Question, question, tessavo::ui::kDefaultCaption, 24) !=
            MessageAnswer::Yes) {
            services_.ApplyProject(std::move(job->parsed));  // the refusal, as the report shows it
            loadRefusal_ = services_.LastProjectLoad().RefusalText();
            result = -4;
        } else {
            // The first reading stopped where it found the database: read it all again.
            services_.SetAcceptDatabaseMismatch(true);
            job->checked = false;
            job->parsed = TProjectFileRead();
            window_.HoldInputBehindWaitWindow(true);
            window_.ShowWaitWindow(160);
            StartReading(job);
            return;
        }
    } else if (job->parsed.Error == ProjectFileError::None) {
        StartApply(job);
        return;
    } else {
        result = services_.ApplyProject(std::move(job->parsed));  // a refusal: nothing changes
        loadRefusal_ = services_.LastProjectLoad().RefusalText();
        if (job->context.AcceptDatabaseMismatch && !job->keepAccepting) services_.SetAcceptDatabaseMismatch(false);
    }
    window_.HideWaitWindow();
    window_.HoldInputBehindWaitWindow(false);
    // The message names the file: a start-up or a hand-over opens one the
    // person did not pick in a dialog just now.
    const QString named = FileNameText(job->file) + QStringLiteral(": ");
    if (result == -3) {
        ShowLoadError(named + _TLUM.GetText(23), 22);
    } else if (result < 0 && result != -4 && result != -5) {
        ShowLoadError(named + (loadRefusal_.isEmpty() ? _TLUM.GetText(25) : loadRefusal_), 22);
    }
    EndOpen(job, result, result >= 0);
}

void ProjectCommands::CheckProjectFile(const fs::path& file, std::function<void(bool opens)> done) {
    auto job = std::make_shared<OpenJob>();
    job->file = file;
    job->startup = true;
    job->context = services_.ProjectReadContext();
    window_.HoldInputBehindWaitWindow(true);
    window_.ShowWaitWindow(160);
    auto work = [job] { ReadJob(*job); };
    auto then = [this, job, done = std::move(done)] {
        // What the open would say of it (FinishOpen), or nothing when it opens.
        const QString named = FileNameText(job->file) + QStringLiteral(": ");
        QString refusal;
        if (!job->read.error.isEmpty()) {
            refusal = named + job->read.error;
        } else if (job->read.notProject || !job->checked) {
            refusal = named + _TLUM.GetText(25);
        } else if (job->parsed.Error == ProjectFileError::NewerVersion) {
            refusal = named + _TLUM.GetText(23);
        } else if (job->parsed.Error != ProjectFileError::None && job->parsed.Error != ProjectFileError::OtherDatabase) {
            TProjectLoadReport report;
            report.Error = job->parsed.Error;
            report.WallsError = job->parsed.WallsError;
            const QString why = report.RefusalText();
            refusal = named + (why.isEmpty() ? _TLUM.GetText(25) : why);
        }
        if (!refusal.isEmpty()) {
            tessavo::platform::Trace("app", std::string("a project file checked would not open: ") +
                                                (job->checked ? ProjectFileErrorText(job->parsed.Error) : "not read"));
            window_.HideWaitWindow();
            window_.HoldInputBehindWaitWindow(false);
            ShowLoadError(refusal, 22);
        }
        if (done) done(refusal.isEmpty());
    };
    if (RunInBackground && RunInBackground(work, then)) return;
    work();
    then();
}

void ProjectCommands::StartApply(std::shared_ptr<OpenJob> job) {
    // The room goes now: so does what a tool had begun in it.
    window_.EndEditorTool();
    // Behind the wait window, whose input hold stays: the view draws nothing
    // of the half-way scene, and the window answers between the slices.
    applyStarted_ = std::chrono::steady_clock::now();
    window_.HoldScene(true);
    apply_ = std::make_unique<TProjectApply>(document_, std::move(job->parsed));
    enum class Stage { Apply, Room, Losses };
    auto stage = std::make_shared<Stage>(Stage::Apply);
    auto step = [this, job, stage]() -> bool {
        if (!opening_) return true;  // abandoned
        switch (*stage) {
        case Stage::Apply:
            if (apply_->Step(std::chrono::steady_clock::now() + kApplySlice)) *stage = Stage::Room;
            return false;
        case Stage::Room:
            // In a turn of its own: the room is put in view.
            AfterApply(job);
            if (!opening_) return true;
            *stage = Stage::Losses;
            return false;
        case Stage::Losses:
            // Once the room is shown, and still inside the open.
            TellLosses();
            opening_ = false;
            if (OnOpenFinished) OnOpenFinished(lastResult_);
            return true;
        }
        return true;
    };
    if (RunInSlices) {
        RunInSlices(std::move(step));
        return;
    }
    while (!step()) {
    }
}

void ProjectCommands::AfterApply(std::shared_ptr<OpenJob> job) {
    const int result = apply_->Result();
    applySlices_ = apply_->Steps();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            applyStarted_);
    tessavo::platform::Trace("app", "project applied on the GUI thread in " + std::to_string(took.count()) +
                                        " ms, " + std::to_string(apply_->Steps()) + " slices");
    apply_.reset();
    loadRefusal_ = services_.LastProjectLoad().RefusalText();
    if (job->context.AcceptDatabaseMismatch && !job->keepAccepting) services_.SetAcceptDatabaseMismatch(false);
    // A project handed over (command line, a second start) is titled by
    // its file as one from the open dialog is, so the next save offers it.
    if (result >= 0) window_.ShowProjectName(QFile::decodeName(job->file.stem().c_str()));
    window_.HideWaitWindow();
    window_.HoldInputBehindWaitWindow(false);
    window_.HoldScene(false);
    lastResult_ = result;
    Finish(result, true, job->startup && result < 0, result >= 0);
    // The open goes on until its losses are told (the next turn).
    if (!services_.LastProjectLoad().LostSomething()) {
        opening_ = false;
        if (OnOpenFinished) OnOpenFinished(result);
        return;
    }
    // The room's frame before the message that stands over it.
    window_.RepaintView();
}

void ProjectCommands::TellLosses() {
    tessavo::ui::ShowMessageText(MessageStyle::Information,
                                 QString::fromStdString(services_.LastProjectLoad().LossText()),
                                 tessavo::ui::kDefaultCaption);
}

void ProjectCommands::EndOpen(std::shared_ptr<OpenJob> job, int result, bool documentChanged) {
    opening_ = false;
    lastResult_ = result;
    Finish(result, documentChanged, job->startup && result < 0);
    if (OnOpenFinished) OnOpenFinished(result);
}

void ProjectCommands::Finish(int result, bool documentChanged, bool startupFailed, bool sceneMade) {
    if (result >= 0) {
        edits_.ClearModified();
        window_.UpdateRulers();
    } else if (documentChanged) {
        edits_.ClearModified();
    }
    if (result < 0) {
        tessavo::platform::Trace("app", "project not opened: " + std::to_string(result));
        // A start-up project that cannot be read leads to a new room on the
        // first run.
        if (startupFailed && !editingAtOpen_) window_.PostNewProject();
    }
    if (sceneMade)
        window_.EnterEditingModeAfterOpen();
    else
        window_.EnterEditingMode();
    tessavo::platform::Trace("app", "project open ended: " + std::to_string(result));
}

bool ProjectCommands::onSaveAsLabelClick() {
    if (services_.InCupboardMode()) {
        if (SaveCupboardProjectAs) SaveCupboardProjectAs();
        return false;
    }
    EnsureFolder(ProjectsFolder());
    fs::path proposal = QFile::encodeName(window_.ProjectNameProposal() + QStringLiteral(".tvo")).toStdString();
    const std::optional<fs::path> chosen =
        tessavo::ui::ChooseSaveFile(_TLUM.GetText(17), _TLUM.GetText(16) + QStringLiteral(" (*.tvo)"),
                                    QStringLiteral("tvo"), ProjectsFolder(), proposal.filename());
    if (!chosen) return false;
    // Any other extension gets ".tvo" after it, so the file is always a project file.
    const fs::path file = WithProjectExtension(*chosen);
    if (!services_.SaveProjectToFile(file)) {
        const QString why = services_.LastSaveRefusal();
        if (why.isEmpty())
            tessavo::ui::ErrorBox(19);
        else
            tessavo::ui::ShowMessageText(MessageStyle::Error, _TLUM.GetText(19) + QStringLiteral("\n") + why,
                                         tessavo::ui::kDefaultCaption, 19);
        return false;
    }
    edits_.ClearModified();
    window_.ShowProjectName(QFile::decodeName(file.stem().c_str()));
    return true;
}

}  // namespace tessavo::app
