#include "tools/forms/DialogDzieleniaScian.h"

#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tools/EditorTool.h"
#include "tools/forms/ToolDialogParts.h"

namespace tessavo::tools {

namespace {

constexpr int kTitleHeight = 23;
constexpr int kButtonsHeight = 60;
constexpr int kFootHeight = 33;

QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* Page(QTabWidget* tabs, const char* name, QLabel*& picture, const char* pictureName, const QString& file,
              QSize size)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    picture = new QLabel(page);
    picture->setObjectName(QString::fromLatin1(pictureName));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(ToolDialogPicture(file, size, tabs));
    layout->addWidget(picture, 1);
    return page;
}

}  // namespace

TDialogDzieleniaScianForm::TDialogDzieleniaScianForm(TToolHost* host, QWidget* parent)
    : tessavo::ui::ToolDialog(parent, Kind::Tool), host_(host)
{
    setObjectName(QStringLiteral("DialogDzieleniaScianForm"));
    PrepareToolDialog(*this, kTitleHeight);
    titleBar()->setObjectName(QStringLiteral("Rectangle1"));
    setClientSize({kWidth, kHeight});

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(body());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* tabsLayout = new QVBoxLayout(Panel1);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    PageControlPodlogiSciany = new QTabWidget(Panel1);
    PageControlPodlogiSciany->setObjectName(QStringLiteral("PageControlPodlogiSciany"));
    PageControlPodlogiSciany->setDocumentMode(true);
    TabSheetPodlogi = Page(PageControlPodlogiSciany, "TabSheetPodlogi", Image1, "Image1",
                           QStringLiteral("floor-zones"), QSize(160, 120));
    TabSheetSciany = Page(PageControlPodlogiSciany, "TabSheetSciany", Image2, "Image2",
                          QStringLiteral("wall-zones"), QSize(160, 118));
    PageControlPodlogiSciany->addTab(TabSheetPodlogi, QString());
    PageControlPodlogiSciany->addTab(TabSheetSciany, QString());
    tabsLayout->addWidget(PageControlPodlogiSciany);
    column->addWidget(Panel1, 1);

    Panel3 = new QWidget(body());
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(kButtonsHeight);
    GroupBoxFloorDelete = new QGroupBox(Panel3);
    GroupBoxFloorDelete->setObjectName(QStringLiteral("GroupBoxFloorDelete"));
    GroupBoxFloorDelete->setGeometry(0, 0, kWidth - 2, kButtonsHeight);
    SpeedButtonBegin = SpeedButton(GroupBoxFloorDelete, "SpeedButtonBegin", QStringLiteral("<<"), {12, 24, 24, 22});
    SpeedButtonBack = SpeedButton(GroupBoxFloorDelete, "SpeedButtonBack", QStringLiteral("<"), {37, 24, 18, 22});
    SpeedButtonDelete = SpeedButton(GroupBoxFloorDelete, "SpeedButtonDelete", QString(), {57, 24, 62, 22});
    SpeedButtonForward = SpeedButton(GroupBoxFloorDelete, "SpeedButtonForward", QStringLiteral(">"), {121, 24, 18, 22});
    SpeedButtonEnd = SpeedButton(GroupBoxFloorDelete, "SpeedButtonEnd", QStringLiteral(">>"), {140, 24, 24, 22});
    SpeedButtonDelete->setStyleSheet(QStringLiteral("QToolButton:enabled { color: rgb(160, 64, 64); }"));
    column->addWidget(Panel3);

    Layout1 = MakeFootButton(body(), "Layout1", QSize(kWidth - 2, kFootHeight));
    column->addWidget(Layout1);

    setTitle(_TLUM.GetText(241));
    Layout1->setText(_TLUM.GetText(152));
    PageControlPodlogiSciany->setTabText(kFloorsPage, _TLUM.GetText(235));
    PageControlPodlogiSciany->setTabText(kWallsPage, _TLUM.GetText(236));
    SpeedButtonDelete->setText(_TLUM.GetText(246));
    PageControlPodlogiSciany->setCurrentIndex(kWallsPage);
    PlaceToolDialog(*this);

    connect(Layout1, &QAbstractButton::clicked, this, &TDialogDzieleniaScianForm::ButtonExitClick);
    connect(PageControlPodlogiSciany, &QTabWidget::currentChanged, this,
            &TDialogDzieleniaScianForm::PageControlPodlogiScianyChange);
    connect(SpeedButtonBegin, &QToolButton::clicked, this, &TDialogDzieleniaScianForm::SpeedButtonBeginClick);
    connect(SpeedButtonBack, &QToolButton::clicked, this, &TDialogDzieleniaScianForm::SpeedButtonBackClick);
    connect(SpeedButtonDelete, &QToolButton::clicked, this, &TDialogDzieleniaScianForm::SpeedButtonDeleteClick);
    connect(SpeedButtonForward, &QToolButton::clicked, this, &TDialogDzieleniaScianForm::SpeedButtonForwardClick);
    connect(SpeedButtonEnd, &QToolButton::clicked, this, &TDialogDzieleniaScianForm::SpeedButtonEndClick);

    auto* escape = new EscapeWatcher(*this, [this] { FormKeyPress(27); });
    escape->WatchChildren();
    UpdateTabTexts();
}

void TDialogDzieleniaScianForm::showEvent(QShowEvent* event)
{
    ToolDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDialogDzieleniaScianForm::Send(const char* name, const char* value)
{
    if (host_)
        host_->SetActiveToolParameter(host_->CurrentTool(), name, value);
}

void TDialogDzieleniaScianForm::FormShow()
{
    // The page follows the tool's mode, so that the two agree from the first
    // showing on (the tool keeps its mode between uses, the dialog its page).
    if (host_) {
        const std::string mode = host_->GetActiveToolParameter(host_->CurrentTool(), "CODZIELIMY");
        if (mode == "SCIANY" || mode == "PODLOGI") {
            const QSignalBlocker quiet(PageControlPodlogiSciany);
            PageControlPodlogiSciany->setCurrentIndex(mode == "SCIANY" ? kWallsPage : kFloorsPage);
        }
    }
    UpdateTabTexts();
    Send("ZAZNACZENIE", "OSTATNI");
    UpdateSelectionButtons();
}

void TDialogDzieleniaScianForm::UpdateTabTexts()
{
    const bool walls = PageControlPodlogiSciany->currentIndex() == kWallsPage;
    GroupBoxFloorDelete->setTitle(_TLUM.GetText(walls ? 238 : 237));
    SpeedButtonDelete->setToolTip(_TLUM.GetText(walls ? 240 : 239));
}

void TDialogDzieleniaScianForm::PageControlPodlogiScianyChange()
{
    UpdateTabTexts();
    Send("CODZIELIMY", PageControlPodlogiSciany->currentIndex() == kWallsPage ? "SCIANY" : "PODLOGI");
    UpdateSelectionButtons();
}

void TDialogDzieleniaScianForm::UpdateSelectionButtons()
{
    const std::string reply = host_ ? host_->GetActiveToolParameter(host_->CurrentTool(), "ZAZNACZENIE") : "";
    const bool none = reply == "NIEMA";
    const bool back = !none && reply != "JEDYNY" && reply != "PIERWSZY";
    const bool forward = !none && reply != "JEDYNY" && reply != "OSTATNI";
    const std::pair<QToolButton*, bool> states[] = {{SpeedButtonBegin, back},     {SpeedButtonBack, back},
                                                    {SpeedButtonDelete, !none},   {SpeedButtonForward, forward},
                                                    {SpeedButtonEnd, forward}};
    for (const auto& [button, enabled] : states) {
        button->setEnabled(enabled);
        QFont font = button->font();
        font.setBold(enabled);
        button->setFont(font);
    }
}

void TDialogDzieleniaScianForm::SelectionChanged() { UpdateSelectionButtons(); }

void TDialogDzieleniaScianForm::SelectionCommand(const char* value)
{
    Send("ZAZNACZENIE", value);
    UpdateSelectionButtons();
}

void TDialogDzieleniaScianForm::SpeedButtonBeginClick() { SelectionCommand("PIERWSZY"); }
void TDialogDzieleniaScianForm::SpeedButtonBackClick() { SelectionCommand("POPRZEDNI"); }
void TDialogDzieleniaScianForm::SpeedButtonForwardClick() { SelectionCommand("NASTEPNY"); }
void TDialogDzieleniaScianForm::SpeedButtonEndClick() { SelectionCommand("OSTATNI"); }
void TDialogDzieleniaScianForm::SpeedButtonDeleteClick() { SelectionCommand("KASUJ"); }

void TDialogDzieleniaScianForm::ButtonExitClick()
{
    if (host_)
        host_->EndEditorTool();
}

void TDialogDzieleniaScianForm::FormKeyPress(int key)
{
    if (key == 27 && host_)
        host_->EndEditorTool();
}

}  // namespace tessavo::tools
