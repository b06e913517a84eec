// Depth maps and light masks of the lights, rendered in the shared off-screen
// target (which the caller makes current), in tiles when a map is larger.
#include "render/engine/GLSLRenderer.h"

#include "render/PhotoScene.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/LightFormulas.h"

#include <GL/glext.h>

#include <algorithm>

namespace {

// Tiles per side: enough whole or partial tiles to cover the map.
int tilesPerSide(int mapSize, int tileSize) {
    if (tileSize <= 0) return 0;
    return std::max(1, (mapSize + tileSize - 1) / tileSize);
}

}  // namespace

int GLSLRenderer::DepthTiles(int mapSize, int tileSize) { return tilesPerSide(mapSize, tileSize); }

void GLSLRenderer::RenderDepthMap(int L, int T, int M, GLuint depthTexture, GLuint maskTexture) {
    if (L < 0 || L >= kMaxPhotoLights || T <= 0 || M <= 4 || !depthTexture) return;
    BeginDepthMap(L, M, depthTexture);
    const int n = tilesPerSide(M, T);
    for (int tile = 0; tile < n * n; ++tile) {
        DepthTileState(L, T, M, tile, true);
        DrawDepthObjects();
        EndDepthTile(T, M, tile, depthTexture);
    }
    EndDepthMap(L, maskTexture);
}

void GLSLRenderer::BeginDepthMap(int L, int M, GLuint depthTexture) {
    swiatlo& light = lights[L];
    CullObjectsForLight(L);

    glBindTexture(GL_TEXTURE_2D, depthTexture);
    // Made again only when it is not yet a 16-bit map of this size: the tiles
    // below overwrite all of it, and a new one is memory the driver maps and
    // clears at every set-up.
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (width != M || height != M || format != GL_DEPTH_COMPONENT16)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, M, M, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    light.shadowMapSize = M;
    light.shadowMapSizeUsed = M;
}

void GLSLRenderer::DepthTileState(int L, int T, int M, int tile, bool clear) {
    const swiatlo& light = lights[L];
    const int n = tilesPerSide(M, T);
    const int i = tile % n, j = tile / n;
    // Four pixels less than the map: a border of two texels keeps the
    // cleared (far) depth.
    glViewport(-i * T + 2, -j * T + 2, M - 4, M - 4);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(light.projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(light.viewMatrix);

    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glPolygonOffset(4.0f, 2048.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
}

void GLSLRenderer::EndDepthTile(int T, int M, int tile, GLuint depthTexture) {
    const int n = tilesPerSide(M, T);
    const int i = tile % n, j = tile / n;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_LIGHTING);

    const int width = std::min(T, M - i * T);
    const int height = std::min(T, M - j * T);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, i * T, j * T, 0, 0, width, height);
}

void GLSLRenderer::EndDepthMap(int L, GLuint maskTexture) {
    swiatlo& light = lights[L];
    depthLight_ = -1;

    FillLightMask(spotMask.data(), light.angle, light.brightness);
    if (maskTexture) {
        glBindTexture(GL_TEXTURE_2D, maskTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kLightMaskSize, kLightMaskSize, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                        spotMask.data());
    }
}

void GLSLRenderer::RenderCubeDepthFace(int L, int face, int T, int M, GLuint cubeTexture) {
    if (L < 0 || L >= kMaxPhotoLights || face < 0 || face > 5 || T <= 0 || M <= 0 || !cubeTexture) return;
    swiatlo& light = lights[L];
    light.shadowMapSize = shadowMapSize;
    light.shadowMapSizeUsed = shadowMapSize;

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_CUBE_MAP);
    const int n = tilesPerSide(M, T);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            glViewport(-i * T, -j * T, M, M);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(light.projectionMatrix);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(light.viewMatrix);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glPolygonOffset(4.0f, 2048.0f);
            glEnable(GL_POLYGON_OFFSET_FILL);
            DrawDepthObjects();

            const int width = std::min(T, M - i * T);
            const int height = std::min(T, M - j * T);
            // The read-back memory grows with the tile instead of capping the map.
            const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            if (pixelBuffer.size() < count) pixelBuffer.resize(count);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cubeTexture);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, pixelBuffer.data());
            CubeDepthsToDistances(pixelBuffer.data(), count, light.nearPlane, light.farPlane);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, i * T, j * T, width, height, GL_LUMINANCE,
                            GL_FLOAT, pixelBuffer.data());
        }
    }
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

void GLSLRenderer::DrawDepthObjects() { DrawDepthObjects(0, std::chrono::steady_clock::time_point::max()); }

std::size_t GLSLRenderer::DrawDepthObjects(std::size_t first, std::chrono::steady_clock::time_point until) {
    const auto& objects = PhotoSceneObjects();
    glDisable(GL_CULL_FACE);
    const bool culled = depthLight_ >= 0 && depthLight_ < kMaxPhotoLights;
    const std::vector<std::uint8_t>* outside = culled ? &lights[depthLight_].outsideView : nullptr;
    const bool timed = until != std::chrono::steady_clock::time_point::max();
    for (std::size_t n = first; n < objects.size(); ++n) {
        if (timed && n > first && std::chrono::steady_clock::now() >= until) {
            glEnable(GL_CULL_FACE);
            return n;
        }
        if (outside && n < outside->size() && (*outside)[n]) continue;
        objects[n].Draw();
    }
    glEnable(GL_CULL_FACE);
    return objects.size();
}

void GLSLRenderer::CullObjectsForLight(int L) {
    // Objects whose box lies outside the light's view volume cannot reach its
    // depth map: leave them out of its pass.
    swiatlo& light = lights[L];
    const auto& objects = PhotoSceneObjects();
    light.outsideView.assign(objects.size(), 0);
    double combined[16], inverse[16];
    MultiplyGLMatrices(combined, light.projectionMatrix, light.viewMatrix);
    if (!InvertMatrix4x4(inverse, combined)) {
        depthLight_ = -1;
        return;
    }
    static const double wholeRegion[4] = {-1.0, 1.0, -1.0, 1.0};
    for (std::size_t n = 0; n < objects.size(); ++n) {
        const ObiektSceny& o = objects[n];
        if (o.objectName.empty()) continue;
        const double box[6] = {o.minX, o.maxX, o.minY, o.maxY, o.minZ, o.maxZ};
        light.outsideView[n] =
            ProjectBoxToScreen(light.viewMatrix, light.projectionMatrix, inverse, box, wholeRegion) ? 0 : 1;
    }
    depthLight_ = L;
}
