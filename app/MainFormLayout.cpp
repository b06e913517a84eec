// The main window's widgets and where they sit. Texts come in ApplyTexts
// (MainFormTexts.cpp); behaviour in MainForm.cpp and the commands.
#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormReport.h"
#include "app/MainFormViews.h"
#include "app/MainFormWidgets.h"

#include "app/ViewPanel.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

using tessavo::app::group;
using tessavo::app::label;
using tessavo::app::separator;
using tessavo::app::tabButton;
using tessavo::app::toolButton;
using tessavo::ui::PictureButton;

namespace {

constexpr int kLeftPanelWidth = 329;
constexpr int kRulerThickness = 20;

}  // namespace

void TTessavoMainForm1::BuildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // ---- the command band -----------------------------------------------------
    TopBar = new QWidget(this);
    TopBar->setObjectName(QStringLiteral("TopBar"));
    TopBar->setProperty("role", QStringLiteral("toolbar"));
    TopBar->setAttribute(Qt::WA_StyledBackground);
    auto* top = new QHBoxLayout(TopBar);
    top->setContentsMargins(10, 5, 6, 5);
    top->setSpacing(4);

    Image6 = toolButton(TopBar, "Image6", "logo");
    Image6->setPictureSize({34, 34});
    Image6->setHoverEnabled(false);
    Image6->setCursor(Qt::ArrowCursor);
    top->addWidget(Image6);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* productName = label(TopBar, "ProductName", "heading");
    QFont big = productName->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    productName->setFont(big);
    names->addWidget(productName);
    Text14 = label(TopBar, "Text14", "muted");
    names->addWidget(Text14);
    top->addLayout(names);
    top->addSpacing(14);

    top->addWidget(ViewsUi->BuildProjectName(TopBar));
    top->addWidget(separator(TopBar));
    top->addWidget(ViewsUi->BuildFileCommands(TopBar));
    top->addWidget(separator(TopBar));
    top->addWidget(ReportUi->BuildCommands(TopBar));
    top->addWidget(separator(TopBar));
    Image18 = toolButton(TopBar, "Image18", "raise");
    Image4 = toolButton(TopBar, "Image4", "lower");
    Image17 = toolButton(TopBar, "Image17", "delete");
    Image36 = toolButton(TopBar, "Image36", "flip");
    Image16 = toolButton(TopBar, "Image16", "collision");
    for (QWidget* w : {Image18, Image4, Image17, Image36, Image16}) top->addWidget(w);
    Image2 = toolButton(TopBar, "Image2", "tiles");
    Image2->setVisible(false);
    top->addWidget(Image2);

    top->addStretch(1);
    Rectangle3 = new QWidget(TopBar);
    Rectangle3->setObjectName(QStringLiteral("Rectangle3"));
    {
        auto* areas = new QGridLayout(Rectangle3);
        areas->setContentsMargins(8, 0, 8, 0);
        areas->setHorizontalSpacing(8);
        areas->setVerticalSpacing(0);
        Text3 = label(Rectangle3, "Text3", "muted");
        SurfaceArea = label(Rectangle3, "SurfaceArea", "value");
        Text7 = label(Rectangle3, "Text7", "muted");
        ElementsSurfaceArea = label(Rectangle3, "ElementsSurfaceArea", "value");
        SurfaceArea->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ElementsSurfaceArea->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        areas->addWidget(Text3, 0, 0);
        areas->addWidget(SurfaceArea, 0, 1);
        areas->addWidget(Text7, 1, 0);
        areas->addWidget(ElementsSurfaceArea, 1, 1);
    }
    top->addWidget(Rectangle3);
    Text15 = label(TopBar, "Text15", "muted");
    top->addWidget(Text15);
    top->addWidget(separator(TopBar));
    Image28 = toolButton(TopBar, "Image28", "help");
    Image7 = toolButton(TopBar, "Image7", "minimise");
    Image3 = toolButton(TopBar, "Image3", "close");
    for (QWidget* w : {Image28, Image7, Image3}) top->addWidget(w);
    Rectangle8 = new QWidget(TopBar);  // a black line under the logo in the original; kept, not shown
    Rectangle8->setObjectName(QStringLiteral("Rectangle8"));
    Rectangle8->setVisible(false);
    root->addWidget(TopBar);

    // ---- left panel and the view ---------------------------------------------
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(8, 8, 8, 6);
    middle->setSpacing(8);
    root->addLayout(middle, 1);

    LeftPanelLayout = new QWidget(this);
    LeftPanelLayout->setObjectName(QStringLiteral("LeftPanelLayout"));
    LeftPanelLayout->setFixedWidth(kLeftPanelWidth);
    auto* left = new QVBoxLayout(LeftPanelLayout);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(8);
    middle->addWidget(LeftPanelLayout);

    // The object catalogue.
    InsideObjectsLayout = new QWidget(LeftPanelLayout);
    InsideObjectsLayout->setObjectName(QStringLiteral("InsideObjectsLayout"));
    InsideObjectsLayout->setProperty("role", QStringLiteral("panel"));
    InsideObjectsLayout->setAttribute(Qt::WA_StyledBackground);
    {
        auto* column = new QVBoxLayout(InsideObjectsLayout);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(4);
        Splitter1 = new QSplitter(Qt::Vertical, InsideObjectsLayout);
        Splitter1->setObjectName(QStringLiteral("Splitter1"));
        Splitter1->setChildrenCollapsible(false);
        Layout11 = new QWidget(Splitter1);
        Layout11->setObjectName(QStringLiteral("Layout11"));
        auto* cats = new QVBoxLayout(Layout11);
        cats->setContentsMargins(0, 0, 0, 0);
        ListBox1 = new QListWidget(Layout11);
        ListBox1->setObjectName(QStringLiteral("ListBox1"));
        cats->addWidget(ListBox1);
        auto* objects = new QWidget(Splitter1);
        auto* stack = new QStackedLayout(objects);
        stack->setStackingMode(QStackedLayout::StackAll);
        ObjectListBox = new tessavo::ui::ImageListBox(objects);
        ObjectListBox->setObjectName(QStringLiteral("ObjectListBox"));
        ObjectListBox->setColumns(2);
        ObjectListBox->setItemHeight(110);
        ObjectListBox->setDragMimeType(QStringLiteral("application/x-tessavo-element"));
        LoadingBackground = new QWidget(objects);
        LoadingBackground->setObjectName(QStringLiteral("LoadingBackground"));
        LoadingBackground->setAttribute(Qt::WA_StyledBackground);
        LoadingBackground->setStyleSheet(
            QStringLiteral("#LoadingBackground { background: rgba(46, 58, 70, 150); border-radius: 5px; }"
                           "#LoadingBackground QLabel { color: white; }"));
        {
            auto* overlay = new QVBoxLayout(LoadingBackground);
            overlay->setAlignment(Qt::AlignCenter);
            LoadingIndicator = new tessavo::ui::BusySpinner(LoadingBackground);
            LoadingIndicator->setObjectName(QStringLiteral("LoadingIndicator"));
            LoadingIndicator->setFixedSize(56, 56);
            LoadingPercentage = label(LoadingBackground, "LoadingPercentage");
            LoadingPercentage->setAlignment(Qt::AlignCenter);
            toManyElementsText = label(LoadingBackground, "toManyElementsText");
            toManyElementsText->setWordWrap(true);
            toManyElementsText->setAlignment(Qt::AlignCenter);
            ZatrzymajLadowanie = new QPushButton(LoadingBackground);
            ZatrzymajLadowanie->setObjectName(QStringLiteral("ZatrzymajLadowanie"));
            ContinueToDisplay = new QPushButton(LoadingBackground);
            ContinueToDisplay->setObjectName(QStringLiteral("ContinueToDisplay"));
            ContinueToDisplay->setProperty("role", QStringLiteral("primary"));
            overlay->addWidget(LoadingIndicator, 0, Qt::AlignHCenter);
            overlay->addWidget(LoadingPercentage);
            overlay->addWidget(toManyElementsText);
            overlay->addWidget(ZatrzymajLadowanie, 0, Qt::AlignHCenter);
            overlay->addWidget(ContinueToDisplay, 0, Qt::AlignHCenter);
        }
        stack->addWidget(LoadingBackground);
        stack->addWidget(ObjectListBox);
        LoadingBackground->setVisible(false);
        Splitter1->addWidget(Layout11);
        Splitter1->addWidget(objects);
        // The left panel's resets set the two heights (SetLeftPanelHeights).
        Splitter1->setStretchFactor(0, 1);
        Splitter1->setStretchFactor(1, 2);
        column->addWidget(Splitter1, 1);

        // The price filter; kept out of sight unless someone shows it.
        Layout9 = new QWidget(InsideObjectsLayout);
        Layout9->setObjectName(QStringLiteral("Layout9"));
        auto* l9 = new QHBoxLayout(Layout9);
        l9->setContentsMargins(0, 0, 0, 0);
        Layout15 = new QWidget(Layout9);
        Layout15->setObjectName(QStringLiteral("Layout15"));
        auto* l15 = new QHBoxLayout(Layout15);
        l15->setContentsMargins(0, 0, 0, 0);
        CheckBox1 = new tessavo::ui::CheckBox({}, Layout15);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        StartingPriceSpinBox = new tessavo::ui::SpinBox(Layout15);
        StartingPriceSpinBox->setObjectName(QStringLiteral("StartingPriceSpinBox"));
        FinalPriceSpinBox = new tessavo::ui::SpinBox(Layout15);
        FinalPriceSpinBox->setObjectName(QStringLiteral("FinalPriceSpinBox"));
        for (tessavo::ui::SpinBox* s : {StartingPriceSpinBox, FinalPriceSpinBox}) {
            s->setRange(0, 1000);
            s->setSingleStep(1);
            s->setEnabled(false);
        }
        StartingPriceSpinBox->setValue(10);
        FinalPriceSpinBox->setValue(100);
        Button1 = new QPushButton(QStringLiteral("OK"), Layout15);
        Button1->setObjectName(QStringLiteral("Button1"));
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, StartingPriceSpinBox, FinalPriceSpinBox, Button1}) {
            l15->addWidget(w);
        }
        l9->addWidget(Layout15);
        Layout9->setVisible(false);
        column->addWidget(Layout9);
    }
    left->addWidget(InsideObjectsLayout, 3);

    // The surface panel: tiles, colours and textures, colour picker.
    TilesAndColorsBackground = new QWidget(LeftPanelLayout);
    TilesAndColorsBackground->setObjectName(QStringLiteral("TilesAndColorsBackground"));
    TilesAndColorsBackground->setProperty("role", QStringLiteral("panel"));
    TilesAndColorsBackground->setAttribute(Qt::WA_StyledBackground);
    {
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

        Layout1 = new QWidget(TilesAndColorsBackground);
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
        TilesListBox->setDragMimeType(QStringLiteral("application/x-tessavo-tile"));
        tiles->addWidget(TilesListBox, 1);
        auto* modes = new QHBoxLayout;
        modes->setSpacing(10);
        SingleTileImage = toolButton(Layout1, "SingleTileImage", "tiles-whole");
        TilesB2 = toolButton(Layout1, "TilesB2", "tiles-single");
        for (PictureButton* b : {SingleTileImage, TilesB2}) {
            b->setCaptionPlacement(PictureButton::Caption::Right);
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
        column->addWidget(Layout1, 1);

        Layout4 = new QWidget(TilesAndColorsBackground);
        Layout4->setObjectName(QStringLiteral("Layout4"));
        auto* colours = new QVBoxLayout(Layout4);
        colours->setContentsMargins(0, 0, 0, 0);
        ColorsAndTexturesListBox = new tessavo::ui::ImageListBox(Layout4);
        ColorsAndTexturesListBox->setObjectName(QStringLiteral("ColorsAndTexturesListBox"));
        ColorsAndTexturesListBox->setColumns(3);
        ColorsAndTexturesListBox->setItemHeight(100);
        ColorsAndTexturesListBox->setDragMimeType(QStringLiteral("application/x-tessavo-texture"));
        colours->addWidget(ColorsAndTexturesListBox, 1);
        AniIndicator1 = new tessavo::ui::BusySpinner(Layout4);
        AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
        AniIndicator1->setFixedSize(40, 40);
        AniIndicator1->setVisible(false);
        colours->addWidget(AniIndicator1, 0, Qt::AlignHCenter);
        Layout4->setVisible(false);
        column->addWidget(Layout4, 1);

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
    }
    left->addWidget(TilesAndColorsBackground, 5);

    // The view with its band and rulers.
    BodyPanel = new QWidget(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    BodyPanel->setProperty("role", QStringLiteral("panel"));
    BodyPanel->setAttribute(Qt::WA_StyledBackground);
    auto* body = new QVBoxLayout(BodyPanel);
    body->setContentsMargins(1, 1, 1, 1);
    body->setSpacing(0);
    middle->addWidget(BodyPanel, 1);

    // The view band, with the buttons of other panels it shows.
    QHBoxLayout* toolsRow = nullptr;
    QWidget* tools = group(BodyPanel, "ViewTools", &toolsRow);
    toolsRow->setSpacing(3);
    ZoomAreaTool = toolButton(tools, "ZoomAreaTool", "zoom-window");
    Image13 = toolButton(tools, "Image13", "draw-walls");
    Image14 = toolButton(tools, "Image14", "divide");
    for (QWidget* w : {ZoomAreaTool, Image13, Image14}) toolsRow->addWidget(w);
    QHBoxLayout* wallRow = nullptr;
    Layout16 = group(BodyPanel, "Layout16", &wallRow);
    WallPropertiesButton = toolButton(Layout16, "WallPropertiesButton", "tile-layout");
    wallRow->addWidget(WallPropertiesButton);
    Layout16->setVisible(false);
    TMainFormViews::BandParts band;
    band.tools = tools;
    band.tileLayout = Layout16;
    band.cupboardTab = CupboardsUi->BuildTab(BodyPanel);
    band.cupboardCommands = CupboardsUi->BuildBandCommands(BodyPanel);
    body->addWidget(ViewsUi->BuildViewBand(BodyPanel, band));

    SceneContainer = new QWidget(BodyPanel);
    SceneContainer->setObjectName(QStringLiteral("SceneContainer"));
    auto* grid = new QGridLayout(SceneContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    CornerPanel1 = new QWidget(SceneContainer);
    CornerPanel1->setObjectName(QStringLiteral("CornerPanel1"));
    CornerPanel1->setFixedSize(kRulerThickness, kRulerThickness);
    RulerPanel1 = new QWidget(SceneContainer);
    RulerPanel1->setObjectName(QStringLiteral("RulerPanel1"));
    RulerPanel1->setFixedHeight(kRulerThickness);
    RulerPanel2 = new QWidget(SceneContainer);
    RulerPanel2->setObjectName(QStringLiteral("RulerPanel2"));
    RulerPanel2->setFixedWidth(kRulerThickness);
    for (QWidget* w : {CornerPanel1, RulerPanel1, RulerPanel2}) {
        w->setAttribute(Qt::WA_StyledBackground);
        w->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
        new QHBoxLayout(w);
        w->layout()->setContentsMargins(0, 0, 0, 0);
    }
    GfxParentPanel1 = new QWidget(SceneContainer);
    GfxParentPanel1->setObjectName(QStringLiteral("GfxParentPanel1"));
    auto* host = new QVBoxLayout(GfxParentPanel1);
    host->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CornerPanel1, 0, 0);
    grid->addWidget(RulerPanel1, 0, 1);
    grid->addWidget(RulerPanel2, 1, 0);
    grid->addWidget(GfxParentPanel1, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    body->addWidget(SceneContainer, 1);

    // ---- the hint line ------------------------------------------------------------
    StatusLine = new QWidget(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setProperty("role", QStringLiteral("statusline"));
    StatusLine->setAttribute(Qt::WA_StyledBackground);
    auto* status = new QHBoxLayout(StatusLine);
    status->setContentsMargins(10, 3, 10, 3);
    HintStatusBar = label(StatusLine, "HintStatusBar");
    HintStatusBar->setMinimumWidth(200);
    HintStatusBar->setTextInteractionFlags(Qt::NoTextInteraction);
    status->addWidget(HintStatusBar, 1);
    Layout24 = new QWidget(StatusLine);
    Layout24->setObjectName(QStringLiteral("Layout24"));
    auto* l24 = new QHBoxLayout(Layout24);
    l24->setContentsMargins(0, 0, 0, 0);
    status->addWidget(Layout24);
    root->addWidget(StatusLine);

    // ---- never shown -------------------------------------------------------------
    HiddenListBox = new QListWidget(this);
    HiddenListBox->setObjectName(QStringLiteral("HiddenListBox"));
    HiddenListBox->setVisible(false);
    TilesTreeView1 = new QTreeWidget(this);
    TilesTreeView1->setObjectName(QStringLiteral("TilesTreeView1"));
    TilesTreeView1->setVisible(false);
}

void TTessavoMainForm1::CreateActions() {
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        addAction(action);  // shortcuts work anywhere in the window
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
    TilesPopupMenu1 = new QMenu(this);
    TilesPopupMenu1->setObjectName(QStringLiteral("TilesPopupMenu1"));
    TilesPopupMenu1->addActions({Pokazuj1, Wywietlajpytkicienne1, Wyswietlajpytkidekoracyjne1,
                                 Wywietlajpytkiuniwersalne1});
    TilesPopupMenu1->addSeparator();
    TilesPopupMenu1->addActions({Rozwiwszystkie1, Rozwiwszystkiekolekcje1, Zwiwszystkie1});

    make(KafleProperties1, "KafleProperties1");
    make(SelectedUp, "SelectedUp");
    make(SelectedDown, "SelectedDown");
    make(SelectedTile3DLayerDelete1, "SelectedTile3DLayerDelete1");
    make(IgnoreProjectDBVersion1, "IgnoreProjectDBVersion1");
    make(TilesOnTheWallProperties1, "TilesOnTheWallProperties1");
    make(TileProperties1, "TileProperties1");
    // Commands whose logic has not been wired stay off.
    for (QAction* a : {KafleProperties1, SelectedUp, SelectedDown,
                       SelectedTile3DLayerDelete1, IgnoreProjectDBVersion1, TilesOnTheWallProperties1,
                       TileProperties1, Rozwiwszystkie1, Rozwiwszystkiekolekcje1, Zwiwszystkie1}) {
        a->setEnabled(false);
    }
}
