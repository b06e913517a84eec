#include "tools/forms/OpenGLPanel.h"

#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>

namespace tessavo::tools {

namespace {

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
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace

bool OpenGLPanel::Surface::makeCurrent()
{
    if (!panel_.contextUsable_ || !panel_.context())
        return false;
    panel_.makeCurrent();
    return true;
}

int OpenGLPanel::Surface::width() const
{
    return static_cast<int>(std::lround(panel_.QWidget::width() * panel_.devicePixelRatioF()));
}

int OpenGLPanel::Surface::height() const
{
    return static_cast<int>(std::lround(panel_.QWidget::height() * panel_.devicePixelRatioF()));
}

OpenGLPanel::OpenGLPanel(QWidget* owner) : QOpenGLWidget(owner)
{
    // The fixed-function pipeline the carousel draws with; otherwise the
    // program's format (the view's), so the two contexts can share.
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    if (f.depthBufferSize() < 16)
        f.setDepthBufferSize(24);
    if (f.stencilBufferSize() < 1)
        f.setStencilBufferSize(8);
    if (f.samples() < 0)
        f.setSamples(4);
    setFormat(f);
}

OpenGLPanel::~OpenGLPanel()
{
    // The base class destroys the context after this object is gone: no more
    // calls back into it.
    if (QOpenGLContext* c = context())
        disconnect(c, nullptr, this, nullptr);
    if (carousel_ && contextUsable_ && context()) {
        makeCurrent();
        carousel_.reset();
        doneCurrent();
    }
    carousel_.reset();
}

void OpenGLPanel::InitOpenGL()
{
    if (carousel_)
        return;
    carousel_ = std::make_unique<OpenGL>(&surface_, surface_.width(), surface_.height());
    carousel_->BackgroundColor = PackedColour(colour_);
    carousel_->RepaintHook = [this] { repaint(); };
    lower();
    show();
}

void OpenGLPanel::SetPanelColor(const QColor& colour)
{
    colour_ = colour;
    if (carousel_)
        carousel_->BackgroundColor = PackedColour(colour);
}

void OpenGLPanel::initializeGL()
{
    QOpenGLContext* c = context();
    connect(c, &QOpenGLContext::aboutToBeDestroyed, this, &OpenGLPanel::DropContext,
            Qt::DirectConnection);
    const QSurfaceFormat f = c->format();
    // The carousel needs the fixed-function pipeline.
    contextUsable_ = c->isValid() && !c->isOpenGLES() &&
                     (f.profile() != QSurfaceFormat::CoreProfile || f.majorVersion() < 3);
    if (!carousel_)
        return;
    if (!contextUsable_) {
        carousel_->ContextFailed();
        return;
    }
    carousel_->InitContext();
    PanelResize();
}

void OpenGLPanel::DropContext()
{
    if (carousel_ && contextUsable_ && context()) {
        makeCurrent();
        carousel_->ContextLost();
    }
    contextUsable_ = false;
}

void OpenGLPanel::resizeGL(int, int)
{
    PanelResize();
}

void OpenGLPanel::PanelResize()
{
    if (carousel_)
        carousel_->SetSize(surface_.width(), surface_.height());
}

void OpenGLPanel::paintGL()
{
    if (carousel_)
        carousel_->Paint(true);
}

void OpenGLPanel::AddPicture(const QString& name, const QImage* picture)
{
    if (carousel_)
        carousel_->AddPicture(name, picture);
}

float OpenGLPanel::GetPosition() const
{
    return carousel_ ? static_cast<float>(carousel_->Position()) : 0.0f;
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
    if (carousel_ && carousel_->Position() < carousel_->PictureCount() - 1)
        carousel_->SetPosition(carousel_->Position() + 1);
}

int OpenGLPanel::PictureCount() const
{
    return carousel_ ? carousel_->PictureCount() : 0;
}

void OpenGLPanel::mousePressEvent(QMouseEvent* e)
{
    TMouseButton b;
    if (carousel_ && ButtonOf(e, b)) {
        const QPoint p = e->position().toPoint();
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
