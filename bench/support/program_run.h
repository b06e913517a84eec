#pragma once
// What the benchmarks share: the machine's load, printed beside their
// figures, and for those that run the whole program, user folders of its own
// for a run, so that nothing of a person's (nor another copy's open-project
// service) is met.
//
//     TempDir dir;
//     benchsupport::PrivateUserFolders folders(dir.path());   // run, cache, config, data
//     std::printf("... %s\n", benchsupport::LoadAverages().c_str());
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace benchsupport {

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
        for (const char* f : {"run", "cache", "config", "data"})
            std::filesystem::create_directories(root / f);
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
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
