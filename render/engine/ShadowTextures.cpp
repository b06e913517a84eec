// Each light's textures and its projection and view matrices.
#include "render/engine/GLSLRenderer.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// Works on the 2D texture bound by the caller; the null data only reserves storage.
void makeDepthMap(int side) {
    // The format the depth pass keeps it in (see RenderDepthMap).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, side, side, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLfloat border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    // Turns a lookup into a test: a depth not greater than the stored one gives 1, a greater one
    // 0. GL_INTENSITY puts that result in all four channels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

void makeSpotTexture() {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 256, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void makeDepthCubeMap(int side) {
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_LUMINANCE32F_ARB, side, side, 0, GL_LUMINANCE,
                     GL_FLOAT, nullptr);
    // The default minifying filter needs mipmaps, and only level 0 exists, so the texture would be
    // incomplete without this. Nearest also keeps values from being blended across a depth edge.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Setting the name to 0 is what makes MakeShadowTextures generate a new one.
void deleteTexture(GLuint& name) {
    if (name) glDeleteTextures(1, &name);
    name = 0;
}

}  // namespace

// The order matters: the textures are allocated with the sizes settled first. The loop covers
// every slot, not just lightCount, so slots no longer lit give up their textures.
void GLSLRenderer::CreateShadowTextures() {
    ShadowMapSizes();
    for (int i = 0; i < kMaxPhotoLights; ++i) MakeShadowTextures(i);
    EndShadowTextures();
}

void GLSLRenderer::ShadowMapSizes() {
    // Map sizes come from the settings: keep them to what the driver can make
    // and what the depth pass can draw (it leaves a border of two texels).
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // With a driver limit of 2048, 4096 becomes 2048 and 0 becomes 8. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    auto usable = [maxTexture](int side) { return std::clamp(side, 8, std::max(8, static_cast<int>(maxTexture))); };
    shadowMapSize = usable(shadowMapSize);
    for (int i = 0; i < kMaxPhotoLights; ++i) {
        swiatlo& light = lights[i];
        if (!light.on || !light.active) continue;
        if (light.directed) {
            // -1 stands for the engine's size and must be replaced before the clamp, which would
            // turn it into 8. The engine's own size was clamped above for the same reason of
            // order.
            if (light.shadowMapSize == -1) light.shadowMapSize = shadowMapSize;
            light.shadowMapSize = usable(light.shadowMapSize);
        } else {
            // Cube maps are always of the engine's size.
            light.shadowMapSize = shadowMapSize;
        }
        light.shadowMapSizeUsed = light.shadowMapSize;
    }
}

// Can be called again for a light: a name of the right kind is kept and only its storage is made
// anew, while an unlit light loses both textures. ShadowMapSizes must have run, as it sets
// shadowMapSizeUsed.
void GLSLRenderer::MakeShadowTextures(int i) {
    if (i < 0 || i >= kMaxPhotoLights) return;
    swiatlo& light = lights[i];
    const bool lit = light.on && light.active;
    // A texture name keeps the target it was first bound to: a light that
    // changed between 2D and cube map needs a new one.
    if (lit && shadowTextures[i] && shadowTextureIsCube_[i] == bool(light.directed))
        deleteTexture(shadowTextures[i]);
    // The flag is the opposite of directed, so equality in the test above means the kind has
    // changed: a cube texture (true) on a light now directed (true) is deleted. It is updated only
    // after that test.
    if (lit) shadowTextureIsCube_[i] = !light.directed;
    if (lit && light.directed) {
        if (!shadowTextures[i]) glGenTextures(1, &shadowTextures[i]);
        glBindTexture(GL_TEXTURE_2D, shadowTextures[i]);
        makeDepthMap(light.shadowMapSizeUsed);
        if (!spotTextures[i]) glGenTextures(1, &spotTextures[i]);
        glBindTexture(GL_TEXTURE_2D, spotTextures[i]);
        makeSpotTexture();
    } else if (lit) {
        glEnable(GL_TEXTURE_CUBE_MAP);
        if (!shadowTextures[i]) glGenTextures(1, &shadowTextures[i]);
        glBindTexture(GL_TEXTURE_CUBE_MAP, shadowTextures[i]);
        makeDepthCubeMap(shadowMapSize);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glDisable(GL_TEXTURE_CUBE_MAP);
    } else {
        deleteTexture(shadowTextures[i]);
        deleteTexture(spotTextures[i]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLSLRenderer::EndShadowTextures() {
    // SetupLightView works on whichever matrix stack is selected and reads the modelview matrix
    // back, so this mode must be set first.
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < lightCount; ++i)
        if (lights[i].on && lights[i].active) SetupLightView(i);

    // Each face holds its own outward axis.
    static const GLfloat axes[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                       {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    // Looking up any direction gives the axis of the face it hits: (0.2, -0.9, 0.1) gives (0, -1,
    // 0). One texel per face is enough, and the float format keeps the negative values.
    glBindTexture(GL_TEXTURE_CUBE_MAP, faceAxisCubeMap);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, axes[face]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Stores the light's projection and view as two separate matrices and leaves the caller's
// modelview matrix as it was.
void GLSLRenderer::SetupLightView(int i) {
    if (i < 0 || i >= kMaxPhotoLights) return;
    swiatlo& light = lights[i];
    glPushMatrix();
    glLoadIdentity();
    // Built on the modelview stack, so the projection stack is left alone.
    if (light.angle > 0.0f)
        gluPerspective(light.angle, 1.0, light.nearPlane, light.farPlane);
    else
        glOrtho(light.angle, -light.angle, light.angle, -light.angle, light.nearPlane, light.farPlane);
    // A positive angle is a field of view in degrees. Otherwise its size is half the width of a
    // parallel box: -5 gives glOrtho(-5, 5, -5, 5).
    glGetDoublev(GL_MODELVIEW_MATRIX, light.projectionMatrix);

    const float* d = light.direction;
    const float c[3] = {-d[2], 0.0f, d[0]};  // d x (0, 1, 0)
    float up[3] = {1.0f, 0.0f, 0.0f};
    // The length is near zero when the light points straight up or down; the x axis is then
    // already perpendicular to it and serves as up.
    if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) >= 0.0001f) {
        // Takes the horizontal axis less in line with the direction and crosses it with the
        // direction, so up is perpendicular to it and not zero. Direction (1, -1, 0) takes the z
        // axis and gives up (1, 1, 0).
        const bool xMajor = std::fabs(d[0]) > std::fabs(d[2]);
        const float a[3] = {xMajor ? 0.0f : 1.0f, 0.0f, xMajor ? 1.0f : 0.0f};
        up[0] = a[1] * d[2] - a[2] * d[1];
        up[1] = a[2] * d[0] - a[0] * d[2];
        up[2] = a[0] * d[1] - a[1] * d[0];
    }
    glLoadIdentity();
    const float* p = light.position;
    // The target point is the position plus the direction, so the direction need not have unit
    // length.
    gluLookAt(p[0], p[1], p[2], p[0] + d[0], p[1] + d[1], p[2] + d[2], up[0], up[1], up[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, light.viewMatrix);
    glPopMatrix();
}
