// The 3D view in the main window: its panel and rulers, the renderer's life on
// the panel, editing mode with its key hook, and what the view asks of the
// window (TViewHost).
#include "app/MainForm.h"
#include "platform/trace/Trace.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ModelFollowUp.h"
#include "app/ViewPanel.h"
#include "app/forms/FormStatus.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "tools/forms/Ruler.h"
#include "tools/forms/WallsEditor.h"
#include "view3d/MyOpenGL.h"
#include "viewinput/DraggedElementOverlay.h"
#include "viewinput/WalkCamera.h"
#include "walls/Walls.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

// ---- the panel and the rulers ------------------------------------------------------

void TTessavoMainForm1::CreateRulers() {
    using tessavo::tools::TRuler;
    const QColor back(Qt::white);
    const QColor ink(0, 0, 128);  // navy
    struct Place {
        QWidget* panel;
        TRuler** ruler;
        int orientation;
    };
    for (const Place& p : {Place{RulerPanel1, &HorizontalRuler, 0}, Place{RulerPanel2, &VerticalRuler, 2}}) {
        auto* ruler = new TRuler(p.panel);
        ruler->setObjectName(p.orientation == 0 ? QStringLiteral("HorizontalRuler") : QStringLiteral("VerticalRuler"));
        if (!p.panel->layout()) {
            auto* fill = new QVBoxLayout(p.panel);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        p.panel->layout()->addWidget(ruler);
        ruler->SetFlat(true);
        ruler->SetBackColor(back);
        ruler->SetRulerColor(ink);
        ruler->SetRulerOrientation(p.orientation);
        ruler->SetScale(1.0);
        *p.ruler = ruler;
    }
    CornerPanel1->setStyleSheet(QStringLiteral("background: %1;").arg(HorizontalRuler->BackColor().name()));
    CreateViewPanel(viewSamples_);
}

void TTessavoMainForm1::UpdateRulers() {
    // Ranges stay at -1 without walls.
    float lowX = -1.0f, highX = -1.0f, lowY = -1.0f, highY = -1.0f;
    const void* record = Document ? Document->SceneFollower().ViewRecord() : nullptr;
    const double scale = TWalls::GetPlanScale(record);
    if (Document && Document->Edits().Model().Walls()) {
        Document->Edits().Model().Walls()->GetPlanRangeX(record, lowX, highX);
        Document->Edits().Model().Walls()->GetPlanRangeY(record, lowY, highY);
    }
    HorizontalRuler->SetScale(scale);
    VerticalRuler->SetScale(scale);
    HorizontalRuler->SetPixelsRange(static_cast<std::int32_t>(std::trunc(lowX)),
                                    static_cast<std::int32_t>(std::trunc(highX)));
    VerticalRuler->SetPixelsRange(static_cast<std::int32_t>(std::trunc(lowY)),
                                  static_cast<std::int32_t>(std::trunc(highY)));
}

namespace {
// What one turn of the event loop gives a frame drawn ahead, or the
// id picture of a pick.
constexpr std::chrono::milliseconds kFrameStep{40};
}  // namespace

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
    ViewPanel->OnDragOver = [this](const tessavo::app::ViewDragInput& in) { return ViewDropTargets.Over(in); };
    ViewPanel->OnDragDrop = [this](const tessavo::app::ViewDragInput& in) { ViewDropTargets.Drop(in); };
    ViewPanel->OnDropPicks = [this](const std::string& type) { return ViewDropTargets.DropPicks(type); };
    ViewPanel->OnDragLeave = [this] { ViewDropTargets.Leave(); };
    ViewPanel->OnMouseEnter = [this] {
        mouseOverView_ = true;
        ViewPanel->setFocus();
    };
    ViewPanel->OnMouseLeave = [this] { mouseOverView_ = false; };
    ViewPanel->OnResize = [this](int, int) { OnViewPanelResize(); };
    ViewPanel->OnPrepareInput = [this](bool drag) {
        // What a pick on the input that comes reads: drawn ahead of it, in
        // steps, so that the pick does not wait for the driver. The wall
        // tools find their points by the mouse's ray, not in the picture.
        // A tile's or a colour's drag picks the surfaces; an element's, as a
        // click, the scene.
        TMyOpenGL* view = GetRenderer();
        const int tool = CurrentTool();
        if (!drag && (tool == 2 || tool == 3)) return true;
        const TMyOpenGL::IdImageKind kind = drag && ViewDropTargets.PicksSurfaces(ViewPanel->DragType())
                                                ? TMyOpenGL::IdImageKind::Surfaces
                                                : TMyOpenGL::IdImageKind::Scene;
        return !view || sceneHeld_ || view->PrepareIdImageStep(std::chrono::steady_clock::now() + kFrameStep, kind);
    };
    ViewPanel->OnFramePending = [this] {
        // A frame queued to be drawn ahead: drawn now (its timer then finds
        // nothing asked for); one asked of the panel's next paint: painted now.
        if (frameAheadQueued_) {
            DrawFrameAhead();
            return ViewPanel->FrameInFlight();
        }
        if (!frameRequested_ || sceneHeld_ || !GetRenderer() || !ViewPanel->isVisible() || ViewPanel->InsidePaint())
            return false;
        ViewPanel->repaint();
        return !frameRequested_ || frameAheadQueued_;
    };
    ViewPanel->OnFrameFinished = [this] {
        // The lighting view's photo was dropped by the panel (a target of a
        // new size, the context lost): asked for again, in a turn of its own.
        if (std::exchange(litUnderWay_, false) && !litWanted_) {
            litWanted_ = true;
            QTimer::singleShot(0, this, [this] {
                if (!destroyed_ && litWanted_ && ViewPanel && !ViewPanel->Busy()) DrawLitAhead();
            });
        } else if (litWanted_) {
            // The photo asked for while a frame was under way comes first.
            DrawLitAhead();
            return;
        }
        // Asked for while the driver drew the last one: by the document, or
        // by the view's own handlers, whose frame waited.
        if (ViewPanel->TakeFrameWanted()) {
            frameRequested_ = true;
            frameCurrent_ = false;
        }
        if (frameRequested_) AskForFrame();
    };
    connect(ViewPanel, &ViewPanel::frameShown, this, [this] {
        // The first frame once a room is being edited: what a person waits
        // for after the start window's button.
        if (firstFrameSeen_ && EditingActive && !roomFrameSeen_ && ViewPanel->FramesShown() > 0) {
            roomFrameSeen_ = true;
            tessavo::platform::Trace("app", "first frame of the room");
        }
        // What the last frame held the GUI thread for.
        if (ViewPanel->LastFrameSubmitMs() >= 0) lastFrameMs_ = ViewPanel->LastFrameSubmitMs();
        if (firstFrameSeen_) return;
        firstFrameSeen_ = true;
        // With what the view's framebuffer holds, for the start-up benchmark's
        // bare window of the same size.
        const tessavo::gl::Surface& surface = ViewPanel->Surface();
        tessavo::platform::Trace("app", "first frame of the main window; view " + std::to_string(surface.width()) +
                                            " x " + std::to_string(surface.height()) + ", " +
                                            std::to_string(surface.samples()) + " samples");
        emit firstFrameShown();
    });
}

void TTessavoMainForm1::OnViewPanelResize() {
    frameCurrent_ = false;  // a framebuffer of the new size
    if (isMinimized() || !ViewPanel) return;
    if (TMyOpenGL* view = GetRenderer()) {
        view->Resize(ViewPanel->Surface().width(), ViewPanel->Surface().height());
    } else {
        CreateRenderer();
    }
}

void TTessavoMainForm1::OnViewPanelPaint() {
    TMyOpenGL* view = GetRenderer();
    if (!view || sceneHeld_) return;
    if (ViewPanel->Busy()) {
        // Drawn once the one under way is shown, or the input held for the
        // driver is handled (OnFrameFinished).
        frameRequested_ = true;
        return;
    }
    // A paint the window asks for (exposed, resized) keeps the lit picture
    // on screen; only a command's frame ends the lighting view.
    const bool requested = std::exchange(frameRequested_, false);
    // Uncovered (a window over it went): the panel keeps the picture of the
    // last frame, and a large room is not drawn a second time for it,
    // unless the camera or the view's modes changed without asking for a
    // frame, or the panel's size changed.
    if (!requested && frameCurrent_ && (view->LitPictureShown() || view->LastFrameShowsView())) return;
    if (!requested && view->LitPictureShown()) {
        if (view->RedrawLitPicture()) ViewPanel->Surface().present();
        frameCurrent_ = true;
        return;
    }
    if (FrameWantsSteps()) {
        // Drawn ahead of the paint, in steps, the window answering between them.
        frameRequested_ = true;
        if (ViewPanel->InsidePaint()) {
            QueueFrameAhead();
        } else {
            frameAheadQueued_ = false;
            DrawFrameAhead();
        }
        return;
    }
    // Inside the panel's paint the frame is drawn directly; from a handler
    // it is drawn now and shown by the panel's next paint.
    StartFrameClock();
    view->Render(true, false);
    frameCurrent_ = true;
}

bool TTessavoMainForm1::FrameWantsSteps() const {
    const TMyOpenGL* view = GetRenderer();
    if (!view || !ViewPanel || !ViewPanel->CanDrawAhead()) return false;
    // Compiling the lists of many meshes (a room just opened or rebuilt) is
    // much of a frame's work on the GUI thread, whatever the last one cost.
    constexpr std::size_t kManyToCompile = 64;
    return ExpectedFrameMs() >= kLongFrameMs || view->MeshesToCompile() >= kManyToCompile;
}

void TTessavoMainForm1::StartFrameClock() {
    const TMyOpenGL* view = GetRenderer();
    lastFrameMeshes_ = view ? view->GetObjects().size() : 0;
}

qint64 TTessavoMainForm1::ExpectedFrameMs() const {
    // A scene of a few meshes says little of what each one costs.
    constexpr std::size_t kFewMeshes = 100;
    const TMyOpenGL* view = GetRenderer();
    const std::size_t meshes = view ? view->GetObjects().size() : 0;
    const std::size_t base = std::max(lastFrameMeshes_, kFewMeshes);
    if (meshes <= base) return lastFrameMs_;
    return static_cast<qint64>(static_cast<double>(lastFrameMs_) * static_cast<double>(meshes) /
                               static_cast<double>(base));
}

void TTessavoMainForm1::AskForFrame() {
    // The frame under way (or the input held) comes first; its end asks for this one.
    if (ViewPanel->Busy()) return;
    // A room whose frame holds the GUI thread long while it is handed to the
    // driver (many meshes, or many lists to compile) is drawn ahead of the
    // panel's paint, in steps, the window answering between them.
    if (FrameWantsSteps()) {
        QueueFrameAhead();
        return;
    }
    ViewPanel->update();
}

void TTessavoMainForm1::QueueFrameAhead() {
    if (std::exchange(frameAheadQueued_, true)) return;
    QTimer::singleShot(0, this, [this] { DrawFrameAhead(); });
}

void TTessavoMainForm1::DrawFrameAhead() {
    frameAheadQueued_ = false;
    // Drawn meanwhile (a paint, a frame drawn at once), or put off.
    if (destroyed_ || !frameRequested_ || sceneHeld_ || !ViewPanel) return;
    // The one in the driver's hands (or the input held) comes first; its end asks for this one.
    if (ViewPanel->Busy()) return;
    TMyOpenGL* view = GetRenderer();
    if (!view || !ViewPanel->OnPaint || !ViewPanel->isVisible()) {
        ViewPanel->update();
        return;
    }
    frameRequested_ = false;
    StartFrameClock();
    // Until the frame is whole, a paint of the view (uncovered) draws it at
    // once rather than show the part drawn so far.
    frameCurrent_ = false;
    ViewPanel->DrawAhead([this, begin = true]() mutable {
        using Step = ::ViewPanel::AheadStep;
        TMyOpenGL* view = destroyed_ ? nullptr : GetRenderer();
        if (!view) return Step::Dropped;
        switch (view->DrawFrameStep(std::exchange(begin, false), std::chrono::steady_clock::now() + kFrameStep)) {
            case TMyOpenGL::FrameStep::More: return Step::More;
            case TMyOpenGL::FrameStep::Dropped: return Step::Dropped;
            case TMyOpenGL::FrameStep::Done: break;
        }
        frameCurrent_ = true;
        return Step::Done;
    });
}

void TTessavoMainForm1::DrawLitView() {
    TMyOpenGL* view = GetRenderer();
    if (!view) return;
    if (!ViewPanel || !ViewPanel->CanDrawAhead() || !ViewPanel->OnPaint || !ViewPanel->isVisible() ||
        ViewPanel->InsidePaint() || sceneHeld_) {
        view->State().SetLitView(true);  // the ceiling is part of the photo
        view->RenderLitScene();
        view->State().SetLitView(false);
        return;
    }
    litWanted_ = true;
    // A photo under way gives way to this one at once; a frame under way
    // (or input held for the driver) comes first, and its end draws this.
    if (litUnderWay_ || !ViewPanel->Busy()) DrawLitAhead();
}

void TTessavoMainForm1::DrawLitAhead() {
    litWanted_ = false;
    if (destroyed_ || !ViewPanel || !GetRenderer()) return;
    litUnderWay_ = true;
    ViewPanel->DrawAhead([this, begin = true]() mutable {
        using Step = ::ViewPanel::AheadStep;
        TMyOpenGL* view = destroyed_ ? nullptr : GetRenderer();
        if (!view) {
            litUnderWay_ = false;
            return Step::Dropped;
        }
        const auto until = std::chrono::steady_clock::now() + kFrameStep;
        TMyOpenGL::LitStep step = TMyOpenGL::LitStep::Failed;
        if (std::exchange(begin, false)) {
            view->State().SetLitView(true);  // the ceiling is part of the photo
            step = view->LitSceneStep(true, until);
            view->State().SetLitView(false);
        } else {
            step = view->LitSceneStep(false, until);
        }
        switch (step) {
            case TMyOpenGL::LitStep::More: return Step::More;
            case TMyOpenGL::LitStep::Failed: litUnderWay_ = false; return Step::Dropped;
            case TMyOpenGL::LitStep::Done: break;
        }
        litUnderWay_ = false;
        frameCurrent_ = true;
        return Step::Done;
    });
    // Not begun (inside a paint, no context): nothing is under way.
    if (!ViewPanel->FrameInFlight()) litUnderWay_ = false;
}

void TTessavoMainForm1::RequestRepaint() {
    TMyOpenGL* view = GetRenderer();
    if (!view) return;
    if (sceneHeld_) {
        frameRequested_ = true;  // drawn once the scene is whole again
        return;
    }
    // The panel paints the view: requests until its next paint are one frame.
    if (ViewPanel && ViewPanel->OnPaint && ViewPanel->Initialised() && ViewPanel->isVisible()) {
        frameRequested_ = true;
        frameCurrent_ = false;
        AskForFrame();
        return;
    }
    // No paint of the view is coming: the frame is drawn now.
    view->Render(true, false);
}

void TTessavoMainForm1::SettleLayouts() {
    // Qt posts a layout's new geometry for later: a panel shown or hidden, or
    // a text that grew (the floor area from 0.00 to 20.25), takes its place
    // only when the event loop comes to it. A frame drawn before then is shown
    // with the old places (the view at its old size, a right-aligned figure
    // cut to "0.25 m2") and drawn again once they change. Each pass applies
    // the requests pending; a child's new size posts its parent's, so a few
    // passes reach the window.
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TTessavoMainForm1::RepaintView() {
    if (!ViewPanel || !ViewPanel->Initialised() || !ViewPanel->isVisible() || sceneHeld_) return;
    // The frame is drawn once, at the view's final size, beside the texts as
    // they will stay.
    if (modelFollowUp_) modelFollowUp_->ShowDueFigures();
    SettleLayouts();
    frameRequested_ = true;
    OnViewPanelPaint();
    // A frame drawn outside the panel's paint reaches the screen with the
    // panel's next paint: make sure there is one.
    ViewPanel->update();
}

void TTessavoMainForm1::HoldScene(bool hold) {
    sceneHeld_ = hold;
    if (hold) return;
    if (frameRequested_ && ViewPanel) AskForFrame();
    // What came meanwhile is taken in a turn of its own, after the open's.
    if (std::exchange(arrivalsWaiting_, false))
        QTimer::singleShot(0, this, [this] { OnCatalogueFilesArrived(); });
}

namespace {
// What one turn of the event loop gives the meshes of what came.
constexpr std::chrono::milliseconds kArrivalSlice{40};
}  // namespace

void TTessavoMainForm1::OnCatalogueFilesArrived() {
    if (destroyed_) return;
    if (sceneHeld_) {
        arrivalsWaiting_ = true;
        return;
    }
    if (GetRenderer() && EditingActive) {
        // Pictures, tile pictures and models go where the room waits for
        // them; the meshes of many elements whose model came are made over
        // the next turns, the window answering between them.
        if (!Document->SceneFollower().TakeArrivedFiles(std::chrono::steady_clock::now() + kArrivalSlice)) {
            // Shown once every mesh is made: a frame of the room in between
            // would be one more to wait for.
            arrivalSlices_.start();
        } else if (!Document->SceneFollower().Scene().LitViewShown() && Document->SceneFollower().ArrivedFilesChangedRoom()) {
            // A frame now would end the lighting view's photo: what came
            // shows in the next ordinary frame. What nothing in the room
            // shows needs no frame.
            RequestRepaint();
        }
    }
    ElementsUi->OnCatalogueFilesArrived();
    if (CupboardsUi) CupboardsUi->OnCatalogueFilesArrived();
}

void TTessavoMainForm1::TakeArrivalsSlice() {
    if (destroyed_ || !Document || !GetRenderer()) return;
    if (sceneHeld_) {
        // An open under way: it takes what came once it is done.
        if (Document->SceneFollower().TakingArrivedFiles()) arrivalsWaiting_ = true;
        return;
    }
    if (!Document->SceneFollower().GoOnTakingArrivedFiles(std::chrono::steady_clock::now() + kArrivalSlice)) {
        arrivalSlices_.start();
        return;
    }
    // Every mesh made: the room shows them in one frame.
    if (!Document->SceneFollower().Scene().LitViewShown() && Document->SceneFollower().ArrivedFilesChangedRoom()) RequestRepaint();
}

// ---- the renderer ----------------------------------------------------------------

TMyOpenGL* TTessavoMainForm1::GetRenderer() const { return Document ? Document->SceneFollower().GetRenderer() : nullptr; }

bool TTessavoMainForm1::CreateRenderer() {
    if (GetRenderer()) return true;
    if (!Document || !ViewPanel || !ViewPanel->ContextCreated()) return false;
    tessavo::gl::Surface& surface = ViewPanel->Surface();
    auto renderer = std::make_unique<TMyOpenGL>(surface, surface.width(), surface.height());
    if (!renderer->ContextReady()) {
        tessavo::platform::Trace("app", "3D view: " + renderer->ContextError());
        return false;
    }
    renderer->SetHost(this);
    renderer->SetPhotoHook(photoHook_);
    renderer->SetWalkCameraDriver(toolsPanel_->WalkCamera());
    renderer->SetDraggedElementOverlay(toolsPanel_->DraggedElementOverlay());
    renderer->Resize(surface.width(), surface.height());
    Document->SetRenderer(std::move(renderer));
    Document->SceneFollower().CreateViewRecord();
    ViewPanel->OnContextLost = [this] {
        frameCurrent_ = false;
        if (TMyOpenGL* view = GetRenderer()) view->ForgetGLObjects();
    };
    return true;
}

void TTessavoMainForm1::DestroyRenderer() {
    viewWarmUp_.stop();
    if (!GetRenderer()) return;
    if (ViewPanel) {
        ViewPanel->OnPaint = nullptr;
        ViewPanel->OnContextLost = nullptr;
    }
    frameCurrent_ = false;
    Document->SetRenderer(nullptr);
}

// ---- the view's warm-up ------------------------------------------------------------

void TTessavoMainForm1::StartViewWarmUp() {
    TMyOpenGL* view = GetRenderer();
    if (!view || view->FramesDrawn() > 0) return;
    viewWarmUp_.start();
}

void TTessavoMainForm1::ViewWarmUpStep() {
    TMyOpenGL* view = GetRenderer();
    const QWidget* start = RoomStartWindow();
    // Only while the start window waits for the person: its button ends the
    // warm-up at once, and the room's first frame makes what it did not reach.
    if (!view || !start || !start->isVisible() || EditingActive || view->FramesDrawn() > 0) {
        viewWarmUp_.stop();
        if (view) view->EndWarmUp();
        return;
    }
    QElapsedTimer took;
    took.start();
    const bool more = view->WarmUpStep();
    // Last, the way the panel takes a frame to the screen.
    if (!more) ViewPanel->WarmUp();
    tessavo::platform::Trace("app", "view warm-up step: " + std::to_string(took.elapsed()) + " ms");
    if (!more) viewWarmUp_.stop();
}

// ---- editing mode ----------------------------------------------------------------

void TTessavoMainForm1::EnterEditingMode(bool sceneMade) {
    ViewPanel->SetBackground(tessavo::ui::kViewBackground);
    ViewPanel->OnPaint = nullptr;
    frameCurrent_ = false;  // until the room is drawn, a paint shows the background
    ViewsUi->EnableReflectionKeys();

    ShowWaitWindow(14, true);
    TMyOpenGL* view = GetRenderer();
    if (view) view->State().ClearSelection();
    TilesPanel->HideLayoutButton();
    if (view) {
        // No model change asks for this: a new room's command has deleted the
        // textures the compiled meshes bind, after they may have been drawn
        // (the bare room behind the tile catalogue's progress).
        view->InvalidateAllObjects();
        // After an open whose rebuild has just made the walls' meshes, with
        // the textures it made, a wall keeps its mesh (made again only if
        // the open's last steps changed what it is made from): a wall of
        // many decorative tiles is not made a second time.
        if (sceneMade && Document->SceneFollower().Scene().Built())
            Document->SceneFollower().RebuildSceneKeepingFittingWalls();
        else
            Document->SceneFollower().RebuildScene();
    }
    RulerPanel1->setVisible(false);
    RulerPanel2->setVisible(false);
    CornerPanel1->setVisible(false);
    HideWaitWindow();

    if (view) ViewPanel->OnPaint = [this] { OnViewPanelPaint(); };
    ViewPanel->raise();
    // The 2D view's turn strip stands over the view: an open in the 2D view keeps it in use.
    if (IsometricProjectionForm && IsometricProjectionForm->isVisible()) IsometricProjectionForm->raise();
    frameRequested_ = view != nullptr;
    ViewPanel->update();
    // The surface panel follows what is selected in the view.
    if (TilesStarted()) TilesPanel->BindToView();
    toolsPanel_->BindViewMouse();
    if (!editingHookInstalled_) {
        qApp->installEventFilter(this);
        editingHookInstalled_ = true;
    }
    // Where the view and the wall tool's button stand once the window is
    // laid out: what a measurement from outside needs to draw a wall as a
    // person would.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QWidget* button = toolsPanel_->DrawWallsButton();
            if (!ViewPanel || !button || !ViewPanel->isVisible()) return;
            const QPoint view = ViewPanel->mapToGlobal(QPoint(0, 0));
            const QPoint tool = button->mapToGlobal(button->rect().center());
            tessavo::platform::Trace("app", "editing: view at " + std::to_string(view.x()) + " " +
                                                std::to_string(view.y()) + " " + std::to_string(ViewPanel->width()) +
                                                " " + std::to_string(ViewPanel->height()) + "; draw-walls button at " +
                                                std::to_string(tool.x()) + " " + std::to_string(tool.y()));
        },
        Qt::QueuedConnection);
}

void TTessavoMainForm1::NoteKeyPress(QKeyEvent* event, const QObject* receiver) {
    // The press decides whose key it is: Esc may close the field it was
    // typed into before its release arrives somewhere else. The release may
    // pass here more than once (once for each parent it is offered to), so
    // the mark stays until the next press. Where the key goes is asked of
    // the window it was sent to: with no window of the program active (no
    // window manager, or the focus in another program) the application has
    // no focus widget, yet the window under the pointer gets the keys.
    if (event->key() == Qt::Key_Escape) {
        escapeTypedInField_ = tessavo::app::TextFieldGetsKeys(receiver);
        // This Esc ends the walk-through (the walker sees the press); its
        // release must not clear the selection and the status line after it.
        const TMyOpenGL* view = GetRenderer();
        escapeEndedWalk_ = view && view->GetParameters()->walkCamera.active;
    }
    if (event->key() == Qt::Key_Delete) deleteTypedInField_ = tessavo::app::TextFieldGetsKeys(receiver);
}

bool TTessavoMainForm1::ApplicationEvents2Message(QKeyEvent* event, const QObject* receiver) {
    // A held key repeats its press, not its release: it acts once, when let go.
    if (event->isAutoRepeat()) return false;
    if (event->key() == Qt::Key_Escape) {
        const bool typedInField = escapeTypedInField_ || tessavo::app::TextFieldGetsKeys(receiver);
        if (typedInField) return false;
        if (escapeEndedWalk_) return true;
        if (TMyOpenGL* view = GetRenderer()) {
            view->State().Deselect();
            // Asked for as any other change is: a room of very many layers
            // is drawn in steps, the window answering between them.
            RequestRepaint();
        }
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        const bool typedInField = deleteTypedInField_ || tessavo::app::TextFieldGetsKeys(receiver);
        if (typedInField) return false;
        QAction* deleteTile = TilesPanel->DeleteDecorativeTileAction();
        if (deleteTile->isEnabled()) deleteTile->trigger();
        return true;
    }
    return false;
}

// ---- what the view asks ---------------------------------------------------------------

void TTessavoMainForm1::MoveZoomBarBy(float amount) {
    ViewsUi->MoveZoomBarBy(amount);
}

void TTessavoMainForm1::HideBusyLayout() {
    QWidget* brightness = ViewsUi->BrightnessControls();
    if (!brightness->isVisible()) return;
    // The lighting view ends: the area texts it hid come back in the room
    // (the designer keeps them hidden).
    brightness->setVisible(false);
    const TMyOpenGL* view = GetRenderer();
    if (!view || !view->State().InCupboardDesigner()) Rectangle3->setVisible(true);
}

int TTessavoMainForm1::BrightnessPosition() const {
    return int(std::lround(ViewsUi->BrightnessBar()->value()));
}

void TTessavoMainForm1::ClearCatalogueFocus() {
    if (QWidget* focused = focusWidget(); focused && LeftPanelLayout->isAncestorOf(focused)) focused->clearFocus();
}

void TTessavoMainForm1::HideTileAngleLayout() { TilesPanel->ShowTileAngleButtons(false); }
