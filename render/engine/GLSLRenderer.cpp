// The engine object: construction, teardown, GL defaults, the probe and the
// one-time set-up.
#include "render/engine/GLSLRenderer.h"

#include "render/engine/GLFeatures.h"
#include "render/engine/RenderSwitches.h"

#include <GL/glext.h>

#include <cfenv>

GLSLRenderer::GLSLRenderer() = default;

GLSLRenderer::~GLSLRenderer() {
    if (!initialized) {
        // Never set up: nothing of GL to free (the targets hold no names).
        sharedFrameBuffer.DropNames();
        sharedPixelBuffer.DropNames();
        return;
    }
    DropDriverFence(true);
    sharedPixelBuffer.Destroy();
    sharedFrameBuffer.Release();
    mirrorFrameBuffer.reset();
    mirrorFrameBuffer2.reset();
    for (int i = 0; i < kMaxPhotoLights; ++i) {
        if (shadowTextures[i]) glDeleteTextures(1, &shadowTextures[i]);
        if (spotTextures[i]) glDeleteTextures(1, &spotTextures[i]);
        shadowTextures[i] = spotTextures[i] = 0;
        lights[i].shadowDirty = 1;
    }
    deleteMirrorTextures();
    mirrors.clear();
    mirrorCount = 0;
    for (GLuint* program : {&omniProgram, &lightTubeProgram, &spotProgram, &sunProgram}) {
        if (*program) glDeleteProgram(*program);
        *program = 0;
    }
    for (Cubes& cube : cubes)
        if (cube.texture) glDeleteTextures(1, &cube.texture);
    cubes.clear();
    if (faceAxisCubeMap) glDeleteTextures(1, &faceAxisCubeMap);
    if (greyTexture) glDeleteTextures(1, &greyTexture);
    faceAxisCubeMap = greyTexture = 0;
}

void GLSLRenderer::deleteMirrorTextures() {
    for (Lustra& m : mirrors) {
        if (m.texture) glDeleteTextures(1, &m.texture);
        if (m.innerTexture) glDeleteTextures(1, &m.innerTexture);
        m.texture = m.innerTexture = 0;
    }
    if (!spareMirrorTextures_.empty())
        glDeleteTextures(static_cast<GLsizei>(spareMirrorTextures_.size()), spareMirrorTextures_.data());
    spareMirrorTextures_.clear();
}

void GLSLRenderer::DropGLNames() {
    DropDriverFence(false);
    sharedFrameBuffer.DropNames();
    sharedPixelBuffer.DropNames();
    if (mirrorFrameBuffer) mirrorFrameBuffer->DropNames();
    if (mirrorFrameBuffer2) mirrorFrameBuffer2->DropNames();
    mirrorFrameBuffer.reset();
    mirrorFrameBuffer2.reset();
    for (int i = 0; i < kMaxPhotoLights; ++i) {
        shadowTextures[i] = spotTextures[i] = 0;
        lights[i].shadowDirty = 1;
    }
    mirrors.clear();
    mirrorCount = 0;
    spareMirrorTextures_.clear();
    omniProgram = lightTubeProgram = spotProgram = sunProgram = 0;
    cubes.clear();
    cubeCount = 0;
    faceAxisCubeMap = greyTexture = 0;
    initialized = 0;
    targetsMadeFor_ = 0;
    ClearRenderSwitchStack();
}

bool GLSLRenderer::IsSupported() {
    const char* missing = FirstMissingPhotoFeature(CurrentGLFeatures());
    if (missing) RenderTrace("photo rendering is not supported: no %s", missing);
    return missing == nullptr;
}

void GLSLRenderer::LoadExtensions() {
    // The entry points are called directly; what is recorded is whether the
    // optional ones may be.
    SetPhotoFramebufferObjectsAvailable(HasPhotoFeature(CurrentGLFeatures(), "frame-buffer objects"));
}

void GLSLRenderer::InitGLState() {
    glClearStencil(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum coord : {GL_S, GL_T, GL_R, GL_Q}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    brightness = 0.5f;
}

void GLSLRenderer::FenceDriver() {
    if (!fencesAvailable_ || driverFence_) return;
    driverFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Handed to the driver now: it draws while the window answers.
    glFlush();
}

bool GLSLRenderer::DriverDone(std::chrono::steady_clock::time_point until) {
    if (!driverFence_) return true;
    const auto left = until - std::chrono::steady_clock::now();
    const GLuint64 timeout =
        left.count() > 0
            ? static_cast<GLuint64>(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count())
            : 0;
    const GLenum state = glClientWaitSync(driverFence_, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
    if (state == GL_TIMEOUT_EXPIRED) return false;
    // Signalled, or the wait failed (then the GL call after it waits, as it
    // did without the fence).
    DropDriverFence(true);
    return true;
}

void GLSLRenderer::DropDriverFence(bool deleteName) {
    if (driverFence_ && deleteName) glDeleteSync(driverFence_);
    driverFence_ = nullptr;
    mirrorSlices_.pictureDrawn = false;
}

bool GLSLRenderer::Init(float progressFrom, float /*progressTo*/, bool withShadowTextures) {
    // A photo begun anew leaves the fence of one under way behind.
    DropDriverFence(true);
    if (!initialized) {
        // Masked floating-point exceptions are the default here; keep them so.
        fedisableexcept(FE_ALL_EXCEPT);
        LoadExtensions();
        int major = 0, minor = 0;
        CurrentGLFeatures().version(major, minor);
        fencesAvailable_ = major > 3 || (major == 3 && minor >= 2) || CurrentGLFeatures().hasExtension("GL_ARB_sync");
        for (GLuint& name : shadowTextures) name = 0;
        glGenTextures(1, &faceAxisCubeMap);
        InitGLState();

        glGenTextures(1, &greyTexture);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, greyTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const GLubyte grey = 100;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &grey);
    }
    // The shared targets follow the size the settings ask for, within what
    // the driver can make.
    GLint maxTexture = 0, maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    for (GLint limit : {maxTexture, maxRenderbuffer, maxViewport[0], maxViewport[1]})
        if (limit > 0 && renderTargetSize > limit) renderTargetSize = limit;
    if (renderTargetSize < 1) renderTargetSize = 1;
    if (targetsMadeFor_ != renderTargetSize || !sharedPixelBuffer.alive) {
        targetsMadeFor_ = renderTargetSize;
        // No pass draws into the shared frame-buffer object: it is only sized,
        // not made (its depth buffer alone was memory the size of a picture).
        sharedFrameBuffer.Release();
        sharedFrameBuffer.size = renderTargetSize;
        sharedPixelBuffer.Destroy();
        sharedPixelBuffer.size = renderTargetSize;
        sharedPixelBuffer.Create(false, false);
    }
    enabled = 1;
    shadowTexturesOwed_ = false;
    if (RenderProgress(false, static_cast<int>(progressFrom))) {
        if (withShadowTextures) {
            CreateShadowTextures();
        } else {
            // Their sizes now: the depth maps' tiles are counted from them.
            ShadowMapSizes();
            shadowTexturesOwed_ = true;
        }
        initialized = 1;
    }
    return sharedPixelBuffer.alive;
}

void GLSLRenderer::ResetRenderSwitches() {
    cubeMapSize = 128;
    renderSwitches.inMirror = 0;
    renderSwitches.currentMirror = -1;
    renderSwitches.cubeReflectionsOn = reflections ? 1 : 0;
    renderSwitches.mirrorsOn = reflections ? 1 : 0;
    renderSwitches.lightsOn = 1;
    renderSwitches.texturesOn = 1;
    renderSwitches.excludedObject = -1;
    renderSwitches.skipMask = nullptr;
    renderSwitches.inLightPasses = 0;
    renderSwitches.transparentOn = 1;
}
