/*
 * Creates an OpenGL compatibility context on Mesa's surfaceless EGL platform and gives it a
 * frame-buffer object to draw into, as such a context has no window buffer. Both constructors go
 * through create(), which opens the display, chooses a config, makes the context current and then
 * allocates the buffers; a failed EGL step or an incomplete frame buffer throws. The pixel readers
 * bind the object for reading but need the context to be current already, which makeCurrent()
 * restores after other contexts were used.
 */
#include "tests/support/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glext.h>

#include <stdexcept>

namespace tessavo::test {

struct HeadlessGL::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// Equal arguments give the same display each time, and initialising it again is harmless, so
// several contexts can live on it at once.
EGLDisplay openSurfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) throw std::runtime_error("EGL: eglGetPlatformDisplayEXT missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) throw std::runtime_error("EGL: no surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) throw std::runtime_error("EGL: eglInitialize failed");
    return display;
}

}  // namespace

HeadlessGL::HeadlessGL(int width, int height) : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    create(nullptr);
}

HeadlessGL::HeadlessGL(int width, int height, const HeadlessGL& shareWith)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    create(&shareWith);
}

void HeadlessGL::create(const HeadlessGL* shareWith) {
    impl_->display = openSurfacelessDisplay();
    // EGL starts each thread on OpenGL ES; without this call the context would not be a desktop
    // OpenGL one.
    if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("EGL: cannot bind the OpenGL API");

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A search that matches nothing still succeeds, so the count is checked as well.
    if (!eglChooseConfig(impl_->display, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may expose configs without a surface type.
        const EGLint fallback[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        // The colour and depth sizes can be dropped here, because drawing goes to renderbuffers
        // with formats of their own.
        if (!eglChooseConfig(impl_->display, fallback, &config, 1, &count) || count == 0)
            throw std::runtime_error("EGL: no OpenGL config");
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    // Sharing covers textures, lists and renderbuffers but not frame-buffer objects, so each
    // context makes its own below.
    impl_->context = eglCreateContext(impl_->display, config, shareWith ? shareWith->impl_->context : EGL_NO_CONTEXT,
                                      contextAttribs);
    if (impl_->context == EGL_NO_CONTEXT) throw std::runtime_error("EGL: cannot create a compatibility context");
    if (!eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context))
        throw std::runtime_error("EGL: cannot make the context current");

    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("GL: incomplete frame-buffer object");
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would show until it is set.
    glViewport(0, 0, width_, height_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// GL deletes act on the current context, so this one is made current first, whichever was before.
// It is released again before being destroyed, as EGL puts off destroying a current context. No
// context is current afterwards: a test with a second one must call its makeCurrent().
HeadlessGL::~HeadlessGL() {
    if (impl_->context != EGL_NO_CONTEXT) {
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(impl_->display, impl_->context);
    }
    // The display stays initialised: terminating it unloads the driver between
    // tests, which is slow and confuses the leak checker.
}

void HeadlessGL::makeCurrent() {
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

std::vector<std::uint8_t> HeadlessGL::readPixels() {
    // Four bytes a pixel: 64 x 64 gives 16384.
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Rows must be packed tightly to fit the vector: with an alignment of 8, a width of 3 would
    // pad each row from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

HeadlessGL::Rgba HeadlessGL::pixel(int x, int y) {
    Rgba p{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rgba's four bytes lie in the order GL writes them. The position must be inside the buffer,
    // as GL leaves pixels outside it undefined.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::string HeadlessGL::renderer() const {
    // GL returns null when no context is current; that becomes an empty string.
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

}  // namespace tessavo::test
