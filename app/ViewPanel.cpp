#include "app/ViewPanel.h"

#include "platform/trace/Trace.h"
#include "platform/ui/Style.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

using namespace tessavo::app;

namespace {

// How long a present() or a paint waits for the driver to finish the frame
// it drew, so that a frame done within it is shown at once, as a GL
// widget's paint shows it. A frame that takes longer is shown once it is
// done, the window answering meanwhile; so is the next one, until one is
// done within it again.
constexpr int kWaitForDriverMs = 30;
// How often a frame handed to the driver is looked at: often enough that it
// is shown within a few milliseconds of being done, seldom enough to cost
// nothing while the driver draws.
constexpr int kPollMs = 4;
// How long input that waits for the driver (a frame under way, the id
// picture of a pick) may hold the GUI thread where it comes: a quick view's
// input is handled at once, as a person expects; a longer wait is left to
// the driver, the input held meanwhile. One allowance for all the input
// handled before the event loop comes round again (a press and its release
// come together, and the window answers nothing between them): each event
// waiting its own would hold the window for all their waits.
constexpr int kInputWaitMs = 100;
// A frame whose drawing held the GUI thread longer than this is drawn ahead
// in steps when input asks for it.
constexpr int kLongSubmitMs = 200;

}  // namespace

class ViewPanel::PanelSurface final : public tessavo::gl::Surface {
public:
    explicit PanelSurface(ViewPanel& panel) : panel_(panel) {}

    bool makeCurrent() override { return panel_.makeCurrent(); }
    GLuint framebuffer() const override { return panel_.defaultFramebufferObject(); }
    int width() const override { return panel_.DeviceWidth(); }
    int height() const override { return panel_.DeviceHeight(); }
    double devicePixelRatio() const override { return panel_.devicePixelRatioF(); }
    int samples() const override { return panel_.samples_; }
    void present() override { panel_.FrameDrawn(true); }
    bool busy() const override { return panel_.Busy(); }
    void frameWanted() override { panel_.frameWanted_ = true; }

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
    // a context starting from this format still picks its own count.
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
    : QWidget(parent), surface_(std::make_unique<PanelSurface>(*this)), requestedSamples_(samples),
      background_(tessavo::ui::kViewBackground) {
    setObjectName(QStringLiteral("ViewPanel"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // The picture covers the panel: no background to paint first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { AdvanceFrame(0); });
    aheadSteps_.setSingleShot(true);
    aheadSteps_.setInterval(0);
    connect(&aheadSteps_, &QTimer::timeout, this, [this] { stepAhead(); });
    inputPoll_.setInterval(kPollMs);
    connect(&inputPoll_, &QTimer::timeout, this, [this] { DeliverHeld(0); });
    // The event loop about to wait again: whatever came meanwhile (the
    // window manager's questions too) has been answered.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { inputWaitedMs_ = 0; });
}

ViewPanel::~ViewPanel() {
    poll_.stop();
    aheadSteps_.stop();
    inputPoll_.stop();
    aheadStep_ = nullptr;
    held_.clear();
    HoldDrop(false);
    if (!context_) return;
    // The context goes with this object: its end must no longer reach it.
    QObject::disconnect(context_.get(), nullptr, this, nullptr);
    if (contextCreated_ && context_->makeCurrent(offscreen_.get())) {
        if (fence_) deleteSync_(fence_);
        fence_ = nullptr;
        if (inputFence_) deleteSync_(inputFence_);
        inputFence_ = nullptr;
        // The renderer's GL names die with this context: tell it while the
        // context can still be made current.
        if (OnContextLost) OnContextLost();
        target_.release();
        resolved_.release();
        upright_.release();
        context_->doneCurrent();
    }
    target_.dropNames();
    resolved_.dropNames();
    upright_.dropNames();
    context_.reset();
    offscreen_.reset();
}

tessavo::gl::Surface& ViewPanel::Surface() { return *surface_; }

int ViewPanel::DeviceWidth() const { return int(std::lround(width() * devicePixelRatioF())); }
int ViewPanel::DeviceHeight() const { return int(std::lround(height() * devicePixelRatioF())); }

bool ViewPanel::IsKeyDown(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < int(keysHeld_.size()) && keysHeld_.test(std::size_t(virtualKey));
}

void ViewPanel::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// ---- the context and its targets ------------------------------------------------------

void ViewPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Initialise();
}

void ViewPanel::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    // The fixed-function pipeline the view draws with, in the program's
    // context group (Qt::AA_ShareOpenGLContexts), so that textures and
    // lists are shared with the other contexts. The context's own surface
    // is never drawn into: the frames go into the panel's targets.
    QSurfaceFormat format = WindowFormat();
    format.setSamples(0);
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    context_->setShareContext(QOpenGLContext::globalShareContext());
    offscreen_ = std::make_unique<QOffscreenSurface>(screen());
    offscreen_->setFormat(format);
    offscreen_->create();
    contextCreated_ = context_->create() && offscreen_->isValid() && !context_->isOpenGLES() &&
                      context_->makeCurrent(offscreen_.get()) && glGetString(GL_VERSION) != nullptr;
    if (!contextCreated_) {
        emit initialised();
        return;
    }
    const QSurfaceFormat got = context_->format();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples_ = maxSamples;
    samples_ = SamplesWithin(requestedSamples_, maxSamples_);
    contextDescription_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " / " +
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                          (got.profile() == QSurfaceFormat::CoreProfile ? " (core)" : " (compatibility)") +
                          ", samples " + std::to_string(samples_);
    // Sync objects: core since GL 3.2, and an extension before.
    if (got.version() >= qMakePair(3, 2) || context_->hasExtension(QByteArrayLiteral("GL_ARB_sync"))) {
        fenceSync_ = reinterpret_cast<PFNGLFENCESYNCPROC>(context_->getProcAddress("glFenceSync"));
        clientWaitSync_ = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(context_->getProcAddress("glClientWaitSync"));
        deleteSync_ = reinterpret_cast<PFNGLDELETESYNCPROC>(context_->getProcAddress("glDeleteSync"));
        if (!fenceSync_ || !clientWaitSync_ || !deleteSync_) fenceSync_ = nullptr;
    }
    connect(context_.get(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ContextGoing(); },
            Qt::DirectConnection);
    emit initialised();
}

void ViewPanel::ContextGoing() {
    // The sync object dies with its context, the frame with its target.
    fence_ = nullptr;
    inputFence_ = nullptr;
    stage_ = Stage::Idle;
    poll_.stop();
    aheadStep_ = nullptr;
    aheadSteps_.stop();
    target_.dropNames();
    resolved_.dropNames();
    upright_.dropNames();
    contextCreated_ = false;
    if (OnContextLost) OnContextLost();
}

bool ViewPanel::makeCurrent() {
    if (!contextCreated_ || !context_ || !context_->makeCurrent(offscreen_.get())) return false;
    // Without a size yet there is no target; the renderer's calls then go
    // to the context's own surface, which nobody sees.
    EnsureTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    return true;
}

GLuint ViewPanel::defaultFramebufferObject() const { return target_.framebuffer(); }

void ViewPanel::doneCurrent() {
    if (context_) context_->doneCurrent();
}

bool ViewPanel::EnsureTargets() {
    const int w = DeviceWidth(), h = DeviceHeight();
    if (w <= 0 || h <= 0) return false;
    if (target_.created() && target_.width() == w && target_.height() == h) return true;
    // Not while a frame is under way in them (resizeEvent).
    if (target_.created() && FrameInFlight()) return true;
    ReleaseTargets();
    tessavo::gl::Offscreen::Format format;
    format.samples = samples_;
    while (!target_.create(w, h, format) && format.samples > 0) format.samples = FallbackSamples(format.samples);
    if (!target_.created()) return false;
    samples_ = target_.samples();
    tessavo::gl::Offscreen::Format plain;
    plain.depth = tessavo::gl::Offscreen::Depth::None;
    plain.colourFilter = GL_NEAREST;
    if ((samples_ > 0 && !resolved_.create(w, h, plain)) || !upright_.create(w, h, plain)) {
        ReleaseTargets();
        return false;
    }
    ++framebuffersMade_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    return true;
}

void ViewPanel::WarmUp() {
    if (!contextCreated_ || !context_->makeCurrent(offscreen_.get())) return;
    // A software driver makes its code for reading a target by the kind of
    // its sides (a power of two or not), so the target here is of the
    // panel's kind; at 8 x 8 the first frame of a panel of 400 x 300 made
    // its resolve's code anew, on the GUI thread. Before the panel has a
    // size: sides that are no power of two, as a panel's nearly always are.
    auto side = [](int pixels) { return pixels > 0 && (pixels & (pixels - 1)) == 0 ? 8 : 6; };
    const int w = side(DeviceWidth()), h = side(DeviceHeight());
    tessavo::gl::Offscreen frame, resolved, upright;
    tessavo::gl::Offscreen::Format format;
    format.samples = samples_;
    tessavo::gl::Offscreen::Format plain;
    plain.depth = tessavo::gl::Offscreen::Depth::None;
    plain.colourFilter = GL_NEAREST;
    if (frame.create(w, h, format) && resolved.create(w, h, plain) && upright.create(w, h, plain)) {
        frame.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const tessavo::gl::Offscreen& source = samples_ > 0 && frame.resolveInto(resolved) ? resolved : frame;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, upright.framebuffer());
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        std::uint32_t pixels[8 * 8];
        glBindFramebuffer(GL_READ_FRAMEBUFFER, upright.framebuffer());
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    }
    frame.release();
    resolved.release();
    upright.release();
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
}

void ViewPanel::ReleaseTargets() {
    target_.release();
    resolved_.release();
    upright_.release();
    spare_ = QImage();
}

// ---- frames -----------------------------------------------------------------------------

void ViewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!contextCreated_) return;
    // The targets are made anew, at the new size, when the next frame is
    // drawn. A frame under way keeps its own: the driver may hold every
    // slot of its work for it, and new targets drawn into now would wait
    // for them. It is shown at its size, and the next paint draws anew.
    if (OnResize) OnResize(DeviceWidth(), DeviceHeight());
}

void ViewPanel::paintEvent(QPaintEvent*) {
    painting_ = true;
    ++framesPainted_;
    const bool firstPaint = framesPainted_ == 1;
    // While a frame is on its way, a paint shows the last picture: a frame
    // drawn now would queue behind it. Whoever asked for one asks again when
    // it is shown (OnFrameFinished), and the paint comes again then.
    // So does a paint while input is held: the input comes first.
    if (!showingOnly_ && OnPaint && contextCreated_ && Busy()) paintPending_ = true;
    if (!showingOnly_ && OnPaint && contextCreated_ && !Busy() && makeCurrent()) {
        paintOwed_ = false;
        emit frameStarted();
        frameClock_.start();
        const int handedOver = framesHandedOver_;
        OnPaint();
        // Nothing drawn: the clock was not a frame's.
        if (framesHandedOver_ == handedOver) frameClock_.invalidate();
    }
    painting_ = false;

    QPainter painter(this);
    if (!OnPaint || picture_.isNull()) {
        painter.fillRect(rect(), background_);
    } else {
        // At its own size: until the frame of the panel's new size is done,
        // the last one stays where it was.
        const QSizeF size = picture_.deviceIndependentSize();
        painter.drawImage(QPointF(0, 0), picture_);
        if (size.width() < width()) painter.fillRect(QRectF(size.width(), 0, width() - size.width(), height()), background_);
        if (size.height() < height())
            painter.fillRect(QRectF(0, size.height(), std::min<qreal>(size.width(), width()), height() - size.height()),
                             background_);
    }
    if (firstPaint || std::exchange(pictureNew_, false)) emit frameShown();
}

void ViewPanel::FrameDrawn(bool mayWait) {
    if (!contextCreated_) return;
    ++framesHandedOver_;
    // A frame drawn ahead held the GUI thread only in its steps.
    frameAhead_ = std::exchange(steppedFrame_, false);
    submitMs_ = frameAhead_ ? stepsMs_ : frameClock_.isValid() ? frameClock_.elapsed() : -1;
    if (fence_) {
        // The driver draws in order: the earlier frame is done before this
        // one, which takes its place.
        deleteSync_(fence_);
        fence_ = nullptr;
    }
    poll_.stop();
    if (!target_.created()) {
        stage_ = Stage::Idle;
        return;
    }
    glFlush();
    if (fenceSync_) fence_ = fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    stage_ = Stage::Drawing;
    driverClock_.start();
    // Waited for only while the frames before were done within the wait.
    const bool longBefore = lastDriverMs_ > kWaitForDriverMs;
    AdvanceFrame(mayWait && !longBefore ? kWaitForDriverMs : 0);
}

bool ViewPanel::Finished(GLsync sync, int waitMs) {
    if (!sync) {
        // The driver cannot tell: wait for it.
        glFinish();
        return true;
    }
    const GLuint64 timeout = static_cast<GLuint64>(std::max(waitMs, 0)) * 1'000'000u;
    return clientWaitSync_(sync, GL_SYNC_FLUSH_COMMANDS_BIT, timeout) != GL_TIMEOUT_EXPIRED;
}

void ViewPanel::AdvanceFrame(int waitMs) {
    if (stage_ == Stage::Idle) {
        poll_.stop();
        return;
    }
    if (!contextCreated_ || !context_->makeCurrent(offscreen_.get())) {
        dropFrameInFlight();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    auto left = [&] { return waitMs - static_cast<int>(waited.elapsed()); };
    if (stage_ == Stage::Drawing) {
        if (!Finished(fence_, left())) {
            LeftToDriver();
            return;
        }
        if (fence_) deleteSync_(fence_);
        fence_ = nullptr;
        // Resolved and turned upright by the driver too, after the frame:
        // asked for before it is done, either would wait for it.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        const tessavo::gl::Offscreen* source = &target_;
        if (samples_ > 0 && target_.resolveInto(resolved_)) source = &resolved_;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, upright_.framebuffer());
        const int w = upright_.width(), h = upright_.height();
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
        if (scissor) glEnable(GL_SCISSOR_TEST);
        if (fenceSync_) fence_ = fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        stage_ = Stage::Resolving;
    }
    if (!Finished(fence_, left())) {
        LeftToDriver();
        return;
    }
    if (fence_) deleteSync_(fence_);
    fence_ = nullptr;
    poll_.stop();
    ReadPicture();
    stage_ = Stage::Idle;
    lastDriverMs_ = driverClock_.elapsed();
    lastFrameAhead_ = frameAhead_;
    if (frameClock_.isValid() && submitMs_ >= 0) {
        lastSubmitMs_ = submitMs_;
        lastFrameMs_ = frameClock_.elapsed();
    }
    frameClock_.invalidate();
    submitMs_ = -1;
    ++framesShown_;
    if (std::exchange(leftToDriver_, false))
        tessavo::platform::Trace("app", "view: frame shown, " + std::to_string(lastDriverMs_) + " ms after it was "
                                        "handed to the driver");
    if (!painting_) {
        showingOnly_ = true;
        repaint();
        showingOnly_ = false;
    }
    FrameEnded();
}

void ViewPanel::FrameEnded() {
    if (!held_.empty()) {
        // The input held while the frame was under way comes first, in a
        // turn of its own; the owner's next frame once it is handled.
        finishedOwed_ = true;
        if (!inputPoll_.isActive()) inputPoll_.start();
        return;
    }
    finishedOwed_ = false;
    if (OnFrameFinished) OnFrameFinished();
    if (std::exchange(paintPending_, false)) {
        paintOwed_ = true;
        update();
    }
}

void ViewPanel::LeftToDriver() {
    poll_.start();
    // Said once a frame, for whoever watches the program from outside: the
    // window is not done while a frame is under way.
    if (!std::exchange(leftToDriver_, true)) tessavo::platform::Trace("app", "view: frame left to the driver");
}

void ViewPanel::ReadPicture() {
    const int w = upright_.width(), h = upright_.height();
    // Into the picture shown before the last one where nobody else holds it
    // (a grab's copy does) and it is of the size.
    QImage picture = std::move(spare_);
    spare_ = QImage();
    if (picture.width() != w || picture.height() != h || picture.format() != QImage::Format_RGB32 ||
        !picture.isDetached())
        picture = QImage(w, h, QImage::Format_RGB32);
    if (picture.isNull()) return;
    GLint packBuffer = 0, alignment = 0, rowLength = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, upright_.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // In the byte order of the picture's 32-bit pixels; the view is opaque
    // wherever the driver left its alpha.
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture.bits());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    auto* pixel = reinterpret_cast<std::uint32_t*>(picture.bits());
    const std::size_t count = static_cast<std::size_t>(picture.sizeInBytes()) / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) pixel[i] |= 0xFF000000u;
    picture.setDevicePixelRatio(devicePixelRatioF());
    spare_ = std::exchange(picture_, std::move(picture));
    pictureNew_ = true;
}

QImage ViewPanel::grabFramebuffer() {
    Initialise();
    // What a frame drawn ahead is still being drawn into is not a picture
    // yet; and the end of one frame may ask for the next (one asked for
    // meanwhile), drawn at once or queued by the owner. A few rounds at most.
    for (int round = 0; round < 8; ++round) {
        while (aheadStep_) stepAhead();
        if (stage_ != Stage::Idle) {
            AdvanceFrame(60'000);
            if (stage_ != Stage::Idle) break;
            continue;
        }
        // Input held for the driver: handled now, and what it draws shown.
        if (!held_.empty()) {
            DeliverHeld(60'000);
            if (!held_.empty() && !FrameInFlight()) break;
            continue;
        }
        // A paint put off while the last frame was under way, or a frame
        // the owner asked for meanwhile: drawn now.
        if (paintOwed_ && !painting_) {
            repaint();
            paintOwed_ = false;
            continue;
        }
        if (!OnFramePending || !OnFramePending()) break;
    }
    return picture_;
}

void ViewPanel::DrawAhead(std::function<AheadStep()> step) {
    if (painting_ || !contextCreated_) return;
    aheadSteps_.stop();
    aheadStep_ = std::move(step);
    emit frameStarted();
    frameClock_.start();
    steppedFrame_ = true;
    stepsMs_ = 0;
    if (!std::exchange(leftToDriver_, true)) tessavo::platform::Trace("app", "view: frame left to the driver");
    stepAhead();
}

void ViewPanel::stepAhead() {
    if (!aheadStep_) return;
    // A target of a new size drops the frame drawn into the old one.
    const bool current = makeCurrent();
    if (!aheadStep_) return;
    if (!current || !target_.created()) {
        aheadStep_ = nullptr;
        frameClock_.invalidate();
        if (std::exchange(leftToDriver_, false)) tessavo::platform::Trace("app", "view: frame dropped");
        FrameEnded();
        return;
    }
    QElapsedTimer took;
    took.start();
    const AheadStep result = aheadStep_();
    stepsMs_ += took.elapsed();
    if (result == AheadStep::More) {
        aheadSteps_.start();
        return;
    }
    if (result == AheadStep::Dropped) {
        aheadStep_ = nullptr;
        frameClock_.invalidate();
        if (std::exchange(leftToDriver_, false)) tessavo::platform::Trace("app", "view: frame dropped");
        FrameEnded();
        return;
    }
    // Handed to the driver now, not waited for: shown once it is done.
    aheadStep_ = nullptr;
    FrameDrawn(false);
}

void ViewPanel::dropFrameInFlight() {
    if (!FrameInFlight()) return;
    aheadSteps_.stop();
    aheadStep_ = nullptr;
    poll_.stop();
    if (fence_ && context_ && context_->makeCurrent(offscreen_.get())) deleteSync_(fence_);
    fence_ = nullptr;
    stage_ = Stage::Idle;
    frameClock_.invalidate();
    if (std::exchange(leftToDriver_, false)) tessavo::platform::Trace("app", "view: frame dropped");
    FrameEnded();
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
    Deliver(Gate::Pick, Merge::No, [this, in = mouseInput(*event)] {
        if (OnMouseDown) OnMouseDown(in);
    });
    event->accept();
}

void ViewPanel::mouseMoveEvent(QMouseEvent* event) {
    // A drag on the view (an element moved by hand) may pick at each move;
    // the pointer passing over it (or looking about in a walk) does not.
    const Gate gate = (pressed_ & event->buttons()) != Qt::NoButton ? Gate::Frame : Gate::None;
    Deliver(gate, Merge::Move, [this, in = mouseInput(*event)] {
        if (OnMouseMove) OnMouseMove(in);
    });
    event->accept();
}

void ViewPanel::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ &= event->buttons();
    const MouseEvent in = mouseInput(*event);
    Deliver(Gate::Pick, Merge::No, [this, in] {
        if (OnMouseUp) OnMouseUp(in);
    });
    // A click is a left press and release both on the panel.
    if (event->button() == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        if (rect().contains(event->position().toPoint())) {
            // The release's handler may have drawn a frame: the click's pick
            // waits for it on its own.
            Deliver(Gate::Pick, Merge::No, [this, in] {
                if (OnClick) OnClick(in);
            });
        }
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
    Deliver(Gate::Pick, Merge::No, [this, in] {
        if (OnMouseDown) OnMouseDown(in);
    });
    if (event->button() == Qt::LeftButton) {
        Deliver(Gate::Pick, Merge::No, [this, in] {
            if (OnDblClick) OnDblClick(in);
        });
    }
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
    Deliver(Gate::None, Merge::No, [this, in] {
        if (OnMouseWheel) OnMouseWheel(in);
    });
    event->accept();
}

void ViewPanel::keyPressEvent(QKeyEvent* event) {
    const ViewKeyInput in = keyInput(*event);
    if (in.virtualKey > 0 && in.virtualKey < int(keysHeld_.size())) keysHeld_.set(std::size_t(in.virtualKey));
    if (OnKeyDown) {
        Deliver(Gate::None, Merge::No, [this, in] {
            if (OnKeyDown) OnKeyDown(in);
        });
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
        Deliver(Gate::None, Merge::No, [this, in] {
            if (OnKeyUp) OnKeyUp(in);
        });
        event->accept();
    } else {
        event->ignore();
    }
}

void ViewPanel::focusOutEvent(QFocusEvent* event) {
    // Releases that happen elsewhere never reach the panel.
    keysHeld_.reset();
    QWidget::focusOutEvent(event);
}

void ViewPanel::enterEvent(QEnterEvent* event) {
    Deliver(Gate::None, Merge::No, [this] {
        if (OnMouseEnter) OnMouseEnter();
    });
    QWidget::enterEvent(event);
}

void ViewPanel::leaveEvent(QEvent* event) {
    Deliver(Gate::None, Merge::No, [this] {
        if (OnMouseLeave) OnMouseLeave();
    });
    QWidget::leaveEvent(event);
}

void ViewPanel::dragEnterEvent(QDragEnterEvent* event) {
    const ViewDragInput in = dragInput(*event);
    if (!in.mimeType.empty()) dragType_ = in.mimeType;
    if (in.mimeType.empty() || !OnDragOver) {
        event->ignore();
        return;
    }
    // Taking the enter lets the moves come; each move decides on its point.
    event->acceptProposedAction();
    dragTaken_ = true;
    Deliver(Gate::Drop, Merge::DragOver, [this, in] { dragTaken_ = OnDragOver && OnDragOver(in); });
}

void ViewPanel::dragMoveEvent(QDragMoveEvent* event) {
    const ViewDragInput in = dragInput(*event);
    if (!in.mimeType.empty()) dragType_ = in.mimeType;
    // Held, the move is taken: a drop there then comes, and is held after
    // it, and handled only where the move's own answer (dragTaken_) takes it.
    // A move answered "no" for a move handled earlier would lose the drop.
    bool held = false;
    if (!in.mimeType.empty() && OnDragOver) {
        Deliver(Gate::Drop, Merge::DragOver, [this, in] { dragTaken_ = OnDragOver && OnDragOver(in); });
        held = !held_.empty();
    } else {
        dragTaken_ = false;
    }
    const bool taken = !in.mimeType.empty() && OnDragOver && (held || dragTaken_);
    if (taken) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ViewPanel::dragLeaveEvent(QDragLeaveEvent* event) {
    Deliver(Gate::None, Merge::No, [this] {
        if (OnDragLeave) OnDragLeave();
    });
    event->accept();
}

void ViewPanel::dropEvent(QDropEvent* event) {
    const ViewDragInput in = dragInput(*event);
    if (!in.mimeType.empty()) dragType_ = in.mimeType;
    if (in.mimeType.empty() || !OnDragDrop) {
        event->ignore();
        return;
    }
    // Handled in its turn, as a click is: the frame under way and the moves
    // held before it (with the id picture they wait for) are drawn in steps,
    // the window answering meanwhile, not here in one go while the drag's
    // source waits. What the source does at the drag's end comes after it
    // (DeliverInOrder). It is taken where the move handled before it says so.
    const Gate gate = !OnDropPicks || OnDropPicks(in.mimeType) ? Gate::Drop : Gate::Frame;
    Deliver(gate, Merge::No, [this, in] {
        if (OnDragDrop && dragTaken_) OnDragDrop(in);
    });
    if (!held_.empty()) HoldDrop(true);
    event->acceptProposedAction();
}

void ViewPanel::DeliverInOrder(std::function<void()> run) { Deliver(Gate::None, Merge::No, std::move(run)); }

void ViewPanel::HoldDrop(bool held) {
    if (held == dropHeld_) return;
    dropHeld_ = held;
    if (held) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool ViewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (!dropHeld_) return QWidget::eventFilter(watched, event);
    // A press or a key elsewhere (a list's row picked, a drag begun, a
    // button, a shortcut even with the panel focused) after a drop waits
    // for the drop: what the drop reads is what it was when dropped. So
    // does a window asked to close: the drop is part of what it asks about.
    bool first = false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            first = true;
            break;
        case QEvent::Close:
            if (auto* widget = qobject_cast<QWidget*>(watched)) first = widget->isWindow();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if (auto* widget = qobject_cast<QWidget*>(watched)) first = widget != this && !isAncestorOf(widget);
            break;
        default:
            break;
    }
    if (first) DeliverAllNow();
    return QWidget::eventFilter(watched, event);
}

// ---- input held for the driver ---------------------------------------------------------

void ViewPanel::Deliver(Gate gate, Merge merge, std::function<void()> run) {
    // Without fences every wait is the driver's whole queue anyway.
    if (held_.empty() && (gate == Gate::None || !contextCreated_ || !fenceSync_)) {
        if (!LongFrames()) {
            run();
            return;
        }
        // A frame its handlers ask for is the owner's, drawn ahead in steps.
        const bool handling = std::exchange(handlingHeld_, true);
        run();
        handlingHeld_ = handling;
        if (!handlingHeld_ && held_.empty() && !delivering_ && !FrameInFlight()) FrameEnded();
        return;
    }
    if (merge != Merge::No && !held_.empty() && held_.back().merge == merge) {
        held_.back().run = std::move(run);
        return;
    }
    const bool first = held_.empty();
    held_.push_back({gate, merge, std::move(run)});
    // On a view whose frames the driver finishes within a moment, the frame
    // under way and the id picture are waited for here, and the input
    // handled at once, as before; on a view it takes long over (its id
    // picture too), they are not.
    // What the input handled since the event loop last came round waited
    // for is off the allowance.
    const int allowance = kInputWaitMs - inputWaitedMs_;
    const bool quick = !aheadStep_ && lastDriverMs_ <= kInputWaitMs && allowance > 0;
    DeliverHeld(quick ? allowance : 0, false);
    if (first && !held_.empty()) {
        ++inputsHeld_;
        if (inputsHeld_ == 1 || inputsHeld_ % 50 == 0)
            tessavo::platform::Trace("app", "view: input held for the driver (" + std::to_string(inputsHeld_) + ")");
    }
}

void ViewPanel::DeliverAllNow() {
    QElapsedTimer clock;
    clock.start();
    while (!held_.empty() && !delivering_ && clock.elapsed() < 120'000) {
        while (aheadStep_) stepAhead();
        DeliverHeld(60'000);
    }
}

bool ViewPanel::LongFrames() const {
    return lastFrameAhead_ || lastSubmitMs_ > kLongSubmitMs;
}

bool ViewPanel::Takes(Gate gate, int waitMs, const QElapsedTimer& waited) {
    auto left = [&] { return std::max(0, waitMs - static_cast<int>(waited.elapsed())); };
    if (gate == Gate::None || !contextCreated_ || !fenceSync_) return true;
    if (FrameInFlight()) {
        // A frame begun after the id picture was handed over: drawn anew after it.
        if (inputFence_ && context_->makeCurrent(offscreen_.get())) deleteSync_(inputFence_);
        inputFence_ = nullptr;
        // Drawn ahead in steps: their timer goes on, and its end comes here.
        if (aheadStep_ || stage_ == Stage::Idle) return false;
        AdvanceFrame(left());
        if (FrameInFlight()) return false;
    }
    if (gate == Gate::Frame) return true;
    if (!inputFence_) {
        if (!makeCurrent()) return true;
        // The next step in the next turn, the window answering between.
        if (OnPrepareInput && !OnPrepareInput(gate == Gate::Drop)) return false;
        glFlush();
        inputFence_ = fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (!inputFence_) return true;
    }
    // The id picture may have asked for a frame meanwhile; it is drawn after.
    if (!context_->makeCurrent(offscreen_.get()) || !Finished(inputFence_, left())) return false;
    deleteSync_(inputFence_);
    inputFence_ = nullptr;
    return true;
}

void ViewPanel::DeliverHeld(int waitMs, bool held) {
    if (delivering_) return;
    delivering_ = true;
    QElapsedTimer waited;
    waited.start();
    bool owed = false;  // the owner's frames, asked for while handling input that was held
    auto takes = [&] {
        if (held) return Takes(held_.front().gate, waitMs, waited);
        // Where the input came: the wait is off the allowance (kInputWaitMs).
        QElapsedTimer spot;
        spot.start();
        const bool taken = Takes(held_.front().gate, waitMs, waited);
        inputWaitedMs_ += static_cast<int>(spot.elapsed());
        return taken;
    };
    while (!held_.empty() && takes()) {
        std::function<void()> run = std::move(held_.front().run);
        held_.pop_front();
        // Waited for within the moment it came, input on a quick view is
        // handled as if it had not waited: its handlers draw their frames.
        // On a view whose frames are long, those are the owner's to draw
        // ahead in steps; drawn here, one would hold the window for all of it.
        handlingHeld_ = held || LongFrames() || waited.elapsed() > kWaitForDriverMs;
        owed = owed || handlingHeld_;
        run();
        handlingHeld_ = false;
    }
    delivering_ = false;
    if (!held_.empty()) {
        if (!inputPoll_.isActive()) inputPoll_.start();
        return;
    }
    inputPoll_.stop();
    HoldDrop(false);
    // Frames asked for while the input was held are drawn now.
    if (owed || finishedOwed_ || frameWanted_ || paintPending_) FrameEnded();
}
