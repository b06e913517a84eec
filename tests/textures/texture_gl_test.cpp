#include "catalogue/TilePicture.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "platform/image/Image.h"

#include "tests/support/gl_context.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/textures/picture_fixtures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace tp = tessavo::tilepicture;
using tessavo::test::GLTest;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
using textures_test::jpegOf;
using textures_test::twoColour;

// Draws the bound texture over the whole 64 x 64 framebuffer, texture (0,0)
// at the bottom-left.
void drawTexturedQuad() {
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(1, 0); glVertex2f(1, 0);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(0, 1);
    glEnd();
    glFinish();
}

struct Texels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // (0,0) is the texture's first row, the bottom of the picture.
    QRgb at(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return qRgba(p[0], p[1], p[2], p[3]);
    }
};

Texels readTexture(int id) {
    Texels t;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.h);
    t.rgba.resize(static_cast<std::size_t>(t.w) * t.h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    return t;
}

bool near(QRgb a, QRgb b, int tol = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

using TextureManagerGL = GLTest;

TEST_F(TextureManagerGL, UploadedBitmapDrawsTheRightWayUpOnAQuad) {
    TTextureManager m;
    QImage pic(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pic.setPixel(x, y, y < 4 ? (x < 4 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                     : (x < 4 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    const int id = m.UploadBitmap(pic);
    ASSERT_GT(id, 0);
    m.Bind(id);
    drawTexturedQuad();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    auto px = [&](int x, int y) { auto p = gl->pixel(x, y); return qRgb(p.r, p.g, p.b); };
    EXPECT_TRUE(near(px(16, 48), qRgb(255, 0, 0)));    // top-left of the picture
    EXPECT_TRUE(near(px(48, 48), qRgb(0, 255, 0)));    // top-right
    EXPECT_TRUE(near(px(16, 16), qRgb(0, 0, 255)));    // bottom-left
    EXPECT_TRUE(near(px(48, 16), qRgb(255, 255, 255)));
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    GLint levels1 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &levels1);
    EXPECT_EQ(levels1, 1) << "mipmaps down to 1 x 1";
}

TEST_F(TextureManagerGL, RowsOfAnyWidthArriveWholeAndInOrder) {
    // Rows of 3-byte pixels are 4-byte aligned only by chance (6 pixels: 18
    // bytes), and sides that are not powers of two are rescaled on the way
    // (5 -> 4, 6 -> 8, 12 -> 16): no row may be sheared or lost.
    TTextureManager m;
    auto rows = [](int w) {
        QImage im(w, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < w; ++x) im.setPixel(x, y, y % 2 ? qRgb(0, 200, 0) : qRgb(200, 0, 0));
        return im;
    };
    const struct {
        int width, textureWidth;
    } cases[] = {{8, 8}, {6, 8}, {5, 4}, {12, 16}};
    for (const auto& c : cases) {
        const Texels t = readTexture(m.UploadBitmap(rows(c.width)));
        ASSERT_EQ(t.w, c.textureWidth) << c.width;
        ASSERT_EQ(t.h, 4) << c.width;
        for (int y = 0; y < t.h; ++y) {
            // Texture row y is picture row 3 - y.
            const QRgb want = ((3 - y) % 2) ? qRgb(0, 200, 0) : qRgb(200, 0, 0);
            for (int x = 0; x < t.w; ++x)
                ASSERT_TRUE(near(t.at(x, y), want, 40)) << c.width << ": " << x << "," << y << " " << std::hex << t.at(x, y);
        }
    }
}

TEST_F(TextureManagerGL, PngKeepsAlphaAndBitmapsAreOpaque) {
    TTextureManager m;
    QImage png(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) png.setPixel(x, y, qRgba(10 * x, 20 * y, 30, 60 * x));
    const int id = m.AddTexture("overlay", png);
    ASSERT_GT(id, 0);
    EXPECT_EQ(m.GetTextureName(id), "overlay");
    GLint alphaBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_GT(alphaBits, 0);
    const Texels t = readTexture(id);
    ASSERT_EQ(t.w, 4);
    EXPECT_EQ(t.at(3, 3), qRgba(30, 0, 30, 180));   // picture (3, 0)
    EXPECT_EQ(t.at(2, 0), qRgba(20, 60, 30, 120));  // picture (2, 3)
    EXPECT_EQ(m.AddTexture("null", QImage()), 0);

    const int rgb = m.UploadPng(twoColour(4, 4, qRgb(1, 2, 3), qRgb(1, 2, 3)));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(rgb));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_EQ(alphaBits, 0);
    EXPECT_EQ(m.UploadBitmap(QImage()), 0);
}

TEST_F(TextureManagerGL, PictureFilesAreUploadedOnceAndBadOnesGiveNoTexture) {
    TempDir dir;
    TTextureManager m;
    const auto png = dir / "kolory" / "oak.png";
    const auto jpg = dir / "kolory" / "pine.JPG";
    const auto bmp = dir / "kolory" / "ash.bmp";
    writeFile(png, tessavo::image::encode(twoColour(8, 8, qRgb(9, 9, 9), qRgb(9, 9, 9)), tessavo::image::Format::Png));
    writeFile(jpg, jpegOf(twoColour(16, 16, qRgb(250, 250, 0), qRgb(250, 250, 0))));
    writeFile(bmp, tessavo::image::encode(twoColour(8, 8, qRgb(0, 9, 0), qRgb(0, 9, 0)), tessavo::image::Format::Bmp));

    const int a = m.GetTexture("", png.string(), 0, false);
    const int b = m.GetTexture("", jpg.string(), 0, false);
    const int c = m.GetTexture("", bmp.string(), 0, false);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_TRUE(near(readTexture(b).at(8, 8), qRgb(250, 250, 0)));
    // Answered from the list the second time: the file is not read again.
    writeFile(png, "no longer a picture");
    EXPECT_EQ(m.GetTexture("", png.string(), 0, false), a);
    EXPECT_EQ(m.GetTextureName(a), png.string());
    EXPECT_EQ(m.GetTextureName(0), "");
    EXPECT_EQ(m.GetTextureName(987654), "");
    EXPECT_EQ(m.GetTextureNameOf(&b), jpg.string());
    EXPECT_EQ(m.GetTextureNameOf(nullptr), "");
    // Download only: nothing uploaded, even with the file there.
    const auto more = dir / "kolory" / "elm.png";
    writeFile(more, tessavo::image::encode(twoColour(8, 8, 0, 0), tessavo::image::Format::Png));
    EXPECT_EQ(m.GetTexture("", more.string(), 0, true), 0);
    EXPECT_EQ(m.Count(), 3);

    // Damaged or unknown pictures: no texture and nothing registered.
    const auto broken = dir / "kolory" / "broken.jpg";
    writeFile(broken, jpegOf(twoColour(64, 64, 0, 0)).substr(0, 200));
    const auto gif = dir / "kolory" / "anim.gif";
    writeFile(gif, "GIF89a....");
    const auto fake = dir / "kolory" / "fake.png";
    writeFile(fake, "\x89PNG\r\n\x1a\n but nothing after");
    EXPECT_EQ(m.GetTexture("", broken.string(), 0, false), 0);
    EXPECT_EQ(m.GetTexture("", gif.string(), 0, false), 0);
    EXPECT_EQ(m.GetTexture("", fake.string(), 0, false), 0);
    EXPECT_EQ(m.GetTexture("", (dir / "kolory" / "missing.png").string(), 0, false), 0);
    EXPECT_EQ(m.Count(), 3);

    // A texture kept (a mesh that stays binds it) is still there, and still
    // answers for its file.
    m.DeleteAll({b});
    EXPECT_EQ(m.Count(), 1);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(a)));
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(b)));
    EXPECT_EQ(m.GetTexture("", jpg.string(), 0, false), b);
    EXPECT_EQ(m.GetTextureName(b), jpg.string());

    m.DeleteAll();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(b)));
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(c)));
}

TEST_F(TextureManagerGL, PlainColourTexturesAreReusedNotLeaked) {
    TTextureManager m;
    const int red = m.GetTexture("", "", 0x0000FF, false);
    ASSERT_GT(red, 0);
    EXPECT_EQ(m.GetTexture("", "", 0x0000FF, false), red);
    EXPECT_EQ(m.Count(), 1);
    const int green = m.GetTexture("", "", 0x00FF00, false);
    EXPECT_NE(green, red);
    EXPECT_EQ(m.GetTexture("", "", 0x00FF00, true), 0);
    EXPECT_EQ(m.GetTextureName(red), "");
    const Texels t = readTexture(red);
    EXPECT_EQ(t.w, 64);
    EXPECT_EQ(t.at(10, 10), qRgba(255, 0, 0, 255));
    m.Bind(green);
    drawTexturedQuad();
    const auto p = gl->pixel(32, 32);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    m.DeleteAll({green});
    EXPECT_EQ(m.GetTexture("", "", 0x00FF00, false), green) << "kept";
    // After DeleteAll the colour is made again, not answered with a dead id.
    const int again = m.GetTexture("", "", 0x0000FF, false);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(again)));
}

TEST_F(TextureManagerGL, MissingPicturesAreFetchedFromTheCatalogueOrTheirAddress) {
    const std::string png = tessavo::image::encode(twoColour(8, 8, qRgb(0, 0, 250), qRgb(0, 0, 250)),
                                                   tessavo::image::Format::Png);
    tessavo::test::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/cat/kolory/walnut.png", [&](const httplib::Request&, httplib::Response& r) {
            r.set_content(png, "image/png");
        });
        s.Get("/elsewhere/w.png", [&](const httplib::Request&, httplib::Response& r) {
            r.set_content(png, "image/png");
        });
    });
    std::vector<std::string> asked;
    auto fetch = [&](bool full, const std::string& what, bool force, const std::filesystem::path& local) {
        asked.push_back((full ? "full " : "rel ") + what + (force ? " forced" : ""));
        httplib::Client client("127.0.0.1", server.port());
        auto res = client.Get(full ? what.substr(server.url("").size()) : "/cat/" + what);
        if (!res || res->status != 200) return false;
        writeFile(local, res->body);
        return true;
    };
    SetCatalogueDownloads({
        .Download = [&](const std::string& path, const std::filesystem::path& local, bool force,
                        TDownloadKind) { return fetch(false, path, force, local); },
        .DownloadAddress = [&](const std::string& address, const std::filesystem::path& local, bool force,
                               TDownloadKind) { return fetch(true, address, force, local); },
    });
    TempDir dir;
    TTextureManager m;
    const int rel = m.GetTexture("", (dir / "kolory" / "walnut.png").string(), 0, false);
    const int full = m.GetTexture(server.url("/elsewhere/w.png"), (dir / "kolory" / "w.png").string(), 0, false);
    const int none = m.GetTexture("", (dir / "kolory" / "gone.png").string(), 0, false);
    SetCatalogueDownloads({});
    EXPECT_GT(rel, 0);
    EXPECT_GT(full, 0);
    EXPECT_EQ(none, 0);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "rel kolory/walnut.png");
    EXPECT_EQ(asked[1], "full " + server.url("/elsewhere/w.png") + " forced");
    EXPECT_TRUE(near(readTexture(rel).at(2, 2), qRgb(0, 0, 250)));
}

TEST_F(TextureManagerGL, DestructorUnbindsAndSwitchesTexturingOff) {
    {
        TTextureManager m;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);
        m.Bind(m.GetTexture("", "", 0x123456, false));
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

// ---- tile textures -------------------------------------------------------------

struct TileTextureGL : GLTest {
    TempDir dir;
    TTileTreeNode node;
    std::unique_ptr<TTextureManager> manager;
    void SetUp() override {
        GLTest::SetUp();
        manager = std::make_unique<TTextureManager>();
    }
    void TearDown() override {
        manager.reset();
        GLTest::TearDown();
    }
    // A 300 x 600 mm tile (width x height) with a landscape picture, red on
    // the left, blue on the right.
    TTile* landscapeTile() {
        writeFile(dir / "t.jpg", tp::ScrambleJpeg(jpegOf(twoColour(600, 400, qRgb(250, 0, 0), qRgb(0, 0, 250)))));
        return textures_test::addTile(node, dir / "t.jpg", 300, 600);
    }
};

TEST_F(TileTextureGL, TileSizesTurnToMatchThePictureAndVariantsAreCached) {
    TTile* tile = landscapeTile();
    TTileTextureParameters plain;
    TTileTexture* t = tile->GetTexture(manager.get(), plain, 0, 0xFFFFFF);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->GLTextureId, 0);
    EXPECT_EQ(t->Width, 600);
    EXPECT_EQ(t->Height, 300);
    EXPECT_EQ(tile->width, 600);
    EXPECT_EQ(tile->height, 300);
    EXPECT_EQ(t->Name, "tile");
    EXPECT_EQ(tile->GetTexture(manager.get(), plain, 0, 0xFFFFFF), t);
    EXPECT_EQ(tile->textures.size(), 1u);
    const int plainId = t->GLTextureId;

    TTileTextureParameters turned;
    turned.Angle = 90;
    const int32_t g = 0, c = 0xFFFFFF;
    t->PrepareGLTexture(turned, &g, &c);
    EXPECT_EQ(t->Width, 300);
    EXPECT_EQ(t->Height, 600);
    const int turnedId = t->GLTextureId;
    EXPECT_NE(turnedId, plainId);
    ASSERT_NE(t->GetCurrentParameters(), nullptr);
    EXPECT_EQ(t->GetCurrentParameters()->Angle, 90);
    EXPECT_EQ(t->GetCurrentParameters()->Width, 300);
    // Known variants cost no upload.
    t->PrepareGLTexture(turned, &g, &c);
    t->PrepareGLTexture(plain, &g, &c);
    EXPECT_EQ(t->GLTextureId, plainId);
    EXPECT_EQ(t->Width, 600);
    t->PrepareGLTexture(turned, &g, &c);
    EXPECT_EQ(t->GLTextureId, turnedId);
    EXPECT_EQ(t->VariantCount(), 2);
    EXPECT_EQ(t->FindParameters(&plainId)->Angle, 0);
    const int nothing = 424242;
    EXPECT_EQ(t->FindParameters(&nothing), nullptr);

    // The quarter turn is to the left: the blue right half is now on top.
    const Texels tx = readTexture(turnedId);
    ASSERT_EQ(tx.w, 256);
    EXPECT_TRUE(near(tx.at(128, tx.h - 10), qRgb(0, 0, 250), 20));
    EXPECT_TRUE(near(tx.at(128, 10), qRgb(250, 0, 0), 20));
}

TEST_F(TileTextureGL, GroutAndAngleMakeTheirOwnTexture) {
    TTile* tile = landscapeTile();
    TTileTextureParameters p;
    p.Angle = 180;
    TTileTexture* t = tile->GetTexture(manager.get(), p, 4, 0x00FF00);  // 4 px of green grout
    ASSERT_GT(t->GLTextureId, 0);
    EXPECT_EQ(tile->textures.size(), 1u);
    EXPECT_EQ(t->VariantCount(), 2);  // the plain one made at set-up, then this one
    EXPECT_EQ(t->GetCurrentParameters()->GroutWidth, 4);
    EXPECT_EQ(t->GetCurrentParameters()->GroutColour, 0x00FF00);
    EXPECT_EQ(t->Width, 600);
    // 264 x 264 goes to GL scaled to 256: green all round, picture inside,
    // turned by half: red now on the right.
    const Texels tx = readTexture(t->GLTextureId);
    ASSERT_EQ(tx.w, 256);
    EXPECT_TRUE(near(tx.at(0, 0), qRgb(0, 255, 0), 30));
    EXPECT_TRUE(near(tx.at(255, 128), qRgb(0, 255, 0), 30));
    EXPECT_TRUE(near(tx.at(240, 128), qRgb(250, 0, 0), 30));
    EXPECT_TRUE(near(tx.at(15, 128), qRgb(0, 0, 250), 30));
}

TEST_F(TileTextureGL, TilesWithoutAUsablePictureGetATextureWithoutGLId) {
    writeFile(dir / "bad.jpg", "this is not a picture, scrambled or not");
    writeFile(dir / "tiny.jpg", tp::ScrambleJpeg(jpegOf(twoColour(2, 2, 0, 0))));
    for (const char* name : {"bad.jpg", "tiny.jpg", "missing.jpg"}) {
        TTile* tile = textures_test::addTile(node, dir / name, 300, 300);
        if (std::string(name) == "tiny.jpg") {
            tile->textureWidth = 2;  // keeps the picture at 2 x 2
            tile->textureHeight = 2;
        }
        TTileTextureParameters p;
        p.Angle = 90;
        TTileTexture* t = tile->GetTexture(manager.get(), p, 5, 0xFF0000);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_LE(t->GLTextureId, 0) << name;
        EXPECT_EQ(t->VariantCount(), 0) << name;
        EXPECT_EQ(tile->GetTexture(manager.get(), p, 5, 0xFF0000), t) << name;
        // It still stands for what it was asked for: a surface laid with it
        // keeps its angle and grout until a picture comes.
        const TTileTextureParameters* asked = t->GetCurrentParameters();
        ASSERT_NE(asked, nullptr) << name;
        EXPECT_EQ(asked->Angle, 90) << name;
        EXPECT_EQ(asked->GroutWidth, 5) << name;
        EXPECT_EQ(asked->GroutColour, 0xFF0000) << name;
        TTileTexture fresh;
        EXPECT_FALSE(fresh.InitFromTile(tile, manager.get())) << name;
    }
    TTileTexture t;
    EXPECT_FALSE(t.InitFromTile(nullptr, manager.get()));
}

TEST(TileTexturePixels, GroutBorderSurroundsThePicture) {
    QImage pic = twoColour(256, 256, qRgb(10, 20, 30), qRgb(10, 20, 30));
    TTileTexture::AddGroutBorder(pic, 2, 0x0000FF);  // red grout
    ASSERT_EQ(pic.size(), QSize(260, 260));
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(259, 130), QPoint(130, 258)})
        EXPECT_EQ(pic.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(pic.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(pic.pixel(257, 257), qRgb(10, 20, 30));
    for (int g : {0, -3}) {
        QImage same = twoColour(5, 7, 0, 0);
        TTileTexture::AddGroutBorder(same, g, 0xFF);
        EXPECT_EQ(same.size(), QSize(5, 7));
    }
}

TEST(TileTexturePixels, RotateAndOrientTurnsThePictureAndSetsTheSize) {
    struct Case {
        int angle;
        QSize size;       // picture after the turn
        float w, h;       // texture size (mm) for a 600 x 300 tile, landscape picture
    } cases[] = {{0, {6, 4}, 600, 300}, {90, {4, 6}, 300, 600}, {180, {6, 4}, 600, 300},
                 {270, {4, 6}, 300, 600}, {45, {6, 4}, 123, 456}};
    for (const auto& c : cases) {
        TTileTexture t;
        t.Width = 123;
        t.Height = 456;
        QImage pic = twoColour(6, 4, qRgb(255, 0, 0), qRgb(0, 0, 255));
        // Without a tile the texture's own size is the tile's.
        TTileTexture seed;
        seed.Width = 600;
        seed.Height = 300;
        TTileTextureParameters p;
        p.Angle = c.angle;
        if (c.angle == 45) {
            t.RotateAndOrient(pic, p);
        } else {
            seed.RotateAndOrient(pic, p);
            t.Width = seed.Width;
            t.Height = seed.Height;
        }
        EXPECT_EQ(pic.size(), c.size) << c.angle;
        EXPECT_EQ(t.Width, c.w) << c.angle;
        EXPECT_EQ(t.Height, c.h) << c.angle;
    }
    // A square picture counts as landscape on both sides of the tile's set-up.
    EXPECT_TRUE(TileKeepsOrientation(600, 300, 1.0f));
    EXPECT_FALSE(TileKeepsOrientation(300, 600, 1.0f));
    EXPECT_TRUE(TileKeepsOrientation(300, 600, 0.5f));
    EXPECT_FALSE(TileKeepsOrientation(600, 300, 0.5f));
}

}  // namespace
