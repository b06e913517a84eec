#pragma once
// A renderer on the EGL fixture (single-sample, so pixels are exact), small
// meshes in millimetres, and recording implementations of the view's seams.

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ViewDocument.h"
#include "view3d/ViewHost.h"
#include "walls/Walls.h"

namespace viewtest {

using Rgba = tessavo::test::HeadlessGL::Rgba;

inline Point3 P(double x, double y, double z) { return Point3{x, y, z, 1}; }

// A layer of one colour (0..1 components).
inline TObject3DLayer* ColouredLayer(TObject3D& o, float r, float g, float b,
                                     const std::string& name = {})
{
    TObject3DLayer* l = o.AddNewLayer();
    l->Params.Color[0] = r;
    l->Params.Color[1] = g;
    l->Params.Color[2] = b;
    if (!name.empty())
        l->SetName(name);
    return l;
}

// An axis-aligned box x0..x1, y0..y1, z0..z1 (millimetres) as one layer of six
// outward-facing quads.
inline void AddBox(TObject3DLayer* l, double x0, double y0, double z0, double x1, double y1,
                   double z1)
{
    l->AddQuad(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));  // top
    l->AddQuad(P(x0, y1, z0), P(x1, y1, z0), P(x1, y0, z0), P(x0, y0, z0));  // bottom
    l->AddQuad(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));  // -y
    l->AddQuad(P(x1, y1, z0), P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1));  // +y
    l->AddQuad(P(x0, y1, z0), P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1));  // -x
    l->AddQuad(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));  // +x
}

inline TObject3D* Box(const std::string& name, double x0, double y0, double z0, double x1,
                      double y1, double z1, float r, float g, float b)
{
    auto* o = new TObject3D();
    o->Name = name;
    AddBox(ColouredLayer(*o, r, g, b), x0, y0, z0, x1, y1, z1);
    return o;
}

// A horizontal quad (floor) facing +z.
inline TObject3D* Floor(double x0, double y0, double x1, double y1, float r, float g, float b)
{
    auto* o = new TObject3D();
    o->Name = "PODLOGA";
    ColouredLayer(*o, r, g, b)->AddQuad(P(x0, y0, 0), P(x1, y0, 0), P(x1, y1, 0), P(x0, y1, 0));
    o->DrawFlag = false;  // floors cast no shadow
    return o;
}

// Walls (and floors) are lit with a highlight strong enough to whiten any
// plain colour; in the program they always carry a texture, at least a plain
// colour texture, which the lit white then shows as it is. This gives a layer
// such a texture of its colour.
inline void PaintWithColourTexture(TObject3DLayer* l, TTextureManager* textures)
{
    auto byte = [](float c) { return static_cast<std::int32_t>(c * 255.0f + 0.5f); };
    const std::int32_t bgr = byte(l->Params.Color[0]) | byte(l->Params.Color[1]) << 8 |
                             byte(l->Params.Color[2]) << 16;
    l->Params.TextureManager = textures;
    l->Params.TextureId = textures->GetTexture("", "", bgr, false);
}

// A vertical wall quad in the plane y = y0, its face (normal) towards -y,
// painted with a colour texture.
inline TObject3D* Wall(TTextureManager* textures, double x0, double x1, double y0, double height,
                       float r, float g, float b)
{
    auto* o = new TObject3D();
    o->Name = "SCIANA";
    TObject3DLayer* l = ColouredLayer(*o, r, g, b, "SCIANA_PLYTKI");
    l->AddQuad(P(x0, y0, 0), P(x1, y0, 0), P(x1, y0, height), P(x0, y0, height));
    PaintWithColourTexture(l, textures);
    o->DrawFlag = false;  // walls cast no shadow
    return o;
}

inline bool Near(Rgba p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

inline ::testing::AssertionResult Is(Rgba p, int r, int g, int b, int tolerance = 2)
{
    if (Near(p, r, g, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p.r) << ", " << int(p.g) << ", "
                                         << int(p.b) << "), wanted (" << r << ", " << g << ", "
                                         << b << ")";
}

inline bool IsWhite(Rgba p) { return p.r == 255 && p.g == 255 && p.b == 255; }

class RecordingHost : public TViewHost {
public:
    std::vector<int> hints;
    std::vector<QString> hintTexts;
    std::vector<float> zoomBarMoves;
    int busyHidden = 0;
    int tool = 0;
    bool hasZoomRect = false;
    float zoomRect[4] = {0, 0, 0, 0};
    TToolOverlay* overlay = nullptr;
    int brightness = 100;
    int enableSelection = 0;

    void MoveZoomBarBy(float amount) override { zoomBarMoves.push_back(amount); }
    void SetStatusHint(int n) override { hints.push_back(n); }
    void SetStatusHintText(const QString& t) override { hintTexts.push_back(t); }
    void HideBusyLayout() override { ++busyHidden; }
    int CurrentTool() const override { return tool; }
    bool GetZoomWindowRect(float c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = zoomRect[i];
        return hasZoomRect;
    }
    TToolOverlay* GetActiveToolOverlay() override { return overlay; }
    int BrightnessPosition() const override { return brightness; }
    void EnableSelectionCommands() override { ++enableSelection; }
    void DisableSelectionCommands() override {}
    void SetSelectionCommandsEnabled(bool) override {}
    void HideElementPopups() override {}
    void ResetLeftPanelLayout() override {}
    void ResetPopupElementId() override {}
    void SelectSurfaceForFinishing(int, int) override {}
    void ShowElementInfoPopup(TElementEx*) override {}
    void ClearCatalogueFocus() override {}
    void HideTileAngleLayout() override {}
    void SetMouseOverView(bool) override {}
    bool IsMouseOverView() const override { return false; }
    bool IsCatalogueDragInProgress() const override { return false; }
    bool IsDragAccepted() const override { return false; }
    void ExitWalkThroughMode() override {}
    QSize ClientSize() const override { return {1366, 768}; }
};

class RecordingDocument : public TViewDocument {
public:
    TWalls* walls = nullptr;
    int litCleared = 0;
    bool dragged = false;
    bool selected = false;
    int draggedBox[4] = {0, 0, 0, 0};
    int selectedBox[4] = {0, 0, 0, 0};

    void ClearLitViewShown() override { ++litCleared; }
    const TWalls* GetWalls() override { return walls; }
    bool GetDraggedFootprintBox(int box[4]) override
    {
        for (int i = 0; i < 4; ++i)
            box[i] = draggedBox[i];
        return dragged;
    }
    bool GetSelectedFootprintBox(int box[4]) override
    {
        for (int i = 0; i < 4; ++i)
            box[i] = selectedBox[i];
        return selected;
    }
    // The document's mapping with offsets 0 and scale 1.
    Punkt PlanToWorldPoint(float px, float py) override
    {
        return Punkt(0.001 * (-px - 150.0), 0.001 * (py + 150.0), 0.0);
    }
};

// A renderer of width x height on a fresh EGL context.
class ViewGL : public ::testing::Test {
protected:
    explicit ViewGL(int width = 64, int height = 64) : width_(width), height_(height) {}
    void SetUp() override
    {
        gl = std::make_unique<tessavo::test::HeadlessGL>(width_, height_);
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        view = std::make_unique<TMyOpenGL>(*surface, width_, height_);
        ASSERT_TRUE(view->ContextReady()) << view->ContextError();
        view->SetHost(&host);
    }
    void TearDown() override
    {
        view.reset();
        surface.reset();
        gl.reset();
    }
    Kamera& Camera() { return view->GetParameters()->camera; }
    TTextureManager* Textures() { return view->GetTextureManager(); }
    // Looking straight down on the plan box x 0..w, y 0..h (metres, scene
    // coordinates), orthographic, filling the view's height.
    void LookDown(double cx, double cy, double halfHeight)
    {
        Kamera& k = Camera();
        k.eye = Punkt(cx, cy, 20);
        k.direction = Punkt(0, 0, -1);
        k.distance = 20;
        k.fieldOfView = -halfHeight;
        k.UpdateUpVector();
    }
    // Perspective from eye towards target.
    void LookAt(Punkt eye, Punkt target, double fov = 45)
    {
        Kamera& k = Camera();
        k.eye = eye;
        k.direction = Normalized(target - eye);
        k.distance = Length(target - eye);
        k.fieldOfView = fov;
        k.UpdateUpVector();
    }
    Rgba At(int x, int y) { return gl->pixel(x, y); }
    // The fixture's picture, top row first.
    QImage Picture()
    {
        const std::vector<std::uint8_t> px = gl->readPixels();
        QImage image(width_, height_, QImage::Format_RGBA8888);
        for (int y = 0; y < height_; ++y)
            std::copy_n(px.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 4,
                        static_cast<std::size_t>(width_) * 4, image.scanLine(y));
        return image;
    }
    // Saves the picture when TESSAVO_TEST_PICTURES names a folder (to look at).
    void Keep(const char* name)
    {
        if (const char* folder = std::getenv("TESSAVO_TEST_PICTURES"))
            Picture().scaled(width_ * 4, height_ * 4).save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
    // The window pixel (top-down y) the renderer's picking takes for a GL pixel.
    int WindowY(int glY) const { return height_ - glY; }
    // Where a scene point (metres) lands, in GL pixels, with the frame's matrices.
    std::pair<double, double> Project(const Punkt& p)
    {
        view->MakeCurrent();
        view->SetupProjection();
        const Kamera& k = Camera();
        const Punkt c = k.eye + k.direction * 10.0;
        gluLookAt(k.eye.x, k.eye.y, k.eye.z, c.x, c.y, c.z, k.up.x, k.up.y, k.up.z);
        GLdouble mv[16], pr[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        glLoadIdentity();
        double x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, mv, pr, vp, &x, &y, &z);
        return {x, y};
    }

    RecordingHost host;
    std::unique_ptr<tessavo::test::HeadlessGL> gl;
    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<TMyOpenGL> view;
    int width_;
    int height_;
};

}  // namespace viewtest
