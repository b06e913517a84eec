/*
 * Checks which paths the cache folder and the settings file get from the XDG variables and HOME.
 * ScopedEnv points those at a temporary folder. Asking for the cache folder also creates it, while
 * asking for the settings path creates nothing.
 */
#include "platform/ini/UserFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

using namespace tessavo::platform;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

TEST(UserFolders, CacheFolderIsCreatedPrivate) {
    TempDir dir;
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "deep" / "cache").string());
    auto path = UserCacheDirectory();
    EXPECT_EQ(path, dir / "deep" / "cache" / "tessavo");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(UserCacheDirectory(), path);  // existing folder is fine
}

TEST(UserFolders, FallBackToHomeWhenUnsetOrRelative) {
    TempDir dir;
    // HOME is set as well, so the fallback ends inside the temporary folder.
    ScopedEnv home("HOME", dir.path().string());
    ScopedEnv cache("XDG_CACHE_HOME", "relative/cache");
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserCacheDirectory(), dir / ".cache" / "tessavo");
    EXPECT_EQ(SettingsFilePath(), dir / ".config" / "tessavo" / "settings.ini");
}

TEST(UserFolders, SettingsFileUnderConfigHome) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(SettingsFilePath(), dir / "tessavo" / "settings.ini");
    EXPECT_FALSE(std::filesystem::exists(dir / "tessavo"));  // not created by asking
}

TEST(UserFolders, CacheFolderThatCannotBeMade) {
    TempDir dir;
    tessavo::test::writeFile(dir / "file", "x");
    // The base is a plain file, so no folder can be made below it; the failure comes back as an
    // empty path.
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "file").string());
    EXPECT_TRUE(UserCacheDirectory().empty());
}
