#include "app/MainForm.h"

#include "app/ViewPanel.h"
#include "app/forms/FormStatus.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ListaBaz.h"
#include "platform/trace/Trace.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TTessavoMainForm1* TessavoMainForm1 = nullptr;

void SetStartupProjectFile(TTessavoMainForm1& window, const QString& path) {
    window.StartupProjectPending = true;
    window.StartupProjectFile = path;
}

TTessavoMainForm1::TTessavoMainForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TessavoMainForm1"));
    // The window draws its own title band; the window manager keeps it
    // maximised (see FormActivate).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Murovant"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(1024, 640);

    // 1-2: no start-up project, no list; the view's panel and rulers.
    BuildLayout();
    CreateActions();
    CreateRulers();
    // 3: texts.
    Image36->setVisible(false);
    ApplyTexts();
    // 6: no elements listed; the project's name.
    ObjectListBox->clear();
    ProjectName = _TLUM.GetText(230);
    ProjectNameEdit->setText(ProjectName);
    // 9: bindings.
    connect(Image3, &QAbstractButton::clicked, this, &TTessavoMainForm1::onMainFormClose);
    connect(Image7, &QAbstractButton::clicked, this, &TTessavoMainForm1::onMainFormMinimize);
    connect(Text8, &QAbstractButton::clicked, this, &TTessavoMainForm1::onTilesTabClick);
    connect(Text9, &QAbstractButton::clicked, this, &TTessavoMainForm1::onTabColorsClick);
    connect(Text20, &QAbstractButton::clicked, this, &TTessavoMainForm1::onSelectRGBColor);
    for (QWidget* w : std::initializer_list<QWidget*>{Image2, Image10, Image8, ColorsAndTexturesListBox}) {
        w->installEventFilter(this);  // the pointer over them holds the element pop-up open
    }
    // 10: the first hint.
    SetStatusHint(252);
    // 13: the left panel's width, the hidden controls.
    Image32->setVisible(false);
    Text4->setVisible(false);
    Image2->setVisible(false);
    Image35->setToolTip(_TLUM.GetText(333));
    // 14: the edition's web address, when it has one.
    Text15->setVisible(!Text15->text().isEmpty());

    // Commands that have not been wired stay off until they are.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Image8, Image10, Image11, Image31, Image35, Image12, Image15, Image16, Image18, Image4, Image17,
             Image36, Image28, Text1, Text2, Text6, ZoomAreaTool, Image13, Image14, ZoomOutTool, ZoomBar,
             ZoomInTool, Image19, Image25, Image24, Image27, Image33, TrackBar2, Image34, Image32,
             WallPropertiesButton, SingleTileImage, TilesB2, TrackBar1}) {
        w->setEnabled(false);
    }
    Text8->setChecked(true);
    UpdateFloorAreaDisplay();
    BindTimers();
}

TTessavoMainForm1::~TTessavoMainForm1() {
    FormDestroy();
    if (TessavoMainForm1 == this) TessavoMainForm1 = nullptr;
}

void TTessavoMainForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    for (QTimer* t : {&popupTimer, &RefreshTimer, &TimerChangeBrightness, &Timer3, &Timer4, &ShowPopupTimer, &Timer1,
                      &ChangeLayerColorTimer, &Timer2}) {
        t->stop();
    }
    if (editingHookInstalled_) {
        qApp->removeEventFilter(this);
        editingHookInstalled_ = false;
    }
    EditingActive = false;
    // The renderer's GL names go while the panel's context is still there.
    DestroyRenderer();
    if (NetModule && NetModule->Host() == this) NetModule->SetHost(nullptr);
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
    TimerChangeBrightness.setInterval(250);
    Timer3.setInterval(100);
    Timer4.setInterval(10);
    connect(&Timer4, &QTimer::timeout, this, &TTessavoMainForm1::Timer4Timer);
    ShowPopupTimer.setInterval(800);
    Timer1.setInterval(100);
    ChangeLayerColorTimer.setInterval(100);
    // Its tick does nothing: it is not started.
    Timer2.setInterval(100);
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

void TTessavoMainForm1::Timer4Timer() { AniIndicator1->rotateBy(5); }

bool TTessavoMainForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && editingHookInstalled_) {
        if (ApplicationEvents2Message(static_cast<QKeyEvent*>(event))) return true;
    }
    if (watched == Image2 || watched == Image10 || watched == Image8 || watched == ColorsAndTexturesListBox) {
        if (event->type() == QEvent::Enter) popupTimer.stop();
        if (event->type() == QEvent::Leave) popupTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- status line and areas ----------------------------------------------------

void TTessavoMainForm1::SetStatusHint(int textNumber) {
    HintStatusBar->setText(textNumber == -1 ? QString() : _TLUM.GetText(textNumber));
}

void TTessavoMainForm1::SetStatusHintText(const QString& text) { HintStatusBar->setText(text); }

QString TTessavoMainForm1::FormatArea(double squareMetres) {
    return QString::number(squareMetres, 'f', 2) + QStringLiteral(" m2");
}

void TTessavoMainForm1::UpdateFloorAreaDisplay() {
    // Without a room both areas are nothing.
    const double floor = 0.0;
    const double floorLessElements = 0.0;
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

// ---- the surface panel's pages --------------------------------------------------

void TTessavoMainForm1::onTilesTabClick() {
    Layout4->setVisible(false);
    Layout22->setVisible(false);
    ColorPickerPanel->setVisible(false);
    Layout1->setVisible(true);
    Text8->setChecked(true);
    Text9->setChecked(false);
    Text20->setChecked(false);
}

void TTessavoMainForm1::onTabColorsClick() {
    Layout1->setVisible(false);
    Layout22->setVisible(false);
    ColorPickerPanel->setVisible(false);
    Layout4->setVisible(true);
    Text8->setChecked(false);
    Text9->setChecked(true);
    Text20->setChecked(false);
}

void TTessavoMainForm1::onSelectRGBColor() {
    Layout1->setVisible(false);
    Layout22->setVisible(false);
    Layout4->setVisible(false);
    ColorPickerPanel->setVisible(true);
    Text8->setChecked(false);
    Text9->setChecked(false);
    Text20->setChecked(true);
}

// ---- the 3D view's panel -----------------------------------------------------------

void TTessavoMainForm1::CreateRulers() {
    // The rulers themselves are the plan tools' controls; their panels wait
    // here with the ruler's background colour in the corner.
    CornerPanel1->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    CreateViewPanel(viewSamples_);
}

void TTessavoMainForm1::CreateViewPanel(int samples) {
    DestroyRenderer();
    if (ViewPanel) {
        ViewPanel->hide();
        ViewPanel->deleteLater();
        ViewPanel->setParent(nullptr);
        ViewPanel = nullptr;
    }
    viewSamples_ = samples;
    ViewPanel = new ::ViewPanel(samples, GfxParentPanel1);
    GfxParentPanel1->layout()->addWidget(ViewPanel);
    ViewPanel->SetBackground(QColor(Qt::black));
    ViewPanel->lower();
    ViewPanel->show();
    BindViewPanel();
}

void TTessavoMainForm1::BindViewPanel() {
    ViewPanel->OnMouseEnter = [this] {
        MouseOverView = true;
        ViewPanel->setFocus();
    };
    ViewPanel->OnMouseLeave = [this] { MouseOverView = false; };
    ViewPanel->OnResize = [this](int, int) { OnViewPanelResize(); };
    connect(ViewPanel, &QOpenGLWidget::frameSwapped, this, [this] {
        if (firstFrameSeen_) return;
        firstFrameSeen_ = true;
        tessavo::platform::Trace("app", "first frame of the main window");
        emit firstFrameShown();
    });
}

void TTessavoMainForm1::OnViewPanelResize() {
    if (isMinimized() || !ViewPanel) return;
    if (Renderer) {
        Renderer->Resize(ViewPanel->Surface().width(), ViewPanel->Surface().height());
    } else {
        CreateRenderer();
    }
}

void TTessavoMainForm1::OnViewPanelPaint() {
    // Inside the panel's paint the frame is drawn directly; from a handler
    // it is drawn now and shown by the panel's next paint.
    if (Renderer) Renderer->Render(true, false);
}

void TTessavoMainForm1::UpdateRulers() {}

bool TTessavoMainForm1::InitOpenGLOnce() {
    setWindowTitle(_TLUM.GetText(251));
    if (!openGLPending_) return true;
    openGLPending_ = false;
    // The panel makes its context when it is first shown with a size; ask
    // for a frame when that has not happened yet.
    if (!ViewPanel->Initialised()) ViewPanel->grabFramebuffer();
    if (ViewPanel->ContextCreated() && ViewPanel->NeedsFewerSamples()) {
        // A panel's framebuffer format is fixed at creation: make it again
        // with what the driver offers.
        CreateViewPanel(::ViewPanel::SamplesWithin(ViewPanel->RequestedSamples(), ViewPanel->MaxSamples()));
        if (!ViewPanel->Initialised()) ViewPanel->grabFramebuffer();
    }
    if (!ViewPanel->ContextCreated() || !CreateRenderer()) {
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Plain,
                                     _TLUM.GetText(185) + QStringLiteral("\r\n") + _TLUM.GetText(186),
                                     tessavo::ui::kDefaultCaption, 185);
        requestExit(0);
        return false;
    }
    tessavo::platform::Trace("app", "wszystko_gra");
    tessavo::platform::Trace("app", "view context: " + ViewPanel->ContextDescription());
    EditorTool = 0;
    return true;
}

bool TTessavoMainForm1::FormActivate() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.topLeft());
        resize(area.size());
        PlaceAreaTexts(screen->geometry().width());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    if (firstActivation_) {
        firstActivation_ = false;
        if (!InitOpenGLOnce()) return false;
    }
    Image33->setToolTip(_TLUM.GetText(328));
    PhotoRenderSupported = CheckPhotoSupport ? CheckPhotoSupport() : (Renderer && Renderer->PhotoSupported());
    if (!PhotoRenderSupported) Text6->setToolTip(_TLUM.GetText(272));
    return true;
}

void TTessavoMainForm1::changeEvent(QEvent* event) {
    // Later activations (the first one runs from the new-project command).
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !firstActivation_ && !destroyed_) {
        FormActivate();
    }
    QWidget::changeEvent(event);
}

void TTessavoMainForm1::requestExit(int code) {
    if (!exitCode_) exitCode_ = code;
}

// ---- start-up ------------------------------------------------------------------

bool TTessavoMainForm1::LoadDatabaseListAtStartup() {
    if (catalogueListPending_) {
        catalogueListPending_ = false;
        if (!CatalogueList) {
            CatalogueList = new TListaBaz();
            bool loaded = false;
            try {
                loaded = LoadCatalogueConfiguration(CatalogueList, server_.ServerRoot(),
                                                    tessavo::catalogue::CatalogueServerSettings::kConfigPath,
                                                    server_.configPage);
            } catch (const CatalogueConfigurationError& e) {
                tessavo::platform::Trace("app", std::string("catalogue list: ") + e.what());
                loaded = false;
            }
            if (!loaded || CatalogueList->Count() == 0) {
                tessavo::ui::InformationBox(96, 12);
                requestExit(0);
                return false;
            }
        }
    }
    return onNewProjectExecute();
}

bool TTessavoMainForm1::onNewProjectExecute() {
    tessavo::platform::Trace("app", "onNewProjectExecute");
    SetStatusHint(-1);
    ProjectName = _TLUM.GetText(230);
    ProjectNameTextBox->setText(ProjectName);
    if (!catalogueActivated_) {
        catalogueActivated_ = true;
        tessavo::platform::Trace("app", "databaseSelected ");
        TParametryBaz* catalogue = CatalogueList ? CatalogueList->GetActive() : nullptr;
        if (!catalogue) {
            // Nothing to work with: the configuration names no catalogue.
            tessavo::ui::InformationBox(96, 12);
            requestExit(0);
            return false;
        }
        catalogue->Activate();
    }
    show();
    if (firstActivation_ && !FormActivate()) return false;
    EnterEditingMode();
    UpdateFloorAreaDisplay();
    SetStatusHint(252);
    return true;
}

void TTessavoMainForm1::EnterEditingMode() {
    ViewPanel->SetBackground(tessavo::ui::kViewBackground);
    ViewPanel->OnPaint = nullptr;
    RulerPanel1->setVisible(false);
    RulerPanel2->setVisible(false);
    CornerPanel1->setVisible(false);
    Layout16->setVisible(false);
    if (!editingHookInstalled_) {
        qApp->installEventFilter(this);
        editingHookInstalled_ = true;
    }
    EditingActive = true;
    if (Renderer) {
        Renderer->selectedId = -1;
        Renderer->selectedFace = -1;
        ViewPanel->OnPaint = [this] { OnViewPanelPaint(); };
    }
    ViewPanel->update();
}

bool TTessavoMainForm1::ApplicationEvents2Message(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (Renderer) {
            Renderer->selectedId = -1;
            Renderer->selectedFace = -1;
            Renderer->Render(true, false);
            if (Renderer->selectionCallback) Renderer->selectionCallback(Renderer->selectionCallbackData, -1, -1);
        }
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        if (SelectedTile3DLayerDelete1->isEnabled()) SelectedTile3DLayerDelete1->trigger();
        return true;
    }
    return false;
}

// ---- closing -------------------------------------------------------------------

void TTessavoMainForm1::onMainFormClose() { close(); }

void TTessavoMainForm1::onMainFormMinimize() { setWindowState(windowState() | Qt::WindowMinimized); }

void TTessavoMainForm1::BringToFront() {
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

bool TTessavoMainForm1::FormCloseQuery() {
    // Only a project with changes asks; there is none before a room exists.
    const bool modified = false;
    if (!modified) return true;
    return AskGoodbye();
}

bool TTessavoMainForm1::AskGoodbye() {
    if (!GoodbyeForm) return true;
    GoodbyeForm->ApplyTexts();
    const int answer = tessavo::ui::RunModalWindow(*GoodbyeForm, QStringLiteral("TGoodbyeForm"),
                                                   TGoodbyeForm::Closed, [] { return GoodbyeForm->Answer; });
    return answer == TGoodbyeForm::Yes;
}

void TTessavoMainForm1::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}
