#pragma once
// The geometry of the wall dimension lines of the orthographic views, apart
// from GL: for each face of a wall, the places along it where the face has
// vertical edges (its ends, the sides of openings) or where another wall meets
// it, and the chains drawn from them.
//
// Everything is millimetres in the scene orientation (a plan point (x, y, z)
// is used as (-x, y, z)) until the chain's vertices, which are metres.
// Face frames map local (x, y, z) = (along the face, height, out from the
// face) to the scene; the text frames lay glyphs flat, 0.12 m per em.

#include <string>
#include <utility>
#include <vector>

#include "geometry/Macierz.h"
#include "geometry/Punkt.h"

class TObject3D;
class TWalls;

struct TWallDimensions {
    std::vector<int> side1;  // ascending local x of the side-1 face
    std::vector<int> side2;
    Macierz4x4 frame1, frame2;
    Macierz4x4 text1, text2;
    double height = 0.0;  // local y of the chains
    // The side-1 chain would cross a wall meeting this one at a corner (an
    // acute corner of the room): it is drawn beyond the wall's other face.
    bool side1Beyond = false;
};

// False (nothing to draw) when no segment owns the wall object or the owner
// is a wall or floor division.
bool ComputeWallDimensions(const TObject3D& wall, const TWalls& walls, TWallDimensions& out);

struct TDimensionChain {
    std::vector<std::pair<Punkt, Punkt>> lines;  // metres
    std::string text;        // the overall length, "%d" millimetres
    Punkt textPosition;      // metres: the middle of the overall line
};

// Overall line 500 mm out with its ticks and strokes, and, with more than two
// positions, the partial lines 300 mm out. Empty for fewer than two positions.
TDimensionChain ComputeDimensionChain(const std::vector<int>& positions, const Macierz4x4& frame,
                                      double height);

// Whether text written along the text frame's first axis reads upside down on
// a screen whose right and up are given: it should run to the right, or, when
// it runs straight across the screen, upwards.
bool ReadsUpsideDown(const Macierz4x4& textFrame, const Punkt& screenRight, const Punkt& screenUp);

// The text frame turned half round about the middle of a line of digits of
// the given advance (ems), so the turned text covers the same place.
Macierz4x4 TurnedHalfRound(const Macierz4x4& textFrame, double advance);
