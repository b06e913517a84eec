// The base picture and one additive GLSL pass per light: Spot, lighttube,
// Omnilight and Sun.
#include "render/engine/GLSLRenderer.h"

#include "render/PhotoScene.h"
#include "render/engine/LightFormulas.h"
#include "render/engine/RenderSwitches.h"
#include "render/engine/ShaderSources.h"

#include <GL/glext.h>

#include <cmath>

namespace {

GLint location(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void setFloat(GLuint program, const char* name, float value) { glUniform1f(location(program, name), value); }

void setInt(GLuint program, const char* name, int value) { glUniform1i(location(program, name), value); }

void setVec3(GLuint program, const char* name, const float* v) {
    glUniform3f(location(program, name), v[0], v[1], v[2]);
}

// Works on the active texture unit only, and goes back to the modelview mode that the drawing code
// expects.
void identityTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

// The order matters: the base pass lays down colour, then the light passes add to it with depth
// writes off. The quarter, half and 0.95 marks split from..to among the passes, which at present
// ignore their share. Only inLightPasses is put back at the end; the blend, alpha and depth state
// set for the lights is not restored here.
void GLSLRenderer::RenderLightPasses(float from, float to) {
    const float d = to - from;
    if (!renderSwitches.skipBasePass) RenderAmbientPass(from, from + 0.25f * d);

    LightPassesState();
    RenderSpotLights(from + 0.25f * d, from + 0.5f * d);
    RenderLightTubes(from + 0.5f * d, from + 0.75f * d);
    RenderOmniLights(from + 0.75f * d, from + 0.95f * d);
    RenderSunLights(from + 0.95f * d, to);
    renderSwitches.inLightPasses = 0;
}

void GLSLRenderer::LightPassesState() {
    // One plus one adds each light to what is already in the picture, so the lights can come in
    // any order.
    glBlendFunc(GL_ONE, GL_ONE);
    renderSwitches.inLightPasses = 1;
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    // The light passes redraw surfaces that are already in the depth buffer. The negative offset
    // pulls them slightly towards the viewer, so that with GL_LEQUAL rounding does not make them
    // fail against their own depth.
    glPolygonOffset(-0.25f, -0.5f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

void GLSLRenderer::RenderAmbientPass(float, float) { AmbientPass(0, std::chrono::steady_clock::time_point::max()); }

// Draws from object `first` until the deadline and returns the index DrawSceneObjects gives back,
// so a caller can go on from there in a later call. RenderAmbientPass passes 0 and the latest
// possible time, which means no time limit. All state is set again on each call, since other
// passes may have run in between.
std::size_t GLSLRenderer::AmbientPass(std::size_t first, std::chrono::steady_clock::time_point until) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // An offset left on by the light passes would shift the depths that those passes are later
    // compared with.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat diffuse[4] = {brightness, brightness, brightness, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL transforms the position by the modelview matrix current at this call, so the camera's
    // view must be loaded already.
    glLightfv(GL_LIGHT0, GL_POSITION, eyePosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const std::size_t next = DrawSceneObjects(first, until);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    return next;
}

void GLSLRenderer::RenderSpotLights(float, float) { lightTypePass(LightProgram::Spot); }
void GLSLRenderer::RenderLightTubes(float, float) { lightTypePass(LightProgram::Lighttube); }
void GLSLRenderer::RenderOmniLights(float, float) { lightTypePass(LightProgram::Omnilight); }
void GLSLRenderer::RenderSunLights(float, float) { lightTypePass(LightProgram::Sun); }

// Returns a reference so that useLightProgram can store a freshly built program in the member
// itself.
GLuint& GLSLRenderer::programMember(LightProgram kind) {
    switch (kind) {
    case LightProgram::Spot: return spotProgram;
    case LightProgram::Sun: return sunProgram;
    case LightProgram::Omnilight: return omniProgram;
    case LightProgram::Lighttube: return lightTubeProgram;
    case LightProgram::None: break;
    }
    static GLuint none = 0;
    // Cleared on each call, so a value written through an earlier reference is not taken for a
    // program.
    none = 0;
    return none;
}

// Builds the program on first use and keeps it for later lights. A build that gives 0 is not
// remembered as failed: the next light of that kind tries again.
bool GLSLRenderer::useLightProgram(LightProgram kind) {
    GLuint& program = programMember(kind);
    if (!program) {
        ShaderLightType type = ShaderLightType::Spot;
        switch (kind) {
        case LightProgram::Sun: type = ShaderLightType::Sun; break;
        case LightProgram::Omnilight: type = ShaderLightType::Omnilight; break;
        case LightProgram::Lighttube: type = ShaderLightType::Lighttube; break;
        default: break;
        }
        const std::string vertex = ShaderSource(type, false);
        const std::string fragment = ShaderSource(type, true);
        program = BuildShaderProgram(vertex.c_str(), fragment.c_str());
    }
    if (!program) return false;
    glUseProgram(program);
    programInUse_ = kind;
    return true;
}

// glUniform calls act on the program in use, so useLightProgram must have succeeded for the same
// kind first. Samplers get fixed units: 0 base texture, 1 light mask, 2 shadow map or depth cube,
// 3 face-axis cube. A name the shader lacks gives location -1, which GL ignores.
void GLSLRenderer::setLightUniforms(LightProgram kind, int i) {
    const swiatlo& light = lights[i];
    const GLuint program = programMember(kind);
    const float colour[4] = {light.colour[0], light.colour[1], light.colour[2], 1.0f};
    setFloat(program, "u_jasnosc", light.brightness);
    glUniform4fv(location(program, "u_lightColor"), 1, colour);
    setInt(program, "u_BaseTexture", 0);
    groutLocation = location(program, "u_Grout");

    if (kind == LightProgram::Spot || kind == LightProgram::Omnilight) {
        setVec3(program, "LightPosition", light.position);
        setVec3(program, "EyePosition", eyePosition);
        // Kept in members because strength and size change per object while the scene is drawn.
        phongStrengthLocation = location(program, "PhongStrength");
        phongSizeLocation = location(program, "PhongSize");
        if (!light.phong) {
            // Left at 0: the per-object updates see location -1.
            glUniform1f(phongStrengthLocation, 0.0f);
            phongStrengthLocation = -1;
        }
    }
    if (kind == LightProgram::Spot || kind == LightProgram::Lighttube)
        setFloat(program, "u_tlumienie", AttenuationUniform(light.attenuation));

    if (kind == LightProgram::Spot || kind == LightProgram::Sun) {
        if (kind == LightProgram::Sun) setVec3(program, "LightDirection", light.direction);
        setInt(program, "u_SpotTexture", 1);
        setInt(program, "u_ShadowMap", 2);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, spotTextures[i]);
        // Unit 2 must be active before the call: LoadShadowTextureMatrix binds the depth map and
        // loads the matrix on whichever unit is active.
        glActiveTexture(GL_TEXTURE2);
        LoadShadowTextureMatrix(i);
        return;
    }

    // Omnilight and lighttube: the cube depth map and the face-axis map.
    if (kind == LightProgram::Lighttube) {
        setVec3(program, "LightPosition", light.position);
        setVec3(program, "LightTubeLength", light.tubeVector);
        const float* v = light.tubeVector;
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A tube of zero length gets a zero direction instead of a division by zero.
        const float unit[3] = {len > 0 ? v[0] / len : 0.0f, len > 0 ? v[1] / len : 0.0f, len > 0 ? v[2] / len : 0.0f};
        setVec3(program, "LightTubeLengthNormalized", unit);
    }
    const float n = light.nearPlane, f = light.farPlane;
    // The same two constants as in CubeDepthsToDistances: distance = param1 / (depth - param2).
    setFloat(program, "param1", n * f / (n - f));
    setFloat(program, "param2", f / (f - n));
    setInt(program, "u_CubeMap", 2);
    setInt(program, "u_PrecalcCubeMap", 3);
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, shadowTextures[i]);
    identityTextureMatrix();
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, faceAxisCubeMap);
    identityTextureMatrix();
}

// The cases exclude one another, so a light is drawn by at most one kind of pass and never added
// twice.
bool GLSLRenderer::LightSelected(int i, int program) const {
    const swiatlo& light = lights[i];
    if (!light.on || !light.active) return false;
    switch (static_cast<LightProgram>(program)) {
    case LightProgram::Spot: return light.directed && light.angle > 0.0f;
    case LightProgram::Sun: return light.directed && light.angle < 0.0f;
    case LightProgram::Lighttube: return !light.directed && light.tube;
    case LightProgram::Omnilight: return !light.directed && !light.tube;
    case LightProgram::None: break;
    }
    return false;
}

void GLSLRenderer::lightTypePass(LightProgram kind) {
    // Spot is the first kind drawn, so it clears what the base pass left on the units; later kinds
    // start from the reset that ends the pass before them.
    if (kind == LightProgram::Spot) ResetTextureUnits();
    for (int i = 0; i < lightCount; ++i)
        if (LightSelected(i, static_cast<int>(kind))) LightPass(kind, i, 0, std::chrono::steady_clock::time_point::max());
    ResetTextureUnits();
}

// Draws the scene once for one light, from object `first` until the deadline, and returns the
// index to go on from. A light that cannot be drawn returns the object count, which reads as
// finished, so a caller that resumes does not wait on it.
std::size_t GLSLRenderer::LightPass(LightProgram kind, int i, std::size_t first,
                                    std::chrono::steady_clock::time_point until) {
    const std::size_t all = PhotoSceneObjects().size();
    // A light switched on since the last set-up has no shadow map yet.
    if (!shadowTextures[i]) return all;
    if (!useLightProgram(kind)) {
        const char* message = kind == LightProgram::Spot        ? "Spot shader not loaded"
                              : kind == LightProgram::Sun       ? "Sun shader not loaded"
                              : kind == LightProgram::Lighttube ? "lighttube shader not loaded"
                                                                : "Omnilight shader not loaded";
        RenderErrorLog(message);
        return all;
    }
    setLightUniforms(kind, i);
    // setLightUniforms leaves unit 2 or 3 active; the objects' base textures belong on unit 0,
    // where the sampler looks.
    glActiveTexture(GL_TEXTURE0);
    identityTextureMatrix();

    inShaderPass = 1;
    const std::size_t next = DrawSceneObjects(first, until);
    inShaderPass = 0;

    if (kind == LightProgram::Omnilight || kind == LightProgram::Lighttube) glDisable(GL_TEXTURE_CUBE_MAP);
    glUseProgram(0);
    programInUse_ = LightProgram::None;
    // These locations belong to the program just released. At -1, a later per-object update is
    // ignored by GL instead of reaching a uniform of another program.
    phongStrengthLocation = -1;
    phongSizeLocation = -1;
    groutLocation = -1;
    return next;
}

// The texture matrix belongs to the active unit, so the matrix and depth map stay together on the
// unit the caller chose.
void GLSLRenderer::LoadShadowTextureMatrix(int i) {
    glBindTexture(GL_TEXTURE_2D, shadowTextures[i]);
    glEnable(GL_TEXTURE_2D);
    double matrix[16];
    ShadowTextureMatrix(lights[i], lights[i].shadowMapSize, matrix);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(matrix);
    glMatrixMode(GL_MODELVIEW);
}

// Enables and texture matrices are per unit, hence the loop over all four units the light passes
// use. Unit 3 is left active, so code that follows must select its own unit. Bindings are kept.
void GLSLRenderer::ResetTextureUnits() {
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
}
