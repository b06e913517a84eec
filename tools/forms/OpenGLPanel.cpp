/*
 * Draws the carousel off screen and paints the result as an ordinary image. InitOpenGL makes the
 * context first and then the carousel, which reaches the panel's context and size through
 * surface_. Each paint goes through DrawFrame: make the context current, fit the frame-buffer
 * objects to the panel, let the carousel paint, resolve the samples and copy the pixels into
 * frame_. Mouse events are translated and passed on while a carousel exists. ReleaseGraphics
 * undoes it all and keeps the last position and picture count for later readers.
 */
#include "tools/forms/OpenGLPanel.h"

#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace tessavo::tools {

namespace {

// buttons() gives the buttons held after the event, so on a release the button just let go is not
// in the set. ButtonOf supplies that one.
TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// Returns false and leaves the argument unset for other buttons, such as side buttons, and the
// handlers then drop the event.
bool ButtonOf(const QMouseEvent* e, TMouseButton& button)
{
    switch (e->button()) {
    case Qt::LeftButton: button = TMouseButton::Left; return true;
    case Qt::RightButton: button = TMouseButton::Right; return true;
    case Qt::MiddleButton: button = TMouseButton::Middle; return true;
    default: return false;
    }
}

// 0x00BBGGRR, the way the carousel takes its background.
std::int32_t PackedColour(const QColor& c)
{
    // Red 255, green 128, blue 0 gives 0x000080FF.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace

int OpenGLPanel::Surface::width() const
{
    // Device pixels, rounded: a panel 301 wide at ratio 1.5 is 451.5, which becomes 452.
    return static_cast<int>(std::lround(panel_.width() * panel_.devicePixelRatioF()));
}

int OpenGLPanel::Surface::height() const
{
    return static_cast<int>(std::lround(panel_.height() * panel_.devicePixelRatioF()));
}

int OpenGLPanel::Surface::samples() const
{
    return panel_.target_ ? panel_.target_->format().samples() : 0;
}

OpenGLPanel::OpenGLPanel(QWidget* owner) : QWidget(owner)
{
    // The frame covers the whole panel: no background to paint first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

OpenGLPanel::~OpenGLPanel()
{
    ReleaseGraphics();
}

void OpenGLPanel::ReleaseGraphics()
{
    // Saved before the carousel goes. A second call, such as the destructor's after an explicit
    // release, finds no carousel and leaves the saved values alone.
    if (carousel_) {
        releasedPosition_ = static_cast<float>(carousel_->Position());
        releasedCount_ = carousel_->PictureCount();
    }
    // The pictures' textures and the frame-buffer objects go while their
    // context is still there.
    if (context_ && contextUsable_ && makeCurrent()) {
        carousel_.reset();
        target_.reset();
        resolved_.reset();
        doneCurrent();
    }
    // These resets matter when the context could not be made current; after the block above they
    // do nothing. The context goes before the surface it was made current on.
    carousel_.reset();
    target_.reset();
    resolved_.reset();
    context_.reset();
    offscreen_.reset();
    contextUsable_ = false;
    frame_ = QImage();
}

bool OpenGLPanel::MakeContext()
{
    // The first result is remembered, so a failed context is not tried again until ReleaseGraphics
    // clears it.
    if (context_)
        return contextUsable_;
    // The fixed-function pipeline the carousel draws with; otherwise the
    // program's format (the view's), so the two contexts can share.
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(0);
    f.setStencilBufferSize(0);
    f.setSamples(0);
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(f);
    context_->setShareContext(QOpenGLContext::globalShareContext());
    offscreen_ = std::make_unique<QOffscreenSurface>(screen());
    offscreen_->setFormat(f);
    offscreen_->create();
    const QSurfaceFormat got = context_->create() ? context_->format() : QSurfaceFormat();
    // A core profile of version 3 or later is refused because it may lack the fixed-function
    // calls. An OpenGL ES context is refused too.
    contextUsable_ = context_->isValid() && offscreen_->isValid() && !context_->isOpenGLES() &&
                     (got.profile() != QSurfaceFormat::CoreProfile || got.majorVersion() < 3);
    return contextUsable_;
}

bool OpenGLPanel::makeCurrent()
{
    if (!contextUsable_ || !context_->makeCurrent(offscreen_.get()))
        return false;
    // There is no target before the first MakeTargets, which binds the new one itself.
    if (target_)
        target_->bind();
    return true;
}

GLuint OpenGLPanel::defaultFramebufferObject() const
{
    return target_ ? target_->handle() : 0;
}

void OpenGLPanel::doneCurrent()
{
    if (context_)
        context_->doneCurrent();
}

// The context must be current here, since both the GL query and the new objects use it. An empty
// panel makes no objects.
bool OpenGLPanel::MakeTargets()
{
    const QSize size(surface_.width(), surface_.height());
    if (size.isEmpty())
        return false;
    // The size is compared in device pixels, so a changed pixel ratio rebuilds the objects as a
    // resize does.
    if (target_ && target_->size() == size)
        return true;
    target_.reset();
    resolved_.reset();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    QOpenGLFramebufferObjectFormat multisampled;
    multisampled.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // At most 4 samples: a limit of 8 gives 4, a limit of 2 gives 2.
    multisampled.setSamples(std::min(4, static_cast<int>(maxSamples)));
    target_ = std::make_unique<QOpenGLFramebufferObject>(size, multisampled);
    // Read without its alpha: the translucent pictures blend into the
    // panel's colour, and the frame is opaque as the panel is.
    QOpenGLFramebufferObjectFormat opaque;
    opaque.setInternalTextureFormat(GL_RGB8);
    resolved_ = std::make_unique<QOpenGLFramebufferObject>(size, opaque);
    // Both are dropped if either fails, so the size test above cannot accept an unusable pair at
    // the next frame.
    if (!target_->isValid() || !resolved_->isValid()) {
        target_.reset();
        resolved_.reset();
        return false;
    }
    target_->bind();
    return true;
}

void OpenGLPanel::InitOpenGL()
{
    if (carousel_)
        return;
    const bool context = MakeContext();
    carousel_ = std::make_unique<OpenGL>(&surface_, surface_.width(), surface_.height());
    carousel_->BackgroundColor = PackedColour(colour_);
    // repaint() paints a visible panel before it returns, whereas update() would wait for the
    // event loop.
    carousel_->RepaintHook = [this] { repaint(); };
    if (!context)
        carousel_->ContextFailed();
    doneCurrent();
    lower();
    show();
}

void OpenGLPanel::SetPanelColor(const QColor& colour)
{
    // Kept even without a carousel: InitOpenGL hands it over later, and paintEvent fills with it
    // when there is no frame.
    colour_ = colour;
    if (carousel_)
        carousel_->BackgroundColor = PackedColour(colour);
}

void OpenGLPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PanelResize();
}

void OpenGLPanel::PanelResize()
{
    // Only the carousel learns the size here; the frame-buffer objects follow at the next
    // DrawFrame.
    if (carousel_)
        carousel_->SetSize(surface_.width(), surface_.height());
}

void OpenGLPanel::DrawFrame()
{
    // The order matters, as MakeTargets needs the current context. On failure frame_ keeps the
    // previous picture.
    if (!carousel_ || !makeCurrent() || !MakeTargets())
        return;
    carousel_->Paint(true);
    // A multisampled buffer is resolved by blitting it into the single-sampled one, which is then
    // read.
    QOpenGLFramebufferObject::blitFramebuffer(resolved_.get(), target_.get());
    frame_ = resolved_->toImage();
    // With the ratio set, the image's logical size matches the panel's.
    frame_.setDevicePixelRatio(devicePixelRatioF());
    doneCurrent();
}

void OpenGLPanel::paintEvent(QPaintEvent*)
{
    DrawFrame();
    QPainter painter(this);
    if (frame_.isNull() || !contextUsable_)
        painter.fillRect(rect(), colour_);
    else
        painter.drawImage(rect(), frame_);
}

QImage OpenGLPanel::grabFramebuffer()
{
    DrawFrame();
    return contextUsable_ ? frame_ : QImage();
}

void OpenGLPanel::AddPicture(const QString& name, const QImage* picture)
{
    if (carousel_)
        carousel_->AddPicture(name, picture);
}

float OpenGLPanel::GetPosition() const
{
    return carousel_ ? static_cast<float>(carousel_->Position()) : releasedPosition_;
}

void OpenGLPanel::SetPosition(float position)
{
    if (carousel_)
        carousel_->SetPosition(position);
}

void OpenGLPanel::ShowPrevious()
{
    if (carousel_ && carousel_->Position() > 0)
        carousel_->SetPosition(carousel_->Position() - 1);
}

void OpenGLPanel::ShowNext()
{
    // With 5 pictures the last position is 4, and from there this does nothing.
    if (carousel_ && carousel_->Position() < carousel_->PictureCount() - 1)
        carousel_->SetPosition(carousel_->Position() + 1);
}

int OpenGLPanel::PictureCount() const
{
    return carousel_ ? carousel_->PictureCount() : releasedCount_;
}

void OpenGLPanel::mousePressEvent(QMouseEvent* e)
{
    TMouseButton b;
    if (carousel_ && ButtonOf(e, b)) {
        const QPoint p = e->position().toPoint();
        // Mouse positions are in logical pixels, while SetSize is given device pixels. At ratio 2
        // the middle of a panel 300 wide arrives as 150 on a surface 600 wide;
        // Surface::devicePixelRatio relates the two.
        carousel_->OnMouseDown(b, ShiftOf(e), p.x(), p.y());
    }
}

void OpenGLPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click starts nothing.
    TMouseButton b;
    if (carousel_ && ButtonOf(e, b)) {
        const QPoint p = e->position().toPoint();
        carousel_->OnMouseDown(b, ShiftOf(e) | ssDouble, p.x(), p.y());
    }
}

void OpenGLPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (carousel_) {
        const QPoint p = e->position().toPoint();
        carousel_->OnMouseMove(ShiftOf(e), p.x(), p.y());
    }
}

void OpenGLPanel::mouseReleaseEvent(QMouseEvent* e)
{
    TMouseButton b;
    if (carousel_ && ButtonOf(e, b)) {
        const QPoint p = e->position().toPoint();
        carousel_->OnMouseUp(b, ShiftOf(e), p.x(), p.y());
    }
}

}  // namespace tessavo::tools
