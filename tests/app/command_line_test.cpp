// The command line: projects and links found in a command text, the
// program's own options, and the small conversions of the shell.
#include "app/MainForm.h"
#include "app/Program.h"
#include "app/ProjectManager.h"
#include "app/ViewInput.h"
#include "app/ViewPanel.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <filesystem>

namespace {

using tessavo::test::TempDir;

QString q(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

class CommandLine : public ::testing::Test {
protected:
    CommandLine() {
        tessavo::test::writeFile(dir / "room.tvo", "TVO");
        tessavo::test::writeFile(dir / "my room.tvo", "TVO");
        std::filesystem::create_directories(dir / "folder.tvo");
    }
    QString parse(const QString& text) {
        ProjectManager pm;
        pm.ParseCommandLine(text);
        return pm.HasProjectFile() ? pm.GetProjectFile() : QStringLiteral("<none>");
    }
    TempDir dir;
};

TEST_F(CommandLine, FindsFilesAndLinks) {
    const QString room = q(dir / "room.tvo");
    const QString spaced = q(dir / "my room.tvo");
    struct Case {
        const char* what;
        QString text;
        QString project;
    };
    const Case cases[] = {
        {"a file", room, room},
        {"a file in quotes with blanks around", "  \"" + room + "\"\t", room},
        {"a file whose name has a blank", "\"" + spaced + "\"", spaced},
        {"a missing file", q(dir / "gone.tvo"), "<none>"},
        {"a folder is no file", q(dir / "folder.tvo"), "<none>"},
        {"nonsense", "hello world and more", "<none>"},
        {"empty", "", "<none>"},
        {"link with ://", "qiv3d://example.com/p/room.tvo", "http://example.com/p/room.tvo"},
        {"link word in capitals with :", "QIV3D:example.com/p/room.tvo", "http://example.com/p/room.tvo"},
        {"a final slash means nothing", "qiv3d://example.com/p/", "http://example.com/p"},
        {"link word and :// alone", "qiv3d://   ", "<none>"},
        {"link word, : and three slashes", "qiv3d:///  ", "<none>"},
        {"nine characters or fewer", "qiv3d:a/b", "<none>"},
        {"after a question mark", "open?qiv3d://h.example/x", "http://h.example/x"},
        {"after an ampersand", "a=1&qiv3d://h.example/y", "http://h.example/y"},
        {"after a backslash", "C:\\qiv3d://h.example/z", "http://h.example/z"},
        {"after a quote", "\"qiv3d://h.example/w\"", "http://h.example/w"},
        {"after blanks only: not split", "open qiv3d://h.example/v", "<none>"},
        {"the later link wins", "qiv3d://a.example/1?qiv3d://b.example/2", "http://b.example/2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text), c.project) << c.what;
    }
}

TEST_F(CommandLine, RelativeFilesAreKeptWithTheirWholePath) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(q(dir.path())));
    EXPECT_EQ(parse("room.tvo"), q(dir / "room.tvo"));
    QDir::setCurrent(before);
}

TEST_F(CommandLine, TheInstanceKeepsItsProjectUntilCleared) {
    ProjectManager* pm = ProjectManager::GetInstance();
    pm->Clear();
    pm->ParseCommandLine(q(dir / "room.tvo"));
    pm->ParseCommandLine("nonsense that names nothing");
    EXPECT_TRUE(pm->HasProjectFile());
    EXPECT_EQ(pm->GetProjectFile(), q(dir / "room.tvo"));
    pm->Clear();
    EXPECT_FALSE(pm->HasProjectFile());
    EXPECT_TRUE(pm->GetProjectFile().isEmpty());
    ProjectManager::FreeInstance();
}

TEST_F(CommandLine, OnlyExistingProjectFilesPassTheServiceCheck) {
    tessavo::test::writeFile(dir / "notes.txt", "x");
    tessavo::test::writeFile(dir / "UPPER.TVO", "x");
    std::filesystem::create_symlink(dir / "room.tvo", dir / "link.tvo");
    struct Case {
        QString path;
        bool ok;
    };
    const Case cases[] = {
        {q(dir / "room.tvo"), true},
        {q(dir / "UPPER.TVO"), true},
        {q(dir / "notes.txt"), false},
        {q(dir / "folder.tvo"), false},
        {q(dir / "gone.tvo"), false},
        {"room.tvo", false},  // relative: whose folder?
        {q(dir / "link.tvo"), false},  // a link, even to a project
        {"http://example.com/room.tvo", false},
        {"/dev/null", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAcceptableProjectPath(c.path), c.ok) << c.path.toStdString();
}

TEST(CommandPieces, SplitAndJoin) {
    EXPECT_EQ(SplitCommandPieces("  a b&c?\"d\\  e"), (QStringList{"a b", "c", "d", "e"}));
    EXPECT_EQ(SplitCommandPieces("&&??"), QStringList{});
    EXPECT_EQ(JoinCommandArguments({"createdCopy"}), "createdCopy");
    EXPECT_EQ(JoinCommandArguments({"/home/me/my room.tvo", "x"}), "\"/home/me/my room.tvo\" x");
    EXPECT_EQ(TrimBlanksAndControls("\t\r\n createdCopy \n"), "createdCopy");
}

TEST(ProgramOptions, ServerAddressAndTheRest) {
    struct Case {
        QStringList args;
        bool ok;
        std::string root;
        QString command;
    };
    const Case cases[] = {
        {{"--server", "http://127.0.0.1:8123"}, true, "http://127.0.0.1:8123", ""},
        {{"--server=https://cat.example/base/", "room.tvo"}, true, "https://cat.example/base", "room.tvo"},
        {{"createdCopy"}, true, "", "createdCopy"},
        {{"file:///home/me/my%20room.tvo"}, true, "", "\"/home/me/my room.tvo\""},
        {{"--server"}, false, "", ""},
        {{"--server", "ftp://x"}, false, "", ""},
        {{"--server", "http://"}, false, "", ""},
        {{"--server", "http://u:p@host/"}, false, "", ""},
        {{"--server", "http://host:99999"}, false, "", ""},
    };
    for (const Case& c : cases) {
        const ProgramOptions o = ParseProgramOptions(c.args);
        EXPECT_EQ(o.error.isEmpty(), c.ok) << c.args.join(' ').toStdString() << ": " << o.error.toStdString();
        if (!c.ok) continue;
        EXPECT_EQ(o.server.has_value(), !c.root.empty());
        if (o.server) {
            EXPECT_EQ(o.server->ServerRoot(), c.root);
            EXPECT_EQ(o.server->configPage, "config.php");  // the default page stays
        }
        EXPECT_EQ(o.commandText, c.command);
    }
    EXPECT_TRUE(ParseProgramOptions({"--help"}).help);
}

TEST(ProgramOptions, OnlyCreatedCopyStartsBesideARunningCopy) {
    EXPECT_TRUE(RunsAsCopy("createdCopy"));
    EXPECT_TRUE(RunsAsCopy("  CREATEDCOPY \t"));
    EXPECT_FALSE(RunsAsCopy("createdCopy room.tvo"));
    EXPECT_FALSE(RunsAsCopy(""));
}

TEST(ViewInput, VirtualKeysOfTheKeyTables) {
    struct Case {
        int qtKey;
        bool keypad;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_Escape, false, 27}, {Qt::Key_Left, false, 37}, {Qt::Key_Up, false, 38},
        {Qt::Key_Right, false, 39},  {Qt::Key_Down, false, 40}, {Qt::Key_Delete, false, 46},
        {Qt::Key_8, true, 104},      {Qt::Key_2, true, 98},     {Qt::Key_7, true, 103},
        {Qt::Key_8, false, 56},      {Qt::Key_P, false, 80},    {Qt::Key_N, false, 78},
        {Qt::Key_W, false, 87},      {Qt::Key_F1, false, 112},  {Qt::Key_F6, false, 117},
        {Qt::Key_Space, false, 32},  {Qt::Key_Launch0, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tessavo::app::VirtualKeyOf(c.qtKey, c.keypad), c.vk) << c.qtKey;
}

TEST(ViewPanelFormat, SampleFallbackSteps) {
    EXPECT_EQ(ViewPanel::FallbackSamples(4), 2);
    EXPECT_EQ(ViewPanel::FallbackSamples(2), 0);
    EXPECT_EQ(ViewPanel::FallbackSamples(0), 0);
    struct Case {
        int wanted;
        int max;
        int got;
    };
    for (const Case& c : {Case{4, 8, 4}, Case{4, 4, 4}, Case{4, 3, 2}, Case{4, 1, 0}, Case{4, 0, 0}, Case{2, 1, 0}}) {
        EXPECT_EQ(ViewPanel::SamplesWithin(c.wanted, c.max), c.got) << c.wanted << " within " << c.max;
    }
    const QSurfaceFormat f = ViewPanel::RequestedFormat(4);
    EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_EQ(f.depthBufferSize(), 24);
    EXPECT_EQ(f.stencilBufferSize(), 8);
    EXPECT_EQ(f.samples(), 4);
}

TEST(AreaTexts, TwoDecimalsAndTheUnit) {
    EXPECT_EQ(TTessavoMainForm1::FormatArea(0), "0.00 m2");
    EXPECT_EQ(TTessavoMainForm1::FormatArea(12.5), "12.50 m2");
    EXPECT_EQ(TTessavoMainForm1::FormatArea(3.14159), "3.14 m2");
    EXPECT_EQ(TTessavoMainForm1::FormatArea(-1), "-1.00 m2");
}

}  // namespace
