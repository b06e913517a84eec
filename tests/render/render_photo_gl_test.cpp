// Whole photos of a small room through the entry points on EGL: a spot light's
// cone and the shadow of a box, a mirror showing a coloured box, a blended
// transparent quad, cube-map reflections, the plain lit pass, more lights than
// the engine holds, progress, and the failure paths.
//
// TESSAVO_PHOTO_DUMP=<folder> writes each photo as a PNG to look at.
#include "render/PhotoEntry.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/RenderSwitches.h"
#include "render/engine/ShaderSources.h"
#include "tests/render/photo_fixtures.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace photo_test;

constexpr int kWidth = 192;
constexpr int kHeight = 144;

class PhotoGL : public tessavo::test::GLTest {
protected:
    PhotoGL() : GLTest(kWidth, kHeight) {}

    void SetUp() override {
        GLTest::SetUp();
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        SetRenderLogSink([this](bool isError, const std::string& text) { (isError ? errors : debug).push_back(text); });
        PhotoDefaults(256, 256);
        Camera(0, -2.4, 1.5, 0, 0.3, 0.3, double(kWidth) / kHeight);
        NewScene();
    }
    void TearDown() override {
        ReleasePhotoEngine(*surface);
        photoScene.reset();
        SetRenderLogSink({});
        SetRenderProgressHook({});
        SetShaderSourceOverride({});
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(RenderSwitchDepth(), 0);
        GLTest::TearDown();
    }

    // The room: a 3 x 3 m floor and the wall behind it.
    void Room() {
        photoScene->objects.push_back(
            Quad("PODLOGA", Rgb(230, 230, 230), {-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {1.5f, 1.5f, 0}, {-1.5f, 1.5f, 0}));
        photoScene->objects.push_back(Quad("SCIANA", Rgb(235, 235, 235), {-1.5f, 1.5f, 0}, {1.5f, 1.5f, 0},
                                           {1.5f, 1.5f, 2.5f}, {-1.5f, 1.5f, 2.5f}));
    }
    void BoxBesideTheLight() {
        ObiektSceny box = Box("szafka", Rgb(200, 200, 200), {0.0f, -0.15f, 0}, {0.2f, 0.15f, 0.4f});
        box.phongStrength = 100;
        photoScene->objects.push_back(box);
    }
    void OneSpot(float x = -0.3f) {
        SpotLight(0, x, 0, 1.2f, 0, 0, -1);
        photoSettings.lightCount = 1;
    }

    std::vector<std::uint8_t> Photo(const char* name) {
        EXPECT_TRUE(_Init(*surface));
        EXPECT_TRUE(_Foto(*surface));
        std::vector<std::uint8_t> pixels = gl->readPixels();
        if (const char* folder = std::getenv("TESSAVO_PHOTO_DUMP")) {
            QImage image(pixels.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBX8888);  // alpha is the mirrors' scratch
            image.mirrored().save(QString::fromUtf8(folder) + "/" + name + ".png");
        }
        return pixels;
    }
    Mean At(const std::vector<std::uint8_t>& pixels, float x, float y, float z, int radius = 2) const {
        return RegionMean(pixels, kWidth, kHeight, Project(x, y, z, kWidth, kHeight), radius);
    }

    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::vector<std::string> debug, errors;
};

TEST_F(PhotoGL, SpotLightsItsConeAndTheBoxCastsAShadow) {
    Room();
    OneSpot();
    const auto withoutBox = Photo("spot_without_box");
    BoxBesideTheLight();
    const auto withBox = Photo("spot_with_box");
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Under the light against the floor far outside its cone (1.2 m round at the floor).
    const Mean underLight = At(withBox, -0.3f, -0.5f, 0);
    const Mean outside = At(withBox, 1.35f, -1.2f, 0);
    EXPECT_GT(underLight.brightness(), outside.brightness() + 25) << underLight.brightness() << " " << outside.brightness();

    // Beside the box, away from the light: in its shadow only when the box is there.
    const Mean shadowed = At(withBox, 0.33f, 0.0f, 0, 1);
    const Mean lit = At(withoutBox, 0.33f, 0.0f, 0, 1);
    EXPECT_GT(lit.brightness(), shadowed.brightness() + 15) << lit.brightness() << " " << shadowed.brightness();
    // The other side of the box, towards the light, is not darkened.
    EXPECT_NEAR(At(withBox, -0.6f, 0.0f, 0, 1).brightness(), At(withoutBox, -0.6f, 0.0f, 0, 1).brightness(), 6);
}

TEST_F(PhotoGL, OmniLightCastsAShadowThroughItsCubeMap) {
    Room();
    OneSpot();
    photoSettings.lights[0].directed = 0;
    const auto withoutBox = Photo("omni_without_box");
    BoxBesideTheLight();
    const auto withBox = Photo("omni_with_box");
    const Mean shadowed = At(withBox, 0.33f, 0.0f, 0, 1), lit = At(withoutBox, 0.33f, 0.0f, 0, 1);
    EXPECT_GT(lit.brightness(), shadowed.brightness() + 15) << lit.brightness() << " " << shadowed.brightness();
    EXPECT_NEAR(At(withBox, -0.6f, 0.0f, 0, 1).brightness(), At(withoutBox, -0.6f, 0.0f, 0, 1).brightness(), 6);
    // The wall, lit from the same light, has no shadow where nothing stands between.
    EXPECT_NEAR(At(withBox, -1.0f, 1.5f, 1.2f).brightness(), At(withoutBox, -1.0f, 1.5f, 1.2f).brightness(), 6);
}

TEST_F(PhotoGL, EveryLightTypeLightsTheFloorUnderIt) {
    Room();
    const auto unlit = Photo("no_light");
    struct Case {
        const char* name;
        void (*make)(swiatlo&);
    };
    const Case cases[] = {
        {"spot", [](swiatlo&) {}},
        {"sun",
         [](swiatlo& l) {
             l.angle = -2.0f;  // a parallel volume 4 m across
             l.brightness = 0.4f;
             l.position[2] = 2.0f;
         }},
        {"omni", [](swiatlo& l) { l.directed = 0; }},
        {"tube",
         [](swiatlo& l) {
             l.directed = 0;
             l.tube = 1;
             l.brightness = 0.6f;  // the tube's falloff is steeper than the spot's
             l.attenuation = 0.2;
         }},
    };
    for (const Case& c : cases) {
        SpotLight(0, 0.0f, 0, 1.2f, 0, 0, -1);
        c.make(photoSettings.lights[0]);
        photoSettings.lightCount = 1;
        const auto lit = Photo(c.name);
        const double gain = At(lit, 0, -0.4f, 0).brightness() - At(unlit, 0, -0.4f, 0).brightness();
        EXPECT_GT(gain, 15) << c.name;
        EXPECT_LT(gain, 120) << c.name;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PhotoGL, LightsOffGivesThePlainLitPass) {
    Room();
    OneSpot();
    const auto lit = Photo("lights_on");
    ASSERT_TRUE(_Init(*surface));
    renderSwitches.lightsOn = 0;
    ASSERT_TRUE(_Foto(*surface));
    const auto plain = gl->readPixels();
    // No cone: the floor under the light is as bright as further along it.
    const Mean under = At(plain, -0.3f, -0.5f, 0), along = At(plain, 1.0f, -0.5f, 0);
    EXPECT_NEAR(under.brightness(), along.brightness(), 12);
    EXPECT_GT(At(lit, -0.3f, -0.5f, 0).brightness(), under.brightness() + 25);
}

TEST_F(PhotoGL, MirrorShowsTheColouredBoxInFrontOfIt) {
    Room();
    OneSpot(0.0f);
    ObiektSceny glass = Quad("umywalka", Rgb(180, 180, 180), {-0.6f, 1.49f, 0.3f}, {0.6f, 1.49f, 0.3f},
                             {0.6f, 1.49f, 1.5f}, {-0.6f, 1.49f, 1.5f});
    glass.phongStrength = 100;
    photoScene->objects.push_back(glass);
    photoScene->objects.push_back(Box("kosz", Rgb(220, 20, 20), {-0.5f, 0.6f, 0}, {-0.2f, 0.9f, 0.5f}));
    // The box's face towards the glass, seen in it.
    const float seen[3] = {-0.35f, 2 * 1.49f - 0.9f, 0.25f};

    const auto plainGlass = Photo("mirror_off");
    ObiektSceny& mirror = photoScene->objects[2];
    mirror.reflect = 255;
    mirror.mirror = 1;
    mirror.mirrorTarget = 1;
    const auto mirrored = Photo("mirror_on");
    EXPECT_TRUE(errors.empty()) << errors.front();

    const Mean before = At(plainGlass, seen[0], seen[1], seen[2]);
    const Mean after = At(mirrored, seen[0], seen[1], seen[2]);
    EXPECT_LT(before.r - before.g, 20) << "no red on the plain glass";
    EXPECT_GT(after.r - after.g, 40) << after.r << " " << after.g << " " << after.b;
    // Glass away from the reflection shows the room, not red.
    const Mean wallInGlass = At(mirrored, 0.45f, 1.49f, 1.3f);
    EXPECT_LT(wallInGlass.r - wallInGlass.g, 20);
}

TEST_F(PhotoGL, MirrorSeenInAMirrorShowsItsOwnPicture) {
    Room();
    OneSpot(0.0f);
    Camera(0, -1.2, 1.3, 0, 1.5, 1.0, double(kWidth) / kHeight);
    auto glass = [](float y, float x0, float x1, float z0, float z1) {
        ObiektSceny g = Quad("lustro", Rgb(120, 120, 120), {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
        g.reflect = 255;
        g.mirror = 1;
        g.mirrorTarget = 1;
        return g;
    };
    photoScene->objects.push_back(glass(1.49f, -0.8f, 0.8f, 0.4f, 1.8f));   // in front of the camera
    photoScene->objects.push_back(glass(-1.49f, -1.2f, 1.2f, 0.2f, 2.2f));  // behind it, seen in the first
    photoScene->objects.push_back(Box("kosz", Rgb(220, 20, 20), {0.2f, 1.0f, 0}, {0.6f, 1.3f, 0.6f}));
    const auto nested = Photo("mirror_in_mirror");
    ObiektSceny& back = photoScene->objects[3];
    back.reflect = back.mirror = back.mirrorTarget = 0;  // the one behind is plain glass now
    const auto single = Photo("mirror_plain_behind");
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The middle of the front mirror shows the glass behind the camera: plain,
    // it is an even grey; as a mirror it holds the room again, the red box too.
    const Mean plain = At(single, 0.0f, 1.49f, 0.9f, 12), twice = At(nested, 0.0f, 1.49f, 0.9f, 12);
    EXPECT_LT(std::abs(plain.r - plain.g), 8);
    EXPECT_GT(twice.r - twice.g, plain.r - plain.g + 8) << twice.r << " " << twice.g << " " << twice.b;
}

TEST_F(PhotoGL, FloorReflectsWhatStandsOnIt) {
    Room();
    OneSpot(0.0f);
    photoScene->objects.push_back(Box("kosz", Rgb(20, 20, 220), {-0.4f, 0.3f, 0}, {-0.1f, 0.6f, 0.5f}));
    const auto matte = Photo("floor_matte");
    ObiektSceny& floor = photoScene->objects[0];
    floor.reflect = 50;
    floor.mirror = 1;
    const auto shiny = Photo("floor_shiny");
    // In front of the box's foot the floor shows a little of its blue.
    const Mean before = At(matte, -0.25f, 0.22f, 0, 1), after = At(shiny, -0.25f, 0.22f, 0, 1);
    EXPECT_GT(after.b - after.r, before.b - before.r + 4) << before.b - before.r << " " << after.b - after.r;
    // The reflectivity kept in the alpha on the way does not stay in the photo.
    for (std::size_t i = 3; i < shiny.size(); i += 4) ASSERT_EQ(shiny[i], 255) << "pixel " << i / 4;
}

TEST_F(PhotoGL, TransparentQuadIsBlendedOverTheWall) {
    Room();
    OneSpot();
    ObiektSceny pane = Quad("szyba", Rgb(0, 0, 255), {0.3f, 0.5f, 0.2f}, {0.9f, 0.5f, 0.2f}, {0.9f, 0.5f, 1.0f},
                            {0.3f, 0.5f, 1.0f});
    pane.alpha = 255;
    photoScene->objects.push_back(pane);
    const auto opaque = Photo("pane_opaque");
    photoScene->objects.back().alpha = 128;
    const auto glassy = Photo("pane_transparent");

    const Mean solid = At(opaque, 0.6f, 0.5f, 0.6f), blended = At(glassy, 0.6f, 0.5f, 0.6f);
    EXPECT_LT(solid.r, 20);                  // the opaque pane hides the wall
    EXPECT_GT(blended.r, solid.r + 40);      // the wall shows through
    EXPECT_GT(blended.b, blended.r + 30);    // still blue
}

TEST_F(PhotoGL, ShinyBoxReflectsTheRoomFromItsCubeMap) {
    Room();
    OneSpot();
    // Seen from above, the box's front face reflects the floor in front of it: make that red.
    photoScene->objects[0].colour = Rgb(230, 10, 10);
    photoScene->objects.push_back(Box("wanna", Rgb(240, 240, 240), {-0.3f, -0.3f, 0}, {0.3f, 0.3f, 0.6f}));
    const auto matte = Photo("box_matte");
    photoScene->objects.back().reflect = 255;
    const auto shiny = Photo("box_shiny");
    const Mean before = At(matte, 0, -0.3f, 0.3f), after = At(shiny, 0, -0.3f, 0.3f);
    EXPECT_LT(before.r - before.g, 15);
    EXPECT_GT(after.r - after.g, 60) << "the front face shows the red floor, not the box itself";
}

TEST_F(PhotoGL, MoreLightsThanTheEngineHoldsAreDropped) {
    Room();
    BoxBesideTheLight();
    for (int i = 0; i < kMaxPhotoLights; ++i) {
        SpotLight(i, -1.2f + 0.005f * i, 0, 1.2f, 0, 0, -1);
        photoSettings.lights[i].shadowMapSize = 16;
        photoSettings.lights[i].brightness = 0.001f;
    }
    photoSettings.lightCount = kMaxPhotoLights + 1;  // one more than there are
    photoSettings.reflections = 0;
    Photo("many_lights");
    ASSERT_NE(photoEngine, nullptr);
    EXPECT_EQ(photoEngine->lightCount, kMaxPhotoLights);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PhotoGL, ProgressStaysWithinItsRanges) {
    Room();
    BoxBesideTheLight();
    SpotLight(0, -0.3f, 0, 1.2f, 0, 0, -1);
    SpotLight(1, 0.6f, 0, 1.2f, 0, 0, -1);
    photoSettings.lights[1].directed = 0;  // an omni light: a cube depth map
    photoSettings.lightCount = 2;
    ObiektSceny& floor = photoScene->objects[0];
    floor.reflect = 50;
    floor.mirror = 1;

    std::vector<int> setUp, frame;
    std::vector<int>* into = &setUp;
    SetRenderProgressHook([&](bool, int percent) { into->push_back(percent); });
    ASSERT_TRUE(_Init(*surface));
    into = &frame;
    ASSERT_TRUE(_Foto(*surface));

    ASSERT_EQ(setUp.size(), 5u);  // the set-up's start, then each shadow light once in each loop
    for (std::size_t i = 0; i < setUp.size(); ++i) {
        EXPECT_GE(setUp[i], 0);
        EXPECT_LE(setUp[i], 30);
        if (i) {
            EXPECT_GE(setUp[i], setUp[i - 1]);
        }
    }
    EXPECT_LE(setUp.back(), 3 + int(0.7 * 27));
    ASSERT_FALSE(frame.empty());
    for (int percent : frame) {
        EXPECT_GE(percent, 30);
        EXPECT_LE(percent, 100);
    }
    EXPECT_EQ(frame.back(), 100);
}

TEST_F(PhotoGL, EngineDroppedWithItsContextIsMadeAgainInTheNext) {
    Room();
    OneSpot();
    BoxBesideTheLight();
    const auto first = Photo("before_context_loss");
    // The view's context goes: its names are forgotten, not deleted.
    DropPhotoEngine();
    EXPECT_EQ(photoEngine, nullptr);
    EXPECT_FALSE(_Foto(*surface));
    {
        tessavo::test::HeadlessGL other(kWidth, kHeight);
        tessavo::test::EglSurface otherSurface(other);
        ASSERT_TRUE(_Init(otherSurface));
        ASSERT_TRUE(_Foto(otherSurface));
        const auto second = other.readPixels();
        const Pixel at = Project(0.33f, 0.0f, 0, kWidth, kHeight);
        EXPECT_NEAR(RegionMean(second, kWidth, kHeight, at).brightness(),
                    RegionMean(first, kWidth, kHeight, at).brightness(), 2);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ReleasePhotoEngine(otherSurface);
    }
    surface->makeCurrent();
}

TEST_F(PhotoGL, NothingIsDrawnBeforeTheSetUp) {
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(_Foto(*surface));
    ASSERT_EQ(errors.size(), 1u);
    const auto pixel = gl->pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(pixel.g, 255);
    EXPECT_EQ(pixel.r, 0);
}

TEST_F(PhotoGL, ALightProgramThatFailsLeavesTheOtherLights) {
    Room();
    SpotLight(0, -0.6f, 0, 1.2f, 0, 0, -1);
    SpotLight(1, 0.6f, 0, 1.2f, 0, 0, -1);
    photoSettings.lights[1].directed = 0;  // an omni light still draws
    photoSettings.lightCount = 2;
    SetShaderSourceOverride([](ShaderLightType type, bool fragment) {
        return type == ShaderLightType::Spot && !fragment ? std::string("#version 120\nthis is not glsl\n")
                                                           : std::string();
    });
    const auto pixels = Photo("spot_program_missing");
    int spotMessages = 0;
    for (const std::string& e : errors) spotMessages += e == "Spot shader not loaded";
    EXPECT_EQ(spotMessages, 2);  // the main stage and the transparent stage both try
    EXPECT_GT(At(pixels, 0.6f, -0.3f, 0).brightness(), At(pixels, -0.6f, -0.3f, 0).brightness() + 10);
}

TEST_F(PhotoGL, CallersStateIsLeftAsItWas) {
    Room();
    OneSpot();
    ObiektSceny& floor = photoScene->objects[0];
    floor.reflect = 50;
    floor.mirror = 1;
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_ALWAYS);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 2, -3, 4, -5, 6);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(7, 8, 9);
    double projectionBefore[16], modelviewBefore[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewBefore);

    ASSERT_TRUE(_Init(*surface));
    ASSERT_TRUE(_Foto(*surface));

    GLint depthFunc = 0, blendDst = 0, framebuffer = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(depthFunc, GL_ALWAYS);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(blendDst, GL_SRC_COLOR);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), surface->framebuffer());
    double projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], projectionBefore[i]);
        EXPECT_EQ(modelview[i], modelviewBefore[i]);
    }
}

}  // namespace
