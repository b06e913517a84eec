// The window against a catalogue server that holds files back until the test
// lets them go: a model the person drags, a wall's texture picture, the tile
// pictures of a project opened with an empty cache. While the server holds
// one, the window goes on drawing (a frame of the 3D view asked for every
// 100 ms comes, a 50 ms timer keeps its beat) with no pause near as long as
// the hold, other controls answer while the file is still held, and no
// blocking transfer is asked for on the GUI thread; the held file then
// arrives and is used. What is checked is what the window does while the
// server holds, not how fast: a loaded machine draws fewer frames, but a GUI
// thread that waited for the server would stand still for the whole hold.
// Real pointer and keys through the X server; under xvfb-run.
#include "tests/app/program_fixture.h"
#include "tests/app/held_server.h"
#include "tests/sample/served_tree.h"
#include "tests/app/session_helpers.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/commands/Cupboards.h"
#include "app/forms/ProjectsGalleryForm.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "document/ObjectsManager.h"
#include "net/NetModule.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/x_input.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/main_window_access.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace programtest;
using session::Hands;

// The window's frames and the beat of a timer, recorded with their times.
class FrameRecorder : public QObject {
public:
    explicit FrameRecorder(QWidget* view) : view_(view) {
        clock_.start();
        view_->installEventFilter(this);
        beat_.setInterval(50);
        connect(&beat_, &QTimer::timeout, this, [this] {
            beats.push_back(clock_.elapsed());
            // A frame of the 3D view asked for every other beat.
            if (beats.size() % 2 == 0) view_->update();
            if (onBeat) onBeat();
        });
        beat_.start();
    }
    ~FrameRecorder() override { view_->removeEventFilter(this); }

    qint64 Now() const { return clock_.elapsed(); }
    // The longest time without an entry between two moments (ms).
    static qint64 LongestGap(const std::vector<qint64>& at, qint64 from, qint64 to) {
        qint64 last = from, longest = 0;
        for (qint64 t : at) {
            if (t < from || t > to) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, to - last);
    }

    // Prints the longest stills of the frames and the beat between two moments.
    void Print(const char* what, qint64 from, qint64 to) const {
        std::printf("%s: %lld ms held, the view still for %lld ms at most, the timer for %lld ms\n", what,
                    static_cast<long long>(to - from), static_cast<long long>(LongestGap(frames, from, to)),
                    static_cast<long long>(LongestGap(beats, from, to)));
    }

    std::vector<qint64> frames, beats;
    std::function<void()> onBeat;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::Paint) frames.push_back(clock_.elapsed());
        return false;
    }

private:
    QWidget* view_;
    QElapsedTimer clock_;
    QTimer beat_;
};

// How long the server holds a file before the test lets it go.
constexpr int kHoldMs = 6000;
// The longest the window may stand still while a file is held: a GUI thread
// that waited for the server would stand still for the whole hold. A
// sanitizer build sharing one core with two busy loops stood still for up to
// 1.6 s (the category's listing and the first frames of the room); two
// thirds of the hold leaves it more than twice that.
// (Under the sanitizers the window once stood still for 1.1 to 1.5 s here, in
// the sanitizer's allocator handing freed memory back to the system page by
// page while the GL driver freed its blocks; the tests run with that
// hand-back off, see cmake/Tessavo.cmake.)
constexpr qint64 kLongestStill = kHoldMs * 2 / 3;
// How long a control or the window may take to answer before it counts as
// not answering: a deadline, not a speed.
constexpr int kAnswerMs = 20000;

// A condition of the window looked at on the GUI thread every 20 ms, for an
// input script (on a thread of its own) to wait on: whether it holds, and how
// many times it has begun and ended to hold.
class Watch {
public:
    explicit Watch(std::function<bool()> condition) : condition_(std::move(condition)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const bool now = condition_();
            if (now && !holds) ++began;
            if (!now && holds) ++ended;
            holds = now;
        });
        timer_.start(20);
    }
    std::atomic<bool> holds{false};
    std::atomic<int> began{0}, ended{0};

private:
    std::function<bool()> condition_;
    QTimer timer_;
};

// Lets an input script wait (its pointer and keys as they are) until done()
// or for kAnswerMs at most.
void AwaitInScript(XInput& x, const std::function<bool()>& done) {
    for (int waited = 0; waited < kAnswerMs && !done(); waited += 20) x.Pause(20);
}

// The catalogue's downloads through the program's download module, each
// through `gate` first, on the thread that asks for it: a test puts in order
// when two files' transfers reach the module, as two workers that ask within
// the same millisecond may come in either order.
void GateCatalogueDownloads(std::function<void(const std::string& what)> gate) {
    TNetModule* m = NetModule;
    TCatalogueDownloads d;
    d.Download = [m, gate](const std::string& path, const std::filesystem::path& local, bool force,
                           TDownloadKind kind) {
        gate(path);
        return m->Download(path, local, force, kind);
    };
    d.DownloadAddress = [m, gate](const std::string& address, const std::filesystem::path& local, bool force,
                                  TDownloadKind kind) {
        gate(address);
        return m->DownloadFile(true, address, force, local, kind);
    };
    d.DownloadFrom = [m, gate](const std::string& host, const std::string& path, const std::filesystem::path& local,
                               TDownloadKind kind) {
        gate(path);
        return m->DownloadFrom(host, path, local, kind);
    };
    d.Later = [m](std::function<void()> job, TFetchOrder order) { m->RunLater(std::move(job), order); };
    SetCatalogueDownloads(std::move(d));
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Waits on a worker (never the GUI thread) until `done`, or kAnswerMs.
void AwaitOnWorker(const std::function<bool()>& done) {
    for (int waited = 0; waited < kAnswerMs && !done(); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Presses on `start` and moves away, the button held, until the window has
// begun the drag (begun()) or for kAnswerMs at most. A busy GUI thread takes
// a burst of motion as one move, and the list begins a drag only at a move
// after the first: the pointer goes on in small moves for as long as that
// takes.
void BeginDrag(XInput& x, QPoint start, const std::function<bool()>& begun) {
    x.MoveTo(start);
    x.Press();
    x.MoveTo(start + QPoint(8, 0), 2);
    x.Pause(300);
    x.MoveTo(start + QPoint(40, 0), 6);
    for (int waited = 0, step = 0; waited < kAnswerMs && !begun(); waited += 100, ++step) {
        x.Pause(100);
        x.MoveTo(start + QPoint(step % 2 ? 40 : 36, 0));
    }
}

class HeldServerTest : public ProgramTest {
protected:
    ~HeldServerTest() override {
        program.Shutdown();
        HeldServer::Get().Clear();
    }
    void TearDown() override {
        // A question asked here would have waited, as a modal box, for a
        // person who is not there, and every wait of the test with it.
        for (const auto& m : unattended.unscripted())
            ADD_FAILURE() << "asked with no one to answer: " << m.text.toStdString();
        for (const auto& w : unattended.unscriptedWindows())
            ADD_FAILURE() << "window shown with no one to answer: " << w.window.toStdString();
        if (proxyOffers > 0) ADD_FAILURE() << "the proxy settings were offered " << proxyOffers << " times";
    }

    // afterStart runs once the program has started, before its start-up
    // asks the server for anything.
    ::testing::AssertionResult StartInRoom(const std::function<void()>& afterStart = {}) {
        tessavo::tools::TWallsEditor1* editor = StartAtHeldStartWindow(afterStart);
        if (!editor) return ::testing::AssertionFailure() << "no start window";
        QTest::mouseClick(editor->Image18, Qt::LeftButton);
        return InRoom();
    }
    // The program started against the held server, at its start window
    // (null when it did not come up).
    tessavo::tools::TWallsEditor1* StartAtHeldStartWindow(const std::function<void()>& afterStart = {}) {
        // A held file sends nothing until it is let go, and a transfer below
        // the minimum rate for a minute fails and offers the proxy settings:
        // on a busy machine a hold from the start window on can last that
        // long. Here the server is slow, not broken, for as long as it holds.
        std::filesystem::create_directories(folders / "config" / "tessavo");
        tessavo::test::writeFile(folders / "config" / "tessavo" / "settings.ini",
                                 "[Network]\nMinimumRateTime=" + std::to_string(2 * HeldServer::kUntilReleased / 1000) +
                                     "\n");
        if (program.Start({HeldServer::Get().ServerArgument()})) return nullptr;
        // A server silent for 3 s brings the stall question. These holds are
        // the server being slow, not stalled, and on a busy machine a hold
        // from the start window on lasts well over 20 s: the question comes
        // only after the longest hold the server makes.
        if (NetModule) NetModule->SetWatchdog(std::chrono::milliseconds(100), 2 * HeldServer::kUntilReleased / 100);
        // The proxy settings, offered after a connection error, open a modal
        // window of their own: cancelled here, as a person may, and told.
        if (NetModule) NetModule->SetProxyDialog([this] {
            ++proxyOffers;
            return false;
        });
        if (afterStart) afterStart();
        TTessavoMainForm1* main = program.MainForm();
        return main ? WaitForStartWindow(*main) : nullptr;
    }
    // Once START has been pressed: the room open for editing, its window
    // active and taking input.
    ::testing::AssertionResult InRoom() {
        TTessavoMainForm1* main = program.MainForm();
        if (!main || !WaitForEditing(*main))
            return ::testing::AssertionFailure() << "the new room did not open for editing";
        window = main;
        hands = std::make_unique<Hands>(*window);
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, kAnswerMs))
            return ::testing::AssertionFailure() << "the window did not become active";
        if (!XInput::Run([](XInput& x) { x.Pause(200); }))
            return ::testing::AssertionFailure() << "the X server did not take input";
        return ::testing::AssertionSuccess();
    }
    // A real click on a category's header; true once the category is the chosen one.
    bool ClickCategoryHeader(const char* name) {
        const auto& entries = window->Elements().Commands().CategoryEntries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name != name) continue;
            QListWidget* list = window->Elements().CategoryList();
            QWidget* entry = list->itemWidget(list->item(static_cast<int>(i)));
            QWidget* header = entry ? entry->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
            if (!header) return false;
            const int id = entries[i].id;
            return XInput::Run([&](XInput& x) { x.Click(Global(header, header->rect().center())); }) &&
                   QTest::qWaitFor([&] { return window->Elements().Commands().ChosenCategory() == id; }, kAnswerMs);
        }
        return false;
    }
    tessavo::ui::ImageListBox* List() const { return window->Elements().ObjectList(); }
    // The chosen category's elements are all on the list.
    bool Listed() const {
        const int listed = List()->count();
        return window->Elements().ElementList && !window->Elements().LoadingOverlay()->isVisible() && listed > 0 &&
               listed == window->Elements().ElementList->Count();
    }
    QPoint RowCentre(int row) const { return Global(List()->viewport(), List()->visualItemRect(List()->item(row)).center()); }
    // A view point on the floor before the room's first wall.
    QPoint FloorPoint() const {
        const session::WallLine l = hands->Line(hands->RoomWalls().front());
        const std::optional<QPoint> p =
            hands->PixelOf(session::PlanToScene(l.MidX() + l.nx * 900, l.MidY() + l.ny * 900, 0.0));
        return p ? Global(window->View(), *p) : Global(window->View(), window->View()->rect().center());
    }

    // The last tile of the catalogue whose picture nothing has fetched yet
    // (its file name plain ASCII), or null.
    static TTile* UnfetchedTile() {
        TTile* tile = nullptr;
        std::function<void(TTileTreeNode*)> look = [&](TTileTreeNode* node) {
            for (const auto& t : node->Tiles()) {
                const std::string file = t->picturePath.Path().filename().string();
                if (t->textures.empty() && !tessavo::tilepicture::PictureFileExistsNotEmpty(t->picturePath.Path()) &&
                    std::all_of(file.begin(), file.end(), [](unsigned char c) { return c < 0x80 && c != ' '; }))
                    tile = t.get();
            }
            for (const auto& child : node->Children()) look(child.get());
        };
        look(TTilesDBLoader::Instance()->GetTileTree()->GetRoot());
        return tile;
    }
    // The grout colour SaveTiledRoom lays the tile with (red).
    static constexpr std::int32_t kTiledGroutColour = 0x0000FF;
    // The room saved into `file` with `tile` on its floor (turned 90 degrees,
    // 5 mm of red grout, the layout at 30 degrees) and on the first wall's
    // lower band, where the colour scheme's floor finish was.
    ::testing::AssertionResult SaveTiledRoom(const TTile& tile, const std::filesystem::path& file) {
        using namespace projectbytes;
        TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
        const int wall = hands->RoomWalls().front();
        if (!doc.Services().SaveProjectToFile(file)) return ::testing::AssertionFailure() << "not saved";
        const std::string saved = tessavo::test::readFile(file);
        // The floor's finish from the colour scheme makes way for the tile.
        const std::size_t finish = saved.find(Str("FLOOR_TEXTURES")), reflection = saved.find(Str("REFLECTION_FACTOR"));
        if (finish >= reflection) return ::testing::AssertionFailure() << "no floor finish before the reflection";
        std::string laid = saved.substr(0, finish) + FloorTextures({}) +
                           saved.substr(reflection, saved.find(Str("TILES_SECTION")) - reflection);
        const Key key{90, 5, kTiledGroutColour};
        laid += TilesSection(FloorTiles({{"PODLOGA0", tile.name, key, 30.0f}}) +
                             WallTilesPart({{wall, {{"SCIANA_PLYTKI", tile.name, key}}}}) + InsertedTiles({}));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << laid;
        return ::testing::AssertionSuccess();
    }

    // Answers what the program asks (with the default answer, and no
    // window); a test that expects a question puts its own in place.
    tessavo::ui::ScriptedDialogs unattended;
    std::atomic<int> proxyOffers{0};
    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
    std::unique_ptr<Hands> hands;
};

TEST_F(HeldServerTest, ADraggedElementWhoseModelIsHeldBeginsItsDragWhenItComesWhileTheWindowDraws) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    // The category's listing asks for the model first and is refused; the
    // drag then asks again, and the server holds the model until it is let go.
    const std::string model = "3d/bath_lina_160.dwx";
    HeldServer::Get().Hold(model, {1, HeldServer::kUntilReleased});
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(hands->ChooseCategory("Baths"));
    const int row = hands->ElementRow(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(row, 0);
    ASSERT_EQ(HeldServer::Get().Requests(model), 1) << "the listing's attempt";
    const int tag = List()->tagAt(row);
    const int refusedBefore = tessavo::net::TransfersRefusedOnWindowThread();

    FrameRecorder rec(window->View());
    qint64 comingFrom = -1, comingTo = -1, dragFrom = -1;
    std::atomic<qint64> releasedAt{-1};
    bool progressShown = false, busyPointer = false, waitEndedWhileHeld = false;
    QString hint;
    rec.onBeat = [&] {
        const bool coming = window->Elements().Commands().PendingDragTag() == tag;
        if (coming) {
            if (comingFrom < 0) comingFrom = rec.Now();
            comingTo = rec.Now();
            progressShown = progressShown || window->Elements().ModelComingProgress();
            busyPointer = busyPointer || List()->viewport()->cursor().shape() == Qt::BusyCursor;
            hint = window->HintText();
        } else if (comingFrom >= 0 && releasedAt < 0) {
            waitEndedWhileHeld = true;
        }
        if (dragFrom < 0 && TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement()) dragFrom = rec.Now();
    };
    Watch waiting([&] { return window->Elements().Commands().PendingDragTag() == tag; });
    Watch dragging([&] { return TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement() != nullptr; });
    const QPoint start = RowCentre(row);
    const QPoint floor = FloorPoint();
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            // A drag begins (the model is not there).
            BeginDrag(x, start, [&] { return waiting.holds.load(); });
            // The button held all the while: once the window shows the wait
            // (a busy machine may take seconds for that), the server holds the
            // model for as long again, then lets it go, and the drag follows
            // the pointer once it has come.
            AwaitInScript(x, [&] { return waiting.holds.load(); });
            x.Pause(kHoldMs);
            releasedAt = rec.Now();
            HeldServer::Get().Release(model);
            AwaitInScript(x, [&] { return dragging.holds.load(); });
            x.MoveTo(floor, 24);
            x.Pause(300);
            x.Release();
        },
        600, 3 * kAnswerMs + 2 * kHoldMs));
    const qint64 released = releasedAt;

    ASSERT_GE(comingFrom, 0) << "the wait was shown";
    ASSERT_LT(comingFrom, released) << "while the model was held";
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(busyPointer);
    EXPECT_EQ(hint, _TLUM.GetText(tessavo::app::kTextModelComing));
    // While the model was held the view drew and the timer kept its beat.
    rec.Print("model", comingFrom, released);
    EXPECT_LT(FrameRecorder::LongestGap(rec.frames, comingFrom, released), kLongestStill);
    EXPECT_LT(FrameRecorder::LongestGap(rec.beats, comingFrom, released), kLongestStill);
    // The wait lasted until the model came; then the drag began and the drop
    // placed the bath with it.
    EXPECT_FALSE(waitEndedWhileHeld);
    EXPECT_GT(dragFrom, released) << "hint at the end: " << window->HintText().toStdString();
    EXPECT_GE(dragFrom, comingTo);
    EXPECT_EQ(HeldServer::Get().Requests(model), 2);
    ASSERT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 1);
    auto* bath = dynamic_cast<TElementEx*>(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->GetAt(0u));
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(bath->GetBaseData()->Name, "Bath Lina 160");
    EXPECT_TRUE(bath->GetCatalogueElement()->HasModel());
    EXPECT_EQ(window->Elements().Commands().PendingDragTag(), -1);
    EXPECT_FALSE(window->Elements().ModelComingProgress());
    EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread(), refusedBefore);
}

// A model whose download the server cut short places nothing, and the next
// drag of its entry asks for it again: when it then comes whole the drag
// places the element with its model; when it is cut again the drag is
// refused with the hint, and the room stays as it was.
struct CutModelCase {
    const char* what;
    int cuts;     // the listing's attempt, the first drag's, and maybe the second's
    bool placed;  // by the second drag
};

void PrintTo(const CutModelCase& c, std::ostream* out) { *out << c.what; }

class HeldServerCutModelTest : public HeldServerTest, public ::testing::WithParamInterface<CutModelCase> {};

TEST_P(HeldServerCutModelTest, AModelCutShortIsAskedForAgainByTheNextDragAndNothingIsPlacedWithoutIt) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    const CutModelCase c = GetParam();
    const std::string model = "3d/bath_lina_160.dwx";
    HeldServer::Get().Hold(model, {0, 300, c.cuts});
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(hands->ChooseCategory("Baths"));
    const int row = hands->ElementRow(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(row, 0);
    ASSERT_EQ(HeldServer::Get().Requests(model), 1) << "the listing's attempt, cut short";
    const std::string notFetched = _TLUM.GetText(tessavo::app::kTextModelNotFetched).toStdString();
    const int tag = List()->tagAt(row);
    Watch waiting([&] { return window->Elements().Commands().PendingDragTag() == tag; });
    Watch dragging([&] { return TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement() != nullptr; });
    // modelComes: the model comes whole this time, so a drag begins.
    auto dragToFloor = [&](bool modelComes) {
        const QPoint start = RowCentre(row);
        const QPoint floor = FloorPoint();
        const int waitsBefore = waiting.ended, beganBefore = waiting.began;
        return XInput::Run(
            [&](XInput& x) {
                BeginDrag(x, start, [&] { return waiting.began > beganBefore || waiting.ended > waitsBefore; });
                // The button held while the drag waits for the model, until
                // the wait has ended (the model came, or was cut short) and,
                // when it came, the drag has begun: a busy machine may take
                // longer than any fixed pause for that.
                AwaitInScript(x, [&] { return waiting.ended > waitsBefore; });
                if (modelComes) AwaitInScript(x, [&] { return dragging.holds.load(); });
                x.Pause(300);
                x.MoveTo(floor, 24);
                x.Pause(300);
                x.Release();
            },
            600, 4 * kAnswerMs);
    };
    auto occupied = [&] { return window->OccupiedAreaText().toStdString(); };
    const std::string emptyRoom = occupied();

    // The first drag waits for the model, which is cut short again: no drag.
    ASSERT_TRUE(dragToFloor(false));
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().Requests(model), 2);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 0);
    EXPECT_EQ(window->HintText().toStdString(), notFetched);
    EXPECT_EQ(occupied(), emptyRoom);

    // The second drag asks for it once more.
    ASSERT_TRUE(dragToFloor(c.placed));
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().Requests(model), 3) << "the failed model is asked for again";
    EXPECT_EQ(window->Elements().Commands().PendingDragTag(), -1);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement(), nullptr);
    if (c.placed) {
        ASSERT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 1);
        auto* bath = dynamic_cast<TElementEx*>(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->GetAt(0u));
        ASSERT_NE(bath, nullptr);
        EXPECT_EQ(bath->GetBaseData()->Name, "Bath Lina 160");
        EXPECT_TRUE(bath->GetCatalogueElement()->HasModel());
        EXPECT_NE(occupied(), emptyRoom);
    } else {
        EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 0);
        EXPECT_EQ(window->HintText().toStdString(), notFetched);
        EXPECT_EQ(occupied(), emptyRoom);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldServerCutModelTest,
                         ::testing::Values(CutModelCase{"whole on the second drag", 2, true},
                                           CutModelCase{"cut on every drag", 3, false}),
                         [](const auto& info) { return info.param.placed ? "WholeAgain" : "CutAgain"; });

// The window closed while the listing's worker waits for a model the server
// holds back, by its own close button or by the window manager's: the
// worker's transfer is broken off and the program's event loop ends while the
// server still holds the model; and from the moment the close goes ahead a
// second start finds no copy to hand its project to.
enum class CloseBy { Button, WindowManager };
void PrintTo(CloseBy by, std::ostream* out) { *out << (by == CloseBy::Button ? "close button" : "window manager"); }

class HeldServerCloseTest : public HeldServerTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(HeldServerCloseTest, ClosingWhileAWorkerDownloadsEndsTheProgramAndASecondStartRunsAlone) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    HeldServer::Get().Hold(".dwx", {0, HeldServer::kUntilReleased});
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(ClickCategoryHeader("Baths"));
    ASSERT_TRUE(QTest::qWaitFor([] { return HeldServer::Get().Held(".dwx") > 0; }, kAnswerMs));
    ASSERT_FALSE(window->DownloadWorkers().AllFinished()) << "the listing waits for a held model";

    // What a second start finds, asked as the window goes.
    struct HideWatch : QObject {
        std::function<void()> onHide;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && onHide) std::exchange(onHide, nullptr)();
            return false;
        }
    } watch;
    std::optional<HandOver> secondStart;
    watch.onHide = [&] { secondStart = HandOverToRunningCopy({}, 500); };
    window->installEventFilter(&watch);

    QElapsedTimer clock;
    qint64 closedAt = -1;
    bool gaveUp = false;
    const unsigned long id = window->winId();
    const QPoint button = Global(window->CloseButton(), window->CloseButton()->rect().center());
    QObject scope;  // the timers below go with the test
    QTimer::singleShot(0, &scope, [&] {
        XInput::Run(
            [&](XInput& x) {
                if (GetParam() == CloseBy::Button)
                    x.Click(button);
                else
                    x.AskToClose(id);
            },
            0);
    });
    QTimer seen(&scope);
    QObject::connect(&seen, &QTimer::timeout, [&] {
        const TTessavoMainForm1* main = program.MainForm();
        if (closedAt < 0 && main && !main->isVisible()) closedAt = clock.elapsed();
    });
    seen.start(5);
    QTimer::singleShot(kAnswerMs, &scope, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    clock.start();
    const int code = program.Run();
    const qint64 endedAt = clock.elapsed();
    window = nullptr;

    std::printf("close: the event loop ended %lld ms after the window went\n",
                static_cast<long long>(endedAt - closedAt));
    EXPECT_FALSE(gaveUp) << "the event loop still ran " << kAnswerMs << " ms after the close";
    EXPECT_EQ(code, 0);
    ASSERT_GE(closedAt, 0);
    // The server had let no model go: what the worker asked was still held,
    // or broken off by the program (its connection closed).
    EXPECT_EQ(HeldServer::Get().LetGo(".dwx"), 0)
        << "the program waited for the server: ended " << endedAt - closedAt << " ms after the window went";
    EXPECT_GT(HeldServer::Get().Held(".dwx") + HeldServer::Get().GaveUp(".dwx"), 0);
    ASSERT_TRUE(secondStart.has_value());
    EXPECT_EQ(*secondStart, HandOver::NoRunningCopy) << "0 none, 1 delivered, 2 no answer";
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldServerCloseTest, ::testing::Values(CloseBy::Button, CloseBy::WindowManager),
                         [](const auto& info) { return info.param == CloseBy::Button ? "CloseButton" : "WindowManager"; });

TEST_F(HeldServerTest, EscOrAClickElsewhereGivesTheWaitUpAndTheClickedControlAnswers) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    HeldServer::Get().Hold("3d/bath_lina_160.dwx", {1, HeldServer::kUntilReleased});
    HeldServer::Get().Hold("3d/bath_lina_170.dwx", {1, HeldServer::kUntilReleased});
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(hands->ChooseCategory("Baths"));
    auto dragAndLetGo = [&](const QString& name) {
        const int row = hands->ElementRow(name);
        if (row < 0) return -1;
        const QPoint start = RowCentre(row);
        const int tag = List()->tagAt(row);
        Watch waiting([&] { return window->Elements().Commands().PendingDragTag() == tag; });
        if (!XInput::Run(
                [&](XInput& x) {
                    BeginDrag(x, start, [&] { return waiting.holds.load(); });
                    x.Pause(300);
                    x.Release();
                },
                150, 2 * kAnswerMs))
            return -1;
        return tag;
    };

    // Esc gives the wait up; the model still comes into the cache, and no drag begins.
    const int first = dragAndLetGo(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(first, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Elements().Commands().PendingDragTag() == first; }, kAnswerMs));
    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Elements().Commands().PendingDragTag() == -1; }, kAnswerMs));
    EXPECT_EQ(HeldServer::Get().Held("3d/bath_lina_160.dwx"), 1) << "given up while the model was held";
    EXPECT_FALSE(window->Elements().ModelComingProgress());
    EXPECT_NE(List()->viewport()->cursor().shape(), Qt::BusyCursor);
    HeldServer::Get().Release("3d/bath_lina_160.dwx");
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(window->Elements().ElementList->GetAt(static_cast<unsigned>(first))->EnsureModelFile(), TElement::ModelState::Ready);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement(), nullptr);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 0);

    // A click on another category's header gives the next wait up, and the
    // header answers at once, with the model still held.
    const int second = dragAndLetGo(QStringLiteral("Bath Lina 170"));
    ASSERT_GE(second, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Elements().Commands().PendingDragTag() == second; }, kAnswerMs));
    ASSERT_TRUE(ClickCategoryHeader("Furniture"));
    EXPECT_EQ(HeldServer::Get().Held("3d/bath_lina_170.dwx"), 1) << "the header answered while the model was held";
    EXPECT_EQ(window->Elements().Commands().PendingDragTag(), -1);
    EXPECT_EQ(HeldServer::Get().Requests("3d/bath_lina_170.dwx"), 2);
    HeldServer::Get().Release("3d/bath_lina_170.dwx");
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Elements()->Count(), 0);
}

// The room's wall picture, fetched ahead of need while the start window
// offered its colour scheme, held back by the server until the room has
// opened. Its transfer comes to the download module before the tile
// catalogue's, which the room waits for, in both orders of asking: the
// picture's transfer begun before the tile catalogue is asked for, or the
// tile catalogue asked for first and its worker slower to the module.
enum class WallPictureOrder { PictureFirst, TileCatalogueFirst };
void PrintTo(WallPictureOrder o, std::ostream* out) {
    *out << (o == WallPictureOrder::PictureFirst ? "picture first" : "tile catalogue first");
}

class HeldWallPictureTest : public HeldServerTest, public ::testing::WithParamInterface<WallPictureOrder> {};

TEST_P(HeldWallPictureTest, AWallPictureHeldBackShowsItsPlainColourUntilItComesWhileTheWindowAnswers) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    const std::string picture = "kolory/sciana_biala.jpg", tiles = "tiles.db";
    HeldServer::Get().Hold(picture, {0, HeldServer::kUntilReleased});
    std::atomic<bool> tilesAsked{false};
    const bool pictureFirst = GetParam() == WallPictureOrder::PictureFirst;
    auto gate = [&tilesAsked, pictureFirst, picture, tiles](const std::string& what) {
        if (EndsWith(what, tiles)) {
            if (!pictureFirst) tilesAsked = true;
            AwaitOnWorker([&] { return HeldServer::Get().Held(picture) > 0; });
            tilesAsked = true;
        } else if (EndsWith(what, "sciana_biala.jpg")) {
            if (!pictureFirst) AwaitOnWorker([&] { return tilesAsked.load(); });
        }
    };
    QElapsedTimer sinceStart;
    sinceStart.start();
    const int refusedBefore = tessavo::net::TransfersRefusedOnWindowThread();
    ASSERT_TRUE(StartInRoom([&] { GateCatalogueDownloads(gate); }));
    ASSERT_TRUE(tilesAsked);
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    ASSERT_GT(textures->PicturesComing(), 0) << "the room's walls wait for their picture, held until now";
    EXPECT_GE(NetModule->TransfersSteppedAside(), 1) << "it stepped aside for the tile catalogue";

    FrameRecorder rec(window->View());
    const qint64 from = rec.Now();
    // Another control answers while the picture is held: a category's header
    // takes the click at once, and its listing goes before the held transfer
    // (the room shows its plain colour meanwhile), which steps aside for it:
    // the baths are listed, their previews and models fetched, while the
    // server still holds the picture.
    ASSERT_TRUE(ClickCategoryHeader("Baths"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Listed() && window->DownloadWorkers().AllFinished(); }, kAnswerMs))
        << "the listing waited for the held picture";
    EXPECT_GE(hands->ElementRow(QStringLiteral("Bath Lina 160")), 0);
    EXPECT_GT(textures->PicturesComing(), 0) << "the header answered while the picture was held";
    // The picture held for as long again; meanwhile the view drew and the
    // timer kept its beat.
    QTest::qWait(static_cast<int>(std::max<qint64>(0, kHoldMs - (rec.Now() - from))));
    const qint64 released = rec.Now();
    EXPECT_GT(textures->PicturesComing(), 0);
    HeldServer::Get().Release(picture);
    rec.Print("wall picture", from, released);
    std::printf("wall picture: let go %lld ms after the test began\n", static_cast<long long>(sinceStart.elapsed()));
    EXPECT_LT(FrameRecorder::LongestGap(rec.frames, from, released), kLongestStill);
    EXPECT_LT(FrameRecorder::LongestGap(rec.beats, from, released), kLongestStill);
    ASSERT_TRUE(WaitForArrivals());
    const qint64 to = rec.Now();
    // The picture went into the texture that stood in for it, and a frame followed.
    EXPECT_EQ(textures->PicturesComing(), 0);
    // Asked for once ahead of need, once more by the room that shows it, and
    // again after each time it stepped aside: not by every rebuild that
    // wanted it.
    EXPECT_LE(HeldServer::Get().Requests(picture), 2 + NetModule->TransfersSteppedAside());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rec.frames.empty() && rec.frames.back() > to; }, kAnswerMs));
    EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread(), refusedBefore);
}

INSTANTIATE_TEST_SUITE_P(Orders, HeldWallPictureTest,
                         ::testing::Values(WallPictureOrder::PictureFirst, WallPictureOrder::TileCatalogueFirst),
                         [](const auto& info) {
                             return info.param == WallPictureOrder::PictureFirst ? "PictureFirst" : "TileCatalogueFirst";
                         });

// A colour scheme's picture the room does not use, fetched ahead of need and
// held back by the server, on the same worker that fetches a dragged
// element's model: the drag does not wait for it. The listing's attempt at
// the model is refused, so the drag asks for it; it comes, the drag begins
// and the bath is placed with the picture still held, which comes after.
TEST_F(HeldServerTest, ADraggedElementsModelGoesBeforeAFileFetchedAheadOfNeedThatTheServerHolds) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    // The picture of the one scheme the room is not given, nor its walls before it.
    const std::string ahead = "kolory/\xC5\x9A" "ciana_sza\xC5\x82" "wia.jpg", model = "3d/bath_lina_160.dwx";
    HeldServer::Get().Hold(ahead, {0, HeldServer::kUntilReleased});
    HeldServer::Get().Hold(model, {1, 0});
    ASSERT_TRUE(StartInRoom());
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    // The room has every picture it shows; the held one's turn has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldServer::Get().Held(ahead) == 1; }, kAnswerMs))
        << HeldServer::Get().Held(ahead) << " of its " << HeldServer::Get().Requests(ahead) << " requests held";
    ASSERT_TRUE(QTest::qWaitFor([&] { return textures->PicturesComing() == 0; }, kAnswerMs));
    ASSERT_TRUE(hands->ChooseCategory("Baths"));
    const int row = hands->ElementRow(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(row, 0);
    // The listing is waited for too: it went while the picture was held.
    ASSERT_EQ(HeldServer::Get().Requests(model), 1) << "the listing's attempt";
    const int tag = List()->tagAt(row);

    Watch waiting([&] { return window->Elements().Commands().PendingDragTag() == tag; });
    Watch dragging([&] { return TTessavoMainForm1TestAccess::Document(*window)->Services().DraggedElement() != nullptr; });
    std::atomic<bool> pictureCameFirst{false};
    const QPoint start = RowCentre(row);
    const QPoint floor = FloorPoint();
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            BeginDrag(x, start, [&] { return waiting.holds.load() || dragging.holds.load(); });
            AwaitInScript(x, [&] { return dragging.holds.load(); });
            pictureCameFirst = CatalogueFetchesPending() == 0;
            x.Pause(300);
            x.MoveTo(floor, 24);
            x.Pause(300);
            x.Release();
        },
        600, 3 * kAnswerMs));
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    ASSERT_EQ(doc.Edits().Model().Elements()->Count(), 1) << "the drag waited for the held picture";
    auto* bath = dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(0u));
    ASSERT_NE(bath, nullptr);
    EXPECT_TRUE(bath->GetCatalogueElement()->HasModel());
    EXPECT_EQ(HeldServer::Get().Requests(model), 2);
    // The picture had not come while the bath was dragged and placed.
    EXPECT_FALSE(pictureCameFirst);
    EXPECT_GT(CatalogueFetchesPending(), 0) << "the held picture still waits";

    // Let go, it comes: it stepped aside and was asked for again.
    HeldServer::Get().Release(ahead);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_GE(NetModule->TransfersSteppedAside(), 1);
    EXPECT_GE(HeldServer::Get().Requests(ahead), 2);
    EXPECT_EQ(doc.Services().DraggedElement(), nullptr);
}

// The stall question, asked while the element database was held at the
// start, goes by itself once the database has come: it is not left behind
// the start window, nor over the room once START DESIGNING is pressed. Real
// boxes here, as a person sees them.
TEST_F(HeldServerTest, TheStallQuestionAboutTheHeldElementDatabaseGoesWhenTheDatabaseHasCome) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    const std::string database = "sample/elements.db";
    HeldServer::Get().Hold(database, {0, HeldServer::kUntilReleased});
    auto scripted = tessavo::ui::SetDialogBackend(tessavo::ui::QtDialogBackend());
    struct Restore {
        std::shared_ptr<tessavo::ui::DialogBackend> backend;
        ~Restore() { tessavo::ui::SetDialogBackend(backend); }
    } restore{scripted};
    auto stallQuestion = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->windowTitle().startsWith(_TLUM.GetText(340)))
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    // Looked at from a timer: the question's own loop runs the events while
    // it is up. The server goes on once the question is up; a question still
    // up long after that (nobody answers it here) is closed, so that the
    // test goes on to fail on what it saw rather than wait for ever.
    QObject scope;
    int seenQuestions = 0;
    bool stayed = false;
    QElapsedTimer sinceRelease;
    QTimer look(&scope);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = stallQuestion();
        if (!box) return;
        if (!sinceRelease.isValid()) {
            ++seenQuestions;
            HeldServer::Get().Release("sample/elements.db");
            sinceRelease.start();
        } else if (sinceRelease.elapsed() > kAnswerMs) {
            stayed = true;
            box->done(QMessageBox::Ignore);
        }
    });
    look.start(20);

    ASSERT_TRUE(StartInRoom([] { NetModule->SetWatchdog(std::chrono::milliseconds(100), 10); }));
    // A stall of the room's own files is not what this test asks about.
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 2 * HeldServer::kUntilReleased / 100);
    EXPECT_EQ(seenQuestions, 1) << "the database was held long enough to be asked about";
    EXPECT_EQ(HeldServer::Get().Requests(database), 1);
    EXPECT_FALSE(stayed) << "the question stayed after the database had come";
    EXPECT_EQ(stallQuestion(), nullptr);
    // The window answers a person: a category's header takes a real click.
    EXPECT_TRUE(ClickCategoryHeader("Baths"));
    EXPECT_EQ(stallQuestion(), nullptr);
}

// Files nobody waits for whose transfers stall (the colour schemes'
// pictures fetched ahead of need at the start window, the room's wall
// picture after START) stall quietly: no question comes over the start
// window or the room, START takes its real click, and a bath dragged while
// the wall's picture stalls is placed; the status line names the stalled
// file. The stall counts after 1.5 s here (three in the program): long
// enough that a transfer a person asked for (the start's databases, the
// listing) does not stall as long on a loaded machine.
// Real boxes, as a person sees them.
TEST_F(HeldServerTest, AStalledFileNobodyWaitsForPutsNoQuestionInTheWayOfAClickOrADrop) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    // Fetched ahead of need at the start window, and then the room's.
    const std::string wall = "kolory/sciana_biala.jpg";
    HeldServer::Get().Hold(wall, {0, HeldServer::kUntilReleased});
    auto scripted = tessavo::ui::SetDialogBackend(tessavo::ui::QtDialogBackend());
    struct Restore {
        std::shared_ptr<tessavo::ui::DialogBackend> backend;
        ~Restore() { tessavo::ui::SetDialogBackend(backend); }
    } restore{scripted};
    // Every stall question seen, and closed at once so that the test goes
    // on to fail on what it saw; and every text of the status line.
    QObject scope;
    int questions = 0;
    bool questionUp = false;
    std::vector<QString> hints;
    QTimer look(&scope);
    QObject::connect(&look, &QTimer::timeout, [&] {
        bool up = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->windowTitle().startsWith(_TLUM.GetText(340))) {
                up = true;
                box->done(QMessageBox::Ignore);
            }
        questions += up && !questionUp ? 1 : 0;
        questionUp = up;
        if (TTessavoMainForm1* main = program.MainForm();
            main && (hints.empty() || hints.back() != main->HintText()))
            hints.push_back(main->HintText());
    });
    look.start(20);
    const QString stalled = _TLUM.GetText(kTextStalledQuietly).arg(QStringLiteral("sciana_biala.jpg"));
    const auto told = [&] { return std::find(hints.begin(), hints.end(), stalled) != hints.end(); };

    tessavo::tools::TWallsEditor1* editor =
        StartAtHeldStartWindow([] { NetModule->SetWatchdog(std::chrono::milliseconds(100), 15); });
    ASSERT_NE(editor, nullptr);
    // The picture, fetched ahead of need, stalls while the start window is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told() || questions > 0; }, kAnswerMs));
    EXPECT_EQ(questions, 0) << "a question came over the start window";
    EXPECT_TRUE(told());
    const int stalls = NetModule->StallsToldQuietly();
    const QPoint start = Global(editor->Image18, editor->Image18->rect().center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(start); }));
    ASSERT_TRUE(InRoom());

    // The room's wall waits for its picture, which stalls again.
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    EXPECT_GT(textures->PicturesComing(), 0);
    const int asked = questions;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return NetModule->StallsToldQuietly() > stalls || questions > asked; }, kAnswerMs));
    EXPECT_EQ(questions, asked) << "a question came over the room";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText() == stalled; }, kAnswerMs)) << window->HintText().toStdString();

    // A bath dragged in from its category meanwhile is placed.
    ASSERT_TRUE(ClickCategoryHeader("Baths"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listed(); }, kAnswerMs));
    const int row = hands->ElementRow(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(row, 0);
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    Watch dragging([&] { return doc.Services().DraggedElement() != nullptr; });
    const QPoint from = RowCentre(row), floor = FloorPoint();
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            BeginDrag(x, from, [&] { return dragging.holds.load(); });
            AwaitInScript(x, [&] { return dragging.holds.load(); });
            x.Pause(300);
            x.MoveTo(floor, 24);
            x.Pause(300);
            x.Release();
        },
        600, 3 * kAnswerMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.Edits().Model().Elements()->Count() == 1; }, kAnswerMs))
        << "the bath was not placed";
    EXPECT_GT(textures->PicturesComing(), 0) << "the wall's picture still held";
    EXPECT_EQ(questions, 0) << "stall questions came";

    HeldServer::Get().Release(wall);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(textures->PicturesComing(), 0);
    EXPECT_EQ(questions, 0);
}

// The room's wall picture, whose fetch ahead of need failed while the start
// window was up (refused, or cut short), is asked for again by the room
// START builds: the server well again, the wall shows it; the server still
// failing, the status line names it, nothing asks for it again until the
// next room is built (New, START), which asks once more.
struct FailedPictureCase {
    const char* what;
    HeldServer::Rule rule;
    bool comes;  // the second request brings it
};
void PrintTo(const FailedPictureCase& c, std::ostream* out) { *out << c.what; }

class HeldFailedPictureTest : public HeldServerTest, public ::testing::WithParamInterface<FailedPictureCase> {};

TEST_P(HeldFailedPictureTest, APictureThatFailedIsAskedForAgainByEachRoomBuilt) {
    const FailedPictureCase c = GetParam();
    const std::string wall = "kolory/sciana_biala.jpg";
    HeldServer::Get().Hold(wall, c.rule);
    tessavo::tools::TWallsEditor1* editor = StartAtHeldStartWindow();
    ASSERT_NE(editor, nullptr);
    // Failed ahead of need, while the start window is up.
    ASSERT_TRUE(QTest::qWaitFor([] { return HeldServer::Get().Requests("kolory/sciana_biala.jpg") == 1; }, kAnswerMs));
    ASSERT_TRUE(WaitForArrivals());
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(InRoom());
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().Requests(wall), 2) << "asked for again by the room built";
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    const QString named = _TLUM.GetText(kTextPicturesNotSent).arg(QStringLiteral("sciana_biala.jpg"));
    auto expectShownOrNamed = [&] {
        EXPECT_EQ(textures->PicturesComing(), 0);
        if (c.comes) {
            EXPECT_TRUE(textures->MissingPictures().empty());
            EXPECT_FALSE(window->HintText().contains(QStringLiteral("sciana_biala.jpg")))
                << window->HintText().toStdString();
        } else {
            EXPECT_EQ(textures->MissingPictures(), std::vector<std::string>{"sciana_biala.jpg"});
            EXPECT_EQ(window->HintText(), named);
        }
    };
    expectShownOrNamed();
    // What follows the failure (the room's files taken in, its frame drawn)
    // asks nothing more of the server.
    QTest::qWait(1000);
    EXPECT_EQ(HeldServer::Get().Requests(wall), 2);
    Screenshot(*window, c.comes ? QStringLiteral("held_failed_picture_shown") : QStringLiteral("held_failed_picture_named"));

    // New, and START: the next room asks for it once more when it is still missing.
    window->onNewProjectExecute();
    editor = WaitForStartWindow(*window);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(InRoom());
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().Requests(wall), c.comes ? 2 : 3);
    expectShownOrNamed();
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldFailedPictureTest,
                         ::testing::Values(FailedPictureCase{"refused once, then given", {1, 0}, true},
                                           FailedPictureCase{"cut short every time", {0, 0, 1000}, false}),
                         [](const auto& info) { return info.param.comes ? "RefusedOnce" : "AlwaysCut"; });

// A file the room does not use yet (a colour scheme's picture fetched ahead
// of need, while the start window offered the schemes) draws no frame when
// it comes: the room shows nothing new, and a frame of a large room holds
// the window for as long as it draws.
TEST_F(HeldServerTest, AFileNothingInTheRoomUsesDrawsNoFrameWhenItComes) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    TMyOpenGL* view = window->GetRenderer();
    for (int drawn = -1, rounds = 0; drawn != view->FramesDrawn() && rounds < 20; ++rounds) {
        drawn = view->FramesDrawn();
        QTest::qWait(300);
    }
    const int before = view->FramesDrawn();
    const std::filesystem::path file = folders / "cache" / "fetched-ahead.jpg";
    ASSERT_TRUE(CatalogueFetchLater(file.string(), [file] {
        std::ofstream(file, std::ios::binary) << "picture";
        return true;
    }));
    ASSERT_TRUE(WaitForArrivals());
    QTest::qWait(500);
    EXPECT_EQ(view->FramesDrawn(), before);
}

// A project opened before the pictures of its tiles are in the cache (the
// server holds them back): the open does not wait for them, and once they
// have come the floor and the wall's lower band show the tile as it was laid
// (turned, with 5 mm of red grout), the layout settings offer what was laid,
// and a save writes what the same open writes with the pictures cached.
TEST_F(HeldServerTest, TilesOfAProjectOpenedBeforeTheirPicturesCameShowAndSaveAsLaid) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    using namespace projectbytes;
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    TTile* tile = UnfetchedTile();
    ASSERT_NE(tile, nullptr);
    const std::string picture = "/" + tile->picturePath.Path().filename().string();
    HeldServer::Get().Hold(picture, {0, HeldServer::kUntilReleased});

    // The room saved, with the tile on its floor and on a wall's lower band.
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    const int wall = hands->RoomWalls().front();
    const std::filesystem::path file = folders / "tiled.tvo";
    ASSERT_TRUE(SaveTiledRoom(*tile, file));
    const std::int32_t red = kTiledGroutColour;
    auto read = [](const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };

    tessavo::ui::ScriptedDialogs dialogs;
    dialogs.pickNextFile(file);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    for (const auto& m : dialogs.messages()) ADD_FAILURE() << m.text.toStdString();
    EXPECT_GT(CatalogueFetchesPending(), 0) << "the open did not wait for the picture";
    HeldServer::Get().Release(picture);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().Requests(picture), 1);

    const auto made = tile->textures.find(KluczDoTekstur{90, 5, red});
    ASSERT_NE(made, tile->textures.end());
    const int shown = made->second->GLTextureId;
    EXPECT_GT(shown, 0) << "the picture came";
    TObject3D* floor = doc.SceneFollower().Scene().Floor();
    EXPECT_EQ(floor->Layer(floor->FindLayerByName("PODLOGA0"))->Params.TextureId, shown);
    TObject3D* band = hands->Segment(wall)->Object3D;
    EXPECT_EQ(band->Layer(band->FindLayerByName("SCIANA_PLYTKI"))->Params.TextureId, shown);
    // The layout settings of the floor zone are what was laid.
    window->GetRenderer()->State().Select(floor, floor->FindLayerByName("PODLOGA0"));
    const std::optional<tessavo::app::TTileLayoutSettings> settings = hands->Tiles().PrepareTileLayout();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->FloorGrout, 5);
    EXPECT_EQ(settings->FloorColour, red);
    EXPECT_EQ(settings->FloorAngle, 30);
    window->GetRenderer()->State().ClearSelection();
    Screenshot(*window, QStringLiteral("held_server_tiles_arrived"));

    // Saved, it is what the same file saves when opened with the picture
    // cached (but for the saving date and the view's picture): the tile as
    // it was laid.
    auto comparable = [&](const std::filesystem::path& f) { return Comparable(read(f)); };
    const std::filesystem::path afterArrival = folders / "after.tvo", cached = folders / "cached.tvo";
    ASSERT_TRUE(doc.Services().SaveProjectToFile(afterArrival));
    dialogs.pickNextFile(file);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    EXPECT_EQ(CatalogueFetchesPending(), 0);
    ASSERT_TRUE(doc.Services().SaveProjectToFile(cached));
    const std::string written = comparable(afterArrival);
    EXPECT_EQ(written, comparable(cached));
    const std::string key = Str(tile->name) + KeyBytes({90, 5, red});
    EXPECT_NE(written.find(Str("PODLOGA0") + key + F32(30.0f)), std::string::npos);
    EXPECT_NE(written.find(Str("SCIANA_PLYTKI") + U8(1) + key), std::string::npos);
}

// A project whose tile's picture the server refused when it was opened: the
// floor and the wall's band show no picture and the hint line names it;
// nothing asks for it again until the project is opened again, which asks
// once more, and then the floor shows it.
TEST_F(HeldServerTest, ATilePictureRefusedWhenAProjectOpenedIsAskedForAgainByTheNextOpen) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    TTile* tile = UnfetchedTile();
    ASSERT_NE(tile, nullptr);
    const std::string name = tile->picturePath.Path().filename().string(), picture = "/" + name;
    HeldServer::Get().Hold(picture, {1, 0});
    const std::filesystem::path file = folders / "tiled.tvo";
    ASSERT_TRUE(SaveTiledRoom(*tile, file));
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    tessavo::ui::ScriptedDialogs dialogs;
    auto open = [&] {
        doc.Edits().ClearModified();  // nothing to ask about
        dialogs.pickNextFile(file);
        QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
        return WaitForOpen(*window) && WaitForArrivals();
    };
    auto shown = [&] {
        const auto made = tile->textures.find(KluczDoTekstur{90, 5, kTiledGroutColour});
        TObject3D* floor = doc.SceneFollower().Scene().Floor();
        return made != tile->textures.end() && made->second->GLTextureId > 0 && floor &&
               floor->Layer(floor->FindLayerByName("PODLOGA0"))->Params.TextureId == made->second->GLTextureId;
    };

    ASSERT_TRUE(open());
    EXPECT_EQ(HeldServer::Get().Requests(picture), 1);
    // Told once the room has taken in what came and what did not.
    const QString named = _TLUM.GetText(kTextPicturesNotSent).arg(QString::fromStdString(name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText() == named; }, kAnswerMs))
        << window->HintText().toStdString();
    EXPECT_FALSE(shown());
    // What follows the failure asks nothing more of the server.
    QTest::qWait(500);
    EXPECT_EQ(HeldServer::Get().Requests(picture), 1);

    ASSERT_TRUE(open());
    EXPECT_EQ(HeldServer::Get().Requests(picture), 2) << "asked for again by the next open";
    EXPECT_TRUE(QTest::qWaitFor(shown, kAnswerMs));
    EXPECT_FALSE(window->HintText().contains(QString::fromStdString(name))) << window->HintText().toStdString();
    for (const auto& m : dialogs.messages()) ADD_FAILURE() << m.text.toStdString();
}

// A project with a bath whose layers were given a colour, opened while the
// server refuses the bath's model: the bath is not drawn, the hint line names
// it and says what asks for it again, and a save writes its looks as they
// were opened. Opening the project again asks for the model again; once the
// server gives it, a bath dragged in from the catalogue brings it, and the
// opened bath shows too; opened again, the bath shows the colour it was given.
TEST_F(HeldServerTest, ABathWhoseModelIsRefusedKeepsItsLooksAndIsAskedForAgainByTheNextOpen) {
    using namespace projectbytes;
    const std::string model = "3d/bath_lina_160.dwx";
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    TElement* catalogueBath = nullptr;
    for (TElement* e : doc.Services().GetElementDatabase()->Elements->Items())
        if (e->GetBaseData()->Name == "Bath Lina 160") catalogueBath = e;
    ASSERT_NE(catalogueBath, nullptr);
    catalogueBath->GetModel();  // asked for on the worker
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_NE(catalogueBath->GetModel(), nullptr);

    // The bath in the room, one of its layers given a colour, saved.
    const session::WallLine l = hands->Line(hands->RoomWalls().front());
    TElementEx* bath = doc.Edits().AddElement(catalogueBath, false, false);
    ASSERT_NE(bath, nullptr);
    bath->X = static_cast<float>(l.MidX() + l.nx * 1200);
    bath->Y = static_cast<float>(l.MidY() + l.ny * 1200);
    doc.SceneFollower().RebuildScene();
    ASSERT_NE(bath->Object3D, nullptr);
    const std::string layer = bath->Object3D->Layer(0)->GetName();
    doc.Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc.Services().ElementId(bath), layer), 200, 30, 40);
    const std::filesystem::path file = folders / "bath.tvo", again = folders / "again.tvo";
    ASSERT_TRUE(doc.Services().SaveProjectToFile(file));

    // The model leaves the room and the cache; the server refuses it.
    ASSERT_TRUE(doc.Edits().DeleteElement(bath));
    doc.SceneFollower().RebuildScene();
    doc.Services().ReleaseUnusedCatalogueModels();
    ASSERT_FALSE(catalogueBath->HasModel());
    std::filesystem::remove(catalogueBath->GetModelPath());
    HeldServer::Get().Hold(model, {1000, 0});

    tessavo::ui::ScriptedDialogs dialogs;
    auto open = [&] {
        doc.Edits().ClearModified();  // nothing to ask about
        dialogs.pickNextFile(file);
        QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
        return WaitForOpen(*window) && WaitForArrivals();
    };
    auto comparable = [](const std::filesystem::path& f) { return Comparable(tessavo::test::readFile(f)); };
    auto placedBath = [&]() -> TElementEx* {
        return doc.Edits().Model().Elements()->Count() == 1 ? dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(0u))
                                                    : nullptr;
    };

    const std::string notSent =
        _TLUM.GetText(kTextElementModelsNotSent).arg(QStringLiteral("Bath Lina 160")).toStdString();
    ASSERT_TRUE(open());
    const int asked = HeldServer::Get().Requests(model);
    EXPECT_GE(asked, 1);
    ASSERT_NE(placedBath(), nullptr);
    EXPECT_EQ(placedBath()->Object3D, nullptr) << "no model, nothing drawn";
    EXPECT_EQ(window->HintText().toStdString(), notSent);
    ASSERT_TRUE(doc.Services().SaveProjectToFile(again));
    EXPECT_EQ(comparable(again), comparable(file)) << "the bath's looks are saved as they were opened";

    // Opened again, the project asks for the model again.
    ASSERT_TRUE(open());
    EXPECT_EQ(HeldServer::Get().Requests(model), asked + 1);
    EXPECT_EQ(window->HintText().toStdString(), notSent);

    // The server gives it now. The baths' listing fetches it, and a bath
    // dragged in from there brings it into the room: the opened bath shows.
    HeldServer::Get().Clear();
    ASSERT_TRUE(hands->ChooseCategory("Baths"));
    const int row = hands->ElementRow(QStringLiteral("Bath Lina 160"));
    ASSERT_GE(row, 0);
    Watch dragging([&] { return doc.Services().DraggedElement() != nullptr; });
    const QPoint start = RowCentre(row), floor = FloorPoint();
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            BeginDrag(x, start, [&] { return dragging.holds.load(); });
            AwaitInScript(x, [&] { return dragging.holds.load(); });
            x.Pause(300);
            x.MoveTo(floor, 24);
            x.Pause(300);
            x.Release();
        },
        600, 3 * kAnswerMs));
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_EQ(doc.Edits().Model().Elements()->Count(), 2) << "the dragged bath placed";
    auto* opened = dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(0u));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->Object3D, nullptr) << "the opened bath shows";
    EXPECT_FALSE(window->HintText().contains(QStringLiteral("Bath Lina 160"))) << window->HintText().toStdString();

    // Opened again, the bath shows its colour.
    ASSERT_TRUE(open());
    ASSERT_NE(placedBath(), nullptr);
    TObject3D* mesh = placedBath()->Object3D;
    ASSERT_NE(mesh, nullptr);
    const TObject3DLayer* coloured = mesh->Layer(mesh->FindLayerByName(layer));
    EXPECT_NEAR(coloured->Params.Color[0], 200 / 255.0f, 1e-6);
    EXPECT_NEAR(coloured->Params.Color[1], 30 / 255.0f, 1e-6);
    EXPECT_FALSE(window->HintText().contains(QStringLiteral("Bath Lina 160"))) << window->HintText().toStdString();
    for (const auto& m : dialogs.messages()) ADD_FAILURE() << m.text.toStdString();
}

// A project opened while the room's wall picture is silent (the server
// takes the request and says nothing): the opened project's bath model and
// floor tile picture come within about a second of the same open with
// nothing held. The room left's picture steps aside for what the opened
// project shows, and where the project shows the silent picture too, that
// one gives its turn to the others once it has received nothing for a
// while. Two projects alike (a bath and a floor tile each, neither file in
// the cache) are opened: one with nothing held, one with the picture silent.
TEST_F(HeldServerTest, AProjectOpenedWhileTheRoomsPictureIsSilentGetsItsFilesAsSoonAsWithNothingHeld) {
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    // Two tiles whose pictures nothing has fetched, and two baths.
    std::vector<TTile*> tiles;
    std::function<void(TTileTreeNode*)> look = [&](TTileTreeNode* node) {
        for (const auto& t : node->Tiles()) {
            const std::string file = t->picturePath.Path().filename().string();
            if (t->textures.empty() && !tessavo::tilepicture::PictureFileExistsNotEmpty(t->picturePath.Path()) &&
                std::all_of(file.begin(), file.end(), [](unsigned char c) { return c < 0x80 && c != ' '; }))
                tiles.push_back(t.get());
        }
        for (const auto& child : node->Children()) look(child.get());
    };
    look(TTilesDBLoader::Instance()->GetTileTree()->GetRoot());
    ASSERT_GE(tiles.size(), 2u);
    std::vector<TElement*> baths;
    for (const char* name : {"Bath Lina 160", "Bath Lina 170"})
        for (TElement* e : doc.Services().GetElementDatabase()->Elements->Items())
            if (e->GetBaseData()->Name == name) baths.push_back(e);
    ASSERT_EQ(baths.size(), 2u);

    // Each project: a bath before the first wall and a tile on the floor.
    const session::WallLine l = hands->Line(hands->RoomWalls().front());
    const std::filesystem::path files[] = {folders / "plain.tvo", folders / "silent.tvo"};
    for (int k = 0; k < 2; ++k) {
        baths[k]->GetModel();  // asked for on the worker
        ASSERT_TRUE(WaitForArrivals());
        TElementEx* bath = doc.Edits().AddElement(baths[k], false, false);
        ASSERT_NE(bath, nullptr);
        bath->X = static_cast<float>(l.MidX() + l.nx * 1200);
        bath->Y = static_cast<float>(l.MidY() + l.ny * 1200);
        ASSERT_TRUE(SaveTiledRoom(*tiles[tiles.size() - 1 - k], files[k]));
        ASSERT_TRUE(doc.Edits().DeleteElement(bath));
    }
    doc.SceneFollower().RebuildScene();
    doc.Services().ReleaseUnusedCatalogueModels();
    for (TElement* bath : baths) {
        ASSERT_FALSE(bath->HasModel());
        std::filesystem::remove(bath->GetModelPath());
    }

    tessavo::ui::ScriptedDialogs dialogs;
    // Opens the project; how long after the click on the open button its
    // bath shows and its floor shows the tile (ms), or -1 when they did not
    // within `limit`.
    auto open = [&](const std::filesystem::path& file, TTile& tile, qint64 limit) -> qint64 {
        doc.Edits().ClearModified();  // nothing to ask about
        dialogs.pickNextFile(file);
        QElapsedTimer since;
        since.start();
        QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
        if (!WaitForOpen(*window)) return -1;
        auto shown = [&] {
            auto* bath = doc.Edits().Model().Elements()->Count() == 1
                             ? dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(0u))
                             : nullptr;
            TObject3D* floor = doc.SceneFollower().Scene().Floor();
            const auto made = tile.textures.find(KluczDoTekstur{90, 5, kTiledGroutColour});
            const int id = made == tile.textures.end() ? 0 : made->second->GLTextureId;
            return bath && bath->Object3D && floor && id > 0 &&
                   floor->Layer(floor->FindLayerByName("PODLOGA0"))->Params.TextureId == id;
        };
        return QTest::qWaitFor(shown, static_cast<int>(std::max<qint64>(0, limit - since.elapsed()))) ? since.elapsed()
                                                                                                     : -1;
    };
    const qint64 plain = open(files[0], *tiles.back(), kAnswerMs);
    ASSERT_GE(plain, 0) << "the project's files did not come with nothing held";

    // A new room whose wall picture the server now takes and never answers.
    const std::string wall = "kolory/sciana_biala.jpg";
    for (const auto& f : std::filesystem::recursive_directory_iterator(folders / "cache"))
        if (f.path().filename() == "sciana_biala.jpg") std::filesystem::remove(f.path());
    HeldServer::Get().Hold(wall, {0, HeldServer::kUntilReleased});
    window->onNewProjectExecute();
    tessavo::tools::TWallsEditor1* editor = WaitForStartWindow(*window);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(InRoom());
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldServer::Get().Held(wall) == 1; }, kAnswerMs));
    TTextureManager* textures = window->GetRenderer()->GetTextureManager();
    ASSERT_GT(textures->PicturesComing(), 0);

    // Within about a second of the plain open; without the rule it waited
    // for the silent picture (the stall rule: minutes here).
    const qint64 silent = open(files[1], *tiles[tiles.size() - 2], plain + 10000);
    std::printf("the opened project's files: %lld ms after the click with nothing held, %lld ms with the room's "
                "wall picture silent\n",
                static_cast<long long>(plain), static_cast<long long>(silent));
    EXPECT_GE(silent, 0) << "the opened project's files waited for the silent picture";
    EXPECT_LT(silent, plain + 3000);
    EXPECT_EQ(HeldServer::Get().LetGo(wall), 0) << "the picture stayed silent all the while";
    EXPECT_GT(textures->PicturesComing(), 0);

    // Let go, it comes: asked for again after the others.
    HeldServer::Get().Release(wall);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(textures->PicturesComing(), 0);
    EXPECT_TRUE(textures->MissingPictures().empty());
    for (const auto& m : dialogs.messages()) ADD_FAILURE() << m.text.toStdString();
}

// A sticker picked in the cupboard designer while the server holds its
// model: the person waits for it. The status line says the sticker's model
// is on its way (never that nothing waits for it), a stall of its transfer
// is asked about as a click's is, and once the model has come the line says
// no more of it. The designer's listing asks for the model first and is
// refused, so that the click asks for it.
TEST_F(HeldServerTest, AStickerPickedWhileItsModelIsHeldIsWaitedForAsAClickIs) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    const std::string model = "side_decor_linea_85.dwx";
    ASSERT_TRUE(StartInRoom());
    ASSERT_TRUE(WaitForArrivals());
    HeldServer::Get().Hold(model, {1, HeldServer::kUntilReleased});
    tessavo::ui::ScriptedDialogs dialogs;
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);
    QTest::mouseClick(window->Cupboards().CupboardTab(), Qt::LeftButton);
    tessavo::app::CupboardCommands& commands = window->Cupboards().Commands();
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.InDesigner() && !commands.Listing(); }, kAnswerMs));
    ASSERT_EQ(HeldServer::Get().Requests(model), 1) << "the listing's attempt";
    QTest::mouseClick(window->Tiles().TilesTab(), Qt::LeftButton);  // "Stickers" in the designer
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.FetchingSchemePictures(); }, kAnswerMs));
    tessavo::ui::ImageListBox* stickers = window->Tiles().ColourSchemeList();
    ASSERT_GE(stickers->count(), 1);

    // Every text of the status line; a stall counts after 1.5 s.
    QObject scope;
    std::vector<QString> hints;
    QTimer look(&scope);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (hints.empty() || hints.back() != window->HintText()) hints.push_back(window->HintText());
    });
    look.start(20);
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 15);
    const int quietStalls = NetModule->StallsToldQuietly();
    dialogs.answerNext(tessavo::ui::MessageAnswer::Ignore);
    const QPoint row = Global(stickers->viewport(), stickers->visualItemRect(stickers->item(0)).center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(row); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldServer::Get().Held(model) == 1; }, kAnswerMs));
    const QString coming = _TLUM.GetText(tessavo::app::kTextStickerModelComing).arg(stickers->item(0)->text());
    EXPECT_NE(std::find(hints.begin(), hints.end(), coming), hints.end()) << window->HintText().toStdString();

    // Its stall is asked about, not told as one of a file nobody waits for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dialogs.messages().empty() || NetModule->StallsToldQuietly() > quietStalls; }, kAnswerMs));
    EXPECT_EQ(NetModule->StallsToldQuietly(), quietStalls);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 341);
    NetModule->SetWatchdog(std::chrono::milliseconds(100), 2 * HeldServer::kUntilReleased / 100);

    HeldServer::Get().Release(model);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(HeldServer::Get().LetGo(model), 1) << "the model came by the click's request";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->HintText() != coming; }, kAnswerMs));
    EXPECT_NE(window->HintText(), _TLUM.GetText(tessavo::app::kTextStickerModelNotFetched));
    for (const QString& hint : hints)
        EXPECT_FALSE(hint.contains(QString::fromStdString(model))) << hint.toStdString();
}

// The test server itself: a held request whose client has given up (as a
// transfer that stepped aside or was cancelled does: it closes its
// connection) is let go and no longer counted as held, while one whose
// client still waits stays held until it is let go. The window tests read
// the count as "the server holds this file for the program now".
TEST(HeldServerItself, ARequestWhoseClientGaveUpIsNoLongerCountedAsHeld) {
    HeldServer& server = HeldServer::Get();
    const std::string file = "kolory/held-for-the-server-alone.jpg";
    server.Hold(file, {0, HeldServer::kUntilReleased});
    std::atomic<int> waitedStatus{0};
    std::thread waits([&] {
        httplib::Client client(server.HostAndPort());
        client.set_read_timeout(2 * HeldServer::kUntilReleased / 1000, 0);
        const auto answer = client.Get("/" + file);
        waitedStatus = answer ? answer->status : -1;
    });
    AwaitOnWorker([&] { return server.Held(file) == 1; });
    EXPECT_EQ(server.Held(file), 1);
    {
        httplib::Client client(server.HostAndPort());
        client.set_read_timeout(0, 300000);
        EXPECT_FALSE(client.Get("/" + file)) << "answered while held";
    }
    AwaitOnWorker([&] { return server.Requests(file) == 2 && server.Held(file) == 1; });
    EXPECT_EQ(server.Requests(file), 2);
    EXPECT_EQ(server.Held(file), 1) << "the request whose client gave up still counts, or the other went";
    EXPECT_EQ(server.GaveUp(file), 1);
    EXPECT_EQ(server.LetGo(file), 0);
    server.Release(file);
    waits.join();
    EXPECT_EQ(waitedStatus, 404) << "let go, it is answered (no such file on the server)";
    EXPECT_EQ(server.Held(file), 0);
    EXPECT_EQ(server.LetGo(file), 1);
    server.Clear();
}

}  // namespace
