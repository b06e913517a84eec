#pragma once
// The lighting engine's off-screen targets and its shader builder.
//
// FBuffer: a frame-buffer object with a depth buffer, into whose colour
// attachment a texture is rendered (mirror pictures).
// PBuffer: the engine's "pixel buffer", the target of the depth maps and the
// cube-reflection faces. It is an offscreen target in the same GL context; it
// still behaves like a context of its own: MakeCurrent saves the caller's GL
// state and starts from fresh defaults, RestoreContext puts the caller's state
// back and returns to the screen framebuffer.
//
// All calls need the GL context in which the target was made to be current.
// A target whose creation failed is not created: Created()/alive stay false and
// the calls that would use it refuse.

#include "platform/gl/Offscreen.h"

#include <GL/gl.h>

#include <string>

class FBuffer {
public:
    explicit FBuffer(int edge);
    ~FBuffer();
    FBuffer(const FBuffer&) = delete;
    FBuffer& operator=(const FBuffer&) = delete;

    // The frame buffer and its depth buffer of size x size. False, keeping
    // nothing, when the driver does not complete it (the reason goes to the
    // debug log).
    bool Create();
    // Deletes the GL names (the owning context must be current).
    void Release();
    // Forgets the names of a context that is gone.
    void DropNames();
    bool Created() const { return frameBuffer != 0; }

    // Whether frame-buffer objects are available (what the entry-point loader found).
    static bool IsSupported();

    // Renders into texture (2D, at least size x size) from now on. False, and
    // nothing bound, when the buffer is not created or not complete.
    bool BeginRenderToTexture(GLuint texture);
    // Back to the screen framebuffer.
    void EndRenderToTexture();

    // Reports an incomplete bound frame buffer to the debug log. True when complete.
    static bool CheckStatus();

    GLuint depthRenderBuffer = 0;
    GLuint frameBuffer = 0;
    int size;

private:
    GLint previousFramebuffer_ = 0;
};

class PBuffer {
public:
    explicit PBuffer(int edge);
    PBuffer(const PBuffer&) = delete;
    PBuffer& operator=(const PBuffer&) = delete;

    // Makes the target, its side lowered to what the driver allows. Render-to-
    // texture binding is not offered (bindToTexture is kept but unused); the
    // float format gives float colour. True when alive.
    bool Create(bool bindToTextureFlag = false, bool floatFormat = false);
    // Saves the caller's state and makes the target current with fresh
    // defaults; creates it first when needed. False when it cannot be made.
    bool MakeCurrent();
    // Puts the caller's state back. False when the target was not current.
    bool RestoreContext();
    // True between MakeCurrent and RestoreContext.
    bool IsOtherContextCurrent() const { return current_; }
    void Destroy();
    void DropNames();

    bool created = false;  // made, and not failed
    int size;
    bool alive = false;
    bool bindToTexture = false;

private:
    tessavo::gl::Offscreen target_;
    bool current_ = false;
    GLint previousFramebuffer_ = 0;
    GLint previousProgram_ = 0;
    double projection_[16] = {};
    double modelview_[16] = {};
    double textureMatrices_[4][16] = {};
};

// The debug-log text for a frame-buffer status; nullptr when complete.
const char* FramebufferStatusMessage(GLenum status);

// What goes in front of a vertex shader's source (after its #version line):
// "#define NOT_ATI\n" unless the vendor string begins with "ATI".
const char* VertexShaderPrefix(const char* vendor);

// Compiles and links a GLSL program; 0 (and the compiler's log in the debug
// log) when a compilation or the link fails. The caller deletes the program.
GLuint BuildShaderProgram(const char* vertexSource, const char* fragmentSource);
