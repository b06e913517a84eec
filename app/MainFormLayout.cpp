// The main window's widgets and where they sit. Texts come in ApplyTexts
// (MainFormTexts.cpp); behaviour in MainForm.cpp and the commands.
#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/MainFormWidgets.h"

#include "app/ViewPanel.h"
#include "platform/ui/LineLabel.h"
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

using tessavo::app::group;
using tessavo::app::label;
using tessavo::app::separator;
using tessavo::app::tabButton;
using tessavo::app::toolButton;
using tessavo::ui::PictureButton;

namespace {

// Fixed, so when the window is widened the view beside it takes the extra width, not the
// catalogue.
constexpr int kLeftPanelWidth = 329;
// The height of RulerPanel1, the width of RulerPanel2 and both sides of the corner between them;
// one value keeps the three flush in the scene grid.
constexpr int kRulerThickness = 20;

}  // namespace

// Stacks three rows in the root layout: the command band, the middle with the left panel and the
// view, and the hint line. The helper panels (ViewsUi, ReportUi, ElementsUi, TilesPanel,
// toolsPanel_, CupboardsUi) are used without a check, so they must be made before this runs. Each
// of their Build calls gets the widget that is to hold its part, and the order of the addWidget
// calls is the order on screen.
void TTessavoMainForm1::BuildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // ---- the command band -----------------------------------------------------
    TopBar = new QWidget(this);
    TopBar->setObjectName(QStringLiteral("TopBar"));
    // A dynamic property, which lets a style sheet select the widget by its role; the attribute
    // below has Qt paint the background that the sheet gives it.
    TopBar->setProperty("role", QStringLiteral("toolbar"));
    TopBar->setAttribute(Qt::WA_StyledBackground);
    auto* top = new QHBoxLayout(TopBar);
    top->setContentsMargins(10, 5, 6, 5);
    top->setSpacing(4);

    Image6 = toolButton(TopBar, "Image6", "logo");
    Image6->setPictureSize({34, 34});
    // The logo is made as a tool button but is only a picture: no hover effect, and the plain
    // arrow instead of a cursor that invites a click.
    Image6->setHoverEnabled(false);
    Image6->setCursor(Qt::ArrowCursor);
    top->addWidget(Image6);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* productName = label(TopBar, "ProductName", "heading");
    QFont big = productName->font();
    // Scaled from the label's own font rather than set outright, so it follows the style: a
    // heading of 12 points becomes 15.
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
    top->addWidget(ElementsUi->BuildCommands(TopBar));
    Image16 = toolButton(TopBar, "Image16", "collision");
    top->addWidget(Image16);
    Image2 = toolButton(TopBar, "Image2", "tiles");
    // A hidden widget takes no room in a box layout, so the band closes up here; its place after
    // Image16 is kept should it be shown.
    Image2->setVisible(false);
    top->addWidget(Image2);

    // Takes all the spare width of the band, which pushes the areas, Text15 and the window buttons
    // to the right edge.
    top->addStretch(1);
    Rectangle3 = new QWidget(TopBar);
    Rectangle3->setObjectName(QStringLiteral("Rectangle3"));
    {
        // Captions in column 0, values in column 1. The values are aligned right so that the two
        // figures end at the same edge, whatever their length.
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
    // Given to no layout, so nothing would place or size it if it were made visible.
    Rectangle8->setVisible(false);
    root->addWidget(TopBar);

    // ---- left panel and the view ---------------------------------------------
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(8, 8, 8, 6);
    middle->setSpacing(8);
    // The only row with a stretch factor: a taller window gives its extra height to the middle,
    // while the band and the hint line keep theirs.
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
    // Stretch 5 against the catalogue's 3: of 800 pixels to share, the catalogue gets about 300
    // and the surface panel 500, as far as their minimum sizes allow.
    left->addWidget(TilesPanel->BuildSurfacePanel(LeftPanelLayout), 5);

    // The view with its band and rulers.
    BodyPanel = new QWidget(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    BodyPanel->setProperty("role", QStringLiteral("panel"));
    BodyPanel->setAttribute(Qt::WA_StyledBackground);
    auto* body = new QVBoxLayout(BodyPanel);
    // Leaves one pixel of the panel itself uncovered on each side, so that its own edge is not
    // hidden by the band and the scene.
    body->setContentsMargins(1, 1, 1, 1);
    body->setSpacing(0);
    middle->addWidget(BodyPanel, 1);

    // The view band, with the buttons of other panels it shows.
    TMainFormViews::BandParts band;
    // These buttons belong to other panels, which make them and go on handling them; the band only
    // places them. All four fields must be filled before BuildViewBand is called below.
    band.tools = toolsPanel_->BuildToolButtons(BodyPanel);
    band.tileLayout = TilesPanel->BuildLayoutButton(BodyPanel);
    band.cupboardTab = CupboardsUi->BuildTab(BodyPanel);
    band.cupboardCommands = CupboardsUi->BuildBandCommands(BodyPanel);
    body->addWidget(ViewsUi->BuildViewBand(BodyPanel, band));

    SceneContainer = new QWidget(BodyPanel);
    SceneContainer->setObjectName(QStringLiteral("SceneContainer"));
    // Two by two cells: the corner and RulerPanel1 in the top row, RulerPanel2 and the view in the
    // second.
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
        // Made with a parent widget, the layout installs itself there. That is why the next line
        // finds it through layout(), and why no pointer to it is kept or deleted here.
        new QHBoxLayout(w);
        w->layout()->setContentsMargins(0, 0, 0, 0);
        // Editing mode hides the rulers, and nothing shows them again: hidden
        // from the start, the view has its final size from its first frame,
        // and the room is not drawn again 20 pixels larger once they go.
        w->setVisible(false);
    }
    GfxParentPanel1 = new QWidget(SceneContainer);
    GfxParentPanel1->setObjectName(QStringLiteral("GfxParentPanel1"));
    // Empty for now; without margins, a widget added to this layout later fills the whole panel.
    auto* host = new QVBoxLayout(GfxParentPanel1);
    host->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CornerPanel1, 0, 0);
    grid->addWidget(RulerPanel1, 0, 1);
    grid->addWidget(RulerPanel2, 1, 0);
    grid->addWidget(GfxParentPanel1, 1, 1);
    // Row 1 and column 1 take all the spare room. With the rulers hidden and no spacing, row 0 and
    // column 0 shrink to nothing and the view fills the container.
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
    HintStatusBar = new tessavo::ui::LineLabel(StatusLine);
    HintStatusBar->setObjectName(QStringLiteral("HintStatusBar"));
    // The hint keeps at least 200 pixels and, through its stretch factor, all the width that
    // Layout24 to its right does not need.
    HintStatusBar->setMinimumWidth(200);
    // The text cannot be selected or clicked; it is there to be read only.
    HintStatusBar->setTextInteractionFlags(Qt::NoTextInteraction);
    status->addWidget(HintStatusBar, 1);
    Layout24 = new QWidget(StatusLine);
    Layout24->setObjectName(QStringLiteral("Layout24"));
    auto* l24 = new QHBoxLayout(Layout24);
    l24->setContentsMargins(0, 0, 0, 0);
    status->addWidget(Layout24);
    root->addWidget(StatusLine);
}
