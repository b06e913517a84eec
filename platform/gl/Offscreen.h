#pragma once
// A single-sample frame-buffer object to render into and read back: colour-ID
// images, captures, thumbnails, previews and the photo renderer's passes.
// A target made with samples > 0 is multisampled (edges smoothed like the
// view's own framebuffer); it cannot be read, only resolved into a
// single-sample target of the same size (resolveInto), which is read.
//
// Create, bind and read with the owning context current. The destructor
// deletes the GL names only if that context is still current; call release()
// first when the context may already be gone (see dropNames()).
//
//     gl::Offscreen target;
//     if (!target.create(w, h)) return error(target.errorText());
//     target.bind();               // draw ...
//     QImage picture = target.toImage();
//     surface.makeCurrent();       // back to the visible framebuffer

#include <GL/gl.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace tessavo::gl {

class Offscreen {
public:
    enum class Depth {
        None,
        Renderbuffer,   // depth 24 + stencil 8, not sampled
        Texture,        // depth 24 + stencil 8 as a texture (shadow maps)
    };
    struct Format {
        GLenum colourInternalFormat = GL_RGBA8;   // 0 for a depth-only target
        Depth depth = Depth::Renderbuffer;
        GLenum colourFilter = GL_LINEAR;
        // Samples per pixel; 0 for a single-sample target. Multisampled
        // targets hold colour and depth in renderbuffers (no depth texture).
        int samples = 0;
    };

    Offscreen() = default;
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    Offscreen(Offscreen&& other) noexcept;
    Offscreen& operator=(Offscreen&& other) noexcept;

    // (Re)creates the target. On failure nothing is kept, created() is false
    // and errorText() says why (size out of range, incomplete framebuffer).
    bool create(int width, int height, const Format& format);
    bool create(int width, int height) { return create(width, height, Format{}); }
    // Deletes the GL names (the owning context must be current).
    void release();
    // Forgets the GL names without deleting them: for when the context that
    // owned them has been destroyed.
    void dropNames();

    bool created() const { return fbo_ != 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return fbo_; }
    GLuint colourTexture() const { return colour_; }
    GLuint depthTexture() const { return depthTexture_; }
    int samples() const { return samples_; }
    const std::string& errorText() const { return error_; }

    // Binds the target for drawing and reading and sets the viewport to it.
    void bind() const;

    // Copies the colour into a target of the same size, resolving the
    // samples; false when the sizes differ or either target is missing.
    bool resolveInto(const Offscreen& target) const;

    // RGBA bytes, bottom row first (GL order). Empty when not created or
    // multisampled.
    std::vector<std::uint8_t> readRgba() const;
    // The colour as a picture, top row first (Format_RGBA8888).
    QImage toImage() const;

    // Text for a glCheckFramebufferStatus value ("GL_FRAMEBUFFER_COMPLETE", ...).
    static const char* statusText(GLenum status);

private:
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
    GLuint colourRenderbuffer_ = 0;  // multisampled targets
    GLuint depthRenderbuffer_ = 0;
    GLuint depthTexture_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    std::string error_;
};

}  // namespace tessavo::gl
