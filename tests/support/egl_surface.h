#pragma once
// gl::Surface on the tests' EGL surfaceless context: the visible "framebuffer"
// is the fixture's single-sample FBO, so tests can read back what a renderer drew.
#include "platform/gl/Surface.h"
#include "tests/support/gl_context.h"

namespace tessavo::test {

class EglSurface : public gl::Surface {
public:
    explicit EglSurface(HeadlessGL& context) : gl_(context) {}

    bool makeCurrent() override {
        gl_.makeCurrent();
        return true;
    }
    GLuint framebuffer() const override { return gl_.framebuffer(); }
    int width() const override { return gl_.width(); }
    int height() const override { return gl_.height(); }
    double devicePixelRatio() const override { return ratio_; }
    int samples() const override { return 0; }
    void present() override { ++presented_; }
    bool busy() const override { return busy_; }
    void frameWanted() override { ++wanted_; }

    void setDevicePixelRatio(double ratio) { ratio_ = ratio; }
    int presentCount() const { return presented_; }
    // As a surface whose last frame is still on its way to the screen.
    void setBusy(bool busy) { busy_ = busy; }
    int wantedCount() const { return wanted_; }
    HeadlessGL& context() { return gl_; }

private:
    HeadlessGL& gl_;
    double ratio_ = 1.0;
    int presented_ = 0;
    bool busy_ = false;
    int wanted_ = 0;
};

}  // namespace tessavo::test
