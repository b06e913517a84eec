// Walls block reader on arbitrary bytes. The first byte picks the file
// version (101 to 105), the rest is the block. A block that fails must leave
// the walls and the stream position as they were; one that reads must give
// only walls an editor could make, no more than a project holds, build its
// plan regions (as opening a project does) within the plan's bound, and write
// out (in the current version) into a block that reads again into as many
// segments.
#include <cstddef>
#include <cstdint>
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

}  // namespace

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
    walls.UpdateRegions(&viewRecord);
    float fx = 0.0f, fy = 0.0f;
    walls.GetPlanOffset(nullptr, fx, fy);
    const tessavo::RegionRect bound = walls.PlanBound(1.0f, TruncToInt32(fx), TruncToInt32(fy), 10290, 10290);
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
