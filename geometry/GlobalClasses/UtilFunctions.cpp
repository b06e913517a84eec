/*
 * Finds the per-user and program paths and copies compiled-in Qt resources to disk. The folder
 * strings end with a slash so that a file name can be appended directly, and an empty result means
 * the folder could not be found.
 */
#include "geometry/GlobalClasses/UtilFunctions.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "platform/ini/UserFolders.h"

namespace {

std::string WithTrailingSlash(std::string s) {
    // An empty string stays empty; a slash added to it would name the root folder.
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
        // write may take only part of the data, so the loop goes on from the first byte not yet
        // written.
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
    // symlink_status does not follow links, so even a link with no target counts as an existing
    // file.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
    QFile res(resource.startsWith(QLatin1Char(':')) ? resource : QStringLiteral(":/") + resource);
    // Look at the resource before creating the file, so a missing one leaves no empty file.
    if (!res.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = res.readAll();
    // O_EXCL makes the check and the creation one step, so a file that appeared since the test
    // above is not overwritten.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST;  // made meanwhile by someone else: left alone
    bool ok = WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // close comes first in the expression so that it runs even after a failed write; its own
    // failure counts too, as some write errors show up only there.
    ok = (::close(fd) == 0) && ok;
    // Without this a partial file would stay, and the next call would accept it as already
    // extracted.
    if (!ok) ::unlink(file.c_str());
    return ok;
}

bool IsMidasRegistered() { return true; }
