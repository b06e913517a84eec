// Walls block reader on arbitrary bytes. The first byte picks the file
// version (101 to 105), the rest is the block. A block that fails must leave
// the walls and the stream position as they were; one that reads must give
// only walls an editor could make, no more than a project holds, build its
// plan regions (as opening a project does) within the plan's bound, at a cost
// and a size that follow the rows the walls cover (a few visits and spans per
// row of each wall, not the walls times the plan's rows), and write out (in
// the current version) into a block that reads again into as many segments.
//
// Besides the two rooms of fuzz_project_tiles, the seeds hold a round room of
// 48 slanted walls: run the target with TESSAVO_FUZZ_WRITE_SEEDS=<folder> to
// write it again.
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

// The rows of the plan each wall's polygons can reach (its line and corners,
// grown by its thickness and the floor's strip) and the rows of the floor's
// outline, within the plan's bound.
std::int64_t RowsTheWallsCover(const TWalls& walls, const tessavo::RegionRect& bound, int oy)
{
    const auto rows = [&](double y0, double y1) {
        const double top = std::max<double>(std::min(y0, y1) + oy, bound.top);
        const double bottom = std::min<double>(std::max(y0, y1) + oy, bound.bottom);
        return bottom > top ? static_cast<std::int64_t>(bottom - top) + 1 : 0;
    };
    std::int64_t total = 0;
    std::vector<const Point3*> outline;
    for (const TWallSegment* s : walls.Segments) {
        if (s->SplitFlag)
            break;
        outline.push_back(&s->StartPoint);
    }
    for (std::size_t i = 0; i < outline.size(); ++i)
        total += rows(outline[i]->y, outline[(i + 1) % outline.size()]->y);
    for (const TWallSegment* s : walls.Segments) {
        double lo = s->StartPoint.y, hi = lo;
        for (const Point3& p : {s->EndPoint, s->CornerAtStart, s->CornerAtEnd}) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        const double grow = 1.5 * std::fabs(s->Thickness) + 3;
        total += rows(lo - grow, hi + grow);
    }
    return total;
}

std::size_t SpansOf(const tessavo::Region* r) { return r ? r->Rects().size() : 0; }

void WriteSeeds(const std::string& folder)
{
    TWalls walls;
    constexpr int kWalls = 48;
    for (int i = 0; i < kWalls; ++i) {
        const auto corner = [](int k) {
            const double a = 2 * std::numbers::pi * (k + 0.5) / kWalls;
            return Point3{10'000 * std::cos(a), 10'000 * std::sin(a), 0, 0};
        };
        walls.AddSegment(corner(i), corner(i + 1), 0, 150, 2600, 0);
    }
    Host host;
    TMemoryStream out;
    if (!walls.SaveToStream(&out, 105, &host))
        std::abort();
    std::string bytes(static_cast<std::size_t>(out.Size()), '\0');
    out.SetPosition(0);
    out.Read(bytes.data(), bytes.size());
    std::ofstream(folder + "/round_room.walls", std::ios::binary) << '\x04' << bytes;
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
    // the walls have.
    static const int viewRecord = 1;
    const std::uint64_t workBefore = tessavo::Region::WorkDone();
    walls.UpdateRegions(&viewRecord);
    const std::uint64_t work = tessavo::Region::WorkDone() - workBefore;
    float fx = 0.0f, fy = 0.0f;
    walls.GetPlanOffset(nullptr, fx, fy);
    const tessavo::RegionRect bound = walls.PlanBound(1.0f, TruncToInt32(fx), TruncToInt32(fy), 10290, 10290);
    // Each row a wall covers is visited by at most its five polygons (the
    // floor's cut, its body, two end squares, its own region), four edges
    // each and a span for every two; the outline's rows once.
    const std::int64_t rows = RowsTheWallsCover(walls, bound, TruncToInt32(fy));
    const std::uint64_t walls1 = static_cast<std::uint64_t>(walls.SegmentCount()) + 1;
    if (work > 32 * static_cast<std::uint64_t>(rows) + 64 * walls1)
        __builtin_trap();
    std::size_t spans = SpansOf(walls.FloorRegion.get()) + SpansOf(walls.WallsRegion.get());
    for (const TWallSegment* s : walls.Segments)
        spans += SpansOf(s->PlanRegion.get());
    if (spans > 16 * static_cast<std::uint64_t>(rows) + 32 * walls1)
        __builtin_trap();
    const auto inside = [&bound](const tessavo::Region* r) {
        if (!r || r->IsEmpty())
            return true;
        const tessavo::RegionRect b = r->BoundingBox();
        return b.left >= bound.left && b.top >= bound.top && b.right <= bound.right && b.bottom <= bound.bottom;
    };
    if (!walls.FloorRegion || !walls.WallsRegion || !inside(walls.FloorRegion.get()) ||
        !inside(walls.WallsRegion.get()))
        __builtin_trap();
    for (const TWallSegment* s : walls.Segments)
        if (!s->PlanRegion || !inside(s->PlanRegion.get()))
            __builtin_trap();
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
