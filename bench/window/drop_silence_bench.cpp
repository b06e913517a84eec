// How long the program's GUI thread stops answering while a tile, a colour
// and a catalogue element are dragged onto the 3D view of a large legal
// project and dropped there, with real pointer input.
//
// Usage: taskset -c 6,7 xvfb-run -a -s "-screen 0 1600x1000x24" bench_drop_silence [rounds [family]]
//        (default 3 rounds of every family; a family by its number, or a
//        part of its name, runs that family alone)
//
// The program is the real one (TessavoProgram in this process) against the
// sample catalogue, written into a private folder and served on loopback
// (neither is timed). In each round the program starts into its first room,
// the family's project is opened through the program's own open command and
// the view settles. Then, through the X server as a person does it:
//
// - a tile: the first row of the tile list dragged onto a wall near the
//   view's middle and dropped there;
// - a colour: that wall clicked once (its paints and wallpapers listed),
//   the first row of the colours list dragged onto it;
// - an element: the bath of the baths' category dragged onto the same point.
//
// A timer on the GUI thread beats every 5 ms; a silence is the longest time
// between two beats. For each drag: the silence while the pointer moves over
// the view (from its entry to the release), and the silence of the drop
// (from the release until the drop has been handled and the view has shown
// no new frame for a second: what a person sees done). Whether the drop
// changed the project is said beside it.
//
// The families: the first overlapping-walls room of tests/walls/plan_families.h
// (frames long for the GL driver), 30,000 decorative tiles on one wall zone,
// and 10,000 doors among 500 parallel 45-degree walls
// (tests/document/cost_families.h).
//
// Goal: every drop's silence, and the moves', at most 0.3 s.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormViews.h"
#include "app/Program.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "bench/support/in_process.h"
#include "bench/support/program_run.h"
#include "bench/support/sample_server.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "tests/app/session_helpers.h"
#include "tests/document/cost_families.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/main_window_access.h"
#include "tests/support/x_input.h"
#include "tests/walls/plan_families.h"
#include "tools/forms/WallsEditor.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using tessavo::test::TempDir;

constexpr double kGoalMs = 300;
constexpr int kStepMs = 300000;  // a step that takes longer counts as not done

// The GUI thread's beat: the longest gap between two beats since Reset.
class Beat : public QObject {
public:
    Beat() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start(5);
    }
    void Reset() {
        longest_ = 0;
        last_ = clock_.elapsed();
    }
    // The longest gap so far, counting the one still open.
    qint64 Longest() const { return std::max(longest_, clock_.elapsed() - last_); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1, longest_ = 0;
};

struct Family {
    std::string name;
    std::function<std::string(const costfamilies::CostCatalogue&)> bytes;
};

std::vector<Family> Families() {
    using namespace costfamilies;
    return {
        {planfamilies::OverlappingFamilies().front().name,
         [](const CostCatalogue& c) {
             using namespace projectbytes;
             return Header(105, c.databaseId) + Str("WALLS_DATA") +
                    planfamilies::Block(planfamilies::OverlappingFamilies().front()) + Elements(105, {}) +
                    Reflection(0.89f);
         }},
        {"30,000 decorative tiles on one wall zone", [](const CostCatalogue& c) { return InsertedTiles(c, 30'000); }},
        {"10,000 doors among 500 parallel 45-degree walls",
         [](const CostCatalogue& c) { return DoorsAmongSlantedWalls(c, 10'000, kWallsLimit); }},
    };
}

// The catalogue's names for the families: its database, and its two
// smallest tiles (the zone's and the decorative one).
costfamilies::CostCatalogue Names(TObjectsManager& doc) {
    costfamilies::CostCatalogue c = costfamilies::SampleCatalogue();
    c.databaseId = static_cast<std::int32_t>(doc.Edits().Model().ElementBase()->GetDatabaseId());
    TTilesDBLoader* loader = TTilesDBLoader::Instance();
    std::vector<const TTile*> tiles;
    if (loader->GetTileTree()) {
        std::function<void(const TTileTreeNode*)> walk = [&](const TTileTreeNode* node) {
            for (const auto& t : node->Tiles())
                if (t->width > 0 && t->height > 0 && loader->FindTile(t->name, "", "") == t.get())
                    tiles.push_back(t.get());
            for (const auto& child : node->Children()) walk(child.get());
        };
        walk(loader->GetTileTree()->GetRoot());
    }
    if (tiles.size() >= 2) {
        std::sort(tiles.begin(), tiles.end(),
                  [](const TTile* a, const TTile* b) { return a->width * a->height < b->width * b->height; });
        c.zoneTile = tiles[0]->name;
        c.insertTile = tiles[1]->name;
        c.cellWidth = tiles[0]->width;
        c.cellHeight = tiles[0]->height;
    }
    return c;
}

bool Settled(ViewPanel* view, int quietMs = 1000) {
    QElapsedTimer idle;
    idle.start();
    return QTest::qWaitFor(
        [&] {
            if (view->Busy()) idle.restart();
            return idle.elapsed() > quietMs;
        },
        kStepMs);
}

struct Drop {
    qint64 movesMs = -1;  // the longest silence while the pointer moved over the view
    qint64 dropMs = -1;   // from the release until the view settled
    bool changed = false;
};

// The row of `list` dragged onto `at` (global), measured.
Drop DragOnto(TTessavoMainForm1& window, Beat& beat, tessavo::ui::ImageListBox* list, int row, QPoint at,
              const std::function<bool()>& changed) {
    Drop d;
    list->scrollToItem(list->item(row));
    QTest::qWait(50);
    const QPoint from = Global(list->viewport(), list->visualItemRect(list->item(row)).center());
    ViewPanel* view = window.View();
    const QPoint entry = Global(view, {2, view->height() / 2});
    std::atomic<bool> released{false};
    XInput::Run(
        [&](XInput& x) {
            x.MoveTo(from);
            x.Pause(100);
            x.Press();
            x.Pause(50);
            x.MoveTo(from + QPoint(4, 4), 2);
            x.Pause(50);
            x.MoveTo(from + QPoint(12, 12), 2);
            x.Pause(100);
            x.MoveTo(entry, 6);
            x.Pause(100);
            QMetaObject::invokeMethod(&beat, [&] { beat.Reset(); }, Qt::BlockingQueuedConnection);
            x.MoveTo(at, 12);
            x.Pause(200);
            QMetaObject::invokeMethod(
                &beat,
                [&] {
                    d.movesMs = beat.Longest();
                    beat.Reset();
                    released = true;
                },
                Qt::BlockingQueuedConnection);
            x.Release();
        },
        0, kStepMs);
    if (!released) return d;
    // The drop handled (nothing held for the driver) and what it drew shown.
    if (Settled(view)) d.dropMs = beat.Longest();
    d.changed = changed();
    return d;
}

// A wall's point near the view's middle, as the last frame shows it: on
// one of its zones, else on whatever covers it (decorative tiles).
std::optional<QPoint> WallNearMiddle(TTessavoMainForm1& window) {
    TMyOpenGL* renderer = window.GetRenderer();
    renderer->CaptureIdImage();
    const QPoint middle = window.View()->rect().center();
    std::optional<QPoint> covered;
    for (int r = 0; r < 300; r += 6)
        for (const QPoint& p : {middle + QPoint(r, 0), middle - QPoint(r, 0), middle + QPoint(0, r),
                                middle - QPoint(0, r)}) {
            int face = -1, id = -1;
            const TObject3D* o =
                renderer->FindObject(p.x(), p.y(), -1, nullptr, &face, &id) ? renderer->FindObjectById(id) : nullptr;
            if (!o || o->Name != view3d::kWallName || face < 0 || face >= o->LayerCount()) continue;
            if (o->Layer(face)->GetName().rfind("SCIANA", 0) == 0) return p;
            if (!covered) covered = p;
        }
    return covered;
}

struct RoundFigures {
    bool ok = false;
    std::string why;
    Drop tile, colour, element;
};

RoundFigures OneRound(const benchsupport::SampleServer& server, const Family& family) {
    RoundFigures r;
    TempDir dir;
    const benchsupport::PrivateUserFolders folders(dir.path());
    TGlobalParameters::Reset();
    ResetFetchLater();
    tessavo::ui::ScriptedDialogs dialogs;
    TessavoProgram program;
    auto fail = [&](const char* why) {
        r.why = why;
        program.Shutdown();
        return r;
    };
    if (program.Start({QString::fromStdString("--server=" + server.Url())})) return fail("the program did not start");
    TTessavoMainForm1* window = program.MainForm();
    tessavo::tools::TWallsEditor1* editor = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (editor = window->RoomStartWindow()) && editor->FirstActivationDone() && editor->isVisible(); },
            60000))
        return fail("no start window");
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    if (!QTest::qWaitFor(
            [&] {
                return window->EditingActive && !window->NewProject().Running() &&
                       !window->ProjectsAndViews().Projects().Opening();
            },
            60000))
        return fail("no room after START DESIGNING");
    window->raise();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    session::Hands hands(*window);
    // The bath's category listed and its model fetched, before the project.
    if (!hands.ChooseCategory("Baths") || hands.ElementRow(QStringLiteral("Bath Lina 160")) < 0)
        return fail("no baths listed");

    const std::filesystem::path file = dir / "family.tvo";
    const std::string bytes = family.bytes(Names(doc));
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    dialogs.pickNextFile(file);
    window->ProjectsAndViews().Projects().onOpenProjectLabelClick();
    if (!QTest::qWaitFor([&] { return !window->ProjectsAndViews().Projects().Opening(); }, kStepMs))
        return fail("the project did not open");
    if (!Settled(window->View(), 1500)) return fail("the room did not settle after the open");
    std::optional<QPoint> onWall = WallNearMiddle(*window);
    // Else the view turned to the project's first wall, as a person turns
    // it, from the side it faces.
    for (int side = 0; !onWall && side < 2 && doc.Edits().Model().Walls()->SegmentCount() > 0; ++side) {
        session::WallLine line = hands.Line(0);
        if (side == 1) line.nx = -line.nx, line.ny = -line.ny;
        hands.LookAtWall(line);
        window->RepaintView();
        if (!Settled(window->View(), 1500)) return fail("the room did not settle after the turn");
        onWall = WallNearMiddle(*window);
    }
    if (!onWall) {
        if (const char* shots = std::getenv("TESSAVO_BENCH_SHOTS")) {
            window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/drop-nowall.png"));
            int face = -1, id = -1;
            TMyOpenGL* r = window->GetRenderer();
            const QPoint m = window->View()->rect().center();
            const bool found = r->FindObject(m.x(), m.y(), -1, nullptr, &face, &id);
            const TObject3D* o = found ? r->FindObjectById(id) : nullptr;
            std::fprintf(stderr, "walls %d; the middle: %s %s layer %d (%s)\n", doc.Edits().Model().Walls()->SegmentCount(),
                         found ? "found" : "nothing", o ? o->Name.c_str() : "-", face,
                         o && face >= 0 && face < o->LayerCount() ? o->Layer(face)->GetName().c_str() : "-");
        }
        return fail("no wall near the view's middle");
    }
    const QPoint at = Global(window->View(), *onWall);
    Beat beat;

    // A tile.
    doc.Edits().ClearModified();
    tessavo::ui::ImageListBox* tiles = window->Tiles().TileList();
    if (tiles->count() == 0) return fail("no tiles listed");
    r.tile = DragOnto(*window, beat, tiles, 0, at, [&] { return doc.Edits().Modified(); });

    // A colour: the wall clicked once lists its paints.
    XInput::Run([&](XInput& x) { x.Click(at); }, 300);
    Settled(window->View());
    tessavo::ui::ImageListBox* colours = window->Tiles().ColourList();
    if (!QTest::qWaitFor([&] { return colours->isEnabled() && colours->count() > 0 && !window->TextureWorkerRunning(); },
                         60000))
        return fail("no colours listed for the wall");
    doc.Edits().ClearModified();
    r.colour = DragOnto(*window, beat, colours, 0, at, [&] { return doc.Edits().Modified(); });

    // An element.
    const int elements = doc.Edits().Model().Elements()->Count();
    tessavo::ui::ImageListBox* catalogue = window->Elements().ObjectList();
    const int bath = hands.ElementRow(QStringLiteral("Bath Lina 160"));
    r.element = DragOnto(*window, beat, catalogue, bath, at,
                         [&] { return doc.Edits().Model().Elements()->Count() > elements; });
    if (const char* shots = std::getenv("TESSAVO_BENCH_SHOTS"))
        window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/drop-%1.png").arg(QString::number(
                                                                         std::hash<std::string>{}(family.name) % 1000)));
    r.ok = true;
    program.Shutdown();
    return r;
}

bool Chosen(const std::string& filter, std::size_t number, const std::string& name) {
    if (filter.empty()) return true;
    if (std::all_of(filter.begin(), filter.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::to_string(number) == filter;
    return name.find(filter) != std::string::npos;
}

std::string Cell(const Drop& d) {
    char text[64];
    if (d.dropMs < 0)
        std::snprintf(text, sizeof text, "%6lld / %-6s", static_cast<long long>(d.movesMs), "-");
    else
        std::snprintf(text, sizeof text, "%6lld / %-6lld%s", static_cast<long long>(d.movesMs),
                      static_cast<long long>(d.dropMs), d.changed ? "" : " (nothing changed)");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string filter = argc > 2 ? argv[2] : "";
    benchsupport::InProcessProgram inProcess("bench_drop_silence");
    if (!inProcess.Ready()) return 2;
    benchsupport::SampleServer server;
    std::printf("the longest silence of the GUI thread (ms, a 5 ms beat): while the pointer moves over the view / "
                "from the release until the view settled; goal: at most %.0f ms\n",
                kGoalMs);
    const std::vector<Family> families = Families();
    bool met = true, failed = false;
    for (std::size_t number = 1; number <= families.size(); ++number) {
        const Family& family = families[number - 1];
        if (!Chosen(filter, number, family.name)) continue;
        std::printf("%zu. %s\n", number, family.name.c_str());
        std::fflush(stdout);
        for (int round = 1; round <= rounds; ++round) {
            const std::string load = benchsupport::LoadAverages();
            const RoundFigures r = OneRound(server, family);
            if (!r.ok) {
                std::printf("  round %d: %s\n", round, r.why.c_str());
                failed = true;
                continue;
            }
            for (const Drop* d : {&r.tile, &r.colour, &r.element})
                met = met && d->dropMs >= 0 && d->dropMs <= kGoalMs && d->movesMs <= kGoalMs;
            std::printf("  round %d: tile %s  colour %s  element %s  load %s\n", round, Cell(r.tile).c_str(),
                        Cell(r.colour).c_str(), Cell(r.element).c_str(), load.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("verdict: %s\n", failed ? "could not measure every round" : met ? "every drop within the goal" : "a goal missed");
    return failed ? 2 : met ? 0 : 1;
}
