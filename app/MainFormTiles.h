#pragma once
// The surface panel of the main window wired to the tile commands
// (commands/Tiles.h): the tiles page (selectors, tile list, mode and rotation
// buttons), the colours page, the colour picker, the tile layout button and
// the Delete key's decorative-tile command. It is the commands' window
// (TTilesWindow) and a child of the main window, made by its constructor:
//
//     TilesPanel = new tessavo::app::TilesPanel(*this);
//     TilesPanel->CatalogueLoaded();            // after the tile catalogue load
//     TilesPanel->BindToView();                 // observes the view's selection
//
// Drags: the tile list's and the colours list's handlers are registered with
// the main window's view drop targets once, when the panel is made; the drop
// itself is a plain call.

#include "app/commands/Tiles.h"
#include "view3d/ViewState.h"

#include <QObject>
#include <QPoint>

class QAction;
class QComboBox;
class QPushButton;
class QRadioButton;
class QWidget;
namespace tessavo::ui {
class ImageListBox;
class PictureButton;
}  // namespace tessavo::ui

class TTessavoMainForm1;
class QLabel;

namespace tessavo::app {

class ColourBox;
class ColourQuad;
class HueBar;

class TilesPanel final : public QObject, public TTilesWindow, public TViewStateObserver {
    Q_OBJECT
public:
    explicit TilesPanel(TTessavoMainForm1& window);
    ~TilesPanel() override;

    TilesCommands& Commands() { return *commands_; }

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
    void OnSceneSelectionChanged(int id, int face);
    void SelectSurfaceForFinishing(int id, int face);
    void ColorsAndTexturesListBox2Change();
    void ColorQuad1Change();

    // ---- commands ----
    void onWallPropertiesClick();

    // The texture worker filled the colours list.
    void ColourListLoaded();
    // The panel observes the selection of the document's view state (again
    // and again is once).
    void BindToView();
    void SelectionChanged(int id, int face) override { OnSceneSelectionChanged(id, face); }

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
    // 90 degrees.
    QRadioButton* RightAngleButton() const;
    // The tile layout window of the selected surface.
    tessavo::ui::PictureButton* LayoutButton() const;
    // The page tabs.
    QPushButton* TilesTab() const;
    QPushButton* ColoursTab() const;
    QPushButton* ColourPickerTab() const;
    // The pages.
    QWidget* TilesPage() const;
    QWidget* ColoursPage() const;
    QWidget* ColourSchemesPage() const;
    QWidget* ColourPickerPage() const;
    // The colour schemes (the designer's stickers).
    tessavo::ui::ImageListBox* ColourSchemeList() const;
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
    void BuildColourPicker();
    void Wire();
    // The tile and texture drags, registered once with the main window.
    void BindViewDrops();
    // A point of the view panel's drag input (device pixels) in view pixels.
    QPoint ViewPoint(double x, double y) const;
    // The pointer shape while something is busy (kept balanced).
    void SetCursorHold(bool& held, bool on);

    TTessavoMainForm1& window_;
    std::unique_ptr<TilesCommands> commands_;
    // The colour picker's controls (in ColorPickerPanel).
    HueBar* ColorPicker1 = nullptr;
    ColourQuad* ColorQuad1 = nullptr;
    ColourBox* ColorBox1 = nullptr;
    QLabel* Text21 = nullptr;

    bool busyCursor_ = false;
    bool listCursor_ = false;
};

}  // namespace tessavo::app
