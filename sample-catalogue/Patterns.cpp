/*
 * Paints a pattern spec into an image, either as a tile with a shaded rim or as a flat, evenly lit
 * square swatch. Both public draw calls end in Render, which lays the ground first, then any
 * ornament over it, and the bevel last so that it shades everything beneath. Grounds are computed
 * per pixel in millimetres from seeded noise, while veins, chips and ornaments are drawn with
 * QPainter in pixels. An ornament cut from another material calls Render again with a spec that
 * has no ornament, so the recursion stops after one level. All randomness derives from the spec's
 * seed, so adding, removing or reordering a random draw changes the patterns that existing seeds
 * give.
 */
#include "sample-catalogue/Patterns.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tessavo::sample {

// The SplitMix64 generator: the state moves on by a fixed odd step, so it passes through all 2^64
// values before repeating, and the shifts and multiplications scramble a copy of it. The state
// itself is never scrambled.
std::uint64_t Rng::Next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result is
// at least 0 and below 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
// Both ends are included: Int(5, 8) takes the remainder by 4 and gives 5, 6, 7 or 8. It needs lo
// <= hi, as hi = lo - 1 would divide by zero.
int Rng::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives a lattice point a fixed pseudo-random value in [0, 1) without any stored table. The
// arithmetic is unsigned, so negative coordinates and overflow wrap in a defined way; the low 24
// bits divided by 2^24 form the result.
double Hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Eases t over 0 to 1 with zero slope at both ends, so that Noise shows no creases along its
// lattice lines.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in [0, 1).
double Noise(double x, double y, std::uint32_t seed)
{
    // floor rather than a cast, since a cast would round negative coordinates towards zero and
    // leave the fractions outside 0 to 1.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed);
    const double c = Hash2(ix, iy + 1, seed), d = Hash2(ix + 1, iy + 1, seed);
    // Blends along x on the upper and the lower edge of the cell, then between these two along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double Fbm(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        // A factor slightly off 2 keeps the lattice points of successive octaves from falling on
        // each other away from the origin.
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

// A colour with channels on the 0 to 255 scale but as doubles, so that chained mixes and scalings
// neither round nor clip until Pack.
struct Rgb {
    double r, g, b;
};
Rgb Of(const QColor& c) { return {double(c.red()), double(c.green()), double(c.blue())}; }
// t is not clamped here: values outside 0 to 1 run past the end colours, so callers that must stay
// between them clamp first.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }
// Rounds and limits each channel to 0 to 255, which the callers rely on because gloss, bevel and
// mottling can push a channel past 255.
QRgb Pack(Rgb c)
{
    auto clamp = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0l, 255l)); };
    return qRgb(clamp(c.r), clamp(c.g), clamp(c.b));
}
// Mixes red, green and blue only; the result is opaque whatever the alpha of a and b.
QColor Blend(const QColor& a, const QColor& b, double t)
{
    const QRgb p = Pack(Mix(Of(a), Of(b), t));
    return QColor(qRed(p), qGreen(p), qBlue(p));
}
double Luma(const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); }

// ---- grounds, pixel by pixel (u across, v down, in millimetres) -------------

Rgb PixelGlaze(const PatternSpec& s, double u, double v, double w, double h, bool tile)
{
    // cloud runs from -0.5 to just under 0.5, so the accent's share below stays between -0.02 and
    // 0.06 and the glaze hardly leaves its base colour.
    const double cloud = Fbm(u / 60.0, v / 60.0, static_cast<std::uint32_t>(s.seed), 3) - 0.5;
    // a tile catches the light from the top left; a swatch repeats, so it must not
    const double gloss = tile ? 1.0 + 0.05 * (1.0 - (u / w + v / h)) : 1.0;
    // On a tile the gloss falls from 1.05 at the top left corner to 0.95 at the bottom right, with
    // the cloud adding at most 0.02 either way.
    return Scale(Mix(Of(s.base), Of(s.accent), 0.08 * cloud + 0.02), gloss + 0.04 * cloud);
}

// The clouded stone between the veins, with faint ghost veins in it.
Rgb PixelMarble(const PatternSpec& s, double u, double v)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    const double cloud = Fbm(u / 180.0, v / 180.0, seed + 3, 4);
    const double mottle = Fbm(u / 25.0, v / 25.0, seed + 9, 3);
    // The clouds lead at most to a fifth of the way to the accent. A cloud value of 0.5 gives (0.5
    // - 0.3) * 1.5 = 0.3, which is 6 per cent accent; values up to 0.3 leave the plain base.
    const Rgb c = Mix(Of(s.base), Mix(Of(s.base), Of(s.accent), 0.2), std::clamp((cloud - 0.3) * 1.5, 0.0, 1.0));
    return Scale(c, 0.985 + 0.03 * mottle);
}

// A knot of a wood face: grain bends round it, its core is dark.
struct Knot {
    double along, across, radius;
};

// Growth rings across the board, bent by a slow warp and by the knots, with
// rings that vary in width, fine fibres and the arches of flat-sawn boards.
Rgb PixelWood(const PatternSpec& s, const std::vector<Knot>& knots, double u, double v, bool alongV, bool arches)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    // From here on the work is in board coordinates, along and across the grain, so one formula
    // serves upright and lying boards.
    const double along = alongV ? v : u, across = alongV ? u : v;
    // shift is in millimetres and displaces the ring pattern sideways. The noise is stretched
    // along the grain, 500 mm against 90 mm, so the lines waver slowly by up to 40 mm.
    double shift = Fbm(along / 500.0, across / 90.0, seed, 4) * 40.0;
    if (arches)  // the cathedral figure of a flat-sawn board
        shift += 0.0009 * std::pow(along - 300.0 - static_cast<double>(s.seed % 500), 2.0) *
                 (0.6 + 0.4 * Noise(across / 60.0, 0.5, seed + 21));
    double core = 0;
    for (const Knot& k : knots) {
        // The knot's influence reaches three times as far along the grain as across it.
        const double da = (along - k.along) / (k.radius * 3.0), dc = (across - k.across) / k.radius;
        const double d2 = da * da + dc * dc;
        // pull is 1 at the knot's centre and fades smoothly outwards. A knot of radius 10 mm thus
        // moves the rings near its centre by 16 mm, in opposite directions on its two sides.
        const double pull = std::exp(-d2 * 0.6);
        shift += (dc >= 0 ? 1.0 : -1.0) * k.radius * 1.6 * pull;  // the grain parts round the knot
        // Dividing the lengthwise part by 2.2 makes the core an ellipse about 1.5 times as long as
        // it is wide.
        const double r = std::sqrt((along - k.along) * (along - k.along) / 2.2 + (across - k.across) * (across - k.across));
        // The core darkens towards the centre and carries fine rings of its own. Where knots
        // overlap, the stronger one counts, so they don't add up.
        if (r < k.radius * 0.9)
            core = std::max(core, 0.75 * (1.0 - r / (k.radius * 0.9)) + 0.35 * std::pow(std::sin(r / 1.3), 2.0));
    }
    // The place across the board after bending; rings and fibres are read from it, so both follow
    // the warp and part round the knots together.
    const double pos = across + shift;
    // ring width varies from band to band
    const double width = 5.0 + 4.0 * Fbm(pos / 70.0, 0.3, seed + 13, 2);
    const double ring = pos / width;
    const double g = ring - std::floor(ring);
    // The eighth power narrows the dark line to the middle of the ring: at g = 0.5 it is 1, at g =
    // 0.25 only about 0.06.
    const double late = std::pow(std::sin(g * kPi), 8.0);  // the dark latewood of each ring
    // Cells of 40 mm by 0.45 mm turn the noise into thin streaks along the grain.
    const double fibre = Noise(along / 40.0, pos / 0.45, seed + 11);
    const double tone = Fbm(along / 700.0, across / 250.0, seed + 5, 2);
    // The sum runs from about -0.05 to 0.97, so the clamp below matters mainly at the light end,
    // where Mix would otherwise run past the base colour.
    const double t = 0.5 * late + 0.22 * fibre + 0.3 * (tone - 0.5) + 0.1;
    Rgb c = Mix(Of(s.base), Of(s.accent), std::clamp(t, 0.0, 1.0));
    if (core > 0)
        c = Mix(c, Scale(Of(s.accent), 0.7), std::min(1.0, core));
    // The core has been mixed in last, over rings and fibres, towards a tone darker than the
    // accent itself.
    return c;
}

Rgb PixelCotto(const PatternSpec& s, double u, double v)
{
    const auto seed = static_cast<std::uint32_t>(s.seed);
    const double m = Fbm(u / 35.0, v / 35.0, seed, 5);
    const double spots = Noise(u / 2.5, v / 2.5, seed + 3);
    // Noise up to 0.35 stays at the base colour, and 0.6 gives 40 per cent accent.
    Rgb c = Mix(Of(s.base), Of(s.accent), std::clamp((m - 0.35) * 1.6, 0.0, 1.0));
    return Scale(c, 0.94 + 0.1 * spots);
}

// Chooses the knots once per face, before the pixel loop, because each pixel must see the same
// ones. Positions are in board coordinates, so lengthMm has to be the side the grain runs along.
std::vector<Knot> PlaceKnots(const PatternSpec& s, double lengthMm, double widthMm)
{
    // about one knot per 0.1 m2, none on some boards
    Rng rng(s.seed * 6151u + 29u);
    // A 600 by 200 mm board gives 1.2 times 0.3 to 1.6, that is 0.36 to 1.92, which rounds to 0, 1
    // or 2 knots.
    const int count = std::max(0, static_cast<int>(std::lround(lengthMm * widthMm / 100000.0 * rng.Range(0.3, 1.6))));
    std::vector<Knot> knots;
    for (int i = 0; i < count; ++i) {
        Knot k;
        k.along = rng.Range(0.1, 0.9) * lengthMm;
        k.across = rng.Range(0.15, 0.85) * widthMm;
        k.radius = rng.Range(7.0, 16.0);
        knots.push_back(k);
    }
    return knots;
}

// Computes each pixel of the ground on its own. Working in millimetres keeps the size of the
// figure the same at each resolution. The image must have 32 bits per pixel, since its lines are
// written as QRgb.
void FillGround(QImage& img, double pxPerMm, const PatternSpec& s, PatternKind kind, bool tile)
{
    const double w = img.width() / pxPerMm, h = img.height() / pxPerMm;
    // The grain follows the longer side; on a square face it runs upright.
    const bool alongV = h >= w;
    std::vector<Knot> knots;
    bool arches = false;
    if (kind == PatternKind::Wood) {
        knots = PlaceKnots(s, std::max(w, h), std::min(w, h));
        // Two seeds in three give arches, the others straight grain.
        arches = s.seed % 3 != 0;
    }
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Sampled at the pixel's centre.
        const double v = (y + 0.5) / pxPerMm;
        for (int x = 0; x < img.width(); ++x) {
            const double u = (x + 0.5) / pxPerMm;
            Rgb c;
            switch (kind) {
            case PatternKind::Marble: c = PixelMarble(s, u, v); break;
            case PatternKind::Wood: c = PixelWood(s, knots, u, v, alongV, arches); break;
            case PatternKind::Cotto: c = PixelCotto(s, u, v); break;
            // Terrazzo also comes here, as Render passes Glaze for its cement.
            default: c = PixelGlaze(s, u, v, w, h, tile); break;
            }
            line[x] = Pack(c);
        }
    }
}

// ---- marble veins --------------------------------------------------------------

struct VeinPoint {
    double x, y, w;  // pixels
};

// A vein meanders along its course, swells and thins, and now and then sends
// off a thinner branch, which may branch once more.
void GrowVein(Rng& rng, std::vector<std::vector<VeinPoint>>& veins, double x, double y, double angle, double length,
              double width, int depth, double step)
{
    // Local to this call, so branches can append to veins while this vein is still growing; a
    // branch therefore stands in veins before the vein it left.
    std::vector<VeinPoint> points;
    double a = angle, turn = 0;
    // At least two steps, so that t is defined and even a very short branch has three points.
    const int steps = std::max(2, static_cast<int>(length / step));
    const double phase = rng.Range(0.0, 2 * kPi);
    const double waves = rng.Range(1.5, 4.5);
    const double branching = depth == 0 ? 0.028 : 0.012;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The width starts at a tenth, is full from t = 0.18 to 0.82 and falls back to a tenth at
        // the end.
        const double taper = std::min(1.0, std::min(t, 1.0 - t) * 5.0 + 0.1);
        const double swell = 0.45 + 0.55 * std::fabs(std::sin(phase + t * waves * kPi));
        points.push_back({x, y, std::max(0.6, width * taper * swell)});
        // No branches near the ends or from the second generation of branches on, which bounds the
        // recursion. The random draw comes last, so it is made only where a branch is possible.
        if (depth < 2 && i > 2 && i + 3 < steps && rng.Uniform() < branching) {
            const double side = rng.Uniform() < 0.5 ? -1.0 : 1.0;
            const double spread = rng.Range(0.25, 0.6);
            const double share = rng.Range(0.2, 0.45);
            const double thinner = rng.Range(0.3, 0.6);
            // The branch takes its starting direction as its own course. The later it leaves, the
            // shorter it is: at t = 1 its length would be half of what it is at t = 0.
            GrowVein(rng, veins, x, y, a + side * spread, length * share * (1.0 - 0.5 * t), width * thinner, depth + 1,
                     step);
        }
        turn += rng.Range(-0.035, 0.035);
        // Damping limits turn to about 0.2 radians a step, however the random draws fall.
        turn *= 0.85;
        a += turn + (angle - a) * 0.1;  // meanders, but keeps its course
        x += std::cos(a) * step;
        y += std::sin(a) * step;
    }
    veins.push_back(std::move(points));
}

// Turns the centre line into a closed outline: one side is collected forwards and the other
// backwards, so joining them runs once round the vein. widthFactor lets the same points serve the
// wash and the vein.
QPolygonF VeinOutline(const std::vector<VeinPoint>& p, double widthFactor)
{
    QPolygonF left, right;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The direction at a point comes from its two neighbours, and at the ends from the single
        // one there is.
        const VeinPoint& a = p[i == 0 ? 0 : i - 1];
        const VeinPoint& b = p[std::min(i + 1, p.size() - 1)];
        double nx = -(b.y - a.y), ny = b.x - a.x;
        const double l = std::hypot(nx, ny);
        // Neighbours in the same place give no direction, and dividing by their distance would
        // give no usable normal.
        if (l < 1e-9)
            continue;
        nx /= l;
        ny /= l;
        const double half = p[i].w * widthFactor / 2;
        left << QPointF(p[i].x + nx * half, p[i].y + ny * half);
        right.prepend(QPointF(p[i].x - nx * half, p[i].y - ny * half));
    }
    return left + right;
}

void DrawVeins(QImage& img, double pxPerMm, const PatternSpec& s, double density)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    Rng rng(s.seed * 7907u + 5u);
    const double w = img.width(), h = img.height();
    const double diagonal = std::hypot(w, h);
    // 0.35 to 1.55 radians, so the course leads to the right and downwards for each seed.
    const double course = 0.35 + static_cast<double>(s.seed % 7) * 0.2;  // the stone's run, as the ghost veins
    std::vector<std::vector<VeinPoint>> veins;
    // a few main veins across the face, from outside it on the side the
    // course comes from
    const double cx = std::cos(course), cy = std::sin(course);
    // A 600 mm square has a diagonal of 849 mm, which gives 2 main veins at density 1.0 and 4 at
    // 2.2; there is at least one.
    const int main = std::max(1, static_cast<int>(std::lround(density * diagonal / pxPerMm / 420.0)));
    for (int i = 0; i < main; ++i) {
        const double offset = rng.Range(-0.5, 0.5) * diagonal;
        // Goes back 0.6 diagonals from the centre against the course, then sideways by offset at
        // right angles to it. The length of at least 1.1 diagonals below carries the vein well
        // past the centre.
        const double sx = w / 2 - cx * diagonal * 0.6 - cy * offset;
        const double sy = h / 2 - cy * diagonal * 0.6 + cx * offset;
        const double angle = course + rng.Range(-0.25, 0.25);
        const double width = rng.Range(2.0, 6.0) * pxPerMm;
        const double length = diagonal * rng.Range(1.1, 1.4);
        GrowVein(rng, veins, sx, sy, angle, length, width, 0, 3.0 * pxPerMm);
    }
    // Soft edges: the veins drawn wide at a quarter of the size and enlarged
    // smoothly give the wash the stone has round its veins; the vein itself
    // goes over it.
    QImage wash(std::max(1, img.width() / 4), std::max(1, img.height() / 4), QImage::Format_ARGB32_Premultiplied);
    wash.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the wash before the
        // image is scaled.
        QPainter q(&wash);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setPen(Qt::NoPen);
        // Lets the outlines keep their full-size pixel coordinates.
        q.scale(0.25, 0.25);
        QColor c = s.accent;
        c.setAlphaF(0.22);
        q.setBrush(c);
        // Winding fill, because an outline can overlap itself in a tight bend and the default rule
        // would leave holes there.
        for (const auto& v : veins)
            q.drawPolygon(VeinOutline(v, 3.5), Qt::WindingFill);
    }
    p.drawImage(QRectF(0, 0, img.width(), img.height()),
                wash.scaled(img.width(), img.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QColor c = s.accent;
    c.setAlphaF(0.75);
    p.setBrush(c);
    for (const auto& v : veins)
        p.drawPolygon(VeinOutline(v, 1.0), Qt::WindingFill);
}

// ---- chips --------------------------------------------------------------------

void DrawTerrazzoChips(QImage& img, double pxPerMm, const PatternSpec& s)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    Rng rng(s.seed * 7919u + 17u);
    const double areaMm = img.width() / pxPerMm * img.height() / pxPerMm;
    // One chip per 45 square mm: a 300 mm square gets 2000. They may overlap or run over the edge.
    const int count = static_cast<int>(areaMm / 45.0);
    for (int i = 0; i < count; ++i) {
        const double cx = rng.Range(0, img.width());
        const double cy = rng.Range(0, img.height());
        // One chip in ten may reach a radius of 11 mm, the others stay below 5 mm.
        const double big = rng.Uniform() < 0.1 ? 11.0 : 5.0;
        const double r = rng.Range(1.2, big) * pxPerMm;
        const int corners = rng.Int(5, 8);
        const double turn = rng.Range(0, 2 * kPi);
        QPolygonF poly;
        for (int k = 0; k < corners; ++k) {
            const double a = turn + 2 * kPi * k / corners;
            // Each corner has its own distance and flattening, which makes the chips irregular.
            const double rr = r * rng.Range(0.55, 1.0);
            const double squash = rng.Range(0.6, 1.0);
            poly << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a) * squash);
        }
        const QColor& base = s.palette.empty() ? s.accent : s.palette[rng.Next() % s.palette.size()];
        // In Qt a factor below 100 darkens, so this varies the tone both ways.
        p.setBrush(base.lighter(rng.Int(85, 115)));
        p.drawPolygon(poly);
    }
}

// Chips of pitch pitchMm with grout between them, sized to fill the face
// exactly; colourOf picks a chip's colour from its centre (pixels).
template <typename ColourOf>
void DrawChips(QImage& img, double pxPerMm, const PatternSpec& s, double pitchMm, ColourOf colourOf)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // 1.6 mm for chips of 20 mm and more, in proportion less for smaller ones (0.8 mm at 10 mm),
    // but at least one pixel so that the joints don't vanish.
    const double grout = std::max(1.0, 1.6 * pxPerMm * std::min(1.0, pitchMm / 20.0));
    const double pitch = pitchMm * pxPerMm;
    // Covers the whole image, so nothing painted before shows through a mosaic.
    p.fillRect(img.rect(), s.accent);  // grout colour
    Rng rng(s.seed * 104729u + 3u);
    // A 300 mm face with a pitch of 23 mm gets 13 chips of 23.08 mm, so none is cut at the edge.
    const int nx = std::max(1, static_cast<int>(std::lround(img.width() / pitch)));
    const int ny = std::max(1, static_cast<int>(std::lround(img.height() / pitch)));
    const double cw = double(img.width()) / nx, ch = double(img.height()) / ny;
    p.setPen(Qt::NoPen);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const QPointF centre((i + 0.5) * cw, (j + 0.5) * ch);
            // colourOf shares this generator and draws before the tone does; a callback that draws
            // more or less often changes the tones of all later chips.
            const QColor c = colourOf(centre, rng);
            const QColor chip = c.lighter(rng.Int(90, 110));
            const QRectF r(i * cw + grout / 2, j * ch + grout / 2, cw - grout, ch - grout);
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, chip.lighter(110));
            g.setColorAt(1, chip.darker(108));
            p.setBrush(g);
            p.drawRoundedRect(r, grout * 0.6, grout * 0.6);
        }
}

QColor PaletteChip(const PatternSpec& s, Rng& rng)
{
    return s.palette.empty() ? s.base : s.palette[rng.Next() % s.palette.size()];
}

double MeanLuma(const std::vector<QColor>& palette)
{
    double mean = 0;
    for (const QColor& c : palette)
        mean += Luma(c);
    return palette.empty() ? 0 : mean / static_cast<double>(palette.size());
}

// The palette colour farthest from the palette's mean lightness.
std::size_t StandOutIndex(const PatternSpec& s)
{
    // With lightness 200, 190 and 60 the mean is 150 and the distances are 50, 40 and 90, so index
    // 2 wins. Ties keep the earlier colour. An empty palette gives 0, so callers must check before
    // indexing.
    const double mean = MeanLuma(s.palette);
    std::size_t best = 0;
    for (std::size_t i = 1; i < s.palette.size(); ++i)
        if (std::fabs(Luma(s.palette[i]) - mean) > std::fabs(Luma(s.palette[best]) - mean))
            best = i;
    return best;
}

// The colour a motif is laid in: the one that stands out of the palette,
// pushed further from the others so that the motif reads.
QColor StandOut(const PatternSpec& s)
{
    if (s.palette.empty())
        return s.accent;
    const QColor& c = s.palette[StandOutIndex(s)];
    return Luma(c) >= MeanLuma(s.palette) ? c.lighter(135) : c.darker(150);
}

// A chip of the field round a motif: any palette colour but the one that stands out.
QColor FieldChip(const PatternSpec& s, Rng& rng)
{
    // With one colour or none there is nothing to leave out.
    if (s.palette.size() < 2)
        return PaletteChip(s, rng);
    const std::size_t skip = StandOutIndex(s);
    // Draws from one colour fewer and steps over the skipped one, which keeps the rest equally
    // likely: with four colours and skip = 1, the draws 0, 1, 2 become 0, 2, 3.
    std::size_t k = static_cast<std::size_t>(rng.Next() % (s.palette.size() - 1));
    if (k >= skip)
        ++k;
    return s.palette[k];
}

// ---- ornaments ----------------------------------------------------------------

// The shape of one ornament in a square cell of side 2r round c.
QPainterPath Ornament(int variant, QPointF c, double r)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A negative variant leaves a remainder of zero or below and, unless it is a multiple of 5,
    // lands in the default case.
    switch (variant % 5) {
    case 0: {  // eight-pointed star
        QPolygonF star;
        for (int i = 0; i < 16; ++i) {
            // Starts at the top, as y points down, and alternates long and short radii every 22.5
            // degrees.
            const double a = kPi * i / 8 - kPi / 2;
            const double rr = (i % 2 ? 0.4 : 0.86) * r;
            star << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        path.addPolygon(star);
        // addPolygon leaves the outline open; Inlay strokes it, so without this the last side
        // would have no edge line.
        path.closeSubpath();
        break;
    }
    case 1:  // quatrefoil
        for (int i = 0; i < 4; ++i) {
            const double a = kPi / 2 * i;
            // Each circle passes through the centre and overlaps its neighbours; winding fill
            // merges them into one shape.
            path.addEllipse(QPointF(c.x() + 0.36 * r * std::cos(a), c.y() + 0.36 * r * std::sin(a)), 0.36 * r, 0.36 * r);
        }
        break;
    case 2: {  // diamond in a diamond frame
        QPolygonF d;
        d << QPointF(c.x(), c.y() - 0.88 * r) << QPointF(c.x() + 0.88 * r, c.y()) << QPointF(c.x(), c.y() + 0.88 * r)
          << QPointF(c.x() - 0.88 * r, c.y());
        // Qt applies the last transform first: the centre moves to the origin, the shape shrinks,
        // then it moves back, so it stays centred on c.
        QPolygonF inner = QTransform().translate(c.x(), c.y()).scale(0.72, 0.72).translate(-c.x(), -c.y()).map(d);
        QPolygonF core = QTransform().translate(c.x(), c.y()).scale(0.38, 0.38).translate(-c.x(), -c.y()).map(d);
        QPainterPath frame;
        frame.addPolygon(d);
        QPainterPath hole;
        hole.addPolygon(inner);
        path = frame.subtracted(hole);
        path.addPolygon(core);
        break;
    }
    case 3:  // six leaves round a centre
        for (int i = 0; i < 6; ++i) {
            QPainterPath leaf;
            leaf.moveTo(0, 0);
            leaf.cubicTo(0.25 * r, -0.3 * r, 0.6 * r, -0.2 * r, 0.86 * r, 0);
            leaf.cubicTo(0.6 * r, 0.2 * r, 0.25 * r, 0.3 * r, 0, 0);
            // The leaf is drawn from the origin along x, so it has to be turned before it is moved
            // to the centre.
            path.addPath(QTransform().translate(c.x(), c.y()).rotate(60.0 * i).map(leaf));
        }
        break;
    default: {  // compass rose: a ring and four points
        QPainterPath ring;
        ring.addEllipse(c, 0.62 * r, 0.62 * r);
        QPainterPath hole;
        hole.addEllipse(c, 0.48 * r, 0.48 * r);
        path = ring.subtracted(hole);
        QPolygonF points;
        for (int i = 0; i < 8; ++i) {
            const double a = kPi * i / 4 - kPi / 2;
            const double rr = (i % 2 ? 0.18 : 0.9) * r;
            points << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        path.addPolygon(points);
        break;
    }
    }
    return path;
}

// One ornament per square of the short side, repeated along the long side.
QPainterPath DecorPath(const QImage& img, int variant)
{
    const double w = img.width(), h = img.height();
    const double unit = std::min(w, h);
    // A 600 by 200 face gets three cells of 200. At 500 by 200 the ratio 2.5 rounds to 3, and the
    // ornament is sized by the narrower cell side of 167.
    const int reps = std::max(1, static_cast<int>(std::lround(std::max(w, h) / unit)));
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (int k = 0; k < reps; ++k) {
        const double cw = w >= h ? w / reps : w, ch = w >= h ? h : h / reps;
        const double ox = w >= h ? k * cw : 0, oy = w >= h ? 0 : k * ch;
        all.addPath(Ornament(variant, QPointF(ox + cw / 2, oy + ch / 2), 0.44 * std::min(cw, ch)));
    }
    return all;
}

// The running motif of a border: small ornaments along the strip's middle.
QPainterPath BorderMotifs(const QImage& img, int variant)
{
    const double w = img.width(), h = img.height();
    // Centred on the strip, the motifs keep within 0.22 to 0.78 of its height, clear of the lines
    // DrawBorder puts at 0.12 to 0.19 and 0.81 to 0.88.
    const double band = h * 0.56;
    const int reps = std::max(1, static_cast<int>(std::lround(w / (band * 1.25))));
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (int k = 0; k < reps; ++k)
        all.addPath(Ornament(variant, QPointF((k + 0.5) * w / reps, h / 2), band / 2));
    return all;
}

// The same ground in the collection's contrasting tone: the stone, wood or
// cement an inlay is cut from.
PatternSpec Contrast(const PatternSpec& s)
{
    PatternSpec c = s;
    // With the plain ground as its kind, Render draws no ornament on this material, which ends the
    // recursion.
    c.kind = s.ground;
    // Another seed, so that the inlay's figure doesn't continue that of the ground round it.
    c.seed = s.seed * 31u + 7u;
    if (s.ground == PatternKind::Wood) {
        c.base = s.accent.darker(115);
        c.accent = s.accent.darker(170);
    } else if (s.ground == PatternKind::Terrazzo) {
        c.base = Blend(s.base, s.accent, 0.55);
    } else {
        c.base = Blend(s.accent, s.base, 0.25);
        c.accent = s.base;
    }
    return c;
}

// Declared ahead because DrawDecor and DrawBorder call it for the inlay material, and it calls
// them.
QImage Render(const PatternSpec& s, int wPx, int hPx, double pxPerMm, bool bevel);

QColor InkOf(const PatternSpec& s)
{
    // An ink that shows on the ground: the accent, or a darker tone of the base
    // when the two are close.
    if (std::fabs(Luma(s.accent) - Luma(s.base)) > 60)
        return s.accent;
    return Luma(s.base) > 128 ? s.base.darker(200) : s.base.lighter(220);
}

// An inlay: the shape filled with another material and edged with a fine line.
void Inlay(QPainter& p, const QPainterPath& shape, const QImage& material, const QColor& edge, double edgePx)
{
    p.save();
    p.setClipPath(shape);
    p.drawImage(0, 0, material);
    // Lifts the clip before the edge is stroked; otherwise the outer half of the line would be cut
    // off.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge, edgePx));
    p.drawPath(shape);
}

void DrawDecor(QImage& img, double pxPerMm, const PatternSpec& s)
{
    const QPainterPath shape = DecorPath(img, s.variant);
    if (s.ground == PatternKind::Mosaic) {
        // the ornament laid in chips of the colour that stands out
        const QColor dark = StandOut(s);
        PatternSpec grid = s;
        grid.accent = Blend(s.accent, QColor(200, 200, 196), 0.6);
        // A chip takes its colour by its centre alone, so the ornament follows the chip grid and
        // no chip is split. The finer pitch of 0.6 chips helps to show the shape.
        DrawChips(img, pxPerMm, grid, s.chipMm * 0.6, [&](QPointF centre, Rng& rng) {
            return shape.contains(centre) ? dark : FieldChip(s, rng);
        });
        // Leaves before a painter is opened on img, as DrawChips uses its own and an image takes
        // only one at a time.
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double edge = std::max(1.0, 0.7 * pxPerMm);
    switch (s.ground) {
    case PatternKind::Marble:
    case PatternKind::Wood:
    case PatternKind::Terrazzo: {
        const PatternSpec inlay = Contrast(s);
        // Same size and scale as the tile, so Inlay can lay it at the origin and cut it without
        // scaling.
        const QImage material = Render(inlay, img.width(), img.height(), pxPerMm, false);
        const QColor line = s.ground == PatternKind::Terrazzo ? QColor(176, 140, 70)  // brass strip
                                                              : Blend(s.accent, QColor(40, 40, 40), 0.4);
        Inlay(p, shape, material, line, s.ground == PatternKind::Terrazzo ? 1.4 * edge : edge);
        break;
    }
    default: {  // painted on the glaze or the cotto
        QColor ink = InkOf(s);
        // On cotto the second colour beneath shows faintly through the ink.
        ink.setAlphaF(s.ground == PatternKind::Cotto ? 0.85 : 1.0);
        const QColor second = s.palette.empty() ? Blend(ink, s.base, 0.55) : s.palette.front();
        p.setPen(Qt::NoPen);
        p.setBrush(second);
        // The shape enlarged by 8 per cent about the image's centre goes down first; the ink then
        // covers all but what sticks out.
        p.drawPath(QTransform()
                       .translate(img.width() / 2.0, img.height() / 2.0)
                       .scale(1.08, 1.08)
                       .translate(-img.width() / 2.0, -img.height() / 2.0)
                       .map(shape));
        p.setBrush(ink);
        p.drawPath(shape);
        break;
    }
    }
}

// A border: a horizontal strip with two lines near its edges and a running
// motif between them, worked in the ground's material.
void DrawBorder(QImage& img, double pxPerMm, const PatternSpec& s)
{
    const double w = img.width(), h = img.height();
    const QPainterPath motifs = BorderMotifs(img, s.variant);
    if (s.ground == PatternKind::Mosaic) {
        // small chips: a band in the darkest colour, the motif and the edges in
        // the lightest
        QColor dark = s.palette.empty() ? s.accent : s.palette.front(), light = dark;
        for (const QColor& c : s.palette) {
            if (Luma(c) < Luma(dark))
                dark = c;
            if (Luma(c) > Luma(light))
                light = c;
        }
        // Also covers an empty palette, where both start as the accent: the motif keeps it and the
        // band is darkened.
        if (Luma(light) - Luma(dark) < 70)
            dark = dark.darker(170);
        PatternSpec grid = s;
        grid.accent = Blend(s.accent, QColor(200, 200, 196), 0.6);
        // Seven rows on strips of 56 mm and more. Their outer rows are centred at 0.07 and 0.93 of
        // the height, so just these two meet the limits for the light edges below.
        const double pitch = std::max(8.0, h / pxPerMm / 7.0);
        DrawChips(img, pxPerMm, grid, pitch, [&](QPointF centre, Rng&) {
            const double y = centre.y() / h;
            if (y < 0.16 || y > 0.84)
                return light;
            return motifs.contains(centre) ? light : dark;
        });
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double edge = std::max(1.0, 0.7 * pxPerMm);
    const QRectF top(0, 0.12 * h, w, 0.07 * h), bottom(0, 0.81 * h, w, 0.07 * h);
    if (s.ground == PatternKind::Cotto) {
        // a moulded strip: rounded across its height, lit from above
        QLinearGradient round(0, 0, 0, h);
        round.setColorAt(0.0, QColor(255, 255, 255, 70));
        round.setColorAt(0.35, QColor(255, 255, 255, 0));
        round.setColorAt(0.8, QColor(0, 0, 0, 50));
        round.setColorAt(1.0, QColor(0, 0, 0, 110));
        // Laid over the ground before lines and motifs, which therefore keep their own flat
        // colours.
        p.fillRect(img.rect(), round);
    }
    QPainterPath lines;
    lines.addRect(top);
    lines.addRect(bottom);
    switch (s.ground) {
    case PatternKind::Marble:
    case PatternKind::Wood:
    case PatternKind::Terrazzo: {
        // inlaid lines and motifs in the contrasting material, edged
        const QImage material = Render(Contrast(s), img.width(), img.height(), pxPerMm, false);
        const QColor line = s.ground == PatternKind::Terrazzo ? QColor(176, 140, 70)
                                                              : Blend(s.accent, QColor(40, 40, 40), 0.4);
        // Lines and motifs form one path, so a single material image serves both and its figure
        // runs through them.
        QPainterPath all = lines;
        all.addPath(motifs);
        Inlay(p, all, material, line, edge);
        break;
    }
    default: {
        const QColor ink = InkOf(s);
        const QColor second = s.palette.empty() ? Blend(ink, s.base, 0.55) : s.palette.front();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(lines);
        p.setBrush(second);
        p.drawPath(motifs);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, edge));
        p.drawPath(motifs);
        break;
    }
    }
}

void ApplyBevel(QImage& img, double bevelPx)
{
    // Also keeps the division by bevelPx below from meeting zero.
    if (bevelPx <= 0)
        return;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Distance from the pixel's centre to the nearest side of the image.
            const double d = std::min(std::min(x + 0.5, w - x - 0.5), std::min(y + 0.5, h - y - 0.5));
            if (d >= bevelPx)
                continue;
            const double t = 1.0 - d / bevelPx;
            // top and left rims catch the light, the others are in shadow
            const bool lit = (x + 0.5 < bevelPx && x <= y) || (y + 0.5 < bevelPx && y < x && y < h - 1 - x);
            // The effect is strongest at the rim and fades to nothing at bevelPx. With a bevel of
            // 4 pixels the outermost pixel has d = 0.5 and t = 0.875, so its factor is about 1.09
            // when lit and 0.76 in shadow.
            const double f = lit ? 1.0 + 0.10 * t : 1.0 - 0.28 * t;
            const QRgb p = line[x];
            line[x] = Pack({qRed(p) * f, qGreen(p) * f, qBlue(p) * f});
        }
    }
}

QImage Render(const PatternSpec& s, int wPx, int hPx, double pxPerMm, bool bevel)
{
    // The image starts with undefined contents, so each path below has to paint all of it.
    QImage img(wPx, hPx, QImage::Format_RGB32);
    const bool ornamented = s.kind == PatternKind::Decor || s.kind == PatternKind::Border;
    const PatternKind ground = ornamented ? s.ground : s.kind;
    switch (ground) {
    case PatternKind::Mosaic:
        // An ornamented mosaic is left to DrawDecor or DrawBorder, which lay the whole face in
        // chips themselves.
        if (!ornamented)
            DrawChips(img, pxPerMm, s, s.chipMm, [&](QPointF, Rng& rng) { return PaletteChip(s, rng); });
        break;
    case PatternKind::Terrazzo: {
        PatternSpec cement = s;
        // The cement clouds towards a greyed base instead of the accent; the chips are drawn from
        // the unchanged spec.
        cement.accent = Blend(s.base, QColor(128, 128, 128), 0.3);
        FillGround(img, pxPerMm, cement, PatternKind::Glaze, bevel);
        DrawTerrazzoChips(img, pxPerMm, s);
        break;
    }
    default:
        FillGround(img, pxPerMm, s, ground, bevel);
        if (ground == PatternKind::Marble)  // a swatch shows more of the stone's veins than one tile
            DrawVeins(img, pxPerMm, s, ornamented ? 0.6 : bevel ? 1.0 : 2.2);
        break;
    }
    if (s.kind == PatternKind::Decor)
        DrawDecor(img, pxPerMm, s);
    else if (s.kind == PatternKind::Border)
        DrawBorder(img, pxPerMm, s);
    // Mosaic chips carry their own light and shade, so the face gets no common rim.
    if (bevel && ground != PatternKind::Mosaic)
        ApplyBevel(img, s.bevelMm * pxPerMm);
    return img;
}

}  // namespace

// Pixels per millimetre such that the longer side fits maxSide, but no more than 2. With maxSide
// 1024, a 600 mm side gives 1.71, while a 300 mm side would give 3.41 and is held at 2.
double TilePixelDensity(double widthMm, double heightMm, int maxSide)
{
    return std::min(2.0, maxSide / std::max(widthMm, heightMm));
}

QImage DrawTile(const PatternSpec& pattern, double widthMm, double heightMm, double pxPerMm)
{
    // At least 8 pixels a side, so that very thin pieces still give a valid image.
    const int w = std::max(8, static_cast<int>(std::lround(widthMm * pxPerMm)));
    const int h = std::max(8, static_cast<int>(std::lround(heightMm * pxPerMm)));
    return Render(pattern, w, h, pxPerMm, true);
}

QImage DrawSwatch(const PatternSpec& pattern, int sizePx, double sizeMm)
{
    // The scale follows from the two sizes: 256 pixels for 512 mm give 0.5 pixels per millimetre.
    // sizeMm must be above zero.
    return Render(pattern, sizePx, sizePx, sizePx / sizeMm, false);
}

}  // namespace tessavo::sample
