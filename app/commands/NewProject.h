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
//     window.onNewProjectExecute();   // returns at once
//     command.Running();              // true until the room is being edited
//     window.OnNewProjectDone = ...;  // told after each run that got there
//
// A run under way refuses another; a project handed over meanwhile stays
// pending and is opened by that run. Without an active catalogue the command
// says so and goes on with an empty one. Walls that would cross never reach
// the document: the start window refuses them on Start, and the load button
// with such lengths opens the project on an empty room.

#include "tools/WallsEditorDocument.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class TElemBase;
class TObjectsManager;
class TTessavoMainForm1;
class TWalls;

namespace tessavo::tools {
class TWallsEditor1;
enum class TWallsEditorResult;
}  // namespace tessavo::tools

namespace tessavo::app {

class BackgroundTask;

// The document's colour schemes as the room start window offers and applies them.
class DocumentColorSchemes final : public tessavo::tools::TWallsEditorDocument {
public:
    explicit DocumentColorSchemes(TObjectsManager& document) : document_(document) {}
    int ColorSchemeCount() const override;
    QString ColorSchemeName(int index) const override;
    QImage ColorSchemePreview(int index) const override;
    void ApplyColorScheme(int index) override;
    void SetBandsOnAllWalls(int bottomHeight, int decorHeight, const float angles[3]) override;
    void SetDefaultBandHeights(int bottomHeight, int decorHeight) override;

private:
    TObjectsManager& document_;
};

class NewProjectCommand : public QObject {
    Q_OBJECT
public:
    explicit NewProjectCommand(TTessavoMainForm1& window);
    ~NewProjectCommand() override;

    // Starts a run. False when a run is under way or the person kept the
    // modified project.
    bool Execute();
    bool Running() const { return running_; }
    // The room start window while it is made or open; null otherwise.
    tessavo::tools::TWallsEditor1* StartWindow() const;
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
    void StartWindowClosed(tessavo::tools::TWallsEditorResult result);
    void StartTileCatalogue();
    void TileCatalogueRead();
    void EnterEditing();
    // The program ends in the middle of a run.
    void Abandon(int exitCode);
    void DropStartWindow();

    TTessavoMainForm1& window_;
    std::unique_ptr<DocumentColorSchemes> schemes_;
    std::unique_ptr<BackgroundTask> task_;
    std::unique_ptr<TWalls> walls_;  // the start window builds into them; the document takes them
    QPointer<tessavo::tools::TWallsEditor1> editor_;
    QTimer schemesWait_;
    std::shared_ptr<std::atomic<bool>> terminateRequested_;
    bool running_ = false;
    bool catalogueActivated_ = false;
    bool tileCataloguePending_ = true;
    bool tileCatalogueLoading_ = false;
    bool roomWaitsForTiles_ = false;  // the start window has closed meanwhile
};

}  // namespace tessavo::app
