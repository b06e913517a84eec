#pragma once
// Model files of one mesh with as many faces as asked for, in the layout the
// writer uses (version 203): faces that draw nothing because every corner is
// one point, or because every vertex lies on one line, and for comparison
// faces that do draw, each the same square, or a sheet of as many faces. A
// hundred megabytes of the floods pack into a gzip stream of some hundred
// kilobytes, as a catalogue server may send a model.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessavo::test {

enum class FloodKind {
    OnePoint,   // every corner of every face the same vertex
    OneLine,    // four different vertices a face, all of them on one line
    OneSquare,  // every face the same square: faces that draw
};

// Bytes of the file before its mesh, and of the mesh before its vertices.
inline constexpr std::size_t kFloodHeadBytes = 4 + 6 + 16 + 4 + 12 + 4;
inline constexpr std::size_t kFloodMeshHeadBytes = 32 + 4 + 25 + 32 + 4;
inline constexpr std::size_t kFloodLineVertices = 4096;

inline std::size_t FloodVertices(FloodKind kind)
{
    return kind == FloodKind::OnePoint ? 1 : kind == FloodKind::OneLine ? kFloodLineVertices : 4;
}

// The most faces of that kind a file of `bytes` bytes holds.
inline std::size_t FloodFacesWithin(std::size_t bytes, FloodKind kind)
{
    const std::size_t fixed = kFloodHeadBytes + kFloodMeshHeadBytes + 3 + 6 * FloodVertices(kind) + 3;
    return bytes > fixed ? (bytes - fixed) / 13 : 0;
}

inline std::vector<std::uint8_t> FloodDwx(std::size_t faces, FloodKind kind)
{
    std::vector<std::uint8_t> b;
    b.reserve(kFloodHeadBytes + kFloodMeshHeadBytes + 6 + 6 * FloodVertices(kind) + 13 * faces);
    auto u8 = [&b](std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); };
    auto u16 = [&](std::uint32_t v) { u8(v & 0xFF); u8(v >> 8); };
    auto u24 = [&](std::uint32_t v) { u16(v & 0xFFFF); u8(v >> 16); };
    auto i32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto zeros = [&b](std::size_t n) { b.insert(b.end(), n, 0); };
    for (char c : {'D', 'W', 'X'})
        u8(static_cast<std::uint8_t>(c));
    u8(203);
    zeros(6 + 16);       // base point, four empty entity sections
    i32(0x3F800000u);    // scale 1.0
    zeros(12);           // base point in millimetres
    i32(1);              // one mesh
    const char name[] = "FLOOD";
    for (std::size_t i = 0; i < 32; ++i)
        u8(i < sizeof(name) - 1 ? static_cast<std::uint8_t>(name[i]) : 0);
    i32(0x00C0C0C0u);
    zeros(25 + 32);
    u16(1);
    u16(1);
    const std::size_t vertices = FloodVertices(kind);
    u24(static_cast<std::uint32_t>(vertices));
    for (std::size_t v = 0; v < vertices; ++v) {
        if (kind == FloodKind::OneSquare) {
            u16(v == 1 || v == 2 ? 1000 : 0);
            u16(v >= 2 ? 1000 : 0);
            u16(0);
        } else {
            // (i, 2i, 3i) mm: one line through the origin.
            const auto i = static_cast<std::uint32_t>(v);
            u16(i);
            u16(2 * i);
            u16(3 * i);
        }
    }
    u24(static_cast<std::uint32_t>(faces));
    zeros(faces);  // edge flags
    // Twelve bytes of indices a face, written in place.
    const std::size_t at = b.size();
    b.resize(at + 12 * faces);
    std::uint8_t* p = b.data() + at;
    for (std::size_t f = 0; f < faces; ++f)
        for (std::uint32_t k = 0; k < 4; ++k, p += 3) {
            const std::uint32_t v = kind == FloodKind::OnePoint    ? 0
                                    : kind == FloodKind::OneSquare ? k
                                                                   : static_cast<std::uint32_t>((f + k) % kFloodLineVertices);
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
        }
    return b;
}

// For comparison, a model of that size whose faces all draw: one mesh, a
// sheet of columns x rows quads over its own grid of points, gently waved
// so that its normals differ (a 1 x 2 m sheet, version 203).
inline std::vector<std::uint8_t> SheetDwx(std::uint32_t columns, std::uint32_t rows)
{
    std::vector<std::uint8_t> b = FloodDwx(0, FloodKind::OnePoint);
    // The flood of no faces, cut back to its vertex count and written on.
    b.resize(kFloodHeadBytes + kFloodMeshHeadBytes);
    auto u8 = [&b](std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); };
    auto u16 = [&](std::uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); };
    auto u24 = [&](std::uint32_t v) { u16(v & 0xFFFF); u8(v >> 16); };
    const std::uint32_t across = columns + 1, down = rows + 1;
    u24(across * down);
    for (std::uint32_t j = 0; j < down; ++j)
        for (std::uint32_t i = 0; i < across; ++i) {
            u16(i * 1000 / columns);
            u16(j * 2000 / rows);
            u16((i * 7 + j * 3) % 50);
        }
    const std::uint32_t faces = columns * rows;
    u24(faces);
    b.insert(b.end(), faces, 0);
    for (std::uint32_t j = 0; j < rows; ++j)
        for (std::uint32_t i = 0; i < columns; ++i)
            for (const std::uint32_t v : {j * across + i, j * across + i + 1, (j + 1) * across + i + 1,
                                          (j + 1) * across + i})
                u24(v);
    return b;
}

// The bytes gzip-compressed into a file, as a server sends a model (at
// zlib's level 1 to 9). False when it cannot be written.
inline bool WriteGzipFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, int level = 9)
{
    const std::string mode = "wb" + std::to_string(std::clamp(level, 1, 9));
    gzFile gz = gzopen(path.c_str(), mode.c_str());
    if (!gz)
        return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, std::size_t{1} << 30);
        ok = gzwrite(gz, bytes.data() + at, static_cast<unsigned>(n)) == static_cast<int>(n);
        at += n;
    }
    return gzclose(gz) == Z_OK && ok;
}

}  // namespace tessavo::test
