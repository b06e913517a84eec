#pragma once
// Legal rooms whose walls span many plan rows: every wall one an editor makes
// (IsEditableWall), at most kMaxWallsBlockSegments of them, coordinates
// within kMaxWallCoordinate. The plan regions bench times them, the walls
// fuzz target starts from them and the plan region tests check the regions
// of them (or of smaller ones of the same kinds). Header only.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"

namespace planfamilies {

struct Line {
    Point3 start, end;
    double thickness = 0;  // mm; 0: the family's
};

struct Family {
    std::string name;
    std::string seed;  // the name of the fuzz target's seed of it; none for the round room, which it has
    std::vector<Line> lines;
    double thickness;
};

inline Point3 P(double x, double y) { return Point3{x, y, 0.0, 0}; }

// A closed room through the corners, the room on the counter-clockwise side.
inline std::vector<Line> Closed(const std::vector<Point3>& corners)
{
    std::vector<Line> lines;
    for (std::size_t i = 0; i < corners.size(); ++i)
        lines.push_back({corners[i], corners[(i + 1) % corners.size()]});
    return lines;
}

inline std::vector<Line> RegularRoom(int walls, double radius)
{
    std::vector<Point3> corners;
    for (int i = 0; i < walls; ++i) {
        const double a = 2.0 * std::numbers::pi * i / walls;
        corners.push_back(P(radius * std::cos(a), radius * std::sin(a)));
    }
    return Closed(corners);
}

// A closed room `width` x `height` whose floor is a zigzag of walls - 3 walls
// running from the bottom edge to the top and back across the whole width,
// closed by three walls along a strip 1 m below it: every row of the room
// crosses nearly every wall.
inline std::vector<Line> Zigzag(int walls, double width, double height)
{
    std::vector<Point3> corners;
    const int teeth = walls - 3;
    for (int i = 0; i <= teeth; ++i)
        corners.push_back(P(-width / 2 + width * i / teeth, i % 2 == 0 ? -height / 2 : height / 2));
    corners.push_back(P(width / 2, -height / 2 - 1000));
    corners.push_back(P(-width / 2, -height / 2 - 1000));
    return Closed(corners);
}

// Walls at 45 degrees, `apart` mm from each other, each `length` mm long,
// centred on the plan's origin.
inline std::vector<Line> Parallel(int walls, double apart, double length)
{
    std::vector<Line> lines;
    const double half = length / 2 / std::numbers::sqrt2;
    const double step = apart / std::numbers::sqrt2;
    for (int i = 0; i < walls; ++i) {
        const double shift = (i - (walls - 1) / 2.0) * step;
        lines.push_back({P(-half + shift, -half - shift), P(half + shift, half - shift)});
    }
    return lines;
}

// Parallel walls from corner to corner of the plan's largest square,
// `apart` mm from each other along the x axis: the first 551 m long, the
// later ones shorter.
inline std::vector<Line> Diagonals(int walls, double apart)
{
    std::vector<Line> lines;
    for (int i = 0; i < walls; ++i) {
        const double d = apart * i;
        lines.push_back({P(-195'000 + d, -195'000), P(195'000, 195'000 - d)});
    }
    return lines;
}

// Long walls from one side of a square `reach` mm from the origin to the
// other, their slopes spread evenly from -45 to 45 degrees.
inline std::vector<Line> Fan(int walls, double reach)
{
    std::vector<Line> lines;
    for (int i = 0; i < walls; ++i) {
        const double y = -reach + 2 * reach * i / (walls - 1);
        lines.push_back({P(-reach, 0), P(reach, y)});
    }
    return lines;
}

// `rooms` square rooms turned by 45 degrees, one inside the other, their
// corners on the axes, the outermost `reach` mm from the origin: seen from
// above at a slant, their walls lie over one another many times over.
inline std::vector<Line> NestedDiamonds(int rooms, double reach)
{
    std::vector<Line> lines;
    for (int k = 1; k <= rooms; ++k) {
        const double r = reach * k / rooms;
        const std::vector<Line> room = Closed({P(r, 0), P(0, r), P(-r, 0), P(0, -r)});
        lines.insert(lines.end(), room.begin(), room.end());
    }
    return lines;
}

// A square room `side` mm across (walls `wall` mm thick) crossed by
// `partitions` walls at 45 degrees, `apart` mm from each other and
// `thickness` mm thick, from its lower side to its right one.
inline std::vector<Line> RoomWithPartitions(double side, double wall, int partitions, double apart,
                                            double thickness)
{
    std::vector<Line> lines = Closed({P(0, 0), P(side, 0), P(side, side), P(0, side)});
    for (Line& l : lines)
        l.thickness = wall;
    const double step = apart * std::numbers::sqrt2;
    const double first = (side - step * (partitions - 1)) / 2;
    for (int i = 0; i < partitions; ++i) {
        const double x = first + step * i;
        lines.push_back({P(x, 0), P(side, side - x), thickness});
    }
    return lines;
}

// Rooms whose walls lie over one another on screen, layers deep: a frame of
// them is long for the driver, whatever the plan itself costs.
inline std::vector<Family> OverlappingFamilies()
{
    return {
        {"125 nested 45-degree square rooms out to 198 m", "", NestedDiamonds(125, 198'000), 100},
        {"500 walls 1 mm apart across the allowed range", "", Diagonals(500, 1), 100},
        {"8 m room with 259 thin slanted partitions 15 mm apart", "", RoomWithPartitions(8'000, 100, 259, 15, 5),
         100},
    };
}

// Each kind of room the issue of rows made slow, at its full size.
inline std::vector<Family> Families()
{
    return {
        {"round room, 48 walls, 20 m across", "", RegularRoom(48, 10'000), 150},
        {"closed room, 500 slanted walls, 390 m across", "round_room_500", RegularRoom(500, 195'000), 150},
        {"one diagonal wall 551 m long", "diagonal_1", Diagonals(1, 1000), 150},
        {"10 diagonal walls 551 m long", "diagonals_10", Diagonals(10, 1000), 150},
        {"50 diagonal walls 551 m long", "diagonals_50", Diagonals(50, 1000), 150},
        {"closed zigzag room 398 x 398 m, 500 walls", "zigzag_398x398", Zigzag(500, 398'000, 398'000), 100},
        {"zigzag room 398 x 50 m, 500 walls", "zigzag_398x50", Zigzag(500, 398'000, 50'000), 100},
        {"50 parallel 45-degree walls 300 mm apart, 390 m long", "parallel_50", Parallel(50, 300, 390'000), 100},
        {"fan of 100 long walls with spread slopes", "fan_100", Fan(100, 195'000), 100},
        {"zigzag room 10 x 10 m, 500 walls", "zigzag_10x10", Zigzag(500, 10'000, 10'000), 100},
        {"10 parallel 45-degree walls 300 mm apart, 390 m long", "parallel_10", Parallel(10, 300, 390'000), 100},
        {"500 parallel 45-degree walls across the allowed range", "parallel_500", Diagonals(500, 780), 100},
    };
}

// Added as a reader adds them: the corner pass kept up wall by wall, the
// room outlines built once after the last wall.
inline void AddWalls(TWalls& walls, const Family& family)
{
    TAppendedCorners corners(walls);
    for (std::size_t i = 0; i < family.lines.size(); ++i)
        walls.AddSegment(family.lines[i].start, family.lines[i].end, 0,
                         family.lines[i].thickness > 0 ? family.lines[i].thickness : family.thickness, 2600, 0, 0,
                         static_cast<std::size_t>(-1), nullptr, i + 1 == family.lines.size(), &corners);
}

// The family's walls as the walls block of a project file (version 105);
// empty when it cannot be written.
inline std::string Block(const Family& family)
{
    TWalls walls;
    AddWalls(walls, family);
    TMemoryStream out;
    if (!walls.SaveToStream(&out, 105))
        return {};
    std::string bytes(static_cast<std::size_t>(out.Size()), '\0');
    out.SetPosition(0);
    out.Read(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace planfamilies
