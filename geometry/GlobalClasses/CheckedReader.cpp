#include "geometry/GlobalClasses/CheckedReader.h"

#include <string_view>

#include "platform/codepage/NoCase.h"

TCheckedText ReadCheckedText(TStream& s, std::string& out, std::uint32_t maxLength)
{
    if (s.Remaining() < 4)
        return TCheckedText::NoCount;
    const std::int64_t start = s.GetPosition();
    const std::uint32_t count = ReadUInt32(s);
    if (count > maxLength) {
        s.SetPosition(start);
        return TCheckedText::OverLimit;
    }
    if (static_cast<std::int64_t>(count) > s.Remaining()) {
        s.SetPosition(start);
        return TCheckedText::PastEnd;
    }
    std::string text(count, '\0');
    if (count != 0)
        s.ReadBuffer(text.data(), count);
    out = std::move(text);
    return TCheckedText::Read;
}

bool ReadTagIf(TStream& s, const char* tag)
{
    // Only a string of the tag's length can be it: a longer one is neither
    // read nor compared, however long its count says it is.
    const std::string_view want(tag);
    if (s.Remaining() < 4)
        return false;
    const std::int64_t start = s.GetPosition();
    const std::uint32_t count = ReadUInt32(s);
    if (count == want.size() && static_cast<std::int64_t>(count) <= s.Remaining()) {
        std::string text(count, '\0');
        if (count != 0)
            s.ReadBuffer(text.data(), count);
        if (tessavo::platform::EqualsAsciiNoCase(text, want))
            return true;
    }
    s.SetPosition(start);
    return false;
}

bool CountFits(TStream& s, std::int64_t count, std::int64_t minBytes)
{
    if (count < 0)
        return false;
    if (minBytes < 1)
        minBytes = 1;
    return count <= s.Remaining() / minBytes;
}
