// The floor under the start-up figures: a window holding nothing but a GL
// widget with the 3D view's format (compatibility profile 2.1, depth 24,
// stencil 8, the view's samples), that clears its frames. As in the program,
// the window's own surface asks for none of that (the default format), only
// the widget does.
//
//   bench_startup_bare [WIDTH HEIGHT [SAMPLES]]
//
// The window takes the size given, in device pixels: bench_startup passes the
// size and samples of the program's view at its first frame (from the
// program's trace), so that the floor holds the same framebuffers as the
// view. Without a size it takes the screen's work area, and 4 samples.
#include <QApplication>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

class ClearingWidget : public QOpenGLWidget {
public:
    explicit ClearingWidget(int samples) {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        format.setSamples(samples);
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
    const int width = argc > 2 ? std::atoi(argv[1]) : 0;
    const int height = argc > 2 ? std::atoi(argv[2]) : 0;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 4;
    QSurfaceFormat windows;
    windows.setRenderableType(QSurfaceFormat::OpenGL);
    windows.setVersion(2, 1);
    windows.setProfile(QSurfaceFormat::CompatibilityProfile);
    windows.setDepthBufferSize(0);
    windows.setStencilBufferSize(0);
    QSurfaceFormat::setDefaultFormat(windows);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClearingWidget widget(samples);
    QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [&widget] {
        static bool once = false;
        if (once) return;
        once = true;
        std::fprintf(stderr, "first frame of the main window; view %d x %d\n",
                     int(widget.width() * widget.devicePixelRatioF()), int(widget.height() * widget.devicePixelRatioF()));
        std::fflush(stderr);
    });
    if (width > 0 && height > 0) {
        const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
        widget.resize(int(width / ratio), int(height / ratio));
        widget.show();
    } else {
        // Without a window manager (as under Xvfb) "maximised" alone leaves a
        // window at its default 640 x 480.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) widget.setGeometry(screen->availableGeometry());
        widget.showMaximized();
    }
    return app.exec();
}
