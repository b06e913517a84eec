// scripts/run and scripts/test build in one folder with the same flags and
// the same compiler cache: the tests after a run (or a run after the tests)
// compile nothing again. Both scripts run for real on a copy of the tree's
// scripts, with a recording cmake on PATH that stands in for the configure
// (it leaves a cache of the values it was given) and fails every build, where
// both scripts stop.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

const char* kCmakeStub = R"(#!/bin/sh
if [ "$1" = "--build" ]; then
  echo "build" >> "$STUB_LOG"
  exit 3
fi
dir="$STUB_ROOT/build/default"
prev=""
args=""
for a in "$@"; do
  if [ "$prev" = "-B" ]; then dir="$a"; fi
  case "$a" in -D*) args="$args $a" ;; esac
  prev="$a"
done
mkdir -p "$dir"
: > "$dir/build.ninja"
: > "$dir/CMakeCache.txt"
for a in $args; do
  n="${a#-D}"
  echo "${n%%=*}:STRING=${n#*=}" >> "$dir/CMakeCache.txt"
done
echo "configure $dir$args CCACHE_DIR=${CCACHE_DIR:-}" >> "$STUB_LOG"
)";

class SharedBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("TESSAVO_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        for (const char* script : {"run", "test", "setup", "build-settings"}) {
            const fs::path from = fs::path(source) / "scripts" / script;
            if (!fs::exists(from)) continue;  // a script the tree does not have (yet)
            fs::create_directories(root_ / "scripts");
            fs::copy_file(from, root_ / "scripts" / script);
        }
        writeFile(bin_ / "cmake", kCmakeStub);
        fs::permissions(bin_ / "cmake", fs::perms::owner_all);
        // Every package counts as installed: the set-up's stamp is newer
        // than the package list and than the set-up script.
        const fs::path stamp = cache_ / "tessavo" / "setup-done";
        writeFile(stamp, "");
        fs::last_write_time(stamp, fs::file_time_type::clock::now() + std::chrono::hours(1));
    }

    // Runs a script of the copy; its exit code.
    int Run(const QString& script) {
        QProcessEnvironment env;
        env.insert("PATH", QString::fromStdString(bin_.path().string()) + ":/usr/bin:/bin");
        env.insert("HOME", QString::fromStdString(home_.path().string()));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(cache_.path().string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home_ / "config").string()));
        env.insert("TMPDIR", QString::fromStdString(home_.path().string()));
        env.insert("DISPLAY", ":0");  // scripts/run wants one; nothing is shown
        env.insert("CMAKE_BUILD_PARALLEL_LEVEL", "1");
        env.insert("STUB_LOG", QString::fromStdString((home_ / "cmake.log").string()));
        env.insert("STUB_ROOT", QString::fromStdString(root_.path().string()));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(home_.path().string()));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString((root_ / "scripts" / script.toStdString()).string()), {});
        EXPECT_TRUE(p.waitForFinished(60000)) << script.toStdString();
        output_ += p.readAll().toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The cmake calls since the last look, one a line.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        std::istringstream in(readFile(home_ / "cmake.log"));
        std::string line;
        for (int n = 0; std::getline(in, line); ++n)
            if (n >= seen_) calls.push_back(line);
        seen_ += static_cast<int>(calls.size());
        return calls;
    }

    TempDir root_, bin_, home_, cache_;
    std::string output_;
    int seen_ = 0;
};

TEST_F(SharedBuildTest, TheProgramsBuildAndTheTestsBuildAreOne) {
    // The program first, as the README has it: configured, then built.
    EXPECT_NE(Run("run"), 0) << output_;
    const std::vector<std::string> run = Calls();
    ASSERT_EQ(run.size(), 2u) << output_;
    EXPECT_EQ(run[1], "build");
    // The tests: the same folder with the same values and compiler cache,
    // so ninja finds every object of the program up to date.
    EXPECT_NE(Run("test"), 0) << output_;
    const std::vector<std::string> tests = Calls();
    ASSERT_EQ(tests.size(), 2u) << output_;
    EXPECT_EQ(tests[0], run[0]) << "the program was built otherwise than the tests build it";
    EXPECT_NE(tests[0].find(root_.path().string() + "/build/default -DTESSAVO_STRICT=ON"), std::string::npos)
        << tests[0];
    // Started again, the program is not configured again.
    EXPECT_NE(Run("run"), 0) << output_;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"build"}));
}

}  // namespace
