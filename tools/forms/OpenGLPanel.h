#pragma once
// The panel that hosts the picture carousel: a plain widget whose paint,
// resize and mouse events go to the carousel. The carousel draws with GL
// into a multisampled frame-buffer object on a context of the panel's own
// (off screen, in the view's context group: the program sets
// Qt::AA_ShareOpenGLContexts before it makes its QApplication); the panel
// shows the frame as a picture. A GL widget here would make Qt compose the
// whole start window through GL, a full-screen window held four times over
// (its image, a texture of it, and X's two copies) and composed again at
// every frame of the carousel; this way the window stays a plain one and
// only the carousel's own small picture changes.
//
// The context is made when the carousel is (InitOpenGL); pictures added
// before then are uploaded when it comes. A context that cannot be made
// leaves the carousel empty, the panel in its colour.

#include <QImage>
#include <QWidget>

#include <memory>

#include "platform/gl/Surface.h"
#include "tools/carousel/Carousel.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace tessavo::tools {

class OpenGLPanel : public QWidget {
    Q_OBJECT
public:
    explicit OpenGLPanel(QWidget* owner = nullptr);
    ~OpenGLPanel() override;

    // Makes the carousel (and the context it draws on) when there is none
    // yet, with the panel's colour as background.
    void InitOpenGL();

    void AddPicture(const QString& name, const QImage* picture);
    // 0 without a carousel; once released, what it showed then.
    float GetPosition() const;
    void SetPosition(float position);
    void ShowPrevious();
    void ShowNext();
    int PictureCount() const;

    OpenGL* Carousel() const { return carousel_.get(); }

    // Once the window is closed for good: the carousel, its textures, its
    // frame-buffer objects, its frame and its context go, before whatever
    // comes next (the room) needs memory. The position and the count of
    // pictures stay readable; the panel then shows its colour.
    void ReleaseGraphics();

    // The colour the carousel clears to (0x00BBGGRR through the panel's colour).
    void SetPanelColor(const QColor& colour);

    // The carousel's frame drawn now, as the panel shows it; null without a
    // context.
    QImage grabFramebuffer();
    // The carousel's context made current with its frame-buffer object bound
    // (false without a context), its object, and the context released.
    bool makeCurrent();
    GLuint defaultFramebufferObject() const;
    void doneCurrent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The panel as the carousel's gl::Surface.
    class Surface : public gl::Surface {
    public:
        explicit Surface(OpenGLPanel& panel) : panel_(panel) {}
        bool makeCurrent() override { return panel_.makeCurrent(); }
        GLuint framebuffer() const override { return panel_.defaultFramebufferObject(); }
        int width() const override;
        int height() const override;
        double devicePixelRatio() const override { return panel_.devicePixelRatioF(); }
        int samples() const override;
        // The panel shows the frame when its paint has drawn it.
        void present() override {}

    private:
        OpenGLPanel& panel_;
    };

    // The context and its off-screen surface; false when none can be had.
    bool MakeContext();
    // Frame-buffer objects of the panel's size, on the current context.
    bool MakeTargets();
    // Draws the carousel and reads the frame into frame_.
    void DrawFrame();
    void PanelResize();

    Surface surface_{*this};
    std::unique_ptr<OpenGL> carousel_;
    std::unique_ptr<QOffscreenSurface> offscreen_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;    // multisampled, drawn into
    std::unique_ptr<QOpenGLFramebufferObject> resolved_;  // single-sampled, read
    QImage frame_;
    QColor colour_{Qt::white};
    bool contextUsable_ = false;
    // What the carousel showed when it was released.
    float releasedPosition_ = 0.0f;
    int releasedCount_ = 0;
};

}  // namespace tessavo::tools
