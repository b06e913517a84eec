#include "tools/carousel/Carousel.h"

#include <algorithm>
#include <cmath>

#include "geometry/PlanGeometry.h"
#include "tools/carousel/TexturesManager.h"

namespace tessavo::tools {

namespace {

// The picture quad: a triangle strip with its texture corners.
const GLfloat kQuadVertices[] = {-0.45f, -1.0f, 0.0f, 0.45f, -1.0f, 0.0f, -0.45f, 1.0f, 0.0f, 0.45f, 1.0f, 0.0f};
const GLshort kQuadTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
// The corners again in double precision, 0.45 being the float widened.
const double kHalfWidth = static_cast<double>(0.45f);

// Pictures further than this from the one in front are not drawn.
constexpr int kVisibleEachSide = 16;
// Position change per pixel of dragging.
constexpr double kDragStep = 0.025;

int Front(double position) { return static_cast<int>(std::floor(position + 0.5)); }

}  // namespace

OpenGL::OpenGL(gl::Surface* surface, int width, int height)
{
    SetWindow(surface);
    if (InitContext())
        SetSize(width, height);
    else {
        width_ = width;
        height_ = height;
    }
}

OpenGL::~OpenGL()
{
    if (contextMade_ && surface_ && surface_->makeCurrent()) {
        DeleteTextures();
        textures_.reset();
    } else if (textures_) {
        // No context to delete anything on: the names went with it.
        textures_->Abandon();
        textures_.reset();
    }
}

bool OpenGL::InitContext()
{
    if (inert_ || !surface_ || !surface_->makeCurrent())
        return false;
    if (contextMade_)
        return true;
    contextMade_ = true;

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    SetPolygonMode(GL_FILL);
    glCullFace(GL_FRONT_AND_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat emission[] = {1, 1, 1, 1};
    const GLfloat black[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glClearColor(1, 1, 1, 1);

    textures_ = std::make_unique<TexturesManager>();
    SetupLights();
    pictures_.clear();
    for (const Source& s : sources_)
        Upload(s);
    return true;
}

void OpenGL::ContextLost()
{
    if (!contextMade_)
        return;
    DeleteTextures();
    textures_.reset();
    contextMade_ = false;
}

void OpenGL::ContextFailed()
{
    inert_ = true;
    sources_.clear();
    pictures_.clear();
    position_ = 0.0;
}

void OpenGL::DeleteTextures()
{
    if (!pictures_.empty())
        glDeleteTextures(static_cast<GLsizei>(pictures_.size()), pictures_.data());
    pictures_.clear();
}

void OpenGL::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
    if (contextMade_)
        SetupViewport();
}

void OpenGL::SetupViewport()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width_, height_);
}

void OpenGL::SetPolygonMode(int mode)
{
    if (mode != GL_FILL && mode != GL_LINE)
        return;
    glPolygonMode(GL_FRONT, static_cast<GLenum>(mode));
    polygonMode_ = mode;
}

void OpenGL::SetupLights()
{
    glPushMatrix();
    const GLfloat pos0[] = {0, 0, 0, 0};
    const GLfloat diffuse0[] = {0.6f, 0.6f, 0.6f, 1};
    const GLfloat specular[] = {0, 0, 0, 1};
    const GLfloat ambient0[] = {0.1f, 0.1f, 0.1f, 1};
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, pos0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    const GLfloat pos1[] = {10, 10, 6, 1};
    const GLfloat diffuse1[] = {0.85f, 0.85f, 0.85f, 1};
    const GLfloat ambient1[] = {0.6f, 0.6f, 0.6f, 1};
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(GL_LIGHT1, GL_POSITION, pos1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glMaterialf(GL_FRONT, GL_SHININESS, 90.0f);
    glPopMatrix();
}

void OpenGL::AddPicture(const QString& name, const QImage* picture)
{
    if (inert_)
        return;
    // Kept to upload again after a lost context. A shared copy: the caller's
    // picture is detached from it if either side is ever changed, so the
    // pixels are not held twice meanwhile.
    Source s{name, picture ? *picture : QImage(), picture != nullptr};
    sources_.push_back(s);
    if (contextMade_ && surface_ && surface_->makeCurrent())
        Upload(sources_.back());
}

void OpenGL::Upload(const Source& s)
{
    if (s.hasPicture)
        pictures_.push_back(textures_->AddTexture(s.name, &s.picture));
    else
        pictures_.push_back(textures_->LoadTexture(s.name));
}

GLuint OpenGL::PictureTexture(int i) const
{
    return i >= 0 && i < static_cast<int>(pictures_.size()) ? pictures_[static_cast<std::size_t>(i)] : 0;
}

void OpenGL::SetPosition(double position)
{
    if (!inert_)
        position_ = position;
}

bool OpenGL::MakeCurrent()
{
    return surface_ && surface_->makeCurrent();
}

void OpenGL::Render(bool swap)
{
    if (!contextMade_ || inert_)
        return;
    if (!painting_ && RepaintHook) {
        RepaintHook();
        return;
    }
    Paint(swap);
}

void OpenGL::Paint(bool swap)
{
    if (!contextMade_ || inert_ || !surface_ || !surface_->makeCurrent())
        return;
    painting_ = true;
    lastDrawn_.clear();

    const double r = static_cast<double>(BackgroundColor & 0xFF) / 255.0;
    const double g = static_cast<double>((BackgroundColor >> 8) & 0xFF) / 255.0;
    const double b = static_cast<double>((BackgroundColor >> 16) & 0xFF) / 255.0;
    glClearColor(static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SetupViewport();
    SetupLights();

    glVertexPointer(3, GL_FLOAT, 0, kQuadVertices);
    glTexCoordPointer(2, GL_SHORT, 0, kQuadTexCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The row sits a quarter above the middle, the mirror images below it.
    glTranslated(0, 0.25, 0);

    const int n = PictureCount();
    const int c = Front(position_);
    const int first = std::max(c - kVisibleEachSide, 0);
    const int last = c + kVisibleEachSide < n ? c + kVisibleEachSide : n - 1;
    // The front picture first, then each side from near to far.
    for (int i = c; i <= last; ++i)
        DrawPicture(i, i - position_);
    for (int i = c - 1; i >= first; --i)
        DrawPicture(i, i - position_);

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (swap)
        surface_->present();
    painting_ = false;
}

void OpenGL::DrawPicture(int i, double d)
{
    if (i < 0 || i >= PictureCount())
        return;
    lastDrawn_.push_back(i);
    const int c = Front(position_);
    const double s = std::clamp(d * 0.3, -0.3, 0.3);
    const double x = d * 0.12 + s;
    const double size = (1.0 - std::abs(s)) * 0.45;
    const double z = std::abs(c - i) * 0.1;
    const GLuint texture = PictureTexture(i);

    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glColor4d(1, 1, 1, 1);
    textures_->Bind(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTranslated(x, 0, z);
    glScaled(size, size * 1.2, 1);
    const bool inFront = static_cast<double>(i) == position_;
    if (!inFront)
        glColor4d(0.9, 0.9, 0.9, 0.6);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_TEXTURE_2D);

    if (inFront) {
        glPushMatrix();
        glLineWidth(2);
        glColor4d(236 / 255.0, 136 / 255.0, 14 / 255.0, 1.0);
        glScaled(1.04, 1.04, 1.04);
        SetPolygonMode(GL_LINE);
        glBegin(GL_POLYGON);
        glVertex3d(-kHalfWidth, -1, 0);
        glVertex3d(kHalfWidth, -1, 0);
        glVertex3d(kHalfWidth, 1, 0);
        glVertex3d(-kHalfWidth, 1, 0);
        glEnd();
        SetPolygonMode(GL_FILL);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
    }

    // The mirror image hangs upside down below the picture and fades out.
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    textures_->Bind(texture);
    glTranslated(0, -2.1, 0);
    glScaled(1, -0.95, 1);
    glBegin(GL_POLYGON);
    glColor4d(0.8, 0.8, 0.8, 0.4);
    glTexCoord2d(1, 0);
    glVertex3d(kHalfWidth, -1, 0);
    glColor4d(0.8, 0.8, 0.8, 0.4);
    glTexCoord2d(0, 0);
    glVertex3d(-kHalfWidth, -1, 0);
    glColor4d(1, 1, 1, 0);
    glTexCoord2d(0, 1);
    glVertex3d(-kHalfWidth, 1, 0);
    glColor4d(1, 1, 1, 0);
    glTexCoord2d(1, 1);
    glVertex3d(kHalfWidth, 1, 0);
    glEnd();
    glPopMatrix();

    glColor4d(1, 1, 1, 1);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

void OpenGL::OnMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (shift & ssDouble)
        return;
    MouseParameters& m = *mouse_;
    switch (button) {
    case TMouseButton::Left:
        m.LastX = m.LeftPressX = x;
        m.LastY = m.LeftPressY = y;
        m.LeftDown = 1;
        m.RightDown = 0;
        m.MiddleDown = 0;
        m.Dragging = 1;
        break;
    case TMouseButton::Right:
        m.LeftDown = 0;
        m.RightDown = 1;
        m.MiddleDown = 0;
        m.OtherPressX = m.LastX = x;
        m.OtherPressY = m.LastY = y;
        break;
    case TMouseButton::Middle:
        m.LeftDown = 0;
        m.RightDown = 0;
        m.MiddleDown = 1;
        m.OtherPressX = m.LastX = x;
        m.OtherPressY = m.LastY = y;
        break;
    }
}

void OpenGL::OnMouseMove(TShiftState, int x, int y)
{
    MouseParameters& m = *mouse_;
    if (!m.LeftDown && !m.RightDown && !m.MiddleDown)
        return;
    if (m.LeftDown && m.Dragging) {
        // Moving the mouse to the left brings the pictures on the right forward.
        position_ += (m.LastX - x) * kDragStep;
        // The upper limit first: with no pictures the position stays 0.
        position_ = std::min(position_, static_cast<double>(PictureCount() - 1));
        position_ = std::max(position_, 0.0);
        m.LastX = x;
        m.LastY = y;
    } else if (m.RightDown) {
        m.LastX = x;
        m.LastY = y;
        Render(true);
    } else {
        Render(true);
    }
}

void OpenGL::OnMouseUp(TMouseButton button, TShiftState, int, int)
{
    MouseParameters& m = *mouse_;
    switch (button) {
    case TMouseButton::Left:
        m.LeftDown = 0;
        m.Dragging = 0;
        break;
    case TMouseButton::Right: m.RightDown = 0; break;
    case TMouseButton::Middle: m.MiddleDown = 0; break;
    }
    if (!inert_)
        position_ = RoundHalfAwayFromZero(position_);
    Render(true);
}

}  // namespace tessavo::tools
