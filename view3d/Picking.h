#pragma once
// The arithmetic of picking, apart from GL: where the 5 x 5 window lies, the
// vote over its colours, and the reading of a GL selection buffer.
//
// ID colours (drawn by the meshes): object number n and layer k as red n / 255,
// green n mod 255, blue k; white (255, 255, 255) is the background.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace view3d {

inline constexpr int kPickWindow = 5;

// Lower-left corner (GL coordinates) of the 5 x 5 window around (x, glY) in a
// target of width x height: x and y clamped so that the window lies inside
// (2 .. size - 3). A target smaller than the window gives its origin.
struct PickWindowOrigin {
    int x = 0;
    int y = 0;
};
PickWindowOrigin PickWindowAt(int x, int glY, int width, int height);

struct VotedColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // red + 256 green + 65536 blue, the order of the tie-break.
    int Value() const { return r + 256 * g + 65536 * b; }
};

// The non-white colour that occurs most often among RGBA pixels (4 bytes
// each, alpha ignored); ties go to the smallest Value(). None without a
// non-white pixel.
std::optional<VotedColour> VoteColour(std::span<const std::uint8_t> rgba);

// Object number and layer of an ID colour.
inline int ObjectNumberOf(const VotedColour& c) { return c.r * 255 + c.g; }

// The name of the nearest hit of a selection buffer of `size` words after
// glRenderMode(GL_RENDER) returned `hits`: none for hits <= 0; one hit: its
// name; more: the hit with the smallest minimum depth (unsigned), the first
// of equal ones. Each record is (name count, minimum, maximum, names...); the
// last name of a record is its name. Records cut off by the buffer's end do
// not count. Returns 0 when there is no hit.
unsigned NearestSelectionName(std::span<const std::uint32_t> buffer, int hits);

// Faces of a picking layer come in pairs (each cell from both sides), named
// from 1: the pair's number, -1 for no name.
inline int FacePairOfName(unsigned name)
{
    return name > 0 ? static_cast<int>((name - 1) / 2) : -1;
}

}  // namespace view3d
