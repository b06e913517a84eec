/*
 * Checks the PDF reports at three levels. The layout tests call the placement functions with sizes
 * worked out by hand and write nothing. The writer tests build pages from small helpers, write
 * them to a temporary folder and read the result back with qpdf and the poppler tools, which
 * therefore have to be installed. The tests for opening a file put a stub in place of xdg-open and
 * run Qt's event loop until the outcome arrives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QImage>
#include <QPainter>

#include <optional>
#include <regex>

#include <sys/stat.h>

#include "platform/ui/DialogSeam.h"
#include "reports/OpenFile.h"
#include "reports/ReportResources.h"
#include "reports/pdf/PdfDocCreator.h"
#include "reports/pdf/PdfLayout.h"
#include "tests/reports/pdf_tools.h"
#include "tests/support/temp_dir.h"

using namespace tessavo::reports::pdf;
using tessavo::test::readFile;
using tessavo::test::RunTool;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The short side of A4 in points, 210 / 25.4 * 72, which is the page height because the report is
// in landscape.
constexpr float kA4Height = 595.276f;

// A plain colour with two white diagonals. The pen is at least 1 wide, since 24 / 50 is 0 in
// integers; at 1200 it is 24.
QImage Picture(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, std::max(1, w / 50)));
    p.drawLine(0, 0, w, h);
    p.drawLine(0, h, w, 0);
    return image;
}

// Without a picture the tile gets a null image, which the layout treats as a row without a
// thumbnail.
std::unique_ptr<TileInfo> Tile(const QString& text, QImage picture = {}) {
    auto t = std::make_unique<TileInfo>();
    t->Text = text;
    t->Picture = std::move(picture);
    return t;
}

std::unique_ptr<PdfPage> Page(std::uint32_t index, const QString& title) {
    auto page = std::make_unique<PdfPage>();
    page->PageIndex = index;
    page->Title = title;
    page->Footer = QStringLiteral("www.tessavo.example");
    // The resources have to be registered before the header picture is loaded from them. This runs
    // for each page, so repeated calls must be harmless.
    tessavo::reports::InitReportResources();
    page->HeaderPicture.load(QString::fromLatin1(tessavo::reports::kHeaderPictureResource), "PNG");
    return page;
}

// A report of three snapshots with tiles from two producers.
PdfDocCreator ThreeSnapshots() {
    PdfDocCreator doc;
    const QColor colors[] = {QColor(170, 90, 40), QColor(60, 110, 160), QColor(90, 140, 70)};
    // Each page has the same title and groups but its own number in the first tile, so the tests
    // can tell the pages apart in the extracted text.
    for (std::uint32_t i = 0; i < 3; ++i) {
        auto page = Page(i, QStringLiteral("Łazienka Zażółć"));
        page->MainPicture = Picture(1200, 900, colors[i]);
        page->AddTileInfo(QStringLiteral("Paradyż"), Tile(QStringLiteral("Bianco Mat %1").arg(i), Picture(60, 40, Qt::lightGray)));
        page->AddTileInfo(QStringLiteral("Paradyż"), Tile(QStringLiteral("Amiche Grafit"), Picture(24, 24, Qt::darkGray)));
        // The lower-case name and the missing picture are both wanted: one tests the order of the
        // groups, the other a row without a thumbnail.
        page->AddTileInfo(QStringLiteral("atlas"), Tile(QStringLiteral("Szary Dekor")));
        doc.AddPage(std::move(page));
    }
    return doc;
}

// A folder that does not exist counts as empty. Subfolders are listed as well as files, so an
// empty result also means that no empty folder was left behind.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) files.push_back(e.path());
    return files;
}

// Moves on by one character after a hit, so overlapping hits count: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PdfWriterTest : public ::testing::Test {
protected:
    // Sends the writer's cache to a private folder, where the tests can look for pictures left
    // behind. The folder is declared before the variable that uses its path, so it exists first
    // and is removed last.
    PdfWriterTest() : cache_("XDG_CACHE_HOME", cacheDir_.path().string()) {}
    TempDir dir_;
    TempDir cacheDir_;
    ScopedEnv cache_;
};

// A recording xdg-open: its arguments, one a line, then the exit code asked for.
const char* kOpenStub = R"(#!/bin/sh
printf '%s\n' "$@" > "$OPEN_STUB_DIR/args"
exit "${OPEN_STUB_EXIT:-0}"
)";

// xdg-open on PATH as the stub (or no xdg-open at all), message boxes scripted.
class OpenFileTest : public PdfWriterTest {
protected:
    OpenFileTest() {
        // Written and made executable before any test body runs; without the execute bit the
        // search on PATH would pass over it.
        writeFile(stub_ / "bin" / "xdg-open", kOpenStub);
        ::chmod((stub_ / "bin" / "xdg-open").c_str(), 0755);
    }
    // Opens the file with the stub ending with `exit` (nullptr: no xdg-open
    // on PATH); whether it was handed on, once xdg-open has ended.
    std::optional<bool> Open(const fs::path& file, const char* exit) {
        // Both variables hold for this call only. For the case without xdg-open, PATH names a
        // folder that was not created, so no program is found at all.
        ScopedEnv path("PATH", exit ? StubPath() : (stub_ / "none").string());
        ScopedEnv code("OPEN_STUB_EXIT", exit ? exit : "0");
        std::optional<bool> shown;
        tessavo::reports::OpenWrittenFile(file, 361, [&](bool s) { shown = s; });
        QElapsedTimer waited;
        waited.start();
        // The callback arrives through the event loop, so events are processed here for up to 10
        // seconds. On a timeout the result stays empty, which callers must tell apart from false.
        while (!shown && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return shown;
    }
    // The stub's folder comes first, so an xdg-open installed on the system is not reached.
    std::string StubPath() const { return (stub_ / "bin").string() + ":/usr/bin:/bin"; }
    // Declared ahead of the two variables below, whose values are built from its path.
    TempDir stub_;
    ScopedEnv stubDir_{"OPEN_STUB_DIR", stub_.path().string()};
    ScopedEnv path_{"PATH", StubPath()};
    tessavo::ui::ScriptedDialogs dialogs_;
};

}  // namespace

TEST(PdfLayout, PicturesAreOnlyMadeSmaller) {
    struct Case {
        int w, h;
        float dw, dh;
    } const main[] = {{1200, 900, 610, 457.5f}, {400, 300, 400, 300}, {610, 500, 610, 500}, {500, 1000, 250, 500}};
    // The picture has to fit into 610 by 500 and keeps its proportions. 1200 by 900 is limited by
    // the width: 900 * 610 / 1200 = 457.5. 500 by 1000 is limited by the height and halved to 250
    // by 500. The two that fit already keep their size.
    for (const auto& c : main) {
        const Box b = MainPictureBox(kA4Height, c.w, c.h);
        EXPECT_FLOAT_EQ(b.w, c.dw);
        EXPECT_FLOAT_EQ(b.h, c.dh);
        EXPECT_FLOAT_EQ(b.x, 20);
        // y is the lower edge, as PDF coordinates grow upwards. The picture is centred on the page
        // and then lowered by 10.
        EXPECT_FLOAT_EQ(b.y, kA4Height / 2 - c.dh / 2 - 10);
    }
    // Small enough to keep its 24 points and centred on the row: 288 + 12 = 300. The next one, 60
    // by 40, is halved to 30 by 20.
    const Box t24 = ThumbnailBox(300, 24, 24);
    EXPECT_FLOAT_EQ(t24.w, 24);
    EXPECT_FLOAT_EQ(t24.x, 676);
    EXPECT_FLOAT_EQ(t24.y, 288);
    const Box t60 = ThumbnailBox(300, 60, 40);
    EXPECT_FLOAT_EQ(t60.w, 30);
    EXPECT_FLOAT_EQ(t60.h, 20);
    // 120 becomes 96, a factor of 0.8, and the middle of the logo lies 30 below the top edge.
    const Box header = HeaderPictureBox(kA4Height, 120, 47);
    EXPECT_FLOAT_EQ(header.w, 96);
    EXPECT_FLOAT_EQ(header.y + header.h / 2, kA4Height - 30);
}

// The plan lists a heading and then its rows, group after group: Zeta and its row, then beta and
// its three rows, six items in all.
TEST(PdfLayout, RowsStepByTheirThumbnailAndGroupsComeInOrdinalOrder) {
    PdfPage page;
    page.MainPicture = Picture(400, 300, Qt::gray);
    page.AddTileInfo(QStringLiteral("beta"), Tile(QStringLiteral("a 24"), Picture(24, 24, Qt::red)));
    page.AddTileInfo(QStringLiteral("beta"), Tile(QStringLiteral("b 60x40"), Picture(60, 40, Qt::red)));
    page.AddTileInfo(QStringLiteral("beta"), Tile(QStringLiteral("c none")));
    page.AddTileInfo(QStringLiteral("Zeta"), Tile(QStringLiteral("z")));
    const PagePlan plan = PlanTileList(page, kA4Height);
    ASSERT_EQ(plan.sheets, 1);
    ASSERT_EQ(plan.items.size(), 6u);
    // The snapshot is 300 high and centred 10 below the middle, so its top edge is at half the
    // height + 150 - 10. The first heading sits 30 under that, at about 407.6.
    const float y0 = kA4Height / 2 + 150 - 40;
    EXPECT_EQ(plan.items[0].text, QStringLiteral("Zeta"));  // upper case before lower case
    EXPECT_FLOAT_EQ(plan.items[0].y, y0);
    EXPECT_FLOAT_EQ(plan.items[2].y, y0 - 42 - 21);  // after a row without picture, then the group gap
    EXPECT_EQ(plan.items[2].text, QStringLiteral("beta"));
    // The step down follows the thumbnail as drawn, so the 60 by 40 picture counts with 20 and not
    // with 40.
    EXPECT_FLOAT_EQ(plan.items[3].y - plan.items[4].y, 26);  // 24 + 2
    EXPECT_FLOAT_EQ(plan.items[4].y - plan.items[5].y, 22);  // 20 + 2
}

// Thirty rows do not fit beside one snapshot, so the plan has to spread them over three sheets. No
// row may go below the lowest position, and each sheet starts with the group's name.
TEST(PdfLayout, ALongListGoesOnOnANewPageUnderItsGroupName) {
    PdfPage page;
    page.MainPicture = Picture(1200, 900, Qt::gray);
    for (int i = 0; i < 30; ++i) page.AddTileInfo(QStringLiteral("G"), Tile(QStringLiteral("tile %1").arg(i, 2, 10, QChar('0'))));
    const PagePlan plan = PlanTileList(page, kA4Height);
    EXPECT_EQ(plan.sheets, 3);
    int names = 0;
    for (const auto& item : plan.items) {
        if (item.kind == TileListItem::Kind::GroupName) {
            ++names;
            continue;
        }
        EXPECT_GE(item.y, kLowestRowY) << item.text.toStdString();
    }
    EXPECT_EQ(names, 3);  // repeated at the top of each continuation
    // Sheets count from 0, so this is the first item of the second one. It must be the repeated
    // heading, at the height where continuations begin.
    const auto second = std::find_if(plan.items.begin(), plan.items.end(), [](const auto& i) { return i.sheet == 1; });
    ASSERT_NE(second, plan.items.end());
    EXPECT_EQ(second->kind, TileListItem::Kind::GroupName);
    EXPECT_FLOAT_EQ(second->y, ContinuationStart(kA4Height));
}

TEST(PdfLayout, WithoutASnapshotTheListStartsUnderTheBand) {
    PdfPage page;
    page.AddTileInfo(QStringLiteral("G"), Tile(QStringLiteral("t")));
    const PagePlan plan = PlanTileList(page, kA4Height);
    // With no snapshot to line up with, the heading goes to 595.276 - 65 - 25 = 505.276.
    EXPECT_FLOAT_EQ(plan.items.at(0).y + 25, kA4Height - 65);
}

TEST_F(PdfWriterTest, ThreeSnapshotsMakeAValidA4LandscapeReport) {
    const fs::path file = dir_ / "report.pdf";
    // The second argument says whether to open the file afterwards; false keeps xdg-open out of
    // this test.
    const PdfWriteResult result = ThreeSnapshots().WritePdf(file, false);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sheetCount, 3);

    // qpdf reads the structure of the file and ends with 0 only if it has neither errors nor
    // warnings.
    const auto check = RunTool("qpdf", {"--check", QString::fromStdString(file.string())});
    EXPECT_EQ(check.exitCode, 0) << check.out;

    const auto info = RunTool("pdfinfo", {QString::fromStdString(file.string())});
    ASSERT_EQ(info.exitCode, 0) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +3\n"))) << info.out;
    // The digits after 595.27 are left open, so the check does not hang on how the tool rounds the
    // height.
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size: +841.89 x 595.27[0-9]* pts \\(A4\\)"))) << info.out;

    const auto text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(file.string()), "-"});
    ASSERT_EQ(text.exitCode, 0) << text.out;
    for (const char* expected : {"Page 1/3", "Page 2/3", "Page 3/3", "Bianco Mat 0", "Bianco Mat 2", "Amiche Grafit",
                                 "Szary Dekor", "www.tessavo.example"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    // Windows-1250 texts through the CP1250 encoder.
    EXPECT_EQ(Count(text.out, "Łazienka Zażółć"), 3) << text.out;
    // One heading a page, although two tiles were added under this name: equal names share a
    // group.
    EXPECT_EQ(Count(text.out, "Paradyż"), 3);
    // Groups in ordinal order: "Paradyż" before "atlas".
    EXPECT_LT(text.out.find("Paradyż"), text.out.find("atlas"));

    // Per page: the header logo (a PNG with its alpha mask), the snapshot and two thumbnails.
    const auto images = RunTool("pdfimages", {"-list", QString::fromStdString(file.string())});
    ASSERT_EQ(images.exitCode, 0) << images.out;
    // The spaces are part of the search. They match the padded width and height columns of the
    // listing, so the numbers cannot be found inside other ones.
    EXPECT_EQ(Count(images.out, " 1200   900 "), 3) << images.out;
    EXPECT_EQ(Count(images.out, "  120    47 "), 6) << images.out;  // image and smask
    EXPECT_EQ(Count(images.out, "   60    40 "), 3) << images.out;
    EXPECT_EQ(Count(images.out, "   24    24 "), 3) << images.out;

    // The temporary pictures went with their private folder.
    EXPECT_TRUE(FilesBelow(cacheDir_.path() / "tessavo").empty());
    // Relative names, so this looks in the working folder, where the pictures must not appear
    // either.
    for (const char* name : {"_temp_1.png", "_temp_2.jpg", "_temp_3.jpg"}) EXPECT_FALSE(fs::exists(name));
}

// Two pages are added but three sheets come out, because the first page's list runs over. The
// labels must count sheets, so the total has to be known before the first label is written.
TEST_F(PdfWriterTest, ContinuationPagesAreNumberedThrough) {
    PdfDocCreator doc;
    auto first = Page(0, QStringLiteral("Kitchen"));
    first->MainPicture = Picture(800, 600, Qt::darkCyan);
    for (int i = 0; i < 20; ++i)
        first->AddTileInfo(QStringLiteral("Producer"), Tile(QStringLiteral("Tile %1").arg(i, 2, 10, QChar('0')), Picture(24, 24, Qt::gray)));
    doc.AddPage(std::move(first));
    auto second = Page(1, QStringLiteral("Kitchen"));
    second->MainPicture = Picture(800, 600, Qt::darkYellow);
    second->AddTileInfo(QStringLiteral("Producer"), Tile(QStringLiteral("Last")));
    // Too long for its box: cut off there, which is no error.
    second->AddTileInfo(QStringLiteral("Producer"), Tile(QStringLiteral("Long ").repeated(60)));
    doc.AddPage(std::move(second));

    const fs::path file = dir_ / "long.pdf";
    const PdfWriteResult result = doc.WritePdf(file, false);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sheetCount, 3);
    const auto text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(file.string()), "-"});
    for (int i = 0; i < 20; ++i) {
        // Two digits, so that no name is the beginning of another. Exactly one hit each means that
        // the page break neither lost nor repeated a row.
        const std::string name = QStringLiteral("Tile %1").arg(i, 2, 10, QChar('0')).toStdString();
        EXPECT_EQ(Count(text.out, name), 1) << name;
    }
    for (const char* label : {"Page 1/3", "Page 2/3", "Page 3/3"}) EXPECT_EQ(Count(text.out, label), 1) << label;
    EXPECT_EQ(RunTool("qpdf", {"--check", QString::fromStdString(file.string())}).exitCode, 0);
}

TEST_F(PdfWriterTest, AFailureSaysWhatFailedAndKeepsTheOldFile) {
    const fs::path file = dir_ / "report.pdf";
    // Recognisable contents: if the writer touched the target before it was sure of success, the
    // comparison below would fail.
    writeFile(file, "OLD REPORT");
    PdfDocCreator doc = ThreeSnapshots();
    doc.EncodingName = QStringLiteral("NO-SUCH-ENCODING");
    const PdfWriteResult badEncoder = doc.WritePdf(file, false);
    EXPECT_FALSE(badEncoder.ok);
    EXPECT_TRUE(badEncoder.error.contains(QStringLiteral("text encoding"))) << badEncoder.error.toStdString();
    EXPECT_EQ(readFile(file), "OLD REPORT");

    // A missing folder is an error and is not created, as the listing at the end also shows.
    const PdfWriteResult noFolder = ThreeSnapshots().WritePdf(dir_ / "missing" / "r.pdf", false);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_TRUE(noFolder.error.contains(QStringLiteral("could not be saved"))) << noFolder.error.toStdString();
    EXPECT_TRUE(FilesBelow(cacheDir_.path() / "tessavo").empty());
    // The old report is the one entry left, so neither failure leaves a partly written file beside
    // it.
    EXPECT_EQ(FilesBelow(dir_.path()), std::vector<fs::path>{file});
}

TEST_F(OpenFileTest, TheNewFileIsHandedToTheDesktopOrAMessageSaysNothingCanShowIt) {
    // Written with the open flag: xdg-open gets the file's whole path.
    const fs::path file = dir_ / "open me.pdf";
    ASSERT_TRUE(ThreeSnapshots().WritePdf(file, true).ok);
    QElapsedTimer waited;
    waited.start();
    // xdg-open runs on its own after WritePdf has returned, so the test waits until its arguments
    // are there. When the file is missing, file_size returns the largest value, which is above 0;
    // the error code decides, and it is read after the call has set it.
    auto written = [&] {
        std::error_code ec;
        return fs::file_size(stub_ / "args", ec) > 0 && !ec;
    };
    while (!written() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The stub prints one argument a line. A single line with the space in it proves that the path
    // was passed as one argument.
    EXPECT_EQ(readFile(stub_ / "args"), file.string() + "\n");
    fs::remove(stub_ / "args");
    ASSERT_TRUE(ThreeSnapshots().WritePdf(dir_ / "quiet.pdf", false).ok);

    // What each exit code must lead to: whether the file counts as shown, and whether a message
    // appears. The two are not opposites: code 1 means not shown, but no message either.
    struct Case {
        const char* exit;  // nullptr: no xdg-open
        bool shown, said;
    } const cases[] = {
        {"0", true, false},
        {"3", false, true},   // no program for PDF files
        {"4", false, true},   // the program found failed
        {"1", false, false},  // the viewer's own code, after it ran
        {nullptr, false, true},
    };
    for (const Case& c : cases) {
        // Messages pile up over the cases, so each one is judged by how many were added.
        const std::size_t before = dialogs_.messages().size();
        const std::optional<bool> shown = Open(file, c.exit);
        ASSERT_TRUE(shown.has_value()) << (c.exit ? c.exit : "none");
        EXPECT_EQ(*shown, c.shown) << (c.exit ? c.exit : "none");
        ASSERT_EQ(dialogs_.messages().size(), before + (c.said ? 1 : 0)) << (c.exit ? c.exit : "none");
        if (!c.said) continue;
        const tessavo::ui::MessageRequest said = dialogs_.messages().back();
        EXPECT_EQ(said.textNumber, 361);
        EXPECT_EQ(said.style, tessavo::ui::MessageStyle::Information) << "the file was saved";
        EXPECT_TRUE(said.text.contains(QString::fromStdString(file.string()))) << said.text.toStdString();
        // The placeholder must have been replaced by the path, not left in the text.
        EXPECT_FALSE(said.text.contains("%1"));
    }
}

TEST_F(PdfWriterTest, AnEmptyDocumentIsStillAFile) {
    // The snapshot window writes nothing without pages; the writer itself makes a valid file.
    const fs::path file = dir_ / "empty.pdf";
    ASSERT_TRUE(PdfDocCreator().WritePdf(file, false).ok);
    EXPECT_EQ(RunTool("qpdf", {"--check", QString::fromStdString(file.string())}).exitCode, 0);
}


TEST_F(PdfWriterTest, TextsTooLongForTheirPlaceAreCutAndStayOnThePage) {
    PdfDocCreator doc;
    // END closes each text that is too long, so finding it later would mean that the text was not
    // cut.
    auto page = Page(0, QStringLiteral("Title ").repeated(40) + QStringLiteral("END"));
    page->Footer = QStringLiteral("Footer ").repeated(40) + QStringLiteral("END");
    page->AddTileInfo(QStringLiteral("Group ").repeated(20) + QStringLiteral("END"), Tile(QStringLiteral("Short")));
    doc.AddPage(std::move(page));
    const fs::path file = dir_ / "long-texts.pdf";
    const PdfWriteResult result = doc.WritePdf(file, false);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(RunTool("qpdf", {"--check", QString::fromStdString(file.string())}).exitCode, 0);

    // Every word inside the page, the page label clear of the footer, and
    // the cut texts marked.
    const auto boxes = RunTool("pdftotext", {"-bbox", QString::fromStdString(file.string()), "-"});
    ASSERT_EQ(boxes.exitCode, 0) << boxes.out;
    // Takes the left edge, the right edge and the word itself; the vertical positions are matched
    // but not kept.
    const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="[-0-9.]+" xMax="([-0-9.]+)" yMax="[-0-9.]+">([^<]*)</word>)re");
    int words = 0;
    double labelEnd = 0, footerStart = 1e9;
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word); it != std::sregex_iterator(); ++it) {
        const double x0 = std::stod((*it)[1]), x1 = std::stod((*it)[2]);
        const std::string text = (*it)[3];
        ++words;
        EXPECT_GE(x0, 0.0) << text;
        // The page is 841.89 wide; the limit is rounded up slightly to allow for the tool's own
        // rounding.
        EXPECT_LE(x1, 841.9) << text;
        // The tool splits the label at its space, so the right edge of "1/1" is where the label
        // ends. The footer's start is the leftmost of its many words.
        if (text == "1/1") labelEnd = x1;
        if (text.rfind("Footer", 0) == 0) footerStart = std::min(footerStart, x0);
    }
    // Without any match the loop would have checked nothing and still passed.
    EXPECT_GT(words, 10) << boxes.out;
    EXPECT_LT(labelEnd, footerStart);
    const auto text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", QString::fromStdString(file.string()), "-"});
    EXPECT_EQ(text.out.find("END"), std::string::npos) << text.out;
    // One mark each for the title, the footer and the group name.
    EXPECT_GE(Count(text.out, "..."), 3) << text.out;
}
