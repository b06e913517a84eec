// The project file's reader: the bytes into the parts of a file, every count,
// length and value checked before it is used (layout in document/ProjectFile.h).
// Nothing here touches a document.
#include "document/ProjectFile.h"

#include <cmath>
#include <utility>

#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/codepage/NoCase.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"

namespace {

// The file's strings are all within the project's text limit.
class Reader : public TCheckedReader<ProjectFileError> {
public:
    using TCheckedReader::TCheckedReader;

    // This overload hides the base class's Text forms, so a caller that needs another limit or
    // separate errors must qualify the call, as ReadProjectHeader does for the magic.
    bool Text(std::string& v, ProjectFileError whenBad) { return TCheckedReader::Text(v, kMaxProjectText, whenBad); }
};

// The smallest entries: a string is at least its 4-byte length.
constexpr std::int64_t kSmallestFloorTexture = 4 + 4 + 3 * 4;
// Two string lengths, the three key ints and the angle come to 24 bytes, so a count of 10 needs at
// least 240 bytes left in the section.
constexpr std::int64_t kSmallestFloorTile = 4 + 4 + 3 * 4 + 4;
constexpr std::int64_t kSmallestWallTiles = 4 + 4;
// A zone without a tile ends after its layer name and the present byte, so 5 bytes is the least,
// not the size of a full entry.
constexpr std::int64_t kSmallestZone = 4 + 1;
constexpr std::int64_t kSmallestInsertedTile = 4 + 4 + 4 + 4 + 4;

// Accepts -360 to 360, both ends included; NaN and infinities fail.
bool UsableAngle(float a) { return std::isfinite(a) && std::fabs(a) <= 360.0f; }

// Expects the tag to be consumed already. Entries read before a failure stay in out, which does no
// harm because the caller then drops the whole body.
ProjectFileError ReadFloorTextures(Reader& in, std::vector<TProjectFloorTexture>& out)
{
    constexpr auto bad = ProjectFileError::BadFloorTextures;
    std::int32_t count = 0;
    if (!in.Count(count, kMaxProjectEntries, kSmallestFloorTexture, bad))
        return in.Error();
    // The count has passed its limit and the check against the bytes left, so a forged one cannot
    // force a huge allocation here.
    out.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TProjectFloorTexture t;
        if (!in.Text(t.LayerName, bad) || !in.Text(t.TextureName, bad) || !in.Int32(t.Angle, bad) ||
            !in.Int32(t.Width, bad) || !in.Int32(t.Height, bad))
            return in.Error();
        out.push_back(std::move(t));
    }
    return ProjectFileError::None;
}

// The three ints of a tile texture's key.
bool ReadKey(Reader& in, TProjectLaidTile& t, ProjectFileError bad)
{
    return in.Int32(t.Rotation, bad) && in.Int32(t.GroutWidth, bad) && in.Int32(t.GroutColour, bad);
}

// Reads up to three optional parts in a fixed order: floor tiles, wall tiles, inserted tiles. A
// missing tag skips its part, and a section with none of them is still a success. Tiles are
// appended straight to out, so after an error it may hold part of the section.
ProjectFileError ReadTileParts(TStream& section, TProjectFileBody& out)
{
    Reader in(section);
    constexpr auto bad = ProjectFileError::BadTilesSection;
    if (in.Tag(kProjectFloorTilesTag)) {
        std::int32_t count = 0;
        // Read as a plain int, not through Count, because the number may only be judged once the
        // next tag is known. A count of 5 with the wall tiles' tag right behind it gives no floor
        // tiles and no error; the same 5 followed by other bytes must fit the section.
        if (!in.Int32(count, bad))
            return in.Error();
        // Floor entries followed at once by the wall tiles' tag are not
        // there, whatever their count says.
        if (!in.PeekTag(kProjectWallTilesTag)) {
            if (count < 0 || count > kMaxProjectEntries || !CountFits(section, count, kSmallestFloorTile))
                return bad;
            for (std::int32_t i = 0; i < count; ++i) {
                TProjectLaidTile t;
                if (!in.Text(t.LayerName, bad) || !in.Text(t.TileName, bad) || !ReadKey(in, t, bad) ||
                    !in.Float(t.Angle, bad))
                    return in.Error();
                if (!UsableAngle(t.Angle))
                    return bad;
                out.FloorTiles.push_back(std::move(t));
            }
        }
    }
    if (in.Tag(kProjectWallTilesTag)) {
        std::int32_t walls = 0;
        if (!in.Count(walls, kMaxProjectEntries, kSmallestWallTiles, bad))
            return in.Error();
        // Each wall gives its index and its own zone count, then the zones. The index is copied
        // into each tile kept, as the result is one flat list.
        for (std::int32_t w = 0; w < walls; ++w) {
            std::int32_t wallIndex = 0, zones = 0;
            if (!in.Int32(wallIndex, bad) || !in.Count(zones, kMaxProjectZonesPerWall, kSmallestZone, bad))
                return in.Error();
            for (std::int32_t z = 0; z < zones; ++z) {
                TProjectLaidTile t;
                t.WallIndex = wallIndex;
                std::uint8_t present = 0;
                if (!in.Text(t.LayerName, bad) || !in.UInt8(present, bad))
                    return in.Error();
                // Nothing more is stored for a zone without a tile, so reading on here would take
                // the next zone's bytes as a tile name.
                if (!present)
                    continue;
                if (!in.Text(t.TileName, bad) || !ReadKey(in, t, bad))
                    return in.Error();
                // The limits on walls and on zones per wall multiply, so the total of tiles kept
                // is capped as well.
                if (out.WallTiles.size() >= static_cast<std::size_t>(kMaxProjectEntries))
                    return bad;
                out.WallTiles.push_back(std::move(t));
            }
        }
    }
    if (in.Tag(kProjectInsertedTilesTag)) {
        std::int32_t count = 0;
        if (!in.Count(count, kMaxProjectEntries, kSmallestInsertedTile, bad))
            return in.Error();
        out.InsertedTiles.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            TProjectInsertedTile t;
            if (!in.Int32(t.WallIndex, bad) || !in.Text(t.ZoneKey, bad) || !in.Int32(t.Row, bad) ||
                !in.Int32(t.Column, bad) || !in.Text(t.TileName, bad))
                return in.Error();
            out.InsertedTiles.push_back(std::move(t));
        }
    }
    return ProjectFileError::None;
}

}  // namespace

// These members are defined here, where walls/Walls.h is included, since destroying the owned
// TWalls needs its complete type.
TProjectFileBody::TProjectFileBody() = default;
TProjectFileBody::~TProjectFileBody() = default;
TProjectFileBody::TProjectFileBody(TProjectFileBody&&) noexcept = default;
TProjectFileBody& TProjectFileBody::operator=(TProjectFileBody&&) noexcept = default;

// Rewinds the stream and leaves it just past the header, where ReadProjectBody must start. On
// errors other than NewerVersion out is left as it was.
ProjectFileError ReadProjectHeader(TStream& stream, TProjectFileHeader& out)
{
    stream.SetPosition(0);
    Reader in(stream);
    TProjectFileHeader h;
    std::string magic;
    if (!in.TCheckedReader::Text(magic, kMaxProjectText, ProjectFileError::NoData, ProjectFileError::WrongMagic,
                                 ProjectFileError::WrongMagic))
        return in.Error();
    if (!tessavo::platform::EqualsAsciiNoCase(magic, kProjectMagic))
        return ProjectFileError::WrongMagic;
    std::string maker;
    // The maker's name and the 8 bytes after it are only stepped over to reach the version.
    if (!in.Text(maker, ProjectFileError::BadText) || !in.Skip(8, ProjectFileError::Truncated) ||
        !in.UInt32(h.Version, ProjectFileError::Truncated))
        return in.Error();
    // Fields past the version are not read for a newer file; out then carries the version, with
    // the other fields at their defaults.
    if (h.Version > kProjectVersion) {
        out = h;
        return ProjectFileError::NewerVersion;
    }
    if (!in.Int32(h.DatabaseId, ProjectFileError::Truncated))
        return in.Error();
    // A header that ends inside the plan values keeps their defaults; the
    // missing walls tag then ends the read.
    for (float* v : {&h.PlanScale, &h.PlanOffsetX, &h.PlanOffsetY})
        if (!in.Float(*v, ProjectFileError::Truncated))
            break;
    out = h;
    return ProjectFileError::None;
}

// Needs the stream as ReadProjectHeader left it and the version found there. Walls and elements
// are required, the later parts optional, and their order is fixed. Everything is gathered in a
// local body, so out changes only on success. The optional wallsError is set only when the result
// is BadWallsBlock.
ProjectFileError ReadProjectBody(TStream& stream, std::uint32_t version, TWallsBlockHost* host, bool readTiles,
                                 TProjectFileBody& out, WallsBlockError* wallsError)
{
    Reader in(stream);
    const int v = static_cast<int>(version);
    TProjectFileBody body;

    if (!in.Tag(kProjectWallsTag))
        return ProjectFileError::NoWallsBlock;
    body.Walls = std::make_unique<TWalls>();
    WallsBlockError we = WallsBlockError::None;
    if (!body.Walls->LoadFromStream(&stream, v, host, &we)) {
        if (wallsError)
            *wallsError = we;
        return ProjectFileError::BadWallsBlock;
    }

    if (!in.Tag(kProjectElementsTag))
        return ProjectFileError::NoElementsBlock;
    {
        // The records read themselves; the count is checked first so that a
        // hostile one costs nothing.
        const std::int64_t at = stream.GetPosition();
        // A record takes at least 44 bytes, or 48 from version 103 on.
        const std::int64_t smallest = 4 + 4 + 4 + 8 * 4 + (v >= 103 ? 4 : 0);
        std::int32_t count = 0;
        if (!in.Count(count, kMaxProjectElements, smallest, ProjectFileError::BadElements)) {
            // A count past the limit whose records the file has room for is
            // a project too large to open, not a broken one: it is said so.
            std::int32_t stored = 0;
            // Count reports one error for both cases, so the number is read again to tell them
            // apart: one element over the limit with room for the records gives TooManyElements,
            // without that room BadElements.
            if (in.Int32(stored, ProjectFileError::BadElements) && stored > kMaxProjectElements &&
                CountFits(stream, stored, smallest))
                return ProjectFileError::TooManyElements;
            return ProjectFileError::BadElements;
        }
        // ReadElementRecords reads the count itself, so the stream must go back to it.
        stream.SetPosition(at);
        if (ReadElementRecords(stream, v, body.Elements) != ElementRecordError::None)
            return ProjectFileError::BadElements;
    }

    if (in.Tag(kProjectFloorTexturesTag)) {
        // Created before reading, so a tag with zero entries gives an empty list, distinct from a
        // file without the tag.
        body.FloorTextures.emplace();
        if (const ProjectFileError e = ReadFloorTextures(in, *body.FloorTextures); e != ProjectFileError::None)
            return e;
    }
    if (in.Tag(kProjectReflectionTag)) {
        float factor = 0.0f;
        if (!in.Float(factor, ProjectFileError::BadReflectionFactor))
            return in.Error();
        // Only NaN and infinities are refused; the factor's range is not checked here.
        if (!std::isfinite(factor))
            return ProjectFileError::BadReflectionFactor;
        body.ReflectionFactor = factor;
    }
    if (in.Tag(kProjectTilesTag)) {
        std::int32_t length = 0;
        if (!in.SectionLength(length, ProjectFileError::BadTilesSection))
            return in.Error();
        // Set even when the section is empty or readTiles is false, so the caller can tell that
        // the file has tiles which were not read.
        body.HasTilesSection = true;
        if (readTiles && length > 0) {
            // The parts are read from the section alone, so none can run past it.
            TMemoryStream section;
            section.CopyFrom(stream, length);
            // The copy leaves the position at the section's end, and reading has to start from its
            // first byte.
            section.SetPosition(0);
            if (const ProjectFileError e = ReadTileParts(section, body); e != ProjectFileError::None)
                return e;
        } else {
            stream.Seek(length, TSeekOrigin::soCurrent);
        }
    }
    out = std::move(body);
    return ProjectFileError::None;
}
