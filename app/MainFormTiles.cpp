// The surface panel's controls wired to the tile commands, and the commands'
// window (TTilesWindow) on the main window's controls.
#include "app/MainFormTiles.h"

#include "app/MainForm.h"
#include "app/ViewPanel.h"
#include "app/forms/ColourPicker.h"
#include "app/forms/KaflePropForm.h"
#include "catalogue/TileTree.h"
#include "document/ObjectsManager.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessavo::app {

namespace {

constexpr const char* kTileMime = "application/x-tessavo-tile";
constexpr const char* kTextureMime = "application/x-tessavo-texture";

// Selector items: the node's position in the node list is the item's data.
void FillCombo(QComboBox* combo, const std::vector<TTileComboItem>& items) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const TTileComboItem& item : items) combo->addItem(item.text, item.position);
    combo->setCurrentIndex(-1);
}

int PositionOf(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// Selects the first item without the signal; the caller runs the handler.
bool SelectFirst(QComboBox* combo) {
    if (combo->count() == 0) return false;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(0);
    return true;
}

}  // namespace

TilesPanel::TilesPanel(TTessavoMainForm1& window)
    : QObject(&window),
      window_(window),
      commands_(std::make_unique<TilesCommands>(*window.Document, *this, window)) {
    setObjectName(QStringLiteral("TilesPanel"));
    BuildColourPicker();
    Wire();
    BindViewDrops();
}

TilesPanel::~TilesPanel() {
    if (window_.Document) window_.Document->viewState.RemoveObserver(this);
    commands_.reset();
    SetCursorHold(busyCursor_, false);
    SetCursorHold(listCursor_, false);
}

void TilesPanel::BuildColourPicker() {
    auto* grid = new QGridLayout(window_.ColorPickerPanel);
    grid->setContentsMargins(4, 8, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    ColorQuad1 = new ColourQuad(window_.ColorPickerPanel);
    ColorPicker1 = new HueBar(window_.ColorPickerPanel);
    ColorBox1 = new ColourBox(window_.ColorPickerPanel);
    Text21 = new QLabel(window_.ColorPickerPanel);
    Text21->setObjectName(QStringLiteral("Text21"));
    Text21->setWordWrap(true);
    Text21->setProperty("role", QStringLiteral("muted"));
    ColorQuad1->setMinimumSize(160, 160);
    ColorPicker1->setFixedWidth(20);
    ColorBox1->setFixedSize(48, 48);
    grid->addWidget(ColorQuad1, 0, 0, 2, 1);
    grid->addWidget(ColorPicker1, 0, 1, 2, 1);
    grid->addWidget(ColorBox1, 0, 2, Qt::AlignTop);
    grid->addWidget(Text21, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    ColorQuad1->Bind(ColorPicker1, ColorBox1);
    connect(ColorQuad1, &ColourQuad::colourPicked, this, &TilesPanel::ColorQuad1Change);
}

void TilesPanel::Wire() {
    TTessavoMainForm1& w = window_;
    for (QComboBox* c : {w.TileProducentComboBox, w.TileCollectionComboBox, w.TileSubCollectionCombobox})
        c->setEnabled(true);
    connect(w.TileProducentComboBox, &QComboBox::currentIndexChanged, this, &TilesPanel::onTileProducentChange);
    connect(w.TileCollectionComboBox, &QComboBox::currentIndexChanged, this, &TilesPanel::onTileCollectionChange);
    connect(w.TileSubCollectionCombobox, &QComboBox::currentIndexChanged, this,
            &TilesPanel::onTilesCollectionChange);

    w.SingleTileImage->setEnabled(true);
    w.TilesB2->setEnabled(true);
    connect(w.SingleTileImage, &QAbstractButton::clicked, this, &TilesPanel::onTileSingleClick);
    connect(w.TilesB2, &QAbstractButton::clicked, this, &TilesPanel::onTilesB2Click);
    onTileSingleClick();
    for (QRadioButton* r : {w.RadioButton1, w.RadioButton2, w.RadioButton3})
        connect(r, &QRadioButton::clicked, this, &TilesPanel::onTileAngleChange);

    connect(w.TilesListBox, &QListWidget::itemSelectionChanged, this, &TilesPanel::onTileSelectionChange);
    connect(w.ColorsAndTexturesListBox, &QListWidget::itemSelectionChanged, this,
            &TilesPanel::ColorsAndTexturesListBox2Change);

    connect(w.WallPropertiesButton, &QAbstractButton::clicked, this, &TilesPanel::onWallPropertiesClick);
    connect(w.KafleProperties1, &QAction::triggered, this, &TilesPanel::onWallPropertiesClick);
    connect(w.SelectedTile3DLayerDelete1, &QAction::triggered, this,
            [this] { commands_->SelectedTile3DLayerDelete1Execute(); });
    w.SelectedTile3DLayerDelete1->setEnabled(true);
    w.IgnoreProjectDBVersion1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    w.IgnoreProjectDBVersion1->setShortcutContext(Qt::WindowShortcut);
    w.IgnoreProjectDBVersion1->setEnabled(true);
    connect(w.IgnoreProjectDBVersion1, &QAction::triggered, this,
            [this] { commands_->IgnoreProjectDBVersion1Execute(); });
    SetTileSettingsCommand(false);
}

// ---- the tiles page ------------------------------------------------------------------

void TilesPanel::CatalogueLoaded() {
    commands_->CatalogueLoaded();
    const TTileNodeList& nodes = commands_->Nodes();
    // The tree view stays hidden; it mirrors the node list for whoever reads it.
    window_.TilesTreeView1->clear();
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < nodes.Count(); ++i) {
        const int parent = nodes.ParentPosition(i);
        QTreeWidgetItem* item = parent < 0 ? new QTreeWidgetItem(window_.TilesTreeView1)
                                           : new QTreeWidgetItem(items[static_cast<std::size_t>(parent)]);
        item->setText(0, nodes.TextAt(i));
        item->setData(0, Qt::UserRole, i);
        items.push_back(item);
    }
    if (!items.empty()) items.front()->setExpanded(true);

    FillCombo(window_.TileProducentComboBox, ProducerItems(nodes));
    if (SelectFirst(window_.TileProducentComboBox)) onTileProducentChange();
}

void TilesPanel::onTileProducentChange() {
    const int producer = PositionOf(window_.TileProducentComboBox);
    if (producer < 0) return;
    FillCombo(window_.TileSubCollectionCombobox, {});
    const std::vector<TTileComboItem> collections = ChildItems(commands_->Nodes(), producer, true);
    FillCombo(window_.TileCollectionComboBox, collections);
    if (collections.empty()) {
        window_.TileSubCollectionCombobox->setVisible(false);
        commands_->FillTileList(producer);
        return;
    }
    SelectFirst(window_.TileCollectionComboBox);
    onTileCollectionChange();
}

void TilesPanel::onTileCollectionChange() {
    const int collection = PositionOf(window_.TileCollectionComboBox);
    if (collection < 0) return;
    const std::vector<TTileComboItem> subs = ChildItems(commands_->Nodes(), collection, false);
    FillCombo(window_.TileSubCollectionCombobox, subs);
    window_.TileSubCollectionCombobox->setVisible(!subs.empty());
    if (subs.empty()) {
        commands_->FillTileList(collection);
        return;
    }
    SelectFirst(window_.TileSubCollectionCombobox);
    onTilesCollectionChange();
}

void TilesPanel::onTilesCollectionChange() { commands_->FillTileList(PositionOf(window_.TileSubCollectionCombobox)); }

void TilesPanel::onTileSingleClick() {
    commands_->SingleTileMode = 0;
    window_.SingleTileImage->setActive(true);
    window_.TilesB2->setActive(false);
}

void TilesPanel::onTilesB2Click() {
    commands_->SingleTileMode = 1;
    window_.SingleTileImage->setActive(false);
    window_.TilesB2->setActive(true);
}

void TilesPanel::onTileAngleChange() {
    const float angle = (window_.RadioButton2->isChecked() ? 45.0f : 0.0f) + (window_.RadioButton3->isChecked() ? 90.0f : 0.0f);
    commands_->onTileAngleChange(angle);
}

void TilesPanel::onTileSelectionChange() {
    if (window_.TilesListBox->selectedTag() >= 0) window_.HideElementPopups();
}

void TilesPanel::Layout1Click() { window_.TilesListBox->viewport()->update(); }

void TilesPanel::BindViewDrops() {
    // Registered once: a press on either list points nothing anywhere.
    window_.ViewDropTargets.Register(
        kTileMime, {[this](const ViewDragInput& in) {
                        if (window_.TilesListBox->selectedTag() < 0) return false;
                        const QPoint p = ViewPoint(in.x, in.y);
                        return commands_->TileDragOver(p.x(), p.y(), in.modifiers.shift);
                    },
                    [this](const ViewDragInput& in) {
                        const QPoint p = ViewPoint(in.x, in.y);
                        commands_->TileDragDrop(p.x(), p.y(), in.modifiers.shift);
                    },
                    nullptr});
    window_.ViewDropTargets.Register(
        kTextureMime, {[this](const ViewDragInput& in) {
                           if (window_.ColorsAndTexturesListBox->selectedTag() < 0) return false;
                           const QPoint p = ViewPoint(in.x, in.y);
                           return commands_->TeksturaDragOver(p.x(), p.y());
                       },
                       [this](const ViewDragInput& in) {
                           const QPoint p = ViewPoint(in.x, in.y);
                           commands_->TeksturaDragDrop(p.x(), p.y(), in.modifiers.shift);
                       },
                       nullptr});
}

// ---- the view's selection and the colours page --------------------------------------

void TilesPanel::BindToView() {
    if (!window_.GetRenderer()) return;
    window_.Document->viewState.AddObserver(this);
}

void TilesPanel::OnSceneSelectionChanged(int id, int face) { commands_->OnSceneSelectionChanged(id, face); }

void TilesPanel::SelectSurfaceForFinishing(int id, int face) { commands_->SelectSurfaceForFinishing(id, face); }

void TilesPanel::ColorsAndTexturesListBox2Change() {
    if (window_.ColorsAndTexturesListBox->selectedTag() >= 0) window_.HideElementPopups();
}

void TilesPanel::ColorQuad1Change() { commands_->ColorQuad1Change(ColorBox1->colour().rgb() & 0xFFFFFFu); }

void TilesPanel::onWallPropertiesClick() { commands_->KafleProperties1Execute(); }

void TilesPanel::ColourListLoaded() { commands_->ColourListLoaded(); }

QPoint TilesPanel::ViewPoint(double x, double y) const {
    const qreal dpr = window_.ViewPanel ? window_.ViewPanel->devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
}

void TilesPanel::SetCursorHold(bool& held, bool on) {
    if (held == on) return;
    held = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// ---- TTilesWindow ----------------------------------------------------------------------

void TilesPanel::ClearTileList() { window_.TilesListBox->clear(); }

void TilesPanel::AddTileListRow(const QString& name, const QImage& thumbnail, int tag) {
    window_.TilesListBox->addPicture(name, thumbnail, tag, Qt::AlignHCenter, 10);
}

int TilesPanel::SelectedTileTag() const { return window_.TilesListBox->selectedTag(); }

void TilesPanel::ClearTileListSelection() {
    window_.TilesListBox->clearSelection();
    window_.TilesListBox->setCurrentRow(-1);
}

void TilesPanel::SetTileListBusy(bool busy) { SetCursorHold(listCursor_, busy); }

void TilesPanel::SetStatusHint(int textNumber) { window_.SetStatusHint(textNumber); }

void TilesPanel::SetBusyCursor(bool busy) { SetCursorHold(busyCursor_, busy); }

void TilesPanel::EnableSelectionCommands() { window_.EnableSelectionCommands(); }

void TilesPanel::DisableSelectionCommands() { window_.DisableSelectionCommands(); }

void TilesPanel::SetDecorativeTileIcons() {
    // Raising and lowering mean nothing for a tile in a wall; deleting does.
    window_.Image18->setEnabled(false);
    window_.Image4->setEnabled(false);
    window_.Image17->setEnabled(true);
}

void TilesPanel::ShowTileAngleButtons(bool shown) {
    window_.TileAngleLayout->setVisible(shown);
    window_.Text17->setVisible(shown);
}

void TilesPanel::SetTileAngleButtons(int angle) {
    QRadioButton* button = angle == 45 ? window_.RadioButton2 : angle == 90 ? window_.RadioButton3 : window_.RadioButton1;
    button->setChecked(true);  // no click: nothing is turned
}

void TilesPanel::SetTileSettingsCommand(bool available) {
    window_.KafleProperties1->setEnabled(available);
    window_.WallPropertiesButton->setEnabled(available);
    window_.WallPropertiesButton->setVisible(available);
    window_.Layout16->setVisible(available);
}

void TilesPanel::SetColourPickerTabVisible(bool visible) { window_.Text20->setVisible(visible); }

void TilesPanel::SetTilesTabEnabled(bool enabled) { window_.Text8->setEnabled(enabled); }

void TilesPanel::SetColoursTabText(int textNumber) {
    window_.Text9->setVisible(true);
    window_.Text9->setText(_TLUM.GetText(textNumber));
}

void TilesPanel::ShowColoursPage() { window_.onTabColorsClick(); }

void TilesPanel::EnlargeSurfacePanel() {
    // The surface panel takes 62.5 % of the left panel, the object catalogue the rest.
    if (auto* column = qobject_cast<QVBoxLayout*>(window_.LeftPanelLayout->layout())) {
        column->setStretchFactor(window_.InsideObjectsLayout, 3);
        column->setStretchFactor(window_.TilesAndColorsBackground, 5);
    }
}

void TilesPanel::HideElementPopups() { window_.HideElementPopups(); }

void TilesPanel::ClearCatalogueFocus() { window_.ClearCatalogueFocus(); }

void TilesPanel::SetHiddenListTexts(const std::vector<QString>& texts) {
    window_.HiddenListBox->clear();
    for (const QString& t : texts) window_.HiddenListBox->addItem(t);
}

void TilesPanel::ClearColoursList() { window_.ColorsAndTexturesListBox->clear(); }

void TilesPanel::SetColoursListBusy(bool busy) {
    window_.ColorsAndTexturesListBox->setEnabled(!busy);
    window_.AniIndicator1->setVisible(busy);
    if (busy)
        window_.Timer4.start();
    else
        window_.Timer4.stop();
}

int TilesPanel::SelectedColourTag() const { return window_.ColorsAndTexturesListBox->selectedTag(); }

void TilesPanel::ClearColoursListSelection() {
    window_.ColorsAndTexturesListBox->clearSelection();
    window_.ColorsAndTexturesListBox->setCurrentRow(-1);
}

void TilesPanel::StartTextureWorker(const std::vector<TColourEntry*>& entries) {
    window_.DownloadWorkers().StartTextures(entries);
}

bool TilesPanel::TextureWorkerRunning() const { return window_.TextureWorkerRunning(); }

void TilesPanel::SetColourPickerMessage(const QString& text) { Text21->setText(text); }

bool TilesPanel::RunTileLayoutDialog(TTileLayoutSettings& settings) {
    TKaflePropForm1 form(&window_);
    form.Load(settings);
    const int accepted = tessavo::ui::RunModalWindow(form, QStringLiteral("TKaflePropForm1"), 0,
                                                     [&form] { return form.Cancelled ? 0 : 1; });
    if (accepted != 1) return false;
    form.Store(settings);
    return true;
}

}  // namespace tessavo::app

// ---- what the view asks of the surface panel ---------------------------------------

void TTessavoMainForm1::SelectSurfaceForFinishing(int id, int face) {
    if (TilesPanel) TilesPanel->SelectSurfaceForFinishing(id, face);
}

// ---- controls ----------------------------------------------------------------------

QComboBox* tessavo::app::TilesPanel::ProducerList() const { return window_.TileProducentComboBox; }
QComboBox* tessavo::app::TilesPanel::CollectionList() const { return window_.TileCollectionComboBox; }
QComboBox* tessavo::app::TilesPanel::SubCollectionList() const { return window_.TileSubCollectionCombobox; }
tessavo::ui::ImageListBox* tessavo::app::TilesPanel::TileList() const { return window_.TilesListBox; }
tessavo::ui::PictureButton* tessavo::app::TilesPanel::WholeSurfaceButton() const { return window_.SingleTileImage; }
tessavo::ui::PictureButton* tessavo::app::TilesPanel::SingleTileButton() const { return window_.TilesB2; }
QRadioButton* tessavo::app::TilesPanel::StraightButton() const { return window_.RadioButton1; }
QRadioButton* tessavo::app::TilesPanel::DiagonalButton() const { return window_.RadioButton2; }
QRadioButton* tessavo::app::TilesPanel::RightAngleButton() const { return window_.RadioButton3; }
tessavo::ui::PictureButton* tessavo::app::TilesPanel::LayoutButton() const { return window_.WallPropertiesButton; }
QPushButton* tessavo::app::TilesPanel::TilesTab() const { return window_.Text8; }
QPushButton* tessavo::app::TilesPanel::ColoursTab() const { return window_.Text9; }
QPushButton* tessavo::app::TilesPanel::ColourPickerTab() const { return window_.Text20; }
QWidget* tessavo::app::TilesPanel::TilesPage() const { return window_.Layout1; }
QWidget* tessavo::app::TilesPanel::ColoursPage() const { return window_.Layout4; }
QWidget* tessavo::app::TilesPanel::ColourSchemesPage() const { return window_.Layout22; }
QWidget* tessavo::app::TilesPanel::ColourPickerPage() const { return window_.ColorPickerPanel; }
tessavo::ui::ImageListBox* tessavo::app::TilesPanel::ColourSchemeList() const { return window_.KolorystykiListBox1; }
QAction* tessavo::app::TilesPanel::DeleteDecorativeTileAction() const { return window_.SelectedTile3DLayerDelete1; }
