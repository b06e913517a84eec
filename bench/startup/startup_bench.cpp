// Start-up of the program as a person meets it: from the moment the process
// is started to the first frame of the main window on screen, with the
// catalogue list fetched from the sample catalogue served on loopback; and
// the peak resident memory of the process at that moment.
//
// Usage: xvfb-run -a bench_startup [runs [program [bare-window]]]
//        (default 5 runs of the programs built beside it; other builds of
//        the two can be named to compare them on the same machine)
//
// The sample catalogue is written once into a private folder and served by
// an in-process HTTP server on 127.0.0.1 (neither is timed). Every run starts
// the real program (bin: the tessavo target) with fresh user folders, reads
// its trace until the line that the first frame is shown, reads the peak
// resident memory (VmHWM) from /proc, then ends it.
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
// Goal: under 1 s and under 200 MB. The last line gives the verdict; the exit
// status is 0 when both are met, 1 when one is missed, 2 when a run failed.
#include "sample-catalogue/SampleCatalogue.h"

#include <httplib.h>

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

constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 200.0;
constexpr const char* kFirstFrameLine = "first frame of the main window";

// The program's steps before its first frame, by a trace line each.
struct Step {
    const char* line;
    const char* what;
};
constexpr Step kSteps[] = {
    {"[app] OutputDebugString1: begin", "application made (libraries, Qt, GL driver)"},
    {"[app] onNewProjectExecute", "main window and its forms made"},
    {"[app] wszystko_gra", "start window shown, view's GL context up"},
};
constexpr std::size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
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

Run startOnce(const char* program, const fs::path& scratch, const std::string& name, const std::string& serverUrl) {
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
    FILE* trace = ::fdopen(pipeFds[0], "r");
    char line[4096];
    for (std::size_t i = 0; i < kStepCount; ++i) run.stepSeconds[i] = run.stepMegabytes[i] = -1;
    while (std::fgets(line, sizeof line, trace)) {
        for (std::size_t i = 0; i < kStepCount; ++i) {
            if (run.stepSeconds[i] < 0 && std::strstr(line, kSteps[i].line)) {
                run.stepSeconds[i] = std::chrono::duration<double>(Clock::now() - started).count();
                run.stepMegabytes[i] = peakResidentMegabytes(pid);
            }
        }
        if (std::strstr(line, kFirstFrameLine)) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
            run.peakMegabytes = peakResidentMegabytes(pid);
            run.ok = true;
            break;
        }
        if (Clock::now() - started > std::chrono::seconds(60)) break;
    }
    if (!run.ok) run.why = "no first frame (see the program's trace above)";
    ::kill(pid, SIGTERM);
    // Drain the trace so that the program never blocks on a full pipe.
    while (std::fgets(line, sizeof line, trace)) {
    }
    std::fclose(trace);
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
    std::vector<double> stepSeconds[kStepCount];
    std::vector<double> stepMegabytes[kStepCount];
    void add(const Run& r) {
        seconds.push_back(r.seconds);
        megabytes.push_back(r.peakMegabytes);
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
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display: run it as  xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    char scratchName[] = "/tmp/tessavo-bench-startup-XXXXXX";
    if (!::mkdtemp(scratchName)) {
        std::perror("mkdtemp");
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
                const Run r = startOnce(exe, scratch, name, "http://127.0.0.1:" + std::to_string(port));
                if (!r.ok) {
                    std::printf("run %d (%s): %s\n", i + 1, isProgram ? "program" : "bare window", r.why.c_str());
                    exitCode = 2;
                    break;
                }
                std::printf("run %d %-12s first frame after %.3f s, peak resident memory %.1f MB\n", i + 1,
                            isProgram ? "program:" : "bare window:", r.seconds, r.peakMegabytes);
                (isProgram ? program : bare).add(r);
            }
        }
        if (exitCode == 0) {
            program.printSteps();
            bare.print("bare GL window");
            program.print("the program   ");
            const double t = median(program.seconds);
            const double m = *std::max_element(program.megabytes.begin(), program.megabytes.end());
            const bool met = t < kGoalSeconds && m < kGoalMegabytes;
            std::printf("goal (under %.1f s and under %.0f MB): %s\n", kGoalSeconds, kGoalMegabytes,
                        met ? "met" : "MISSED");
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
    return exitCode;
}
