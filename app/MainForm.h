#pragma once
// The program's main window. Its layout: the command band at the top (file
// commands, the selected element's commands, the area texts), the catalogue
// panel at the left (object catalogue above, the tiles and colours panel
// below), the 3D view in the middle with its view band and two rulers, and
// the hint line at the bottom. Control names are the program's own names for
// them; a control whose command has not arrived yet stands disabled.
//
// Where the code of each concern goes (one class, a file per concern):
//   MainForm.cpp              construction, destruction (FormDestroy), timers,
//                             status line, area texts, closing and the exit window
//   MainFormLayout.cpp        the widgets and where they sit; the panels'
//                             widgets are built by the panels and placed here
//   MainFormElements.*        the object catalogue and the selected element's
//                             commands: their controls, built and owned there
//                             (commands/Elements*)
//   MainFormTiles.*           the surface panel (tiles, colours, colour
//                             picker) and the tile layout button: their
//                             controls, built and owned there (commands/Tiles*)
//   MainFormTexts.cpp         captions and hints from the translation table
//   MainFormStartup.cpp       the one-time start, activations, the renderer's
//                             creation, the popups bound at first activation
//   MainFormView.cpp          the 3D view: its panel, rulers, editing mode, the
//                             key hook, what the view asks (TViewHost)
//   MainFormToolsPanel.*      the tools panel: the editing tools
//                             (commands/EditorTools) on the view's panel, their
//                             buttons and dialogs, the view's mouse, the
//                             walk-through's keys and mouse look, the key table
//   MainFormTools.*           what the tools panel asks of the window
//                             (ToolsPanelWindow), the window's key entry
//   MainFormDocument.cpp      what the document asks (TDocumentHost), the wait
//                             window around long work
//   MainFormDownloads.cpp     what the download workers ask (TDownloadWorkerHooks)
//   MainFormTileCatalogue.cpp loading the tile catalogue behind the wait window
//   MainFormViews.*,          projects, views and display switches: builds
//   MainFormProjects.cpp      the project name, the file commands and the
//                             view band (placing what other panels hand in);
//                             open, save, the lighting tab, F4 to F6, help,
//                             the logo and the about window, the shell's small
//                             windows (commands/Projects*, Views*, Switches*,
//                             Edition*)
//   MainFormReport.*          builds the report commands: summary, PDF,
//                             print, save the view (commands/Report*)
//   MainFormCupboards.*       builds the designer's tab and box; the designer
//                             (commands/Cupboards*)
//   commands/NewProject.*     the new-project command (start window to room);
//   MainFormNewProject.cpp    what it asks of the window (TNewProjectWindow)
//   commands/<Feature>.*      each feature's command logic, runnable without
//                             the window; its windows in forms/; the wiring of
//                             its controls in a MainForm<Feature>.cpp of its own,
//                             its members in its own group below
//
// The window owns the project document (Document) and, through it, the 3D
// view's renderer, made on the view's panel at the first activation. It is
// the host of the download service (status texts), of the view (TViewHost),
// of the document (TDocumentHost) and of the download workers
// (TDownloadWorkerHooks); the tools panel (Tools()) asks it through
// ToolsPanelWindow.
//
// Start-up (app/Program.cpp) calls, in this order: the constructor,
// SetCatalogueServer, LoadDatabaseListAtStartup; the latter fetches the
// catalogue list on a worker and, once it is read, starts the new-project
// command, whose steps run on in the event loop (the room start window shows
// the main window behind it at its first activation). Every call is on the
// GUI thread.

#include "app/ViewDrops.h"
#include "app/ViewInput.h"
#include "document/DocumentHost.h"
#include "net/DownloadThreads.h"
#include "net/NetModule.h"
#include "catalogue/CatalogueServer.h"
#include "catalogue/ModelPreparation.h"
#include "net/NetSettings.h"
#include "net/WorkerHooks.h"
#include "view3d/ViewHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class TElementLista;
class TListaBaz;
class TMainFormCupboards;
class TMainFormReport;
class TMainFormElements;
class TElement;
class TMainFormViews;
class TMyOpenGL;
class TObjectsManager;
class TPhotoHook;
class ViewPanel;

namespace tessavo::platform {
class Worker;
}  // namespace tessavo::platform

namespace tessavo::ui {
class LineLabel;
}  // namespace tessavo::ui

namespace tessavo::app {
class DeferredRequests;
class ModelFollowUp;
class NewProjectCommand;
class TilesPanel;
class ToolsPanel;
}  // namespace tessavo::app

namespace tessavo::tools {
class TRuler;
class TWallsEditor1;
}  // namespace tessavo::tools

namespace tessavo::ui {
class BusySpinner;
class CheckBox;
class ImageListBox;
class PictureButton;
class SpinBox;
class TrackBar;
}  // namespace tessavo::ui

class TTessavoMainForm1 : public QWidget,
                          public TNetModuleHost,
                          public TViewHost,
                          public TDocumentHost,
                          public TDownloadWorkerHooks {
    Q_OBJECT
public:
    explicit TTessavoMainForm1(QWidget* parent = nullptr);
    ~TTessavoMainForm1() override;

    // ======== start-up and activation (MainFormStartup.cpp) ========
    void SetCatalogueServer(const tessavo::catalogue::CatalogueServerSettings& server) { server_ = server; }
    // Loads the catalogue list and then starts the new-project command. The
    // list's page is fetched on a worker and the call returns at once; the
    // start goes on in the event loop when the list is read, or the program
    // ends (ExitCode() says with what) when there is none.
    void LoadDatabaseListAtStartup();
    // Whether start-up is still waiting for the catalogue list.
    bool CatalogueListLoading() const;
    // Every activation; the first one also brings the 3D view up. False when
    // the program must end.
    bool FormActivate();
    // Maximised over the screen's free area, the area texts placed for its width.
    void PlaceOnScreen();
    bool InitOpenGLOnce();
    // Shows the window (the first time this activates it). False when the
    // program must end.
    bool ShowMainWindow();
    // The program ends with `code`: recorded for Start(), and the event loop
    // ends when it runs.
    void EndProgram(int code);
    std::optional<int> ExitCode() const { return exitCode_; }
    // The popup windows' handlers, bound once at the first activation.
    void BindPopupWindows();
    // The photo renderer the lighting view uses, asked at the first
    // activation whether this machine can run it. Not owned; null: none.
    void SetPhotoHook(TPhotoHook* hook);

    // ======== the new-project command (commands/NewProject.*) ========
    // Starts the command; its steps run on in the event loop
    // (NewProject().Execute() says whether it started).
    void onNewProjectExecute();
    tessavo::app::NewProjectCommand& NewProject() { return *newProject_; }
    // The room start window of the run under way; null when none is open.
    tessavo::tools::TWallsEditor1* RoomStartWindow() const;
    // After every new project that reached editing mode (tests, start-up
    // figures).
    std::function<void()> OnNewProjectDone;

    // ======== requests from outside (MainFormProjects.cpp) ========
    // A project another start handed over (the open-project service),
    // opened at the first moment the window can open it as its open would,
    // and never over what the person did after it came. While the open's
    // file dialog is up, or once one comes up that was still to come (Open
    // asked about the room's changes first), it takes the dialog's place.
    // Before the first room is edited, while the run under way is still to
    // open a pending project, it becomes the pending start-up project.
    // Otherwise it is a request that waits until the window is idle
    // (IdleForRequests) and then runs the new-project command, which opens
    // it in the room; a person who keeps the modified project drops it.
    // While a room start window waits for the person (at once, or once the
    // question or message before it is answered), the file is read and
    // checked first, the wait window holding the input: one that would open
    // takes the start window's place (as at a start with that file), one
    // that would not is named in a message and the start window stays.
    // Once a close has gone ahead it is dropped, and the close names it.
    void HandOverProject(const QString& path);
    // Nothing the person started is under way: no new project or open, no
    // question or modal window, no cupboard designer, no drag from a list,
    // no input the view holds for the driver, no walk-through, no lighting
    // render, no element popup. Each part of the window answers for its own
    // state.
    bool IdleForRequests() const;
    tessavo::app::DeferredRequests& Requests() { return *requests_; }
    // The projects handed over and not taken yet, in their order (a close
    // going ahead now would drop them).
    std::vector<QString> HandedOverNotTaken() const;
    // A project handed over at a start window is being checked; the wait
    // window holds the input meanwhile.
    bool CheckingHandedProject() const { return checkingHanded_; }

    // ======== the 3D view and editing mode (MainFormView.cpp) ========
    void CreateRulers();
    void CreateViewPanel(int samples);
    void UpdateRulers();
    void OnViewPanelResize();
    void OnViewPanelPaint();
    // Binds the view and the key hook and rebuilds the scene.
    // sceneMade: an open has just made the room's scene (its meshes for the
    // room as it stands are kept).
    void EnterEditingMode(bool sceneMade = false);
    // The view's frame now (the document's repaint request).
    void RepaintView();
    // The lighting view's photo (the switches' F1, tab and brightness bar):
    // drawn ahead of the panel's paint in steps, the window answering
    // between them, where the panel can; a photo asked for while one is
    // made replaces it (the latest brightness wins). At once otherwise.
    void DrawLitView();
    // A photo of the lighting view is asked for or being made.
    bool LitViewDrawing() const { return litWanted_ || litUnderWay_; }
    // While a read project goes into the document in slices: the view draws
    // no frame (a request waits for the release) and the catalogue files that
    // come wait too, since taking them rebuilds the scene.
    void HoldScene(bool hold);
    // Applies the window's pending layout changes now (see RepaintView).
    void SettleLayouts();
    // The 3D view's renderer (the document's); null before the first activation.
    TMyOpenGL* GetRenderer() const;
    // Key releases anywhere in the program once editing runs: Esc and Delete.
    // True when the key was handled. A key pressed where it went to a text
    // field is the field's and passes (NoteKeyPress records the presses);
    // receiver is the object the event is on its way to.
    bool ApplicationEvents2Message(QKeyEvent* event, const QObject* receiver);
    void NoteKeyPress(QKeyEvent* event, const QObject* receiver);

    // ======== editing tools and keys (MainFormToolsPanel.*, MainFormTools.*) ========
    // The tools panel: the editing tools, their buttons and dialogs, the
    // view's mouse and the key table.
    tessavo::app::ToolsPanel& Tools() { return *toolsPanel_; }
    // The window's key table (keys no control of the window took).
    void FormKeyDown(const tessavo::app::ViewKeyInput& key);
    // ---- the commands of the key table that are the window's ----
    void RotateSelectedElement(float degrees);  // MainFormElements.cpp
    void SelectedUpExecute();
    void SelectedDownExecute();
    void onDeleteElementToolClick();
    bool IsPopupFormVisible() const;
    void HidePopupForm();
    void onPrintGlScene();
    void onLightsOn();  // MainFormViews.cpp

    // ======== status line and areas (MainForm.cpp) ========
    // A message about something that happened (a refusal, a lost
    // connection) stays until the person's next action starts: a mouse
    // button or a key pressed anywhere in the program. A hint that goes
    // with what is going on (a tool, the walk, a drag) stays until replaced.
    void SetStatusHint(int textNumber) override;
    void SetStatusHintText(const QString& text) override;
    void ClearStatusHintText(const QString& text) override;
    QWidget* DialogParent() const override { return const_cast<TTessavoMainForm1*>(this); }
    // As the close button (the close query first); before the window is up
    // the start ends.
    void CloseProgram() override;
    // The floor-area texts from the document (the model's follow-up calls it).
    void UpdateFloorAreaDisplay();
    // Where the area texts sit: the command band, or the hint line on a
    // screen narrower than kNarrowScreen.
    void PlaceAreaTexts(int screenWidth);
    static constexpr int kNarrowScreen = 1280;
    // "0.00 m2" for an area in square metres.
    static QString FormatArea(double squareMetres);

    // ======== closing (MainForm.cpp) ========
    void onMainFormClose();
    void onMainFormMinimize();
    void BringToFront();
    // The close query: true when the window may close. A modified project
    // asks through the exit window (AskGoodbye).
    bool FormCloseQuery();
    // Shows the exit window: 0 yes, 1 no, 3 closed with its close mark.
    int AskGoodbye();
    // A close the window takes: OnClosing runs once it goes ahead, before
    // the window waits for its download workers to end (a copy that is
    // closing takes no more requests); OnClosed once the window has closed
    // (the program ends with it).
    std::function<void()> OnClosing;
    std::function<void()> OnClosed;

    // ======== what the 3D view asks (TViewHost; MainFormView.cpp) ========
    void MoveZoomBarBy(float amount) override;
    void HideBusyLayout() override;
    int CurrentTool() const override;
    bool GetZoomWindowRect(float corners[4]) const override;
    TToolOverlay* GetActiveToolOverlay() override;
    int BrightnessPosition() const override;
    // The element commands (MainFormElements.cpp).
    void EnableSelectionCommands() override;
    void DisableSelectionCommands() override;
    void SetSelectionCommandsEnabled(bool enabled) override;
    void HideElementPopups() override;
    void ResetLeftPanelLayout() override;
    void ResetPopupElementId() override {}
    void SelectSurfaceForFinishing(int id, int face) override;  // MainFormTiles.cpp
    void ShowElementInfoPopup(TElementEx* element) override;  // MainFormElements.cpp
    void ClearCatalogueFocus() override;
    void HideTileAngleLayout() override;
    void SetMouseOverView(bool over) override { mouseOverView_ = over; }
    bool IsMouseOverView() const override { return mouseOverView_; }
    bool IsCatalogueDragInProgress() const override;  // MainFormElements.cpp
    bool IsDragAccepted() const override;
    void ExitWalkThroughMode() override;
    QSize ClientSize() const override { return size(); }

    // ======== what the document asks (TDocumentHost; MainFormDocument.cpp) ========
    bool HasDragObject() const override;  // MainFormElements.cpp
    // The view panel's next paint draws a frame (MainFormView.cpp).
    void RequestRepaint() override;
    void ShowStatusWindow(int textNumber) override;
    void HideStatusWindow() override;
    void ShowMessage(const QString& text) override;
    // The wait window with a text of the translation table, and its bar.
    void ShowWaitWindow(int textNumber, bool progressBar);
    void HideWaitWindow();

    // ======== what the download workers ask (TDownloadWorkerHooks; MainFormDownloads.cpp) ========
    int ObjectListRowCount() override;
    void AddObjectListRow(const std::string& name, const QImage& picture, int tag) override;
    void SetLoadingProgress(float pieAngle, const std::string& percentText) override;
    void StartObjectThumbnailLoading() override;
    void StopObjectThumbnailLoading() override;
    int ColourListRowCount() override;
    void AddColourListRow(const std::string& name, const QImage& picture, int tag) override;
    void ColourListLoaded() override;
    void StartTimer3() override { Timer3.start(); }
    // Asks every worker to end and calls `then` (GUI thread) once none runs;
    // the GUI thread never waits for them.
    void StopDownloadWorkers(std::function<void()> then);
    TDownloadWorkers& DownloadWorkers() { return *downloadWorkers_; }
    // The lists the download workers fill (GUI thread).
    TDownloadLists& DownloadLists() { return downloadLists_; }
    bool TextureWorkerRunning() const { return downloadLists_.TextureWorkerRunning(); }

    // ======== the tile catalogue (MainFormTileCatalogue.cpp) ========
    // Loads the tile catalogue on a worker, its progress on the wait window,
    // then fills the selectors; `done` runs on the GUI thread with the result.
    // A quiet load keeps the wait window hidden until its progress is asked
    // for (ShowTileCatalogueProgress).
    void LoadTileCatalogue(std::function<void(bool loaded)> done, bool quiet = false);
    void ShowTileCatalogueProgress();
    void OnTileCatalogueLoadStart(int minimum, int maximum, const QString& text);
    void OnTileCatalogueLoadProgress(int position, const QString& text);
    void OnTileCatalogueLoadFinish(const QString& text);

    // ======== projects, views, switches (MainFormViews.*, MainFormProjects.cpp) ========
    // Opens the pending start-up project, or one chosen in the open dialog.
    void onOpenProjectLabelClick();

private:
    // The projects and views panel: its controls and commands; made by the
    // constructor.
    std::unique_ptr<TMainFormViews> ViewsUi;

public:

    // ======== the object catalogue and the elements (MainFormElements.*; commands/Elements*) ========
    void FillCategoryList();
    // A catalogue element dragged towards the view (the cupboard stickers too).
    void BeginElementDrag(TElement* element);
    // The left panel: the object catalogue (ElementsUi) above the surface
    // panel (TilesPanel), sharing its height by these proportions.
    QWidget* LeftPanel() const { return LeftPanelLayout; }
    void SetLeftPanelShares(int catalogue, int surfacePanel);

private:
    // Where the view's drags go, by what is dragged: the lists register once
    // (ElementsUi, TilesPanel); every view panel made is pointed at it.
    // Declared before ElementsUi, which takes its registration back.
    tessavo::app::ViewDrops ViewDropTargets;
    // Their controls, windows and commands; made by the constructor before
    // the layout, started once the document and the download workers exist.
    std::unique_ptr<TMainFormElements> ElementsUi;
    bool ElementsStarted() const;  // MainFormElements.cpp

public:

    // ======== timers (MainForm.cpp) ========
    // The pop-up view-rotation window is repainted only when asked and shown.
    void RequestIsometricRefresh();
    void onRefreshTimer();
    void Timer4Timer();
    void popupTimerTimer();

    // ======== tiles, colours and textures (MainFormTiles.*; commands/Tiles*) ========

private:
    // The surface panel wired to the tile commands; a child of the window,
    // made by the constructor before the layout, started once the document
    // exists.
    tessavo::app::TilesPanel* TilesPanel = nullptr;
    bool TilesStarted() const;  // MainFormTiles.cpp

public:

    // ======== the panels: each feature's controls and commands ========
    // (made by the constructor; the controls they give out are for the
    // window's own use and for input in tests)
    tessavo::app::TilesPanel& Tiles() { return *TilesPanel; }
    TMainFormElements& Elements() { return *ElementsUi; }
    TMainFormViews& ProjectsAndViews() { return *ViewsUi; }
    TMainFormCupboards& Cupboards() { return *CupboardsUi; }
    TMainFormReport& Report() { return *ReportUi; }

    // ======== the window's own controls ========
    ::ViewPanel* View() const { return ViewPanel; }
    QWidget* ViewFrame() const { return GfxParentPanel1; }
    // The 2D view's rulers (above and beside the view), and whether they show.
    tessavo::tools::TRuler* TopRuler() const { return HorizontalRuler; }
    tessavo::tools::TRuler* SideRuler() const { return VerticalRuler; }
    bool RulersShown() const;
    // The hint line and the area texts.
    QString HintText() const;
    QString FloorAreaText() const;
    QString OccupiedAreaText() const;
    QString FloorAreaCaption() const;
    QString OccupiedAreaCaption() const;
    QWidget* AreaTexts() const { return Rectangle3; }
    QLabel* FloorAreaLabel() const { return SurfaceArea; }
    // True when the area texts sit on the hint line (a narrow screen).
    bool AreaTextsOnHintLine() const;
    tessavo::ui::PictureButton* CloseButton() const { return Image3; }
    // The pop-up view-rotation window (made with its command; null until then).
    QWidget* IsometricPopup() const { return IsometricProjectionForm; }
    void SetIsometricPopup(QWidget* popup) { IsometricProjectionForm = popup; }
    // Whether its repaint is being polled for, and the loading spinner's clock.
    bool IsometricRefreshPolling() const { return RefreshTimer.isActive(); }
    const QTimer& SpinnerTimer() const { return Timer4; }

private:
    // The project document. The panels get it when they are bound and are
    // told before it goes (ReleaseDocument), which is the one place it goes.
    std::unique_ptr<TObjectsManager> Document;
    void ReleaseDocument();
    friend class TTessavoMainForm1TestAccess;

    // The cupboard designer's controls and commands (MainFormCupboards.*,
    // commands/Cupboards.*); declared after the document, so it goes first.
    std::unique_ptr<TMainFormCupboards> CupboardsUi;
    // The cost report, the snapshots and the printouts (MainFormReport.*,
    // commands/Report*); declared after the document, so it goes first.
    std::unique_ptr<TMainFormReport> ReportUi;
    ::ViewPanel* ViewPanel = nullptr;
    tessavo::tools::TRuler* HorizontalRuler = nullptr;  // in RulerPanel1
    tessavo::tools::TRuler* VerticalRuler = nullptr;    // in RulerPanel2

public:
    bool SelectionCommandsEnabled = false;
    bool EditingActive = false;

private:
    // ---- controls: command band ----
    QWidget* TopBar = nullptr;
    tessavo::ui::PictureButton* Image6 = nullptr;   // the logo
    QLabel* Text14 = nullptr;                       // the program's line under its name
    // (the project name and the file commands are ViewsUi's, the report's
    // commands ReportUi's, the selected element's commands ElementsUi's)
    tessavo::ui::PictureButton* Image16 = nullptr;  // collision control
    tessavo::ui::PictureButton* Image2 = nullptr;   // hidden
    tessavo::ui::PictureButton* Image28 = nullptr;  // help
    tessavo::ui::PictureButton* Image7 = nullptr;   // minimise
    tessavo::ui::PictureButton* Image3 = nullptr;   // close
    QLabel* Text15 = nullptr;                       // the edition's web address
    QWidget* Rectangle3 = nullptr;                  // the two area texts
    QLabel* Text3 = nullptr;
    QLabel* SurfaceArea = nullptr;
    QLabel* Text7 = nullptr;
    QLabel* ElementsSurfaceArea = nullptr;
    QWidget* Rectangle8 = nullptr;

    // (the view band is ViewsUi's; it places the tools panel's buttons and
    // TilesPanel's tile layout button)

    // ---- controls: left panel ----
    // The column of the object catalogue (ElementsUi's) and the surface
    // panel (TilesPanel's).
    QWidget* LeftPanelLayout = nullptr;

    // ---- controls: middle and bottom ----
    QWidget* BodyPanel = nullptr;
    QWidget* SceneContainer = nullptr;
    QWidget* RulerPanel1 = nullptr;
    QWidget* RulerPanel2 = nullptr;
    QWidget* CornerPanel1 = nullptr;
    QWidget* GfxParentPanel1 = nullptr;
    QWidget* StatusLine = nullptr;
    tessavo::ui::LineLabel* HintStatusBar = nullptr;
    QWidget* Layout24 = nullptr;

    // ---- actions ----
    // (the tile actions are TilesPanel's, the raise and lower ones ElementsUi's,
    // the view's ViewsUi's)

    // ---- timers ----
    QTimer popupTimer;
    QTimer RefreshTimer;
    QTimer Timer3;
    QTimer Timer4;
    QTimer ShowPopupTimer;

    // The pop-up view-rotation window (made with its command; null until then).
    QPointer<QWidget> IsometricProjectionForm;
public:
    // Repaints of it so far, and whether one is asked for.
    int IsometricRepaints() const { return isometricRepaints_; }

signals:
    // After the first frame of the 3D view is on screen.
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A click on the window's own background (no control took it).
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A press of a mouse button or of a key (not a modifier alone) by the person.
    static bool StartsAnAction(const QEvent* event);
    // The icons whose hint leaves the status line with the pointer.
    std::vector<QWidget*> ToolIcons() const;

private:
    void BuildLayout();
    void ApplyTexts();
    void BindTimers();
    void BindViewPanel();
    void FormDestroy();
    void MakeNewProjectCommand();
    // Makes the renderer on the panel and hands it to the document when
    // there is none; false when the panel's context cannot carry it.
    bool CreateRenderer();
    void DestroyRenderer();
    // Steps 3 to 5 of loading the tile catalogue: the tree and the selectors.
    void TileCatalogueLoaded();

    tessavo::catalogue::CatalogueServerSettings server_;
    std::optional<int> exitCode_;
    // What the new-project command asks of the window (MainFormNewProject.cpp).
    class NewProjectHost;
    std::unique_ptr<NewProjectHost> newProjectHost_;
    std::unique_ptr<tessavo::app::NewProjectCommand> newProject_;
    // Projects handed over while the start window waited, checked one at a
    // time (MainFormProjects.cpp).
    void CheckNextHandedAtStartWindow();
    // A handed project's request, once the window can take it: at the start
    // window it is checked there, otherwise opened as the open button opens one.
    void OpenHandedProject(const QString& path);
    std::vector<QString> handedAtStartWindow_;
    bool checkingHanded_ = false;
    QString checkedPath_;  // while checkingHanded_
    // Handed projects whose request waits (requests_), in their order.
    std::vector<QString> handedWaiting_;
    // Handed over once the close had gone ahead.
    std::vector<QString> droppedAtClose_;
    // A close that goes ahead names the projects handed over that it drops:
    // waiting, checked at a start window, or come after the close's answer.
    void SayWhatTheCloseDrops();
    // What the tools panel asks of the window (MainFormTools.*), and the
    // panel; made first, its buttons go into the view band.
    class ToolsHost;
    std::unique_ptr<ToolsHost> toolsHost_;
    std::unique_ptr<tessavo::app::ToolsPanel> toolsPanel_;
    // Does what follows a change of the document's model; goes before it.
    std::unique_ptr<tessavo::app::ModelFollowUp> modelFollowUp_;
    TDownloadLists downloadLists_;
    std::unique_ptr<TDownloadWorkers> downloadWorkers_;
    std::unique_ptr<tessavo::platform::Worker> tileCatalogueTask_;
    // The catalogue's models read and prepared away from the GUI thread,
    // one at a time (TModelPreparations::Program while the window lives).
    std::unique_ptr<TModelPreparations> modelPreparations_;
    // Files the GUI thread asked for on the download module's worker (a
    // picture, a tile's picture, a model) have come: the textures that stood
    // in for them take them and the scene is built and drawn again, once per
    // batch (MainFormView.cpp).
    void OnCatalogueFilesArrived();
    // The element meshes of what came, a slice per turn of the event loop.
    void TakeArrivalsSlice();
    int fetchedListener_ = 0;
    bool sceneHeld_ = false;         // HoldScene
    bool arrivalsWaiting_ = false;   // files came while the scene was held
    QTimer arrivalSlices_;
    // The view's GL driver warmed up for the room's first frame, a step per
    // idle turn while the start window is shown (MainFormView.cpp).
    void StartViewWarmUp();
    void ViewWarmUpStep();
    QTimer viewWarmUp_;
    std::unique_ptr<tessavo::app::DeferredRequests> requests_;
    std::unique_ptr<tessavo::platform::Worker> catalogueListTask_;
    void CatalogueListRead(std::unique_ptr<TListaBaz> list, bool loaded, const std::string& problem);
    // The tile catalogue load's last report, kept while it runs quietly.
    struct TileCatalogueProgress {
        bool quiet = false;
        bool started = false;
        int minimum = 0, maximum = 0, position = 0;
        QString text;
    } tileCatalogueProgress_;
    TPhotoHook* photoHook_ = nullptr;
    QTimer workersStopping_;
    std::function<void()> afterWorkersStopped_;
    bool firstActivation_ = true;
    bool openGLPending_ = true;
    bool catalogueListPending_ = true;
    bool popupsBound_ = false;
    bool isometricRefreshPending_ = false;
    int isometricRepaints_ = 0;
    bool frameRequested_ = false;  // the document asked for a frame since the last paint
    // Frames drawn ahead of the panel's paint, in steps (ViewPanel::DrawAhead),
    // once handing the room's frame to the driver is expected to hold the
    // GUI thread at least kLongFrameMs. (What the driver then takes never
    // holds it: the panel shows a frame once the driver is done.)
    static constexpr qint64 kLongFrameMs = 100;
    void AskForFrame();  // the panel's paint, or a frame drawn ahead
    void QueueFrameAhead();
    void DrawFrameAhead();
    bool frameAheadQueued_ = false;
    // The lighting view's photo drawn ahead (DrawLitView): asked for and
    // waiting for the frame under way, and being drawn.
    void DrawLitAhead();
    bool litWanted_ = false;
    bool litUnderWay_ = false;
    qint64 lastFrameMs_ = 0;  // what the last frame held the GUI thread for (ViewPanel::LastFrameSubmitMs)
    std::size_t lastFrameMeshes_ = 0;  // the meshes the scene held when it was drawn
    void StartFrameClock();
    // What the next frame may hold the GUI thread for: the last one's time,
    // scaled by the meshes the scene holds now (a large project opened onto
    // a small room, or the meshes of many copies made once their model came).
    qint64 ExpectedFrameMs() const;
    // The frame asked for is drawn ahead, in steps (ExpectedFrameMs, or many
    // lists to compile).
    bool FrameWantsSteps() const;
    // The view's framebuffer holds the frame of the scene as it was last
    // drawn: a paint nobody asked for (the window exposed) shows it again.
    bool frameCurrent_ = false;
    bool firstFrameSeen_ = false;
    bool roomFrameSeen_ = false;
    bool destroyed_ = false;
    bool mouseOverView_ = false;
    bool closing_ = false;
    bool editingHookInstalled_ = false;
    // Esc and Delete pressed while a text field had the focus, not yet released.
    bool escapeTypedInField_ = false;
    bool escapeEndedWalk_ = false;  // the last Esc was pressed during the walk-through
    bool statusShowsEvent_ = false;  // the status line says what happened, not what to do
    bool deleteTypedInField_ = false;
    int viewSamples_ = 4;
};

// Hands a project to the main window as its pending start-up project.
void SetStartupProjectFile(TTessavoMainForm1& window, const QString& path);

// The program's main window (creation 1; null when none).
extern TTessavoMainForm1* TessavoMainForm1;
