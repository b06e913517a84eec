// The view band, the display switches, help, the logo and the about window
// of the main window, and the shell's small windows (see MainFormViews.h).
#include "app/MainFormViews.h"

#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormToolsPanel.h"
#include "app/ViewPanel.h"
#include "app/forms/AboutForm.h"
#include "app/forms/AskFileName.h"
#include "app/forms/ConsoleForm.h"
#include "app/forms/ImagePreviewForm.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/ProjectsGalleryForm.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/ZoomWindow.h"
#include "view3d/MyOpenGL.h"
#include "view3d/input/WalkCamera.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

using tessavo::ui::PictureButton;

TMainFormViews::TMainFormViews(TTessavoMainForm1& window)
    : QObject(&window),
      window_(window),
      links_(tessavo::app::ReadEditionSettings()),
      projects_(*window.Document, *this),
      views_(*window.Document, *this, window.Tools().Commands().ZoomWindow().Animation()),
      switches_(*window.Document, *this) {
    // The area texts and the brightness bar come and go with the lighting
    // view: their room is kept, so that the 3D view is not resized under
    // the lit picture (a resize draws a normal frame over it).
    for (QWidget* w : {window.Rectangle3, window.Layout21}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    MakeShellWindows();
    BindProjects();
    BindViews();
    BindSwitches();
}

TMainFormViews::~TMainFormViews() {
    walkFrames_.stop();
    if (busyCursor_) QApplication::restoreOverrideCursor();
    for (QWidget* w : {static_cast<QWidget*>(gallery_.get()), static_cast<QWidget*>(askFileName_.get()),
                       static_cast<QWidget*>(about_.get()), static_cast<QWidget*>(priceBox_.get()),
                       static_cast<QWidget*>(imagePreview_.get()), static_cast<QWidget*>(console_.get()),
                       static_cast<QWidget*>(bigPreview_.get()), static_cast<QWidget*>(keyboard_.get())}) {
        if (w) w->hide();
    }
    if (ProjectsGalleryForm1 == gallery_.get()) ProjectsGalleryForm1 = nullptr;
    if (AskFileName == askFileName_.get()) AskFileName = nullptr;
    if (AboutForm1 == about_.get()) AboutForm1 = nullptr;
    if (Form1 == priceBox_.get()) Form1 = nullptr;
    if (ImagePreviewForm == imagePreview_.get()) ImagePreviewForm = nullptr;
    if (ConsoleForm == console_.get()) ConsoleForm = nullptr;
    if (BigPrevForm1 == bigPreview_.get()) BigPrevForm1 = nullptr;
    if (KeyboardForm1 == keyboard_.get()) KeyboardForm1 = nullptr;
}

void TMainFormViews::MakeShellWindows() {
    QWidget* owner = &window_;
    gallery_ = std::make_unique<TProjectsGalleryForm1>(owner);
    gallery_->SetDocument(window_.Document.get());
    ProjectsGalleryForm1 = gallery_.get();
    askFileName_ = std::make_unique<TAskFileName>(owner);
    AskFileName = askFileName_.get();
    about_ = std::make_unique<TAboutForm1>(owner);
    about_->SetLinks(&links_, [this] { window_.onMainFormMinimize(); });
    AboutForm1 = about_.get();
    priceBox_ = std::make_unique<TForm1>(owner);
    Form1 = priceBox_.get();
    imagePreview_ = std::make_unique<TImagePreviewForm>(owner);
    ImagePreviewForm = imagePreview_.get();
    console_ = std::make_unique<TConsoleForm>(owner);
    ConsoleForm = console_.get();
    bigPreview_ = std::make_unique<TBigPrevForm1>(owner);
    BigPrevForm1 = bigPreview_.get();
    keyboard_ = std::make_unique<TKeyboardForm1>(owner);
    KeyboardForm1 = keyboard_.get();
}

// ---- the view band ----------------------------------------------------------------------

void TMainFormViews::BindViews() {
    TTessavoMainForm1& w = window_;
    popup_ = new TIsometricProjectionForm(w.GfxParentPanel1);
    popup_->hide();
    w.IsometricProjectionForm = popup_;
    connect(popup_, &TIsometricProjectionForm::clicked, this,
            [this](int tag) { views_.onIsometricProjectionClick(tag); });

    connect(w.ZoomInTool, &QAbstractButton::clicked, this, [this] { views_.onGlZoomInExecute(); });
    connect(w.ZoomOutTool, &QAbstractButton::clicked, this, [this] { views_.onZoomOutExecute(); });
    w.ZoomBar->OnChange = [this] { views_.ZoomBarChange(static_cast<float>(window_.ZoomBar->value())); };
    connect(w.Text1, &QAbstractButton::clicked, this, [this] { views_.onTab2DClick(); });
    connect(w.Text2, &QAbstractButton::clicked, this, [this] { views_.onWidok3DClick(); });
    connect(w.Image19, &QAbstractButton::clicked, this, [this] { views_.Image19Click(); });
    connect(w.Image25, &QAbstractButton::clicked, this, [this] { views_.Image25Click(); });
    connect(w.Image24, &QAbstractButton::clicked, this, [this] { views_.Image24Click(); });
    connect(w.Image27, &QAbstractButton::clicked, this, [this] { views_.onPokazCalosc(); });
    connect(w.Image33, &QAbstractButton::clicked, this, [this] { views_.Image33Click(); });
    w.TrackBar2->OnChange = [this] { views_.TrackBar2Change(static_cast<float>(window_.TrackBar2->value())); };
    connect(w.Image34, &QAbstractButton::clicked, this, [this] { views_.Image34Click(); });
    // The panel leaves the wheel to its parents: turned over the view, it zooms.
    w.GfxParentPanel1->installEventFilter(this);
    walkFrames_.setInterval(16);
    connect(&walkFrames_, &QTimer::timeout, this, &TMainFormViews::WalkFrame);

    for (QWidget* c : std::initializer_list<QWidget*>{w.ZoomInTool, w.ZoomOutTool, w.ZoomBar, w.Text1, w.Text2,
                                                       w.Image19, w.Image25, w.Image24, w.Image27, w.Image33,
                                                       w.TrackBar2, w.Image34}) {
        c->setEnabled(true);
    }
}

void TMainFormViews::LeaveCupboardMode() {
    if (window_.CupboardsUi) window_.CupboardsUi->LeaveCupboardMode();
    // The lighting view hid the area texts until a tab is clicked.
    window_.Rectangle3->setVisible(true);
    window_.Layout13->setVisible(true);
}

void TMainFormViews::ShowViewBand(bool threeD) {
    TTessavoMainForm1& w = window_;
    for (QWidget* c : std::initializer_list<QWidget*>{w.Image33, w.Layout23, w.Image27, w.Tools().ZoomAreaButton(),
                                                      w.Layout13})
        c->setVisible(threeD);
    w.Image32->setVisible(!threeD);
    w.Text1->setChecked(!threeD);
    w.Text2->setChecked(threeD);
}

void TMainFormViews::SetFieldOfViewBar(int value) { window_.TrackBar2->setValue(value); }

void TMainFormViews::ShowFieldOfViewText(const QString& text) { window_.Text19->setText(text); }

void TMainFormViews::ShowIsometricPopup(int currentView) {
    popup_->move(8, 8);  // the view's top-left corner
    popup_->SetCurrentView(currentView);
    popup_->show();
    popup_->raise();
}

void TMainFormViews::HideIsometricPopup() { popup_->hide(); }

void TMainFormViews::SetIsometricCurrentView(int currentView) {
    popup_->SetCurrentView(currentView);
    window_.RequestIsometricRefresh();
}

void TMainFormViews::SetViewButtonsBusy(bool busy) {
    window_.Image19->setEnabled(!busy);
    window_.Image25->setEnabled(!busy);
    window_.Image24->setToolTip(busy ? QString() : _TLUM.GetText(183));
}

void TMainFormViews::HideElementPopups() { window_.HideElementPopups(); }

void TMainFormViews::SetStatusHintText(const QString& text) { window_.SetStatusHintText(text); }

void TMainFormViews::SetCursorHidden(bool hidden) {
    if (!window_.ViewPanel) return;
    if (hidden)
        window_.ViewPanel->setCursor(Qt::BlankCursor);
    else
        window_.ViewPanel->unsetCursor();
}

void TMainFormViews::SetWalkThroughInput(bool walking) {
    TTessavoMainForm1& w = window_;
    if (!w.ViewPanel) return;
    if (!walking) {
        walkFrames_.stop();
        // The walker's Esc is seen inside a frame that one of the panel's own
        // handlers asked for: they are put back once that handler has returned.
        QTimer::singleShot(0, this, [this] {
            if (!views_.WalkThroughActive()) window_.Tools().BindViewMouse();
        });
        return;
    }
    // Buttons do nothing; moves turn the walker (the panel's move handler
    // knows the walk-through); keys steer it, not the window's key table.
    w.Tools().BindWalkThroughInput();
    w.ViewPanel->setFocus();
    QCursor::setPos(w.width() / 2, w.height() / 2);
    walkFrames_.start();
}

void TMainFormViews::WalkFrame() {
    if (!views_.WalkThroughActive()) {
        walkFrames_.stop();
        return;
    }
    using namespace view3d::input::keys;
    ViewPanel* panel = window_.ViewPanel;
    if (!panel) return;
    for (int key : {kW, kA, kS, kD, kLeft, kRight, kUp, kDown, kEscape}) {
        if (panel->IsKeyDown(key)) {
            window_.RepaintView();
            return;
        }
    }
}

void TMainFormViews::EndEditorTool() { window_.Tools().EndEditorTool(); }

void TMainFormViews::SetEditorTool(int tool) { window_.Tools().SetEditorTool(tool); }

// ---- the switches ------------------------------------------------------------------------

void TMainFormViews::BindSwitches() {
    TTessavoMainForm1& w = window_;
    connect(w.Text6, &QAbstractButton::clicked, this, [this] {
        window_.Text6->setChecked(false);
        window_.onLightsOn();
    });
    w.TrackBar1->OnChange = [this] { TrackBar1Change(); };
    connect(&w.TimerChangeBrightness, &QTimer::timeout, this, [this] {
        switches_.TimerChangeBrightnessTimer();
        window_.TimerChangeBrightness.stop();
    });
    connect(w.MirroOnTheFloorMode, &QAction::triggered, this, [this] { switches_.MirroOnTheFloorModeExecute(); });
    connect(w.ReflectionUp1, &QAction::triggered, this, [this] { switches_.ReflectionUp1Execute(); });
    connect(w.ReflectionDown1, &QAction::triggered, this, [this] { switches_.ReflectionDown1Execute(); });
    connect(w.RenderInfo1, &QAction::triggered, this, [this] { switches_.RenderInfo1Execute(); });
    connect(w.Image16, &QAbstractButton::clicked, this, [this] { switches_.onCameraAnimationClick(); });
    connect(w.Image32, &QAbstractButton::clicked, this, [this] { switches_.ShowHideMeasuringLines(); });
    connect(w.ShowMeasuringLines, &QAction::triggered, this, [this] { switches_.ShowHideMeasuringLines(); });
    // F5 and F6 come on with the first room being edited.
    for (QAction* a : {w.MirroOnTheFloorMode, w.RenderInfo1, w.ShowMeasuringLines}) a->setEnabled(true);
    for (QWidget* c : std::initializer_list<QWidget*>{w.Text6, w.TrackBar1, w.Image16, w.Image32}) c->setEnabled(true);

    // Help, the logo (the about window) and the edition's address (the
    // question, then the home page).
    connect(w.Image28, &QAbstractButton::clicked, this, [this] { Image28Click(); });
    w.Image28->setEnabled(true);
    w.Image28->setVisible(links_.HasHelpDocument());
    connect(w.Image6, &QAbstractButton::clicked, this, [this] { onHelpClock(); });
    w.Image6->setCursor(Qt::PointingHandCursor);
    w.Image6->setToolTip(_TLUM.GetText(70));
    w.Text15->setText(links_.HasHomePage() ? links_.Settings().homePage : QString());
    w.Text15->setVisible(links_.HasHomePage());
    w.Text15->setCursor(Qt::PointingHandCursor);
    w.Text15->installEventFilter(this);
    w.installEventFilter(this);
}

void TMainFormViews::TrackBar1Change() {
    // Starting a running timer again would put the re-run off.
    if (!window_.TimerChangeBrightness.isActive()) window_.TimerChangeBrightness.start();
}

bool TMainFormViews::PhotoRenderSupported() const { return window_.PhotoRenderSupported; }

void TMainFormViews::ShowLightingControls() {
    window_.Rectangle3->setVisible(false);
    window_.Layout21->setVisible(true);
    // Drawn now: the photo takes a while, and no events are taken meanwhile.
    window_.TopBar->repaint();
    window_.ViewToolbar->repaint();
}

void TMainFormViews::SetBusyCursor(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TMainFormViews::ShowCollisionControl(bool on) {
    // Off: a crossed-out picture without hover effect.
    window_.Image16->setIconName(on ? QStringLiteral("collision") : QStringLiteral("collision-off"));
    window_.Image16->setHoverEnabled(on);
}

void TMainFormViews::ShowMeasuringLines(bool shown) {
    window_.Image32->setActive(shown);
    window_.Image32->setHoverEnabled(!shown);
}

// ---- help, the logo, the about window -----------------------------------------------------

void TMainFormViews::onHelpClock() {
    TAboutForm1 about(&window_);
    about.SetLinks(&links_, [this] { window_.onMainFormMinimize(); });
    tessavo::ui::RunModalWindow(about, QStringLiteral("TAboutForm1"), 1, [] { return 1; });
}

void TMainFormViews::onLogoClick() {
    links_.onLogoClick([this] { window_.onMainFormMinimize(); });
}

void TMainFormViews::Image28Click() { links_.Image28Click(); }

void TMainFormViews::onMainFormResize() { window_.ResetLeftPanelLayout(); }

bool TMainFormViews::eventFilter(QObject* watched, QEvent* event) {
    TTessavoMainForm1& w = window_;
    if (watched == w.GfxParentPanel1 && event->type() == QEvent::Wheel) {
        views_.onMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y(), true);
        return true;
    }
    if (watched == w.Text15 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        onLogoClick();
        return true;
    }
    if (watched == w.ProjectNameTextBox && event->type() == QEvent::MouseButtonDblClick) {
        onProjectNameDblClick();
        return true;
    }
    if (watched == w.ProjectNameEdit) {
        if (event->type() == QEvent::KeyPress) {
            // Esc and Enter belong to the box here, not to the window's key table.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                onEditProjectNameKeyUp(key);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Escape) onEditProjectNameKeyUp(key);
        }
    }
    if (watched == &w && event->type() == QEvent::Resize) onMainFormResize();
    return QObject::eventFilter(watched, event);
}

// ---- the main window's commands that arrive here ------------------------------------------------

void TTessavoMainForm1::onLightsOn() {
    if (ViewsUi) ViewsUi->Switches().onLightsOn();
}

void TTessavoMainForm1::ExitWalkThroughMode() {
    if (ViewsUi) ViewsUi->Views().ExitWalkThroughMode();
}

// ---- controls ----------------------------------------------------------------------

tessavo::ui::PictureButton* TMainFormViews::NewRoomButton() const { return window_.Image8; }
tessavo::ui::PictureButton* TMainFormViews::OpenButton() const { return window_.Image10; }
tessavo::ui::PictureButton* TMainFormViews::SaveButton() const { return window_.Image11; }
QLabel* TMainFormViews::ProjectNameBox() const { return window_.ProjectNameTextBox; }
QLineEdit* TMainFormViews::ProjectNameEditor() const { return window_.ProjectNameEdit; }
tessavo::ui::PictureButton* TMainFormViews::LogoButton() const { return window_.Image6; }
QPushButton* TMainFormViews::PlanTab() const { return window_.Text1; }
QPushButton* TMainFormViews::ThreeDTab() const { return window_.Text2; }
QPushButton* TMainFormViews::LightingTab() const { return window_.Text6; }
tessavo::ui::TrackBar* TMainFormViews::ZoomBar() const { return window_.ZoomBar; }
QWidget* TMainFormViews::AnimationButtons() const { return window_.Layout13; }
tessavo::ui::PictureButton* TMainFormViews::PersonButton() const { return window_.Image19; }
tessavo::ui::PictureButton* TMainFormViews::OrbitButton() const { return window_.Image25; }
tessavo::ui::PictureButton* TMainFormViews::OrbitZoomButton() const { return window_.Image24; }
tessavo::ui::PictureButton* TMainFormViews::ShowAllButton() const { return window_.Image27; }
tessavo::ui::PictureButton* TMainFormViews::WalkButton() const { return window_.Image33; }
tessavo::ui::TrackBar* TMainFormViews::FieldOfViewBar() const { return window_.TrackBar2; }
QLabel* TMainFormViews::FieldOfViewText() const { return window_.Text19; }
tessavo::ui::PictureButton* TMainFormViews::FieldOfViewResetButton() const { return window_.Image34; }
tessavo::ui::PictureButton* TMainFormViews::DimensionLinesButton() const { return window_.Image32; }
tessavo::ui::PictureButton* TMainFormViews::CollisionButton() const { return window_.Image16; }
QWidget* TMainFormViews::BrightnessControls() const { return window_.Layout21; }
tessavo::ui::TrackBar* TMainFormViews::BrightnessBar() const { return window_.TrackBar1; }
bool TMainFormViews::BrightnessChangePending() const { return window_.TimerChangeBrightness.isActive(); }
QAction* TMainFormViews::ReflectionUpAction() const { return window_.ReflectionUp1; }
