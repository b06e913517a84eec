#include "geometry/GlobalClasses/UtilFunctions.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "platform/ini/UserFolders.h"
#include "platform/thread/GuiThread.h"

extern char** environ;

namespace {

std::string WithTrailingSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path GetTempDirectoryPath() { return tessavo::platform::UserCacheDirectory(); }

std::string GetTempDirectory() {
    std::filesystem::path dir = GetTempDirectoryPath();
    return dir.empty() ? std::string() : WithTrailingSlash(dir.string());
}

std::filesystem::path GetSettingsFilePath() { return tessavo::platform::SettingsFilePath(); }

std::string GetExeDirectory() {
    std::filesystem::path exe = ExecutablePath();
    return exe.empty() ? std::string() : WithTrailingSlash(exe.parent_path().string());
}

std::string GetOwnModuleFileName() { return ExecutablePath().string(); }

bool ExtractResourceToFile(const QString& resource, const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
    QFile res(resource.startsWith(QLatin1Char(':')) ? resource : QStringLiteral(":/") + resource);
    // Look at the resource before creating the file, so a missing one leaves no empty file.
    if (!res.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = res.readAll();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST;  // made meanwhile by someone else: left alone
    bool ok = WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(file.c_str());
    return ok;
}

int RunSilentAndWait(const std::filesystem::path& program, const std::filesystem::path& file) {
    std::string prog = program.string();
    std::string arg = file.string();
    std::vector<char*> argv = {prog.data(), const_cast<char*>("/s"), arg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool searchPath = prog.find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;

    const bool pumpEvents = tessavo::platform::OnGuiThread();
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, pumpEvents ? WNOHANG : 0);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (pumpEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // posix_spawn reports a program that cannot be executed as exit code 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsMidasRegistered() { return true; }
