// Opening and saving projects and the project-name box of the main window
// (see MainFormViews.h; the commands are commands/Projects.*).
#include "app/MainFormViews.h"

#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

void TMainFormViews::BindProjects() {
    TTessavoMainForm1& w = window_;
    connect(w.Image10, &QAbstractButton::clicked, this, [this] { window_.onOpenProjectLabelClick(); });
    connect(w.Image11, &QAbstractButton::clicked, this, [this] { projects_.onSaveAsLabelClick(); });
    w.Image10->setEnabled(true);
    w.Image11->setEnabled(true);
    w.ProjectNameTextBox->setCursor(Qt::IBeamCursor);
    w.ProjectNameTextBox->installEventFilter(this);
    w.ProjectNameEdit->installEventFilter(this);
    // The designer's projects in its mode.
    projects_.OpenCupboardProject = [this] {
        if (!window_.CupboardsUi) return;
        window_.CupboardsUi->OpenProject();
        window_.Document->RebuildScene();
        window_.RepaintView();
    };
    projects_.SaveCupboardProjectAs = [this] {
        if (window_.CupboardsUi) window_.CupboardsUi->SaveProjectAs();
    };
}

// ---- the project-name box -----------------------------------------------------------------

void TMainFormViews::onProjectNameDblClick() {
    TTessavoMainForm1& w = window_;
    w.ProjectName = w.ProjectNameTextBox->text();
    w.ProjectNameEdit->setText(w.ProjectName);
    w.ProjectNameEdit->setVisible(true);
    w.ProjectNameTextBox->setVisible(false);
    w.ProjectNameEdit->selectAll();
    w.ProjectNameEdit->setFocus();
}

void TMainFormViews::onEditProjectNameKeyUp(int key) {
    TTessavoMainForm1& w = window_;
    if (key == Qt::Key_Escape) {
        // Esc leaves the box and keeps the name shown before editing.
        w.EndProjectNameEdit();
        return;
    }
    const QString name = tessavo::app::FilterProjectName(w.ProjectNameEdit->text());
    if (name != w.ProjectNameEdit->text()) w.ProjectNameEdit->setText(name);
    w.ProjectNameEdit->setFocus();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !name.isEmpty()) {
        w.ProjectName = name;
        w.EndProjectNameEdit();
    }
}

// ---- TProjectsWindow ------------------------------------------------------------------------

void TMainFormViews::ShowWaitWindow(int textNumber) { window_.ShowWaitWindow(textNumber, false); }

void TMainFormViews::HideWaitWindow() { window_.HideWaitWindow(); }

void TMainFormViews::HidePopupForm() { window_.HidePopupForm(); }

QString TMainFormViews::ProjectName() const { return window_.ProjectName; }

void TMainFormViews::ShowProjectName(const QString& name) {
    window_.ProjectName = name;
    window_.EndProjectNameEdit();
}

QString TMainFormViews::ProjectNameProposal() const { return window_.ProjectNameEdit->text(); }

std::optional<QString> TMainFormViews::TakeStartupProject() {
    if (!window_.StartupProjectPending) return std::nullopt;
    window_.StartupProjectPending = false;
    return window_.StartupProjectFile;
}

bool TMainFormViews::EditingActive() const { return window_.EditingActive; }

void TMainFormViews::UpdateRulers() { window_.UpdateRulers(); }

void TMainFormViews::EnterEditingMode() { window_.EnterEditingMode(); }

void TMainFormViews::UpdateFloorAreaDisplay() { window_.UpdateFloorAreaDisplay(); }

void TMainFormViews::PostNewProject() {
    QTimer::singleShot(0, &window_, [w = &window_] { w->onNewProjectExecute(); });
}

// ---- the main window's open command -------------------------------------------------------------

void TTessavoMainForm1::onOpenProjectLabelClick() {
    if (ViewsUi) ViewsUi->Projects().onOpenProjectLabelClick();
}
