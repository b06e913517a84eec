#pragma once
// Triangle against axis-aligned box by separating axes (the nine edge-cross
// axes, the box faces, the triangle's plane). Comparisons are strict: a
// separating distance of exactly 0 (touching) still counts as overlap.

// 1 when the triangle overlaps the box given by its centre and half sizes, else 0.
int TriangleBoxOverlap(const double boxCentre[3], const double boxHalfSize[3],
                       const double triangle[3][3]);

// 1 when the plane through point with the given normal meets the box of the
// given half sizes centred at the origin, else 0.
int PlaneBoxOverlap(const double normal[3], const double point[3], const double halfSize[3]);
