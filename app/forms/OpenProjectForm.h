#pragma once
// The cupboard designer's open-project window: the saved designs with their
// pictures, and Load, New Project and Delete. The designer fills it and
// shows it modally (CupboardsController::AskProjectToOpen) through
// TProjectGalleryWindow; tests answer it through the dialog seam
// (answerNextWindow: a design's tag to load it, kNewProject, kClosed).
//
//     TOpenProjectForm form(mainWindow);
//     host.gallery = &form;                 // what the designer asks
//
// Closing the window (its close mark or Esc) chooses nothing: the design on
// screen stays. A double click on a design loads it. GUI thread only.
#include "cupboards/CupboardsHost.h"
#include "platform/ui/ToolDialog.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace tessavo::ui {
class ImageListBox;
}

class TOpenProjectForm : public tessavo::ui::ToolDialog, public TProjectGalleryWindow {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 120;

    explicit TOpenProjectForm(QWidget* parent = nullptr);

    // ---- TProjectGalleryWindow ----
    void ClearProjects() override;
    void AddProject(const QString& caption, const QImage& picture, int tag) override;
    int SelectedTag() const override;
    void SetDeleteHandler(std::function<void()> handler) override { onDelete_ = std::move(handler); }
    int ShowModal() override;

    // What the window was closed with: a tag, kNewProject or kClosed.
    int Answer() const;

    void FormActivate();
    void Image1Click();  // Load
    void Image2Click();  // New Project
    void Image3Click();  // Delete

    bool NewProjectChosen = false;
    tessavo::ui::ImageListBox* ListBox1 = nullptr;
    QPushButton* Image1 = nullptr;  // "Load" (text 298)
    QPushButton* Image2 = nullptr;  // "New Project" (text 299)
    QPushButton* Image3 = nullptr;  // "Delete" (text 155)
    QCheckBox* CheckBox1 = nullptr;  // "Automatic backing" (text 324), hidden

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loadChosen_ = false;
    std::function<void()> onDelete_;
};
