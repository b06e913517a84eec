#pragma once
// The composition root: brings the program up in its fixed order, wires the
// seams between the libraries, and takes everything down again.
//
//     if (HandedOverToRunningCopy(args)) return 0;  // a second start ends here
//     PrepareApplication();                  // before QApplication exists
//     QApplication app(argc, argv);
//     TessavoProgram program;
//     if (auto code = program.Start(app.arguments().mid(1))) return *code;
//     return program.Run();                  // event loop, then shutdown
//
// Start() returns an exit code when the program must end before its event
// loop (another copy took the project, no catalogue list, no OpenGL, bad
// options), and nothing when the event loop should run.

#include "catalogue/CatalogueServer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TDataModule3;
class TDataModuleHTTP;
class TDdeModule;
class TFormStatus;
class TGoodbyeForm;
class TNetModule;
class TTessavoMainForm1;

// What the command line asks for.
struct ProgramOptions {
    // --server URL: the catalogue server instead of the one in the settings.
    std::optional<tessavo::catalogue::CatalogueServerSettings> server;
    // Everything else, as one command text (a project file, a link, or
    // "createdCopy").
    QString commandText;
    bool help = false;
    QString error;  // not empty: the options cannot be used
};

ProgramOptions ParseProgramOptions(const QStringList& arguments);

// True for the command text "createdCopy" (any case, blanks around): such a
// start runs beside a running copy instead of handing over to it.
bool RunsAsCopy(const QString& commandText);

// "http://host[:port][/base]" (or https) into server settings; the
// configuration page keeps its default. False with a reason otherwise.
bool ParseServerAddress(const QString& url, tessavo::catalogue::CatalogueServerSettings& server, QString* error);

// True when another copy runs and took this start's project (or was only
// brought to the front): the start ends before it builds anything. False for
// "createdCopy" and when no copy answers.
bool HandedOverToRunningCopy(const QStringList& arguments);
// How long a second start waits for the running copy's answer.
inline constexpr int kHandOverWaitMs = 3000;

// Application attributes and the default surface format (the windows'; the
// GL widgets ask for their own); they take effect only before the
// QApplication is made.
void PrepareApplication();

// All floating-point exceptions of the processor masked (the graphics
// drivers and the geometry expect quiet NaNs and infinities).
void MaskFloatingPointExceptions();

class TessavoProgram {
public:
    TessavoProgram();
    ~TessavoProgram();
    TessavoProgram(const TessavoProgram&) = delete;
    TessavoProgram& operator=(const TessavoProgram&) = delete;

    std::optional<int> Start(const QStringList& arguments);
    // The event loop, then Shutdown(); returns the exit code.
    int Run();
    // Takes down what Start made, in order; safe to call more than once.
    void Shutdown();

    TTessavoMainForm1* MainForm() const;
    TDdeModule* OpenProjectService() const { return dde_.get(); }
    const tessavo::catalogue::CatalogueServerSettings& Server() const { return server_; }

    static constexpr const char* kUsage =
        "usage: tessavo [--server URL] [PROJECT.tvo | qiv3d:LINK | createdCopy]\n"
        "  --server URL   the catalogue server, e.g. http://127.0.0.1:8000 (default: settings.ini)\n";

private:
    bool createForms();
    bool instanceGuard(const ProgramOptions& options);

    tessavo::catalogue::CatalogueServerSettings server_;
    std::unique_ptr<TTessavoMainForm1> mainForm_;
    std::unique_ptr<TDdeModule> dde_;
    std::unique_ptr<TDataModule3> dataModule3_;
    std::unique_ptr<TDataModuleHTTP> dataModuleHttp_;
    std::unique_ptr<TFormStatus> formStatus_;
    std::unique_ptr<TGoodbyeForm> goodbye_;
    std::unique_ptr<TNetModule> netModule_;
    bool started_ = false;
    bool shutDown_ = false;
    bool inEventLoop_ = false;  // Run() turns the event loop
};
