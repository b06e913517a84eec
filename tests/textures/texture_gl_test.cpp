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

#include <algorithm>
#include <cstring>
#include <set>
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
    // A 300 x 200 mm tile with an uneven picture of its proportions, so that
    // a wrong turn or a shifted frame shows.
    TTile* unevenTile(const std::string& file = "u.jpg") {
        QImage picture(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x < 100 ? 240 : 30, (y * 255) / 199, ((x / 20 + y / 20) % 2) * 200 + 20));
        writeFile(dir / file, tp::ScrambleJpeg(jpegOf(picture)));
        return textures_test::addTile(node, dir / file, 300, 200);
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
    const Texels tx = readTexture(manager->OwnPixels(turnedId));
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
    EXPECT_EQ(t->VariantCount(), 1);  // only the one asked for: no plain one made at set-up
    EXPECT_EQ(t->GetCurrentParameters()->GroutWidth, 4);
    EXPECT_EQ(t->GetCurrentParameters()->GroutColour, 0x00FF00);
    EXPECT_EQ(t->Width, 600);
    // 264 x 264 goes to GL scaled to 256: green all round, picture inside,
    // turned by half: red now on the right.
    const Texels tx = readTexture(manager->OwnPixels(t->GLTextureId));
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

// GL textures whose level 0 is w x h among the names 1..upTo: what holds
// pictures of that size.
int texturesOfSize(GLuint upTo, int w, int h) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    int n = 0;
    for (GLuint id = 1; id <= upTo; ++id) {
        if (!glIsTexture(id)) continue;
        glBindTexture(GL_TEXTURE_2D, id);
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        if (tw == w && th == h) ++n;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return n;
}

TEST_F(TileTextureGL, KeysOfOnePictureShareOneDecodeAndOneUpload) {
    TTile* tile = landscapeTile();
    // Every key a grout colour of its own, as when each wall zone has one,
    // and the four turns among them.
    constexpr int kKeys = 150;
    std::set<int> ids;
    for (int i = 0; i < kKeys; ++i) {
        TTileTextureParameters p;
        p.Angle = 90 * (i % 4);
        const int32_t colour = (i * 3) | ((255 - i) << 8) | (((i * 37) & 0xFF) << 16);
        TTileTexture* t = tile->GetTexture(manager.get(), p, 2, colour);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(t->GLTextureId, 0) << i;
        ASSERT_NE(t->GetCurrentParameters(), nullptr);
        EXPECT_EQ(t->GetCurrentParameters()->GroutColour, colour);
        ids.insert(t->GLTextureId);
        // A second decode of the picture would find this.
        if (i == 0) writeFile(dir / "t.jpg", "no longer a picture");
    }
    EXPECT_EQ(tile->textures.size(), static_cast<std::size_t>(kKeys));
    // Each key keeps an id of its own (the meshes and the document tell
    // keys apart by it) ...
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kKeys));
    // ... but the picture is in GL once (GL hands out names counting up:
    // every texture made so far has one below the next).
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(texturesOfSize(next + 64, 256, 256), 1);
    EXPECT_EQ(manager->TilePictureUploads(), 1);
    // Grout of another width is another picture; a known key costs nothing.
    TTileTextureParameters p;
    tile->GetTexture(manager.get(), p, 5, 0x123456);
    tile->GetTexture(manager.get(), p, 2, 0);
    EXPECT_EQ(manager->TilePictureUploads(), 2);
}

// Draws the texture of `id` over the 64 x 64 framebuffer, `repeats` times
// each way from texture coordinate `from`, tinted as a lit surface is,
// either bound through the manager as a mesh layer binds it or bound
// plainly; returns the pixels.
std::vector<std::uint8_t> drawTile(tessavo::test::HeadlessGL& gl, TTextureManager& m, int id, bool throughManager,
                                   float from, float repeats) {
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (throughManager) {
        m.Bind(id);
    } else {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.9f, 0.6f, 1.0f, 1.0f);
    const float to = from + repeats;
    glBegin(GL_QUADS);
    glTexCoord2f(from, from); glVertex2f(0, 0);
    glTexCoord2f(to, from); glVertex2f(1, 0);
    glTexCoord2f(to, to); glVertex2f(1, 1);
    glTexCoord2f(from, to); glVertex2f(0, 1);
    glEnd();
    if (throughManager) m.Unbind();
    glDisable(GL_TEXTURE_2D);
    glFinish();
    return gl.readPixels();
}

struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference differenceOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    long sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        const int e = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.largest = std::max(d.largest, e);
        sum += e;
    }
    d.mean = a.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(a.size() / 4 * 3);
    return d;
}

TEST_F(TileTextureGL, GroutColoursAndTurnsLookAsTheirOwnUploadDid) {
    TTile* tile = unevenTile();
    struct Case {
        int angle, grout;
        int32_t colour;  // 0xBBGGRR
    } cases[] = {{0, 2, 0x0000FF}, {90, 2, 0x00FF00}, {180, 4, 0xFF8000}, {270, 3, 0x808080},
                 {90, 6, 0xFFFFFF}, {0, 1, 0x000000}, {270, 0, 0x00FFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ", grout " + std::to_string(c.grout) + " of " +
                     std::to_string(c.colour));
        TTileTextureParameters p;
        p.Angle = c.angle;
        TTileTexture* t = tile->GetTexture(manager.get(), p, c.grout, c.colour);
        ASSERT_GT(t->GLTextureId, 0);
        const int id = t->GLTextureId;
        // Far (mipmapped, four repeats with their grout between) and near
        // (a corner where four repeats meet, magnified).
        const auto farShared = drawTile(*gl, *manager, id, true, 0.0f, 4.0f);
        const auto nearShared = drawTile(*gl, *manager, id, true, 0.9f, 0.2f);
        // The key's picture framed in its grout and uploaded on its own, as
        // each key once was.
        const int own = manager->OwnPixels(id);
        ASSERT_GT(own, 0);
        EXPECT_EQ(manager->OwnPixels(id), own);
        const auto farOwn = drawTile(*gl, *manager, own, false, 0.0f, 4.0f);
        const auto nearOwn = drawTile(*gl, *manager, own, false, 0.9f, 0.2f);
        // Bound through the manager now, it is its own upload.
        EXPECT_EQ(drawTile(*gl, *manager, id, true, 0.0f, 4.0f), farOwn);
        // Where the picture meets its grout the scaling's filter rings a
        // little past either side: an upload of its own adds the two up
        // before they are held to 0..255, the shared picture holds each
        // half. Near, a few pixels along the frame's edge differ by up to a
        // tenth of the contrast there; the rest is the same to a unit or two.
        const Difference far = differenceOf(farShared, farOwn), close = differenceOf(nearShared, nearOwn);
        EXPECT_LE(far.largest, 4);
        EXPECT_LE(far.mean, 0.5);
        EXPECT_LE(close.largest, 32);
        EXPECT_LE(close.mean, 1.5);
        // The grout shows where four repeats meet: the middle of the near view.
        if (c.grout >= 2) {
            const std::size_t middle = (32 * 64 + 32) * 4;
            const QRgb tinted = qRgb(static_cast<int>((c.colour & 0xFF) * 0.9f + 0.5f),
                                     static_cast<int>(((c.colour >> 8) & 0xFF) * 0.6f + 0.5f),
                                     (c.colour >> 16) & 0xFF);
            EXPECT_TRUE(near(qRgb(nearShared[middle], nearShared[middle + 1], nearShared[middle + 2]), tinted, 12));
        }
    }
}

TEST_F(TileTextureGL, AGroutedKeyLeavesNoStateForWhatIsDrawnNext) {
    TTile* tile = landscapeTile();
    TTileTextureParameters p;
    TTileTexture* t = tile->GetTexture(manager.get(), p, 3, 0x00FF00);
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    const int plain = manager->AddTexture("grey.bmp", grey);
    // Drawn straight and from a display list, as the 3D view draws.
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "from a list" : "straight");
        const GLuint compiled = list ? glGenLists(1) : 0;
        if (list) glNewList(compiled, GL_COMPILE);
        manager->Bind(t->GLTextureId);
        manager->Unbind();
        if (list) {
            glEndList();
            glCallList(compiled);
            glDeleteLists(compiled, 1);
        }
        // An untextured surface has its own colour ...
        glViewport(0, 0, 64, 64);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, 1, 0, 1);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1.0f, 0.0f, 0.0f);
        glRectf(0, 0, 1, 1);
        glFinish();
        const auto red = gl->pixel(32, 32);
        EXPECT_EQ(red.r, 255);
        EXPECT_EQ(red.g, 0);
        EXPECT_EQ(red.b, 0);
        // ... and a plain texture its own picture, tinted.
        const auto drawn = drawTile(*gl, *manager, plain, true, 0.0f, 1.0f);
        const std::size_t middle = (32 * 64 + 32) * 4;
        EXPECT_TRUE(near(qRgb(drawn[middle], drawn[middle + 1], drawn[middle + 2]), qRgb(90, 60, 100), 2));
    }
}

// A tile's texture keeps its keys from one view to the next (the tile
// catalogue outlives the views), and a view may go and another come, each
// with a texture manager of its own, on contexts that share their textures
// as the program's do. Whichever view draws a key, it is that key.
TEST_F(TileTextureGL, AKeyShowsItsOwnPictureTurnAndGroutWhicheverViewDrawsIt) {
    TTile* tile = unevenTile();
    struct Key {
        int angle, grout;
        int32_t colour;  // 0xBBGGRR
    };
    // Far (the turn of four repeats) and near (the grout where they meet).
    auto look = [](tessavo::test::HeadlessGL& context, TTextureManager& m, int id) {
        std::vector<std::uint8_t> pixels = drawTile(context, m, id, true, 0.0f, 4.0f);
        const std::vector<std::uint8_t> close = drawTile(context, m, id, true, 0.9f, 0.2f);
        pixels.insert(pixels.end(), close.begin(), close.end());
        return pixels;
    };
    auto keysOf = [&](TTextureManager& m, tessavo::test::HeadlessGL& context, std::initializer_list<Key> keys) {
        std::vector<std::pair<int, std::vector<std::uint8_t>>> made;
        for (const Key& k : keys) {
            TTileTextureParameters p;
            p.Angle = k.angle;
            TTileTexture* t = tile->GetTexture(&m, p, k.grout, k.colour);
            EXPECT_GT(t->GLTextureId, 0);
            made.emplace_back(t->GLTextureId, look(context, m, t->GLTextureId));
        }
        return made;
    };
    // The first view's keys, as it shows them: each unlike the others.
    const auto first = keysOf(*manager, *gl, {{0, 3, 0x0000FF}, {90, 3, 0x00FF00}, {180, 5, 0xFF0000}});
    for (std::size_t i = 0; i < first.size(); ++i)
        for (std::size_t j = i + 1; j < first.size(); ++j)
            ASSERT_GT(differenceOf(first[i].second, first[j].second).mean, 10.0) << i << " and " << j;

    // A second view makes keys of its own of the same tile, then draws the
    // first view's.
    auto secondContext = std::make_unique<tessavo::test::HeadlessGL>(64, 64, *gl);
    auto second = std::make_unique<TTextureManager>();
    const auto made = keysOf(*second, *secondContext, {{270, 3, 0xFFFF00}, {0, 3, 0x00FFFF}, {90, 5, 0xFFFFFF}});
    // A new project wipes the view's textures; the tile catalogue's
    // textures keep their keys for the next one.
    second->DeleteAll();
    for (const auto& [id, pixels] : first) {
        SCOPED_TRACE("the first view's key " + std::to_string(id) + " in the second view");
        for (const auto& other : made) EXPECT_NE(other.first, id);
        EXPECT_LE(differenceOf(look(*secondContext, *second, id), pixels).largest, 1);
    }

    // The first view goes with its context; a third comes on a new one.
    gl->makeCurrent();
    manager.reset();
    gl.reset();
    auto thirdContext = std::make_unique<tessavo::test::HeadlessGL>(64, 64, *secondContext);
    auto third = std::make_unique<TTextureManager>();
    for (const auto* keys : {&first, &made})
        for (const auto& [id, pixels] : *keys) {
            SCOPED_TRACE("key " + std::to_string(id) + " in the third view");
            EXPECT_LE(differenceOf(look(*thirdContext, *third, id), pixels).largest, 1);
        }
    // A texture the first view made, asked through the third, makes its new
    // keys there: they show as their own upload does.
    TTileTextureParameters p;
    TTileTexture* t = tile->GetTexture(third.get(), p, 3, 0x0000FF);
    EXPECT_EQ(t->GLTextureId, first[0].first);
    p.Angle = 270;
    const int32_t g = 4, c = 0x808080;
    t->PrepareGLTexture(p, &g, &c);
    ASSERT_GT(t->GLTextureId, 0);
    EXPECT_EQ(t->GetCurrentParameters()->GroutColour, 0x808080);
    const int key = t->GLTextureId;
    const auto shown = drawTile(*thirdContext, *third, key, true, 0.0f, 4.0f);
    const int own = third->OwnPixels(key);
    ASSERT_GT(own, 0);
    EXPECT_LE(differenceOf(shown, drawTile(*thirdContext, *third, own, false, 0.0f, 4.0f)).largest, 4);

    third.reset();
    thirdContext.reset();
    secondContext->makeCurrent();
    second.reset();
    secondContext.reset();
}

// A room that goes gives its tile textures back through the view it was
// drawn in: their keys bind nothing from then on, and the pictures no key
// holds go when the manager gives them back, the textures made for a key
// alone (OwnPixels) with them. Until then a key asked for again takes up
// the picture already uploaded; after, it is uploaded anew and shows the
// same, whatever took the names that went. A texture another view asked
// for, or one asked for without a view, stays.
TEST_F(TileTextureGL, TexturesGivenBackLeaveNoKeyOrPictureAndComeBackAlike) {
    TTile* tile = unevenTile();
    TTileTextureParameters p;
    p.Angle = 90;
    const auto ask = [&](TTextureManager* m) { return tile->GetTexture(m, p, 3, 0x0000FF); };
    const int keysBefore = TTextureManager::TileKeysAlive();
    const auto look = [&](int id) { return drawTile(*gl, *manager, id, true, 0.0f, 4.0f); };

    const int first = ask(manager.get())->GLTextureId;
    ASSERT_GT(first, 0);
    const auto shown = look(first);
    const int own = manager->OwnPixels(first);
    ASSERT_GT(own, 0);
    EXPECT_EQ(manager->OwnPixelsUploads(), 1);
    const QImage* decoded = tile->textureBitmap.get();
    ASSERT_NE(decoded, nullptr);

    TTile::ReleaseTextures(manager.get());
    EXPECT_TRUE(tile->textures.empty());
    EXPECT_EQ(TTextureManager::TileKeysAlive(), keysBefore);
    // The id binds nothing now: the unit is left without a texture.
    manager->Bind(first);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    manager->Unbind();
    EXPECT_EQ(bound, 0);
    // Asked for again before the pictures are given back: a key of its own,
    // on the picture decoded and uploaded already.
    const int again = ask(manager.get())->GLTextureId;
    EXPECT_NE(again, first);
    EXPECT_EQ(tile->textureBitmap.get(), decoded);
    EXPECT_EQ(manager->TilePictureUploads(), 1);
    EXPECT_LE(differenceOf(look(again), shown).largest, 1);

    TTile::ReleaseTextures(manager.get());
    manager->GiveBackTilePictures();
    EXPECT_EQ(manager->TilePictureUploads(), 0);
    EXPECT_EQ(manager->OwnPixelsUploads(), 0);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(own)));
    EXPECT_EQ(tile->textureBitmap, nullptr);
    // Other pictures take names; the key asked for once more shows its own.
    for (int i = 0; i < 4; ++i) manager->UploadBitmap(twoColour(256, 256, qRgb(255, 0, 255), qRgb(0, 255, 0)));
    const int later = ask(manager.get())->GLTextureId;
    ASSERT_GT(later, 0);
    EXPECT_LE(differenceOf(look(later), shown).largest, 1);

    // Kept while another view, or a room without one, asks for it.
    TTextureManager other;
    gl->makeCurrent();
    for (TTextureManager* asker : {&other, static_cast<TTextureManager*>(nullptr)}) {
        SCOPED_TRACE(asker ? "another view" : "no view");
        TTile::ReleaseTextures(manager.get());
        ask(manager.get());
        ask(asker);
        TTile::ReleaseTextures(manager.get());
        EXPECT_EQ(tile->textures.size(), 1u);
        TTile::ReleaseTextures(&other);
        EXPECT_EQ(tile->textures.size(), asker ? 0u : 1u);
    }
}

// The picture goes up once for every turn, so it is filtered as its own
// repeat asks, not as the first key's turned one does: a tile whose picture
// has its proportions is never filtered along the slant, a long tile with a
// square picture (as tile pictures are made unless the catalogue sizes them)
// always is, whichever turn is drawn first.
TEST_F(TileTextureGL, ASharedPictureIsFilteredAlikeWhicheverTurnCameFirst) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "_texture_filter_anisotropic"))
        GTEST_SKIP() << "no anisotropic filtering here";
    struct Case {
        const char* what;
        int widthMm, heightMm, pictureWidth, pictureHeight;
        bool alongTheSlant;
    } cases[] = {
        {"a 300 x 600 tile with a picture of its proportions", 300, 600, 60, 120, false},
        {"a 1000 x 200 plank with a square picture", 1000, 200, 128, 128, true},
    };
    int n = 0;
    for (const Case& c : cases)
        for (const int firstTurn : {0, 90}) {
            SCOPED_TRACE(std::string(c.what) + ", turned " + std::to_string(firstTurn) + " first");
            const std::string file = "p" + std::to_string(++n) + ".jpg";
            writeFile(dir / file, tp::ScrambleJpeg(jpegOf(twoColour(c.pictureWidth, c.pictureHeight, qRgb(200, 30, 30),
                                                                     qRgb(30, 30, 200)))));
            TTile* tile = textures_test::addTile(node, dir / file, c.widthMm, c.heightMm);
            // The picture kept at its own size (tile pictures are made
            // 256 x 256 otherwise).
            tile->textureWidth = c.pictureWidth;
            tile->textureHeight = c.pictureHeight;
            for (const int angle : {firstTurn, 90 - firstTurn, 180, 270}) {
                SCOPED_TRACE("turn " + std::to_string(angle));
                TTileTextureParameters p;
                p.Angle = angle;
                const int id = tile->GetTexture(manager.get(), p, 2, 0xFFFFFF)->GLTextureId;
                ASSERT_GT(id, 0);
                GLfloat shared = 0.0f, own = 0.0f;
                manager->Bind(id);
                glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &shared);
                manager->Unbind();
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(manager->OwnPixels(id)));
                glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &own);
                glBindTexture(GL_TEXTURE_2D, 0);
                EXPECT_EQ(own > 1.0f, c.alongTheSlant);
                EXPECT_EQ(shared > 1.0f, c.alongTheSlant);
            }
        }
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
