// Rulers painted at two scales: ticks, long ticks with their numbers, the hair
// line, the background modes, and when a change repaints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include "tools/forms/Ruler.h"

using tessavo::tools::TRuler;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kWhite(255, 255, 255);

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Fixture {
    TRuler ruler;
    PaintCounter counter;
    Fixture(int w, int h, int orientation)
    {
        ruler.resize(w, h);
        ruler.SetFlat(true);
        ruler.SetBackColor(kWhite);
        ruler.SetRulerColor(kNavy);
        ruler.SetRulerOrientation(orientation);
        ruler.SetScale(1.0);
        ruler.installEventFilter(&counter);
        ruler.show();
        // On an X server the window is mapped when the server says so; until
        // it is exposed, a change paints nothing, however long one waits.
        QElapsedTimer clock;
        clock.start();
        while (!ruler.windowHandle()->isExposed() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        Settle();
        counter.paints = 0;
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QImage Image() { return ruler.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Navy pixels of one column between two rows (inclusive).
int NavyInColumn(const QImage& img, int x, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += img.pixelColor(x, y) == kNavy;
    return n;
}

int NavyInRow(const QImage& img, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += img.pixelColor(x, y) == kNavy;
    return n;
}

// Pixels of the box that are neither background nor tick colour: text.
int TextPixels(const QImage& img, QRect box)
{
    int n = 0;
    box = box.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c != kWhite && c != kNavy;
        }
    return n;
}

}  // namespace

TEST(Ruler, HorizontalAtScaleOne)
{
    Fixture f(1400, 40, 0);
    f.ruler.SetPixelsRange(100, 1300);
    const QImage img = f.Image();
    const int h0 = QFontMetrics(TRuler::RulerFont()).height();
    const int band = 2 + h0 + 1;
    for (int x = 0; x < 1400; ++x) {
        const int navy = NavyInColumn(img, x, 0, 39);
        const bool tick = x >= 100 && x < 1300 && (x - 100) % 100 == 0;
        const bool longTick = tick && (x - 100) % 500 == 0;
        if (!tick) {
            ASSERT_EQ(navy, 0) << "x " << x;
            continue;
        }
        // Ticks hang from 2 px below the top; long ones reach the number band.
        const int bottom = longTick ? 40 - band : 40 - band - 10;
        EXPECT_EQ(navy, bottom - 2) << "x " << x;
        EXPECT_EQ(img.pixelColor(x, 2), kNavy);
        EXPECT_EQ(img.pixelColor(x, bottom - 1), kNavy);
    }
    // Numbers 0, 500 and 1000 under the long ticks, nothing under the short ones.
    const int textTop = 40 - 2 - h0;
    for (int x : {100, 600, 1100})
        EXPECT_GT(TextPixels(img, QRect(x - 15, textTop, 30, h0)), 10) << "x " << x;
    for (int x : {200, 400, 900, 1200})
        EXPECT_EQ(TextPixels(img, QRect(x - 8, textTop, 16, h0)), 0) << "x " << x;
    // The numbers sit centred on their ticks.
    const QRect zero(100 - 20, textTop, 40, h0);
    int left = 0, right = 0;
    for (int y = zero.top(); y <= zero.bottom(); ++y)
        for (int x = zero.left(); x <= zero.right(); ++x)
            if (img.pixelColor(x, y) != kWhite)
                (x < 100 ? left : right) += 1;
    EXPECT_NEAR(left, right, (left + right) / 3 + 2);
}

TEST(Ruler, HorizontalAtTheDefaultScale)
{
    Fixture f(620, 40, 0);
    f.ruler.SetScale(0.3);
    const QImage img = f.Image();
    std::vector<int> ticks, longTicks;
    for (int x = 0; x < 620; ++x) {
        const int navy = NavyInColumn(img, x, 0, 39);
        if (navy > 0)
            ticks.push_back(x);
        if (navy > 15)
            longTicks.push_back(x);
    }
    // A tick every 30 pixels, a number every 150, from pixel 0.
    ASSERT_EQ(ticks.size(), 21u);
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_NEAR(ticks[k], static_cast<int>(30 * k), 1) << k;
    ASSERT_EQ(longTicks.size(), 5u);
    for (std::size_t k = 0; k < longTicks.size(); ++k)
        EXPECT_NEAR(longTicks[k], static_cast<int>(150 * k), 1) << k;
    EXPECT_EQ(longTicks[0], 0);
}

TEST(Ruler, VerticalNumbersReadUpwards)
{
    Fixture f(40, 700, 2);
    f.ruler.SetPixelsRange(50, 650);
    const QImage img = f.Image();
    const int h0 = QFontMetrics(TRuler::RulerFont()).height();
    const int band = 2 + h0 + 1;
    for (int y = 0; y < 700; ++y) {
        const int navy = NavyInRow(img, y, 0, 39);
        const bool tick = y >= 50 && y < 650 && (y - 50) % 100 == 0;
        if (!tick) {
            ASSERT_EQ(navy, 0) << "y " << y;
            continue;
        }
        const bool longTick = (y - 50) % 500 == 0;
        EXPECT_EQ(navy, (longTick ? 40 - band : 40 - band - 10) - 2) << "y " << y;
    }
    // "500" turned: taller than wide, at the right edge, centred on y = 550.
    const QRect box(40 - 2 - h0 - 2, 550 - 30, h0 + 4, 60);
    int top = 700, bottom = -1, leftmost = 40;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (img.pixelColor(x, y) != kWhite && img.pixelColor(x, y) != kNavy) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                leftmost = std::min(leftmost, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, 12);
    EXPECT_NEAR((top + bottom) / 2, 550, 3);
    EXPECT_GE(leftmost, 40 - 2 - h0 - 1);
    EXPECT_GT(TextPixels(img, QRect(40 - 2 - h0, 50 - 8, h0, 16)), 5) << "the 0 at the first tick";
}

TEST(Ruler, TicksRisingFromTheBottom)
{
    Fixture f(400, 40, 1);
    f.ruler.SetPixelsRange(0, 400);
    const QImage img = f.Image();
    const int h0 = QFontMetrics(TRuler::RulerFont()).height();
    EXPECT_EQ(NavyInColumn(img, 100, 0, 39), 40 - 2 - (40 - 10));      // short: 10 px up to the offset
    EXPECT_EQ(img.pixelColor(100, 37), kNavy);
    EXPECT_EQ(img.pixelColor(100, 38), kWhite);
    EXPECT_EQ(NavyInColumn(img, 0, 0, 39), 40 - 2 - (2 + h0 + 1));      // long: from the number band
    EXPECT_GT(TextPixels(img, QRect(0, 2, 12, h0)), 5);
}

TEST(Ruler, RangeFollowsEveryCall)
{
    Fixture f(600, 40, 0);
    f.ruler.SetPixelsRange(0, 2000);
    f.ruler.SetPixelsRange(0, 250);
    EXPECT_EQ(f.ruler.RangeEnd(), 250);
    QImage img = f.Image();
    EXPECT_GT(NavyInColumn(img, 200, 0, 39), 0);
    EXPECT_EQ(NavyInColumn(img, 300, 0, 39), 0);
    // A start at or beyond the end is not taken.
    f.ruler.SetPixelsRange(400, 300);
    EXPECT_EQ(f.ruler.RangeStart(), 0);
    EXPECT_EQ(f.ruler.RangeEnd(), 300);
    // A negative value goes back to the whole width, without a repaint.
    f.Settle();
    f.counter.paints = 0;
    f.ruler.SetPixelsRange(-1, -1);
    f.Settle();
    EXPECT_EQ(f.counter.paints, 0);
    img = f.Image();
    EXPECT_GT(NavyInColumn(img, 500, 0, 39), 0);
}

TEST(Ruler, ScalesThatNeverReachTheEndDrawNoTicks)
{
    for (double scale : {0.0, -1.0, 1e-30}) {
        Fixture f(300, 40, 0);
        f.ruler.SetScale(scale);
        const QImage img = f.Image();   // must come back
        int navy = 0;
        for (int x = 1; x < 300; ++x)
            navy += NavyInColumn(img, x, 0, 39);
        EXPECT_EQ(navy, 0) << scale;
    }
}

TEST(Ruler, BackgroundEdgeAndHairLine)
{
    Fixture f(300, 40, 0);
    f.ruler.SetHairLinePosition(f.ruler.mapToGlobal(QPoint(155, 10)));
    EXPECT_EQ(f.ruler.HairLine(), QPoint(155, 10));
    QImage img = f.Image();
    EXPECT_EQ(NavyInColumn(img, 155, 0, 39), 40 - 2 - 2);
    // Outside the ruler: no hair line.
    f.ruler.SetHairLinePosition(f.ruler.mapToGlobal(QPoint(301, 10)));
    EXPECT_EQ(f.ruler.HairLine(), QPoint(-1, -1));
    img = f.Image();
    EXPECT_EQ(NavyInColumn(img, 155, 0, 39), 0);

    // Not flat: a raised edge, light at the top left, dark at the bottom right.
    f.ruler.SetFlat(false);
    img = f.Image();
    EXPECT_EQ(img.pixelColor(150, 1), kWhite);
    EXPECT_EQ(img.pixelColor(150, 39), QColor(105, 105, 105));
    EXPECT_EQ(img.pixelColor(150, 38), QColor(160, 160, 160));
    EXPECT_EQ(img.pixelColor(150, 0), QColor(227, 227, 227));

    // Disabled: the background alone.
    f.ruler.SetEnabled(false);
    img = f.Image();
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(img.pixelColor(x, y), kWhite);
}

TEST(Ruler, OnlyChangesRepaint)
{
    Fixture f(300, 40, 0);
    auto paintsAfter = [&f](const std::function<void()>& change) {
        f.Settle();
        f.counter.paints = 0;
        change();
        f.Settle();
        return f.counter.paints;
    };
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetRulerColor(kNavy); }), 0);
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetBackColor(kWhite); }), 0);
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetFlat(true); }), 0);
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetScale(1.0); }), 0);
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetEnabled(true); }), 0);
    f.ruler.SetPixelsRange(10, 200);
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetRulerOrientation(0); }), 0);
    EXPECT_EQ(f.ruler.RangeStart(), -1);
    EXPECT_EQ(f.ruler.RangeEnd(), -1);
    // The same hair-line column again changes nothing.
    f.ruler.SetHairLinePosition(f.ruler.mapToGlobal(QPoint(50, 5)));
    EXPECT_EQ(paintsAfter([&] { f.ruler.SetHairLinePosition(f.ruler.mapToGlobal(QPoint(50, 30))); }), 0);

    EXPECT_GT(paintsAfter([&] { f.ruler.SetRulerColor(Qt::red); }), 0);
    EXPECT_GT(paintsAfter([&] { f.ruler.SetScale(0.3); }), 0);
    EXPECT_GT(paintsAfter([&] { f.ruler.SetPixelsRange(0, 100); }), 0);
    EXPECT_GT(paintsAfter([&] { f.ruler.SetHairLinePosition(f.ruler.mapToGlobal(QPoint(60, 5))); }), 0);
    EXPECT_GT(paintsAfter([&] { f.ruler.SetRulerOrientation(2); }), 0);
}
