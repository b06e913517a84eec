#pragma once
// What the cupboard designer needs of the main window and of its windows,
// which sit above it. The main window implements TCupboardsHost and the
// open-project window TProjectGalleryWindow; tests use recording fakes.
// Every call comes on the GUI thread.
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The open-project window: the saved designs with their pictures, and the
// buttons Load, New Project and Delete.
class TProjectGalleryWindow {
public:
    virtual ~TProjectGalleryWindow() = default;

    // What ShowModal gives back besides the tag (>= 0) of a design to load.
    static constexpr int kClosed = -2;      // closed without a choice
    static constexpr int kNewProject = -1;  // New Project, or Load with nothing selected

    virtual void ClearProjects() = 0;
    // One entry: its caption, its picture (a null image: the window's own
    // placeholder) and its tag.
    virtual void AddProject(const QString& caption, const QImage& picture, int tag) = 0;
    // The tag of the selected entry; -1 when none is selected.
    virtual int SelectedTag() const = 0;
    // What the Delete button runs while the window is open.
    virtual void SetDeleteHandler(std::function<void()> handler) = 0;
    // Shows the window modally.
    virtual int ShowModal() = 0;
};

class TCupboardsHost {
public:
    virtual ~TCupboardsHost() = default;

    // The project's name in the main window, and showing it.
    virtual void SetProjectName(const QString& name) = 0;
    virtual void ShowProjectName() = 0;
    // The open-project window; null when there is none (nothing is asked).
    virtual TProjectGalleryWindow* ProjectGallery() = 0;
    // Asks for a design's name, `proposed` in the box; nothing when the
    // person cancels.
    virtual std::optional<QString> AskDesignName(const QString& proposed) = 0;
    // The busy cursor around slow work.
    virtual void SetBusy(bool busy) { (void)busy; }
};
