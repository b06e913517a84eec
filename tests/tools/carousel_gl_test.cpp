// The picture carousel drawn on a real GL context and read back: where the
// front picture, its neighbours and the mirror images land, their alphas, the
// frame, how many pictures a frame draws, and the texture cache.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "tools/carousel/Carousel.h"
#include "tools/carousel/TexturesManager.h"

using namespace tessavo::tools;
using Rgba = tessavo::test::HeadlessGL::Rgba;

namespace {

constexpr int kSize = 200;

QImage Solid(QColor c)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Pixel of the view at NDC (x, y); the view spans -1..1 on both axes.
int Px(double ndc) { return static_cast<int>((ndc + 1.0) * kSize / 2); }

::testing::AssertionResult Near(Rgba p, int r, int g, int b, int tolerance = 3)
{
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p.r) << ", " << int(p.g) << ", " << int(p.b)
                                         << "), wanted (" << r << ", " << g << ", " << b << ")";
}

class CarouselGL : public tessavo::test::GLTest {
protected:
    CarouselGL() : GLTest(kSize, kSize) {}
    void SetUp() override
    {
        GLTest::SetUp();
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        carousel = std::make_unique<OpenGL>(surface.get(), kSize, kSize);
        carousel->BackgroundColor = 0x000000;   // black, so alphas read as brightness
    }
    void TearDown() override
    {
        carousel.reset();
        surface.reset();
        GLTest::TearDown();
    }
    Rgba At(double x, double y) { return gl->pixel(Px(x), Px(y)); }

    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<OpenGL> carousel;
};

}  // namespace

TEST_F(CarouselGL, FrontPictureNeighboursAndMirrors)
{
    const QImage red = Solid(Qt::red), green = Solid(Qt::green), blue = Solid(Qt::blue);
    carousel->AddPicture("r.jpg", &red);
    carousel->AddPicture("g.jpg", &green);
    carousel->AddPicture("b.jpg", &blue);
    carousel->SetPosition(1);
    carousel->Render(true);
    EXPECT_EQ(surface->presentCount(), 1);
    EXPECT_EQ(carousel->LastDrawn(), (std::vector<int>{1, 2, 0}));

    // The row sits 0.25 above the middle; the front picture is 0.405 wide and
    // 1.08 high, opaque.
    EXPECT_TRUE(Near(At(0, 0.25), 0, 255, 0));
    EXPECT_TRUE(Near(At(0.18, 0.7), 0, 255, 0));
    EXPECT_TRUE(Near(At(0.25, 0.25), 0, 0, 0)) << "beside the front picture";
    EXPECT_TRUE(Near(At(0, 0.85), 0, 0, 0)) << "above it";
    // Its frame comes out white: lighting turns every colour white but keeps alpha.
    const double frameTop = 0.25 + 0.54 * 1.04;
    EXPECT_TRUE(Near(At(0.05, frameTop), 255, 255, 255, 40));

    // The neighbours stand 0.42 out, shrunk to 0.315 and at alpha 0.6.
    EXPECT_TRUE(Near(At(-0.42, 0.25), 153, 0, 0));
    EXPECT_TRUE(Near(At(0.42, 0.25), 0, 0, 153));
    EXPECT_TRUE(Near(At(-0.42, 0.25 + 0.315 * 1.2 + 0.03), 0, 0, 0)) << "neighbours are smaller";

    // The mirror image starts below the picture at alpha 0.4 and fades out.
    const double mirrorTop = 0.25 + 0.54 * (-1.15);
    const Rgba near = At(0, mirrorTop - 0.02);
    const Rgba far = At(0, mirrorTop - 0.5);
    EXPECT_TRUE(Near(near, 0, 99, 0, 8));
    EXPECT_GT(near.g, far.g + 30);
    EXPECT_EQ(near.r, 0);
}

TEST_F(CarouselGL, BetweenTwoPicturesNoneIsInFront)
{
    const QImage red = Solid(Qt::red), green = Solid(Qt::green);
    carousel->AddPicture("r.jpg", &red);
    carousel->AddPicture("g.jpg", &green);
    carousel->SetPosition(0.5);
    carousel->Render(false);
    EXPECT_EQ(surface->presentCount(), 0);
    // Position 0.5 rounds to picture 1; both are translucent and unframed.
    EXPECT_EQ(carousel->LastDrawn(), (std::vector<int>{1, 0}));
    const double x1 = 0.5 * 0.12 + 0.15;
    EXPECT_TRUE(Near(At(x1, 0.25), 0, 153, 0));
    EXPECT_TRUE(Near(At(-x1, 0.25), 153, 0, 0));
}

TEST_F(CarouselGL, AFrameDrawsSixteenPicturesEachSide)
{
    const QImage grey = Solid(Qt::gray);
    for (int i = 0; i < 40; ++i)
        carousel->AddPicture(QString("p%1.jpg").arg(i), &grey);
    struct Case {
        double position;
        int first, last;
    };
    for (const Case c : {Case{20, 4, 36}, Case{0, 0, 16}, Case{39, 23, 39}, Case{2.6, 0, 19}}) {
        carousel->SetPosition(c.position);
        carousel->Render(true);
        const std::vector<int>& drawn = carousel->LastDrawn();
        const int front = static_cast<int>(std::floor(c.position + 0.5));
        std::vector<int> expected;
        for (int i = front; i <= c.last; ++i)
            expected.push_back(i);
        for (int i = front - 1; i >= c.first; --i)
            expected.push_back(i);
        EXPECT_EQ(drawn, expected) << "position " << c.position;
    }
}

TEST_F(CarouselGL, NoPicturesDrawsTheBackgroundOnly)
{
    carousel->BackgroundColor = 0x00332211;   // 0x00BBGGRR
    carousel->Render(true);
    EXPECT_TRUE(carousel->LastDrawn().empty());
    EXPECT_TRUE(Near(At(0, 0.25), 0x11, 0x22, 0x33, 0));
}

TEST_F(CarouselGL, PicturesComeBackWithANewContext)
{
    const QImage red = Solid(Qt::red);
    carousel->AddPicture("r.jpg", &red);
    const GLuint before = carousel->PictureTexture(0);
    EXPECT_NE(before, 0u);
    EXPECT_TRUE(glIsTexture(before));
    carousel->ContextLost();
    EXPECT_FALSE(glIsTexture(before));
    EXPECT_EQ(carousel->PictureTexture(0), 0u);
    carousel->Render(true);   // nothing to draw on
    EXPECT_TRUE(carousel->LastDrawn().empty());

    ASSERT_TRUE(carousel->InitContext());
    carousel->SetSize(kSize, kSize);
    EXPECT_NE(carousel->PictureTexture(0), 0u);
    carousel->Render(true);
    EXPECT_TRUE(Near(At(0, 0.25), 255, 0, 0));
}

TEST_F(CarouselGL, PicturesAddedBeforeAContextWaitForIt)
{
    OpenGL waiting(nullptr, kSize, kSize);
    const QImage blue = Solid(Qt::blue);
    waiting.AddPicture("b.jpg", &blue);
    EXPECT_EQ(waiting.PictureCount(), 1);
    EXPECT_EQ(waiting.PictureTexture(0), 0u);
    waiting.SetWindow(surface.get());
    ASSERT_TRUE(waiting.InitContext());
    waiting.SetSize(kSize, kSize);
    waiting.BackgroundColor = 0;
    waiting.Render(true);
    EXPECT_TRUE(Near(At(0, 0.25), 0, 0, 255));
}

TEST_F(CarouselGL, TextureCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpg = dir.filePath("tile.jpg");
    const QString png = dir.filePath("see-through.png");
    ASSERT_TRUE(Solid(Qt::red).save(jpg, "JPG"));
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 255, 64));
    ASSERT_TRUE(clear.save(png, "PNG"));

    TexturesManager textures;
    // Files are loaded once per name, whatever its case.
    const GLuint a = textures.LoadTexture(jpg);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(textures.LoadTexture(jpg), a);
    EXPECT_EQ(textures.LoadTexture(jpg.toUpper() == jpg ? jpg : jpg.left(jpg.size() - 3) + "JPG"), a);
    // Pictures added directly are never looked up.
    const QImage green = Solid(Qt::green);
    const GLuint b1 = textures.AddTexture("same", &green);
    const GLuint b2 = textures.AddTexture("same", &green);
    EXPECT_NE(b1, b2);
    EXPECT_EQ(textures.AddTexture("none", nullptr), 0u);

    auto level0 = [](GLuint t, GLenum query) {
        glBindTexture(GL_TEXTURE_2D, t);
        GLint v = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, query, &v);
        return v;
    };
    // A PNG keeps its transparency; a missing file or another type stands in
    // as a white 64 x 64 card.
    const GLuint p = textures.LoadTexture(png);
    EXPECT_GT(level0(p, GL_TEXTURE_ALPHA_SIZE), 0);
    const GLuint missing = textures.LoadTexture(dir.filePath("missing.jpg"));
    const GLuint other = textures.LoadTexture(dir.filePath("tile.gif"));
    for (GLuint t : {missing, other}) {
        EXPECT_EQ(level0(t, GL_TEXTURE_WIDTH), 64);
        EXPECT_EQ(level0(t, GL_TEXTURE_HEIGHT), 64);
    }
    EXPECT_EQ(textures.Count(), 6);
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<GLuint> names{a, b1, b2, p, missing, other};
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

TEST_F(CarouselGL, DrawingAnRgbaPictureUsesItsFixedAlpha)
{
    // A picture with an alpha channel is drawn at alpha 200 / 255 whatever
    // its own alpha, the way the carousel's pictures always were.
    QImage argb(8, 8, QImage::Format_ARGB32);
    argb.fill(qRgba(255, 255, 255, 255));
    carousel->AddPicture("white.png", &argb);
    carousel->Render(true);
    EXPECT_TRUE(Near(At(0, 0.25), 200, 200, 200, 3));
}
