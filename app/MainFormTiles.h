#pragma once
// The surface panel of the main window wired to the tile commands
// (commands/Tiles.h): the tiles page (selectors, tile list, mode and rotation
// buttons), the colours page, the colour schemes page, the colour picker, the
// hidden tile tree with its menu and the tile actions, the tile layout button
// of the view band and the Delete key's decorative-tile command. It builds
// and owns these controls, is the commands' window (TTilesWindow) and a child
// of the main window, made by its constructor before the layout:
//
//     TilesPanel = new tessavo::app::TilesPanel(*this, ViewDropTargets, Timer4);
//     left->addWidget(TilesPanel->BuildSurfacePanel(LeftPanelLayout), 5);  // BuildLayout
//     band->addWidget(TilesPanel->BuildLayoutButton(ViewCommands));        // BuildLayout
//     TilesPanel->Start();                      // once the document exists
//     TilesPanel->CatalogueLoaded();            // after the tile catalogue load
//     TilesPanel->BindToView();                 // observes the view's selection
//
// Drags: the tile list's and the colours list's handlers are registered with
// the main window's view drop targets once, when the panel starts; the drop
// itself is a plain call.

#include "app/CursorHold.h"
#include "app/commands/Tiles.h"
#include "view3d/ViewState.h"

#include <QObject>
#include <QPoint>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QWidget;
namespace tessavo::ui {
class BusySpinner;
class ImageListBox;
class PictureButton;
}  // namespace tessavo::ui

class TTessavoMainForm1;

namespace tessavo::app {

class ColourBox;
class ColourQuad;
class HueBar;
class ViewDrops;

class TilesPanel final : public QObject, public TTilesWindow, public TViewStateObserver {
    Q_OBJECT
public:
    // `drops`: where the window's view panels send their drags; `spinnerClock`
    // turns the colours list's busy spinner (both the window's, outliving the
    // panel).
    TilesPanel(TTessavoMainForm1& window, ViewDrops& drops, QTimer& spinnerClock);
    ~TilesPanel() override;

    // ---- building (the window places what these return) ----
    // The surface panel (TilesAndColorsBackground): the page tabs and the
    // pages; also the hidden tile tree and list, the tiles menu and the tile
    // actions (on the window, so that their shortcuts work anywhere in it).
    QWidget* BuildSurfacePanel(QWidget* parent);
    // The tile layout button in its group (Layout16), for the view band;
    // hidden until a surface with tiles is selected.
    QWidget* BuildLayoutButton(QWidget* parent);
    // Captions and hints from the translation table.
    void ApplyTexts();
    // Wires the controls to the tile commands: once the window's document
    // exists, after both builders ran.
    void Start(TObjectsManager& document);
    bool Started() const { return commands_ != nullptr; }
    // The window lets go of its document: the panel forgets it first.
    void DocumentGoing();

    TilesCommands& Commands() { return *commands_; }
    // A tile, a colour or a colour scheme is being dragged from its list.
    bool DragUnderWay() const;

    // ---- the pages ----
    void onTilesTabClick();
    void onTabColorsClick();
    void onSelectRGBColor();
    // The cupboard designer's colour schemes; its tab stays marked.
    void ShowColourSchemesPage();
    // The colours list's busy spinner, a tick of the window's spinner clock.
    void Timer4Timer();

    // ---- the tiles page ----
    // The tile catalogue was loaded: the hidden tree, the producer selector
    // and, through its first producer, the rest of the cascade.
    void CatalogueLoaded();
    void onTileProducentChange();
    void onTileCollectionChange();
    void onTilesCollectionChange();
    void onTileSingleClick();
    void onTilesB2Click();
    void onTileAngleChange();
    void onTileSelectionChange();
    void Layout1Click();

    // ---- the view's selection and the colours page ----
    // The document's selected surface offered on the panel (nothing when the
    // selection is told to be empty: the document may be going).
    void OnSceneSelectionChanged(bool selected);
    void SelectSurfaceForFinishing();
    void ColorsAndTexturesListBox2Change();
    void ColorQuad1Change();

    // ---- commands ----
    void onWallPropertiesClick();
    // Entering editing mode: nothing is selected, so no tile layout.
    void HideLayoutButton();

    // The texture worker filled the colours list.
    void ColourListLoaded();
    // The panel observes the selection of the document's view state (again
    // and again is once), and shows the panel of a room just begun.
    void BindToView();
    void SelectionChanged(int id, int) override { OnSceneSelectionChanged(id != -1); }

    // ---- controls (for the window and for input in tests) ----
    // The producer selector.
    QComboBox* ProducerList() const;
    // The collection selector.
    QComboBox* CollectionList() const;
    // The sub-collection selector.
    QComboBox* SubCollectionList() const;
    // The tiles of the chosen collection.
    tessavo::ui::ImageListBox* TileList() const;
    // A tile dropped covers the surface.
    tessavo::ui::PictureButton* WholeSurfaceButton() const;
    // A tile dropped is laid alone.
    tessavo::ui::PictureButton* SingleTileButton() const;
    // The tile angle: 0 degrees.
    QRadioButton* StraightButton() const;
    // 45 degrees.
    QRadioButton* DiagonalButton() const;
    // The tile layout window of the selected surface, and its group in the
    // view band.
    tessavo::ui::PictureButton* LayoutButton() const;
    QWidget* LayoutButtonGroup() const;
    // The tile layout command (the button's action).
    QAction* LayoutAction() const;
    // The whole surface panel.
    QWidget* SurfacePanel() const;
    // The colours and textures.
    tessavo::ui::ImageListBox* ColourList() const;
    // The page tabs.
    QPushButton* TilesTab() const;
    QPushButton* ColoursTab() const;
    // The pages.
    QWidget* TilesPage() const;
    QWidget* ColoursPage() const;
    QWidget* ColourSchemesPage() const;
    QWidget* ColourPickerPage() const;
    // The colour schemes (the designer's stickers).
    tessavo::ui::ImageListBox* ColourSchemeList() const;
    // The colours page's caption over a wall's paints ("Wall").
    QLabel* WallCaption() const;
    // The Delete key's command on a decorative tile.
    QAction* DeleteDecorativeTileAction() const;

    // ---- TTilesWindow ----
    void ClearTileList() override;
    void AddTileListRow(const QString& name, const QImage& thumbnail, int tag) override;
    int SelectedTileTag() const override;
    void ClearTileListSelection() override;
    void SetTileListBusy(bool busy) override;
    void SetStatusHint(int textNumber) override;
    void SetBusyCursor(bool busy) override;
    void EnableSelectionCommands() override;
    void DisableSelectionCommands() override;
    void SetDecorativeTileIcons() override;
    void ShowTileAngleButtons(bool shown) override;
    void SetTileAngleButtons(int angle) override;
    void SetTileSettingsCommand(bool available) override;
    void SetColourPickerTabVisible(bool visible) override;
    void SetTilesTabEnabled(bool enabled) override;
    void SetColoursTabText(int textNumber) override;
    void ShowWallCaption(bool shown) override;
    void ShowColoursPage() override;
    void EnlargeSurfacePanel() override;
    void HideElementPopups() override;
    void ClearCatalogueFocus() override;
    void SetHiddenListTexts(const std::vector<QString>& texts) override;
    void ClearColoursList() override;
    void SetColoursListBusy(bool busy) override;
    int SelectedColourTag() const override;
    void ClearColoursListSelection() override;
    void StartTextureWorker(const std::vector<TColourEntry*>& entries) override;
    bool TextureWorkerRunning() const override;
    void SetColourPickerMessage(const QString& text) override;
    bool RunTileLayoutDialog(TTileLayoutSettings& settings) override;

private:
    QWidget* BuildTilesPage(QWidget* parent);
    QWidget* BuildColoursPage(QWidget* parent);
    void BuildColourPicker();
    void CreateActions();
    void Wire();
    // The tile and texture drags, registered once with the main window.
    void BindViewDrops();
    // A point of the view panel's drag input (device pixels) in view pixels.
    QPoint ViewPoint(double x, double y) const;

    TTessavoMainForm1& window_;
    TObjectsManager* document_ = nullptr;
    ViewDrops& drops_;
    QTimer& spinnerClock_;
    std::unique_ptr<TilesCommands> commands_;

    // ---- controls ----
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
    QLabel* Text5 = nullptr;        // its caption over a wall's paints
    tessavo::ui::ImageListBox* ColorsAndTexturesListBox = nullptr;
    tessavo::ui::BusySpinner* AniIndicator1 = nullptr;
    QWidget* Layout22 = nullptr;    // colour schemes page
    tessavo::ui::ImageListBox* KolorystykiListBox1 = nullptr;
    QWidget* ColorPickerPanel = nullptr;
    // In the view band.
    QWidget* Layout16 = nullptr;
    tessavo::ui::PictureButton* WallPropertiesButton = nullptr;
    // Never shown.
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
    QAction* KafleProperties1 = nullptr;
    QAction* SelectedTile3DLayerDelete1 = nullptr;
    QAction* IgnoreProjectDBVersion1 = nullptr;
    QAction* TilesOnTheWallProperties1 = nullptr;
    QAction* TileProperties1 = nullptr;

    // The colour picker's controls (in ColorPickerPanel).
    HueBar* ColorPicker1 = nullptr;
    ColourQuad* ColorQuad1 = nullptr;
    ColourBox* ColorBox1 = nullptr;
    QLabel* Text21 = nullptr;

    TCursorHold busyCursor_{Qt::BusyCursor};
    TCursorHold listCursor_{Qt::BusyCursor};
};

}  // namespace tessavo::app
