#include "app/commands/Projects.h"
#include "platform/trace/Trace.h"

#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "net/NetModule.h"
#include "platform/codepage/NoCase.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <system_error>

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
    : document_(document), window_(window) {}

int ProjectCommands::LoadProjectAsking(TStream& bytes, const fs::path& file, bool keepAccepting) {
    loadRefusal_.clear();
    if (!HasProjectExtension(file)) return -1;
    bytes.SetPosition(0);
    int result = document_.LoadProject(&bytes);
    loadRefusal_ = document_.LastProjectLoad().RefusalText();
    if (result != -4) return result;
    const QString question = _TLUM.GetText(24) + QStringLiteral("\r\n") + _TLUM.GetText(138) +
                             QStringLiteral("\r\n\r\n") + _TLUM.GetText(21);
    if (tessavo::ui::ShowMessageText(MessageStyle::Question, question, tessavo::ui::kDefaultCaption, 24) !=
        MessageAnswer::Yes) {
        return -4;
    }
    document_.Model().SetAcceptDatabaseMismatch(true);
    // The first read stopped where it found the database: read it all again.
    bytes.SetPosition(0);
    result = document_.LoadProject(&bytes);
    loadRefusal_ = document_.LastProjectLoad().RefusalText();
    if (!keepAccepting) document_.Model().SetAcceptDatabaseMismatch(false);
    return result;
}

int ProjectCommands::onOpenProjectLabelClick() {
    if (document_.InCupboardMode()) {
        // The designer's projects; the question comes whether or not anything changed.
        if (tessavo::ui::QuestionBox(232, 233) && OpenCupboardProject) OpenCupboardProject();
        return kKept;
    }
    if (document_.Modified()) {
        window_.HidePopupForm();
        if (!tessavo::ui::QuestionBox(232, 233)) return kKept;
    }

    int result = -1;
    bool startupFailed = false;
    loadRefusal_.clear();
    if (std::optional<QString> startup = window_.TakeStartupProject()) {
        window_.ShowWaitWindow(160);
        const fs::path file = QFile::encodeName(*startup).toStdString();
        FileBytes read = ReadFileBytes(file);
        if (!read.error.isEmpty()) {
            window_.HideWaitWindow();
            ShowLoadError(FileNameText(file) + QStringLiteral(": ") + read.error, 22);
            Finish(-1, false, true);
            return -1;
        }
        result = read.notProject ? NotProjectResult(file) : LoadProjectAsking(read.bytes, file, true);
        startupFailed = result < 0;
        // A project handed over (command line, a second start) is titled by
        // its file as one from the open dialog is, so the next save offers it.
        if (result >= 0) window_.ShowProjectName(QFile::decodeName(file.stem().c_str()));
        window_.HideWaitWindow();
    } else {
        EnsureFolder(ProjectsFolder());
        const std::optional<fs::path> chosen = tessavo::ui::ChooseOpenFile(
            _TLUM.GetText(20), _TLUM.GetText(16) + QStringLiteral(" (*.tvo)"), ProjectsFolder());
        if (!chosen) {
            // Nothing was opened: the project stays as it was, changes and all.
            Finish(kCancelled, false, false);
            return kCancelled;
        }
        window_.ShowWaitWindow(160);
        FileBytes read = ReadFileBytes(*chosen);
        std::error_code ec;
        if (read.error.isEmpty() && !fs::exists(*chosen, ec)) read.error = QStringLiteral("no such file");
        if (!read.error.isEmpty()) {
            window_.HideWaitWindow();
            ShowLoadError(FileNameText(*chosen) + QStringLiteral(": ") + read.error, 22);
            Finish(-1, false, false);
            return -1;
        }
        result = read.notProject ? NotProjectResult(*chosen) : LoadProjectAsking(read.bytes, *chosen, false);
        if (result >= 0) window_.ShowProjectName(QFile::decodeName(chosen->stem().c_str()));
        window_.HideWaitWindow();
    }

    if (result == -3) {
        ShowLoadError(_TLUM.GetText(23), 22);
    } else if (result < 0 && result != -4 && result != -5) {
        ShowLoadError(loadRefusal_.isEmpty() ? _TLUM.GetText(25) : loadRefusal_, 22);
    }
    Finish(result, result >= 0, startupFailed);
    return result;
}

void ProjectCommands::Finish(int result, bool documentChanged, bool startupFailed) {
    if (result >= 0) {
        document_.SetModified(false);
        document_.FitViewToWalls();
        window_.UpdateRulers();
        if (result > 0) document_.AssignInWallElementsToWalls();
    } else if (documentChanged) {
        document_.SetModified(false);
    }
    if (result < 0) {
        tessavo::platform::Trace("app", "project not opened: " + std::to_string(result));
        // A start-up project that cannot be read leads to a new room on the
        // first run.
        if (startupFailed && !window_.EditingActive()) window_.PostNewProject();
    }
    window_.EnterEditingMode();
    window_.UpdateFloorAreaDisplay();
}

bool ProjectCommands::onSaveAsLabelClick() {
    if (document_.InCupboardMode()) {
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
    if (!document_.SaveProjectToFile(file)) {
        const QString why = document_.LastSaveRefusal();
        if (why.isEmpty())
            tessavo::ui::ErrorBox(19);
        else
            tessavo::ui::ShowMessageText(MessageStyle::Error, _TLUM.GetText(19) + QStringLiteral("\n") + why,
                                         tessavo::ui::kDefaultCaption, 19);
        return false;
    }
    document_.SetModified(false);
    window_.ShowProjectName(QFile::decodeName(file.stem().c_str()));
    return true;
}

}  // namespace tessavo::app
