// The report commands on a furnished, tiled room on EGL: the report's lists
// and totals, the snapshots of the view with the tiles they show and their
// PDF (checked with qpdf and poppler's tools), the capture (also of the
// lighting view), the view saved as a BMP file and printed into a PDF file,
// and the cupboard valuation's table.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <GL/gl.h>

#include <chrono>
#include <fstream>
#include <regex>

#include "app/commands/Report.h"
#include "app/commands/ReportCupboardQuote.h"
#include "app/commands/ReportPictures.h"
#include "app/commands/ReportSnapshots.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "document/TileReport.h"
#include "platform/ui/DialogSeam.h"
#include "reports/ReportFormats.h"
#include "reports/ReportModel.h"
#include "reports/pdf/PdfDocCreator.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/tiles_fixture.h"
#include "tests/reports/pdf_tools.h"
#include "view3d/PhotoHook.h"
#include "tests/document/document_access.h"

namespace {

using tessavo::test::RunTool;
using tessavo::ui::ScriptedDialogs;

// Decodes the path's raw bytes with Qt's file name encoding, so that a path made with
// std::filesystem and one handed to QFile, QPrinter or a tool name the same file.
QString Q(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

// Splits a tool's output at its newlines. Empty lines are kept, but text after the last newline is
// dropped: "a\nb" gives only "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // `end` gets its value in the condition, before the body reads it; `start` then steps over the
    // newline found, so no line carries one.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The lighting view of a photo renderer that paints everything magenta.
class MagentaPhoto : public TPhotoHook {
public:
    bool IsSupported() override { return true; }
    void SetBrightness(float) override {}
    bool PrepareScene(TMyOpenGL&) override { return true; }
    // A clear needs no geometry and covers the target whatever the camera shows, so a test may
    // probe arbitrary pixels for magenta. The clear colour stays magenta in the GL state: a normal
    // frame that follows has to set its own.
    void RenderPhoto(TMyOpenGL&) override {
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

class ReportCommands : public tilestest::TilesGL {
protected:
    // Neither side is a multiple of eight: 321 = 40 * 8 + 1 and 243 = 30 * 8 + 3. Captures
    // therefore come out at 320 x 240, the size that the snapshot, BMP and PDF tests below look
    // for; change one and those numbers change too.
    ReportCommands() : TilesGL(321, 243) {}

    // The room seen from inside: wall 0 ahead, the floor below.
    void LookAtWall0() {
        Kamera& camera = View()->GetCamera();
        camera.SetEye(Punkt(-2.0, 2.8, 1.5));
        // Ahead along -y and tilted down by about 24 degrees (0.45 down for 1 ahead), which brings
        // both the floor and the wall into view. Its length is about 1.097, so it is divided by n
        // before the camera gets it.
        const Punkt d(0.0, -1.0, -0.45);
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        camera.SetDirection(Punkt(d.x / n, d.y / n, d.z / n));
        camera.SetDistance(2.8);
        camera.SetFieldOfView(60.0);
        // Has to come after SetDirection, since the up vector depends on where the camera looks.
        camera.UpdateUpVector();
    }
    // The tiles of tests/document/report_data_room_gl_test.cpp: the floor by
    // area (11 m2), its inner zone of 1 m2 by the piece (25 pieces), wall 0's
    // lower band.
    void TiledRoom() {
        BuildRoom(true);
        // A square with sides of 1000 mm, which is the 1 m2 of the inner zone.
        const Point3 zone[4] = {doctest::P(1000, 1000), doctest::P(2000, 1000), doctest::P(2000, 2000),
                                doctest::P(1000, 2000)};
        // The index wraps with % 4, so the last segment runs from corner 3 back to corner 0 and
        // closes the square; an open outline would not bound a zone.
        for (int i = 0; i < 4; ++i) TObjectsManagerTestAccess::Project(*doc).Walls()->AddSegment(zone[i], zone[(i + 1) % 4], 1, 0, 2600, 2);
        // The new segments divide the floor only once the scene is rebuilt, and LayOnFloor(1, ...)
        // below addresses the zone they enclose.
        doc->SceneFollower().RebuildScene();
        // Switches Sand to counting by the piece; the report then gives its quantity as "25 pcs"
        // where White and Blue have m2.
        Tile("Sand")->countingMethod = 1;
        LayOnFloor(0, Tile("White"));
        LayOnFloor(1, Tile("Sand"));
        // Blue goes on two zones of the same wall. The report has to add them up in one row, and a
        // snapshot has to list the tile once.
        Lay(0, "SCIANA_PLYTKI", Tile("Blue"));
        Lay(0, "SCIANA_KOLOR", Tile("Blue"));
        LookAtWall0();
    }
    // An element database with two categories and two colour schemes.
    void Database() {
        // The database is filled completely while this pointer owns it and is handed to the
        // document at the end. The lambda below holds `base` by reference, so it must not be
        // called after the move.
        auto base = std::make_unique<TElemBase>(nullptr);
        auto group = [&](const char* name, int id) {
            auto g = std::make_unique<TTreeStruct>();
            g->Id = id;
            base->Groups.emplace_back(name, std::move(g));
        };
        // The ids are what ties elements to categories: an element whose GroupId is the text "7"
        // is listed under Bath, one with "8" under Kitchen.
        group("Bath", 7);
        group("Kitchen", 8);
        base->ColourSchemes = std::make_unique<TKolorystykiList>();
        TKolorystyka oak;
        oak.Id = 5;
        oak.Name = "Oak";
        // Prices of schemes are text. This one has a decimal comma and must be read as 12.5, while
        // "on request" further down cannot be read as a number at all.
        oak.Price = "12,5";
        base->ColourSchemes->Add(oak);
        TKolorystyka ash;
        ash.Id = 6;
        ash.Name = "Ash";
        ash.Price = "on request";
        base->ColourSchemes->Add(ash);
        doc->Services().SetElementDatabase(std::move(base));
    }
    // Makes a new catalogue entry on each call and places it once, at y 1500. `group` is a
    // category id as text; an id that the database lacks leaves the element without a category.
    // With the defaults of -1 the entry keeps its own cupboard type and the placed element gets
    // scheme id -1.
    TElementEx* Furnish(const char* name, const char* group, float price, double x, int cupboardType = -1,
                        int scheme = -1) {
        doctest::TestElement* e = Catalogue(name, doctest::SlabModel("M", {"A"}, 400, 400, 400));
        e->GetBaseData()->GroupId = group;
        e->GetBaseData()->Price = price;
        if (cupboardType >= 0) e->GetBaseData()->CupboardType = cupboardType;
        TElementEx* placed = Place(e, x, 1500);
        // The scheme belongs to the placed element, not to the catalogue entry, whose price stays
        // as given. That is how a cupboard with price 99 can be reported at the price of its
        // scheme.
        placed->ColourSchemeId = scheme;
        return placed;
    }
    QImage Pixels() { return tessavo::app::CaptureViewBitmap(*doc); }

    tessavo::test::TempDir out;
};

TEST_F(ReportCommands, TheReportListsElementsTilesAndTexturesWithTheirTotals) {
    Database();
    TiledRoom();
    // One catalogue entry placed three times below, unlike Furnish, which makes an entry per call.
    // The report joins the three into one row with quantity 3 and 3 * 250 = 750.
    TElement* tub = Catalogue("Tub", doctest::SlabModel("T", {"A"}, 400, 400, 400));
    tub->GetBaseData()->GroupId = "7";
    tub->GetBaseData()->Price = 250.0f;
    for (double x : {600.0, 1200.0, 1800.0}) Place(tub, x, 2500);
    Furnish("Stool", "7", 0.0f, 2400);
    Furnish("cab", "8", 99.0f, 3000, 8, 5);  // priced by its scheme "Oak": 12.5
    Furnish("cab", "8", 99.0f, 3400, 8, 6);  // "Ash" is "on request": no price
    Furnish("Lamp", "x", 40.0f, 3700);       // no category
    TTeksturaElementu* marble = TextureFile("marble.jpg", qRgb(230, 230, 220));
    doc->Edits().Model().Walls()->WallTextures->Add(marble, 0, "SCIANA_GORA");
    doc->SceneFollower().RebuildScene();
    // Show comes after the rebuild because it looks up mesh 2 and its zone in the scene as it then
    // stands.
    Show(Mesh(2), ZoneIndex(2, "SCIANA_GORA"), marble);

    const tessavo::app::ReportContent content = tessavo::app::BuildReportContent(*doc);
    const auto& e = content.model.elementRows;
    using Cells = std::array<std::string, 4>;
    // Fatal on failure, since the checks below index e[0] to e[5] and `row` falls back on
    // e.front(). The eight placed elements give six rows: door, Lamp, Tub (three of them), Stool,
    // Oak and Ash.
    ASSERT_EQ(e.size(), 6u);
    auto row = [&](const std::string& name) -> const tessavo::reports::ReportRow& {
        for (const auto& r : e)
            if (r.cells[0] == name) return r;
        // A missing name fails the test but still returns a valid reference, so the remaining
        // checks can run and report.
        ADD_FAILURE() << "no row " << name;
        return e.front();
    };
    // Sorted by group: none (the room's door, free, and the lamp), Bath, Kitchen.
    const std::vector<std::string> groups{e[0].caption, e[1].caption, e[2].caption,
                                          e[3].caption, e[4].caption, e[5].caption};
    EXPECT_EQ(groups, (std::vector<std::string>{"", "", "Bath", "Bath", "Kitchen", "Kitchen"}));
    EXPECT_EQ(row("door").cells, (Cells{"door", "1", "", ""}));
    EXPECT_EQ(row("Lamp").cells, (Cells{"Lamp", "1", " 40.00 ", " 40.00 "}));
    EXPECT_EQ(row("Tub").caption, "Bath");
    EXPECT_EQ(row("Tub").cells, (Cells{"Tub", "3", " 250.00 ", " 750.00 "}));
    // Compares pointers: the row refers to the catalogue entry's own base data, not to a copy.
    EXPECT_EQ(row("Tub").data, tub->GetBaseData());
    // A price of 0 shows as empty cells, not as " 0.00 ".
    EXPECT_EQ(row("Stool").cells, (Cells{"Stool", "1", "", ""}));
    EXPECT_EQ(row("Oak").caption, "Kitchen");
    // A cupboard with a colour scheme is listed under the scheme's name and price; neither "cab"
    // nor its 99.00 appears.
    EXPECT_EQ(row("Oak").cells, (Cells{"Oak", "1", " 12.50 ", " 12.50 "}));
    // The unreadable price is replaced by a fixed text, and the row's total stays empty so that it
    // adds nothing to the sum.
    EXPECT_EQ(row("Ash").cells, (Cells{"Ash", "1", std::string(tessavo::reports::kUnreadablePriceText), ""}));
    // 40 for the lamp + 750 for the tubs + 12.50 for Oak = 802.50; the door, the stool and Ash add
    // nothing.
    EXPECT_EQ(content.model.elementTotalText, " 802.50 ");
    EXPECT_DOUBLE_EQ(content.elementsTotal, 802.5);

    // Tiles at 10 a unit: White 11 m2 (110), Sand 25 pieces (250), Blue on
    // wall 0's bands: 3.72 -> 4 and 4.57 -> 5 m2 (90); then the texture.
    const auto& t = content.model.tileRows;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].caption, "Maker");
    EXPECT_EQ(t[0].cells, (Cells{"White", " 10.00 ", "11 m2", " 110.00 "}));
    EXPECT_EQ(t[1].cells, (Cells{"Sand", " 10.00 ", "25 pcs", " 250.00 "}));
    EXPECT_EQ(t[2].cells, (Cells{"Blue", " 10.00 ", "9 m2", " 90.00 "}));
    EXPECT_EQ(t[0].data, Tile("White"));
    EXPECT_EQ(t[3].caption, "Wall");
    EXPECT_EQ(t[3].cells[0], "marble.jpg");
    EXPECT_EQ(t[3].cells[1], "");
    // The expected area is taken from the zone itself and formatted by the report's own function,
    // so the check holds whatever the wall measures. The divisor 1e6 turns mm2 into m2.
    EXPECT_EQ(t[3].cells[2], tessavo::reports::FormatQuantity(Zone(2, "SCIANA_GORA")->GetSurfaceArea(1e6)) + " m2");
    EXPECT_EQ(t[3].data, nullptr);
    // 110 + 250 + 90 = 450; the texture has no price and leaves the sum alone.
    EXPECT_EQ(content.model.tileTotalText, " 450.00 ");

    // Outside the designer every element stands at the top of the tree.
    ASSERT_EQ(content.model.tree.size(), 8u);
    for (std::size_t i = 0; i < content.model.tree.size(); ++i) {
        auto* placed = static_cast<TElementEx*>(doc->Edits().Model().Elements()->GetAt(static_cast<unsigned>(i)));
        EXPECT_EQ(content.model.tree[i].element, doc->Services().ElementId(placed)) << "in list order";
        EXPECT_TRUE(content.model.tree[i].children.empty());
    }
    // The tree has an entry for each placed element, so the tubs that share one row in the list
    // appear three times here.
    EXPECT_EQ(std::count_if(content.model.tree.begin(), content.model.tree.end(),
                            [](const auto& i) { return i.text == "Tub ( 250.00 )"; }),
              3);
    EXPECT_FALSE(content.cupboardMode);
}

TEST_F(ReportCommands, AnEmptyProjectGivesEmptyListsAndTotals) {
    // Without the argument that TiledRoom passes, the room has no door, which would otherwise take
    // a row and a place in the tree.
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    const tessavo::app::ReportContent content = tessavo::app::BuildReportContent(*doc);
    EXPECT_TRUE(content.model.elementRows.empty());
    EXPECT_TRUE(content.model.tileRows.empty());
    EXPECT_TRUE(content.model.tree.empty());
    // With no rows the totals are empty texts, not zeros.
    EXPECT_EQ(content.model.elementTotalText, "");
    EXPECT_EQ(content.model.tileTotalText, "");
}

TEST_F(ReportCommands, TheCaptureKeepsTheBottomLeftOfTheViewInWholeEights) {
    TiledRoom();
    TElementEx* tub = Furnish("Tub", "7", 1.0f, 2000);
    doc->SceneFollower().RebuildScene();
    // Something has to be selected first, or the check for -1 after the capture would prove
    // nothing.
    doc->Services().SetSelected(tub);
    // The view as shown (a report's picture frames the room first).
    const QImage shot = tessavo::app::CaptureViewBitmap(*doc, 1.0f, false);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(320, 240)) << "321 x 243 cut to whole eights";
    EXPECT_EQ(shot.format(), QImage::Format_RGB888);
    EXPECT_EQ(View()->State().SelectedId(), -1) << "nothing selected afterwards";
    // The rows kept are the bottom ones: the last row of the capture is the
    // last row of a full frame.
    const QImage full = View()->RenderToImage(false);
    ASSERT_EQ(full.height(), 243);
    // Row 239 of 240 against row 242 of 243: the three surplus rows are cut from the top, and the
    // surplus column from the right, so x stays the same. The full frame is converted to the
    // capture's format before the colours are compared.
    EXPECT_EQ(shot.pixel(10, 239), full.convertToFormat(QImage::Format_RGB888).pixel(10, 242));

    // Both sides are rounded down to a multiple of eight: 1317 = 164 * 8 + 5 gives 1312, and 855 =
    // 106 * 8 + 7 gives 848. A side under eight rounds to 0 and makes the whole picture empty, so
    // 7 x 100 gives 0 x 0 and not 0 x 96.
    struct Case {
        QSize in, out;
    } const cases[] = {{{1317, 855}, {1312, 848}}, {{8, 8}, {8, 8}}, {{7, 100}, {0, 0}}, {{64, 48}, {64, 48}}};
    for (const Case& c : cases) {
        QImage p(c.in, QImage::Format_RGB32);
        p.fill(Qt::gray);
        EXPECT_EQ(tessavo::app::CropToMultipleOf8(p).size(), c.out) << c.in.width() << " x " << c.in.height();
    }
}

TEST_F(ReportCommands, ACaptureOfTheLightingViewIsThePhotoShown) {
    TiledRoom();
    MagentaPhoto photo;
    View()->SetPhotoHook(&photo);
    ASSERT_TRUE(View()->RenderLitScene());
    const QImage lit = Pixels();
    ASSERT_FALSE(lit.isNull());
    EXPECT_EQ(lit.pixel(100, 100), qRgb(255, 0, 255));
    EXPECT_EQ(lit.pixel(5, 235), qRgb(255, 0, 255));
    // The next normal frame ends the lighting view.
    View()->Render(true, false);
    EXPECT_NE(Pixels().pixel(100, 100), qRgb(255, 0, 255));
    // `photo` is a local and dies at the end of this body, before the fixture's view does, so the
    // view must let go of the pointer here.
    View()->SetPhotoHook(nullptr);
}

TEST_F(ReportCommands, SnapshotsKeepTheTilesInViewOnceAndDropPicturesWithout) {
    TiledRoom();
    Lay(0, "FRAMUGA_PLYTKI", Tile("Decor"));  // the door's reveals: left out
    tessavo::app::SnapshotStore store;
    // Returns true only when a picture was stored. Further down, a view without tiles returns
    // false and leaves the count as it was.
    ASSERT_TRUE(tessavo::app::TakeSnapshot(*doc, store));
    ASSERT_EQ(store.Count(), 1);
    std::vector<QString> names;
    for (const auto& t : store.Items()[0].tiles) {
        names.push_back(t.name);
        EXPECT_EQ(t.group, "Maker");
        EXPECT_FALSE(t.thumbnail.isNull()) << t.name.toStdString();
    }
    // Sorted so that the comparison does not depend on the order in which the tiles were
    // collected.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString>{"Blue", "Sand", "White"})) << "Blue on two bands once; no Decor";
    EXPECT_EQ(store.Items()[0].picture.size(), QSize(320, 240));

    // Looking up at the ceiling's side of the room from above: no tile in view.
    Kamera& camera = View()->GetCamera();
    camera.SetEye(Punkt(-2.0, 1.5, 20.0));
    camera.SetDirection(Punkt(0.0, 0.0, 1.0));
    camera.UpdateUpVector();
    EXPECT_FALSE(tessavo::app::TakeSnapshot(*doc, store));
    EXPECT_EQ(store.Count(), 1);

    // Without a tile catalogue nothing is collected.
    LookAtWall0();
    EXPECT_FALSE(tessavo::app::CollectVisibleTiles(*doc).empty());
    // The first call removes the one snapshot; index 0 is then out of range, which Remove answers
    // with false.
    EXPECT_TRUE(store.Remove(0));
    EXPECT_FALSE(store.Remove(0));
}

TEST_F(ReportCommands, TheSnapshotPdfIsWrittenOnlyWhenAFileIsChosen) {
    TiledRoom();
    tessavo::app::SnapshotStore store;
    // An empty store is reported before any file dialog comes up; the scripted dialogs are not
    // even set up yet.
    EXPECT_EQ(tessavo::app::ExportSnapshotsPdf(store, "Kitchen", "www.example.com", false),
              tessavo::app::PdfExportResult::NoSnapshots);
    ASSERT_TRUE(tessavo::app::TakeSnapshot(*doc, store));
    ASSERT_TRUE(tessavo::app::TakeSnapshot(*doc, store));

    // Stands in for the user: answers are queued before the call that needs them and used up in
    // order, while the dialogs and messages that came up are recorded for the checks.
    ScriptedDialogs dialogs;
    dialogs.cancelNextFile();
    EXPECT_EQ(tessavo::app::ExportSnapshotsPdf(store, "Kitchen", "www.example.com", false),
              tessavo::app::PdfExportResult::Cancelled);
    EXPECT_EQ(store.Count(), 2) << "a cancelled save keeps the snapshots";

    // A name that cannot be written (a folder) is refused and asked again.
    std::filesystem::create_directories(out / "taken.pdf");
    // Both picks serve the single export below: the folder's name is refused with message 19, and
    // the dialog that follows takes "tiles".
    dialogs.pickNextFile(out / "taken.pdf");
    dialogs.pickNextFile(out / "tiles");
    ASSERT_EQ(tessavo::app::ExportSnapshotsPdf(store, "Kitchen", "www.example.com", false),
              tessavo::app::PdfExportResult::Written);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 19);
    // One dialog from the cancelled export and two from this one.
    EXPECT_EQ(dialogs.fileDialogs().size(), 3u);
    EXPECT_EQ(dialogs.fileDialogs().back().filter, "Pdf (*.pdf)");
    EXPECT_EQ(store.Count(), 0) << "a written report empties the store";

    // The name picked was "tiles"; the export added the extension.
    const QString pdf = Q(out / "tiles.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // qpdf ends with 0 only if it found neither errors nor warnings.
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}).exitCode, 0);
    const std::string info = RunTool("pdfinfo", {pdf}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\\n"))) << info;
    // A4 in landscape, in points of 1/72 inch: 297 mm is 841.89 and 210 mm is 595.276.
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +841\\.89 x 595\\.276"))) << info;
    const std::string text = RunTool("pdftotext", {"-layout", pdf, "-"}).out;
    for (const char* want : {"Kitchen", "Maker", "White", "Sand", "Blue", "Page 1/2", "Page 2/2", "www.example.com"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Per page: the logo, the snapshot and three thumbnails.
    const std::string images = RunTool("pdfimages", {"-list", pdf}).out;
    // Per page: the logo (with its transparency mask), the snapshot, three thumbnails.
    int pageOne = 0, snapshots = 0;
    for (const std::string& line : Lines(images)) {
        // The columns start with page, number and type, so this counts the images and masks of
        // page 1. The table's heading has no digits there and does not match.
        if (std::regex_search(line, std::regex("^ +1 +\\d+ (image|smask) "))) ++pageOne;
        // Width and height follow the type, so the snapshots are recognised by the size of the
        // capture, on whichever page they are.
        if (std::regex_search(line, std::regex(" image +320 +240 "))) ++snapshots;
    }
    EXPECT_EQ(pageOne, 2 + 1 + 3) << images;
    EXPECT_EQ(snapshots, 2) << images;
}

TEST_F(ReportCommands, TheViewIsSavedAsA24BitBmpUnderTheChosenName) {
    TiledRoom();
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(out / "view.jpg");
    ASSERT_TRUE(tessavo::app::SaveViewAsBitmap(*doc, "Kitchen"));
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, _TLUM.GetText(90));
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, std::filesystem::path("Kitchen.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out / "view.jpg"));
    std::ifstream in(out / "view.bmp", std::ios::binary);
    ASSERT_TRUE(in);
    // The 14 bytes of the BMP file header and the 40 of the info header, which hold all the fields
    // read below.
    std::string header(54, '\0');
    in.read(header.data(), 54);
    EXPECT_EQ(header.substr(0, 2), "BM");
    // Reads a little-endian number from its highest byte down: 320 is stored as 64, 1, 0, 0 and
    // builds up as 0, 0, 1, 1 * 256 + 64. The cast keeps bytes above 127 from counting as
    // negative.
    auto le = [&](int at, int bytes) {
        int v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(header[at + i]);
        return v;
    };
    // Width is at byte 18, height at 22 and bits per pixel at 28.
    EXPECT_EQ(le(18, 4), 320);
    EXPECT_EQ(le(22, 4), 240);
    EXPECT_EQ(le(28, 2), 24);

    // Only the last extension is replaced, so "b.c.png" keeps its "b.c"; a name without one gets
    // ".bmp" added.
    struct Case {
        const char* chosen;
        const char* written;
    } const names[] = {{"/a/view.jpg", "/a/view.bmp"}, {"/a/view", "/a/view.bmp"}, {"/a/b.c.png", "/a/b.c.bmp"}};
    for (const Case& c : names) EXPECT_EQ(tessavo::app::BitmapFileName(c.chosen), c.written);

    dialogs.cancelNextFile();
    EXPECT_FALSE(tessavo::app::SaveViewAsBitmap(*doc, "Kitchen"));

    // view.jpg chosen again: the dialog asked about view.jpg only, so the
    // BMP it goes to is asked about before it is written over.
    const auto written = std::filesystem::last_write_time(out / "view.bmp");
    // Set back by an hour, so that a rewrite shows in the time even where the file system keeps
    // coarse times. The value is read back afterwards because the file system may round what was
    // set.
    std::filesystem::last_write_time(out / "view.bmp", written - std::chrono::hours(1));
    const auto old = std::filesystem::last_write_time(out / "view.bmp");
    dialogs.pickNextFile(out / "view.jpg");
    dialogs.answerNext(tessavo::ui::MessageAnswer::No);
    EXPECT_FALSE(tessavo::app::SaveViewAsBitmap(*doc, "Kitchen"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 325);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("view.bmp"));
    EXPECT_EQ(std::filesystem::last_write_time(out / "view.bmp"), old) << "No keeps the file";
    dialogs.pickNextFile(out / "view.jpg");
    dialogs.answerNext(tessavo::ui::MessageAnswer::Yes);
    EXPECT_TRUE(tessavo::app::SaveViewAsBitmap(*doc, "Kitchen"));
    EXPECT_NE(std::filesystem::last_write_time(out / "view.bmp"), old);
    // view.bmp itself chosen: the dialog has asked already.
    dialogs.pickNextFile(out / "view.bmp");
    EXPECT_TRUE(tessavo::app::SaveViewAsBitmap(*doc, "Kitchen"));
    // Still the two messages from before: picking the BMP by its own name brought up no further
    // question.
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(ReportCommands, APrintedViewFillsThePageKeepingItsShape) {
    // The picture is scaled by the smaller of the two ratios and centred. For 1312 x 848 that is
    // 4800 / 1312 = 3.66, giving a height of 3102 and (6800 - 3102) / 2 = 1849 above it. For 400 x
    // 800 it is 6800 / 800 = 8.5, giving a width of 3400 and 700 at the left.
    struct Case {
        QSize picture, page;
        QRect where;
    } const cases[] = {
        {{1312, 848}, {4800, 6800}, {0, 1849, 4800, 3102}},  // wide on a portrait page: full width
        {{400, 800}, {4800, 6800}, {700, 0, 3400, 6800}},    // narrow: full height
        {{100, 100}, {300, 300}, {0, 0, 300, 300}},
    };
    for (const Case& c : cases) EXPECT_EQ(tessavo::app::FitToPage(c.picture, c.page), c.where);

    TiledRoom();
    // Format, file name and page size are set before the call, because they must be settled when
    // painting on the printer begins.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(out / "view.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(tessavo::app::PrintViewPicture(printer, Pixels(), "Kitchen"));
    const QString pdf = Q(out / "view.pdf");
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}).exitCode, 0);
    const std::string info = RunTool("pdfinfo", {pdf}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Kitchen\\n"))) << info;
    const std::string images = RunTool("pdfimages", {"-list", pdf}).out;
    // The picture is embedded with its own 320 x 240 pixels and enlarged only by the page's
    // scaling.
    EXPECT_TRUE(std::regex_search(images, std::regex(" image +320 +240 "))) << images;
}

TEST_F(ReportCommands, TheValuationTableTakesARowPerMaterialAndGoesOnOnNewPages) {
    using tessavo::app::QuoteEntry;
    QuoteEntry three{"Base 60", "B-60", " 300.00 ", {"Oak", "Glass", "Steel"}, {}};
    QuoteEntry first{"Base 40", "B-40", " 200.00 ", {"Oak", "", ""}, {}};
    // A part is an entry of its own inside its cupboard and takes rows as well, which is the + 1
    // in the cases below.
    first.parts.push_back(QuoteEntry{"Shelf", "S-1", " 20.00 ", {"Birch"}, {}});
    QuoteEntry bare{"Plinth", "P-1", " 10.00 ", {}, {}};
    EXPECT_TRUE(tessavo::app::BuildCupboardQuote(*doc).empty()) << "outside the designer";

    struct Case {
        std::vector<QuoteEntry> quote;
        int rows;
    } const cases[] = {
        {{three}, 3},          // three materials: three rows, the first on the name's
        {{first}, 2 + 1},      // a material on the first of three layers: two rows; the part one
        {{bare}, 1},
    };
    QImage page(4800, 6800, QImage::Format_RGB32);
    for (const Case& c : cases) {
        // Created inside the loop so that it ends with each case; a paint device takes only one
        // active painter at a time, and all the cases share `page`.
        QPainter painter(&page);
        const auto layout = tessavo::app::PaintCupboardQuote(painter, page.width(), page.height(), QImage(), c.quote, {});
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.pages, 1);
    }

    // A long table goes on at y 200 of new pages.
    QImage preview(400, 300, QImage::Format_RGB32);
    preview.fill(Qt::darkGray);
    // 120 entries of three rows make 360 rows, more than one page holds.
    std::vector<QuoteEntry> many(120, three);
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(out / "valuation.pdf"));
    ASSERT_TRUE(tessavo::app::PrintCupboardQuote(printer, preview, many));
    const QString pdf = Q(out / "valuation.pdf");
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}).exitCode, 0);
    const std::string info = RunTool("pdfinfo", {pdf}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +([2-9]|\\d\\d)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Title: +" + _TLUM.GetText(285).toStdString()))) << info;
    // Only page 1 is read, so the headings and the first entry must stand there and not just
    // somewhere in the document.
    const std::string text = RunTool("pdftotext", {"-layout", "-f", "1", "-l", "1", pdf, "-"}).out;
    // The headings are looked up by text number, so the check follows the program's language.
    for (int n : {286, 52, 189, 287, 15})
        EXPECT_NE(text.find(_TLUM.GetText(n).toStdString()), std::string::npos) << n << "\n" << text;
    for (const char* want : {"Base 60", "B-60", "Glass", "300.00"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
}

}  // namespace
