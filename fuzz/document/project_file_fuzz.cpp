// The project reader on arbitrary bytes, into a document that has a project
// open. The first byte shapes the input: its low bits pick a version (101 to
// 105), bit 3 puts a good header before the bytes, bit 4 also an empty walls
// block and the elements tag, so that runs reach the later parts at once.
//
// A file that is refused must leave the open project as it was; one that is
// read must save, and the saved file must read again. The thumbnail reader
// must keep the stream's position, and the tiles section's parts (read only
// with a tile catalogue loaded) are read here directly. Each placed element's
// sampled footprint area costs work in proportion to its rows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "walls/Walls.h"

namespace {

std::string I32(std::int32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}
std::string Str(const std::string& s) { return I32(static_cast<std::int32_t>(s.size())) + s; }
std::string F32(float v)
{
    std::uint32_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, 4);
    return I32(static_cast<std::int32_t>(u));
}

constexpr std::int32_t kDatabase = 77;

void AddElement(TElemBase& db, int id, const char* name, const char* code, int orderKind)
{
    auto* e = new TElement;
    e->GetBaseData()->Id = id;
    e->GetBaseData()->Name = name;
    e->GetBaseData()->SyncCode = code;
    e->GetBaseData()->OrderKind = orderKind;
    db.Elements->Add(e);
}

std::unique_ptr<TObjectsManager> NewDocument()
{
    auto doc = std::make_unique<TObjectsManager>();
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    AddElement(*db, 1, "A", "a", 0);
    AddElement(*db, 2, "B", "b", 3);
    doc->Services().SetElementDatabase(std::move(db));
    doc->SceneFollower().CreateViewRecord();
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint32_t version = 101 + data[0] % 5;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 0x18) {
        std::string head = Str("TESSAVOPROJECT") + Str("fuzz") + std::string(8, '\0') +
                           I32(static_cast<std::int32_t>(version)) + I32(kDatabase) + F32(1.0f) + F32(0.0f) +
                           F32(0.0f);
        if (data[0] & 0x10)
            head += Str("WALLS_DATA") + I32(0) + Str("ELEMS_DATA");
        bytes = head + bytes;
    }

    std::unique_ptr<TObjectsManager> doc = NewDocument();
    auto room = std::make_unique<TWalls>();
    room->AddSegment(Point3{0, 0, 0, 0}, Point3{2000, 0, 0, 0}, 0, 100, 2500, 0);
    const TWalls* walls = doc->Edits().GetWalls(room.release());
    TElementEx* open = doc->Edits().AddElement(doc->Edits().Model().ElementBase()->FindElementById(1, false), false, false);
    open->X = open->Y = 100.0f;
    const std::vector<TElement*> elements = doc->Edits().Model().Elements()->Items();

    TMemoryStream in(bytes);
    const int result = doc->Services().LoadProject(&in);
    if (result < 0) {
        if (doc->Services().LastProjectLoad().Error == ProjectFileError::None || doc->Edits().Model().Walls() != walls ||
            walls->SegmentCount() != 1 || doc->Edits().Model().Elements()->Items() != elements ||
            doc->Edits().Model().ReflectionFactor() != kDefaultReflectionFactor)
            __builtin_trap();
    } else {
        const TProjectLoadReport& r = doc->Services().LastProjectLoad();
        if (r.Error != ProjectFileError::None || result != r.PlacedElements || result > r.StoredElements ||
            doc->Edits().Model().Elements()->Count() != result || doc->Edits().Model().ReflectionFactor() < kMinReflectionFactor ||
            doc->Edits().Model().ReflectionFactor() > kMaxReflectionFactor)
            __builtin_trap();
        // A footprint's sampled area is counted along its rows: the work
        // follows its height, not its height times its width.
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (auto* placed = dynamic_cast<TElementEx*>(e)) {
                const tessavo::Region* footprint = placed->GetFootprintRegion();
                const tessavo::RegionRect extent = footprint->Extent();
                const std::uint64_t before = tessavo::Region::WorkDone();
                (void)RegionAreaBySampling(footprint, TObjectsManager::kFootprintSamplingStep);
                if (tessavo::Region::WorkDone() - before >
                    32 * (static_cast<std::uint64_t>(static_cast<std::int64_t>(extent.bottom) - extent.top) + 16))
                    __builtin_trap();
            }
        TMemoryStream saved;
        if (!doc->SaveProject(&saved))
            __builtin_trap();
        std::unique_ptr<TObjectsManager> again = NewDocument();
        saved.SetPosition(0);
        if (again->Services().LoadProject(&saved) < 0 || again->Edits().Model().Walls()->SegmentCount() < doc->Edits().Model().Walls()->SegmentCount())
            __builtin_trap();
    }

    in.SetPosition(in.Size() / 2);
    const std::int64_t at = in.GetPosition();
    TObjectsManager::ReadProjectThumbnail(&in);
    if (in.GetPosition() != at)
        __builtin_trap();

    // The tiles section's parts as a loaded tile catalogue has them read.
    TProjectFileHeader header;
    if (ReadProjectHeader(in, header) == ProjectFileError::None) {
        TProjectFileBody body;
        if (ReadProjectBody(in, header.Version, nullptr, true, body) == ProjectFileError::None) {
            if (body.FloorTiles.size() > static_cast<std::size_t>(kMaxProjectEntries) ||
                body.WallTiles.size() > static_cast<std::size_t>(kMaxProjectEntries) ||
                body.InsertedTiles.size() > static_cast<std::size_t>(kMaxProjectEntries) ||
                body.Elements.size() > static_cast<std::size_t>(kMaxProjectElements))
                __builtin_trap();
            for (const TProjectLaidTile& t : body.FloorTiles)
                if (!(t.Angle >= -360.0f && t.Angle <= 360.0f))
                    __builtin_trap();
        }
    }
    return 0;
}
