#pragma once
// The widget that hosts the 3D view: a QOpenGLWidget whose framebuffer the
// renderer draws into through gl::Surface (Surface()), and which turns Qt's
// mouse, key and drag events into the plain structs of app/ViewInput.h and
// viewinput/ViewInput.h for whoever is bound to its callbacks (the view, a
// tool, a drag). It is the one place where the mouse comes in from Qt.
//
//     QSurfaceFormat::setDefaultFormat(ViewPanel::WindowFormat());  // before any widget
//     auto* panel = new ViewPanel(4, parent);
//     panel->OnPaint = [&] { renderer.Render(true, false); };
//     panel->OnMouseDown = [&](const tessavo::viewinput::MouseEvent& in) { ... };
//
// Its format asks for the compatibility profile, depth 24, stencil 8 and a
// number of samples; initializeGL records what it got. When fewer samples
// are to be had than asked for (GL_MAX_SAMPLES), NeedsFewerSamples() says so
// and FallbackSamples() gives the next step (4, 2, 0): the owner then makes
// the panel again with that count. The framebuffer changes on every resize,
// so Surface().framebuffer() asks Qt for it each time.
//
// Without OnPaint a frame is cleared to the view's background colour.

#include "app/ViewInput.h"
#include "platform/gl/Surface.h"

#include <QColor>
#include <QOpenGLWidget>
#include <QTimer>

#include <functional>
#include <string>

class ViewPanel : public QOpenGLWidget {
    Q_OBJECT
public:
    // The format for a panel with `samples` samples per pixel.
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

    // After the first initializeGL: whether a usable context came up, and
    // what it offers.
    bool ContextCreated() const { return contextCreated_; }
    bool Initialised() const { return initialised_; }
    int RequestedSamples() const { return requestedSamples_; }
    int MaxSamples() const { return maxSamples_; }
    bool NeedsFewerSamples() const { return initialised_ && requestedSamples_ > SamplesWithin(requestedSamples_, maxSamples_); }
    std::string ContextDescription() const { return contextDescription_; }

    // Frames drawn so far (paintGL runs).
    int FramesPainted() const { return framesPainted_; }
    // Framebuffers Qt has made for the panel so far (resizeGL runs).
    int FramebuffersMade() const { return framebuffersMade_; }
    bool InsidePaint() const { return painting_; }

    // Draws a frame from handlers, a step per turn of the event loop, and
    // shows it once the driver has finished drawing it: the window answers
    // meanwhile, which a large room's frame, a second or more of work, would
    // otherwise keep it from. `step` is called with the context current and
    // the panel's framebuffer bound, the first time at once, then each turn
    // until it says Done (or Dropped: nothing is shown). Where the driver
    // cannot tell when its work is done the frame is shown at once, as
    // present() does. A resize or a lost context drops the frame (its
    // framebuffer is gone); the panel's next paint draws anew. A frame drawn
    // ahead while another is under way takes its place.
    enum class AheadStep { More, Done, Dropped };
    void DrawAhead(std::function<AheadStep()> step);
    // Whether DrawAhead can let the window answer while the driver draws.
    bool CanDrawAhead() const { return fenceSync_ != nullptr; }
    // A frame handed to DrawAhead is not yet drawn, or not yet finished.
    bool FrameInFlight() const { return inFlight_ != nullptr || aheadStep_ != nullptr; }

    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }

    // The keys held down while the panel has the focus.
    const tessavo::app::KeysHeld& KeysHeld() const { return keysHeld_; }
    // A mouse button pressed on the panel is still down (the camera turning
    // or panning, an element moving): the panel has it until its release.
    bool ButtonHeld() const;
    bool IsKeyDown(int virtualKey) const;

    // ---- callbacks, all on the GUI thread ----
    std::function<void()> OnPaint;  // draw a frame (the GL context is current)
    std::function<void(int deviceWidth, int deviceHeight)> OnResize;
    std::function<void()> OnContextLost;  // textures and lists are gone
    // A frame drawn ahead is finished and about to be shown, or dropped.
    std::function<void()> OnFrameFinished;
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
    std::function<void(const tessavo::app::ViewDragInput&)> OnDragDrop;
    std::function<void()> OnDragLeave;

signals:
    void initialised();
    // A frame's drawing begins: the panel's paint, or a frame drawn ahead.
    void frameStarted();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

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

private:
    class PanelSurface;
    void stepAhead();
    void pollFrameInFlight();
    void dropFrameInFlight();
    tessavo::viewinput::MouseEvent mouseInput(const QMouseEvent& event) const;
    tessavo::app::ViewDragInput dragInput(const QDropEvent& event) const;
    tessavo::app::ViewKeyInput keyInput(const QKeyEvent& event) const;

    std::unique_ptr<PanelSurface> surface_;
    int requestedSamples_ = 4;
    int actualSamples_ = 0;
    int maxSamples_ = 0;
    bool initialised_ = false;
    bool contextCreated_ = false;
    QMetaObject::Connection contextLost_;
    bool painting_ = false;
    bool frameReady_ = false;
    bool leftPressed_ = false;
    Qt::MouseButtons pressed_;  // pressed on the panel, not yet released
    int framesPainted_ = 0;
    int framebuffersMade_ = 0;
    std::string contextDescription_;
    // The GL calls that tell when the driver has finished a frame (null
    // where the context has none), and the mark put after a frame drawn ahead.
    PFNGLFENCESYNCPROC fenceSync_ = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync_ = nullptr;
    PFNGLDELETESYNCPROC deleteSync_ = nullptr;
    GLsync inFlight_ = nullptr;
    QTimer inFlightPoll_;
    std::function<AheadStep()> aheadStep_;  // the frame being drawn ahead
    QTimer aheadSteps_;
    QColor background_;
    tessavo::app::KeysHeld keysHeld_;
};
