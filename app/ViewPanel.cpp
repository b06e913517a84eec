#include "app/ViewPanel.h"

#include "platform/ui/Style.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

using namespace tessavo::app;

class ViewPanel::PanelSurface final : public tessavo::gl::Surface {
public:
    explicit PanelSurface(ViewPanel& panel) : panel_(panel) {}

    bool makeCurrent() override {
        if (!panel_.contextCreated_ || !panel_.context()) return false;
        panel_.makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, panel_.defaultFramebufferObject());
        return true;
    }
    GLuint framebuffer() const override { return panel_.defaultFramebufferObject(); }
    int width() const override { return int(std::lround(panel_.QWidget::width() * panel_.devicePixelRatioF())); }
    int height() const override { return int(std::lround(panel_.QWidget::height() * panel_.devicePixelRatioF())); }
    double devicePixelRatio() const override { return panel_.devicePixelRatioF(); }
    int samples() const override { return panel_.actualSamples_; }
    void present() override {
        // Inside paintGL Qt shows the frame when paintGL returns. A frame
        // drawn from a handler is already in the framebuffer: the next
        // paintGL (asked for now) shows it without drawing it again. Qt may
        // put off a repaint while the window's last frame is still on its
        // way to the screen, so this is not always synchronous.
        if (panel_.painting_) return;
        panel_.frameReady_ = true;
        panel_.repaint();
    }

private:
    ViewPanel& panel_;
};

QSurfaceFormat ViewPanel::RequestedFormat(int samples) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(samples);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

QSurfaceFormat ViewPanel::WindowFormat() {
    // A window's surface only shows the composed widgets: multisampled
    // colour, depth and stencil there cost two full-screen buffers per
    // window and are never drawn into. Samples stay unset (not 0), so that
    // a GL widget starting from this format still picks its own count.
    QSurfaceFormat format = RequestedFormat(0);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSamples(-1);
    return format;
}

int ViewPanel::FallbackSamples(int samples) {
    if (samples > 2) return 2;
    return 0;
}

int ViewPanel::SamplesWithin(int wanted, int maxSamples) {
    int s = wanted;
    while (s > 0 && s > maxSamples) s = FallbackSamples(s);
    return s;
}

ViewPanel::ViewPanel(int samples, QWidget* parent)
    : QOpenGLWidget(parent), surface_(std::make_unique<PanelSurface>(*this)), requestedSamples_(samples),
      background_(tessavo::ui::kViewBackground) {
    setObjectName(QStringLiteral("ViewPanel"));
    setFormat(RequestedFormat(samples));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Keep the framebuffer's content between paints: a frame drawn from a
    // handler must still be there when Qt comes to show it.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Often enough that a frame is shown within a few ms of being finished,
    // seldom enough to cost nothing while the driver draws.
    inFlightPoll_.setInterval(4);
    connect(&inFlightPoll_, &QTimer::timeout, this, [this] { pollFrameInFlight(); });
    aheadSteps_.setSingleShot(true);
    aheadSteps_.setInterval(0);
    connect(&aheadSteps_, &QTimer::timeout, this, [this] { stepAhead(); });
}

ViewPanel::~ViewPanel() {
    // The context outlives this part of the widget (the base class ends it):
    // its end must no longer reach this object's members.
    QObject::disconnect(contextLost_);
    inFlightPoll_.stop();
    aheadSteps_.stop();
    aheadStep_ = nullptr;
    if (inFlight_ && context()) {
        makeCurrent();
        deleteSync_(inFlight_);
        inFlight_ = nullptr;
    }
    // The renderer's GL names die with this context: tell it while the
    // context can still be made current.
    if (context() && OnContextLost) {
        makeCurrent();
        OnContextLost();
        doneCurrent();
    }
}

tessavo::gl::Surface& ViewPanel::Surface() { return *surface_; }

bool ViewPanel::IsKeyDown(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < int(keysHeld_.size()) && keysHeld_.test(std::size_t(virtualKey));
}

void ViewPanel::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void ViewPanel::initializeGL() {
    initialised_ = true;
    QOpenGLContext* ctx = context();
    contextCreated_ = ctx && ctx->isValid() && glGetString(GL_VERSION) != nullptr;
    if (!contextCreated_) {
        emit initialised();
        return;
    }
    const QSurfaceFormat got = ctx->format();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples_ = maxSamples;
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glGetIntegerv(GL_SAMPLES, &samples);
    actualSamples_ = samples;
    contextDescription_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " / " +
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                          (got.profile() == QSurfaceFormat::CoreProfile ? " (core)" : " (compatibility)") +
                          ", depth " + std::to_string(got.depthBufferSize()) + ", stencil " +
                          std::to_string(got.stencilBufferSize()) + ", samples " + std::to_string(samples);
    // Sync objects: core since GL 3.2, and an extension before.
    if (ctx->format().version() >= qMakePair(3, 2) || ctx->hasExtension(QByteArrayLiteral("GL_ARB_sync"))) {
        fenceSync_ = reinterpret_cast<PFNGLFENCESYNCPROC>(ctx->getProcAddress("glFenceSync"));
        clientWaitSync_ = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(ctx->getProcAddress("glClientWaitSync"));
        deleteSync_ = reinterpret_cast<PFNGLDELETESYNCPROC>(ctx->getProcAddress("glDeleteSync"));
        if (!fenceSync_ || !clientWaitSync_ || !deleteSync_) fenceSync_ = nullptr;
    }
    contextLost_ = connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        // The sync object dies with its context, and the frame with its
        // framebuffer.
        inFlight_ = nullptr;
        inFlightPoll_.stop();
        aheadStep_ = nullptr;
        aheadSteps_.stop();
        if (OnContextLost) OnContextLost();
    }, Qt::DirectConnection);
    emit initialised();
}

void ViewPanel::resizeGL(int w, int h) {
    ++framebuffersMade_;
    frameReady_ = false;  // the framebuffer is a new one
    dropFrameInFlight();
    // The multisampled framebuffer is made anew for the new size.
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glGetIntegerv(GL_SAMPLES, &samples);
    actualSamples_ = samples;
    if (OnResize) {
        const qreal dpr = devicePixelRatioF();
        OnResize(int(std::lround(w * dpr)), int(std::lround(h * dpr)));
    }
}

void ViewPanel::paintGL() {
    painting_ = true;
    ++framesPainted_;
    if (frameReady_) {
        frameReady_ = false;  // drawn from a handler already
    } else if (OnPaint) {
        emit frameStarted();
        OnPaint();
    } else {
        emit frameStarted();
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        glViewport(0, 0, surface_->width(), surface_->height());
        glClearColor(background_.redF(), background_.greenF(), background_.blueF(), 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    painting_ = false;
}

void ViewPanel::DrawAhead(std::function<AheadStep()> step) {
    if (painting_ || !contextCreated_ || !context()) return;
    if (inFlight_) {
        // Driver frames run in order: the earlier one is finished before this
        // one, which shows what it drew as well.
        makeCurrent();
        deleteSync_(inFlight_);
        inFlight_ = nullptr;
        inFlightPoll_.stop();
    }
    aheadStep_ = std::move(step);
    emit frameStarted();
    stepAhead();
}

void ViewPanel::stepAhead() {
    if (!aheadStep_) return;
    if (!contextCreated_ || !context()) {
        aheadStep_ = nullptr;
        return;
    }
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    const AheadStep result = aheadStep_();
    if (result == AheadStep::More) {
        aheadSteps_.start();
        return;
    }
    aheadStep_ = nullptr;
    if (result == AheadStep::Dropped) {
        if (OnFrameFinished) OnFrameFinished();
        return;
    }
    if (!fenceSync_) {
        frameReady_ = true;
        repaint();
        if (OnFrameFinished) OnFrameFinished();
        return;
    }
    // Handed to the driver now; shown by a paint once it is finished.
    glFlush();
    inFlight_ = fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    inFlightPoll_.start();
}

void ViewPanel::pollFrameInFlight() {
    if (!inFlight_ || !context()) {
        inFlightPoll_.stop();
        return;
    }
    makeCurrent();
    const GLenum state = clientWaitSync_(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    if (state == GL_TIMEOUT_EXPIRED) return;
    // Finished (or the driver cannot say any more): shown now, before the
    // owner may begin the next one in the same framebuffer.
    deleteSync_(inFlight_);
    inFlight_ = nullptr;
    inFlightPoll_.stop();
    frameReady_ = true;
    repaint();
    if (OnFrameFinished) OnFrameFinished();
}

void ViewPanel::dropFrameInFlight() {
    if (!FrameInFlight()) return;
    aheadSteps_.stop();
    aheadStep_ = nullptr;
    inFlightPoll_.stop();
    if (inFlight_ && context()) {
        makeCurrent();
        deleteSync_(inFlight_);
    }
    inFlight_ = nullptr;
    if (OnFrameFinished) OnFrameFinished();
}

namespace {

KeyModifiers modifiersOf(Qt::KeyboardModifiers m) {
    KeyModifiers k;
    k.shift = m & Qt::ShiftModifier;
    k.ctrl = m & Qt::ControlModifier;
    k.alt = m & Qt::AltModifier;
    return k;
}

MouseButton buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return MouseButton::Left;
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        default: return MouseButton::None;
    }
}

}  // namespace

MouseEvent ViewPanel::mouseInput(const QMouseEvent& event) const {
    // Qt gives logical pixels; the handlers take them so (MouseEvent).
    MouseEvent in;
    in.x = static_cast<int>(std::lround(event.position().x()));
    in.y = static_cast<int>(std::lround(event.position().y()));
    in.button = buttonOf(event.button());
    in.shift = event.modifiers() & Qt::ShiftModifier;
    in.ctrl = event.modifiers() & Qt::ControlModifier;
    return in;
}

ViewKeyInput ViewPanel::keyInput(const QKeyEvent& event) const {
    ViewKeyInput in;
    in.virtualKey = VirtualKeyOf(event.key(), event.modifiers() & Qt::KeypadModifier);
    in.autoRepeat = event.isAutoRepeat();
    in.modifiers = modifiersOf(event.modifiers());
    return in;
}

ViewDragInput ViewPanel::dragInput(const QDropEvent& event) const {
    const qreal dpr = devicePixelRatioF();
    ViewDragInput in;
    in.x = event.position().x() * dpr;
    in.y = event.position().y() * dpr;
    in.modifiers = modifiersOf(event.modifiers());
    if (const QMimeData* data = event.mimeData()) {
        for (const QString& type : data->formats()) {
            if (type.startsWith(QLatin1String("application/x-tessavo-"))) {
                in.mimeType = type.toStdString();
                in.payload = data->data(type).toStdString();
                break;
            }
        }
    }
    return in;
}

bool ViewPanel::ButtonHeld() const {
    // What the application knows of the buttons as well: a release that went
    // to another window (one that came up over the panel meanwhile) leaves
    // nothing held.
    return (pressed_ & QGuiApplication::mouseButtons()) != Qt::NoButton;
}

void ViewPanel::mousePressEvent(QMouseEvent* event) {
    pressed_ |= event->button();
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    if (OnMouseDown) OnMouseDown(mouseInput(*event));
    event->accept();
}

void ViewPanel::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(mouseInput(*event));
    event->accept();
}

void ViewPanel::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ &= event->buttons();
    const MouseEvent in = mouseInput(*event);
    if (OnMouseUp) OnMouseUp(in);
    // A click is a left press and release both on the panel.
    if (event->button() == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        if (rect().contains(event->position().toPoint()) && OnClick) OnClick(in);
    }
    event->accept();
}

void ViewPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends the second press as a double click; the press handlers still
    // see it as a press, as they would a plain one. Its release is no click:
    // a click there would select the whole object again (face -1) and undo
    // the face the double click has just chosen.
    leftPressed_ = false;
    pressed_ |= event->button();
    MouseEvent in = mouseInput(*event);
    in.doubleClick = true;
    if (OnMouseDown) OnMouseDown(in);
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(in);
    event->accept();
}

void ViewPanel::wheelEvent(QWheelEvent* event) {
    if (!OnMouseWheel) {
        event->ignore();
        return;
    }
    ViewWheelInput in;
    in.x = event->position().x();
    in.y = event->position().y();
    in.delta = event->angleDelta().y();
    in.modifiers = modifiersOf(event->modifiers());
    OnMouseWheel(in);
    event->accept();
}

void ViewPanel::keyPressEvent(QKeyEvent* event) {
    const ViewKeyInput in = keyInput(*event);
    if (in.virtualKey > 0 && in.virtualKey < int(keysHeld_.size())) keysHeld_.set(std::size_t(in.virtualKey));
    if (OnKeyDown) {
        OnKeyDown(in);
        event->accept();
    } else {
        event->ignore();
    }
}

void ViewPanel::keyReleaseEvent(QKeyEvent* event) {
    const ViewKeyInput in = keyInput(*event);
    if (!in.autoRepeat && in.virtualKey > 0 && in.virtualKey < int(keysHeld_.size())) {
        keysHeld_.reset(std::size_t(in.virtualKey));
    }
    if (OnKeyUp) {
        OnKeyUp(in);
        event->accept();
    } else {
        event->ignore();
    }
}

void ViewPanel::focusOutEvent(QFocusEvent* event) {
    // Releases that happen elsewhere never reach the panel.
    keysHeld_.reset();
    QOpenGLWidget::focusOutEvent(event);
}

void ViewPanel::enterEvent(QEnterEvent* event) {
    if (OnMouseEnter) OnMouseEnter();
    QOpenGLWidget::enterEvent(event);
}

void ViewPanel::leaveEvent(QEvent* event) {
    if (OnMouseLeave) OnMouseLeave();
    QOpenGLWidget::leaveEvent(event);
}

void ViewPanel::dragEnterEvent(QDragEnterEvent* event) {
    const ViewDragInput in = dragInput(*event);
    if (in.mimeType.empty() || !OnDragOver) {
        event->ignore();
        return;
    }
    // Taking the enter lets the moves come; each move decides on its point.
    event->acceptProposedAction();
    OnDragOver(in);
}

void ViewPanel::dragMoveEvent(QDragMoveEvent* event) {
    const ViewDragInput in = dragInput(*event);
    const bool taken = !in.mimeType.empty() && OnDragOver && OnDragOver(in);
    if (taken) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ViewPanel::dragLeaveEvent(QDragLeaveEvent* event) {
    if (OnDragLeave) OnDragLeave();
    event->accept();
}

void ViewPanel::dropEvent(QDropEvent* event) {
    const ViewDragInput in = dragInput(*event);
    if (in.mimeType.empty() || !OnDragDrop) {
        event->ignore();
        return;
    }
    OnDragDrop(in);
    event->acceptProposedAction();
}
