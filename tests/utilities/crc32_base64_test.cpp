/*
 * Checks the CRC-32 of files and the Base64 text codec against known values, the gzip tool and
 * seeded random bytes. The CRC tests write files into a temporary folder and pass their paths to a
 * calculator that must have its table set up by Init before use and again after Free. The Base64
 * tests work in memory, encoding and decoding both ways, then feeding the decoder malformed text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "geometry/GlobalClasses/Base64.h"
#include "geometry/GlobalClasses/Crc32.h"
#include "tests/support/temp_dir.h"

using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
    // The standard fixes the output of mt19937, so a seed gives the same bytes on each run and a
    // failure can be repeated.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// The CRC-32 that the real gzip tool stores in its trailer for the file.
std::uint32_t GzipCrc(const std::filesystem::path& file) {
    auto gz = file.string() + ".gz";
    std::string cmd = "gzip -n -c '" + file.string() + "' > '" + gz + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string bytes = readFile(gz);
    std::uint32_t crc = 0;
    // A gzip file ends with the CRC and then the length, four bytes each, low byte first. Reading
    // from offset 3 down to 0 puts the high byte on top.
    for (int i = 3; i >= 0; --i) crc = (crc << 8) | static_cast<unsigned char>(bytes[bytes.size() - 8 + i]);
    return crc;
}

TEST(Crc32, CheckValueAndEmptyFile) {
    TempDir dir;
    writeFile(dir / "digits", "123456789");
    writeFile(dir / "empty", "");
    CCrc32Dynamic crc;
    crc.Init();
    std::uint32_t value = 1;
    EXPECT_EQ(crc.FileCrc32(dir / "digits", value), 0u);
    EXPECT_EQ(value, 0xCBF43926u);
    EXPECT_EQ(crc.FileCrc32(dir / "empty", value), 0u);
    EXPECT_EQ(value, 0u);
}

TEST(Crc32, AgreesWithGzipAcrossBlockSizes) {
    TempDir dir;
    CCrc32Dynamic crc;
    crc.Init();
    // Sizes one below, at and one above 4096 catch errors at a block edge; 100003 is 24 such
    // blocks and 1699 bytes.
    for (std::size_t size : {1u, 4095u, 4096u, 4097u, 8192u, 100'003u}) {
        auto file = dir / ("f" + std::to_string(size));
        writeFile(file, RandomBytes(size, static_cast<unsigned>(size)));
        std::uint32_t value = 0;
        EXPECT_EQ(crc.FileCrc32(file, value), 0u) << size;
        EXPECT_EQ(value, GzipCrc(file)) << size;
    }
}

TEST(Crc32, Failures) {
    TempDir dir;
    writeFile(dir / "digits", "123456789");
    CCrc32Dynamic crc;
    std::uint32_t value = 1;
    EXPECT_EQ(crc.FileCrc32(dir / "digits", value), CCrc32Dynamic::kNoTable);  // before Init
    EXPECT_EQ(value, 0u);
    crc.Init();
    // Set to 1 again so that the 0 expected below must come from the failed call.
    value = 1;
    EXPECT_EQ(crc.FileCrc32(dir / "missing", value), 2u);  // ENOENT, as the Windows code
    EXPECT_EQ(value, 0u);
    value = 1;
    // A folder opens but cannot be read: an error, not the CRC of no bytes.
    EXPECT_EQ(crc.FileCrc32(dir.path(), value), static_cast<std::uint32_t>(EISDIR));
    EXPECT_EQ(value, 0u);
    crc.Free();
    EXPECT_EQ(crc.FileCrc32(dir / "digits", value), CCrc32Dynamic::kNoTable);
    crc.Init();
    EXPECT_EQ(crc.FileCrc32(dir / "digits", value), 0u);
    EXPECT_EQ(value, 0xCBF43926u);
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0\0", 2), "AAA="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64EncodeString(plain), encoded);
        EXPECT_EQ(Base64Encode(plain.data(), static_cast<int>(plain.size())), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    EXPECT_EQ(Base64Encode("abc", -1), "");
    EXPECT_EQ(Base64Encode(nullptr, 3), "");
}

TEST(Base64, RoundTripsEveryLength) {
    for (std::size_t n = 0; n < 70; ++n) {
        std::string bytes = RandomBytes(n, static_cast<unsigned>(n + 100));
        std::string text = Base64EncodeString(bytes);
        // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64Decode(text), bytes) << n;
    }
}

TEST(Base64, DecodeRejectsMalformedText) {
    // "Zh==" fails for its spare bits: h is 33, binary 100001, and the low four bits belong to no
    // byte and must be zero.
    for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9v!A==", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n"})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

}  // namespace
