// Drawing meshes on a real GL context: each draw mode read back from the frame
// buffer, picking colours and selection names, blending, both sides, textures,
// outlines and the object transform.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <functional>
#include <set>

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/support/gl_context.h"

namespace {

using Rgba = tessavo::test::HeadlessGL::Rgba;

// A quad x0..x1, y0..y1 at height z (millimetres), facing +z.
TObject3DLayer* Quad(TObject3DLayer* l, double x0, double y0, double x1, double y1, double z = 0)
{
    l->AddQuad({x0, y0, z, 1}, {x1, y0, z, 1}, {x1, y1, z, 1}, {x0, y1, z, 1});
    return l;
}

TObject3DLayer* ColouredLayer(TObject3D& o, float r, float g, float b)
{
    TObject3DLayer* l = o.AddNewLayer();
    l->Params.Color[0] = r;
    l->Params.Color[1] = g;
    l->Params.Color[2] = b;
    return l;
}

// Three layers in vertical strips: red, green, blue. Target and native size
// stay 0, so the object's transform is the identity.
void ThreeStrips(TObject3D& o)
{
    Quad(ColouredLayer(o, 1, 0, 0), 0, 0, 333, 1000);
    Quad(ColouredLayer(o, 0, 1, 0), 333, 0, 666, 1000);
    Quad(ColouredLayer(o, 0, 0, 1), 666, 0, 1000, 1000);
}

bool Near(Rgba p, int r, int g, int b, int tolerance = 1)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

::testing::AssertionResult Is(Rgba p, int r, int g, int b, int tolerance = 1)
{
    if (Near(p, r, g, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p.r) << ", " << int(p.g) << ", "
                                         << int(p.b) << "), wanted (" << r << ", " << g << ", "
                                         << b << ")";
}

int ModelviewDepth()
{
    GLint d = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d);
    return d;
}

class DrawingGL : public tessavo::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        // One metre across the 64 pixels: 1000 mm is 64 px.
        Project(0, 1, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        Clear(1, 1, 1);
    }
    static void Project(double x0, double x1, double y0, double y1)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, y0, y1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
    }
    static void Clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Rgba At(int x, int y) { return gl->pixel(x, y); }
    // Centres of the three strips of ThreeStrips.
    Rgba Strip(int k) { return At(10 + 21 * k, 32); }
    bool AnyIn(int x0, int x1, int y0, int y1, const std::function<bool(Rgba)>& pred)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (pred(At(x, y)))
                    return true;
        return false;
    }
    // Runs draw in selection mode and returns the names of the hits.
    static std::multiset<GLuint> Hits(const std::function<void()>& draw)
    {
        GLuint buffer[256];
        glSelectBuffer(256, buffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        draw();
        const GLint hits = glRenderMode(GL_RENDER);
        std::multiset<GLuint> names;
        GLint at = 0;
        for (GLint h = 0; h < hits; ++h) {
            const GLuint count = buffer[at];
            for (GLuint k = 0; k < count; ++k)
                names.insert(buffer[at + 3 + static_cast<GLint>(k)]);
            at += 3 + static_cast<GLint>(count);
        }
        return names;
    }
};

TEST_F(DrawingGL, ApplyTransformScalesMovesAndTurnsAboutTheMiddle)
{
    TObject3D o;
    o.TargetSize = {2000, 1000, 800};
    o.NativeSize = {1000, 1000, 800};
    o.ApplyTransform();
    EXPECT_EQ(ModelviewDepth(), 2);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Scale 2 in x, then the move (1.0, -0.5, 0) scaled along with it.
    EXPECT_DOUBLE_EQ(m[0], 2.0);
    EXPECT_DOUBLE_EQ(m[5], 1.0);
    EXPECT_DOUBLE_EQ(m[10], 1.0);
    EXPECT_NEAR(m[12], 2.0, 1e-6);
    EXPECT_NEAR(m[13], -0.5, 1e-6);
    EXPECT_NEAR(m[14], 0.0, 1e-6);
    glPopMatrix();

    // A quarter turn about z turns the model's origin about (1, 0.5, 0.4):
    // (0, 0, 0) -> (0.5, -1, -0.4) + (1, 0.5, 0.4) + (1, -0.5, 0), scaled by 2 in x.
    o.SetRotation(0, 0, 90);
    o.ApplyTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    EXPECT_NEAR(m[12], 5.0, 1e-6);
    EXPECT_NEAR(m[13], -1.0, 1e-6);
    EXPECT_NEAR(m[14], 0.0, 1e-6);

    // A native size of 0 leaves that axis unscaled.
    o.SetRotation(0, 0, 0);
    o.NativeSize = {0, 500, 800};
    o.ApplyTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    EXPECT_DOUBLE_EQ(m[0], 1.0);
    EXPECT_DOUBLE_EQ(m[5], 2.0);
    EXPECT_EQ(ModelviewDepth(), 1);
}

TEST_F(DrawingGL, EachDrawModeReadsBack)
{
    TObject3D o;
    ThreeStrips(o);

    o.Draw(true, false, false, false, -1);  // plain colour
    EXPECT_TRUE(Is(Strip(0), 255, 0, 0));
    EXPECT_TRUE(Is(Strip(1), 0, 255, 0));
    EXPECT_TRUE(Is(Strip(2), 0, 0, 255));
    EXPECT_EQ(ModelviewDepth(), 1);

    // Object picking colour: object id and the layer's position.
    Clear(1, 1, 1);
    o.Draw(true, false, false, false, 600);
    for (int k = 0; k < 3; ++k) {
        const Rgba p = Strip(k);
        int object = -1, layer = -1;
        DecodeObjectPickingColour({p.r, p.g, p.b}, object, layer);
        EXPECT_EQ(object, 600) << k;
        EXPECT_EQ(layer, k);
    }
    Clear(1, 1, 1);
    o.Draw(true, false, false, false, 65279);
    EXPECT_TRUE(Is(Strip(2), 255, 254, 2, 0));

    // Face picking colour: every layer's single face is face 0.
    Clear(1, 1, 1);
    o.Draw(true, false, false, true, 600);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Is(Strip(k), 0, 0, 0, 0)) << k;

    // Shadow: dark grey at 30 % over the white background, blending off afterwards.
    Clear(1, 1, 1);
    o.Draw(true, true, false, false, -1);
    EXPECT_TRUE(Is(Strip(1), 186, 186, 186, 2));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Invisible layer, invisible object, flagged-only with the flag clear.
    Clear(1, 1, 1);
    o.Layer(1)->Params.Visible = false;
    o.Draw(true, false, false, false, -1);
    EXPECT_TRUE(Is(Strip(0), 255, 0, 0));
    EXPECT_TRUE(Is(Strip(1), 255, 255, 255));
    o.Layer(1)->Params.Visible = true;

    Clear(1, 1, 1);
    o.Visible = false;
    o.Draw(true, false, false, false, -1);
    o.Draw(true, true, false, true, 5);
    o.DrawSingleLayer(nullptr, true);
    EXPECT_TRUE(Is(Strip(0), 255, 255, 255));
    EXPECT_EQ(ModelviewDepth(), 1);
    o.Visible = true;

    o.DrawFlag = false;
    o.Draw(true, false, true, false, -1);
    EXPECT_TRUE(Is(Strip(0), 255, 255, 255));
    o.Draw(true, false, false, false, -1);  // without the option the flag does not matter
    EXPECT_TRUE(Is(Strip(0), 255, 0, 0));
    EXPECT_EQ(ModelviewDepth(), 1);
}

TEST_F(DrawingGL, FacePickingColoursCountFacesInBase255)
{
    TObject3D o;
    TObject3DLayer* l = o.AddNewLayer();
    for (int f = 0; f < 300; ++f)  // out of sight
        Quad(l, 5000, 5000, 5100, 5100);
    Quad(l, 0, 0, 1000, 1000);  // face 300 fills the view
    o.Draw(true, false, false, true, -1);
    const Rgba p = At(32, 32);
    EXPECT_TRUE(Is(p, 0, 1, 45, 0));
    EXPECT_EQ(DecodeFacePickingColour({p.r, p.g, p.b}), 300);

    Clear(1, 1, 1);
    o.DrawSingleLayer(l, true);
    EXPECT_TRUE(Is(At(32, 32), 0, 1, 45, 0));
    EXPECT_EQ(ModelviewDepth(), 1);
}

TEST_F(DrawingGL, TransparencyAndOpacityOverride)
{
    struct Case {
        int transparency, opacity;
        int greenAndBlue;  // red layer over white: 255 * (1 - alpha)
        bool blending;
    };
    for (const Case c : {Case{40, 100, 153, true}, Case{40, 70, 77, true},
                         Case{100, 70, 77, true}, Case{100, 100, 0, false}}) {
        Clear(1, 1, 1);
        TObject3D o;
        TObject3DLayer* l = Quad(ColouredLayer(o, 1, 0, 0), 0, 0, 1000, 1000);
        l->Params.Transparency = c.transparency;
        l->Params.OpacityOverride = c.opacity;
        o.Draw(true, false, false, false, -1);
        EXPECT_TRUE(Is(At(32, 32), 255, c.greenAndBlue, c.greenAndBlue))
            << c.transparency << "/" << c.opacity;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blending);
    }
}

TEST_F(DrawingGL, TransparentLayersAreDrawnLast)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    auto build = [](TObject3D& o) {
        TObject3DLayer* glass = Quad(ColouredLayer(o, 0, 0, 1), 0, 0, 1000, 1000, 500);
        glass->SetName("SZYBA");
        glass->Params.Transparency = 50;
        Quad(ColouredLayer(o, 1, 0, 0), 0, 0, 1000, 1000, 0)->SetName("KORPUS");
    };
    {
        // In model order the glass, in front, hides the red body from the depth test.
        TObject3D o;
        build(o);
        o.Draw(true, false, false, false, -1);
        EXPECT_TRUE(Is(At(32, 32), 128, 128, 255, 2));
    }
    {
        Clear(1, 1, 1);
        TObject3D o;
        build(o);
        o.MoveTransparentLayersLast();
        EXPECT_EQ(o.Layer(1)->GetName(), "SZYBA");
        o.Draw(true, false, false, false, -1);
        EXPECT_TRUE(Is(At(32, 32), 128, 0, 128, 2));  // blue glass over the red body
    }
    {
        Clear(1, 1, 1);
        TObject3D o;
        build(o);
        o.Layer(0)->Params.Transparency = 100;  // glass by its name only
        o.PrepareGlassLayers();
        o.Draw(true, false, false, false, -1);
        // Glass colour (0.7, 0.7, 0.8) at 50 % over red.
        EXPECT_TRUE(Is(At(32, 32), 217, 89, 102, 2));
    }
}

TEST_F(DrawingGL, TwoSidedFacesShowTheirBackWithNegatedNormals)
{
    Clear(0, 0, 0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    const float towardsViewer[4] = {0, 0, 1, 0};
    const float white[4] = {1, 1, 1, 1};
    const float none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);

    TObject3D o;
    TObject3DLayer* l = ColouredLayer(o, 1, 1, 1);
    // Corners clockwise seen from the viewer: the face looks away (-z).
    l->AddQuad({0, 0, 0, 1}, {0, 1000, 0, 1}, {1000, 1000, 0, 1}, {1000, 0, 0, 1});
    ASSERT_LT(l->Face(0)->Normal().z, 0);

    o.Draw(true, false, false, false, -1);
    EXPECT_TRUE(Is(At(32, 32), 0, 0, 0, 0));  // one side: culled
    o.Draw(false, false, false, false, -1);
    const Rgba p = At(32, 32);
    EXPECT_GT(p.r, 200) << "the back side is lit only with its normal turned to the light";
    EXPECT_EQ(p.r, p.g);

    // Walls and floors get the strong specular colour; a lower-case name does not.
    for (const auto& [name, material] :
         {std::pair{"PODLOGA", 0}, std::pair{"SCIANA", 0}, std::pair{"podloga", 1},
          std::pair{"SZAFKA", 1}}) {
        o.Name = name;
        o.Draw(true, false, false, false, -1);
        EXPECT_EQ(l->Params.ElementMaterial, material) << name;
    }
}

TEST_F(DrawingGL, PngTexturesIgnoreTheFacesTextureCoordinates)
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 1, qRgb(255, 0, 0));    // bottom left
    img.setPixel(1, 1, qRgb(0, 255, 0));    // bottom right
    img.setPixel(1, 0, qRgb(0, 0, 255));    // top right
    img.setPixel(0, 0, qRgb(255, 255, 0));  // top left
    TTextureManager manager;
    const int png = manager.AddTexture("pattern.PNG", img);
    const int other = manager.AddTexture("pattern.jpg", img);
    ASSERT_GT(png, 0);
    ASSERT_GT(other, 0);
    for (const int id : {png, other}) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    TObject3D o;
    TObject3DLayer* l = Quad(ColouredLayer(o, 0.2f, 0.2f, 0.2f), 0, 0, 1000, 1000);
    TFace3D quad = l->Face(0).Copy();
    for (TTexCoord& t : quad.TexCoords)
        t = {0.25, 0.25};  // one texel everywhere, unless overridden
    l->ReplaceFace(0, quad);
    l->Params.TextureManager = &manager;

    l->Params.TextureId = png;
    o.Draw(true, false, false, false, -1);
    EXPECT_TRUE(Is(At(16, 16), 255, 0, 0, 0));
    EXPECT_TRUE(Is(At(48, 16), 0, 255, 0, 0));
    EXPECT_TRUE(Is(At(48, 48), 0, 0, 255, 0));
    EXPECT_TRUE(Is(At(16, 48), 255, 255, 0, 0));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);  // unbound after drawing

    Clear(1, 1, 1);
    l->Params.TextureId = other;
    o.Draw(true, false, false, false, -1);
    EXPECT_TRUE(Is(At(16, 16), 255, 0, 0, 0));
    EXPECT_TRUE(Is(At(48, 48), 255, 0, 0, 0));

    // Picking colours are drawn untextured.
    glDisable(GL_TEXTURE_2D);
    Clear(1, 1, 1);
    o.Draw(true, false, false, false, 600);
    EXPECT_TRUE(Is(At(48, 48), 2, 90, 0, 0));
    manager.DeleteAll();
}

TEST_F(DrawingGL, SelectionNamesOfLayersAndFaces)
{
    TObject3D o;
    ThreeStrips(o);
    o.PickingBase = 500;
    EXPECT_EQ(Hits([&] { o.Draw(true, false, false, false, -1); }),
              (std::multiset<GLuint>{500, 501, 502}));
    o.DrawFlag = false;
    EXPECT_TRUE(Hits([&] { o.Draw(true, false, true, false, -1); }).empty());
    o.DrawFlag = true;

    // Faces under the names 1, 2, 3: look only at the third.
    TObject3D faces;
    TObject3DLayer* l = faces.AddNewLayer();
    Quad(l, 0, 0, 300, 1000);
    Quad(l, 300, 0, 600, 1000);
    Quad(l, 600, 0, 1000, 1000);
    Project(0.7, 0.9, 0.4, 0.6);
    EXPECT_EQ(Hits([&] { faces.DrawSingleLayer(nullptr, false); }), (std::multiset<GLuint>{3}));
    Project(0, 1, 0, 1);
    EXPECT_EQ(Hits([&] { faces.DrawSingleLayer(l, false); }), (std::multiset<GLuint>{1, 2, 3}));
    TObject3DLayer stranger;
    Quad(&stranger, 0, 0, 1000, 1000);
    EXPECT_TRUE(Hits([&] { faces.DrawSingleLayer(&stranger, false); }).empty());

    // Without colour ids only depth is written: a red quad behind stays hidden,
    // and colour writes are on again afterwards.
    glEnable(GL_DEPTH_TEST);
    faces.Layer(0)->Params.Color[0] = 1;
    faces.DrawSingleLayer(nullptr, false);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_TRUE(Is(At(32, 32), 255, 255, 255, 0));
    TObject3D behind;
    Quad(ColouredLayer(behind, 1, 0, 0), 0, 0, 1000, 1000, -100);
    behind.Draw(true, false, false, false, -1);
    EXPECT_TRUE(Is(At(32, 32), 255, 255, 255, 0));
    EXPECT_EQ(ModelviewDepth(), 1);
}

TEST_F(DrawingGL, SelectionOutlines)
{
    auto green = [](Rgba p) { return Near(p, 0, 255, 0, 0); };
    auto magenta = [](Rgba p) { return Near(p, 255, 0, 255, 0); };
    struct Case {
        const char* name;
        int index;
        bool magentaBox, arrow;
    };
    for (const Case c : {Case{"SZAFKA", -1, false, true}, Case{"SCIANA", -1, false, false},
                         Case{"SZAFKA", 7, false, true}, Case{"SZAFKA", 0, true, false}}) {
        Clear(0, 0, 0);
        glDisable(GL_LIGHTING);
        TObject3D o;
        o.Name = c.name;
        Quad(ColouredLayer(o, 1, 1, 1), 100, 100, 900, 900);
        if (c.magentaBox)
            o.DrawSelectionOutline(c.index, 1, 0, 1, 3);
        else
            o.DrawSelectionOutline(c.index, 0, 1, 0, 2);
        const auto& colour = c.magentaBox ? std::function<bool(Rgba)>(magenta)
                                          : std::function<bool(Rgba)>(green);
        // The box's left edge at x = 100 mm (6.4 px).
        EXPECT_TRUE(AnyIn(5, 7, 30, 34, colour)) << c.name << " " << c.index;
        EXPECT_FALSE(AnyIn(14, 18, 14, 18, colour)) << c.name << " " << c.index;
        // The arrow's base across the centre, 40 mm wide.
        EXPECT_EQ(AnyIn(31, 32, 31, 32, colour), c.arrow) << c.name << " " << c.index;
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(ModelviewDepth(), 1);
    }
    // Nothing to outline: no faces, no box.
    Clear(0, 0, 0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    TObject3D empty;
    empty.AddNewLayer();
    empty.DrawSelectionOutline(-1, 0, 1, 0, 2);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    EXPECT_FALSE(AnyIn(0, 63, 0, 63, green));
}

TEST_F(DrawingGL, BoxCornersGoThroughTheMatrix)
{
    Clear(0, 0, 0);
    auto red = [](Rgba p) { return p.r == 255 && p.g == 0 && p.b == 0; };
    // Column-major: a move of 500 mm in x and 250 mm in y.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 500, 250, 0, 1};
    DrawBox(m, 0, 250, 0, 500, 0, 100, 1, 0, 0, 1);
    // Left edge at x = 500 mm (32 px), y 250..750 mm (16..48 px); the plain
    // corners (x = 0..250 mm) stay dark.
    EXPECT_TRUE(AnyIn(31, 32, 30, 34, red));
    EXPECT_TRUE(AnyIn(47, 48, 30, 34, red));  // right edge at 750 mm
    EXPECT_FALSE(AnyIn(0, 20, 0, 63, red));
    // The facing arrow through the same matrix: its tip 200 mm beyond the
    // centre (625, 500) + (0, 200) of this box lies at (625, 700) mm.
    Clear(0, 0, 0);
    DrawFacingArrow(m, 0, 0, 250, 500, 0, 1, 0, 0, 1);
    EXPECT_TRUE(AnyIn(38, 41, 43, 46, red));
    EXPECT_FALSE(AnyIn(38, 41, 48, 63, red));
}

}  // namespace
