// Pieces of the lighting engine on a real context: light projection and view,
// the lights' textures, depth maps with their border and tiles, cube depth
// faces, mirror records and mirror visibility.
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/ScreenTarget.h"
#include "tests/render/photo_fixtures.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"

#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace photo_test;

class EngineGL : public tessavo::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        SetPhotoSurface(surface.get());
        engine = std::make_unique<GLSLRenderer>();
        engine->renderTargetSize = 128;
        engine->shadowMapSize = 64;
        NewScene();
    }
    void TearDown() override {
        engine.reset();
        photoScene.reset();
        SetPhotoSurface(nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLTest::TearDown();
    }

    swiatlo& Spot(int i, float x, float y, float z, float dx, float dy, float dz, float farPlane = 2.82f) {
        swiatlo& l = engine->lights[i];
        l = swiatlo{};
        l.position[0] = x;
        l.position[1] = y;
        l.position[2] = z;
        l.position[3] = 1;
        l.direction[0] = dx;
        l.direction[1] = dy;
        l.direction[2] = dz;
        l.angle = 90;
        l.nearPlane = 0.05f;
        l.farPlane = farPlane;
        l.brightness = 0.164f;
        l.on = l.active = l.directed = 1;
        return l;
    }

    void AddFloor(float half = 10.0f) {
        photoScene->objects.push_back(
            Quad("PODLOGA", Rgb(255, 255, 255), {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}));
    }

    // Width of a texture, or of one face of a cube map.
    static int TextureWidth(GLenum target, GLuint texture, GLenum face = 0) {
        GLint width = 0;
        glBindTexture(target, texture);
        glGetTexLevelParameteriv(face ? face : target, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<GLSLRenderer> engine;
};

double ToEye(const double* m, const double p[3], int row) {
    return m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}

TEST_F(EngineGL, SceneObjectsDrawOneOrBothSidesAndBindTheirTexture) {
    // A quad facing +z, seen from below against white; lit from below.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(180, 1, 0, 0);  // looking up at the underside
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat below[4] = {0, 0, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, below);
    struct Case {
        const char* name;
        bool drawn;
    };
    for (const Case& c : {Case{"SUFIT", false}, Case{"sufit", true}, Case{"SCIANA", true}}) {
        ObiektSceny o = Quad(c.name, Rgb(255, 255, 255), {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0});
        o.phongStrength = 100;
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        o.Draw();
        const auto p = gl->pixel(32, 32);
        if (c.drawn) {
            // The back side's normals are turned towards the light below.
            EXPECT_GT(p.r, 200) << c.name;
        } else {
            EXPECT_EQ(p.r, 0) << c.name << " is one-sided";
        }
        GLfloat specular[4];
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        for (float v : specular) EXPECT_NEAR(v, 100.0f / 255.0f, 1e-6f);
    }
    glDisable(GL_LIGHTING);

    // Without a texture an object binds none (not some other texture).
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ObiektSceny plain;
    plain.BindTexture();
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    plain.textureId = static_cast<std::int32_t>(texture);
    plain.BindTexture();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    glDeleteTextures(1, &texture);
}

TEST_F(EngineGL, LightViewsLookAlongTheLightWithTheRightUpVector) {
    struct Case {
        float direction[3];
        double up[3];
    };
    const Case cases[] = {
        {{0, 0, -1}, {0, 1, 0}},  // straight down
        {{0, 1, 0}, {1, 0, 0}},   // along +y
        {{0, -1, 0}, {1, 0, 0}},  // along -y
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0.6f, -0.8f}, {0, 0.8, 0.6}},
    };
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    for (const Case& c : cases) {
        swiatlo& l = Spot(0, 1, 2, 2.4f, c.direction[0], c.direction[1], c.direction[2]);
        engine->SetupLightView(0);
        const double position[3] = {1, 2, 2.4};
        const double ahead[3] = {1 + c.direction[0], 2 + c.direction[1], 2.4 + c.direction[2]};
        const double above[3] = {1 + c.up[0], 2 + c.up[1], 2.4 + c.up[2]};
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(ToEye(l.viewMatrix, position, r), 0.0, 1e-5);
            EXPECT_NEAR(ToEye(l.viewMatrix, ahead, r), r == 2 ? -1.0 : 0.0, 1e-5);
        }
        // The up vector (perpendicular to these directions) points up on the map.
        EXPECT_NEAR(ToEye(l.viewMatrix, above, 1), 1.0, 1e-5);
    }
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    // A spot of 90 degrees: gluPerspective(90, 1, near, far).
    swiatlo& spot = Spot(0, 0, 0, 2, 0, 0, -1, 2.82f);
    engine->SetupLightView(0);
    const double n = 0.05, f = 2.82;
    EXPECT_NEAR(spot.projectionMatrix[0], 1.0, 1e-5);
    EXPECT_NEAR(spot.projectionMatrix[5], 1.0, 1e-5);
    EXPECT_NEAR(spot.projectionMatrix[10], (f + n) / (n - f), 1e-5);
    EXPECT_NEAR(spot.projectionMatrix[14], 2 * f * n / (n - f), 1e-5);
    EXPECT_EQ(spot.projectionMatrix[11], -1.0);

    // A sun of half-side 5: a parallel volume from -5 to 5.
    swiatlo& sun = Spot(0, 0, 0, 2, 0, 0, -1, 2.82f);
    sun.angle = -5;
    engine->SetupLightView(0);
    EXPECT_NEAR(sun.projectionMatrix[0], 0.2, 1e-6);
    EXPECT_NEAR(sun.projectionMatrix[5], 0.2, 1e-6);
    EXPECT_EQ(sun.projectionMatrix[11], 0.0);
    EXPECT_EQ(sun.projectionMatrix[15], 1.0);
}

TEST_F(EngineGL, ShadowTexturesFollowTheLights) {
    AddFloor();
    Spot(0, 0, 0, 2, 0, 0, -1).shadowMapSize = 512;  // its own size wins for a 2D map
    swiatlo& omni = Spot(1, 1, 0, 2, 0, 0, -1);
    omni.directed = 0;
    omni.shadowMapSize = 512;  // cube maps are always of the engine's size
    Spot(2, 0, 1, 2, 0, 0, -1).active = 0;
    Spot(3, 0, 1, 2, 0, 0, -1);  // beyond the count, still on: textures but no matrices
    engine->lightCount = 3;
    ASSERT_TRUE(engine->Init(0, 3));

    EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, engine->shadowTextures[0]), 512);
    EXPECT_EQ(engine->lights[0].shadowMapSizeUsed, 512);
    EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, engine->spotTextures[0]), 256);
    EXPECT_EQ(TextureWidth(GL_TEXTURE_CUBE_MAP, engine->shadowTextures[1], GL_TEXTURE_CUBE_MAP_NEGATIVE_Z), 64);
    EXPECT_EQ(engine->lights[1].shadowMapSize, 64);
    EXPECT_EQ(engine->spotTextures[1], 0u);
    EXPECT_EQ(engine->shadowTextures[2], 0u);
    EXPECT_NE(engine->shadowTextures[3], 0u);
    EXPECT_EQ(engine->lights[3].viewMatrix[15], 0.0);
    EXPECT_NE(engine->lights[0].viewMatrix[15], 0.0);

    // Switched off before the next set-up: both textures go.
    engine->lights[0].on = 0;
    ASSERT_TRUE(engine->Init(0, 3));
    EXPECT_EQ(engine->shadowTextures[0], 0u);
    EXPECT_EQ(engine->spotTextures[0], 0u);
    EXPECT_NE(engine->shadowTextures[1], 0u);
}

TEST_F(EngineGL, DepthMapKeepsItsBorderAndTilesWithoutSeams) {
    AddFloor();
    Spot(0, 0, 0, 1, 0, 0, -1, 3.0f);
    engine->lightCount = 1;
    ASSERT_TRUE(engine->Init(0, 3));
    const int tile = engine->sharedPixelBuffer.size;
    ASSERT_EQ(tile, 128);

    for (int mapSize : {64, 256}) {  // one tile, then 2 x 2 tiles
        ASSERT_TRUE(engine->sharedPixelBuffer.MakeCurrent());
        engine->RenderDepthMap(0, tile, mapSize, engine->shadowTextures[0], engine->spotTextures[0]);
        std::vector<float> depth(static_cast<std::size_t>(mapSize) * mapSize, -1.0f);
        glBindTexture(GL_TEXTURE_2D, engine->shadowTextures[0]);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        std::vector<std::uint8_t> mask(256 * 256);
        glBindTexture(GL_TEXTURE_2D, engine->spotTextures[0]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, mask.data());
        ASSERT_TRUE(engine->sharedPixelBuffer.RestoreContext());

        int borderNotFar = 0, insideFar = 0;
        float largestStep = 0;
        for (int y = 0; y < mapSize; ++y)
            for (int x = 0; x < mapSize; ++x) {
                const float d = depth[static_cast<std::size_t>(y) * mapSize + x];
                const bool border = x < 2 || y < 2 || x >= mapSize - 2 || y >= mapSize - 2;
                if (border && d != 1.0f) ++borderNotFar;
                if (!border && d >= 1.0f) ++insideFar;
                if (!border && x > 2) largestStep = std::max(largestStep, std::fabs(d - depth[y * mapSize + x - 1]));
            }
        EXPECT_EQ(borderNotFar, 0) << mapSize;
        EXPECT_EQ(insideFar, 0) << mapSize;
        EXPECT_LT(largestStep, 0.01f) << mapSize << ": a seam between tiles";
        EXPECT_EQ(engine->lights[0].shadowMapSizeUsed, mapSize);
        EXPECT_EQ(int(mask[127 * 256 + 127]), 253);
        EXPECT_EQ(int(mask[0]), 0);
    }
}

TEST_F(EngineGL, CubeDepthFaceHoldsDistancesAlongItsAxis) {
    AddFloor();
    swiatlo& omni = Spot(0, 0, 0, 1, 0, 0, -1, 3.0f);
    omni.directed = 0;
    engine->lightCount = 1;
    engine->shadowMapSize = 32;
    ASSERT_TRUE(engine->Init(0, 3));
    ASSERT_TRUE(engine->sharedPixelBuffer.MakeCurrent());
    for (int face : {4, 5}) {  // +Z sees nothing, -Z the floor one metre below
        SetCubeFaceCameraByLookAt(face, 0, 0, 1, omni.nearPlane, omni.farPlane);
        glGetDoublev(GL_MODELVIEW_MATRIX, omni.viewMatrix);
        glGetDoublev(GL_PROJECTION_MATRIX, omni.projectionMatrix);
        engine->RenderCubeDepthFace(0, face, engine->sharedPixelBuffer.size, 32, engine->shadowTextures[0]);
    }
    std::vector<float> up(32 * 32), down(32 * 32);
    glBindTexture(GL_TEXTURE_CUBE_MAP, engine->shadowTextures[0]);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 0, GL_LUMINANCE, GL_FLOAT, up.data());
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_LUMINANCE, GL_FLOAT, down.data());
    ASSERT_TRUE(engine->sharedPixelBuffer.RestoreContext());
    for (float d : up) ASSERT_NEAR(d, 3.0f, 1e-3);
    // A plane across the axis is at the same distance along it everywhere.
    for (float d : down) ASSERT_NEAR(d, 1.0f, 0.01f);
}

ObiektSceny WallMirror(float x0, float x1, float y, float z0, float z1, int reflect) {
    // Corners counter-clockwise seen from -y: the face's normal points to -y.
    ObiektSceny m = Quad("umywalka", Rgb(200, 200, 200), {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
    m.reflect = static_cast<std::uint8_t>(reflect);
    m.mirror = 1;
    m.mirrorTarget = 1;
    return m;
}

TEST_F(EngineGL, MirrorRecordsFromFloorAndMirrorLayers) {
    ObiektSceny floor = Quad("PODLOGA", Rgb(255, 255, 255), {-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0});
    floor.reflect = 50;
    floor.mirror = 1;
    photoScene->objects.push_back(floor);
    photoScene->objects.push_back(WallMirror(-0.5f, 0.5f, 1.49f, 0.5f, 1.5f, 255));
    ObiektSceny matte = WallMirror(1, 2, 1.49f, 0.5f, 1.5f, 0);
    photoScene->objects.push_back(matte);  // reflects nothing
    ObiektSceny hidden = WallMirror(1, 2, 1.0f, 0.5f, 1.5f, 255);
    hidden.hidden = 1;
    photoScene->objects.push_back(hidden);
    engine->eyePosition[1] = -2;
    ASSERT_TRUE(engine->Init(0, 3));
    engine->PrepareMirrors();

    ASSERT_EQ(engine->mirrorCount, 4);
    const Lustra& floorMirror = engine->mirrors[0];
    EXPECT_EQ(floorMirror.plane[2], -1.0);
    EXPECT_EQ(floorMirror.plane[3], 0.0);
    EXPECT_EQ(floorMirror.reflect, 50.0);
    ASSERT_EQ(floorMirror.quadLists.size(), 1u);
    EXPECT_EQ(floorMirror.quadLists[0].size(), 1u);
    // The mirror layer: a horizontal record at its top (no face lies there) and both sides of its glass.
    EXPECT_EQ(engine->mirrors[1].plane[3], 1.5);
    EXPECT_TRUE(engine->mirrors[1].quadLists[0].empty());
    const Lustra& front = engine->mirrors[2];  // the face's own normal, towards -y
    const Lustra& back = engine->mirrors[3];
    EXPECT_NEAR(front.plane[1], -1.0, 1e-9);
    EXPECT_NEAR(front.plane[3], 1.49, 1e-6);
    EXPECT_NEAR(back.plane[1], 1.0, 1e-9);
    EXPECT_EQ(front.reflect, 255.0);
    ASSERT_EQ(back.quadLists[0].size(), 1u);
    // Each side's corners turn the way of its own plane.
    EXPECT_EQ(front.quadLists[0][0].x[0], -0.5f);
    EXPECT_EQ(back.quadLists[0][0].x[0], -0.5f);
    EXPECT_EQ(back.quadLists[0][0].z[0], 1.5f);

    std::set<GLuint> names;
    for (int i = 0; i < engine->mirrorCount; ++i) {
        names.insert(engine->mirrors[i].texture);
        names.insert(engine->mirrors[i].innerTexture);
        EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, engine->mirrors[i].texture), 128);
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(names.count(0), 0u);

    // Built again, the records and their textures are made anew, not added to.
    engine->PrepareMirrors();
    EXPECT_EQ(engine->mirrorCount, 4);
}

TEST_F(EngineGL, CoplanarMirrorsShareRecordsAndTheHighestReflect) {
    photoScene->objects.push_back(WallMirror(-1.0f, -0.2f, 1.49f, 0.5f, 1.5f, 200));
    photoScene->objects.push_back(WallMirror(0.2f, 1.0f, 1.49f, 0.5f, 1.5f, 255));
    ASSERT_TRUE(engine->Init(0, 3));
    engine->PrepareMirrors();
    ASSERT_EQ(engine->mirrorCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->mirrors[i].objectIndices, (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(engine->mirrors[i].reflect, 255.0);
    }
}

TEST_F(EngineGL, OppositeMirrorsAcrossTheOriginStayApart) {
    // Glasses at y = 1.49 and y = -1.49 facing each other: parallel planes with
    // equal offsets but opposite normals. And a glass through the origin.
    photoScene->objects.push_back(WallMirror(-0.5f, 0.5f, 1.49f, 0.5f, 1.5f, 255));
    ObiektSceny other = Quad("lustro", Rgb(200, 200, 200), {0.5f, -1.49f, 0.5f}, {-0.5f, -1.49f, 0.5f},
                             {-0.5f, -1.49f, 1.2f}, {0.5f, -1.49f, 1.2f});
    other.reflect = 255;
    other.mirrorTarget = 1;
    photoScene->objects.push_back(other);
    photoScene->objects.push_back(WallMirror(-0.5f, 0.5f, 0.0f, 0.2f, 0.4f, 255));
    ASSERT_TRUE(engine->Init(0, 3));
    engine->PrepareMirrors();
    ASSERT_EQ(engine->mirrorCount, 3 + 2 + 3);
    for (int i = 0; i < engine->mirrorCount; ++i) EXPECT_EQ(engine->mirrors[i].objectIndices.size(), 1u) << i;
}

TEST_F(EngineGL, DominantPlaneOfAMirrorObject) {
    // Faces in y = 1 (first triangle area 10) and x = 1 (area 6 or 4); the eye
    // is much nearer the x = 1 plane.
    for (float depth : {3.0f, 2.0f}) {
        NewScene();
        ObiektSceny o = EmptyObject("szafka", Rgb(100, 100, 100));
        AddFace(o, {1, 1, 0}, {6, 1, 0}, {6, 1, 4}, {1, 1, 4});
        AddFace(o, {1, 1, 0}, {1, 1 + depth, 0}, {1, 1 + depth, 4}, {1, 1, 4});
        o.reflect = 255;
        o.mirrorTarget = 1;
        photoScene->objects.push_back(o);
        engine->eyePosition[0] = 1.5f;
        engine->eyePosition[1] = 5.0f;
        engine->eyePosition[2] = 1.0f;
        ASSERT_TRUE(engine->Init(0, 3));
        engine->PrepareMirrors();
        ASSERT_EQ(engine->mirrorCount, 2);
        const bool nearerTaken = std::fabs(engine->mirrors[0].plane[0]) > 0.99;
        EXPECT_EQ(nearerTaken, depth == 3.0f) << "areas 10 and " << depth * 2;
    }
}

TEST_F(EngineGL, MirrorVisibilityFromEitherSide) {
    photoScene->objects.push_back(WallMirror(-0.5f, 0.5f, 1.49f, 0.5f, 1.5f, 255));
    ASSERT_TRUE(engine->Init(0, 3));
    engine->PrepareMirrors();
    ASSERT_EQ(engine->mirrorCount, 3);
    auto lookFrom = [](double y, double targetY) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 1, 0.05, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, y, 1, 0, targetY, 1, 0, 0, 1);
    };
    const double whole[4] = {-1, -1, 1, 1};

    // Records 1 and 2 are the two sides of the glass: 1 with the face's own
    // normal (towards -y), 2 with the opposite one. A side is seen from where
    // its normal points away.
    lookFrom(-2, 1.49);
    engine->UpdateMirrorScreenRects(whole);
    EXPECT_TRUE(engine->mirrors[0].hidden);  // the record at its top has no face
    EXPECT_TRUE(engine->mirrors[1].hidden);
    EXPECT_FALSE(engine->mirrors[2].hidden);
    const double* rect = engine->mirrors[2].screenRect;
    EXPECT_GT(rect[0], -1.0);
    EXPECT_LT(rect[2], 1.0);
    EXPECT_LT(rect[0], rect[2]);
    EXPECT_LT(rect[1], rect[3]);

    lookFrom(4, 1.49);  // from behind
    engine->UpdateMirrorScreenRects(whole);
    EXPECT_TRUE(engine->mirrors[2].hidden);
    EXPECT_FALSE(engine->mirrors[1].hidden);

    lookFrom(1.3, 1.49);  // close up: the glass fills the screen
    engine->UpdateMirrorScreenRects(whole);
    EXPECT_FALSE(engine->mirrors[2].hidden);
    EXPECT_EQ(engine->mirrors[2].screenRect[0], -1.0);
    EXPECT_EQ(engine->mirrors[2].screenRect[1], -1.0);
    EXPECT_EQ(engine->mirrors[2].screenRect[2], 1.0);
    EXPECT_EQ(engine->mirrors[2].screenRect[3], 1.0);

    // Looking away, it cannot be seen in the picture.
    lookFrom(-2, -5);
    engine->UpdateMirrorScreenRects(whole);
    EXPECT_TRUE(engine->mirrors[2].hidden);
}

}  // namespace
