#pragma once
// Free functions for the 2D plan (integer TPoint plan units) and a few 3D cases.
// Each function turns doubles back into integers by its own rule:
//   truncation (towards zero), half up (floor(v + 0.5)), nearest with halves
//   towards zero, and RoundHalfAwayFromZero. Callers rely on the exact rule.

#include "geometry/Punkt.h"
#include "platform/region/TPoint.h"

#include <cstdint>
#include <vector>

// Truncation toward zero into an int32 that saturates instead of overflowing
// (NaN gives 0): the one conversion of doubles to plan and canvas units.
std::int32_t TruncToInt32(double v);

// Intersection of the line A1-A2 with the line B1-B2 (slope form), each
// coordinate rounded half away from zero. Parallel lines (equal slopes, or
// slopes within 1e-6 of each other) set parallel and give A2 when A2 == B1
// (the first line ends where the second starts), else (0, 0).
TPoint IntersectLinesInt(TPoint A1, TPoint A2, TPoint B1, TPoint B2, bool& parallel);

// The same on doubles, unrounded. True with the point when the lines cross;
// for parallel (or nearly parallel) lines true with (x2, y2) when (x2, y2) ==
// (x3, y3), else false with (0, 0).
bool IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3,
                    double x4, double y4, double& x, double& y);

// Angle from V->P1 to V->P2 in whole degrees, 0 to 359.
double VertexAngleDegrees(TPoint P1, TPoint V, TPoint P2);

// P turned about centre by angle degrees (counter-clockwise with y up), half up.
TPoint RotatePoint2D(TPoint P, TPoint centre, double angleDegrees);

// P turned by angle degrees about the axis from A to B (right-hand rule); edge flag 0.
Point3 RotatePointAboutAxis(Point3 P, double angleDegrees, Point3 A, Point3 B);

// (|dy|, |dx|) * distance / |AB|, truncated; (distance, 0) for a vertical and
// (0, distance) for a horizontal A-B.
TPoint PerpendicularOffset(TPoint A, TPoint B, double distance);
// Give offset the signs of (dy, -dx), respectively (-dy, dx), of A->B.
void ApplyClockwiseNormalSigns(TPoint A, TPoint B, TPoint& offset);
void ApplyCounterClockwiseNormalSigns(TPoint A, TPoint B, TPoint& offset);
// Moves A and B by |distance| towards (-dy, dx) for a positive and towards
// (dy, -dx) for a negative distance.
void OffsetSegment2D(TPoint& A, TPoint& B, float distance);

// A + t * (B - A), per coordinate rounded to nearest with halves towards zero.
TPoint InterpolatePoint2D(TPoint A, TPoint B, double t);

// Distance of two plan points (0 for equal points).
double ObliczDL(TPoint A, TPoint B);
// (P1 - V).(P2 - V) and the z component of (P1 - V) x (P2 - V).
double DotAtVertex(TPoint P1, TPoint V, TPoint P2);
double CrossAtVertex(TPoint P1, TPoint V, TPoint P2);
// atan2(y, x) in (-pi, pi], but snapped to +-pi/2 for |x| < 1e-4.
double AngleFromCrossAndDot(double y, double x);
// Halves and more go away from zero: 2.5 -> 3, -2.5 -> -3, 2.4 -> 2.
double RoundHalfAwayFromZero(double v);
// Where P projects on the segment from S to E: 0 at S, 1 at E (the end comes first).
double ProjectionParameter(TPoint E, TPoint S, TPoint P);

// value brought into [lo, hi) by whole periods (hi - lo). With lo >= hi the
// value is returned unchanged; WrapDouble gives 0 for NaN and infinities.
int WrapInt(int value, int lo, int hi);
double WrapDouble(double value, double lo, double hi);

// Half the shoelace sum over x and y; positive for counter-clockwise outlines
// with y up; 0 for fewer than three points.
double PolygonSignedArea(const std::vector<Point3>& points);
