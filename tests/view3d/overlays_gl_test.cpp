// What the frame draws over the scene (dimension lines, selection boxes,
// plan rulers and guide lines, the tool overlays), the lighting view through
// the photo hook, scene lights, and a lost context.
#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/support/pixel_mask.h"
#include "tests/view3d/renderer_access.h"
#include "tests/view3d/view_fixture.h"
#include "view3d/DimensionLines.h"
#include "view3d/PhotoHook.h"
#include "view3d/TextGL.h"
#include "walls/WallOpenings.h"

namespace viewtest {
namespace {

// Plan view of scene x -4.5..0.5, y -1..4 on 200 x 200 pixels: 40 pixels a metre.
class Overlays : public ViewGL {
protected:
    Overlays() : ViewGL(200, 200) {}
    void SetUp() override
    {
        ViewGL::SetUp();
        LookDown(-2, 1.5, 2.5);
        view->State().SetShadowsOn(false);
    }
    static int Gx(double x) { return static_cast<int>((x + 4.5) * 40.0); }
    static int Gy(double y) { return static_cast<int>((y + 1.0) * 40.0); }
    int GreyIn(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Near(At(x, y), 178, 178, 178, 12))
                    ++n;
        return n;
    }
    // Dark pixels (any channel below 100) within a box of GL pixels.
    int DarkIn(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Rgba p = At(x, y);
                if (p.r < 100 && p.g < 100 && p.b < 100)
                    ++n;
            }
        return n;
    }
    int CountIf(const std::function<bool(Rgba)>& pred)
    {
        int n = 0;
        const auto px = gl->readPixels();
        for (std::size_t i = 0; i < px.size(); i += 4)
            if (pred(Rgba{px[i], px[i + 1], px[i + 2], px[i + 3]}))
                ++n;
        return n;
    }
};

// A 4000 mm wall along the plan's x axis with a window at 1600..2400, its mesh
// mirrored into the scene as the document puts it there.
struct MeasuredWall {
    TWalls walls;
    TWallOpening window{2000.0f - 150.0f, -150.0f, 800.0f, 100.0f, 1000.0f, 800.0f};
    TObject3D* mesh = nullptr;

    explicit MeasuredWall(TMyOpenGL& view)
    {
        TWallSegment* s = walls.AddSegment(Point3{0, 0, 0, 0}, Point3{4000, 0, 0, 0}, 0, 100, 2600, 0);
        s->Openings->Add(&window);
        mesh = s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
        mesh->MirrorX(0.0f);
        view.AddObject(mesh);
    }
};

TEST_F(Overlays, DimensionChainsAreDrawnInOrthographicViewsOnly)
{
    MeasuredWall wall(*view);
    RecordingDocument document;
    document.walls = &wall.walls;
    view->SetDocument(&document);

    view->Render(true, false);
    const int withoutLines = CountIf([](Rgba p) { return p.r < 60 && p.g < 60 && p.b < 60; });
    view->State().SetMeasuringLinesShown(true);
    view->Render(true, false);
    Keep("dimensions");
    // Overall line 500 mm into the room (+y), partial lines at 300 mm.
    EXPECT_GT(DarkIn(Gx(-3.8), Gy(0.5) - 1, Gx(-0.2), Gy(0.5) + 1), 140) << "overall line";
    EXPECT_GT(DarkIn(Gx(-3.8), Gy(0.3) - 1, Gx(-2.6), Gy(0.3) + 1), 45) << "partial line";
    // Its length written from the middle of the overall line, 36 mm further out.
    TWallDimensions d;
    ASSERT_TRUE(ComputeWallDimensions(*wall.mesh, wall.walls, d));
    const TDimensionChain chain = ComputeDimensionChain(d.side1, d.frame1, d.height);
    EXPECT_EQ(chain.text, "4000");
    const double textWidth = view->TextGL()->Advance(chain.text) * 0.12;
    EXPECT_GT(DarkIn(Gx(chain.textPosition.x), Gy(0.5 + 0.036) + 1, Gx(chain.textPosition.x + textWidth),
                     Gy(0.5 + 0.036 + 0.09)),
              10)
        << "the label";
    EXPECT_EQ(DarkIn(Gx(-4.4), Gy(0.5 + 0.05), Gx(chain.textPosition.x) - 2, Gy(0.7)), 0)
        << "nothing left of the label";

    // The switch of the view parameters turns them off as well.
    view->GetParameters()->measuringLinesEnabled = 0;
    view->Render(true, false);
    EXPECT_EQ(CountIf([](Rgba p) { return p.r < 60 && p.g < 60 && p.b < 60; }), withoutLines);
    view->GetParameters()->measuringLinesEnabled = 1;
    // Perspective: none.
    LookAt(Punkt(-2, -3, 4), Punkt(-2, 1, 0));
    view->Render(true, false);
    EXPECT_EQ(DarkIn(0, 0, 199, 199), 0);
}

TEST_F(Overlays, DimensionLabelsReadTheSameWayWhicheverWayTheWallRuns)
{
    // The same 4000 mm wall drawn from the left and from the right: its side-1
    // face and so its chain and label change sides, but the label reads from
    // left to right both times, never upside down.
    auto label = [this](Point3 start, Point3 end, double labelY) {
        view->ClearScene();
        TWalls walls;
        TWallSegment* s = walls.AddSegment(start, end, 0, 100, 2600, 0);
        TObject3D* mesh = s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
        mesh->MirrorX(0.0f);
        view->AddObject(mesh);
        RecordingDocument document;
        document.walls = &walls;
        view->SetDocument(&document);
        view->State().SetMeasuringLinesShown(true);
        LookDown(-2.0, 0.0, 0.8);  // 125 pixels a metre
        view->Render(true, false);
        view->SetDocument(nullptr);
        // The dark pixels of the band the label lies in, cropped to them.
        const auto [x0, y0] = Project(Punkt(-2.5, labelY - 0.06, 0));
        const auto [x1, y1] = Project(Punkt(-1.5, labelY + 0.06, 0));
        return tessavo::test::CropToInk(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                        static_cast<int>(y1), [this](int x, int y) {
                                            const Rgba p = At(x, y);
                                            return p.r < 100 && p.g < 100 && p.b < 100;
                                        });
    };
    const auto fromLeft = label(Point3{0, 0, 0, 0}, Point3{4000, 0, 0, 0}, 0.58);
    const auto fromRight = label(Point3{4000, 0, 0, 0}, Point3{0, 0, 0, 0}, -0.58);
    ASSERT_GT(fromLeft.size(), 6u) << "a label";
    EXPECT_TRUE(tessavo::test::ReadTheSameWay(fromLeft, fromRight));
}

TEST_F(Overlays, DimensionLinesGiveBackTheStateTheyChange)
{
    MeasuredWall wall(*view);
    view->MakeCurrent();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glLineWidth(3.0f);
    glColor4f(0.5f, 0.25f, 0.75f, 1.0f);
    view->DrawWallDimensions(wall.mesh, &wall.walls);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting stays on for what the frame draws next";
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width = 0, colour[4] = {};
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(width, 3.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.25f);
}

TEST_F(Overlays, SelectionBoxesInTheirColours)
{
    TObject3D* box = Box("box", -3000, 500, 0, -1000, 2500, 500, 1, 1, 1);
    ColouredLayer(*box, 1, 1, 1)->AddQuad(P(-2800, 1000, 510), P(-2200, 1000, 510),
                                          P(-2200, 2000, 510), P(-2800, 2000, 510));
    view->AddObject(box);
    auto count = [this](int r, int g, int b) {
        return CountIf([&](Rgba p) { return Near(p, r, g, b, 30); });
    };
    view->Render(true, false);
    EXPECT_EQ(count(0, 255, 0), 0);
    view->State().Select(box, -1);
    view->Render(true, false);
    Keep("selected_object");
    EXPECT_GT(count(0, 255, 0), 80) << "green box around the object";
    EXPECT_EQ(count(255, 0, 255), 0);
    view->State().Select(box, 1);
    view->Render(true, false);
    EXPECT_GT(count(255, 0, 255), 40) << "magenta box around the layer";
    EXPECT_EQ(count(0, 255, 0), 0);
}

TEST_F(Overlays, TheSelectionBoxSitsOnItsObjectInTheWalkView)
{
    // The orbit camera looks somewhere else entirely; the frame is drawn from
    // the walker, and so is the box.
    TObject3D* box = Box("box", -2500, 2500, 0, -1500, 3500, 800, 1, 1, 1);
    view->AddObject(box);
    LookAt(Punkt(20, 20, 5), Punkt(30, 30, 5));
    auto& walk = view->GetParameters()->walkCamera;
    walk.StartAt(Punkt(-2, 0, 1.0));
    walk.pitch = 85;  // nearly level, looking along +y at the box
    view->State().Select(box);
    view->Render(true, false);
    Keep("walk_selection");
    int green = 0, boxColumns = 0;
    for (int x = 0; x < 200; ++x) {
        bool column = false;
        for (int y = 0; y < 200; ++y) {
            const Rgba p = At(x, y);
            if (Near(p, 0, 255, 0, 40))
                ++green;
            if (!IsWhite(p))
                column = true;
        }
        boxColumns += column;
    }
    EXPECT_GT(boxColumns, 20) << "the walker sees the box";
    EXPECT_GT(green, 40) << "and its green box";
}

TEST_F(Overlays, PlanRulersFollowTheWalls)
{
    // No wall: no ruler.
    view->Render(true, false);
    EXPECT_EQ(DarkIn(0, 0, 199, 199), 0);
    MeasuredWall wall(*view);
    view->Render(true, false);
    Keep("rulers");
    // The x ruler lies 0.5 m before the walls' box shrunk by 0.15: ticks
    // every 0.1 m, long ticks with labels ("0", "500", ...) every 0.5 m.
    double lower[3], upper[3];
    wall.mesh->GetBoundingBox(lower, upper);
    const double x0 = lower[0] + 0.15, x1 = upper[0] - 0.15 + 0.001, rulerY = lower[1] + 0.15 - 0.5;
    int ticks = 0;
    for (int i = 0; x0 + i * 0.1 <= x1; ++i) {
        const int x = Gx(x0 + i * 0.1);
        if (DarkIn(x - 1, Gy(rulerY), x + 1, Gy(rulerY + 0.03)) > 0)
            ++ticks;
    }
    EXPECT_EQ(ticks, 38) << "3.7 m in steps of 0.1 m";
    // A long tick carries a label above it; a short one does not.
    EXPECT_GE(DarkIn(Gx(x0) - 2, Gy(rulerY + 0.16), Gx(x0) + 5, Gy(rulerY + 0.3)), 2) << "\"0\"";
    EXPECT_EQ(DarkIn(Gx(x0 + 0.2) - 2, Gy(rulerY + 0.16), Gx(x0 + 0.2) + 1, Gy(rulerY + 0.3)), 0);
    // In a side view, no rulers.
    view->State().SetIsometricView(true);
    Camera().SetSideView(4, 0, 0, 0, 4, 0.1f, 2.6f);
    view->Render(true, false);
    EXPECT_EQ(DarkIn(0, Gy(rulerY) - 2, 199, Gy(rulerY) + 2), 0);
}

TEST_F(Overlays, GuideLinesFollowTheDraggedOrSelectedFootprint)
{
    RecordingDocument document;
    view->SetDocument(&document);
    auto grey = [this] { return CountIf([](Rgba p) { return Near(p, 178, 178, 178, 12); }); };
    view->Render(true, false);
    EXPECT_EQ(grey(), 0) << "neither dragged nor selected: none";
    // A footprint whose plan box is 1000..2000 x 1000..2000: world x
    // -1.15..-2.15, y 1.15..2.15 with the document's mapping.
    document.dragged = true;
    const int box[4] = {1000, 1000, 2000, 2000};
    std::copy(box, box + 4, document.draggedBox);
    view->Render(true, false);
    Keep("guide_lines");
    const int dragged = grey();
    EXPECT_GT(dragged, 100);
    EXPECT_GT(GreyIn(Gx(-4.4), Gy(1.15) - 1, Gx(-2.4), Gy(1.15) + 1), 30)
        << "along the box's edge, dashed";
    EXPECT_LT(GreyIn(Gx(-4.4), Gy(1.15) - 1, Gx(-2.4), Gy(1.15) + 1), 80 + 1);
    EXPECT_EQ(GreyIn(Gx(-4.4), Gy(1.6) - 1, Gx(-2.4), Gy(1.6) + 1), 0) << "between the edges";
    document.dragged = false;
    document.selected = true;
    std::copy(box, box + 4, document.selectedBox);
    view->Render(true, false);
    EXPECT_EQ(grey(), 0) << "a selected element only counts while something is selected";
    auto* any = new TObject3D();
    view->AddObject(any);
    view->State().Select(any);
    view->Render(true, false);
    EXPECT_EQ(grey(), dragged);
}

class RecordingOverlay : public TToolOverlay {
public:
    int drawn = 0;
    void Draw() override { ++drawn; }
};

TEST_F(Overlays, ToolOverlays)
{
    RecordingOverlay overlay;
    host.overlay = &overlay;
    for (int tool : {0, 1, 2, 3}) {
        host.tool = tool;
        view->Render(true, false);
    }
    EXPECT_EQ(overlay.drawn, 2) << "tools 2 and 3";

    // Tool 1's rubber band, in view pixels (y down), orange.
    host.tool = 1;
    host.hasZoomRect = true;
    const float rect[4] = {40, 60, 140, 120};
    std::copy(rect, rect + 4, host.zoomRect);
    view->Render(true, false);
    Keep("zoom_window");
    auto orange = [this](int x, int windowY) {
        for (int y = 200 - windowY - 1; y <= 200 - windowY; ++y)
            if (Is(At(x, y), 255, 170, 23, 10))
                return true;
        return false;
    };
    EXPECT_TRUE(orange(90, 60)) << "top edge";
    EXPECT_TRUE(orange(90, 120)) << "bottom edge";
    EXPECT_TRUE(IsWhite(At(90, 200 - 90))) << "only the outline";
    // On a HiDPI screen the corners are logical pixels.
    surface->setDevicePixelRatio(2.0);
    const float half[4] = {20, 30, 70, 60};
    std::copy(half, half + 4, host.zoomRect);
    view->Render(true, false);
    EXPECT_TRUE(orange(90, 60));
    EXPECT_TRUE(orange(90, 120));
}

class RecordingPhoto : public TPhotoHook {
public:
    bool supported = true;
    std::vector<std::string> calls;
    float brightness = -1;
    bool IsSupported() override { return supported; }
    void SetBrightness(float b) override
    {
        brightness = b;
        calls.push_back("brightness");
    }
    bool PrepareScene(TMyOpenGL& view) override
    {
        calls.push_back("prepare");
        view.CollectSceneLights();
        return true;
    }
    void RenderPhoto(TMyOpenGL&) override
    {
        calls.push_back("render");
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(Overlays, LightingViewThroughThePhotoHook)
{
    // Without a photo renderer, or one this machine cannot run: the status
    // line says so, nothing is drawn.
    view->Render(true, false);
    EXPECT_FALSE(view->PhotoSupported());
    EXPECT_FALSE(view->RenderLitScene());
    EXPECT_EQ(host.hints, std::vector<int>{272});
    RecordingPhoto photo;
    photo.supported = false;
    view->SetPhotoHook(&photo);
    EXPECT_FALSE(view->RenderLitScene());
    EXPECT_TRUE(photo.calls.empty());

    photo.supported = true;
    host.brightness = 40;
    const int presented = surface->presentCount();
    EXPECT_TRUE(view->RenderLitScene());
    EXPECT_EQ(photo.calls, (std::vector<std::string>{"brightness", "prepare", "render"}));
    EXPECT_FLOAT_EQ(photo.brightness, 0.4f);
    EXPECT_EQ(surface->presentCount(), presented + 1);
    EXPECT_TRUE(Is(At(100, 100), 51, 102, 153, 2)) << "the view shows the photo";
    // A capture while the photo is shown is the photo; after a frame, the frame.
    EXPECT_EQ(view->CaptureJpeg()->Picture.pixelColor(100, 100), QColor(51, 102, 153));
    view->Render(true, false);
    EXPECT_EQ(view->CaptureJpeg()->Picture.pixelColor(100, 100), QColor(Qt::white));
    view->SetPhotoHook(nullptr);  // the view tells its hook when it goes
}

TEST_F(Overlays, SceneLightsFromTheModelsCircleRecords)
{
    // A lamp model at (1, 2, 0) m turned a quarter about z, with a light point
    // 0.1 m along its x at 0.5 m height in two groups.
    TObject3D* lamp = Box("lamp", -100, -100, 0, 100, 100, 600, 1, 1, 1);
    lamp->SetPosition(1000, 2000, 0);
    lamp->SetRotation(0, 0, 90);
    lamp->GroupNames = {"LIGHT", "SPOTZ"};
    CCircle sideways{{100, 0, 500}, 10, {1, 0, 0}};
    CCircle down{{100, 0, 500}, 10, {0, 0, -1}};
    CCircle up{{100, 0, 500}, 10, {0, 0, 1}};
    lamp->CircleGroups = {{sideways, up}, {sideways, down}};
    view->AddObject(lamp);
    TObject3D* hidden = Box("hidden", 0, 0, 0, 10, 10, 10, 1, 1, 1);
    hidden->GroupNames = {"L"};
    hidden->CircleGroups = {{up}};
    hidden->Visible = false;
    view->AddObject(hidden);

    const std::vector<TSceneLight> lights = view->CollectSceneLights();
    ASSERT_EQ(lights.size(), 4u) << "an invisible object gives none";
    auto near = [](const Punkt& p, const Punkt& q) { return Length(p - q) < 1e-5; };
    for (const TSceneLight& l : lights)
        EXPECT_TRUE(near(l.first, Punkt(1.0, 2.1, 0.5)));
    EXPECT_TRUE(near(lights[0].second, Punkt(0, 1, 0))) << "turned with the lamp";
    EXPECT_TRUE(near(lights[1].second, Punkt(0, 0, -1))) << "a vertical vector is reversed";
    EXPECT_TRUE(near(lights[2].second, Punkt(0, -1, 0))) << "groups ending in Z are reversed";
    EXPECT_TRUE(near(lights[3].second, Punkt(0, 0, -1))) << "both rules: reversed twice";
    ASSERT_NE(view->GetWorldMatrix(hidden), nullptr) << "every object's placement is kept";
    const double* m = view->GetWorldMatrix(lamp);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m[12], 1.0, 1e-9);
    EXPECT_NEAR(m[13], 2.0, 1e-9);
}

TEST_F(Overlays, ALostContextIsRebuiltOnTheNextFrame)
{
    TObject3D* box = Box("box", -3000, 500, 0, -1000, 2500, 500, 1, 0, 0);
    view->AddObject(box);
    MeasuredWall wall(*view);
    view->Render(true, false);
    view->CaptureIdImage();
    const QImage before = Picture();
    ASSERT_GE(TMyOpenGLTestAccess::Slots(*view)[1][0], 0);
    view->ForgetGLObjects();
    EXPECT_EQ(TMyOpenGLTestAccess::Slots(*view)[1][0], -1);
    EXPECT_FALSE(view->TextGL()->GlyphsBuilt());
    view->Render(true, false);
    EXPECT_GE(TMyOpenGLTestAccess::Slots(*view)[1][0], 0);
    EXPECT_EQ(Picture(), before);
    int id = -1, face = -1;
    EXPECT_TRUE(view->FindObject(Gx(-2), 200 - Gy(1.5), -1, nullptr, &face, &id));
    EXPECT_EQ(id, box->PickingBase);
}

}  // namespace
}  // namespace viewtest
