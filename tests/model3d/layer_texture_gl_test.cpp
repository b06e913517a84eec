// Layer materials through the real texture manager (it makes GL textures).
#include <gtest/gtest.h>

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"

namespace {

using tessavo::test::GLTest;

// Runs on the GL fixture because a successful SetLayerMaterial call makes a texture, even when
// both name arguments are empty.
class LayerTextureTest : public GLTest {};

// Both layers hold the same 600 x 900 quad at z = 0, so results differ only by layer name and
// arguments. The tests rely on the order: index 0 is FRONT, index 1 the floor layer PODLOGA_1.
TObject3D* TwoLayerObject(TObject3D& o)
{
    for (int i = 0; i < 2; ++i) {
        TObject3DLayer* l = o.AddNewLayer();
        l->SetName(i ? "PODLOGA_1" : "FRONT");
        l->AddQuad({0, 0, 0, 1}, {600, 0, 0, 1}, {600, 900, 0, 1}, {0, 900, 0, 1});
    }
    return &o;
}

TEST_F(LayerTextureTest, ColourTransparencyAndMapping)
{
    // Declared before the object and so destroyed after it: the layers keep this manager's address
    // in their parameters.
    TTextureManager manager;
    TObject3D o;
    TwoLayerObject(o);
    struct Case {
        float transparency;
        std::int32_t colour;
        int expectedTransparency;
        float r, g, b;
    };
    // Colours carry red in the lowest byte, so 65280 (0xFF00) is pure green. Transparency up to 1
    // is a fraction, above that a percentage cut to a whole number: 75.9 gives 75, not 76. Yet
    // 0.7f, really 0.69999999, must give 70, so cutting the scaled product alone is not enough.
    for (const Case c : {Case{0.5f, 255, 50, 1, 0, 0}, Case{1.0f, 65280, 100, 0, 1, 0},
                         Case{75.9f, 0xFF0000, 75, 0, 0, 1},
                         // Fractions whose float is just below the decimal.
                         Case{0.7f, 255, 70, 1, 0, 0}, Case{0.9f, 255, 90, 1, 0, 0}}) {
        ASSERT_EQ(o.SetLayerMaterial(&manager, 1, "", "", 300, 300, true, 0, c.colour,
                                     c.transparency, true),
                  1);
        const TLayerParameters p = o.Layer(1)->GetParameters();
        EXPECT_EQ(p.Transparency, c.expectedTransparency);
        EXPECT_EQ(p.Color[0], c.r);
        EXPECT_EQ(p.Color[1], c.g);
        EXPECT_EQ(p.Color[2], c.b);
        EXPECT_EQ(p.Color[3], 0.0f);
        EXPECT_GT(p.TextureId, 0);
        EXPECT_EQ(p.TextureManager, &manager);
    }
    // Tile grid on a floor layer: (600, 900) lies 2 x 3 tiles from the origin.
    EXPECT_NEAR(o.Layer(1)->Face(0)->TexCoord(2).u, 2, 1e-9);
    EXPECT_NEAR(o.Layer(1)->Face(0)->TexCoord(2).v, 3, 1e-9);
    EXPECT_EQ(o.Layer(1)->TextureWidth, 300);
    EXPECT_EQ(o.Layer(0)->GetParameters().TextureId, 0);  // the other layer untouched

    // Out of range: the texture is made but no layer changes.
    EXPECT_EQ(o.SetLayerMaterial(&manager, 2, "", "", 300, 300, false, 0, 255, 0.5f, false), 0);
    EXPECT_EQ(o.SetLayerMaterial(nullptr, 0, "", "", 300, 300, false, 0, 255, 0.5f, false), 0);
    // Still the value from before the refused calls; 0.5f would have made it 50.
    EXPECT_EQ(o.Layer(0)->GetParameters().Transparency, 100);
    // Texture id 0 is refused even though layer 0 exists; the next call has a usable id but a
    // negative layer index.
    EXPECT_EQ(o.SetLayerTexture(&manager, 0, 0, 300, 300, false, 0), 0);
    EXPECT_EQ(o.SetLayerTexture(&manager, -1, 5, 300, 300, false, 0), 0);
}

TEST_F(LayerTextureTest, PictureTextureAndItsFileName)
{
    tessavo::test::TempDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const auto file = dir / "dab.png";
    ASSERT_TRUE(img.save(QString::fromStdString(file.string())));

    TTextureManager manager;
    TObject3D o;
    TwoLayerObject(o);
    EXPECT_TRUE(o.Layer(0)->GetTextureFileName().empty());  // no manager yet
    ASSERT_EQ(o.SetLayerMaterial(&manager, 0, "", file.string(), 600, 900, false, 0, 0xFFFFFF,
                                 100, false),
              1);
    EXPECT_EQ(o.Layer(0)->GetTextureFileName(), manager.GetTextureName(o.Layer(0)->Params.TextureId));
    EXPECT_FALSE(o.Layer(0)->GetTextureFileName().empty());
    // Stretched: a floor face gets the plan-wide grid whose origin is (-150, 150).
    const TFaceRef f = o.Layer(0)->Face(0);
    // Each coordinate is the distance from the grid origin over the texture size: corner 0 gives
    // (0 + 150) / 600 = 0.25 and (0 - 150) / 900, which is negative.
    EXPECT_NEAR(f.TexCoord(0).u, 150.0 / 600, 1e-9);
    EXPECT_NEAR(f.TexCoord(0).v, -150.0 / 900, 1e-9);
    EXPECT_NEAR(f.TexCoord(2).u, 750.0 / 600, 1e-9);
    EXPECT_NEAR(f.TexCoord(2).v, 750.0 / 900, 1e-9);
}

}  // namespace
