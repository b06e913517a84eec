#pragma once
// The new-project command: what the "new room" button, its shortcut, the
// start-up and the open-project service run. It asks before a modified
// project goes, activates the catalogue on the first run (the element
// database and the colour schemes, read on workers behind the wait window),
// shows the room start window unless a project is pending, builds the room
// from it (centimetres to millimetres) or opens the pending project, loads
// the tile catalogue on the first run and puts the window into editing mode.
//
// The steps run one after the other on the GUI thread. Where the command
// waits (a download, the start window) a step ends and the next one is called
// when the wait is over; nothing runs a nested event loop:
//
//     NewProjectCommand command(document, window);  // window: TNewProjectWindow
//     command.Execute();              // returns at once
//     command.Running();              // true until the room is being edited
//                                     // (then window.NewProjectDone())
//
// A run under way refuses another; a project handed over meanwhile, before
// the run has reached its open of a pending project, stays pending and is
// opened by that run. A project handed over later, or once a room is
// being edited, is opened as the open button opens a file: the room goes only
// for a file that reads, and one that does not leaves the room, its name and
// its changes as they were. Without an active catalogue the command
// says so and goes on with an empty one. Walls that would cross never reach
// the document: the start window refuses them on Start, and the load button
// with such lengths opens the project on an empty room.

#include "document/DocumentFaces.h"
#include "tools/WallsEditorDocument.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The exit status of a start that could not be completed (no catalogue, no
// GL view): a script or desktop that started the program sees it failed.
inline constexpr int kStartFailedExitCode = 1;

class TElemBase;
class TMyOpenGL;
class TObjectsManager;
class TCommandServices;
class TModelEdits;
class TSceneFollower;
class TParametryBaz;
class TWalls;

namespace tessavo::platform {
class Worker;
}  // namespace tessavo::platform

namespace tessavo::app {

// The document's colour schemes as the room start window offers and applies them.
class DocumentColorSchemes final : public tessavo::tools::TWallsEditorDocument {
public:
    explicit DocumentColorSchemes(TObjectsManager& document)
        : edits_(EditsOf(document)), services_(ServicesOf(document)) {}
    int ColorSchemeCount() const override;
    QString ColorSchemeName(int index) const override;
    QImage ColorSchemePreview(int index) const override;
    void ApplyColorScheme(int index) override;
    void SetBandsOnAllWalls(int bottomHeight, int decorHeight, const float angles[3]) override;
    void SetDefaultBandHeights(int bottomHeight, int decorHeight) override;

private:
    TModelEdits& edits_;
    TCommandServices& services_;
};

// How the room start window was left: Cancelled (its Cancel, or a pending
// project to open instead), Start (build the room), Load (build the room and
// open a project onto it), Quit (its close button: the program ends).
enum class StartWindowResult { Cancelled, Start, Load, Quit };

// The room start window as the command drives it. The window side makes one
// per run (TNewProjectWindow::MakeStartWindow) around the walls the room is
// built into; the command drops it when the run is done with it.
class TRoomStartWindow {
public:
    virtual ~TRoomStartWindow() = default;
    // The catalogue the configuration starts with; null: none named.
    virtual TParametryBaz* Catalogue() const = 0;
    // Shows the window with `schemes` to offer. `firstActivation` runs when it
    // first comes up; `finished` once it is left, after its own close handling.
    virtual void Run(tessavo::tools::TWallsEditorDocument* schemes, std::function<void()> firstActivation,
                     std::function<void(StartWindowResult)> finished) = 0;
    virtual void BringToFront() = 0;
    // What the person chose.
    virtual bool Cancelled() const = 0;
    virtual bool OpenProjectRequested() const = 0;
    // Why the room's walls cannot be built (they would cross); empty: they can.
    virtual std::string RoomProblem() const = 0;
    virtual double RoomHeightCm() const = 0;
    virtual int ChosenColorScheme() const = 0;
    virtual void ApplyChosenColorScheme(tessavo::tools::TWallsEditorDocument* schemes) = 0;
    // Takes the window off the screen without its own close handling (a
    // project handed over takes its place): it finishes with nothing more.
    virtual void Hide() = 0;
    // Lets go of the walls and the callbacks, and hides the window (freed
    // later; a window still there when this object goes is freed with it).
    virtual void Drop() = 0;
};

// What the new-project command needs of the main window.
class TNewProjectWindow {
public:
    virtual ~TNewProjectWindow() = default;

    // A start window building into `walls` (which outlive it).
    virtual std::unique_ptr<TRoomStartWindow> MakeStartWindow(TWalls* walls) = 0;
    virtual void HideElementPopups() = 0;
    virtual void EndEditorTool() = 0;
    // The project's name, shown with any name edit ended.
    virtual void ShowNewProjectName(const QString& name) = 0;
    virtual void ShowWaitWindow(int textNumber, bool progressBar) = 0;
    virtual void HideWaitWindow() = 0;
    // While the catalogue is read the main window stands behind the wait
    // window and takes no input; the start window, modal itself, takes over.
    virtual void HoldInputBehindWaitWindow(bool hold) = 0;
    // The object catalogue: its list emptied, its categories filled again.
    virtual void ClearObjectList() = 0;
    virtual void FillCategoryList() = 0;
    // A start-up project was handed over and is not yet opened.
    virtual bool StartupProjectPending() const = 0;
    // Opens the pending start-up project, or one chosen in the open dialog
    // (taking the pending one, whether or not it opened); false when the
    // person kept the modified project.
    virtual bool OpenProject() = 0;
    // Shows the main window; false when the program must end (ExitCode says with what).
    virtual bool ShowMainWindow() = 0;
    virtual std::optional<int> ExitCode() const = 0;
    virtual void EndProgram(int code) = 0;
    // The 3D view's renderer; null when there is none.
    virtual TMyOpenGL* Renderer() const = 0;
    // Loads the tile catalogue; `done` runs on the GUI thread afterwards. A
    // quiet load shows its progress only once ShowTileCatalogueProgress asks.
    virtual void LoadTileCatalogue(std::function<void(bool loaded)> done, bool quiet) = 0;
    virtual void ShowTileCatalogueProgress() = 0;
    // The view shows the room from the default camera: the 3D tab and its
    // band, whichever tab was chosen before.
    virtual void ShowThreeDView() = 0;
    virtual void EnterEditingMode() = 0;
    virtual void RepaintView() = 0;
    virtual void SetEditingActive() = 0;
    // The lists of the room that went: the colours and textures (their
    // worker stopped), the object list, the selection commands, the left
    // panel's proportions, the tile list repainted.
    virtual void ClearRoomLists() = 0;
    virtual void SetStatusHint(int textNumber) = 0;
    // A run reached editing mode.
    virtual void NewProjectDone() = 0;
};

class NewProjectCommand : public QObject {
    Q_OBJECT
public:
    NewProjectCommand(TObjectsManager& document, TNewProjectWindow& window);
    ~NewProjectCommand() override;

    // Starts a run, or opens a project handed over to the room being edited.
    // False when a run is under way or the person kept the modified project.
    bool Execute();
    bool Running() const { return running_; }
    // The room start window while it is made or open; null otherwise.
    TRoomStartWindow* StartWindow() const { return editor_.get(); }
    // The start window is up and waits for the person's choice.
    bool AtStartWindow() const { return running_ && editor_ && startWindowUp_; }
    // A project handed over (and pending) while the start window waits: it
    // goes, and the project is opened in its place, as at a start with that
    // file (no room is built). Nothing when the start window is not up.
    void OpenPendingInsteadOfStartWindow();
    // A project made pending now is still opened by a run: the first one is
    // to come, or the run under way has not yet reached its open of one.
    bool OpensPendingProject() const { return running_ ? !pendingTaken_ : !editing_; }
    // The start window's load button asked for a project to open onto the
    // room (until the run opens it).
    bool OpenProjectRequested() const { return openProjectRequested_; }
    // Made once in the process: the catalogue is activated by the first run,
    // which also loads the tile catalogue.
    bool CatalogueActivated() const { return catalogueActivated_; }
    bool TileCataloguePending() const { return tileCataloguePending_; }
    // The tile catalogue is read while the start window is open; the room
    // waits for it only when its button comes first.
    bool TileCatalogueLoading() const { return tileCatalogueLoading_; }

private:
    void ActivateCatalogue();
    void ElementDatabaseRead(std::unique_ptr<TElemBase> database);
    void CatalogueReady();
    void ShowStartWindow();
    void StartWindowClosed(StartWindowResult result);
    void StartTileCatalogue();
    void TileCatalogueRead();
    void EnterEditing();
    // The program ends in the middle of a run.
    void Abandon(int exitCode);
    void DropStartWindow();
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TNewProjectWindow& window_;
    std::unique_ptr<DocumentColorSchemes> schemes_;
    std::unique_ptr<tessavo::platform::Worker> task_;
    std::unique_ptr<TWalls> walls_;  // the start window builds into them; the document takes them
    std::unique_ptr<TRoomStartWindow> editor_;
    QTimer schemesWait_;
    std::shared_ptr<std::atomic<bool>> terminateRequested_;
    bool running_ = false;
    bool openProjectRequested_ = false;
    bool catalogueActivated_ = false;
    bool tileCataloguePending_ = true;
    bool tileCatalogueLoading_ = false;
    bool roomWaitsForTiles_ = false;  // the start window has closed meanwhile
    bool startWindowUp_ = false;      // shown, and not left yet
    bool openingInstead_ = false;     // a project handed over took the start window's place
    bool pendingTaken_ = false;       // the run has passed its open of a pending project
    bool editing_ = false;            // a run has reached editing mode
};

}  // namespace tessavo::app
