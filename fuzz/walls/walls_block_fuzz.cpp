// Walls block reader on arbitrary bytes. The first byte picks the file
// version (101 to 105), the rest is the block. A block that fails must leave
// the walls and the stream position as they were; one that reads must give
// only walls an editor could make, no more than a project holds, build its
// plan regions (as opening a project does) within the plan's bound at a cost
// that follows the walls' outlines (a fixed budget per wall, however many
// rows the walls span), answer point tests as the same regions made into rows
// do, and write out (in the current version) into a block that reads again
// into as many segments.
//
// Besides the two rooms of fuzz_project_tiles, the seeds hold a round room of
// 48 slanted walls and one room of each kind whose walls span many rows
// (tests/walls/plan_families.h): run the target with
// TESSAVO_FUZZ_WRITE_SEEDS=<folder> to write them again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "geometry/PlanGeometry.h"
#include "platform/region/Region.h"
#include "tests/walls/plan_families.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"

namespace {

// Codes starting with "W" are wall textures; every texture file is unknown.
class Host : public TWallsBlockHost {
public:
    std::vector<std::string> WallZoneKeys() const override { return {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"}; }
    TTeksturaElementu* FindTextureByFileName(const std::string&) override { return nullptr; }
    TTeksturaElementu* FindWallTextureByName(const std::string& code) override
    {
        return !code.empty() && code[0] == 'W' ? &wall_ : nullptr;
    }

private:
    TTeksturaElementu wall_;
};

// What building the regions may visit per wall: the points and edges of
// its polygons (the floor's cut, its body, two end squares, its own region)
// and its corner of the floor's outline, a few times each.
constexpr std::uint64_t kBuildWorkPerWall = 64;

// A point test looks at each polygon of a region once and at the edges of
// those around the point; a window of a few rows visits the edges crossing
// them. Either is within this much per wall.
constexpr std::uint64_t kQueryWorkPerWall = 64;

// Every pixel of a small window around (x, y): the region's own point test
// against the region made into rows there.
bool PointsAsTheRows(const tessavo::Region& r, int x, int y, std::uint64_t budget)
{
    const std::uint64_t before = tessavo::Region::WorkDone();
    constexpr int kHalf = 3;
    const tessavo::Region rows = r.Intersected(tessavo::Region::Rect(x - kHalf, y - kHalf, x + kHalf, y + kHalf));
    bool same = true;
    for (int j = y - kHalf; j < y + kHalf; ++j)
        for (int i = x - kHalf; i < x + kHalf; ++i)
            same = same && r.Contains(i, j) == rows.Contains(i, j);
    return same && tessavo::Region::WorkDone() - before <= (4 * kHalf * kHalf + 2 * kHalf + 1) * budget;
}

void WriteSeeds(const std::string& folder)
{
    Host host;
    const auto write = [&](const TWalls& walls, const std::string& name) {
        TMemoryStream out;
        if (!walls.SaveToStream(&out, 105, &host))
            std::abort();
        std::string bytes(static_cast<std::size_t>(out.Size()), '\0');
        out.SetPosition(0);
        out.Read(bytes.data(), bytes.size());
        std::ofstream(folder + "/" + name + ".walls", std::ios::binary) << '\x04' << bytes;
    };
    TWalls round;
    constexpr int kWalls = 48;
    for (int i = 0; i < kWalls; ++i) {
        const auto corner = [](int k) {
            const double a = 2 * std::numbers::pi * (k + 0.5) / kWalls;
            return Point3{10'000 * std::cos(a), 10'000 * std::sin(a), 0, 0};
        };
        round.AddSegment(corner(i), corner(i + 1), 0, 150, 2600, 0);
    }
    write(round, "round_room");
    for (const planfamilies::Family& family : planfamilies::Families()) {
        if (family.seed.empty())
            continue;
        TWalls walls;
        planfamilies::AddWalls(walls, family);
        write(walls, family.seed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("TESSAVO_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int version = 101 + data[0] % 5;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Host host;

    TWalls walls;
    TWallSegment* kept = walls.AddSegment(Point3{0, 0, 0, 0}, Point3{1000, 0, 0, 0}, 0, 100, 2600, 0);
    TMemoryStream in(bytes);
    WallsBlockError error = WallsBlockError::None;
    if (!walls.LoadFromStream(&in, version, &host, &error)) {
        if (error == WallsBlockError::None || in.GetPosition() != 0 || walls.SegmentCount() != 1 ||
            walls.Segments[0] != kept)
            __builtin_trap();
        return 0;
    }
    if (error != WallsBlockError::None || in.GetPosition() > in.Size())
        __builtin_trap();
    for (const TWallSegment* s : walls.Segments) {
        if (!IsEditableWall(s->StartPoint, s->EndPoint, s->Thickness, s->Height))
            __builtin_trap();
        if (s->GroupId < 0 || s->GroupId > 0xFFFF)
            __builtin_trap();
        if (s->LoadedTextures && s->LoadedTextures->size() > static_cast<std::size_t>(kMaxWallsBlockTextureEntries))
            __builtin_trap();
    }

    // Cut where they meet or not, what reads is within the limit a save writes.
    if (walls.SegmentCount() > kMaxWallsBlockSegments)
        __builtin_trap();

    // The floor, walls and per-wall regions of the plan, as the document
    // builds them after opening: within the plan's bound, whatever corners
    // the walls have, at a cost per wall.
    static const int viewRecord = 1;
    const std::uint64_t walls1 = static_cast<std::uint64_t>(walls.SegmentCount()) + 1;
    const std::uint64_t workBefore = tessavo::Region::WorkDone();
    walls.UpdateRegions(&viewRecord);
    if (tessavo::Region::WorkDone() - workBefore > kBuildWorkPerWall * walls1)
        __builtin_trap();
    // The regions are in the walls' own millimetres: scale 1, no offset,
    // whatever the plan view's frame.
    const int ox = 0, oy = 0;
    const tessavo::RegionRect bound = walls.PlanBound(1.0f, ox, oy, 10290, 10290);
    const auto inside = [&bound](const tessavo::Region* r) {
        if (!r)
            return false;
        const tessavo::RegionRect e = r->Extent();
        return e == tessavo::RegionRect{} ||
               (e.left >= bound.left && e.top >= bound.top && e.right <= bound.right && e.bottom <= bound.bottom);
    };
    if (!inside(walls.FloorRegion.get()) || !inside(walls.WallsRegion.get()))
        __builtin_trap();
    for (const TWallSegment* s : walls.Segments)
        if (!inside(s->PlanRegion.get()))
            __builtin_trap();
    // Around the ends and middles of a few walls, where the regions' edges
    // lie: the same pixels by either way of asking.
    const std::size_t count = walls.Segments.size();
    for (std::size_t k = 0; k < std::min<std::size_t>(count, 4); ++k) {
        const TWallSegment* s = walls.Segments[k * count / std::min<std::size_t>(count, 4)];
        const Point3& a = s->StartPoint;
        const Point3 m{(a.x + s->CornerAtEnd.x) / 2, (a.y + s->CornerAtEnd.y) / 2, 0, 0};
        for (const Point3* p : {&a, &m}) {
            // A corner far out gives a point at the end of the int range.
            const auto near = [](std::int32_t v) { return std::clamp(v, -(1 << 30), 1 << 30); };
            const int x = near(TruncToInt32(static_cast<float>(p->x) + static_cast<float>(ox)));
            const int y = near(TruncToInt32(static_cast<float>(p->y) + static_cast<float>(oy)));
            if (!PointsAsTheRows(*walls.FloorRegion, x, y, kQueryWorkPerWall * walls1) ||
                !PointsAsTheRows(*walls.WallsRegion, x, y, kQueryWorkPerWall * walls1) ||
                !PointsAsTheRows(*s->PlanRegion, x, y, kQueryWorkPerWall * walls1))
                __builtin_trap();
        }
    }
    // Written as the program writes it, in the current version.
    TMemoryStream out;
    if (!walls.SaveToStream(&out, 105, &host))
        __builtin_trap();
    out.SetPosition(0);
    TWalls again;
    if (!again.LoadFromStream(&out, 105, &host) || out.GetPosition() != out.Size())
        __builtin_trap();
    if (again.SegmentCount() < walls.SegmentCount())
        __builtin_trap();
    return 0;
}
