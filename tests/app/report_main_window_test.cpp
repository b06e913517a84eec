// The cost report, the snapshots and the printouts in the whole program
// against the sample catalogue: a bath dropped on the floor and tiles dragged
// onto a wall band and the floor, then the summary button shows the report
// beside the catalogue panel with both of them (and a price typed in the price
// box counts), the PDF button opens the snapshot window whose pictures become
// a PDF report, the save button writes the view as a BMP file and the print
// button and Ctrl+P print it; in the cupboard designer the report is the
// narrow panel with the cupboards' tree, whose print button prints the
// valuation. Under xvfb-run; the screenshots (the report over the main window,
// the snapshot window, the cupboard panel) and the PDFs of the snapshots and
// of the valuation are left in the working folder.
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/commands/Cupboards.h"
#include "app/forms/OpenProjectForm.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/SnapshotForm.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTree.h"
#include "cupboards/CupboardsController.h"
#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "model3d/Object3D.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "reports/forms/RaportForm.h"
#include "tests/reports/pdf_tools.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <fstream>
#include <optional>
#include <regex>

namespace {

using namespace programtest;
using tessavo::test::RunTool;
using tessavo::ui::ScriptedDialogs;

class ReportMainWindowTest : public ProgramTest {
protected:
    ~ReportMainWindowTest() override { program.Shutdown(); }

    // The program in the room of the start window's first shape, in editing,
    // with the tile list filled.
    bool StartInRoom() {
        if (!(window = StartInFirstRoom(program))) return false;
        return QTest::qWaitFor(
            [&] { return window->Tiles().ProducerList()->count() > 0 && !Tiles().TileListFilling(); }, 20000);
    }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    TMyOpenGL* View() { return window->GetRenderer(); }
    TMainFormReport& Report() { return window->Report(); }
    tessavo::app::TilesCommands& Tiles() { return window->Tiles().Commands(); }
    TWallSegment* Wall(int i) { return Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)]; }

    // The camera in the room's middle looking at wall 0 and a little down:
    // the wall's bands and the floor are in view.
    void LookAtWall0() {
        const TWallSegment* w = Wall(0);
        const Punkt centre = Doc().ComputeRoomCentre();
        const Punkt target = session::PlanToScene((w->StartPoint.x + w->EndPoint.x) / 2, (w->StartPoint.y + w->EndPoint.y) / 2, 0.6);
        session::Hands(*window).Aim(Punkt(centre.x, centre.y, 1.6), target, 60.0);
    }
    // A view point (logical pixels) near the middle of what shows the layer.
    std::optional<QPoint> PointOn(const TObject3D* mesh, const std::string& layer) {
        return session::Hands(*window).PointOn(mesh, layer);
    }
    // The drop of a list row at a view point, as the list and the panel hand it on.
    bool Drop(tessavo::ui::ImageListBox* list, int row, QPoint at, const char* mimeType) {
        ::ViewPanel* panel = window->View();
        if (!panel->OnDragOver || !panel->OnDragDrop) return false;
        tessavo::app::ViewDragInput in;
        const qreal dpr = panel->devicePixelRatioF();
        in.x = at.x() * dpr;
        in.y = at.y() * dpr;
        in.mimeType = mimeType;
        in.payload = std::to_string(list->tagAt(row));
        const bool taken = panel->OnDragOver(in);
        if (taken) panel->OnDragDrop(in);
        return taken;
    }
    // The first tile of the list that goes where `wanted` says, pressed and
    // dropped on the layer; the tile, or null when it did not take.
    TTile* LayTile(const std::function<bool(const TTile*)>& wanted, const TObject3D* mesh, const std::string& layer) {
        const std::optional<QPoint> at = PointOn(mesh, layer);
        tessavo::ui::ImageListBox* list = window->Tiles().TileList();
        for (int row = 0; at && row < list->count(); ++row) {
            TTile* tile = Tiles().GetShownTile(list->tagAt(row));
            if (!tile || !wanted(tile)) continue;
            const QPoint centre = list->visualItemRect(list->item(row)).center();
            list->scrollToItem(list->item(row));
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
            return Drop(list, row, *at, "application/x-tessavo-tile") ? tile : nullptr;
        }
        return nullptr;
    }
    // The bath of the sample's "Baths" category dropped on the floor 40 cm
    // from the middle of wall 2, looking down on the room.
    TElementEx* PlaceBath() {
        auto& entries = window->Elements().Commands().CategoryEntries();
        int entry = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "Baths") entry = static_cast<int>(i);
        if (entry < 0) return nullptr;
        QWidget* row = window->Elements().CategoryList()->itemWidget(window->Elements().CategoryList()->item(entry));
        QWidget* header = row ? row->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
        if (!header) return nullptr;
        QTest::mouseClick(header, Qt::LeftButton);
        const bool listed = QTest::qWaitFor(
            [&] {
                return window->Elements().ElementList && !window->Elements().LoadingOverlay()->isVisible() &&
                       window->Elements().ObjectList()->count() == window->Elements().ElementList->Count() &&
                       window->Elements().ObjectList()->count() > 0;
            },
            30000);
        if (!listed) return nullptr;
        int bath = -1;
        for (int i = 0; i < window->Elements().ObjectList()->count(); ++i)
            if (window->Elements().ObjectList()->item(i)->text() == QStringLiteral("Bath Lina 160")) bath = i;
        if (bath < 0) return nullptr;

        session::Hands(*window).LookDown();
        Point3 low, high;
        Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);

        const TWallSegment* w = Wall(2);
        const double mx = (w->StartPoint.x + w->EndPoint.x) / 2, my = (w->StartPoint.y + w->EndPoint.y) / 2;
        const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2, len = std::hypot(cx - mx, cy - my);
        const Punkt spot(-(mx + (cx - mx) / len * 400.0) / 1000.0, (my + (cy - my) / len * 400.0) / 1000.0, 0.0);
        const placement::TViewFrame f = Doc().Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        if (!placement::Project(spot, f.modelview, f, wx, wy, wz)) return nullptr;
        const QPoint at(static_cast<int>(std::lround(wx / f.pixelRatio)),
                        static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio)));

        tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
        list->setCurrentRow(bath);
        if (!list->dragMayBegin(list->tagAt(bath))) return nullptr;
        const bool taken = Drop(list, bath, at, "application/x-tessavo-element");
        emit list->dragEnded();
        return taken && Doc().Edits().Model().Elements()->Count() == 1 ? dynamic_cast<TElementEx*>(Doc().Edits().Model().Elements()->GetAt(0u)) : nullptr;
    }
    // The furnished, tiled room, seen from inside towards wall 0.
    bool FurnishAndTile() {
        bath = PlaceBath();
        if (!bath) return false;
        LookAtWall0();
        wallTile = LayTile([](const TTile* t) { return t->type == 2 || t->type == 4; }, Wall(0)->Object3D,
                           "SCIANA_PLYTKI");
        floorTile = LayTile([&](const TTile* t) { return t != wallTile && (t->type == 1 || t->type == 4); },
                            Doc().SceneFollower().Scene().Floor(),
                            Doc().SceneFollower().Scene().Floor()->Layer(0)->GetName());
        window->RepaintView();
        return wallTile && floorTile;
    }
    // Pixels whose channels differ by more than a little (the view draws
    // the same frame the same way; a few rounding steps are no change).
    static int Differing(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), r = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) + std::abs(qBlue(p) - qBlue(r)) > 12)
                    ++n;
            }
        return n;
    }
    static std::string PdfInfo(const std::filesystem::path& pdf) { return RunTool("pdfinfo", {q(pdf)}).out; }
    static int Pages(const std::string& info) {
        std::smatch m;
        return std::regex_search(info, m, std::regex("Pages: +(\\d+)\\n")) ? std::stoi(m[1]) : -1;
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
    TElementEx* bath = nullptr;
    TTile* wallTile = nullptr;
    TTile* floorTile = nullptr;
    TempDir out;
};

TEST_F(ReportMainWindowTest, TheSummaryButtonShowsTheRoomsElementsAndTilesAndTakesATypedPrice) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& dialogs = *scripted;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(FurnishAndTile());
    ASSERT_TRUE(window->Report().SummaryButton()->isEnabled());

    bool shown = false;
    Report().RunReportWindow = [&](TRaportForm1& report) {
        shown = true;
        EXPECT_FALSE(report.CupboardMode());
        EXPECT_TRUE(report.Layout1->isVisibleTo(&report)) << "the tile list shows in the room";
        EXPECT_FALSE(report.Layout2->isVisibleTo(&report));
        EXPECT_EQ(report.ObjectsManager, TTessavoMainForm1TestAccess::Document(*window));

        // The bath, once, with its catalogue price.
        const auto& elements = report.Model().elementRows;
        EXPECT_EQ(report.ListView1->topLevelItemCount(), static_cast<int>(elements.size()));
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].cells[0], "Bath Lina 160");
        EXPECT_EQ(elements[0].count, 1);
        EXPECT_EQ(elements[0].data, static_cast<void*>(bath->GetBaseData()));
        EXPECT_FALSE(report.Text4->text().isEmpty()) << "the sample's bath has a price";

        // Both tiles, each in its own row.
        std::vector<void*> tiles;
        for (const auto& row : report.Model().tileRows)
            if (row.data) tiles.push_back(row.data);
        EXPECT_EQ(report.ListView2->topLevelItemCount(), static_cast<int>(report.Model().tileRows.size()));
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), wallTile), tiles.end());
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), floorTile), tiles.end());
        EXPECT_EQ(tiles.size(), 2u);
        EXPECT_FALSE(report.Text6->text().isEmpty());

        // Beside the catalogue panel, at its top.
        const QPoint panelTop = window->Elements().LeftPanel()->mapToGlobal(QPoint(0, 0));
        report.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
        EXPECT_EQ(report.geometry().top(), panelTop.y());
        EXPECT_EQ(report.geometry().left(), window->mapToGlobal(QPoint(0, 0)).x() + TRaportForm1::kRoomLeft);
        QTest::qWait(150);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir::current().absoluteFilePath(QStringLiteral("report_main_window_screen.png")));
        Screenshot(report, QStringLiteral("report_main_window"));

        // A double click on the bath asks the price box; 250 typed there is
        // the row's price and the total; Cancel changes nothing.
        report.ListView1->setCurrentItem(report.ListView1->topLevelItem(0));
        dialogs.answerNextWindow(250);
        report.ListView1DblClick();
        EXPECT_EQ(report.Model().elementRows[0].unitPrice, 250.0);
        const QString typed = report.Text4->text();
        EXPECT_TRUE(typed.contains(QStringLiteral("250"))) << typed.toStdString();
        dialogs.answerNextWindow(-1);
        report.ListView1DblClick();
        EXPECT_EQ(report.Model().elementRows[0].unitPrice, 250.0);
        EXPECT_EQ(report.Text4->text(), typed);
        const auto windows = dialogs.windows();
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(windows[0].window, QStringLiteral("TForm1"));

        // The tile row's double click shows the tile's details.
        for (int i = 0; i < report.ListView2->topLevelItemCount(); ++i)
            if (report.Model().tileRows[static_cast<std::size_t>(i)].data == wallTile)
                report.ListView2->setCurrentItem(report.ListView2->topLevelItem(i));
        report.ListView2DblClick();
        ASSERT_EQ(dialogs.windows().size(), 3u);
        EXPECT_EQ(dialogs.windows()[2].window, QStringLiteral("TTilePropertiesForm1"));
        report.Image2->click();
    };
    QTest::mouseClick(window->Report().SummaryButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.messages().empty());

    // The real price box: what it starts with and what comes back.
    scripted.reset();
    struct Case {
        double current;
        const char* typed;  // null: left as it was
        bool ok;
        std::optional<double> answer;
        const char* arrows;
    } const cases[] = {
        {12.5, nullptr, true, 12.5, "12"},        // decimals put in and left alone are kept
        {1699.0, "300", true, 300.0, "1699"},
        {1699.0, "300", false, std::nullopt, "1699"},
        {1e12, nullptr, true, 1e12, "10000"},     // past the arrows' range
    };
    for (const Case& c : cases) {
        QString arrows;
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<TForm1*>(w);
                if (!box || !box->isVisible()) continue;
                answerer.stop();
                arrows = QString::number(box->UpDown1->value());
                if (c.typed) {
                    box->Edit1->clear();
                    QTest::keyClicks(box->Edit1, QString::fromLatin1(c.typed));
                }
                (c.ok ? box->Button1 : box->Button2)->click();
            }
        });
        answerer.start();
        EXPECT_EQ(Report().AskPrice(c.current), c.answer) << c.current;
        EXPECT_EQ(arrows, QString::fromLatin1(c.arrows)) << c.current;
    }
}

TEST_F(ReportMainWindowTest, SnapshotsTakenInTheSnapshotWindowBecomeAPdfReport) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(FurnishAndTile());
    Report().OpenWrittenPdf = false;
    // Nothing selected from the start, as after any capture: the view draws
    // the floor differently while an element is selected.
    Doc().Services().DeselectAll();
    window->RepaintView();

    QTest::mouseClick(window->Report().PdfButton(), Qt::LeftButton);
    TSnapshotForm* snapshots = Report().SnapshotWindow();
    ASSERT_NE(snapshots, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(snapshots));
    EXPECT_EQ(snapshots->ImageListBox1->count(), 0);
    EXPECT_TRUE(snapshots->EmptyHint->isVisible()) << "an empty window says what it is for";

    QTest::mouseClick(snapshots->Image1, Qt::LeftButton);
    EXPECT_TRUE(snapshots->Flashing());
    EXPECT_FALSE(snapshots->EmptyHint->isVisible());
    QTest::mouseClick(snapshots->Image1, Qt::LeftButton);
    QTest::mouseClick(snapshots->Image1, Qt::LeftButton);
    ASSERT_EQ(Report().Snapshots().Count(), 3);
    ASSERT_EQ(snapshots->ImageListBox1->count(), 3);
    // The view did not change between them: the same picture each time.
    const auto& taken = Report().Snapshots().Items();
    for (std::size_t k = 1; k < taken.size(); ++k) EXPECT_EQ(Differing(taken[0].picture, taken[k].picture), 0) << k;
    QTest::qWait(600);  // the flash has faded
    Screenshot(*snapshots, QStringLiteral("report_snapshot_window"));

    // The second one deleted: the list names the two left in order.
    snapshots->ImageListBox1->setCurrentRow(1);
    QTest::mouseClick(snapshots->Image2, Qt::LeftButton);
    ASSERT_EQ(Report().Snapshots().Count(), 2);
    ASSERT_EQ(snapshots->ImageListBox1->count(), 2);
    EXPECT_TRUE(snapshots->ImageListBox1->item(1)->text().endsWith(QLatin1Char('2')))
        << snapshots->ImageListBox1->item(1)->text().toStdString();

    // The save cancelled: the snapshots stay.
    dialogs.cancelNextFile();
    QTest::mouseClick(snapshots->Image3, Qt::LeftButton);
    EXPECT_EQ(Report().Snapshots().Count(), 2);
    EXPECT_EQ(snapshots->ImageListBox1->count(), 2);

    // Written: two pages with the project's name and the tiles in view.
    window->ProjectsAndViews().ProjectNameBox()->setText(QStringLiteral("Blue bathroom"));
    dialogs.pickNextFile(out / "tiles");
    QTest::mouseClick(snapshots->Image3, Qt::LeftButton);
    const std::filesystem::path pdf = out / "tiles.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(RunTool("qpdf", {"--check", q(pdf)}).exitCode, 0);
    EXPECT_EQ(Pages(PdfInfo(pdf)), 2) << PdfInfo(pdf);
    const std::string text = RunTool("pdftotext", {"-layout", q(pdf), "-"}).out;
    EXPECT_NE(text.find("Blue bathroom"), std::string::npos) << text;
    EXPECT_NE(text.find(wallTile->name), std::string::npos) << wallTile->name << "\n" << text;
    // Kept beside the screenshots to be looked at.
    std::filesystem::copy_file(pdf, std::filesystem::current_path() / "report_snapshots.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Report().Snapshots().Count(), 0) << "a written report empties the store";
    EXPECT_EQ(snapshots->ImageListBox1->count(), 0);
    EXPECT_TRUE(snapshots->EmptyHint->isVisible());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReportMainWindowTest, TheViewIsSavedAsABitmapAndPrintedFromTheToolbarAndCtrlP) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(FurnishAndTile());

    // The save button: the chosen name with .bmp, the view's size cut to
    // whole eights, 24 bits.
    window->ProjectsAndViews().ProjectNameEditor()->setText(QStringLiteral("Bathroom"));
    dialogs.pickNextFile(out / "view.png");
    QTest::mouseClick(window->Report().SaveViewButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, std::filesystem::path("Bathroom.bmp"));
    std::ifstream in(out / "view.bmp", std::ios::binary);
    ASSERT_TRUE(in);
    std::string header(54, '\0');
    in.read(header.data(), 54);
    auto le = [&](int at, int bytes) {
        int v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(header[at + i]);
        return v;
    };
    EXPECT_EQ(header.substr(0, 2), "BM");
    const QImage capture = Report().CaptureViewBitmap(1.0f);
    ASSERT_FALSE(capture.isNull());
    EXPECT_EQ(capture.width() % 8, 0);
    EXPECT_EQ(le(18, 4), capture.width());
    EXPECT_EQ(le(22, 4), capture.height());
    EXPECT_EQ(le(28, 2), 24);
    EXPECT_GE(capture.width(), window->View()->width() - 8);

    // The print button and Ctrl+P in the view: one page with the view's picture.
    int printed = 0;
    Report().ChoosePrinter = [&](QPrinter& printer) {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(q(out / ("print" + std::to_string(printed) + ".pdf")));
        return true;
    };
    QTest::mouseClick(window->Report().PrintButton(), Qt::LeftButton);
    window->View()->setFocus();
    QTest::keyClick(window->View(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed, 2);
    for (const char* name : {"print1.pdf", "print2.pdf"}) {
        const std::filesystem::path pdf = out / name;
        ASSERT_TRUE(std::filesystem::exists(pdf)) << name;
        EXPECT_EQ(RunTool("qpdf", {"--check", q(pdf)}).exitCode, 0) << name;
        EXPECT_EQ(Pages(PdfInfo(pdf)), 1) << name;
        const std::string images = RunTool("pdfimages", {"-list", q(pdf)}).out;
        EXPECT_TRUE(std::regex_search(images, std::regex(" image +" + std::to_string(capture.width()) + " +" +
                                                         std::to_string(capture.height()) + " ")))
            << name << "\n" << images;
    }

    // A printer dialog left with Cancel prints nothing.
    Report().ChoosePrinter = [&](QPrinter&) {
        ++printed;
        return false;
    };
    QTest::mouseClick(window->Report().PrintButton(), Qt::LeftButton);
    EXPECT_EQ(printed, 3);
    EXPECT_FALSE(std::filesystem::exists(out / "print3.pdf"));
    EXPECT_TRUE(dialogs.messages().empty());

    // A printer that cannot start (its file lies in no folder) says so.
    Report().ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(q(out / "no such folder" / "print.pdf"));
        return true;
    };
    QTest::mouseClick(window->Report().PrintButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 360);
    EXPECT_EQ(dialogs.messages()[0].style, tessavo::ui::MessageStyle::Error);
}

TEST_F(ReportMainWindowTest, InTheDesignerTheReportIsTheCupboardPanelThatPrintsTheValuation) {
    ScopedEnv data("XDG_DATA_HOME", (folders / "data").string());
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    // The designer, with a new design from its gallery.
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    QTest::mouseClick(window->Cupboards().CupboardTab(), Qt::LeftButton);
    tessavo::app::CupboardCommands& cupboards = window->Cupboards().Commands();
    ASSERT_TRUE(cupboards.InDesigner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cupboards.Listing(); }, 60000));

    // Two cupboards side by side before the designer's wall.
    std::vector<std::string> names;
    for (const auto& [name, y] : {std::pair{"Vanity unit Linea 60", 0.1}, std::pair{"Drawer unit Linea 40", -0.5}}) {
        TElement* element = nullptr;
        for (TElement* e : cupboards.CupboardList()->Items())
            if (e && e->GetBaseData()->Name == name) element = e;
        ASSERT_NE(element, nullptr) << name;
        element->GetModel();
        Doc().Services().CreateTemporaryElement(element);
        const placement::TViewFrame f = placement::FrameOf(*View());
        double wx = 0, wy = 0, wz = 0;
        ASSERT_TRUE(placement::Project(Punkt(0.3, y, 0.0), f.modelview, f, wx, wy, wz));
        ASSERT_TRUE(Doc().Services().Placement().MoveElementToScreenPoint(Doc().Services().DraggedElement(), static_cast<int>(wx / f.pixelRatio),
                                                   static_cast<int>((f.viewport[3] - wy) / f.pixelRatio), false));
        ASSERT_NE(Doc().Edits().AddElement(element, true, true), nullptr);
        Doc().ComputeCupboardRelations();
        names.push_back(name);
    }
    Doc().Services().DeselectAll();
    window->RepaintView();

    int printed = 0;
    Report().ChoosePrinter = [&](QPrinter& printer) {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(q(out / ("valuation" + std::to_string(printed) + ".pdf")));
        return true;
    };
    bool shown = false;
    Report().RunReportWindow = [&](TRaportForm1& report) {
        shown = true;
        EXPECT_TRUE(report.CupboardMode());
        EXPECT_FALSE(report.Layout1->isVisibleTo(&report));
        EXPECT_TRUE(report.Layout2->isVisibleTo(&report));
        // A narrow panel over the catalogue, as high as it.
        const QPoint panelTop = window->Elements().LeftPanel()->mapToGlobal(QPoint(0, 0));
        report.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
        EXPECT_EQ(report.geometry().topLeft(), QPoint(window->mapToGlobal(QPoint(0, 0)).x(), panelTop.y()));
        EXPECT_EQ(report.height(), window->Elements().LeftPanel()->height());
        EXPECT_GE(report.width(), window->Elements().LeftPanel()->width());
        EXPECT_LE(report.ListView1->header()->length(), report.ListView1->viewport()->width())
            << "every column of the cupboards' list whole";
        // The tree names every cupboard placed.
        QStringList tree;
        for (QTreeWidgetItemIterator it(report.TreeView1); *it; ++it) tree << (*it)->text(0);
        for (const std::string& name : names)
            EXPECT_TRUE(tree.join(u'\n').contains(QString::fromStdString(name))) << name << "\n"
                                                                                  << tree.join(u'\n').toStdString();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir::current().absoluteFilePath(QStringLiteral("report_cupboards_screen.png")));
        // Its print button prints the valuation.
        QTest::mouseClick(report.Image3, Qt::LeftButton);
        report.Image2->click();
    };
    QTest::mouseClick(window->Report().SummaryButton(), Qt::LeftButton);
    ASSERT_TRUE(shown);
    ASSERT_EQ(printed, 1);
    const std::filesystem::path pdf = out / "valuation1.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(RunTool("qpdf", {"--check", q(pdf)}).exitCode, 0);
    EXPECT_GE(Pages(PdfInfo(pdf)), 1);
    const std::string text = RunTool("pdftotext", {"-layout", q(pdf), "-"}).out;
    for (const std::string& name : names) EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    const std::string images = RunTool("pdfimages", {"-list", q(pdf)}).out;
    EXPECT_TRUE(std::regex_search(images, std::regex(" 1 +\\d+ image "))) << "the preview\n" << images;
    std::filesystem::copy_file(pdf, std::filesystem::current_path() / "report_valuation.pdf",
                               std::filesystem::copy_options::overwrite_existing);

    // In the designer the toolbar's print button prints the view.
    QTest::mouseClick(window->Report().PrintButton(), Qt::LeftButton);
    ASSERT_EQ(printed, 2);
    EXPECT_EQ(Pages(PdfInfo(out / "valuation2.pdf")), 1);
    EXPECT_EQ(RunTool("pdftotext", {q(out / "valuation2.pdf"), "-"}).out.find(names[0]), std::string::npos)
        << "the view, not the valuation";
}

}  // namespace
