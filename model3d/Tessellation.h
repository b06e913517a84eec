#pragma once
// Polygon tessellation: a closed plan polygon (concave ones too) into triangle
// faces. Each triangle is a TFace3D whose corner 3 repeats corner 2; the corners'
// edge flags say whether the edge starting there lies on the outline (1) or was
// made by the tessellation (0). Orientation is kept: a polygon given
// counter-clockwise seen from above gives faces whose normals point up.

#include <vector>

#include "geometry/Punkt.h"
#include "model3d/Face3D.h"

// Triangle corners, three per triangle, with their edge flags. A self-crossing
// contour, fewer than three points or no enclosed area give an empty list.
std::vector<Point3> TessellatePolygon(int count, const Point3* points);

// The same triangles as faces carrying corners and edge flags only (no normals,
// texture coordinates or edge mask: adding them to a layer derives the mask,
// the layer computes normals). Empty when there is no triangle.
std::vector<TFace3D> TessellatePolygonToFaces(const Point3* points, int count);

// Several contours at once: an outline with holes (or separate islands) under the
// odd winding rule. Contours must not cross each other or themselves.
std::vector<TFace3D> TessellateContoursToFaces(const std::vector<std::vector<Point3>>& contours);
