#pragma once
// The picture carousel: a row of pictures in a small GL view. The picture in
// front is large and opaque, its neighbours stand back on both sides, shrunk
// and translucent, each with a fading mirror image below it. Dragging with
// the left button moves the row; releasing snaps it to the nearest picture.
//
// The carousel draws with plain GL into a gl::Surface (OpenGLPanel in the
// program, an EGL target in tests) and keeps no context of its own: its owner
// calls InitContext once the surface's context exists and ContextLost before
// that context goes, after which the pictures are uploaded again on the next
// InitContext. Pictures added before there is a context wait for it.
//
//     OpenGL carousel(&surface, w, h);     // InitContext now if the surface can
//     carousel.AddPicture("none.jpg", &picture);
//     carousel.SetPosition(1);
//     carousel.Render(true);
//
// GUI thread only.

#include <GL/gl.h>

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gl/Surface.h"

namespace tessavo::tools {

class TexturesManager;

enum class TMouseButton { Left, Right, Middle };

// Keys and buttons held during a mouse event; ssDouble marks the press of a
// double click.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

struct MouseParameters {
    std::int32_t LastX = 0;
    std::int32_t LastY = 0;
    std::int32_t LeftPressX = 0;
    std::int32_t LeftPressY = 0;
    std::int32_t OtherPressX = 0;   // last right or middle press
    std::int32_t OtherPressY = 0;
    std::int32_t RightDown = 0;
    std::int32_t LeftDown = 0;
    std::int32_t MiddleDown = 0;
    std::int32_t Dragging = 0;
};

class OpenGLBase {
public:
    virtual ~OpenGLBase() = default;
    // Viewport and projection for the current size.
    virtual void SetupViewport() = 0;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const MouseParameters& Mouse() const { return *mouse_; }

protected:
    gl::Surface* surface_ = nullptr;   // the window it draws into; not owned
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::unique_ptr<MouseParameters> mouse_ = std::make_unique<MouseParameters>();
    std::int32_t polygonMode_ = GL_FILL;
    bool contextMade_ = false;
};

class OpenGL : public OpenGLBase {
public:
    // Stores the surface and, when its context can be made current now,
    // prepares it (InitContext) and takes the size.
    OpenGL(gl::Surface* surface, int width, int height);
    // Deletes the pictures' textures when the context is still there.
    ~OpenGL() override;
    OpenGL(const OpenGL&) = delete;
    OpenGL& operator=(const OpenGL&) = delete;

    void SetWindow(gl::Surface* surface) { surface_ = surface; }

    // Default GL state, texture manager and lights on the surface's context,
    // then the pictures added so far become textures. False when the surface
    // has no context.
    bool InitContext();
    // The surface's context is about to go (it is still current): the
    // textures are deleted and made again by the next InitContext.
    void ContextLost();
    // No context can be had at all: the carousel stays empty, at position 0,
    // and draws nothing.
    void ContextFailed();

    void SetSize(int width, int height);
    void SetupViewport() override;
    // Only GL_FILL and GL_LINE are taken.
    void SetPolygonMode(int mode);
    void SetupLights();

    // Appends a picture: `picture` (a shared copy of an image that holds its
    // own pixels, not one made over a buffer of the caller's), or, without
    // one, the picture file `name` (cached by name). Ignored when the
    // carousel is inert.
    void AddPicture(const QString& name, const QImage* picture);
    int PictureCount() const { return static_cast<int>(sources_.size()); }
    // The texture of picture i on the current context; 0 before it exists.
    GLuint PictureTexture(int i) const;

    // Draws the carousel. Outside the host's paint, with a repaint hook set,
    // the host repaints at once and the frame is drawn from its paint.
    void Render(bool swap);
    // The host's paint: draws the frame now (presents it when asked).
    void Paint(bool swap);
    void DrawPicture(int index, double offset);

    void OnMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void OnMouseMove(TShiftState shift, int x, int y);
    void OnMouseUp(TMouseButton button, TShiftState shift, int x, int y);

    bool MakeCurrent();

    // Index of the picture in front; fractional while dragging.
    double Position() const { return position_; }
    void SetPosition(double position);
    // 0x00BBGGRR; -1 (white) until the owner sets its colour.
    std::int32_t BackgroundColor = -1;
    // How the host shows a frame drawn from an event handler: a synchronous
    // repaint that ends in Paint. Unset: Render draws directly.
    std::function<void()> RepaintHook;

    // Pictures drawn by the last frame, in drawing order.
    const std::vector<int>& LastDrawn() const { return lastDrawn_; }

private:
    struct Source {
        QString name;
        QImage picture;     // null: load the file `name`
        bool hasPicture;
    };
    void Upload(const Source& source);
    void DeleteTextures();

    std::vector<Source> sources_;
    std::vector<GLuint> pictures_;   // textures, in picture order
    std::unique_ptr<TexturesManager> textures_;
    double position_ = 0.0;
    bool inert_ = false;
    bool painting_ = false;
    std::vector<int> lastDrawn_;
};

}  // namespace tessavo::tools
