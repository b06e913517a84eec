/*
 * Provides the off-screen drawing targets and builds GLSL programs. Both kinds of target note the
 * framebuffer bound on entry, but on leaving they go to the photo's surface if there is one and
 * use the noted binding only otherwise. The frame-buffer object owns just its depth storage and is
 * lent a colour texture for each rendering; the pixel buffer owns its whole target and swaps the
 * caller's GL state out and in around its use. Beginning and ending calls therefore belong in
 * pairs, and neither kind nests: one saved state is held per target.
 */
#include "render/engine/RenderTargets.h"

#include "render/PhotoSettings.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/ScreenTarget.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- FBuffer ----

FBuffer::FBuffer(int edge) : size(edge) {}

// Deletes GL names, so the owning context must still be current here; if it is already gone,
// DropNames has to come first.
FBuffer::~FBuffer() { Release(); }

// Can be called again: the old names are released first. A size out of range is refused before any
// name is made, and after that the caller's draw framebuffer is bound again whether or not the new
// one is complete.
bool FBuffer::Create() {
    Release();
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // A reported limit of 0 counts as unknown, not as a limit; then only a size of zero or less is
    // refused.
    if (size <= 0 || (maxSize > 0 && size > maxSize)) {
        RenderDebugLog(("\nSetup FBO failed. Size " + std::to_string(size) + " is out of range.").c_str());
        return false;
    }
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glGenRenderbuffers(1, &depthRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRenderBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // No colour until a texture is attached.
    glDrawBuffer(GL_NONE);
    // Draw and read buffers are state of the bound framebuffer object, so the caller's are not
    // touched. Left at their default they would name a colour attachment that does not exist yet,
    // which older GL rules report as incomplete.
    glReadBuffer(GL_NONE);
    const bool complete = CheckStatus();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Comes after the rebinding, because deleting a framebuffer that is still bound drops the
    // binding to 0.
    if (!complete) Release();
    return complete;
}

void FBuffer::Release() {
    if (depthRenderBuffer) glDeleteRenderbuffers(1, &depthRenderBuffer);
    if (frameBuffer) glDeleteFramebuffers(1, &frameBuffer);
    DropNames();
}

// Makes no GL call. In a new context the same numbers could belong to other objects, and deleting
// them would destroy those.
void FBuffer::DropNames() {
    depthRenderBuffer = 0;
    frameBuffer = 0;
}

bool FBuffer::IsSupported() { return PhotoFramebufferObjectsAvailable(); }

bool FBuffer::BeginRenderToTexture(GLuint texture) {
    if (!Created() || texture == 0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    // Takes the texture off the active unit, since sampling a texture while drawing into it gives
    // undefined results. Bindings on other units are left alone.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // Replaces the texture of the previous call; EndRenderToTexture does not detach it, so it
    // stays attached until the next one comes.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Create could only check the depth half; the colour texture's size and format count from
    // here. On failure the framebuffer bound before is put back, so no EndRenderToTexture is
    // needed.
    if (CheckStatus()) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    return false;
}

void FBuffer::EndRenderToTexture() {
    if (PhotoSurface()) {
        BindScreenFramebuffer();
    } else {
        // Outside a photo (the targets on their own) go back to where Begin came from.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    }
}

bool FBuffer::CheckStatus() {
    const char* message = FramebufferStatusMessage(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    if (message) RenderDebugLog(message);
    return message == nullptr;
}

// Null stands for complete, so callers need only test the pointer. A status not listed, such as
// the 0 that GL returns when the check itself fails, gets the fatal text.
const char* FramebufferStatusMessage(GLenum status) {
    switch (status) {
    case 0x8CD5: return nullptr;
    case 0x8CD6: return "\nSetup FBO failed. Duplicate attachment.";
    case 0x8CD7: return "\nSetup FBO failed. Missing attachment.";
    case 0x8CD9: return "\nSetup FBO failed. Attached images must have the same dimensions.";
    case 0x8CDA: return "\nSetup FBO failed. Attached images must have the same format.";
    case 0x8CDB: return "\nSetup FBO failed. Missing draw buffer.";
    case 0x8CDC: return "\nSetup FBO failed. Missing read buffer.";
    case 0x8CDD: return "\nSetup FBO failed. Unsupported framebuffer format.";
    case 0x8D56: return "\nSetup FBO failed. Attached images must have the same number of samples.";
    default: return "\nSetup FBO failed. Fatal error.";
    }
}

// ---- PBuffer ----

PBuffer::PBuffer(int edge) : size(edge) {}

// Replaces a living target. The framebuffer binding and viewport are put back on success and
// failure alike, so the caller sees no change of state until MakeCurrent.
bool PBuffer::Create(bool bindToTextureFlag, bool floatFormat) {
    if (alive) Destroy();
    bindToTexture = bindToTextureFlag;
    alive = false;
    created = false;

    GLint maxRenderbuffer = 0, maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // The smallest known limit wins: a side of 4096 with limits 8192, 2048, 4096 and 4096 becomes
    // 2048. The lowered value stays in size, so users must read it after creation, and later
    // creations start from it.
    for (GLint limit : {maxRenderbuffer, maxTexture, maxViewport[0], maxViewport[1]})
        if (limit > 0 && size > limit) size = limit;

    GLint previousFramebuffer = 0, previousViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    tessavo::gl::Offscreen::Format format;
    format.colourInternalFormat = floatFormat ? GL_RGBA32F : GL_RGBA8;
    format.depth = tessavo::gl::Offscreen::Depth::Renderbuffer;
    const bool made = target_.create(size, size, format);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    if (!made) {
        RenderErrorLog(("Cannot make the off-screen target: " + target_.errorText()).c_str());
        return false;
    }
    created = true;
    alive = true;
    return true;
}

// When already current it returns true without saving again, so a single RestoreContext ends any
// number of calls. A target made here on demand has 8-bit colour, even if an earlier, destroyed
// one was float.
bool PBuffer::MakeCurrent() {
    if (current_) return true;
    if (!alive && !Create(bindToTexture, false)) return false;

    // The attribute stacks do not cover the framebuffer binding, the current program or the
    // matrices, so these are kept in members. The matrices are copied, not pushed, and so take no
    // room on the projection and texture stacks, which may be only two deep.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram_);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
    // Only units 0 to 3 are reset; higher units keep the caller's matrices and enables. The
    // attribute push above has to come first, or the caller's texture state would be lost here.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetDoublev(GL_TEXTURE_MATRIX, textureMatrices_[unit]);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            glDisable(coord);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Bound after the push, so that the saved draw buffer is the caller's and not this target's.
    target_.bind();
    current_ = true;

    // The state a fresh context would have, then the defaults of this target.
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_MATERIAL);
    for (int plane = 0; plane < 6; ++plane) glDisable(GL_CLIP_PLANE0 + plane);
    for (int light = 0; light < 8; ++light) glDisable(GL_LIGHT0 + light);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);

    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glPolygonMode(GL_FRONT, GL_FILL);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    // Pixel-store values are client state: glPopClientAttrib brings the caller's back, not
    // glPopAttrib.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    return true;
}

// Undoes MakeCurrent. Loading the matrices changes the active unit and the matrix mode, and the
// attribute pop puts both right, so it has to stay after them.
bool PBuffer::RestoreContext() {
    if (!current_) return false;
    current_ = false;
    glUseProgram(static_cast<GLuint>(previousProgram_));
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixd(textureMatrices_[unit]);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview_);
    // Back to the screen before the pop, so that its draw buffer is restored on it.
    if (PhotoSurface())
        BindScreenFramebuffer();
    else
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    glPopClientAttrib();
    glPopAttrib();
    return true;
}

// A current target is left first, so that the caller's state is back before its framebuffer goes.
// The object can be used again: the next MakeCurrent creates a new target.
void PBuffer::Destroy() {
    if (current_) RestoreContext();
    if (alive) {
        glFinish();
        target_.release();
    }
    alive = false;
    created = false;
}

// The saved state is dropped without being restored, as it belonged to the lost context; a later
// RestoreContext returns false.
void PBuffer::DropNames() {
    target_.dropNames();
    alive = false;
    created = false;
    current_ = false;
}

// ---- shaders ----

const char* VertexShaderPrefix(const char* vendor) {
    // Only the first three characters count, and their case matters. A null vendor gets the define
    // too.
    if (vendor && std::strncmp(vendor, "ATI", 3) == 0) return "";
    return "#define NOT_ATI\n";
}

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero, so 1 means an empty log.
    if (length <= 1) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

bool compile(GLuint shader, const char* failure) {
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status) return true;
    RenderDebugLog(failure);
    RenderDebugLog(shaderLog(shader).c_str());
    return false;
}

}  // namespace

// Each failure path deletes what was made up to then and returns 0, so the caller has nothing to
// clean up.
GLuint BuildShaderProgram(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !fragmentSource) return 0;
    const GLuint program = glCreateProgram();
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);

    // The prefix has to follow a #version line, which GLSL wants first.
    const std::string source(vertexSource);
    std::string versionLine, body = source;
    // "#version 120\nvoid main..." is split after the line break, and the prefix goes between the
    // halves. A source with no line break is all version line and leaves an empty body. The
    // directive is found only at the very first character; after a blank or a comment the prefix
    // would go in front of it.
    if (source.rfind("#version", 0) == 0) {
        const std::size_t end = source.find('\n');
        versionLine = end == std::string::npos ? source + "\n" : source.substr(0, end + 1);
        body = end == std::string::npos ? std::string() : source.substr(end + 1);
    }
    const char* prefix = VertexShaderPrefix(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    const char* parts[3] = {versionLine.c_str(), prefix, body.c_str()};
    const GLint lengths[3] = {static_cast<GLint>(versionLine.size()), static_cast<GLint>(std::strlen(prefix)),
                              static_cast<GLint>(body.size())};
    glShaderSource(vertex, 3, parts, lengths);
    glShaderSource(fragment, 1, &fragmentSource, nullptr);

    // The fragment shader is not compiled when the vertex shader fails, so the log shows one
    // failure.
    const bool compiled = compile(vertex, "Compile vertex shader failed\n") &&
                          compile(fragment, "Compile fragment shader failed\n");
    if (!compiled) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glDeleteProgram(program);
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // An attached shader is only marked for deletion and goes with the program, so deleting the
    // program later frees all three.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        // The log has to be read before the program is deleted.
        RenderDebugLog(("Link shader program failed\n" + programLog(program)).c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
