// Start-up of the program as a person meets it. From the moment the process
// is started to the first frame of the main window on screen, with the
// catalogue list fetched from the sample catalogue served on loopback, and
// the peak resident memory of the process then; then the start window's
// START DESIGNING pressed (through the X server, as a person presses it) to
// the moment the screen shows the room and changes no more.
//
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench_startup [rounds [program [bare-window]]]
//        (default 5 rounds of the programs built beside it; other builds of
//        the two can be named to compare them on the same machine)
//
// The sample catalogue is written once into a private folder and served by
// an in-process HTTP server on 127.0.0.1 (neither is timed). Every round
// starts the real program twice with the same user folders: a first launch
// (empty folders: the tile catalogue and the pictures are downloaded into the
// cache) and a later launch (the cache filled by the first). Each reads the
// program's trace until the line that the first frame is shown, and the peak
// resident memory (VmHWM) from /proc; then waits for the start window's line
// that gives the button's place, lets the window settle, presses the button
// with XTEST and grabs the screen (the X server's picture, what a person
// sees) again and again until it has not changed for half a second: the room
// is settled at the last change. The program's own line that the room's
// first frame is shown is printed beside it: the two differ by whatever the
// screen shows after that frame (a second frame, texts that change).
//
// Along the way the time and the peak memory are read at the program's steps
// (from its trace lines): the application made, the main window and its
// forms made, the 3D view's GL context up; their medians show where start-up
// goes.
//
// Beside it, in turns with the program, the same figures of a bare window
// with nothing but a GL widget of the size and samples the program's view had
// at its first frame (bench_startup_bare): the floor that Qt and the GL
// driver of this machine set for such a view.
//
// Goal (medians of the first launches): the first frame within 1.5 times the
// bare window's; the room settled within 0.5 s of the button. The peak memory
// at the first frame and with the room settled is printed against the bare
// window's too, with no goal: a main window composed through GL costs about
// 1.2 times the bare window's on its own. The last line gives the verdict; the
// exit status is 0 when both are met, 1 when one is missed, 2 when a run
// failed.
#include "bench/support/program_run.h"
#include "bench/support/sample_server.h"


#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalOfBare = 1.5;       // first frame against the bare window's
constexpr double kGoalRoomSeconds = 0.5;  // START DESIGNING to the settled room, first launch
constexpr auto kSettledFor = std::chrono::milliseconds(500);
constexpr const char* kFirstFrameLine = "first frame of the main window";
constexpr const char* kViewSizeMark = "; view ";
constexpr const char* kStartButtonLine = "start window ready, start button at ";
constexpr const char* kRoomFrameLine = "first frame of the room";

// The program's steps before its first frame, by a trace line each.
struct Step {
    const char* line;
    const char* what;
};
constexpr Step kSteps[] = {
    {"[app] OutputDebugString1: begin", "application made (libraries, Qt, GL driver)"},
    {"[app] onNewProjectExecute", "main window and its forms made"},
    {"[app] wszystko_gra", "main window shown, view's GL context up"},
};
constexpr std::size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

enum class Launch { First, Later, Bare };

const char* nameOf(Launch l) {
    switch (l) {
        case Launch::First: return "program, first launch";
        case Launch::Later: return "program, later launch";
        case Launch::Bare: return "bare window";
    }
    return "";
}

struct Run {
    bool ok = false;
    double seconds = 0;        // to the first frame of the main window
    double peakMegabytes = 0;  // then
    int viewWidth = 0, viewHeight = 0, viewSamples = 0;  // the view's framebuffer then
    double startWindowSeconds = -1;   // the start window ready for its button
    double startWindowMegabytes = 0;  // peak then
    double roomFrameSeconds = -1;     // button to the program's first frame of the room
    double settledSeconds = -1;       // button to the last change of the screen
    int screenChanges = 0;            // after the button
    double roomMegabytes = 0;         // peak once settled
    // At each step; negative when the step's line did not come.
    double stepSeconds[kStepCount] = {};
    double stepMegabytes[kStepCount] = {};
    std::string why;
};

double peakResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Lines from the trace pipe, each waited for at most until a deadline.
class TraceLines {
public:
    explicit TraceLines(int fd) : fd_(fd) {}
    // False at the end of the pipe or when the deadline passed.
    bool next(std::string& line, Clock::time_point deadline) {
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    std::string buffer_;
};

// The screen as the X server holds it (what a person sees, without the
// pointer), grabbed through shared memory where the server offers it.
class ScreenGrabber {
public:
    ScreenGrabber() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        width_ = DisplayWidth(display_, screen);
        height_ = DisplayHeight(display_, screen);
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
                    if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
                    image_->data = nullptr;
                    XDestroyImage(image_);
                    image_ = nullptr;
                }
            }
        }
    }
    ~ScreenGrabber() {
        if (shared_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    // Grabs the screen; true when it differs from the grab before.
    bool grabChanged() {
        const char* pixels = nullptr;
        std::size_t size = 0;
        XImage* plain = nullptr;
        if (shared_) {
            XShmGetImage(display_, root_, image_, 0, 0, AllPlanes);
            pixels = image_->data;
            size = std::size_t(image_->bytes_per_line) * height_;
        } else {
            plain = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
            if (!plain) return false;
            pixels = plain->data;
            size = std::size_t(plain->bytes_per_line) * height_;
        }
        const bool changed = last_.size() != size || std::memcmp(last_.data(), pixels, size) != 0;
        if (changed) last_.assign(pixels, pixels + size);
        if (plain) XDestroyImage(plain);
        return changed;
    }
    // The last grab as a PPM picture (24-bit screens: blue, green, red, pad).
    void savePicture(const fs::path& file) const {
        if (last_.empty()) return;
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
    // Presses and releases the left button at (x, y), through XTEST.
    bool clickAt(int x, int y) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        return true;
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0, height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;
    std::vector<char> last_;
};

// With TESSAVO_BENCH_FRAMES=DIR each screen that differs from the one before
// after the button is saved there (a PPM picture named by the run and the
// milliseconds since the button), to see what changed.
class FrameDump {
public:
    explicit FrameDump(fs::path dir) : dir_(std::move(dir)) {}
    void startRun(const std::string& name) { run_ = name; }
    void save(const ScreenGrabber& screen, int number, double seconds) const {
        char name[96];
        std::snprintf(name, sizeof name, "-%02d-%05dms.ppm", number, int(seconds * 1000));
        screen.savePicture(dir_ / (run_ + name));
    }

private:
    fs::path dir_;
    std::string run_;
};

struct Target {
    const char* program;
    fs::path home;                 // the user folders
    std::string serverUrl;
    std::vector<std::string> arguments;
    bool withRoom = false;
};

Run startOnce(const Target& target, ScreenGrabber& screen, const FrameDump* frames) {
    Run run;
    int traceFd = -1;
    const auto started = Clock::now();
    const pid_t pid = benchsupport::StartProgram(target.program, target.arguments, target.home, &traceFd);
    if (pid < 0) {
        run.why = "the program could not be started";
        return run;
    }
    TraceLines trace(traceFd);
    std::string line;
    const auto deadline = started + std::chrono::seconds(60);
    for (std::size_t i = 0; i < kStepCount; ++i) run.stepSeconds[i] = run.stepMegabytes[i] = -1;
    bool haveButton = false;
    int buttonX = 0, buttonY = 0;
    while (trace.next(line, deadline)) {
        for (std::size_t i = 0; i < kStepCount; ++i) {
            if (run.stepSeconds[i] < 0 && line.find(kSteps[i].line) != std::string::npos) {
                run.stepSeconds[i] = secondsSince(started);
                run.stepMegabytes[i] = peakResidentMegabytes(pid);
            }
        }
        if (const auto at = line.find(kStartButtonLine); at != std::string::npos) {
            haveButton = std::sscanf(line.c_str() + at + std::strlen(kStartButtonLine), "%d %d", &buttonX, &buttonY) == 2;
            run.startWindowSeconds = secondsSince(started);
            run.startWindowMegabytes = peakResidentMegabytes(pid);
        }
        if (!run.ok && line.find(kFirstFrameLine) != std::string::npos) {
            run.seconds = secondsSince(started);
            run.peakMegabytes = peakResidentMegabytes(pid);
            if (const auto at = line.find(kViewSizeMark); at != std::string::npos)
                std::sscanf(line.c_str() + at + std::strlen(kViewSizeMark), "%d x %d, %d", &run.viewWidth,
                            &run.viewHeight, &run.viewSamples);
            run.ok = true;
        }
        // The bare window has no start window: its first frame ends the run.
        if (run.ok && (!target.withRoom || haveButton)) break;
    }
    if (!run.ok) run.why = "no first frame (see the program's trace above)";
    if (run.ok && target.withRoom) {
        if (!haveButton) {
            run.ok = false;
            run.why = "the start window did not say where its button is";
        } else {
            // As a person looks before pressing: the start window is complete
            // on screen first (not timed); the lines meanwhile are read on.
            auto still = Clock::now();
            screen.grabChanged();
            for (const auto giveUp = still + std::chrono::seconds(30); Clock::now() < giveUp;) {
                if (Clock::now() - still >= kSettledFor) break;
                if (screen.grabChanged()) still = Clock::now();
                while (trace.next(line, Clock::now() + std::chrono::milliseconds(5))) {
                }
            }
            const auto pressed = Clock::now();
            if (!screen.clickAt(buttonX, buttonY)) {
                run.ok = false;
                run.why = "no XTEST extension to press the start button with";
            } else {
                // Grab after grab, the trace read in between, until the screen
                // has kept still for a while after the room's frame came.
                auto lastChange = pressed, quietFrom = pressed;
                const auto giveUp = pressed + std::chrono::seconds(30);
                for (;;) {
                    const auto now = Clock::now();
                    if (run.roomFrameSeconds >= 0 && now - quietFrom >= kSettledFor) break;
                    if (now > giveUp) break;
                    if (screen.grabChanged()) {
                        lastChange = quietFrom = Clock::now();
                        ++run.screenChanges;
                        if (frames) frames->save(screen, run.screenChanges, secondsSince(pressed));
                    }
                    while (trace.next(line, Clock::now() + std::chrono::milliseconds(5))) {
                        if (run.roomFrameSeconds < 0 && line.find(kRoomFrameLine) != std::string::npos) {
                            run.roomFrameSeconds = secondsSince(pressed);
                            quietFrom = std::max(quietFrom, Clock::now());
                        }
                    }
                }
                if (run.roomFrameSeconds < 0) {
                    run.ok = false;
                    run.why = "no first frame of the room after the start button";
                } else if (Clock::now() > giveUp) {
                    run.ok = false;
                    run.why = "the screen did not keep still within 30 s of the start button";
                } else {
                    run.settledSeconds = std::chrono::duration<double>(lastChange - pressed).count();
                    run.roomMegabytes = peakResidentMegabytes(pid);
                }
            }
        }
    }
    ::kill(pid, SIGTERM);
    // Drain the trace so that the program never blocks on a full pipe.
    while (trace.next(line, Clock::now() + std::chrono::seconds(10))) {
    }
    ::close(traceFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

struct Figures {
    std::vector<double> seconds, megabytes;
    std::vector<double> startWindowSeconds, startWindowMegabytes;
    std::vector<double> roomFrameSeconds, settledSeconds, roomMegabytes;
    std::vector<double> stepSeconds[kStepCount];
    std::vector<double> stepMegabytes[kStepCount];
    void add(const Run& r) {
        seconds.push_back(r.seconds);
        megabytes.push_back(r.peakMegabytes);
        if (r.startWindowSeconds >= 0) {
            startWindowSeconds.push_back(r.startWindowSeconds);
            startWindowMegabytes.push_back(r.startWindowMegabytes);
        }
        if (r.settledSeconds >= 0) {
            roomFrameSeconds.push_back(r.roomFrameSeconds);
            settledSeconds.push_back(r.settledSeconds);
            roomMegabytes.push_back(r.roomMegabytes);
        }
        for (std::size_t i = 0; i < kStepCount; ++i) {
            if (r.stepSeconds[i] < 0) continue;
            stepSeconds[i].push_back(r.stepSeconds[i]);
            stepMegabytes[i].push_back(r.stepMegabytes[i]);
        }
    }
    // Medians at each step, and what each step added to them.
    void printSteps() const {
        double lastSeconds = 0, lastMegabytes = 0;
        for (std::size_t i = 0; i <= kStepCount; ++i) {
            const bool last = i == kStepCount;
            if (!last && stepSeconds[i].empty()) {
                std::printf("  %-46s no trace line\n", kSteps[i].what);
                continue;
            }
            const double t = median(last ? seconds : stepSeconds[i]);
            const double m = median(last ? megabytes : stepMegabytes[i]);
            std::printf("  %-46s %6.3f s %7.1f MB   (+%.3f s, +%.1f MB)\n",
                        last ? "first frame of the main window" : kSteps[i].what, t, m, t - lastSeconds,
                        m - lastMegabytes);
            lastSeconds = t;
            lastMegabytes = m;
        }
    }
    void print(const char* what, bool withRoom) const {
        std::printf("%s: first frame median %.3f s (best %.3f, worst %.3f), peak memory then median %.1f MB "
                    "(up to %.1f)\n",
                    what, median(seconds), best(seconds), worst(seconds), median(megabytes), worst(megabytes));
        if (!withRoom) return;
        if (!startWindowSeconds.empty())
            std::printf("  start window ready for its button: median %.3f s, peak memory then median %.1f MB\n",
                        median(startWindowSeconds), median(startWindowMegabytes));
        std::printf("  START DESIGNING to the room settled on screen: median %.3f s (best %.3f, worst %.3f); the "
                    "room's first frame after %.3f s; peak memory then median %.1f MB (up to %.1f)\n",
                    median(settledSeconds), best(settledSeconds), worst(settledSeconds), median(roomFrameSeconds),
                    median(roomMegabytes), worst(roomMegabytes));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* programExe = argc > 2 ? argv[2] : TESSAVO_EXE;
    const char* bareExe = argc > 3 ? argv[3] : BARE_WINDOW_EXE;
    for (const char* exe : {programExe, bareExe}) {
        if (::access(exe, X_OK) != 0) {
            std::fprintf(stderr, "bench_startup: %s is not a program that can be run\n", exe);
            std::printf("verdict: could not measure (%s cannot be run)\n", exe);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs an X display: run it as  xvfb-run -a %s\n", argv[0]);
        std::printf("verdict: could not measure (no X display)\n");
        return 2;
    }
    ScreenGrabber screen;
    std::unique_ptr<FrameDump> frames;
    if (const char* dir = std::getenv("TESSAVO_BENCH_FRAMES"); dir && *dir) frames = std::make_unique<FrameDump>(dir);
    if (!screen.ok()) {
        std::printf("verdict: could not measure (the X display cannot be opened)\n");
        return 2;
    }
    int exitCode = 0;
    try {
        const benchsupport::SampleServer server;
        const fs::path scratch = server.Scratch();
        const std::string serverUrl = server.Url();

        Figures first, later, bare;
        int viewWidth = 0, viewHeight = 0, viewSamples = 0;
        for (int i = 0; i < rounds && exitCode == 0; ++i) {
            // In turns, so that all meet the same machine; the later launch
            // follows its first launch, in the same user folders.
            const std::vector<Launch> order = i % 2 == 0 ? std::vector{Launch::First, Launch::Later, Launch::Bare}
                                                         : std::vector{Launch::Bare, Launch::First, Launch::Later};
            for (const Launch launch : order) {
                Target target;
                target.serverUrl = serverUrl;
                if (launch == Launch::Bare) {
                    target.program = bareExe;
                    target.home = scratch / ("bare" + std::to_string(i));
                    if (viewWidth > 0)
                        target.arguments = {std::to_string(viewWidth), std::to_string(viewHeight),
                                            std::to_string(viewSamples)};
                } else {
                    target.program = programExe;
                    target.home = scratch / ("program" + std::to_string(i));
                    target.arguments = {"--server=" + serverUrl};
                    target.withRoom = true;
                }
                if (frames) frames->startRun("round" + std::to_string(i + 1) + (launch == Launch::First ? "-first" : "-later"));
                const Run r = startOnce(target, screen, frames.get());
                if (!r.ok) {
                    std::printf("round %d (%s): %s\n", i + 1, nameOf(launch), r.why.c_str());
                    exitCode = 2;
                    break;
                }
                if (launch != Launch::Bare && r.viewWidth > 0) {
                    viewWidth = r.viewWidth;
                    viewHeight = r.viewHeight;
                    viewSamples = r.viewSamples;
                }
                std::printf("round %d %-22s first frame %.3f s, %.1f MB", i + 1, (std::string(nameOf(launch)) + ":").c_str(),
                            r.seconds, r.peakMegabytes);
                if (r.viewWidth > 0) std::printf(" (view %d x %d", r.viewWidth, r.viewHeight);
                if (r.viewWidth > 0 && launch != Launch::Bare) std::printf(", %d samples", r.viewSamples);
                if (r.viewWidth > 0) std::printf(")");
                if (r.settledSeconds >= 0)
                    std::printf("; START DESIGNING: room's frame %.3f s, settled %.3f s (%d change%s), %.1f MB",
                                r.roomFrameSeconds, r.settledSeconds, r.screenChanges, r.screenChanges == 1 ? "" : "s",
                                r.roomMegabytes);
                std::printf("\n");
                std::fflush(stdout);
                (launch == Launch::First ? first : launch == Launch::Later ? later : bare).add(r);
            }
        }
        if (exitCode == 0 && bare.seconds.size() < first.seconds.size()) {
            std::printf("the bare window ran before the program said its view's size: run at least 2 rounds\n");
        }
        if (exitCode == 0) {
            std::printf("the program's steps on a first launch (medians; time and peak memory at the step, and what "
                        "the step added):\n");
            first.printSteps();
            std::printf("bare GL window (%d x %d, %d samples, as the program's view): first frame median %.3f s, "
                        "peak memory median %.1f MB\n",
                        viewWidth, viewHeight, viewSamples, median(bare.seconds), median(bare.megabytes));
            first.print("first launch", true);
            later.print("later launch", true);
            const double t = median(first.seconds), floorSeconds = median(bare.seconds);
            const double m = median(first.megabytes), floorMegabytes = median(bare.megabytes);
            const double roomM = median(first.roomMegabytes);
            const double settled = median(first.settledSeconds);
            const bool met = t <= kGoalOfBare * floorSeconds && settled <= kGoalRoomSeconds;
            std::printf("verdict: goal %s (first launches against the bare window): first frame %.3f s = %.2f x "
                        "(goal at most %.1f x), START DESIGNING to the settled room %.3f s (at most %.1f s; later "
                        "launches %.3f s); memory, no goal: peak %.1f MB = %.2f x, with the room %.1f MB = %.2f x\n",
                        met ? "met" : "missed", t, t / floorSeconds, kGoalOfBare, settled, kGoalRoomSeconds,
                        median(later.settledSeconds), m, m / floorMegabytes, roomM, roomM / floorMegabytes);
            exitCode = met ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        exitCode = 2;
    }
    if (exitCode == 2) std::printf("verdict: could not measure (a run failed, above)\n");
    return exitCode;
}
