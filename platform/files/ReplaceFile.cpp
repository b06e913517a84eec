#include "platform/files/ReplaceFile.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessavo::platform {

TempFileBeside::TempFileBeside(const fs::path& target, std::string_view tag) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string name = "." + target.filename().string() + ".";
    if (!tag.empty()) name.append(tag).append(".");
    std::string pattern = (folder / (name + "XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
}

TempFileBeside::~TempFileBeside() {
    const int saved = errno;
    Close();
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    errno = saved;
}

bool TempFileBeside::SetMode(mode_t mode) { return fd_ >= 0 && ::fchmod(fd_, mode) == 0; }

bool TempFileBeside::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempFileBeside::Truncate() {
    return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

bool TempFileBeside::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TempFileBeside::Close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

bool TempFileBeside::RenameOver(const fs::path& target) {
    if (path_.empty()) return false;
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) return false;
    path_.clear();
    return true;
}

mode_t ExistingFileMode(const fs::path& file, mode_t fallback) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

bool ReplaceFileWith(const fs::path& target, std::string_view bytes, mode_t mode) {
    TempFileBeside temp(target);
    if (!temp.ok()) return false;
    bool ok = temp.SetMode(mode) && temp.Write(bytes.data(), bytes.size()) && temp.Sync();
    ok = temp.Close() && ok;
    return ok && temp.RenameOver(target);
}

namespace {

// ".<something>.<tag>.XXXXXX"
bool IsTaggedTemporaryName(const std::string& name, std::string_view tag) {
    const std::string middle = "." + std::string(tag) + ".";
    if (name.size() < 1 + 1 + middle.size() + 6 || name[0] != '.') return false;
    if (name.compare(name.size() - 6 - middle.size(), middle.size(), middle) != 0) return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

int SweepTemporaryFiles(const fs::path& folder, std::string_view tag, std::chrono::seconds minAge,
                        const std::atomic<bool>* stop) {
    if (tag.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (stop && stop->load()) break;
        std::error_code entry;
        if (it->is_symlink(entry) || !it->is_regular_file(entry)) continue;
        if (!IsTaggedTemporaryName(it->path().filename().string(), tag)) continue;
        const auto changed = it->last_write_time(entry);
        if (entry || now - changed < minAge) continue;
        if (fs::remove(it->path(), entry)) ++removed;
    }
    return removed;
}

bool FileExistsNotEmpty(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0) return false;
    std::ifstream in(file, std::ios::binary);
    return static_cast<bool>(in);
}

}  // namespace tessavo::platform
