#pragma once
// The main window's part of projects, views and display switches: the open
// and save buttons and the project-name box, the view band (zoom buttons and
// bar, the 2D and 3D tabs with the view-rotation popup, the view buttons,
// field of view, walk-through), the lighting tab and its brightness bar, the
// F4 to F6 keys, collision control, dimension lines, the OpenGL information,
// help, the logo and the about window, wired to commands/Projects*, Views*,
// Switches* and Edition*. It is what those commands ask of the window
// (TProjectsWindow, TViewsWindow, TSwitchesWindow), and it makes the shell's
// small windows that live for the whole run (gallery, file-name question,
// about window, price box, picture previews, console, keyboard).
//
// It builds and owns its controls: the project name and its edit box, the
// file commands (new, open, save) that the window places in its command
// band, and the view band with its tabs, view commands, field of view and
// brightness bar; the band places the buttons other panels hand in (the
// editing tools, the tile layout button, the cupboard designer's tab and
// box). It owns the project's name and the pending start-up project.
//
// Made by the main window before its layout, which asks it to build its
// controls (BuildProjectName, BuildFileCommands, BuildViewBand); Bind, once
// the document and the tools are there, makes the commands, adds the view
// and switch commands to the document's view state as observers (the band
// follows the view's modes through them) and wires the controls. Destroyed
// before the window's controls, which are children of the window. Its
// destructor touches neither the document nor the view, but for taking
// those observers off a document the window still holds. GUI thread only.
//
// Code: MainFormViews.cpp (the view band, views, switches, links and
// windows) and MainFormProjects.cpp (open, save and the project name).
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/CursorHold.h"
#include "app/commands/Edition.h"
#include "app/commands/Projects.h"
#include "app/commands/Switches.h"
#include "app/commands/Views.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace tessavo::ui {
class PictureButton;
class TrackBar;
}  // namespace tessavo::ui

class TAboutForm1;
class TAskFileName;
class TBigPrevForm1;
class TConsoleForm;
class TForm1;
class TImagePreviewForm;
class TIsometricProjectionForm;
class TKeyboardForm1;
class TProjectsGalleryForm1;
class TTessavoMainForm1;
namespace tessavo::platform {
class Worker;
}

class TMainFormViews : public QObject,
                       public tessavo::app::TProjectsWindow,
                       public tessavo::app::TViewsWindow,
                       public tessavo::app::TSwitchesWindow {
    Q_OBJECT
public:
    explicit TMainFormViews(TTessavoMainForm1& window);
    ~TMainFormViews() override;

    // ---- building (the window's layout asks, before Bind) ----
    // The project name above its edit box.
    QWidget* BuildProjectName(QWidget* parent);
    // The new, open and save buttons.
    QWidget* BuildFileCommands(QWidget* parent);
    // What other panels show in the view band, each placed where it belongs
    // (null: none).
    struct BandParts {
        QWidget* tools = nullptr;             // the editing tools' buttons, after the tabs; the
                                              // band shows the group while one of them is shown
        QWidget* tileLayout = nullptr;        // the tile layout button, after the field of view
        QPushButton* cupboardTab = nullptr;   // the designer's tab, after the lighting tab
        QWidget* cupboardCommands = nullptr;  // the designer's own commands, at the band's end
    };
    // The view band: its tabs on the first row, its commands beside them or,
    // where they do not fit, on a second row.
    QWidget* BuildViewBand(QWidget* parent, const BandParts& parts);
    // Captions and hints of its controls (the window's ApplyTexts).
    void ApplyTexts();
    // The window's controls its commands drive: the frame's logo, help
    // button and web address, and buttons of other panels.
    struct WindowControls {
        tessavo::ui::PictureButton* logo = nullptr;
        tessavo::ui::PictureButton* help = nullptr;
        QLabel* webAddress = nullptr;
        tessavo::ui::PictureButton* collision = nullptr;   // the element commands'
        tessavo::ui::PictureButton* zoomWindow = nullptr;  // the editing tools'
    };
    // Makes the commands and wires the controls; the document and the
    // tools are there.
    void Bind(TObjectsManager& document, const WindowControls& controls);
    // The window lets go of its document: the panel forgets it first.
    void DocumentGoing();
    bool Bound() const { return views_ != nullptr; }

    tessavo::app::ProjectCommands& Projects() { return *projects_; }
    tessavo::app::ViewCommands& Views() { return *views_; }
    tessavo::app::DisplaySwitches& Switches() { return *switches_; }
    tessavo::app::EditionLinks& Links() { return links_; }
    TIsometricProjectionForm* Popup() const { return popup_; }

    // ---- the project's name and the start-up project ----
    // Shows the name (ProjectName) in the box and ends its editing.
    void EndProjectNameEdit();
    // A project to open instead of starting a new one (SetStartupProjectFile).
    void SetStartupProject(const QString& path);
    bool StartupProjectPending() const { return startupProjectPending_; }
    // A new project is posted (PostNewProject) and has not begun yet.
    bool NewProjectPosted() const { return newProjectPosted_; }
    QString StartupProjectFile() const { return startupProjectFile_; }
    // Whether this machine runs the lighting view's photo renderer (asked
    // at the window's first activation).
    void SetPhotoRenderSupported(bool supported) { photoRenderSupported_ = supported; }
    // The hints that depend on it, set at every activation.
    void ShowActivationHints();

    // ---- what the window asks of the band ----
    // The camera moved the zoom itself: the bar follows without zooming again.
    void MoveZoomBarBy(float amount);
    // F5 and F6 work once a room is being edited.
    void EnableReflectionKeys();

    // ---- the project name box ----
    void onProjectNameDblClick();
    // After every key released in the edit box (Esc leaves it).
    void onEditProjectNameKeyUp(int key);

    // ---- the help picture, the logo and the resize handler ----
    // The logo: an about window made for this click, shown modally, freed.
    void onHelpClock();
    void onLogoClick();
    void Image28Click();
    void onMainFormResize();
    // The brightness bar moved: the lighting view again 250 ms after the
    // first change that finds the timer idle.
    void TrackBar1Change();

    // ---- controls (for the window and for input in tests) ----
    // The file commands.
    tessavo::ui::PictureButton* NewRoomButton() const;
    tessavo::ui::PictureButton* OpenButton() const;
    tessavo::ui::PictureButton* SaveButton() const;
    // The project name, and its edit box.
    QLabel* ProjectNameBox() const;
    QLineEdit* ProjectNameEditor() const;
    tessavo::ui::PictureButton* LogoButton() const;
    // The view tabs: 2D, 3D, lighting.
    QPushButton* PlanTab() const;
    QPushButton* ThreeDTab() const;
    QPushButton* LightingTab() const;
    // The view band.
    tessavo::ui::TrackBar* ZoomBar() const;
    tessavo::ui::PictureButton* ZoomInButton() const { return ZoomInTool; }
    tessavo::ui::PictureButton* ZoomOutButton() const { return ZoomOutTool; }
    QWidget* AnimationButtons() const;
    tessavo::ui::PictureButton* PersonButton() const;
    tessavo::ui::PictureButton* OrbitButton() const;
    tessavo::ui::PictureButton* WalkButton() const;
    tessavo::ui::TrackBar* FieldOfViewBar() const;
    QLabel* FieldOfViewText() const;
    tessavo::ui::PictureButton* FieldOfViewResetButton() const;
    tessavo::ui::PictureButton* DimensionLinesButton() const;
    tessavo::ui::PictureButton* CollisionButton() const;
    // The lighting view's brightness bar: its band, the bar, and whether a
    // move of it still waits for its photo.
    QWidget* BrightnessControls() const;
    tessavo::ui::TrackBar* BrightnessBar() const;
    bool BrightnessChangePending() const;
    // The lighting view's photo is being made, or a move of the brightness
    // bar still waits for it.
    bool LightingRenderUnderWay() const;
    // The floor's reflection one step up.
    QAction* ReflectionUpAction() const;

    // ---- TProjectsWindow ----
    void ShowWaitWindow(int textNumber) override;
    void HideWaitWindow() override;
    void HidePopupForm() override;
    QString ProjectName() const override;
    void ShowProjectName(const QString& name) override;
    QString ProjectNameProposal() const override;
    std::optional<QString> TakeStartupProject() override;
    bool EditingActive() const override;
    void UpdateRulers() override;
    void EnterEditingMode() override;
    void EnterEditingModeAfterOpen() override;
    void PostNewProject() override;
    void HoldInputBehindWaitWindow(bool hold) override;
    void HoldScene(bool hold) override;
    void RepaintView() override;
    void FileDialogComing() override;
    // Ends the open's reading (waiting for its worker) and drops an open
    // under way: the document goes next.
    void EndOpenWork();

    // ---- TViewsWindow ----
    void LeaveCupboardMode() override;
    void ShowViewBand(bool threeD) override;
    void SetFieldOfViewBar(int value) override;
    void ShowFieldOfViewText(const QString& text) override;
    void ShowIsometricPopup(int currentView) override;
    void HideIsometricPopup() override;
    void SetIsometricCurrentView(int currentView) override;
    void SetViewButtonsBusy(bool busy) override;
    void HideElementPopups() override;
    void SetStatusHintText(const QString& text) override;
    void SetCursorHidden(bool hidden) override;
    void SetWalkThroughInput(bool walking) override;
    void EndEditorTool() override;
    void SetEditorTool(int tool) override;

    // ---- TSwitchesWindow ----
    bool PhotoRenderSupported() const override;
    void ShowLightingControls() override;
    void DrawLitView(TMyOpenGL& view) override;
    void SetBusyCursor(bool busy) override;
    void ShowCollisionControl(bool on) override;
    void ShowMeasuringLines(bool shown) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void BindProjects();
    void BindViews();
    void BindSwitches();
    void MakeShellWindows();
    // While walking: a frame whenever a walking key is held.
    void WalkFrame();

    TTessavoMainForm1& window_;
    TObjectsManager* document_ = nullptr;
    WindowControls frame_;
    tessavo::app::EditionLinks links_;
    std::unique_ptr<tessavo::app::ProjectCommands> projects_;
    // Where an opened project's file is read and parsed; goes before the
    // commands whose follow-up it would run.
    std::unique_ptr<tessavo::platform::Worker> openTask_;
    // The open's slices on the GUI thread: one per turn of the event loop.
    QTimer slices_;
    std::function<bool()> sliceStep_;
    std::unique_ptr<tessavo::app::ViewCommands> views_;
    std::unique_ptr<tessavo::app::DisplaySwitches> switches_;
    TIsometricProjectionForm* popup_ = nullptr;  // a child of the view's frame
    QTimer walkFrames_;
    // The lighting view again 250 ms after the brightness bar's first move.
    QTimer brightnessChange_;
    TCursorHold busyCursor_{Qt::BusyCursor};
    TCursorHold hiddenCursor_{Qt::BlankCursor};  // the walk-through's

    QString projectName_;
    QString startupProjectFile_;
    bool startupProjectPending_ = false;
    bool newProjectPosted_ = false;
    bool photoRenderSupported_ = false;

    // ---- controls: the command band's ----
    QLabel* ProjectNameTextBox = nullptr;
    QLineEdit* ProjectNameEdit = nullptr;
    tessavo::ui::PictureButton* Image8 = nullptr;   // new room
    tessavo::ui::PictureButton* Image10 = nullptr;  // open
    tessavo::ui::PictureButton* Image11 = nullptr;  // save

    // ---- controls: the view band ----
    QWidget* ViewToolbar = nullptr;
    // The band's commands and their row (the tabs have Layout6).
    QWidget* ViewCommands = nullptr;
    QHBoxLayout* ViewCommandsRow = nullptr;
    QWidget* Layout6 = nullptr;
    QPushButton* Text1 = nullptr;  // 2D tab
    QPushButton* Text2 = nullptr;  // 3D tab
    QPushButton* Text6 = nullptr;  // lighting tab
    tessavo::ui::PictureButton* ZoomOutTool = nullptr;
    tessavo::ui::TrackBar* ZoomBar_ = nullptr;
    tessavo::ui::PictureButton* ZoomInTool = nullptr;
    QWidget* Layout13 = nullptr;
    tessavo::ui::PictureButton* Image19 = nullptr;
    tessavo::ui::PictureButton* Image25 = nullptr;
    tessavo::ui::PictureButton* Image24 = nullptr;
    tessavo::ui::PictureButton* Image27 = nullptr;  // show everything
    tessavo::ui::PictureButton* Image33 = nullptr;  // walk through
    QWidget* Layout23 = nullptr;
    tessavo::ui::TrackBar* TrackBar2 = nullptr;     // field of view
    QLabel* Text19 = nullptr;
    tessavo::ui::PictureButton* Image34 = nullptr;
    tessavo::ui::PictureButton* Image32 = nullptr;  // dimension lines (2D only)
    QWidget* Layout21 = nullptr;
    tessavo::ui::TrackBar* TrackBar1 = nullptr;     // brightness of the lighting view

    // ---- actions (shortcuts work anywhere in the window) ----
    QAction* ShowMeasuringLines_ = nullptr;  // ShowMeasuringLines
    QAction* MirroOnTheFloorMode = nullptr;  // F4
    QAction* ReflectionUp1 = nullptr;        // F5
    QAction* ReflectionDown1 = nullptr;      // F6
    QAction* RenderInfo1 = nullptr;          // Ctrl+Alt+I

    // The shell's windows that live for the whole run.
    std::unique_ptr<TProjectsGalleryForm1> gallery_;
    std::unique_ptr<TAskFileName> askFileName_;
    std::unique_ptr<TAboutForm1> about_;
    std::unique_ptr<TForm1> priceBox_;
    std::unique_ptr<TImagePreviewForm> imagePreview_;
    std::unique_ptr<TConsoleForm> console_;
    std::unique_ptr<TBigPrevForm1> bigPreview_;
    std::unique_ptr<TKeyboardForm1> keyboard_;
};
