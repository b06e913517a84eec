#include "view3d/Picking.h"

#include <algorithm>
#include <map>

namespace view3d {

PickWindowOrigin PickWindowAt(int x, int glY, int width, int height)
{
    auto clampCentre = [](int v, int size) {
        // The window's centre column stays 2 pixels inside each border.
        if (size < kPickWindow)
            return 2;
        return std::clamp(v, 2, size - 3);
    };
    return {clampCentre(x, width) - 2, clampCentre(glY, height) - 2};
}

std::optional<VotedColour> VoteColour(std::span<const std::uint8_t> rgba)
{
    std::map<int, int> counts;  // by Value(), so the first of the largest is the smallest
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const std::uint8_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (r == 255 && g == 255 && b == 255)
            continue;
        ++counts[r + 256 * g + 65536 * b];
    }
    if (counts.empty())
        return std::nullopt;
    int bestValue = 0;
    int bestCount = 0;
    for (const auto& [value, count] : counts)
        if (count > bestCount) {
            bestValue = value;
            bestCount = count;
        }
    return VotedColour{static_cast<std::uint8_t>(bestValue & 0xFF),
                       static_cast<std::uint8_t>((bestValue >> 8) & 0xFF),
                       static_cast<std::uint8_t>((bestValue >> 16) & 0xFF)};
}

unsigned NearestSelectionName(std::span<const std::uint32_t> buffer, int hits)
{
    if (hits <= 0)
        return 0;
    std::size_t at = 0;
    bool found = false;
    std::uint32_t bestDepth = 0;
    unsigned bestName = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > buffer.size())
            break;
        const std::uint32_t count = buffer[at];
        const std::uint32_t minDepth = buffer[at + 1];
        const std::size_t next = at + 3 + count;
        if (next > buffer.size())
            break;
        if (count > 0 && (!found || minDepth < bestDepth)) {
            found = true;
            bestDepth = minDepth;
            bestName = buffer[next - 1];
        }
        at = next;
    }
    return found ? bestName : 0;
}

}  // namespace view3d
