#pragma once
// Plane-geometry predicates on polygons of Point3 (x and y only; the polygon
// is closed implicitly).

#include <vector>

#include "geometry/Punkt.h"

bool PointInPolygon(double x, double y, const std::vector<Point3>& polygon);
// On a vertex or an edge within 0.000001.
bool PointOnPolygonOutline(double x, double y, const std::vector<Point3>& polygon);
// Every vertex and every edge midpoint of inner lies inside or on outer.
bool PolygonInsidePolygon(const std::vector<Point3>& inner, const std::vector<Point3>& outer);
bool IsPointInOrOnPolygon(const std::vector<std::vector<Point3>>& polygons, double x, double y,
                          int index);
