// A frame drawn in steps (a large room's, the window answering between them),
// on the EGL fixture: it comes out as the frame drawn at once from the camera
// it began with, whatever the context served between its steps, and a frame
// drawn into the view meanwhile ends it. A frame asked for while the surface
// still has the last one on its way waits for it.
#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <vector>

#include <QColor>
#include <QPainter>

#include "tests/view3d/view_fixture.h"
#include "walls/WallStrips.h"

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

// A mesh of few layers and many faces (a wall's reveals of thousands of
// openings share a layer per zone) is made in parts of a bounded number of
// faces too, a layer spread over parts, and shows what a list made at once
// shows.
TEST_F(LargeMeshSteps, ALayerOfManyFacesIsMadeInPartsOfItsFaces)
{
    const int before = DrawInSteps();
    auto* reveals = new TObject3D();
    reveals->Name = "SCIANA";
    TObject3DLayer* textured = ColouredLayer(*reveals, 0.7f, 0.6f, 0.5f);
    TObject3DLayer* plain = ColouredLayer(*reveals, 0.2f, 0.5f, 0.8f);
    for (int i = 0; i < 2500; ++i) {
        const double x = -1000 + (i % 50) * 40, z = 100 + (i / 50) * 40;
        (i % 2 ? plain : textured)->AddQuad(P(x + 4, 2000, z + 4), P(x + 36, 2000, z + 4), P(x + 36, 2000, z + 36),
                                            P(x + 4, 2000, z + 36));
    }
    PaintWithColourTexture(textured, Textures());
    view->AddObject(reveals);
    view->InvalidateAllObjects();
    EXPECT_GE(view->MeshesToCompile(), static_cast<std::size_t>(1 + (1 + kTiles) / 64 + 1 + kDrawers / 64 + 2));
    view->Render(true, false);
    const QImage atOnce = Picture();
    view->InvalidateAllObjects();
    // 1,250 faces a layer: three parts, two of them with a piece of a layer.
    EXPECT_GE(DrawInSteps(), before + 3 - 1) << "the layers of many faces were made in one step";
    EXPECT_EQ(Picture(), atOnce) << "the mesh made in parts of its faces shows another picture";
    EXPECT_GE(DrawInSteps(), before + 3 - 1) << "the layers of many faces were drawn in one step";
    EXPECT_EQ(Picture(), atOnce);
}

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

// The reveals of a wall's openings share a layer per zone, each face tiled
// from its own corner. The wall shows the picture it showed with a layer of
// its own for every reveal face, in the order the openings were cut.
class RevealsPicture : public ViewGL {
protected:
    RevealsPicture() : ViewGL(240, 160) {}

    // A tiled picture for a zone, so that where a tile begins shows (named
    // as a JPEG: a PNG picture is laid once over each face, whatever its
    // texture coordinates).
    int ZoneTexture(int zone)
    {
        QImage tile(32, 32, QImage::Format_RGB32);
        tile.fill(QColor::fromHsv((zone * 67) % 360, 90, 230));
        QPainter paint(&tile);
        paint.fillRect(0, 0, 32, 3, Qt::darkGray);
        paint.fillRect(0, 0, 3, 32, Qt::darkGray);
        paint.fillRect(8, 8, 10, 6, QColor::fromHsv((zone * 67 + 180) % 360, 200, 120));
        paint.end();
        return Textures()->AddTexture("zone" + std::to_string(zone) + ".jpg", tile);
    }
    // The mesh's layers painted: a plain colour on the sides, a tiled
    // picture on each reveal zone.
    void Paint(TObject3D& mesh)
    {
        static const char* const zones[] = {"FRAMUGA_PLYTKI", "FRAMUGA_DECOR", "FRAMUGA_KOLOR", "SCIANA_FRAMUGA",
                                            "PODLOGA_FRAMUGA"};
        for (int i = 0; i < mesh.LayerCount(); ++i) {
            TObject3DLayer* l = mesh.Layer(i);
            int zone = -1;
            for (int z = 0; z < 5; ++z)
                if (l->GetName() == zones[z])
                    zone = z;
            if (zone < 0) {
                l->Params.Color[0] = 0.6f;
                l->Params.Color[1] = 0.62f;
                l->Params.Color[2] = 0.58f + 0.04f * static_cast<float>(i % 3);
                PaintWithColourTexture(l, Textures());
                continue;
            }
            while (static_cast<int>(textures_.size()) <= zone)
                textures_.push_back(ZoneTexture(static_cast<int>(textures_.size())));
            mesh.SetLayerTexture(Textures(), i, textures_[static_cast<std::size_t>(zone)], 170, 230, false,
                                 zone == 3 ? 20.0f : 0.0f);
        }
    }
    std::vector<int> textures_;
};

TEST_F(RevealsPicture, AWallOfManyOpeningsShowsWhatALayerPerRevealShowed)
{
    TWalls walls;
    TWallSegment* s = walls.AddSegment(Point3{0, 0, 0, 0}, Point3{6000, 0, 0, 0}, 0, 200, 2600, 0);
    std::vector<std::unique_ptr<TWallOpening>> held;
    const float elevation[] = {0, 900, 1220, 200, 0, 1000};
    const float height[] = {2000, 1200, 60, 600, 2600, 900};
    for (int i = 0; i < 10; ++i) {
        const double along = 420.0 + 560.0 * i;
        held.push_back(std::make_unique<TWallOpening>(TWallOpening{static_cast<float>(along - 150.0), -150.0f,
                                                                   360.0f + 20.0f * (i % 3), 200.0f,
                                                                   height[i % 6], elevation[i % 6]}));
        s->Openings->Add(held.back().get());
    }
    auto* shared = s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
    ASSERT_NE(shared, nullptr);

    // The same wall with every reveal face a layer of its own, in cutting order.
    auto* apart = new TObject3D();
    apart->Name = shared->Name;
    for (const TObject3DLayer* l : shared->Layers)
        if (!l->FacesMappedApart) {
            TObject3DLayer* c = apart->AddNewLayer();
            c->Params = l->Params;
            c->Params.Index = apart->LayerCount() - 1;
            c->CopyFacesFrom(*l);
        }
    int strips = 0, reveals = 0;
    BuildOpeningReveals(s, 0, 0, 1.0f, 1200, 1300, strips, reveals);
    ASSERT_EQ(reveals, 80);
    int faces = 0;
    for (TFace3D* f : s->RevealFaces) {
        if (f->GetArea() <= 1e-9)
            continue;
        TObject3DLayer* l = apart->AddNewLayer();
        l->SetName(f->Name.empty() ? "SCIANA_FRAMUGA" : f->Name);
        l->Params.Color[0] = l->Params.Color[1] = l->Params.Color[2] = 1.0f;
        l->AddFace(f, false);
        ++faces;
    }
    int sharedFaces = 0;
    for (const TObject3DLayer* l : shared->Layers)
        if (l->FacesMappedApart)
            sharedFaces += l->FaceCount();
    ASSERT_EQ(sharedFaces, faces);
    ASSERT_LT(shared->LayerCount(), 12);
    ASSERT_GT(apart->LayerCount(), 60);
    s->Openings->Clear();
    s->Built3DObject = nullptr;

    Paint(*shared);
    Paint(*apart);
    view->AddObject(Floor(-1000, -4000, 7000, 3000, 0.8f, 0.8f, 0.8f));
    const std::pair<Punkt, Punkt> cameras[] = {{Punkt(1.2, -3.2, 1.6), Punkt(3.6, 0.0, 1.0)},
                                               {Punkt(4.8, -1.4, 0.3), Punkt(2.5, 0.0, 1.5)},
                                               {Punkt(2.9, -1.1, 0.2), Punkt(3.1, 0.0, 2.3)}};
    const auto pictures = [&](TObject3D* wall, const char* name) {
        view->AddObject(wall);
        std::vector<QImage> shown;
        for (const auto& [eye, target] : cameras) {
            LookAt(eye, target, 60);
            view->Render(true, false);
            shown.push_back(Picture());
            Keep((name + std::to_string(shown.size())).c_str());
        }
        view->DeleteObject(wall);
        return shown;
    };
    const std::vector<QImage> before = pictures(apart, "reveals-apart");
    const std::vector<QImage> now = pictures(shared, "reveals-shared");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(now[i], before[i]) << "the reveals show otherwise from camera " << i;
}

}  // namespace
}  // namespace viewtest
