// The main window's own behaviour without a catalogue: the exit window and
// its answers, the wait window, the timers, the area texts' place, the
// rulers, what the document and the download workers ask of the window, the
// photo renderer's probe, and the 3D view's panel with its input. Under
// xvfb-run.
#include "app/MainForm.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/forms/FormStatus.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/gl/Offscreen.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/RoomBuilder.h"
#include "tools/forms/Ruler.h"
#include "view3d/MyOpenGL.h"
#include "view3d/PhotoHook.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"
#include "tests/document/document_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

using tessavo::ui::ScriptedDialogs;

TEST(GoodbyeWindow, TextsAndAnswersThroughTheSeam) {
    TTessavoMainForm1 window;
    TGoodbyeForm goodbye(&window);
    GoodbyeForm = &goodbye;
    EXPECT_EQ(goodbye.size(), QSize(558, 205));
    EXPECT_EQ(goodbye.Text2(), "You are closing the program for 3D designing");
    EXPECT_EQ(goodbye.Text1->text(), "Are you sure you want to close the program for 3D designing?");
    EXPECT_EQ(goodbye.Image3->text(), "Yes");
    EXPECT_EQ(goodbye.Image4->text(), "No");

    struct Case {
        int answer;
        bool closes;
    };
    // A modified project asks; the close mark counts as "no".
    TObjectsManagerTestAccess::MarkModified(*TTessavoMainForm1TestAccess::Document(window));
    for (const Case c : {Case{TGoodbyeForm::Yes, true}, Case{TGoodbyeForm::No, false}, Case{TGoodbyeForm::Closed, false}}) {
        ScriptedDialogs dialogs;
        dialogs.answerNextWindow(c.answer);
        EXPECT_EQ(window.FormCloseQuery(), c.closes) << c.answer;
        ASSERT_EQ(dialogs.windows().size(), 1u);
        EXPECT_EQ(dialogs.windows()[0].window, "TGoodbyeForm");
    }
    // One without changes closes without asking.
    TTessavoMainForm1TestAccess::Document(window)->Edits().ClearModified();
    ScriptedDialogs dialogs;
    EXPECT_TRUE(window.FormCloseQuery());
    EXPECT_TRUE(dialogs.windows().empty());
    GoodbyeForm = nullptr;
}

TEST(GoodbyeWindow, ItsButtonsAndCloseMarkGiveTheirAnswers) {
    TGoodbyeForm goodbye;
    struct Case {
        const char* what;
        std::function<void()> press;
        int answer;
    };
    const Case cases[] = {
        {"yes", [&] { goodbye.Image3->click(); }, TGoodbyeForm::Yes},
        {"no", [&] { goodbye.Image4->click(); }, TGoodbyeForm::No},
        {"close mark", [&] { goodbye.Image2->click(); }, TGoodbyeForm::Closed},
        {"Esc", [&] { QTest::keyClick(&goodbye, Qt::Key_Escape); }, TGoodbyeForm::Closed},
    };
    bool shotTaken = false;
    for (const Case& c : cases) {
        goodbye.Answer = -1;
        QTimer::singleShot(50, &goodbye, [&] {
            EXPECT_EQ(goodbye.Answer, TGoodbyeForm::Closed) << "an activation starts unanswered";
            if (!shotTaken) {
                shotTaken = goodbye.grab().save(QDir::current().absoluteFilePath("goodbye_window.png"));
            }
            c.press();
        });
        goodbye.exec();
        EXPECT_EQ(goodbye.Answer, c.answer) << c.what;
    }
    EXPECT_TRUE(shotTaken);
}

TEST(WaitWindow, ShowingHidesTheBarAndTheTimerHidesItOnce) {
    TFormStatus status;
    EXPECT_EQ(status.size(), QSize(447, 70));
    EXPECT_TRUE(status.Timer.isActive());
    EXPECT_EQ(status.Timer.interval(), 5000);

    status.Label1->setText(_TLUM.GetText(10));
    status.ProgressBar->setVisible(true);
    status.show();
    EXPECT_FALSE(status.ProgressBar->isVisible());
    EXPECT_TRUE(status.Image1->isVisible());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    status.show();  // already shown: nothing changes, no second busy pointer
    status.hide();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(status.Timer.isActive());  // hiding stops it for good

    // Shown while the start-up timer still runs: the timer hides it, once.
    TFormStatus early;
    early.Timer.start(30);
    early.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !early.isVisible(); }, 10000));
    EXPECT_FALSE(early.Timer.isActive());
    early.show();
    QTest::qWait(100);
    EXPECT_TRUE(early.isVisible());
    early.hide();
}

TEST(MainWindow, StatusLineAndAreaTexts) {
    TTessavoMainForm1 window;
    EXPECT_EQ(window.HintText(), _TLUM.GetText(252));
    window.SetStatusHint(-1);
    EXPECT_TRUE(window.HintText().isEmpty());
    window.SetStatusHintText("downloading");
    EXPECT_EQ(window.HintText(), "downloading");
    EXPECT_EQ(window.FloorAreaText(), "0.00 m2");
    EXPECT_EQ(window.FloorAreaCaption(), "Floor area:");
    EXPECT_EQ(window.OccupiedAreaCaption(), "Occupied area:");

    // The area texts move into the hint line on a narrow screen.
    window.PlaceAreaTexts(1279);
    EXPECT_TRUE(window.AreaTextsOnHintLine());
    window.PlaceAreaTexts(1280);
    EXPECT_FALSE(window.AreaTextsOnHintLine());
}

TEST(MainWindow, TheViewRotationWindowIsRepaintedOnlyWhenAskedAndShown) {
    TTessavoMainForm1 window;
    QWidget popup;
    popup.resize(150, 51);
    window.SetIsometricPopup(&popup);
    EXPECT_FALSE(window.IsometricRefreshPolling());  // nothing polls

    window.RequestIsometricRefresh();  // hidden: nothing to do
    QTest::qWait(30);
    EXPECT_EQ(window.IsometricRepaints(), 0);

    popup.show();
    QTest::qWait(30);
    EXPECT_EQ(window.IsometricRepaints(), 0);
    window.RequestIsometricRefresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.IsometricRepaints() == 1; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(window.IsometricRepaints(), 1);
    EXPECT_FALSE(window.IsometricRefreshPolling());
}

TEST(MainWindow, TheLoadingSpinnerTurnsFiveDegreesATick) {
    TTessavoMainForm1 window;
    auto* spinner = window.findChild<tessavo::ui::BusySpinner*>("AniIndicator1");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(window.SpinnerTimer().interval(), 10);
    EXPECT_FALSE(window.SpinnerTimer().isActive());
    spinner->setAngle(0);
    window.Timer4Timer();
    window.Timer4Timer();
    EXPECT_DOUBLE_EQ(spinner->angle(), 10);
}

TEST(MainWindow, EveryCommandStandsWithItsHint) {
    TTessavoMainForm1 window;
    struct Case {
        const char* name;
        int hint;
    };
    const Case cases[] = {
        {"Image8", 26},  {"Image17", 27},  {"Image16", 28},       {"Image31", 29},      {"Image10", 30},
        {"Image11", 31}, {"Image15", 32},  {"Image18", 36},       {"Image4", 37},       {"ZoomOutTool", 39},
        {"ZoomInTool", 40}, {"Image13", 157}, {"ZoomAreaTool", 158}, {"Image12", 201},  {"Image28", 206},
        {"Text1", 207},  {"Text2", 208},   {"Image14", 234},      {"Image35", 333},     {"TilesB2", 124},
        {"SingleTileImage", 123}, {"TileProducentComboBox", 209}, {"WallPropertiesButton", 38},
    };
    for (const Case& c : cases) {
        QWidget* w = window.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->toolTip(), _TLUM.GetText(c.hint)) << c.name;
    }
    // The cupboard designer's tab is shown once the designer's wiring is in
    // (it cannot be reached otherwise); the rest stays hidden.
    ASSERT_NE(window.Cupboards().CupboardTab(), nullptr);
    EXPECT_TRUE(window.Cupboards().CupboardTab()->isVisibleTo(&window));
    for (const char* name : {"Image36", "Image2", "Image32", "Text20", "Layout9", "TileSubCollectionCombobox",
                             "TileAngleLayout", "Layout21", "Layout16"}) {
        QWidget* w = window.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisibleTo(&window)) << name;
    }
}

TEST(MainWindow, SurfacePanelPagesSwitch) {
    TTessavoMainForm1 window;
    window.show();
    window.Tiles().onTabColorsClick();
    EXPECT_TRUE(window.Tiles().ColoursPage()->isVisible());
    EXPECT_FALSE(window.Tiles().TilesPage()->isVisible());
    window.Tiles().onSelectRGBColor();
    EXPECT_TRUE(window.Tiles().ColourPickerPage()->isVisible());
    EXPECT_FALSE(window.Tiles().ColoursPage()->isVisible());
    window.Tiles().onTilesTabClick();
    EXPECT_TRUE(window.Tiles().TilesPage()->isVisible());
    EXPECT_FALSE(window.Tiles().ColourPickerPage()->isVisible());
}

// The panels build their own controls; the window places them where they
// always stood: the element commands in the command band between the file
// commands and the collision switch, the catalogue above the surface panel in
// the left column, the tile layout button in the view band.
TEST(MainWindow, ThePanelsControlsStandWhereTheWindowPlacesThem) {
    TTessavoMainForm1 window;
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* band = window.findChild<QWidget*>(QStringLiteral("TopBar"));
    auto* saveView = window.findChild<QWidget*>(QStringLiteral("Image15"));
    auto* collision = window.findChild<QWidget*>(QStringLiteral("Image16"));
    ASSERT_TRUE(band && saveView && collision);
    auto x = [band](const QWidget* w) { return w->mapTo(band, QPoint(0, 0)).x(); };
    TMainFormElements& elements = window.Elements();
    const std::vector<const QWidget*> row = {saveView, elements.RaiseButton(), elements.LowerButton(),
                                             elements.DeleteButton(), collision};
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string name = row[i]->objectName().toStdString();
        EXPECT_TRUE(band->isAncestorOf(row[i])) << name;
        EXPECT_TRUE(row[i]->isVisible()) << name;
        if (i > 0) {
            EXPECT_GE(x(row[i]), x(row[i - 1]) + row[i - 1]->width()) << name;
        }
    }
    EXPECT_TRUE(band->isAncestorOf(elements.FlipButton()));
    EXPECT_FALSE(elements.FlipButton()->isVisible()) << "the designer's, hidden in the room";
    // Spaced as the band's own buttons are.
    EXPECT_EQ(x(elements.LowerButton()) - x(elements.RaiseButton()) - elements.RaiseButton()->width(),
              band->layout()->spacing());

    QWidget* catalogue = elements.CataloguePanel();
    QWidget* surface = window.Tiles().SurfacePanel();
    EXPECT_EQ(catalogue->parentWidget(), window.LeftPanel());
    EXPECT_EQ(surface->parentWidget(), window.LeftPanel());
    EXPECT_LT(catalogue->geometry().bottom(), surface->geometry().top());
    EXPECT_TRUE(surface->isAncestorOf(window.Tiles().TileList()));
    EXPECT_TRUE(catalogue->isAncestorOf(elements.ObjectList()));

    auto* viewBand = window.findChild<QWidget*>(QStringLiteral("ViewToolbar"));
    ASSERT_NE(viewBand, nullptr);
    EXPECT_TRUE(viewBand->isAncestorOf(window.Tiles().LayoutButtonGroup()));
    EXPECT_TRUE(window.Tiles().LayoutButtonGroup()->isAncestorOf(window.Tiles().LayoutButton()));

    // The column's shares: the surface panel grows when it is given more.
    window.SetLeftPanelShares(1, 1);
    QApplication::processEvents();
    const int evenSurface = surface->height();
    window.SetLeftPanelShares(3, 5);
    QApplication::processEvents();
    EXPECT_GT(surface->height(), evenSurface);
    EXPECT_GT(surface->height(), catalogue->height());
}

// ---- the window with its 3D view ------------------------------------------------

// A photo renderer that only answers the probe, and counts the questions.
class ProbeOnlyPhotoHook : public TPhotoHook {
public:
    explicit ProbeOnlyPhotoHook(bool supported) : supported(supported) {}
    bool IsSupported() override {
        ++asked;
        return supported;
    }
    void SetBrightness(float) override {}
    bool PrepareScene(TMyOpenGL&) override { return false; }
    void RenderPhoto(TMyOpenGL&) override {}
    bool supported;
    int asked = 0;
};

// The window shown and activated once: its view's renderer is the document's.
class ActivatedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        status = std::make_unique<TFormStatus>();
        FormStatus = status.get();
    }
    void Activate(TTessavoMainForm1& w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(w.FormActivate());
        ASSERT_NE(w.GetRenderer(), nullptr);
    }
    void TearDown() override { FormStatus = nullptr; }
    std::unique_ptr<TFormStatus> status;
};

TEST_F(ActivatedWindow, ThePhotoRenderersProbeIsAskedOnceAndItsAnswerShown) {
    struct Case {
        bool supported;
        int lightingHint;
    };
    for (const Case c : {Case{true, 320}, Case{false, 272}}) {
        ProbeOnlyPhotoHook photo(c.supported);
        TTessavoMainForm1 window;
        window.SetPhotoHook(&photo);
        Activate(window);
        EXPECT_EQ(window.ProjectsAndViews().PhotoRenderSupported(), c.supported);
        EXPECT_EQ(window.ProjectsAndViews().LightingTab()->toolTip(), _TLUM.GetText(c.lightingHint)) << c.supported;
        EXPECT_EQ(window.GetRenderer()->GetPhotoHook(), &photo);
        // Later activations do not probe again.
        window.FormActivate();
        EXPECT_EQ(photo.asked, 1);
        window.SetPhotoHook(nullptr);
    }
    // No photo renderer at all: not supported.
    TTessavoMainForm1 window;
    Activate(window);
    EXPECT_FALSE(window.ProjectsAndViews().PhotoRenderSupported());
    EXPECT_EQ(window.ProjectsAndViews().LightingTab()->toolTip(), _TLUM.GetText(272));
}

TEST_F(ActivatedWindow, TheDocumentTakesTheRendererAndTheAreasAndRulersFollowItsRoom) {
    TTessavoMainForm1 window;
    ASSERT_NE(TTessavoMainForm1TestAccess::Document(window), nullptr);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(window)->SceneFollower().GetHost(), static_cast<TDocumentHost*>(&window));
    EXPECT_EQ(window.GetRenderer(), nullptr);  // made by the first activation
    // The rulers in their panels, as the plan view wants them.
    ASSERT_NE(window.TopRuler(), nullptr);
    ASSERT_NE(window.SideRuler(), nullptr);
    EXPECT_TRUE(window.isAncestorOf(window.TopRuler()));
    EXPECT_TRUE(window.isAncestorOf(window.SideRuler()));
    EXPECT_EQ(window.TopRuler()->Orientation(), 0);
    EXPECT_EQ(window.SideRuler()->Orientation(), 2);
    for (tessavo::tools::TRuler* r : {window.TopRuler(), window.SideRuler()}) {
        EXPECT_TRUE(r->Flat());
        EXPECT_EQ(r->BackColor(), QColor(Qt::white));
        EXPECT_EQ(r->RulerColor(), QColor(0, 0, 128));
    }
    // Without walls the ranges stay unset.
    window.UpdateRulers();
    EXPECT_EQ(window.TopRuler()->RangeStart(), -1);
    EXPECT_EQ(window.SideRuler()->RangeEnd(), -1);

    Activate(window);
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(window);
    EXPECT_EQ(doc.SceneFollower().GetRenderer(), window.GetRenderer());
    ASSERT_NE(doc.SceneFollower().ViewRecord(), nullptr);
    EXPECT_EQ(window.CurrentTool(), 0);

    // A 4 x 3 m room.
    const tessavo::tools::RoomLengths lengths{4000, 3000, 0, 0, 0};
    tessavo::tools::AddRoomWalls(*TObjectsManagerTestAccess::Walls(doc), tessavo::tools::RoomShapePoints(0, lengths));
    doc.SceneFollower().FitViewToWalls();
    window.EnterEditingMode();
    EXPECT_TRUE(doc.SceneFollower().Scene().Built());
    EXPECT_FALSE(window.RulersShown());  // the 3D view shows no rulers
    window.UpdateFloorAreaDisplay();
    EXPECT_EQ(window.FloorAreaText(), "12.00 m2");
    EXPECT_EQ(window.OccupiedAreaText(), "0.00 m2");

    window.UpdateRulers();
    float low = 0, high = 0;
    doc.Edits().Model().Walls()->GetPlanRangeX(doc.SceneFollower().ViewRecord(), low, high);
    EXPECT_GE(high - low, 4000.0f);
    EXPECT_EQ(window.TopRuler()->RangeStart(), std::int32_t(low));
    EXPECT_EQ(window.TopRuler()->RangeEnd(), std::int32_t(high));
    doc.Edits().Model().Walls()->GetPlanRangeY(doc.SceneFollower().ViewRecord(), low, high);
    EXPECT_GE(high - low, 3000.0f);
    EXPECT_EQ(window.SideRuler()->RangeEnd(), std::int32_t(high));
    EXPECT_FLOAT_EQ(window.TopRuler()->Scale(), TWalls::GetPlanScale(doc.SceneFollower().ViewRecord()));

    // Esc clears the view's selection once editing runs.
    window.GetRenderer()->State().Select(window.GetRenderer()->GetObject(0));
    ASSERT_NE(window.GetRenderer()->State().SelectedId(), -1);
    QTest::keyRelease(window.View(), Qt::Key_Escape);
    EXPECT_EQ(window.GetRenderer()->State().SelectedId(), -1);
}

// A frame of many more meshes than the last one drawn (the meshes of a large
// room's copies made at once, when their model came) is expected to take the
// driver long: it is drawn ahead of the paint, the window answering
// meanwhile; a few more are drawn in the paint as before.
TEST_F(ActivatedWindow, AFrameOfManyMoreMeshesThanTheLastIsDrawnAheadOfThePaint) {
    TTessavoMainForm1 window;
    Activate(window);
    ::ViewPanel* view = window.View();
    if (!view->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(window);
    const tessavo::tools::RoomLengths lengths{4000, 3000, 0, 0, 0};
    tessavo::tools::AddRoomWalls(*TObjectsManagerTestAccess::Walls(doc), tessavo::tools::RoomShapePoints(0, lengths));
    doc.SceneFollower().FitViewToWalls();
    window.EnterEditingMode();
    // Where each frame began, and the frames drawn by then: a paint that
    // found nothing to draw (the window exposed) begins none.
    std::vector<std::pair<bool, int>> starts;
    QObject scope;
    QObject::connect(view, &ViewPanel::frameStarted, &scope,
                     [&] { starts.emplace_back(view->InsidePaint(), window.GetRenderer()->FramesDrawn()); });
    auto firstDrawnInPaint = [&]() -> std::optional<bool> {
        for (std::size_t i = 0; i < starts.size(); ++i)
            if ((i + 1 < starts.size() ? starts[i + 1].second : window.GetRenderer()->FramesDrawn()) > starts[i].second)
                return starts[i].first;
        return std::nullopt;
    };
    // Whether the frame asked for once `added` meshes more are in the scene
    // is drawn in the paint, the last frame having taken 50 ms.
    auto drawnInPaint = [&](int added) {
        const std::size_t before = window.GetRenderer()->GetObjects().size();
        for (int i = 0; i < added; ++i) {
            auto* mesh = new TObject3D;
            const double x = 100.0 * (i % 40), y = 100.0 * (i / 40);
            mesh->AddNewLayer()->AddQuad(Point3{x, y, 0, 1}, Point3{x + 80, y, 0, 1}, Point3{x + 80, y + 80, 0, 1},
                                         Point3{x, y + 80, 0, 1});
            mesh->MeasureExtent();
            doc.SceneFollower().Scene().Add(mesh);
        }
        // Every frame asked for so far drawn and shown (each shown frame
        // tells what it cost), then the last one's cost taken as 50 ms.
        QElapsedTimer idle;
        idle.start();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (view->FrameInFlight()) idle.restart();
                return idle.elapsed() > 200;
            },
            20000));
        starts.clear();
        TTessavoMainForm1TestAccess::TakeLastFrame(window, 50, before);
        window.RequestRepaint();
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstDrawnInPaint().has_value() && !view->FrameInFlight(); }, 20000));
        return firstDrawnInPaint().value_or(false);
    };
    EXPECT_TRUE(drawnInPaint(20));
    EXPECT_FALSE(drawnInPaint(600));
}

// A window closed in the middle of editing: every panel bound to the
// document (the selection's observers among them) lets go of it before it
// goes, so none reaches it while or after it is torn down (the sanitizer
// build reports a reach into the freed document).
TEST_F(ActivatedWindow, AWindowClosedWhileEditingLetsGoOfItsDocumentInOrder) {
    for (const bool selected : {false, true}) {
        auto window = std::make_unique<TTessavoMainForm1>();
        Activate(*window);
        TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
        const tessavo::tools::RoomLengths lengths{4000, 3000, 0, 0, 0};
        tessavo::tools::AddRoomWalls(*TObjectsManagerTestAccess::Walls(doc), tessavo::tools::RoomShapePoints(0, lengths));
        doc.SceneFollower().FitViewToWalls();
        window->EnterEditingMode();
        ASSERT_TRUE(doc.SceneFollower().Scene().Built());
        if (selected) {
            window->GetRenderer()->State().Select(window->GetRenderer()->GetObject(0));
            ASSERT_NE(window->GetRenderer()->State().SelectedId(), -1);
        }
        QApplication::processEvents();
        window.reset();
    }
}

TEST_F(ActivatedWindow, TheDocumentsLongWorkAndMessagesUseTheWaitWindowAndTheSeam) {
    TTessavoMainForm1 window;
    TDocumentHost& host = window;
    host.ShowStatusWindow(10);
    EXPECT_TRUE(FormStatus->isVisible());
    EXPECT_EQ(FormStatus->Label1->text(), _TLUM.GetText(10));
    EXPECT_FALSE(FormStatus->ProgressBar->isVisible());
    host.HideStatusWindow();
    EXPECT_FALSE(FormStatus->isVisible());

    ScriptedDialogs dialogs;
    host.ShowMessage("2 colour schemes could not be read");
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "2 colour schemes could not be read");
    EXPECT_EQ(dialogs.messages()[0].captionNumber, 12);

    // The tile catalogue's load drives the bar.
    window.OnTileCatalogueLoadStart(0, 40, _TLUM.GetText(74));
    EXPECT_TRUE(FormStatus->isVisible());
    EXPECT_TRUE(FormStatus->ProgressBar->isVisible());
    EXPECT_EQ(FormStatus->ProgressBar->maximum(), 40);
    EXPECT_EQ(FormStatus->Label1->text(), _TLUM.GetText(74));
    window.OnTileCatalogueLoadProgress(25, _TLUM.GetText(74));
    EXPECT_EQ(FormStatus->ProgressBar->value(), 25);
    window.OnTileCatalogueLoadFinish(_TLUM.GetText(75));
    EXPECT_EQ(FormStatus->ProgressBar->value(), 40);
    EXPECT_FALSE(FormStatus->isVisible());
}

TEST(MainWindow, ClosingWithAWorkerRunningNeitherWaitsForItNorLeavesItRunning) {
    QPointer<TTessavoMainForm1> window = new TTessavoMainForm1;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A thumbnail worker whose sync steps find another one still running:
    // it idles on its category until it is asked to end.
    window->Elements().ElementList = std::make_unique<TElementLista>();
    window->DownloadLists().SetCategoryElements(window->Elements().ElementList.get());
    ThumbnailSyncIdle = false;
    struct Restore {
        ~Restore() { ThumbnailSyncIdle = true; }
    } restore;
    window->StartObjectThumbnailLoading();
    QTest::qWait(50);
    ASSERT_FALSE(window->DownloadWorkers().AllFinished());

    // Timers go on while the worker ends: the GUI thread never waits.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    window->close();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible()) << "the window goes at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "and closes once the worker has ended";
    EXPECT_GT(ticks, 0);
}

// ---- the 3D view's panel -------------------------------------------------------

// `count` quads over the whole view, blended so that they change nothing:
// few calls, each a pass over the view for the driver.
void DrawUnchangingLayers(int count) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
    }
    glEnd();
    glDisable(GL_BLEND);
}

class ViewPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 300);
        auto* layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new ViewPanel(4, &host);
        layout->addWidget(panel);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->FramesPainted() > 0; }, 5000));
    }
    QWidget host;
    ViewPanel* panel = nullptr;
};

TEST_F(ViewPanelTest, IsASurfaceARendererCanDrawInto) {
    tessavo::gl::Surface& surface = panel->Surface();
    ASSERT_TRUE(panel->ContextCreated());
    ASSERT_TRUE(surface.makeCurrent());
    EXPECT_EQ(surface.framebuffer(), panel->defaultFramebufferObject());
    EXPECT_EQ(surface.width(), int(std::lround(panel->width() * panel->devicePixelRatioF())));
    EXPECT_EQ(surface.samples(), ViewPanel::SamplesWithin(4, panel->MaxSamples()));
    EXPECT_GT(panel->MaxSamples(), 0);

    // A renderer bound to the panel draws each frame; this one paints red.
    int frames = 0;
    panel->OnPaint = [&] {
        ++frames;
        EXPECT_TRUE(panel->InsidePaint());
        glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer());
        glViewport(0, 0, surface.width(), surface.height());
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        surface.present();  // inside a paint: nothing more to do
    };
    panel->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 10000));
    const QImage img = panel->grabFramebuffer();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));

    // A frame drawn from a handler is shown without being drawn again.
    const int drawn = frames;
    const int painted = panel->FramesPainted();
    ASSERT_TRUE(surface.makeCurrent());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface.present();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->FramesPainted() > painted; }, 10000));
    EXPECT_EQ(frames, drawn);

    // A resize gives a framebuffer of the new size.
    host.resize(320, 200);
    QTest::qWait(50);
    ASSERT_TRUE(surface.makeCurrent());
    EXPECT_EQ(surface.width(), int(std::lround(panel->width() * panel->devicePixelRatioF())));
    EXPECT_EQ(surface.framebuffer(), panel->defaultFramebufferObject());
}

// A frame drawn ahead of the paint, a step per turn of the event loop, is
// shown once the driver has finished it, by a paint that does not draw it
// again; one dropped is not shown. One under way at a resize is finished
// in its own target (new targets now would wait for the driver), and the
// paint put off meanwhile then draws anew at the new size.
TEST_F(ViewPanelTest, AFrameDrawnAheadIsShownOnceTheDriverIsDone) {
    if (!panel->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    tessavo::gl::Surface& surface = panel->Surface();
    int paints = 0, finished = 0, started = 0;
    panel->OnPaint = [&] { ++paints; };
    panel->OnFrameFinished = [&] { ++finished; };
    QObject scope;
    QObject::connect(panel, &ViewPanel::frameStarted, &scope, [&] { ++started; });
    std::vector<std::string> order;
    // A frame of `count` steps: the first clears to the colour, each one adds
    // blended full-view layers that change nothing but take the driver a
    // moment, the last says Done (or `last`).
    using Step = ViewPanel::AheadStep;
    auto frame = [&](QColor colour, int count, Step last = Step::Done) {
        return [&, colour, count, last, n = 0]() mutable {
            order.push_back("step");
            if (n == 0) {
                glViewport(0, 0, surface.width(), surface.height());
                glClearColor(colour.redF(), colour.greenF(), colour.blueF(), 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            DrawUnchangingLayers(200);
            // Whatever else the turn brings comes between two steps.
            QTimer::singleShot(0, &scope, [&] { order.push_back("turn"); });
            return ++n < count ? Step::More : last;
        };
    };

    const int painted = panel->FramesPainted();
    panel->DrawAhead(frame(Qt::green, 3));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(order, std::vector<std::string>{"step"}) << "the first step is taken at once";
    EXPECT_TRUE(panel->FrameInFlight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1 && panel->FramesPainted() > painted; }, 60000));
    EXPECT_FALSE(panel->FrameInFlight());
    EXPECT_EQ(std::count(order.begin(), order.end(), "step"), 3);
    EXPECT_EQ(order[1], "turn") << "the window had no turn between the steps";
    EXPECT_EQ(started, 1);
    EXPECT_EQ(paints, 0) << "the paint that shows it drew it again";
    EXPECT_EQ(panel->grabFramebuffer().pixelColor(10, 10), QColor(Qt::green));

    // Two in a row: the second takes over the first, and one paint shows it.
    // (A grab paints: this panel's paint leaves the framebuffer as it is.)
    finished = paints = 0;
    panel->DrawAhead(frame(Qt::red, 2));
    panel->DrawAhead(frame(Qt::blue, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(panel->grabFramebuffer().pixelColor(10, 10), QColor(Qt::blue));

    // Dropped by its drawer: told, not shown.
    finished = paints = 0;
    int shownPaints = panel->FramesPainted();
    panel->DrawAhead(frame(Qt::red, 2, Step::Dropped));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 60000));
    QTest::qWait(50);
    EXPECT_FALSE(panel->FrameInFlight());
    EXPECT_EQ(panel->FramesPainted(), shownPaints) << "a dropped frame was shown";

    // A resize while it is drawn: finished, shown, and drawn anew by the paint.
    finished = paints = 0;
    const int before = panel->FramesShown();
    panel->DrawAhead(frame(Qt::red, 50));
    host.resize(360, 240);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1 && paints > 0; }, 60000));
    EXPECT_FALSE(panel->FrameInFlight());
    EXPECT_EQ(panel->FramesShown(), before + 1);
}

// A frame the driver takes long over, whatever makes it long (here: many
// layers over the whole view, their few calls quickly made): the paint that
// draws it hands it to the driver and returns; the panel goes on showing
// its last picture while the window's timers keep their beat, a paint
// meanwhile draws nothing new and a renderer finds the surface busy; once
// the driver is done the frame is shown by itself, as the same frame drawn
// into a target of the view's kind and read back at once shows it.
TEST_F(ViewPanelTest, AFrameTheDriverTakesLongOverLeavesTheWindowAnswering) {
    if (!panel->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    tessavo::gl::Surface& surface = panel->Surface();
    // As the program does behind its start window.
    panel->WarmUp();
    ASSERT_TRUE(surface.makeCurrent());
    const int w = surface.width(), h = surface.height();
    // Layers that change nothing but each cost the driver a pass over the
    // view, a costly one (a texture read through its smaller levels at every
    // pixel) for few calls; then a slanted triangle whose edges the samples
    // smooth.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        QImage pattern(256, 256, QImage::Format_RGBA8888);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int level = 0, size = 256; size >= 1; ++level, size /= 2) {
            const QImage scaled = pattern.scaled(size, size);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, scaled.constBits());
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto draw = [&](int layers) {
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        for (int i = 0; i < layers; ++i) {
            glTexCoord2f(0, 0);
            glVertex2f(-1, -1);
            glTexCoord2f(3, 0);
            glVertex2f(1, -1);
            glTexCoord2f(3, 3);
            glVertex2f(1, 1);
            glTexCoord2f(0, 3);
            glVertex2f(-1, 1);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
        glColor3f(1.0f, 0.8f, 0.1f);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.9f, -0.8f);
        glVertex2f(0.7f, -0.6f);
        glVertex2f(-0.2f, 0.9f);
        glEnd();
    };
    // One frame through the panel, and the window while it is drawn: from
    // the paint that draws it until it is shown, how long the paint held
    // the GUI thread, and the beat of a timer of the window's (a paint
    // asked for at each).
    struct Frame {
        qint64 whole = 0;        // from the paint until the frame is shown
        qint64 hold = 0;         // the paint
        int beats = 0;           // of the timer after the paint, before the frame was shown
        qint64 longestGap = 0;   // without a beat, from the paint to the frame shown
        bool busyAfterPaint = false;
        int painted = 0;
        int drawnInFlight = 0;  // paints that called the renderer before the frame was shown
        int shown = 0;
    };
    auto drawFrame = [&](int layersNow) {
        Frame f;
        QElapsedTimer whole;
        const int shownBefore = panel->FramesShown();
        panel->OnPaint = [&] {
            ++f.painted;
            if (whole.isValid()) {
                if (panel->FramesShown() == shownBefore) ++f.drawnInFlight;
                return;
            }
            whole.start();
            draw(layersNow);
            surface.present();
            f.hold = whole.elapsed();
            f.busyAfterPaint = surface.busy();
        };
        qint64 lastBeat = -1;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            if (f.painted == 0 || !panel->FrameInFlight()) return;
            const qint64 now = whole.elapsed();
            ++f.beats;
            f.longestGap = std::max(f.longestGap, now - std::max(lastBeat, qint64(0)));
            lastBeat = now;
            panel->update();
        });
        beat.start(5);
        panel->update();
        const bool done = QTest::qWaitFor([&] { return f.painted > 0 && !panel->FrameInFlight(); }, 120000);
        f.whole = whole.isValid() ? whole.elapsed() : 0;
        beat.stop();
        // The last stretch without a beat, up to the frame shown.
        f.longestGap = std::max(f.longestGap, f.whole - std::max(lastBeat, qint64(0)));
        f.shown = panel->FramesShown() - shownBefore;
        panel->OnPaint = nullptr;
        EXPECT_TRUE(done) << "the frame was never shown";
        return f;
    };

    // Long by construction, whatever this machine's speed and load: the
    // layers grown until a frame takes the driver at least half a second.
    // Each count is drawn twice and the second frame is the one measured:
    // the first has the driver make the code of what it draws (on the GUI
    // thread, a second and more under a sanitizer, and anew at some counts),
    // as a room's frames have it made by the view's warm-up.
    constexpr qint64 kLongFrameMs = 500;
    int layers = 25;
    Frame frame;
    for (int attempt = 0; attempt < 8; ++attempt) {
        drawFrame(layers);
        frame = drawFrame(layers);
        if (frame.whole >= kLongFrameMs) break;
        layers = static_cast<int>(std::min<qint64>(
            qint64(layers) * std::clamp<qint64>(2 * kLongFrameMs / std::max<qint64>(frame.whole, 1), 2, 20), 100'000));
    }
    ASSERT_GE(frame.whole, kLongFrameMs) << "no frame long enough for the driver, at " << layers << " layers";
    SCOPED_TRACE(testing::Message() << layers << " layers: the frame " << frame.whole << " ms, its paint "
                                    << frame.hold << " ms, " << frame.beats << " beats, the longest gap "
                                    << frame.longestGap << " ms");
    EXPECT_EQ(frame.drawnInFlight, 0) << "a paint drew a frame while one was on its way";
    EXPECT_EQ(frame.shown, 1);
    EXPECT_FALSE(surface.busy());
    // Relations a loaded machine keeps, not figures: the paint hands the
    // frame over and returns, the frame still under way, in less than half
    // of the frame's time (held, it waits for the driver: the whole frame);
    // and the window's beat goes on while the driver draws (held, no beat
    // comes before the frame is shown), with no stretch without a beat as
    // long as half of it.
    EXPECT_TRUE(frame.busyAfterPaint) << "the paint waited for the driver";
    EXPECT_LT(frame.hold * 2, frame.whole) << "the paint waited for the driver";
    EXPECT_GE(frame.beats, 3) << "the window stopped answering while the driver drew";
    EXPECT_LT(frame.longestGap * 2, frame.whole) << "the window stopped answering while the driver drew";

    // The picture: as the same frame read back directly.
    ASSERT_TRUE(surface.makeCurrent());
    tessavo::gl::Offscreen probe;
    tessavo::gl::Offscreen::Format format;
    format.samples = surface.samples();
    ASSERT_TRUE(probe.create(w, h, format));
    tessavo::gl::Offscreen resolved;
    ASSERT_TRUE(resolved.create(w, h));
    probe.bind();
    draw(1);
    ASSERT_TRUE(probe.resolveInto(resolved));
    const QImage direct = resolved.toImage().convertToFormat(QImage::Format_RGB888);
    probe.release();
    resolved.release();
    glDeleteTextures(1, &texture);
    const QImage picture = panel->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(picture.size(), direct.size());
    EXPECT_TRUE(picture == direct) << "the frame shows another picture than drawn directly";
    const QColor corner = picture.pixelColor(2, 2);
    EXPECT_TRUE(std::abs(corner.red() - 51) <= 1 && std::abs(corner.green() - 77) <= 1 && std::abs(corner.blue() - 102) <= 1)
        << "the cleared colour at the corner";
}

// A person's press and release come to the window together, and are handled
// one after the other before the window answers anything else. On a view
// whose frames the driver finishes quickly, input waits where it comes for
// the frame under way; when that frame turns out long, the press and the
// release (and its click) must not each wait their own while: together they
// would hold the window for all of them. They wait once between them, then
// are held, and are handled in order once the driver is done.
TEST_F(ViewPanelTest, APressAndItsReleaseWaitForTheDriverOnceBetweenThem) {
    if (!panel->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    tessavo::gl::Surface& surface = panel->Surface();
    panel->WarmUp();
    std::vector<std::string> seen;
    panel->OnMouseDown = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("down"); };
    panel->OnMouseUp = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("up"); };
    panel->OnClick = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("click"); };
    // Full-view layers that change nothing, blended: few calls, each a pass
    // over the view for the driver.
    int layers = 1;
    panel->OnPaint = [&] {
        glViewport(0, 0, surface.width(), surface.height());
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawUnchangingLayers(layers);
        surface.present();
    };
    // A frame of `count` layers, from its paint until it is shown.
    auto frame = [&](int count) -> qint64 {
        layers = count;
        const int shown = panel->FramesShown();
        QElapsedTimer clock;
        clock.start();
        panel->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->FramesShown() > shown && !panel->FrameInFlight(); }, 120000));
        return clock.elapsed();
    };
    // Long by construction, whatever this machine's speed and load: grown
    // until the driver takes at least 0.8 s over a frame (each count drawn
    // twice, the first has the driver make its code).
    constexpr qint64 kLongFrameMs = 800;
    int count = 500;
    for (int attempt = 0; attempt < 10; ++attempt) {
        frame(count);
        const qint64 took = frame(count);
        if (took >= kLongFrameMs) break;
        count = static_cast<int>(std::min<qint64>(
            qint64(count) * std::clamp<qint64>(2 * kLongFrameMs / std::max<qint64>(took, 1), 2, 20), 2'000'000));
    }
    // The view quick again (a frame of one layer), then the long one under way.
    frame(1);
    layers = count;
    panel->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->FrameInFlight(); }, 10000));

    // The press and the release in one go, as the window takes them.
    const QPoint at(40, 30);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(panel, Qt::LeftButton, {}, at);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, at);
    const qint64 held = clock.elapsed();
    ASSERT_TRUE(panel->FrameInFlight()) << "the frame was not long for the driver (" << count << " layers)";
    // Each waiting its own while, the three would hold the window some
    // 0.6 s; one wait between them is at most 0.1 s.
    EXPECT_LT(held, 250) << "the press and its release held the window " << held << " ms";
    EXPECT_TRUE(panel->InputHeld());

    // Handled in order once the driver is done, none lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 3 && !panel->InputHeld(); }, 120000))
        << "the input held was not handled";
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    panel->OnPaint = nullptr;
}

TEST_F(ViewPanelTest, MouseAndKeysArriveAsPlainInput) {
    std::vector<std::string> seen;
    tessavo::viewinput::MouseEvent lastDown;
    panel->OnMouseDown = [&](const tessavo::viewinput::MouseEvent& in) {
        seen.push_back("down");
        lastDown = in;
    };
    panel->OnMouseUp = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("up"); };
    panel->OnClick = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("click"); };
    panel->OnDblClick = [&](const tessavo::viewinput::MouseEvent&) { seen.push_back("dblclick"); };
    int keyDown = 0;
    panel->OnKeyDown = [&](const tessavo::app::ViewKeyInput& in) { keyDown = in.virtualKey; };

    // Run again with QT_SCALE_FACTOR=2 (app_view_panel_hidpi_test).
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(panel->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 30));
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    // Logical pixels, whatever the screen's scale.
    EXPECT_EQ(lastDown.x, 40);
    EXPECT_EQ(lastDown.y, 30);
    EXPECT_EQ(lastDown.button, tessavo::viewinput::MouseButton::Left);
    EXPECT_TRUE(lastDown.shift);
    EXPECT_FALSE(lastDown.ctrl);

    seen.clear();
    QTest::mouseClick(panel, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));  // a click is the left button's
    seen.clear();
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "dblclick"), seen.end());

    panel->setFocus();
    QTest::keyPress(panel, Qt::Key_W);
    EXPECT_EQ(keyDown, 87);
    EXPECT_TRUE(panel->IsKeyDown(87));
    QTest::keyRelease(panel, Qt::Key_W);
    EXPECT_FALSE(panel->IsKeyDown(87));
    QTest::keyPress(panel, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(keyDown, 104);
}

}  // namespace

// The view band on a laptop's screen: with every tab shown no tab's name is
// cut; the commands go to a second row when both do not fit, and come back
// beside the tabs when the window is wide enough again.
TEST_F(ActivatedWindow, TheViewBandCutsNoTabNameOnALaptopScreen) {
    TTessavoMainForm1 window;
    window.resize(1366, 768);
    Activate(window);
    window.Cupboards().CupboardTab()->setVisible(true);
    QWidget* layoutButton = window.Tiles().LayoutButton();
    layoutButton->parentWidget()->setVisible(true);
    layoutButton->setVisible(true);
    const std::vector<QWidget*> tabs = {window.ProjectsAndViews().PlanTab(), window.ProjectsAndViews().ThreeDTab(),
                                        window.ProjectsAndViews().LightingTab(), window.Cupboards().CupboardTab()};
    QWidget* zoom = window.ProjectsAndViews().ZoomBar();
    const auto top = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).y(); };
    const auto right = [&](QWidget* w) { return w->mapTo(&window, QPoint(w->width(), 0)).x(); };

    struct Case {
        int width;
        bool oneRow;
    };
    for (const Case c : {Case{1366, false}, Case{1920, true}, Case{1366, false}}) {
        window.resize(c.width, 768);
        QTest::qWait(50);
        QApplication::processEvents();
        for (QWidget* tab : tabs)
            EXPECT_GE(tab->width(), tab->sizeHint().width()) << c.width << " " << static_cast<QPushButton*>(tab)->text().toStdString();
        EXPECT_LE(right(layoutButton), window.View()->mapTo(&window, QPoint(window.View()->width(), 0)).x() + 30) << c.width;
        EXPECT_EQ(top(zoom) < top(tabs[0]) + tabs[0]->height(), c.oneRow) << c.width;
    }
}

// The editing tools' buttons are one group in the view band: hidden all
// together (the designer from the 2D view) they leave no gap before the zoom
// buttons, and they are seen again when they are shown again.
TEST_F(ActivatedWindow, TheViewBandClosesUpAroundHiddenToolButtons) {
    TTessavoMainForm1 window;
    window.resize(1920, 768);
    Activate(window);
    const std::vector<QWidget*> tools = {window.Tools().ZoomAreaButton(), window.Tools().DrawWallsButton(),
                                         window.Tools().DivideButton()};
    ASSERT_NE(tools[0], nullptr);
    QWidget* group = tools[0]->parentWidget();
    QWidget* zoomOut = window.findChild<QWidget*>(QStringLiteral("ZoomOutTool"));
    ASSERT_NE(zoomOut, nullptr);
    const auto settle = [] {
        QTest::qWait(20);
        QApplication::processEvents();
    };
    const auto left = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
    settle();
    const int withTools = left(zoomOut);
    const int groupWidth = group->width();
    const int spacing = 3;  // the band's row

    for (QWidget* t : tools) t->hide();
    settle();
    EXPECT_EQ(left(zoomOut), withTools - groupWidth - spacing);

    tools[1]->show();
    settle();
    EXPECT_TRUE(tools[1]->isVisible());
    EXPECT_GT(left(zoomOut), withTools - groupWidth - spacing);
    for (QWidget* t : tools) t->show();
    settle();
    for (QWidget* t : tools) EXPECT_TRUE(t->isVisible()) << t->objectName().toStdString();
    EXPECT_EQ(left(zoomOut), withTools);
}

// A frame's picture is read into the memory of the picture shown before the
// last one: a large view's picture made anew each frame cost more in its
// fresh memory's first touch than the read. Never into one someone still
// holds: a grab's copy keeps what it showed.
TEST_F(ViewPanelTest, AFramesPictureReusesThePictureBeforeTheLastButNotOneHeldElsewhere) {
    tessavo::gl::Surface& surface = panel->Surface();
    QColor colour = Qt::red;
    panel->OnPaint = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer());
        glViewport(0, 0, surface.width(), surface.height());
        glClearColor(colour.redF(), colour.greenF(), colour.blueF(), 1);
        glClear(GL_COLOR_BUFFER_BIT);
        surface.present();
    };
    // A frame in the colour, shown; where its picture lies (the grab's copy
    // let go at once).
    auto frame = [&](QColor c) -> const uchar* {
        colour = c;
        const int shown = panel->FramesShown();
        panel->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->FramesShown() > shown && !panel->FrameInFlight(); }, 60000));
        const QImage picture = panel->grabFramebuffer();
        EXPECT_EQ(picture.pixelColor(5, 5), c);
        return picture.constBits();
    };
    const uchar* first = frame(Qt::red);
    const uchar* second = frame(Qt::green);
    EXPECT_NE(first, second);
    EXPECT_EQ(frame(Qt::blue), first) << "the third frame's picture was made anew";
    EXPECT_EQ(frame(Qt::yellow), second);

    // Held elsewhere: the next frame that would reuse it takes new memory.
    const QImage held = panel->grabFramebuffer();
    ASSERT_EQ(held.pixelColor(5, 5), QColor(Qt::yellow));
    frame(Qt::cyan);
    frame(Qt::magenta);
    frame(Qt::white);
    EXPECT_EQ(held.pixelColor(5, 5), QColor(Qt::yellow)) << "a held picture was drawn over";
    EXPECT_EQ(panel->grabFramebuffer().pixelColor(5, 5), QColor(Qt::white));
    panel->OnPaint = nullptr;
}
