#include "sample-catalogue/Patterns.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tessavo::sample {

std::uint64_t Rng::Next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
int Rng::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

namespace {

constexpr double kPi = 3.14159265358979323846;

double Hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in [0, 1).
double Noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed);
    const double c = Hash2(ix, iy + 1, seed), d = Hash2(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double Fbm(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

struct Rgb {
    double r, g, b;
};
Rgb Of(const QColor& c) { return {double(c.red()), double(c.green()), double(c.blue())}; }
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }
QRgb Pack(Rgb c)
{
    auto clamp = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0l, 255l)); };
    return qRgb(clamp(c.r), clamp(c.g), clamp(c.b));
}

// The per-pixel patterns, in millimetres (u across, v down).
Rgb PixelGlaze(const PatternSpec& s, double u, double v, double w, double h)
{
    const double cloud = Fbm(u / 60.0, v / 60.0, static_cast<std::uint32_t>(s.seed), 3) - 0.5;
    const double gloss = 1.0 + 0.05 * (1.0 - (u / w + v / h));  // light from the top left
    return Scale(Mix(Of(s.base), Of(s.accent), 0.08 * cloud + 0.02), gloss + 0.04 * cloud);
}

Rgb PixelMarble(const PatternSpec& s, double u, double v)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    const double angle = 0.35 + (s.seed % 7) * 0.2;
    const double along = u * std::cos(angle) + v * std::sin(angle);
    const double turb = Fbm(u / 260.0, v / 260.0, seed, 5);
    const double vein = std::fabs(std::sin(along / 90.0 + turb * 8.0));
    const double fine = std::fabs(std::sin(along / 31.0 + Fbm(u / 120.0, v / 120.0, seed + 7, 4) * 10.0));
    double t = std::pow(1.0 - vein, 18.0) * 0.8 + std::pow(1.0 - fine, 40.0) * 0.3;
    const double cloud = Fbm(u / 220.0, v / 220.0, seed + 3, 3);
    Rgb c = Mix(Of(s.base), Scale(Of(s.base), 0.9), cloud);
    return Mix(c, Of(s.accent), std::min(1.0, t));
}

Rgb PixelWood(const PatternSpec& s, double u, double v, bool alongV)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    const double along = alongV ? v : u, across = alongV ? u : v;
    const double warp = Fbm(along / 400.0, across / 60.0, seed, 4) * 45.0;
    const double ring = (across + warp) / 7.5;
    const double g = ring - std::floor(ring);
    const double band = std::pow(std::sin(g * kPi), 6.0);
    const double fibre = Noise(along / 40.0, across / 0.45, seed + 11);
    const double knot = Fbm(along / 900.0, across / 300.0, seed + 5, 2);
    double t = 0.55 * band + 0.3 * fibre + 0.25 * (knot - 0.5);
    return Mix(Of(s.base), Of(s.accent), std::clamp(t, 0.0, 1.0));
}

Rgb PixelCotto(const PatternSpec& s, double u, double v)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    const double m = Fbm(u / 35.0, v / 35.0, seed, 5);
    const double spots = Noise(u / 2.5, v / 2.5, seed + 3);
    Rgb c = Mix(Of(s.base), Of(s.accent), std::clamp((m - 0.35) * 1.6, 0.0, 1.0));
    return Scale(c, 0.94 + 0.1 * spots);
}

void ApplyBevel(QImage& img, double bevelPx)
{
    if (bevelPx <= 0)
        return;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double d = std::min(std::min(x + 0.5, w - x - 0.5), std::min(y + 0.5, h - y - 0.5));
            if (d >= bevelPx)
                continue;
            const double t = 1.0 - d / bevelPx;
            // top and left rims catch the light, the others are in shadow
            const bool lit = (x + 0.5 < bevelPx && x <= y) || (y + 0.5 < bevelPx && y < x && y < h - 1 - x);
            const double f = lit ? 1.0 + 0.10 * t : 1.0 - 0.28 * t;
            const QRgb p = line[x];
            line[x] = Pack({qRed(p) * f, qGreen(p) * f, qBlue(p) * f});
        }
    }
}

void FillPixels(QImage& img, double pxPerMm, const PatternSpec& s, double w, double h)
{
    const bool alongV = h >= w;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double v = (y + 0.5) / pxPerMm;
        for (int x = 0; x < img.width(); ++x) {
            const double u = (x + 0.5) / pxPerMm;
            Rgb c;
            switch (s.kind) {
            case PatternKind::Marble: c = PixelMarble(s, u, v); break;
            case PatternKind::Wood: c = PixelWood(s, u, v, alongV); break;
            case PatternKind::Cotto: c = PixelCotto(s, u, v); break;
            default: c = PixelGlaze(s, u, v, w, h); break;
            }
            line[x] = Pack(c);
        }
    }
}

void DrawTerrazzoChips(QImage& img, double pxPerMm, const PatternSpec& s)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    Rng rng(s.seed * 7919u + 17u);
    const double areaMm = img.width() / pxPerMm * img.height() / pxPerMm;
    const int count = static_cast<int>(areaMm / 45.0);
    for (int i = 0; i < count; ++i) {
        const double cx = rng.Range(0, img.width()), cy = rng.Range(0, img.height());
        const double r = rng.Range(1.2, rng.Uniform() < 0.1 ? 11.0 : 5.0) * pxPerMm;
        const int corners = rng.Int(5, 8);
        const double turn = rng.Range(0, 2 * kPi);
        QPolygonF poly;
        for (int k = 0; k < corners; ++k) {
            const double a = turn + 2 * kPi * k / corners;
            const double rr = r * rng.Range(0.55, 1.0);
            poly << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a) * rng.Range(0.6, 1.0));
        }
        const QColor& base = s.palette.empty() ? s.accent : s.palette[rng.Next() % s.palette.size()];
        p.setBrush(base.lighter(rng.Int(85, 115)));
        p.drawPolygon(poly);
    }
}

void DrawMosaic(QImage& img, double pxPerMm, const PatternSpec& s)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double grout = 2.0 * pxPerMm;
    const double pitch = s.chipMm * pxPerMm;
    p.fillRect(img.rect(), s.accent);  // grout colour
    Rng rng(s.seed * 104729u + 3u);
    const int nx = std::max(1, static_cast<int>(std::lround(img.width() / pitch)));
    const int ny = std::max(1, static_cast<int>(std::lround(img.height() / pitch)));
    const double cw = double(img.width()) / nx, ch = double(img.height()) / ny;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const QColor& c = s.palette.empty() ? s.base : s.palette[rng.Next() % s.palette.size()];
            const QColor chip = c.lighter(rng.Int(88, 112));
            const QRectF r(i * cw + grout / 2, j * ch + grout / 2, cw - grout, ch - grout);
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, chip.lighter(112));
            g.setColorAt(1, chip.darker(110));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(r, grout * 0.6, grout * 0.6);
        }
}

// Ornaments of the decors: a few classic cement-tile and border motifs.
void DrawOrnament(QImage& img, double pxPerMm, const PatternSpec& s)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = img.width(), h = img.height();
    const QColor ink = s.accent;
    const QColor second = s.palette.empty() ? ink.lighter(150) : s.palette.front();
    const double unit = std::min(w, h);
    // one motif per square of the short side, repeated along the long side
    const int reps = std::max(1, static_cast<int>(std::lround(std::max(w, h) / unit)));
    for (int k = 0; k < reps; ++k) {
        const double ox = w >= h ? k * w / reps : 0, oy = w >= h ? 0 : k * h / reps;
        const double cw = w >= h ? w / reps : w, ch = w >= h ? h : h / reps;
        const QPointF c(ox + cw / 2, oy + ch / 2);
        const double r = std::min(cw, ch) / 2;
        p.setPen(QPen(ink, std::max(1.0, 1.2 * pxPerMm)));
        switch (s.variant % 5) {
        case 0: {  // eight-pointed star in a circle
            QPolygonF star;
            for (int i = 0; i < 16; ++i) {
                const double a = kPi * i / 8 - kPi / 2;
                const double rr = (i % 2 ? 0.42 : 0.85) * r;
                star << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            }
            p.setBrush(second);
            p.drawEllipse(c, 0.92 * r, 0.92 * r);
            p.setBrush(ink);
            p.drawPolygon(star);
            break;
        }
        case 1: {  // quarter circles meeting in a flower
            p.setBrush(second);
            for (const QPointF corner : {QPointF(ox, oy), QPointF(ox + cw, oy), QPointF(ox, oy + ch), QPointF(ox + cw, oy + ch)})
                p.drawEllipse(corner, 0.5 * r, 0.5 * r);
            p.setBrush(ink);
            for (int i = 0; i < 4; ++i) {
                const double a = kPi / 2 * i;
                p.drawEllipse(QPointF(c.x() + 0.38 * r * std::cos(a), c.y() + 0.38 * r * std::sin(a)), 0.3 * r, 0.3 * r);
            }
            p.setBrush(s.base);
            p.drawEllipse(c, 0.16 * r, 0.16 * r);
            break;
        }
        case 2: {  // diamond lattice
            p.setBrush(second);
            QPolygonF d;
            d << QPointF(c.x(), c.y() - 0.9 * r) << QPointF(c.x() + 0.9 * r, c.y()) << QPointF(c.x(), c.y() + 0.9 * r)
              << QPointF(c.x() - 0.9 * r, c.y());
            p.drawPolygon(d);
            p.setBrush(ink);
            p.drawPolygon(QTransform().translate(c.x(), c.y()).scale(0.45, 0.45).translate(-c.x(), -c.y()).map(d));
            break;
        }
        case 3: {  // leaves around a centre
            p.setBrush(ink);
            for (int i = 0; i < 6; ++i) {
                QPainterPath leaf;
                leaf.moveTo(0, 0);
                leaf.cubicTo(0.25 * r, -0.3 * r, 0.6 * r, -0.2 * r, 0.85 * r, 0);
                leaf.cubicTo(0.6 * r, 0.2 * r, 0.25 * r, 0.3 * r, 0, 0);
                p.drawPath(QTransform().translate(c.x(), c.y()).rotate(60.0 * i).map(leaf));
            }
            p.setBrush(second);
            p.drawEllipse(c, 0.18 * r, 0.18 * r);
            break;
        }
        default: {  // bands of a border with dots
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            const bool horizontal = w >= h;
            const double band = 0.12 * (horizontal ? ch : cw);
            if (horizontal) {
                p.drawRect(QRectF(ox, oy + band * 0.5, cw, band));
                p.drawRect(QRectF(ox, oy + ch - band * 1.5, cw, band));
            } else {
                p.drawRect(QRectF(ox + band * 0.5, oy, band, ch));
                p.drawRect(QRectF(ox + cw - band * 1.5, oy, band, ch));
            }
            p.setBrush(second);
            p.drawEllipse(c, 0.3 * r, 0.3 * r);
            break;
        }
        }
    }
}

QImage Render(const PatternSpec& s, int wPx, int hPx, double pxPerMm, bool bevel)
{
    QImage img(wPx, hPx, QImage::Format_RGB32);
    const double w = wPx / pxPerMm, h = hPx / pxPerMm;
    FillPixels(img, pxPerMm, s, w, h);
    switch (s.kind) {
    case PatternKind::Terrazzo: DrawTerrazzoChips(img, pxPerMm, s); break;
    case PatternKind::Mosaic: DrawMosaic(img, pxPerMm, s); break;
    case PatternKind::Decor:
    case PatternKind::Border: DrawOrnament(img, pxPerMm, s); break;
    default: break;
    }
    if (bevel && s.kind != PatternKind::Mosaic)
        ApplyBevel(img, s.bevelMm * pxPerMm);
    return img;
}

}  // namespace

double TilePixelDensity(double widthMm, double heightMm, int maxSide)
{
    return std::min(2.0, maxSide / std::max(widthMm, heightMm));
}

QImage DrawTile(const PatternSpec& pattern, double widthMm, double heightMm, double pxPerMm)
{
    const int w = std::max(8, static_cast<int>(std::lround(widthMm * pxPerMm)));
    const int h = std::max(8, static_cast<int>(std::lround(heightMm * pxPerMm)));
    return Render(pattern, w, h, pxPerMm, true);
}

QImage DrawSwatch(const PatternSpec& pattern, int sizePx)
{
    // a swatch stands for 400 mm of the material
    return Render(pattern, sizePx, sizePx, sizePx / 400.0, false);
}

}  // namespace tessavo::sample
