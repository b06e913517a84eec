#include "geometry/GlobalClasses/StringStream.h"

#include <cstdint>
#include <limits>

void WriteAnsiString(std::string_view s, TStream& stream) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) throw EStreamError("String too long for its count");
    WriteUInt32(stream, static_cast<std::uint32_t>(s.size()));
    stream.WriteBuffer(s.data(), s.size());
}

bool TryReadAnsiString(TStream& stream, std::string& out) {
    const std::int64_t start = stream.GetPosition();
    if (stream.Remaining() < 4) return false;
    std::uint32_t count = ReadUInt32(stream);
    if (static_cast<std::int64_t>(count) > stream.Remaining()) {
        stream.SetPosition(start);
        return false;
    }
    std::string s(count, '\0');
    if (count != 0 && stream.Read(s.data(), count) != count) {
        stream.SetPosition(start);
        return false;
    }
    out = std::move(s);
    return true;
}

std::string ReadAnsiString(TStream& stream) {
    std::string s;
    if (!TryReadAnsiString(stream, s)) throw EStreamError("Damaged text field: its length runs past the end of the data");
    return s;
}
