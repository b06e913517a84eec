/*
 * Checks the scrambled form in which pictures are cached and the bitmaps a tile makes from it. A
 * JPEG is scrambled by swapping its marker and changing other bytes with a key; loading undoes
 * this, and a tile then builds a texture and a thumbnail, each when first asked for. The tests
 * write files into a temporary folder and compare either exact bytes or pixels, with some
 * tolerance for what JPEG coding changes. Missing files are told apart from damaged ones, because
 * only the missing ones mark the tile as failed.
 */
#include "catalogue/TilePicture.h"
#include "catalogue/TileTree.h"

#include "tests/support/temp_dir.h"
#include "tests/textures/picture_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace tp = tessavo::tilepicture;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
using textures_test::jpegOf;
using textures_test::twoColour;

// Fetches the key from the code under test, so no test depends on its actual bytes.
std::array<std::uint8_t, 8> key() {
    std::array<std::uint8_t, 8> k{};
    FillTextureScrambleKey(k.data(), 8);
    return k;
}

TEST(ScrambleKey, FillsOnlyWhatTheBufferHolds) {
    const auto k = key();
    std::uint8_t folded = 0;
    // The bytes are combined by exclusive or; two equal bytes cancel to 0, so a key made of equal
    // pairs would fold to nothing.
    for (auto b : k) folded ^= b;
    EXPECT_NE(folded, 0) << "a key whose bytes cancel out would scramble nothing";
    std::uint8_t part[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // A length of 3 may write indexes 0 to 2 only; the 0xAA at index 3 shows that the fill stopped
    // there.
    FillTextureScrambleKey(part, 3);
    EXPECT_EQ(part[2], k[2]);
    EXPECT_EQ(part[3], 0xAA);
    FillTextureScrambleKey(nullptr, 8);  // harmless
}

TEST(ScrambledJpeg, SaveAndLoadRoundTripKeepsTheJpegBytes) {
    TempDir dir;
    const std::string jpeg = jpegOf(twoColour(40, 30, qRgb(200, 10, 10), qRgb(10, 10, 200)));
    // A JFIF file starts with two marker bytes for the image, two for the first segment and two
    // for its length, so the name begins at offset 6, where the scramble marker is put later.
    ASSERT_EQ(jpeg.substr(6, 4), "JFIF");
    const auto k = key();
    TJPEGImageCustomSaver writer(k.data(), 8);
    writer.GetImage().SetData(jpeg);
    // SaveToFile writes nothing until the picture counts as loaded, and setting the data by hand
    // is followed by this call to say so.
    writer.SetLoaded(true);
    ASSERT_TRUE(writer.SaveToFile(dir / "p.jpg"));
    const std::string onDisk = readFile(dir / "p.jpg");
    ASSERT_EQ(onDisk.size(), jpeg.size());
    EXPECT_EQ(onDisk.substr(6, 4), "ZUQ_");
    // With a key, more than the marker changes: the bytes in front of it differ as well.
    EXPECT_NE(onDisk.substr(0, 6), jpeg.substr(0, 6));
    EXPECT_EQ(onDisk, tp::ScrambleJpeg(jpeg));
    std::uint32_t head = 0;
    // Reads the first four bytes with the lowest first: 01 02 03 04 would give 0x04030201. The
    // cast to an unsigned byte keeps values from 0x80 up from spreading their sign into the higher
    // bits.
    for (int i = 3; i >= 0; --i) head = (head << 8) | static_cast<std::uint8_t>(onDisk[static_cast<std::size_t>(i)]);
    EXPECT_EQ(head, tp::ScrambledJpegSignature());

    TJPEGImageCustomSaver reader(k.data(), 8);
    ASSERT_TRUE(reader.LoadFromFile(dir / "p.jpg"));
    EXPECT_TRUE(reader.IsLoaded());
    EXPECT_TRUE(reader.WasScrambled());
    EXPECT_EQ(reader.GetImage().Data(), jpeg);
    EXPECT_EQ(tp::DescrambleJpeg(onDisk), jpeg);
    // Saving what was read writes the same scrambled bytes again.
    ASSERT_TRUE(reader.SaveToFile(dir / "q.jpg"));
    // The reader holds the picture descrambled, so saving scrambles it afresh, and equal input
    // gives equal bytes.
    EXPECT_EQ(readFile(dir / "q.jpg"), onDisk);
}

TEST(ScrambledJpeg, PlainFilesLowerCaseMarkersAndNoKey) {
    TempDir dir;
    const std::string jpeg = jpegOf(twoColour(16, 16, qRgb(0, 0, 0), qRgb(255, 255, 255)));
    const auto k = key();

    writeFile(dir / "plain.jpg", jpeg);
    TJPEGImageCustomSaver plain(k.data(), 8);
    ASSERT_TRUE(plain.LoadFromFile(dir / "plain.jpg"));
    EXPECT_FALSE(plain.WasScrambled());
    EXPECT_EQ(plain.GetImage().Data(), jpeg);
    // Saving scrambles whatever the form the picture was read in, so loading a plain file and
    // saving it over itself converts it.
    ASSERT_TRUE(plain.SaveToFile(dir / "plain.jpg"));
    EXPECT_EQ(readFile(dir / "plain.jpg"), tp::ScrambleJpeg(jpeg));

    std::string lower = tp::ScrambleJpeg(jpeg);
    // The marker is recognised in lower case too, and the restored picture still has "JFIF" in its
    // place.
    lower.replace(6, 4, "zuq_");
    writeFile(dir / "lower.jpg", lower);
    TJPEGImageCustomSaver l(k.data(), 8);
    ASSERT_TRUE(l.LoadFromFile(dir / "lower.jpg"));
    EXPECT_TRUE(l.WasScrambled());
    EXPECT_EQ(l.GetImage().Data(), jpeg);

    // A null pointer, a length of zero and a negative length all count as no key.
    for (auto [ptr, len] : {std::pair<const std::uint8_t*, int>{nullptr, 8}, {k.data(), 0}, {k.data(), -3}}) {
        TJPEGImageCustomSaver none(ptr, len);
        EXPECT_EQ(none.KeyLength(), 0);
        none.GetImage().SetData(jpeg);
        none.SetLoaded(true);
        ASSERT_TRUE(none.SaveToFile(dir / "nokey.jpg"));
        std::string expected = jpeg;
        // Without a key the marker is still swapped in, but all other bytes stay as they were.
        expected.replace(6, 4, "ZUQ_");
        EXPECT_EQ(readFile(dir / "nokey.jpg"), expected);
    }
}

TEST(ScrambledJpeg, MarkerNeedsTenBytesAndNothingIsSavedUnlessLoaded) {
    // The marker takes offsets 6 to 9, so nine bytes cannot hold it.
    EXPECT_FALSE(tp::HasScrambleMarker("123456ZUQ"));
    EXPECT_TRUE(tp::HasScrambleMarker("123456ZuQ_"));
    // The length is given because the string would otherwise end at the zero byte; it is ten long,
    // but its last byte is not the underscore.
    EXPECT_FALSE(tp::HasScrambleMarker(std::string("123456ZUQ\0", 10)));
    TempDir dir;
    const auto k = key();
    TJPEGImageCustomSaver fresh(k.data(), 8);
    EXPECT_FALSE(fresh.SaveToFile(dir / "never.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.jpg"));
    writeFile(dir / "empty.jpg", "");
    // An empty file can be read, so loading reports success, yet there is no picture and saving is
    // still refused. A missing file makes the load itself fail.
    ASSERT_TRUE(fresh.LoadFromFile(dir / "empty.jpg"));
    EXPECT_FALSE(fresh.IsLoaded());
    EXPECT_FALSE(fresh.SaveToFile(dir / "never.jpg"));
    EXPECT_FALSE(fresh.LoadFromFile(dir / "missing.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.jpg"));
}

TEST(TilePictureCache, ScrambledPictureFromTheCacheFolderGivesBothBitmaps) {
    TempDir dir;
    TTileTreeNode node;
    const auto path = dir / "TILESPICT" / "marble.jpg";
    writeFile(path, tp::ScrambleJpeg(jpegOf(twoColour(600, 400, qRgb(250, 0, 0), qRgb(0, 0, 250)))));
    TTile* tile = textures_test::addTile(node, path, 300, 200);

    QImage* tex = tile->GetTextureBitmap();
    ASSERT_NE(tex, nullptr);
    // The texture is square whatever the picture's shape; the shape survives in aspectRatio, 600 /
    // 400 = 1.5.
    EXPECT_EQ(tex->size(), QSize(256, 256));
    EXPECT_FLOAT_EQ(tile->aspectRatio, 1.5f);
    // Column 20 of 256 comes from about column 47 of 600, well inside the red half, and column 236
    // from about 553, well inside the blue one.
    EXPECT_GT(qRed(tex->pixel(20, 128)), 200);
    EXPECT_GT(qBlue(tex->pixel(236, 128)), 200);
    EXPECT_EQ(tile->thumbnailBitmap, nullptr);  // made on its own first use

    QImage* thumb = tile->GetThumbnailBitmap();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->size(), QSize(80, 80));
    EXPECT_FALSE(tile->failed);
    // Both made: asking again builds nothing new.
    EXPECT_TRUE(tile->BuildBitmaps(0));
    // The same pointer as before shows that BuildBitmaps left the finished texture in place.
    EXPECT_EQ(tile->GetTextureBitmap(), tex);
}

// One picture size and the thumbnail expected from it; whiteFrame tells whether the content is set
// into a white square or is the whole thumbnail.
struct ThumbCase {
    int w, h;
    QSize content;   // size of the picture inside the thumbnail
    QPoint at;       // its top-left corner
    bool whiteFrame;
};

TEST(TilePictureCache, ThumbnailsAreCentredShrunkOrKeptAsTheyAre) {
    // The longer side is brought to 80 and the other is rounded down: 300 x 100 gives 100 * 80 /
    // 300 = 26. The rest is split evenly, (80 - 26) / 2 = 27, which is the top margin.
    const ThumbCase cases[] = {
        {300, 100, {80, 26}, {0, 27}, true},
        {100, 300, {26, 80}, {27, 0}, true},
        {160, 160, {80, 80}, {0, 0}, false},
        {60, 40, {60, 40}, {0, 0}, false},  // small pictures are kept as they are
    };
    for (const auto& c : cases) {
        TempDir dir;
        TTileTreeNode node;
        const auto path = dir / "t.jpg";
        writeFile(path, tp::ScrambleJpeg(jpegOf(twoColour(c.w, c.h, qRgb(0, 0, 0), qRgb(0, 0, 0)))));
        TTile* tile = textures_test::addTile(node, path, 100, 100);
        QImage* t = tile->GetThumbnailBitmap();
        ASSERT_NE(t, nullptr) << c.w;
        // Without a frame the thumbnail is just the content, so its size is the whole check.
        if (!c.whiteFrame) {
            EXPECT_EQ(t->size(), c.content) << c.w;
            continue;
        }
        ASSERT_EQ(t->size(), QSize(80, 80));
        auto dark = [&](int x, int y) { return qRed(t->pixel(x, y)) < 40; };
        // The last pixel still inside the content: for 300 x 100 that is (0, 27) + (79, 25) = (79,
        // 52).
        const QPoint last = c.at + QPoint(c.content.width() - 1, c.content.height() - 1);
        EXPECT_TRUE(dark(c.at.x(), c.at.y())) << c.w;
        EXPECT_TRUE(dark(last.x(), last.y())) << c.w;
        if (c.at.y() > 0) {
            // The rows just outside, 26 and 53 for the wide picture, must be white already, which
            // pins the content to the exact pixel; 40 is merely a column near the middle.
            EXPECT_FALSE(dark(40, c.at.y() - 1)) << c.w;
            EXPECT_FALSE(dark(40, last.y() + 1)) << c.w;
        }
        if (c.at.x() > 0) {
            EXPECT_FALSE(dark(c.at.x() - 1, 40)) << c.w;
            EXPECT_FALSE(dark(last.x() + 1, 40)) << c.w;
        }
    }
}

TEST(TilePictureCache, ThinPicturesAreStretchedNotFiltered) {
    // Columns alternating black and white, 9 pixels wide: the plain stretch
    // keeps the two levels, a filter would make greys.
    QImage stripes(9, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 9; ++x) stripes.setPixel(x, y, (x & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TempDir dir;
    TTileTreeNode node;
    writeFile(dir / "thin.jpg", tp::ScrambleJpeg(jpegOf(stripes)));
    TTile* tile = textures_test::addTile(node, dir / "thin.jpg", 100, 100);
    ASSERT_NE(tile->GetTextureBitmap(), nullptr);
    ASSERT_NE(tile->GetThumbnailBitmap(), nullptr);
    const QImage tex = *tile->GetTextureBitmap();
    // A few greys are allowed, since JPEG coding blurs the stripes a little: at 256 x 256 the
    // limit is 1310 pixels.
    EXPECT_LT(textures_test::countMidReds(tex, 60, 195), tex.width() * tex.height() / 50);
    // The same picture resampled shows the difference the check relies on.
    const QImage filtered = tessavo::image::resampleLanczos3(stripes, 256, 256);
    // The filter must give more than 13107 greys out of 65536 pixels, ten times the limit above,
    // so the two ways of scaling cannot be confused.
    EXPECT_GT(textures_test::countMidReds(filtered, 60, 195), filtered.width() * filtered.height() / 5);
}

TEST(TilePictureCache, MissingOrBadPicturesGiveNoBitmap) {
    TempDir dir;
    TTileTreeNode node;
    // Missing, with no server to ask: failed.
    TTile* missing = textures_test::addTile(node, dir / "none.jpg", 100, 100);
    EXPECT_EQ(missing->GetTextureBitmap(), nullptr);
    EXPECT_TRUE(missing->failed);

    const std::string jpeg = jpegOf(twoColour(64, 64, qRgb(1, 2, 3), qRgb(4, 5, 6)));
    const std::string png = tessavo::image::encode(twoColour(64, 64, 0, 0), tessavo::image::Format::Png);
    // "cut" and "header" keep the first ten bytes with the marker, so they are taken for JPEGs and
    // fail as damaged; the PNG and the repeated byte have no such start and are not JPEGs at all.
    struct Bad {
        const char* file;
        std::string bytes;
        tp::PictureError error;
    } bad[] = {
        {"cut.jpg", tp::ScrambleJpeg(jpeg).substr(0, jpeg.size() / 3), tp::PictureError::Damaged},
        {"png.jpg", png, tp::PictureError::NotJpeg},
        {"noise.jpg", std::string(5000, '\x37'), tp::PictureError::NotJpeg},
        {"header.jpg", tp::ScrambleJpeg(jpeg.substr(0, 30)), tp::PictureError::Damaged},
    };
    for (const auto& b : bad) {
        writeFile(dir / b.file, b.bytes);
        // Asked directly, because the tile gives only null and not the reason.
        EXPECT_EQ(tp::LoadPicture(dir / b.file).error, b.error) << b.file;
        TTile* t = textures_test::addTile(node, dir / b.file, 100, 100);
        EXPECT_EQ(t->GetTextureBitmap(), nullptr) << b.file;
        EXPECT_EQ(t->GetThumbnailBitmap(), nullptr) << b.file;
        // Not marked failed: a picture put right later is used.
        EXPECT_FALSE(t->failed) << b.file;
        // The same tile is asked again after its file is replaced, so a bad read must not be
        // remembered.
        writeFile(dir / b.file, tp::ScrambleJpeg(jpeg));
        EXPECT_NE(t->GetTextureBitmap(), nullptr) << b.file;
    }
}

}  // namespace

namespace {

TEST(ScrambledJpeg, DownloadsGoIntoTheCacheScrambledAPieceAtATime) {
    TempDir dir;
    // Larger than one piece, so that the marker is set in the first one only.
    QImage noise(400, 400, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, and noise compresses badly, which makes
    // the file large.
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // The unsigned product wraps at 32 bits, which is well defined and part of how the
            // sequence is made.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    const std::string jpeg = jpegOf(noise);
    // Guards the premise of the test: a smaller file might fit into one piece and leave the later
    // ones untried.
    ASSERT_GT(jpeg.size(), 70000u);
    const std::string scrambled = tp::ScrambleJpeg(jpeg);
    struct Case {
        const char* what;
        std::string served;
        bool stored;
    } cases[] = {
        {"a plain JPEG", jpeg, true},
        {"a scrambled one", scrambled, true},
        {"an error page", "<html><body>not found</body></html>", false},
        {"too short for the marker", "\xFF\xD8\xFF\xE0", false},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'p'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "in.jpgx", c.served);
        // An older picture already at the target shows whether a refused download leaves it alone.
        writeFile(dir / "tile.jpg", "OLD");
        EXPECT_EQ(tp::StoreScrambledPicture(dir / "in.jpgx", dir / "tile.jpg"), c.stored);
        // Plain and scrambled input end in the same bytes, so a picture that is already scrambled
        // is not scrambled twice.
        EXPECT_EQ(readFile(dir / "tile.jpg"), c.stored ? scrambled : std::string("OLD"));
        int files = 0;
        // Adds 1 for each regular file. The input and the target make 2 in every case, so the
        // input is not removed and no temporary file stays behind.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
        EXPECT_EQ(files, 2);  // nothing left beside them
    }
}

}  // namespace
