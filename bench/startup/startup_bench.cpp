// Start-up of the program as a person meets it: from the moment the process
// is started to the first frame of the main window on screen, with the
// catalogue list fetched from the sample catalogue served on loopback; the
// peak resident memory of the process at that moment; and then the start
// window's button pressed (through the X server, as a person presses it) to
// the first frame of the new room.
//
// Usage: xvfb-run -a bench_startup [runs [program [bare-window]]]
//        (default 5 runs of the programs built beside it; other builds of
//        the two can be named to compare them on the same machine)
//
// The sample catalogue is written once into a private folder and served by
// an in-process HTTP server on 127.0.0.1 (neither is timed). Every run starts
// the real program (bin: the tessavo target) with fresh user folders, reads
// its trace until the line that the first frame is shown, reads the peak
// resident memory (VmHWM) from /proc; then waits for the start window's line
// that gives the start button's place, lets the window settle, presses the
// button with the XTEST extension and reads the trace until the first frame
// of the room; then ends the program.
//
// Along the way the time and the peak memory are read at the program's steps
// (from its trace lines): the application made, the main window and its
// forms made, the 3D view's GL context up; their medians show where start-up
// goes.
//
// Beside it the same figures of a bare window with nothing but a GL widget of
// the view's format (bench_startup_bare), started the same way in turns with
// the program: the floor that Qt and the GL driver of this machine set.
//
// Goal: the first frame within 1.5 times the bare window's (medians), peak
// memory at most 200 MB, and the start button to the room's first frame
// within 0.5 s (median). The last line gives the verdict; the exit status is
// 0 when all are met, 1 when one is missed, 2 when a run failed.
#include "sample-catalogue/SampleCatalogue.h"

#include <httplib.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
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
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalOfBare = 1.5;       // first frame against the bare window's
constexpr double kGoalMegabytes = 200.0;
constexpr double kGoalRoomSeconds = 0.5;  // start button to the room's first frame
constexpr const char* kFirstFrameLine = "first frame of the main window";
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

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
    double roomSeconds = -1;  // start button to the room's first frame
    double roomMegabytes = 0; // peak then
    double startWindowSeconds = -1;  // the start window ready for its button
    double startWindowMegabytes = 0; // peak then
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
            if (left <= 0) return false;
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

// Presses and releases the left button at (x, y) of the display, through XTEST.
bool clickAt(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool ok = XTestQueryExtension(d, &event, &error, &major, &minor);
    if (ok) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return ok;
}

Run startOnce(const char* program, const fs::path& scratch, const std::string& name, const std::string& serverUrl,
              bool withRoom) {
    Run run;
    const fs::path home = scratch / name;
    for (const char* f : {"runtime", "cache", "config"}) fs::create_directories(home / f);
    ::chmod((home / "runtime").c_str(), 0700);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.why = "no pipe";
        return run;
    }
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("TESSAVO_TRACE", "1", 1);
        ::unsetenv("http_proxy");
        ::unsetenv("HTTP_PROXY");
        const std::string server = "--server=" + serverUrl;
        ::execl(program, program, server.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        run.why = "fork failed";
        return run;
    }
    TraceLines trace(pipeFds[0]);
    std::string line;
    const auto deadline = started + std::chrono::seconds(60);
    for (std::size_t i = 0; i < kStepCount; ++i) run.stepSeconds[i] = run.stepMegabytes[i] = -1;
    bool haveButton = false;
    int buttonX = 0, buttonY = 0;
    while (trace.next(line, deadline)) {
        for (std::size_t i = 0; i < kStepCount; ++i) {
            if (run.stepSeconds[i] < 0 && line.find(kSteps[i].line) != std::string::npos) {
                run.stepSeconds[i] = std::chrono::duration<double>(Clock::now() - started).count();
                run.stepMegabytes[i] = peakResidentMegabytes(pid);
            }
        }
        if (const auto at = line.find(kStartButtonLine); at != std::string::npos) {
            haveButton = std::sscanf(line.c_str() + at + std::strlen(kStartButtonLine), "%d %d", &buttonX, &buttonY) == 2;
            run.startWindowSeconds = std::chrono::duration<double>(Clock::now() - started).count();
            run.startWindowMegabytes = peakResidentMegabytes(pid);
        }
        if (!run.ok && line.find(kFirstFrameLine) != std::string::npos) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
            run.peakMegabytes = peakResidentMegabytes(pid);
            run.ok = true;
        }
        // The bare window has no start window: its first frame ends the run.
        if (run.ok && (!withRoom || haveButton)) break;
    }
    if (!run.ok) run.why = "no first frame (see the program's trace above)";
    if (run.ok && withRoom) {
        if (!haveButton) {
            run.ok = false;
            run.why = "the start window did not say where its button is";
        } else {
            // As a person looks before pressing: the window settles first
            // (not timed); the lines meanwhile are read on.
            const auto settled = Clock::now() + std::chrono::milliseconds(500);
            while (trace.next(line, settled)) {
            }
            const auto pressed = Clock::now();
            if (!clickAt(buttonX, buttonY)) {
                run.ok = false;
                run.why = "no XTEST extension to press the start button with";
            } else {
                while (trace.next(line, pressed + std::chrono::seconds(30))) {
                    if (line.find(kRoomFrameLine) != std::string::npos) {
                        run.roomSeconds = std::chrono::duration<double>(Clock::now() - pressed).count();
                        run.roomMegabytes = peakResidentMegabytes(pid);
                        break;
                    }
                }
                if (run.roomSeconds < 0) {
                    run.ok = false;
                    run.why = "no first frame of the room after the start button";
                }
            }
        }
    }
    ::kill(pid, SIGTERM);
    // Drain the trace so that the program never blocks on a full pipe.
    while (trace.next(line, Clock::now() + std::chrono::seconds(10))) {
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> seconds;
    std::vector<double> megabytes;
    std::vector<double> roomSeconds;
    std::vector<double> roomMegabytes;
    std::vector<double> startWindowSeconds;
    std::vector<double> startWindowMegabytes;
    std::vector<double> stepSeconds[kStepCount];
    std::vector<double> stepMegabytes[kStepCount];
    void add(const Run& r) {
        seconds.push_back(r.seconds);
        megabytes.push_back(r.peakMegabytes);
        if (r.roomSeconds >= 0) {
            roomSeconds.push_back(r.roomSeconds);
            roomMegabytes.push_back(r.roomMegabytes);
        }
        if (r.startWindowSeconds >= 0) {
            startWindowSeconds.push_back(r.startWindowSeconds);
            startWindowMegabytes.push_back(r.startWindowMegabytes);
        }
        for (std::size_t i = 0; i < kStepCount; ++i) {
            if (r.stepSeconds[i] < 0) continue;
            stepSeconds[i].push_back(r.stepSeconds[i]);
            stepMegabytes[i].push_back(r.stepMegabytes[i]);
        }
    }
    // Medians at each step, and what each step added to them.
    void printSteps() const {
        std::printf("the program's steps (medians; time and peak memory at the step, and what the step added):\n");
        double lastSeconds = 0, lastMegabytes = 0;
        for (std::size_t i = 0; i <= kStepCount; ++i) {
            const bool last = i == kStepCount;
            if (!last && stepSeconds[i].empty()) {
                std::printf("  %-46s no trace line\n", kSteps[i].what);
                continue;
            }
            const double t = median(last ? seconds : stepSeconds[i]);
            const double m = median(last ? megabytes : stepMegabytes[i]);
            std::printf("  %-46s %6.3f s %7.1f MB   (+%.3f s, +%.1f MB)\n", last ? "first frame of the main window" : kSteps[i].what,
                        t, m, t - lastSeconds, m - lastMegabytes);
            lastSeconds = t;
            lastMegabytes = m;
        }
    }
    void print(const char* what) const {
        std::printf("%s: first frame median %.3f s (best %.3f, worst %.3f), peak resident memory up to %.1f MB\n",
                    what, median(seconds), *std::min_element(seconds.begin(), seconds.end()),
                    *std::max_element(seconds.begin(), seconds.end()),
                    *std::max_element(megabytes.begin(), megabytes.end()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* programExe = argc > 2 ? argv[2] : TESSAVO_EXE;
    const char* bareExe = argc > 3 ? argv[3] : BARE_WINDOW_EXE;
    for (const char* exe : {programExe, bareExe}) {
        if (::access(exe, X_OK) != 0) {
            std::fprintf(stderr, "bench_startup: %s is not a program that can be run\n", exe);
            std::printf("verdict: could not measure (%s cannot be run)\n", exe);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display: run it as  xvfb-run -a %s\n", argv[0]);
        std::printf("verdict: could not measure (no display)\n");
        return 2;
    }
    char scratchName[] = "/tmp/tessavo-bench-startup-XXXXXX";
    if (!::mkdtemp(scratchName)) {
        std::perror("mkdtemp");
        std::printf("verdict: could not measure (no temporary folder)\n");
        return 2;
    }
    const fs::path scratch = scratchName;
    fs::create_directories(scratch / "server");

    httplib::Server server;
    server.set_mount_point("/", (scratch / "server").string());
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int exitCode = 0;
    try {
        tessavo::sample::Options options;
        options.host = "127.0.0.1:" + std::to_string(port);
        std::printf("writing the sample catalogue ...\n");
        std::fflush(stdout);
        tessavo::sample::WriteSampleCatalogue(scratch / "server", options);

        Figures program;
        Figures bare;
        for (int i = 0; i < runs && exitCode == 0; ++i) {
            // In turns, so that both meet the same machine.
            for (int which = 0; which < 2; ++which) {
                const bool isProgram = (which + i) % 2 == 0;
                const char* exe = isProgram ? programExe : bareExe;
                const std::string name = (isProgram ? "program" : "bare") + std::to_string(i);
                const Run r = startOnce(exe, scratch, name, "http://127.0.0.1:" + std::to_string(port), isProgram);
                if (!r.ok) {
                    std::printf("run %d (%s): %s\n", i + 1, isProgram ? "program" : "bare window", r.why.c_str());
                    exitCode = 2;
                    break;
                }
                std::printf("run %d %-12s first frame after %.3f s, peak resident memory %.1f MB", i + 1,
                            isProgram ? "program:" : "bare window:", r.seconds, r.peakMegabytes);
                if (r.roomSeconds >= 0)
                    std::printf("; start button to the room %.3f s, then %.1f MB", r.roomSeconds, r.roomMegabytes);
                std::printf("\n");
                (isProgram ? program : bare).add(r);
            }
        }
        if (exitCode == 0) {
            program.printSteps();
            bare.print("bare GL window");
            program.print("the program   ");
            const double t = median(program.seconds);
            const double floor = median(bare.seconds);
            const double m = *std::max_element(program.megabytes.begin(), program.megabytes.end());
            const double room = median(program.roomSeconds);
            const double roomMegabytes = *std::max_element(program.roomMegabytes.begin(), program.roomMegabytes.end());
            if (!program.startWindowSeconds.empty())
                std::printf("start window ready for its button: median %.3f s, peak resident memory then up to %.1f MB\n",
                            median(program.startWindowSeconds),
                            *std::max_element(program.startWindowMegabytes.begin(), program.startWindowMegabytes.end()));
            std::printf("start button to the room's first frame: median %.3f s (best %.3f, worst %.3f), peak resident "
                        "memory then up to %.1f MB\n",
                        room, *std::min_element(program.roomSeconds.begin(), program.roomSeconds.end()),
                        *std::max_element(program.roomSeconds.begin(), program.roomSeconds.end()), roomMegabytes);
            const bool frameMet = t <= kGoalOfBare * floor;
            const bool memoryMet = m <= kGoalMegabytes;
            const bool roomMet = room <= kGoalRoomSeconds;
            const bool met = frameMet && memoryMet && roomMet;
            std::printf("verdict: goal %s: first frame %.3f s = %.2f x the bare window's %.3f s (goal at most %.1f x), "
                        "peak %.0f MB (goal at most %.0f MB), start button to the room %.3f s (goal at most %.1f s)\n",
                        met ? "met" : "missed", t, t / floor, floor, kGoalOfBare, m, kGoalMegabytes, room,
                        kGoalRoomSeconds);
            exitCode = met ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        exitCode = 2;
    }
    server.stop();
    serving.join();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (exitCode == 2) std::printf("verdict: could not measure (a run failed, above)\n");
    return exitCode;
}
