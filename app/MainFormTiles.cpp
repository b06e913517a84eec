// The surface panel: its controls, built here and wired to the tile
// commands, and the commands' window (TTilesWindow) on them.
#include "app/MainFormTiles.h"

#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormWidgets.h"
#include "app/ViewDrops.h"
#include "app/ViewPanel.h"
#include "app/forms/ColourPicker.h"
#include "app/forms/KaflePropForm.h"
#include "catalogue/TileTree.h"
#include "document/CommandServices.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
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

TilesPanel::TilesPanel(TTessavoMainForm1& window, ViewDrops& drops, QTimer& spinnerClock)
    : QObject(&window), window_(window), drops_(drops), spinnerClock_(spinnerClock) {
    setObjectName(QStringLiteral("TilesPanel"));
}

TilesPanel::~TilesPanel() {
    DocumentGoing();
    drops_.Unregister(kTileMime);
    drops_.Unregister(kTextureMime);
    commands_.reset();
}

// ---- building --------------------------------------------------------------------------

QWidget* TilesPanel::BuildSurfacePanel(QWidget* parent) {
    TilesAndColorsBackground = new QWidget(parent);
    TilesAndColorsBackground->setObjectName(QStringLiteral("TilesAndColorsBackground"));
    TilesAndColorsBackground->setProperty("role", QStringLiteral("panel"));
    TilesAndColorsBackground->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(TilesAndColorsBackground);
    column->setContentsMargins(6, 2, 6, 6);
    column->setSpacing(6);
    auto* tabs = new QWidget(TilesAndColorsBackground);
    tabs->setProperty("role", QStringLiteral("panelheader"));
    tabs->setAttribute(Qt::WA_StyledBackground);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    Text8 = tabButton(tabs, "Text8");
    Text9 = tabButton(tabs, "Text9");
    Text20 = tabButton(tabs, "Text20");
    Text20->setVisible(false);
    for (QWidget* w : {Text8, Text9, Text20}) tabRow->addWidget(w);
    tabRow->addStretch(1);
    column->addWidget(tabs);

    column->addWidget(BuildTilesPage(TilesAndColorsBackground), 1);
    column->addWidget(BuildColoursPage(TilesAndColorsBackground), 1);

    Layout22 = new QWidget(TilesAndColorsBackground);
    Layout22->setObjectName(QStringLiteral("Layout22"));
    auto* schemes = new QVBoxLayout(Layout22);
    schemes->setContentsMargins(0, 0, 0, 0);
    KolorystykiListBox1 = new tessavo::ui::ImageListBox(Layout22);
    KolorystykiListBox1->setObjectName(QStringLiteral("KolorystykiListBox1"));
    schemes->addWidget(KolorystykiListBox1);
    Layout22->setVisible(false);
    column->addWidget(Layout22, 1);

    ColorPickerPanel = new QWidget(TilesAndColorsBackground);
    ColorPickerPanel->setObjectName(QStringLiteral("ColorPickerPanel"));
    ColorPickerPanel->setVisible(false);
    column->addWidget(ColorPickerPanel, 1);
    BuildColourPicker();

    // Never shown: the catalogue's tree and the hidden colour names.
    HiddenListBox = new QListWidget(&window_);
    HiddenListBox->setObjectName(QStringLiteral("HiddenListBox"));
    HiddenListBox->setVisible(false);
    TilesTreeView1 = new QTreeWidget(&window_);
    TilesTreeView1->setObjectName(QStringLiteral("TilesTreeView1"));
    TilesTreeView1->setVisible(false);
    CreateActions();

    // Off until the commands are wired.
    for (QWidget* w : std::initializer_list<QWidget*>{SingleTileImage, TilesB2}) w->setEnabled(false);
    Text8->setChecked(true);
    connect(Text8, &QAbstractButton::clicked, this, &TilesPanel::onTilesTabClick);
    connect(Text9, &QAbstractButton::clicked, this, &TilesPanel::onTabColorsClick);
    connect(Text20, &QAbstractButton::clicked, this, &TilesPanel::onSelectRGBColor);
    return TilesAndColorsBackground;
}

QWidget* TilesPanel::BuildTilesPage(QWidget* parent) {
    Layout1 = new QWidget(parent);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    auto* tiles = new QVBoxLayout(Layout1);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(4);
    TileProducentComboBox = new QComboBox(Layout1);
    TileProducentComboBox->setObjectName(QStringLiteral("TileProducentComboBox"));
    TileCollectionComboBox = new QComboBox(Layout1);
    TileCollectionComboBox->setObjectName(QStringLiteral("TileCollectionComboBox"));
    TileSubCollectionCombobox = new QComboBox(Layout1);
    TileSubCollectionCombobox->setObjectName(QStringLiteral("TileSubCollectionCombobox"));
    TileSubCollectionCombobox->setMaxVisibleItems(20);
    TileSubCollectionCombobox->setVisible(false);
    for (QComboBox* c : {TileProducentComboBox, TileCollectionComboBox, TileSubCollectionCombobox}) {
        c->setEnabled(false);
        tiles->addWidget(c);
    }
    TilesListBox = new tessavo::ui::ImageListBox(Layout1);
    TilesListBox->setObjectName(QStringLiteral("TilesListBox"));
    TilesListBox->setColumns(3);
    TilesListBox->setItemHeight(110);
    TilesListBox->setItemPadding(2, 10);
    TilesListBox->setDragMimeType(QString::fromLatin1(kTileMime));
    tiles->addWidget(TilesListBox, 1);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(10);
    SingleTileImage = toolButton(Layout1, "SingleTileImage", "tiles-whole");
    TilesB2 = toolButton(Layout1, "TilesB2", "tiles-single");
    for (tessavo::ui::PictureButton* b : {SingleTileImage, TilesB2}) {
        b->setCaptionPlacement(tessavo::ui::PictureButton::Caption::Right);
        b->setPictureSize({26, 26});
        modes->addWidget(b);
    }
    SingleTileImage->setActive(true);
    modes->addStretch(1);
    tiles->addLayout(modes);
    TileAngleLayout = new QWidget(Layout1);
    TileAngleLayout->setObjectName(QStringLiteral("TileAngleLayout"));
    auto* angles = new QHBoxLayout(TileAngleLayout);
    angles->setContentsMargins(0, 0, 0, 0);
    Text17 = label(TileAngleLayout, "Text17");
    RadioButton1 = new QRadioButton(QStringLiteral("0"), TileAngleLayout);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("45"), TileAngleLayout);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("90"), TileAngleLayout);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton1->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Text17, RadioButton1, RadioButton2, RadioButton3}) {
        angles->addWidget(w);
    }
    angles->addStretch(1);
    TileAngleLayout->setVisible(false);
    tiles->addWidget(TileAngleLayout);
    return Layout1;
}

QWidget* TilesPanel::BuildColoursPage(QWidget* parent) {
    Layout4 = new QWidget(parent);
    Layout4->setObjectName(QStringLiteral("Layout4"));
    auto* colours = new QVBoxLayout(Layout4);
    colours->setContentsMargins(0, 0, 0, 0);
    // Over a wall's paints: what they are for.
    Text5 = new QLabel(Layout4);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setProperty("role", QStringLiteral("muted"));
    Text5->setVisible(false);
    colours->addWidget(Text5);
    ColorsAndTexturesListBox = new tessavo::ui::ImageListBox(Layout4);
    ColorsAndTexturesListBox->setObjectName(QStringLiteral("ColorsAndTexturesListBox"));
    ColorsAndTexturesListBox->setColumns(3);
    ColorsAndTexturesListBox->setItemHeight(100);
    ColorsAndTexturesListBox->setDragMimeType(QString::fromLatin1(kTextureMime));
    colours->addWidget(ColorsAndTexturesListBox, 1);
    AniIndicator1 = new tessavo::ui::BusySpinner(Layout4);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    AniIndicator1->setFixedSize(40, 40);
    AniIndicator1->setVisible(false);
    colours->addWidget(AniIndicator1, 0, Qt::AlignHCenter);
    Layout4->setVisible(false);
    return Layout4;
}

QWidget* TilesPanel::BuildLayoutButton(QWidget* parent) {
    QHBoxLayout* row = nullptr;
    Layout16 = group(parent, "Layout16", &row);
    WallPropertiesButton = toolButton(Layout16, "WallPropertiesButton", "tile-layout");
    WallPropertiesButton->setEnabled(false);
    row->addWidget(WallPropertiesButton);
    Layout16->setVisible(false);
    return Layout16;
}

void TilesPanel::CreateActions() {
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(&window_);
        action->setObjectName(QString::fromLatin1(name));
        window_.addAction(action);  // shortcuts work anywhere in the window
        return action;
    };
    for (auto [action, name] : {std::pair{&ShowUniversalTiles1, "ShowUniversalTiles1"},
                                std::pair{&ShowFloorTiles1, "ShowFloorTiles1"},
                                std::pair{&ShowWallTiles1, "ShowWallTiles1"},
                                std::pair{&ShowDecorTiles1, "ShowDecorTiles1"}}) {
        make(*action, name);
        (*action)->setCheckable(true);
        (*action)->setChecked(true);
    }
    make(Rozwiwszystkie1, "Rozwiwszystkie1");
    make(Rozwiwszystkiekolekcje1, "Rozwiwszystkiekolekcje1");
    make(Zwiwszystkie1, "Zwiwszystkie1");
    // The menu shows the filters under captions of its own.
    Pokazuj1 = ShowFloorTiles1;
    Wywietlajpytkicienne1 = ShowWallTiles1;
    Wyswietlajpytkidekoracyjne1 = ShowDecorTiles1;
    Wywietlajpytkiuniwersalne1 = ShowUniversalTiles1;
    TilesPopupMenu1 = new QMenu(&window_);
    TilesPopupMenu1->setObjectName(QStringLiteral("TilesPopupMenu1"));
    TilesPopupMenu1->addActions({Pokazuj1, Wywietlajpytkicienne1, Wyswietlajpytkidekoracyjne1,
                                 Wywietlajpytkiuniwersalne1});
    TilesPopupMenu1->addSeparator();
    TilesPopupMenu1->addActions({Rozwiwszystkie1, Rozwiwszystkiekolekcje1, Zwiwszystkie1});

    make(KafleProperties1, "KafleProperties1");
    make(SelectedTile3DLayerDelete1, "SelectedTile3DLayerDelete1");
    make(IgnoreProjectDBVersion1, "IgnoreProjectDBVersion1");
    make(TilesOnTheWallProperties1, "TilesOnTheWallProperties1");
    make(TileProperties1, "TileProperties1");
    // Commands whose logic has not been wired stay off.
    for (QAction* a : {KafleProperties1, SelectedTile3DLayerDelete1, IgnoreProjectDBVersion1,
                       TilesOnTheWallProperties1, TileProperties1, Rozwiwszystkie1, Rozwiwszystkiekolekcje1,
                       Zwiwszystkie1}) {
        a->setEnabled(false);
    }
}

void TilesPanel::ApplyTexts() {
    const std::pair<QWidget*, int> hints[] = {
        {WallPropertiesButton, 38}, {Text8, 45}, {Text9, 46}, {SingleTileImage, 123}, {TilesB2, 124},
        {TileProducentComboBox, 209}, {TileCollectionComboBox, 210}, {TileSubCollectionCombobox, 211},
        {TileAngleLayout, 212}, {RadioButton1, 212}, {RadioButton2, 212}, {RadioButton3, 212},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(_TLUM.GetText(number));
    KafleProperties1->setToolTip(_TLUM.GetText(38));
    Pokazuj1->setText(_TLUM.GetText(126));
    Wywietlajpytkicienne1->setText(_TLUM.GetText(127));
    Wyswietlajpytkidekoracyjne1->setText(_TLUM.GetText(128));
    Wywietlajpytkiuniwersalne1->setText(_TLUM.GetText(129));
    Rozwiwszystkie1->setText(_TLUM.GetText(177));
    Rozwiwszystkiekolekcje1->setText(_TLUM.GetText(178));
    Zwiwszystkie1->setText(_TLUM.GetText(179));
    // The tiles and colours tabs carry two texts each in turn; the later
    // ones (283, 319) are what they show.
    SingleTileImage->setText(_TLUM.GetText(321));  // Text16
    TilesB2->setText(_TLUM.GetText(322));          // Text18
    Text17->setText(_TLUM.GetText(296));
    Text5->setText(_TLUM.GetText(282));
    Text8->setText(_TLUM.GetText(283));
    Text9->setText(_TLUM.GetText(319));
    QString colour = _TLUM.GetText(196);
    colour.chop(1);
    Text20->setText(colour);
}

void TilesPanel::Start(TObjectsManager& document) {
    document_ = &document;
    commands_ = std::make_unique<TilesCommands>(document, *this, window_.DownloadLists());
    Wire();
    BindViewDrops();
}

void TilesPanel::DocumentGoing() {
    if (document_) SceneFollowerOf(*document_).Scene().State().RemoveObserver(this);
    // The commands go with the document they work on.
    commands_.reset();
    document_ = nullptr;
}

void TilesPanel::BuildColourPicker() {
    auto* grid = new QGridLayout(ColorPickerPanel);
    grid->setContentsMargins(4, 8, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    ColorQuad1 = new ColourQuad(ColorPickerPanel);
    ColorPicker1 = new HueBar(ColorPickerPanel);
    ColorBox1 = new ColourBox(ColorPickerPanel);
    Text21 = new QLabel(ColorPickerPanel);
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
    for (QComboBox* c : {TileProducentComboBox, TileCollectionComboBox, TileSubCollectionCombobox})
        c->setEnabled(true);
    connect(TileProducentComboBox, &QComboBox::currentIndexChanged, this, &TilesPanel::onTileProducentChange);
    connect(TileCollectionComboBox, &QComboBox::currentIndexChanged, this, &TilesPanel::onTileCollectionChange);
    connect(TileSubCollectionCombobox, &QComboBox::currentIndexChanged, this, &TilesPanel::onTilesCollectionChange);

    SingleTileImage->setEnabled(true);
    TilesB2->setEnabled(true);
    connect(SingleTileImage, &QAbstractButton::clicked, this, &TilesPanel::onTileSingleClick);
    connect(TilesB2, &QAbstractButton::clicked, this, &TilesPanel::onTilesB2Click);
    onTileSingleClick();
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, &TilesPanel::onTileAngleChange);

    connect(TilesListBox, &QListWidget::itemSelectionChanged, this, &TilesPanel::onTileSelectionChange);
    connect(ColorsAndTexturesListBox, &QListWidget::itemSelectionChanged, this,
            &TilesPanel::ColorsAndTexturesListBox2Change);

    connect(WallPropertiesButton, &QAbstractButton::clicked, this, &TilesPanel::onWallPropertiesClick);
    connect(KafleProperties1, &QAction::triggered, this, &TilesPanel::onWallPropertiesClick);
    connect(SelectedTile3DLayerDelete1, &QAction::triggered, this,
            [this] { commands_->SelectedTile3DLayerDelete1Execute(); });
    SelectedTile3DLayerDelete1->setEnabled(true);
    IgnoreProjectDBVersion1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    IgnoreProjectDBVersion1->setShortcutContext(Qt::WindowShortcut);
    IgnoreProjectDBVersion1->setEnabled(true);
    connect(IgnoreProjectDBVersion1, &QAction::triggered, this,
            [this] { commands_->IgnoreProjectDBVersion1Execute(); });
    SetTileSettingsCommand(false);
}

// ---- the pages -------------------------------------------------------------------------

void TilesPanel::onTilesTabClick() {
    EnlargeSurfacePanel();
    Layout4->setVisible(false);
    Layout22->setVisible(false);
    ColorPickerPanel->setVisible(false);
    Layout1->setVisible(true);
    Text8->setChecked(true);
    Text9->setChecked(false);
    Text20->setChecked(false);
}

void TilesPanel::onTabColorsClick() {
    EnlargeSurfacePanel();
    ShowColoursPage();
}

void TilesPanel::ShowColoursPage() {
    Layout1->setVisible(false);
    Layout22->setVisible(false);
    ColorPickerPanel->setVisible(false);
    Layout4->setVisible(true);
    Text8->setChecked(false);
    Text9->setChecked(true);
    Text20->setChecked(false);
}

void TilesPanel::onSelectRGBColor() {
    EnlargeSurfacePanel();
    Layout1->setVisible(false);
    Layout22->setVisible(false);
    Layout4->setVisible(false);
    ColorPickerPanel->setVisible(true);
    Text8->setChecked(false);
    Text9->setChecked(false);
    Text20->setChecked(true);
}

void TilesPanel::ShowColourSchemesPage() {
    EnlargeSurfacePanel();
    Layout1->setVisible(false);
    Layout4->setVisible(false);
    Layout22->setVisible(true);
    // A click on a checked tab unchecks it: the page shown keeps its tab marked.
    Text8->setChecked(true);
    Text9->setChecked(false);
}

void TilesPanel::Timer4Timer() { AniIndicator1->rotateBy(5); }

// ---- the tiles page ------------------------------------------------------------------

void TilesPanel::CatalogueLoaded() {
    commands_->CatalogueLoaded();
    const TTileNodeList& nodes = commands_->Nodes();
    // The tree view stays hidden; it mirrors the node list for whoever reads it.
    // The items are made and joined apart from the view, which then takes
    // them in one insertion: an item added to the view tells it of each
    // change, for every one of a catalogue's collections.
    TilesTreeView1->clear();
    std::vector<QTreeWidgetItem*> items;
    QList<QTreeWidgetItem*> topLevel;
    items.reserve(static_cast<std::size_t>(nodes.Count()));
    for (int i = 0; i < nodes.Count(); ++i) {
        const int parent = nodes.ParentPosition(i);
        auto* item = new QTreeWidgetItem(QStringList{nodes.TextAt(i)});
        item->setData(0, Qt::UserRole, i);
        if (parent < 0)
            topLevel.append(item);
        else
            items[static_cast<std::size_t>(parent)]->addChild(item);
        items.push_back(item);
    }
    TilesTreeView1->addTopLevelItems(topLevel);
    if (!items.empty()) items.front()->setExpanded(true);

    FillCombo(TileProducentComboBox, ProducerItems(nodes));
    if (SelectFirst(TileProducentComboBox)) onTileProducentChange();
}

void TilesPanel::onTileProducentChange() {
    const int producer = PositionOf(TileProducentComboBox);
    if (producer < 0) return;
    FillCombo(TileSubCollectionCombobox, {});
    const std::vector<TTileComboItem> collections = ChildItems(commands_->Nodes(), producer, true);
    FillCombo(TileCollectionComboBox, collections);
    if (collections.empty()) {
        TileSubCollectionCombobox->setVisible(false);
        commands_->FillTileList(producer);
        return;
    }
    SelectFirst(TileCollectionComboBox);
    onTileCollectionChange();
}

void TilesPanel::onTileCollectionChange() {
    const int collection = PositionOf(TileCollectionComboBox);
    if (collection < 0) return;
    const std::vector<TTileComboItem> subs = ChildItems(commands_->Nodes(), collection, false);
    FillCombo(TileSubCollectionCombobox, subs);
    TileSubCollectionCombobox->setVisible(!subs.empty());
    if (subs.empty()) {
        commands_->FillTileList(collection);
        return;
    }
    SelectFirst(TileSubCollectionCombobox);
    onTilesCollectionChange();
}

void TilesPanel::onTilesCollectionChange() { commands_->FillTileList(PositionOf(TileSubCollectionCombobox)); }

void TilesPanel::onTileSingleClick() {
    commands_->SetSingleTileMode(false);
    SingleTileImage->setActive(true);
    TilesB2->setActive(false);
}

void TilesPanel::onTilesB2Click() {
    commands_->SetSingleTileMode(true);
    SingleTileImage->setActive(false);
    TilesB2->setActive(true);
}

void TilesPanel::onTileAngleChange() {
    const float angle = (RadioButton2->isChecked() ? 45.0f : 0.0f) + (RadioButton3->isChecked() ? 90.0f : 0.0f);
    commands_->onTileAngleChange(angle);
}

void TilesPanel::onTileSelectionChange() {
    if (TilesListBox->selectedTag() >= 0) window_.HideElementPopups();
}

void TilesPanel::Layout1Click() { TilesListBox->viewport()->update(); }

void TilesPanel::BindViewDrops() {
    // Registered once: a press on either list points nothing anywhere.
    drops_.Register(
        kTileMime, {[this](const ViewDragInput& in) {
                        if (TilesListBox->selectedTag() < 0) return false;
                        const QPoint p = ViewPoint(in.x, in.y);
                        return commands_->TileDragOver(p.x(), p.y(), in.modifiers.shift);
                    },
                    [this](const ViewDragInput& in) {
                        const QPoint p = ViewPoint(in.x, in.y);
                        commands_->TileDragDrop(p.x(), p.y(), in.modifiers.shift);
                    },
                    nullptr, true});
    drops_.Register(
        kTextureMime, {[this](const ViewDragInput& in) {
                           if (ColorsAndTexturesListBox->selectedTag() < 0) return false;
                           const QPoint p = ViewPoint(in.x, in.y);
                           return commands_->TeksturaDragOver(p.x(), p.y());
                       },
                       [this](const ViewDragInput& in) {
                           const QPoint p = ViewPoint(in.x, in.y);
                           commands_->TeksturaDragDrop(p.x(), p.y(), in.modifiers.shift);
                       },
                       nullptr, true});
}

// ---- the view's selection and the colours page --------------------------------------

void TilesPanel::BindToView() {
    if (!document_ || !window_.GetRenderer()) return;
    TViewState& state = SceneFollowerOf(*document_).Scene().State();
    state.AddObserver(this);
    // A new room: its scene came in place of the old one's without a word
    // to the observers, and nothing in it is selected.
    if (!state.HasSelection()) commands_->ShowNothingSelected();
}

void TilesPanel::OnSceneSelectionChanged(bool selected) {
    commands_->OnSceneSelectionChanged(selected && document_ ? ServicesOf(*document_).SelectedSurface() : TSurfaceRef());
}

void TilesPanel::SelectSurfaceForFinishing() {
    commands_->SelectSurfaceForFinishing(document_ ? ServicesOf(*document_).SelectedSurface() : TSurfaceRef());
}

void TilesPanel::ColorsAndTexturesListBox2Change() {
    if (ColorsAndTexturesListBox->selectedTag() >= 0) window_.HideElementPopups();
}

void TilesPanel::ColorQuad1Change() { commands_->ColorQuad1Change(ColorBox1->colour().rgb() & 0xFFFFFFu); }

void TilesPanel::onWallPropertiesClick() { commands_->KafleProperties1Execute(); }

void TilesPanel::ColourListLoaded() {
    // The busy pointer is the panel's own, put up with the load.
    ColorsAndTexturesListBox->clearSelection();
    ColorsAndTexturesListBox->setEnabled(true);
    AniIndicator1->setVisible(false);
    spinnerClock_.stop();
    commands_->ColourListLoaded();
}

void TilesPanel::HideLayoutButton() {
    WallPropertiesButton->setVisible(false);
    Layout16->setVisible(false);
}

QPoint TilesPanel::ViewPoint(double x, double y) const {
    const qreal dpr = window_.View() ? window_.View()->devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
}

// ---- TTilesWindow ----------------------------------------------------------------------

void TilesPanel::ClearTileList() { TilesListBox->clear(); }

void TilesPanel::AddTileListRow(const QString& name, const QImage& thumbnail, int tag) {
    TilesListBox->addPicture(name, thumbnail, tag, Qt::AlignHCenter, 10);
}

int TilesPanel::SelectedTileTag() const { return TilesListBox->selectedTag(); }

void TilesPanel::ClearTileListSelection() {
    TilesListBox->clearSelection();
    TilesListBox->setCurrentRow(-1);
}

void TilesPanel::SetTileListBusy(bool busy) { listCursor_.Set(busy); }

void TilesPanel::SetStatusHint(int textNumber) { window_.SetStatusHint(textNumber); }

void TilesPanel::SetBusyCursor(bool busy) { busyCursor_.Set(busy); }

void TilesPanel::EnableSelectionCommands() { window_.EnableSelectionCommands(); }

void TilesPanel::DisableSelectionCommands() { window_.DisableSelectionCommands(); }

void TilesPanel::SetDecorativeTileIcons() { window_.Elements().SetDecorativeTileCommands(); }

void TilesPanel::ShowTileAngleButtons(bool shown) {
    TileAngleLayout->setVisible(shown);
    Text17->setVisible(shown);
}

void TilesPanel::SetTileAngleButtons(int angle) {
    QRadioButton* button = angle == 45 ? RadioButton2 : angle == 90 ? RadioButton3 : RadioButton1;
    button->setChecked(true);  // no click: nothing is turned
}

void TilesPanel::SetTileSettingsCommand(bool available) {
    KafleProperties1->setEnabled(available);
    WallPropertiesButton->setEnabled(available);
    WallPropertiesButton->setVisible(available);
    Layout16->setVisible(available);
}

void TilesPanel::SetColourPickerTabVisible(bool visible) {
    // The picker's page does not stay without its tab.
    if (!visible && !ColorPickerPanel->isHidden()) ShowColoursPage();
    Text20->setVisible(visible);
}

void TilesPanel::SetTilesTabEnabled(bool enabled) { Text8->setEnabled(enabled); }

void TilesPanel::SetColoursTabText(int textNumber) {
    Text9->setVisible(true);
    Text9->setText(_TLUM.GetText(textNumber));
}

void TilesPanel::ShowWallCaption(bool shown) { Text5->setVisible(shown); }


void TilesPanel::EnlargeSurfacePanel() {
    // The surface panel takes 62.5 % of the left panel, the object catalogue the rest.
    window_.SetLeftPanelShares(3, 5);
}

void TilesPanel::HideElementPopups() { window_.HideElementPopups(); }

void TilesPanel::ClearCatalogueFocus() { window_.ClearCatalogueFocus(); }

void TilesPanel::SetHiddenListTexts(const std::vector<QString>& texts) {
    HiddenListBox->clear();
    for (const QString& t : texts) HiddenListBox->addItem(t);
}

void TilesPanel::ClearColoursList() { ColorsAndTexturesListBox->clear(); }

void TilesPanel::SetColoursListBusy(bool busy) {
    ColorsAndTexturesListBox->setEnabled(!busy);
    AniIndicator1->setVisible(busy);
    if (busy)
        spinnerClock_.start();
    else
        spinnerClock_.stop();
}

int TilesPanel::SelectedColourTag() const { return ColorsAndTexturesListBox->selectedTag(); }

void TilesPanel::ClearColoursListSelection() {
    ColorsAndTexturesListBox->clearSelection();
    ColorsAndTexturesListBox->setCurrentRow(-1);
}

void TilesPanel::StartTextureWorker(const std::vector<TColourEntry*>& entries) {
    window_.DownloadWorkers().StartTextures(entries);
}

bool TilesPanel::TextureWorkerRunning() const { return window_.TextureWorkerRunning(); }

void TilesPanel::SetColourPickerMessage(const QString& text) { Text21->setText(text); }

bool TilesPanel::DragUnderWay() const {
    for (const tessavo::ui::ImageListBox* list : {TilesListBox, ColorsAndTexturesListBox, KolorystykiListBox1})
        if (list && list->dragging()) return true;
    return false;
}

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

bool TTessavoMainForm1::TilesStarted() const { return TilesPanel && TilesPanel->Started(); }

void TTessavoMainForm1::SelectSurfaceForFinishing(int, int) {
    if (TilesStarted()) TilesPanel->SelectSurfaceForFinishing();
}

// ---- controls ----------------------------------------------------------------------

namespace tessavo::app {

QComboBox* TilesPanel::ProducerList() const { return TileProducentComboBox; }
QComboBox* TilesPanel::CollectionList() const { return TileCollectionComboBox; }
QComboBox* TilesPanel::SubCollectionList() const { return TileSubCollectionCombobox; }
tessavo::ui::ImageListBox* TilesPanel::TileList() const { return TilesListBox; }
tessavo::ui::PictureButton* TilesPanel::WholeSurfaceButton() const { return SingleTileImage; }
tessavo::ui::PictureButton* TilesPanel::SingleTileButton() const { return TilesB2; }
QRadioButton* TilesPanel::StraightButton() const { return RadioButton1; }
QRadioButton* TilesPanel::DiagonalButton() const { return RadioButton2; }
tessavo::ui::PictureButton* TilesPanel::LayoutButton() const { return WallPropertiesButton; }
QWidget* TilesPanel::LayoutButtonGroup() const { return Layout16; }
QAction* TilesPanel::LayoutAction() const { return KafleProperties1; }
QWidget* TilesPanel::SurfacePanel() const { return TilesAndColorsBackground; }
tessavo::ui::ImageListBox* TilesPanel::ColourList() const { return ColorsAndTexturesListBox; }
QPushButton* TilesPanel::TilesTab() const { return Text8; }
QPushButton* TilesPanel::ColoursTab() const { return Text9; }
QWidget* TilesPanel::TilesPage() const { return Layout1; }
QWidget* TilesPanel::ColoursPage() const { return Layout4; }
QWidget* TilesPanel::ColourSchemesPage() const { return Layout22; }
QWidget* TilesPanel::ColourPickerPage() const { return ColorPickerPanel; }
tessavo::ui::ImageListBox* TilesPanel::ColourSchemeList() const { return KolorystykiListBox1; }
QLabel* TilesPanel::WallCaption() const { return Text5; }
QAction* TilesPanel::DeleteDecorativeTileAction() const { return SelectedTile3DLayerDelete1; }

}  // namespace tessavo::app
