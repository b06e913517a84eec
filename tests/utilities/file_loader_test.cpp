/*
 * Feeds LoadFileToMemoryStream real files from a temporary folder and compares the bytes, the
 * final position and the reported status. Packed input comes from the system's gzip, run through
 * the shell, so both must be available. Good input has to come back byte for byte, packed or not.
 * Missing, damaged or oversized input still has to give a stream, an empty one, with the status
 * telling what went wrong.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "geometry/GlobalClasses/FileLoader.h"
#include "tests/support/temp_dir.h"

using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

// Compresses src into dst with the real gzip tool.
void Gzip(const std::filesystem::path& src, const std::filesystem::path& dst) {
    // -n leaves the name and time out of the header, so the packed bytes depend on the content
    // alone. The quotes hold a path with spaces together.
    std::string cmd = "gzip -n -c '" + src.string() + "' > '" + dst.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the packed
// file stays about as long as the content.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string Load(const std::filesystem::path& file, TLoadFileStatus& status, std::int64_t cap = kLoadFileCap) {
    auto stream = LoadFileToMemoryStream(file, &status, cap);
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetPosition(), stream->Size());  // left at the end
    return stream->ToString();
}

TEST(FileLoader, PlainAndGzipGiveTheSameBytes) {
    TempDir dir;
    // 3 * 0x40000 + 17 is 786,449 bytes, so the last piece is a short one of 17. The million equal
    // letters pack very small, so the output far outgrows the input.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"text", "DWX\xC8 plain text\r\n"},
        {"one chunk", RandomBytes(0x40000, 1)},
        {"several chunks", RandomBytes(3 * 0x40000 + 17, 2)},
        {"compressible", std::string(1'000'000, 'a')},
    };
    for (const Case& c : cases) {
        auto plain = dir / (std::string(c.name) + ".bin");
        auto packed = dir / (std::string(c.name) + ".gz");
        writeFile(plain, c.content);
        Gzip(plain, packed);
        TLoadFileStatus status;
        EXPECT_EQ(Load(plain, status), c.content) << c.name;
        EXPECT_EQ(status, TLoadFileStatus::Ok) << c.name;
        EXPECT_EQ(Load(packed, status), c.content) << c.name;
        EXPECT_EQ(status, TLoadFileStatus::Ok) << c.name;
    }
}

TEST(FileLoader, ConcatenatedGzipMembers) {
    TempDir dir;
    writeFile(dir / "a", "first ");
    writeFile(dir / "b", "second");
    Gzip(dir / "a", dir / "a.gz");
    Gzip(dir / "b", dir / "b.gz");
    // The gzip format lets members follow one another in a file. A reader stopping at the first
    // trailer would give only "first ".
    writeFile(dir / "ab.gz", readFile(dir / "a.gz") + readFile(dir / "b.gz"));
    TLoadFileStatus status;
    EXPECT_EQ(Load(dir / "ab.gz", status), "first second");
    EXPECT_EQ(status, TLoadFileStatus::Ok);
}

TEST(FileLoader, MissingFileGivesAnEmptyStream) {
    TempDir dir;
    TLoadFileStatus status;
    EXPECT_EQ(Load(dir / "missing.db", status), "");
    EXPECT_EQ(status, TLoadFileStatus::NotFound);
    auto stream = LoadFileToMemoryStream(dir / "missing.db");  // without status
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), 0);
}

TEST(FileLoader, DamagedGzipGivesNothingPartial) {
    TempDir dir;
    std::string content = RandomBytes(600'000, 3);
    writeFile(dir / "f", content);
    Gzip(dir / "f", dir / "f.gz");
    const std::string gz = readFile(dir / "f.gz");

    std::string badCrc = gz;
    // The trailer is the last 8 bytes, the CRC and then the length, both little-endian; size - 8
    // is the CRC's lowest byte.
    badCrc[badCrc.size() - 8] ^= 0x01;  // trailer CRC
    std::string badLength = gz;
    // This is the length's highest byte: the flipped bit turns 600,000 into 17,377,216.
    badLength[badLength.size() - 1] ^= 0x01;  // trailer length
    std::string badData = gz;
    // gzip may store random content as it is, so a changed byte can still decode and show only
    // against the CRC.
    badData[gz.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the middle", gz.substr(0, gz.size() / 2)},
        {"trailer missing", gz.substr(0, gz.size() - 8)},
        {"wrong CRC", badCrc},
        {"wrong length", badLength},
        {"damaged data", badData},
    };
    for (const Case& c : cases) {
        writeFile(dir / "bad.gz", c.bytes);
        TLoadFileStatus status;
        EXPECT_EQ(Load(dir / "bad.gz", status), "") << c.what;
        EXPECT_EQ(status, TLoadFileStatus::ReadError) << c.what;
    }
    TLoadFileStatus status;
    EXPECT_EQ(Load(dir.path(), status), "");  // a folder
    EXPECT_NE(status, TLoadFileStatus::Ok);
}

TEST(FileLoader, CapIsAnErrorNotATruncation) {
    TempDir dir;
    // 262,154 bytes: the limit falls 10 bytes into the second chunk.
    const std::int64_t cap = 0x40000 + 10;  // not a whole number of chunks
    writeFile(dir / "exact", std::string(cap, 'x'));
    writeFile(dir / "over", std::string(cap + 1, 'x'));
    Gzip(dir / "exact", dir / "exact.gz");
    Gzip(dir / "over", dir / "over.gz");
    TLoadFileStatus status;
    EXPECT_EQ(Load(dir / "exact", status, cap).size(), static_cast<std::size_t>(cap));
    EXPECT_EQ(status, TLoadFileStatus::Ok);
    EXPECT_EQ(Load(dir / "exact.gz", status, cap).size(), static_cast<std::size_t>(cap));
    EXPECT_EQ(status, TLoadFileStatus::Ok);
    EXPECT_EQ(Load(dir / "over", status, cap), "");
    EXPECT_EQ(status, TLoadFileStatus::TooLarge);
    // On disk the packed file is far below the cap, so only counting the unpacked bytes finds the
    // one too many.
    EXPECT_EQ(Load(dir / "over.gz", status, cap), "");
    EXPECT_EQ(status, TLoadFileStatus::TooLarge);
}

TEST(FileLoader, HundredMillionBytesIsTheLimit) {
    TempDir dir;
    // Small gzip files that unpack to the cap and one byte more.
    for (auto [name, size] : {std::pair{"exact.gz", kLoadFileCap}, std::pair{"over.gz", kLoadFileCap + 1}}) {
        // The pipe keeps the unpacked zeros out of the test's memory and off the disk.
        std::string cmd = "head -c " + std::to_string(size) + " /dev/zero | gzip -n -c > '" + (dir / name).string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    TLoadFileStatus status;
    auto exact = LoadFileToMemoryStream(dir / "exact.gz", &status);
    EXPECT_EQ(status, TLoadFileStatus::Ok);
    EXPECT_EQ(exact->Size(), kLoadFileCap);
    exact.reset();
    auto over = LoadFileToMemoryStream(dir / "over.gz", &status);
    EXPECT_EQ(status, TLoadFileStatus::TooLarge);
    EXPECT_EQ(over->Size(), 0);
}

}  // namespace
