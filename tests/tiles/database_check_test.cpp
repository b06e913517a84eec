// Whether a downloaded tag-format database arrived whole, and that a text
// longer than the reader takes is refused while it is inflated, not after.
#include "catalogue/DatabaseCheck.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <string>

using tessavo::test::TempDir;
using tessavo::test::writeFile;
using tessavo::testing::FlatTextWriter;

namespace {

const std::string kOpening = "<DATABASE>\n<DATE>2024-05-01</DATE>\n";
const std::string kClosing = "</DATABASE>\r\n";

// A whole database of `length` bytes of text, compressed, written piece by
// piece (the text itself is never held).
void WriteLongDatabase(const std::filesystem::path& file, std::size_t length)
{
    gzFile out = gzopen(file.c_str(), "wb1");
    ASSERT_NE(out, nullptr);
    ASSERT_GT(length, kOpening.size() + kClosing.size());
    ASSERT_EQ(gzwrite(out, kOpening.data(), static_cast<unsigned>(kOpening.size())), static_cast<int>(kOpening.size()));
    std::size_t filler = length - kOpening.size() - kClosing.size();
    const std::string piece(1 << 20, ' ');
    while (filler > 0) {
        const std::size_t n = std::min(filler, piece.size());
        ASSERT_EQ(gzwrite(out, piece.data(), static_cast<unsigned>(n)), static_cast<int>(n));
        filler -= n;
    }
    ASSERT_EQ(gzwrite(out, kClosing.data(), static_cast<unsigned>(kClosing.size())), static_cast<int>(kClosing.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
}

TEST(DatabaseCheck, WholeAndCutDatabases)
{
    const std::string text = kOpening + "<TABLE name=\"t\">\n<TR><TD name=\"ID\">1</TD></TR>\n</TABLE>\n" + kClosing;
    const std::string gz = FlatTextWriter::Gzip(text);
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        {"plain text", text, true},
        {"compressed", gz, true},
        {"plain text without its closing tag", text.substr(0, text.find("</DATABASE>")), false},
        {"compressed, cut short", gz.substr(0, gz.size() - 9), false},
        {"empty", "", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "db", c.bytes);
        std::string why;
        EXPECT_EQ(IsWholeTagDatabase(dir / "db", &why), c.whole) << why;
        EXPECT_EQ(why.empty(), c.whole);
    }
    // A bound below the text refuses the plain text too.
    writeFile(dir / "db", text);
    std::string why;
    EXPECT_FALSE(IsWholeTagDatabase(dir / "db", &why, text.size() - 1));
    EXPECT_EQ(why, "the database text is longer than the reader takes");
    EXPECT_TRUE(IsWholeTagDatabase(dir / "db", &why, text.size()));
}

// The reader takes at most FlatTextParser::MaxTextBytes of text: a whole,
// well-closed database one byte longer is refused by the check already (a
// gigabyte download of such a stream would inflate to a terabyte), and one of
// exactly that length passes.
TEST(DatabaseCheck, ATextLongerThanTheReaderTakesIsRefused)
{
    TempDir dir;
    WriteLongDatabase(dir / "at", FlatTextParser::MaxTextBytes);
    WriteLongDatabase(dir / "past", FlatTextParser::MaxTextBytes + 1);
    std::string why;
    EXPECT_TRUE(IsWholeTagDatabase(dir / "at", &why)) << why;
    EXPECT_FALSE(IsWholeTagDatabase(dir / "past", &why));
    EXPECT_EQ(why, "the database text is longer than the reader takes");
}

}  // namespace
