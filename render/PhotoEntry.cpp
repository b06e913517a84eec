/*
 * Draws the photo with one shared GLSLRenderer in the GL context of the 3D view, either at once
 * (_Init, then _Foto) or in time slices (_BeginPhotoSteps, then _PhotoStep until it reports Done
 * or Failed). The drawing calls make the context current, guard the caller's GL state with
 * CallerState and start from the state applyFrameState sets. Settings are copied from the global
 * photoSettings into the engine on the way. A generation counter ties a photo made in steps to the
 * engine: a call of _Init, _Foto or either release function ends the steps under way.
 */
#include "render/PhotoEntry.h"

#include "geometry/Profiler.h"
#include "platform/gl/Surface.h"
#include "render/PhotoScene.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/RenderSwitches.h"
#include "render/engine/ScreenTarget.h"

#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <vector>

// Made by _Init or the first step, whichever comes first, and deleted by ReleasePhotoEngine or
// DropPhotoEngine, which set it back to null.
GLSLRenderer* photoEngine = nullptr;

namespace {

// The caller's GL state, put back when a call of the entry points ends: the
// engine shares the 3D view's context.
class CallerState {
public:
    // The context must be current already, since the constructor queries GL. The program and the
    // matrices are read one by one because glPushAttrib saves neither; the attributes are pushed
    // before the loop below changes the active texture unit.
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
    // The attributes are popped after the matrices are loaded, so that the caller's matrix mode
    // and active unit, both changed here, come back too. The photo surface stays set until
    // everything else is done.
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
    // Less-or-equal lets a later pass over the same geometry draw where its depth equals what an
    // earlier pass wrote; GL's default, GL_LESS, would reject it.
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
    // Rows of pixels are packed without padding. A row of 5 RGB pixels of one byte per channel
    // takes 15 bytes; with GL's default alignment of 4 it would be taken as 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum coord : {GL_S, GL_T, GL_R, GL_Q}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
}

// The GL state the engine's passes leave for the ones after them, taken at
// the end of a step and set again at the start of the next, over the frame's
// state: a photo made in steps finds it as a photo made at once does.
class CarriedState {
public:
    // Call it while the step's CallerState still lives, because its destructor puts the view's
    // state back and the engine's would be lost.
    void take() {
        for (std::size_t i = 0; i < kCaps.size(); ++i) enabled_[i] = glIsEnabled(kCaps[i]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        // Texture enables, binding and environment are per unit, and just those of unit 0 are
        // carried. The active unit is noted first and selected again after these queries.
        glActiveTexture(GL_TEXTURE0);
        for (std::size_t i = 0; i < kUnitCaps.size(); ++i) unitEnabled_[i] = glIsEnabled(kUnitCaps[i]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureEnv_);
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc_);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef_);
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset_[0]);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset_[1]);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc_);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace_);
        glGetIntegerv(GL_FRONT_FACE, &frontFace_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        glGetFloatv(GL_CURRENT_COLOR, colour_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour_);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient_);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse_);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
        taken_ = true;
    }
    void give() const {
        // Before the first take() the state set by applyFrameState stands as it is; the members'
        // initial values are not sent to GL.
        if (!taken_) return;
        for (std::size_t i = 0; i < kCaps.size(); ++i) enabled_[i] ? glEnable(kCaps[i]) : glDisable(kCaps[i]);
        glActiveTexture(GL_TEXTURE0);
        for (std::size_t i = 0; i < kUnitCaps.size(); ++i)
            unitEnabled_[i] ? glEnable(kUnitCaps[i]) : glDisable(kUnitCaps[i]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnv_);
        // Follows the unit 0 calls above, which would otherwise leave unit 0 active for the
        // engine.
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glBlendFuncSeparate(static_cast<GLenum>(blend_[0]), static_cast<GLenum>(blend_[1]),
                            static_cast<GLenum>(blend_[2]), static_cast<GLenum>(blend_[3]));
        glAlphaFunc(static_cast<GLenum>(alphaFunc_), alphaRef_);
        glPolygonOffset(offset_[0], offset_[1]);
        glDepthFunc(static_cast<GLenum>(depthFunc_));
        glDepthMask(depthMask_);
        glCullFace(static_cast<GLenum>(cullFace_));
        glFrontFace(static_cast<GLenum>(frontFace_));
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
        glColor4fv(colour_);
        glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambient_);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse_);
        glMatrixMode(static_cast<GLenum>(matrixMode_));
    }

private:
    // State not listed here or in the members below falls back to applyFrameState's value between
    // two steps. A pass that relies on more of it needs the new item in take() and in give(). The
    // enabled arrays run parallel to these lists.
    static constexpr std::array<GLenum, 10> kCaps = {
        GL_BLEND,     GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL, GL_DEPTH_TEST,   GL_CULL_FACE,
        GL_LIGHTING,  GL_LIGHT0,     GL_COLOR_MATERIAL,      GL_CLIP_PLANE0, GL_CLIP_PLANE1};
    static constexpr std::array<GLenum, 5> kUnitCaps = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S,
                                                        GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    bool taken_ = false;
    std::array<GLboolean, kCaps.size()> enabled_{};
    std::array<GLboolean, kUnitCaps.size()> unitEnabled_{};
    GLint activeTexture_ = GL_TEXTURE0, texture_ = 0, textureEnv_ = GL_MODULATE;
    GLint blend_[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint alphaFunc_ = GL_ALWAYS;
    GLfloat alphaRef_ = 0.0f;
    GLfloat offset_[2] = {0.0f, 0.0f};
    GLint depthFunc_ = GL_LESS;
    GLboolean depthMask_ = GL_TRUE;
    GLint cullFace_ = GL_BACK, frontFace_ = GL_CCW;
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat colour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat clearColour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLfloat ambient_[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    GLfloat diffuse_[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GLint matrixMode_ = GL_MODELVIEW;
};

// Bumped by whatever changes the engine under a photo made in steps.
unsigned engineGeneration = 0;

// Where the photo made in steps is.
struct Steps {
    // Goes forward only, from Init to Done; a failure or a new start replaces the whole Steps
    // object.
    enum class Stage { Idle, Init, SetUp, Frame, Done };
    Stage stage = Stage::Idle;
    // The value of engineGeneration at the start; once the two differ, the pieces listed below no
    // longer count.
    unsigned generation = 0;
    std::vector<GLSLRenderer::Piece> pieces;
    // Index of the piece to run next; it equals pieces.size() when the stage's work is finished.
    std::size_t piece = 0;
    std::size_t object = 0;  // in the piece
    CarriedState carried;
};
Steps steps;

}  // namespace

// The engine must exist. Brightness, ambient light and eye position are not copied here; the
// callers set them after Init.
void CopyPhotoSettings() {
    GLSLRenderer& engine = *photoEngine;
    engine.shadowMapSize = photoSettings.shadowMapSize;
    engine.reflections = photoSettings.reflections;
    engine.enabled = photoSettings.enabled;
    engine.quality = photoSettings.quality;
    // At least 1, so a zero or negative setting never reaches the engine as a size.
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
        // Pushes the far plane out by 0.1, so 50 becomes 50.1. The sum is made in double and
        // rounded to float once.
        engine.lights[i].farPlane = static_cast<float>(static_cast<double>(photoSettings.lights[i].farPlane) + 0.1);
    }
}

// Kept apart from CopyPhotoSettings so that _Foto can take over a new eye position and ambient
// light without another set-up.
void CopyPhotoViewParameters() {
    std::copy(photoSettings.ambient, photoSettings.ambient + 4, photoEngine->ambient);
    std::copy(photoSettings.eyePosition, photoSettings.eyePosition + 4, photoEngine->eyePosition);
}

bool _Init(tessavo::gl::Surface& surface) {
    // Counted before anything can fail, so a photo in steps ends even when this set-up does not
    // succeed.
    ++engineGeneration;
    if (!surface.makeCurrent()) {
        RenderErrorLog("The photo cannot be set up: the view has no GL context.");
        return false;
    }
    if (!photoEngine) photoEngine = new GLSLRenderer;
    CopyPhotoSettings();

    // Declared after makeCurrent, as its constructor reads GL state, and alive until the return,
    // so the view gets its state back after the scene set-up too.
    CallerState caller(surface);
    applyFrameState(surface);
    const bool targetsMade = photoEngine->Init(0.0f, 3.0f);
    profiler.Reset();
    // After Init, whose GL set-up gives the engine its own default.
    photoEngine->brightness = photoSettings.brightness;
    CopyPhotoViewParameters();
    // The scene set-up runs whatever Init returned; the result of Init alone is what the caller
    // gets.
    photoEngine->SceneHasChanged(3.0f, 30.0f);
    return targetsMade;
}

bool _Foto(tessavo::gl::Surface& surface) {
    ++engineGeneration;
    // Unlike _Init and the first step, this never creates the engine: a set-up has to come first.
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
    // The camera comes from the settings at each call. The view's own matrices are held by
    // CallerState and loaded again on return.
    glLoadMatrixd(photoSettings.cameraProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(photoSettings.cameraModelview);
    photoEngine->Render(30.0f, 100.0f);
    // The mirror stage keeps reflectivities in the destination alpha; the
    // finished photo is opaque, whoever composes or saves it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // With the colour channels masked off, this clear sets alpha to 1 and leaves red, green and
    // blue as drawn. Mask and clear colour go back to the caller's when CallerState ends.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// Does no GL work and needs no context; the first _PhotoStep does the set-up. Any photo still in
// steps is dropped, and the new one holds the fresh count: if the counter was 7, both are now 8.
void _BeginPhotoSteps() {
    steps = Steps{};
    steps.stage = Steps::Stage::Init;
    steps.generation = ++engineGeneration;
}

// True in the Init, SetUp and Frame stages while the engine is untouched. Steps begun at count 8
// stop being under way when _Foto raises the counter to 9, and the next _PhotoStep returns Failed.
bool PhotoStepsUnderWay() {
    return steps.stage != Steps::Stage::Idle && steps.stage != Steps::Stage::Done &&
           steps.generation == engineGeneration;
}

PhotoStepResult _PhotoStep(tessavo::gl::Surface& surface, std::chrono::steady_clock::time_point until) {
    using Stage = Steps::Stage;
    // Asked before the generation, so a finished photo goes on reporting Done until the next
    // _BeginPhotoSteps, even if the engine has changed since.
    if (steps.stage == Stage::Done) return PhotoStepResult::Done;
    if (!PhotoStepsUnderWay()) {
        // Back to Idle: further calls also return Failed until _BeginPhotoSteps is called again.
        steps = Steps{};
        return PhotoStepResult::Failed;
    }
    if (!surface.makeCurrent()) {
        RenderErrorLog("The photo cannot be drawn: the view has no GL context.");
        steps = Steps{};
        return PhotoStepResult::Failed;
    }
    if (steps.stage == Stage::Init) {
        // As _Init: the engine made and given the settings, in a step of
        // its own; the lights' textures in the set-up's steps.
        if (!photoEngine) photoEngine = new GLSLRenderer;
        // This step ignores the time limit: it always runs whole and returns More, and the pieces
        // begin with the next call.
        CopyPhotoSettings();
        CallerState caller(surface);
        applyFrameState(surface);
        photoEngine->Init(0.0f, 3.0f, false);
        profiler.Reset();
        photoEngine->brightness = photoSettings.brightness;
        CopyPhotoViewParameters();
        steps.pieces = photoEngine->SetUpPieces();
        steps.stage = Stage::SetUp;
        // Init's GL state is kept for the first set-up piece, before CallerState ends with this
        // block.
        steps.carried.take();
        return PhotoStepResult::More;
    }
    // The change to the frame is made at the start of the call after the last set-up piece, and
    // that same call goes on to draw. The carried state is emptied, so the frame starts from
    // applyFrameState's values as in _Foto and not from what the set-up left.
    if (steps.stage == Stage::SetUp && steps.piece >= steps.pieces.size()) {
        CopyPhotoViewParameters();
        steps.pieces = photoEngine->FramePieces();
        steps.piece = steps.object = 0;
        steps.carried = CarriedState{};
        steps.stage = Stage::Frame;
    }
    const bool frame = steps.stage == Stage::Frame;
    CallerState caller(surface);
    applyFrameState(surface);
    // Loaded again for each step of the frame, because CarriedState holds no matrices and
    // CallerState gave the view its own back after the previous step.
    if (frame) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(photoSettings.cameraProjection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(photoSettings.cameraModelview);
    }
    // Must follow applyFrameState, which would otherwise overwrite the carried values.
    steps.carried.give();
    // The frame's switches, as Render sets them.
    PushRenderSwitches();
    if (frame) {
        renderSwitches.transparentStage = 0;
        renderSwitches.skipBasePass = 0;
    }
    // The limit is tested after the work, so each call runs at least one RunPiece, even with a
    // time already past, and the photo keeps advancing.
    do {
        // True means the piece is finished. On false the piece index stays, and the same piece is
        // run again, in this call or the next.
        if (photoEngine->RunPiece(steps.pieces[steps.piece], steps.object, until)) {
            ++steps.piece;
            steps.object = 0;
        }
    } while (steps.piece < steps.pieces.size() && std::chrono::steady_clock::now() < until);
    // Running out of set-up pieces is not the end: with 3 of 3 set-up pieces run, frame is false
    // and the caller gets More.
    const bool done = frame && steps.piece >= steps.pieces.size();
    if (done) {
        // As _Foto: the finished photo is opaque.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (frame) {
        // The switches the frame's pieces leave are the frame's own.
        const RenderSwitches left = renderSwitches;
        // The copy is taken before the pop, which brings back the switches from before this step;
        // inLightPasses alone is carried over it.
        PopRenderSwitches();
        renderSwitches.inLightPasses = left.inLightPasses;
    } else {
        // The set-up's switches are the engine's from then on (SceneHasChanged).
        const RenderSwitches left = renderSwitches;
        PopRenderSwitches();
        // The pop is still needed to balance the push, although its values are replaced at once by
        // those the set-up left.
        renderSwitches = left;
    }
    // Taken after the last piece and before CallerState puts the view's state back on return.
    steps.carried.take();
    // Hands the queued commands to the driver now, so the GPU can work on them between two steps.
    glFlush();
    if (done) steps.stage = Stage::Done;
    return done ? PhotoStepResult::Done : PhotoStepResult::More;
}

// Does nothing but raise the counter when there is no engine, so calling it twice is harmless.
void ReleasePhotoEngine(tessavo::gl::Surface& surface) {
    ++engineGeneration;
    if (!photoEngine) return;
    if (surface.makeCurrent()) {
        CallerState caller(surface);
        // Deleted inside the guard's scope, so the view's state is restored after whatever GL
        // calls the destructor makes.
        delete photoEngine;
    } else {
        // No context is current here, so the engine gives up its GL names before the delete.
        photoEngine->DropGLNames();
        delete photoEngine;
    }
    photoEngine = nullptr;
    // Leaves no pushed switches of the deleted engine behind for the next one.
    ClearRenderSwitchStack();
}

// Takes no surface and makes no context current, which suits a GL context that is already gone.
// The next _Init or first step makes a new engine.
void DropPhotoEngine() {
    ++engineGeneration;
    if (!photoEngine) return;
    photoEngine->DropGLNames();
    delete photoEngine;
    photoEngine = nullptr;
    ClearRenderSwitchStack();
}
