// Frames on the EGL fixture: colours of lit objects, the planar shadow, the
// order of transparent objects, display lists, projections and the passes'
// rules (walls facing the camera, ceiling, plan view), read back as pixels.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <set>

#include "tests/view3d/view_fixture.h"
#include "tests/view3d/renderer_access.h"
#include "view3d/CupboardHooks.h"
#include "view3d/TextGL.h"

namespace viewtest {
namespace {

class Renderer : public ViewGL {
protected:
    Renderer() : ViewGL(96, 96) {}

    // Looking down on a 4 x 4 m floor (scene x -4..0, y 0..4) from above,
    // orthographic, the floor filling the view.
    void PlanOfFloor()
    {
        view->AddObject(Floor(-4000, 0, 0, 4000, 0.9f, 0.9f, 0.9f));
        LookDown(-2, 2, 2);
    }
};

TEST_F(Renderer, LitBoxAndWallKeepTheirColours)
{
    // Meshes keep x negated: a box at mesh x -2300..-1700 stands in front of
    // a wall at y = 3000 (mesh x -4000..0), seen in perspective from the room.
    view->AddObject(Wall(Textures(), -4000, 0, 3000, 2600, 0.1f, 0.8f, 0.1f));
    view->AddObject(Box("box", -2300, 1200, 0, -1700, 1800, 600, 0.9f, 0.1f, 0.1f));
    LookAt(Punkt(-3.8, -1.5, 1.6), Punkt(-1.0, 3.0, 0.8));
    view->Render(true, false);
    Keep("lit_box_and_wall");
    EXPECT_EQ(surface->presentCount(), 1);

    const auto [bx, by] = Project(Punkt(-2.0, 1.2, 0.3));  // the box's front face
    const Rgba box = At(static_cast<int>(bx), static_cast<int>(by));
    EXPECT_GT(box.r, 120);
    EXPECT_GT(box.r, box.g + 60) << int(box.r) << "," << int(box.g) << "," << int(box.b);
    EXPECT_GT(box.r, box.b + 60);

    const auto [wx, wy] = Project(Punkt(-0.3, 3.0, 1.2));  // the wall, off the box
    const Rgba wall = At(static_cast<int>(wx), static_cast<int>(wy));
    EXPECT_GT(wall.g, wall.r + 40) << int(wall.r) << "," << int(wall.g) << "," << int(wall.b);
    EXPECT_GT(wall.g, wall.b + 40);

    // The background is white.
    EXPECT_TRUE(IsWhite(At(2, 94)));
}

TEST_F(Renderer, ShadowDarkensTheFloorUnderTheObjectOnly)
{
    PlanOfFloor();
    // A box standing on the floor, seen from above: its top hides its own
    // shadow, so the shadow test uses a box raised above a second, smaller one.
    TObject3D* table = Box("table", -2600, 1400, 700, -1400, 2600, 760, 0.2f, 0.2f, 0.8f);
    view->AddObject(table);
    // Looking down at an angle so the floor under the table shows beside it.
    LookAt(Punkt(-2.0, -2.0, 6.0), Punkt(-2.0, 2.0, 0.0), 45);
    view->State().SetShadowsOn(false);
    view->Render(false, false);
    const std::vector<std::uint8_t> lit = gl->readPixels();
    view->State().SetShadowsOn(true);
    view->Render(false, false);
    Keep("shadow");
    const std::vector<std::uint8_t> shadowed = gl->readPixels();

    // The floor straight under the table's edge, and a floor point far from it.
    const auto [ux, uy] = Project(Punkt(-2.0, 1.45, 0.0));
    const auto [fx, fy] = Project(Punkt(-3.7, 0.3, 0.0));
    auto at = [&](const std::vector<std::uint8_t>& img, double x, double y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 96 + static_cast<std::size_t>(x)) * 4;
        return Rgba{img[i], img[i + 1], img[i + 2], img[i + 3]};
    };
    const Rgba underLit = at(lit, ux, uy), underShadow = at(shadowed, ux, uy);
    EXPECT_LT(underShadow.r + 20, underLit.r) << "darkened under the table";
    const Rgba farLit = at(lit, fx, fy), farShadow = at(shadowed, fx, fy);
    EXPECT_TRUE(Near(farShadow, farLit.r, farLit.g, farLit.b, 1)) << "and nowhere else";
}

TEST_F(Renderer, ObjectsWithoutTheShadowFlagCastNoShadow)
{
    PlanOfFloor();
    TObject3D* board = Box("board", -2600, 1400, 700, -1400, 2600, 760, 0.2f, 0.2f, 0.8f);
    board->DrawFlag = false;
    view->AddObject(board);
    LookAt(Punkt(-2.0, -2.0, 6.0), Punkt(-2.0, 2.0, 0.0), 45);
    view->State().SetShadowsOn(false);
    view->Render(false, false);
    const std::vector<std::uint8_t> off = gl->readPixels();
    view->State().SetShadowsOn(true);
    view->Render(false, false);
    EXPECT_EQ(gl->readPixels(), off);
}

TEST_F(Renderer, WithoutShadowsTheStencilIsNotTouched)
{
    PlanOfFloor();
    view->AddObject(Box("box", -2600, 1400, 0, -1400, 2600, 760, 0.2f, 0.2f, 0.8f));
    view->State().SetShadowsOn(false);
    gl->makeCurrent();
    glClearStencil(5);
    glClear(GL_STENCIL_BUFFER_BIT);
    view->Render(false, false);
    GLint stencil = 0;
    glReadPixels(48, 48, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 5);
    view->ToggleShadows();
    EXPECT_TRUE(view->State().ShadowsOn());
    view->Render(false, false);
    glReadPixels(48, 48, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_NE(stencil, 5);
}

class SceneOfTheDesigner : public TCupboardViewHooks {
public:
    std::vector<TObject3D*> scene;
    ~SceneOfTheDesigner() override
    {
        for (TObject3D* o : scene)
            delete o;
    }
    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL&) override {}
    bool IsHiddenFromIdImage(const TObject3D*) override { return false; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt&) override {}
};

TEST_F(Renderer, InCupboardModeTheShownObjectsCastTheShadows)
{
    // The room's own objects stay registered but are not shown in cupboard
    // mode; the designer's are. The stencil footprints must be the shown ones'.
    view->AddObject(Box("room cupboard", -3800, 200, 0, -2800, 1200, 800, 1, 0, 0));
    SceneOfTheDesigner designer;
    view->State().SetSceneMode(TSceneMode::CupboardDesigner);
    view->SetCupboardHooks(&designer);
    view->InvalidateAllObjects();
    view->AddObject(Box("designer cupboard", -1200, 2800, 0, -200, 3800, 800, 0, 0, 1));
    LookDown(-2, 2, 2);
    view->Render(false, false);
    gl->makeCurrent();
    auto stencilAt = [](int x, int y) {
        GLint s = 0;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_INT, &s);
        return s;
    };
    // Scene (x, y) is GL pixel ((x + 4) * 24, y * 24).
    EXPECT_EQ(stencilAt(static_cast<int>((-0.7 + 4) * 24), static_cast<int>(3.3 * 24)), 1);
    EXPECT_EQ(stencilAt(static_cast<int>((-3.3 + 4) * 24), static_cast<int>(0.7 * 24)), 0)
        << "a hidden object casts nothing";
    for (const auto& slot : TMyOpenGLTestAccess::Slots(*view))
        EXPECT_LE(slot.size(), 2u) << "the slots follow the list the passes walk";
}

TEST_F(Renderer, TransparentObjectsAreDrawnAfterOpaqueOnes)
{
    // Seen from above: a half-transparent pane added first, 1 m above an
    // opaque red plate added after it. The pane must blend over the plate,
    // which it can only do when the plate was drawn first.
    PlanOfFloor();
    view->State().SetShadowsOn(false);
    TObject3D* pane = Box("pane", -3000, 1000, 1000, -1000, 3000, 1010, 0.0f, 0.0f, 1.0f);
    pane->Layers[0]->Params.Transparency = 50;
    view->AddObject(pane);
    view->AddObject(Box("plate", -3000, 1000, 100, -1000, 3000, 110, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(view->GetObject(view->GetSceneObjectCount() - 1), pane);
    view->Render(false, false);
    const Rgba p = At(48, 48);
    EXPECT_GT(p.r, 40) << "the plate shows through the pane";
    EXPECT_GT(p.b, 40) << "the pane covers the plate";
}

TEST_F(Renderer, DisplayListsAreCompiledOnceAndAgainAfterInvalidation)
{
    PlanOfFloor();
    view->State().SetShadowsOn(false);
    TObject3D* plate = Box("plate", -3000, 1000, 100, -1000, 3000, 110, 1.0f, 0.0f, 0.0f);
    view->AddObject(plate);
    const std::size_t at = 1;
    ASSERT_EQ(view->GetObject(static_cast<int>(at)), plate);
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][at], -1);
    view->Render(false, false);
    const int first = TMyOpenGLTestAccess::Slots(*view)[1][at];
    ASSERT_GE(first, 0);
    EXPECT_TRUE(glIsList(static_cast<GLuint>(first)));
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][0], -1) << "the floor is drawn directly";
    EXPECT_GT(At(48, 48).r, At(48, 48).g + 60) << "red";

    // A change without invalidation is not seen: the frame replays the list.
    plate->Layers[0]->Params.Color[0] = 0.0f;
    plate->Layers[0]->Params.Color[1] = 1.0f;
    view->Render(false, false);
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][at], first);
    EXPECT_GT(At(48, 48).r, At(48, 48).g);

    view->InvalidateObject(plate);
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][at], -1);
    EXPECT_FALSE(glIsList(static_cast<GLuint>(first)));
    view->Render(false, false);
    EXPECT_GE(TMyOpenGLTestAccess::Slots(*view)[1][at], 0);
    EXPECT_GT(At(48, 48).g, At(48, 48).r) << "recompiled with the new colour";

    // SetMirrorFloor drops slots 1 and 2 and renders.
    const int before = surface->presentCount();
    view->SetMirrorFloor(false);
    EXPECT_FALSE(view->State().MirrorFloor());
    EXPECT_EQ(surface->presentCount(), before + 1);
    EXPECT_GE(TMyOpenGLTestAccess::Slots(*view)[1][at], 0) << "compiled again by that frame";
}

TEST_F(Renderer, CopiesThatDrawTheSameShareOneListWhereverTheyStand)
{
    // Three plates of one shape: two red ones apart, one green. The red ones
    // share a list, drawn at each one's place; the green one has its own.
    PlanOfFloor();
    auto plate = [](float r, float g, float x, float y) {
        TObject3D* o = Box("plate", -3500, 500, 100, -3000, 1000, 110, r, g, 0.0f);
        o->SetPosition(x, y, 0.0f);
        return o;
    };
    TObject3D* a = plate(1.0f, 0.0f, 0.0f, 0.0f);
    TObject3D* b = plate(1.0f, 0.0f, 2000.0f, 2000.0f);
    TObject3D* c = plate(0.0f, 1.0f, 2000.0f, 0.0f);
    const std::size_t ia = static_cast<std::size_t>(view->AddObject(a));
    const std::size_t ib = static_cast<std::size_t>(view->AddObject(b));
    const std::size_t ic = static_cast<std::size_t>(view->AddObject(c));
    view->Render(false, false);
    auto& lists = TMyOpenGLTestAccess::Slots(*view);
    const int red = lists[1][ia];
    ASSERT_GE(red, 0);
    EXPECT_EQ(lists[1][ib], red);
    EXPECT_GE(lists[1][ic], 0);
    EXPECT_NE(lists[1][ic], red);
    EXPECT_EQ(lists[4][ia], lists[4][ib]) << "and so do their shadows";
    auto at = [this](double x, double y) {
        const auto [px, py] = Project(Punkt(x, y, 0.11));
        return At(static_cast<int>(px), static_cast<int>(py));
    };
    auto isRed = [](Rgba p) { return p.r > p.g + 60 && p.r > p.b + 60; };
    auto isGreen = [](Rgba p) { return p.g > p.r + 60 && p.g > p.b + 60; };
    EXPECT_TRUE(isRed(at(-3.25, 0.75)));
    EXPECT_TRUE(isRed(at(-1.25, 2.75))) << "the shared list is drawn where the second copy stands";
    EXPECT_TRUE(isGreen(at(-1.25, 0.75)));

    // One copy painted: it lets go of the shared list, which the other keeps.
    a->Layers[0]->Params.Color[0] = 0.0f;
    a->Layers[0]->Params.Color[2] = 1.0f;
    view->InvalidateObject(a);
    EXPECT_EQ(lists[1][ia], -1);
    EXPECT_TRUE(glIsList(static_cast<GLuint>(red)));
    view->Render(false, false);
    EXPECT_GE(lists[1][ia], 0);
    EXPECT_NE(lists[1][ia], red);
    EXPECT_EQ(lists[1][ib], red);
    const Rgba painted = at(-3.25, 0.75);
    EXPECT_GT(painted.b, painted.r + 60) << "blue";
    EXPECT_TRUE(isRed(at(-1.25, 2.75)));

    // The last copy that called it goes: so does the list.
    ASSERT_TRUE(view->DeleteObject(b));
    EXPECT_FALSE(glIsList(static_cast<GLuint>(red)));
}

TEST_F(Renderer, TheFloorShowsEachChangeAtTheNextFrameWithoutInvalidation)
{
    // Frames that find the floor unchanged draw it from a compiled list; a
    // change made without dropping any list (its colour, then its corners)
    // shows all the same at the next frame, and the frames after it.
    PlanOfFloor();
    view->State().SetShadowsOn(false);
    TObject3D* floor = view->GetObject(0);
    ASSERT_EQ(floor->Name, "PODLOGA");
    for (int i = 0; i < 3; ++i)
        view->Render(false, false);
    const Rgba grey = At(48, 48);
    EXPECT_FALSE(IsWhite(grey));
    EXPECT_LT(std::abs(grey.r - grey.g), 10) << "grey";

    TObject3DLayer* layer = floor->Layers[0];
    layer->Params.Color[1] = layer->Params.Color[2] = 0.1f;
    for (int i = 0; i < 3; ++i) {
        view->Render(false, false);
        const Rgba red = At(48, 48);
        EXPECT_GT(red.r, red.g + 60) << "frame " << i << ": " << int(red.r) << "," << int(red.g);
    }

    // The floor shrunk to a quarter at one side (mesh x -4..-3 m): the
    // middle is background, one edge of the view still red.
    TFace3D face = layer->Face(0).Copy();
    face.Corners[1].x = face.Corners[2].x = -3000;
    layer->ReplaceFace(0, face);
    auto red = [](Rgba p) { return p.r > p.g + 60; };
    for (int i = 0; i < 3; ++i) {
        view->Render(false, false);
        EXPECT_TRUE(IsWhite(At(48, 48))) << "frame " << i;
        EXPECT_NE(red(At(4, 48)), red(At(91, 48))) << "frame " << i << ": the quarter left";
    }
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][0], -1) << "the floor's own slot stays empty";
}

TEST_F(Renderer, RenderWithoutSwapPresentsNothing)
{
    PlanOfFloor();
    RecordingDocument document;
    view->SetDocument(&document);
    view->Render(false, false);
    EXPECT_EQ(surface->presentCount(), 0);
    EXPECT_EQ(document.litCleared, 1);
    EXPECT_EQ(host.busyHidden, 1);
    view->Render(true, false);
    EXPECT_EQ(surface->presentCount(), 1);
}

TEST_F(Renderer, Projections)
{
    struct Case {
        const char* what;
        bool walk;
        double fov;
        int width, height;
        std::vector<double> expect;  // gluPerspective / glOrtho arguments
    } cases[] = {
        {"walk camera: 70 degrees, 0.01 to 5000 whatever the orbit camera", true, -2, 96, 96,
         {70, 1, 0.01, 5000}},
        {"perspective: far plane 6 x 150", false, 45, 96, 48, {45, 2, 0.1, 900}},
        {"orthographic: the box of the half height", false, -2, 96, 48, {-4, 4, -2, 2, 0.1, 150}},
    };
    for (const Case& c : cases) {
        view->Resize(c.width, c.height);
        view->GetParameters()->walkCamera.active = c.walk;
        Camera().fieldOfView = c.fov;
        view->SetupProjection();
        GLdouble got[16];
        glGetDoublev(GL_PROJECTION_MATRIX, got);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        const auto& e = c.expect;
        if (e.size() == 4)
            gluPerspective(e[0], e[1], static_cast<float>(e[2]), e[3]);
        else
            glOrtho(e[0], e[1], e[2], e[3], e[4], e[5]);
        GLdouble want[16];
        glGetDoublev(GL_PROJECTION_MATRIX, want);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << c.what << " [" << i << "]";
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], c.width);
        EXPECT_EQ(vp[3], c.height);
    }
}

TEST_F(Renderer, WallsFacingTheCamera)
{
    // A wall in the plane y = 3, its face towards -y (into a room below it).
    TObject3D* wall = Wall(Textures(), -4000, 0, 3000, 2600, 0.5f, 0.5f, 0.5f);
    view->AddObject(wall);
    ASSERT_NEAR(wall->Layers[0]->Face(0)->Normal().y, -1.0, 1e-9);
    struct Case {
        const char* what;
        Punkt eye;
        Punkt target;
        double fov;
        bool isometric;
        bool facing;
    } cases[] = {
        {"eye in front of the face", {-2, 1, 1.5}, {-2, 5, 1}, 45, false, true},
        {"eye in front, looking away", {-2, 1, 1.5}, {-2, -5, 1}, 45, false, true},
        {"eye behind it", {-2, 5, 1.5}, {-2, 0, 1}, 45, false, false},
        {"eye 0.1 m in front: too close to its plane", {-2, 2.9, 1.5}, {-2, 0, 1}, 45, false, false},
        {"eye 0.2 m in front", {-2, 2.8, 1.5}, {-2, 5, 1}, 45, false, true},
        {"plan from above: every vertical wall", {-2, 5, 10}, {-2, 5, 0}, -3, false, true},
        {"side view looking at its face", {-2, -6, 1}, {-2, 0, 1}, -3, true, true},
        {"side view from behind", {-2, 9, 1}, {-2, 0, 1}, -3, true, false},
    };
    for (const Case& c : cases) {
        LookAt(c.eye, c.target, c.fov);
        view->State().SetIsometricView(c.isometric);
        EXPECT_EQ(view->IsWallFacingCamera(wall), c.facing) << c.what;
    }
    EXPECT_FALSE(view->IsWallFacingCamera(nullptr));
    LookAt(Punkt(-2, 5, 1.5), Punkt(-2, 0, 1));
    view->State().SetIsometricView(false);
    wall->AlwaysVisible = true;
    EXPECT_TRUE(view->IsWallFacingCamera(wall)) << "always visible";
}

TEST_F(Renderer, WallPassHidesWallsThatFaceAwayUnlessWalking)
{
    TObject3D* wall = Wall(Textures(), -4000, 0, 3000, 2600, 0.1f, 0.8f, 0.1f);
    view->AddObject(wall);
    LookAt(Punkt(-2, 5, 1.5), Punkt(-2, 0, 1));  // behind the wall, looking through it
    view->Render(false, false);
    EXPECT_FALSE(wall->Visible);
    EXPECT_TRUE(IsWhite(At(48, 48)));
    auto& walk = view->GetParameters()->walkCamera;
    walk.StartAt(Punkt(-2, 5, 1.6));
    walk.pitch = 90;  // level
    walk.yaw = 180;   // looking along -y, at the wall's back
    view->Render(false, false);
    Keep("walk_wall");
    EXPECT_TRUE(wall->Visible) << "the walk draws every wall";
    const Rgba p = At(48, 48);
    EXPECT_GT(p.g, p.r + 40) << "and it shows, two-sided";
}

TEST_F(Renderer, SurfacesFacingTheEyeAreShadedAgainstTheWhiteBackground)
{
    // The untiled room: a white wall and a white floor, each with its white
    // colour texture. Seen head-on from every kind of view they come out
    // light grey, not the white of the background, and frame after frame
    // alike (the shadow pass of one frame leaves the next one's colours).
    // The walker carries the lights with him.
    view->AddObject(Wall(Textures(), -4000, 0, 3000, 2600, 1.0f, 1.0f, 1.0f));
    TObject3D* floor = Floor(-4000, 0, 0, 3000, 1.0f, 1.0f, 1.0f);
    PaintWithColourTexture(floor->Layers[0], Textures());
    view->AddObject(floor);
    auto& walk = view->GetParameters()->walkCamera;
    struct Case {
        const char* what;
        Punkt eye, target;
        double fov;
        bool isometric, walking;
    } cases[] = {
        {"side view of the wall", {-2, -3, 1.3}, {-2, 3, 1.3}, -3, true, false},
        {"orbit view of the wall", {-2, -1, 1.5}, {-2, 3, 1.3}, 45, false, false},
        {"person view of the wall", {-2, 0.5, 1.7}, {-2, 3, 1.7}, 70, false, false},
        // The orbit camera stays where it was, looking down at something else.
        {"walk-through towards the wall", {20, 20, 5}, {30, 30, 0}, 45, false, true},
        {"plan of the floor", {-2, 1.5, 20}, {-2, 1.5, 0}, -2, false, false},
    };
    for (const Case& c : cases) {
        LookAt(c.eye, c.target, c.fov);
        view->State().SetIsometricView(c.isometric);
        walk.active = false;
        if (c.walking) {
            walk.StartAt(Punkt(-2, 0.5, 1.6));
            walk.pitch = 90;  // level
            walk.yaw = 0;     // along +y
        }
        for (int frame = 0; frame < 2; ++frame) {
            view->Render(true, false);
            EXPECT_TRUE(Is(At(48, 48), 214, 214, 214, 4)) << c.what << ", frame " << frame;
        }
    }
}

class RecordingWalkDriver : public TWalkCameraDriver {
public:
    int steps = 0;
    bool escape = false;
    void BeforeFrame(FppCamera& camera) override
    {
        ++steps;
        if (escape)
            camera.active = false;
    }
};

TEST_F(Renderer, TheWalkThroughStepsOncePerShownFrame)
{
    PlanOfFloor();  // the orbit camera looks down, orthographic
    RecordingWalkDriver driver;
    view->SetWalkCameraDriver(&driver);
    auto& walk = view->GetParameters()->walkCamera;
    view->Render(true, false);
    EXPECT_EQ(driver.steps, 0) << "not walking";
    walk.StartAt(Punkt(-2, 1, 1.6));
    EXPECT_EQ(walk.pitch, 50.0f);
    EXPECT_EQ(walk.yaw, 0.0f);
    view->Render(true, false);
    view->Render(false, false);
    EXPECT_EQ(driver.steps, 2);
    view->CaptureJpeg();
    view->CaptureIdImage();
    EXPECT_EQ(driver.steps, 2) << "pictures and picks do not move the walker";

    // Esc during the step: this frame is already drawn from the orbit camera.
    driver.escape = true;
    view->Render(true, false);
    EXPECT_FALSE(walk.active);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(projection[11], 0.0) << "orthographic, as the orbit camera is";
    // The 0.9 grey floor lit head-on: light 0's ambient 0.24 and diffuse 0.6.
    EXPECT_TRUE(Is(At(48, 48), 193, 193, 193, 3)) << "the floor seen from above";
}

TEST_F(Renderer, PlanViewWallsWriteNoDepthAndTheCeilingOnlyShowsInTheLightingView)
{
    // From above: the top of a wall standing in the room shows, but leaves
    // the floor's depth; the ceiling above everything shows only while the
    // lighting view is produced, in perspective.
    PlanOfFloor();
    view->State().SetShadowsOn(false);
    TObject3D* wall = Wall(Textures(), -4000, 0, 2000, 2600, 0.1f, 0.8f, 0.1f);
    TObject3DLayer* top = ColouredLayer(*wall, 0.1f, 0.8f, 0.1f, "SCIANA_GORA");
    top->AddQuad(P(-4000, 2000, 2600), P(0, 2000, 2600), P(0, 2300, 2600), P(-4000, 2300, 2600));
    PaintWithColourTexture(top, Textures());
    view->AddObject(wall);
    TObject3D* ceiling = Box("SUFIT", -4000, 0, 2700, 0, 4000, 2710, 0.0f, 0.0f, 1.0f);
    view->AddObject(ceiling);
    view->Render(false, false);
    Keep("plan_wall");
    const auto [tx, ty] = Project(Punkt(-2.0, 2.15, 2.6));
    const Rgba wallTop = At(static_cast<int>(tx), static_cast<int>(ty));
    EXPECT_GT(wallTop.g, wallTop.r + 60) << "the wall's top, not the ceiling";

    gl->makeCurrent();
    float wallDepth = 0, floorDepth = 0;
    glReadPixels(static_cast<int>(tx), static_cast<int>(ty), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &wallDepth);
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &floorDepth);
    EXPECT_FLOAT_EQ(wallDepth, floorDepth) << "the wall wrote no depth";

    view->State().SetLitView(true);
    view->Render(false, false);
    EXPECT_GT(At(static_cast<int>(tx), static_cast<int>(ty)).g, 150) << "no ceiling in orthographic views";
    LookAt(Punkt(-2, 2, 2.0), Punkt(-2, 2.01, 3.0));  // perspective, looking up
    view->Render(false, false);
    const Rgba up = At(48, 48);
    EXPECT_GT(up.b, up.r + 60) << "the blue ceiling";
    view->State().SetLitView(false);
    view->Render(false, false);
    EXPECT_TRUE(IsWhite(At(48, 48))) << "looking up at nothing";
}

class Text : public ViewGL {
protected:
    Text() : ViewGL(128, 64) {}
};

TEST_F(Text, GlyphsSitWhereTheirMatrixPutsThem)
{
    // Orthographic view of the plane z = 0: x -2..2 over 128 pixels, y -1..1.
    LookDown(0, 0, 1);
    view->Render(false, false);
    gl->makeCurrent();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0, 0, 0);
    TTextGL& text = *view->TextGL();
    EXPECT_FALSE(text.GlyphsBuilt());
    const Macierz4x4 axes = Macierz4x4::FromAxes(Punkt(0.12 * 4, 0, 0), Punkt(0, 0.12 * 4, 0),
                                                 Punkt(0, 0, 0.12 * 4), Punkt());
    text.DrawText("", Punkt(), axes.m);
    EXPECT_TRUE(text.GlyphsBuilt()) << "an empty text still builds the lists";
    EXPECT_TRUE(text.FontLoaded());
    EXPECT_TRUE(IsWhite(At(64, 32)));

    // "120" at (-1, -0.5), 0.48 m per em: glyph height of digits ~0.72 em.
    text.DrawText("120", Punkt(-1.0, -0.5, 0), axes.m);
    const auto pixels = gl->readPixels();
    int minX = 128, maxX = -1, minY = 64, maxY = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (pixels[(static_cast<std::size_t>(y) * 128 + x) * 4] < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "something was drawn";
    // One metre is 32 pixels. The text starts at x = -1 (pixel 32), its
    // baseline at y = -0.5 (pixel 16); digits are about 0.72 em = 0.35 m tall.
    EXPECT_NEAR(minX, 32 + 0.48 * 32 * 0.08, 3) << "a digit's left bearing is small";
    EXPECT_NEAR(minY, 16, 1.5);
    EXPECT_NEAR(maxY - minY, 0.72 * 0.48 * 32, 2.5);
    EXPECT_NEAR(maxX - 32, text.Advance("120") * 0.48 * 32, 4);
    EXPECT_GT(text.Advance("120"), 1.5);
    EXPECT_LT(text.Advance("120"), 1.8);

    // Bytes without a glyph list are skipped, never called as someone else's list.
    text.DrawText("1\n2\x80", Punkt(-1.0, 0.3, 0), axes.m);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextWithoutGlyphs, DestroyingBeforeAnyTextDeletesNoList)
{
    tessavo::test::HeadlessGL gl(8, 8);
    // A list of someone else's, where a wrongly deleted glyph range would start.
    const GLuint other = glGenLists(1);
    glNewList(other, GL_COMPILE);
    glEndList();
    {
        TTextGL text;
        EXPECT_EQ(text.listBase, -1);
    }
    EXPECT_TRUE(glIsList(other));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TextWithoutFont, AMissingFontDrawsNothing)
{
    tessavo::test::HeadlessGL gl(8, 8);
    TTextGL text("/nonexistent/font.ttf");
    const Macierz4x4 axes;
    text.DrawText("12", Punkt(), axes.m);
    EXPECT_TRUE(text.GlyphsBuilt());
    EXPECT_FALSE(text.FontLoaded());
    EXPECT_EQ(text.Advance("12"), 0.0);
}

}  // namespace
}  // namespace viewtest
