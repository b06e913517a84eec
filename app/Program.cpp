#include "app/Program.h"

#include "app/MainForm.h"
#include "app/ProjectManager.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/forms/FormStatus.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TilesDBLoader.h"
#include "model3d/TileInserts.h"
#include "net/DataModuleHTTP.h"
#include "net/NetModule.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/http/WebScheme.h"
#include "platform/trace/Trace.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"
#include "render/frontend/Tessavo2Render.h"
#include "resources/Tlumaczenie.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QUrl>

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// ---- options -------------------------------------------------------------------

bool ParseServerAddress(const QString& text, tessavo::catalogue::CatalogueServerSettings& server, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return fail(QStringLiteral("not an address: %1").arg(text));
    const QString scheme = url.scheme().toLower();
    if (!tessavo::platform::IsWebScheme(scheme.toStdString())) {
        return fail(QStringLiteral("the catalogue server must be an http or https address: %1").arg(text));
    }
    if (url.host().isEmpty()) return fail(QStringLiteral("no host in %1").arg(text));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return fail(QStringLiteral("only scheme, host, port and path may be given: %1").arg(text));
    }
    tessavo::catalogue::CatalogueServerSettings s = server;
    s.scheme = scheme.toStdString();
    s.host = url.host(QUrl::FullyEncoded).toStdString();
    s.port = url.port(0);
    if (s.port < 0 || s.port > 65535) return fail(QStringLiteral("bad port in %1").arg(text));
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    s.basePath = path.toStdString();
    server = s;
    return true;
}

ProgramOptions ParseProgramOptions(const QStringList& arguments) {
    ProgramOptions options;
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        QString value;
        if (a == QLatin1String("--server")) {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("--server needs an address");
                return options;
            }
            value = arguments[++i];
        } else if (a.startsWith(QLatin1String("--server="))) {
            value = a.mid(9);
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.help = true;
            continue;
        } else {
            // The desktop hands local files as file: addresses.
            rest << (a.startsWith(QLatin1String("file://")) ? QUrl(a).toLocalFile() : a);
            continue;
        }
        tessavo::catalogue::CatalogueServerSettings server = tessavo::catalogue::ReadCatalogueServerSettings();
        QString why;
        if (!ParseServerAddress(value, server, &why)) {
            options.error = why;
            return options;
        }
        options.server = server;
    }
    options.commandText = JoinCommandArguments(rest);
    return options;
}

bool RunsAsCopy(const QString& commandText) {
    return tessavo::platform::EqualsAsciiNoCase(TrimBlanksAndControls(commandText), u"createdCopy");
}

void PrepareApplication() {
    // The picture carousel shares the view's textures and display lists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(ViewPanel::WindowFormat());
}

void MaskFloatingPointExceptions() {
    fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    // The denormal-operand exception is x86's own, beside the five of C.
    _mm_setcsr(_mm_getcsr() | _MM_MASK_DENORM);
#endif
}

// ---- the program ---------------------------------------------------------------

TessavoProgram::TessavoProgram() = default;

TessavoProgram::~TessavoProgram() { Shutdown(); }

TTessavoMainForm1* TessavoProgram::MainForm() const { return mainForm_.get(); }

bool TessavoProgram::createForms() {
    // The creations in their order, as far as their windows exist. Windows
    // whose own steps make them when needed (the login and proxy dialogs of
    // the download service) are not made here.
    mainForm_ = std::make_unique<TTessavoMainForm1>();  // 1
    TessavoMainForm1 = mainForm_.get();
    // The lighting view's photo renderer, handed to the view when it is made.
    mainForm_->SetPhotoHook(&photoFrontEnd);
    dde_ = std::make_unique<TDdeModule>();  // 2
    DdeModule = dde_.get();
    std::string why;  // 5: the catalogue datasets
    dataModule3_ = CreateDataModule3(&why);
    if (!dataModule3_) {
        tessavo::platform::Trace("app", "catalogue datasets: " + why);
        tessavo::ui::ShowMessageCaptioned(tessavo::ui::MessageStyle::Error,
                                          tessavo::Cp1250ToQString(kDatasetEngineMissingMessage), QString());
        return false;
    }
    DataModule3 = dataModule3_.get();
    dataModuleHttp_ = std::make_unique<TDataModuleHTTP>();  // 8
    formStatus_ = std::make_unique<TFormStatus>();  // 14
    FormStatus = formStatus_.get();
    // 17 and 29: the tools' dialogs come with the main window's tools panel.
    goodbye_ = std::make_unique<TGoodbyeForm>(mainForm_.get());  // 32
    GoodbyeForm = goodbye_.get();
    return true;
}

namespace {

// The name of this start's request: the same each time it tries, so that the
// running copy takes it once however many tries reach it.
const QString& thisStartsRequest() {
    static const QString name = NewHandOverRequestName();
    return name;
}

// The macro lines a start hands over: its project's path, if it has one.
QStringList handOverLines(const QString& commandText) {
    ProjectManager mine;
    mine.ParseCommandLine(commandText);
    return mine.HasProjectFile() ? QStringList{mine.GetProjectFile()} : QStringList{};
}

}  // namespace

bool HandedOverToRunningCopy(const QStringList& arguments) {
    const ProgramOptions options = ParseProgramOptions(arguments);
    if (options.help || !options.error.isEmpty() || RunsAsCopy(options.commandText)) return false;
    if (HandOverToRunningCopy(handOverLines(options.commandText), kHandOverWaitMs, thisStartsRequest()) !=
        HandOver::Delivered)
        return false;
    tessavo::platform::Trace("app", "handed over to the running copy");
    return true;
}

bool TessavoProgram::instanceGuard(const ProgramOptions& options) {
    if (RunsAsCopy(options.commandText)) return true;
    // Hand the project (if any) to a copy that already runs; one that did
    // not answer main's try (made before the application was built) is
    // asked again with the same request, which it takes only once.
    switch (HandOverToRunningCopy(handOverLines(options.commandText), kHandOverWaitMs, thisStartsRequest())) {
        case HandOver::NoRunningCopy:
            if (!dde_->Listen())
                tessavo::platform::Trace("app", "open-project service not running; this copy starts alone");
            return true;
        case HandOver::Delivered:
            tessavo::platform::Trace("app", "handed over to the running copy");
            return false;
        case HandOver::NoAnswer:
            tessavo::ui::InformationBox(262, 12);
            return false;
    }
    return true;
}

std::optional<int> TessavoProgram::Start(const QStringList& arguments) {
    started_ = true;
    tessavo::platform::Trace("app", "OutputDebugString1: begin");
    MaskFloatingPointExceptions();
    tessavo::platform::Trace("app", "OutputDebugString2: Application->Initialize()");
    tessavo::platform::Trace("app", "OutputDebugString3: przed instalacja [Install::install()]");
    tessavo::platform::Trace("app", "OutputDebugString4: po instalacji");
    QCoreApplication::setApplicationName(QStringLiteral("tessavo2012"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAVO_VERSION));
    QGuiApplication::setApplicationDisplayName(_TLUM.GetText(251));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessavo"));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        tessavo::ui::ApplyApplicationStyle(*app);
    }

    const ProgramOptions options = ParseProgramOptions(arguments);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "tessavo: %s\n%s", options.error.toLocal8Bit().constData(), kUsage);
        return 2;
    }
    server_ = options.server ? *options.server : tessavo::catalogue::ReadCatalogueServerSettings();

    // The program ends when its main window closes, or when start-up ends
    // it (EndProgram), never because its last window went: before the main
    // window shows, a question (a stalled connection, the proxy settings) is
    // the only window, and its answer must not end the start; and the main
    // window hides first while its workers end, so its own close would not
    // count as the last one.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!createForms()) return kStartFailedExitCode;
    mainForm_->OnClosing = [this] {
        // A second start from now on runs on its own. What was received
        // and not yet handed on meets the closing window, which says that
        // it drops it.
        if (dde_) {
            dde_->OnBringToFront = nullptr;
            dde_->StopListening();
            dde_->HandOnReceived();
            dde_->OnProject = nullptr;
        }
    };
    mainForm_->OnClosed = [this] {
        if (inEventLoop_) QCoreApplication::exit(0);
    };
    tessavo::platform::Trace("app", "OutputDebugString4.9,8: InformationPopupForm");
    tessavo::platform::Trace("app", "OutputDebugString5: po tworzeniu form");

    if (!instanceGuard(options)) return 0;

    MaskFloatingPointExceptions();
    tessavo::platform::Trace("app", "OutputDebugString7: tworzony NetModule");
    netModule_ = std::make_unique<TNetModule>();
    NetModule = netModule_.get();
    tessavo::net::ConnectCatalogueDownloads(*NetModule);
    NetModule->SetHost(mainForm_.get());
    TTilesDBLoader::Instance()->SetConfigurationSource(server_.ServerRoot(),
                                                       tessavo::catalogue::CatalogueServerSettings::kConfigPath,
                                                       server_.configPage);

    // The open-project service hands projects to the window from now on.
    dde_->OnProject = [this](const QString& path) {
        if (mainForm_) mainForm_->HandOverProject(path);
    };
    dde_->OnBringToFront = [this] {
        // Only a window that start-up has shown: while the catalogue list is
        // still being fetched it is not placed yet, and may never be shown.
        if (mainForm_ && mainForm_->isVisible()) mainForm_->BringToFront();
    };

    ProjectManager* pm = ProjectManager::GetInstance();
    pm->Clear();
    pm->ParseCommandLine(options.commandText);
    if (pm->HasProjectFile()) {
        SetStartupProjectFile(*mainForm_, pm->GetProjectFile());
        pm->Clear();
    }

    mainForm_->SetCatalogueServer(server_);
    // The start goes on in the event loop once the catalogue list is read.
    mainForm_->LoadDatabaseListAtStartup();
    return std::nullopt;
}

int TessavoProgram::Run() {
    inEventLoop_ = true;
    const int code = QCoreApplication::exec();
    inEventLoop_ = false;
    Shutdown();
    return code;
}

void TessavoProgram::Shutdown() {
    if (!started_ || shutDown_) return;
    shutDown_ = true;
    // The open-project service first: nothing may arrive while windows go.
    if (dde_) {
        dde_->OnProject = nullptr;
        dde_->OnBringToFront = nullptr;
    }
    goodbye_.reset();
    GoodbyeForm = nullptr;
    mainForm_.reset();
    TessavoMainForm1 = nullptr;
    if (CatalogueList) {
        delete CatalogueList;
        CatalogueList = nullptr;
    }
    // Nothing uses the download service any more.
    NetModule = nullptr;
    netModule_.reset();
    formStatus_.reset();
    FormStatus = nullptr;
    TTilesDBLoader::DestroyInstance();
    ProjectManager::FreeInstance();
    dataModuleHttp_.reset();
    dataModule3_.reset();
    DataModule3 = nullptr;
    dde_.reset();
    DdeModule = nullptr;
}
