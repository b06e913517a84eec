// Opening and saving projects and the project-name box of the main window
// (see MainFormViews.h; the commands are commands/Projects.*).
#include "app/MainFormViews.h"

#include "app/DeferredRequests.h"
#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/thread/Worker.h"
#include "platform/trace/Trace.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"

#include "app/forms/FormStatus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace {
// "The program closes without opening the project(s) handed over ...".
constexpr int kHandedOverDroppedText = 478;
}  // namespace

void TMainFormViews::BindProjects() {
    connect(Image8, &QAbstractButton::clicked, &window_, [w = &window_] { w->onNewProjectExecute(); });
    connect(Image10, &QAbstractButton::clicked, this, [this] { window_.onOpenProjectLabelClick(); });
    connect(Image11, &QAbstractButton::clicked, this, [this] { projects_->onSaveAsLabelClick(); });
    Image10->setEnabled(true);
    Image11->setEnabled(true);
    ProjectNameTextBox->setCursor(Qt::IBeamCursor);
    ProjectNameTextBox->installEventFilter(this);
    ProjectNameEdit->installEventFilter(this);
    // The designer's projects in its mode.
    projects_->OpenCupboardProject = [this] {
        window_.Cupboards().OpenProject();
        // The designer's design is replaced as a whole, which no change of the model tells of.
        if (document_) SceneFollowerOf(*document_).RebuildScene();
        window_.RepaintView();
    };
    projects_->SaveCupboardProjectAs = [this] { window_.Cupboards().SaveProjectAs(); };
}

// ---- the project-name box -----------------------------------------------------------------

void TMainFormViews::EndProjectNameEdit() {
    ProjectNameEdit->setVisible(false);
    ProjectNameEdit->setText(projectName_);
    ProjectNameTextBox->setText(projectName_);
    ProjectNameTextBox->setVisible(true);
}

void TMainFormViews::onProjectNameDblClick() {
    projectName_ = ProjectNameTextBox->text();
    ProjectNameEdit->setText(projectName_);
    ProjectNameEdit->setVisible(true);
    ProjectNameTextBox->setVisible(false);
    ProjectNameEdit->selectAll();
    ProjectNameEdit->setFocus();
}

void TMainFormViews::onEditProjectNameKeyUp(int key) {
    if (key == Qt::Key_Escape) {
        // Esc leaves the box and keeps the name shown before editing.
        EndProjectNameEdit();
        return;
    }
    const QString name = tessavo::app::FilterProjectName(ProjectNameEdit->text());
    if (name != ProjectNameEdit->text()) ProjectNameEdit->setText(name);
    ProjectNameEdit->setFocus();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !name.isEmpty()) {
        projectName_ = name;
        EndProjectNameEdit();
    }
}

void TMainFormViews::SetStartupProject(const QString& path) {
    startupProjectPending_ = true;
    startupProjectFile_ = path;
}

// ---- TProjectsWindow ------------------------------------------------------------------------

void TMainFormViews::ShowWaitWindow(int textNumber) { window_.ShowWaitWindow(textNumber, false); }

void TMainFormViews::HideWaitWindow() { window_.HideWaitWindow(); }

void TMainFormViews::HidePopupForm() { window_.HidePopupForm(); }

QString TMainFormViews::ProjectName() const { return projectName_; }

void TMainFormViews::ShowProjectName(const QString& name) {
    projectName_ = name;
    EndProjectNameEdit();
}

QString TMainFormViews::ProjectNameProposal() const { return ProjectNameEdit->text(); }

std::optional<QString> TMainFormViews::TakeStartupProject() {
    if (!startupProjectPending_) return std::nullopt;
    startupProjectPending_ = false;
    return startupProjectFile_;
}

bool TMainFormViews::EditingActive() const { return window_.EditingActive; }

void TMainFormViews::UpdateRulers() { window_.UpdateRulers(); }

void TMainFormViews::EnterEditingMode() { window_.EnterEditingMode(); }
void TMainFormViews::EnterEditingModeAfterOpen() { window_.EnterEditingMode(true); }

void TMainFormViews::HoldInputBehindWaitWindow(bool hold) {
    if (!FormStatus) return;
    // Modality takes effect when the window is shown next.
    if (hold) FormStatus->hide();
    FormStatus->setWindowModality(hold ? Qt::ApplicationModal : Qt::NonModal);
}

void TMainFormViews::HoldScene(bool hold) { window_.HoldScene(hold); }

void TMainFormViews::RepaintView() { window_.RepaintView(); }

void TMainFormViews::FileDialogComing() { window_.Requests().RunReady(); }

void TMainFormViews::EndOpenWork() {
    slices_.stop();
    sliceStep_ = nullptr;
    if (projects_) projects_->RunInBackground = nullptr;
    openTask_.reset();
    if (projects_) projects_->AbandonOpen();
}

void TMainFormViews::PostNewProject() {
    // Until it runs, the window is not idle: a request waiting meanwhile
    // meets the new project's start window, not the room before it.
    newProjectPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        newProjectPosted_ = false;
        window_.onNewProjectExecute();
    });
}

// ---- the main window's open command -------------------------------------------------------------

void TTessavoMainForm1::onOpenProjectLabelClick() {
    if (ViewsUi) ViewsUi->Projects().onOpenProjectLabelClick();
}

// ---- projects handed over by another start ----------------------------------------------------------

bool TTessavoMainForm1::IdleForRequests() const {
    const bool views = ViewsUi && ViewsUi->Bound();
    // The open's file dialog counts from the moment it is about to come up.
    const bool making = (newProject_ && newProject_->Running()) || (views && ViewsUi->Projects().Opening()) ||
                        (views && ViewsUi->Projects().ChoosingFile()) || (ViewsUi && ViewsUi->NewProjectPosted());
    // A question, a file dialog, a modal window of the program (the tile
    // layout window among them), and the wait window while it holds the
    // input; a box answered whose asker has not yet gone on with the answer
    // counts too (its window is gone, and the asker goes on after).
    const bool modal = QApplication::activeModalWidget() != nullptr || tessavo::ui::DialogsUnderWay() > 0;
    // The designer puts the room's commands on its own scene: an open there
    // would go down the designer's branch and leave the room half-cleared.
    const bool designer = CupboardsUi && CupboardsUi->InDesigner();
    // Qt's drag loop turns the event loop: a room replaced inside it would
    // take the drop away.
    const bool drag = (ElementsStarted() && ElementsUi->DragUnderWay()) || (TilesStarted() && TilesPanel->DragUnderWay());
    const bool walk = views && ViewsUi->Views().WalkThroughActive();
    // A room replaced under a held button would go on turning, panning or
    // moving in the next one; and the lit picture shows the room as it is.
    // Input the view holds for the driver (a drop, a click) is the person's
    // too: Qt's drag loop has ended before a held drop is placed.
    const bool held = ViewPanel && (ViewPanel->ButtonHeld() || ViewPanel->InputHeld());
    const bool lighting = (views && ViewsUi->LightingRenderUnderWay()) || (Document && SceneFollowerOf(*Document).Scene().LitViewShown());
    const bool popup = IsPopupFormVisible();
    return !making && !modal && !designer && !drag && !walk && !held && !lighting && !popup;
}

void TTessavoMainForm1::HandOverProject(const QString& path) {
    if (closing_) {
        // The close has gone ahead: it says what it drops.
        droppedAtClose_.push_back(path);
        return;
    }
    TMainFormViews& views = ProjectsAndViews();
    // The open's file dialog waits for the person (the open button's, or
    // the start window's load): the handed file is opened in its place.
    if (views.Bound() && views.Projects().OpenInsteadOfDialog(QFile::encodeName(path).toStdString())) {
        tessavo::platform::Trace("app", "a project handed over takes the open dialog's place");
        return;
    }
    const bool startWindow = newProject_ && newProject_->AtStartWindow();
    if (!EditingActive && !startWindow && !views.StartupProjectPending() &&
        (!newProject_ || newProject_->OpensPendingProject())) {
        // Start-up: the new-project run under way (or the first one) opens it.
        SetStartupProjectFile(*this, path);
        return;
    }
    // Taken once the window is idle, or as soon as a start window or the
    // open's file dialog is up (one that follows the question or message it
    // waits for now): it takes their place, before the person picks there.
    handedWaiting_.push_back(path);
    requests_->Post(
        QStringLiteral("open a project handed over"), [this, path] { OpenHandedProject(path); },
        [this] {
            return IdleForRequests() || (newProject_ && newProject_->AtStartWindow()) ||
                   (ViewsUi && ViewsUi->Bound() && ViewsUi->Projects().DialogMayGiveWay());
        });
}

void TTessavoMainForm1::OpenHandedProject(const QString& path) {
    if (auto waiting = std::find(handedWaiting_.begin(), handedWaiting_.end(), path); waiting != handedWaiting_.end())
        handedWaiting_.erase(waiting);
    TMainFormViews& views = ProjectsAndViews();
    if (views.Bound() && views.Projects().OpenInsteadOfDialog(QFile::encodeName(path).toStdString())) {
        tessavo::platform::Trace("app", "a project handed over takes the open dialog's place");
        return;
    }
    if (newProject_ && newProject_->AtStartWindow() && !views.StartupProjectPending()) {
        handedAtStartWindow_.push_back(path);
        CheckNextHandedAtStartWindow();
        return;
    }
    SetStartupProjectFile(*this, path);
    if (!EditingActive) return;  // the run to come opens it
    if (!newProject_->Execute() && !newProject_->Running()) {
        // The person kept the modified project: the request is dropped,
        // and the next open asks for its file again.
        views.TakeStartupProject();
        tessavo::platform::Trace("app", "a project handed over was dropped: the open project was kept");
    }
}

void TTessavoMainForm1::CheckNextHandedAtStartWindow() {
    if (checkingHanded_ || handedAtStartWindow_.empty() || !ViewsUi || !ViewsUi->Bound()) return;
    const QString path = handedAtStartWindow_.front();
    handedAtStartWindow_.erase(handedAtStartWindow_.begin());
    checkingHanded_ = true;
    checkedPath_ = path;
    tessavo::platform::Trace("app", "a project handed over at the start window is checked");
    // One act at a time, and the window takes no other act meanwhile rather
    // than asking about the one that came second: while the file is checked
    // the wait window holds the input, so START, the load or a close pressed
    // at the start window is not taken, and nothing is asked about it. A
    // file that opens keeps the input held until it has taken the start
    // window's place (the open holds it from there); one refused is named
    // and the start window takes input again.
    ProjectsAndViews().Projects().CheckProjectFile(QFile::encodeName(path).toStdString(), [this, path](bool opens) {
        // In a turn of its own: the open that follows reads on the worker the check used.
        QMetaObject::invokeMethod(
            this,
            [this, path, opens] {
                checkingHanded_ = false;
                checkedPath_.clear();
                if (opens) {
                    ProjectsAndViews().HideWaitWindow();
                    ProjectsAndViews().HoldInputBehindWaitWindow(false);
                }
                if (closing_) return;  // the close named it
                if (opens && newProject_->AtStartWindow() && !ProjectsAndViews().StartupProjectPending()) {
                    SetStartupProjectFile(*this, path);
                    newProject_->OpenPendingInsteadOfStartWindow();
                } else if (opens) {
                    // The person left the start window meanwhile: as any hand-over.
                    HandOverProject(path);
                }
                // What was handed over meanwhile, in its order.
                std::vector<QString> rest;
                rest.swap(handedAtStartWindow_);
                for (const QString& next : rest) HandOverProject(next);
            },
            Qt::QueuedConnection);
    });
}

std::vector<QString> TTessavoMainForm1::HandedOverNotTaken() const {
    std::vector<QString> paths;
    if (checkingHanded_) paths.push_back(checkedPath_);
    paths.insert(paths.end(), handedAtStartWindow_.begin(), handedAtStartWindow_.end());
    paths.insert(paths.end(), handedWaiting_.begin(), handedWaiting_.end());
    paths.insert(paths.end(), droppedAtClose_.begin(), droppedAtClose_.end());
    return paths;
}

void TTessavoMainForm1::SayWhatTheCloseDrops() {
    // The second start was told its project was received: a close that goes
    // ahead without it says so rather than dropping it without a word.
    const std::vector<QString> dropped = HandedOverNotTaken();
    // None of them runs on the window that goes (it may wait for its workers).
    requests_->Clear();
    handedWaiting_.clear();
    handedAtStartWindow_.clear();
    droppedAtClose_.clear();
    if (dropped.empty()) return;
    QString text = _TLUM.GetText(kHandedOverDroppedText);
    for (const QString& path : dropped) text += QStringLiteral("\r\n") + QDir::toNativeSeparators(path);
    tessavo::platform::Trace("app", "the close drops " + std::to_string(dropped.size()) + " project(s) handed over");
    tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Information, text, tessavo::ui::kDefaultCaption,
                                 kHandedOverDroppedText);
}
