#pragma once
// Tile layout on surfaces: the matrix that places a grid of tiles (in tile
// units) on a plane. The texture mappings of a layer that use it are members of
// TObject3DLayer (MapTextureStretched, MapTextureTileGrid; model3d/Object3DLayer.h).

#include <cstdint>

#include "geometry/Macierz.h"
#include "geometry/Punkt.h"

// Maps grid coordinates (column, row, depth) in tile units to model coordinates
// on the surface through A, B, C: the grid's x axis runs from B to C (from B to
// A when C is within 1 mm of B), its y axis straight up; horizontal surfaces get
// x along +x and their origin at (-150, 150, A.z). The grid is then turned by
// the angle (degrees) about the surface normal through the origin. The normal
// argument is not used: the normal is taken from the three points.
Macierz4x4 BuildTileGridMatrix(const Point3& a, const Point3& b, const Point3& c,
                               std::int32_t tileWidth, std::int32_t tileHeight,
                               const Point3& normal, float angle);
Macierz4x4 BuildTileGridMatrix(const Punkt& a, const Punkt& b, const Punkt& c,
                               std::int32_t tileWidth, std::int32_t tileHeight,
                               const Punkt& normal, float angle);
