#pragma once
// Generated surface pictures for the sample catalogue: tile faces (glazes,
// marble, wood, terrazzo, mosaics, decors and borders of each) and material
// swatches. Everything is drawn from fixed seeds, so the same call gives the
// same pixels on every run and machine.
#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace tessavo::sample {

// A small deterministic random source (splitmix64); the standard
// distributions are not guaranteed to give the same numbers everywhere.
// Draw one number per statement: the order in which a compiler evaluates the
// arguments of one call is not fixed.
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
    Marble,     // a clouded ground with branching veins
    Wood,       // growth rings and fibres along the long side, with knots
    Terrazzo,   // chips of stone in a cement base
    Mosaic,     // chips of chipMm with grout lines
    Cotto,      // mottled terracotta
    Decor,      // an ornament worked in the ground's material
    Border,     // a horizontal strip (listello) with a running motif
};

struct PatternSpec {
    PatternKind kind = PatternKind::Glaze;
    PatternKind ground = PatternKind::Glaze;  // the material of a decor or border
    QColor base{240, 240, 240};
    QColor accent{120, 120, 120};            // veins, dark grain, grout, ornament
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

// A square material swatch (texture of element layers) standing for
// sizeMm of the material, tileable enough for a model surface; kind as
// above (no bevel).
QImage DrawSwatch(const PatternSpec& pattern, int sizePx, double sizeMm = 400.0);

}  // namespace tessavo::sample
