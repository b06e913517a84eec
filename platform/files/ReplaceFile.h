#pragma once
// Writing a file so that readers see either the old or the complete new
// content, never a part: a private temporary file beside the target is
// written, flushed to disk and renamed over it. A failure leaves the old file
// and removes the temporary one. Also the one check of "a file is there and
// holds something" behind the several names callers know it by.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace tessavo::platform {

// The mark of the program's own temporary files: every one is named
// ".<name>.tessavo-<tag>.XXXXXX" beside its target <name> (the tag says
// whose it is: "save" for a save, "download" for a download; six random
// letters or digits at the end). The cleanups below remove only names of
// this form, so that a person's own ".room.tvo.backup" or ".room.tvo.MINE60"
// is never taken for a leftover.
inline constexpr std::string_view kTemporaryMark = "tessavo-";
// The tag of an untagged TempFileBeside: a save's temporary file.
inline constexpr std::string_view kSaveTemporaryTag = "save";

// A temporary file ".<name>.tessavo-<tag>.XXXXXX" in the target's folder
// (the tag "save" when none is given; mode 0600 until SetMode), removed when
// the object goes unless it was renamed over a file. Its name never equals
// the target's. The file is locked (flock) while it is open, so that a sweep
// of leftovers can tell a file being written from one a killed process left.
class TempFileBeside {
public:
    explicit TempFileBeside(const std::filesystem::path& target, std::string_view tag = {});
    ~TempFileBeside();
    TempFileBeside(const TempFileBeside&) = delete;
    TempFileBeside& operator=(const TempFileBeside&) = delete;

    // False when the file could not be created (errno tells why) or is closed.
    bool ok() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    bool SetMode(mode_t mode);
    // Writes all of data (an interrupted write goes on).
    bool Write(const void* data, std::size_t size);
    // Empties the file and writes from its start again.
    bool Truncate();
    bool Sync();
    bool Close();
    // Moves the file over target; afterwards nothing is removed.
    bool RenameOver(const std::filesystem::path& target);

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// The permission bits of an existing file, or fallback when there is none.
mode_t ExistingFileMode(const std::filesystem::path& file, mode_t fallback);

// Replaces target with bytes, the new file with the given permission bits.
// False (target untouched, no temporary file left) when any step fails.
// Leftover temporaries of the target (RemoveStaleTemporariesOf) go first.
bool ReplaceFileWith(const std::filesystem::path& target, std::string_view bytes, mode_t mode);

// One file of a group saved together.
struct FileReplacement {
    std::filesystem::path target;
    std::string_view bytes;
    mode_t mode = 0644;
};
// Replaces several files as one save: every file is written and flushed to a
// temporary file beside its target first, and the targets are renamed over
// only when all are on disk. When writing any fails, no target is touched,
// no temporary file is left and *failed (if given) is its index. A rename
// that fails after others took place (the folder changed under the save)
// leaves those renamed; *failed names it too.
bool ReplaceFilesWith(const std::vector<FileReplacement>& files, std::size_t* failed = nullptr);

// Temporaries older than this are taken for leftovers when nothing holds them.
inline constexpr std::chrono::seconds kStaleTemporaryAge{10};

// Removes the save temporaries ".<name>.tessavo-save.XXXXXX" beside target
// that a killed save left: regular files of this user with mode 0600 (a
// save makes its file readable by others only just before the rename), not
// locked by a live TempFileBeside and not changed for minAge. No other name
// is touched. The number removed.
int RemoveStaleTemporariesOf(const std::filesystem::path& target, std::chrono::seconds minAge = kStaleTemporaryAge);

// True for a regular file that holds at least one byte and can be opened.
bool FileExistsNotEmpty(const std::filesystem::path& file);

// Removes, in folder and below, the temporary files made with `tag`
// (".<name>.tessavo-<tag>.XXXXXX"; a process that was killed leaves them
// behind) that nobody changed for minAge,
// so that a file another running copy is still writing stays. Stops early when
// *stop becomes true. The number of files removed.
int SweepTemporaryFiles(const std::filesystem::path& folder, std::string_view tag, std::chrono::seconds minAge,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace tessavo::platform
