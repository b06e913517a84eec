// Unpacking preview and package archives: plain names only, and no more than
// an archive may bring, whatever it declares.
#include "catalogue/Element.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tessavo::elements::ExtractZipFlat;
using tessavo::elements::TZipLimits;
using namespace tessavo::test;

namespace {

// Lists files at any depth by relative path, so one unpacked into a subfolder would show up as a
// difference. Directory order is unspecified, hence the sorting; expected lists must be sorted as
// well.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExtractZipFlat, WritesNoMoreThanTheLimitsAllow) {
    const std::string zeros(400 << 10, '\0');  // compresses to next to nothing
    // An entry over a size limit is skipped and later ones are still tried. In the last case each
    // large entry has 409600 bytes and the total may reach 1048576: p1 and p2 make 819200, p3
    // would make 1228800, and tiny still fits.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        TZipLimits limits;
        std::vector<std::string> written;
    } cases[] = {
        {"names keep their last part only",
         {{"a/b/one.jpg", "1"}, {"../../two.jpg", "2"}, {"/etc/three.jpg", "3"}, {"dir/", ""}, {"..", "x"}},
         {},
         {"one.jpg", "three.jpg", "two.jpg"}},
        {"more entries than allowed",
         {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}},
         {.maxEntries = 3},
         {"1", "2", "3"}},
        {"an entry larger than allowed", {{"big", zeros}, {"small", "s"}}, {.maxEntryBytes = 100 << 10}, {"small"}},
        {"more in all than allowed",
         {{"p1", zeros}, {"p2", zeros}, {"p3", zeros}, {"tiny", "t"}},
         {.maxTotalBytes = 1 << 20},
         {"p1", "p2", "tiny"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(tessavo::testing::WriteZipArchive(dir / "a.zip", c.entries));
        const int n = ExtractZipFlat(dir / "a.zip", dir / "out", c.limits);
        // The result counts the files written, not the entries in the archive.
        EXPECT_EQ(n, static_cast<int>(c.written.size()));
        EXPECT_EQ(FilesIn(dir / "out"), c.written);  // nothing half-written left beside them
    }
}

TEST(ExtractZipFlat, AnEntryThatFailsItsCheckIsNotKept) {
    TempDir dir;
    const std::string payload(5000, 'q');
    ASSERT_TRUE(tessavo::testing::WriteZipArchive(dir / "a.zip", {{"good.jpg", "fine"}, {"bad.jpg", payload}}));
    std::string bytes = readFile(dir / "a.zip");
    // The second entry's compressed data: after its local header and name.
    const auto at = bytes.find("bad.jpg");
    ASSERT_NE(at, std::string::npos);
    // Skips the 7 letters of the name and 4 bytes of data, then flips one bit. The first match is
    // the local header, as the central directory follows the data.
    bytes[at + 7 + 4] ^= 0x20;
    writeFile(dir / "a.zip", bytes);
    // The old file must survive, so a failed entry may not replace it.
    writeFile(dir / "out" / "bad.jpg", "the old preview");
    // One bad entry does not stop the rest; only an archive that cannot be opened gives -1.
    EXPECT_EQ(ExtractZipFlat(dir / "a.zip", dir / "out"), 1);
    EXPECT_EQ(readFile(dir / "out" / "good.jpg"), "fine");
    EXPECT_EQ(readFile(dir / "out" / "bad.jpg"), "the old preview");
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"bad.jpg", "good.jpg"}));
    EXPECT_EQ(ExtractZipFlat(dir / "missing.zip", dir / "out"), -1);
}

}  // namespace
