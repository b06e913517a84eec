#pragma once
// A reader of outside bytes that reports a failure instead of throwing: every
// read checks the bytes there are before it takes them, and a failed read
// names the format's own error code. The project file, its walls block, the
// element records and the cupboard projects all read through it.
//
// Values are little-endian; strings are the length-prefixed strings of
// StringStream.h. A failed string, tag or count read leaves the position
// where the value began; a failed fixed-size read takes nothing.
#include <cstdint>
#include <limits>
#include <string>

#include "geometry/GlobalClasses/Streams.h"

// What reading a length-prefixed string found.
enum class TCheckedText {
    Read,       // the string was read
    NoCount,    // fewer than four bytes for its length
    OverLimit,  // a length above the caller's limit
    PastEnd,    // a length beyond the bytes there are
};

// No limit but the bytes there are.
inline constexpr std::uint32_t kNoTextLimit = std::numeric_limits<std::uint32_t>::max();

// Reads a string of at most maxLength bytes. On anything but Read, out and
// the position are as they were.
TCheckedText ReadCheckedText(TStream& s, std::string& out, std::uint32_t maxLength);

// Whether the next string is tag (ASCII letters compared without case); on
// true the tag has been read, on false the position is where it was.
bool ReadTagIf(TStream& s, const char* tag);

// Whether count entries of at least minBytes each can be in the bytes left
// (never overflows; a minBytes below 1 counts as 1).
bool CountFits(TStream& s, std::int64_t count, std::int64_t minBytes);

template <class E>
class TCheckedReader {
public:
    explicit TCheckedReader(TStream& s) : s_(s) {}

    bool Bytes(void* out, std::size_t n, E whenShort)
    {
        if (n > static_cast<std::uint64_t>(s_.Remaining()))
            return Fail(whenShort);
        if (n != 0)
            s_.ReadBuffer(out, n);
        return true;
    }
    bool Skip(std::int64_t n, E whenShort)
    {
        if (n < 0 || n > s_.Remaining())
            return Fail(whenShort);
        s_.Seek(n, TSeekOrigin::soCurrent);
        return true;
    }
    bool UInt8(std::uint8_t& v, E whenShort)
    {
        if (s_.Remaining() < 1)
            return Fail(whenShort);
        v = ReadUInt8(s_);
        return true;
    }
    bool Int16(std::int16_t& v, E whenShort)
    {
        std::uint8_t b[2];
        if (!Bytes(b, 2, whenShort))
            return false;
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
        return true;
    }
    bool Int32(std::int32_t& v, E whenShort)
    {
        if (s_.Remaining() < 4)
            return Fail(whenShort);
        v = ReadInt32(s_);
        return true;
    }
    bool UInt32(std::uint32_t& v, E whenShort)
    {
        if (s_.Remaining() < 4)
            return Fail(whenShort);
        v = ReadUInt32(s_);
        return true;
    }
    bool Float(float& v, E whenShort)
    {
        if (s_.Remaining() < 4)
            return Fail(whenShort);
        v = ReadFloat(s_);
        return true;
    }
    bool Double(double& v, E whenShort)
    {
        if (s_.Remaining() < 8)
            return Fail(whenShort);
        v = ReadDouble(s_);
        return true;
    }

    // A string of at most maxLength bytes, all of them there; one error for
    // every way it can fail.
    bool Text(std::string& v, std::uint32_t maxLength, E whenBad)
    {
        return Text(v, maxLength, whenBad, whenBad, whenBad);
    }
    // The same, each failure with its own error.
    bool Text(std::string& v, std::uint32_t maxLength, E whenNoCount, E whenOverLimit, E whenPastEnd)
    {
        switch (ReadCheckedText(s_, v, maxLength)) {
        case TCheckedText::Read: return true;
        case TCheckedText::NoCount: return Fail(whenNoCount);
        case TCheckedText::OverLimit: return Fail(whenOverLimit);
        case TCheckedText::PastEnd: return Fail(whenPastEnd);
        }
        return Fail(whenNoCount);
    }

    // Reads the tag when the next string is it; otherwise the position stays
    // (an optional part that is not there). Never an error.
    bool Tag(const char* tag) { return ReadTagIf(s_, tag); }
    // Whether the next string is the tag; the position does not move.
    bool PeekTag(const char* tag)
    {
        const std::int64_t start = s_.GetPosition();
        const bool is = ReadTagIf(s_, tag);
        s_.SetPosition(start);
        return is;
    }

    // A count of entries of at least minBytes each: not negative, within the
    // limit and within the bytes there are. On a bad count the position stays
    // where the count began.
    bool Count(std::int32_t& v, std::int32_t limit, std::int64_t minBytes, E whenBad)
    {
        return Count(v, limit, minBytes, whenBad, whenBad);
    }
    bool Count(std::int32_t& v, std::int32_t limit, std::int64_t minBytes, E whenShort, E whenBad)
    {
        const std::int64_t start = s_.GetPosition();
        std::int32_t n = 0;
        if (!Int32(n, whenShort))
            return false;
        if (n < 0 || n > limit || !CountFits(s_, n, minBytes)) {
            s_.SetPosition(start);
            return Fail(whenBad);
        }
        v = n;
        return true;
    }

    // The byte count of a section that follows it: not negative and within
    // the bytes there are. The position is after the count either way.
    bool SectionLength(std::int32_t& v, E whenBad)
    {
        std::int32_t n = 0;
        if (!Int32(n, whenBad))
            return false;
        if (n < 0 || n > s_.Remaining())
            return Fail(whenBad);
        v = n;
        return true;
    }

    // Records a failure found by the caller; always false.
    bool Fail(E e)
    {
        error_ = e;
        return false;
    }
    E Error() const { return error_; }

private:
    TStream& s_;
    E error_{};
};
