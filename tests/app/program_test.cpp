// The program brought up as a person starts it: against the sample catalogue
// served on a loopback port, through the room start window to the main window
// with its 3D view, and the exit; a second start that hands its project to
// the first. Under xvfb-run.
#include "tests/app/program_fixture.h"
#include "tests/support/x_input.h"

#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/forms/FormStatus.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tools/ZoomWindow.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "tools/forms/OpenGLPanel.h"
#include "walls/Walls.h"
#include "view3d/CameraAnimation.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/main_window_access.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>

#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

bool waitForFirstFrame(TTessavoMainForm1& window) {
    bool shown = false;
    // The connection ends with this function: the signal may still come after
    // the wait has ended on a painted frame, and must not reach `shown` then
    // (it would write into whatever the stack holds there by that time).
    QObject scope;
    QObject::connect(&window, &TTessavoMainForm1::firstFrameShown, &scope, [&] { shown = true; });
    return QTest::qWaitFor([&] { return shown || window.View()->FramesPainted() > 0; }, 10000);
}

TEST_F(ProgramTest, StartsAgainstTheSampleCatalogueShowsTheViewAndQuits) {
    SampleServer& sample = SampleServer::Get();
    ScriptedDialogs dialogs;
    TessavoProgram program;
    const std::optional<int> code = program.Start({sample.ServerArgument()});
    ASSERT_FALSE(code.has_value()) << "ended with " << *code;
    ASSERT_NE(program.MainForm(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.MainForm()->CatalogueListLoading(); }, 20000));
    EXPECT_TRUE(dialogs.messages().empty());

    // The catalogue list came from the server; its default catalogue is on.
    ASSERT_NE(CatalogueList, nullptr);
    EXPECT_GE(CatalogueList->Count(), 1);
    ASSERT_NE(CatalogueList->GetActive(), nullptr);
    EXPECT_NE(NetModule, nullptr);

    TTessavoMainForm1* window = program.MainForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TessavoMainForm1, window);

    // The room start window comes first, with the main window behind it.
    tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->EditingActive);
    EXPECT_EQ(window->windowTitle(), _TLUM.GetText(251));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitForFirstFrame(*window));
    QTest::mouseClick(start->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_EQ(window->RoomStartWindow(), nullptr);

    // The view: a GL context with what was asked for, drawing its frames.
    ::ViewPanel* view = window->View();
    ASSERT_TRUE(view->ContextCreated());
    EXPECT_EQ(view->Surface().samples(), ::ViewPanel::SamplesWithin(4, view->MaxSamples()));
    EXPECT_EQ(view->Surface().width(), int(std::lround(view->width() * view->devicePixelRatioF())));
    // The view's renderer draws the room: its white background at the
    // corner (not the panel's own grey), the room in the middle.
    TMyOpenGL* renderer = window->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetWidth(), view->Surface().width());
    EXPECT_EQ(renderer->GetHeight(), view->Surface().height());
    const QImage frame = view->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_NE(view->Background(), QColor(Qt::white));
    int roomPixels = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4) roomPixels += frame.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(roomPixels, frame.width() * frame.height() / 16 / 10) << "a tenth of the view at least";

    // What a person sees then: the 4.5 x 4.5 m room the start window opens with.
    EXPECT_EQ(window->HintText(), _TLUM.GetText(252));
    EXPECT_EQ(window->FloorAreaText(), "20.25 m2");
    EXPECT_EQ(window->OccupiedAreaText(), "0.00 m2");
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), _TLUM.GetText(230));
    Screenshot(*window, QStringLiteral("main_window"));

    // An unchanged project closes without the exit window.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.windows().empty());
    program.Shutdown();
    EXPECT_EQ(TessavoMainForm1, nullptr);
    EXPECT_EQ(CatalogueList, nullptr);
    EXPECT_EQ(NetModule, nullptr);
    EXPECT_EQ(FormStatus, nullptr);
    EXPECT_EQ(GoodbyeForm, nullptr);
}

// What start-up costs beyond the view itself: the windows' own surfaces only
// show the composed widgets, so they are single-sampled with no depth or
// stencil (two full-screen multisampled buffers a window otherwise), while
// the view and the carousel draw multisampled off screen, so that no window
// is composed through GL; and the main window is placed before it is shown,
// so the view's framebuffer is made once, at its size.
TEST_F(ProgramTest, StartsWithPlainWindowSurfacesAndTheViewsFramebufferMadeOnce) {
    ScriptedDialogs dialogs;
    TessavoProgram program;
    tessavo::tools::TWallsEditor1* start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_TRUE(waitForFirstFrame(*window));

    for (QWidget* w : std::initializer_list<QWidget*>{window, start}) {
        ASSERT_NE(w->windowHandle(), nullptr) << w->objectName().toStdString();
        const QSurfaceFormat f = w->windowHandle()->format();
        EXPECT_LE(f.samples(), 1) << w->objectName().toStdString();
        EXPECT_LE(f.depthBufferSize(), 0) << w->objectName().toStdString();
        EXPECT_LE(f.stencilBufferSize(), 0) << w->objectName().toStdString();
    }
    // Neither window holds a GL widget (the carousel and the view draw off
    // screen), so Qt does not compose the full-screen windows through GL at
    // every frame, nor wait there for what the driver is still drawing.
    EXPECT_EQ(start->windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface) << "the main window";
    ::ViewPanel* view = window->View();
    EXPECT_EQ(view->Surface().samples(), ::ViewPanel::SamplesWithin(4, view->MaxSamples()));
    ASSERT_NE(start->Carousel, nullptr);
    {
        tessavo::tools::OpenGLPanel& carousel = *start->Carousel;
        carousel.makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, carousel.defaultFramebufferObject());
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        carousel.doneCurrent();
        EXPECT_EQ(samples, ::ViewPanel::SamplesWithin(4, view->MaxSamples())) << "the carousel's framebuffer";
    }

    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().size(), area.size());
    EXPECT_EQ(view->FramebuffersMade(), 1);
    EXPECT_EQ(view->Surface().width(), int(std::lround(view->width() * view->devicePixelRatioF())));
    EXPECT_TRUE(dialogs.messages().empty());

    // The window still works: the room is started and drawn.
    QTest::mouseClick(start->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    ASSERT_NE(window->GetRenderer(), nullptr);
    const QImage frame = view->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    int roomPixels = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4) roomPixels += frame.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(roomPixels, 0);
    program.Shutdown();
}

// START DESIGNING pressed as a person presses it: the room's first frame on
// screen is its last. The view already has its final size (no second frame
// larger and shifted once a panel beside it goes) and the floor area beside
// it is whole (a right-aligned "20.25 m2" in the width of "0.00 m2" showed
// as "0.25 m2" until the window's layout caught up).
TEST_F(ProgramTest, StartDesigningDrawsTheRoomOnceInItsFinalPlaceWithItsFigures) {
    ASSERT_TRUE(XInput::Available());
    ScriptedDialogs dialogs;
    TessavoProgram program;
    tessavo::tools::TWallsEditor1* start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_TRUE(waitForFirstFrame(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->NewProject().TileCatalogueLoading(); }, 20000));
    ::ViewPanel* view = window->View();
    const int framebuffersBefore = view->FramebuffersMade();

    auto text = [](QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); };
    struct Frame {
        std::string view;
        std::string renderer;
        QString floorArea;
        bool floorAreaWhole = false;
    };
    std::vector<Frame> frames;
    QObject scope;
    QObject::connect(view, &ViewPanel::frameShown, &scope, [&] {
        if (!window->EditingActive) return;
        const QLabel* area = window->FloorAreaLabel();
        const TMyOpenGL* renderer = window->GetRenderer();
        frames.push_back({text(view->size()), renderer ? text(QSize(renderer->GetWidth(), renderer->GetHeight())) : "none",
                          area->text(),
                          area->contentsRect().width() >= area->fontMetrics().horizontalAdvance(area->text())});
    });
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(start->Image18, start->Image18->rect().center())); }));
    ASSERT_TRUE(WaitForEditing(*window));
    // Whatever else would come, comes within this.
    QTest::qWait(1000);

    ASSERT_FALSE(frames.empty());
    const Frame& first = frames.front();
    EXPECT_EQ(first.view, text(view->size()));
    EXPECT_EQ(first.renderer, text(QSize(view->Surface().width(), view->Surface().height())));
    EXPECT_EQ(first.floorArea, "20.25 m2");
    EXPECT_TRUE(first.floorAreaWhole) << "the floor area was cut at the room's first frame";
    const auto resized = std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.view != first.view; });
    EXPECT_EQ(resized, 0) << "of " << frames.size() << " frames after the room's first, at another size";
    EXPECT_EQ(view->FramebuffersMade(), framebuffersBefore) << "the view's framebuffer was made again for the room";
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

// Once handing a frame of the room to the driver holds the GUI thread long,
// the next one is drawn ahead of the paint, in steps, and shown when the
// driver is done: the same picture; a frame asked for meanwhile still comes
// (drawn as what the one before cost says).
TEST_F(ProgramTest, AfterALongFrameTheRoomIsDrawnAheadAndShownAsBefore) {
    ASSERT_TRUE(XInput::Available());
    ScriptedDialogs dialogs;
    TessavoProgram program;
    tessavo::tools::TWallsEditor1* start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_TRUE(waitForFirstFrame(*window));
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(start->Image18, start->Image18->rect().center())); }));
    ASSERT_TRUE(WaitForEditing(*window));
    QTest::qWait(500);
    ::ViewPanel* view = window->View();
    if (!view->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    TMyOpenGL* renderer = window->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    const QImage drawnInPaint = view->grabFramebuffer();

    // Where each frame began, and the frames drawn by then: a paint that
    // found nothing to draw (the window exposed) begins none.
    std::vector<std::pair<bool, int>> starts;
    int shown = 0;
    QObject scope;
    QObject::connect(view, &ViewPanel::frameStarted, &scope,
                     [&] { starts.emplace_back(view->InsidePaint(), renderer->FramesDrawn()); });
    QObject::connect(view, &ViewPanel::frameShown, &scope, [&] { ++shown; });
    TTessavoMainForm1TestAccess::TakeLastFrameAsLong(*window);
    const int drawn = renderer->FramesDrawn();
    window->RequestRepaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->FrameInFlight(); }, 10000));
    // Asked for while the driver draws: drawn after it.
    window->RequestRepaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->FramesDrawn() == drawn + 2 && !view->FrameInFlight() && shown >= 2; },
                                10000));
    QTest::qWait(300);
    EXPECT_EQ(renderer->FramesDrawn(), drawn + 2);
    std::vector<bool> startedInPaint;
    for (std::size_t i = 0; i < starts.size(); ++i)
        if ((i + 1 < starts.size() ? starts[i + 1].second : renderer->FramesDrawn()) > starts[i].second)
            startedInPaint.push_back(starts[i].first);
    ASSERT_EQ(startedInPaint.size(), 2u);
    EXPECT_FALSE(startedInPaint.front()) << "the long frame was drawn in a paint";
    EXPECT_EQ(view->grabFramebuffer(), drawnInPaint) << "the frame drawn ahead shows another picture";
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

// START DESIGNING pressed while the view's GL driver is still being warmed up
// behind the start window: the warm-up ends at once, and the room comes as
// it does without it, in its final place with its figures.
TEST_F(ProgramTest, StartDesigningDuringTheViewsWarmUpEndsItAndShowsTheRoomInItsFinalPlace) {
    ASSERT_TRUE(XInput::Available());
    // A first launch's driver, which finds nothing compiled on disk: the
    // warm-up's steps take their time.
    ScopedEnv noCompiledCode("MESA_SHADER_CACHE_DISABLE", "true");
    ScriptedDialogs dialogs;
    TessavoProgram program;
    tessavo::tools::TWallsEditor1* start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetRenderer() && window->GetRenderer()->WarmingUp(); }, 20000));
    TMyOpenGL* renderer = window->GetRenderer();

    bool warmingAtPress = false, pressed = false;
    WhenEvent atPress(start->Image18, QEvent::MouseButtonPress, [&] {
        pressed = true;
        warmingAtPress = renderer->WarmingUp();
    });
    // The room's frames: their view size and, at the first, the floor area.
    std::vector<QSize> roomFrames;
    QString floorArea;
    QObject scope;
    QObject::connect(window->View(), &ViewPanel::frameShown, &scope, [&] {
        if (!window->EditingActive) return;
        if (roomFrames.empty()) floorArea = window->FloorAreaLabel()->text();
        roomFrames.push_back(window->View()->size());
    });
    ASSERT_TRUE(XInput::Run([&](XInput& in) { in.Click(Global(start->Image18, start->Image18->rect().center())); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, 20000));
    ASSERT_TRUE(warmingAtPress) << "the warm-up had ended before the button was pressed";
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_FALSE(renderer->WarmingUp());
    EXPECT_FALSE(renderer->WarmUpStep()) << "the warm-up started again after the button";
    QTest::qWait(1000);
    ASSERT_FALSE(roomFrames.empty());
    EXPECT_EQ(floorArea, "20.25 m2");
    EXPECT_EQ(std::count(roomFrames.begin(), roomFrames.end(), window->View()->size()),
              static_cast<std::ptrdiff_t>(roomFrames.size()))
        << "a frame of the room at another size than its last";
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

TEST_F(ProgramTest, TheMainWindowComesUpWhileTheCatalogueIsReadAndTheTilesAreReadBehindTheStartWindow) {
    ScriptedDialogs dialogs;
    TessavoProgram program;
    ASSERT_FALSE(program.Start({SampleServer::Get().ServerArgument()}).has_value());
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(FormStatus, nullptr);

    // As the wait window comes up once the catalogue list is read: the main
    // window is up with its view's context, the element database is being
    // read under the wait window, and the wait window holds the input; no
    // start window yet.
    struct Seen {
        bool taken = false, windowUp = false, context = false, running = false, startWindow = false, modal = false;
    } seen;
    WhenEvent atWaitWindow(FormStatus, QEvent::Show, [&] {
        if (seen.taken) return;
        const tessavo::tools::TWallsEditor1* early = window->RoomStartWindow();
        seen = {true, window->isVisible(), window->View()->ContextCreated(), window->NewProject().Running(),
                early != nullptr && early->isVisible(), false};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.taken; }, 20000));
    seen.modal = QApplication::activeModalWidget() == FormStatus;
    EXPECT_TRUE(seen.windowUp);
    EXPECT_TRUE(seen.context);
    EXPECT_TRUE(seen.running);
    EXPECT_FALSE(seen.startWindow);
    EXPECT_TRUE(FormStatus->isVisible());
    EXPECT_TRUE(seen.modal);
    ASSERT_TRUE(waitForFirstFrame(*window));

    // The start window takes over, and the tile catalogue is read while it is
    // open, without the wait window over it; the room waits for the button.
    tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(FormStatus->windowModality() == Qt::NonModal);
    bool waitWindowShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            waitWindowShown = waitWindowShown || FormStatus->isVisible();
            return !window->NewProject().TileCatalogueLoading();
        },
        20000));
    EXPECT_FALSE(waitWindowShown);
    EXPECT_NE(TTilesDBLoader::Instance()->GetManager(), nullptr);
    EXPECT_FALSE(window->NewProject().TileCataloguePending());
    EXPECT_FALSE(window->EditingActive);
    EXPECT_TRUE(start->isVisible());

    // The button then builds the room at once, on the catalogue read.
    QTest::mouseClick(start->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_FALSE(FormStatus->isVisible());
    EXPECT_NE(TTessavoMainForm1TestAccess::Document(*window)->Edits().GetWalls(), nullptr);
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

TEST_F(ProgramTest, ASecondStartHandsItsProjectToTheFirstAndEnds) {
    SampleServer& sample = SampleServer::Get();
    ScriptedDialogs dialogs;
    TessavoProgram program;
    ASSERT_FALSE(program.Start({sample.ServerArgument()}).has_value());
    ASSERT_TRUE(program.OpenProjectService()->IsListening());
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_NE(WaitForStartWindow(*window), nullptr);

    tessavo::test::writeFile(folders / "kitchen.tvo", "TVO");
    QProcess second;
    second.setProgram(QStringLiteral(TESSAVO_EXE));
    second.setArguments({sample.ServerArgument(), q(folders / "kitchen.tvo")});
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start();
    ASSERT_TRUE(second.waitForStarted());
    // The running copy has to serve while the second start waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // While the start window is open the project is read at once, in its
    // place; this one is no project file, which is said, naming it, and the
    // start window stays as it was with nothing waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages().empty(); }, 20000));
    EXPECT_EQ(dialogs.messages()[0].textNumber, 22);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(_TLUM.GetText(25)));
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("kitchen.tvo")));
    EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());
    EXPECT_NE(window->RoomStartWindow(), nullptr);
    EXPECT_TRUE(window->NewProject().AtStartWindow());

    // The room the person starts is built as without the hand-over.
    QTest::mouseClick(window->RoomStartWindow()->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(TTessavoMainForm1TestAccess::Document(*window)->Edits().GetWalls(), nullptr);
    program.Shutdown();
}

TEST_F(ProgramTest, TheDrawWallsToolDrawsAWallWithTheMouseOnTheViewAndEscEndsIt) {
    ScriptedDialogs dialogs;
    TessavoProgram program;
    TTessavoMainForm1* window = StartInFirstRoom(program);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // On a busy machine the camera may still be on its way to the room: the
    // clicks below must meet the floor where the finished frame shows it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window->Tools().Commands().ZoomWindow().Animation().IsRunning(); }, 10000));
    window->RepaintView();
    TObjectsManager& document = *TTessavoMainForm1TestAccess::Document(*window);
    const int walls = document.Edits().Model().Walls()->SegmentCount();

    // The button takes the tool: its dialog shows, the status line says how.
    QTest::mouseClick(window->Tools().DrawWallsButton(), Qt::LeftButton);
    EXPECT_EQ(window->CurrentTool(), 2);
    ASSERT_NE(window->Tools().NewWallDialog(), nullptr);
    EXPECT_TRUE(window->Tools().NewWallDialog()->isVisible());
    EXPECT_FALSE(window->HintText().isEmpty());

    // Two clicks on the floor, a metre apart about the room's middle, where
    // the frame shows them, draw a wall between them. On a busy machine the
    // window may still be taking its size: wait until the view keeps it.
    ::ViewPanel* view = window->View();
    QSize settled;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QSize now = view->size();
            const bool same = now == settled;
            settled = now;
            return same;
        },
        10000));
    window->RepaintView();
    auto pixelOf = [&](const Punkt& p) {
        const placement::TViewFrame f = document.Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        EXPECT_TRUE(placement::Project(p, f.modelview, f, wx, wy, wz));
        return QPoint(static_cast<int>(std::lround(wx / f.pixelRatio)),
                      static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio)));
    };
    const Punkt centre = document.ComputeRoomCentre();
    const QPoint a = pixelOf(Punkt(centre.x, centre.y - 0.5, 0.0));
    const QPoint b = pixelOf(Punkt(centre.x, centre.y + 0.5, 0.0));
    ASSERT_GT((b - a).manhattanLength(), 40) << "the metre shows on the view";
    // A move may come through the X server (the pointer put there): the
    // click waits until the view has had it, as a person's click follows
    // the move the view has seen.
    struct Moves : QObject {
        QPoint last{-1, -1};
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseMove) last = static_cast<QMouseEvent*>(e)->position().toPoint();
            return false;
        }
    } moves;
    view->installEventFilter(&moves);
    auto moveTo = [&](const QPoint& p) {
        QTest::mouseMove(view, p);
        EXPECT_TRUE(QTest::qWaitFor([&] { return moves.last == p; }, 10000)) << "the view had no move to the point";
    };
    moveTo(a);
    QTest::mouseClick(view, Qt::LeftButton, {}, a);
    moveTo(b);
    QTest::mouseClick(view, Qt::LeftButton, {}, b);
    view->removeEventFilter(&moves);
    // The view's input may wait for the frame the driver is drawing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->InputHeld(); }, 30000));
    EXPECT_EQ(document.Edits().Model().Walls()->SegmentCount(), walls + 1);
    EXPECT_TRUE(document.Edits().Modified());
    Screenshot(*window, QStringLiteral("draw_walls_tool"));

    // Esc ends the tool: the view's own mouse handling is back.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->InputHeld(); }, 30000));
    EXPECT_EQ(window->CurrentTool(), 0);
    EXPECT_FALSE(window->Tools().NewWallDialog()->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {}, a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->InputHeld(); }, 30000));
    EXPECT_EQ(document.Edits().Model().Walls()->SegmentCount(), walls + 1);
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

TEST_F(ProgramTest, WithoutItsCatalogueListTheProgramSaysSoAndEnds) {
    ScriptedDialogs dialogs;
    // The failed connection offers the proxy settings; the person cancels them.
    int proxyWindows = 0;
    QTimer cancelProxy;
    QObject::connect(&cancelProxy, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->inherits("TProxyServerForm1")) {
                ++proxyWindows;
                d->reject();
            }
        }
    });
    cancelProxy.start(20);
    TessavoProgram program;
    const int port = tessavo::test::unusedLoopbackPort();
    const std::optional<int> code = program.Start({QStringLiteral("--server=http://127.0.0.1:%1").arg(port)});
    ASSERT_FALSE(code.has_value()) << "the list is fetched after Start() has returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.MainForm()->ExitCode().has_value(); }, 20000));
    EXPECT_EQ(*program.MainForm()->ExitCode(), kStartFailedExitCode) << "a start that failed says so";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 96);
    EXPECT_EQ(dialogs.messages()[0].captionNumber, 12);
    EXPECT_EQ(dialogs.messages()[0].style, tessavo::ui::MessageStyle::Information);
    EXPECT_FALSE(program.MainForm()->isVisible());
    EXPECT_EQ(proxyWindows, 1);
    program.Shutdown();
    EXPECT_EQ(CatalogueList, nullptr);
}

// A proxy that takes the connection and never answers, at the first start:
// the wait window says what the start waits for, the stalled transfer is
// asked about (Retry fetches once more, Ignore lets it run on unwatched until
// its limits end it), and when the start then has no catalogue list the
// person is told so before the program ends with a failed start's status.
// The answer to the question, given before any other window is up, ends
// nothing by itself; the question closed from its frame (the window
// manager's close) ends the program at once, a start that failed as much as
// one answered Abort. Real boxes, answered through the X server.
struct StalledProxyCase {
    tessavo::ui::MessageAnswer answer;
    int questions;    // the stall questions asked
    int connections;  // the proxy's connections: one per fetch
    int exitCode;
    bool told;        // "Database unavailable" said
};

const char* AnswerName(tessavo::ui::MessageAnswer answer) {
    switch (answer) {
        case tessavo::ui::MessageAnswer::Retry: return "Retry";
        case tessavo::ui::MessageAnswer::Ignore: return "Ignore";
        case tessavo::ui::MessageAnswer::Abort: return "Abort";
        default: return "Closed";
    }
}

void PrintTo(const StalledProxyCase& c, std::ostream* out) { *out << AnswerName(c.answer); }

class StalledProxyTest : public ProgramTest, public ::testing::WithParamInterface<StalledProxyCase> {};

TEST_P(StalledProxyTest, TheStallIsAskedAboutAndWithoutItsCatalogueTheProgramSaysSoBeforeItEnds) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    const StalledProxyCase c = GetParam();
    tessavo::test::SilentServer proxy;
    // Below the minimum rate for 4 s, a transfer fails (an ignored stall ends so).
    std::filesystem::create_directories(folders / "config" / "tessavo");
    tessavo::test::writeFile(folders / "config" / "tessavo" / "settings.ini",
                             "[PROXY]\nserver=127.0.0.1\nport=" + std::to_string(proxy.port()) +
                                 "\n[Network]\nMinimumRateTime=4\n");

    // The boxes as they come: the stall question gets the case's answer, the
    // message that ends the start its OK.
    std::vector<int> shown;
    bool answering = false;
    int waitShownBeside = 0;  // questions the wait window showed beside, not over
    QObject scope;
    QTimer boxes(&scope);
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (answering) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
            const bool stalled = box->text() == _TLUM.GetText(341);
            shown.push_back(stalled ? 341 : box->text() == _TLUM.GetText(96) ? 96 : -1);
            if (stalled && FormStatus && FormStatus->isVisible() && FormStatus->Label1->text() == _TLUM.GetText(469) &&
                !FormStatus->frameGeometry().intersects(box->frameGeometry()))
                ++waitShownBeside;
            if (stalled && c.answer == tessavo::ui::MessageAnswer::Closed) {
                box->setProperty("answered", true);
                answering = true;
                const WId id = box->winId();
                XInput::Run([&](XInput& x) { x.AskToClose(id); });
                answering = false;
                return;
            }
            QAbstractButton* button = box->button(!stalled ? QMessageBox::Ok
                                                  : c.answer == tessavo::ui::MessageAnswer::Retry ? QMessageBox::Retry
                                                  : c.answer == tessavo::ui::MessageAnswer::Abort ? QMessageBox::Abort
                                                                                                  : QMessageBox::Ignore);
            if (!button) continue;
            box->setProperty("answered", true);
            answering = true;
            const QPoint at = Global(button, button->rect().center());
            XInput::Run([&](XInput& x) { x.Click(at); });
            answering = false;
            return;
        }
    });
    boxes.start(20);
    bool gaveUp = false;
    QTimer::singleShot(40000, &scope, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });

    TessavoProgram program;
    ASSERT_FALSE(program.Start({SampleServer::Get().ServerArgument()}).has_value());
    ASSERT_NE(NetModule, nullptr);
    // Not a black screen meanwhile: the wait window says what is awaited,
    // for as long as it is (not only the first 5 s of the program).
    ASSERT_NE(FormStatus, nullptr);
    EXPECT_TRUE(FormStatus->isVisible());
    EXPECT_EQ(FormStatus->Label1->text().toStdString(), _TLUM.GetText(469).toStdString());
    EXPECT_FALSE(FormStatus->Timer.isActive());
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 10);  // asked after 1 s, not 3
    const int code = program.Run();

    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(code, c.exitCode);
    std::vector<int> expected(static_cast<std::size_t>(c.questions), 341);
    if (c.told) expected.push_back(96);
    EXPECT_EQ(shown, expected) << "341: the stall question, 96: no catalogue list";
    EXPECT_EQ(waitShownBeside, c.questions) << "the wait window showed beside each question, not over it";
    EXPECT_EQ(proxy.Accepted(), c.connections);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StalledProxyTest,
    ::testing::Values(StalledProxyCase{tessavo::ui::MessageAnswer::Retry, 2, 2, kStartFailedExitCode, true},
                      StalledProxyCase{tessavo::ui::MessageAnswer::Ignore, 1, 1, kStartFailedExitCode, true},
                      StalledProxyCase{tessavo::ui::MessageAnswer::Abort, 1, 1, kStartFailedExitCode, true},
                      StalledProxyCase{tessavo::ui::MessageAnswer::Closed, 1, 1, kStartFailedExitCode, false}),
    [](const auto& info) { return std::string(AnswerName(info.param.answer)); });

TEST_F(ProgramTest, ASlowCatalogueListLeavesTheProgramAnsweringAndTheStartGoesOnInItsOrder) {
    // The configuration page is held back until a second start has come and
    // gone (the catalogues it lists are on the sample server).
    const std::string page = tessavo::test::readFile(SampleServer::Get().Root() / "config" / "config.php");
    std::atomic<int> ticks{0};
    std::atomic<int> ticksWhileServing{-1};
    std::atomic<bool> release{false};
    LoopbackServer slow([&](httplib::Server& s) {
        s.Get("/config/config.php", [&](const httplib::Request&, httplib::Response& response) {
            const int before = ticks.load();
            const auto now = std::chrono::steady_clock::now();
            const auto atLeast = now + std::chrono::milliseconds(500), giveUp = now + std::chrono::seconds(30);
            while ((!release || std::chrono::steady_clock::now() < atLeast) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ticksWhileServing = ticks.load() - before;
            response.set_content(page, "text/plain");
        });
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    ScriptedDialogs dialogs;
    TessavoProgram program;
    // A second start without a project, while the first waits for the page:
    // it is answered (handed over, it ends with 0) and does not bring up the
    // first's main window before start-up does.
    QProcess second;
    second.setProgram(QStringLiteral(TESSAVO_EXE));
    second.setArguments({SampleServer::Get().ServerArgument()});
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    int secondCode = -1;
    bool shownEarly = false;
    QObject::connect(&second, &QProcess::finished, [&](int code, QProcess::ExitStatus status) {
        secondCode = status == QProcess::NormalExit ? code : -2;
        shownEarly = program.MainForm() && program.MainForm()->isVisible();
        release = true;
    });
    QObject::connect(&second, &QProcess::errorOccurred, [&] { release = true; });
    QTimer::singleShot(0, &second, [&] { second.start(); });
    const std::optional<int> code =
        program.Start({QStringLiteral("--server=http://%1").arg(QString::fromStdString(slow.hostAndPort()))});
    ASSERT_FALSE(code.has_value()) << "ended with " << *code;
    // Start() does not wait for the page: it returns with the page still
    // held, and the start goes on from the event loop once it comes.
    EXPECT_EQ(ticksWhileServing.load(), -1);
    EXPECT_EQ(CatalogueList, nullptr);
    ASSERT_NE(program.MainForm(), nullptr);
    EXPECT_TRUE(program.MainForm()->CatalogueListLoading());
    EXPECT_FALSE(program.MainForm()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.MainForm()->CatalogueListLoading(); }, 40000));
    tick.stop();
    // The GUI thread ran its events while the page was on its way (a frozen
    // one runs none; a loaded machine runs fewer than the 25 due) ...
    EXPECT_GE(ticksWhileServing.load(), 3);
    EXPECT_EQ(secondCode, 0);
    EXPECT_FALSE(shownEarly);
    // ... and the start then went on as with a quick server: the list read,
    // the main window up with the catalogue being read under the wait window,
    // then the start window.
    ASSERT_NE(CatalogueList, nullptr);
    EXPECT_GT(CatalogueList->Count(), 0);
    TTessavoMainForm1* window = program.MainForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->NewProject().Running());
    EXPECT_NE(WaitForStartWindow(*window), nullptr);
    EXPECT_TRUE(dialogs.messages().empty());
    program.Shutdown();
}

TEST_F(ProgramTest, BadOptionsEndWithAClearError) {
    TessavoProgram program;
    EXPECT_EQ(program.Start({QStringLiteral("--server"), QStringLiteral("ftp://nowhere")}), std::optional<int>(2));
    EXPECT_EQ(TessavoMainForm1, nullptr);
}

}  // namespace
