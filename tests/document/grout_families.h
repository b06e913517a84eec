#pragma once
// Legal project files whose tiles are laid with a grout colour of their own
// on every wall zone: as many tile keys (tile, turn, grout width, grout
// colour) as zones, all of one tile's picture. The cost families bench
// opens them. Header only; the catalogue's names come from cost_families.h.
//
//   std::string file = groutfamilies::GroutColourPerZone(names, 500);  // 9,000 keys

#include <cstdint>
#include <string>
#include <vector>

#include "tests/document/cost_families.h"
#include "tests/document/project_file_bytes.h"

namespace groutfamilies {

// The zones a wall's tiles section names, each with a key of its own.
inline constexpr const char* kZones[] = {
    "SCIANA_PLYTKI",  "SCIANA_DECOR",   "SCIANA_KOLOR",   "SCIANA_FRAMUGA", "SCIANA2_PLYTKI", "SCIANA2_DECOR",
    "SCIANA2_KOLOR",  "SCIANA3_PLYTKI", "SCIANA3_DECOR",  "SCIANA3_KOLOR",  "SCIANA4_PLYTKI", "SCIANA4_DECOR",
    "SCIANA4_KOLOR",  "SCIANA_GORA",    "PODLOGA_FRAMUGA", "FRAMUGA_PLYTKI", "FRAMUGA_DECOR", "FRAMUGA_KOLOR",
};
inline constexpr int kZonesPerWall = static_cast<int>(sizeof(kZones) / sizeof(kZones[0]));

// The n-th grout colour (0xBBGGRR): no two of the first 2^24 alike.
inline std::int32_t GroutColour(int n)
{
    const auto u = static_cast<std::uint32_t>(n) * 2654435761u;
    return static_cast<std::int32_t>(u >> 8);
}

// `walls` straight 3 m walls one above the other, 600 mm apart, every zone
// of each laid with the zone tile, its grout 2 px of a colour no other zone
// has (GroutColour(firstColour) on): walls x 18 keys of the one picture.
inline std::string GroutColourPerZone(const costfamilies::CostCatalogue& c, int walls, int firstColour = 0)
{
    using namespace projectbytes;
    std::vector<Wall> block;
    std::vector<WallTiles> tiles;
    block.reserve(static_cast<std::size_t>(walls));
    tiles.reserve(static_cast<std::size_t>(walls));
    for (int i = 0; i < walls; ++i) {
        const double y = -150'000.0 + 600.0 * i;
        block.emplace_back(-1500.0, y, 1500.0, y);
        std::vector<Zone> zones;
        for (int z = 0; z < kZonesPerWall; ++z)
            zones.emplace_back(kZones[z], c.zoneTile, Key(0, 2, GroutColour(firstColour + i * kZonesPerWall + z)));
        tiles.emplace_back(i, std::move(zones));
    }
    return costfamilies::Project(c, Walls(105, block), {}, WallTilesPart(tiles));
}

}  // namespace groutfamilies
