// The walls block of the project file: blocks written by hand for every file
// version, the writer against them, round trips, and truncated and hostile
// blocks that must fail with their own error and change nothing.
#include "walls/WallsBlock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

template <std::size_t N>
std::string B(const char (&s)[N])
{
    return std::string(s, N - 1);
}

// Pieces of a block, little-endian, for the cases built from values.
std::string I32(std::int32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}
std::string I16(std::int16_t v) { return I32(v).substr(0, 2); }
std::string F32(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return I32(static_cast<std::int32_t>(u));
}
std::string F64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return I32(static_cast<std::int32_t>(u & 0xFFFFFFFF)) + I32(static_cast<std::int32_t>(u >> 32));
}
std::string Str(const std::string& s) { return I32(static_cast<std::int32_t>(s.size())) + s; }
const std::string kNoSplit(1, '\0');

std::string Line(double x0, double y0, double x1, double y1)
{
    return F64(x0) + F64(y0) + F64(0) + F64(x1) + F64(y1) + F64(0);
}
// Fields 1 to 6 of a record: the line, split flag, thickness 150, height
// 2600 and (version 102 on) the group.
std::string Fixed(double x0, double y0, double x1, double y1, int version, std::int16_t group = 0)
{
    return Line(x0, y0, x1, y1) + kNoSplit + F32(150) + F32(2600) + (version >= 102 ? I16(group) : "");
}
std::string Textures(const std::string& entries) { return Str("SEGMENT_TEXTURES") + I32(static_cast<std::int32_t>(entries.size())) + entries; }
std::string Entry(const std::string& name, std::int32_t id, int version, const std::string& code = "")
{
    return Str(name) + I32(id) + (version >= 104 ? Str(code) : "");
}
std::string Divide(float lower, float decor) { return Str("SEGMENT_DIVIDE") + F32(lower) + F32(decor); }
std::string Angles(float a, float b, float c) { return Str("SEGMENT_ANGLE") + F32(a) + F32(b) + F32(c); }

// The document's side: the zone keys and two texture look-ups by table.
class RecordingHost : public TWallsBlockHost {
public:
    std::vector<std::string> WallZoneKeys() const override { return kZoneKeys; }
    TTeksturaElementu* FindTextureByFileName(const std::string& path) override
    {
        pathsAsked.push_back(path);
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }
    TTeksturaElementu* FindWallTextureByName(const std::string& code) override
    {
        codesAsked.push_back(code);
        auto it = byCode.find(code);
        return it == byCode.end() ? nullptr : it->second;
    }
    std::map<std::string, TTeksturaElementu*> byPath, byCode;
    std::vector<std::string> pathsAsked, codesAsked;
};

TLoadedTextureList Loaded(const TWallSegment* s)
{
    return s->LoadedTextures ? *s->LoadedTextures : TLoadedTextureList{};
}

// ---- writing ----

struct SlotFixture {
    TTeksturaElementu oak;
    TDaneTeksturyObiektu filled, bare;
    SlotFixture()
    {
        oak.Id = 7;
        oak.SyncCode = B("D\xB9" "b-01");   // "Dąb-01" in Windows-1250
        filled.Name = "SCIANA_DECOR";
        filled.Texture = &oak;
        bare.Name = "SCIANA_KOLOR";   // a record without a texture
    }
};

TEST(WallsBlock, WriterByteForByte)
{
    SlotFixture f;
    TWalls w;
    TWallSegment* s = w.AddSegment(P(0, 0), P(4000, 0), 0, 150, 2600, 0);
    ASSERT_NE(s, nullptr);
    s->GroupId = -1;   // written as its low 16 bits
    s->TextureSlots = {nullptr, &f.filled, &f.bare};
    s->LowerBandHeight = 900;
    s->DecorBandHeight = 50;
    s->BandTileAngles[0] = 90;

    const std::string head = B("\x01\x00\x00\x00"                               // one segment
                               "\x00\x00\x00\x00\x00\x00\x00\x00"               // start 0, 0, 0
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x40\xAF\x40"               // end 4000, 0, 0
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00"                                           // split flag
                               "\x00\x00\x16\x43"                               // thickness 150
                               "\x00\x80\x22\x45"                               // height 2600
                               "\xFF\xFF"                                       // group -1
                               "\x10\x00\x00\x00" "SEGMENT_TEXTURES");
    const std::string tail = B("\x0E\x00\x00\x00" "SEGMENT_DIVIDE"
                               "\x00\x00\x61\x44"                               // 900
                               "\x00\x00\x48\x42"                               // 50
                               "\x0D\x00\x00\x00" "SEGMENT_ANGLE"
                               "\x00\x00\xB4\x42" "\x00\x00\x00\x00" "\x00\x00\x00\x00");
    const std::string v105 = head + B("\x36\x00\x00\x00"                          // 54 bytes of entries
                                      "\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
                                      "\x0C\x00\x00\x00" "SCIANA_DECOR" "\x07\x00\x00\x00"
                                      "\x06\x00\x00\x00" "D\xB9" "b-01"
                                      "\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00") + tail;
    const std::string v103 = head + B("\x24\x00\x00\x00"                          // 36: no codes
                                      "\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF"
                                      "\x0C\x00\x00\x00" "SCIANA_DECOR" "\x07\x00\x00\x00"
                                      "\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF") + tail;
    for (const auto& [version, expected] : {std::pair{105, v105}, std::pair{103, v103}}) {
        TMemoryStream out;
        out.WriteBuffer("xy", 2);   // the block goes where the stream stands
        ASSERT_TRUE(w.SaveToStream(&out, version));
        EXPECT_EQ(out.ToString(), "xy" + expected) << version;
    }

    // Read back: the group as an unsigned 16-bit value, the filled slot as a
    // zone texture of the segment.
    TMemoryStream in(v105);
    TWalls back;
    ASSERT_TRUE(back.LoadFromStream(&in, 105));
    EXPECT_EQ(in.GetPosition(), in.Size());
    ASSERT_EQ(back.SegmentCount(), 1);
    const TWallSegment* r = back.Segments[0];
    EXPECT_EQ(r->GroupId, 65535);
    EXPECT_EQ(Loaded(r), (TLoadedTextureList{{"SCIANA_DECOR", 7}}));
    EXPECT_EQ(r->LowerBandHeight, 900.0f);
    EXPECT_EQ(r->BandTileAngles[0], 90.0f);

    EXPECT_FALSE(w.SaveToStream(nullptr, 105));
}

// A stream that takes only so many bytes.
class ShortStream : public TMemoryStream {
public:
    explicit ShortStream(std::size_t room) : room_(room) {}
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        const std::size_t n = std::min(count, room_ > static_cast<std::size_t>(GetPosition())
                                                  ? room_ - static_cast<std::size_t>(GetPosition())
                                                  : 0);
        return TMemoryStream::Write(buffer, n);
    }

private:
    std::size_t room_;
};

TEST(WallsBlock, AStreamThatRunsOutFailsTheWrite)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    for (std::size_t room : {0u, 3u, 60u, 200u}) {
        ShortStream s(room);
        EXPECT_FALSE(w.SaveToStream(&s, 105)) << room;
    }
}

// ---- reading ----

struct ReadCase {
    const char* what;
    int version;
    std::string bytes;
    struct Expected {
        double endX;
        std::int32_t group;
        float lower, decor, angle0;
        TLoadedTextureList textures;
        bool hasList;
    };
    std::vector<Expected> segments;
};

class WallsBlockRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WallsBlockRead, Fields)
{
    const ReadCase& c = GetParam();
    TTeksturaElementu found;
    found.Id = 31;
    RecordingHost host;
    host.byCode["WALL-9"] = &found;

    TMemoryStream in(c.bytes + "next");
    TWalls w;
    WallsBlockError error = WallsBlockError::BadCount;
    ASSERT_TRUE(w.LoadFromStream(&in, c.version, &host, &error)) << WallsBlockErrorText(error);
    EXPECT_EQ(error, WallsBlockError::None);
    EXPECT_EQ(in.GetPosition(), static_cast<std::int64_t>(c.bytes.size()));   // "next" is left
    ASSERT_EQ(w.SegmentCount(), static_cast<int>(c.segments.size()));
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
        const TWallSegment* s = w.Segments[i];
        const auto& e = c.segments[i];
        EXPECT_EQ(s->EndPoint.x, e.endX) << i;
        EXPECT_EQ(s->GroupId, e.group) << i;
        EXPECT_EQ(s->LowerBandHeight, e.lower) << i;
        EXPECT_EQ(s->DecorBandHeight, e.decor) << i;
        EXPECT_EQ(s->BandTileAngles[0], e.angle0) << i;
        EXPECT_EQ(s->LoadedTextures != nullptr, e.hasList) << i;
        EXPECT_EQ(Loaded(s), e.textures) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, WallsBlockRead,
    ::testing::Values(
        // Version 101 has no group ids.
        ReadCase{"v101", 101,
                 B("\x01\x00\x00\x00") + Line(0, 0, 3000, 0) + B("\x01" "\x00\x00\x16\x43" "\x00\x80\x22\x45") +
                     Textures(Entry("SCIANA_PLYTKI", 5, 101)) + Divide(1000, 80) + Angles(90, 0, 0),
                 {{3000, 0, 1000, 80, 90, {{"SCIANA_PLYTKI", 5}}, true}}},
        // 103: groups, no texture codes; an empty slot and an id of 0 add nothing.
        ReadCase{"v103", 103,
                 I32(1) + Fixed(0, 0, 3000, 0, 103, -1) +
                     Textures(Entry("", -1, 103) + Entry("SCIANA_KOLOR", 0, 103) + Entry("SCIANA_DECOR", 12, 103)) +
                     Divide(1200, 100) + Angles(0, 0, 0),
                 {{3000, 65535, 1200, 100, 0, {{"SCIANA_DECOR", 12}}, true}}},
        // 105: a code found among the wall textures gives that texture's id,
        // even for an empty zone name; an unknown code keeps the file's id.
        ReadCase{"v105 codes", 105,
                 I32(1) + Fixed(0, 0, 3000, 0, 105, 2) +
                     Textures(Entry("SCIANA_PLYTKI", 4, 105, "WALL-9") + Entry("", -1, 105, "WALL-9") +
                              Entry("SCIANA_KOLOR", 8, 105, "NONE") + Entry("", -1, 105)) +
                     Divide(1200, 100) + Angles(0, 0, 0),
                 {{3000, 2, 1200, 100, 0, {{"SCIANA_PLYTKI", 31}, {"", 31}, {"SCIANA_KOLOR", 8}}, true}}},
        // The tagged parts are optional and their tags ignore case; a section
        // of length 0 makes no list.
        ReadCase{"optional parts", 105,
                 I32(3) + Fixed(0, 0, 3000, 0, 105) + Fixed(3000, 0, 3000, 2000, 105) +
                     Str("segment_textures") + I32(0) + Str("Segment_Divide") + F32(700) + F32(30) +
                     Fixed(3000, 2000, 0, 2000, 105) + Angles(90, 90, 90),
                 {{3000, 0, 1200, 100, 0, {}, false},
                  {3000, 0, 700, 30, 0, {}, false},
                  {0, 0, 1200, 100, 90, {}, false}}},
        // A record with equal ends makes no segment; its parts are read and dropped.
        ReadCase{"equal ends", 105,
                 I32(2) + Fixed(500, 500, 500, 500, 105) + Textures(Entry("SCIANA_PLYTKI", 5, 105)) +
                     Divide(1, 2) + Angles(90, 0, 0) + Fixed(0, 0, 3000, 0, 105),
                 {{3000, 0, 1200, 100, 0, {}, false}}},
        ReadCase{"no segments", 105, I32(0), {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// ---- round trip ----

TEST(WallsBlock, RoomRoundTrip)
{
    SlotFixture f;
    TTeksturaElementu tile;
    tile.Id = 40;
    tile.SyncCode = "T-40";
    TDaneTeksturyObiektu floorSill;
    floorSill.Name = "PODLOGA_FRAMUGA";
    floorSill.Texture = &tile;

    TWalls w;
    auto room = AddRectangle(w, 4000, 3000, 120);
    w.AddSegment(P(2000, 0), P(2000, 3000), 1, 100, 2600, 0);   // splits two walls
    w.AddSegment(P(0, 1500), P(1000, 1500), 1, 0, 1, 2);         // a floor division
    ASSERT_EQ(w.SegmentCount(), 9);   // 4 walls, the dividing wall, the division, 3 pieces
    for (std::size_t i = 0; i < w.Segments.size(); ++i) {
        TWallSegment* s = w.Segments[i];
        s->LowerBandHeight = 1000.0f + 10.0f * static_cast<float>(i);
        s->DecorBandHeight = 60.0f;
        s->BandTileAngles[i % 3] = 90.0f;
        s->TextureSlots.assign(18, nullptr);
        s->TextureSlots[1] = &f.filled;
        s->TextureSlots[14] = &floorSill;
    }
    room[2]->Height = 2750.0f;

    RecordingHost host;
    host.byCode["T-40"] = &tile;
    TMemoryStream out;
    ASSERT_TRUE(w.SaveToStream(&out, 105, &host));
    out.SetPosition(0);
    TWalls back;
    ASSERT_TRUE(back.LoadFromStream(&out, 105, &host));
    EXPECT_EQ(out.GetPosition(), out.Size());
    ASSERT_EQ(back.SegmentCount(), w.SegmentCount());
    for (std::size_t i = 0; i < w.Segments.size(); ++i) {
        const TWallSegment* a = w.Segments[i];
        const TWallSegment* b = back.Segments[i];
        EXPECT_TRUE(SameXYZ(a->StartPoint, b->StartPoint)) << i;
        EXPECT_TRUE(SameXYZ(a->EndPoint, b->EndPoint)) << i;
        EXPECT_TRUE(SameXYZ(a->CornerAtStart, b->CornerAtStart)) << i;
        EXPECT_TRUE(SameXYZ(a->CornerAtEnd, b->CornerAtEnd)) << i;
        EXPECT_EQ(a->Thickness, b->Thickness) << i;
        EXPECT_EQ(a->Height, b->Height) << i;
        EXPECT_EQ(a->GroupId, b->GroupId) << i;
        EXPECT_EQ(a->SplitFlag, b->SplitFlag) << i;
        EXPECT_EQ(a->LowerBandHeight, b->LowerBandHeight) << i;
        EXPECT_EQ(a->DecorBandHeight, b->DecorBandHeight) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a->BandTileAngles[k], b->BandTileAngles[k]) << i;
        // The code of the sill's texture is found among the wall textures.
        EXPECT_EQ(Loaded(b), (TLoadedTextureList{{"SCIANA_DECOR", 7}, {"PODLOGA_FRAMUGA", 40}})) << i;
    }
    // The outlines, built once after reading, are those built wall by wall.
    ASSERT_EQ(back.FloorPolygons.size(), w.FloorPolygons.size());
    for (std::size_t i = 0; i < w.FloorPolygons.size(); ++i) {
        ASSERT_EQ(back.FloorPolygons[i].size(), w.FloorPolygons[i].size()) << i;
        for (std::size_t k = 0; k < w.FloorPolygons[i].size(); ++k)
            EXPECT_TRUE(SameXYZ(back.FloorPolygons[i][k], w.FloorPolygons[i][k])) << i << " " << k;
    }
    EXPECT_EQ(back.FloorPolygonLevels, w.FloorPolygonLevels);
    EXPECT_EQ(back.FloorTileAngles, w.FloorTileAngles);
    EXPECT_EQ(back.InnerPolygons.size(), w.InnerPolygons.size());

    // Slots filled again from what was read give the same bytes.
    for (TWallSegment* s : back.Segments) {
        s->TextureSlots.assign(18, nullptr);
        s->TextureSlots[1] = &f.filled;
        s->TextureSlots[14] = &floorSill;
    }
    TMemoryStream again;
    ASSERT_TRUE(back.SaveToStream(&again, 105, &host));
    EXPECT_EQ(again.ToString(), out.ToString());
}

// ---- damaged blocks ----

// One good segment, for the cases below to break.
std::string GoodRecord()
{
    return Fixed(0, 0, 3000, 0, 105) + Textures(Entry("SCIANA_PLYTKI", 5, 105, "C")) + Divide(1200, 100) +
           Angles(0, 0, 0);
}

struct BadCase {
    const char* what;
    std::string bytes;
    WallsBlockError error;
};

TEST(WallsBlock, DamagedBlocksFailWithTheirErrorAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string rec = GoodRecord();
    const std::string entry = Entry("SCIANA_PLYTKI", 5, 105, "C");
    const std::string afterTextures = Divide(1200, 100) + Angles(0, 0, 0);
    using E = WallsBlockError;
    const BadCase cases[] = {
        {"empty", "", E::Truncated},
        {"count cut", B("\x01\x00"), E::Truncated},
        {"negative count", I32(-1) + rec, E::BadCount},
        {"count beyond the bytes", I32(3) + rec, E::BadCount},
        {"count beyond the limit", I32(kMaxWallsBlockSegments + 1) + std::string(200000, '\0'), E::TooManyWalls},
        {"huge count beyond the bytes", I32(0x7FFFFFFF) + rec, E::BadCount},
        {"second record cut", I32(2) + rec + rec.substr(0, 50), E::Truncated},
        {"record cut", I32(1) + rec.substr(0, 40), E::BadCount},
        {"NaN start", I32(1) + Line(nan, 0, 3000, 0) + rec.substr(48), E::BadSegment},
        {"far end", I32(1) + Line(0, 0, 1e9, 0) + rec.substr(48), E::BadSegment},
        {"infinite thickness", I32(1) + Line(0, 0, 3000, 0) + kNoSplit + F32(inf) + rec.substr(53), E::BadSegment},
        {"huge height", I32(1) + Line(0, 0, 3000, 0) + kNoSplit + F32(150) + F32(1e30f) + rec.substr(57),
         E::BadSegment},
        // Walls no editor makes: their face normal is not a number, or they
        // have no body.
        {"denormal height", I32(1) + Line(0, 0, 1, 0) + kNoSplit + F32(100) + F32(5.74e-42f) + rec.substr(57),
         E::BadSegment},
        {"denormal length", I32(1) + Line(0, 0, 1e-43, 0) + rec.substr(48), E::BadSegment},
        {"zero height", I32(1) + Line(0, 0, 3000, 0) + kNoSplit + F32(150) + F32(0) + rec.substr(57), E::BadSegment},
        {"negative thickness", I32(1) + Line(0, 0, 3000, 0) + kNoSplit + F32(-150) + rec.substr(53), E::BadSegment},
        {"a wall that only rises", I32(1) + F64(5) + F64(5) + F64(0) + F64(5) + F64(5) + F64(100) + rec.substr(48),
         E::BadSegment},
        // A steep wall cut by another where it leaves a piece shorter than a
        // wall may be (in the plan): the pieces are checked too.
        {"a cut that leaves a piece too short",
         I32(2) + F64(0) + F64(0) + F64(0) + F64(2e-9) + F64(0) + F64(1000) + rec.substr(48) + F64(5e-10) + F64(0) +
             F64(250) + F64(5e-10) + F64(1000) + F64(250) + std::string(1, '\x01') + rec.substr(49),
         E::BadSegment},
        {"negative section length", I32(1) + Fixed(0, 0, 3000, 0, 105) + Str("SEGMENT_TEXTURES") + I32(-4) + entry +
                                        afterTextures,
         E::BadTextureSection},
        {"section past the end", I32(1) + Fixed(0, 0, 3000, 0, 105) + Str("SEGMENT_TEXTURES") + I32(5000) + entry,
         E::BadTextureSection},
        {"entry past its section", I32(1) + Fixed(0, 0, 3000, 0, 105) + Str("SEGMENT_TEXTURES") +
                                       I32(static_cast<std::int32_t>(entry.size()) - 3) + entry + afterTextures,
         E::BadTextureEntry},
        {"entry name too long", I32(1) + Fixed(0, 0, 3000, 0, 105) +
                                    Textures(I32(0x7FFFFFFF) + std::string(12, 'x')) + afterTextures,
         E::BadText},
        {"too many entries", I32(1) + Fixed(0, 0, 3000, 0, 105) +
                                 [&] {
                                     std::string many;
                                     for (int i = 0; i <= kMaxWallsBlockTextureEntries; ++i)
                                         many += Entry("", -1, 105);
                                     return Textures(many);
                                 }() + afterTextures,
         E::BadTextureEntry},
        {"band height NaN", I32(1) + Fixed(0, 0, 3000, 0, 105) + Textures(entry) + Str("SEGMENT_DIVIDE") +
                                F32(std::numeric_limits<float>::quiet_NaN()) + F32(100) + Angles(0, 0, 0),
         E::BadBandHeights},
        {"band heights cut", I32(1) + Fixed(0, 0, 3000, 0, 105) + Textures(entry) + Str("SEGMENT_DIVIDE") + F32(1),
         E::BadBandHeights},
        {"angle infinite", I32(1) + Fixed(0, 0, 3000, 0, 105) + Textures(entry) + Divide(1200, 100) +
                               Angles(0, inf, 0),
         E::BadBandAngles},
        {"angle beyond a turn", I32(1) + Fixed(0, 0, 3000, 0, 105) + Textures(entry) + Divide(1200, 100) +
                                    Angles(0, 0, 400),
         E::BadBandAngles},
        {"angles cut", I32(1) + Fixed(0, 0, 3000, 0, 105) + Textures(entry) + Divide(1200, 100) +
                           Str("SEGMENT_ANGLE") + F32(0),
         E::BadBandAngles},
    };
    for (const BadCase& c : cases) {
        TWalls w;
        auto before = AddRectangle(w, 4000, 3000, 100);
        before[0]->LowerBandHeight = 333.0f;
        const auto polygons = w.FloorPolygons;
        TMemoryStream in("ab" + c.bytes);
        in.SetPosition(2);
        WallsBlockError error = E::None;
        EXPECT_FALSE(w.LoadFromStream(&in, 105, nullptr, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": " << WallsBlockErrorText(error);
        EXPECT_EQ(in.GetPosition(), 2) << c.what;
        ASSERT_EQ(w.Segments, before) << c.what;
        EXPECT_EQ(before[0]->LowerBandHeight, 333.0f) << c.what;
        EXPECT_EQ(w.FloorPolygons, polygons) << c.what;
    }

    TWalls w;
    WallsBlockError error = E::None;
    EXPECT_FALSE(w.LoadFromStream(nullptr, 105, nullptr, &error));
    EXPECT_EQ(error, E::NullStream);
}

// Every cut of a good block fails, changing nothing, unless it falls in the
// last wall's optional parts (a block cannot tell that they were cut off;
// in a project file the next section's tag is then missing).
TEST(WallsBlock, EveryCutOfABlock)
{
    TWalls w;
    AddRectangle(w, 4000, 3000, 100);
    for (TWallSegment* s : w.Segments)
        s->TextureSlots.assign(3, nullptr);
    TMemoryStream out;
    ASSERT_TRUE(w.SaveToStream(&out, 105));
    const std::string block = out.ToString();
    // The last record's optional parts: the textures (tag, length, three
    // empty slots), the band heights and the angles.
    const std::size_t optional = (4 + 16 + 4 + 3 * 12) + (4 + 14 + 8) + (4 + 13 + 12);
    const std::size_t lastFixedEnd = block.size() - optional;
    for (std::size_t n = 0; n < block.size(); ++n) {
        TWalls target;
        TWallSegment* keep = target.AddSegment(P(0, 0), P(10, 0), 0, 1, 1, 0);
        TMemoryStream in(block.substr(0, n));
        WallsBlockError error = WallsBlockError::None;
        if (target.LoadFromStream(&in, 105, nullptr, &error)) {
            EXPECT_GE(n, lastFixedEnd);
            EXPECT_EQ(target.SegmentCount(), 4) << n;
            EXPECT_LE(in.GetPosition(), static_cast<std::int64_t>(n)) << n;
        } else {
            EXPECT_NE(error, WallsBlockError::None) << n;
            ASSERT_EQ(target.SegmentCount(), 1) << n;
            EXPECT_EQ(target.Segments[0], keep) << n;
            EXPECT_EQ(in.GetPosition(), 0) << n;
        }
    }
}

// A record of version 105 with the split flag and nothing optional.
std::string SplitRecord(double x0, double y0, double x1, double y1, double z0 = 0, double z1 = 0)
{
    return F64(x0) + F64(y0) + F64(z0) + F64(x1) + F64(y1) + F64(z1) + std::string(1, '\x01') + F32(150) +
           F32(2600) + I16(0);
}

struct ReadResult {
    bool read;
    WallsBlockError error;
    int segments;
};

ReadResult ReadBlock(const std::string& block)
{
    TWalls w;
    TMemoryStream in(block);
    WallsBlockError error = WallsBlockError::None;
    const bool read = w.LoadFromStream(&in, 105, nullptr, &error);
    return {read, error, w.SegmentCount()};
}

// Opening a project runs on the GUI thread: whatever a block the reader
// takes asks of the split where walls meet, the walls it makes stay within
// the one limit a project has, or the block is refused. (How long such
// blocks take is the project benchmark's business, not a test's: sanitizer
// builds are slow.)
TEST(WallsBlock, BlocksThatAskForManyCutsStayWithinTheLimitOrAreRefused)
{
    const int n = kMaxWallsBlockSegments;
    using E = WallsBlockError;
    struct Case {
        const char* what;
        std::string block;
        bool reads;
        int segments;  // when it reads
    };
    std::vector<Case> cases;
    // A grid: `rows` long rows, then as many posts whose both ends land inside
    // two rows, each cutting both: 2 * rows records make 4 * rows walls.
    const auto grid = [](int rows) {
        std::string b = I32(2 * rows);
        for (int i = 0; i < rows; ++i)
            b += SplitRecord(0, 100.0 * i, 100'000, 100.0 * i);
        for (int j = 0; j < rows; ++j)
            b += SplitRecord(150.0 + 180.0 * j, 100.0 * (j % (rows - 1)), 150.0 + 180.0 * j,
                             100.0 * (j % (rows - 1) + 1));
        return b;
    };
    cases.push_back({"every end cuts another wall, up to the limit", grid(n / 4), true, n});
    cases.push_back({"every end cuts another wall, past the limit", grid(n / 4 + 1), false, 0});
    cases.push_back({"as many records as the limit, every end cutting", grid(n / 2), false, 0});
    // Walls on one line, each starting inside all before it: every new start
    // cuts every wall it lies in, so the pieces grow with the square of a
    // small block's records (31 make 496 walls, 32 would make 528).
    const auto overlapping = [](int count) {
        std::string b = I32(count);
        for (int i = 0; i < count; ++i)
            b += SplitRecord(10.0 * i, 0, 10.0 * i + 150'000, 0);
        return b;
    };
    cases.push_back({"31 overlapping walls", overlapping(31), true, 31 * 32 / 2});
    cases.push_back({"32 overlapping walls", overlapping(32), false, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult t = ReadBlock(c.block);
        EXPECT_EQ(t.read, c.reads) << WallsBlockErrorText(t.error);
        if (c.reads) {
            if (c.segments >= 0) {
                EXPECT_EQ(t.segments, c.segments);
            }
            EXPECT_LE(t.segments, kMaxWallsBlockSegments);
        } else {
            EXPECT_EQ(t.error, E::TooManyCuts);
            EXPECT_EQ(t.segments, 0);  // the walls stay as they were
        }
    }
}

TEST(WallsBlock, TraceHelpers)
{
    EXPECT_EQ(AnsiStringOfInt(-42), "-42");
    EXPECT_EQ(AnsiStringOfInt(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(JoinCharsAndAnsiString("id: ", "7"), "id: 7");
    EXPECT_EQ(JoinCharsAndAnsiString(nullptr, "7"), "7");
}

}  // namespace
