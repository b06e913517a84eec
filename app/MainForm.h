#pragma once
// The program's main window. Its layout: the command band at the top (file
// commands, the selected element's commands, the area texts), the catalogue
// panel at the left (object catalogue above, the tiles and colours panel
// below), the 3D view in the middle with its view band and two rulers, and
// the hint line at the bottom. Control names are the program's own names for
// them; the commands behind them live in app/commands/ and in the other
// libraries, and a control whose command has not arrived yet stands disabled.
//
// The window owns the 3D view's panel (ViewPanel) and recreates it when the
// graphics driver offers fewer samples than asked for; the first activation
// makes the view's renderer on it. It is the download service's host (status
// texts) and the view's host (TViewHost), and through its timers drives the
// small periodic jobs of the window.
//
// Start-up (app/Program.cpp) calls, in this order: the constructor,
// SetCatalogueServer, LoadDatabaseListAtStartup; the latter shows the window
// and runs its first activation. Every call is on the GUI thread.

#include "catalogue/CatalogueServer.h"
#include "net/NetModule.h"
#include "view3d/ViewHost.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class TMyOpenGL;
class ViewPanel;

namespace tessavo::ui {
class BusySpinner;
class CheckBox;
class ImageListBox;
class PictureButton;
class SpinBox;
class TrackBar;
}  // namespace tessavo::ui

class TTessavoMainForm1 : public QWidget, public TNetModuleHost, public TViewHost {
    Q_OBJECT
public:
    explicit TTessavoMainForm1(QWidget* parent = nullptr);
    ~TTessavoMainForm1() override;

    // ---- start-up and activation ----
    void SetCatalogueServer(const tessavo::catalogue::CatalogueServerSettings& server) { server_ = server; }
    // Loads the catalogue list and runs the new-project command. False when
    // the program must end (ExitCode() says with what).
    bool LoadDatabaseListAtStartup();
    // Every activation; the first one also brings the 3D view up. False when
    // the program must end.
    bool FormActivate();
    bool InitOpenGLOnce();
    std::optional<int> ExitCode() const { return exitCode_; }

    // The new-project command as far as the window can run it today: the
    // catalogue is activated on the first run and the window is shown.
    bool onNewProjectExecute();
    void EnterEditingMode();

    void CreateRulers();
    void CreateViewPanel(int samples);
    void UpdateRulers();
    void OnViewPanelResize();
    void OnViewPanelPaint();

    // Key releases anywhere in the program once editing runs: Esc and Delete.
    // True when the key was handled.
    bool ApplicationEvents2Message(QKeyEvent* event);

    void SetStatusHint(int textNumber) override;
    void SetStatusHintText(const QString& text) override;
    QWidget* DialogParent() const override { return const_cast<TTessavoMainForm1*>(this); }

    // ---- what the 3D view asks of the window (TViewHost) ----
    void MoveZoomBarBy(float amount) override;
    void HideBusyLayout() override;
    int CurrentTool() const override { return EditorTool; }
    bool GetZoomWindowRect(float corners[4]) const override;
    TToolOverlay* GetActiveToolOverlay() override { return nullptr; }
    int BrightnessPosition() const override;
    void EnableSelectionCommands() override { SetSelectionCommandsEnabled(true); }
    void DisableSelectionCommands() override { SetSelectionCommandsEnabled(false); }
    void SetSelectionCommandsEnabled(bool enabled) override { SelectionCommandsEnabled = enabled; }
    void HideElementPopups() override { ShowPopupTimer.stop(); }
    void ResetLeftPanelLayout() override {}
    void ResetPopupElementId() override {}
    void SelectSurfaceForFinishing(int, int) override {}
    void ShowElementInfoPopup(TElementEx*) override {}
    void ClearCatalogueFocus() override;
    void HideTileAngleLayout() override;
    void SetMouseOverView(bool over) override { MouseOverView = over; }
    bool IsMouseOverView() const override { return MouseOverView; }
    bool IsCatalogueDragInProgress() const override { return false; }
    bool IsDragAccepted() const override { return false; }
    void ExitWalkThroughMode() override {}
    QSize ClientSize() const override { return size(); }
    void UpdateFloorAreaDisplay();

    void onMainFormClose();
    void onMainFormMinimize();
    void BringToFront();

    // The close query: true when the window may close. A modified project
    // asks through the exit window (AskGoodbye).
    bool FormCloseQuery();
    // Shows the exit window; true only for its answer "yes".
    bool AskGoodbye();

    // Surface panel pages.
    void onTilesTabClick();
    void onTabColorsClick();
    void onSelectRGBColor();

    // The pop-up view-rotation window is repainted only when asked and shown.
    void RequestIsometricRefresh();
    void onRefreshTimer();
    void Timer4Timer();
    void popupTimerTimer();

    // Where the area texts sit: the command band, or the hint line on a
    // screen narrower than kNarrowScreen.
    void PlaceAreaTexts(int screenWidth);
    static constexpr int kNarrowScreen = 1280;

    // "0.00 m2" for an area in square metres.
    static QString FormatArea(double squareMetres);

    // The photo renderer's capability test; not supported until it is wired.
    std::function<bool()> CheckPhotoSupport;

    // ---- fields shared by the commands ----
    ::ViewPanel* ViewPanel = nullptr;
    // The 3D view's renderer, made by the first activation (or a resize
    // before it) on ViewPanel; the window keeps it until a document takes it.
    std::unique_ptr<TMyOpenGL> Renderer;
    bool SelectionCommandsEnabled = false;
    int EditorTool = 0;
    QString StartupProjectFile;
    bool StartupProjectPending = false;
    bool OpenProjectRequested = false;
    bool EditingActive = false;
    QString ProjectName;
    bool MouseOverView = false;
    bool PhotoRenderSupported = false;
    bool ContinueGranted = false;
    bool LoadingActive = false;
    bool Over200Shown = false;
    bool Over200Granted = false;
    bool LeafCategoryChosen = false;
    bool ThumbnailLoadingStopped = false;
    bool PriceFilterOn = false;

    // ---- controls: command band ----
    QWidget* TopBar = nullptr;
    tessavo::ui::PictureButton* Image6 = nullptr;   // the logo
    QLabel* Text14 = nullptr;                       // the program's line under its name
    QLabel* ProjectNameTextBox = nullptr;
    QLineEdit* ProjectNameEdit = nullptr;
    tessavo::ui::PictureButton* Image8 = nullptr;   // new room
    tessavo::ui::PictureButton* Image10 = nullptr;  // open
    tessavo::ui::PictureButton* Image11 = nullptr;  // save
    tessavo::ui::PictureButton* Image31 = nullptr;  // summary of elements
    tessavo::ui::PictureButton* Image35 = nullptr;  // PDF of the tiles
    tessavo::ui::PictureButton* Image12 = nullptr;  // print
    tessavo::ui::PictureButton* Image15 = nullptr;  // save the view
    tessavo::ui::PictureButton* Image16 = nullptr;  // collision control
    tessavo::ui::PictureButton* Image18 = nullptr;  // move the object up
    tessavo::ui::PictureButton* Image4 = nullptr;   // move the object down
    tessavo::ui::PictureButton* Image17 = nullptr;  // delete selected element
    tessavo::ui::PictureButton* Image36 = nullptr;  // flip cupboard (hidden)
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

    // ---- controls: view band ----
    QWidget* ViewToolbar = nullptr;
    QWidget* Layout6 = nullptr;
    QPushButton* Text1 = nullptr;  // 2D tab
    QPushButton* Text2 = nullptr;  // 3D tab
    QPushButton* Text6 = nullptr;  // lighting tab
    QPushButton* Text4 = nullptr;  // cupboard tab (hidden)
    tessavo::ui::PictureButton* ZoomAreaTool = nullptr;
    tessavo::ui::PictureButton* Image13 = nullptr;  // draw walls
    tessavo::ui::PictureButton* Image14 = nullptr;  // divide
    tessavo::ui::PictureButton* ZoomOutTool = nullptr;
    tessavo::ui::TrackBar* ZoomBar = nullptr;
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
    QWidget* Layout16 = nullptr;
    tessavo::ui::PictureButton* WallPropertiesButton = nullptr;
    QWidget* Layout21 = nullptr;
    tessavo::ui::TrackBar* TrackBar1 = nullptr;     // brightness of the lighting view

    // ---- controls: left panel ----
    QWidget* LeftPanelLayout = nullptr;
    QWidget* InsideObjectsLayout = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Layout11 = nullptr;
    QListWidget* ListBox1 = nullptr;  // categories
    tessavo::ui::ImageListBox* ObjectListBox = nullptr;
    QWidget* LoadingBackground = nullptr;
    tessavo::ui::BusySpinner* LoadingIndicator = nullptr;
    QLabel* LoadingPercentage = nullptr;
    QLabel* toManyElementsText = nullptr;
    QPushButton* ZatrzymajLadowanie = nullptr;
    QPushButton* ContinueToDisplay = nullptr;
    QWidget* Layout9 = nullptr;
    QWidget* Layout15 = nullptr;
    tessavo::ui::CheckBox* CheckBox1 = nullptr;
    tessavo::ui::SpinBox* StartingPriceSpinBox = nullptr;
    tessavo::ui::SpinBox* FinalPriceSpinBox = nullptr;
    QPushButton* Button1 = nullptr;

    QWidget* TilesAndColorsBackground = nullptr;
    QPushButton* Text8 = nullptr;   // tiles tab
    QPushButton* Text9 = nullptr;   // colours tab
    QPushButton* Text20 = nullptr;  // colour picker tab (hidden)
    QWidget* Layout1 = nullptr;     // tiles page
    QComboBox* TileProducentComboBox = nullptr;
    QComboBox* TileCollectionComboBox = nullptr;
    QComboBox* TileSubCollectionCombobox = nullptr;
    tessavo::ui::ImageListBox* TilesListBox = nullptr;
    tessavo::ui::PictureButton* SingleTileImage = nullptr;  // caption: Text16
    tessavo::ui::PictureButton* TilesB2 = nullptr;          // caption: Text18
    QWidget* TileAngleLayout = nullptr;
    QLabel* Text17 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QWidget* Layout4 = nullptr;     // colours page
    tessavo::ui::ImageListBox* ColorsAndTexturesListBox = nullptr;
    tessavo::ui::BusySpinner* AniIndicator1 = nullptr;
    QWidget* Layout22 = nullptr;    // colour schemes page
    tessavo::ui::ImageListBox* KolorystykiListBox1 = nullptr;
    QWidget* ColorPickerPanel = nullptr;

    // ---- controls: middle and bottom ----
    QWidget* BodyPanel = nullptr;
    QWidget* SceneContainer = nullptr;
    QWidget* RulerPanel1 = nullptr;
    QWidget* RulerPanel2 = nullptr;
    QWidget* CornerPanel1 = nullptr;
    QWidget* GfxParentPanel1 = nullptr;
    QWidget* StatusLine = nullptr;
    QLabel* HintStatusBar = nullptr;
    QWidget* Layout24 = nullptr;

    // ---- never shown ----
    QListWidget* HiddenListBox = nullptr;
    QTreeWidget* TilesTreeView1 = nullptr;
    QMenu* TilesPopupMenu1 = nullptr;

    // ---- actions ----
    QAction* ShowUniversalTiles1 = nullptr;
    QAction* ShowFloorTiles1 = nullptr;
    QAction* ShowWallTiles1 = nullptr;
    QAction* ShowDecorTiles1 = nullptr;
    QAction* Pokazuj1 = nullptr;                     // menu item of ShowFloorTiles1
    QAction* Wywietlajpytkicienne1 = nullptr;        // of ShowWallTiles1
    QAction* Wyswietlajpytkidekoracyjne1 = nullptr;  // of ShowDecorTiles1
    QAction* Wywietlajpytkiuniwersalne1 = nullptr;   // of ShowUniversalTiles1
    QAction* Rozwiwszystkie1 = nullptr;
    QAction* Rozwiwszystkiekolekcje1 = nullptr;
    QAction* Zwiwszystkie1 = nullptr;
    QAction* ShowMeasuringLines = nullptr;
    QAction* KafleProperties1 = nullptr;
    QAction* SaveGLBitmap = nullptr;
    QAction* SelectedUp = nullptr;
    QAction* SelectedDown = nullptr;
    QAction* MirroOnTheFloorMode = nullptr;
    QAction* ReflectionUp1 = nullptr;
    QAction* ReflectionDown1 = nullptr;
    QAction* RenderInfo1 = nullptr;
    QAction* SelectedTile3DLayerDelete1 = nullptr;
    QAction* IgnoreProjectDBVersion1 = nullptr;
    QAction* TilesOnTheWallProperties1 = nullptr;
    QAction* TileProperties1 = nullptr;

    // ---- timers ----
    QTimer popupTimer;
    QTimer RefreshTimer;
    QTimer TimerChangeBrightness;
    QTimer Timer3;
    QTimer Timer4;
    QTimer ShowPopupTimer;
    QTimer Timer1;
    QTimer ChangeLayerColorTimer;
    QTimer Timer2;

    // The pop-up view-rotation window (made with its command; null until then).
    QPointer<QWidget> IsometricProjectionForm;
    // Repaints of it so far, and whether one is asked for.
    int IsometricRepaints() const { return isometricRepaints_; }

signals:
    // After the first frame of the 3D view is on screen.
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void ApplyTexts();
    void CreateActions();
    void BindTimers();
    void BindViewPanel();
    void FormDestroy();
    void requestExit(int code);
    // Makes the renderer on the panel when there is none; false when the
    // panel's context cannot carry it.
    bool CreateRenderer();
    void DestroyRenderer();

    tessavo::catalogue::CatalogueServerSettings server_;
    std::optional<int> exitCode_;
    bool firstActivation_ = true;
    bool openGLPending_ = true;
    bool catalogueListPending_ = true;
    bool catalogueActivated_ = false;
    bool isometricRefreshPending_ = false;
    int isometricRepaints_ = 0;
    bool firstFrameSeen_ = false;
    bool destroyed_ = false;
    bool editingHookInstalled_ = false;
    int viewSamples_ = 4;
};

// Hands a project to the main window as its pending start-up project.
void SetStartupProjectFile(TTessavoMainForm1& window, const QString& path);

// The program's main window (creation 1; null when none).
extern TTessavoMainForm1* TessavoMainForm1;
