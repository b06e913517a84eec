/*
 * Checks where the program keeps its temporary files and settings, how it finds its own executable
 * and how it unpacks built-in resources. The folder tests point the XDG variables into a temporary
 * directory before asking for a path, so the results do not depend on the user's own folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "geometry/GlobalClasses/UtilFunctions.h"
#include "tests/support/temp_dir.h"

using tessavo::test::readFile;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

TEST(SystemHelpers, TempDirectoryIsThePrivateCacheFolder) {
    TempDir dir;
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    std::string temp = GetTempDirectory();
    // The string form ends in a slash, so a file name can be appended directly; the path form has
    // none.
    EXPECT_EQ(temp, (dir / "cache" / "tessavo").string() + "/");
    EXPECT_EQ(GetTempDirectoryPath(), dir / "cache" / "tessavo");
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    // The mask drops the file type bits; 0700 lets only the owner in.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SystemHelpers, TempDirectoryEmptyWhenItCannotBeMade) {
    TempDir dir;
    writeFile(dir / "file", "");
    // A regular file stands where the cache root should be, so no folder can be made below it.
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "file").string());
    EXPECT_EQ(GetTempDirectory(), "");
}

TEST(SystemHelpers, SettingsFile) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(GetSettingsFilePath(), dir / "tessavo" / "settings.ini");
}

TEST(SystemHelpers, ProgramFolderAndFile) {
    std::string folder = GetExeDirectory();
    std::string file = GetOwnModuleFileName();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // This must match the name the test program is built under.
    EXPECT_EQ(std::filesystem::path(file).filename(), "utilities_system_test");
    EXPECT_EQ(std::filesystem::path(file).parent_path().string() + "/", folder);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(SystemHelpers, ExtractResourceToFile) {
    TempDir dir;
    const std::string payload = readFile(std::filesystem::path(std::getenv("TESSAVO_SOURCE_DIR")) /
                                         "tests/utilities/resource_payload.bin");
    EXPECT_TRUE(ExtractResourceToFile("TestPayload", dir / "out.bin"));
    EXPECT_EQ(readFile(dir / "out.bin"), payload);

    writeFile(dir / "midas.dll", "keep me");  // an existing file is left alone
    // True here means the file is there, not that it was written. The name is accepted with a ":/"
    // prefix too.
    EXPECT_TRUE(ExtractResourceToFile(":/TestPayload", dir / "midas.dll"));
    EXPECT_EQ(readFile(dir / "midas.dll"), "keep me");

    EXPECT_FALSE(ExtractResourceToFile("NoSuchResource", dir / "none.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));  // no empty file left
    EXPECT_FALSE(ExtractResourceToFile("TestPayload", dir / "nofolder" / "x.bin"));
}

TEST(SystemHelpers, DatasetEngineIsBuiltIn) { EXPECT_TRUE(IsMidasRegistered()); }

}  // namespace
