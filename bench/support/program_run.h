#pragma once
// What the benchmarks share: the machine's load, printed beside their
// figures, and for those that run the whole program, user folders of its own
// for a run, so that nothing of a person's (nor another copy's open-project
// service) is met: in this process, or in a program started as a process of
// its own.
//
//     TempDir dir;
//     benchsupport::PrivateUserFolders folders(dir.path());   // run, cache, config, data
//     std::printf("... %s\n", benchsupport::LoadAverages().c_str());
//
//     int trace = -1;
//     const pid_t pid = benchsupport::StartProgram(exe, {"--server=..."}, dir / "home", &trace);
//     ... read the program's trace (its stderr) from `trace` ...
//     benchsupport::EndProgram(pid);
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace benchsupport {

// Makes the run, cache, config and data folders under `root` (run: the
// owner's alone, as the runtime folder must be).
void MakeUserFolders(const std::filesystem::path& root);

// Starts `exe` with `arguments` as a process of its own, its user folders
// under `home` (made here) and its trace on (TESSAVO_TRACE). Its stderr comes
// to the read end returned in `*traceFd` when given (the caller closes it),
// else goes nowhere. -1 when it could not be started.
pid_t StartProgram(const std::string& exe, const std::vector<std::string>& arguments,
                   const std::filesystem::path& home, int* traceFd = nullptr);

// Asks the process to end (SIGTERM), waits for it up to five seconds, then
// kills it. Nothing for a pid <= 0.
void EndProgram(pid_t pid);

// The run, cache, config and data folders under `root`, the program's for as
// long as this lives (the XDG variables point there), with no proxy.
class PrivateUserFolders {
public:
    explicit PrivateUserFolders(const std::filesystem::path& root)
        : root_(Made(root)),
          runtime_("XDG_RUNTIME_DIR", (root_ / "run").string()),
          cache_("XDG_CACHE_HOME", (root_ / "cache").string()),
          config_("XDG_CONFIG_HOME", (root_ / "config").string()),
          data_("XDG_DATA_HOME", (root_ / "data").string()),
          proxy_("http_proxy", "")
    {
    }

private:
    static std::filesystem::path Made(const std::filesystem::path& root)
    {
        MakeUserFolders(root);
        return root;
    }

    std::filesystem::path root_;
    tessavo::test::ScopedEnv runtime_, cache_, config_, data_, proxy_;
};

// The load averages over 1, 5 and 15 minutes, as the kernel gives them.
inline std::string LoadAverages()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace benchsupport
