/*
 * Launches a program as a child process with its own user folders under a given home, optionally
 * hands the caller a pipe of its stderr, and ends a child with SIGTERM, then SIGKILL if needed.
 */
#include "bench/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace benchsupport {

namespace fs = std::filesystem;

void MakeUserFolders(const fs::path& root)
{
    for (const char* f : {"run", "cache", "config", "data"})
        fs::create_directories(root / f);
    fs::permissions(root / "run", fs::perms::owner_all);
}

pid_t StartProgram(const std::string& exe, const std::vector<std::string>& arguments, const fs::path& home,
                   int* traceFd)
{
    MakeUserFolders(home);
    // Everything the child needs, made before the fork: after it, only calls
    // that are safe there.
    const std::string run = (home / "run").string(), cache = (home / "cache").string(),
                      config = (home / "config").string(), data = (home / "data").string();
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (traceFd && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Both pipe ends close on exec, but the copy that dup2 puts on stderr does not, so the
        // program keeps just that one.
        if (traceFd) {
            ::dup2(pipeFds[1], STDERR_FILENO);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
        }
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("TESSAVO_TRACE", "1", 1);
        ::unsetenv("http_proxy");
        ::unsetenv("HTTP_PROXY");
        ::execv(exe.c_str(), argv.data());
        // Reached only when execv fails: the caller still got a valid pid, and the child ends with
        // status 127.
        std::_Exit(127);
    }
    // Unless the parent closes its own write end, its reads would never meet the end of the pipe.
    if (traceFd) {
        ::close(pipeFds[1]);
        if (pid < 0)
            ::close(pipeFds[0]);
        *traceFd = pid > 0 ? pipeFds[0] : -1;
    }
    return pid;
}

void EndProgram(pid_t pid)
{
    // To kill, 0 would mean the caller's whole process group and -1 every process it may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // 500 checks 10 ms apart give the program about 5 s to quit before SIGKILL.
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace benchsupport
