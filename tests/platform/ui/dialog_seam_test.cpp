// Message boxes and file dialogs through the scripted seam, with no
// QApplication at all (the headless case).
#include "platform/ui/DialogSeam.h"

#include "platform/ui/FileDialog.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using tessavo::ui::AbortRetryIgnoreBox;
using tessavo::ui::ChooseOpenFile;
using tessavo::ui::ChooseSaveFile;
using tessavo::ui::FileDialogKind;
using tessavo::ui::MessageAnswer;
using tessavo::ui::MessageStyle;
using tessavo::ui::QuestionBox;
using tessavo::ui::ScriptedDialogs;

TEST(DialogSeam, ScriptedAnswerReachesTheCallerWithTextAndCaption) {
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::No);
    dialogs.answerNext(MessageAnswer::Yes);

    EXPECT_FALSE(QuestionBox(232, 233));
    EXPECT_TRUE(QuestionBox(42));

    const auto asked = dialogs.messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].style, MessageStyle::Question);
    EXPECT_EQ(asked[0].textNumber, 232);
    EXPECT_EQ(asked[0].captionNumber, 233);
    EXPECT_EQ(asked[0].text, "Do you want to exit without saving the changes?");
    EXPECT_EQ(asked[0].caption, "ATTENTION");
    // Caption 12 unless a caller says otherwise.
    EXPECT_EQ(asked[1].captionNumber, 12);
    EXPECT_EQ(asked[1].caption, _TLUM.GetText(12));
    EXPECT_EQ(asked[1].text, _TLUM.GetText(42));
    EXPECT_TRUE(dialogs.unscripted().empty());
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST(DialogSeam, OneButtonBoxesTakeNoScriptedAnswer) {
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::Retry);

    tessavo::ui::InformationBox(96);
    tessavo::ui::ErrorBox(19);
    tessavo::ui::PlainBox(85);
    // The answer meant for the abort/retry/ignore box is still there for it.
    EXPECT_EQ(AbortRetryIgnoreBox(341, 340), MessageAnswer::Retry);

    const auto asked = dialogs.messages();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].style, MessageStyle::Information);
    EXPECT_EQ(asked[1].style, MessageStyle::Error);
    EXPECT_EQ(asked[2].style, MessageStyle::Plain);
    EXPECT_EQ(asked[3].style, MessageStyle::AbortRetryIgnore);
    EXPECT_EQ(asked[3].text, "The program has detected a problem with your Internet connection!");
    EXPECT_EQ(asked[3].caption, "No Internet connection!");
}

TEST(DialogSeam, UnscriptedQuestionsGetTheDefaultAndAreListed) {
    ScriptedDialogs dialogs;
    EXPECT_FALSE(QuestionBox(232, 233));
    EXPECT_EQ(AbortRetryIgnoreBox(341, 340), MessageAnswer::Abort);
    const auto missing = dialogs.unscripted();
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].textNumber, 232);
    EXPECT_EQ(missing[1].textNumber, 341);
}

TEST(DialogSeam, ComposedTextsKeepTheNumberTheyCameFrom) {
    ScriptedDialogs dialogs;
    const QString text = _TLUM.GetText(22) + ".\n" + _TLUM.GetText(25);
    tessavo::ui::ShowMessageText(MessageStyle::Error, text, 12, 22);
    const auto asked = dialogs.messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "An error has occurred while loading.\nThe file is corrupted");
    EXPECT_EQ(asked[0].textNumber, 22);
}

TEST(DialogSeam, CaptionsThatAreNoNumberedText) {
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::Yes);
    const QString overwrite = _TLUM.GetText(244) + "\r\n" + _TLUM.GetText(325);
    EXPECT_EQ(tessavo::ui::ShowMessageCaptioned(MessageStyle::Question, overwrite, "Info", 244),
              MessageAnswer::Yes);
    tessavo::ui::ShowMessageText(MessageStyle::Information, _TLUM.GetText(18), -1, 18);
    const auto asked = dialogs.messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Info");
    EXPECT_EQ(asked[0].captionNumber, -1);
    EXPECT_EQ(asked[0].text, "A project with this name already exists!\r\nDo you want to overwrite?");
    EXPECT_EQ(asked[1].caption, QString());
    EXPECT_EQ(asked[1].captionNumber, -1);
}

TEST(DialogSeam, ScriptedFileDialogs) {
    ScriptedDialogs dialogs;
    dialogs.pickNextFile("/tmp/room.tvo");
    dialogs.cancelNextFile();

    const auto opened = ChooseOpenFile(_TLUM.GetText(20), "Projects (*.tvo)", "/home");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, std::filesystem::path("/tmp/room.tvo"));
    EXPECT_FALSE(ChooseSaveFile(_TLUM.GetText(17), "Projects (*.tvo)", "tvo", {}, "room.tvo"));
    // Nothing left: cancelled.
    EXPECT_FALSE(ChooseOpenFile("t", "f"));

    const auto asked = dialogs.fileDialogs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
    EXPECT_EQ(asked[0].title, "Load the project...");
    EXPECT_EQ(asked[0].directory, std::filesystem::path("/home"));
    EXPECT_EQ(asked[1].kind, FileDialogKind::Save);
    EXPECT_EQ(asked[1].defaultSuffix, "tvo");
    EXPECT_EQ(asked[1].fileName, std::filesystem::path("room.tvo"));
}

// A save dialog given no folder starts where the person's projects are,
// then where the last file of its kind went; never in the working folder.
TEST(DialogSeam, SaveDialogsStartInTheProjectsFolderThenTheLastOneUsed) {
    tessavo::test::TempDir dir;
    tessavo::test::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    std::filesystem::create_directories(dir / "reports");
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(dir / "reports" / "offer.htm");
    dialogs.cancelNextFile();
    dialogs.cancelNextFile();
    dialogs.cancelNextFile();

    ASSERT_TRUE(ChooseSaveFile("t", "Html (*.htm)", "htm"));
    EXPECT_FALSE(ChooseSaveFile("t", "Html (*.htm)", "htm"));
    EXPECT_FALSE(ChooseSaveFile("t", "Pdf (*.pdf)", "pdf"));
    EXPECT_FALSE(ChooseSaveFile("t", "Pdf (*.pdf)", "pdf", dir / "given"));

    const auto asked = dialogs.fileDialogs();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].directory, dir / "data" / "tessavo");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "tessavo"));
    EXPECT_EQ(asked[1].directory, dir / "reports") << "the last folder of its kind";
    EXPECT_EQ(asked[2].directory, dir / "data" / "tessavo") << "another kind";
    EXPECT_EQ(asked[3].directory, dir / "given");
}

TEST(DialogSeam, ScriptsNestAndRestoreTheBackendBefore) {
    ScriptedDialogs outer;
    outer.answerNext(MessageAnswer::Yes);
    {
        ScriptedDialogs inner;
        inner.answerNext(MessageAnswer::No);
        EXPECT_FALSE(QuestionBox(232));
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    EXPECT_TRUE(QuestionBox(232));
    EXPECT_EQ(outer.messages().size(), 1u);
}

TEST(DialogSeam, WorkerThreadsUseTheSameScript) {
    ScriptedDialogs dialogs;
    constexpr int kThreads = 8;
    for (int i = 0; i < kThreads; ++i) dialogs.answerNext(MessageAnswer::Ignore);
    std::atomic<int> ignored{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i) {
        workers.emplace_back([&] {
            if (AbortRetryIgnoreBox(341, 340) == MessageAnswer::Ignore) ++ignored;
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(ignored.load(), kThreads);
    EXPECT_EQ(dialogs.messages().size(), static_cast<size_t>(kThreads));
}

TEST(DialogSeam, WithoutScriptOrApplicationBoxesAnswerTheirDefault) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // No backend installed: the built-in one runs headless.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QuestionBox(232, 233));
    EXPECT_EQ(AbortRetryIgnoreBox(341, 340), MessageAnswer::Abort);
    EXPECT_EQ(tessavo::ui::ShowMessage(MessageStyle::Information, 96), MessageAnswer::Ok);
    EXPECT_FALSE(ChooseOpenFile("t", "f"));
    const std::string err = testing::internal::GetCapturedStderr();
    // The text still reaches the terminal.
    EXPECT_NE(err.find("Database unavailable"), std::string::npos);
    EXPECT_NE(err.find("ATTENTION"), std::string::npos);
}

}  // namespace
