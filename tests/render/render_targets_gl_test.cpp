// The engine's GL building blocks on a real context: the capability probe, the
// four light programs and the shader builder's failure path, the frame buffer
// and the off-screen target (and what each leaves bound), the cube-face cameras.
#include "render/PhotoSettings.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/GLFeatures.h"
#include "render/engine/GLSLRenderer.h"
#include "render/engine/RenderTargets.h"
#include "render/engine/ScreenTarget.h"
#include "render/engine/ShaderSources.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Collects what the engine logs while the object lives, errors and debug texts apart. The sink
// holds this object's address, so the destructor has to take it away again.
class Messages {
public:
    Messages() {
        SetRenderLogSink([this](bool isError, const std::string& text) { (isError ? errors : debug).push_back(text); });
    }
    ~Messages() { SetRenderLogSink({}); }
    std::vector<std::string> debug, errors;
};

// Asks GL itself for the binding, so the checks do not depend on what the engine believes is
// bound.
GLuint BoundDrawFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

class TargetsGL : public tessavo::test::GLTest {
protected:
    void SetUp() override {
        // The base class comes first because the extensions are loaded from the context it makes
        // current.
        GLTest::SetUp();
        GLSLRenderer::LoadExtensions();
    }
    void TearDown() override {
        // Tests set the surface to a local object, so the pointer is cleared before anything else
        // can use it. The GL error is read while the context is still there, which makes an error
        // left behind by a test body fail that test.
        SetPhotoSurface(nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLTest::TearDown();
    }
};

TEST_F(TargetsGL, MesaOffersEverythingThePhotoNeeds) {
    EXPECT_EQ(FirstMissingPhotoFeature(ContextGLFeatures()), nullptr);
    EXPECT_TRUE(GLSLRenderer::IsSupported());
    EXPECT_TRUE(FBuffer::IsSupported());
    // Whole extension names only.
    EXPECT_TRUE(ContextGLFeatures().hasExtension("GL_ARB_shadow"));
    // The shortened name is the beginning of a real one. A plain search in the extension string
    // would find it; a comparison of whole names does not.
    EXPECT_FALSE(ContextGLFeatures().hasExtension("GL_ARB_shado"));
    EXPECT_FALSE(ContextGLFeatures().coreProfile());
}

// Builds each light type from its two sources, the flag choosing vertex (false) or fragment
// (true). Any debug text counts as a failure as well, so a program that links but leaves a message
// does not pass.
TEST_F(TargetsGL, EveryLightProgramBuilds) {
    Messages messages;
    for (ShaderLightType type :
         {ShaderLightType::Spot, ShaderLightType::Sun, ShaderLightType::Omnilight, ShaderLightType::Lighttube}) {
        const std::string vertex = ShaderSource(type, false), fragment = ShaderSource(type, true);
        ASSERT_FALSE(vertex.empty());
        ASSERT_FALSE(fragment.empty());
        const GLuint program = BuildShaderProgram(vertex.c_str(), fragment.c_str());
        EXPECT_NE(program, 0u) << static_cast<int>(type);
        if (program) glDeleteProgram(program);
    }
    for (const std::string& text : messages.debug) ADD_FAILURE() << text;
}

TEST_F(TargetsGL, AShaderThatFailsGivesNoProgramAndItsLog) {
    const char* good = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    // The clip vertex sits behind NOT_ATI, so this source also compiles the branch that the
    // builder's prefix may switch on.
    const char* goodVertex = "#version 120\nvoid main() { gl_Position = ftransform();\n#ifdef NOT_ATI\n"
                             "gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;\n#endif\n}\n";
    {
        Messages messages;
        EXPECT_EQ(BuildShaderProgram("#version 120\nvoid main() { not glsl }\n", good), 0u);
        // An ASSERT, because the two entries are indexed right after it. Exactly two also proves
        // that the builder stopped at the vertex shader.
        ASSERT_EQ(messages.debug.size(), 2u);  // the failure, then the compiler's log; no fragment step
        EXPECT_EQ(messages.debug[0], "Compile vertex shader failed\n");
        EXPECT_FALSE(messages.debug[1].empty());
    }
    {
        Messages messages;
        EXPECT_EQ(BuildShaderProgram(goodVertex, "#version 120\nvoid main() { gl_FragColor = oops; }\n"), 0u);
        // Only a lower bound here: the first text is fixed, what follows it is left open.
        ASSERT_GE(messages.debug.size(), 1u);
        EXPECT_EQ(messages.debug[0], "Compile fragment shader failed\n");
    }
    {
        // The prefix lands after the #version line (GLSL wants that first).
        Messages messages;
        const GLuint program = BuildShaderProgram(goodVertex, good);
        EXPECT_NE(program, 0u);
        EXPECT_TRUE(messages.debug.empty());
        glDeleteProgram(program);
    }
}

// Follows a frame buffer through its life: unused, created, drawn into, returned from, released.
// Begin redirects drawing into the texture, and End has to bring back the target the engine draws
// to, which differs with and without a photo surface.
TEST_F(TargetsGL, FrameBufferRendersIntoATextureAndReturns) {
    // Constructed but not created: it must refuse to begin, and releasing it must be harmless.
    FBuffer never(64);
    never.Release();  // never created: nothing happens, twice
    never.Release();
    EXPECT_FALSE(never.Created());
    EXPECT_FALSE(never.BeginRenderToTexture(1));

    FBuffer buffer(32);
    ASSERT_TRUE(buffer.Create());
    EXPECT_EQ(BoundDrawFramebuffer(), gl->framebuffer()) << "creating it must not redirect drawing";

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // As large as the buffer, 32 by 32, and without data. The red read back later therefore has to
    // come from the clear between Begin and End.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ASSERT_TRUE(buffer.BeginRenderToTexture(texture));
    glViewport(0, 0, 32, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buffer.EndRenderToTexture();
    EXPECT_EQ(BoundDrawFramebuffer(), gl->framebuffer());

    // Four bytes a pixel, 32 * 32 * 4 = 4096. The first pixel is enough, since the clear fills the
    // whole texture: red 255, green 0.
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);

    // In a photo, the way back is the surface's framebuffer, asked anew.
    tessavo::test::EglSurface surface(*gl);
    SetPhotoSurface(&surface);
    // Binds 0 before Begin, so that End cannot pass by restoring whatever was bound earlier. It
    // has to ask the surface for its framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(buffer.BeginRenderToTexture(texture));
    buffer.EndRenderToTexture();
    EXPECT_EQ(BoundDrawFramebuffer(), surface.framebuffer());

    buffer.Release();
    buffer.Release();
    EXPECT_FALSE(buffer.Created());
    // The texture was made by the test and is deleted by it; the buffer merely drew into it.
    glDeleteTextures(1, &texture);
}

TEST_F(TargetsGL, FrameBufferTheDriverRefusesIsNotCreated) {
    Messages messages;
    // 1 << 20 is 1,048,576 pixels a side, more than the driver grants. A failed Create must leave
    // the name at 0, say so in the log, refuse a later Begin and leave drawing where it was.
    FBuffer tooLarge(1 << 20);
    EXPECT_FALSE(tooLarge.Create());
    EXPECT_FALSE(tooLarge.Created());
    EXPECT_EQ(tooLarge.frameBuffer, 0u);
    EXPECT_FALSE(tooLarge.BeginRenderToTexture(1));
    EXPECT_FALSE(messages.debug.empty());
    EXPECT_EQ(BoundDrawFramebuffer(), gl->framebuffer());
}

// MakeCurrent is called without Create, so it has to make the target itself. It then switches to a
// framebuffer of its own with GL's default state, and RestoreContext brings the caller's state
// back.
TEST_F(TargetsGL, OffscreenTargetKeepsTheCallersState) {
    tessavo::test::EglSurface surface(*gl);
    SetPhotoSurface(&surface);
    PBuffer small(48);
    // The caller's state.
    glEnable(GL_BLEND);
    // Each value set here differs from GL's default, so both the reset inside the target and the
    // return to the caller's state can be seen.
    glDepthFunc(GL_GREATER);
    glViewport(1, 2, 30, 40);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    // The translation went into the projection matrix; modelview is selected again before the
    // switch.
    glMatrixMode(GL_MODELVIEW);

    ASSERT_TRUE(small.MakeCurrent());
    EXPECT_TRUE(small.IsOtherContextCurrent());
    EXPECT_NE(BoundDrawFramebuffer(), surface.framebuffer());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport follows the target's size, 48, and not the caller's 30 by 40.
    EXPECT_EQ(viewport[2], 48);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LESS);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(small.RestoreContext());
    // There is nothing left to go back to, so a second call must report false and not restore a
    // state twice.
    EXPECT_FALSE(small.RestoreContext());
    EXPECT_EQ(BoundDrawFramebuffer(), surface.framebuffer());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_GREATER);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Matrices are stored by columns, so the y part of the translation (1, 2, 3) is element 13.
    EXPECT_EQ(projection[13], 2.0);
    small.Destroy();

    // A target that cannot be made stays uncreated and refuses to be current.
    Messages messages;
    // Size 0 cannot be made. MakeCurrent tries nothing more than Create could do: it returns false
    // and leaves the surface's framebuffer bound.
    PBuffer empty(0);
    EXPECT_FALSE(empty.Create());
    EXPECT_FALSE(empty.created);
    EXPECT_FALSE(empty.MakeCurrent());
    EXPECT_FALSE(messages.errors.empty());
    EXPECT_EQ(BoundDrawFramebuffer(), surface.framebuffer());
}

// Two ways of setting the camera for a cube face must give the same modelview matrix. It is read
// back from GL after each call, since both write to the same matrix stack. The projection is read
// after the second way only.
TEST_F(TargetsGL, CubeFaceCamerasAgree) {
    const double eye[3] = {0.4, -1.2, 2.1};
    static const double directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        double byRotation[16], byLookAt[16], projection[16];
        SetCubeFaceCameraByRotation(face, eye[0], eye[1], eye[2], 0.1, 10.0);
        glGetDoublev(GL_MODELVIEW_MATRIX, byRotation);
        SetCubeFaceCameraByLookAt(face, eye[0], eye[1], eye[2], 0.1, 10.0);
        glGetDoublev(GL_MODELVIEW_MATRIX, byLookAt);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(byRotation[i], byLookAt[i], 1e-5) << "face " << face << " element " << i;
        // Half of 90 degrees is 45, and 1 / tan(45 degrees) = 1, unchanged by an aspect of 1.
        EXPECT_NEAR(projection[0], 1.0, 1e-12);  // 90 degrees, square
        // The face's direction is straight ahead (-z in eye space).
        const double* d = directions[face];
        // A point one unit from the eye along the face's direction, which must come out at (0, 0,
        // -1). For face 0 that is (1.4, -1.2, 2.1).
        const double p[3] = {eye[0] + d[0], eye[1] + d[1], eye[2] + d[2]};
        for (int r = 0; r < 3; ++r) {
            const double v = byLookAt[r] * p[0] + byLookAt[4 + r] * p[1] + byLookAt[8 + r] * p[2] + byLookAt[12 + r];
            EXPECT_NEAR(v, r == 2 ? -1.0 : 0.0, 1e-6) << "face " << face;
        }
    }
    // Both ways must leave modelview selected. The identity loaded further down relies on it.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // The reflection on the GL stack is the one of the pure function.
    const double s = 1.0 / std::sqrt(3.0);
    // The normal has length 1, as 3 * (1/3) = 1, and the plane lies 0.5 from the origin.
    const double plane[4] = {s, s, s, -0.5};
    double expected[16], actual[16];
    MirrorMatrix(plane, expected);
    // Starting from the identity, the stack holds the mirror matrix alone after the multiplication
    // and can be compared directly.
    glLoadIdentity();
    MultMirrorMatrix(plane);
    glGetDoublev(GL_MODELVIEW_MATRIX, actual);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6);  // GL keeps floats
}

}  // namespace
