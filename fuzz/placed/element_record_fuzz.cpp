// Element record reader on arbitrary bytes. The first byte picks the file
// version (102 to 105), the rest is a record list. A failed read must leave
// the list and the stream position alone; every record that reads is put
// into a placed element, written again and must read back the same.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementRecord.h"

namespace {

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

void RoundTrip(const TElementRecord& r, int version)
{
    TElement catalogue;
    TElementDaneBazowe* b = catalogue.GetBaseData();
    b->Id = r.ElementId;
    b->Name = r.ElementName;
    b->SyncCode = r.SyncCode;
    TElementEx e(&catalogue);
    e.ColourSchemeId = r.ColourSchemeId;
    // Set directly: the footprint is not what is under test here.
    e.Angle = r.Angle;
    e.PreviousAngle = r.PreviousAngle;
    e.SizeX = r.SizeX;
    e.SizeY = r.SizeY;
    e.SizeZ = r.SizeZ;
    e.X = r.X;
    e.Y = r.Y;
    e.Elevation = r.Elevation;
    // The layer entries as the element's looks, written back as they were read.
    if (!r.Looks.empty())
        e.Looks = r.Looks;

    TMemoryStream s;
    if (!WriteElementRecord(&e, &s))
        __builtin_trap();
    s.SetPosition(0);
    TElementRecord again;
    if (ReadElementRecord(s, kElementRecordVersion, again) != ElementRecordError::None)
        __builtin_trap();
    if (s.GetPosition() != s.Size() || !again.HasColoursSection ||
        static_cast<bool>(again.SavedLayerTextures) != !r.Looks.empty() || again.Looks.size() != r.Looks.size())
        __builtin_trap();
    for (std::size_t i = 0; i < r.Looks.size(); ++i) {
        const TElementLayerLook &a = r.Looks[i], &b = again.Looks[i];
        if (a.Layer != b.Layer || a.Texture != b.Texture || a.Width != b.Width || a.Height != b.Height ||
            !SameBits(a.Red, b.Red) || !SameBits(a.Green, b.Green) || !SameBits(a.Blue, b.Blue))
            __builtin_trap();
    }
    if (again.ElementId != r.ElementId || again.ColourSchemeId != r.ColourSchemeId ||
        again.ElementName != r.ElementName || again.SyncCode != r.SyncCode)
        __builtin_trap();
    if (version < 103 && !r.SyncCode.empty())
        __builtin_trap();
    const float a[] = {r.Angle, r.PreviousAngle, r.SizeX, r.SizeY, r.SizeZ, r.X, r.Y, r.Elevation};
    const float c[] = {again.Angle, again.PreviousAngle, again.SizeX, again.SizeY,
                       again.SizeZ, again.X, again.Y, again.Elevation};
    for (int i = 0; i < 8; ++i)
        if (!SameBits(a[i], c[i]))
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int version = 102 + data[0] % 4;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    TMemoryStream s(bytes);
    std::vector<TElementRecord> list(1);
    const ElementRecordError error = ReadElementRecords(s, version, list);
    if (error != ElementRecordError::None) {
        if (list.size() != 1 || s.GetPosition() != 0)
            __builtin_trap();
    } else {
        if (list.size() < 1 || s.GetPosition() > s.Size())
            __builtin_trap();
        for (std::size_t i = 1; i < list.size() && i < 16; ++i) {
            const TElementRecord& r = list[i];
            if (r.SavedLayerTextures && r.SavedLayerTextures->size() % 2 != 0)
                __builtin_trap();
            RoundTrip(r, version);
        }
    }

    // The same bytes as single records, one after the other.
    TMemoryStream single(bytes);
    for (int i = 0; i < 64; ++i) {
        const std::int64_t before = single.GetPosition();
        TElementRecord r;
        if (ReadElementRecord(single, version, r) != ElementRecordError::None) {
            if (single.GetPosition() != before)
                __builtin_trap();
            break;
        }
        if (single.GetPosition() <= before)
            __builtin_trap();
    }
    return 0;
}
