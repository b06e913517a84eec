// The floor under the start-up figure: a window holding nothing but a GL
// widget with the 3D view's format (compatibility profile 2.1, depth 24,
// stencil 8, 4 samples), that clears its frames. As in the program, the
// window's own surface asks for none of that (the default format), only the
// widget does; and as the program's main window it takes the screen's whole
// work area before it is first shown, so that its framebuffers are as large
// as the program's (without a window manager, as under Xvfb, "maximised"
// alone leaves a window at its default 640 x 480). bench_startup starts it
// the same way as the program and reports both.
#include <QApplication>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <cstdio>

namespace {

class ClearingWidget : public QOpenGLWidget {
public:
    ClearingWidget() {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        format.setSamples(4);
        setFormat(format);
    }

protected:
    void paintGL() override {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat windows;
    windows.setRenderableType(QSurfaceFormat::OpenGL);
    windows.setVersion(2, 1);
    windows.setProfile(QSurfaceFormat::CompatibilityProfile);
    windows.setDepthBufferSize(0);
    windows.setStencilBufferSize(0);
    QSurfaceFormat::setDefaultFormat(windows);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClearingWidget widget;
    QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [] {
        static bool once = false;
        if (once) return;
        once = true;
        std::fprintf(stderr, "first frame of the main window\n");
        std::fflush(stderr);
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) widget.setGeometry(screen->availableGeometry());
    widget.showMaximized();
    return app.exec();
}
