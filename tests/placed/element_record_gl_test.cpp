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

// Builds small models whose layers carry real textures, writes them through an element record and
// checks both the raw bytes and what the reader makes of them. Each test registers a picture under
// a file path, hands the texture id and the manager to a layer, and takes the looks from the model
// into a placed element before writing. The stream is then rewound and read back. Expected bytes
// are spelled out by hand, so a mistake shared by writer and reader still shows.
template <std::size_t N>
std::string B(const char (&s)[N])
{
    // The length comes from the array, not from a search for a terminator, so zero bytes inside
    // the literal survive; only the closing one is dropped.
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
    e.Looks = LooksOfModel(object);

    TMemoryStream s;
    ASSERT_TRUE(WriteElementRecord(&e, &s));
    // Only the section at the end is compared. FRONT takes 9 + 14 + 8 + 12 = 43 bytes, its three
    // colour floats being -1 for "no colour"; BODY takes 8 + 4 + 8 + 12 = 32. The texture name has
    // lost its folder and its last extension only, so "oak.veneer" keeps its dot.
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
    // Must stop the test here: with a shorter record the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(bytes.size(), expectedTail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expectedTail.size()), expectedTail);

    // Writing leaves the position behind the record, and the reader starts at the current
    // position.
    s.SetPosition(0);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, kElementRecordVersion, r), ElementRecordError::None);
    ASSERT_TRUE(r.SavedLayerTextures);
    // Each layer gives two items: layer name with width, then texture name with height. The
    // coloured BODY leaves both names blank.
    EXPECT_EQ(*r.SavedLayerTextures,
              (TSavedLayerTextures{{"FRONT", 600}, {"oak.veneer", 300}, {"", 100}, {"", 100}}));
    ASSERT_EQ(r.LayerColours.count("BODY"), 1u);
    EXPECT_EQ(r.LayerColours.at("BODY").r, 1.0f);
    manager.DeleteAll();
}

// Texture files have native (UTF-8) names; the record, like every string of
// the project file, holds single-byte text, so "Dąb" is written as 3 bytes.
TEST_F(ElementRecordGL, PolishTextureNamesAreWrittenAsSingleByteText)
{
    struct Case {
        const char* file;   // UTF-8, as the catalogue stores it
        std::string stored; // Windows-1250
    };
    // The literals are split after some hex escapes because a following letter such as "b" or "d"
    // would be read as one more hex digit.
    const Case cases[] = {
        {"/cache/kolory/D\u0105b.jpg", B("D\xB9" "b")},
        {"/cache/kolory/\u0179r\u00F3d\u0142o.wi\u015Bnia.png", B("\x8Fr\xF3" "d\xB3o.wi\x9Cnia")},
        {"/cache/kolory/plain.jpg", "plain"},
    };
    TTextureManager manager;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    for (const Case& c : cases) {
        const int id = manager.AddTexture(c.file, picture);
        ASSERT_NE(id, 0);
        TObject3D object;
        TObject3DLayer* front = object.AddNewLayer();
        // These bytes are not valid UTF-8 and must reach the record unchanged; only the texture
        // name is converted.
        front->SetName(B("FRONT_\xA3\xF3\xBF" "ko"));   // a layer name in the model's own bytes
        front->Params.TextureId = id;
        front->Params.TextureManager = &manager;
        front->TextureWidth = 200;
        front->TextureHeight = 100;

        TElement catalogue;
        catalogue.GetBaseData()->Id = 7;
        TElementEx e(&catalogue);
        e.Looks = LooksOfModel(object);
        TMemoryStream s;
        ASSERT_TRUE(WriteElementRecord(&e, &s));

        const std::string bytes = s.ToString();
        // Writes the length as one byte and three zeros, which holds for texts up to 255 bytes:
        // the stored "Dąb" becomes 03 00 00 00 44 B9 62.
        auto text = [](const std::string& t) {
            return std::string(1, static_cast<char>(t.size())) + B("\x00\x00\x00") + t;
        };
        // Layer name, texture name, width 200 and height 100; the colours behind them are not part
        // of the search.
        const std::string entry = text(B("FRONT_\xA3\xF3\xBF" "ko")) + text(c.stored) +
                                  B("\xC8\x00\x00\x00" "\x64\x00\x00\x00");
        EXPECT_NE(bytes.find(entry), std::string::npos) << c.file;

        s.SetPosition(0);
        TElementRecord r;
        ASSERT_EQ(ReadElementRecord(s, kElementRecordVersion, r), ElementRecordError::None);
        ASSERT_TRUE(r.SavedLayerTextures);
        ASSERT_EQ(r.SavedLayerTextures->size(), 2u);
        // Item 1 is the texture name. The reader hands back the stored single-byte text and does
        // not turn it into UTF-8 again.
        EXPECT_EQ((*r.SavedLayerTextures)[1].Text, c.stored) << c.file;
    }
    manager.DeleteAll();
}

}  // namespace
