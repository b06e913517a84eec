// The photo settings and lights, their copy into the engine (capacity
// included), the progress hook, the camera helper, the capability probe's
// feature table, the frame-buffer status texts and the vertex-shader prefix.
// No GL context: none of this may need one.
#include "render/PhotoEntry.h"
#include "render/PhotoSettings.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/RenderSwitches.h"
#include "render/engine/RenderTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(PhotoLights, DefaultsAndCopiesByValue) {
    const swiatlo light;
    EXPECT_EQ(light.name, "sds");
    // The two sizes start from different values, -1 in one and 0 in the other, so a reset must not
    // set them alike.
    EXPECT_EQ(light.shadowMapSize, -1);
    EXPECT_EQ(light.shadowMapSizeUsed, 0);
    EXPECT_FLOAT_EQ(light.tubeVector[0], 0.3f);
    EXPECT_FLOAT_EQ(light.tubeVector[1], 0.0f);
    for (float c : light.colour) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_DOUBLE_EQ(light.attenuation, 0.5);
    // The six flags are added up as numbers: with each being 0 or 1, the sum is 0 exactly when
    // none is set.
    EXPECT_EQ(light.on + light.active + light.phong + light.directed + light.tube + light.shadowDirty, 0);
    EXPECT_FLOAT_EQ(light.angle, 0.0f);
    EXPECT_FLOAT_EQ(light.brightness, 0.0f);
    for (double v : light.viewMatrix) EXPECT_EQ(v, 0.0);

    // Changing the copy's name must leave the first light alone, because the settings are copied
    // light by light with plain assignment.
    swiatlo copy = light;
    copy.name = "lamp";
    EXPECT_EQ(light.name, "sds");
}

// The percentages fall back from 100 to -3 on purpose: the return value must be true whatever is
// reported, since false would tell the caller to stop.
TEST(PhotoProgress, AlwaysGoesOnAndReachesTheHook) {
    std::vector<std::pair<bool, int>> seen;
    SetRenderProgressHook([&](bool show, int percent) { seen.emplace_back(show, percent); });
    for (auto [show, percent] : {std::pair{false, 0}, {true, 58}, {false, 100}, {true, -3}})
        EXPECT_TRUE(RenderProgress(show, percent));
    // An empty function takes the hook away. The call after it must still return true and must not
    // reach the list, which is why four entries are expected after five calls. It also has to go
    // before the test ends, as the lambda holds a reference to the local list.
    SetRenderProgressHook({});
    EXPECT_TRUE(RenderProgress(false, 5));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], std::make_pair(true, 58));
}

TEST(RenderSwitchStack, PopsWhatWasPushedAndRefusesWhenEmpty) {
    // The stack and the current switches are globals, so both are put in a known state first. With
    // something left on the stack, the first pop would succeed.
    ClearRenderSwitchStack();
    renderSwitches = RenderSwitches{};
    EXPECT_FALSE(PopRenderSwitches());
    // The loop writes its own depth into the switches before each push, so the stack holds 0 to
    // 149 and every pop can be checked against the value it must bring back.
    for (int depth = 0; depth < 150; ++depth) {  // deeper than any pass nests
        renderSwitches.currentMirror = depth;
        PushRenderSwitches();
    }
    // A value that was not pushed: the first pop has to overwrite it with 149. If a pop only
    // lowered the depth, -7 would still be there.
    renderSwitches.currentMirror = -7;
    EXPECT_EQ(RenderSwitchDepth(), 150);
    for (int depth = 149; depth >= 0; --depth) {
        ASSERT_TRUE(PopRenderSwitches());
        EXPECT_EQ(renderSwitches.currentMirror, depth);
    }
    EXPECT_FALSE(PopRenderSwitches());
    // The refused pop must leave the switches as they were, at the 0 that the last successful pop
    // restored.
    EXPECT_EQ(renderSwitches.currentMirror, 0);
    renderSwitches = RenderSwitches{};
}

// Gives each test reset lights and an engine of its own, both reached through globals. The shadow
// map size and the quality are not reset, so a test that checks them has to set them first.
class CopySettings : public ::testing::Test {
protected:
    void SetUp() override {
        for (swiatlo& l : photoSettings.lights) l = swiatlo{};
        photoEngine = new GLSLRenderer;  // the constructor needs no GL context
    }
    void TearDown() override {
        DropPhotoEngine();
        photoSettings.lightCount = 0;
    }
};

// The copy must compute the engine's far plane from the settings each time, as source plus 0.1,
// and not from the engine's earlier value. For the first light that is 2.72 + 0.1 = 2.82; adding
// to the engine's own value would give 2.92 after the second call.
TEST_F(CopySettings, FarPlaneGainsOneTenthOnceAndOtherLightsStay) {
    photoSettings.lightCount = 2;
    photoSettings.shadowMapSize = 1024;
    photoSettings.quality = 4;
    photoSettings.lights[0].farPlane = 2.72f;
    photoSettings.lights[0].name = "first";
    photoSettings.lights[1].farPlane = 2.665f;
    // With a count of 2 only the lights 0 and 1 are copied, so this marker in light 2 must survive
    // both calls.
    photoEngine->lights[2].farPlane = 9.0f;  // beyond the count: kept

    CopyPhotoSettings();
    CopyPhotoSettings();  // a second set-up does not add up
    EXPECT_EQ(photoEngine->lightCount, 2);
    EXPECT_EQ(photoEngine->shadowMapSize, 1024);
    EXPECT_EQ(photoEngine->quality, 4);
    // Compared exactly, while the second light is allowed the few units in the last place that
    // EXPECT_FLOAT_EQ accepts.
    EXPECT_EQ(photoEngine->lights[0].farPlane, 2.82f);
    EXPECT_EQ(photoEngine->lights[0].name, "first");
    EXPECT_FLOAT_EQ(photoEngine->lights[1].farPlane, 2.765f);
    EXPECT_EQ(photoEngine->lights[2].farPlane, 9.0f);
    // The settings are read, not changed, or a second photo would start from a longer far plane.
    EXPECT_EQ(photoSettings.lights[0].farPlane, 2.72f);
}

TEST_F(CopySettings, LightCountIsHeldWithinTheLightsThereAre) {
    // One too many, far too many, negative and zero: whatever the settings say, the engine's count
    // has to stay a usable bound for its lights.
    for (int count : {kMaxPhotoLights + 1, 100000, -4, 0}) {
        photoSettings.lightCount = count;
        CopyPhotoSettings();
        EXPECT_GE(photoEngine->lightCount, 0);
        EXPECT_LE(photoEngine->lightCount, kMaxPhotoLights) << count;
    }
    // The loop above accepts any count in range, even 0. This asks for the exact result: a count
    // that is too large becomes the maximum.
    photoSettings.lightCount = kMaxPhotoLights + 1;
    CopyPhotoSettings();
    EXPECT_EQ(photoEngine->lightCount, kMaxPhotoLights);
}

TEST(PhotoCamera, LooksFromTheEyeAtTheTarget) {
    FotoRender settings;
    // From eye to target is (-1, 3, -1), so the distance is the square root of 11, about 3.317,
    // and the target must land at (0, 0, -3.317) in eye space.
    const double eye[3] = {1, -2, 1.5}, target[3] = {0, 1, 0.5}, up[3] = {0, 0, 1};
    SetPhotoCamera(settings, eye, target, up, 60, 1.5, 0.1, 20);
    const double* m = settings.cameraModelview;
    // Row r of the matrix times the point with w = 1. The matrix is stored by columns as OpenGL
    // does it, so the elements of a row are 4 apart and the translation sits at 12 to 14.
    auto toEye = [&](const double* p, int r) { return m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]; };
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(toEye(eye, r), 0.0, 1e-12);
    const double distance = std::sqrt(1 + 9 + 1.0);
    EXPECT_NEAR(toEye(target, 0), 0.0, 1e-12);
    EXPECT_NEAR(toEye(target, 1), 0.0, 1e-12);
    EXPECT_NEAR(toEye(target, 2), -distance, 1e-12);
    EXPECT_FLOAT_EQ(settings.eyePosition[1], -2.0f);
    EXPECT_FLOAT_EQ(settings.eyePosition[3], 1.0f);
    // The 60 degrees are the full vertical angle, so half of it, pi / 6, goes into the tangent: 1
    // / tan(30 degrees) = 1.732. The aspect of 1.5 divides the horizontal element to 1.155.
    EXPECT_NEAR(settings.cameraProjection[5], 1.0 / std::tan(M_PI / 6), 1e-12);
    EXPECT_NEAR(settings.cameraProjection[0], settings.cameraProjection[5] / 1.5, 1e-12);
}

// A driver as the probe sees it.
class FakeFeatures : public GLFeatureSource {
public:
    // `core` is false unless given, so a case describes a compatibility context if it says nothing
    // else.
    FakeFeatures(int major, int minor, std::set<std::string> extensions, bool core = false)
        : major_(major), minor_(minor), extensions_(std::move(extensions)), core_(core) {}
    void version(int& major, int& minor) const override {
        major = major_;
        minor = minor_;
    }
    bool hasExtension(const char* name) const override { return extensions_.count(name) != 0; }
    bool coreProfile() const override { return core_; }

private:
    int major_, minor_;
    std::set<std::string> extensions_;
    bool core_;
};

TEST(PhotoProbe, NamesTheFirstMissingFeature) {
    const std::set<std::string> allOld = {"GL_EXT_framebuffer_object", "GL_ARB_fragment_shader",
                                          "GL_ARB_vertex_shader",      "GL_ARB_texture_float",
                                          "GL_ARB_texture_cube_map",   "GL_ARB_multitexture",
                                          "GL_ARB_depth_texture",      "GL_ARB_shadow"};
    // Erases from a copy, so the full set stays whole and each case lacks exactly the one
    // extension it names.
    auto without = [&](const char* name) {
        std::set<std::string> s = allOld;
        s.erase(name);
        return s;
    };
    struct Case {
        const char* what;
        FakeFeatures features;
        const char* missing;  // nullptr: supported
    };
    const Case cases[] = {
        {"a current compatibility context", FakeFeatures(4, 5, {}), nullptr},
        {"2.1 with the extensions", FakeFeatures(2, 1, allOld), nullptr},
        {"no context", FakeFeatures(0, 0, allOld), "a current GL context"},
        {"2.1 without frame-buffer objects", FakeFeatures(2, 1, without("GL_EXT_framebuffer_object")),
         "frame-buffer objects"},
        {"2.1 without float textures", FakeFeatures(2, 1, without("GL_ARB_texture_float")), "float textures"},
        {"1.3 without depth textures", FakeFeatures(1, 3, without("GL_ARB_depth_texture")), "depth textures"},
        {"1.5 with every extension: GLSL too old", FakeFeatures(1, 5, allOld), "GLSL 1.20"},
        {"2.0: GLSL too old", FakeFeatures(2, 0, allOld), "GLSL 1.20"},
        {"a core profile", FakeFeatures(4, 5, {}, true), "the compatibility profile"},
    };
    for (const Case& c : cases) {
        const char* missing = FirstMissingPhotoFeature(c.features);
        if (!c.missing)
            EXPECT_EQ(missing, nullptr) << c.what << ": " << missing;
        else
            EXPECT_STREQ(missing, c.missing) << c.what;
    }
    // The probe asks the source in place, and answers afresh every time.
    const FakeFeatures noFloat(2, 1, without("GL_ARB_texture_float"));
    SetGLFeatureSource(&noFloat);
    EXPECT_FALSE(GLSLRenderer::IsSupported());
    const FakeFeatures all(2, 1, allOld);
    SetGLFeatureSource(&all);
    EXPECT_TRUE(GLSLRenderer::IsSupported());
    // The source is held by address and both fakes are locals, so it has to be cleared before they
    // go out of scope.
    SetGLFeatureSource(nullptr);
}

TEST(RenderTargetTexts, FramebufferStatusMessages) {
    struct Case {
        unsigned status;
        const char* message;
    };
    // A null message means there is nothing to report. The last row is a status outside the known
    // ones, which must fall back to the general text instead of returning null.
    const Case cases[] = {
        {0x8CD5, nullptr},
        {0x8CD6, "\nSetup FBO failed. Duplicate attachment."},
        {0x8CD7, "\nSetup FBO failed. Missing attachment."},
        {0x8CD8, "\nSetup FBO failed. Fatal error."},
        {0x8CD9, "\nSetup FBO failed. Attached images must have the same dimensions."},
        {0x8CDA, "\nSetup FBO failed. Attached images must have the same format."},
        {0x8CDB, "\nSetup FBO failed. Missing draw buffer."},
        {0x8CDC, "\nSetup FBO failed. Missing read buffer."},
        {0x8CDD, "\nSetup FBO failed. Unsupported framebuffer format."},
        {0x8D56, "\nSetup FBO failed. Attached images must have the same number of samples."},
        {0, "\nSetup FBO failed. Fatal error."},
    };
    for (const Case& c : cases) {
        const char* message = FramebufferStatusMessage(c.status);
        if (!c.message)
            EXPECT_EQ(message, nullptr);
        else
            EXPECT_STREQ(message, c.message) << std::hex << c.status;
    }
}

// An empty prefix is given for the first vendor text only. The others show that lower case does
// not match, nor do the letters further inside the text, and that an empty or null vendor is
// accepted and gets the define.
TEST(RenderTargetTexts, VertexShaderPrefixByVendor) {
    EXPECT_STREQ(VertexShaderPrefix("ATI Technologies Inc."), "");
    for (const char* vendor : std::initializer_list<const char*>{"ati technologies", "Advanced Micro Devices (ATI)", "Mesa/X.org", "", nullptr})
        EXPECT_STREQ(VertexShaderPrefix(vendor), "#define NOT_ATI\n") << (vendor ? vendor : "(none)");
}

}  // namespace
