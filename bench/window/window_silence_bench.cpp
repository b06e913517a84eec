// How long the program's window stops answering while a large legal project
// opens, and while one wall is drawn into it, watched from outside as a
// window manager watches it.
//
// Usage: taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" bench_window_silence [rounds [family]]
//        (default 5 rounds of every family; a family by its number, or a
//        part of its name, runs that family alone; pinned to two cores, the
//        X server with them; TESSAVO_BENCH_AT_LIMITS=1 adds the same files at
//        the reader's own limits; TESSAVO_BENCH_DRAG=dx,dy adds a click and a
//        drag after the open, see RunRound)
//
// Each round of a family starts the real program (built beside this
// benchmark) against the sample catalogue, written into a private folder and
// served on loopback (neither is timed). As a person would: the start
// window's START DESIGNING is pressed (through XTEST), the room settles;
// then the family's project file is handed to the running program by a
// second start of it (as opening the file from a file manager does), and
// once it has opened and the screen has settled, one wall is drawn into the
// view with the program's own tool: its button pressed, two clicks on the
// floor, a right click to end the chain. The program's trace says where the
// buttons are, when the open has ended and when the wall is in. Last, the
// tool is ended with Esc and the view's middle clicked, which picks what is
// there (and selects it: a frame again).
//
// Meanwhile the benchmark asks after the program's GUI thread every 10 ms:
// a _NET_WM_PING message to its main window, which the GUI thread answers
// when it comes to it (Qt answers it in the event loop). The silence of a
// step is the longest any such question waited for its answer, from the
// start of the step (the second start, the tool's button, the click) until the screen
// has kept still for a while and every question was answered quickly. Its
// resolution is the 10 ms between questions.
//
// The families: rooms whose walls lie over one another on the screen (their
// frames are long for the GL driver), the slanted rooms of the plan regions
// benchmark (tests/walls/plan_families.h), and the files whose open once
// cost a product of their sizes (tests/document/cost_families.h: decorative
// tiles, doors among slanted walls, doors in one wall, large elements) at
// the sizes that once held the window for seconds, a large room in the
// lighting view (490 baths under 10 ceiling lamps: after its open, F1 over
// the view, then the brightness bar clicked and moved by two keys), and a
// room with one element whose model the server sends while the project
// opens, gzip-compressed as the sample's are: 100 MB of faces that draw
// nothing (every corner in one point, or every vertex on one line), or the
// most faces that draw a model may have (a sheet of 2,000,000). For these
// the cached model is removed before each round, the open's silence runs
// until the element's mesh was made and the room settled again, and the
// program's peak memory is printed.
//
// Goal: every family's silence at most 0.3 s at the open, at the wall and at
// the click (and in the lighting view), in every round. The last line is the verdict; the exit status is 0 when the
// goal is met, 1 when it is missed, 2 when a round could not be measured.
#include "bench/support/program_run.h"
#include "bench/support/sample_server.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "tests/document/cost_families.h"
#include "tests/document/project_file_bytes.h"
#include "model3d/Dwx.h"
#include "tests/model3d/model_floods.h"
#include "tests/walls/plan_families.h"

#include <zlib.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr double kGoalMs = 300;
constexpr Ms kPingEvery{10};
// Settled: no frame under way in the view (the program's trace says when
// it leaves one to the GL driver and when it shows it) and every question
// answered within kQuickMs, both for kSettledFor.
constexpr Ms kSettledFor{1500};
constexpr double kQuickMs = 50;

double MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// ---- the X server: questions to the program, the screen, pointer and keys --------

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

class XSide {
public:
    XSide()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        // A window that goes while it is asked after is no failure.
        XSetErrorHandler(IgnoreXErrors);
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        width_ = DisplayWidth(display_, screen);
        height_ = DisplayHeight(display_, screen);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        pid_ = XInternAtom(display_, "_NET_WM_PID", False);
        // Qt sends its answers to the root window, for whoever listens to
        // its structure.
        XSelectInput(display_, root_, StructureNotifyMask);
        int event = 0, error = 0, major = 0, minor = 0;
        xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
        if (XShmQueryExtension(display_)) {
            image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                     nullptr, &shm_, width_, height_);
            if (image_) {
                shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
                shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                shared_ = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_);
                shmctl(shm_.shmid, IPC_RMID, nullptr);
                if (!shared_) {
                    if (shm_.shmaddr != reinterpret_cast<char*>(-1))
                        shmdt(shm_.shmaddr);
                    image_->data = nullptr;
                    XDestroyImage(image_);
                    image_ = nullptr;
                }
            }
        }
    }
    ~XSide()
    {
        if (shared_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr && xtest_; }
    int Fd() const { return ConnectionNumber(display_); }

    // The top-level windows on screen that the process says are its own,
    // the largest first.
    std::vector<Window> WindowsOf(pid_t pid)
    {
        Window rootBack = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<std::pair<long, Window>> found;
        if (!XQueryTree(display_, root_, &rootBack, &parent, &children, &count))
            return {};
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
                continue;
            if (PidOf(children[i]) == pid)
                found.emplace_back(long(a.width) * a.height, children[i]);
        }
        if (children)
            XFree(children);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<Window> windows;
        for (const auto& f : found)
            windows.push_back(f.second);
        return windows;
    }
    Window MainWindowOf(pid_t pid)
    {
        const std::vector<Window> windows = WindowsOf(pid);
        return windows.empty() ? 0 : windows.front();
    }

    // As a window manager's close button asks.
    void AskToClose(Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

    // A window manager's question: the client sends it back to the root.
    void Ping(Window window, long serial)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping_);
        e.xclient.data.l[1] = serial;
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

    // The answers that came, by the serial each question carried.
    void TakeAnswers(const std::function<void(long)>& answered)
    {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == protocols_ &&
                static_cast<Atom>(e.xclient.data.l[0]) == ping_)
                answered(e.xclient.data.l[1]);
        }
    }

    // Events read from the connection and not taken yet.
    bool Queued() { return XQLength(display_) > 0; }

    // Grabs the screen; true when it differs from the grab before.
    bool ScreenChanged()
    {
        const char* pixels = nullptr;
        std::size_t size = 0;
        XImage* plain = nullptr;
        if (shared_) {
            XShmGetImage(display_, root_, image_, 0, 0, AllPlanes);
            pixels = image_->data;
            size = std::size_t(image_->bytes_per_line) * height_;
        } else {
            plain = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
            if (!plain)
                return false;
            pixels = plain->data;
            size = std::size_t(plain->bytes_per_line) * height_;
        }
        const bool changed = last_.size() != size || std::memcmp(last_.data(), pixels, size) != 0;
        if (changed)
            last_.assign(pixels, pixels + size);
        if (plain)
            XDestroyImage(plain);
        return changed;
    }

    // The last grab as a picture (PPM), for a look at what the program showed.
    void SaveScreen(const fs::path& file) const
    {
        if (last_.empty())
            return;
        std::ofstream out(file, std::ios::binary);
        out << "P6 " << width_ << ' ' << height_ << " 255\n";
        const std::size_t stride = last_.size() / std::size_t(height_);
        std::string row(std::size_t(width_) * 3, '\0');
        for (int y = 0; y < height_; ++y) {
            const char* p = last_.data() + stride * std::size_t(y);
            for (int x = 0; x < width_; ++x) {
                row[std::size_t(x) * 3] = p[x * 4 + 2];
                row[std::size_t(x) * 3 + 1] = p[x * 4 + 1];
                row[std::size_t(x) * 3 + 2] = p[x * 4];
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }

    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    void Key(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }
    void Button(int button, bool down)
    {
        XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
        XFlush(display_);
    }

private:
    long PidOf(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_, w, pid_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data && items == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return pid;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0, height_ = 0;
    Atom protocols_ = 0, ping_ = 0, pid_ = 0;
    bool xtest_ = false;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;
    std::vector<char> last_;
};

// ---- the program: its trace read ---------------------------------------------------------

using benchsupport::EndProgram;
using benchsupport::StartProgram;

// Where a run's program keeps its user folders, and its server.
struct Home {
    fs::path dir;
    std::string serverUrl;
};

// What the running program's trace has said so far.
struct Said {
    std::optional<std::pair<int, int>> startButton;
    bool roomFrame = false;
    std::optional<std::array<int, 4>> view;  // x, y, width, height
    std::optional<std::pair<int, int>> wallButton;
    std::optional<std::array<int, 4>> brightnessBar;  // x, y, width, height, once the lighting view shows it
    std::optional<int> openEnded;
    int wallsDrawn = 0;
    int wallsRefused = 0;  // a project at its walls' limit takes no more
    int arrivedMeshes = 0;  // the room's meshes made for files that came
    // A frame the view left to the GL driver is not shown yet: the screen
    // keeps still meanwhile, yet the program is not done.
    bool frameUnderWay = false;

    void Take(const std::string& line)
    {
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        if (const auto at = line.find("start button at "); at != std::string::npos &&
                                                            std::sscanf(line.c_str() + at + 16, "%d %d", &a, &b) == 2)
            startButton = {a, b};
        if (line.find("first frame of the room") != std::string::npos)
            roomFrame = true;
        if (const auto at = line.find("editing: view at "); at != std::string::npos &&
                                                            std::sscanf(line.c_str() + at + 17,
                                                                        "%d %d %d %d; draw-walls button at %d %d", &a,
                                                                        &b, &c, &d, &e, &f) == 6) {
            view = std::array<int, 4>{a, b, c, d};
            wallButton = {e, f};
        }
        if (const auto at = line.find("project open ended: "); at != std::string::npos &&
                                                               std::sscanf(line.c_str() + at + 20, "%d", &a) == 1)
            openEnded = a;
        if (const auto at = line.find("lighting view: brightness bar at "); at != std::string::npos &&
                                                                        std::sscanf(line.c_str() + at + 33, "%d %d %d %d",
                                                                                    &a, &b, &c, &d) == 4)
            brightnessBar = std::array<int, 4>{a, b, c, d};
        if (line.find("[tools] wall drawn") != std::string::npos)
            ++wallsDrawn;
        if (line.find("files that came: the elements' meshes made") != std::string::npos)
            ++arrivedMeshes;
        if (line.find("[tools] wall not added") != std::string::npos)
            ++wallsRefused;
        if (line.find("[app] view: frame left to the driver") != std::string::npos)
            frameUnderWay = true;
        if (line.find("[app] view: frame shown") != std::string::npos ||
            line.find("[app] view: frame dropped") != std::string::npos)
            frameUnderWay = false;
    }
};

// The running program, watched: its trace read, its GUI thread asked after,
// its screen grabbed, all in one loop.
class Watch {
public:
    Watch(XSide& x, pid_t pid, int traceFd) : x_(x), pid_(pid), traceFd_(traceFd) {}
    ~Watch()
    {
        if (traceFd_ >= 0)
            ::close(traceFd_);
    }

    Said said;

    // Turns the loop until `done` or the time is up; false then.
    bool Until(const std::function<bool()>& done, Ms timeout)
    {
        const auto giveUp = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > giveUp || !Alive())
                return false;
            Turn();
        }
        return true;
    }
    // Until no frame was under way and every question was answered quickly,
    // for kSettledFor; at least `atLeast` after `since`. The time it settled
    // at (when the last frame was shown or the last slow answer came).
    std::optional<Clock::time_point> Settle(Clock::time_point since, Ms atLeast, Ms timeout)
    {
        lastFrame_ = Clock::now();
        auto told = Clock::now();
        const bool settled = Until(
            [&] {
                const auto now = Clock::now();
                if (showTrace_ && now - told > Ms(5000)) {
                    told = now;
                    std::fprintf(stderr, "%8.0f (not settled: %.0f ms since a frame, %.0f since a slow answer, %zu "
                                         "questions waiting, the oldest %.0f ms)\n",
                                 MsBetween(started_, now), MsBetween(lastFrame_, now), MsBetween(lastSlow_, now),
                                 asked_.size(), Outstanding(now));
                }
                if (said.frameUnderWay)
                    lastFrame_ = now;
                return now - since >= atLeast && now - lastFrame_ >= kSettledFor && now - lastSlow_ >= kSettledFor &&
                       Outstanding(now) <= kQuickMs;
            },
            timeout);
        if (!settled)
            return std::nullopt;
        return std::max(lastFrame_, lastSlow_);
    }
    void Pause(Ms ms)
    {
        const auto end = Clock::now() + ms;
        Until([&] { return Clock::now() >= end; }, ms + Ms(1000));
    }

    // The longest a question asked from `from` on waited for its answer;
    // one still unanswered counts as waiting until now.
    double LongestSilence(Clock::time_point from) const
    {
        double longest = 0;
        for (const auto& [sent, waited] : answered_)
            if (sent >= from)
                longest = std::max(longest, waited);
        return std::max(longest, Outstanding(Clock::now()));
    }

    bool Alive() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    double Outstanding(Clock::time_point now) const
    {
        double longest = 0;
        for (const auto& [serial, sent] : asked_)
            longest = std::max(longest, MsBetween(sent, now));
        return longest;
    }

    void Turn()
    {
        const auto now = Clock::now();
        if (now - lastFind_ > Ms(250)) {
            lastFind_ = now;
            const Window found = x_.MainWindowOf(pid_);
            if (found != window_) {
                // Questions to a window that went cannot be answered: they
                // are forgotten, not waited for.
                if (showTrace_)
                    std::fprintf(stderr, "%8.0f (asking window 0x%lx, %zu questions to the last one forgotten)\n",
                                 MsBetween(started_, now), found, asked_.size());
                asked_.clear();
                window_ = found;
            }
        }
        if (window_ && now >= nextPing_) {
            x_.Ping(window_, ++serial_);
            asked_[serial_] = now;
            nextPing_ = now + kPingEvery;
        }
        x_.TakeAnswers([&](long serial) {
            const auto it = asked_.find(serial);
            if (it == asked_.end())
                return;
            const auto back = Clock::now();
            const double waited = MsBetween(it->second, back);
            answered_.emplace_back(it->second, waited);
            if (waited > kQuickMs)
                lastSlow_ = back;
            // A silence is told once, by its first answer (the longest wait).
            if (showTrace_ && waited > 100 && it->second > toldUntil_) {
                std::fprintf(stderr, "%8.0f (silent for %.0f ms, from %.3f s of the monotonic clock)\n",
                             MsBetween(started_, back), waited,
                             std::chrono::duration<double>(it->second.time_since_epoch()).count());
                toldUntil_ = back;
            }
            asked_.erase(it);
        });
        // Until the next question (the answers and the trace wake it).
        ReadTrace(window_ ? nextPing_ : now + kPingEvery);
    }

    void ReadTrace(Clock::time_point until)
    {
        pollfd p[2] = {{traceFd_, POLLIN, 0}, {x_.Fd(), POLLIN, 0}};
        const auto left = std::chrono::duration_cast<Ms>(until - Clock::now()).count();
        if (x_.Queued() || ::poll(p, 2, static_cast<int>(std::max<long long>(left, 0))) <= 0 ||
            !(p[0].revents & POLLIN))
            return;
        char chunk[8192];
        const ssize_t n = ::read(traceFd_, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
            if (showTrace_)
                std::fprintf(stderr, "%8.0f %s\n", MsBetween(started_, Clock::now()), buffer_.substr(0, end).c_str());
            said.Take(buffer_.substr(0, end));
            buffer_.erase(0, end + 1);
        }
    }

    XSide& x_;
    pid_t pid_;
    int traceFd_;
    std::string buffer_;
    // With TESSAVO_BENCH_TRACE set: the program's trace to stderr, in ms
    // since it started.
    const bool showTrace_ = std::getenv("TESSAVO_BENCH_TRACE") != nullptr;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point toldUntil_{};
    Window window_ = 0;
    long serial_ = 0;
    std::map<long, Clock::time_point> asked_;
    std::vector<std::pair<Clock::time_point, double>> answered_;
    Clock::time_point lastFind_{}, nextPing_{};
    Clock::time_point lastFrame_ = Clock::now(), lastSlow_{};
};

// ---- the families ------------------------------------------------------------------------

struct Family {
    std::string name;
    std::string bytes;  // the project file
    bool lit = false;   // the lighting view is shown after the open, and its brightness moved
    // The model the server sends for the element the project places, in
    // place of the sample's: its file's name, removed from the program's
    // cache before each round, so that it comes from the server while the
    // project opens. The round waits for it and prints the program's peak
    // memory.
    std::string model = {};
};

std::string WallsProject(const planfamilies::Family& f, std::int32_t databaseId)
{
    using namespace projectbytes;
    const std::string walls = planfamilies::Block(f);
    if (walls.empty())
        return {};
    return Header(105, databaseId) + Str("WALLS_DATA") + walls + Elements(105, {}) + Reflection(0.89f);
}

// The catalogue's database is known by the CRC-32 of its file.
std::int32_t DatabaseId(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(bytes.size()));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

// The catalogue's door, bath and two smallest tiles, as the cost families
// name them; the tiles read from the tile database the server holds, as the
// program reads a cached copy of it. Null tiles when it cannot be read.
costfamilies::CostCatalogue CostNames(const fs::path& server, const fs::path& scratch, std::int32_t databaseId)
{
    costfamilies::CostCatalogue names = costfamilies::SampleCatalogue();
    names.databaseId = databaseId;
    const fs::path cache = scratch / "tiles-cache";
    benchsupport::WriteOfflineTileCache(cache, server);
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::string kept = before ? before : "";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    TTilesDBLoader* loader = TTilesDBLoader::Instance();
    loader->SetConfigurationSource("127.0.0.1:1", "/config/", "config.php");
    std::vector<const TTile*> tiles;
    if (loader->LoadTilesDatabase() && loader->GetTileTree()) {
        std::function<void(const TTileTreeNode*)> walk = [&](const TTileTreeNode* node) {
            for (const auto& t : node->Tiles())
                if (t->width > 0 && t->height > 0 && loader->FindTile(t->name, "", "") == t.get())
                    tiles.push_back(t.get());
            for (const auto& c : node->Children())
                walk(c.get());
        };
        walk(loader->GetTileTree()->GetRoot());
    }
    if (before)
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    if (tiles.size() >= 2) {
        std::sort(tiles.begin(), tiles.end(),
                  [](const TTile* a, const TTile* b) { return a->width * a->height < b->width * b->height; });
        names.zoneTile = tiles[0]->name;
        names.insertTile = tiles[1]->name;
        names.cellWidth = tiles[0]->width;
        names.cellHeight = tiles[0]->height;
    }
    return names;
}

std::vector<Family> Families(const fs::path& server, const fs::path& scratch)
{
    const std::int32_t databaseId = DatabaseId(server / "catalogues" / "sample" / "elements.db");
    std::vector<Family> out;
    for (const planfamilies::Family& f : planfamilies::OverlappingFamilies())
        out.push_back({f.name, WallsProject(f, databaseId)});
    for (const planfamilies::Family& f : planfamilies::Families())
        out.push_back({f.name, WallsProject(f, databaseId)});
    // The files whose open once cost a product of their sizes, at the sizes
    // that held the window for seconds.
    using namespace costfamilies;
    const CostCatalogue c = CostNames(server, scratch, databaseId);
    if (!c.zoneTile.empty())
        out.push_back({"30,000 decorative tiles on one wall zone", InsertedTiles(c, 30'000)});
    out.push_back({"1,000 doors among 500 parallel 45-degree walls", DoorsAmongSlantedWalls(c, 1'000, kWallsLimit)});
    out.push_back({"100 doors of 10 x 10 m among 50 parallel 45-degree walls",
                   DoorsAmongSlantedWalls(c, 100, 50, kLargestElement)});
    out.push_back({"1,000 doors in one wall", OpeningsInOneWall(c, 1'000)});
    out.push_back({"1,000 elements of 10 x 10 m", LargeElements(c, 1'000)});
    // The lighting view of a large room: every lamp a light with a shadow
    // map, every bath in every one of them.
    out.push_back({"490 baths under 10 ceiling lamps, the lighting view", LitRoom(c, 490, 10), true});
    // The same files at the reader's own limits: long to write and to open,
    // so only when asked for.
    if (std::getenv("TESSAVO_BENCH_AT_LIMITS")) {
        if (!c.zoneTile.empty())
            out.push_back({"100,000 decorative tiles on one wall zone (the limit)", InsertedTiles(c, kEntriesLimit)});
        out.push_back({"10,000 doors among 500 parallel 45-degree walls (the limit)",
                       DoorsAmongSlantedWalls(c, kElementsLimit, kWallsLimit)});
        out.push_back({"10,000 doors of 10 x 10 m among 50 parallel 45-degree walls (the limit)",
                       DoorsAmongSlantedWalls(c, kElementsLimit, 50, kLargestElement)});
        out.push_back({"10,000 doors in one wall (the limit)", OpeningsInOneWall(c, kElementsLimit)});
        out.push_back({"10,000 elements of 10 x 10 m (the limit)", LargeElements(c, kElementsLimit)});
        out.push_back({"10,000 doors of 10 x 10 m in one wall (the limit)",
                       OpeningsInOneWall(c, kElementsLimit, kLargestElement)});
        out.push_back({"10,000 doors of 10 x 10 m among 500 parallel 45-degree walls (the limit)",
                       DoorsAmongSlantedWalls(c, kElementsLimit, kWallsLimit, kLargestElement)});
    }
    // Models of legal size from the server (gzip, as the sample's are
    // sent): 100 MB of faces that draw nothing, all in one point or along one
    // line, and the most faces that draw a model may have, a sheet of
    // 2,000,000; each for an element no other family places, which the
    // project puts into its room.
    const fs::path models = server / "catalogues" / "sample" / "3d";
    const auto served = [&](const CostElement& e, const std::string& model, const std::vector<std::uint8_t>& bytes,
                            const std::string& name) {
        if (!tessavo::test::WriteGzipFile(models / (model + ".dwx"), bytes))
            return;
        const planfamilies::Family room{"", "",
                                        planfamilies::Closed({planfamilies::P(0, 0), planfamilies::P(4000, 0),
                                                              planfamilies::P(4000, 3000), planfamilies::P(0, 3000)}),
                                        150};
        out.push_back({name, Project(c, planfamilies::Block(room), {Placed(e, 2000, 1500, 0.0f, 1000, 2000, 500)}),
                       false, model + ".dwx"});
    };
    using tessavo::test::FloodKind;
    const std::size_t floodFaces = tessavo::test::FloodFacesWithin(kMaxDwxBytes, FloodKind::OnePoint);
    served({33, "Towel radiator Scala 50x120", "10033"}, "radiator_scala_50",
           tessavo::test::FloodDwx(floodFaces, FloodKind::OnePoint),
           "a model of 100 MB of faces in one point from the server, placed");
    served({34, "Panel radiator Piano 100x60", "10034"}, "radiator_piano_100",
           tessavo::test::FloodDwx(tessavo::test::FloodFacesWithin(kMaxDwxBytes, FloodKind::OneLine), FloodKind::OneLine),
           "a model of 100 MB of faces along one line from the server, placed");
    served({31, "Wall lamp Globo", "10031"}, "lamp_globo", tessavo::test::SheetDwx(1000, 2000),
           "a model of 2,000,000 faces that draw (the limit) from the server, placed");
    return out;
}

// ---- one round -----------------------------------------------------------------------------

struct Round {
    bool ok = false;
    std::string why;
    double openMs = 0;  // the longest silence from the second start to the room settled
    double wallMs = 0;  // from the tool's button to the room settled with the wall
    double openSeconds = 0, wallSeconds = 0;  // until settled
    bool wallRefused = false;  // the project was at its walls' limit
    double clickMs = -1;       // a click on the view afterwards, until it settled; -1: it did not
    double pickMs = -1, dragMs = -1;  // TESSAVO_BENCH_DRAG: a click on the room after the open, then a drag
    // Lit families: F1 until the photo was shown and settled, and the
    // brightness bar clicked and moved by two keys until the last photo was
    // shown; -1: did not settle.
    double litMs = -1, litSeconds = 0, brightnessMs = -1, brightnessSeconds = 0;
    double modelSeconds = -1;  // families with a served model: from the hand-over until its element's mesh was made
    long peakMiB = -1;         // the program's peak memory (VmHWM) at the round's end
};

// A field of /proc/<pid>/status in KiB; -1 when it cannot be read.
long StatusKiB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

Round RunRound(XSide& x, const char* exe, const Home& home, const fs::path& project, const Family& family)
{
    const bool lit = family.lit;
    Round r;
    if (!family.model.empty()) {
        // The served model comes from the server in every round.
        std::error_code ec;
        std::vector<fs::path> cached;
        for (fs::recursive_directory_iterator it(home.dir / "cache", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename() == family.model)
                cached.push_back(it->path());
        for (const fs::path& file : cached)
            fs::remove(file, ec);
    }
    int traceFd = -1;
    const pid_t pid = StartProgram(exe, {"--server=" + home.serverUrl}, home.dir, &traceFd);
    if (pid <= 0) {
        r.why = "the program did not start";
        return r;
    }
    {
        Watch w(x, pid, traceFd);
        auto fail = [&](const char* why) {
            r.why = why;
            return r;
        };
        if (!w.Until([&] { return w.said.startButton.has_value(); }, Ms(60'000)))
            return EndProgram(pid), fail("no start window");
        w.Settle(Clock::now(), Ms(500), Ms(30'000));
        x.MoveTo(w.said.startButton->first, w.said.startButton->second);
        w.Pause(Ms(50));
        x.Button(1, true);
        x.Button(1, false);
        if (!w.Until([&] { return w.said.roomFrame && w.said.view.has_value(); }, Ms(60'000)))
            return EndProgram(pid), fail("no room after START DESIGNING");
        w.Settle(Clock::now(), Ms(1000), Ms(60'000));

        // The project handed over by a second start, as a file manager opens it.
        w.said.openEnded.reset();
        const auto handed = Clock::now();
        const pid_t second = StartProgram(exe, {"--server=" + home.serverUrl, project.string()}, home.dir);
        if (!w.Until([&] { return w.said.openEnded.has_value(); }, Ms(300'000))) {
            EndProgram(second);
            return EndProgram(pid), fail("the project did not open");
        }
        ::waitpid(second, nullptr, 0);
        if (*w.said.openEnded < 0)
            return EndProgram(pid), fail("the program could not open the project");
        const auto opened = w.Settle(handed, Ms(2000), Ms(300'000));
        if (!opened)
            return EndProgram(pid), fail("the room did not settle after the open");
        if (!family.model.empty()) {
            // Until the model has come, been read and its element's mesh
            // made (the room may settle while it is read away from the
            // window), then until the room settled again.
            const auto cachedModel = [&] {
                std::error_code ec;
                for (fs::recursive_directory_iterator it(home.dir / "cache", ec), end; !ec && it != end;
                     it.increment(ec))
                    if (it->path().filename() == family.model)
                        return true;
                return false;
            };
            if (!w.Until([&] { return w.said.arrivedMeshes > 0 || cachedModel(); }, Ms(300'000)))
                return EndProgram(pid), fail("the model did not come");
            w.Settle(handed, Ms(2000), Ms(300'000));
            w.Until([&] { return w.said.arrivedMeshes > 0; }, Ms(120'000));
            if (w.said.arrivedMeshes > 0)
                r.modelSeconds = MsBetween(handed, Clock::now()) / 1000;
            if (!w.Settle(handed, Ms(2000), Ms(300'000)))
                return EndProgram(pid), fail("the room did not settle after the model came");
        }
        r.openMs = w.LongestSilence(handed);
        r.openSeconds = MsBetween(handed, *opened) / 1000;
        // Asked for (TESSAVO_BENCH_DRAG=dx,dy): the view turned out by
        // TESSAVO_BENCH_WHEEL steps of the wheel, a click at (dx, dy) from
        // its middle, which selects what is there, then a drag of it down
        // and right by 72 x 36 pixels in 12 moves.
        if (const char* drag = std::getenv("TESSAVO_BENCH_DRAG"); drag && w.said.view) {
            const auto [vx, vy, vw, vh] = *w.said.view;
            int ox = 0, oy = 0;
            std::sscanf(drag, "%d,%d", &ox, &oy);
            const int px = vx + vw / 2 + ox, py = vy + vh / 2 + oy;
            const auto shot = [&](const char* what) {
                if (const char* shots = std::getenv("TESSAVO_BENCH_SHOTS")) {
                    x.ScreenChanged();
                    x.SaveScreen(fs::path(shots) / (what + project.stem().string() + ".ppm"));
                }
            };
            x.MoveTo(px, py);
            const int wheel = std::getenv("TESSAVO_BENCH_WHEEL") ? std::atoi(std::getenv("TESSAVO_BENCH_WHEEL")) : 0;
            for (int i = 0; i < std::abs(wheel); ++i) {
                x.Button(wheel > 0 ? 5 : 4, true);
                x.Button(wheel > 0 ? 5 : 4, false);
                w.Pause(Ms(100));
            }
            w.Settle(Clock::now(), Ms(1000), Ms(300'000));
            shot("open-");
            const auto clicked = Clock::now();
            w.Pause(Ms(50));
            x.Button(1, true);
            w.Pause(Ms(80));
            x.Button(1, false);
            if (w.Settle(clicked, Ms(1000), Ms(300'000)))
                r.pickMs = w.LongestSilence(clicked);
            shot("picked-");
            const auto dragged = Clock::now();
            x.Button(1, true);
            w.Pause(Ms(150));
            for (int i = 1; i <= 12; ++i) {
                x.MoveTo(px + 6 * i, py + 3 * i);
                w.Pause(Ms(40));
            }
            x.Button(1, false);
            if (w.Settle(dragged, Ms(1000), Ms(300'000)))
                r.dragMs = w.LongestSilence(dragged);
            shot("dragged-");
        }

        // The lighting view: F1 over the view, then the brightness bar it
        // shows clicked and moved by two keys 0.4 s apart, as a person
        // tries brightnesses (each a photo 0.25 s after the bar stops).
        if (lit && w.said.view) {
            const auto [vx, vy, vw, vh] = *w.said.view;
            x.MoveTo(vx + vw / 2, vy + vh / 2);
            w.Pause(Ms(100));
            w.Settle(Clock::now(), Ms(500), Ms(300'000));
            const auto asked = Clock::now();
            x.Key(XK_F1);
            if (const auto shown = w.Settle(asked, Ms(2000), Ms(300'000))) {
                r.litMs = w.LongestSilence(asked);
                r.litSeconds = MsBetween(asked, *shown) / 1000;
            }
            if (const char* shots = std::getenv("TESSAVO_BENCH_SHOTS")) {
                x.ScreenChanged();
                x.SaveScreen(fs::path(shots) / ("lit-" + project.stem().string() + ".ppm"));
            }
            if (w.said.brightnessBar) {
                // The bar taken by a click on its knob's side, then moved a
                // step by a key, and 0.4 s later another.
                const auto [bx, by, bw, bh] = *w.said.brightnessBar;
                const auto moved = Clock::now();
                x.MoveTo(bx + bw - 6, by + bh / 2);
                w.Pause(Ms(30));
                x.Button(1, true);
                x.Button(1, false);
                w.Pause(Ms(100));
                x.Key(XK_Right);
                w.Pause(Ms(400));
                x.Key(XK_Right);
                if (const auto shown = w.Settle(moved, Ms(2000), Ms(300'000))) {
                    r.brightnessMs = w.LongestSilence(moved);
                    r.brightnessSeconds = MsBetween(moved, *shown) / 1000;
                }
            }
        }

        // One wall: the tool's button, a click on the floor below the
        // view's middle, a few moves, a click further right, a right click.
        if (!w.said.view || !w.said.wallButton)
            return EndProgram(pid), fail("the program did not say where its view is");
        const auto [vx, vy, vw, vh] = *w.said.view;
        const int ax = vx + vw / 2 - vw / 10, bx = vx + vw / 2 + vw / 10, y = vy + vh * 2 / 3;
        const int drawn = w.said.wallsDrawn, refused = w.said.wallsRefused;
        const auto pressed = Clock::now();
        x.MoveTo(w.said.wallButton->first, w.said.wallButton->second);
        w.Pause(Ms(30));
        x.Button(1, true);
        x.Button(1, false);
        w.Pause(Ms(300));
        // With the tool's own window.
        const std::vector<Window> before = x.WindowsOf(pid);
        x.MoveTo(ax, y);
        w.Pause(Ms(100));
        x.Button(1, true);
        x.Button(1, false);
        w.Pause(Ms(100));
        for (int i = 1; i <= 10; ++i) {
            x.MoveTo(ax + (bx - ax) * i / 10, y);
            w.Pause(Ms(20));
        }
        x.Button(1, true);
        x.Button(1, false);
        w.Pause(Ms(100));
        x.Button(3, true);
        x.Button(3, false);
        // Drawn; or refused, with a message that waits for its OK (the
        // refusal is told once it is closed, as a person closes it).
        auto message = [&]() -> Window {
            for (const Window window : x.WindowsOf(pid))
                if (std::find(before.begin(), before.end(), window) == before.end())
                    return window;
            return 0;
        };
        bool wallDrawn = w.Until([&] { return w.said.wallsDrawn > drawn || message() != 0; }, Ms(60'000));
        if (wallDrawn && w.said.wallsDrawn == drawn) {
            w.Pause(Ms(300));
            if (const Window m = message())
                x.AskToClose(m);
            wallDrawn = w.Until([&] { return w.said.wallsRefused > refused; }, Ms(60'000));
            r.wallRefused = true;
        }
        if (const char* shots = std::getenv("TESSAVO_BENCH_SHOTS")) {
            x.ScreenChanged();
            x.SaveScreen(fs::path(shots) / ("wall-" + project.stem().string() + ".ppm"));
        }
        if (!wallDrawn)
            return EndProgram(pid), fail("no wall was drawn");
        const auto walled = w.Settle(pressed, Ms(2000), Ms(300'000));
        if (!walled)
            return EndProgram(pid), fail("the room did not settle after the wall");
        r.wallMs = w.LongestSilence(pressed);
        r.wallSeconds = MsBetween(pressed, *walled) / 1000;

        // The tool ended (Esc), then a click on the view's middle, which
        // picks what is there and selects it.
        x.Key(XK_Escape);
        w.Settle(Clock::now(), Ms(500), Ms(300'000));
        const auto clicked = Clock::now();
        x.MoveTo(vx + vw / 2, vy + vh / 2);
        w.Pause(Ms(50));
        x.Button(1, true);
        w.Pause(Ms(80));
        x.Button(1, false);
        const auto picked = w.Settle(clicked, Ms(1000), Ms(300'000));
        if (picked)
            r.clickMs = w.LongestSilence(clicked);
        r.ok = true;
    }
    const long peak = StatusKiB(pid, "VmHWM");
    r.peakMiB = peak < 0 ? -1 : peak / 1024;
    EndProgram(pid);
    return r;
}

bool Chosen(const std::string& filter, std::size_t number, const std::string& name)
{
    if (filter.empty())
        return true;
    if (std::all_of(filter.begin(), filter.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::to_string(number) == filter;
    return name.find(filter) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string filter = argc > 2 ? argv[2] : "";
    const char* exe = TESSAVO_EXE;
    if (::access(exe, X_OK) != 0) {
        std::printf("verdict: could not measure (%s cannot be run)\n", exe);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_window_silence needs an X display: run it under xvfb-run -a\n");
        std::printf("verdict: could not measure (no X display)\n");
        return 2;
    }
    XSide x;
    if (!x.ok()) {
        std::printf("verdict: could not measure (no X display with XTEST)\n");
        return 2;
    }
    int status = 0;
    try {
        const benchsupport::SampleServer server;
        const fs::path scratch = server.Scratch();
        const Home home{scratch / "home", server.Url()};
        benchsupport::MakeUserFolders(home.dir);
        const std::vector<Family> families = Families(server.Tree(), scratch);

        // A first start fills the cache (tiles, pictures, compiled shaders),
        // as any start after a person's first has it; not measured.
        {
            int traceFd = -1;
            const pid_t pid = StartProgram(exe, {"--server=" + home.serverUrl}, home.dir, &traceFd);
            Watch w(x, pid, traceFd);
            if (w.Until([&] { return w.said.startButton.has_value(); }, Ms(60'000))) {
                w.Settle(Clock::now(), Ms(500), Ms(30'000));
                x.MoveTo(w.said.startButton->first, w.said.startButton->second);
                w.Pause(Ms(50));
                x.Button(1, true);
                x.Button(1, false);
                w.Until([&] { return w.said.roomFrame; }, Ms(60'000));
                w.Settle(Clock::now(), Ms(1000), Ms(60'000));
            }
            EndProgram(pid);
        }

        std::printf("the longest silence of the program's GUI thread (ms), asked every %lld ms from outside, from the "
                    "second start that hands the project over / from the wall tool's button until the room settled / "
                    "from a click on the view until it settled; goal: at most %.0f ms in every round\n",
                    static_cast<long long>(kPingEvery.count()), kGoalMs);
        std::fflush(stdout);
        bool met = true;
        for (std::size_t number = 1; number <= families.size(); ++number) {
            const Family& family = families[number - 1];
            if (!Chosen(filter, number, family.name))
                continue;
            const fs::path project = home.dir / "data" / ("family" + std::to_string(number) + ".tvo");
            std::ofstream(project, std::ios::binary)
                .write(family.bytes.data(), static_cast<std::streamsize>(family.bytes.size()));
            std::printf("%zu. %s (%.0f KB)\n", number, family.name.c_str(), family.bytes.size() / 1024.0);
            std::fflush(stdout);
            double worstOpen = 0, worstWall = 0, worstClick = 0, worstLit = 0;
            int within = 0, measured = 0;
            for (int round = 1; round <= rounds; ++round) {
                const Round r = RunRound(x, exe, home, project, family);
                if (!r.ok) {
                    std::printf("  round %d: %s\n", round, r.why.c_str());
                    std::fflush(stdout);
                    status = 2;
                    continue;
                }
                ++measured;
                worstOpen = std::max(worstOpen, r.openMs);
                worstWall = std::max(worstWall, r.wallMs);
                worstClick = std::max(worstClick, r.clickMs);
                const bool litWithin = !family.lit || (r.litMs >= 0 && r.litMs <= kGoalMs && r.brightnessMs >= 0 &&
                                                       r.brightnessMs <= kGoalMs);
                within += r.openMs <= kGoalMs && r.wallMs <= kGoalMs && r.clickMs >= 0 && r.clickMs <= kGoalMs &&
                                  litWithin
                              ? 1
                              : 0;
                worstLit = std::max({worstLit, r.litMs, r.brightnessMs});
                const std::string click =
                    r.clickMs < 0 ? "did not settle" : std::to_string(static_cast<long>(std::lround(r.clickMs))) + " ms";
                std::printf("  round %d: open %6.0f ms (settled after %5.1f s), one wall %6.0f ms (settled after %5.1f s%s); "
                            "a click on the view %s; load %s\n",
                            round, r.openMs, r.openSeconds, r.wallMs, r.wallSeconds,
                            r.wallRefused ? "; refused: the project holds as many walls as a project may" : "",
                            click.c_str(), benchsupport::LoadAverages().c_str());
                if (family.lit)
                    std::printf("    the lighting view (F1) %.0f ms (shown and settled after %.1f s), two brightness "
                                "steps %.0f ms (settled after %.1f s) (-1: did not settle)\n",
                                r.litMs, r.litSeconds, r.brightnessMs, r.brightnessSeconds);
                if (!family.model.empty())
                    std::printf("    the model came and its element's mesh was made %.1f s after the hand-over "
                                "(-1: not seen); the program's peak memory %ld MiB\n",
                                r.modelSeconds, r.peakMiB);
                if (std::getenv("TESSAVO_BENCH_DRAG"))
                    std::printf("    after the open: a click on the room %.0f ms, a drag of what it picked %.0f ms "
                                "(-1: did not settle)\n",
                                r.pickMs, r.dragMs);
                std::fflush(stdout);
            }
            const bool familyMet = measured == rounds && within == rounds;
            met = met && familyMet;
            std::printf("  verdict: longest silence at the open %.0f ms, at the wall %.0f ms, at the click %.0f ms%s; "
                        "within %.0f ms in %d of %d rounds: %s\n",
                        worstOpen, worstWall, worstClick,
                        family.lit ? (", in the lighting view " + std::to_string(std::lround(worstLit)) + " ms").c_str()
                                   : "",
                        kGoalMs, within, rounds, familyMet ? "met" : "MISSED");
            std::fflush(stdout);
        }
        if (status == 0 && !met)
            status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_window_silence: %s\n", e.what());
        status = 2;
    }
    std::printf("verdict: %s\n", status == 0   ? "every family within the goal in every round"
                                 : status == 1 ? "a goal missed"
                                               : "could not measure every round");
    return status;
}
