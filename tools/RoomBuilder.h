#pragma once
// The room builder: one of eight room shapes and up to five lengths A to E
// become a closed chain of room walls.
//
// Lengths are whole millimetres here (the start window's boxes hold
// centimetres). Each shape's corner points are listed in the order the walls
// are added: wall k runs from point k to point k + 1, the last wall back to the
// first point. Every chain runs clockwise on screen (y grows downward), so a
// wall's label sits 90 degrees clockwise from its direction, inside the room.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Punkt.h"

class TWalls;

namespace tessavo::tools {

inline constexpr int kRoomShapeCount = 8;
inline constexpr int kRoomLengthCount = 5;      // A, B, C, D, E
// The shortest and the longest wall, in millimetres: the start window's
// boxes run over the same range, 10 to 10000 cm.
inline constexpr std::int32_t kMinRoomLength = 100;
inline constexpr std::int32_t kMaxRoomLength = 100000;
inline constexpr double kRoomWallThickness = 150.0;    // mm
inline constexpr double kRoomWallHeight = 2600.0;      // mm

// Lengths A to E in millimetres, in letter order.
using RoomLengths = std::array<std::int32_t, kRoomLengthCount>;

// What the start window shows for a shape: which boxes and their defaults (cm).
struct RoomShapeInfo {
    std::array<bool, kRoomLengthCount> shown;
    std::array<std::int32_t, kRoomLengthCount> defaultsCm;   // 0 where not shown
};
// Null for a shape outside 0 to 7.
const RoomShapeInfo* ShapeInfo(int shape);

// The letters written beside the walls of a shape, one character per wall
// ("A  B" for the rectangle); null for a shape outside 0 to 7.
const char* ShapeWallLetters(int shape);

// A length box's text as millimetres: the text as a decimal number of
// centimetres, 0 when it is not one, times 10.
std::int32_t LengthFromBoxText(const std::string& text);

// The text left when every character that is not a digit is dropped.
std::string KeepDigitsOnly(const std::string& text);

// The lengths a shape is built from: every length is kept between the
// shortest and the longest wall (C of the rectangle, which does not use it,
// only at least 0); then for the cut corner a C reaching A or B becomes the
// shorter side less 150, which may leave it at 0 or below.
RoomLengths ClampRoomLengths(int shape, RoomLengths lengths);

// The corner points of the shape built from already clamped lengths, in plan
// millimetres with z = 0 (empty for a shape outside 0 to 7).
std::vector<Point3> RoomShapePoints(int shape, const RoomLengths& lengths);

// Clears the walls and adds the chain of points as room walls (150 mm thick,
// 2600 mm high, group 0, no splitting), then moves the room to the origin.
// A wall whose ends coincide is not added (the walls refuse it).
void AddRoomWalls(TWalls& walls, const std::vector<Point3>& points);

// True when the closed chain of points makes a room whose walls do not cross
// or touch one another: walls of no length are skipped, neighbouring walls may
// not run back over each other and no two other walls may meet at all.
bool IsSimpleRoomOutline(const std::vector<Point3>& points);

// For a room whose walls would cross: the letters of the shown lengths that,
// changed alone (to some whole number of centimetres in the boxes' range),
// give a room without crossing walls, in letter order ("AD"); every shown
// letter when no single one does. Empty when the room is fine as it is.
// `lengths` are the lengths as typed (before clamping).
std::string LengthsToChange(int shape, const RoomLengths& lengths);

// The message for Start when LengthsToChange is not empty: `sentence` with
// "%1" replaced by the letters as a list whose last two are joined by
// `lastPair` ("%1 or %2"): "A", "B or D", "A, C or E". The wording comes from
// the translation table.
std::string CrossingWallsMessage(const std::string& letters, const std::string& sentence,
                                 const std::string& lastPair);

}  // namespace tessavo::tools
