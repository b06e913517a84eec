/*
 * Works out the program's per-user paths from the environment, falling back to the password
 * database for the home folder. Failure travels up as an empty path, which callers test before
 * appending, since a name appended to an empty path would be relative.
 */
#include "platform/ini/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tessavo::platform {

namespace {

std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path BaseDirectory(const char* variable, const char* fallbackBelowHome) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    std::filesystem::path home = HomeDirectory();
    if (home.empty()) return {};
    return home / fallbackBelowHome;
}

// Recurses up to the nearest existing folder, then creates the missing ones downwards; folders
// already there keep their mode.
bool MakePrivateFolders(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // The root is its own parent_path(), so the comparison stops the recursion there.
    if (dir.has_parent_path() && dir.parent_path() != dir && !MakePrivateFolders(dir.parent_path())) return false;
    // EEXIST passes because another process may have created the folder since the check; the final
    // test still rejects a plain file of that name.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace

std::filesystem::path UserCacheDirectory() {
    std::filesystem::path base = BaseDirectory("XDG_CACHE_HOME", ".cache");
    if (base.empty()) return {};
    std::filesystem::path dir = base / "tessavo";
    if (!MakePrivateFolders(dir)) return {};
    return dir;
}

std::filesystem::path UserConfigDirectory() {
    std::filesystem::path base = BaseDirectory("XDG_CONFIG_HOME", ".config");
    if (base.empty()) return {};
    return base / "tessavo";
}

std::filesystem::path SettingsFilePath() {
    std::filesystem::path dir = UserConfigDirectory();
    if (dir.empty()) return {};
    return dir / "settings.ini";
}

}  // namespace tessavo::platform
