// Picking on real frames: colour-ID picks of known objects and layers, the
// point hit on a turned object, edges, selection-buffer picks, and that
// captures and the view's own frame never see an ID image.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "tests/view3d/view_fixture.h"
#include "tests/view3d/renderer_access.h"
#include "view3d/CupboardHooks.h"

namespace viewtest {
namespace {

// Plan view of scene x -4..0, y 0..4 on 96 x 96 pixels: 24 pixels a metre.
class Picking : public ViewGL {
protected:
    Picking() : ViewGL(96, 96) {}

    void SetUp() override
    {
        ViewGL::SetUp();
        floor = Floor(-4000, 0, 0, 4000, 0.9f, 0.9f, 0.9f);
        view->AddObject(floor);
        // A: two layers side by side; B: one layer.
        a = new TObject3D();
        a->Name = "A";
        AddBox(ColouredLayer(*a, 1, 0, 0), -3500, 500, 0, -3000, 1500, 500);
        AddBox(ColouredLayer(*a, 0, 0, 1), -3000, 500, 0, -2500, 1500, 500);
        view->AddObject(a);
        b = Box("B", -1500, 2500, 0, -500, 3500, 500, 0, 1, 0);
        view->AddObject(b);
        LookDown(-2, 2, 2);
        view->State().SetShadowsOn(false);
    }
    // Window pixel (y down) of a scene point of the plan.
    static int Px(double x) { return static_cast<int>((x + 4.0) * 24.0); }
    static int Py(double y) { return 96 - static_cast<int>(y * 24.0); }

    struct Pick {
        bool found = false;
        int id = -1;
        int face = -1;
    };
    Pick Find(double sx, double sy, Punkt* point = nullptr)
    {
        Pick p;
        p.found = view->FindObject(Px(sx), Py(sy), -1, point, &p.face, &p.id);
        return p;
    }

    // What every `stride`-th pixel picks: object, layer and (withPoint) the
    // point hit.
    struct Seen {
        bool found;
        int id, face;
        double x, y, z;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> EveryPixel(int stride, bool withPoint)
    {
        std::vector<Seen> seen;
        for (int y = 1; y < 96; y += stride) {
            for (int x = 1; x < 96; x += stride) {
                Seen s{};
                Punkt p(0, 0, 0);
                s.found = view->FindObject(x, y, -1, withPoint ? &p : nullptr, &s.face, &s.id);
                s.x = p.x, s.y = p.y, s.z = p.z;
                seen.push_back(s);
            }
        }
        return seen;
    }

    TObject3D* floor = nullptr;
    TObject3D* a = nullptr;
    TObject3D* b = nullptr;
};

TEST_F(Picking, KnownPixelsGiveTheirObjectAndLayer)
{
    view->Render(true, false);
    view->CaptureIdImage();
    ASSERT_EQ(view->GetIdTable(), (std::vector<int>{floor->PickingBase, a->PickingBase, b->PickingBase}));
    struct Case {
        const char* what;
        double x, y;
        bool found;
        int id;
        int face;
    } cases[] = {
        {"A, first layer", -3.25, 1.0, true, a->PickingBase, 0},
        {"A, second layer", -2.75, 1.0, true, a->PickingBase, 1},
        {"B", -1.0, 3.0, true, b->PickingBase, 0},
        {"the floor", -2.0, 2.0, true, floor->PickingBase, 0},
    };
    for (const Case& c : cases) {
        const Pick p = Find(c.x, c.y);
        EXPECT_EQ(p.found, c.found) << c.what;
        EXPECT_EQ(p.id, c.id) << c.what;
        EXPECT_EQ(p.face, c.face) << c.what;
    }
    // Outside the floor: white, nothing.
    view->DeleteObject(floor);
    view->Render(true, false);
    EXPECT_FALSE(Find(-2.0, 2.0).found);
}

TEST_F(Picking, AnEdgeGivesOneOfItsTwoObjectsNeverABlend)
{
    // Across the boundary between A's layers (x = -3.0) and between A and the
    // floor (y = 1.5), pixel by pixel.
    view->Render(true, false);
    view->CaptureIdImage();
    for (int x = Px(-3.3); x <= Px(-2.7); ++x) {
        int id = -1, face = -1;
        ASSERT_TRUE(view->FindObject(x, Py(1.0), -1, nullptr, &face, &id)) << x;
        EXPECT_EQ(id, a->PickingBase) << x;
        EXPECT_TRUE(face == 0 || face == 1) << x;
    }
    for (int y = Py(1.7); y <= Py(1.3); ++y) {
        int id = -1, face = -1;
        ASSERT_TRUE(view->FindObject(Px(-3.25), y, -1, nullptr, &face, &id)) << y;
        EXPECT_TRUE(id == a->PickingBase || id == floor->PickingBase) << y;
        EXPECT_EQ(face, 0);
    }
}

TEST_F(Picking, PointOnATurnedAndMovedObject)
{
    // A slab modelled about its own origin, 2 m along x, turned a quarter
    // about z and placed at (-2, 2): it lies across x -2.25..-1.75, y 1..3.
    TObject3D* slab = Box("slab", -1000, -250, 0, 1000, 250, 100, 1, 1, 0);
    slab->SetRotation(0, 0, 90);
    slab->SetPosition(-2000, 2000, 0);
    view->AddObject(slab);
    view->Render(true, false);
    view->CaptureIdImage();

    const int x = 48, y = 96 - 67;  // scene (-2.0, 67 / 24)
    Punkt point(9, 9, 9);
    int id = -1, face = -1;
    ASSERT_TRUE(view->FindObject(x, y, -1, &point, &face, &id));
    EXPECT_EQ(id, slab->PickingBase);
    EXPECT_NEAR(point.x, -2.0, 1e-6);
    EXPECT_NEAR(point.y, 67.0 / 24.0, 1e-6);
    EXPECT_NEAR(point.z, 0.1, 1e-6) << "on the slab's top";

    // Phase 2 left the ID image as it was: the next pick still reads it.
    const Pick again = Find(-3.25, 1.0);
    EXPECT_EQ(again.id, a->PickingBase);

    // From the side: the face seen is the slab's long side, turned to face +x
    // at x = -1.75; the point lies on it, where the mouse ray meets it.
    LookAt(Punkt(0, 2.2, 0.05), Punkt(-2, 2.2, 0.05));
    view->Render(true, false);
    view->CaptureIdImage();
    ASSERT_TRUE(view->FindObject(48, 48, -1, &point, &face, &id));
    EXPECT_EQ(id, slab->PickingBase);
    EXPECT_NEAR(point.x, -1.75, 1e-6);
    EXPECT_NEAR(point.y, 2.2, 0.03);
    EXPECT_NEAR(point.z, 0.05, 0.03);
}

TEST_F(Picking, TheIdImageFollowsTheLastFrame)
{
    view->Render(true, false);
    view->CaptureIdImage();
    EXPECT_EQ(Find(-1.0, 3.0).id, b->PickingBase);
    // B moves 2 m along -x; the frame shows it there, and so must the next pick.
    b->SetPosition(-2000, 0, 0);
    view->InvalidateObject(b);
    view->Render(true, false);
    EXPECT_EQ(Find(-3.0, 3.0).id, b->PickingBase);
    EXPECT_EQ(Find(-1.0, 3.0).id, floor->PickingBase);
}

TEST_F(Picking, AnIdImageDrawnInStepsPicksAsOneDrawnAtOnce)
{
    // What each pixel picks (object, layer, point) with the image drawn at once.
    auto everyPixel = [&] { return EveryPixel(5, true); };
    view->Render(true, false);
    view->CaptureIdImage();
    const std::vector<int> table = view->GetIdTable();
    const std::vector<Seen> atOnce = everyPixel();

    // Steps of one object each, with other GL work of the view between them
    // (a pick that draws its own image, in its own target and state).
    auto stepped = [&](const std::function<void(int)>& between) {
        int steps = 0;
        while (!view->PrepareIdImageStep(std::chrono::steady_clock::now())) {
            between(steps);
            EXPECT_LT(++steps, 20) << "the steps never end";
            if (steps >= 20) break;
        }
        return steps + 1;
    };
    view->Render(true, false);
    const int steps = stepped([&](int) {
        int id = -1, face = -1;
        view->PickByColour(Px(-1.0), Py(3.0), &id, &face);
    });
    EXPECT_EQ(steps, 3) << "one object a step";
    EXPECT_EQ(view->GetIdTable(), table);
    EXPECT_TRUE(everyPixel() == atOnce) << "the image drawn in steps picks otherwise";
    EXPECT_TRUE(view->PrepareIdImageStep(std::chrono::steady_clock::now())) << "a current image is not drawn again";

    // A frame drawn between two steps, or the scene changed, starts it again:
    // the image shows the scene as it is at its last step.
    view->Render(true, false);
    EXPECT_GE(stepped([&](int step) {
                  if (step == 1) view->Render(true, false);
              }),
              5);
    EXPECT_TRUE(everyPixel() == atOnce);
    view->Render(true, false);
    stepped([&](int step) {
        if (step == 1) {
            view->DeleteObject(b);
            b = nullptr;
        }
    });
    EXPECT_EQ(view->GetIdTable(), (std::vector<int>{floor->PickingBase, a->PickingBase}));
    EXPECT_EQ(Find(-1.0, 3.0).id, floor->PickingBase) << "B was taken away";
    EXPECT_EQ(Find(-3.25, 1.0).id, a->PickingBase);
}

TEST_F(Picking, AnObjectOfManyLayersIsDrawnInPartsAndPicksAsAtOnce)
{
    // 200 small tiles, a layer each, over the plan's far half (above A and
    // B): a wall's inserted tiles are such an object.
    auto* tiles = new TObject3D();
    tiles->Name = "tiles";
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 20; ++col) {
            const double x0 = -4000 + col * 200, y0 = 2000 + row * 200;
            AddBox(ColouredLayer(*tiles, col % 2 ? 1.0f : 0.0f, 0.5f, row % 2 ? 1.0f : 0.0f), x0, y0, 600, x0 + 180,
                   y0 + 180, 700);
        }
    }
    view->AddObject(tiles);
    auto everyPixel = [&] { return EveryPixel(3, false); };
    view->Render(true, false);
    view->CaptureIdImage();
    const std::vector<int> table = view->GetIdTable();
    const std::vector<Seen> atOnce = everyPixel();
    ASSERT_EQ(Find(-3.91, 2.09).id, tiles->PickingBase);
    ASSERT_EQ(Find(-3.91, 2.09).face, 0);
    ASSERT_EQ(Find(-0.09, 3.91).face, 199);

    view->Render(true, false);
    int steps = 1;
    while (!view->PrepareIdImageStep(std::chrono::steady_clock::now()))
        ASSERT_LT(++steps, 100) << "the steps never end";
    EXPECT_GE(steps, 3 + 4) << "the floor, A and B a step each, the tiles in parts of 64 layers";
    EXPECT_EQ(view->GetIdTable(), table);
    EXPECT_TRUE(everyPixel() == atOnce) << "the image drawn in parts picks otherwise";
}

TEST_F(Picking, TheViewsFramebufferAndCapturesNeverSeeAnIdImage)
{
    view->Render(true, false);
    const QImage frame = Picture().convertToFormat(QImage::Format_RGB888);
    view->CaptureIdImage();
    Punkt point;
    int id = -1, face = -1;
    ASSERT_TRUE(view->FindObject(Px(-2.75), Py(1.0), -1, &point, &face, &id));
    int id2 = -1, face2 = -1;
    ASSERT_TRUE(view->PickByColour(Px(-1.0), Py(3.0), &id2, &face2));
    EXPECT_EQ(Picture().convertToFormat(QImage::Format_RGB888), frame)
        << "picks draw into targets of their own";

    const auto jpeg = view->CaptureJpeg();
    ASSERT_FALSE(jpeg->Empty());
    EXPECT_EQ(jpeg->Picture.size(), frame.size());
    EXPECT_EQ(jpeg->Picture, frame) << "the capture is the frame";
    EXPECT_EQ(jpeg->CompressionQuality, 90);
    const QByteArray bytes = jpeg->SaveToBytes();
    ASSERT_GT(bytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(bytes, "JPEG"));
    const QColor middleOfB = decoded.pixelColor(Px(-1.0), Py(3.0));
    EXPECT_GT(middleOfB.green(), middleOfB.red() + 60) << "B is green in the picture";
    EXPECT_EQ(Picture().convertToFormat(QImage::Format_RGB888), frame)
        << "the capture drew into a target of its own";
}

TEST_F(Picking, ObjectsSeenBeyond150MetresCanBePicked)
{
    // A perspective view down a long corridor: an object 200 m away shows
    // (the frame's far plane is 900 m) and is picked.
    TObject3D* far = Box("far", -20000, 200000, -10000, 20000, 201000, 10000, 0, 1, 1);
    view->AddObject(far);
    LookAt(Punkt(0, 0, 0), Punkt(0, 10, 0));
    view->Render(true, false);
    const Rgba middle = At(48, 48);
    ASSERT_FALSE(IsWhite(middle)) << "it shows";
    int id = -1, face = -1;
    EXPECT_TRUE(view->FindObject(48, 48, -1, nullptr, &face, &id));
    EXPECT_EQ(id, far->PickingBase);
}

TEST_F(Picking, LogicalMousePositionsAreScaledToDevicePixels)
{
    surface->setDevicePixelRatio(2.0);
    view->Render(true, false);
    view->CaptureIdImage();
    int id = -1, face = -1;
    ASSERT_TRUE(view->FindObject(Px(-2.75) / 2, Py(1.0) / 2, -1, nullptr, &face, &id));
    EXPECT_EQ(id, a->PickingBase);
    EXPECT_EQ(face, 1);
    ASSERT_TRUE(view->PickByColour(Px(-1.0) / 2, Py(3.0) / 2, &id, &face));
    EXPECT_EQ(id, b->PickingBase);
}

TEST_F(Picking, WallsCeilingsAndTheTwoColourPicks)
{
    // A wall whose top shows from above, and a ceiling over everything.
    TObject3D* wall = Wall(Textures(), -4000, 0, 2000, 2600, 0.1f, 0.8f, 0.1f);
    ColouredLayer(*wall, 0.1f, 0.8f, 0.1f, "SCIANA_GORA")
        ->AddQuad(P(-4000, 2000, 2600), P(0, 2000, 2600), P(0, 2300, 2600), P(-4000, 2300, 2600));
    view->AddObject(wall);
    TObject3D* ceiling = Box("SUFIT", -4000, 0, 2700, 0, 4000, 2710, 0, 0, 1);
    view->AddObject(ceiling);
    view->Render(true, false);

    // The plan's capture leaves walls out; the ceiling never takes part.
    view->CaptureIdImage();
    EXPECT_EQ(Find(-2.0, 2.15).id, floor->PickingBase);
    for (int base : view->GetIdTable()) {
        EXPECT_NE(base, wall->PickingBase);
        EXPECT_NE(base, ceiling->PickingBase);
    }
    // The self-contained pick draws every wall that faces the camera.
    int id = -1, face = -1;
    ASSERT_TRUE(view->PickByColour(Px(-2.0), Py(2.15), &id, &face));
    EXPECT_EQ(id, wall->PickingBase);
    EXPECT_EQ(face, 1);

    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    EXPECT_TRUE(view->PickWallOrFloor(Px(-2.0), Py(2.15), &object, &layer));
    EXPECT_EQ(object, wall);
    EXPECT_EQ(layer, wall->Layer(1));
    EXPECT_TRUE(view->PickWallOrFloor(Px(-2.0), Py(1.0), &object, &layer));
    EXPECT_EQ(object, floor);
    EXPECT_EQ(layer, floor->Layer(0));
    EXPECT_FALSE(view->PickWallOrFloor(Px(-1.0), Py(3.0), &object, &layer)) << "B is neither";
    EXPECT_EQ(object, b);

    // In perspective, facing walls are captured too.
    LookAt(Punkt(-2, 0.5, 1.5), Punkt(-2, 3, 1.5));
    view->Render(true, false);
    view->CaptureIdImage();
    EXPECT_EQ(view->FindObject(48, 20, -1, nullptr, &face, &id), true);
    EXPECT_EQ(id, wall->PickingBase);
}

TEST_F(Picking, AColourPickReadsTheImagePreparedForItAndPicksAsOneDrawnForItself)
{
    // A wall whose top shows from above: the plan's capture leaves it out,
    // the colour pick does not; in perspective the two images are one.
    TObject3D* wall = Wall(Textures(), -4000, 0, 2000, 2600, 0.1f, 0.8f, 0.1f);
    ColouredLayer(*wall, 0.1f, 0.8f, 0.1f, "SCIANA_GORA")
        ->AddQuad(P(-4000, 2000, 2600), P(0, 2000, 2600), P(0, 2300, 2600), P(-4000, 2300, 2600));
    view->AddObject(wall);
    using Kind = TMyOpenGL::IdImageKind;
    struct Seen {
        bool found;
        int id, face;
        bool operator==(const Seen&) const = default;
    };
    auto everyPixel = [&] {
        std::vector<Seen> seen;
        for (int y = 1; y < 96; y += 5)
            for (int x = 1; x < 96; x += 5) {
                Seen s{};
                s.found = view->PickByColour(x, y, &s.id, &s.face);
                seen.push_back(s);
            }
        return seen;
    };
    auto prepare = [&](Kind kind) {
        for (int steps = 0; !view->PrepareIdImageStep(std::chrono::steady_clock::now(), kind); ++steps)
            ASSERT_LT(steps, 20) << "the steps never end";
    };
    struct Case {
        const char* view;
        std::function<void()> look;
        // Whether an image prepared for a click serves the colour pick too.
        bool oneImage;
    } cases[] = {
        {"the plan", [&] { LookDown(-2, 2, 2); }, false},
        {"perspective", [&] { LookAt(Punkt(-2, 0.5, 1.5), Punkt(-2, 3, 1.5)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        c.look();
        // Drawn for each pick (a frame since the last image): the answers as
        // the pick always gave them.
        view->Render(true, false);
        unsigned drawn = view->WholeIdImagesDrawn();
        const std::vector<Seen> ownImages = everyPixel();
        EXPECT_EQ(view->WholeIdImagesDrawn() - drawn, ownImages.size()) << "no image was ready: each pick drew one";
        EXPECT_TRUE(std::find_if(ownImages.begin(), ownImages.end(),
                                 [&](const Seen& s) { return s.id == wall->PickingBase; }) != ownImages.end())
            << "the wall is picked";

        // The image prepared for a drag (in steps, as the view panel draws
        // it ahead of the input): read, not drawn again, the same answers.
        view->Render(true, false);
        prepare(Kind::Surfaces);
        ASSERT_TRUE(view->IdImageReady(Kind::Surfaces));
        EXPECT_EQ(view->IdImageReady(Kind::Scene), c.oneImage);
        drawn = view->WholeIdImagesDrawn();
        EXPECT_TRUE(everyPixel() == ownImages) << "the prepared image picks otherwise";
        EXPECT_EQ(view->WholeIdImagesDrawn(), drawn) << "a pick drew an image of its own";

        // Prepared for a click: it serves the colour pick only where the two
        // images are one; elsewhere the pick draws its own, as before.
        view->Render(true, false);
        prepare(Kind::Scene);
        drawn = view->WholeIdImagesDrawn();
        EXPECT_TRUE(everyPixel() == ownImages);
        EXPECT_EQ(view->WholeIdImagesDrawn() == drawn, c.oneImage);
        // And a click never reads the colour pick's image of the plan, which
        // holds the wall the click must not find.
        view->Render(true, false);
        prepare(Kind::Surfaces);
        const Pick click = Find(-2.0, 2.15);
        if (!c.oneImage) {
            EXPECT_EQ(click.id, floor->PickingBase) << "the plan's click picks the floor under the wall";
        }
    }
}

TEST_F(Picking, SelectionBufferFindsTheCellUnderThePoint)
{
    // A picking layer over three cells, each cell's face from both sides.
    TObject3D* grid = new TObject3D();
    grid->Name = "grid";
    TObject3DLayer* cells = ColouredLayer(*grid, 1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        const double x0 = -3500 + i * 1000, x1 = x0 + 1000;
        cells->AddQuad(P(x0, 1000, 10), P(x1, 1000, 10), P(x1, 2000, 10), P(x0, 2000, 10));
        cells->AddQuad(P(x0, 2000, 10), P(x1, 2000, 10), P(x1, 1000, 10), P(x0, 1000, 10));
    }
    view->AddObject(grid);
    view->Render(true, false);
    struct Case {
        double x, y;
        int cell;
    } cases[] = {{-3.2, 1.5, 0}, {-2.2, 1.5, 1}, {-1.2, 1.5, 2}, {-0.2, 1.5, -1}, {-2.2, 3.0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(view->PickBySelectBuffer(Px(c.x), Py(c.y), grid, cells), c.cell) << c.x << "," << c.y;
    EXPECT_EQ(view->PickBySelectBuffer(Px(-2.2), Py(1.5), nullptr, cells), -1);
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
}

// The program's view is multisampled; the fixture's framebuffer is not, but
// what the renderer does for captures and picks depends on what the surface says.
class MultisampledSurface : public tessavo::test::EglSurface {
public:
    using EglSurface::EglSurface;
    int samples() const override { return 4; }
};

// A slanted red slab on white seen from above; the number of pixels of its
// capture that are neither red nor white.
int BlendedPixelsOfACapture(tessavo::gl::Surface& surface, bool checkPicks)
{
    TMyOpenGL view(surface, 96, 96);
    EXPECT_TRUE(view.ContextReady());
    TObject3D* slab = Box("slab", -1500, -200, 0, 1500, 200, 100, 1, 0, 0);
    for (TObject3DLayer* l : slab->Layers)
        PaintWithColourTexture(l, view.GetTextureManager());  // exactly red where lit
    slab->SetRotation(0, 0, 30);
    slab->SetPosition(-2000, 2000, 0);
    view.AddObject(slab);
    Kamera& k = view.GetParameters()->camera;
    k.eye = Punkt(-2, 2, 20);
    k.direction = Punkt(0, 0, -1);
    k.distance = 20;
    k.fieldOfView = -2;
    k.UpdateUpVector();
    view.State().SetShadowsOn(false);
    view.Render(true, false);

    const QImage picture = view.CaptureJpeg()->Picture;
    int blended = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() > 20 && c.green() < 235)
                ++blended;
        }
    if (checkPicks) {
        // Every pixel, edges included, picks the slab or nothing.
        view.CaptureIdImage();
        int picked = 0;
        for (int x = 10; x < 86; ++x)
            for (int y = 10; y < 86; ++y) {
                int id = -1, face = -1;
                if (view.FindObject(x, y, -1, nullptr, &face, &id)) {
                    ++picked;
                    EXPECT_EQ(id, slab->PickingBase);
                    EXPECT_EQ(face, 0);
                }
            }
        EXPECT_GT(picked, 100);
    }
    return blended;
}

TEST(PickingMultisampled, CapturesAreSmoothedAndIdImagesStayExact)
{
    tessavo::test::HeadlessGL gl(96, 96);
    tessavo::test::EglSurface plain(gl);
    EXPECT_EQ(BlendedPixelsOfACapture(plain, false), 0) << "single-sample: only red and white";
    MultisampledSurface smooth(gl);
    EXPECT_GT(BlendedPixelsOfACapture(smooth, true), 20) << "edges smoothed as on the screen";
}

class RecordingDesigner : public TCupboardViewHooks {
public:
    std::vector<TObject3D*> scene;
    const TObject3D* hidden = nullptr;
    int adjusted = 0;
    int highlights = 0;
    std::vector<TObject3D*>& SceneObjects() override { return scene; }
    void DrawFrameHighlights(TMyOpenGL& view) override
    {
        ++highlights;
        EXPECT_GT(view.GlowTexture(), 0) << "the glow picture is loaded before the highlights";
    }
    bool IsHiddenFromIdImage(const TObject3D* o) override { return o == hidden; }
    void AdjustPickedPoint(const TObject3D*, int, int, Punkt& point) override
    {
        ++adjusted;
        point.x = 42;
    }
};

TEST_F(Picking, CupboardModeAsksTheDesigner)
{
    RecordingDesigner designer;
    view->ClearScene();
    view->State().SetSceneMode(TSceneMode::CupboardDesigner);
    view->SetCupboardHooks(&designer);
    view->InvalidateAllObjects();
    TObject3D* front = Box("front", -3500, 500, 0, -2500, 1500, 500, 1, 0, 0);
    TObject3D* back = Box("back", -3500, 500, 0, -2500, 1500, 300, 0, 0, 1);
    view->AddObject(back);
    view->AddObject(front);
    designer.hidden = front;
    view->Render(true, false);
    EXPECT_EQ(designer.highlights, 1);
    EXPECT_GT(TMyOpenGLTestAccess::FloorBitmapTexture(*view), 0);
    view->CaptureIdImage();
    Punkt point;
    const Pick p = Find(-3.0, 1.0, &point);
    EXPECT_EQ(p.id, back->PickingBase) << "the hidden part is not in the ID image";
    EXPECT_EQ(designer.adjusted, 1);
    EXPECT_EQ(point.x, 42);
    view->Render(false, true);
    EXPECT_EQ(designer.highlights, 1) << "previews leave the decorations out";
    view->ClearScene();
    EXPECT_TRUE(designer.scene.empty());
}

}  // namespace
}  // namespace viewtest
