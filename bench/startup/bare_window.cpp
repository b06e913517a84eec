// The floor under the start-up figure: a window holding nothing but a GL
// widget with the 3D view's format (compatibility profile, depth 24, stencil
// 8, 4 samples), maximised, that clears its frames. As in the program, the
// window's own surface asks for none of that (the default format), only the
// widget does. bench_startup starts it the same way as the program and
// reports both.
#include <QApplication>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <cstdio>

namespace {

class ClearingWidget : public QOpenGLWidget {
public:
    ClearingWidget() {
        QSurfaceFormat format;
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
    widget.showMaximized();
    return app.exec();
}
