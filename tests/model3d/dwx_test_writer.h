/*
 * Turns an in-memory description of a model into the bytes of a DWX file. WriteTestDwx walks a
 * TestModel from front to back and appends each value through TestBytes, which keeps a single
 * growing vector and puts the low byte first. The version picks the layout: 200 and 201 carry a
 * run of zeroed entries, 202 and 203 carry groups of circles, lines, polys and arcs, and other
 * versions go from the header straight to the scale. Version 203 also widens the mesh count,
 * vertex and face counts and face indices. Counts come from the container sizes, so the order of
 * writes is the file format.
 */
#pragma once
// A small independent DWX writer for tests: any version 200..255, with the
// optional blocks each version carries, so the reader can be checked against
// files it did not write itself.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessavo::test {

struct TestMesh {
    std::string name;
    std::int32_t colour = 0;
    std::string textureName;
    std::vector<std::int16_t> vertices;  // x, y, z per vertex, already scaled
    std::vector<std::uint32_t> faces;    // four indices per face
    std::vector<std::uint8_t> flags;     // one per face (versions 201 and later)
};

struct TestCircle {
    double centre[3];
    double radius;
    double direction[3];
};

struct TestModel {
    std::string magic = "DWX";
    std::uint8_t version = 203;
    std::int16_t header[3] = {0, 0, 0};
    // Zero or a negative number writes the count alone, with no entries after it.
    std::int32_t oldEntries = 0;  // versions 200, 201: 12-byte entries
    std::vector<std::pair<std::string, std::vector<TestCircle>>> circleGroups;
    int lineGroupsWithOneRecord = 0;  // filler sections the reader skips
    int polyGroupsWithOneRecord = 0;
    int arcGroupsWithOneRecord = 0;
    float scale = 1.0f;
    std::vector<TestMesh> meshes;
};

class TestBytes {
public:
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u16(std::uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u24(std::uint32_t v) { u16(v & 0xFFFF); u8((v >> 16) & 0xFF); }
    // The cast to unsigned gives the shifts a defined bit pattern: -2 becomes FE FF FF FF.
    void i32(std::int32_t v) { auto u = static_cast<std::uint32_t>(v); u16(u & 0xFFFF); u16(u >> 16); }
    void f32(float v) { std::int32_t i; std::memcpy(&i, &v, 4); i32(i); }
    void f64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // Fixed field of 32 bytes: shorter names are padded with zeros, longer ones are cut, and a
    // name of 32 or more characters leaves no terminating zero.
    void name(const std::string& s)
    {
        for (std::size_t i = 0; i < 32; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

inline std::vector<std::uint8_t> WriteTestDwx(const TestModel& m)
{
    TestBytes o;
    for (char c : m.magic) o.u8(static_cast<std::uint8_t>(c));
    o.u8(m.version);
    for (auto h : m.header) o.u16(static_cast<std::uint16_t>(h));
    const bool v203 = m.version == 203;
    if (m.version == 200 || m.version == 201) {
        o.i32(m.oldEntries);
        if (m.oldEntries > 0) o.zeros(12 * static_cast<std::size_t>(m.oldEntries));
    } else if (m.version == 202 || m.version == 203) {
        o.i32(static_cast<std::int32_t>(m.circleGroups.size()));
        for (const auto& [gname, circles] : m.circleGroups) {
            o.name(gname);
            o.i32(7);
            o.i32(static_cast<std::int32_t>(circles.size()));
            for (const auto& c : circles) {
                for (double v : c.centre) o.f64(v);
                o.f64(c.radius);
                for (double v : c.direction) o.f64(v);
            }
        }
        // Writes a group count, then for each group a name, two integers (0 and a record count of
        // 1) and one zeroed record of the given size.
        auto fixed = [&](int groups, std::size_t size) {
            o.i32(groups);
            for (int g = 0; g < groups; ++g) {
                o.name("G" + std::to_string(g));
                o.i32(0);
                o.i32(1);
                o.zeros(size);
            }
        };
        fixed(m.lineGroupsWithOneRecord, 48);
        o.i32(m.polyGroupsWithOneRecord);
        for (int g = 0; g < m.polyGroupsWithOneRecord; ++g) {
            o.name("P");
            o.i32(0);
            o.i32(1);
            o.i32(2);  // two points
            o.u8(1);
            o.zeros(24);
            o.zeros(2 * 32);
        }
        fixed(m.arcGroupsWithOneRecord, 72);
    }
    o.f32(m.scale);
    o.f32(1.0f); o.f32(2.0f); o.f32(3.0f);
    // Outside version 203 the count has one byte, so a model for those versions can hold at most
    // 255 meshes.
    if (v203) o.i32(static_cast<std::int32_t>(m.meshes.size()));
    else o.u8(static_cast<std::uint8_t>(m.meshes.size()));
    for (const auto& mesh : m.meshes) {
        o.name(mesh.name);
        o.i32(mesh.colour);
        o.zeros(25);
        o.name(mesh.textureName);
        o.u16(1);
        o.u16(1);
        // Three values make one vertex, so the list length must be a multiple of 3: the loop below
        // writes the whole list, whatever the count says.
        const std::uint32_t nv = static_cast<std::uint32_t>(mesh.vertices.size() / 3);
        v203 ? o.u24(nv) : o.u16(nv);
        for (auto v : mesh.vertices) o.u16(static_cast<std::uint16_t>(v));
        const std::uint32_t nf = static_cast<std::uint32_t>(mesh.faces.size() / 4);
        v203 ? o.u24(nf) : o.u16(nf);
        if (m.version >= 201)
            for (std::uint32_t f = 0; f < nf; ++f) o.u8(f < mesh.flags.size() ? mesh.flags[f] : 0);
        // Indices take the same width as the counts, 24 bits in version 203 and 16 bits otherwise,
        // so larger values lose their high bits.
        for (auto i : mesh.faces) v203 ? o.u24(i) : o.u16(i);
    }
    return o.b;
}

}  // namespace tessavo::test
