#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>

#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);

QImage Draw(const TWalls& w, int width, int height, const std::string& labels)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    w.DrawWalls2D(&p, labels);
    p.end();
    return img;
}

bool Is(const QImage& img, int x, int y, const QColor& c) { return img.pixelColor(x, y) == c; }

// Pixels in the box that are neither white nor silver: label text.
int TextPixels(const QImage& img, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c != kWhite && c != kSilver)
                ++n;
        }
    return n;
}

TEST(PlanDrawing, NullCanvasDrawsNothing)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    w.DrawWalls2D(nullptr, "ABCD");
}

TEST(PlanDrawing, FitsAndCentresInAWideCanvas)
{
    // Divisions have no thickness: the rectangle comes out as four lines.
    TWalls w;
    const std::vector<Point3> pts{P(0, 0), P(4000, 0), P(4000, 3000), P(0, 3000)};
    for (std::size_t i = 0; i < 4; ++i)
        w.AddSegment(pts[i], pts[(i + 1) % 4], 0, 0, 2600, 1);
    // 800 x 300: scale 300 * 0.9 / 4000 = 0.0675, offsets 265 and 48.
    const QImage img = Draw(w, 800, 300, "");
    EXPECT_TRUE(Is(img, 0, 0, kWhite));   // cleared
    EXPECT_TRUE(Is(img, 265, 150, kSilver));
    EXPECT_TRUE(Is(img, 264, 150, kWhite));
    EXPECT_TRUE(Is(img, 266, 150, kWhite));
    EXPECT_TRUE(Is(img, 535, 150, kSilver));   // trunc(4000 * 0.0675 + 265)
    EXPECT_TRUE(Is(img, 400, 48, kSilver));
    EXPECT_TRUE(Is(img, 400, 250, kSilver));   // trunc(3000 * 0.0675 + 48)
    EXPECT_TRUE(Is(img, 400, 251, kWhite));
    EXPECT_TRUE(Is(img, 400, 150, kWhite));
}

TEST(PlanDrawing, TinyWallsUseDivisorOne)
{
    TWalls w;
    w.AddSegment(P(0, 0), P(0.5, 0.5), 0, 0, 2600, 1);
    // scale = 100 * 0.9 / 1.0 = 90; offsets trunc((100 - 45) / 2) = 27.
    const QImage img = Draw(w, 100, 100, "");
    EXPECT_TRUE(Is(img, 27, 27, kSilver));
    EXPECT_TRUE(Is(img, 50, 50, kSilver));
    EXPECT_TRUE(Is(img, 80, 80, kWhite));
}

TEST(PlanDrawing, LabelsFollowTheTextAndSkipBlanks)
{
    TWalls w;
    auto s = AddRectangle(w, 4000, 3000, 100);
    // 400 x 400: extents 4100 x 3100, scale 360 / 4100.
    const float scale = 400.0f * 0.9f / 4100.0f;
    const int offX = static_cast<int>((400.0f - 4100.0f * scale) * 0.5f);
    const int offY = static_cast<int>((400.0f - 3100.0f * scale) * 0.5f);
    auto mid = [&](const TWallSegment* seg, int& x, int& y) {
        x = static_cast<int>((seg->StartPoint.x + seg->EndPoint.x) * scale * 0.5 + offX);
        y = static_cast<int>((seg->StartPoint.y + seg->EndPoint.y) * scale * 0.5 + offY);
    };
    // The label of the bottom wall (0,0)->(4000,0) sits 12 px towards +y of
    // the canvas from the wall's midpoint, the side away from its thickness.
    const QImage img = Draw(w, 400, 400, "A C");
    int x = 0, y = 0;
    mid(s[0], x, y);
    EXPECT_GT(TextPixels(img, x - 8, y + 12 - 8, x + 8, y + 12 + 8), 10);
    EXPECT_EQ(TextPixels(img, x - 8, y - 12 - 8, x + 8, y - 12 + 8), 0);
    // Second wall: blank, no label; third wall gets 'C'; fourth: text too short.
    mid(s[1], x, y);
    EXPECT_EQ(TextPixels(img, x - 12 - 10, y - 10, x - 12 + 10, y + 10), 0);
    mid(s[2], x, y);
    EXPECT_GT(TextPixels(img, x - 8, y - 12 - 8, x + 8, y - 12 + 8), 10);
    mid(s[3], x, y);
    EXPECT_EQ(TextPixels(img, x + 12 - 10, y - 10, x + 12 + 10, y + 10), 0);
}

TEST(PlanDrawing, MatchesReferencePicture)
{
    TWalls w;
    AddLShape(w, 150);
    w.AddSegment(P(1000, 0), P(1000, 2000), 1, 100, 2600, 0);
    const QImage img = Draw(w, 320, 240, "ABCDEFGH");

    const char* src = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::filesystem::path ref =
        std::filesystem::path(src) / "tests" / "walls" / "data" / "plan_lshape.png";
    if (std::getenv("TESSAVO_WRITE_REFERENCE")) {
        ASSERT_TRUE(img.save(QString::fromStdString(ref.string()), "PNG"));
        GTEST_SKIP() << "reference written to " << ref;
    }
    QImage expected(QString::fromStdString(ref.string()));
    ASSERT_FALSE(expected.isNull()) << ref;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), img.size());
    // Shapes must match exactly; glyph rendering may differ a little between
    // font builds, so a few pixels of the labels may differ.
    int differing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor a = img.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            const int d = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                          + std::abs(a.blue() - b.blue());
            if (d > 48)
                ++differing;
        }
    EXPECT_LE(differing, img.width() * img.height() / 200) << differing << " pixels differ";
}

} // namespace
