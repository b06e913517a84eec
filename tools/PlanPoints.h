#pragma once
// Plan millimetres and scene metres for the plan tools, and the search for
// the wall point nearest to a scene point that both drawing tools snap to.
//
// The plan's x axis runs against the scene's: plan (x, y, z) in millimetres
// is scene (-x / 1000, y / 1000, z / 1000), z up.

#include "geometry/Punkt.h"

class TWalls;

namespace tessavo::tools {

inline Punkt SceneOfPlan(const Point3& p) { return Punkt(-0.001 * p.x, 0.001 * p.y, 0.001 * p.z); }

// The plan point on the floor (z 0) under a scene point.
inline Point3 PlanOfScene(const Punkt& p) { return Point3{-1000.0 * p.x, 1000.0 * p.y, 0.0, 0}; }

inline Punkt OnFloor(const Punkt& p) { return Punkt(p.x, p.y, 0.0); }

// Among the start, end and both corner points of every segment (in list
// order, all groups), the one nearest to p in three dimensions and closer
// than `within` metres; equal distances keep the earlier point. False, with
// point and index unchanged, when there is none.
bool FindNearestWallPointWithin(const TWalls* walls, const Punkt& p, double within, Punkt& point, int& index);

}  // namespace tessavo::tools
