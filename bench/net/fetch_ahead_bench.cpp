// A file fetched ahead of need, held back by the catalogue server, against
// what a person waits for in the running program.
//
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 0,1 bench_fetch_ahead [rounds]
//        (default 10 rounds)
//
// The program is the real one (TessavoProgram in this process), started as
// a new user starts it (empty user folders: the catalogue, the tile
// catalogue and the pictures come from the server), against the sample
// catalogue written into a private folder and served on loopback (neither is
// timed). A round is two runs, in turns which goes first: one where the
// server holds back a file fetched ahead of need (the picture of a colour
// scheme the room is not given, the first that the start window's offer
// fetches) for the whole run, and the same run with nothing held. In each
// run:
//
// - START DESIGNING pressed through the X server as soon as the start window
//   is up, as a person in a hurry presses it, to the settled room: editing
//   has begun, the tile catalogue is read, every picture the room shows has
//   come, and the 3D view has shown no new frame for half a second (the
//   clock stops at its last frame);
// - then a bath dragged from the catalogue (its category chosen and listed
//   first) onto the floor, with real pointer input: from the press on its row
//   to the last frame of the view once it is placed, in the same way. The
//   server refuses the listing's one
//   request for the bath's model (a server that failed once), so that the
//   drag is what fetches it.
//
// A second table takes a category click while the room's own wall picture
// is held: a round is three runs, in turns which goes first, each started
// as above with START DESIGNING pressed through the X server; once the room
// is open for editing (and, in the held runs, the server holds the room's
// wall picture for it, the wall drawn in its plain colour meanwhile), the
// Baths category's header is clicked through the X server, and the clock
// runs from the click to the baths listed: every row on the list and the
// listing's worker done (previews and models fetched). The room's wall
// picture is silent (held for the whole run), slow (answered 15 s after it
// was asked for), or nothing is held.
//
// Goal: in every round, each held run within 0.5 s of the run with nothing
// held, in both tables. The last line gives the verdict; the exit status is
// 0 when it is met, 1 when it is missed, 2 when a run failed.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormViews.h"
#include "app/Program.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "bench/support/in_process.h"
#include "bench/support/program_run.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TileTexture.h"
#include "document/ObjectsManager.h"
#include "net/NetModule.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "tests/app/held_server.h"
#include "tests/app/session_helpers.h"
#include "tests/support/main_window_access.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_input.h"
#include "tools/forms/WallsEditor.h"
#include "view3d/MyOpenGL.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using programtest::HeldServer;
using tessavo::test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.5;
constexpr int kStepMs = 60000;  // a step that takes longer counts as not done
// The first picture the start window's offer fetches ahead of need, of two
// colour schemes the room is not given.
const std::string kAheadFile = "kolory/p\xC5\x82ytka_\xC5\x9B" "cienna_bia\xC5\x82" "a.jpg";
const std::string kModel = "3d/bath_lina_160.dwx";
// The picture the room's walls show, fetched ahead of need while the start
// window offers its scheme, and then the room's.
const std::string kWallPicture = "kolory/sciana_biala.jpg";
constexpr int kSlowMs = 15000;

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The view's frames as they are shown.
class Frames : public QObject {
public:
    explicit Frames(ViewPanel* view) {
        connect(view, &ViewPanel::frameShown, this, [this] { last_ = Clock::now(); });
    }
    // Once the view has shown no new frame for half a second: when it last
    // changed, or `since` when that is later (what was awaited came without
    // a frame of its own, its frame drawn before it was seen).
    Clock::time_point Settled(Clock::time_point since) {
        WaitFor([&] { return Clock::now() - std::max(last_, since) > std::chrono::milliseconds(500); }, kStepMs);
        return std::max(last_, since);
    }

private:
    Clock::time_point last_{};
};

struct RunFigures {
    double room = -1;  // s, START DESIGNING to the settled room
    double drag = -1;  // s, the press on the row to the frame with the bath placed
    bool aheadHeldThrough = true;  // the held file had not come when the run ended
};

// One run as a new user; -1 for a step that did not end.
RunFigures OneRun(bool hold) {
    RunFigures figures;
    TempDir dir;
    const benchsupport::PrivateUserFolders folders(dir.path());
    // The server is slow on the held file, not broken: no rate limit ends it
    // while the run lasts.
    std::filesystem::create_directories(dir / "config" / "tessavo");
    std::ofstream(dir / "config" / "tessavo" / "settings.ini") << "[Network]\nMinimumRateTime=600\n";
    TGlobalParameters::Reset();
    ResetFetchLater();
    HeldServer& server = HeldServer::Get();
    server.Clear();
    if (hold) server.Hold(kAheadFile, {0, HeldServer::kUntilReleased});
    server.Hold(kModel, {1, 0});

    tessavo::ui::ScriptedDialogs dialogs;
    TessavoProgram program;
    if (program.Start({server.ServerArgument()})) return figures;
    // Nobody to answer the stall question: the held file is slow, not stalled.
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 6000);
    TTessavoMainForm1* window = program.MainForm();
    tessavo::tools::TWallsEditor1* editor = nullptr;
    if (!WaitFor([&] { return (editor = window->RoomStartWindow()) && editor->FirstActivationDone() && editor->isVisible(); },
                 kStepMs)) {
        program.Shutdown();
        return figures;
    }
    // Pressed as soon as a person can: the tile catalogue is still on its
    // way, and the pictures fetched ahead of need are asked for meanwhile.
    WaitFor([] { return false; }, 200);

    // ---- START DESIGNING to the settled room ----
    ViewPanel* view = window->View();
    Frames frames(view);
    const QPoint button = Global(editor->Image18, editor->Image18->rect().center());
    Clock::time_point pressed{};
    XInput::Run(
        [&](XInput& x) {
            x.MoveTo(button);
            x.Pause(100);
            pressed = Clock::now();
            x.Click(button);
        },
        0);
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    auto settled = [&] {
        return window->EditingActive && !window->NewProject().Running() &&
               !window->ProjectsAndViews().Projects().Opening() && textures->PicturesComing() == 0;
    };
    if (!WaitFor(settled, kStepMs)) {
        program.Shutdown();
        return figures;
    }
    figures.room = Seconds(pressed, frames.Settled(Clock::now()));

    // ---- a bath dragged from the catalogue onto the floor ----
    session::Hands hands(*window);
    // The category's header clicked, and its listing to its end.
    QWidget* header = nullptr;
    const auto& entries = window->Elements().Commands().CategoryEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == "Baths") {
            QListWidget* categories = window->Elements().CategoryList();
            if (QWidget* entry = categories->itemWidget(categories->item(static_cast<int>(i))))
                header = entry->findChild<QWidget*>(QStringLiteral("headerRectangle"));
        }
    if (header) XInput::Run([&](XInput& x) { x.Click(Global(header, header->rect().center())); }, 0);
    int row = -1;
    if (!header || !WaitFor(
                       [&] {
                           row = hands.ElementRow(QStringLiteral("Bath Lina 160"));
                           return row >= 0 && window->DownloadWorkers().AllFinished();
                       },
                       kStepMs)) {
        program.Shutdown();
        return figures;
    }
    tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    WaitFor([] { return false; }, 500);
    const QPoint start = Global(list->viewport(), list->visualItemRect(list->item(row)).center());
    const session::WallLine l = hands.Line(hands.RoomWalls().front());
    const std::optional<QPoint> onFloor =
        hands.PixelOf(session::PlanToScene(l.MidX() + l.nx * 900, l.MidY() + l.ny * 900, 0.0));
    const QPoint floor = onFloor ? Global(window->View(), *onFloor) : Global(window->View(), window->View()->rect().center());
    std::atomic<bool> dragging{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] { dragging = doc.Services().DraggedElement() != nullptr; });
    look.start(5);
    Clock::time_point press{};
    XInput::Run(
        [&](XInput& x) {
            x.MoveTo(start);
            x.Pause(100);
            press = Clock::now();
            x.Press();
            // Small moves until the drag has begun (the model come), as a
            // hand that waits for it does.
            for (int step = 0; !dragging && step < kStepMs / 20; ++step) x.MoveTo(start + QPoint(8 + step % 2 * 4, 0));
            x.MoveTo(floor, 12);
            x.Release();
        },
        0, kStepMs + 10000);
    if (WaitFor([&] { return doc.Edits().Model().Elements()->Count() == 1 && !doc.Services().DraggedElement(); }, kStepMs))
        figures.drag = Seconds(press, frames.Settled(Clock::now()));
    look.stop();
    if (hold && CatalogueFetchesPending() == 0) figures.aheadHeldThrough = false;
    program.Shutdown();
    server.Clear();
    TGlobalParameters::Reset();
    ResetFetchLater();
    return figures;
}

enum class WallPicture { Given, Silent, Slow };

// One run of the second table as a new user: seconds from the click on the
// category's header to the baths listed; -1 when a step did not end.
double ClickRun(WallPicture wall) {
    TempDir dir;
    const benchsupport::PrivateUserFolders folders(dir.path());
    std::filesystem::create_directories(dir / "config" / "tessavo");
    std::ofstream(dir / "config" / "tessavo" / "settings.ini") << "[Network]\nMinimumRateTime=600\n";
    TGlobalParameters::Reset();
    ResetFetchLater();
    HeldServer& server = HeldServer::Get();
    server.Clear();
    if (wall == WallPicture::Silent) server.Hold(kWallPicture, {0, HeldServer::kUntilReleased});
    if (wall == WallPicture::Slow) server.Hold(kWallPicture, {0, kSlowMs});

    tessavo::ui::ScriptedDialogs dialogs;
    TessavoProgram program;
    double seconds = -1;
    const auto end = [&] {
        program.Shutdown();
        server.Clear();
        TGlobalParameters::Reset();
        ResetFetchLater();
        return seconds;
    };
    if (program.Start({server.ServerArgument()})) return seconds;
    TTessavoMainForm1* window = program.MainForm();
    tessavo::tools::TWallsEditor1* editor = nullptr;
    if (!WaitFor([&] { return (editor = window->RoomStartWindow()) && editor->FirstActivationDone() && editor->isVisible(); },
                 kStepMs))
        return end();
    WaitFor([] { return false; }, 200);
    const QPoint button = Global(editor->Image18, editor->Image18->rect().center());
    XInput::Run([&](XInput& x) { x.Click(button); }, 0);
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    // The room open for editing, its wall waiting for the held picture, or
    // settled when nothing is held.
    const auto roomReady = [&] {
        if (!window->EditingActive || window->NewProject().Running() || window->ProjectsAndViews().Projects().Opening())
            return false;
        return wall == WallPicture::Given ? textures->PicturesComing() == 0
                                          : textures->PicturesComing() > 0 && server.Held(kWallPicture) > 0;
    };
    if (!WaitFor(roomReady, kStepMs)) return end();
    // As a person looks at the room before choosing.
    WaitFor([] { return false; }, 500);

    QWidget* header = nullptr;
    const auto& entries = window->Elements().Commands().CategoryEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == "Baths") {
            QListWidget* categories = window->Elements().CategoryList();
            if (QWidget* entry = categories->itemWidget(categories->item(static_cast<int>(i))))
                header = entry->findChild<QWidget*>(QStringLiteral("headerRectangle"));
        }
    if (!header) return end();
    session::Hands hands(*window);
    Clock::time_point clicked{};
    XInput::Run(
        [&](XInput& x) {
            const QPoint at = Global(header, header->rect().center());
            x.MoveTo(at);
            x.Pause(100);
            clicked = Clock::now();
            x.Click(at);
        },
        0);
    const auto listed = [&] {
        tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
        return window->Elements().ElementList && !window->Elements().LoadingOverlay()->isVisible() &&
               list->count() > 0 && list->count() == window->Elements().ElementList->Count() &&
               hands.ElementRow(QStringLiteral("Bath Lina 160")) >= 0 && window->DownloadWorkers().AllFinished();
    };
    if (WaitFor(listed, kStepMs)) seconds = Seconds(clicked, Clock::now());
    return end();
}

// A figure in seconds; a step that did not end within its bound shows as ">60".
std::string Cell(double v) {
    char text[32];
    if (v < 0)
        std::snprintf(text, sizeof text, ">%d", kStepMs / 1000);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The application's own folders; each run has private ones besides.
    benchsupport::InProcessProgram inProcess("bench_fetch_ahead");
    if (!inProcess.Ready()) return 2;
    HeldServer::Get();  // the sample catalogue written before any clock runs

    std::printf("a file fetched ahead of need (%s) held back for the whole run, against the same run with nothing "
                "held\n",
                kAheadFile.c_str());
    std::printf("goal: START DESIGNING to the settled room, and a catalogue drag to the placed bath, each within "
                "%.1f s of the run with nothing held, in every round\n",
                kGoalSeconds);
    std::printf("%5s %10s %10s %8s %10s %10s %8s %5s  %s\n", "round", "room s", "held s", "diff", "drag s", "held s",
                "diff", "met", "load (1, 5, 15 min)");
    int met = 0, failed = 0;
    std::vector<double> roomDiffs, dragDiffs;
    for (int round = 1; round <= rounds; ++round) {
        const std::string load = benchsupport::LoadAverages();
        RunFigures plain, held;
        // In turns which goes first, so that neither always meets a warmer machine.
        if (round % 2) {
            plain = OneRun(false);
            held = OneRun(true);
        } else {
            held = OneRun(true);
            plain = OneRun(false);
        }
        const bool ran = plain.room >= 0 && plain.drag >= 0 && held.room >= 0 && held.drag >= 0;
        const double roomDiff = ran ? held.room - plain.room : -1, dragDiff = ran ? held.drag - plain.drag : -1;
        const bool ok = ran && held.aheadHeldThrough && roomDiff <= kGoalSeconds && dragDiff <= kGoalSeconds;
        if (!ran) ++failed;
        met += ok ? 1 : 0;
        if (ran) {
            roomDiffs.push_back(roomDiff);
            dragDiffs.push_back(dragDiff);
        }
        auto diff = [ran](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%+.3f", v);
            return ran ? std::string(text) : std::string("-");
        };
        std::printf("%5d %10s %10s %8s %10s %10s %8s %5s  %s%s\n", round, Cell(plain.room).c_str(),
                    Cell(held.room).c_str(), diff(roomDiff).c_str(), Cell(plain.drag).c_str(),
                    Cell(held.drag).c_str(), diff(dragDiff).c_str(), ok ? "yes" : "no", load.c_str(),
                    held.aheadHeldThrough ? "" : "  (the held file came during the run)");
        std::fflush(stdout);
    }
    if (!roomDiffs.empty())
        std::printf("largest difference: room %+.3f s, drag %+.3f s\n",
                    *std::max_element(roomDiffs.begin(), roomDiffs.end()),
                    *std::max_element(dragDiffs.begin(), dragDiffs.end()));

    std::printf("\na category click (Baths) while the room's wall picture (%s) is silent, or slow (%d s), against "
                "the same run with nothing held\n",
                kWallPicture.c_str(), kSlowMs / 1000);
    std::printf("goal: the click to the baths listed within %.1f s of the run with nothing held, in every round\n",
                kGoalSeconds);
    std::printf("%5s %10s %10s %8s %10s %8s %5s  %s\n", "round", "given s", "silent s", "diff", "slow s", "diff", "met",
                "load (1, 5, 15 min)");
    int clickMet = 0;
    std::vector<double> silentDiffs, slowDiffs;
    for (int round = 1; round <= rounds; ++round) {
        const std::string load = benchsupport::LoadAverages();
        double given = -1, silent = -1, slow = -1;
        // In turns which goes first.
        switch (round % 3) {
        case 1:
            given = ClickRun(WallPicture::Given);
            silent = ClickRun(WallPicture::Silent);
            slow = ClickRun(WallPicture::Slow);
            break;
        case 2:
            silent = ClickRun(WallPicture::Silent);
            slow = ClickRun(WallPicture::Slow);
            given = ClickRun(WallPicture::Given);
            break;
        default:
            slow = ClickRun(WallPicture::Slow);
            given = ClickRun(WallPicture::Given);
            silent = ClickRun(WallPicture::Silent);
            break;
        }
        const bool ran = given >= 0 && silent >= 0 && slow >= 0;
        const double silentDiff = ran ? silent - given : -1, slowDiff = ran ? slow - given : -1;
        const bool ok = ran && silentDiff <= kGoalSeconds && slowDiff <= kGoalSeconds;
        if (!ran) ++failed;
        clickMet += ok ? 1 : 0;
        if (ran) {
            silentDiffs.push_back(silentDiff);
            slowDiffs.push_back(slowDiff);
        }
        auto diff = [ran](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%+.3f", v);
            return ran ? std::string(text) : std::string("-");
        };
        std::printf("%5d %10s %10s %8s %10s %8s %5s  %s\n", round, Cell(given).c_str(), Cell(silent).c_str(),
                    diff(silentDiff).c_str(), Cell(slow).c_str(), diff(slowDiff).c_str(), ok ? "yes" : "no",
                    load.c_str());
        std::fflush(stdout);
    }
    if (!silentDiffs.empty())
        std::printf("largest difference: silent %+.3f s, slow %+.3f s\n",
                    *std::max_element(silentDiffs.begin(), silentDiffs.end()),
                    *std::max_element(slowDiffs.begin(), slowDiffs.end()));
    const bool allMet = met == rounds && clickMet == rounds;
    std::printf("%s: %d of %d rounds within %.1f s, and %d of %d with the click%s\n",
                allMet ? "goal met" : "goal missed", met, rounds, kGoalSeconds, clickMet, rounds,
                failed ? " (some runs did not end)" : "");
    return failed ? 2 : allMet ? 0 : 1;
}
