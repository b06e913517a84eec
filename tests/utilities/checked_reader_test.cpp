#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "tests/support/temp_dir.h"

namespace {

enum class Err { None, Short, OverLimit, PastEnd, Bad };

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s += static_cast<char>(v);
    return s;
}

std::string Le32(std::uint32_t v)
{
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                  static_cast<int>(v >> 24)});
}

// Every fixed-size read, with as many bytes as it needs and with one fewer:
// the first reads and moves by its size, the second fails with the caller's
// error and takes nothing.
TEST(CheckedReader, FixedReadsAtAndPastTheEnd)
{
    using Read = bool (*)(TCheckedReader<Err>&);
    struct Case {
        const char* what;
        int size;
        Read read;
    } cases[] = {
        {"uint8", 1, [](TCheckedReader<Err>& in) { std::uint8_t v; return in.UInt8(v, Err::Short); }},
        {"int16", 2, [](TCheckedReader<Err>& in) { std::int16_t v; return in.Int16(v, Err::Short); }},
        {"int32", 4, [](TCheckedReader<Err>& in) { std::int32_t v; return in.Int32(v, Err::Short); }},
        {"uint32", 4, [](TCheckedReader<Err>& in) { std::uint32_t v; return in.UInt32(v, Err::Short); }},
        {"float", 4, [](TCheckedReader<Err>& in) { float v; return in.Float(v, Err::Short); }},
        {"double", 8, [](TCheckedReader<Err>& in) { double v; return in.Double(v, Err::Short); }},
        {"5 bytes", 5, [](TCheckedReader<Err>& in) { char b[5]; return in.Bytes(b, 5, Err::Short); }},
        {"skip 6", 6, [](TCheckedReader<Err>& in) { return in.Skip(6, Err::Short); }},
    };
    for (const Case& c : cases) {
        // Two bytes before the value, so that "took nothing" is not position 0.
        for (int have : {c.size, c.size - 1}) {
            TMemoryStream s("ab" + std::string(static_cast<std::size_t>(have), '\x01'));
            s.SetPosition(2);
            TCheckedReader<Err> in(s);
            const bool fits = have == c.size;
            EXPECT_EQ(c.read(in), fits) << c.what << " with " << have << " bytes";
            EXPECT_EQ(s.GetPosition(), fits ? 2 + c.size : 2) << c.what << " with " << have << " bytes";
            EXPECT_EQ(in.Error(), fits ? Err::None : Err::Short) << c.what << " with " << have << " bytes";
        }
    }
}

TEST(CheckedReader, ValuesAreLittleEndian)
{
    TMemoryStream s(Bytes({0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F}));
    TCheckedReader<Err> in(s);
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    float f = 0.0f;
    ASSERT_TRUE(in.Int16(i16, Err::Short) && in.Int32(i32, Err::Short) && in.Float(f, Err::Short));
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i32, 0x12345678);
    EXPECT_EQ(f, 1.0f);
}

TEST(CheckedReader, SkipRefusesNegativeAndOverlongCounts)
{
    for (std::int64_t n : {std::int64_t{-1}, std::int64_t{4}, std::numeric_limits<std::int64_t>::max()}) {
        TMemoryStream s("abc");
        TCheckedReader<Err> in(s);
        EXPECT_FALSE(in.Skip(n, Err::Bad)) << n;
        EXPECT_EQ(s.GetPosition(), 0) << n;
    }
}

// A string's count against its limit and the bytes there are: each failure
// has its own error, leaves the output as it was and the position where the
// count began.
TEST(CheckedReader, TextLengthsAgainstLimitAndData)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t limit;
        Err error;  // None: read
        std::string text;
    } cases[] = {
        {"empty string", Le32(0), 10, Err::None, ""},
        {"ends exactly at the end", Le32(3) + "xyz", 10, Err::None, "xyz"},
        {"as long as the limit", Le32(3) + "xyz", 3, Err::None, "xyz"},
        {"no limit", Le32(3) + "xyz", kNoTextLimit, Err::None, "xyz"},
        {"embedded zero", Le32(3) + std::string("a\0b", 3), 10, Err::None, std::string("a\0b", 3)},
        {"one byte past the end", Le32(4) + "xyz", 10, Err::PastEnd, ""},
        {"4 GB announced, no limit", Le32(0xFFFFFFFFu) + "xyz", kNoTextLimit, Err::PastEnd, ""},
        {"2 GB announced", Le32(0x80000000u) + "xyz", kNoTextLimit, Err::PastEnd, ""},
        {"over the limit, all there", Le32(4) + "wxyz", 3, Err::OverLimit, ""},
        {"over the limit and past the end", Le32(0xFFFFFFFFu), 100, Err::OverLimit, ""},
        {"count cut short", Bytes({3, 0, 0}), 10, Err::Short, ""},
        {"nothing at all", "", 10, Err::Short, ""},
    };
    for (const Case& c : cases) {
        TMemoryStream s("ab" + c.bytes);
        s.SetPosition(2);
        TCheckedReader<Err> in(s);
        std::string out = "untouched";
        const bool ok = in.Text(out, c.limit, Err::Short, Err::OverLimit, Err::PastEnd);
        EXPECT_EQ(ok, c.error == Err::None) << c.what;
        EXPECT_EQ(in.Error(), c.error) << c.what;
        if (ok) {
            EXPECT_EQ(out, c.text) << c.what;
            EXPECT_EQ(s.GetPosition(), s.Size()) << c.what;
        } else {
            EXPECT_EQ(out, "untouched") << c.what;
            EXPECT_EQ(s.GetPosition(), 2) << c.what;
        }
        // With one error for all of them, the same outcome.
        s.SetPosition(2);
        TCheckedReader<Err> single(s);
        std::string again;
        EXPECT_EQ(single.Text(again, c.limit, Err::Bad), ok) << c.what;
        EXPECT_EQ(single.Error(), ok ? Err::None : Err::Bad) << c.what;
    }
}

// What the writer of the formats writes, the reader reads back.
TEST(CheckedReader, ReadsWhatWriteAnsiStringWrote)
{
    TMemoryStream s;
    for (const char* t : {"", "SCIANA", "\xA3\xF3" "d\x9F"})
        WriteAnsiString(t, s);
    s.SetPosition(0);
    TCheckedReader<Err> in(s);
    for (const char* t : {"", "SCIANA", "\xA3\xF3" "d\x9F"}) {
        std::string out;
        ASSERT_TRUE(in.Text(out, 100, Err::Bad));
        EXPECT_EQ(out, t);
    }
    EXPECT_EQ(s.Remaining(), 0);
}

// Counts of entries of a least size: negative, over the limit, or more than
// the bytes can hold (including those whose byte total overflows) are bad and
// leave the position at the count.
TEST(CheckedReader, CountsAgainstLimitAndBytes)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::int32_t count;
        std::int32_t limit;
        std::int64_t minBytes;
        int bytesAfter;
        bool ok;
    } cases[] = {
        {"none", 0, 10, 8, 0, true},
        {"exactly the bytes there are", 3, 10, 8, 24, true},
        {"one more than the bytes hold", 4, 10, 8, 31, false},
        {"negative", -1, 10, 8, 100, false},
        {"over the limit", 11, 10, 1, 100, false},
        {"at the limit", 10, 10, 1, 10, true},
        {"largest count, entries of 2^40 bytes", kMax, kMax, std::int64_t{1} << 40, 16, false},
        {"largest count, entries of the largest size", kMax, kMax, std::numeric_limits<std::int64_t>::max(), 16, false},
        {"entries of no size count as one byte", 5, 10, 0, 4, false},
        {"entries of negative size count as one byte", 4, 10, -8, 4, true},
    };
    for (const Case& c : cases) {
        TMemoryStream s("ab" + Le32(static_cast<std::uint32_t>(c.count)) +
                        std::string(static_cast<std::size_t>(c.bytesAfter), '\0'));
        s.SetPosition(2);
        TCheckedReader<Err> in(s);
        std::int32_t v = -7;
        EXPECT_EQ(in.Count(v, c.limit, c.minBytes, Err::Short, Err::Bad), c.ok) << c.what;
        EXPECT_EQ(v, c.ok ? c.count : -7) << c.what;
        EXPECT_EQ(s.GetPosition(), c.ok ? 6 : 2) << c.what;
        EXPECT_EQ(in.Error(), c.ok ? Err::None : Err::Bad) << c.what;
    }
    TMemoryStream cut(Bytes({1, 0}));
    TCheckedReader<Err> in(cut);
    std::int32_t v = 0;
    EXPECT_FALSE(in.Count(v, 10, 1, Err::Short, Err::Bad));
    EXPECT_EQ(in.Error(), Err::Short);
    EXPECT_EQ(cut.GetPosition(), 0);
}

// A section's byte count: negative, cut short or beyond the bytes that follow
// is bad; a good one leaves the position at the section's first byte.
TEST(CheckedReader, SectionLengthsWithinTheBytes)
{
    struct Case {
        const char* what;
        std::string count;
        int bytesAfter;
        bool ok;
    } cases[] = {
        {"empty section", Le32(0), 0, true},
        {"all the bytes there are", Le32(5), 5, true},
        {"one more than there are", Le32(6), 5, false},
        {"negative", Le32(0xFFFFFFFFu), 100, false},
        {"count cut short", Bytes({4, 0}), 0, false},
    };
    for (const Case& c : cases) {
        TMemoryStream s("ab" + c.count + std::string(static_cast<std::size_t>(c.bytesAfter), 'x'));
        s.SetPosition(2);
        TCheckedReader<Err> in(s);
        std::int32_t v = -7;
        EXPECT_EQ(in.SectionLength(v, Err::Bad), c.ok) << c.what;
        EXPECT_EQ(v, c.ok ? static_cast<std::int32_t>(c.bytesAfter) : -7) << c.what;
        EXPECT_EQ(in.Error(), c.ok ? Err::None : Err::Bad) << c.what;
        if (c.ok) {
            EXPECT_EQ(s.GetPosition(), 6) << c.what;
        }
    }
}

// Optional parts begin with a tag: one is read only when it is there, in any
// case of its ASCII letters, and anything else leaves the position alone,
// however long a string the bytes announce.
TEST(CheckedReader, TagsReadOnlyWhenThere)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool is;
    } cases[] = {
        {"the tag", Le32(5) + "WALLS" + "rest", true},
        {"the tag in other case", Le32(5) + "walls", true},
        {"another word of the same length", Le32(5) + "FLOOR", false},
        {"the tag with more after it", Le32(6) + "WALLSX", false},
        {"the tag cut short", Le32(5) + "WALL", false},
        {"a count of 4 GB", Le32(0xFFFFFFFFu) + "WALLS", false},
        {"a count cut short", Bytes({5, 0}), false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        TMemoryStream s("ab" + c.bytes);
        s.SetPosition(2);
        TCheckedReader<Err> in(s);
        EXPECT_EQ(in.PeekTag("WALLS"), c.is) << c.what;
        EXPECT_EQ(s.GetPosition(), 2) << c.what;
        EXPECT_EQ(in.Tag("WALLS"), c.is) << c.what;
        EXPECT_EQ(s.GetPosition(), c.is ? 2 + 4 + 5 : 2) << c.what;
        EXPECT_EQ(in.Error(), Err::None) << c.what;
    }
}

// The readers of the program use file streams as well as memory streams.
TEST(CheckedReader, FailedReadOfAFileStreamKeepsItsPosition)
{
    const tessavo::test::TempDir dir;
    const std::filesystem::path file = dir / "values.bin";
    {
        TFileStream out(file, TFileStream::Mode::Create);
        WriteAnsiString("ab", out);
        WriteUInt32(out, 9);
        out.WriteBuffer("xyz", 3);
    }
    {
        TFileStream s(file, TFileStream::Mode::OpenRead);
        TCheckedReader<Err> in(s);
        std::string text;
        ASSERT_TRUE(in.Text(text, 10, Err::Bad));
        EXPECT_EQ(text, "ab");
        EXPECT_FALSE(in.Text(text, 10, Err::Short, Err::OverLimit, Err::PastEnd));
        EXPECT_EQ(in.Error(), Err::PastEnd);
        EXPECT_EQ(s.GetPosition(), 6);
        std::int32_t v = 0;
        ASSERT_TRUE(in.Int32(v, Err::Short));
        EXPECT_EQ(v, 9);
    }
}

}  // namespace
