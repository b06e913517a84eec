#pragma once
// Generated surface pictures for the sample catalogue: tile faces (glazes,
// marble, wood, terrazzo, mosaics, decors) and material swatches. Everything
// is drawn from fixed seeds, so the same call gives the same pixels on every
// run and machine.
#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace tessavo::sample {

// A small deterministic random source (splitmix64); the standard
// distributions are not guaranteed to give the same numbers everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform();                       // [0, 1)
    double Range(double lo, double hi);     // [lo, hi)
    int Int(int lo, int hi);                // [lo, hi]
private:
    std::uint64_t state_;
};

enum class PatternKind {
    Glaze,      // plain glaze with a faint cloud and gloss
    Marble,     // veins from turbulent noise
    Wood,       // grain along the long side
    Terrazzo,   // chips of stone in a cement base
    Mosaic,     // small chips with grout lines
    Cotto,      // mottled terracotta
    Decor,      // painted ornament on a glaze
    Border,     // a listello: bands and a repeated motif
};

struct PatternSpec {
    PatternKind kind = PatternKind::Glaze;
    QColor base{240, 240, 240};
    QColor accent{120, 120, 120};            // veins, dark grain, ornament
    std::vector<QColor> palette;             // chips of terrazzo and mosaics
    double chipMm = 25.0;                    // mosaic chip pitch
    int variant = 0;                         // which ornament of a decor
    std::uint64_t seed = 1;
    double bevelMm = 1.5;                    // darkened rim that makes tiles read as tiles
};

// A tile face of widthMm x heightMm drawn at pxPerMm.
QImage DrawTile(const PatternSpec& pattern, double widthMm, double heightMm, double pxPerMm);

// Pixel density for a tile: 2 px/mm, less for large tiles so that the longer
// side stays within maxSide pixels.
double TilePixelDensity(double widthMm, double heightMm, int maxSide = 640);

// A square material swatch (texture of element layers), tileable enough for
// a model surface; kind as above (no bevel).
QImage DrawSwatch(const PatternSpec& pattern, int sizePx);

}  // namespace tessavo::sample
