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
// Made by the main window after its layout, document and tools; destroyed
// before the window's controls. Its destructor touches neither the document
// nor the view. GUI thread only.
//
// Code: MainFormViews.cpp (views, switches, links and windows) and
// MainFormProjects.cpp (open, save and the project name).
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/commands/Edition.h"
#include "app/commands/Projects.h"
#include "app/commands/Switches.h"
#include "app/commands/Views.h"

class QAction;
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

class TMainFormViews : public QObject,
                       public tessavo::app::TProjectsWindow,
                       public tessavo::app::TViewsWindow,
                       public tessavo::app::TSwitchesWindow {
    Q_OBJECT
public:
    explicit TMainFormViews(TTessavoMainForm1& window);
    ~TMainFormViews() override;

    tessavo::app::ProjectCommands& Projects() { return projects_; }
    tessavo::app::ViewCommands& Views() { return views_; }
    tessavo::app::DisplaySwitches& Switches() { return switches_; }
    tessavo::app::EditionLinks& Links() { return links_; }
    TIsometricProjectionForm* Popup() const { return popup_; }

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
    QWidget* AnimationButtons() const;
    tessavo::ui::PictureButton* PersonButton() const;
    tessavo::ui::PictureButton* OrbitButton() const;
    tessavo::ui::PictureButton* OrbitZoomButton() const;
    tessavo::ui::PictureButton* ShowAllButton() const;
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
    void UpdateFloorAreaDisplay() override;
    void PostNewProject() override;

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
    void SetBusyCursor(bool busy) override;
    void ShowCollisionControl(bool on) override;
    void ShowMeasuringLines(bool shown) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindProjects();
    void BindViews();
    void BindSwitches();
    void MakeShellWindows();
    // While walking: a frame whenever a walking key is held.
    void WalkFrame();

    TTessavoMainForm1& window_;
    tessavo::app::EditionLinks links_;
    tessavo::app::ProjectCommands projects_;
    tessavo::app::ViewCommands views_;
    tessavo::app::DisplaySwitches switches_;
    TIsometricProjectionForm* popup_ = nullptr;  // a child of the view's frame
    QTimer walkFrames_;
    bool busyCursor_ = false;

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
