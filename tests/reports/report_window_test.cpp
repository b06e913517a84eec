// The cost report window with a project on EGL: both layouts, the lists and
// totals as filled, the price edit, the tile details, the web page, the
// e-mail through a recording xdg-email, the tree selecting cupboards in the
// view, and the order without a shop. Screenshots go into the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cstdlib>

#include "catalogue/Element.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Style.h"
#include "reports/ReportMail.h"
#include "platform/ui/GradientTitleBar.h"
#include "reports/ShopExport.h"
#include "reports/ShopRelations.h"
#include "reports/forms/RaportForm.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/document_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using tessavo::reports::ReportBuilder;
using tessavo::reports::ReportModel;
using tessavo::test::readFile;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
using tessavo::ui::ScriptedDialogs;
namespace fs = std::filesystem;

// A recording xdg-email: its arguments, NUL-separated.
const char* kStub = R"(#!/bin/sh
: > "$MAIL_STUB_DIR/args"
for a in "$@"; do printf '%s\0' "$a" >> "$MAIL_STUB_DIR/args"; done
exit 0
)";

// Shared set-up for the window tests. It puts a fake mail program first in PATH and gives the
// window its document, view panel, shop memory and catalogue entries. The window receives raw
// pointers to these members, so a window a test makes has to be gone before the fixture is.
class ReportWindow : public doctest::DocumentGL {
protected:
    // PATH starts with the stub's bin folder, so a lookup of xdg-email finds the recording script
    // before an installed one. The XDG cache and config folders also point into the temporary
    // folder, which keeps the user's own files out of the tests.
    ReportWindow()
        : DocumentGL(160, 120),
          path_("PATH", (stub / "bin").string() + ":/usr/bin:/bin"),
          stubEnv_("MAIL_STUB_DIR", stub.path().string()),
          cache_("XDG_CACHE_HOME", (stub / "cache").string()),
          config_("XDG_CONFIG_HOME", (stub / "config").string()),
          noShaderCache_("MESA_SHADER_CACHE_DISABLE", "true") {
        writeFile(stub / "bin" / "xdg-email", kStub);
        ::chmod((stub / "bin" / "xdg-email").c_str(), 0755);
        // The style belongs to the application, not to one test, so it is applied once per
        // process. If applying it returns false, the next test tries again.
        static bool styled = false;
        if (!styled) styled = tessavo::ui::ApplyApplicationStyle(*qApp);
        // The price matches the 250.0 that Bathroom() reports for the tubs, so the list and the
        // catalogue entry agree before an edit.
        tub.Name = "Tub";
        tub.Price = 250.0f;
    }
    // A destructor's body runs before the members are destroyed, so the environment still holds
    // the test's values while the mail folder is removed.
    ~ReportWindow() override { tessavo::reports::RemoveReportMailFolder(); }

    // A bathroom: three tubs, a free stool, a tile by area, one by the
    // piece and a wall texture.
    ReportModel Bathroom() {
        ReportBuilder b;
        // Three calls with the same group, name and element end up as one row with count 3: 3 x
        // 250.00 = 750.00. The stool's price of 0 leaves its price and value cells blank.
        for (int i = 0; i < 3; ++i) b.AddElement("Bath", "Tub", 250.0, &tub);
        b.AddElement("Bath", "Stool", 0.0, &stool);
        // The tile sold by area is charged by its 11 m2, 11 x 10.00 = 110.00, and the one sold by
        // the piece by its 37 pieces, 37 x 2.50 = 92.50. Their sum, 202.50, is the total the room
        // test expects.
        b.AddTile("Maker", "White 30 x 30", 10.0, false, 123, 11, "pcs", &tileA);
        b.AddTile("Maker", "Decor Rose", 2.5, true, 37, 1, "pcs", &tileB);
        b.AddTexture("Wall", "Plaster", 0.5);
        ReportModel m = b.Finish();
        // The tree is set by hand after Finish(). Its items carry the ids found in cupboards at
        // this moment, so a test that wants real ones must place its cupboards before it calls
        // Window().
        m.tree = {{"Base 60 ( 300.00 )", cupboards[0], {{"Shelf ( 20.00 )", cupboards[1], {}}}},
                  {"Tall ( 800.00 )", cupboards[2], {}}};
        return m;
    }
    void Room() {
        BuildRoom();
        doc->SceneFollower().RebuildScene();
    }
    // The window as the report command makes it.
    std::unique_ptr<TRaportForm1> Window(bool cupboards) {
        auto w = std::make_unique<TRaportForm1>();
        w->ObjectsManager = doc.get();
        w->ViewPanel = &panel;
        // The picture comes straight from the view's renderer and the float argument is ignored.
        // The lambda holds this, one more reason for the window not to outlive the fixture.
        w->Capture = [this](float) { return View()->RenderToImage(false); };
        w->ShopMemory = &shop;
        // The layout is chosen before the data goes in, so Fill works on a window that already
        // knows its mode.
        w->SetCupboardMode(cupboards);
        w->Fill(Bathroom());
        return w;
    }
    // Returns the row's cells as shown, padding spaces included. The row must exist, because
    // topLevelItem gives null outside the list.
    static QStringList Row(const QTreeWidget* list, int row) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(row)->text(c);
        return cells;
    }
    static void Select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
    // Screenshots for a person to look at, kept in the test's own folder
    // (TESSAVO_SHOTS names another one to keep them).
    void Shot(QWidget& w, const char* name) {
        // Waiting runs the event loop, so pending layout and paint work is done before the window
        // is grabbed.
        QTest::qWait(200);
        const char* keep = std::getenv("TESSAVO_SHOTS");
        // An unset variable and an empty one both fall back to the temporary folder.
        const QDir dir(keep && *keep ? QString::fromLocal8Bit(keep) : QString::fromStdString(shots.path().string()));
        EXPECT_TRUE(w.grab().save(dir.absoluteFilePath(QString::fromLatin1(name) + ".png")));
    }
    TempDir shots;
    // Reads back what the stub wrote, so it is of use only after the stub has run. The script ends
    // each argument with a NUL, so the bytes "a", NUL, NUL give "a" and an empty string, and a
    // tail without its NUL is dropped.
    std::vector<std::string> StubArgs() {
        std::vector<std::string> args;
        const std::string bytes = readFile(stub / "args");
        std::size_t start = 0;
        for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
            args.push_back(bytes.substr(start, nul - start));
        return args;
    }

    TElementDaneBazowe tub, stool;
    // The document's names of the tree's three cupboards (none unless placed).
    TElementId cupboards[3] = {0, 0, 0};
    // Only the addresses of these matter: they stand for tiles, and the details test compares the
    // pointer it gets back with them.
    int tileA = 0, tileB = 0;
    QWidget panel;
    tessavo::reports::ShopMemory shop;
    // Must stay declared above the environment overrides: members are initialised in the order of
    // declaration, and the overrides build their paths from this folder.
    TempDir stub;
    ScopedEnv path_, stubEnv_, cache_, config_, noShaderCache_;
};

TEST_F(ReportWindow, TheRoomLayoutShowsBothListsAndTheirTotals) {
    Room();
    auto w = Window(false);
    QWidget main;
    main.setGeometry(0, 0, 1366, 768);
    QWidget* left = new QWidget(&main);
    left->setGeometry(0, 60, 360, 680);
    w->PlaceBeside(left, &main);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    EXPECT_EQ(w->width(), 730);
    // The left panel ends at x = 360, and the window starts 10 pixels to its right.
    EXPECT_EQ(w->x() - main.mapToGlobal(QPoint(0, 0)).x(), 370);
    EXPECT_LE(w->geometry().bottom(), w->screen()->availableGeometry().bottom()) << "kept on the screen";
    EXPECT_EQ(w->Text1->title(), _TLUM.GetText(50));
    EXPECT_EQ(w->Text3->text(), _TLUM.GetText(80)) << "set when shown";
    EXPECT_TRUE(w->Layout1->isVisible());
    EXPECT_FALSE(w->Layout2->isVisible());
    EXPECT_FALSE(w->Image6->isVisible());
    EXPECT_EQ(w->ListView1->headerItem()->text(0), _TLUM.GetText(51));
    EXPECT_EQ(w->ListView2->headerItem()->text(4), _TLUM.GetText(122));

    ASSERT_EQ(w->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(Row(w->ListView1, 0), (QStringList{"Bath", "Tub", "3", " 250.00 ", " 750.00 "}));
    // A free element still gets its row and its count, with blank cells instead of zeros.
    EXPECT_EQ(Row(w->ListView1, 1), (QStringList{"Bath", "Stool", "1", "", ""}));
    EXPECT_EQ(w->Text5->text(), _TLUM.GetText(136));
    EXPECT_EQ(w->Text4->text(), " 750.00 ");
    ASSERT_EQ(w->ListView2->topLevelItemCount(), 3);
    EXPECT_EQ(Row(w->ListView2, 0), (QStringList{"Maker", "White 30 x 30", " 10.00 ", "11 m2", " 110.00 "}));
    EXPECT_EQ(Row(w->ListView2, 1), (QStringList{"Maker", "Decor Rose", " 2.50 ", "37 pcs", " 92.50 "}));
    // An area below one is written without its leading zero, and the unpriced texture adds nothing
    // to the tile total.
    EXPECT_EQ(Row(w->ListView2, 2), (QStringList{"Wall", "Plaster", "", ".5 m2", ""}));
    EXPECT_EQ(w->Text6->text(), " 202.50 ");
    Shot(*w, "report_window_room");
}

TEST_F(ReportWindow, TheCupboardLayoutIsANarrowPanelWithTheTree) {
    Room();
    std::vector<TElementEx*> placed;
    for (const char* name : {"base", "shelf", "tall"}) {
        // The position is worked out from the count before the push, so the three cupboards get
        // 500, 1200 and 1900.
        placed.push_back(Place(Catalogue(name, doctest::SlabModel("SZAFKA", {"KORPUS"}, 600, 500, 800)),
                               500.0 + 700.0 * static_cast<double>(placed.size()), 600));
        // The new cupboard is already in the vector, hence size() - 1. The ids have to be stored
        // before Window(true), which copies them into the tree.
        cupboards[placed.size() - 1] = doc->Services().ElementId(placed.back());
    }
    doc->SceneFollower().RebuildScene();
    auto w = Window(true);
    QWidget main;
    main.setGeometry(0, 0, 1366, 768);
    QWidget* left = new QWidget(&main);
    left->setGeometry(0, 60, 360, 640);
    w->PlaceBeside(left, &main);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // A panel beside the catalogue, at least as wide as it, in which every
    // column of the element list shows whole: the prices are not cut off.
    EXPECT_GE(w->width(), 360);
    // The upper limit is half the main window, 683 pixels.
    EXPECT_LE(w->width(), 1366 / 2);
    EXPECT_EQ(w->height(), 640);
    QHeaderView* header = w->ListView1->header();
    EXPECT_LE(header->length(), w->ListView1->viewport()->width()) << "no column cut off at the right";
    // The size hint speaks for the header's own caption. The cells below it can be wider, so they
    // are measured separately.
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "column " << c;
    // Above all the price and value columns hold their widest cell.
    QFontMetrics metrics(w->ListView1->font());
    for (int c : {3, 4})
        for (int r = 0; r < w->ListView1->topLevelItemCount(); ++r)
            EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(w->ListView1->topLevelItem(r)->text(c)))
                << "column " << c << " row " << r;
    EXPECT_EQ(w->x(), main.mapToGlobal(QPoint(0, 0)).x());
    EXPECT_FALSE(w->Layout1->isVisible());
    EXPECT_TRUE(w->Layout2->isVisible());
    // The space between the title and the bottom row is shared by the element list and the tree.
    // The 2 pixels allow for rounding and spacing.
    const int between = w->Layout4->y() - w->Text1->height();
    EXPECT_GE(w->Layout2->height(), between / 2 - 2) << "the tree in the lower half";
    // Image5 is positioned relative to Layout2, so adding Layout2's y brings it into the
    // coordinates in which Layout4 is measured.
    EXPECT_LE(w->Image5->geometry().bottom() + w->Layout2->y(), w->Layout4->y()) << "the order button in full";
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->text(0), "Base 60 ( 300.00 )");
    ASSERT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(w->TreeView1->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(w->Image3->isVisible());
    EXPECT_EQ(w->Image3->text(), _TLUM.GetText(304));
    EXPECT_EQ(w->Image5->text(), _TLUM.GetText(344));

    // A click on an item selects its element's mesh in the view, the mesh it
    // has now: a rebuild since the report was filled made a new one.
    const int shelfBefore = placed[1]->Object3D->PickingBase;
    // Forces a new mesh while the window is open. The tree item keeps the element's id and not a
    // mesh, so the click has to look up the current mesh; a pointer kept from filling time would
    // fail the check below.
    placed[1]->RebuildNeeded = 1;
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(placed[1]->Object3D->PickingBase, shelfBefore) << "a new mesh";
    w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0)->child(0));
    EXPECT_EQ(View()->State().SelectedObject(), placed[1]->Object3D);
    int printed = 0;
    // The hook takes the place of real printing, so the click can be counted.
    w->PrintValuation = [&] { ++printed; };
    w->Image3->click();
    EXPECT_EQ(printed, 1);
    Shot(*w, "report_window_cupboards");
}

TEST_F(ReportWindow, EditingAPriceChangesTheCatalogueElementAndTheTotal) {
    auto w = Window(false);
    // The lambda captures answer by reference, so assigning to it later changes what the next
    // price question returns.
    std::optional<double> answer = 300.0;
    std::vector<double> asked;
    w->AskPrice = [&](double current) {
        asked.push_back(current);
        return answer;
    };
    w->ListView1DblClick();
    EXPECT_TRUE(asked.empty()) << "no row selected: nothing";

    Select(w->ListView1, 0);  // three tubs
    w->ListView1DblClick();
    ASSERT_EQ(asked, (std::vector<double>{250.0}));
    // Edited cells carry the currency and lose the padding spaces that the filled list has. The
    // row's value follows its count: 3 x 300.00 = 900.00.
    EXPECT_EQ(Row(w->ListView1, 0), (QStringList{"Bath", "Tub", "3", "300.00 PLN", "900.00 PLN"}));
    EXPECT_EQ(w->Text4->text(), "900.00 PLN");
    EXPECT_FLOAT_EQ(tub.Price, 300.0f) << "every copy, every later report";

    struct Case {
        std::optional<double> answer;
        const char* price;
        const char* total;
    } const cases[] = {
        {std::nullopt, "300.00 PLN", "900.00 PLN"},  // cancelled: nothing changes
        {0.0, "300.00 PLN", "900.00 PLN"},           // no price taken, the total written again
        {123456.0, "123456.00 PLN", "370368.00 PLN"},  // every digit kept
    };
    // The cases run in order on the same row and build on each other: the first two leave 300.00
    // standing, and the third gives 3 x 123456.00 = 370368.00.
    for (const Case& c : cases) {
        answer = c.answer;
        w->ListView1DblClick();
        EXPECT_EQ(w->ListView1->topLevelItem(0)->text(3), c.price);
        EXPECT_EQ(w->Text4->text(), c.total);
    }
    // A free element priced: the total adds it.
    answer = 40.0;
    // The stool's count is 1, so the total grows by 40: 370368.00 + 40.00 = 370408.00.
    Select(w->ListView1, 1);
    w->ListView1DblClick();
    EXPECT_EQ(w->Text4->text(), "370408.00 PLN");
}

TEST_F(ReportWindow, DoubleClickingATileRowShowsItsDetails) {
    auto w = Window(false);
    std::vector<void*> shown;
    w->ShowTileDetails = [&](void* tile) { shown.push_back(tile); };
    // With no row selected the callback is not called, so three double clicks leave two entries in
    // shown.
    w->ListView2DblClick();
    Select(w->ListView2, 1);
    w->ListView2DblClick();
    Select(w->ListView2, 2);
    w->ListView2DblClick();
    EXPECT_EQ(shown, (std::vector<void*>{&tileB, nullptr})) << "a texture row has no tile";
}

TEST_F(ReportWindow, TheReportIsSavedAsAWebPageBesideItsPictures) {
    Room();
    auto w = Window(false);
    ScriptedDialogs dialogs;
    // A cancelled file dialog ends the save with false and without a message box.
    dialogs.cancelNextFile();
    EXPECT_FALSE(w->SpeedButton1Click());
    EXPECT_TRUE(dialogs.messages().empty());

    TempDir out;
    // The chosen name ends in .html but the page is written as .htm. Its stem, "offer", becomes
    // the prefix of the screenshot's name, while the logo keeps a fixed name.
    dialogs.pickNextFile(out / "offer.html");
    ASSERT_TRUE(w->SpeedButton1Click());
    EXPECT_EQ(dialogs.fileDialogs().back().title, _TLUM.GetText(55));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 56);
    const std::string page = readFile(out / "offer.htm");
    EXPECT_NE(page.find("<TD>\r\n 250.00 \r\n</TD>"), std::string::npos) << "a cell as the list shows it";
    EXPECT_NE(page.find("offer_screen.jpg"), std::string::npos);
    EXPECT_GT(fs::file_size(out / "offer_screen.jpg"), 0u);
    EXPECT_GT(fs::file_size(out / "rubeta_logo.jpg"), 0u);
}

TEST_F(ReportWindow, TheEmailHandsTheFourFilesToTheMailProgram) {
    Room();
    auto w = Window(false);
    ScriptedDialogs dialogs;
    std::optional<tessavo::reports::MailResult> result;
    w->OnMailDone = [&](const tessavo::reports::MailResult& r) { result = r; };
    // The spaces are deliberate. File names use the text trimmed, in lower case and with an
    // underscore, biuro_projektowe, while the subject keeps it as typed: one space after the comma
    // plus the two leading ones makes three.
    w->TextBox1->setText("  Biuro Projektowe ");
    ASSERT_TRUE(w->Text11Click());
    QElapsedTimer clock;
    // The result arrives through the callback after Text11Click has returned, so the event loop
    // has to run until then, for at most ten seconds.
    clock.start();
    while (!result && clock.elapsed() < 10000) QTest::qWait(20);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->sent);

    const std::vector<std::string> args = StubArgs();
    std::vector<std::string> attached;
    // The value of --attach is the argument after it, and the bound i + 1 keeps that read inside
    // the vector.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--attach") attached.push_back(fs::path(args[i + 1]).filename().string());
    EXPECT_EQ(attached, (std::vector<std::string>{"biuro_projektowe_report.htm", "biuro_projektowe_project.tvo",
                                                  "biuro_projektowe_screen.jpg", "rubeta_logo.jpg"}));
    const auto subject = std::find(args.begin(), args.end(), "--subject");
    ASSERT_NE(subject, args.end());
    EXPECT_EQ(*(subject + 1), (_TLUM.GetText(339) + ",   Biuro Projektowe ").toStdString());
    // The project file is a project.
    const fs::path folder = tessavo::reports::CurrentReportMailFolder();
    // The 14 letters of the marker begin after the file's first four bytes.
    EXPECT_EQ(readFile(folder / "biuro_projektowe_project.tvo").substr(4, 14), "TESSAVOPROJECT");

    // Without a document there is no project file: nothing is sent.
    w->ObjectsManager = nullptr;
    // The first e-mail left its arguments behind. With that file removed, finding it again would
    // mean that the mail program had been started a second time.
    fs::remove(stub / "args");
    EXPECT_FALSE(w->Text11Click());
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().textNumber, 57);
    EXPECT_FALSE(fs::exists(stub / "args"));
}

TEST_F(ReportWindow, AnOrderWithoutAShopSaysSo) {
    Room();
    auto w = Window(true);
    ScriptedDialogs dialogs;
    std::optional<tessavo::reports::ShopOrderOutcome> outcome;
    w->OnOrderDone = [&](const tessavo::reports::ShopOrderOutcome& o) { outcome = o; };
    EXPECT_FALSE(w->onBuyClick());
    // There is no waiting here: the outcome is reported before onBuyClick returns.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.indexOf("[Shop] Address"), -1);
    EXPECT_TRUE(w->Image5->isEnabled()) << "ready for another try";
}

}  // namespace
