// Applying a colour scheme on a real GL context: each layer of a two-layer
// model gets the picture and colour of its own pair's material.
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/elements/element_fixtures.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

using namespace tessavo::test;

namespace {

// Builds a two-layer model, two picture files and one scheme in a temporary folder, applies the
// scheme with a real texture manager and reads back the layers' parameters. The path checked runs
// from the scheme's PairKey to the layer-material pairs, from there to a texture by its id, and
// ends in the layer's texture id, colour and transparency.
class ApplyScheme : public GLTest {};

TEST_F(ApplyScheme, EachLayerGetsItsOwnMaterial)
{
    TempDir dir;
    writeFile(dir / "kolory/white.jpg", MakeJpeg(16, 16, Qt::white));
    writeFile(dir / "kolory/oak.jpg", MakeJpeg(16, 16, QColor(150, 100, 50)));
    writeFile(dir / "szafka.dwx", MakeModel({"KORPUS", "FRONT"}, 600, 500, 800));

    TElemBase db(nullptr);
    TTeksturaElementu* textures[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = i + 1;
        t->TextureFilePath = (dir / (i == 0 ? "kolory/white.jpg" : "kolory/oak.jpg")).string();
        t->Width = 300;
        t->Height = 300;
        t->Colour = i == 0 ? 0xFFFFFF : 0x0000FF;  // 0xBBGGRR: red for the oak
        // The two materials state transparency on different scales: 100.0 is expected to arrive in
        // the layer as 100, and the fraction 0.5 as 50.
        t->Transparency = i == 0 ? 100.0f : 0.5f;
        // The raw pointer stays good after the move below, which hands over ownership without
        // moving the texture itself.
        textures[i] = t.get();
        db.Textures.push_back(std::move(t));
    }
    db.ColourSchemes = std::make_unique<TKolorystykiList>();
    db.LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
    TKolorystyka s;
    s.Id = 5;
    s.PairKey = 50;
    db.ColourSchemes->Add(s);
    db.LayerMaterialPairs->Add({50, 1, "KORPUS"});
    db.LayerMaterialPairs->Add({50, 2, "FRONT"});

    TElement element;
    ASSERT_TRUE(element.LoadModelFromFile(dir / "szafka.dwx"));
    element.GetObjectTextures()->Add(textures[0], 1, "*");
    element.GetObjectTextures()->Add(textures[1], 0, "*");

    TTextureManager manager;
    TElement::ApplyColorScheme(&element, 5, &db, &manager);
    TObject3D* model = element.GetModel();
    const TLayerParameters korpus = model->Layer(0)->GetParameters();
    const TLayerParameters front = model->Layer(1)->GetParameters();
    EXPECT_GT(korpus.TextureId, 0);
    EXPECT_GT(front.TextureId, 0);
    EXPECT_NE(korpus.TextureId, front.TextureId);
    // Two different ids would also come out if the pictures were swapped, so the file name behind
    // each id is compared too.
    EXPECT_EQ(manager.GetTextureName(korpus.TextureId), textures[0]->TextureFilePath);
    EXPECT_EQ(manager.GetTextureName(front.TextureId), textures[1]->TextureFilePath);
    EXPECT_FLOAT_EQ(korpus.Color[2], 1.0f);
    EXPECT_FLOAT_EQ(front.Color[0], 1.0f);
    // Oak's 0x0000FF has its full byte in red and none in blue, so a swapped channel order would
    // fail here; white could not show it.
    EXPECT_FLOAT_EQ(front.Color[2], 0.0f);
    EXPECT_EQ(korpus.Transparency, 100);
    EXPECT_EQ(front.Transparency, 50);
    manager.DeleteAll();
}

}  // namespace
