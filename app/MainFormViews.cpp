// The view band, the display switches, help, the logo and the about window
// of the main window, and the shell's small windows (see MainFormViews.h).
#include "app/MainFormViews.h"
#include "platform/trace/Trace.h"


#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormWidgets.h"
#include "app/ViewPanel.h"
#include "app/forms/AboutForm.h"
#include "app/forms/AskFileName.h"
#include "app/forms/ConsoleForm.h"
#include "app/forms/ImagePreviewForm.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/ProjectsGalleryForm.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/thread/Worker.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/ZoomWindow.h"
#include "view3d/MyOpenGL.h"
#include "viewinput/WalkCamera.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

using tessavo::app::group;
using tessavo::app::label;
using tessavo::app::separator;
using tessavo::app::tabButton;
using tessavo::app::toolButton;
using tessavo::ui::PictureButton;

namespace {

// Keeps a group of buttons out of its row while every one of them is
// hidden, as the buttons were when they sat in the row one by one: a shown
// group with nothing in it would still take the row's spacing.
class ShownWithItsButtons final : public QObject {
public:
    // The group is made the parent, so Qt deletes this helper with it and no pointer has to be
    // kept. Direct children present at this moment get the filter; a button added to the group
    // later would be counted by Update but its own showing and hiding would go unnoticed.
    // Construct it after the group has been filled.
    explicit ShownWithItsButtons(QWidget* group) : QObject(group), group_(group) {
        for (QWidget* button : Buttons()) button->installEventFilter(this);
        Update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShowToParent and HideToParent arrive when a button itself is shown or hidden, even while
        // the group around it is hidden. Plain Show events do not reach a child of a hidden
        // parent, so with them a group once hidden could not come back.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) Update();
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QWidget*> Buttons() const { return group_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }
    void Update() {
        const QList<QWidget*> buttons = Buttons();
        // isHidden tells whether the button itself was hidden. isVisible would be false for each
        // button of a hidden group, and the group would then stay hidden for good.
        const bool any = std::any_of(buttons.begin(), buttons.end(), [](QWidget* b) { return !b->isHidden(); });
        // The two values are equal exactly when the group is in the wrong state: a button to show
        // (true) in a hidden group (true), or none (false) in a group not hidden (false).
        // Otherwise nothing is called.
        if (any == group_->isHidden()) group_->setVisible(any);
    }
    QWidget* group_;
};

}  // namespace

// The window is both the Qt parent and the reference used by nearly every method, so it has to
// outlive this object. The edition settings are read once here and stay in links_, which the about
// windows later point to.
TMainFormViews::TMainFormViews(TTessavoMainForm1& window)
    : QObject(&window), window_(window), links_(tessavo::app::ReadEditionSettings()) {
    // The same text that ApplyTexts puts in the name box, so the stored name and the shown one
    // agree at the start.
    projectName_ = _TLUM.GetText(230);
}

// ---- building ------------------------------------------------------------------------

QWidget* TMainFormViews::BuildProjectName(QWidget* parent) {
    // The name's label and its edit box are stacked in one column with no spacing, so that the
    // editor can take the label's place. The editor starts hidden, and EndProjectNameEdit puts the
    // pair into its resting state.
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("ProjectNameLayout"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ProjectNameTextBox = label(box, "ProjectNameTextBox", "value");
    ProjectNameTextBox->setMinimumWidth(140);
    ProjectNameTextBox->setMaximumWidth(220);
    ProjectNameEdit = new QLineEdit(box);
    ProjectNameEdit->setObjectName(QStringLiteral("ProjectNameEdit"));
    ProjectNameEdit->setMaximumWidth(220);
    ProjectNameEdit->setVisible(false);
    column->addWidget(ProjectNameTextBox);
    column->addWidget(ProjectNameEdit);
    EndProjectNameEdit();
    return box;
}

QWidget* TMainFormViews::BuildFileCommands(QWidget* parent) {
    QHBoxLayout* row = nullptr;
    QWidget* commands = group(parent, "FileCommands", &row);
    row->setSpacing(4);
    // Unlike open and save below, this button is not switched off while it waits to be bound.
    Image8 = toolButton(commands, "Image8", "new");
    Image10 = toolButton(commands, "Image10", "open");
    Image11 = toolButton(commands, "Image11", "save");
    for (QWidget* w : {Image8, Image10, Image11}) row->addWidget(w);
    // Open and save come on with their commands (Bind).
    Image10->setEnabled(false);
    Image11->setEnabled(false);
    return commands;
}

// The parts are widgets made elsewhere, and each may be null when the edition or the window has
// none; adding them to a layout here moves them under that layout's widget. The order of the
// addWidget calls is the order on the screen from left to right. CreateActions also runs from
// here, so ApplyTexts and Bind need this method to have run before them.
QWidget* TMainFormViews::BuildViewBand(QWidget* parent, const BandParts& parts) {
    // The view tabs, then the view's commands. Where both do not fit on one
    // row (a laptop's screen, the cupboard tab or the tile layout button
    // shown) the commands go to a second row instead of squeezing the tabs
    // until their names are cut.
    ViewToolbar = new QWidget(parent);
    ViewToolbar->setObjectName(QStringLiteral("ViewToolbar"));
    ViewToolbar->setProperty("role", QStringLiteral("panelheader"));
    ViewToolbar->setAttribute(Qt::WA_StyledBackground);
    auto* rows = new QGridLayout(ViewToolbar);
    rows->setContentsMargins(6, 3, 6, 3);
    rows->setHorizontalSpacing(3);
    rows->setVerticalSpacing(2);
    // The column of the commands takes the spare width, and the tabs keep the width they ask for.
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
    // The band starts as ShowViewBand(true) leaves it: Text2 checked, Text1 not, and Image32
    // hidden a few lines below. Change these starting values together.
    Text2->setChecked(true);
    for (QWidget* w : {Text1, Text2, Text6}) tabsRow->addWidget(w);
    if (parts.cupboardTab) tabsRow->addWidget(parts.cupboardTab);
    Image32 = toolButton(Layout6, "Image32", "measure");
    Image32->setVisible(false);
    tabsRow->addWidget(Image32);
    rows->addWidget(Layout6, 0, 0);
    rows->addWidget(ViewCommands, 0, 1);
    QFrame* afterTabs = separator(ViewCommands);
    band->addWidget(afterTabs);
    if (parts.tools) {
        // Not stored, because the tools group owns it. It has to come after the group's buttons
        // exist, since it looks them up once when it is made.
        new ShownWithItsButtons(parts.tools);
        band->addWidget(parts.tools);
        band->addWidget(separator(ViewCommands));
    }
    ZoomOutTool = toolButton(ViewCommands, "ZoomOutTool", "zoom-out");
    ZoomBar_ = new tessavo::ui::TrackBar(Qt::Horizontal, ViewCommands);
    ZoomBar_->setObjectName(QStringLiteral("ZoomBar"));
    ZoomBar_->setRange(-160, 75);
    // OnChange is still empty for the three bars while they are built, so these starting values do
    // not reach any command. BindViews and BindSwitches attach the handlers later.
    ZoomBar_->setValue(-50);
    ZoomBar_->setFixedWidth(80);  // the band holds every tab and command at 1366 pixels
    ZoomInTool = toolButton(ViewCommands, "ZoomInTool", "zoom-in");
    for (QWidget* w : std::initializer_list<QWidget*>{ZoomOutTool, ZoomBar_, ZoomInTool}) band->addWidget(w);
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
    // The starting value and the text set on Text19 below must agree; after this the text changes
    // through ShowFieldOfViewText.
    TrackBar2->setValue(45);
    TrackBar2->setFixedWidth(64);
    Text19 = label(Layout23, "Text19", "muted");
    Text19->setText(QStringLiteral("45°"));
    Text19->setFixedWidth(30);
    Image34 = toolButton(Layout23, "Image34", "rotate-left");
    Image34->setPictureSize({24, 24});
    for (QWidget* w : std::initializer_list<QWidget*>{TrackBar2, Text19, Image34}) fov->addWidget(w);
    band->addWidget(Layout23);
    if (parts.tileLayout) band->addWidget(parts.tileLayout);
    QHBoxLayout* brightness = nullptr;
    Layout21 = group(ViewCommands, "Layout21", &brightness);
    auto* sun = new QLabel(Layout21);
    sun->setPixmap(QPixmap::fromImage(
        tessavo::ui::RenderIcon(QStringLiteral("lights"), {18, 18}, ViewCommands->devicePixelRatioF())));
    TrackBar1 = new tessavo::ui::TrackBar(Qt::Horizontal, Layout21);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(-30, 130);
    TrackBar1->setValue(30);
    TrackBar1->setFixedWidth(110);
    brightness->addWidget(sun);
    brightness->addWidget(TrackBar1);
    Layout21->setVisible(false);
    // The brightness bar comes and goes with the lighting view: its room is
    // kept, so that the 3D view is not resized under the lit picture (a
    // resize draws a normal frame over it).
    QSizePolicy keep = Layout21->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Layout21->setSizePolicy(keep);
    band->addWidget(Layout21);
    band->addStretch(1);
    if (parts.cupboardCommands) band->addWidget(parts.cupboardCommands);
    new tessavo::app::BandRows(ViewToolbar, rows, Layout6, ViewCommands, afterTabs);

    // The commands come on as they are bound (Bind).
    for (QWidget* c : std::initializer_list<QWidget*>{Text1, Text2, Text6, ZoomOutTool, ZoomBar_, ZoomInTool, Image19,
                                                       Image25, Image24, Image27, Image33, TrackBar2, Image34, Image32,
                                                       TrackBar1})
        c->setEnabled(false);
    CreateActions();
    return ViewToolbar;
}

void TMainFormViews::CreateActions() {
    // Hands the new action back so that a shortcut can be chained to the call. The window is its
    // parent and also holds it in its action list; without addAction the shortcut would not be
    // heard. A disabled action ignores its shortcut, so the keys do nothing before Bind.
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(&window_);
        action->setObjectName(QString::fromLatin1(name));
        window_.addAction(action);  // shortcuts work anywhere in the window
        action->setEnabled(false);  // until Bind
        return action;
    };
    make(ShowMeasuringLines_, "ShowMeasuringLines");
    make(MirroOnTheFloorMode, "MirroOnTheFloorMode")->setShortcut(Qt::Key_F4);
    make(ReflectionUp1, "ReflectionUp1")->setShortcut(Qt::Key_F5);
    make(ReflectionDown1, "ReflectionDown1")->setShortcut(Qt::Key_F6);
    make(RenderInfo1, "RenderInfo1")->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
}

// Goes through widgets made by BuildProjectName, BuildFileCommands and BuildViewBand without
// checking them for null, so it must run after all three.
void TMainFormViews::ApplyTexts() {
    auto T = [](int number) { return _TLUM.GetText(number); };
    const std::pair<QWidget*, int> hints[] = {
        {Image8, 26},  {Image10, 30}, {Image11, 31}, {ZoomOutTool, 39}, {ZoomInTool, 40}, {Image19, 182},
        {Image24, 183}, {Image25, 184}, {Text1, 207}, {Text2, 208},     {Text6, 320},      {Image32, 159},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(T(number));
    // The button Image32 and this action carry the same text because both end in
    // ShowHideMeasuringLines.
    ShowMeasuringLines_->setToolTip(T(159));
    Text1->setText(T(180));
    Text2->setText(T(181));
    Text6->setText(T(316));
    ProjectNameTextBox->setText(T(230));
}

// Joins the built controls to a document. The order matters: frame_ is read by BindSwitches,
// document_ by MakeShellWindows, and views_ and switches_ are used by the handlers that the last
// calls connect. The buttons are enabled at the end of that chain, so a click cannot arrive while
// its command object is still missing. Undone by DocumentGoing.
void TMainFormViews::Bind(TObjectsManager& document, const WindowControls& controls) {
    frame_ = controls;
    document_ = &document;
    projects_ = std::make_unique<tessavo::app::ProjectCommands>(document, *this);
    openTask_ = std::make_unique<tessavo::platform::Worker>();
    // The lambda holds a plain pointer to the worker, so openTask_ must stay alive for as long as
    // projects_ may start work. The result of Start goes back to the caller.
    projects_->RunInBackground = [task = openTask_.get()](std::function<void()> work, std::function<void()> then) {
        return task->Start(std::move(work), std::move(then));
    };
    // A zero timer: the window's own events (the wait window's frames, the
    // socket of the open-project service, timers) come between two slices.
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, [this] {
        // The step is taken out of the member before it runs, because it may call RunInSlices
        // itself. That assigns sliceStep_, and would otherwise destroy the function in the middle
        // of its own call. The member is then emptied explicitly, as a moved-from std::function
        // has no promised value.
        std::function<bool()> step = std::move(sliceStep_);
        sliceStep_ = nullptr;
        // A step returns true when its work is finished. If it has started other slices before
        // that, RunInSlices has already started the timer for them.
        if (!step || step()) return;
        // Unless the step began other slices of its own.
        if (!sliceStep_) sliceStep_ = std::move(step);
        // Reached when the step returned false. With sliceStep_ still empty the same step is put
        // back and runs again; if the step has set a new one, that one runs next and the old one
        // is dropped.
        slices_.start();
    });
    projects_->RunInSlices = [this](std::function<bool()> step) {
        // There is room for one step: a new one replaces a step that is still waiting.
        sliceStep_ = std::move(step);
        slices_.start();
    };
    // Shares the animation of the zoom window tool, so the tools panel and its commands must exist
    // before Bind is called.
    views_ = std::make_unique<tessavo::app::ViewCommands>(document, *this, window_.Tools().Commands().ZoomWindow().Animation());
    switches_ = std::make_unique<tessavo::app::DisplaySwitches>(document, *this);
    // The band follows the view's modes through them.
    SceneFollowerOf(document).Scene().State().AddObserver(views_.get());
    SceneFollowerOf(document).Scene().State().AddObserver(switches_.get());
    // The area texts come and go with the lighting view, as the brightness
    // bar does: their room is kept too.
    QWidget* areas = window_.AreaTexts();
    QSizePolicy keep = areas->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    areas->setSizePolicy(keep);
    MakeShellWindows();
    BindProjects();
    BindViews();
    BindSwitches();
}

// Must be called while the document still exists, because the observers are taken off its scene.
// Without a bound document it returns at once, so it may be called before Bind or twice; the
// destructor relies on this when the owner has already called it.
void TMainFormViews::DocumentGoing() {
    if (!document_) return;
    SceneFollowerOf(*document_).Scene().State().RemoveObserver(views_.get());
    SceneFollowerOf(*document_).Scene().State().RemoveObserver(switches_.get());
    // The gallery window stays alive after the document has gone, so it has to let go of its
    // pointer here.
    if (gallery_) gallery_->SetDocument(nullptr);
    // The commands go with the document they work on, an open under way first.
    EndOpenWork();
    // Taken down in the reverse order of their making in Bind.
    switches_.reset();
    views_.reset();
    projects_.reset();
    document_ = nullptr;
}

TMainFormViews::~TMainFormViews() {
    DocumentGoing();
    // The timers' handlers use views_ and switches_, which DocumentGoing has just destroyed.
    walkFrames_.stop();
    brightnessChange_.stop();
    // The bars outlive this object (they are the window's children).
    for (tessavo::ui::TrackBar* bar : {ZoomBar_, TrackBar2, TrackBar1})
        if (bar) bar->OnChange = nullptr;
    for (QWidget* w : {static_cast<QWidget*>(gallery_.get()), static_cast<QWidget*>(askFileName_.get()),
                       static_cast<QWidget*>(about_.get()), static_cast<QWidget*>(priceBox_.get()),
                       static_cast<QWidget*>(imagePreview_.get()), static_cast<QWidget*>(console_.get()),
                       static_cast<QWidget*>(bigPreview_.get()), static_cast<QWidget*>(keyboard_.get())}) {
        if (w) w->hide();
    }
    // The pointers are shared by the whole program, so each is cleared only if it still points to
    // the window owned here; one that has since been set to another window is left alone. This has
    // to happen in the destructor's body, as the windows themselves are destroyed with the members
    // right after it.
    if (ProjectsGalleryForm1 == gallery_.get()) ProjectsGalleryForm1 = nullptr;
    if (AskFileName == askFileName_.get()) AskFileName = nullptr;
    if (AboutForm1 == about_.get()) AboutForm1 = nullptr;
    if (Form1 == priceBox_.get()) Form1 = nullptr;
    if (ImagePreviewForm == imagePreview_.get()) ImagePreviewForm = nullptr;
    if (ConsoleForm == console_.get()) ConsoleForm = nullptr;
    if (BigPrevForm1 == bigPreview_.get()) BigPrevForm1 = nullptr;
    if (KeyboardForm1 == keyboard_.get()) KeyboardForm1 = nullptr;
}

// Each window is owned by its unique_ptr and also published through a global pointer that does not
// own it. The destructor clears those globals again, so a window added here needs its line in both
// lists there: the hiding and the clearing.
void TMainFormViews::MakeShellWindows() {
    QWidget* owner = &window_;
    gallery_ = std::make_unique<TProjectsGalleryForm1>(owner);
    gallery_->SetDocument(document_);
    ProjectsGalleryForm1 = gallery_.get();
    askFileName_ = std::make_unique<TAskFileName>(owner);
    AskFileName = askFileName_.get();
    about_ = std::make_unique<TAboutForm1>(owner);
    // The about window receives the address of a member, so it must not be used after this object
    // has gone. Minimizing is passed in as a callback, which keeps the links free of the main
    // window.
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
    // A child of the view's frame, so the position set in ShowIsometricPopup counts from the
    // frame's corner and not from the screen's. It belongs to the frame, which is why the
    // destructor does not delete it.
    popup_ = new TIsometricProjectionForm(window_.ViewFrame());
    popup_->hide();
    window_.SetIsometricPopup(popup_);
    connect(popup_, &TIsometricProjectionForm::clicked, this,
            [this](int tag) { views_->onIsometricProjectionClick(tag); });

    connect(ZoomInTool, &QAbstractButton::clicked, this, [this] { views_->onGlZoomInExecute(); });
    connect(ZoomOutTool, &QAbstractButton::clicked, this, [this] { views_->onZoomOutExecute(); });
    ZoomBar_->OnChange = [this] { views_->ZoomBarChange(static_cast<float>(ZoomBar_->value())); };
    // Connected to clicked, not toggled: setChecked does not emit clicked, so ShowViewBand can
    // mark the right tab without running the tab's command again.
    connect(Text1, &QAbstractButton::clicked, this, [this] { views_->onTab2DClick(); });
    connect(Text2, &QAbstractButton::clicked, this, [this] { views_->onWidok3DClick(); });
    connect(Image19, &QAbstractButton::clicked, this, [this] { views_->Image19Click(); });
    connect(Image25, &QAbstractButton::clicked, this, [this] { views_->Image25Click(); });
    connect(Image24, &QAbstractButton::clicked, this, [this] { views_->Image24Click(); });
    connect(Image27, &QAbstractButton::clicked, this, [this] { views_->onPokazCalosc(); });
    connect(Image33, &QAbstractButton::clicked, this, [this] { views_->Image33Click(); });
    TrackBar2->OnChange = [this] { views_->TrackBar2Change(static_cast<float>(TrackBar2->value())); };
    connect(Image34, &QAbstractButton::clicked, this, [this] { views_->Image34Click(); });
    // The panel leaves the wheel to its parents: turned over the view, it zooms.
    window_.ViewFrame()->installEventFilter(this);
    // One tick each 16 ms is about 62 per second (1000 / 16 = 62.5). The timer is set up here but
    // runs only during a walk-through.
    walkFrames_.setInterval(16);
    connect(&walkFrames_, &QTimer::timeout, this, &TMainFormViews::WalkFrame);

    // Text6, TrackBar1 and Image32 are left out, because their commands belong to the switches;
    // BindSwitches enables them.
    for (QWidget* c : std::initializer_list<QWidget*>{ZoomInTool, ZoomOutTool, ZoomBar_, Text1, Text2, Image19, Image25,
                                                       Image24, Image27, Image33, TrackBar2, Image34}) {
        c->setEnabled(true);
    }
}

void TMainFormViews::LeaveCupboardMode() {
    window_.Cupboards().LeaveCupboardMode();
    // The lighting view hid the area texts until a tab is clicked.
    window_.AreaTexts()->setVisible(true);
    // Shown whichever tab is current. ShowViewBand(false) hides these buttons for the plan, so
    // calling this method after it would bring them back there.
    Layout13->setVisible(true);
}

// Turns the band over between the plan and the 3D view. With false, the walk button, the field of
// view group, show-all, the zoom window button and the animations go, the measuring button comes,
// and Text1 is checked instead of Text2. The lighting tab is not touched.
void TMainFormViews::ShowViewBand(bool threeD) {
    // The zoom window button comes from the window's controls and may be null; the others were
    // made in BuildViewBand.
    for (QWidget* c : std::initializer_list<QWidget*>{Image33, Layout23, Image27, frame_.zoomWindow, Layout13})
        if (c) c->setVisible(threeD);
    Image32->setVisible(!threeD);
    Text1->setChecked(!threeD);
    Text2->setChecked(threeD);
}

// The bar's change handler stays attached here, unlike in MoveZoomBarBy.
void TMainFormViews::SetFieldOfViewBar(int value) { TrackBar2->setValue(value); }

void TMainFormViews::ShowFieldOfViewText(const QString& text) { Text19->setText(text); }

void TMainFormViews::ShowIsometricPopup(int currentView) {
    popup_->move(8, 8);  // the view's top-left corner
    // The current view is set before the popup is shown, so it does not appear with the old one
    // marked. It is then raised because other children of the frame may lie over it.
    popup_->SetCurrentView(currentView);
    popup_->show();
    popup_->raise();
}

void TMainFormViews::HideIsometricPopup() { popup_->hide(); }

void TMainFormViews::SetIsometricCurrentView(int currentView) {
    popup_->SetCurrentView(currentView);
    window_.RequestIsometricRefresh();
}

// The buttons are not treated alike: Image19 and Image25 are disabled while busy, whereas Image24
// stays enabled and just loses its tooltip. Text 183 is the one ApplyTexts gave it.
void TMainFormViews::SetViewButtonsBusy(bool busy) {
    Image19->setEnabled(!busy);
    Image25->setEnabled(!busy);
    Image24->setToolTip(busy ? QString() : _TLUM.GetText(183));
}

void TMainFormViews::HideElementPopups() { window_.HideElementPopups(); }

void TMainFormViews::SetStatusHintText(const QString& text) { window_.SetStatusHintText(text); }

void TMainFormViews::SetCursorHidden(bool hidden) {
    // Hidden wherever it is, from the walk button's click on: it sits over
    // the button while the camera moves in, and in the middle of the view
    // while walking.
    hiddenCursor_.Set(hidden);
}

// Switches the view's input between walking and normal use. Without a view panel nothing is
// changed in either direction.
void TMainFormViews::SetWalkThroughInput(bool walking) {
    TTessavoMainForm1& w = window_;
    ::ViewPanel* panel = w.View();
    if (!panel) return;
    if (!walking) {
        walkFrames_.stop();
        // The walker's Esc is seen inside a frame that one of the panel's own
        // handlers asked for: they are put back once that handler has returned.
        QTimer::singleShot(0, this, [this] {
            // Asked again because a new walk may have begun before this delayed call runs; normal
            // mouse handlers would then replace the walker's. With this object as the timer's
            // context, the call is dropped if the object is destroyed first.
            if (!views_->WalkThroughActive()) window_.Tools().BindViewMouse();
        });
        return;
    }
    // Buttons do nothing; moves turn the walker (the panel's move handler
    // knows the walk-through); keys steer it, not the window's key table.
    w.Tools().BindWalkThroughInput();
    // Key presses go to the widget with the focus, and WalkFrame asks this panel which keys are
    // down.
    panel->setFocus();
    // The mouse look measures from the middle of the client area: the
    // cursor starts there, wherever the window is on the screen.
    QCursor::setPos(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2)));
    walkFrames_.start();
}

// Runs on each tick of walkFrames_ and asks for a new picture while a steering key is held; with
// no key down the view is not redrawn. It does not move the camera itself. It also stops its own
// timer if the walk has ended by another way than SetWalkThroughInput(false).
void TMainFormViews::WalkFrame() {
    if (!views_->WalkThroughActive()) {
        walkFrames_.stop();
        return;
    }
    using namespace tessavo::viewinput::keys;
    ::ViewPanel* panel = window_.View();
    if (!panel) return;
    // Esc is not polled: its press asks for a frame itself.
    for (int key : {kW, kA, kS, kD, kLeft, kRight, kUp, kDown}) {
        // One held key is enough. With W and Left down together, the first match asks for the
        // frame and the loop ends, so a tick requests at most one repaint.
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
    // The click has already checked the tab, so it is unchecked before the command runs; if the
    // lighting view does not open, the tab is not left looking chosen. The call goes through the
    // window's onLightsOn, which comes back to switches_.
    connect(Text6, &QAbstractButton::clicked, this, [this] {
        Text6->setChecked(false);
        window_.onLightsOn();
    });
    TrackBar1->OnChange = [this] { TrackBar1Change(); };
    brightnessChange_.setInterval(250);
    connect(&brightnessChange_, &QTimer::timeout, this, [this] {
        // The timer is stopped after the work, not before, so BrightnessChangePending stays true
        // for the whole run and LightingRenderUnderWay shows no gap between the waiting and the
        // rendering.
        switches_->TimerChangeBrightnessTimer();
        brightnessChange_.stop();
    });
    connect(MirroOnTheFloorMode, &QAction::triggered, this, [this] { switches_->MirroOnTheFloorModeExecute(); });
    connect(ReflectionUp1, &QAction::triggered, this, [this] { switches_->ReflectionUp1Execute(); });
    connect(ReflectionDown1, &QAction::triggered, this, [this] { switches_->ReflectionDown1Execute(); });
    connect(RenderInfo1, &QAction::triggered, this, [this] { switches_->RenderInfo1Execute(); });
    // The collision button, the help button, the logo and the address are handed in through
    // WindowControls and may be null, so each is tested before use.
    if (frame_.collision) {
        connect(frame_.collision, &QAbstractButton::clicked, this, [this] { switches_->onCameraAnimationClick(); });
        frame_.collision->setEnabled(true);
    }
    connect(Image32, &QAbstractButton::clicked, this, [this] { switches_->ShowHideMeasuringLines(); });
    connect(ShowMeasuringLines_, &QAction::triggered, this, [this] { switches_->ShowHideMeasuringLines(); });
    // F5 and F6 come on with the first room being edited.
    for (QAction* a : {MirroOnTheFloorMode, RenderInfo1, ShowMeasuringLines_}) a->setEnabled(true);
    for (QWidget* c : std::initializer_list<QWidget*>{Text6, TrackBar1, Image32}) c->setEnabled(true);

    // Help, the logo (the about window) and the edition's address (the
    // question, then the home page).
    if (PictureButton* help = frame_.help) {
        connect(help, &QAbstractButton::clicked, this, [this] { Image28Click(); });
        help->setEnabled(true);
        // Without a help document in the edition the button is hidden, although it is enabled.
        help->setVisible(links_.HasHelpDocument());
    }
    if (PictureButton* logo = frame_.logo) {
        // The logo opens the about window through onHelpClock. The method called onLogoClick
        // serves the web address instead, by way of eventFilter.
        connect(logo, &QAbstractButton::clicked, this, [this] { onHelpClock(); });
        logo->setCursor(Qt::PointingHandCursor);
        logo->setToolTip(_TLUM.GetText(70));
    }
    if (QLabel* address = frame_.webAddress) {
        address->setText(links_.HasHomePage() ? links_.Settings().homePage : QString());
        address->setVisible(links_.HasHomePage());
        address->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so its mouse release is caught in eventFilter.
        address->installEventFilter(this);
    }
    // For the window's Resize events, which eventFilter passes on to onMainFormResize.
    window_.installEventFilter(this);
}

// Gathers the changes of a dragged bar into one run. Changes at 0, 100 and 200 ms give a single
// run at about 250 ms; the first change after that run starts the timer again. A long drag
// therefore updates the picture along the way and not just at its end.
void TMainFormViews::TrackBar1Change() {
    // Starting a running timer again would put the re-run off.
    if (!brightnessChange_.isActive()) brightnessChange_.start();
}

bool TMainFormViews::PhotoRenderSupported() const { return photoRenderSupported_; }

void TMainFormViews::ShowActivationHints() {
    Image33->setToolTip(_TLUM.GetText(328));
    // Replaces the lighting tab's usual tooltip, text 320 from ApplyTexts, so this has to run
    // after it.
    if (!photoRenderSupported_) Text6->setToolTip(_TLUM.GetText(272));
}

void TMainFormViews::ShowLightingControls() {
    QWidget* areas = window_.AreaTexts();
    // The area texts lose their picture but not their room, thanks to the size policy set in Bind;
    // LeaveCupboardMode shows them again.
    areas->setVisible(false);
    Layout21->setVisible(true);
    // Drawn now: the photo takes a while, and no events are taken meanwhile.
    if (QWidget* band = areas->parentWidget()) band->repaint();
    // repaint draws at once, while update would wait for the event loop, which does not run until
    // the photo is done.
    ViewToolbar->repaint();
    // Where the bar stands once laid out: what a measurement from outside
    // needs to move it as a person would.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The lighting view may have been left again before this runs.
            if (!TrackBar1->isVisible()) return;
            const QPoint at = TrackBar1->mapToGlobal(QPoint(0, 0));
            // Four numbers: the bar's left and top on the screen, then its width and height.
            tessavo::platform::Trace("app", "lighting view: brightness bar at " + std::to_string(at.x()) + " " +
                                                std::to_string(at.y()) + " " + std::to_string(TrackBar1->width()) +
                                                " " + std::to_string(TrackBar1->height()));
        },
        Qt::QueuedConnection);
}

void TMainFormViews::DrawLitView(TMyOpenGL&) { window_.DrawLitView(); }

void TMainFormViews::MoveZoomBarBy(float amount) {
    // Keeps the bar's change handler out until the end of the scope, so that a zoom made by a
    // command does not come back through ZoomBarChange as a second one. It has to be declared
    // before setValue. For example, from -50 an amount of 10 moves the bar to -40.
    tessavo::ui::DetachChange quiet(*ZoomBar_);
    ZoomBar_->setValue(ZoomBar_->value() + amount);
}

// There is no counterpart here that disables them: once on, F5 and F6 stay on.
void TMainFormViews::EnableReflectionKeys() {
    ReflectionUp1->setEnabled(true);
    ReflectionDown1->setEnabled(true);
}

void TMainFormViews::SetBusyCursor(bool busy) { busyCursor_.Set(busy); }

void TMainFormViews::ShowCollisionControl(bool on) {
    if (!frame_.collision) return;
    // Off: a crossed-out picture without hover effect.
    frame_.collision->setIconName(on ? QStringLiteral("collision") : QStringLiteral("collision-off"));
    frame_.collision->setHoverEnabled(on);
}

void TMainFormViews::ShowMeasuringLines(bool shown) {
    // While the lines are shown the button is lit and has no hover effect; while they are hidden
    // it is the other way round.
    Image32->setActive(shown);
    Image32->setHoverEnabled(!shown);
}

// ---- help, the logo, the about window -----------------------------------------------------

void TMainFormViews::onHelpClock() {
    // A window of its own for this one call, apart from about_, which AboutForm1 points to. It
    // lives on the stack until RunModalWindow returns, and the links it points to outlast it.
    TAboutForm1 about(&window_);
    about.SetLinks(&links_, [this] { window_.onMainFormMinimize(); });
    tessavo::ui::RunModalWindow(about, QStringLiteral("TAboutForm1"), 1, [] { return 1; });
}

void TMainFormViews::onLogoClick() {
    links_.onLogoClick([this] { window_.onMainFormMinimize(); });
}

void TMainFormViews::Image28Click() { links_.Image28Click(); }

void TMainFormViews::onMainFormResize() { window_.ResetLeftPanelLayout(); }

// Serves the view's frame, the web address, the project name's label and editor, and the main
// window. Returning true keeps an event from its widget; whatever is not claimed goes on to the
// base class.
bool TMainFormViews::eventFilter(QObject* watched, QEvent* event) {
    TTessavoMainForm1& w = window_;
    if (watched == w.ViewFrame() && event->type() == QEvent::Wheel) {
        // angleDelta counts in eighths of a degree, so one notch of a common wheel gives 120, or
        // -120 when turned the other way.
        views_->onMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y(), true);
        return true;
    }
    // The address label may be null, so a null watched object is ruled out before the two are
    // compared. The click counts on release, and for the left button alone.
    if (watched && watched == frame_.webAddress && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        onLogoClick();
        return true;
    }
    if (watched == ProjectNameTextBox && event->type() == QEvent::MouseButtonDblClick) {
        onProjectNameDblClick();
        return true;
    }
    if (watched == ProjectNameEdit) {
        if (event->type() == QEvent::KeyPress) {
            // Esc and Enter belong to the box here, not to the window's key table.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Esc is dealt with on its press, and its release is skipped further down so that it
            // is not handled twice.
            if (key == Qt::Key_Escape) {
                onEditProjectNameKeyUp(key);
                return true;
            }
            // The press of Enter is swallowed here and its release does the work below. Other keys
            // go through to the editor as usual, and their release is reported as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Escape) onEditProjectNameKeyUp(key);
        }
    }
    // Not swallowed: the window still has to handle its own resize after the left panel has been
    // laid out again.
    if (watched == &w && event->type() == QEvent::Resize) onMainFormResize();
    return QObject::eventFilter(watched, event);
}

// ---- the main window's commands that arrive here ------------------------------------------------

void TTessavoMainForm1::onLightsOn() {
    // The command can reach the window before its views are built or bound, or after the document
    // has gone. Switches() has no object to give then, so the call does nothing.
    if (ViewsUi && ViewsUi->Bound()) ViewsUi->Switches().onLightsOn();
}

void TTessavoMainForm1::ExitWalkThroughMode() {
    if (ViewsUi && ViewsUi->Bound()) ViewsUi->Views().ExitWalkThroughMode();
}

// ---- controls ----------------------------------------------------------------------

tessavo::ui::PictureButton* TMainFormViews::NewRoomButton() const { return Image8; }
tessavo::ui::PictureButton* TMainFormViews::OpenButton() const { return Image10; }
tessavo::ui::PictureButton* TMainFormViews::SaveButton() const { return Image11; }
QLabel* TMainFormViews::ProjectNameBox() const { return ProjectNameTextBox; }
QLineEdit* TMainFormViews::ProjectNameEditor() const { return ProjectNameEdit; }
// This button and the collision button come from frame_, which Bind fills in; the other controls
// returned here are set by the Build methods.
tessavo::ui::PictureButton* TMainFormViews::LogoButton() const { return frame_.logo; }
QPushButton* TMainFormViews::PlanTab() const { return Text1; }
QPushButton* TMainFormViews::ThreeDTab() const { return Text2; }
QPushButton* TMainFormViews::LightingTab() const { return Text6; }
tessavo::ui::TrackBar* TMainFormViews::ZoomBar() const { return ZoomBar_; }
QWidget* TMainFormViews::AnimationButtons() const { return Layout13; }
tessavo::ui::PictureButton* TMainFormViews::PersonButton() const { return Image19; }
tessavo::ui::PictureButton* TMainFormViews::OrbitButton() const { return Image25; }
tessavo::ui::PictureButton* TMainFormViews::WalkButton() const { return Image33; }
tessavo::ui::TrackBar* TMainFormViews::FieldOfViewBar() const { return TrackBar2; }
QLabel* TMainFormViews::FieldOfViewText() const { return Text19; }
tessavo::ui::PictureButton* TMainFormViews::FieldOfViewResetButton() const { return Image34; }
tessavo::ui::PictureButton* TMainFormViews::DimensionLinesButton() const { return Image32; }
tessavo::ui::PictureButton* TMainFormViews::CollisionButton() const { return frame_.collision; }
QWidget* TMainFormViews::BrightnessControls() const { return Layout21; }
tessavo::ui::TrackBar* TMainFormViews::BrightnessBar() const { return TrackBar1; }
bool TMainFormViews::BrightnessChangePending() const { return brightnessChange_.isActive(); }
// Covers the whole way from a moved bar to a finished picture: the wait of the brightness timer,
// the rendering in the switches, and the drawing in the window. switches_ is tested because it is
// null before Bind and after DocumentGoing.
bool TMainFormViews::LightingRenderUnderWay() const {
    return BrightnessChangePending() || (switches_ && switches_->Rendering()) || window_.LitViewDrawing();
}
QAction* TMainFormViews::ReflectionUpAction() const { return ReflectionUp1; }
