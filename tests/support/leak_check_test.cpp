// The leak checker at the end of a test program, under the environment every
// test runs in (tessavo_test in cmake/Tessavo.cmake). Each case runs this
// program again as a child that does one thing and exits, and reads what the
// checker said:
//   - a module's thread-local block that malloc placed 16 bytes into a page
//     (where the GL driver's blocks land now and then) must neither crash the
//     checker's stop of all threads nor be lost as a root: what it holds is
//     not a leak;
//   - a leak of the program's own is still reported.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TESSAVO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSAVO_LEAK_CHECKED 1
#endif
#endif

namespace {

constexpr const char* kScenario = "TESSAVO_LEAK_CHECK_SCENARIO";
constexpr std::uintptr_t kPage = 4096;
constexpr std::size_t kSlotsSize = 2 * sizeof(void*);  // the module's thread-local block

// Small blocks kept for the whole run: a global is a root, so none of them
// is a leak.
void* keptBlocks[1024];

// Makes the calling thread's first use of the module's thread-local data
// come when the next block of its size starts a page, so that the block the
// C library mallocs for it lies 16 bytes into that page (after the
// allocator's chunk header), and puts a heap block into it that nothing else
// holds. False when the blocks never reached the end of a page.
bool TouchThreadLocalAtAPageStart() {
    void* module = dlopen(TESSAVO_TLS_MODULE, RTLD_NOW);
    if (!module) return false;
    auto address = reinterpret_cast<void** (*)()>(dlsym(module, "tessavo_tls_slots_address"));
    if (!address) return false;
    // Blocks of one size come one after another from their region: fill it
    // up to the last one of a page.
    static std::size_t used = 0;
    bool atPageEnd = false;
    while (!atPageEnd && used < std::size(keptBlocks)) {
        void* block = std::malloc(kSlotsSize);
        keptBlocks[used++] = block;
        atPageEnd = reinterpret_cast<std::uintptr_t>(block) % kPage == kPage - 16;
    }
    if (!atPageEnd) return false;
    void** tlsBlock = address();
    if (reinterpret_cast<std::uintptr_t>(tlsBlock) % kPage != 16) return false;
    tlsBlock[0] = std::malloc(40);
    return true;
}

void PlantALeak() {
    void* volatile lost = std::malloc(77);
    std::memset(lost, 1, 77);
    lost = nullptr;
}

// The child's side: runs the scenario named in the environment and ends the
// program before the tests, so that the checker looks at what it left.
// Exit code 3: the scenario could not be set up.
[[maybe_unused]] const bool scenarioRun = [] {
    const char* scenario = std::getenv(kScenario);
    if (!scenario) return false;
    std::string name(scenario);
    bool ready = true;
    if (name == "thread-local at a page start, main thread") {
        ready = TouchThreadLocalAtAPageStart();
    } else if (name == "thread-local at a page start, a thread still running") {
        // The thread sets it up and then waits for the end of the program.
        static bool threadReady = false;
        static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
        static pthread_cond_t done = PTHREAD_COND_INITIALIZER;
        static bool finished = false;
        pthread_t thread;
        pthread_create(
            &thread, nullptr,
            [](void*) -> void* {
                const bool ok = TouchThreadLocalAtAPageStart();
                pthread_mutex_lock(&mutex);
                threadReady = ok;
                finished = true;
                pthread_cond_signal(&done);
                pthread_mutex_unlock(&mutex);
                for (;;) pause();
            },
            nullptr);
        pthread_mutex_lock(&mutex);
        while (!finished) pthread_cond_wait(&done, &mutex);
        pthread_mutex_unlock(&mutex);
        ready = threadReady;
    } else if (name == "a leak") {
        PlantALeak();
    } else {
        ready = false;
    }
    std::fflush(nullptr);
    std::exit(ready ? 0 : 3);
}();

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs this program as a child with the scenario; its exit code and what it
// wrote.
Outcome RunChild(const std::string& scenario) {
    Outcome outcome;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return outcome;
    setenv(kScenario, scenario.c_str(), 1);
    const std::string command = std::string("'") + self + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    unsetenv(kScenario);
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(LeakCheckAtExit, SurvivesThreadLocalBlocksAtAPageStartAndStillFindsLeaks) {
#ifndef TESSAVO_LEAK_CHECKED
    GTEST_SKIP() << "this build has no leak checker";
#endif
    struct Case {
        const char* scenario;
        bool leakReported;
    } cases[] = {
        {"thread-local at a page start, main thread", false},
        {"thread-local at a page start, a thread still running", false},
        {"a leak", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome outcome = RunChild(c.scenario);
        ASSERT_NE(outcome.exitCode, 3) << "the scenario could not be set up:\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("Tracer caught signal"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("LeakSanitizer has encountered a fatal error"), std::string::npos)
            << outcome.output;
        const bool reported = outcome.output.find("LeakSanitizer: detected memory leaks") != std::string::npos;
        EXPECT_EQ(reported, c.leakReported) << outcome.output;
        EXPECT_EQ(outcome.exitCode != 0, c.leakReported) << outcome.output;
        if (c.leakReported) {
            EXPECT_NE(outcome.output.find("Direct leak of 77 byte"), std::string::npos) << outcome.output;
        }
    }
}

}  // namespace
