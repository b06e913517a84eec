#pragma once
// The widget that hosts the 3D view: a plain widget that shows the view's
// last finished frame as a picture, with a GL context of its own (off
// screen, in the program's context group) whose multisampled target the
// renderer draws into through gl::Surface (Surface()); and the one place
// where the mouse comes in from Qt: it turns Qt's mouse, key and drag
// events into the plain structs of app/ViewInput.h and viewinput/ViewInput.h
// for whoever is bound to its callbacks (the view, a tool, a drag).
//
//     QSurfaceFormat::setDefaultFormat(ViewPanel::WindowFormat());  // before any widget
//     auto* panel = new ViewPanel(4, parent);
//     panel->OnPaint = [&] { renderer.Render(true, false); };
//     panel->OnMouseDown = [&](const tessavo::viewinput::MouseEvent& in) { ... };
//
// Why not a GL widget: Qt resolves a GL widget's samples in its paint,
// waiting there for the driver to finish the frame, and composes the whole
// window through GL, which waits behind whatever the driver is still
// drawing. A frame a software driver takes seconds over (many long walls
// over one another on screen) then held the window for seconds. Here a
// frame is handed to the driver and the panel goes on showing the picture
// it has; once a fence says the driver is done, the frame is resolved,
// turned upright and read back (more driver work, fenced the same way), and
// shown. The window itself stays a plain one: nothing it paints waits for
// the driver.
//
// A frame the driver finishes within a few milliseconds is shown by the
// paint or the present() that drew it, as a GL widget shows it; a longer one
// by a later paint, once it is done. Meanwhile a renderer asks Surface()
// whether it is busy before it draws another frame: a frame drawn then
// would only queue behind the first. The panel asks its owner for it once
// the first is shown (OnFrameFinished, FrameWanted()).
//
// The view's handlers pick what it shows by reading an id picture back from
// the driver, which answers only once it has drawn everything handed to it
// before (a second context does not help: a software driver rasterises every
// context's work in one queue). So a press, release, click or drop on the
// panel, and a drag's move over it, is handed to its handler only once no
// frame is under way and the id picture the owner draws for it
// (OnPrepareInput) is done by the fence that follows it; until then it is
// held, the window answering meanwhile, and what comes after it is held too,
// in order (moves one after another taken as the last; a drag's move held
// is answered "taken"; a drop waits for the driver where it comes, as it
// must be handled before the drag ends, and is handled only where the move's
// own answer takes it). A pointer's move
// with a button held on the panel waits for the frame under way only; keys,
// the wheel, the pointer passing over and entering or leaving are handed on
// at once unless input is held before them. A frame the driver finishes within a moment is waited for where the
// input comes (kInputWaitMs, one allowance for all the input handled before
// the event loop comes round again), so that input on a quick view is
// handled at once, as before. The owner's next frame waits until the input held is
// handled (Busy(), and OnFrameFinished once it is): the pick reads the
// picture the person sees.
//
// The context is made when the panel is first shown, or at Initialise();
// ContextCreated() says whether it came up. The panel draws with as many
// samples as were asked for and the driver offers (SamplesWithin).
//
// Without OnPaint the panel shows its background colour.

#include "app/ViewInput.h"
#include "platform/gl/Offscreen.h"
#include "platform/gl/Surface.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>

#include <GL/gl.h>
#include <GL/glext.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

class ViewPanel : public QWidget {
    Q_OBJECT
public:
    // The format for the panel's context with `samples` samples per pixel
    // in its target.
    static QSurfaceFormat RequestedFormat(int samples);
    // The program's default format (PrepareApplication): the view's profile
    // for every context, but no samples, depth or stencil for the windows.
    static QSurfaceFormat WindowFormat();
    // The next sample count to try after `samples`: 4 -> 2 -> 0.
    static int FallbackSamples(int samples);
    // The count to use when the driver allows at most `maxSamples`.
    static int SamplesWithin(int wanted, int maxSamples);

    explicit ViewPanel(int samples = 4, QWidget* parent = nullptr);
    ~ViewPanel() override;

    tessavo::gl::Surface& Surface();

    // Makes the context now when it was not made yet (the panel makes it
    // when it is first shown).
    void Initialise();
    // After Initialise (or the first show): whether a usable context came
    // up, and what it offers.
    bool ContextCreated() const { return contextCreated_; }
    bool Initialised() const { return initialised_; }
    int RequestedSamples() const { return requestedSamples_; }
    int MaxSamples() const { return maxSamples_; }
    std::string ContextDescription() const { return contextDescription_; }

    // The context made current (false without one), the target the
    // renderer draws into, and the context released.
    bool makeCurrent();
    GLuint defaultFramebufferObject() const;
    void doneCurrent();
    QOpenGLContext* context() const { return context_.get(); }

    // Has the driver make, on a target of a few pixels, the code of the way
    // a frame goes to the screen here (its samples resolved, turned upright,
    // read back), so that the first frame of the room does not wait for it.
    void WarmUp();

    // Paints of the panel so far.
    int FramesPainted() const { return framesPainted_; }
    // Pictures shown so far: frames the driver finished and the panel took.
    int FramesShown() const { return framesShown_; }
    // Targets made for the panel so far (one for each size it drew at).
    int FramebuffersMade() const { return framebuffersMade_; }
    bool InsidePaint() const { return painting_; }

    // The picture the panel shows once every frame asked for so far is
    // drawn and shown (the one under way, and one its owner has queued to
    // draw ahead: OnFramePending): what a person sees in the view once it
    // has settled. Null before the first frame.
    QImage grabFramebuffer();

    // Draws a frame from handlers, a step per turn of the event loop, and
    // shows it once the driver has finished it: the window answers
    // meanwhile, which a large room's frame, a second or more of work, would
    // otherwise keep it from. `step` is called with the context current and
    // the panel's target bound, the first time at once, then each turn
    // until it says Done (or Dropped: nothing is shown). A lost context
    // drops the frame; one under way at a resize is finished at its size and
    // the panel's next paint draws anew. A frame drawn ahead while another
    // is under way takes its place.
    enum class AheadStep { More, Done, Dropped };
    void DrawAhead(std::function<AheadStep()> step);
    // Whether the driver can say when a frame is done: without it every
    // frame is waited for where it is drawn.
    bool CanDrawAhead() const { return fenceSync_ != nullptr; }
    // A frame is being drawn ahead, or handed to the driver and not shown yet.
    bool FrameInFlight() const { return stage_ != Stage::Idle || aheadStep_ != nullptr; }
    // Input held until the driver is done (see above), or a frame in flight:
    // a frame drawn now would come before the input the person gave first.
    // While input that was held is handled, a frame its handlers ask for is
    // the owner's to draw afterwards (in steps, when long), not drawn there.
    bool InputHeld() const { return !held_.empty() || handlingHeld_; }
    bool Busy() const { return FrameInFlight() || InputHeld(); }
    // The private type of the last drag over the panel (empty before one):
    // what OnPrepareInput prepares a drag's input for.
    const std::string& DragType() const { return dragType_; }
    // Inputs the panel had to hold so far.
    int InputsHeld() const { return inputsHeld_; }
    // A renderer asked for a frame while one was in flight (and drew none):
    // true once, then false until it asks again.
    bool TakeFrameWanted() { return std::exchange(frameWanted_, false); }

    // What the last frame shown whose start the panel saw (its paint, or
    // its first step drawn ahead) cost: on the GUI thread (the paint up to
    // its present(), or the steps); and from its start until its picture was
    // read back and ready to show (the driver's drawing, the resolve and the
    // read with it). -1 before such a frame.
    qint64 LastFrameSubmitMs() const { return lastSubmitMs_; }
    qint64 LastFrameMs() const { return lastFrameMs_; }

    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }

    // The keys held down while the panel has the focus.
    const tessavo::app::KeysHeld& KeysHeld() const { return keysHeld_; }
    // A mouse button pressed on the panel is still down (the camera turning
    // or panning, an element moving): the panel has it until its release.
    bool ButtonHeld() const;
    bool IsKeyDown(int virtualKey) const;

    // ---- callbacks, all on the GUI thread ----
    std::function<void()> OnPaint;  // draw a frame (the context is current)
    std::function<void(int deviceWidth, int deviceHeight)> OnResize;
    std::function<void()> OnContextLost;  // textures and lists are gone
    // A frame handed to the driver is shown, or dropped; a frame asked for
    // meanwhile can be drawn now.
    std::function<void()> OnFrameFinished;
    // A frame the owner has asked for and not handed to the panel yet (one
    // queued to be drawn ahead): drawn now, when there is one; false when
    // there is none.
    std::function<bool()> OnFramePending;
    // Input that may pick comes next (`drag`: a drag's move or drop): hand
    // the driver what the pick reads (the context is current), a step of a
    // few tens of milliseconds a turn of the event loop; true once all is
    // handed over. The panel fences it and waits for it.
    std::function<bool(bool drag)> OnPrepareInput;
    std::function<void(const tessavo::viewinput::MouseEvent&)> OnMouseDown;
    std::function<void(const tessavo::viewinput::MouseEvent&)> OnMouseMove;
    std::function<void(const tessavo::viewinput::MouseEvent&)> OnMouseUp;
    std::function<void(const tessavo::viewinput::MouseEvent&)> OnClick;
    std::function<void(const tessavo::viewinput::MouseEvent&)> OnDblClick;
    std::function<void(const tessavo::app::ViewWheelInput&)> OnMouseWheel;
    std::function<void(const tessavo::app::ViewKeyInput&)> OnKeyDown;
    std::function<void(const tessavo::app::ViewKeyInput&)> OnKeyUp;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    // Returns whether a drop there would be taken.
    std::function<bool(const tessavo::app::ViewDragInput&)> OnDragOver;
    // A drop is handled in its turn, as the rest of the input is: after the
    // moves held before it, and once the frame under way is done. Whether a
    // drop of the type picks at its point (then the id picture is waited for
    // as well); without an answer every drop does.
    std::function<void(const tessavo::app::ViewDragInput&)> OnDragDrop;
    std::function<bool(const std::string& mimeType)> OnDropPicks;
    std::function<void()> OnDragLeave;
    // Runs `run` after the input the panel holds, or now when it holds none:
    // what a drag's source does when its drag ends (the drop may wait yet)
    // comes after the drop, as it did to the person.
    void DeliverInOrder(std::function<void()> run);
    // A drop is held: the person's next press or key elsewhere in the
    // application waits for it (what the drop reads, such as the row picked
    // in a list, is still the drop's own then).
    bool DropHeld() const { return dropHeld_; }

signals:
    void initialised();
    // A frame's drawing begins: the panel's paint, or a frame drawn ahead.
    void frameStarted();
    // A new picture was painted: what the view shows changed.
    void frameShown();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PanelSurface;
    // Where a frame is on its way to the screen.
    enum class Stage {
        Idle,       // nothing under way: the picture shows the last frame
        Drawing,    // handed to the driver; a fence marks its end
        Resolving,  // its samples resolved and turned upright; a fence marks the end
    };
    int DeviceWidth() const;
    int DeviceHeight() const;
    // Targets of the panel's size (the context current); false without.
    bool EnsureTargets();
    void ReleaseTargets();
    void ContextGoing();
    void stepAhead();
    // A frame is whole in the target: hand it to the driver, and show it
    // at once if the driver is done within a moment (`mayWait`).
    void FrameDrawn(bool mayWait);
    // Takes the frame on as far as the driver has come, waiting for it at
    // most `waitMs`; shows it when its picture is read.
    void AdvanceFrame(int waitMs);
    bool Finished(GLsync sync, int waitMs);
    void ReadPicture();
    void FrameEnded();  // shown or dropped: the owner told, a paint put off comes
    bool paintPending_ = false;
    bool paintOwed_ = false;  // put off, and not painted since the frame ended
    void LeftToDriver();  // not done within the wait: polled for
    bool leftToDriver_ = false;
    void dropFrameInFlight();
    // What an input waits for before its handler runs.
    enum class Gate {
        None,   // nothing but the input held before it
        Frame,  // no frame under way
        Pick,   // no frame under way, and the owner's id picture done
        Drop,   // the same, for a drag's move or drop
    };
    enum class Merge { No, Move, DragOver };  // held ones of the kind taken as the last
    struct HeldInput {
        Gate gate;
        Merge merge;
        std::function<void()> run;
    };
    void Deliver(Gate gate, Merge merge, std::function<void()> run);
    // Hands on the input held for as long as its gates allow, waiting for
    // the driver at most `waitMs`.
    // `held`: the input waited (a turn of the event loop or more).
    void DeliverHeld(int waitMs, bool held = true);
    bool Takes(Gate gate, int waitMs, const QElapsedTimer& waited);
    // Hands on all the input held, waiting for the driver.
    void DeliverAllNow();
    // Watching the application's input while a drop is held (see DropHeld).
    void HoldDrop(bool held);
    bool dropHeld_ = false;
    std::deque<HeldInput> held_;
    bool delivering_ = false;
    bool handlingHeld_ = false;
    int inputWaitedMs_ = 0;  // input handled where it came, since the event loop last came round
    // The view's frames are long: the last one shown was drawn ahead in
    // steps, or held the GUI thread for long (kLongSubmitMs).
    bool LongFrames() const;
    bool finishedOwed_ = false;  // a frame ended while input was held
    GLsync inputFence_ = nullptr;
    QTimer inputPoll_;
    int inputsHeld_ = 0;
    bool dragTaken_ = false;  // the last answer of OnDragOver
    std::string dragType_;
    tessavo::viewinput::MouseEvent mouseInput(const QMouseEvent& event) const;
    tessavo::app::ViewDragInput dragInput(const QDropEvent& event) const;
    tessavo::app::ViewKeyInput keyInput(const QKeyEvent& event) const;

    std::unique_ptr<PanelSurface> surface_;
    std::unique_ptr<QOffscreenSurface> offscreen_;
    std::unique_ptr<QOpenGLContext> context_;
    int requestedSamples_ = 4;
    int samples_ = 0;  // of the target the renderer draws into
    int maxSamples_ = 0;
    bool initialised_ = false;
    bool contextCreated_ = false;
    bool painting_ = false;
    bool showingOnly_ = false;  // a paint that shows a picture, draws none
    bool leftPressed_ = false;
    bool frameWanted_ = false;
    Qt::MouseButtons pressed_;  // pressed on the panel, not yet released
    int framesPainted_ = 0;
    int framesShown_ = 0;
    int framebuffersMade_ = 0;
    std::string contextDescription_;
    // The target drawn into (multisampled when samples_ > 0), the samples
    // resolved, and the frame turned upright to be read.
    tessavo::gl::Offscreen target_, resolved_, upright_;
    QImage picture_;  // the last frame finished: what the panel shows
    // The picture shown before it, kept for the next frame's read: a picture
    // of a large view made anew each frame cost more in its fresh memory's
    // first touch than in the read itself.
    QImage spare_;
    // The GL calls that tell when the driver has finished its work (null
    // where the context has none).
    PFNGLFENCESYNCPROC fenceSync_ = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync_ = nullptr;
    PFNGLDELETESYNCPROC deleteSync_ = nullptr;
    Stage stage_ = Stage::Idle;
    GLsync fence_ = nullptr;
    QTimer poll_;
    std::function<AheadStep()> aheadStep_;  // the frame being drawn ahead
    QTimer aheadSteps_;
    QElapsedTimer frameClock_;   // since the frame under way began (when seen)
    QElapsedTimer driverClock_;  // since it was handed to the driver
    qint64 submitMs_ = -1;
    qint64 stepsMs_ = 0;  // the steps of the frame drawn ahead, so far
    bool steppedFrame_ = false;
    qint64 lastSubmitMs_ = -1;
    qint64 lastFrameMs_ = -1;
    qint64 lastDriverMs_ = -1;  // the last frame's, from its hand-over to its picture
    bool frameAhead_ = false;      // the frame handed over was drawn ahead
    bool lastFrameAhead_ = false;  // so was the last one shown
    int framesHandedOver_ = 0;
    bool pictureNew_ = false;
    QColor background_;
    tessavo::app::KeysHeld keysHeld_;
};
