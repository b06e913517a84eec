/*
 * Builds project file bytes in memory by joining strings: small encoders turn numbers and text
 * into little-endian bytes, and the record builders string those together in file order. Plain
 * structs carry the values with defaults, so a test names just what it cares about, and a version
 * argument decides which fields a wall or element record holds. The functions share no state and
 * check no values, so a test can also write ids, rows or counts that a reader must refuse. The
 * caller joins the blocks in order; the last functions work on finished bytes, blanking or cutting
 * what differs between two saves.
 */
#pragma once
// Project files written by hand, piece by piece, in the form of any version
// from 101 to 105: what the project tests read and what they hold the
// writer's bytes against.
//
//   std::string file = Header(105, 77) + Str("WALLS_DATA") + Walls(105, {...}) +
//                      Str("ELEMS_DATA") + I32(1) + Element(105, {...}) + Reflection(0.9f);

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace projectbytes {

// Shifting the unsigned value puts the low byte first whatever the host's byte order: 77 gives 4D
// 00 00 00, and -1 gives four FF bytes.
inline std::string I32(std::int32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}
inline std::string U8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }
// The first two bytes of I32 are the low half, so negative values keep their sign: -2 gives FE FF.
inline std::string I16(std::int16_t v) { return I32(v).substr(0, 2); }
inline std::string F32(float v)
{
    std::uint32_t u;
    // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and comes out as
    // 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    return I32(static_cast<std::int32_t>(u));
}
inline std::string F64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low half goes first, which makes the eight bytes little-endian as a whole.
    return I32(static_cast<std::int32_t>(u & 0xFFFFFFFF)) + I32(static_cast<std::int32_t>(u >> 32));
}
// The prefix counts bytes and no terminator follows, so an empty string is just four zero bytes.
inline std::string Str(const std::string& s) { return I32(static_cast<std::int32_t>(s.size())) + s; }

// The header up to the walls tag; the saved-at date is 0.
inline std::string Header(std::uint32_t version, std::int32_t databaseId, float scale = 1.0f, float offsetX = 0.0f,
                          float offsetY = 0.0f, const std::string& magic = "TESSAVOPROJECT")
{
    // DateOffset relies on the date coming straight after the two strings: (4 + 14) + (4 + 20) =
    // byte 42. A magic of another length moves the date away from there.
    return Str(magic) + Str("Tessavo room project") + F64(0.0) + I32(static_cast<std::int32_t>(version)) +
           I32(databaseId) + F32(scale) + F32(offsetX) + F32(offsetY);
}
// Where the saved-at date lies in a file the program wrote.
inline std::size_t DateOffset() { return Str("TESSAVOPROJECT").size() + Str("Tessavo room project").size(); }

// ---- the walls block ----

struct TextureEntry {
    std::string zone;
    std::int32_t id = -1;
    std::string code;
};

struct Wall {
    Wall(double x0_, double y0_, double x1_, double y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}
    double x0, y0, x1, y1;
    // Written from version 102 on; for an older version the value is dropped silently.
    std::int16_t group = 0;
    std::vector<TextureEntry> textures;
    float lower = 1200.0f, decor = 100.0f;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    float thickness = 150.0f, height = 2600.0f;
    std::uint8_t split = 0;  // cut the walls this one's ends land on, and be cut where theirs land
};

// Fields that came with a later version are left out entirely, not zeroed, so everything after
// them moves forward. The split flag follows six 8-byte coordinates, so it lies at byte 48 of the
// record in every version.
inline std::string WallRecord(int version, const Wall& w)
{
    std::string entries;
    for (const TextureEntry& t : w.textures)
        entries += Str(t.zone) + I32(t.id) + (version >= 104 ? Str(t.code) : "");
    // The number after SEGMENT_TEXTURES is the entries' length in bytes, not how many there are,
    // which is why they are gathered first. One entry with a one-letter zone and an empty code
    // takes 5 + 4 + 4 = 13 bytes at version 104, and 9 at 103.
    return F64(w.x0) + F64(w.y0) + F64(0) + F64(w.x1) + F64(w.y1) + F64(0) + U8(w.split) + F32(w.thickness) +
           F32(w.height) + (version >= 102 ? I16(w.group) : "") + Str("SEGMENT_TEXTURES") +
           I32(static_cast<std::int32_t>(entries.size())) + entries + Str("SEGMENT_DIVIDE") + F32(w.lower) +
           F32(w.decor) + Str("SEGMENT_ANGLE") + F32(w.angles[0]) + F32(w.angles[1]) + F32(w.angles[2]);
}
// Starts with the count and writes no tag: the caller puts Str("WALLS_DATA") before it, whereas
// Elements writes its own.
inline std::string Walls(int version, const std::vector<Wall>& walls)
{
    std::string b = I32(static_cast<std::int32_t>(walls.size()));
    for (const Wall& w : walls)
        b += WallRecord(version, w);
    return b;
}
// A 4 x 3 m room, as the walls block holds it.
inline std::vector<Wall> Room()
{
    // Each wall starts where the one before ends and the last returns to the origin, so the
    // outline is closed.
    return {{0, 0, 4000, 0}, {4000, 0, 4000, 3000}, {4000, 3000, 0, 3000}, {0, 3000, 0, 0}};
}

// ---- the element records ----

struct Layer {
    Layer(std::string n, std::string t, std::int32_t w, std::int32_t h, float r = -1, float g = -1, float b = -1)
        : name(std::move(n)), texture(std::move(t)), width(w), height(h), rgb{r, g, b}
    {
    }
    std::string name, texture;
    std::int32_t width = 100, height = 100;
    // Reaches the file from version 105 on.
    float rgb[3] = {-1.0f, -1.0f, -1.0f};
};

// The fields past the position are set by name where a test needs them.
struct Element {
    Element(std::int32_t id_, std::string name_, std::string code_, float x_ = 0.0f, float y_ = 0.0f)
        : id(id_), name(std::move(name_)), code(std::move(code_)), x(x_), y(y_)
    {
    }
    std::int32_t id = 0;
    std::int32_t scheme = -1;
    std::string name, code;
    float angle = 0.0f, previousAngle = 360.0f;
    float size[3] = {600.0f, 400.0f, 800.0f};
    float x = 0.0f, y = 0.0f, elevation = 0.0f;
    bool colours = true;  // the colours section is there
    std::vector<Layer> layers;
};

inline std::string ElementRecord(int version, const Element& e)
{
    std::string b = I32(e.id) + I32(e.scheme) + Str(e.name) + (version >= 103 ? Str(e.code) : "") + F32(e.angle) +
                    F32(e.previousAngle) + F32(e.size[0]) + F32(e.size[1]) + F32(e.size[2]) + F32(e.x) + F32(e.y) +
                    F32(e.elevation);
    // Without the section the record ends at the elevation. This differs from having no layers,
    // which still writes the tag and a length of 0.
    if (!e.colours)
        return b;
    std::string entries;
    for (const Layer& l : e.layers) {
        entries += Str(l.name) + Str(l.texture) + I32(l.width) + I32(l.height);
        // Adds 12 bytes to each layer, which the section's byte length below takes in.
        if (version >= 105)
            entries += F32(l.rgb[0]) + F32(l.rgb[1]) + F32(l.rgb[2]);
    }
    return b + Str("COLOURS_SECTION") + I32(static_cast<std::int32_t>(entries.size())) + entries;
}
inline std::string Elements(int version, const std::vector<Element>& elements)
{
    std::string b = Str("ELEMS_DATA") + I32(static_cast<std::int32_t>(elements.size()));
    for (const Element& e : elements)
        b += ElementRecord(version, e);
    return b;
}

// ---- the optional sections ----

struct FloorTexture {
    FloorTexture(std::string l, std::string t, std::int32_t a, std::int32_t w, std::int32_t h)
        : layer(std::move(l)), texture(std::move(t)), angle(a), width(w), height(h)
    {
    }
    std::string layer, texture;
    std::int32_t angle = 0, width = 0, height = 0;
};
// Here the number after the tag counts entries, unlike the byte lengths in the wall and element
// records.
inline std::string FloorTextures(const std::vector<FloorTexture>& entries)
{
    std::string b = Str("FLOOR_TEXTURES") + I32(static_cast<std::int32_t>(entries.size()));
    for (const FloorTexture& t : entries)
        b += Str(t.layer) + Str(t.texture) + I32(t.angle) + I32(t.width) + I32(t.height);
    return b;
}
inline std::string Reflection(float factor) { return Str("REFLECTION_FACTOR") + F32(factor); }

struct Key {
    Key() = default;
    Key(std::int32_t r, std::int32_t g, std::int32_t c) : rotation(r), grout(g), colour(c) {}
    std::int32_t rotation = 0, grout = 2, colour = 0xFFFFFF;
};
inline std::string KeyBytes(const Key& k) { return I32(k.rotation) + I32(k.grout) + I32(k.colour); }

struct FloorTile {
    FloorTile(std::string l, std::string t, Key k = {}, float a = 0.0f)
        : layer(std::move(l)), tile(std::move(t)), key(k), angle(a)
    {
    }
    std::string layer, tile;
    Key key;
    float angle = 0.0f;
};
// A count of 0 or more is written as given, even if it disagrees with the entries that follow; a
// negative one, as by default, means the real number of entries.
inline std::string FloorTiles(const std::vector<FloorTile>& entries, std::int32_t count = -1)
{
    std::string b = Str("TILESONTHEFLOOR") + I32(count >= 0 ? count : static_cast<std::int32_t>(entries.size()));
    for (const FloorTile& t : entries)
        b += Str(t.layer) + Str(t.tile) + KeyBytes(t.key) + F32(t.angle);
    return b;
}

struct Zone {
    Zone(std::string key_, std::string tile_, Key k_ = {}) : key(std::move(key_)), tile(std::move(tile_)), k(k_) {}
    std::string key;
    std::string tile;  // empty: not present
    Key k;
};
struct WallTiles {
    WallTiles(std::int32_t w, std::vector<Zone> z) : wall(w), zones(std::move(z)) {}
    std::int32_t wall = 0;
    std::vector<Zone> zones;
};
inline std::string WallTilesPart(const std::vector<WallTiles>& walls)
{
    std::string b = Str("TILESONTHEWALLS") + I32(static_cast<std::int32_t>(walls.size()));
    for (const WallTiles& w : walls) {
        b += I32(w.wall) + I32(static_cast<std::int32_t>(w.zones.size()));
        // The byte after the key tells whether a tile follows. At 0 the zone ends there; at 1 come
        // the tile's name and 12 bytes of key values.
        for (const Zone& z : w.zones)
            b += Str(z.key) + (z.tile.empty() ? U8(0) : U8(1) + Str(z.tile) + KeyBytes(z.k));
    }
    return b;
}

struct Inserted {
    Inserted(std::int32_t w, std::string z, std::int32_t r, std::int32_t c, std::string t)
        : wall(w), zone(std::move(z)), row(r), column(c), tile(std::move(t))
    {
    }
    std::int32_t wall = 0;
    std::string zone;
    std::int32_t row = 0, column = 0;
    std::string tile;
};
inline std::string InsertedTiles(const std::vector<Inserted>& entries)
{
    std::string b = Str("INSERTTILESONTHEWALLS") + I32(static_cast<std::int32_t>(entries.size()));
    for (const Inserted& t : entries)
        b += I32(t.wall) + Str(t.zone) + I32(t.row) + I32(t.column) + Str(t.tile);
    return b;
}
// The length covers the parts alone, not the tag or the length itself. Parts appear in the order
// the caller joined them.
inline std::string TilesSection(const std::string& parts)
{
    return Str("TILES_SECTION") + I32(static_cast<std::int32_t>(parts.size())) + parts;
}

// The thumbnail: tag, JPEG bytes, trailer with the JPEG's position, for a
// file whose bytes so far are `before`.
inline std::string Thumbnail(const std::string& before, const std::string& jpeg)
{
    const std::string tag = Str("THUMBNAIL");
    // Points at the first JPEG byte, past the 13-byte tag: with 100 bytes before, it is 113.
    const auto at = static_cast<std::int32_t>(before.size() + tag.size());
    // The closing word has no length prefix, so the trailer is 9 + 4 = 13 bytes, the size
    // Comparable looks for at the end.
    return tag + jpeg + "THUMBNAIL" + I32(at);
}

// A saved file's bytes with its saved-at date zeroed.
inline std::string Undated(std::string bytes)
{
    // Swaps eight bytes for eight, so the thumbnail's stored position still holds. The input must
    // reach past the date, at least 50 bytes.
    bytes.replace(DateOffset(), 8, std::string(8, '\0'));
    return bytes;
}
// ... and without its thumbnail (a picture of the view): what two saves of
// one project have in common.
inline std::string Comparable(std::string bytes)
{
    bytes = Undated(std::move(bytes));
    const std::string tag = Str("THUMBNAIL");
    // The size test comes first because the unsigned subtraction would wrap on a shorter string.
    if (bytes.size() > 13 && bytes.compare(bytes.size() - 13, 9, "THUMBNAIL") == 0) {
        std::int32_t at = 0;
        std::memcpy(&at, bytes.data() + bytes.size() - 4, 4);
        // A position that leaves no room for the tag, or lies past the end, leaves the bytes
        // uncut. A negative one fails the first test before the cast could make it huge. Otherwise
        // the cut falls before the tag: 113 - 13 keeps the first 100 bytes.
        if (at >= static_cast<std::int32_t>(tag.size()) && static_cast<std::size_t>(at) <= bytes.size())
            bytes.resize(static_cast<std::size_t>(at) - tag.size());
    }
    return bytes;
}

}  // namespace projectbytes
