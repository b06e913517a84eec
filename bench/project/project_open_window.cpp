// The second half of bench_project_open: opening large projects of the
// sample catalogue's bath in the running program, as a person does (the open
// command with its file dialog answered), and how long the GUI thread is
// away meanwhile.
//
// The program is the real one (TessavoProgram in this process) against the
// sample catalogue written into a private folder and served on loopback
// (neither is timed). Its first room is started. Then:
//
// - A project of 10,000 copies of a bath whose model and pictures are not in
//   the cache yet, while the server holds each model back 2 s and each
//   picture 2 s: the open ends without the baths, and they come with their
//   model (and then their pictures) afterwards. Timed from the click until
//   every bath has its mesh, no file is awaited and the frame after it is
//   shown.
// - The other bath, placed once so that its model and pictures are here (the
//   cache warm), then opened 1,000 times, 10,000 times, and 10,000 times with
//   250 colour layers each: from the click to the room's first frame, and
//   the frames drawn until the screen settles (a second of no frame).
// - The 10,000 baths again, handed over onto the open 10,000 by another start
//   (a message on the open-project service's socket, as a second start sends
//   it): from the message to the room settled.
// - The scene of 1,000 and of 10,000 baths rebuilt with every element
//   marked, as an arrival or an open makes them: its growth.
//
// While a case runs, a 5 ms timer on the GUI thread notes every time it gets
// its turn; a gap is the time between two turns. The view's frames (from the
// paint that draws one, or the start of a frame drawn ahead of it, to the
// paint that shows it) are noted too; a paint that only shows the last
// picture is no frame, nor is a frame dropped before it was shown. A room
// whose frame is not seen is not measured, and says so. A gap is counted without the longest frame of the case when that
// frame lies in it, but with every other frame: a person waits through a
// second frame as through any other work.
//
// After each warm room has settled, the same room is asked for once more as a
// command asks for a frame, and that frame is timed as the first one is:
// from its start until the panel shows it, the driver's drawing with it.
//
// Goals: no gap over 0.5 s beside that one frame (0.3 s leaves the margin
// a busier machine needs); after an open, one frame;
// the room's first frame within 1.5 times the next (the GPU's share of a
// model made once for all its copies); the rebuild of 10,000 elements at most
// 11 times that of 1,000.
#include "bench/project/project_open_window.h"

#include "app/DeferredRequests.h"
#include "app/MainForm.h"
#include "app/MainFormViews.h"
#include "app/Program.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/commands/Projects.h"
#include "bench/support/program_run.h"
#include "bench/support/sample_server.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ElementRecord.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Style.h"
#include "tests/support/temp_dir.h"
#include "tools/forms/WallsEditor.h"
#include "tests/support/main_window_access.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {


constexpr qint64 kGapGoalMs = 500;
constexpr qint64 kGapMarginMs = 300;
constexpr double kFirstFrameGoal = 1.5;  // the room's first frame against the next
constexpr double kRebuildGrowthGoal = 11.0;  // per x10 of elements
constexpr int kHeldMs = 2000;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Text(TStream& s, const std::string& t)
{
    WriteInt32(s, static_cast<std::int32_t>(t.size()));
    s.WriteBuffer(t.data(), t.size());
}

// The document's project with `count` records of the catalogue element in
// place of its own, each with `layers` coloured layers.
std::string WithRecords(TObjectsManager& doc, int count, const TElementDaneBazowe& element, int layers)
{
    TMemoryStream saved;
    doc.SaveProject(&saved);
    std::string bytes = saved.ToString();
    const std::string tag = std::string("\x0A\0\0\0", 4) + kProjectElementsTag;
    bytes.resize(bytes.find(tag));
    TMemoryStream out;
    out.WriteBuffer(bytes.data(), bytes.size());
    Text(out, kProjectElementsTag);
    WriteInt32(out, count);
    TMemoryStream section;
    for (int k = 0; k < layers; ++k) {
        Text(section, "LAYER_" + std::to_string(k));
        Text(section, "");
        WriteInt32(section, 0);
        WriteInt32(section, 0);
        for (float c : {0.25f, 0.5f, 0.75f})
            WriteFloat(section, c);
    }
    const std::string entries = section.ToString();
    for (int i = 0; i < count; ++i) {
        WriteInt32(out, element.Id);
        WriteInt32(out, -1);
        Text(out, element.Name);
        Text(out, element.SyncCode);
        for (float v : {0.0f, 0.0f, 600.0f, 500.0f, 850.0f, static_cast<float>(-1500 + (i * 37) % 3000),
                        static_cast<float>(-1500 + (i * 91) % 3000), 0.0f})
            WriteFloat(out, v);
        Text(out, kColoursSectionKey);
        WriteInt32(out, static_cast<std::int32_t>(entries.size()));
        out.WriteBuffer(entries.data(), entries.size());
    }
    return out.ToString();
}

// The GUI thread's own clocks from the kernel: the processor time it ran and
// the time it stood runnable waiting for a core (another process or thread
// had it), in ns. What is left of a gap beside the two, it was asleep: in a
// wait on the driver, a fence, a lock.
struct ThreadClocks {
    std::int64_t ran = 0;
    std::int64_t queued = 0;
};

ThreadClocks ReadThreadClocks()
{
    ThreadClocks c;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        long long ran = 0, queued = 0;
        if (std::fscanf(f, "%lld %lld", &ran, &queued) == 2)
            c = {ran, queued};
        std::fclose(f);
    }
    return c;
}

// With TESSAVO_BENCH_TRACE set: the GUI thread's stack, taken every 25 ms
// while it has stayed away from its event loop over 100 ms, so that a long
// gap tells what held it.
class StackSampler {
public:
    struct Sample {
        std::int64_t atMs = 0;  // steady clock
        int depth = 0;
        void* frames[64] = {};
    };

    explicit StackSampler(const std::atomic<std::int64_t>& lastTurnMs)
        : lastTurnMs_(lastTurnMs), gui_(pthread_self())
    {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder outside the signal handler
        pthread_attr_t attr;
        if (pthread_getattr_np(gui_, &attr) == 0) {
            void* base = nullptr;
            std::size_t size = 0;
            pthread_attr_getstack(&attr, &base, &size);
            stackLow_ = reinterpret_cast<std::uintptr_t>(base);
            stackHigh_ = stackLow_ + size;
            pthread_attr_destroy(&attr);
        }
        current_ = this;
        struct sigaction a{};
        a.sa_sigaction = &StackSampler::Take;
        a.sa_flags = SA_RESTART | SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        sigaction(SIGUSR2, &a, &old_);
        watcher_ = std::thread([this] { Watch(); });
    }
    ~StackSampler()
    {
        stop_ = true;
        watcher_.join();
        sigaction(SIGUSR2, &old_, nullptr);
        current_ = nullptr;
    }
    StackSampler(const StackSampler&) = delete;
    StackSampler& operator=(const StackSampler&) = delete;

    static std::int64_t NowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The stacks taken within [from, to] (steady ms), the same stack once
    // with its count, innermost frames of this program first.
    void Print(const char* what, std::int64_t from, std::int64_t to, std::int64_t origin) const
    {
        std::map<std::string, std::pair<int, std::int64_t>> stacks;
        const int n = std::min(taken_.load(), kSamples);
        for (int i = 0; i < n; ++i) {
            const Sample& s = samples_[i];
            if (s.atMs < from || s.atMs > to)
                continue;
            std::string text;
            int shown = 0;
            // frames[0..1] are the handler and the signal's return.
            for (int k = 2; k < s.depth && shown < 14; ++k) {
                const std::string name = Name(s.frames[k]);
                if (name.empty())
                    continue;
                text += "    " + name + "\n";
                ++shown;
            }
            auto& e = stacks[text];
            if (e.first++ == 0)
                e.second = s.atMs - origin;
        }
        for (const auto& [text, e] : stacks)
            std::fprintf(stderr, "%s:   %d sample(s), first at %lld ms:\n%s", what, e.first,
                         static_cast<long long>(e.second), text.c_str());
    }

private:
    static constexpr int kSamples = 4096;

    static std::string Name(void* pc)
    {
        if (!pc)
            return {};
        Dl_info info{};
        if (!dladdr(pc, &info) || !info.dli_fname) {
            char at[48];
            std::snprintf(at, sizeof at, "%p (code made at run time)", pc);
            return at;
        }
        const std::string file = info.dli_fname;
        const std::string module = file.substr(file.rfind('/') + 1);
        if (info.dli_sname) {
            int status = 0;
            char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            std::string name = status == 0 && plain ? plain : info.dli_sname;
            std::free(plain);
            if (name.size() > 160)
                name = name.substr(0, 160) + "...";
            return name + " [" + module + "]";
        }
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%lx",
                      static_cast<unsigned long>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase)));
        return module + offset;
    }

    static void Take(int, siginfo_t*, void* context)
    {
        StackSampler* self = current_;
        if (!self)
            return;
        const int i = self->taking_;
        if (i >= 0 && i < kSamples) {
            Sample& s = self->samples_[i];
            s.atMs = NowMs();
            s.depth = backtrace(s.frames, 64);
            // Code the driver compiled at run time has no unwind tables: the
            // frame pointers' chain from where the signal came, as far as it
            // stays on the thread's stack.
            const auto* uc = static_cast<const ucontext_t*>(context);
            if (s.depth <= 3 && uc) {
                s.frames[0] = s.frames[1] = nullptr;
                s.frames[2] = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
                std::uintptr_t bp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
                int d = 3;
                while (d < 64 && bp >= self->stackLow_ && bp + 16 <= self->stackHigh_ && bp % 8 == 0) {
                    const auto* f = reinterpret_cast<const std::uintptr_t*>(bp);
                    s.frames[d++] = reinterpret_cast<void*>(f[1]);
                    if (f[0] <= bp)
                        break;
                    bp = f[0];
                }
                s.depth = d;
            }
        }
        self->taken_.store(i + 1);
    }

    void Watch()
    {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (NowMs() - lastTurnMs_.load() < 100)
                continue;
            const int i = taken_.load();
            if (i >= kSamples)
                continue;
            taking_ = i;
            pthread_kill(gui_, SIGUSR2);
            for (int w = 0; w < 100 && taken_.load() == i; ++w)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static inline StackSampler* current_ = nullptr;
    const std::atomic<std::int64_t>& lastTurnMs_;
    pthread_t gui_;
    std::uintptr_t stackLow_ = 0, stackHigh_ = 0;  // the GUI thread's stack
    std::thread watcher_;
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0};
    volatile int taking_ = -1;
    Sample samples_[kSamples];
    struct sigaction old_{};
};

// The GUI thread's turns and the view's frames while something runs.
class GapWatch : public QObject {
public:
    explicit GapWatch(QWidget* view) : view_(view)
    {
        clock_.start();
        origin_ = StackSampler::NowMs();
        lastTurn_ = origin_;
        if (std::getenv("TESSAVO_BENCH_TRACE"))
            sampler_ = std::make_unique<StackSampler>(lastTurn_);
        beat_.setInterval(5);
        connect(&beat_, &QTimer::timeout, this, [this] { Turn(); });
        // A frame begins where the panel says so: in the paint that draws
        // it, or where it is drawn ahead of the paint that shows it. A paint
        // that only shows the last picture (or is put off behind a frame
        // under way) begins none.
        connect(static_cast<ViewPanel*>(view_), &ViewPanel::frameStarted, this,
                [this] { frameStart_ = clock_.elapsed(); });
        connect(static_cast<ViewPanel*>(view_), &ViewPanel::frameShown, this, [this] {
            // Without a start: drawn outside the panel's paint (a command's
            // frame), shown by it; what its drawing took is not seen here.
            const qint64 now = clock_.elapsed();
            frames_.push_back({frameStart_ >= 0 ? frameStart_ : now, now});
            started_.push_back(frameStart_ >= 0);
            submitted_.push_back(frameStart_ >= 0 ? static_cast<ViewPanel*>(view_)->LastFrameSubmitMs() : -1);
            frameStart_ = -1;
        });
        beat_.start();
        Turn();
    }

    qint64 Now() const { return clock_.elapsed(); }
    void Stop()
    {
        beat_.stop();
        Turn();
        lastTurn_ = std::numeric_limits<std::int64_t>::max();  // no more stacks
    }
    // The longest frame that lies within [from, to].
    std::pair<qint64, qint64> LongestFrame(qint64 from, qint64 to) const
    {
        std::pair<qint64, qint64> longest{0, 0};
        for (const auto& f : frames_)
            if (f.first >= from && f.second <= to && f.second - f.first > longest.second - longest.first)
                longest = f;
        return longest;
    }
    // The longest time between two turns, less the longest frame of the
    // case where it lies inside: every other frame counts as any work does.
    qint64 LongestGapBesideOneFrame(qint64 from, qint64 to) const
    {
        const auto [fs, fe] = LongestFrame(from, to);
        qint64 longest = 0;
        for (std::size_t i = 1; i < turns_.size(); ++i) {
            const qint64 a = turns_[i - 1], b = turns_[i];
            if (b < from || a > to)
                continue;
            const qint64 inFrame = std::max<qint64>(0, std::min(fe, b) - std::max(fs, a));
            longest = std::max(longest, b - a - inFrame);
        }
        return longest;
    }
    int FramesBetween(qint64 from, qint64 to) const
    {
        int n = 0;
        for (const auto& [s, e] : frames_)
            n += s >= from && e <= to ? 1 : 0;
        return n;
    }
    // The end of the first frame that began after `from`; -1 when none.
    qint64 FirstFrameEnd(qint64 from) const
    {
        for (const auto& [s, e] : frames_)
            if (s >= from)
                return e;
        return -1;
    }
    qint64 LastFrameEnd() const { return frames_.empty() ? -1 : frames_.back().second; }
    // The first frame shown after `askedAt`, timed from its start (from
    // `askedAt` when it was drawn outside the panel's paint and no start was
    // seen) to the paint that showed it; -1 when none was shown.
    qint64 FrameAskedAt(qint64 askedAt) const
    {
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const auto [s, e] = frames_[i];
            if (e < askedAt)
                continue;
            return e - (started_[i] && s >= askedAt ? s : askedAt);
        }
        return -1;
    }
    // A frame begun and not shown yet.
    bool FrameUnderWay() const { return frameStart_ >= 0 || static_cast<ViewPanel*>(view_)->FrameInFlight(); }
    // Waits until the view has shown no frame for a second since `since` and
    // has none under way (a frame drawn ahead of the paint is drawn in steps
    // and shown only once the driver has finished it), so that what a case
    // asked for is counted in it and not in the next one.
    void Settle(qint64 since = 0) const
    {
        auto* panel = static_cast<ViewPanel*>(view_);
        WaitFor(
            [&] {
                return !panel->FrameInFlight() && frameStart_ < 0 &&
                       Now() - std::max(since, LastFrameEnd()) > 1000;
            },
            60000);
    }
    // With TESSAVO_BENCH_TRACE set: every frame and every gap over 100 ms
    // within [from, to], in ms from `from`, to stderr.
    void Trace(const char* what, qint64 from, qint64 to) const
    {
        if (!std::getenv("TESSAVO_BENCH_TRACE"))
            return;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const auto [s, e] = frames_[i];
            // The processor time the GUI thread ran between the turns the
            // frame spans.
            std::int64_t ran = 0;
            for (std::size_t k = 1; k < turns_.size(); ++k)
                if (turns_[k - 1] >= s && turns_[k] <= e)
                    ran += clocks_[k].ran - clocks_[k - 1].ran;
            std::fprintf(stderr,
                         "%s: frame %lld..%lld (%lld ms; the GUI thread in its paint or steps %lld ms, running "
                         "%lld ms)%s\n",
                         what, static_cast<long long>(s - from), static_cast<long long>(e - from),
                         static_cast<long long>(e - s), static_cast<long long>(submitted_[i]),
                         static_cast<long long>(ran / 1000000), s >= from && e <= to ? "" : " (outside the case)");
        }
        std::fprintf(stderr, "%s: case %lld..%lld, a frame begun at %lld\n", what, 0LL,
                     static_cast<long long>(to - from), static_cast<long long>(frameStart_ < 0 ? -1 : frameStart_ - from));
        for (std::size_t i = 1; i < turns_.size(); ++i) {
            if (!(turns_[i] >= from && turns_[i - 1] <= to && turns_[i] - turns_[i - 1] > 100))
                continue;
            const qint64 wall = turns_[i] - turns_[i - 1];
            const std::int64_t ran = (clocks_[i].ran - clocks_[i - 1].ran) / 1000000;
            const std::int64_t queued = (clocks_[i].queued - clocks_[i - 1].queued) / 1000000;
            std::fprintf(stderr,
                         "%s: gap %lld..%lld (%lld ms): the GUI thread ran %lld ms, stood runnable without a core "
                         "%lld ms, slept %lld ms; the process ran %lld ms\n",
                         what, static_cast<long long>(turns_[i - 1] - from), static_cast<long long>(turns_[i] - from),
                         static_cast<long long>(wall), static_cast<long long>(ran), static_cast<long long>(queued),
                         static_cast<long long>(std::max<std::int64_t>(0, wall - ran - queued)),
                         static_cast<long long>((process_[i] - process_[i - 1]) / 1000000));
            if (sampler_ && wall >= 120)
                sampler_->Print(what, origin_ + turns_[i - 1], origin_ + turns_[i], origin_ + from);
        }
    }

private:
    void Turn()
    {
        // A frame begun that is neither under way nor shown was dropped, or
        // drew nothing: it is no frame, and its start must not become the
        // start of the next one shown.
        if (frameStart_ >= 0 && !static_cast<ViewPanel*>(view_)->FrameInFlight())
            frameStart_ = -1;
        turns_.push_back(clock_.elapsed());
        clocks_.push_back(ReadThreadClocks());
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        process_.push_back(static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec);
        lastTurn_ = StackSampler::NowMs();
    }

    QWidget* view_;
    QElapsedTimer clock_;
    std::int64_t origin_ = 0;  // the steady clock's ms at clock_'s start
    std::atomic<std::int64_t> lastTurn_{0};
    std::unique_ptr<StackSampler> sampler_;
    std::vector<ThreadClocks> clocks_;
    std::vector<std::int64_t> process_;  // the process's processor time at each turn, ns
    QTimer beat_;
    std::vector<qint64> turns_;
    std::vector<std::pair<qint64, qint64>> frames_;
    std::vector<bool> started_;  // frames_[i] had a start of its own
    std::vector<qint64> submitted_;  // the GUI thread's share of frames_[i] (its paint or steps), ms; -1 unknown
    qint64 frameStart_ = -1;
};

TElement* FindElement(TObjectsManager& doc, const std::string& name)
{
    for (TElement* e : doc.Edits().Model().ElementBase()->Elements->Items())
        if (e->GetBaseData()->Name == name)
            return e;
    return nullptr;
}

// Every placed element has its mesh.
bool AllMeshesMade(TObjectsManager& doc)
{
    for (TElement* e : doc.Edits().Model().Elements()->Items())
        if (auto* p = dynamic_cast<TElementEx*>(e); p && !p->Object3D)
            return false;
    return true;
}

void Print(const char* what, double fileMb, int placed, double seconds, qint64 firstFrame, qint64 again,
           int frames, qint64 gap, const std::string& load)
{
    std::printf("%-34s %7.1f %7d %8.2f %9.2f %8.2f %7d %8lld  %s\n", what, fileMb, placed, seconds,
                static_cast<double>(firstFrame) / 1000.0, static_cast<double>(again) / 1000.0, frames,
                static_cast<long long>(gap), load.c_str());
    std::fflush(stdout);
}

}  // namespace

int RunWindowFigures(int rounds, bool heldOnly, bool warmOnly)
{
    // The sample catalogue on loopback: models and pictures held back while
    // `held` is set.
    static std::atomic<bool> held{false};
    const benchsupport::SampleServer server([](httplib::Server& s) {
        s.set_pre_routing_handler([](const httplib::Request& q, httplib::Response&) {
            const std::string& p = q.path;
            auto endsWith = [&p](const char* e) {
                const std::string t(e);
                return p.size() >= t.size() && p.compare(p.size() - t.size(), t.size(), t) == 0;
            };
            if (held && (endsWith(".dwx") || endsWith(".jpg") || endsWith(".jpgx") || endsWith(".png")))
                std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMs));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    });
    // Private user folders, so that nothing of a person's (or another
    // copy's open-project service) is met.
    const std::filesystem::path& dir = server.Scratch();
    const benchsupport::PrivateUserFolders folders(dir);

    int argc = 1;
    char name[] = "bench_project_open";
    char* argv[] = {name, nullptr};
    PrepareApplication();
    QApplication app(argc, argv);
    tessavo::ui::ApplyApplicationStyle(app);

    tessavo::ui::ScriptedDialogs dialogs;
    TessavoProgram program;
    if (program.Start({QStringLiteral("--server=http://%1").arg(QString::fromStdString(server.HostAndPort()))})) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    TTessavoMainForm1* window = program.MainForm();
    tessavo::tools::TWallsEditor1* editor = nullptr;
    if (!WaitFor([&] { return (editor = window->RoomStartWindow()) && editor->FirstActivationDone() && editor->isVisible(); },
                 60000)) {
        std::fprintf(stderr, "no start window\n");
        return 2;
    }
    editor->Image18->click();
    tessavo::app::ProjectCommands& projects = window->ProjectsAndViews().Projects();
    auto editing = [&] { return window->EditingActive && !window->NewProject().Running() && !projects.Opening(); };
    if (!WaitFor(editing, 60000)) {
        std::fprintf(stderr, "no room\n");
        return 2;
    }
    WaitFor([] { return CatalogueFetchesPending() == 0; }, 60000);
    TObjectsManager& doc = *TTessavoMainForm1TestAccess::Document(*window);
    doc.Edits().ClearModified();

    TElement* cold = FindElement(doc, "Bath Lina 160");
    TElement* warm = FindElement(doc, "Bath Lina 170");
    if (!cold || !warm) {
        std::fprintf(stderr, "the sample catalogue has not its two baths\n");
        return 2;
    }
    int status = 0;
    qint64 longestGap = 0;
    int mostFrames = 0;
    double worstFirstFrame = 0.0;
    int firstFramesMeasured = 0;  // rooms whose first frame was set against the next

    std::printf("\nin the window: from the click to the room settled; gap: the longest time the GUI thread did not "
                "come back to its event loop, beside the longest frame (goal: at most %lld ms)\n",
                static_cast<long long>(kGapGoalMs));
    std::printf("%-34s %7s %7s %8s %9s %8s %7s %8s  %s\n", "project", "file MB", "placed", "total s", "frame s",
                "again s", "frames", "gap ms", "load (1, 5, 15 min)");

    // ---- the cold bath: its model and pictures come after the open ----
    if (!warmOnly) {
        const std::filesystem::path file = dir / "data" / "cold.tvo";
        const std::string bytes = WithRecords(doc, kMaxProjectElements, *cold->GetBaseData(), 0);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        held = true;
        GapWatch watch(window->View());
        watch.Settle();
        dialogs.pickNextFile(file);
        const std::string load = benchsupport::LoadAverages();
        const qint64 clicked = watch.Now();
        projects.onOpenProjectLabelClick();
        const bool opened = WaitFor([&] { return !projects.Opening(); }, 600000);
        const bool came = WaitFor([&] { return CatalogueFetchesPending() == 0 && AllMeshesMade(doc); }, 600000);
        const qint64 cameAt = watch.Now();
        // The frame that shows them.
        const bool shown = WaitFor([&] { return watch.FirstFrameEnd(cameAt) >= 0; }, 60000);
        watch.Settle(cameAt);
        const qint64 settled = std::max(cameAt, watch.LastFrameEnd());
        watch.Stop();
        held = false;
        const int placed = doc.Services().LastProjectLoad().PlacedElements;
        if (!opened || !came || placed != kMaxProjectElements)
            status = 2;
        if (!shown) {
            std::printf("(10,000 baths, model + pictures held: no frame showed them: not measured)\n");
            status = 2;
        }
        const qint64 gap = watch.LongestGapBesideOneFrame(clicked, settled);
        longestGap = std::max(longestGap, gap);
        const auto [fs, fe] = watch.LongestFrame(clicked, settled);
        watch.Trace("held", clicked, settled);
        Print("10,000 baths, model + pictures held", static_cast<double>(bytes.size()) / (1024.0 * 1024.0), placed,
              static_cast<double>(settled - clicked) / 1000.0, fe - fs, 0, watch.FramesBetween(clicked, settled),
              gap, load);
    }

    if (heldOnly) {
        std::printf("longest gap %lld ms: goal %s (within %lld ms with margin: %s)\n", static_cast<long long>(longestGap),
                    longestGap <= kGapGoalMs ? "met" : "missed", static_cast<long long>(kGapMarginMs),
                    longestGap <= kGapMarginMs ? "yes" : "no");
        if (status == 0 && longestGap > kGapGoalMs)
            status = 1;
        program.Shutdown();
        return status;
    }

    // ---- the warm bath ----
    warm->GetModel();
    WaitFor([] { return CatalogueFetchesPending() == 0; }, 60000);
    doc.Edits().AddElement(warm, false, false);
    doc.SceneFollower().RebuildScene();
    WaitFor([] { return CatalogueFetchesPending() == 0; }, 60000);
    doc.Edits().ClearModified();
    {
        int faces = 0;
        for (const TObject3DLayer* layer : warm->GetModel()->Layers)
            faces += layer->FaceCount();
        std::printf("(the warm bath \"%s\": %d faces in %d layers)\n", warm->GetBaseData()->Name.c_str(), faces,
                    warm->GetModel()->LayerCount());
    }
    struct Case {
        const char* what;
        int count;
        int layers;
        std::filesystem::path file;
        bool handedOver = false;  // by another start, onto the room the case before opened
        double rebuildSeconds = -1;
    };
    std::vector<Case> cases = {{"1,000 baths", 1000, 0, dir / "data" / "baths1000.tvo"},
                               {"10,000 baths", kMaxProjectElements, 0, dir / "data" / "baths.tvo"},
                               {"10,000 baths handed over onto them", kMaxProjectElements, 0,
                                dir / "data" / "baths.tvo", true},
                               {"10,000 baths x 250 colour layers", kMaxProjectElements, 250,
                                dir / "data" / "layers.tvo"}};
    for (Case& c : cases) {
        if (c.handedOver)
            continue;
        const std::string bytes = WithRecords(doc, c.count, *warm->GetBaseData(), c.layers);
        std::ofstream(c.file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (int round = 0; round < rounds; ++round) {
        for (Case& c : cases) {
            GapWatch watch(window->View());
            watch.Settle();
            const std::string load = benchsupport::LoadAverages();
            const qint64 clicked = watch.Now();
            bool ended = false;
            if (c.handedOver) {
                // Sent from a thread of its own, as a second start sends it;
                // the window takes it in its event loop.
                auto sent = std::async(std::launch::async, [p = QString::fromStdString(c.file.string())] {
                    return HandOverToRunningCopy({p}, 30000);
                });
                WaitFor([&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                        60000);
                ended = sent.get() == HandOver::Delivered &&
                        WaitFor([&] {
                            return window->Requests().Waiting() == 0 && !window->NewProject().Running() &&
                                   !projects.Opening();
                        },
                                600000);
            } else {
                dialogs.pickNextFile(c.file);
                projects.onOpenProjectLabelClick();
                ended = WaitFor([&] { return !projects.Opening(); }, 600000);
            }
            const qint64 openEnded = watch.Now();
            // The room's first frame after the open (begun in the turn the
            // open ended, or later), then a second without a frame.
            WaitFor([&] { return watch.LastFrameEnd() >= openEnded || watch.Now() - openEnded > 30000; }, 60000);
            watch.Settle(openEnded);
            const qint64 settled = std::max(openEnded, watch.LastFrameEnd());
            // The same room drawn again, from what its first frame made, as
            // a command asks for a frame and timed as the first one is: from
            // its start until the panel shows it (the driver's share with it).
            const qint64 askedAt = watch.Now();
            window->RequestRepaint();
            WaitFor([&] { return watch.FrameAskedAt(askedAt) >= 0; }, 60000);
            const qint64 againMs = watch.FrameAskedAt(askedAt);
            watch.Settle(askedAt);
            watch.Stop();
            const int placed = doc.Services().LastProjectLoad().PlacedElements;
            if (!ended || placed != c.count)
                status = 2;
            const qint64 gap = watch.LongestGapBesideOneFrame(clicked, settled);
            longestGap = std::max(longestGap, gap);
            // Counted from the click: the view draws nothing while the project
            // goes in, and the room's frame may come in the turn the open ends.
            const int frames = watch.FramesBetween(clicked, settled);
            mostFrames = std::max(mostFrames, frames);
            const auto [fs, fe] = watch.LongestFrame(clicked, settled);
            watch.Trace(c.what, clicked, settled);
            if (c.layers == 0 && c.count == kMaxProjectElements && againMs > 0 && frames > 0) {
                worstFirstFrame = std::max(worstFirstFrame, static_cast<double>(fe - fs) / static_cast<double>(againMs));
                ++firstFramesMeasured;
            }
            Print(c.what, static_cast<double>(std::filesystem::file_size(c.file)) / (1024.0 * 1024.0), placed,
                  static_cast<double>(settled - clicked) / 1000.0, fe - fs, againMs, frames, gap, load);
            // A room that showed no frame measured neither its frame nor
            // its frames' count.
            if (againMs < 0) {
                std::printf("(%s: the room asked for again showed no frame: not measured)\n", c.what);
                status = 2;
            }
            if (frames == 0) {
                std::printf("(%s: no frame of the room was seen: not measured%s)\n", c.what,
                            watch.FrameUnderWay() ? "; a frame was still under way" : "");
                status = 2;
            }

            // The whole scene made again, every element marked.
            if (c.layers == 0 && !c.handedOver) {
                for (TElement* e : doc.Edits().Model().Elements()->Items())
                    if (auto* p = dynamic_cast<TElementEx*>(e))
                        p->RebuildNeeded = 1;
                const double t = ThreadSeconds();
                doc.SceneFollower().RebuildScene();
                const double took = ThreadSeconds() - t;
                c.rebuildSeconds = c.rebuildSeconds < 0 ? took : std::min(c.rebuildSeconds, took);
                window->RepaintView();
            }
            doc.Edits().ClearModified();
        }
    }
    const double small = cases[0].rebuildSeconds, large = cases[1].rebuildSeconds;
    const double growth = small > 0 ? large / small : 0.0;
    std::printf("frames: drawn from the click until the screen settled (goal: 1); frame: the longest "
                "(the room's first, which compiles what the GPU draws); again: the same room's next frame, asked for "
                "as a command asks and timed alike, from its start to the screen\n");
    std::printf("scene rebuilt with every element marked (CPU time of the GUI thread): 1,000 baths %.3f s, 10,000 "
                "baths %.3f s: x%.1f (goal: at most x%.0f)\n",
                small, large, growth, kRebuildGrowthGoal);
    const bool gapMet = longestGap <= kGapGoalMs;
    const bool marginKept = longestGap <= kGapMarginMs;
    const bool framesMet = mostFrames <= 1;
    const bool firstMeasured = firstFramesMeasured > 0;
    const bool firstMet = firstMeasured && worstFirstFrame <= kFirstFrameGoal;
    const bool growthMet = growth > 0 && growth <= kRebuildGrowthGoal;
    std::printf("longest gap %lld ms: goal %s (within %lld ms with margin: %s); frames after an open %d: goal %s; "
                "first frame x%.2f the next: goal %s; rebuild x%.1f per x10: goal %s\n",
                static_cast<long long>(longestGap), gapMet ? "met" : "missed", static_cast<long long>(kGapMarginMs),
                marginKept ? "yes" : "no", mostFrames,
                status == 2 ? "not measured" : framesMet ? "met" : "missed", worstFirstFrame,
                !firstMeasured ? "not measured" : firstMet ? "met" : "missed", growth,
                growth <= 0 ? "not measured" : growthMet ? "met" : "missed");
    if (!firstMeasured || growth <= 0)
        status = 2;
    if (status == 0 && !(gapMet && framesMet && firstMet && growthMet))
        status = 1;
    if (status == 2)
        std::printf("something was not measured: the figures above are not the program's\n");
    program.Shutdown();
    return status;
}
