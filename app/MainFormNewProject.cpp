// What the new-project command (commands/NewProject.*) asks of the main
// window, and the room start window (tools/forms/WallsEditor) as the command
// drives it.
#include "app/MainFormNewProject.h"

#include "app/MainFormViews.h"

#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"

#include "app/forms/FormStatus.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"

#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "tools/forms/WallsEditor.h"

#include <QListWidget>
#include <QPointer>

#include <utility>

using tessavo::app::StartWindowResult;
using tessavo::tools::TWallsEditor1;
using tessavo::tools::TWallsEditorResult;

namespace {

// Keeps the editor's own result type out of the command. There is no default case, so a compiler
// can warn when an enumerator is added and not handled; anything not matched counts as cancelled.
StartWindowResult ToResult(TWallsEditorResult result) {
    switch (result) {
    case TWallsEditorResult::Start: return StartWindowResult::Start;
    case TWallsEditorResult::Load: return StartWindowResult::Load;
    case TWallsEditorResult::Quit: return StartWindowResult::Quit;
    case TWallsEditorResult::Cancelled: break;
    }
    return StartWindowResult::Cancelled;
}

// The start window with its load and close buttons, closable.
class WallsEditorStartWindow final : public tessavo::app::TRoomStartWindow {
public:
    // `shown` runs once the window is up, after the command's own first activation.
    WallsEditorStartWindow(TWalls* walls, std::function<void()> shown)
        : editor_(new TWallsEditor1(nullptr)), shown_(std::move(shown)) {
        // Borrowed, not owned: the walls must stay alive until Drop clears this pointer or the
        // editor is deleted.
        editor_->Walls = walls;
        editor_->Image17->setVisible(true);
        editor_->Image24->setVisible(true);
        editor_->CanCloseWindow = true;
    }
    // The editor is made without a parent, so this object has to delete it. After Drop the pointer
    // is null and the delete does nothing.
    ~WallsEditorStartWindow() override { delete editor_.data(); }

    TWallsEditor1* Editor() const { return editor_; }

    TParametryBaz* Catalogue() const override { return editor_ ? editor_->Catalogue : nullptr; }
    // Must be called before Drop, as the editor is used here without a check. The document and
    // both callbacks are set before the editor's own Run, so that they are in place whatever it
    // triggers.
    void Run(tessavo::tools::TWallsEditorDocument* schemes, std::function<void()> firstActivation,
             std::function<void(StartWindowResult)> finished) override {
        editor_->Document = schemes;
        // The lambda holds copies and not this object, so it does not depend on the wrapper. The
        // command's part runs first, then `shown`; either may be empty.
        editor_->OnFirstActivation = [first = std::move(firstActivation), shown = shown_] {
            if (first) first();
            if (shown) shown();
        };
        // Called without a test, so the caller must pass a function that is not empty.
        editor_->OnFinished = [finished = std::move(finished)](TWallsEditorResult r) { finished(ToResult(r)); };
        editor_->Run();
    }
    void BringToFront() override {
        if (!editor_) return;
        editor_->raise();
        editor_->activateWindow();
    }
    // Once the editor is gone the window counts as cancelled. The other queries then give neutral
    // answers too: no open request, no problem text, height 0 and colour scheme -1.
    bool Cancelled() const override { return !editor_ || editor_->Cancelled; }
    bool OpenProjectRequested() const override { return editor_ && editor_->OpenProjectRequested; }
    std::string RoomProblem() const override { return editor_ ? editor_->RoomProblem() : std::string(); }
    double RoomHeightCm() const override { return editor_ ? static_cast<double>(editor_->SpinBox6->value()) : 0.0; }
    int ChosenColorScheme() const override { return editor_ ? editor_->ChosenColorScheme : -1; }
    void ApplyChosenColorScheme(tessavo::tools::TWallsEditorDocument* schemes) override {
        if (editor_) editor_->ApplyChosenColorScheme(schemes);
    }
    void Hide() override {
        if (!editor_) return;
        // Cleared before hiding, so that taking the window away is not reported to the command as
        // a choice.
        editor_->OnFinished = nullptr;
        editor_->hide();
    }
    void Drop() override {
        if (!editor_) return;
        // The member is cleared first, so a call that comes back here during hide() finds the
        // editor gone. Then the borrowed pointers and callbacks are cut, since the editor lives on
        // until the event loop carries out deleteLater.
        TWallsEditor1* editor = editor_;
        editor_ = nullptr;
        editor->Walls = nullptr;
        editor->OnFinished = nullptr;
        editor->OnFirstActivation = nullptr;
        editor->Document = nullptr;
        editor->hide();
        editor->deleteLater();
    }

private:
    // Becomes null by itself if the editor is deleted elsewhere, which the tests in the methods
    // above rely on.
    QPointer<TWallsEditor1> editor_;
    std::function<void()> shown_;
};

}  // namespace

// The callback holds this host, so the host must outlive the start window.
std::unique_ptr<tessavo::app::TRoomStartWindow> TTessavoMainForm1::NewProjectHost::MakeStartWindow(TWalls* walls) {
    // While the person chooses, the view's GL driver is warmed up for the
    // room's first frame.
    return std::make_unique<WallsEditorStartWindow>(walls, [this] { w.StartViewWarmUp(); });
}

void TTessavoMainForm1::NewProjectHost::ShowNewProjectName(const QString& name) {
    w.ProjectsAndViews().ShowProjectName(name);
}

bool TTessavoMainForm1::NewProjectHost::StartupProjectPending() const {
    return w.ProjectsAndViews().StartupProjectPending();
}

// Qt applies a changed modality only when a window is next shown, so this has to come before the
// wait window is shown.
void TTessavoMainForm1::NewProjectHost::HoldInputBehindWaitWindow(bool hold) {
    if (FormStatus) FormStatus->setWindowModality(hold ? Qt::ApplicationModal : Qt::NonModal);
}

void TTessavoMainForm1::NewProjectHost::ClearObjectList() { w.ElementsUi->ClearObjectList(); }

bool TTessavoMainForm1::NewProjectHost::OpenProject() {
    TMainFormViews& views = w.ProjectsAndViews();
    // Read before the open command runs, as that command may take the pending project itself.
    const bool startup = views.StartupProjectPending();
    const int result = views.Projects().onOpenProjectLabelClick();
    if (startup) views.TakeStartupProject();  // taken, whether or not it opened
    return result != tessavo::app::ProjectCommands::kKept;
}

void TTessavoMainForm1::NewProjectHost::ShowThreeDView() {
    TMainFormViews& views = w.ProjectsAndViews();
    views.ShowViewBand(true);
    views.HideIsometricPopup();
    if (w.Document && !SceneFollowerOf(*w.Document).Scene().State().InCupboardDesigner()) {
        // No frame of the bare room: the room's first frame comes once its
        // colour scheme is on (the command asks for it), and a frame of a
        // room costs a full draw and composition of the window.
        const bool held = std::exchange(w.sceneHeld_, true);
        SceneFollowerOf(*w.Document).SetViewMode(TSceneMode::Perspective);
        // Puts back the earlier value rather than false: if a caller was already holding the
        // scene, it stays held after this returns.
        w.sceneHeld_ = held;
    }
}

// Empties what the lists kept from the room before. The texture downloads are stopped before the
// hidden lists and the loaded colours are cleared; keep that order.
void TTessavoMainForm1::NewProjectHost::ClearRoomLists() {
    w.TilesPanel->TileList()->update();
    w.DownloadWorkers().StopTextures();
    w.TilesPanel->SetHiddenListTexts({});
    w.DownloadLists().SetHiddenColourList({});
    w.DownloadLists().ClearLoadedColourEntries();
    w.TilesPanel->ClearColoursList();
    w.DisableSelectionCommands();
    w.ElementsUi->ClearObjectList();
    w.ResetLeftPanelLayout();
}

void TTessavoMainForm1::NewProjectHost::NewProjectDone() {
    if (w.OnNewProjectDone) w.OnNewProjectDone();
}

// The host comes first because the command is built on a reference to it. Document must already be
// set, as it is dereferenced here.
void TTessavoMainForm1::MakeNewProjectCommand() {
    newProjectHost_ = std::make_unique<NewProjectHost>(*this);
    newProject_ = std::make_unique<tessavo::app::NewProjectCommand>(*Document, *newProjectHost_);
}

// Null when there is no command, when its start window is absent or of another class, and when the
// editor has been dropped.
TWallsEditor1* TTessavoMainForm1::RoomStartWindow() const {
    auto* start = newProject_ ? dynamic_cast<WallsEditorStartWindow*>(newProject_->StartWindow()) : nullptr;
    return start ? start->Editor() : nullptr;
}
