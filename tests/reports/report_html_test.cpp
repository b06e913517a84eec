/*
 * Pins down the HTML report page and the files saved beside it. One group of tests feeds small
 * models to BuildReportHtml and compares bytes or whole lines, with a golden file as the strictest
 * check. The other group runs SaveReportFiles in a temporary folder with a fake view capture and
 * reads back what reached the disk. The page is compared as Windows-1250 bytes with CR LF line
 * ends, so the strings here are raw bytes and not UTF-8.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <sys/stat.h>

#include "reports/ReportHtml.h"
#include "reports/ReportResources.h"
#include "tests/support/temp_dir.h"

using namespace tessavo::reports;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

// Resolves a path against TESSAVO_SOURCE_DIR, or against the working directory when that variable
// is unset, so a run without it has to start in the source root.
std::string SourceFile(const std::string& rel) {
    const char* root = std::getenv("TESSAVO_SOURCE_DIR");
    return readFile(std::filesystem::path(root ? root : ".") / rel);
}

// A small room: two element rows (one free), a tile sold by the piece and a
// floor texture; names with a Polish letter and characters HTML reserves.
ReportModel SmallRoom() {
    ReportBuilder b;
    // The literal is split after \xA3 because a hex escape takes every hex digit that follows, and
    // the "a" of "azienka" is one. The same holds for the "b" after \xB9 below.
    b.AddElement("\xA3" "azienka", "Wanna <Lux> & Co", 250.0, nullptr);  // Łazienka
    // Differs from the line above only in letter case, so the two merge into one row with a count
    // of 2.
    b.AddElement("\xA3" "azienka", "wanna <lux> & co", 250.0, nullptr);
    b.AddElement("Doors", "Door", 0.0, nullptr);
    // Sold by the piece, so the row's value comes from 37 pieces at 2.5, which is 92.50, and not
    // from the area of 3.1.
    b.AddTile("Parady\xBF", "Bianco \"mat\"", 2.5, true, 37, 3.1, "pcs", nullptr);
    b.AddTexture("Floor", "D\xB9" "b", 0.5);  // Dąb
    return b.Finish();
}

// Splits at CR LF and drops the separators. Text after the last CR LF is not returned as a line,
// but it leaves start short of the end and fails the check below. Empty input gives no lines and
// passes.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t crlf; (crlf = bytes.find("\r\n", start)) != std::string::npos; start = crlf + 2)
        lines.push_back(bytes.substr(start, crlf - start));
    EXPECT_EQ(start, bytes.size()) << "every line, the last one too, ends with CR LF";
    return lines;
}

QImage TestPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

}  // namespace

TEST(ReportHtml, SmallRoomPageIsTheGoldenBytes) {
    const std::string page = BuildReportHtml(SmallRoom(), "offer 1_screen.jpg", QStringLiteral("31.05.2024"));
    std::string golden;
    // An unreadable golden file leaves the string empty. The comparison then fails in the ordinary
    // way and the page is still written out for inspection.
    try {
        golden = SourceFile("tests/reports/data/small_room.htm");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(page, golden);
    // The page as made, for a look at what differs.
    if (page != golden) writeFile(std::filesystem::path(testing::TempDir()) / "small_room.htm", page);
}

TEST(ReportHtml, EmptyListsGiveOnlyTheFrame) {
    const auto lines = Lines(BuildReportHtml(ReportModel{}, "_screen.jpg", QStringLiteral("1/2/24")));
    // An ASSERT, because the fixed indexes below would run past the end of a shorter page.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "<HTML>");
    EXPECT_EQ(lines[4], "<HR><P>Summary of elements used in the project:</P>");
    EXPECT_EQ(lines[5], "<HR><IMG SRC=\"_screen.jpg\"/>");
    EXPECT_EQ(lines[6], "<BR><HR><P>This page was generated automatically by the program (1/2/24)</P>");
    EXPECT_EQ(lines[7], "</HTML>");
}

TEST(ReportHtml, TexturesOnlyGiveTheTileTableWithoutATotal) {
    ReportBuilder b;
    b.AddTexture("Wall", "Plaster", 4);
    const auto lines = Lines(BuildReportHtml(b.Finish(), "x_screen.jpg", QStringLiteral("d")));
    // Counts whole lines that are equal to s, not substrings, so markup sharing a line with other
    // text would not be found.
    const auto count = [&](const std::string& s) { return std::count(lines.begin(), lines.end(), s); };
    // Exactly one table means that the element table is left out when there are no element rows.
    EXPECT_EQ(count("<TABLE border=\"1\">"), 1);
    EXPECT_EQ(count("<TD COLSPAN=\"4\" ALIGN=\"right\">"), 0);
    EXPECT_EQ(count("<BR><BR><P><B>The quantities and values are approximate. Please verify them before ordering.</B></P>"), 1);
}

TEST(ReportHtml, TextsOutsideTheCodePageBecomeCharacterReferences) {
    // The date text is escaped like any other: the arrow U+2192 becomes its decimal number 8594,
    // and the angle brackets become named entities.
    const std::string page = BuildReportHtml(ReportModel{}, "a_screen.jpg", QStringLiteral("\u2192 \u20AC \u00F3 <b>"));
    // The arrow has no Windows-1250 byte; the euro sign and ó have.
    EXPECT_NE(page.find("(&#8594; \x80 \xF3 &lt;b&gt;)"), std::string::npos);
}

TEST(ReportHtml, FileNamesStripOnlyTheExtension) {
    struct Case {
        const char* chosen;
        const char* page;
        const char* screenshot;
    } const cases[] = {
        {"/r/offer.html", "/r/offer.htm", "/r/offer_screen.jpg"},
        {"/r/offer", "/r/offer.htm", "/r/offer_screen.jpg"},
        {"/r/a.b.htm", "/r/a.b.htm", "/r/a.b_screen.jpg"},
        {"/r/v1.2 final.htm", "/r/v1.2 final.htm", "/r/v1.2 final_screen.jpg"},
    };
    for (const auto& c : cases) {
        const ReportFiles files = ReportFilesFor(c.chosen);
        EXPECT_EQ(files.page, c.page);
        EXPECT_EQ(files.screenshot, c.screenshot);
        // The logo's name does not depend on the chosen name, so reports saved into one folder
        // share a single logo file.
        EXPECT_EQ(files.logo, std::filesystem::path(c.chosen).parent_path() / "rubeta_logo.jpg");
    }
}

TEST(ReportHtml, SaveWritesPageScreenshotAndLogoIntoOneFolder) {
    TempDir dir;
    // Starts at 0 so that the later check for 1.0 also proves the capture was called.
    float scaleAsked = 0;
    const ViewCapture capture = [&](float scale) {
        scaleAsked = scale;
        return TestPicture(320, 200);
    };
    // The name is given with .html, while the page is read back below as offer.htm.
    const ReportSaveResult saved = SaveReportFiles(SmallRoom(), dir / "offer.html", capture);
    EXPECT_TRUE(saved.pageSaved && saved.screenshotSaved && saved.logoSaved);
    EXPECT_EQ(scaleAsked, 1.0f);

    const std::string page = readFile(dir / "offer.htm");
    EXPECT_NE(page.find("<HR><IMG SRC=\"offer_screen.jpg\"/>\r\n"), std::string::npos);
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString((dir / "offer_screen.jpg").string()), "JPG"));
    EXPECT_EQ(shot.size(), QSize(320, 200));
    // The logo's file is what its name says, a JPEG of the logo's size, its
    // transparent corner white.
    const std::string logoBytes = readFile(dir / "rubeta_logo.jpg");
    ASSERT_GE(logoBytes.size(), 3u);
    // FF D8 FF are the bytes a JPEG stream starts with, so a PNG merely renamed to .jpg would fail
    // here.
    EXPECT_EQ(logoBytes.substr(0, 3), std::string("\xFF\xD8\xFF"));
    InitReportResources();
    // The embedded logo serves as the reference for the size and for whether the corner is
    // transparent.
    const QImage resource(QString::fromLatin1(kLogoResource));
    QImage logo;
    ASSERT_TRUE(logo.load(QString::fromStdString((dir / "rubeta_logo.jpg").string()), "JPG"));
    EXPECT_EQ(logo.size(), resource.size());
    // JPEG has no alpha channel, so transparent pixels must be given a colour before saving. The
    // limit is 240 and not 255 because lossy compression may shift white a little.
    if (resource.pixelColor(0, 0).alpha() == 0) {
        EXPECT_GT(logo.pixelColor(0, 0).lightness(), 240);
    }

    // A second save into the folder overwrites the logo; no temporary files stay.
    writeFile(dir / "rubeta_logo.jpg", "old");
    EXPECT_TRUE(SaveReportFiles(ReportModel{}, dir / "second.htm", capture).logoSaved);
    EXPECT_NE(readFile(dir / "rubeta_logo.jpg"), "old");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    // Comparing the complete list is what shows that nothing else was left behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"offer.htm", "offer_screen.jpg", "rubeta_logo.jpg", "second.htm",
                                               "second_screen.jpg"}));
}

TEST(ReportHtml, AMissingScreenshotIsNoFailure) {
    TempDir dir;
    // Two ways to have no picture: no capture function at all, and one that returns a null image.
    // Both must leave the page and logo saved, with the page still naming the absent screenshot.
    for (const ViewCapture& capture : {ViewCapture(), ViewCapture([](float) { return QImage(); })}) {
        const ReportSaveResult saved = SaveReportFiles(SmallRoom(), dir / "r.htm", capture);
        EXPECT_TRUE(saved.pageSaved);
        EXPECT_FALSE(saved.screenshotSaved);
        EXPECT_TRUE(saved.logoSaved);
        EXPECT_FALSE(std::filesystem::exists(dir / "r_screen.jpg"));
        EXPECT_NE(readFile(dir / "r.htm").find("r_screen.jpg"), std::string::npos);
    }
}

// Saving does not create the missing parent folder. It reports failure through the flags and
// leaves the disk as it was.
TEST(ReportHtml, AFolderThatCannotBeWrittenSavesNothing) {
    TempDir dir;
    const ReportSaveResult saved =
        SaveReportFiles(SmallRoom(), dir / "missing" / "r.htm", [](float) { return TestPicture(8, 8); });
    EXPECT_FALSE(saved.pageSaved);
    EXPECT_FALSE(saved.screenshotSaved);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
