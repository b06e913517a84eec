// Reads length-prefixed strings and little-endian values from outside bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    // Alternate strings and values until the data run out, as a record reader does.
    for (int i = 0; i < 64; ++i) {
        const std::int64_t before = stream.GetPosition();
        std::string s;
        if (ReadCheckedText(stream, s, kNoTextLimit) != TCheckedText::Read) {
            if (stream.GetPosition() != before) __builtin_trap();
            try {
                (void)ReadInt32(stream);
            } catch (const EStreamError&) {
                break;
            }
            continue;
        }
        if (static_cast<std::int64_t>(s.size()) + 4 != stream.GetPosition() - before) __builtin_trap();
        // What was read writes back to the same bytes.
        TMemoryStream out;
        WriteAnsiString(s, out);
        if (out.ToString() != std::string(reinterpret_cast<const char*>(data) + before,
                                          static_cast<std::size_t>(out.Size())))
            __builtin_trap();
    }
    return 0;
}
