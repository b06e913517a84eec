#include "render/PhotoEntry.h"

#include "geometry/Profiler.h"
#include "platform/gl/Surface.h"
#include "render/PhotoScene.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/RenderSwitches.h"
#include "render/engine/ScreenTarget.h"

#include <GL/glext.h>

#include <algorithm>

GLSLRenderer* photoEngine = nullptr;

namespace {

// The caller's GL state, put back when a call of the entry points ends: the
// engine shares the 3D view's context.
class CallerState {
public:
    explicit CallerState(tessavo::gl::Surface& surface) {
        SetPhotoSurface(&surface);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetDoublev(GL_TEXTURE_MATRIX, texture_[unit]);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ~CallerState() {
        glUseProgram(static_cast<GLuint>(program_));
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixd(texture_[unit]);
        }
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection_);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview_);
        BindScreenFramebuffer();
        glPopClientAttrib();
        glPopAttrib();
        SetPhotoSurface(nullptr);
    }
    CallerState(const CallerState&) = delete;
    CallerState& operator=(const CallerState&) = delete;

private:
    GLint program_ = 0;
    double projection_[16] = {};
    double modelview_[16] = {};
    double texture_[4][16] = {};
};

// The state the engine's passes start from, whatever the view left.
void applyFrameState(tessavo::gl::Surface& surface) {
    BindScreenFramebuffer();
    glViewport(0, 0, surface.width(), surface.height());
    glUseProgram(0);
    GLSLRenderer::ResetTextureUnits();
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_1D);
        for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            glDisable(coord);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                       GL_COLOR_MATERIAL, GL_FOG, GL_LIGHTING, GL_NORMALIZE})
        glDisable(cap);
    for (int plane = 0; plane < 6; ++plane) glDisable(GL_CLIP_PLANE0 + plane);
    for (int light = 0; light < 8; ++light) glDisable(GL_LIGHT0 + light);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum coord : {GL_S, GL_T, GL_R, GL_Q}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
}

}  // namespace

void CopyPhotoSettings() {
    GLSLRenderer& engine = *photoEngine;
    engine.shadowMapSize = photoSettings.shadowMapSize;
    engine.reflections = photoSettings.reflections;
    engine.enabled = photoSettings.enabled;
    engine.quality = photoSettings.quality;
    engine.renderTargetSize = std::max(photoSettings.renderTargetSize, 1);
    // The settings hold kMaxPhotoLights; a larger count must not read past them.
    int count = photoSettings.lightCount;
    if (count > kMaxPhotoLights) {
        RenderTrace("%d lights asked for, %d used; the rest are dropped", count, kMaxPhotoLights);
        count = kMaxPhotoLights;
    }
    if (count < 0) count = 0;
    engine.lightCount = count;
    for (int i = 0; i < count; ++i) {
        engine.lights[i] = photoSettings.lights[i];
        engine.lights[i].farPlane = static_cast<float>(static_cast<double>(photoSettings.lights[i].farPlane) + 0.1);
    }
}

void CopyPhotoViewParameters() {
    std::copy(photoSettings.ambient, photoSettings.ambient + 4, photoEngine->ambient);
    std::copy(photoSettings.eyePosition, photoSettings.eyePosition + 4, photoEngine->eyePosition);
}

bool _Init(tessavo::gl::Surface& surface) {
    if (!surface.makeCurrent()) {
        RenderErrorLog("The photo cannot be set up: the view has no GL context.");
        return false;
    }
    if (!photoEngine) photoEngine = new GLSLRenderer;
    CopyPhotoSettings();

    CallerState caller(surface);
    applyFrameState(surface);
    const bool targetsMade = photoEngine->Init(0.0f, 3.0f);
    profiler.Reset();
    // After Init, whose GL set-up gives the engine its own default.
    photoEngine->brightness = photoSettings.brightness;
    CopyPhotoViewParameters();
    photoEngine->SceneHasChanged(3.0f, 30.0f);
    return targetsMade;
}

bool _Foto(tessavo::gl::Surface& surface) {
    if (!photoEngine || !photoEngine->initialized) {
        RenderErrorLog("Nothing is prepared for the photo: the set-up has not run.");
        return false;
    }
    if (!surface.makeCurrent()) {
        RenderErrorLog("The photo cannot be drawn: the view has no GL context.");
        return false;
    }
    CopyPhotoViewParameters();

    CallerState caller(surface);
    applyFrameState(surface);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(photoSettings.cameraProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(photoSettings.cameraModelview);
    photoEngine->Render(30.0f, 100.0f);
    // The mirror stage keeps reflectivities in the destination alpha; the
    // finished photo is opaque, whoever composes or saves it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void ReleasePhotoEngine(tessavo::gl::Surface& surface) {
    if (!photoEngine) return;
    if (surface.makeCurrent()) {
        CallerState caller(surface);
        delete photoEngine;
    } else {
        photoEngine->DropGLNames();
        delete photoEngine;
    }
    photoEngine = nullptr;
    ClearRenderSwitchStack();
}

void DropPhotoEngine() {
    if (!photoEngine) return;
    photoEngine->DropGLNames();
    delete photoEngine;
    photoEngine = nullptr;
    ClearRenderSwitchStack();
}
