/*
 * Pins down the byte layout and the position rules of the memory and file streams. Texts are
 * stored as a four-byte count followed by their bytes, and numbers as fixed-width little-endian
 * values, with no separators, so data must be read back in the order it was written. Reading and
 * writing share one position. The failure cases check what a refused call leaves behind: the
 * position, the output text or the file on disk.
 */
#include <gtest/gtest.h>

#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "tests/support/temp_dir.h"

using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

// Appending one char at a time keeps zero bytes, which a C string literal would end at.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(AnsiString, WritesCountThenBytes) {
    TMemoryStream s;
    WriteAnsiString("", s);
    WriteAnsiString("SCIANA", s);
    EXPECT_EQ(s.ToString(), Bytes({0, 0, 0, 0, 6, 0, 0, 0, 'S', 'C', 'I', 'A', 'N', 'A'}));
}

TEST(AnsiString, RoundTrips) {
    // The long texts need the count's higher bytes: 300 is stored as 2C 01 00 00 and 70000 as 70
    // 11 01 00.
    const std::string texts[] = {
        "",
        "SCIANA",
        "\xA3\xF3" "d\x9F",                 // Łódź in Windows-1250
        std::string("a\0b", 3),             // an embedded zero byte is text too
        std::string(300, '\xFF'),           // count above one byte
        std::string(70000, 'x'),            // count above two bytes
    };
    TMemoryStream s;
    for (const std::string& t : texts) WriteAnsiString(t, s);
    const std::int64_t end = s.GetPosition();
    s.SetPosition(0);
    for (const std::string& t : texts) EXPECT_EQ(ReadAnsiString(s), t);
    EXPECT_EQ(s.GetPosition(), end);
}

TEST(AnsiString, CountBeyondTheDataFailsAndKeepsThePosition) {
    // As signed 32-bit numbers the two huge counts would be negative and slip under a plain "more
    // than remains" test. They have to be refused by comparing them unsigned or in a wider type.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three announced, two there", Bytes({3, 0, 0, 0, 'a', 'b'})},
        {"4 GB announced", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"2 GB announced", Bytes({0, 0, 0, 0x80})},
        {"count cut short", Bytes({1, 0})},
        {"nothing at all", ""},
    };
    for (const Case& c : cases) {
        // The two leading bytes put the count at offset 2, so going back to the start of the
        // stream would not pass for keeping the position.
        TMemoryStream s("XY" + c.bytes);
        s.SetPosition(2);
        std::string out = "untouched";
        EXPECT_NE(ReadCheckedText(s, out, kNoTextLimit), TCheckedText::Read) << c.what;
        EXPECT_EQ(out, "untouched") << c.what;
        EXPECT_EQ(s.GetPosition(), 2) << c.what;
        EXPECT_THROW(ReadAnsiString(s), EStreamError) << c.what;
        EXPECT_EQ(s.GetPosition(), 2) << c.what;
    }
}

TEST(AnsiString, OverFileStreams) {
    TempDir dir;
    {
        // The inner block destroys the writer before the file is read back.
        TFileStream out(dir / "f.bin", TFileStream::Mode::Create);
        WriteAnsiString("PODLOGA", out);
        WriteInt32(out, -2);
        WriteDouble(out, 2600.5);
    }
    EXPECT_EQ(readFile(dir / "f.bin").substr(0, 6), Bytes({7, 0, 0, 0, 'P', 'O'}));
    TFileStream in(dir / "f.bin", TFileStream::Mode::OpenRead);
    EXPECT_EQ(in.Size(), 4 + 7 + 4 + 8);
    EXPECT_EQ(ReadAnsiString(in), "PODLOGA");
    EXPECT_EQ(ReadInt32(in), -2);
    EXPECT_EQ(ReadDouble(in), 2600.5);
    EXPECT_THROW(ReadUInt8(in), EStreamError);
    EXPECT_THROW(TFileStream(dir / "missing", TFileStream::Mode::OpenRead), EStreamError);
}

TEST(Streams, FileStreamMixesReadingAndWriting) {
    TempDir dir;
    writeFile(dir / "f.bin", "abcdef");
    {
        // The file goes from "abcdef" to "abXYef", then "abXYef!" with the position at 7. Cutting
        // it to 3 bytes leaves "abX" and pulls the position back to the new end.
        TFileStream f(dir / "f.bin", TFileStream::Mode::OpenReadWrite);
        char buf[4] = {};
        f.ReadBuffer(buf, 2);
        f.WriteBuffer("XY", 2);  // lands at offset 2
        f.ReadBuffer(buf, 2);
        EXPECT_EQ(std::string(buf, 2), "ef");
        f.Seek(0, TSeekOrigin::soEnd);
        f.WriteBuffer("!", 1);
        EXPECT_EQ(f.Size(), 7);
        f.SetSize(3);
        EXPECT_EQ(f.GetPosition(), 3);
    }
    EXPECT_EQ(readFile(dir / "f.bin"), "abX");
}

TEST(Streams, LittleEndianValues) {
    TMemoryStream s;
    WriteUInt32(s, 0x11223344u);
    WriteInt32(s, -1);
    WriteUInt8(s, 0xAB);
    WriteFloat(s, 1.0f);
    // -1 is four FF bytes, and 1.0f is 0x3F800000, lowest byte first.
    EXPECT_EQ(s.ToString(), Bytes({0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB, 0, 0, 0x80, 0x3F}));
    s.SetPosition(0);
    EXPECT_EQ(ReadUInt32(s), 0x11223344u);
    EXPECT_EQ(ReadInt32(s), -1);
    EXPECT_EQ(ReadUInt8(s), 0xAB);
    EXPECT_EQ(ReadFloat(s), 1.0f);
}

TEST(Streams, MemoryStreamPositions) {
    TMemoryStream s("abcdef");
    char buf[8] = {};
    EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 4);
    EXPECT_EQ(s.Read(buf, 8), 2u);  // a short read gives what is there
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.Read(buf, 8), 0u);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    EXPECT_EQ(s.GetPosition(), 6);
    s.SetPosition(8);  // writing past the end fills the gap with zeros
    s.WriteBuffer("Z", 1);
    EXPECT_EQ(s.ToString(), std::string("abcdef\0\0Z", 9));
    // The position was 9 after the write; it has to follow the cut, or Remaining would not be 0.
    s.SetSize(3);
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.Remaining(), 0);
    s.SetPosition(0);
    // Unlike Read, ReadBuffer treats a short read as an error: 4 bytes are asked for and 3 are
    // there.
    EXPECT_THROW(s.ReadBuffer(buf, 4), EStreamError);

    TMemoryStream copy;
    s.SetPosition(1);
    // Copying starts at the source's current position, 1 in "abc", not at its beginning.
    EXPECT_EQ(copy.CopyFrom(s, 2), 2);
    EXPECT_EQ(copy.ToString(), "bc");
}

TEST(Streams, SaveToFileReplacesOnlyOnSuccess) {
    TempDir dir;
    TMemoryStream s("new content");
    writeFile(dir / "a.bin", "old");
    ASSERT_TRUE(s.SaveToFile(dir / "a.bin"));
    EXPECT_EQ(readFile(dir / "a.bin"), "new content");
    std::filesystem::create_directories(dir / "folder" / "inside");
    EXPECT_FALSE(s.SaveToFile(dir / "folder"));  // cannot replace a non-empty folder
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "inside"));
    EXPECT_FALSE(s.SaveToFile(dir / "nofolder" / "a.bin"));
    // The two entries are a.bin and folder; a temporary file left by a failed save would be a
    // third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporaries left

    TMemoryStream loaded;
    ASSERT_TRUE(loaded.LoadFromFile(dir / "a.bin"));
    EXPECT_EQ(loaded.ToString(), "new content");
    // A failed load also drops the content loaded before it.
    EXPECT_FALSE(loaded.LoadFromFile(dir / "missing"));
    EXPECT_EQ(loaded.Size(), 0);
}

}  // namespace
