// The cupboard project reader on arbitrary bytes. The first byte shapes the
// input: with bit 0 set a good header (its low bits above pick the version)
// goes before the rest, so that runs reach the records at once.
//
// A file that reads must hold no more records than the limit; its usable
// records, put into placed elements and written again, must read again with
// the same count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementRecord.h"
#include "cupboards/CupboardProjectFile.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "geometry/GlobalClasses/Streams.h"

using namespace tessavo::cupboards;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes;
    const std::uint8_t shape = data[0];
    if (shape & 1) {
        TMemoryStream header;
        WriteAnsiString(kCupboardProjectMagic, header);
        WriteAnsiString(kCupboardProjectCopyright, header);
        WriteDouble(header, 45000.0);
        WriteInt32(header, 101 + ((shape >> 1) & 7));
        WriteAnsiString(kCupboardElementsMarker, header);
        bytes = header.ToString();
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

    CupboardProject project;
    if (DecodeCupboardProject(bytes, project) != CupboardFileError::None)
        return 0;
    if (project.records.size() > kMaxCupboardProjectRecords)
        __builtin_trap();

    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;
    std::vector<TElementEx*> list;
    for (const TElementRecord& r : project.records) {
        if (!IsUsableCupboardRecord(r))
            continue;  // the designer does not place it either
        catalogue.push_back(std::make_unique<TElement>());
        catalogue.back()->GetBaseData()->Id = r.ElementId;
        placed.push_back(std::make_unique<TElementEx>(catalogue.back().get()));
        ApplyElementRecord(*placed.back(), r, ElementRecordReader::Cupboard);
        list.push_back(placed.back().get());
    }
    CupboardProject again;
    if (DecodeCupboardProject(EncodeCupboardProject(list, project.savedAt), again) != CupboardFileError::None ||
        again.records.size() != list.size())
        __builtin_trap();
    return 0;
}
