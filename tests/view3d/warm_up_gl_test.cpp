// The renderer's warm-up of the GL driver, on the EGL fixture: it runs to its
// end a step at a time and leaves the view's picture, frame count, GL state
// and the next frame exactly as they were, whether it ends or is stopped; and
// it leaves the first pick nothing to make.
#include <GL/gl.h>

#include <array>
#include <vector>

#include "tests/view3d/view_fixture.h"

namespace viewtest {
namespace {

// What of the context's state a frame or a paint of the view depends on.
struct GLState {
    GLint framebuffer = 0, texture = 0, matrixMode = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 16> projection{}, modelview{};
    GLfloat lodBias = 0.0f;
    std::vector<GLboolean> enabled;
    std::array<GLboolean, 4> colourMask{};
    GLboolean depthMask = GL_FALSE;
    bool operator==(const GLState&) const = default;
};

GLState Read()
{
    GLState s;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &s.lodBias);
    for (const GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_LIGHT2, GL_TEXTURE_2D, GL_BLEND, GL_STENCIL_TEST,
                             GL_DEPTH_TEST, GL_CULL_FACE, GL_COLOR_MATERIAL, GL_ALPHA_TEST})
        s.enabled.push_back(glIsEnabled(cap));
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask.data());
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    return s;
}

class WarmUp : public ViewGL {
protected:
    WarmUp() : ViewGL(96, 96) {}

    // A room's corner as the first frame of a room shows it: a floor, a
    // textured wall and a box casting its shadow on the floor.
    void SetUp() override
    {
        ViewGL::SetUp();
        view->AddObject(Floor(-4000, -1000, 0, 4000, 0.9f, 0.9f, 0.9f));
        view->AddObject(Wall(Textures(), -4000, 0, 3000, 2600, 0.1f, 0.8f, 0.1f));
        box = Box("box", -2300, 1200, 0, -1700, 1800, 600, 0.9f, 0.1f, 0.1f);
        box->DrawFlag = true;
        view->AddObject(box);
        view->State().SetShadowsOn(true);
        LookAt(Punkt(-3.8, -1.5, 1.6), Punkt(-1.0, 3.0, 0.8));
    }

    TObject3D* box = nullptr;
};

TEST_F(WarmUp, RunsToItsEndLeavingThePictureTheStateAndTheNextFrameAsTheyWere)
{
    view->Render(true, false);
    const QImage frame = Picture();
    const int frames = view->FramesDrawn(), presents = surface->presentCount();
    ASSERT_TRUE(view->MakeCurrent());
    const GLState before = Read();

    int steps = 0;
    while (view->WarmUpStep()) {
        ASSERT_LT(++steps, 20) << "the warm-up does not end";
        EXPECT_TRUE(view->WarmingUp());
        EXPECT_TRUE(Read() == before) << "after step " << steps;
        EXPECT_EQ(Picture(), frame) << "the view's picture changed at step " << steps;
    }
    EXPECT_GT(steps, 2) << "one kind of draw a step";
    EXPECT_FALSE(view->WarmingUp());
    EXPECT_FALSE(view->WarmUpStep()) << "a warm-up that ended does not start again";
    EXPECT_TRUE(Read() == before);
    EXPECT_EQ(Picture(), frame);
    EXPECT_EQ(view->FramesDrawn(), frames);
    EXPECT_EQ(surface->presentCount(), presents);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    view->Render(true, false);
    EXPECT_EQ(Picture(), frame) << "the next frame differs from the one before the warm-up";
}

TEST_F(WarmUp, StoppedPartWayItLeavesTheViewAsItWasAndDoesNotStartAgain)
{
    view->Render(true, false);
    const QImage frame = Picture();
    ASSERT_TRUE(view->MakeCurrent());
    const GLState before = Read();
    ASSERT_TRUE(view->WarmUpStep());
    ASSERT_TRUE(view->WarmUpStep());
    ASSERT_TRUE(view->WarmingUp());

    view->EndWarmUp();
    EXPECT_FALSE(view->WarmingUp());
    EXPECT_FALSE(view->WarmUpStep());
    EXPECT_TRUE(Read() == before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    view->Render(true, false);
    EXPECT_EQ(Picture(), frame);
}

TEST_F(WarmUp, TheFirstPickAfterItMakesNoTargetAndFindsThePointOnTheBox)
{
    view->Render(true, false);
    while (view->WarmUpStep()) {
    }
    EXPECT_EQ(view->PickTargetsMade(), 2) << "the ID image's and the picked layer's, at the view's size";
    const int made = view->PickTargetsMade();

    // The middle of the box's face towards the camera (y = 1.2 m).
    const auto [gx, gy] = Project(Punkt(-2.0, 1.2, 0.3));
    view->Render(true, false);
    Punkt point;
    int face = -1, id = -1;
    ASSERT_TRUE(view->FindObject(static_cast<int>(gx), WindowY(static_cast<int>(gy)), -1, &point, &face, &id));
    EXPECT_EQ(id, box->PickingBase);
    EXPECT_NEAR(point.y, 1.2, 0.02);
    EXPECT_NEAR(point.x, -2.0, 0.05);
    EXPECT_EQ(view->PickTargetsMade(), made) << "the pick made a target the warm-up should have made";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace viewtest
