/*
 * Builds an OpenGL framebuffer with colour and depth attachments, then binds it, resolves it into
 * another or reads its pixels back to memory. create() makes the GL names and records size and
 * samples only once the framebuffer is complete; the other methods rely on those fields, and a
 * zero fbo_ means there is no target. Pixels flow from the framebuffer through readRgba() into
 * toImage(), which turns the rows over. Names are deleted in release() and forgotten in
 * dropNames(), and a move hands them over so that one object owns them at a time.
 */
#include "platform/gl/Offscreen.h"

#include <GL/glext.h>

#include <algorithm>
#include <utility>

namespace tessavo::gl {

Offscreen::~Offscreen() { release(); }

// The members already hold their zero defaults here, so the release() inside the assignment finds
// nothing to delete and makes no GL call.
Offscreen::Offscreen(Offscreen&& other) noexcept { *this = std::move(other); }

// Deletes this object's own names first, so their context must be current if it holds a target.
// The source is left with zeros, and its destructor then deletes nothing.
Offscreen& Offscreen::operator=(Offscreen&& other) noexcept {
    if (this != &other) {
        release();
        fbo_ = std::exchange(other.fbo_, 0);
        colour_ = std::exchange(other.colour_, 0);
        colourRenderbuffer_ = std::exchange(other.colourRenderbuffer_, 0);
        depthRenderbuffer_ = std::exchange(other.depthRenderbuffer_, 0);
        depthTexture_ = std::exchange(other.depthTexture_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        samples_ = std::exchange(other.samples_, 0);
        error_ = std::move(other.error_);
    }
    return *this;
}

// On success the new framebuffer stays bound and the viewport covers it; the 2D texture binding is
// put back, and the renderbuffer binding ends at 0 if a renderbuffer was made.
bool Offscreen::create(int width, int height, const Format& format) {
    // Runs before the checks, so even a refused size or format gives up the earlier target.
    release();
    error_.clear();
    // Stays 0 if the query writes nothing, and the upper limit is then skipped. With a limit of
    // 16384, a width of 16384 passes and 16385 is refused.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || (maxSize > 0 && (width > maxSize || height > maxSize))) {
        error_ = "offscreen target size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is out of range";
        return false;
    }
    if (format.colourInternalFormat == 0 && format.depth == Depth::None) {
        error_ = "offscreen target without colour or depth";
        return false;
    }
    int samples = 0;
    if (format.samples > 0) {
        if (format.depth == Depth::Texture) {
            error_ = "a multisampled offscreen target has no depth texture";
            return false;
        }
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Clamps the request to what the driver offers: 8 samples asked with a maximum of 4 gives
        // 4. The inner max keeps the count at 1 or more, so a multisampled request never falls
        // into the single-sample branches below.
        samples = std::min(format.samples, std::max(static_cast<int>(maxSamples), 1));
    }

    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (format.colourInternalFormat != 0 && samples > 0) {
        glGenRenderbuffers(1, &colourRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format.colourInternalFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else if (format.colourInternalFormat != 0) {
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        // Picks a pixel type to go with GL_RGBA in the upload call. No pixels are passed, so the
        // type fills nothing in, but GL still checks that format, type and internal format may be
        // combined.
        const bool isFloat = format.colourInternalFormat == GL_RGBA16F || format.colourInternalFormat == GL_RGBA32F ||
                             format.colourInternalFormat == GL_R32F || format.colourInternalFormat == GL_RGB16F ||
                             format.colourInternalFormat == GL_RGB32F;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.colourInternalFormat), width, height, 0, GL_RGBA,
                     isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
        // texture incomplete for sampling, so the filter must be set, and to one without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(format.colourFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(format.colourFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        // With no colour attachment, a draw or read buffer that still names one can make the
        // completeness check fail.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    if (format.depth == Depth::Renderbuffer) {
        glGenRenderbuffers(1, &depthRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer_);
        // Colour and depth must have the same sample count, or the framebuffer is incomplete.
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else if (format.depth == Depth::Texture) {
        glGenTextures(1, &depthTexture_);
        glBindTexture(GL_TEXTURE_2D, depthTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    }
    // Done before the completeness check, so the caller's texture binding returns on failure too.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // release() leaves error_ alone, so the text outlives the clean-up. Deleting the bound
        // framebuffer makes GL fall back to binding 0.
        error_ = std::string("offscreen target incomplete: ") + statusText(status);
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    samples_ = samples;
    glViewport(0, 0, width, height);
    return true;
}

// Skips names that are zero and ends by zeroing them all, so a second call does nothing. error_ is
// kept for the caller to read.
void Offscreen::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (colourRenderbuffer_) glDeleteRenderbuffers(1, &colourRenderbuffer_);
    if (depthRenderbuffer_) glDeleteRenderbuffers(1, &depthRenderbuffer_);
    if (depthTexture_) glDeleteTextures(1, &depthTexture_);
    dropNames();
}

// Makes no GL call, so it works without a context. Names that are still alive when it runs can no
// longer be deleted through this object.
void Offscreen::dropNames() {
    fbo_ = colour_ = colourRenderbuffer_ = depthRenderbuffer_ = depthTexture_ = 0;
    width_ = height_ = samples_ = 0;
}

void Offscreen::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

// The target is const because only its GL contents change, not its fields. The sizes must match
// since a multisampled blit cannot scale.
bool Offscreen::resolveInto(const Offscreen& target) const {
    if (!created() || !target.created() || target.width_ != width_ || target.height_ != height_) return false;
    // Reading and drawing may be bound to different framebuffers, so each binding is saved and
    // restored on its own.
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    return true;
}

std::vector<std::uint8_t> Offscreen::readRgba() const {
    // colour_ is set only for single-sample targets with colour, so this also turns away
    // multisampled and depth-only ones.
    if (!created() || colour_ == 0) return {};
    // Widened before multiplying: 32768 by 32768 pixels need 4294967296 bytes, more than a 32-bit
    // int holds.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    GLint previousRead = 0, previousAlign = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlign);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows must be packed without gaps to fit the vector. At an alignment of 8, a row of 3 pixels
    // (12 bytes) would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlign);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return out;
}

QImage Offscreen::toImage() const {
    const std::vector<std::uint8_t> rgba = readRgba();
    if (rgba.empty()) return {};
    QImage image(width_, height_, QImage::Format_RGBA8888);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // GL's first row is the bottom one: with a height of 3, image row 0 comes from source row
        // 2 and row 2 from source row 0. Copying by scanLine() leaves the row stride to QImage.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes;
        std::copy(src, src + rowBytes, image.scanLine(y));
    }
    return image;
}

// Returns string literals, so the caller frees nothing. The 0 that GL returns when the check
// itself fails lands in the default.
const char* Offscreen::statusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE: return "GL_FRAMEBUFFER_COMPLETE";
    case GL_FRAMEBUFFER_UNDEFINED: return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default: return "unknown framebuffer status";
    }
}

}  // namespace tessavo::gl
