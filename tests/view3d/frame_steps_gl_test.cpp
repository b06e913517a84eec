// A frame drawn in steps (a large room's, the window answering between them),
// on the EGL fixture: it comes out as the frame drawn at once from the camera
// it began with, whatever the context served between its steps, and a frame
// drawn into the view meanwhile ends it. A frame asked for while the surface
// still has the last one on its way waits for it.
#include <GL/gl.h>

#include <chrono>

#include "tests/view3d/view_fixture.h"

namespace viewtest {
namespace {

using Step = TMyOpenGL::FrameStep;

class FrameSteps : public ViewGL {
protected:
    FrameSteps() : ViewGL(96, 96) {}

    // A floor, textured walls one behind the other and rows of boxes casting
    // shadows: more walls and furniture than one step takes when every step
    // is already late.
    void SetUp() override
    {
        ViewGL::SetUp();
        view->AddObject(Floor(-4000, -1000, 0, 4000, 0.9f, 0.9f, 0.9f));
        view->AddObject(Wall(Textures(), -4000, 0, 3000, 2600, 0.1f, 0.8f, 0.1f));
        for (int i = 1; i <= kMoreWalls; ++i)
            view->AddObject(Wall(Textures(), -4000 + 60 * i, 500 + 60 * i, 3000 + 25 * i, 2600 - 20 * i, 0.1f,
                                 0.8f - 0.01f * i, 0.1f + 0.01f * i));
        for (int i = 0; i < kBoxes; ++i) {
            const double x = -3800 + (i % 12) * 300, y = 1000 + (i / 12) * 300;
            TObject3D* box = Box("box", x, y, 0, x + 200, y + 200, 300 + (i % 5) * 100, 0.2f + (i % 7) * 0.1f,
                                 0.1f, 0.9f - (i % 4) * 0.2f);
            box->DrawFlag = true;
            view->AddObject(box);
        }
        view->State().SetShadowsOn(true);
        LookAt(Punkt(-3.8, -1.5, 1.6), Punkt(-1.0, 3.0, 0.8));
    }
    static std::chrono::steady_clock::time_point Late() { return std::chrono::steady_clock::now(); }
    static constexpr int kMoreWalls = 40;
    static constexpr int kBoxes = 120;
};

TEST_F(FrameSteps, AFrameInStepsIsTheFrameAtOnceFromTheCameraItBeganWith)
{
    view->Render(true, false);
    const QImage atOnce = Picture();
    const int frames = view->FramesDrawn();
    // A blank framebuffer, so that a step that drew nothing would show.
    ASSERT_TRUE(view->MakeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    int steps = 1;
    Step step = view->DrawFrameStep(true, Late());
    const Kamera began = Camera();
    while (step == Step::More) {
        ASSERT_LT(++steps, 50) << "the frame does not end";
        // Between two steps the context serves others: a picture of the view
        // from elsewhere, and state left as it pleases.
        LookAt(Punkt(2.0, -3.0, 2.5), Punkt(0.0, 2.0, 0.0));
        EXPECT_FALSE(view->RenderToImage(false).isNull());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 10, 10);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat elsewhere[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, elsewhere);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        step = view->DrawFrameStep(false, Late());
    }
    EXPECT_EQ(step, Step::Done);
    // The walls, the furniture and the shadows' casters in steps each: every
    // step is late, and each pass goes over every mesh, looking at the clock
    // every 16 meshes for the walls and every 32 for the others.
    constexpr int kMeshes = 2 + kMoreWalls + kBoxes;
    EXPECT_GE(steps, kMeshes / 16 + kMeshes / 32 + kMeshes / 32)
        << "the walls, furniture and shadows were not drawn in steps";
    EXPECT_EQ(view->FramesDrawn(), frames + 1);
    EXPECT_EQ(Picture(), atOnce) << "the frame drawn in steps shows another picture";
    // The frame shows the view as it began, not as it is now.
    EXPECT_FALSE(view->LastFrameShowsView());
    Camera() = began;
    EXPECT_TRUE(view->LastFrameShowsView());
    EXPECT_EQ(view->DrawFrameStep(false, Late()), Step::Dropped) << "a step after the end";
}

TEST_F(FrameSteps, AFrameDrawnIntoTheViewMeanwhileEndsTheOneInSteps)
{
    ASSERT_EQ(view->DrawFrameStep(true, Late()), Step::More);
    view->Render(true, false);
    const QImage drawn = Picture();
    const int frames = view->FramesDrawn();
    EXPECT_EQ(view->DrawFrameStep(false, Late()), Step::Dropped);
    EXPECT_EQ(view->FramesDrawn(), frames);
    EXPECT_EQ(Picture(), drawn);

    // Begun again, it runs to its end; with time to spare, in one step.
    EXPECT_EQ(view->DrawFrameStep(true, std::chrono::steady_clock::now() + std::chrono::seconds(30)), Step::Done);
    EXPECT_EQ(Picture(), drawn);
}

// The lists the next frame has to compile: a frame from a scene just made
// compiles every mesh's, the one after none; a mesh made again (its list
// dropped) counts again.
TEST_F(FrameSteps, TheMeshesToCompileAreThoseWithoutAList)
{
    EXPECT_EQ(view->MeshesToCompile(), static_cast<std::size_t>(1 + kMoreWalls + kBoxes));
    view->Render(true, false);
    EXPECT_EQ(view->MeshesToCompile(), 0u);
    view->InvalidateAllObjects();
    EXPECT_EQ(view->MeshesToCompile(), static_cast<std::size_t>(1 + kMoreWalls + kBoxes));
}

// A surface still showing its last frame: a frame asked for now would only
// queue behind it in the driver. Nothing is drawn or presented, and the
// surface hears that a frame is wanted. Once the surface is free the frame
// is drawn as ever.
TEST_F(FrameSteps, AFrameAskedForWhileTheSurfaceIsBusyWaitsForIt)
{
    view->Render(true, false);
    const QImage before = Picture();
    const int frames = view->FramesDrawn(), presented = surface->presentCount();
    LookAt(Punkt(2.0, -3.0, 2.5), Punkt(0.0, 2.0, 0.0));
    surface->setBusy(true);
    view->Render(true, false);
    EXPECT_EQ(view->FramesDrawn(), frames);
    EXPECT_EQ(surface->presentCount(), presented);
    EXPECT_EQ(surface->wantedCount(), 1);
    EXPECT_EQ(Picture(), before);
    EXPECT_FALSE(view->LastFrameShowsView());
    surface->setBusy(false);
    view->Render(true, false);
    EXPECT_EQ(view->FramesDrawn(), frames + 1);
    EXPECT_EQ(surface->presentCount(), presented + 1);
    EXPECT_EQ(surface->wantedCount(), 1);
    EXPECT_NE(Picture(), before);
}

// A wall with a tile of its own on every cell and a cupboard of many parts:
// meshes of more layers than a list of one step holds.
class LargeMeshSteps : public ViewGL {
protected:
    LargeMeshSteps() : ViewGL(96, 96) {}

    void SetUp() override
    {
        ViewGL::SetUp();
        view->AddObject(Floor(-4000, -1000, 0, 4000, 0.9f, 0.9f, 0.9f));
        auto* wall = Wall(Textures(), -3000, 3000, 2500, 2600, 0.8f, 0.8f, 0.7f);
        for (int i = 0; i < kTiles; ++i) {
            const double x = -1000 + (i % 20) * 100, z = (i / 20) * 100;
            TObject3DLayer* tile =
                ColouredLayer(*wall, 0.1f + (i % 9) * 0.1f, 0.2f + (i % 4) * 0.2f, 0.9f - (i % 7) * 0.1f);
            tile->AddQuad(P(x + 5, 2490, z + 5), P(x + 95, 2490, z + 5), P(x + 95, 2490, z + 95),
                          P(x + 5, 2490, z + 95));
            if (i % 3 == 0)
                PaintWithColourTexture(tile, Textures());
        }
        view->AddObject(wall);
        auto* cupboard = new TObject3D();
        cupboard->Name = "cupboard";
        for (int i = 0; i < kDrawers; ++i) {
            const double x = -900 + (i % 30) * 60, z = (i / 30) * 60;
            AddBox(ColouredLayer(*cupboard, 0.3f + (i % 5) * 0.1f, 0.1f, 0.2f + (i % 3) * 0.3f), x, 1500, z,
                   x + 50, 1550, z + 50);
        }
        view->AddObject(cupboard);
        view->State().SetShadowsOn(true);
        LookAt(Punkt(0.0, -2.5, 1.4), Punkt(0.0, 2.5, 1.0));
    }
    // Blank, so that a step that drew nothing would show, then the frame in
    // steps, every step late and the context serving others between steps.
    // Returns the number of steps.
    int DrawInSteps()
    {
        EXPECT_TRUE(view->MakeCurrent());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        int steps = 1;
        Step step = view->DrawFrameStep(true, Late());
        while (step == Step::More && steps < 200) {
            ++steps;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glDisable(GL_LIGHTING);
            glEnable(GL_TEXTURE_2D);
            glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
            step = view->DrawFrameStep(false, Late());
        }
        EXPECT_EQ(step, Step::Done);
        return steps;
    }
    static std::chrono::steady_clock::time_point Late() { return std::chrono::steady_clock::now(); }
    static constexpr int kTiles = 200;    // four parts of 64 layers
    static constexpr int kDrawers = 150;  // three parts
};

TEST_F(LargeMeshSteps, ALargeMeshIsMadeAndDrawnPartByPartAcrossSteps)
{
    // Counted as many meshes: enough to draw the frame in steps.
    EXPECT_EQ(view->MeshesToCompile(), static_cast<std::size_t>(1 + (1 + kTiles) / 64 + 1 + kDrawers / 64));
    view->Render(true, false);
    const QImage atOnce = Picture();
    EXPECT_EQ(view->MeshesToCompile(), 0u);
    view->InvalidateAllObjects();

    // Its lists made in steps, at most one part of a mesh in a late step
    // (the wall's last part and the cupboard's first may share one).
    constexpr int kSteps = 4 + 3 - 1;
    EXPECT_GE(DrawInSteps(), kSteps) << "the large meshes were made in one step";
    EXPECT_EQ(Picture(), atOnce) << "the meshes made in parts show another picture";
    EXPECT_EQ(view->MeshesToCompile(), 0u);
    // Made: drawn part by part again, and whole by a frame drawn at once.
    EXPECT_GE(DrawInSteps(), kSteps) << "the large meshes were drawn in one step";
    EXPECT_EQ(Picture(), atOnce);
    view->Render(true, false);
    EXPECT_EQ(Picture(), atOnce);

    // A frame drawn at once in the middle of a mesh's parts ends the one in
    // steps; the next one begins the mesh again.
    view->InvalidateAllObjects();
    ASSERT_EQ(view->DrawFrameStep(true, Late()), Step::More);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(view->DrawFrameStep(false, Late()), Step::More);
    view->Render(true, false);
    EXPECT_EQ(Picture(), atOnce);
    EXPECT_EQ(view->DrawFrameStep(false, Late()), Step::Dropped);
    view->InvalidateAllObjects();
    DrawInSteps();
    EXPECT_EQ(Picture(), atOnce);
}

}  // namespace
}  // namespace viewtest
