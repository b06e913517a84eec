#pragma once
// The project commands of the main window, without widgets: opening a project
// file into the document (the start-up project handed over by the command
// line or a second start, or a file chosen in the open dialog), saving it
// under a name chosen in the save dialog, and the rules for project names
// and files.
//
// The main window owns one and implements TProjectsWindow for what the
// commands show; questions and file dialogs go through the dialog seam
// (platform/ui/DialogSeam.h), so tests script them:
//
//     ProjectCommands projects(document, window);
//     dialogs.pickNextFile(folder / "kitchen.tvo");
//     int result = projects.onOpenProjectLabelClick();  // elements read, or -1..-6
//     dialogs.pickNextFile(folder / "kitchen");         // saved as kitchen.tvo
//     projects.onSaveAsLabelClick();
//
// Results of opening: 0 or more elements read; -1 no data or not a project
// file (and a file that cannot be read), -2 not a project file, -3 a newer
// version, -4 another element database (declined), -5 no walls or element
// list, -6 the open dialog was cancelled. A file is checked by its first
// bytes before it is read whole, and one above kMaxProjectFileBytes is
// refused with its size (-1). A file the reader refuses leaves
// the document as it was (the reader checks it whole first), so the open
// project keeps its name and its changes; the same goes for a cancelled
// dialog.
//
// Projects live under $XDG_DATA_HOME/tessavo/ (else ~/.local/share/tessavo/);
// the dialogs start there. GUI thread only; nothing here waits on the event
// loop; the reading of an opened file runs off it (RunInBackground).

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class TObjectsManager;
class TModelEdits;
class TCommandServices;
class TProjectApply;
class TStream;

namespace tessavo::app {

// The folder of the user's projects (created by the commands when missing);
// empty when no home folder is known.
std::filesystem::path ProjectsFolder();

// ".tvo", compared without regard to case.
bool HasProjectExtension(const std::filesystem::path& file);
// The file a save writes: the name as chosen when it ends in ".tvo", else
// with ".tvo" appended ("room" and "room.txt" give "room.tvo" and
// "room.txt.tvo").
std::filesystem::path WithProjectExtension(const std::filesystem::path& file);

// The project name box keeps the ASCII letters, the digits, "_" and "-".
QString FilterProjectName(const QString& name);

// What the project commands need of the main window.
class TProjectsWindow {
public:
    virtual ~TProjectsWindow() = default;

    // The wait window with a text of the translation table (no progress bar).
    virtual void ShowWaitWindow(int textNumber) = 0;
    virtual void HideWaitWindow() = 0;
    virtual void HidePopupForm() = 0;
    // The project's name (ProjectName) and the name box showing it.
    virtual QString ProjectName() const = 0;
    virtual void ShowProjectName(const QString& name) = 0;
    // The name the save dialog proposes (the name box's edit text).
    virtual QString ProjectNameProposal() const = 0;
    // The start-up project handed over and not yet opened; taking it clears it.
    virtual std::optional<QString> TakeStartupProject() = 0;
    // A room is being edited (false until the first new project got there).
    virtual bool EditingActive() const = 0;
    virtual void UpdateRulers() = 0;
    virtual void EnterEditingMode() = 0;
    // The same once an open has made the room's scene: what it made for the
    // room as it stands is kept.
    virtual void EnterEditingModeAfterOpen() { EnterEditingMode(); }
    // Starts the new-project command once the current step has returned.
    virtual void PostNewProject() = 0;
    // While a project is read behind the wait window, the other windows
    // take no input (set before the wait window shows).
    virtual void HoldInputBehindWaitWindow(bool hold) = 0;
    // While a read project is put into the document step by step the scene
    // is half-way: the view draws no frame and what the catalogue delivers
    // waits (it would rebuild the scene); released before EnterEditingMode.
    virtual void HoldScene(bool hold) = 0;
    // The view's frame, drawn now.
    virtual void RepaintView() = 0;
    // Ends the plan tool in use (a wall half-drawn goes with it), as a new
    // room does: its points belong to the room that goes.
    virtual void EndEditorTool() = 0;
    // The open's file dialog is about to come up (ChoosingFile() is true):
    // a project handed over that waits may take its place now
    // (OpenInsteadOfDialog), before the person sees the dialog.
    virtual void FileDialogComing() {}
};

// A file larger than this is refused before it is read: a real project (a
// room with its elements, tiles and picture) takes a few megabytes at most.
inline constexpr std::uintmax_t kMaxProjectFileBytes = 128u * 1024 * 1024;
// How much of a file is read to check that it starts as a project.
inline constexpr qint64 kProjectHeadBytes = 4096;

class ProjectCommands {
public:
    static constexpr int kCancelled = -6;

    // Document and window are not owned and must outlive this.
    ProjectCommands(TObjectsManager& document, TProjectsWindow& window);
    ~ProjectCommands();

    // The person kept the modified project: nothing was done.
    static constexpr int kKept = -7;
    // The file is being read off the GUI thread; the result comes later
    // (OnOpenFinished). Also what a second open gives while one reads.
    static constexpr int kReading = -8;

    // The open command (Image10; the new-project command for a pending
    // project). Returns the result above, kKept, or kReading when the
    // reading goes on off the GUI thread (RunInBackground): the file is read
    // and parsed there behind the wait window, which keeps repainting while
    // the other windows take no input; a file that fails or is refused
    // leaves the open project as it was. The result is put into the document
    // on the GUI thread in slices (RunInSlices, TProjectApply) behind the
    // same wait window, and the room is shown; only then does the open say
    // what of the file could not be put back (a message over the opened
    // room), and only when that is answered has the open ended.
    int onOpenProjectLabelClick();
    // How the open's reading runs: `work` off the GUI thread, then `then` on
    // it; false when it cannot start. Unset, both run at once, here (the
    // commands without an event loop).
    std::function<bool(std::function<void()> work, std::function<void()> then)> RunInBackground;
    // How the open's later work runs on the GUI thread: `step` once in each
    // turn of the event loop, until it says true. Unset, the steps run one
    // after the other at once.
    std::function<void(std::function<bool()> step)> RunInSlices;
    // How long one slice of putting a project in may take; the window goes
    // on between two.
    static constexpr std::chrono::milliseconds kApplySlice{40};
    // Told on the GUI thread when an open has ended, with its result.
    std::function<void(int result)> OnOpenFinished;
    // From the click until the open has ended (its messages answered).
    bool Opening() const { return opening_; }
    // The open's file dialog is up, waiting for the person's choice.
    bool ChoosingFile() const { return choosingFile_; }
    // A project handed over while the open's file dialog is up takes the
    // dialog's place: the dialog goes, and the file is opened as one chosen
    // in it is. False when no dialog of the open is up, or one handed over
    // has taken its place already.
    bool OpenInsteadOfDialog(const std::filesystem::path& file);
    // OpenInsteadOfDialog would take a file now.
    bool DialogMayGiveWay() const { return choosingFile_ && !handedInstead_; }
    // How many slices the last project took to go in.
    int ApplySlices() const { return applySlices_; }
    // Drops an open under way, where it stands, without telling anyone (the
    // window goes); a project half put in stays so. The reading's worker is
    // the caller's to end first.
    void AbandonOpen();
    // The save command (Image11). True when the project was written.
    bool onSaveAsLabelClick();

    // The cupboard designer's open and save-as, used in its mode (view mode
    // 2) instead of the room commands; unset, the commands do nothing there.
    // The open asks about unsaved changes of the design itself.
    std::function<void()> OpenCupboardProject;
    std::function<void()> SaveCupboardProjectAs;

    // Reads and parses a project file as the open does (off the GUI thread
    // through RunInBackground), without opening it; `done` says, on the GUI
    // thread, whether the open would take it (one of another element
    // database counts: the open asks about it). Nothing of the document
    // changes. While it reads, the wait window holds the input, as an open's
    // does: one act at a time. One it would refuse is named in the message
    // the open shows, once the wait window has gone; for one it would take,
    // the wait window stays up and holds the input into `done`, whose caller
    // goes on from there (HideWaitWindow, HoldInputBehindWaitWindow(false)).
    void CheckProjectFile(const std::filesystem::path& file, std::function<void(bool opens)> done);

    // Reads a project from bytes already in memory, asking before a project
    // of another element database is read; keepAccepting leaves the consent
    // on for the run. A stream that is not a ".tvo" file (by name) gives -1.
    int LoadProjectAsking(TStream& bytes, const std::filesystem::path& file, bool keepAccepting);

private:
    // The rest of the command once a result is known.
    void Finish(int result, bool documentChanged, bool startupFailed, bool sceneMade = false);
    struct OpenJob;
    static void ReadJob(OpenJob& job);
    // Reads and parses the job's file off the GUI thread (or at once), then FinishOpen.
    void StartReading(std::shared_ptr<OpenJob> job);
    void FinishOpen(std::shared_ptr<OpenJob> job);
    // Puts the parsed project into the document in slices, then AfterApply.
    void StartApply(std::shared_ptr<OpenJob> job);
    void AfterApply(std::shared_ptr<OpenJob> job);
    void EndOpen(std::shared_ptr<OpenJob> job, int result, bool documentChanged);
    // Tells what of the opened file could not be put back, over the room.
    void TellLosses();

    bool opening_ = false;
    bool choosingFile_ = false;
    std::optional<std::filesystem::path> handedInstead_;  // taking the dialog's place
    std::unique_ptr<TProjectApply> apply_;  // while the project goes in
    std::chrono::steady_clock::time_point applyStarted_;
    int applySlices_ = 0;
    bool editingAtOpen_ = false;
    int lastResult_ = 0;

    TObjectsManager& document_;
    TModelEdits& edits_;
    TCommandServices& services_;
    TProjectsWindow& window_;
    // Why the last read of LoadProjectAsking refused its file, where the
    // document says more than "the file is corrupted"; empty otherwise.
    QString loadRefusal_;
};

}  // namespace tessavo::app
