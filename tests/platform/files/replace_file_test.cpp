// Replacing a file whole: every way it can fail leaves the old file and no
// temporary file behind.
#include "platform/files/ReplaceFile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace tessavo::platform;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lowers the largest file this process may write, for one scope: a write past
// it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryOne) {
    const std::string longName(250, 'n');  // fits, but its temporary name does not
    struct Case {
        const char* what;
        std::string target;
        std::function<void(const fs::path& dir)> arrange;
        std::size_t sizeLimit;  // 0: none
    } cases[] = {
        {"the target is a folder", "target", [](const fs::path& d) { fs::create_directories(d / "target" / "inside"); },
         0},
        {"no folder to put it in", "missing/target", [](const fs::path&) {}, 0},
        {"a file where its folder should be", "plain/target", [](const fs::path& d) { writeFile(d / "plain", "old"); },
         0},
        {"no room for the temporary name", longName, [&](const fs::path& d) { writeFile(d / longName, "old"); }, 0},
        {"the write fails part way", "target", [](const fs::path& d) { writeFile(d / "target", "old"); }, 2},
    };
    const std::string bytes(4096, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.arrange(dir.path());
        const std::vector<std::string> before = Names(dir.path());
        std::vector<std::string> oldContents;
        for (const std::string& name : before)
            if (fs::is_regular_file(dir / name)) oldContents.push_back(readFile(dir / name));
        bool replaced = false;
        if (c.sizeLimit) {
            FileSizeLimit limit(c.sizeLimit);
            replaced = ReplaceFileWith(dir / c.target, bytes, 0600);
        } else {
            replaced = ReplaceFileWith(dir / c.target, bytes, 0600);
        }
        EXPECT_FALSE(replaced);
        EXPECT_EQ(Names(dir.path()), before);  // nothing added, nothing taken
        std::vector<std::string> contents;
        for (const std::string& name : Names(dir.path()))
            if (fs::is_regular_file(dir / name)) contents.push_back(readFile(dir / name));
        EXPECT_EQ(contents, oldContents);
    }
}

TEST(ReplaceFile, TheTemporaryFileAndItsSteps) {
    TempDir dir;
    writeFile(dir / "t.txt", "old");
    {
        TempFileBeside temp(dir / "t.txt", "download");
        ASSERT_TRUE(temp.ok());
        const std::string name = temp.path().filename().string();
        // Beside it, with the program's mark and its tag, never its name.
        EXPECT_EQ(name.rfind(".t.txt.tessavo-download.", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string(".t.txt.tessavo-download.").size() + 6);
        struct stat st {};
        ASSERT_EQ(::stat(temp.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);  // private until told otherwise
        ASSERT_TRUE(temp.Write("half", 4));
        ASSERT_TRUE(temp.Truncate());
        ASSERT_TRUE(temp.Write("whole", 5));
        ASSERT_TRUE(temp.SetMode(0644));
        ASSERT_TRUE(temp.Sync());
        ASSERT_TRUE(temp.Close());
        EXPECT_FALSE(temp.Write("late", 4));  // closed
        EXPECT_FALSE(temp.ok());
        EXPECT_EQ(readFile(dir / "t.txt"), "old");  // nothing replaced yet
        ASSERT_TRUE(temp.RenameOver(dir / "t.txt"));
        EXPECT_FALSE(temp.RenameOver(dir / "t.txt"));  // once only
    }
    EXPECT_EQ(readFile(dir / "t.txt"), "whole");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"t.txt"});
    {
        TempFileBeside abandoned(dir / "t.txt");
        EXPECT_EQ(abandoned.path().filename().string().rfind(".t.txt.tessavo-save.", 0), 0u);
        ASSERT_TRUE(abandoned.Write("never used", 10));
    }  // going away without a rename removes it
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"t.txt"});
    EXPECT_EQ(readFile(dir / "t.txt"), "whole");
    // A replaced file takes the mode it is given.
    ASSERT_TRUE(ReplaceFileWith(dir / "t.txt", "again", 0640));
    EXPECT_EQ(ExistingFileMode(dir / "t.txt", 0), 0640u);
    EXPECT_EQ(ExistingFileMode(dir / "none", 0123), 0123u);
}

TEST(ReplaceFile, FileExistsNotEmpty) {
    TempDir dir;
    writeFile(dir / "full", "x");
    writeFile(dir / "empty", "");
    fs::create_directories(dir / "folder");
    fs::create_symlink(dir / "full", dir / "link");
    fs::create_symlink(dir / "gone", dir / "dangling");
    const std::pair<const char*, bool> cases[] = {
        {"full", true}, {"empty", false}, {"folder", false}, {"link", true}, {"dangling", false}, {"none", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(FileExistsNotEmpty(dir / name), expected) << name;
}

TEST(ReplaceFile, SweepingTakesOnlyOldTaggedFiles) {
    using namespace std::chrono_literals;
    TempDir dir;
    fs::create_directories(dir / "sub" / "deeper");
    const auto old = fs::file_time_type::clock::now() - 2h;
    const std::pair<const char*, bool> cases[] = {
        {"sub/deeper/.a.dwx.tessavo-download.AbC123", true},
        {".b.db.tessavo-download.000000", true},
        {".c.db.tessavo-unpack.000000", false},   // another tag
        {".d.db.tessavo-download.00000", false},  // not the temporary file's form
        {"e.db.tessavo-download.000000", false},  // no leading dot
        {".f.ini.tessavo-save.QwErTy", false},    // a save's temporary file
        {".g.db.download.000000", false},         // without the program's mark: a person's
        {".h.jpg.download", false},
    };
    for (const auto& [name, swept] : cases) {
        writeFile(dir / name, "x");
        fs::last_write_time(dir / name, old);
    }
    writeFile(dir / ".young.tessavo-download.zzzzzz", "x");  // another copy may be writing it
    EXPECT_EQ(SweepTemporaryFiles(dir.path(), "download", 1h), 2);
    for (const auto& [name, swept] : cases) EXPECT_EQ(fs::exists(dir / name), !swept) << name;
    EXPECT_TRUE(fs::exists(dir / ".young.tessavo-download.zzzzzz"));
    std::atomic<bool> stop{true};
    writeFile(dir / ".g.tessavo-download.123456", "x");
    fs::last_write_time(dir / ".g.tessavo-download.123456", old);
    EXPECT_EQ(SweepTemporaryFiles(dir.path(), "download", 1h, &stop), 0);  // stopped before it began
}

TEST(ReplaceFile, AGroupIsReplacedWholeOrNotAtAll) {
    const std::string longName(250, 'n');  // fits, but its temporary name does not
    const std::vector<std::string> names = {"a.dwx", "a.cpf", longName, "a.jpg"};
    TempDir dir;
    for (const std::string& name : names) writeFile(dir / name, "old " + name);
    const std::vector<std::string> before = Names(dir.path());
    const std::string fresh = "new";
    std::vector<FileReplacement> files;
    for (const std::string& name : names) files.push_back({dir / name, fresh, 0644});

    // The third cannot be written: none is replaced, no temporary file stays.
    std::size_t failed = 99;
    EXPECT_FALSE(ReplaceFilesWith(files, &failed));
    EXPECT_EQ(failed, 2u);
    EXPECT_EQ(Names(dir.path()), before);
    for (const std::string& name : names) EXPECT_EQ(readFile(dir / name), "old " + name) << name;

    // The same with a write that fails part way in the last one.
    {
        FileSizeLimit limit(4);
        files[2].target = dir / "a.xml";
        files[3].bytes = "longer than the limit";
        EXPECT_FALSE(ReplaceFilesWith(files, &failed));
    }
    EXPECT_EQ(failed, 3u);
    EXPECT_EQ(Names(dir.path()), before);

    files[3].bytes = fresh;
    ASSERT_TRUE(ReplaceFilesWith(files));
    for (const char* name : {"a.dwx", "a.cpf", "a.xml", "a.jpg"}) {
        EXPECT_EQ(readFile(dir / name), fresh) << name;
        EXPECT_EQ(ExistingFileMode(dir / name, 0), 0644u) << name;
    }
}

// Saves killed (SIGKILL) after their temporary file was written leave it
// behind; the next save of the same target removes those, and nothing else.
TEST(ReplaceFile, TheNextSaveRemovesWhatKilledSavesLeft) {
    using namespace std::chrono_literals;
    TempDir dir;
    const fs::path target = dir / "room.tvo";
    writeFile(target, "old");
    for (int i = 0; i < 8; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TempFileBeside temp(target);
            (void)temp.Write("half a project", 14);
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    std::vector<std::string> left;
    for (const std::string& name : Names(dir.path()))
        if (name.rfind(".room.tvo.", 0) == 0) left.push_back(name);
    ASSERT_EQ(left.size(), 8u);
    const auto old = fs::file_time_type::clock::now() - 1min;
    for (const std::string& name : left) fs::last_write_time(dir / name, old);

    // What must stay: a save still being written (by this process, through
    // another descriptor), a fresh leftover another copy may be about to
    // rename, a person's own hidden files (private and old, their names of
    // six letters or digits after the target's, as a save's were before
    // they carried the program's mark), other tags' and targets' files.
    TempFileBeside writing(target);
    ASSERT_TRUE(writing.ok());
    fs::last_write_time(writing.path(), old);
    const char* const young = ".room.tvo.tessavo-save.Young1";  // changed just now (its time is not set back)
    const std::pair<const char*, mode_t> kept[] = {
        {".room.tvo.backup", 0600},
        {".room.tvo.MINE60", 0600},
        {young, 0600},
        {".room.tvo.tessavo-save.Open12", 0644},  // not private: not a leftover
        {".room.tvo.tessavo-save.12345", 0600},   // not the form
        {".room.tvo.tessavo-download.AbC123", 0600},
        {".other.tvo.tessavo-save.AbC123", 0600},
    };
    for (const auto& [name, mode] : kept) {
        writeFile(dir / name, "x");
        fs::permissions(dir / name, static_cast<fs::perms>(mode));
        if (std::string(name) != young) fs::last_write_time(dir / name, old);
    }

    ASSERT_TRUE(ReplaceFileWith(target, "new", 0644));
    EXPECT_EQ(readFile(target), "new");
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(writing.path()));
    for (const auto& [name, mode] : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

}  // namespace
