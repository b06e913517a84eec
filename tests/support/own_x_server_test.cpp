// tests/support/own-x-server, run for real: when Xvfb does not come up, what
// it said reaches the test's output, it is tried once more on another
// display, and both displays are named. A stand-in named Xvfb first on PATH
// decides how each start goes; where a real server is needed it hands over
// to the real Xvfb.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

struct ServerRun {
    int status = -1;
    std::string output;
    std::string ranOn;  // the DISPLAY the test command saw; empty when it did not run
    double seconds = 0;
};

// Runs own-x-server with the stand-in on PATH and a command that writes the
// display it was given.
ServerRun RunOwnXServer(const TempDir& bin, const TempDir& work, const std::string& waitSeconds) {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString(bin.path().string()) + ":" + env.value("PATH"));
    env.insert("STAND_IN_DIR", QString::fromStdString(work.path().string()));
    env.insert("REAL_XVFB", QStandardPaths::findExecutable("Xvfb"));
    if (!waitSeconds.empty()) env.insert("TESSAVO_X_SERVER_WAIT", QString::fromStdString(waitSeconds));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const fs::path ran = work / "ran-on";
    const auto start = std::chrono::steady_clock::now();
    p.start(QString::fromStdString((fs::path(source ? source : "") / "tests/support/own-x-server").string()),
            {"sh", "-c", QString::fromStdString("echo \"$DISPLAY\" > '" + ran.string() + "'")});
    EXPECT_TRUE(p.waitForFinished(120000));
    ServerRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.output = p.readAll().toStdString();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (fs::exists(ran)) {
        r.ranOn = readFile(ran);
        while (!r.ranOn.empty() && r.ranOn.back() == '\n') r.ranOn.pop_back();
    }
    return r;
}

// The display own-x-server said it tries again on (":N"), empty when none.
std::string RetryDisplay(const std::string& output) {
    std::smatch m;
    return std::regex_search(output, m, std::regex("trying again on (:[0-9]+)")) ? m[1].str() : std::string();
}

bool DisplayInUse(const std::string& display) {
    return fs::exists("/tmp/.X11-unix/X" + display.substr(1));
}

TEST(OwnXServer, SaysWhyXvfbDidNotStartAndTriesAnotherDisplayOnce) {
    ASSERT_FALSE(QStandardPaths::findExecutable("Xvfb").isEmpty()) << "Xvfb is not installed";
    struct Case {
        const char* what;
        const char* standIn;  // the script named Xvfb
        const char* wait;     // TESSAVO_X_SERVER_WAIT, empty: its default
        std::vector<std::string> said;  // parts of the output, in this order
    } cases[] = {
        {"Xvfb ends at once with a message",
         "#!/bin/sh\necho \"Fatal server error: no screens found ($*)\" >&2\nexit 7\n",
         "",
         {"Xvfb on a display of its own choosing did not start (try 1 of 2): it ended with status 7.",
          "    Fatal server error: no screens found (-displayfd 3 ", "trying again on :",
          "did not start (try 2 of 2): it ended with status 7.", "    Fatal server error: no screens found (:",
          "Xvfb did not start on a display of its own choosing nor on :"}},
        {"Xvfb says nothing and never names a display",
         "#!/bin/sh\nexec sleep 60\n",
         "1",
         {"Xvfb on a display of its own choosing did not start (try 1 of 2): it named no display within 1 s.",
          "Xvfb said nothing.", "trying again on :", "did not start (try 2 of 2): it named no display within 1 s.",
          "nor on :"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir bin, work;
        writeFile(bin / "Xvfb", c.standIn);
        fs::permissions(bin / "Xvfb", fs::perms::owner_all);
        const ServerRun r = RunOwnXServer(bin, work, c.wait);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_EQ(r.ranOn, "") << "the test ran without an X server";
        std::size_t at = 0;
        for (const std::string& part : c.said) {
            const std::size_t found = r.output.find(part, at);
            EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in (or out of order):\n" << r.output;
            if (found != std::string::npos) at = found + part.size();
        }
        const std::string other = RetryDisplay(r.output);
        EXPECT_NE(r.output.find("did not start on a display of its own choosing nor on " + other), std::string::npos)
            << r.output;
        // The stand-in that hung was stopped, not waited for.
        EXPECT_LT(r.seconds, 30.0);
    }
}

// The first Xvfb is given a display a real server holds, as when two tests
// start together: the real Xvfb refuses it, and the second try comes up on
// another display, where the test runs.
TEST(OwnXServer, ATakenDisplayIsLeftForAnother) {
    const QString real = QStandardPaths::findExecutable("Xvfb");
    ASSERT_FALSE(real.isEmpty()) << "Xvfb is not installed";
    int taken = 1900;
    while (taken < 2400 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(taken)) ||
                            fs::exists("/tmp/.X" + std::to_string(taken) + "-lock")))
        ++taken;
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(real, {":" + QString::number(taken), "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    ASSERT_TRUE(holder.waitForStarted());
    const std::string held = ":" + std::to_string(taken);
    for (int i = 0; i < 400 && !DisplayInUse(held); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(DisplayInUse(held)) << holder.readAll().toStdString();

    TempDir bin, work;
    writeFile(bin / "Xvfb",
              "#!/bin/sh\n"
              "if [ ! -e \"$STAND_IN_DIR/started\" ]; then\n"
              "  : > \"$STAND_IN_DIR/started\"\n"
              "  exec \"$REAL_XVFB\" " + held + " \"$@\"\n"
              "fi\n"
              "exec \"$REAL_XVFB\" \"$@\"\n");
    fs::permissions(bin / "Xvfb", fs::perms::owner_all);
    const ServerRun r = RunOwnXServer(bin, work, "");
    holder.terminate();
    holder.waitForFinished();

    EXPECT_EQ(r.status, 0) << r.output;
    const std::string other = RetryDisplay(r.output);
    ASSERT_NE(other, "") << r.output;
    EXPECT_NE(other, held);
    EXPECT_EQ(r.ranOn, other) << r.output;
    // The real server's own words for the display it could not have.
    const std::string refused =
        "Xvfb on a display of its own choosing did not start (try 1 of 2): it ended with status 1.";
    EXPECT_NE(r.output.find(refused), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("server already running"), std::string::npos) << r.output;
    // Its server is gone with it.
    EXPECT_FALSE(DisplayInUse(other));
}

}  // namespace
