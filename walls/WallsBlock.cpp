// The walls block of the project file: writer and reader (layout in
// walls/WallsBlock.h).
#include "walls/WallsBlock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/trace/Trace.h"
#include "walls/Walls.h"

namespace {

// The block's strings and tags, all within the block's text limit; a string
// longer than that is BadText, one cut short is the caller's error.
class BlockReader : public TCheckedReader<WallsBlockError> {
public:
    using TCheckedReader::TCheckedReader;

    bool Text(std::string& v, WallsBlockError whenShort)
    {
        return TCheckedReader::Text(v, kMaxWallsBlockText, whenShort, WallsBlockError::BadText, whenShort);
    }
};

// The smallest segment record: six doubles, the flag, two floats, no tags.
constexpr std::int64_t kSmallestRecord = 6 * 8 + 1 + 2 * 4;

bool Finite(float v) { return std::isfinite(v); }

// The zone textures of one segment record, as read.
WallsBlockError ReadTextureSection(TStream& s, BlockReader& in, int version, TWallsBlockHost* host,
                                   std::unique_ptr<TLoadedTextureList>& out)
{
    std::int32_t length = 0;
    if (!in.SectionLength(length, WallsBlockError::BadTextureSection))
        return in.Error();
    if (length == 0)
        return WallsBlockError::None;
    // The entries are read from the section alone, so none can run past it.
    TMemoryStream section;
    section.CopyFrom(s, length);
    section.SetPosition(0);
    BlockReader entries(section);
    auto list = std::make_unique<TLoadedTextureList>();
    constexpr auto bad = WallsBlockError::BadTextureEntry;
    for (int n = 0; section.Remaining() > 0; ++n) {
        if (n == kMaxWallsBlockTextureEntries)
            return bad;
        std::string name, code;
        std::int32_t id = 0;
        if (!entries.Text(name, bad) || !entries.Int32(id, bad))
            return entries.Error();
        if (version >= 104 && !entries.Text(code, bad))
            return entries.Error();
        tessavo::platform::Trace("walls", "LOAD FOM STREAM (lname, tname): (" + name + ", " + AnsiStringOfInt(id) + ")");
        const TTeksturaElementu* found = host && !code.empty() ? host->FindWallTextureByName(code) : nullptr;
        if (found)
            list->emplace_back(name, found->Id);
        else if (!name.empty() && id != 0)
            list->emplace_back(name, id);
    }
    out = std::move(list);
    return WallsBlockError::None;
}

WallsBlockError ReadSegments(TStream& s, int version, TWallsBlockHost* host, TWalls& walls)
{
    BlockReader in(s);
    constexpr auto shortRecord = WallsBlockError::Truncated;
    std::int32_t count = 0;
    if (!in.Count(count, std::numeric_limits<std::int32_t>::max(), kSmallestRecord, shortRecord,
                  WallsBlockError::BadCount))
        return in.Error();
    if (count > kMaxWallsBlockSegments)
        return WallsBlockError::TooManyWalls;

    // Once a wall with the split flag is in, every wall so far meets the
    // others only at ends: the next split looks at the new walls alone.
    std::size_t junctionFree = 0;
    // The corner pass after each wall, as adding it runs it, kept up with
    // what the new wall changes rather than run over all walls each time.
    TAppendedCorners corners(walls);
    for (std::int32_t k = 0; k < count; ++k) {
        double v[6];
        for (double& d : v)
            if (!in.Double(d, shortRecord))
                return in.Error();
        std::uint8_t split = 0;
        float thickness = 0.0f, height = 0.0f;
        std::int16_t group = 0;
        if (!in.Bytes(&split, 1, shortRecord) || !in.Float(thickness, shortRecord) ||
            !in.Float(height, shortRecord))
            return in.Error();
        if (version >= 102 && !in.Int16(group, shortRecord))
            return in.Error();
        const Point3 start{v[0], v[1], v[2], 0};
        const Point3 end{v[3], v[4], v[5], 0};
        // Equal ends are dropped below; any other wall is one an editor
        // could have made, or the block is refused.
        if (!IsSaneWallSegment(start, end, thickness, height) ||
            (!SameXYZ(start, end) && !IsEditableWall(start, end, thickness, height)))
            return WallsBlockError::BadSegment;
        // Equal ends make no segment; its tagged parts are read and dropped.
        // The outlines are built once, after the last segment: rebuilding
        // them after each made reading many walls quadratic.
        bool tooManyCuts = false;
        TWallSegment* segment =
            walls.AddSegment(start, end, split, thickness, height, static_cast<std::uint16_t>(group), junctionFree,
                             static_cast<std::size_t>(kMaxWallsBlockSegments), &tooManyCuts, false,
                             &corners);
        if (tooManyCuts)
            return WallsBlockError::TooManyCuts;
        if (segment && split)
            junctionFree = walls.Segments.size();

        std::unique_ptr<TLoadedTextureList> textures;
        if (in.Tag(kWallsTexturesTag))
            if (const WallsBlockError e = ReadTextureSection(s, in, version, host, textures);
                e != WallsBlockError::None)
                return e;
        float lower = 1200.0f, decor = 100.0f;
        if (in.Tag(kWallsDivideTag)) {
            if (!in.Float(lower, WallsBlockError::BadBandHeights) || !in.Float(decor, WallsBlockError::BadBandHeights))
                return in.Error();
            if (!Finite(lower) || !Finite(decor) || std::fabs(lower) > kMaxWallHeight ||
                std::fabs(decor) > kMaxWallHeight)
                return WallsBlockError::BadBandHeights;
        }
        float angles[3] = {0.0f, 0.0f, 0.0f};
        if (in.Tag(kWallsAngleTag)) {
            for (float& a : angles)
                if (!in.Float(a, WallsBlockError::BadBandAngles))
                    return in.Error();
            for (float a : angles)
                if (!Finite(a) || std::fabs(a) > 360.0f)
                    return WallsBlockError::BadBandAngles;
        }
        if (segment) {
            segment->LoadedTextures = std::move(textures);
            segment->LowerBandHeight = lower;
            segment->DecorBandHeight = decor;
            for (int i = 0; i < 3; ++i)
                segment->BandTileAngles[i] = angles[i];
        }
    }
    // The pieces of walls cut where others end on them too (a piece is short
    // only where the walls do not lie in the floor plane).
    for (const TWallSegment* s : walls.Segments)
        if (!IsEditableWall(s->StartPoint, s->EndPoint, s->Thickness, s->Height))
            return WallsBlockError::BadSegment;
    BuildRoomOutlines(&walls);
    return WallsBlockError::None;
}

// The walls of `from` become those of `to`; `to` keeps its own wall textures
// (the slots' records live there) and default height.
void TakeWalls(TWalls& to, TWalls& from)
{
    to.Clear();
    to.Segments = std::exchange(from.Segments, {});
    to.FloorPolygons = std::move(from.FloorPolygons);
    to.FloorTileAngles = std::move(from.FloorTileAngles);
    to.FloorPolygonLevels = std::move(from.FloorPolygonLevels);
    to.InnerPolygons = std::move(from.InnerPolygons);
    to.OutlineMap = std::move(from.OutlineMap);
    to.RegionsStale = 1;
}

// One texture slot of a segment: its zone name, the texture id and the code.
void WriteSlot(TStream& s, int version, const TWallSegment& segment, std::size_t slot,
               const std::vector<std::string>& zoneKeys, TWallsBlockHost* host)
{
    const TDaneTeksturyObiektu* record = segment.TextureSlots[slot];
    // A record without a texture has no form in the block but the empty slot.
    if (!record || !record->Texture) {
        WriteAnsiString("", s);
        WriteInt32(s, -1);
        if (version >= 104)
            WriteAnsiString("", s);
        return;
    }
    std::int32_t id = record->Texture->Id;
    tessavo::platform::Trace("walls", "SAVE TO STREAM (lname, tname): (" + record->Name + ", " + AnsiStringOfInt(id) + ")");
    // The texture the zone shows may have changed since the slot was filled:
    // the mesh layer of the slot's zone key tells. Slot order is not layer order.
    if (host && segment.Object3D && slot < zoneKeys.size()) {
        const int layer = segment.Object3D->FindLayerByName(zoneKeys[slot]);
        if (layer >= 0) {
            const std::string file = segment.Object3D->Layer(layer)->GetTextureFileName();
            if (!file.empty())
                if (const TTeksturaElementu* t = host->FindTextureByFileName(file))
                    id = t->Id;
        }
    }
    WriteAnsiString(record->Name, s);
    WriteInt32(s, id);
    if (version >= 104)
        WriteAnsiString(record->Texture->SyncCode, s);
}

void WriteSegment(TStream& s, int version, const TWallSegment& w, const std::vector<std::string>& zoneKeys,
                  TWallsBlockHost* host)
{
    for (double v : {w.StartPoint.x, w.StartPoint.y, w.StartPoint.z, w.EndPoint.x, w.EndPoint.y, w.EndPoint.z})
        WriteDouble(s, v);
    WriteUInt8(s, w.SplitFlag);
    WriteFloat(s, w.Thickness);
    WriteFloat(s, w.Height);
    const auto group = static_cast<std::uint16_t>(static_cast<std::uint32_t>(w.GroupId) & 0xFFFF);
    const std::uint8_t groupBytes[2] = {static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(group >> 8)};
    s.WriteBuffer(groupBytes, 2);

    WriteAnsiString(kWallsTexturesTag, s);
    const std::int64_t lengthAt = s.GetPosition();
    WriteInt32(s, 0);
    for (std::size_t i = 0; i < w.TextureSlots.size(); ++i)
        WriteSlot(s, version, w, i, zoneKeys, host);
    const std::int64_t end = s.GetPosition();
    const std::int64_t length = end - lengthAt - 4;
    if (length > std::numeric_limits<std::int32_t>::max())
        throw EStreamError("texture section too long");
    s.SetPosition(lengthAt);
    WriteInt32(s, static_cast<std::int32_t>(length));
    s.SetPosition(end);

    WriteAnsiString(kWallsDivideTag, s);
    WriteFloat(s, w.LowerBandHeight);
    WriteFloat(s, w.DecorBandHeight);
    WriteAnsiString(kWallsAngleTag, s);
    for (float a : w.BandTileAngles)
        WriteFloat(s, a);
}

}  // namespace

const char* WallsBlockErrorText(WallsBlockError error)
{
    switch (error) {
    case WallsBlockError::None: return "no error";
    case WallsBlockError::NullStream: return "no stream to read the walls from";
    case WallsBlockError::Truncated: return "the walls block ends inside a wall";
    case WallsBlockError::BadCount: return "the number of walls does not fit the data";
    case WallsBlockError::BadSegment:
        return "a wall's position, length, thickness or height is not one the program draws";
    case WallsBlockError::BadTextureSection: return "a wall's texture section has a bad length";
    case WallsBlockError::BadTextureEntry: return "a wall's texture entry does not fit its section";
    case WallsBlockError::BadText: return "a text of the walls block is too long";
    case WallsBlockError::BadBandHeights: return "a wall's band heights are not usable";
    case WallsBlockError::BadBandAngles: return "a wall's tile angles are not usable";
    case WallsBlockError::TooManyWalls: return "the block holds more walls than a project may";
    case WallsBlockError::TooManyCuts: return "the walls cut where they meet make more walls than a project may";
    }
    return "unknown walls block error";
}

std::string AnsiStringOfInt(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return buffer;
}

std::string JoinCharsAndAnsiString(const char* chars, const std::string& text)
{
    return std::string(chars ? chars : "") + text;
}

bool TWalls::SaveToStream(TStream* stream, int version, TWallsBlockHost* host) const
{
    if (!stream || Segments.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const std::vector<std::string> zoneKeys = host ? host->WallZoneKeys() : std::vector<std::string>();
    try {
        WriteInt32(*stream, static_cast<std::int32_t>(Segments.size()));
        for (const TWallSegment* w : Segments)
            WriteSegment(*stream, version, *w, zoneKeys, host);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TWalls::LoadFromStream(TStream* stream, int version, TWallsBlockHost* host, WallsBlockError* error)
{
    if (error)
        *error = stream ? WallsBlockError::None : WallsBlockError::NullStream;
    if (!stream)
        return false;
    const std::int64_t start = stream->GetPosition();
    // Read into walls of their own, so that a block that fails halfway
    // changes nothing here.
    TWalls read;
    WallsBlockError e;
    try {
        e = ReadSegments(*stream, version, host, read);
    } catch (const EStreamError&) {
        e = WallsBlockError::Truncated;
    }
    if (e != WallsBlockError::None) {
        stream->SetPosition(start);
        if (error)
            *error = e;
        return false;
    }
    TakeWalls(*this, read);
    return true;
}
