/*
 * Checks the image helpers: encoding and decoding, shrinking while decoding, saving, Lanczos-3
 * resampling, quarter turns and nearest-pixel stretching. Expected pixels come from hand-computed
 * values, from synthetic pictures with a known mean or frequency, or from a slow direct filter
 * written here. There are two resamplers: resampleLanczos3, which averages blocks first on large
 * shrinks, and resampleLanczos3Exact, which applies the full filter. Some tests run both through
 * one table, and one measures how far the fast one strays from the exact one.
 */
#include "platform/image/Image.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cmath>
#include <utility>
#include <vector>
#include <filesystem>

namespace {

namespace img = tessavo::image;
using tessavo::test::TempDir;

using Resampler = QImage (*)(const QImage&, int, int);
const std::pair<const char*, Resampler> kResamplers[] = {
    {"fast", &img::resampleLanczos3},
    {"exact", &img::resampleLanczos3Exact},
};

// The multipliers 37 and 53 are odd, so reds repeat only after 256 columns and greens after 256
// rows, which makes a shifted or swapped pixel show. Pixel (7, 3) is 259 % 256 = 3 red, 159 green
// and (7 ^ 3) * 11 = 44 blue.
QImage pattern(int w, int h) {
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x ^ y) * 11 % 256));
    return im;
}

// The sizes are compared first because pixel() must not be asked for a position outside the
// picture. Colours are compared as ARGB values, so the storage formats may differ. Two null images
// count as the same.
bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

TEST(ImageCodec, PngAndBmpRoundTripExactlyAndJpegClosely) {
    const QImage src = pattern(23, 17);
    for (img::Format f : {img::Format::Png, img::Format::Bmp}) {
        const std::string bytes = img::encode(src, f);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(img::sniffFormat(bytes), f);
        const auto r = img::decode(bytes, f);
        ASSERT_TRUE(r.ok()) << img::errorText(r.error);
        EXPECT_TRUE(samePixels(r.image, src));
    }
    QImage flat(32, 32, QImage::Format_RGB32);
    flat.fill(qRgb(200, 120, 40));
    const std::string jpeg = img::encode(flat, img::Format::Jpeg, 100);
    EXPECT_EQ(img::sniffFormat(jpeg), img::Format::Jpeg);
    const auto r = img::decode(jpeg, img::Format::Jpeg);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(qRed(r.image.pixel(16, 16)), 200, 3);
    EXPECT_NEAR(qBlue(r.image.pixel(16, 16)), 40, 3);
}

TEST(ImageCodec, BadInputGivesItsOwnErrorAndNoImage) {
    const std::string png = img::encode(pattern(8, 8), img::Format::Png);
    const std::string jpeg = img::encode(pattern(64, 64), img::Format::Jpeg, 90);
    // With Unknown as the expected format the bytes themselves pick the decoder: text matches none
    // and gives NotThatFormat, while the first 20 bytes of a JPEG are enough to recognise it and
    // the failure is Unreadable. No case may hand out a partly decoded picture.
    struct Case {
        const char* what;
        std::string bytes;
        img::Format expected;
        img::ImageError error;
    } cases[] = {
        {"empty", "", img::Format::Unknown, img::ImageError::Empty},
        {"text", "hello, this is no picture", img::Format::Unknown, img::ImageError::NotThatFormat},
        {"png where jpeg expected", png, img::Format::Jpeg, img::ImageError::NotThatFormat},
        {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2), img::Format::Jpeg, img::ImageError::Unreadable},
        {"jpeg header only", jpeg.substr(0, 20), img::Format::Unknown, img::ImageError::Unreadable},
        {"png cut short", png.substr(0, 40), img::Format::Png, img::ImageError::Unreadable},
    };
    for (const auto& c : cases) {
        const auto r = img::decode(c.bytes, c.expected);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(r.image.isNull()) << c.what;
    }
    // A picture above the pixel limit is refused before it is decoded.
    const auto big = img::decode(jpeg, img::Format::Jpeg, 64 * 64 - 1);
    EXPECT_EQ(big.error, img::ImageError::TooLarge);
}

TEST(ImageCodec, DecodeToFitShrinksIntoTheBoxAndNeverEnlarges) {
    // The scale is the smaller of the two side ratios: 300 x 900 into 100 x 100 is divided by 9,
    // giving 33 x 100. A side that would fall below one pixel stays at 1, as 1000 x 1 becomes 10 x
    // 1, and a picture smaller than the box keeps its size.
    struct Case {
        img::Format format;
        QSize picture, box, expected;
    } cases[] = {
        {img::Format::Jpeg, {800, 400}, {100, 100}, {100, 50}},
        {img::Format::Jpeg, {300, 900}, {100, 100}, {33, 100}},
        {img::Format::Png, {640, 480}, {64, 64}, {64, 48}},
        {img::Format::Jpeg, {60, 40}, {100, 100}, {60, 40}},
        {img::Format::Png, {1000, 1}, {10, 10}, {10, 1}},
    };
    for (const auto& c : cases) {
        QImage flat(c.picture, QImage::Format_RGB32);
        flat.fill(qRgb(30, 140, 220));
        const auto r = img::decodeToFit(img::encode(flat, c.format, 95), c.box, c.format);
        ASSERT_TRUE(r.ok()) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(r.image.size(), c.expected) << c.picture.width() << "x" << c.picture.height();
        EXPECT_NEAR(qBlue(r.image.pixel(0, 0)), 220, 4);
    }
    // The limit is on the pixels the file declares, not on the small result.
    QImage wide(300, 300, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    const std::string jpeg = img::encode(wide, img::Format::Jpeg, 90);
    EXPECT_EQ(img::decodeToFit(jpeg, {10, 10}, img::Format::Jpeg, 300 * 300 - 1).error, img::ImageError::TooLarge);
    EXPECT_FALSE(img::decodeToFit(jpeg, {0, 10}).ok());
    EXPECT_EQ(img::decodeToFit(jpeg.substr(0, jpeg.size() / 2), {10, 10}).error, img::ImageError::Unreadable);
}

TEST(ImageCodec, SaveFileKeepsTheOldFileWhenEncodingFails) {
    TempDir dir;
    const auto path = dir / "p.png";
    ASSERT_TRUE(img::saveFile(pattern(5, 5), path, img::Format::Png));
    const std::string before = tessavo::test::readFile(path);
    // A null image cannot be encoded, and the save has to fail before it touches the file already
    // there.
    EXPECT_FALSE(img::saveFile(QImage(), path, img::Format::Png));
    EXPECT_EQ(tessavo::test::readFile(path), before);
    EXPECT_EQ(img::loadFile(dir / "missing.png").error, img::ImageError::FileError);
    EXPECT_TRUE(samePixels(img::loadFile(path).image, pattern(5, 5)));
    EXPECT_EQ(img::formatFromExtension("a/B.JPG"), img::Format::Jpeg);
    EXPECT_EQ(img::formatFromExtension("b.Bmp"), img::Format::Bmp);
    EXPECT_EQ(img::formatFromExtension("c.gif"), img::Format::Unknown);
}

TEST(Lanczos3, KernelValues) {
    EXPECT_DOUBLE_EQ(img::lanczos3(0), 1.0);
    // Only near zero, since the sine of a multiple of pi is not exact in doubles. From a distance
    // of 3 on the kernel is cut off, so those values are exactly 0.
    EXPECT_NEAR(img::lanczos3(1), 0.0, 1e-12);
    EXPECT_NEAR(img::lanczos3(-2), 0.0, 1e-12);
    EXPECT_EQ(img::lanczos3(3), 0.0);
    EXPECT_EQ(img::lanczos3(-7.5), 0.0);
    // sinc(0.5) * sinc(1/6) = (2/pi) * (3/pi)
    EXPECT_NEAR(img::lanczos3(0.5), 6.0 / (M_PI * M_PI), 1e-12);
}

TEST(Lanczos3, HandComputedRowHalved) {
    // Six grey levels in one row shrunk to three. Output 0 sits at source
    // position 1.0; the taps at distances -0.25, 0.25, 0.75, 1.25, 1.75, 2.25
    // (in output pixels) weigh 0.47352, 0.47352, 0.14374, -0.07069, -0.03607,
    // 0.01597 after normalising, which gives 31.51; the others likewise.
    const int src[6] = {10, 40, 200, 250, 90, 0};
    QImage row(6, 1, QImage::Format_RGB32);
    for (int x = 0; x < 6; ++x) row.setPixel(x, 0, qRgb(src[x], src[x], src[x]));
    const QImage out = img::resampleLanczos3(row, 3, 1);
    ASSERT_EQ(out.size(), QSize(3, 1));
    // For output 0: 0.47352 * (10 + 40) + 0.14374 * 200 - 0.07069 * 250 - 0.03607 * 90 = 31.51. No
    // taps exist left of pixel 0, and normalising makes up for the missing weight.
    const int expected[3] = {32, 211, 63};  // 31.51, 211.37, 63.13
    for (int x = 0; x < 3; ++x) {
        EXPECT_NEAR(qGreen(out.pixel(x, 0)), expected[x], 1) << x;
        EXPECT_EQ(qAlpha(out.pixel(x, 0)), 255);
    }
    // The same along a column.
    const QImage col = img::resampleLanczos3(row.transformed(QTransform().rotate(90)), 1, 3);
    // The clockwise turn puts the row's left pixel on top, so the expected values keep their
    // order.
    for (int y = 0; y < 3; ++y) EXPECT_NEAR(qGreen(col.pixel(0, y)), expected[y], 1) << y;
}

TEST(Lanczos3, ShrunkCheckerboardKeepsItsMeanAndDoesNotAlias) {
    QImage board(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) board.setPixel(x, y, ((x + y) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (auto [name, resample] : kResamplers)
    for (QSize to : {QSize(64, 64), QSize(100, 37), QSize(256, 256)}) {
        SCOPED_TRACE(name);
        const QImage out = resample(board, to.width(), to.height());
        ASSERT_EQ(out.size(), to);
        double sum = 0;
        int lo = 255, hi = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const int v = qRed(out.pixel(x, y));
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        const double mean = sum / (out.width() * out.height());
        EXPECT_NEAR(mean, 127.5, 1.5) << to.width();
        // A point sampler would give pure black and white here.
        EXPECT_GT(lo, 100) << to.width();
        EXPECT_LT(hi, 155) << to.width();
    }
    // The nearest-pixel stretch is that point sampler.
    const QImage point = img::stretchPlain(board, 64, 64);
    // Picking single pixels can only yield 0 or 255 from this board, never the mean.
    EXPECT_NE(qRed(point.pixel(0, 0)), 127);
}

TEST(Lanczos3, FlatStaysExactlyFlatAndSameSizeIsACopy) {
    QImage flat(301, 97, QImage::Format_RGB32);
    flat.fill(qRgb(13, 200, 77));
    const QImage out = img::resampleLanczos3(flat, 80, 26);
    // No tolerance here: integer weights that did not add up to exactly one could shift a flat
    // colour by a level.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) ASSERT_EQ(out.pixel(x, y), qRgb(13, 200, 77));
    const QImage p = pattern(40, 30);
    EXPECT_TRUE(samePixels(img::resampleLanczos3(p, 40, 30), p));
    EXPECT_TRUE(img::resampleLanczos3(QImage(), 10, 10).isNull());
    EXPECT_TRUE(img::resampleLanczos3(p, 0, 10).isNull());
    // Enlarging works too and keeps the size asked for.
    EXPECT_EQ(img::resampleLanczos3(p, 97, 5).size(), QSize(97, 5));
    // Large shrinks with blocks cut short at the right and bottom edges
    // (1001 / 5, 333 / 5) and one side shrunk by blocks only.
    QImage wide(1001, 333, QImage::Format_RGB32);
    wide.fill(qRgb(13, 200, 77));
    for (QSize to : {QSize(100, 30), QSize(61, 333), QSize(7, 3)}) {
        const QImage small = img::resampleLanczos3(wide, to.width(), to.height());
        ASSERT_EQ(small.size(), to);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) ASSERT_EQ(small.pixel(x, y), qRgb(13, 200, 77)) << to.width();
    }
}

// Straight double-precision Lanczos-3 of one output pixel's green channel,
// to check the integer, vectorised and threaded code on a large picture.
double referenceGreen(const QImage& src, int dw, int dh, int ox, int oy) {
    // Tap positions and weights along one side, for n source pixels, d output pixels and output
    // index o. c is the output pixel's centre in source pixels, and f widens the kernel when
    // shrinking but keeps it at unit width when enlarging. For n = 6, d = 3, o = 0: scale and f
    // are 2, c is 1.0 and source pixel 0 lies at (0.5 - 1.0) / 2 = -0.25, as in the row worked out
    // above.
    auto taps = [](int n, int d, int o) {
        std::vector<std::pair<int, double>> t;
        const double scale = double(n) / d, f = std::max(scale, 1.0), c = (o + 0.5) * scale;
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            const double w = img::lanczos3((i + 0.5 - c) / f);
            if (w != 0) t.emplace_back(i, w), sum += w;
        }
        // Near an edge part of the kernel falls outside the picture; dividing by the sum keeps the
        // weights adding up to 1 there too.
        for (auto& p : t) p.second /= sum;
        return t;
    };
    double v = 0;
    for (auto [y, wy] : taps(src.height(), dh, oy))
        for (auto [x, wx] : taps(src.width(), dw, ox)) v += wy * wx * qGreen(src.pixel(x, y));
    return v;
}

TEST(Lanczos3, LargePictureMatchesADirectComputation) {
    // Large enough for the vector code and the thread pool to take part.
    QImage src(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(0, int(127.5 + 120 * std::sin(x * 0.05) * std::cos(y * 0.031)), 0));
    const QImage out = img::resampleLanczos3Exact(src, 150, 113);
    ASSERT_EQ(out.size(), QSize(150, 113));
    for (auto [x, y] : {std::pair{0, 0}, {149, 112}, {75, 56}, {3, 100}, {131, 7}, {64, 64}}) {
        // The filter's negative lobes can push a value beyond 0..255, and an 8-bit result has to
        // be clipped, so the reference is clipped as well.
        const double ref = std::clamp(referenceGreen(src, 150, 113, x, y), 0.0, 255.0);
        EXPECT_NEAR(qGreen(out.pixel(x, y)), ref, 1.5) << x << "," << y;
    }
    EXPECT_TRUE(samePixels(out, img::resampleLanczos3Exact(src, 150, 113)));
}

TEST(Lanczos3, TransparentPixelsDoNotBleedTheirColour) {
    QImage im(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) im.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
    const QImage out = img::resampleLanczos3(im, 20, 20);
    ASSERT_TRUE(out.hasAlphaChannel());
    // Column 10 covers source columns 20 and 21, right at the border. Averaging colours without
    // weighting them by alpha would mix in the red of the invisible pixels. The alpha limit is
    // below 255 because the taps also reach the transparent side.
    const QRgb edge = out.pixel(10, 10);  // first opaque column
    EXPECT_GT(qAlpha(edge), 200);
    EXPECT_LT(qRed(edge), 5);
    EXPECT_EQ(qAlpha(out.pixel(2, 5)), 0);
    // The same through the block means of a large shrink (160 -> 20).
    for (auto [name, resample] : kResamplers) {
        QImage big(160, 160, QImage::Format_ARGB32);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                big.setPixel(x, y, x < 80 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
        const QImage small = resample(big, 20, 20);
        ASSERT_TRUE(small.hasAlphaChannel()) << name;
        EXPECT_GT(qAlpha(small.pixel(10, 10)), 200) << name;
        EXPECT_LT(qRed(small.pixel(10, 10)), 5) << name;
        // Output column 2 is centred at source 20 and the kernel reaches 3 * 8 = 24 pixels, to 44,
        // so it sees transparent pixels only; column 17, centred at 140, reaches back to 116 and
        // sees opaque ones only.
        EXPECT_EQ(qAlpha(small.pixel(2, 5)), 0) << name;
        EXPECT_EQ(small.pixel(17, 5), qRgba(0, 0, 255, 255)) << name;
    }
}

// A picture with what photographs of tiles have: smooth shading, veins
// with soft and hard edges, grain, and a few straight borders.
QImage naturalPicture(int w, int h, bool alpha) {
    QImage im(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A fixed seed gives the same grain in every run, so the measured limits stay comparable.
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(im.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Five high bits give 0..31, shifted to -15.5..15.5 so the grain hardly moves the
            // mean. High bits, because the low ones of such a generator repeat after short
            // periods.
            const double grain = ((seed >> 24) & 0x1F) - 15.5;
            const double vein = std::sin(x * 0.011 + 4.0 * std::sin(y * 0.006) + 2.0 * std::cos(x * 0.003));
            // Above 0.93 the vein's share drops from about +37 to -90, which makes the hard edges;
            // below it the shading is smooth.
            double v = 150 + 60 * std::cos(x * 0.002 - y * 0.0035) + (vein > 0.93 ? -90 : 40 * vein) + grain;
            if ((x / 300 + y / 270) % 3 == 0) v = 0.6 * v + 30;  // tiles of a darker shade
            const int g = std::clamp(static_cast<int>(v), 0, 255);
            const int a = alpha ? std::clamp(static_cast<int>(255 - x * 200.0 / w), 0, 255) : 255;
            row[x] = qRgba(std::min(255, g + 25), g, std::max(0, g - 35), a);
        }
    }
    return im;
}

TEST(Lanczos3, FastShrinkStaysCloseToTheFullFilter) {
    // The block sides noted in the table are half the shrink ratio, rounded down: 1000 / 130 is
    // 7.7, so 3; 3000 / 90 is 33.3, so 16. The filter does the rest of the shrink.
    struct Case {
        QSize from, to;
        bool alpha;
    } cases[] = {
        {{2048, 2048}, {256, 256}, false},  // blocks of 4 x 4
        {{1000, 700}, {130, 90}, false},    // blocks of 3 x 3, cut short at the edges
        {{1600, 1200}, {100, 300}, true},   // blocks of 8 x 2, with alpha
        {{3000, 80}, {90, 80}, false},      // one side by blocks of 16 only
        {{4096, 600}, {256, 600}, false},   // the same on several threads
    };
    for (const auto& c : cases) {
        const QImage src = naturalPicture(c.from.width(), c.from.height(), c.alpha);
        const QImage fast = img::resampleLanczos3(src, c.to.width(), c.to.height());
        const QImage exact = img::resampleLanczos3Exact(src, c.to.width(), c.to.height());
        ASSERT_EQ(fast.size(), c.to);
        ASSERT_EQ(fast.format(), exact.format());
        double sum = 0;
        int worst = 0;
        for (int y = 0; y < c.to.height(); ++y)
            for (int x = 0; x < c.to.width(); ++x) {
                const QRgb a = fast.pixel(x, y), b = exact.pixel(x, y);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)}) {
                    sum += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        const double mean = sum / (4.0 * c.to.width() * c.to.height());
        // Measured: mean 0.24 .. 0.46, worst 5 .. 9 levels.
        EXPECT_LT(mean, 0.75) << c.from.width();
        EXPECT_LE(worst, 12) << c.from.width();
    }
}

// Standard deviation of the grey level (green) over an output picture's
// columns, away from its borders: the strength of a vertical stripe pattern.
double stripeStrength(const QImage& im) {
    // One row is enough, as the stripes are the same in every row. Eight columns at each side are
    // left out because the kernel is cut off at the borders; the picture has to be wider than 16
    // pixels or n is not positive.
    const int y = im.height() / 2, x0 = 8, x1 = im.width() - 8;
    double s = 0, s2 = 0;
    for (int x = x0; x < x1; ++x) {
        const double v = qGreen(im.pixel(x, y));
        s += v;
        s2 += v * v;
    }
    const double n = x1 - x0;
    // Root of the mean square minus the squared mean. Rounding can make the difference slightly
    // negative on a flat row, and the square root would then be NaN, hence the lower bound of 0.
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
}

// 2048 x 64 vertical stripes of the given period, sinusoidal.
QImage stripes(double period) {
    QImage im(2048, 64, QImage::Format_RGB32);
    for (int x = 0; x < im.width(); ++x) {
        const int g = static_cast<int>(std::lround(127.5 + 127 * std::sin(2 * M_PI * (x + 0.5) / period)));
        for (int y = 0; y < im.height(); ++y) im.setPixel(x, y, qRgb(g, g, g));
    }
    return im;
}

TEST(Lanczos3, FiltersBetterThanQtSmoothScaling) {
    // Shrunk by 8 to 256 x 8: the output holds at most one cycle per 16
    // source pixels.
    const auto qtSmooth = [](const QImage& s) {
        return s.scaled(256, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    for (auto [name, resample] : kResamplers) {
        SCOPED_TRACE(name);
        // Detail finer than the output can hold must fade, not come back as
        // coarser false stripes (aliasing): 1.3 and 1.6 times too fine.
        for (double period : {16 / 1.3, 16 / 1.6}) {
            // At 8 to 1 these stripes have 0.65 and 0.8 cycles per output pixel. Above 0.5 they
            // fold back to 1 - 0.65 = 0.35 and 0.2, so a poor filter shows false stripes with
            // periods of about 3 and 5 pixels.
            const QImage src = stripes(period);
            const double ours = stripeStrength(resample(src, 256, 8));
            const double qt = stripeStrength(qtSmooth(src));
            EXPECT_LT(ours, 0.25 * qt) << period;  // measured 0.05 .. 0.17
        }
        // Detail the output can hold must stay (the sharper picture):
        // stripes at half and at three quarters of the finest it can hold.
        for (double period : {32.0, 16 / 0.75}) {
            const QImage src = stripes(period);
            const double ours = stripeStrength(resample(src, 256, 8));
            const double qt = stripeStrength(qtSmooth(src));
            EXPECT_GT(ours, 1.04 * qt) << period;  // measured 1.065 .. 1.12
        }
    }
}

TEST(QuarterTurns, EachTurnMovesTheCornersAsOnScreen) {
    // 3 x 2 picture, a distinct colour per pixel.
    QImage im(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) im.setPixel(x, y, qRgb(x, y, 9));
    const QRgb topLeft = im.pixel(0, 0), topRight = im.pixel(2, 0);
    const QImage left = img::rotateQuarterTurns(im, 1);  // counter-clockwise
    ASSERT_EQ(left.size(), QSize(2, 3));
    // A counter-clockwise turn swaps the sides: the right edge becomes the top, and the top left
    // corner goes to the bottom left.
    EXPECT_EQ(left.pixel(0, 0), topRight);
    EXPECT_EQ(left.pixel(0, 2), topLeft);
    const QImage half = img::rotateQuarterTurns(im, 2);
    ASSERT_EQ(half.size(), QSize(3, 2));
    EXPECT_EQ(half.pixel(2, 1), topLeft);
    const QImage right = img::rotateQuarterTurns(im, 3);
    ASSERT_EQ(right.size(), QSize(2, 3));
    EXPECT_EQ(right.pixel(1, 0), topLeft);
    // Turns count modulo 4, so -1 is the same as 3, and 4 changes nothing.
    EXPECT_TRUE(samePixels(img::rotateQuarterTurns(im, -1), right));
    EXPECT_TRUE(samePixels(img::rotateQuarterTurns(im, 4), im));
    EXPECT_TRUE(samePixels(img::rotateQuarterTurns(left, 3), im));
    EXPECT_TRUE(samePixels(img::rotateQuarterTurns(right, 1), im));
}

TEST(StretchPlain, TakesTheSourcePixelUnderEachCentre) {
    QImage im(2, 1, QImage::Format_RGB32);
    im.setPixel(0, 0, qRgb(1, 1, 1));
    im.setPixel(1, 0, qRgb(2, 2, 2));
    const QImage out = img::stretchPlain(im, 4, 3);
    ASSERT_EQ(out.size(), QSize(4, 3));
    // Output centres fall at (x + 0.5) * 2 / 4 = 0.25, 0.75, 1.25 and 1.75 in the source, which
    // lie in pixels 0, 0, 1 and 1.
    const int expect[4] = {1, 1, 2, 2};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(qRed(out.pixel(x, y)), expect[x]);
    EXPECT_EQ(img::stretchPlain(pattern(9, 300), 9, 30).size(), QSize(9, 30));
}

}  // namespace
