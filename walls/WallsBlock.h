#pragma once
// The walls block of the project file: every wall segment with its line,
// thickness, height, group, band heights, band tile angles and the texture of
// each wall zone. Written by TWalls::SaveToStream, read by
// TWalls::LoadFromStream (walls/Walls.h).
//
//   int32 segment count, then per segment:
//     3 doubles start, 3 doubles end, uint8 split flag, float thickness,
//     float height, int16 group id (file version 102 on),
//     string "SEGMENT_TEXTURES", int32 length of the entries, the entries:
//       string zone key, int32 texture id, string texture code (104 on);
//       an empty slot is "", -1, "";
//     string "SEGMENT_DIVIDE", float lower band height, float decor height,
//     string "SEGMENT_ANGLE", 3 floats band tile angles.
//
// Little-endian; strings are length-prefixed Windows-1250 text. The three
// tagged parts are optional on reading: a tag that is not there leaves the
// stream where it was (tags are compared ignoring the case of ASCII letters).
//
// Reading checks every count, length and value against the bytes there are
// and against limits no room reaches, and every wall against what the
// editors make (IsEditableWall in walls/Walls.h); the segments go through
// TWalls::AddSegment's own checks. A block that does not read gives its own
// error and leaves the walls and the stream position as they were.
#include <cstdint>
#include <string>
#include <vector>

class TTeksturaElementu;

// What the walls block needs of the project document, which owns the wall
// zone keys and the texture lookups.
class TWallsBlockHost {
public:
    virtual ~TWallsBlockHost() = default;
    // The wall zone keys in slot order: slot i of a wall's TextureSlots is
    // the zone named by key i, and so is the wall mesh's layer of that name.
    virtual std::vector<std::string> WallZoneKeys() const = 0;
    // The element database's texture whose file path equals path; null when none.
    virtual TTeksturaElementu* FindTextureByFileName(const std::string& path) = 0;
    // The walls' texture whose synchronisation code matches code; null when none.
    virtual TTeksturaElementu* FindWallTextureByName(const std::string& code) = 0;
};

enum class WallsBlockError {
    None,
    NullStream,
    Truncated,           // the block ends inside a segment's fixed fields
    BadCount,            // negative, or more than the bytes can hold
    TooManyWalls,        // more records than kMaxWallsBlockSegments
    BadSegment,          // a wall no editor makes (IsEditableWall): a coordinate, length, thickness or
                         // height that is not finite, too large, too small, zero or negative
    BadTextureSection,   // the texture section's length is negative or runs past the end
    BadTextureEntry,     // an entry does not fit its section, or too many entries
    BadText,             // a string longer than the bytes there are or than the limit
    BadBandHeights,      // band heights not finite or too large
    BadBandAngles,       // band tile angles not finite or beyond a full turn
    TooManyCuts,         // cutting the walls where they meet makes more than kMaxWallsBlockSegments
};
const char* WallsBlockErrorText(WallsBlockError error);

// Limits of the reader: far beyond what a room has. Walls added with
// splitting on cost a scan of every pair of walls per cut, so the number of
// segments stays where even a hostile block reads in seconds.
//
// One limit holds for the records of a block and for the walls they make:
// walls cut where another ends on them make more walls than the block has
// records (a block this program wrote is cut already and makes none), and a
// block whose cuts would make more than kMaxWallsBlockSegments walls is
// refused. So every room that opens holds no more walls than the editor
// lets a room have (it adds no wall past the limit) and than a save writes:
// what opens can be changed and saved, and the save opens again.
inline constexpr std::int32_t kMaxWallsBlockSegments = 500;
inline constexpr std::int32_t kMaxWallsBlockTextureEntries = 256;
inline constexpr std::uint32_t kMaxWallsBlockText = 1'024;

inline constexpr const char* kWallsTexturesTag = "SEGMENT_TEXTURES";
inline constexpr const char* kWallsDivideTag = "SEGMENT_DIVIDE";
inline constexpr const char* kWallsAngleTag = "SEGMENT_ANGLE";

// The integer as "%i" formats it, and a C string joined with a string: the
// pieces of the trace lines.
std::string AnsiStringOfInt(int value);
std::string JoinCharsAndAnsiString(const char* chars, const std::string& text);
