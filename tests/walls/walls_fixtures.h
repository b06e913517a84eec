#pragma once
// Rooms for the walls tests.

#include <string>
#include <vector>

#include "walls/Walls.h"

namespace wallstest {

// The zone keys the document hands the walls block, in its order.
inline const std::vector<std::string> kZoneKeys = {
    "SCIANA_PLYTKI",  "SCIANA_DECOR",   "SCIANA_KOLOR",   "SCIANA_FRAMUGA", "SCIANA2_PLYTKI", "SCIANA2_DECOR",
    "SCIANA2_KOLOR",  "SCIANA3_PLYTKI", "SCIANA3_DECOR",  "SCIANA3_KOLOR",  "SCIANA4_PLYTKI", "SCIANA4_DECOR",
    "SCIANA4_KOLOR",  "SCIANA_GORA",    "PODLOGA_FRAMUGA", "FRAMUGA_PLYTKI", "FRAMUGA_DECOR", "FRAMUGA_KOLOR"};

inline Point3 P(double x, double y, double z = 0.0) { return Point3{x, y, z, 0}; }

// A closed room through the points, drawn with the room on the
// counter-clockwise side of each wall.
inline std::vector<TWallSegment*> AddRoom(TWalls& w, const std::vector<Point3>& pts,
                                          double thickness, double height = 2600.0)
{
    std::vector<TWallSegment*> out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        out.push_back(w.AddSegment(pts[i], pts[(i + 1) % pts.size()], 0, thickness, height, 0));
    return out;
}

inline std::vector<TWallSegment*> AddRectangle(TWalls& w, double sx, double sy, double thickness)
{
    return AddRoom(w, {P(0, 0), P(sx, 0), P(sx, sy), P(0, sy)}, thickness);
}

inline std::vector<TWallSegment*> AddLShape(TWalls& w, double thickness)
{
    return AddRoom(w,
                   {P(0, 0), P(4000, 0), P(4000, 2000), P(2000, 2000), P(2000, 4000), P(0, 4000)},
                   thickness);
}

inline bool Near(const Point3& a, double x, double y, double eps = 1e-9)
{
    return std::abs(a.x - x) <= eps && std::abs(a.y - y) <= eps;
}

} // namespace wallstest
