/*
 * Writes a string's byte count and then its bytes, and reads it back through ReadCheckedText,
 * turning any result other than Read into EStreamError.
 */
#include "geometry/GlobalClasses/StringStream.h"

#include <cstdint>
#include <limits>

#include "geometry/GlobalClasses/CheckedReader.h"

void WriteAnsiString(std::string_view s, TStream& stream) {
    // Checked before anything is written, so the cast below cannot shorten the count.
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) throw EStreamError("String too long for its count");
    WriteUInt32(stream, static_cast<std::uint32_t>(s.size()));
    stream.WriteBuffer(s.data(), s.size());
}

std::string ReadAnsiString(TStream& stream) {
    std::string s;
    if (ReadCheckedText(stream, s, kNoTextLimit) != TCheckedText::Read)
        throw EStreamError("Damaged text field: its length runs past the end of the data");
    return s;
}
