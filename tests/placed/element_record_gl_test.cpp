// A textured layer in the element record: its texture name comes from the
// texture manager's registered file name, which needs real GL textures.
#include "catalogue/ElementRecord.h"

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"

#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/gl_context.h"

namespace {

template <std::size_t N>
std::string B(const char (&s)[N])
{
    return std::string(s, N - 1);
}

using ElementRecordGL = tessavo::test::GLTest;

TEST_F(ElementRecordGL, TexturedLayerWritesItsTextureNameAndSize)
{
    TTextureManager manager;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::darkYellow);
    const int id = manager.AddTexture("/cache/catalogue/kolory/oak.veneer.jpg", picture);
    ASSERT_NE(id, 0);

    TObject3D object;
    TObject3DLayer* front = object.AddNewLayer();
    front->SetName("FRONT");
    front->Params.TextureId = id;
    front->Params.TextureManager = &manager;
    front->Params.Color[0] = 0.5f;  // a textured layer writes no colour
    front->TextureWidth = 600;
    front->TextureHeight = 300;
    TObject3DLayer* body = object.AddNewLayer();
    body->SetName("BODY");
    body->Params.TextureManager = &manager;  // a manager but no texture: coloured
    body->Params.Color[0] = 1.0f;

    TElement catalogue;
    catalogue.GetBaseData()->Id = 1;
    catalogue.GetBaseData()->SetSize(100, 100, 100);
    TElementEx e(&catalogue);
    e.X = e.Y = 0;
    e.Object3D = &object;

    TMemoryStream s;
    ASSERT_TRUE(WriteElementRecord(&e, &s));
    e.Object3D = nullptr;
    const std::string expectedTail = B("\x0F\x00\x00\x00" "COLOURS_SECTION"
                                       "\x4B\x00\x00\x00"  // 43 + 32 bytes
                                       "\x05\x00\x00\x00" "FRONT"
                                       "\x0A\x00\x00\x00" "oak.veneer"
                                       "\x58\x02\x00\x00"
                                       "\x2C\x01\x00\x00"
                                       "\x00\x00\x80\xBF" "\x00\x00\x80\xBF" "\x00\x00\x80\xBF"
                                       "\x04\x00\x00\x00" "BODY"
                                       "\x00\x00\x00\x00"
                                       "\x64\x00\x00\x00"
                                       "\x64\x00\x00\x00"
                                       "\x00\x00\x80\x3F" "\x00\x00\x00\x00" "\x00\x00\x00\x00");
    const std::string bytes = s.ToString();
    ASSERT_GE(bytes.size(), expectedTail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expectedTail.size()), expectedTail);

    s.SetPosition(0);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, kElementRecordVersion, r), ElementRecordError::None);
    ASSERT_TRUE(r.SavedLayerTextures);
    EXPECT_EQ(*r.SavedLayerTextures,
              (TSavedLayerTextures{{"FRONT", 600}, {"oak.veneer", 300}, {"", 100}, {"", 100}}));
    ASSERT_EQ(r.LayerColours.count("BODY"), 1u);
    EXPECT_EQ(r.LayerColours.at("BODY").r, 1.0f);
    manager.DeleteAll();
}

}  // namespace
