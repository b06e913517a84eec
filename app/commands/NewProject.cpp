#include "app/commands/NewProject.h"
#include "platform/trace/Trace.h"

#include "catalogue/ElemBase.h"
#include "catalogue/ListaBaz.h"
#include "document/ColorScheme.h"
#include "document/CommandServices.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "platform/codepage/CodePage.h"
#include "platform/thread/Worker.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <utility>

namespace tessavo::app {

// ---- the document's colour schemes -----------------------------------------------

int DocumentColorSchemes::ColorSchemeCount() const { return services_.ColorSchemeCount(); }

QString DocumentColorSchemes::ColorSchemeName(int index) const {
    const ColorScheme* s = services_.GetColorScheme(index);
    return s ? tessavo::Cp1250ToQString(s->name) : QString();
}

QImage DocumentColorSchemes::ColorSchemePreview(int index) const {
    const ColorScheme* s = services_.GetColorScheme(index);
    return s ? s->preview : QImage();
}

void DocumentColorSchemes::ApplyColorScheme(int index) {
    // -1 (or any index outside the list): the plain default, no scheme.
    edits_.ApplyColorScheme(services_.GetColorScheme(index));
}

void DocumentColorSchemes::SetBandsOnAllWalls(int bottomHeight, int decorHeight, const float angles[3]) {
    edits_.SetBandsOnAllWalls(bottomHeight, decorHeight, angles[0], angles[1], angles[2]);
}

void DocumentColorSchemes::SetDefaultBandHeights(int bottomHeight, int decorHeight) {
    edits_.SetDefaultBandHeights(bottomHeight, decorHeight);
}

// ---- the command -------------------------------------------------------------------

NewProjectCommand::NewProjectCommand(TObjectsManager& document, TNewProjectWindow& window)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)),
      window_(window),
      schemes_(std::make_unique<DocumentColorSchemes>(document)),
      task_(std::make_unique<tessavo::platform::Worker>()),
      terminateRequested_(std::make_shared<std::atomic<bool>>(false)) {
    // The element database asks to end the program when it has nothing to
    // read; it asks from the worker that reads it.
    TElemBase::SetTerminateRequest([flag = terminateRequested_] { flag->store(true); });
    schemesWait_.setInterval(25);
    connect(&schemesWait_, &QTimer::timeout, this, [this] {
        if (services_.ColorSchemesLoading()) return;
        schemesWait_.stop();
        CatalogueReady();
    });
}

NewProjectCommand::~NewProjectCommand() {
    // A read under way ends before the document it would hand over goes.
    task_.reset();
    TElemBase::SetTerminateRequest({});
    // No event loop may follow to free it later: it goes with its holder.
    editor_.reset();
}

bool NewProjectCommand::Execute() {
    if (running_) {
        // The run under way opens a project handed over meanwhile.
        tessavo::platform::Trace("app", "onNewProjectExecute: a new project is being made already");
        return false;
    }
    tessavo::platform::Trace("app", "onNewProjectExecute");
    window_.HideElementPopups();
    if (editing_ && window_.StartupProjectPending()) {
        // The room stays until the handed file has been read: the open asks
        // about the room's changes itself, and a file that cannot be opened
        // is said, naming it, over the room as it was.
        return window_.OpenProject();
    }
    if (edits_.Modified() && !tessavo::ui::QuestionBox(232, 233)) return false;
    running_ = true;
    pendingTaken_ = false;

    window_.EndEditorTool();
    edits_.ClearModified();
    window_.ShowNewProjectName(_TLUM.GetText(230));

    walls_ = std::make_unique<TWalls>();
    editor_ = window_.MakeStartWindow(walls_.get());

    if (!catalogueActivated_) {
        ActivateCatalogue();
        return true;
    }
    CatalogueReady();
    return true;
}

void NewProjectCommand::ActivateCatalogue() {
    tessavo::platform::Trace("app", "databaseSelected ");
    catalogueActivated_ = true;
    TParametryBaz* catalogue = editor_->Catalogue();
    if (!catalogue) {
        // The configuration names no catalogue to start with: say so, and
        // let the person design with an empty catalogue.
        tessavo::ui::InformationBox(96, 12);
        CatalogueReady();
        return;
    }
    // The main window comes up at once: its first frame needs nothing of the
    // catalogue, which is read meanwhile under the wait window.
    if (!window_.ShowMainWindow()) {
        Abandon(window_.ExitCode().value_or(kStartFailedExitCode));
        return;
    }
    catalogue->Activate();
    window_.HoldInputBehindWaitWindow(true);
    window_.ShowWaitWindow(10, false);
    window_.ClearObjectList();
    terminateRequested_->store(false);
    // The database may come from the server: read it off the GUI thread.
    task_->Start([catalogue] { return std::make_unique<TElemBase>(catalogue); },
                 [this](std::unique_ptr<TElemBase> database) { ElementDatabaseRead(std::move(database)); });
}

void NewProjectCommand::ElementDatabaseRead(std::unique_ptr<TElemBase> database) {
    if (terminateRequested_->load() || !database) {
        // Nothing to work with, not even an earlier copy.
        tessavo::platform::Trace("app", std::string("element database: ") +
                                            (database ? database->ErrorText() : "not read"));
        window_.HideWaitWindow();
        window_.HoldInputBehindWaitWindow(false);
        tessavo::ui::InformationBox(96, 12);
        Abandon(kStartFailedExitCode);
        return;
    }
    services_.SetElementDatabase(std::move(database));
    // The start window offers the catalogue's colour schemes: wait for them.
    if (services_.DownloadColorSchemesWithProgress() && services_.ColorSchemesLoading()) {
        schemesWait_.start();
        return;
    }
    CatalogueReady();
}

void NewProjectCommand::CatalogueReady() {
    window_.HideWaitWindow();
    window_.HoldInputBehindWaitWindow(false);
    window_.FillCategoryList();
    // Read while the person chooses the room.
    StartTileCatalogue();
    if (window_.StartupProjectPending()) {
        // The pending project is opened instead; no room is built.
        StartWindowClosed(StartWindowResult::Cancelled);
        return;
    }
    ShowStartWindow();
}

void NewProjectCommand::ShowStartWindow() {
    // While the person chooses, the pictures of the schemes offered come
    // into the cache: the room is then drawn with them at once.
    services_.FetchColorSchemePictures();
    startWindowUp_ = true;
    editor_->Run(
        schemes_.get(),
        [this] {
            // The main window comes up behind the start window, with its view.
            if (!window_.ShowMainWindow()) {
                Abandon(window_.ExitCode().value_or(kStartFailedExitCode));
                return;
            }
            if (editor_) editor_->BringToFront();
        },
        [this](StartWindowResult result) {
            // After the window's own close handling has returned.
            QMetaObject::invokeMethod(this, [this, result] { StartWindowClosed(result); }, Qt::QueuedConnection);
        });
}

void NewProjectCommand::OpenPendingInsteadOfStartWindow() {
    if (!AtStartWindow() || !window_.StartupProjectPending()) return;
    tessavo::platform::Trace("app", "new project: a project handed over is opened instead of the start window");
    startWindowUp_ = false;
    openingInstead_ = true;
    editor_->Hide();
    // As the start window left without a room: the pending project is opened.
    StartWindowClosed(StartWindowResult::Cancelled);
}

void NewProjectCommand::StartWindowClosed(StartWindowResult result) {
    startWindowUp_ = false;
    if (!running_ || !editor_) return;
    if (result == StartWindowResult::Quit) {
        // The start window's close button ends the program.
        Abandon(0);
        return;
    }
    if (!window_.ShowMainWindow()) {
        Abandon(window_.ExitCode().value_or(kStartFailedExitCode));
        return;
    }
    TMyOpenGL* view = window_.Renderer();
    if (view) view->MakeCurrent();
    edits_.ClearProject();
    services_.ReleaseUnusedCatalogueModels();

    // Nothing the person began in a start window that a project handed
    // over replaced is built or opened.
    openProjectRequested_ = !openingInstead_ && editor_->OpenProjectRequested();

    bool build = !openingInstead_ && !editor_->Cancelled();
    if (build && result == StartWindowResult::Load && !editor_->RoomProblem().empty()) {
        // The start window refuses such walls on Start; loading a project
        // does not need them, and they never reach the document.
        tessavo::platform::Trace("app", "new project: the room's walls would cross; loading onto an empty room");
        build = false;
    }
    if (build) {
        walls_->SetHeightOfAll(static_cast<float>(editor_->RoomHeightCm() * 10.0));
        edits_.GetWalls(walls_.release());
        if (view) view->GetCamera() = Kamera();
        window_.ShowThreeDView();
        scene_.FitViewToWalls();
    } else {
        walls_.reset();
    }

    if (tileCatalogueLoading_) {
        // The room is built once the tile catalogue is read; its progress
        // shows meanwhile, over the bare room.
        roomWaitsForTiles_ = true;
        if (build) window_.RepaintView();
        window_.ShowTileCatalogueProgress();
        return;
    }
    EnterEditing();
}

void NewProjectCommand::StartTileCatalogue() {
    if (!tileCataloguePending_ || tileCatalogueLoading_) return;
    tileCataloguePending_ = false;
    tileCatalogueLoading_ = true;
    roomWaitsForTiles_ = false;
    // Without its progress window: that shows only if the room waits for it.
    window_.LoadTileCatalogue([this](bool) { TileCatalogueRead(); }, true);
}

void NewProjectCommand::TileCatalogueRead() {
    tileCatalogueLoading_ = false;
    if (!roomWaitsForTiles_) return;
    roomWaitsForTiles_ = false;
    EnterEditing();
}

void NewProjectCommand::EnterEditing() {
    if (!running_) return;
    if (TMyOpenGL* view = window_.Renderer()) view->DeleteTextures();

    window_.EnterEditingMode();

    const bool instead = std::exchange(openingInstead_, false);
    if (editor_ && !instead) {
        editor_->ApplyChosenColorScheme(schemes_.get());
        const ColorScheme* scheme = services_.GetColorScheme(editor_->ChosenColorScheme());
        tessavo::platform::Trace("app", "new project: colour scheme " + (scheme ? scheme->name : std::string("none")));
    }
    DropStartWindow();
    // The room the start window built (its walls, scheme and bands) is where
    // the project starts: nothing of it needs saving yet, and the open below
    // must not ask about it.
    edits_.ClearModified();

    // Opening takes the pending project (and clears it). A project handed
    // over from here on is opened as the open button opens one.
    if (window_.StartupProjectPending()) window_.OpenProject();
    pendingTaken_ = true;

    services_.DeleteTemporaryElement();

    if (openProjectRequested_) {
        openProjectRequested_ = false;
        // The room stands behind the open dialog.
        window_.RepaintView();
        window_.OpenProject();
    }

    window_.SetEditingActive();
    editing_ = true;

    // Lists of the room that went.
    window_.ClearRoomLists();

    window_.SetStatusHint(252);
    // The room's first frame, drawn once everything it shows is in place (the
    // floor area beside it too, which the room's walls made due):
    // each frame of a new room costs the GL driver a full-screen draw and
    // composition, and the ones before this showed the same picture.
    window_.RepaintView();
    running_ = false;
    tessavo::platform::Trace("app", "new project: editing");
    window_.NewProjectDone();
}

void NewProjectCommand::Abandon(int exitCode) {
    schemesWait_.stop();
    openingInstead_ = false;
    roomWaitsForTiles_ = false;
    window_.HoldInputBehindWaitWindow(false);
    DropStartWindow();
    walls_.reset();
    running_ = false;
    window_.EndProgram(exitCode);
}

void NewProjectCommand::DropStartWindow() {
    startWindowUp_ = false;
    if (!editor_) return;
    std::unique_ptr<TRoomStartWindow> editor = std::move(editor_);
    editor->Drop();
}

}  // namespace tessavo::app
