// Long tiles laid on the floor at 45 degrees, seen from inside the room at
// eye height as the 3D view shows them. Tile pictures come as 256 x 256
// whatever the tile's proportions, so a 200 x 1200 plank's texture is six
// times denser across the plank than along it; the grout at the planks' short
// ends must still show as a thin line, not as a wide light streak.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>

#include <algorithm>
#include <vector>

#include "catalogue/TileTexture.h"
#include "tests/document/tiles_fixture.h"
#include "view3d/MyOpenGL.h"
#include "view3d/Kamera.h"

namespace {

constexpr int kWidth = 960, kHeight = 540;

class TileFloorAtASlant : public tilestest::TilesGL {
protected:
    TileFloorAtASlant() : TilesGL(kWidth, kHeight) {}

    // A dark plank of 200 x 1200 mm with a square picture, as the catalogue
    // gives it, on the whole floor at the angle, with 2 pixels of white grout.
    void LayPlanks(float angle)
    {
        TTile* plank = Tile("Blue");
        plank->width = 200;
        plank->height = 1200;
        plank->textureBitmap = std::make_unique<QImage>(256, 256, QImage::Format_RGB32);
        plank->textureBitmap->fill(qRgb(40, 36, 32));
        plank->aspectRatio = 1.0f / 6.0f;  // the picture file's proportions
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        LayOnFloor(0, plank, angle);
    }

    // Standing in the room 2.9 m from wall 0, eyes at 1.3 m, looking at the
    // foot of the wall.
    QImage Frame()
    {
        Kamera& c = View()->GetCamera();
        c.SetEye(Punkt(-2.0, 2.9, 1.3));
        const Punkt d = Punkt(-2.0, 0.0, 0.0) - c.GetEye();
        c.SetDistance(Length(d));
        c.SetDirection(d * (1.0 / Length(d)));
        c.UpdateUpVector();
        View()->Render(true, false);
        const std::vector<std::uint8_t> pixels = gl->readPixels();
        return QImage(pixels.data(), kWidth, kHeight, QImage::Format_RGBA8888).mirrored();
    }

    // The longest stretch of grout-lit pixels down any column of the middle
    // of the floor (further off everything merges, nearer every line is
    // wide). Lit is brighter than the floor's own shade, the commonest one.
    static int LongestLitRun(const QImage& frame)
    {
        const int top = kHeight * 6 / 10, bottom = kHeight * 9 / 10;
        std::vector<int> shades(256, 0);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                ++shades[static_cast<std::size_t>(qGray(frame.pixel(x, y)))];
        const int floor = static_cast<int>(std::max_element(shades.begin(), shades.end()) - shades.begin());
        int longest = 0;
        for (int x = 0; x < kWidth; ++x) {
            int run = 0;
            for (int y = top; y < bottom; ++y) {
                run = qGray(frame.pixel(x, y)) > floor + 4 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }
};

}  // namespace

TEST_F(TileFloorAtASlant, TheGroutOfLongTilesAt45DegreesStaysAThinLine)
{
    LayPlanks(45.0f);
    const int longest = LongestLitRun(Frame());
    ASSERT_GE(longest, 3) << "no grout shows";
    // The grout at the planks' ends crosses a column of this part of the
    // floor in about a dozen pixels; blurred by the mipmaps of the squeezed
    // picture it spread over twice as many.
    EXPECT_LE(longest, 18) << "light streaks along the grout";
}

// Only textures squeezed by their tile's proportions are filtered along the
// slant: it costs the software renderer time on every pixel they cover.
TEST_F(TileFloorAtASlant, OnlyLongTilesAreFilteredAlongTheSlant)
{
    LayPlanks(45.0f);
    LayOnFloor(0, Tile("White"), 45.0f);  // 200 x 200
    const int square = doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId;
    LayOnFloor(0, Tile("Blue"), 45.0f);  // the plank again
    const int plank = doc->SceneFollower().Scene().Floor()->Layer(0)->Params.TextureId;
    ASSERT_GT(square, 0);
    ASSERT_GT(plank, 0);
    // The layer's id is the tile key's: the texture it draws with is what
    // the manager binds for it.
    TTextureManager* textures = doc->SceneFollower().GetRenderer()->GetTextureManager();
    auto anisotropy = [textures](int id) {
        GLfloat a = 0.0f;
        textures->Bind(id);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &a);
        textures->Unbind();
        return a;
    };
    EXPECT_EQ(anisotropy(square), 1.0f);
    EXPECT_GT(anisotropy(plank), 1.0f);
}
