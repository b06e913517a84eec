#pragma once
// The panel that hosts the picture carousel: a QOpenGLWidget in the view's
// context group (the program sets Qt::AA_ShareOpenGLContexts before it makes
// its QApplication), whose paint, resize and mouse events go to the carousel.
//
// The widget's context exists only once it is shown; pictures added before
// then are uploaded when it comes (initializeGL), and again when a context is
// replaced. A context that cannot be made leaves the carousel empty.

#include <QOpenGLWidget>

#include <memory>

#include "platform/gl/Surface.h"
#include "tools/carousel/Carousel.h"

class QImage;

namespace tessavo::tools {

class OpenGLPanel : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit OpenGLPanel(QWidget* owner = nullptr);
    ~OpenGLPanel() override;

    // Makes the carousel when there is none yet, with the panel's colour as
    // background.
    void InitOpenGL();

    void AddPicture(const QString& name, const QImage* picture);
    // 0 without a carousel.
    float GetPosition() const;
    void SetPosition(float position);
    void ShowPrevious();
    void ShowNext();
    int PictureCount() const;

    OpenGL* Carousel() const { return carousel_.get(); }

    // The colour the carousel clears to (0x00BBGGRR through the panel's colour).
    void SetPanelColor(const QColor& colour);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The widget as the carousel's gl::Surface.
    class Surface : public gl::Surface {
    public:
        explicit Surface(OpenGLPanel& panel) : panel_(panel) {}
        bool makeCurrent() override;
        GLuint framebuffer() const override { return panel_.defaultFramebufferObject(); }
        int width() const override;
        int height() const override;
        double devicePixelRatio() const override { return panel_.devicePixelRatioF(); }
        int samples() const override { return panel_.format().samples(); }
        // Qt composes the widget's frame itself.
        void present() override {}

    private:
        OpenGLPanel& panel_;
    };

    void PanelResize();
    void DropContext();

    Surface surface_{*this};
    std::unique_ptr<OpenGL> carousel_;
    QColor colour_{Qt::white};
    bool contextUsable_ = false;
};

}  // namespace tessavo::tools
