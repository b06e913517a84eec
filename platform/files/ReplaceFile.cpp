/*
 * Bytes go to a locked temporary file in the target's own folder, are synced, get their final mode
 * and are closed, and only then is the file renamed over the target. TempFileBeside owns the
 * descriptor and the path, and a non-empty path means its destructor still has a file to remove.
 * The cleanups find leftovers by the name that TemporaryPrefix and mkostemp build together, so the
 * naming and the matching code must change together.
 */
#include "platform/files/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessavo::platform {

namespace {

// ".<name>.tessavo-<tag>.": all of a temporary file's name but its random end.
std::string TemporaryPrefix(const std::string& name, std::string_view tag) {
    // For "room.tvo" and an empty tag this gives ".room.tvo.tessavo-save.", 23 characters.
    std::string prefix = "." + name + ".";
    prefix.append(kTemporaryMark).append(tag.empty() ? kSaveTemporaryTag : tag).append(".");
    return prefix;
}

bool IsRandomPart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The six random letters or digits mkstemp puts at the end.
bool EndsInRandomPart(const std::string& name, std::size_t prefixSize) {
    // The length test runs first and keeps the start iterator within the name; after a
    // 23-character prefix only a 29-character name passes.
    return name.size() == prefixSize + 6 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefixSize), name.end(), IsRandomPart);
}

}  // namespace

TempFileBeside::TempFileBeside(const fs::path& target, std::string_view tag) {
    // A bare file name has an empty parent path, so the current folder stands in for it.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / (TemporaryPrefix(target.filename().string(), tag) + "XXXXXX")).string();
    // mkostemp overwrites the six X in pattern, so path_ is taken from it only afterwards. On
    // failure path_ stays empty and the destructor removes nothing.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return;
    path_ = pattern;
    // Held until the file is closed (or the process ends): the sweep of
    // leftovers passes over a locked file.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
}

TempFileBeside::~TempFileBeside() {
    // Closing and removing may change errno, and a caller may still want the error that made the
    // save fail.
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
        // A write may also take only part of the data: if 4 of 10 bytes go out, p moves on by 4
        // and 6 remain. A result of 0 counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempFileBeside::Truncate() {
    // ftruncate leaves the file offset alone; without the lseek the next write would leave a gap
    // of zero bytes at the start.
    return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

bool TempFileBeside::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TempFileBeside::Close() {
    // Closing twice is harmless, which lets the destructor call this after an explicit Close.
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
    // The temporary name no longer exists, so the destructor must have nothing left to remove.
    // After a failed rename path_ stays set and the file is cleaned up.
    path_.clear();
    return true;
}

mode_t ExistingFileMode(const fs::path& file, mode_t fallback) {
    struct stat st {};
    // The mask drops the file type bits: 0100644 becomes 0644.
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

namespace {

// Writes bytes to temp and closes it; the mode is set last, so that a file a
// killed save left is still private (RemoveStaleTemporariesOf).
bool WriteTemporary(TempFileBeside& temp, std::string_view bytes, mode_t mode) {
    if (!temp.ok()) return false;
    bool ok = temp.Write(bytes.data(), bytes.size()) && temp.Sync() && temp.SetMode(mode);
    // Close stands first so that it runs even when a step before it failed; its own failure fails
    // the save too.
    return temp.Close() && ok;
}

}  // namespace

bool ReplaceFileWith(const fs::path& target, std::string_view bytes, mode_t mode) {
    (void)RemoveStaleTemporariesOf(target);
    TempFileBeside temp(target);
    return WriteTemporary(temp, bytes, mode) && temp.RenameOver(target);
}

bool ReplaceFilesWith(const std::vector<FileReplacement>& files, std::size_t* failed) {
    // TempFileBeside cannot be copied, so the vector holds pointers; destroying it removes every
    // temporary not yet renamed.
    std::vector<std::unique_ptr<TempFileBeside>> temps;
    temps.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        (void)RemoveStaleTemporariesOf(files[i].target);
        temps.push_back(std::make_unique<TempFileBeside>(files[i].target));
        if (!WriteTemporary(*temps.back(), files[i].bytes, files[i].mode)) {
            if (failed) *failed = i;
            return false;  // the temporaries go with temps
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!temps[i]->RenameOver(files[i].target)) {
            if (failed) *failed = i;
            return false;
        }
    return true;
}

int RemoveStaleTemporariesOf(const fs::path& target, std::chrono::seconds minAge) {
    if (target.filename().empty()) return 0;
    const std::string prefix = TemporaryPrefix(target.filename().string(), kSaveTemporaryTag);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !EndsInRandomPart(name, prefix.size())) continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a pipe
        // with a matching name.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The lock is tried last, only on a file that passed the other tests, and is held until
        // the descriptor closes after the unlink.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                           (st.st_mode & 07777) == 0600 && st.st_nlink == 1 && now - st.st_mtime >= minAge.count() &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // The name must still be the file that was checked.
        struct stat named {};
        if (stale && ::lstat(it->path().c_str(), &named) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino && ::unlink(it->path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

namespace {

// ".<something>.tessavo-<tag>.XXXXXX"
bool IsTaggedTemporaryName(const std::string& name, std::string_view tag) {
    std::string middle = ".";
    middle.append(kTemporaryMark).append(tag).append(".");
    // This minimum keeps the subtraction below from wrapping around. For the tag "download" middle
    // has 18 characters, so the shortest name accepted has 26.
    if (name.size() < 1 + 1 + middle.size() + 6 || name[0] != '.') return false;
    const std::size_t at = name.size() - 6 - middle.size();
    return name.compare(at, middle.size(), middle) == 0 && EndsInRandomPart(name, at + middle.size());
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
        // The link test is separate because is_regular_file follows links. Errors on one file go
        // to entry, not ec, so they do not end the walk.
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
