/*
 * Checks the sending of a report by mail from start to end, with a shell script in place of
 * xdg-email. A fixture puts the script first on PATH, moves the cache folder into a temporary one
 * and records dialogs. SendReportMail then writes its files, starts the script and delivers a
 * result through the Qt event loop, so the tests must pump events while they wait. What the script
 * recorded, the result, the dialogs and the folder left on disk are then compared. Plain tests
 * cover the naming helpers and the attachment count.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/ui/DialogSeam.h"
#include "reports/ReportMail.h"
#include "tests/support/temp_dir.h"

using namespace tessavo::reports;
using tessavo::test::readFile;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
namespace fs = std::filesystem;

namespace {

// A recording xdg-email: its arguments (NUL-separated) and, for each
// attachment, whether it was a non-empty file while it ran.
const char* kStub = R"(#!/bin/sh
log="$MAIL_STUB_DIR/args"
: > "$log"
for a in "$@"; do printf '%s\0' "$a" >> "$log"; done
: > "$MAIL_STUB_DIR/files"
prev=
for a in "$@"; do
  if [ "$prev" = "--attach" ]; then
    if [ -s "$a" ]; then echo "ok $a" >> "$MAIL_STUB_DIR/files"; else echo "missing $a" >> "$MAIL_STUB_DIR/files"; fi
  fi
  prev="$a"
done
exit "${MAIL_STUB_EXIT:-0}"
)";

// Gives each test its own stub, cache folder and dialog recorder, so nothing reaches a real mail
// program or the user's cache.
class ReportMailTest : public ::testing::Test {
protected:
    // The stub's folder comes first on PATH so that it wins over an installed xdg-email. The
    // system folders stay behind it for ordinary tools.
    ReportMailTest()
        : path_("PATH", (stubDir_.path() / "bin").string() + ":/usr/bin:/bin"),
          stubEnv_("MAIL_STUB_DIR", stubDir_.path().string()),
          cache_("XDG_CACHE_HOME", cacheDir_.path().string()) {
        writeFile(stubDir_ / "bin" / "xdg-email", kStub);
        ::chmod((stubDir_ / "bin" / "xdg-email").c_str(), 0755);
    }
    // Runs before the members are destroyed, so the mail folder is removed while XDG_CACHE_HOME
    // still points at the temporary cache.
    ~ReportMailTest() override { RemoveReportMailFolder(); }

    // Builds a complete request that succeeds unless a test alters it. The request only points at
    // model_, so it must not outlive the fixture, and a further call replaces the model that an
    // earlier request refers to.
    ReportMailRequest Request(const QString& name) {
        ReportBuilder b;
        b.AddElement("Bath", "Tub", 250, nullptr);
        model_ = b.Finish();
        ReportMailRequest r;
        r.model = &model_;
        r.customerName = name;
        // Writes some bytes rather than an empty file, because the stub reports an empty
        // attachment as missing.
        r.saveProject = [](const fs::path& file) {
            writeFile(file, "TESSAVOPROJECT");
            return true;
        };
        r.capture = [](float) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::gray);
            return image;
        };
        return r;
    }

    // Sends and waits for the result (the event loop delivers it).
    std::optional<MailResult> SendAndWait(const ReportMailRequest& request) {
        // Returns nullopt when the send is refused at the start, in which case no result is
        // awaited. Otherwise it waits up to ten seconds, and a timeout is recorded as a test
        // failure.
        std::optional<MailResult> result;
        if (!SendReportMail(request, [&](const MailResult& r) { result = r; })) return std::nullopt;
        QElapsedTimer clock;
        clock.start();
        while (!result && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns at once when nothing is pending, so the short sleep keeps the
            // loop from spinning at full load.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(result.has_value()) << "xdg-email did not finish";
        return result;
    }

    // Splits the recorded bytes at the NULs. Arguments may contain spaces or line breaks but never
    // a NUL, so their limits stay exact. The stub empties its file at each start, so these are the
    // arguments of the latest run.
    std::vector<std::string> StubArgs() {
        std::vector<std::string> args;
        const std::string bytes = readFile(stubDir_ / "args");
        std::size_t start = 0;
        for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
            args.push_back(bytes.substr(start, nul - start));
        return args;
    }

    // The declaration order matters: the folders must exist before the ScopedEnv members take
    // their paths, and the variables are restored before the folders go.
    TempDir stubDir_;
    TempDir cacheDir_;
    ScopedEnv path_;
    ScopedEnv stubEnv_;
    ScopedEnv cache_;
    ReportModel model_;
    tessavo::ui::ScriptedDialogs dialogs_;
};

}  // namespace

// The base name is trimmed and put in lower case, Polish letters become plain ones and inner
// spaces become underscores. Digits, hyphens and underscores stay, and other characters are
// dropped. Thus "../../etc/passwd" loses its dots and slashes and cannot lead out of the folder. A
// name with nothing usable gives an empty base.
TEST(ReportMailNames, BaseNameFromTheCustomersName) {
    struct Case {
        QString name;
        const char* base;
    } const cases[] = {
        {QString(), ""},
        {QStringLiteral("  Biuro Projektowe "), "biuro_projektowe"},
        {QStringLiteral("Zażółć Gęślą"), "zazolc_gesla"},
        {QStringLiteral("ŹDŹBŁO Ćma"), "zdzblo_cma"},
        {QStringLiteral("../../etc/passwd"), "etcpasswd"},
        {QStringLiteral("\t\x01Jan-Nowak_2\n"), "jan-nowak_2"},
        {QStringLiteral("€$%&*()"), ""},
        {QStringLiteral("日本"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeMailBaseName(c.name), c.base) << c.name.toStdString();
}

// Unlike the base name, the subject keeps outer spaces and capitals. Without a name the comma goes
// too.
TEST(ReportMailNames, SubjectKeepsTheNameAsTyped) {
    EXPECT_EQ(MailSubject(QString()), QStringLiteral("Sending the project"));
    EXPECT_EQ(MailSubject(QStringLiteral("  Biuro Projektowe ")),
              QStringLiteral("Sending the project,   Biuro Projektowe "));
}

TEST_F(ReportMailTest, HandsTheFourFilesAndTheSubjectToXdgEmail) {
    const auto result = SendAndWait(Request(QStringLiteral("  Biuro Projektowe ")));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->sent);
    const fs::path folder = CurrentReportMailFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.parent_path(), cacheDir_.path() / "tessavo");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits. Mode 0700 keeps the customer's files closed to other
    // users.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The order is part of the check. The subject must arrive as one argument despite its spaces.
    const std::vector<std::string> expected = {
        "--utf8", "--subject", "Sending the project,   Biuro Projektowe ",
        "--attach", (folder / "biuro_projektowe_report.htm").string(),
        "--attach", (folder / "biuro_projektowe_project.tvo").string(),
        "--attach", (folder / "biuro_projektowe_screen.jpg").string(),
        "--attach", (folder / "rubeta_logo.jpg").string()};
    EXPECT_EQ(StubArgs(), expected);
    // The stub tested each attachment while it ran, so this shows that the files were complete
    // before the mail program started.
    EXPECT_EQ(readFile(stubDir_ / "files").find("missing"), std::string::npos) << readFile(stubDir_ / "files");
    EXPECT_NE(readFile(folder / "biuro_projektowe_report.htm").find("biuro_projektowe_screen.jpg"), std::string::npos);

    // The files stay for the mail program; the text says where.
    EXPECT_TRUE(fs::exists(folder / "rubeta_logo.jpg"));
    EXPECT_TRUE(result->text.contains(QString::fromStdString(folder.string())));
    EXPECT_TRUE(result->text.contains(QStringLiteral("mailto:")));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, result->text);

    // The next send removes them.
    ASSERT_TRUE(SendAndWait(Request(QString())));
    // folder still holds the path of the first send, so its absence shows that the cleanup
    // happened and that the second send uses another folder.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(StubArgs().at(2), "Sending the project");
    // An empty customer name leaves an empty base, so the file name starts with the underscore.
    // Index 4 is the value after the first --attach.
    EXPECT_EQ(StubArgs().at(4), (CurrentReportMailFolder() / "_report.htm").string());
}

// Codes 2 and 5 share a text, and unknown codes put their number into it. Code 4 alone leaves open
// whether the message went out, yet its files are removed as well.
TEST_F(ReportMailTest, FailuresOfXdgEmailAreSaidAndTheFilesGo) {
    struct Case {
        const char* exitCode;
        const char* text;
    } const cases[] = {
        {"1", "Unidentified error (1). No message was sent."},
        {"2", "One or more files could not be located. No message was sent."},
        {"3", "No mail program was found. No message was sent."},
        {"4", "One or more unspecified errors occurred while sending the message. It is not known if the message was sent."},
        {"5", "One or more files could not be located. No message was sent."},
        {"7", "Unidentified error (7). No message was sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // The stub exits with this value. The variable is restored at the end of each pass.
        ScopedEnv exitCode("MAIL_STUB_EXIT", c.exitCode);
        const auto result = SendAndWait(Request(QStringLiteral("Jan")));
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->sent);
        EXPECT_EQ(result->text, QString::fromLatin1(c.text));
        // The recorder gathers messages over all passes, so only the last one belongs to this
        // case.
        EXPECT_EQ(dialogs_.messages().back().text, result->text);
        EXPECT_TRUE(CurrentReportMailFolder().empty());
    }
    // Equality with a default-made iterator means that the folder is empty. The tessavo folder
    // itself remains.
    EXPECT_EQ(fs::directory_iterator(cacheDir_.path() / "tessavo"), fs::directory_iterator());
}

TEST_F(ReportMailTest, NoMailProgramSaysSo) {
    // Replaces the fixture's PATH with a folder that does not exist, so not even the stub can be
    // found. No process ran, hence the exit code of -1 below, while the text is the same as for
    // exit code 3.
    ScopedEnv noStub("PATH", (stubDir_.path() / "nothing-here").string());
    const auto result = SendAndWait(Request(QStringLiteral("Jan")));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->sent);
    EXPECT_EQ(result->exitCode, -1);
    EXPECT_EQ(result->text, QStringLiteral("No mail program was found. No message was sent."));
    EXPECT_TRUE(CurrentReportMailFolder().empty());
}

// Saving to disk tolerates a missing screenshot, but mailing does not: without the project or the
// picture the send returns false, shows a message and never calls back.
TEST_F(ReportMailTest, AFileThatCannotBeWrittenStopsBeforeTheMailProgram) {
    for (int missing = 0; missing < 2; ++missing) {
        ReportMailRequest request = Request(QStringLiteral("Jan"));
        if (missing == 0) request.saveProject = nullptr;  // no document
        else request.capture = nullptr;                    // no view
        EXPECT_FALSE(SendReportMail(request, [](const MailResult&) { ADD_FAILURE() << "no mail expected"; }));
        ASSERT_FALSE(dialogs_.messages().empty());
        EXPECT_EQ(dialogs_.messages().back().textNumber, 57);
        // The stub creates this file as its first act, so its absence proves that the stub was not
        // started.
        EXPECT_FALSE(fs::exists(stubDir_ / "args"));
        EXPECT_TRUE(CurrentReportMailFolder().empty());
    }
    EXPECT_EQ(fs::directory_iterator(cacheDir_.path() / "tessavo"), fs::directory_iterator());
}

TEST_F(ReportMailTest, TraceLinesNameNeitherTheCustomerNorTheFiles) {
    ScopedEnv trace("TESSAVO_TRACE", "1");
    testing::internal::CaptureStderr();
    const auto result = SendAndWait(Request(QStringLiteral("Kowalski")));
    // Fetched before the ASSERT below, which may leave the test early, so that stderr is not left
    // redirected.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result);
    EXPECT_NE(err.find("[reports]"), std::string::npos) << "trace lines were written";
    // The first letter is left out so that the search finds both the typed "Kowalski" and the
    // lower-case form used in file names.
    EXPECT_EQ(err.find("owalski"), std::string::npos) << err;
}

// With three paths the call does nothing, not even report a failure. Events are processed once so
// that a queued callback would have its chance to show.
TEST(ReportMailSend, OnlyExactlyFourAttachmentsAreSent) {
    bool called = false;
    SendMapiMail(QStringLiteral("s"), QString(), false, {"/a", "/b", "/c"}, [&](const MailResult&) { called = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
