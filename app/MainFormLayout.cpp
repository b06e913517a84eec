// The main window's widgets and where they sit. Texts come in ApplyTexts
// (MainFormTexts.cpp); behaviour in MainForm.cpp and the commands.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormWidgets.h"

#include "app/ViewPanel.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tessavo::app::BandRows;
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

    auto* projectBox = new QVBoxLayout;
    projectBox->setSpacing(0);
    ProjectNameTextBox = label(TopBar, "ProjectNameTextBox", "value");
    ProjectNameTextBox->setMinimumWidth(140);
    ProjectNameTextBox->setMaximumWidth(220);
    ProjectNameEdit = new QLineEdit(TopBar);
    ProjectNameEdit->setObjectName(QStringLiteral("ProjectNameEdit"));
    ProjectNameEdit->setMaximumWidth(220);
    ProjectNameEdit->setVisible(false);
    projectBox->addWidget(ProjectNameTextBox);
    projectBox->addWidget(ProjectNameEdit);
    top->addLayout(projectBox);
    top->addWidget(separator(TopBar));

    Image8 = toolButton(TopBar, "Image8", "new");
    Image10 = toolButton(TopBar, "Image10", "open");
    Image11 = toolButton(TopBar, "Image11", "save");
    for (QWidget* w : {Image8, Image10, Image11}) top->addWidget(w);
    top->addWidget(separator(TopBar));
    Image31 = toolButton(TopBar, "Image31", "report");
    Image35 = toolButton(TopBar, "Image35", "pdf");
    Image12 = toolButton(TopBar, "Image12", "print");
    Image15 = toolButton(TopBar, "Image15", "picture");
    for (QWidget* w : {Image31, Image35, Image12, Image15}) top->addWidget(w);
    top->addWidget(separator(TopBar));
    top->addWidget(ElementsUi->BuildCommands(TopBar));
    Image16 = toolButton(TopBar, "Image16", "collision");
    top->addWidget(Image16);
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

    // The object catalogue above the surface panel (tiles, colours and
    // textures, colour picker).
    left->addWidget(ElementsUi->BuildCatalogue(LeftPanelLayout), 3);
    left->addWidget(TilesPanel->BuildSurfacePanel(LeftPanelLayout), 5);

    // The view with its band and rulers.
    BodyPanel = new QWidget(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    BodyPanel->setProperty("role", QStringLiteral("panel"));
    BodyPanel->setAttribute(Qt::WA_StyledBackground);
    auto* body = new QVBoxLayout(BodyPanel);
    body->setContentsMargins(1, 1, 1, 1);
    body->setSpacing(0);
    middle->addWidget(BodyPanel, 1);

    // The view band: the view tabs, then the view's commands. Where both do
    // not fit on one row (a laptop's screen, the cupboard tab or the tile
    // layout button shown) the commands go to a second row instead of
    // squeezing the tabs until their names are cut.
    ViewToolbar = new QWidget(BodyPanel);
    ViewToolbar->setObjectName(QStringLiteral("ViewToolbar"));
    ViewToolbar->setProperty("role", QStringLiteral("panelheader"));
    ViewToolbar->setAttribute(Qt::WA_StyledBackground);
    auto* rows = new QGridLayout(ViewToolbar);
    rows->setContentsMargins(6, 3, 6, 3);
    rows->setHorizontalSpacing(3);
    rows->setVerticalSpacing(2);
    rows->setColumnStretch(1, 1);
    ViewCommands = new QWidget(ViewToolbar);
    ViewCommands->setObjectName(QStringLiteral("ViewCommands"));
    auto* band = new QHBoxLayout(ViewCommands);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(3);
    ViewCommandsRow = band;
    QHBoxLayout* tabsRow = nullptr;
    Layout6 = group(ViewToolbar, "Layout6", &tabsRow);
    Text1 = tabButton(Layout6, "Text1");
    Text2 = tabButton(Layout6, "Text2");
    Text6 = tabButton(Layout6, "Text6");
    Text4 = tabButton(Layout6, "Text4");
    Text4->setVisible(false);
    Text2->setChecked(true);
    for (QWidget* w : {Text1, Text2, Text6, Text4}) tabsRow->addWidget(w);
    Image32 = toolButton(Layout6, "Image32", "measure");
    Image32->setVisible(false);
    tabsRow->addWidget(Image32);
    rows->addWidget(Layout6, 0, 0);
    rows->addWidget(ViewCommands, 0, 1);
    QFrame* afterTabs = separator(ViewCommands);
    band->addWidget(afterTabs);
    band->addWidget(toolsPanel_->BuildToolButtons(ViewCommands));
    band->addWidget(separator(ViewCommands));
    ZoomOutTool = toolButton(ViewCommands, "ZoomOutTool", "zoom-out");
    ZoomBar = new tessavo::ui::TrackBar(Qt::Horizontal, ViewCommands);
    ZoomBar->setObjectName(QStringLiteral("ZoomBar"));
    ZoomBar->setRange(-160, 75);
    ZoomBar->setValue(-50);
    ZoomBar->setFixedWidth(80);  // the band holds every tab and command at 1366 pixels
    ZoomInTool = toolButton(ViewCommands, "ZoomInTool", "zoom-in");
    for (QWidget* w : std::initializer_list<QWidget*>{ZoomOutTool, ZoomBar, ZoomInTool}) band->addWidget(w);
    band->addWidget(separator(ViewCommands));
    QHBoxLayout* animations = nullptr;
    Layout13 = group(ViewCommands, "Layout13", &animations);
    Image19 = toolButton(Layout13, "Image19", "person");
    Image25 = toolButton(Layout13, "Image25", "orbit");
    Image24 = toolButton(Layout13, "Image24", "orbit-zoom");
    for (QWidget* w : {Image19, Image25, Image24}) animations->addWidget(w);
    band->addWidget(Layout13);
    Image27 = toolButton(ViewCommands, "Image27", "show-all");
    Image33 = toolButton(ViewCommands, "Image33", "walk");
    band->addWidget(Image27);
    band->addWidget(Image33);
    band->addWidget(separator(ViewCommands));
    QHBoxLayout* fov = nullptr;
    Layout23 = group(ViewCommands, "Layout23", &fov);
    TrackBar2 = new tessavo::ui::TrackBar(Qt::Horizontal, Layout23);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setRange(30, 90);
    TrackBar2->setValue(45);
    TrackBar2->setFixedWidth(64);
    Text19 = label(Layout23, "Text19", "muted");
    Text19->setText(QStringLiteral("45°"));
    Text19->setFixedWidth(30);
    Image34 = toolButton(Layout23, "Image34", "rotate-left");
    Image34->setPictureSize({24, 24});
    for (QWidget* w : std::initializer_list<QWidget*>{TrackBar2, Text19, Image34}) fov->addWidget(w);
    band->addWidget(Layout23);
    band->addWidget(TilesPanel->BuildLayoutButton(ViewCommands));
    QHBoxLayout* brightness = nullptr;
    Layout21 = group(ViewCommands, "Layout21", &brightness);
    auto* sun = new QLabel(Layout21);
    sun->setPixmap(QPixmap::fromImage(tessavo::ui::RenderIcon(QStringLiteral("lights"), {18, 18}, devicePixelRatioF())));
    TrackBar1 = new tessavo::ui::TrackBar(Qt::Horizontal, Layout21);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(-30, 130);
    TrackBar1->setValue(30);
    TrackBar1->setFixedWidth(110);
    brightness->addWidget(sun);
    brightness->addWidget(TrackBar1);
    Layout21->setVisible(false);
    band->addWidget(Layout21);
    band->addStretch(1);
    new BandRows(ViewToolbar, rows, Layout6, ViewCommands, afterTabs);
    body->addWidget(ViewToolbar);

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
}

void TTessavoMainForm1::CreateActions() {
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        addAction(action);  // shortcuts work anywhere in the window
        return action;
    };
    make(ShowMeasuringLines, "ShowMeasuringLines");
    make(SaveGLBitmap, "SaveGLBitmap");
    make(MirroOnTheFloorMode, "MirroOnTheFloorMode")->setShortcut(Qt::Key_F4);
    make(ReflectionUp1, "ReflectionUp1")->setShortcut(Qt::Key_F5);
    make(ReflectionDown1, "ReflectionDown1")->setShortcut(Qt::Key_F6);
    make(RenderInfo1, "RenderInfo1")->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    // Commands whose logic has not been wired stay off.
    for (QAction* a : {ShowMeasuringLines, SaveGLBitmap, MirroOnTheFloorMode, ReflectionUp1, ReflectionDown1,
                       RenderInfo1}) {
        a->setEnabled(false);
    }
}
