// The main window's construction and destruction, its timers, the status
// line and area texts and closing.
#include "app/MainForm.h"

#include "catalogue/CatalogueDownloads.h"
#include "app/MainFormNewProject.h"
#include "app/ModelFollowUp.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormTools.h"
#include "app/DeferredRequests.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "platform/thread/Worker.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/LineLabel.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <vector>

TTessavoMainForm1* TessavoMainForm1 = nullptr;

void SetStartupProjectFile(TTessavoMainForm1& window, const QString& path) {
    window.ProjectsAndViews().SetStartupProject(path);
}

TTessavoMainForm1::TTessavoMainForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TessavoMainForm1"));
    // The window draws its own title band; the window manager keeps it
    // maximised (see FormActivate).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Murovant"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(1024, 640);

    // 1-2: no start-up project, no list; the document, the rulers and the
    // view's panel. The panels build their own controls, which the layout
    // places; the tools panel's tools come with the document.
    CupboardsUi = std::make_unique<TMainFormCupboards>(*this, Timer3);
    ViewsUi = std::make_unique<TMainFormViews>(*this);
    ReportUi = std::make_unique<TMainFormReport>(*this);
    ElementsUi = std::make_unique<TMainFormElements>(*this, ViewDropTargets, popupTimer, ShowPopupTimer);
    TilesPanel = new tessavo::app::TilesPanel(*this, ViewDropTargets, Timer4);
    toolsHost_ = std::make_unique<ToolsHost>(*this);
    toolsPanel_ = std::make_unique<tessavo::app::ToolsPanel>(*toolsHost_);
    BuildLayout();
    Document = std::make_unique<TObjectsManager>();
    Document->SetHost(this);
    modelFollowUp_ = std::make_unique<tessavo::app::ModelFollowUp>(*Document, [this] { UpdateFloorAreaDisplay(); });
    fetchedListener_ = AddFetchedLaterListener([this] { OnCatalogueFilesArrived(); });
    // A zero timer: the window's own events come between two slices.
    arrivalSlices_.setSingleShot(true);
    arrivalSlices_.setInterval(0);
    connect(&arrivalSlices_, &QTimer::timeout, this, [this] { TakeArrivalsSlice(); });
    viewWarmUp_.setInterval(0);
    connect(&viewWarmUp_, &QTimer::timeout, this, [this] { ViewWarmUpStep(); });
    toolsPanel_->MakeTools(*Document);
    CreateRulers();
    // 3: texts.
    ApplyTexts();
    // 4: the editing tools were made with the document.
    // 6: no elements listed (the list starts empty); the project's name (the
    // views panel's).
    // 9: bindings.
    connect(Image3, &QAbstractButton::clicked, this, &TTessavoMainForm1::onMainFormClose);
    connect(Image7, &QAbstractButton::clicked, this, &TTessavoMainForm1::onMainFormMinimize);
    for (QWidget* w : std::initializer_list<QWidget*>{Image2, ViewsUi->OpenButton(), ViewsUi->NewRoomButton(),
                                                      TilesPanel->ColourList()}) {
        w->installEventFilter(this);  // the pointer over them holds the element pop-up open
    }
    for (QWidget* w : ToolIcons()) w->installEventFilter(this);  // leaving one clears the status line
    // 10: the first hint.
    SetStatusHint(252);
    // 11-12: no threads yet; their hold and the hidden list are ready.
    downloadWorkers_ = std::make_unique<TDownloadWorkers>(*this, downloadLists_);
    tileCatalogueTask_ = std::make_unique<tessavo::platform::Worker>();
    catalogueListTask_ = std::make_unique<tessavo::platform::Worker>();
    modelPreparations_ = std::make_unique<TModelPreparations>();
    if (!TModelPreparations::Program()) TModelPreparations::SetProgram(modelPreparations_.get());
    MakeNewProjectCommand();
    requests_ = std::make_unique<tessavo::app::DeferredRequests>([this] { return IdleForRequests(); });
    // 13: the left panel's width, the hidden controls.
    Image2->setVisible(false);
    // 14: the edition's web address, when it has one.
    Text15->setVisible(!Text15->text().isEmpty());

    // Commands that have not been wired stay off until they are.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Image16, Image28}) {
        w->setEnabled(false);
    }
    UpdateFloorAreaDisplay();
    BindTimers();
    workersStopping_.setInterval(20);
    connect(&workersStopping_, &QTimer::timeout, this, [this] {
        if (!downloadWorkers_->AllFinished()) return;
        workersStopping_.stop();
        downloadWorkers_->StopAll();  // joins at once: every worker has ended
        if (auto then = std::move(afterWorkersStopped_)) then();
    });
    CupboardsUi->Bind(*Document);
    ReportUi->Bind(*Document);
    TMainFormViews::WindowControls controls;
    controls.logo = Image6;
    controls.help = Image28;
    controls.webAddress = Text15;
    controls.collision = Image16;
    controls.zoomWindow = toolsPanel_->ZoomAreaButton();
    ViewsUi->Bind(*Document, controls);
    TilesPanel->Start(*Document);
    ElementsUi->Start(*Document);
}

TTessavoMainForm1::~TTessavoMainForm1() {
    FormDestroy();
    // The tiles panel is a child object, which Qt would delete only after
    // this window's own members (the document it leaves) are gone.
    delete TilesPanel;
    TilesPanel = nullptr;
    if (TessavoMainForm1 == this) TessavoMainForm1 = nullptr;
}

void TTessavoMainForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    for (QTimer* t : {&popupTimer, &RefreshTimer, &Timer3, &Timer4, &ShowPopupTimer, &workersStopping_}) {
        t->stop();
    }
    if (editingHookInstalled_) {
        qApp->removeEventFilter(this);
        editingHookInstalled_ = false;
    }
    RemoveFetchedLaterListener(fetchedListener_);
    // Nothing from outside runs any more, and an open under way stops where
    // it stands (its reading first) before the document goes.
    requests_->Clear();
    if (ViewsUi) ViewsUi->EndOpenWork();
    // 1-3: the workers end before the lists they read go. The close path has
    // waited for them already; here they are joined.
    downloadWorkers_->StopAll();
    downloadLists_.SetCategoryElements(nullptr);
    ElementsUi->ElementList.reset();
    tileCatalogueTask_.reset();
    catalogueListTask_.reset();
    modelPreparations_.reset();  // the model being read is waited for
    // 4: the command and the tools with their dialogs, then the document
    // with its renderer, whose GL names go while the panel's context is
    // still there. The walk camera and the drag overlay the renderer held go
    // with the tools panel.
    newProject_.reset();
    toolsPanel_->ReleaseTools();
    if (ViewPanel) {
        ViewPanel->OnPaint = nullptr;
        ViewPanel->OnContextLost = nullptr;
    }
    ReleaseDocument();
    EditingActive = false;
    if (NetModule && NetModule->Host() == this) NetModule->SetHost(nullptr);
}

void TTessavoMainForm1::ReleaseDocument() {
    // Whatever holds the document lets go of it first: nothing reaches it
    // while it is being torn down, nor afterwards.
    if (TilesPanel) TilesPanel->DocumentGoing();
    ElementsUi->DocumentGoing();
    ViewsUi->DocumentGoing();
    CupboardsUi->DocumentGoing();
    ReportUi->DocumentGoing();
    modelFollowUp_.reset();
    Document.reset();
}

// ---- timers ------------------------------------------------------------------

void TTessavoMainForm1::BindTimers() {
    popupTimer.setInterval(2000);
    connect(&popupTimer, &QTimer::timeout, this, &TTessavoMainForm1::popupTimerTimer);
    popupTimer.start();
    // Asked for by whoever changes the view-rotation window; one tick, then
    // nothing until the next request.
    RefreshTimer.setInterval(1);
    RefreshTimer.setSingleShot(true);
    connect(&RefreshTimer, &QTimer::timeout, this, &TTessavoMainForm1::onRefreshTimer);
    Timer3.setInterval(100);
    Timer4.setInterval(10);
    connect(&Timer4, &QTimer::timeout, this, &TTessavoMainForm1::Timer4Timer);
    ShowPopupTimer.setInterval(800);
}

void TTessavoMainForm1::popupTimerTimer() { popupTimer.stop(); }

void TTessavoMainForm1::RequestIsometricRefresh() {
    isometricRefreshPending_ = true;
    if (IsometricProjectionForm && IsometricProjectionForm->isVisible() && !RefreshTimer.isActive()) {
        RefreshTimer.start();
    }
}

void TTessavoMainForm1::onRefreshTimer() {
    if (!isometricRefreshPending_ || !IsometricProjectionForm || !IsometricProjectionForm->isVisible()) return;
    isometricRefreshPending_ = false;
    ++isometricRepaints_;
    IsometricProjectionForm->repaint();
}

void TTessavoMainForm1::Timer4Timer() {
    if (TilesPanel) TilesPanel->Timer4Timer();
}

bool TTessavoMainForm1::eventFilter(QObject* watched, QEvent* event) {
    if (editingHookInstalled_ && statusShowsEvent_ && StartsAnAction(event)) {
        // Before the action's own handling, which may have news of its own.
        statusShowsEvent_ = false;
        HintStatusBar->setLineText(QString());
    }
    if (event->type() == QEvent::KeyPress && editingHookInstalled_)
        NoteKeyPress(static_cast<QKeyEvent*>(event), watched);
    if (event->type() == QEvent::KeyRelease && editingHookInstalled_) {
        if (ApplicationEvents2Message(static_cast<QKeyEvent*>(event), watched)) return true;
    }
    const bool fileCommand = ViewsUi && (watched == ViewsUi->OpenButton() || watched == ViewsUi->NewRoomButton());
    if (watched == Image2 || fileCommand || (TilesPanel && watched == TilesPanel->ColourList())) {
        if (event->type() == QEvent::Enter) popupTimer.stop();
        if (event->type() == QEvent::Leave) popupTimer.start();
    }
    if (event->type() == QEvent::Leave && watched->isWidgetType()) {
        const std::vector<QWidget*> icons = ToolIcons();
        if (std::find(icons.begin(), icons.end(), static_cast<QWidget*>(watched)) != icons.end()) SetStatusHint(-1);
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<QWidget*> TTessavoMainForm1::ToolIcons() const {
    // Draw walls, divide, save the view, collision control (the element
    // commands' icons are the elements panel's).
    std::vector<QWidget*> icons{Image16};
    if (toolsPanel_) {
        icons.push_back(toolsPanel_->DrawWallsButton());
        icons.push_back(toolsPanel_->DivideButton());
    }
    if (ReportUi) icons.push_back(ReportUi->SaveViewButton());
    std::erase(icons, nullptr);
    return icons;
}

void TTessavoMainForm1::mousePressEvent(QMouseEvent* event) {
    // The window's background (its bands, the gaps between panels): the
    // left panel goes back to rest. The view takes its own clicks.
    if (!IsMouseOverView()) ResetLeftPanelLayout();
    QWidget::mousePressEvent(event);
}

// ---- status line and areas ------------------------------------

namespace {

// What the status line says of something that happened: a move or a drop
// refused (258, 259, 373 to 377, 430, 468), a model that did not come or
// came (380, 381), the connection lost (341).
constexpr int kEventTexts[] = {258, 259, 341, 373, 374, 375, 376, 377, 380, 381, 430, 468};

bool IsEventText(int textNumber) {
    return std::find(std::begin(kEventTexts), std::end(kEventTexts), textNumber) != std::end(kEventTexts);
}

}  // namespace

bool TTessavoMainForm1::StartsAnAction(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return event->spontaneous();
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Shift or Ctrl alone changes how a drag goes on; a held key repeats.
            switch (key->key()) {
                case Qt::Key_Shift:
                case Qt::Key_Control:
                case Qt::Key_Alt:
                case Qt::Key_Meta:
                case Qt::Key_AltGr:
                    return false;
                default:
                    return event->spontaneous() && !key->isAutoRepeat();
            }
        }
        default:
            return false;
    }
}

void TTessavoMainForm1::SetStatusHint(int textNumber) {
    HintStatusBar->setLineText(textNumber == -1 ? QString() : _TLUM.GetText(textNumber));
    statusShowsEvent_ = IsEventText(textNumber);
}

void TTessavoMainForm1::SetStatusHintText(const QString& text) {
    HintStatusBar->setLineText(text);
    // The download module reports a lost connection by its text.
    statusShowsEvent_ = std::any_of(std::begin(kEventTexts), std::end(kEventTexts),
                                    [&text](int number) { return text == _TLUM.GetText(number); });
}

void TTessavoMainForm1::ClearStatusHintText(const QString& text) {
    if (HintStatusBar->lineText() == text) SetStatusHintText(QString());
}

QString TTessavoMainForm1::FormatArea(double squareMetres) {
    return QString::number(squareMetres, 'f', 2) + QStringLiteral(" m2");
}

void TTessavoMainForm1::UpdateFloorAreaDisplay() {
    const double floor = Document ? Document->Services().GetFreeFloorArea(false) : 0.0;
    const double floorLessElements = Document ? Document->Services().GetFreeFloorArea(true) : 0.0;
    SurfaceArea->setText(FormatArea(floor));
    ElementsSurfaceArea->setText(FormatArea(floor - floorLessElements));
}

void TTessavoMainForm1::PlaceAreaTexts(int screenWidth) {
    QWidget* target = screenWidth < kNarrowScreen ? Layout24 : TopBar;
    if (Rectangle3->parentWidget() == target) return;
    if (target == Layout24) {
        Layout24->layout()->addWidget(Rectangle3);
    } else {
        auto* top = static_cast<QHBoxLayout*>(TopBar->layout());
        top->insertWidget(top->indexOf(Text15), Rectangle3);
    }
    Rectangle3->show();
}

// ---- closing -------------------------------------------------------------------

void TTessavoMainForm1::onMainFormClose() { close(); }

void TTessavoMainForm1::onMainFormMinimize() { setWindowState(windowState() | Qt::WindowMinimized); }

void TTessavoMainForm1::BringToFront() {
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    // A question or the wait window that holds the input stays over the
    // window it holds, where the person can answer it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

bool TTessavoMainForm1::FormCloseQuery() {
    // Only a project with changes asks.
    return toolsPanel_->FormCloseQuery();
}

int TTessavoMainForm1::AskGoodbye() {
    if (!GoodbyeForm) return TGoodbyeForm::Yes;
    GoodbyeForm->ApplyTexts();
    return tessavo::ui::RunModalWindow(*GoodbyeForm, QStringLiteral("TGoodbyeForm"), TGoodbyeForm::Closed,
                                       [] { return GoodbyeForm->Answer; });
}

void TTessavoMainForm1::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        closing_ = true;
        if (OnClosing) OnClosing();
        SayWhatTheCloseDrops();
    }
    if (!downloadWorkers_->AllFinished()) {
        // The workers' transfers are broken off and they end at their next
        // step: the window goes now and closes for good once they have
        // ended. (Hidden by then, its close is no "last window closed" to Qt:
        // OnClosed ends the program.)
        event->ignore();
        hide();
        StopDownloadWorkers([this] { close(); });
        return;
    }
    downloadWorkers_->StopAll();
    closing_ = false;
    event->accept();
    if (OnClosed) OnClosed();
}

// ---- the window's own controls ------------------------------------------------------

bool TTessavoMainForm1::RulersShown() const { return RulerPanel1->isVisible() && RulerPanel2->isVisible(); }
QString TTessavoMainForm1::HintText() const { return HintStatusBar->lineText(); }
QString TTessavoMainForm1::FloorAreaText() const { return SurfaceArea->text(); }
QString TTessavoMainForm1::OccupiedAreaText() const { return ElementsSurfaceArea->text(); }
QString TTessavoMainForm1::FloorAreaCaption() const { return Text3->text(); }
QString TTessavoMainForm1::OccupiedAreaCaption() const { return Text7->text(); }
bool TTessavoMainForm1::AreaTextsOnHintLine() const { return Rectangle3->parentWidget() == Layout24; }
