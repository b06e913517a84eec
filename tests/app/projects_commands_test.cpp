// The open and save commands without widgets: a document without renderer, a
// recording main window and scripted dialogs. Files of every kind the reader
// refuses give their result and text and leave the open project (its walls,
// name and changes) as it was; a cancelled dialog too; a project of another
// element database is read again from its start once the person agrees; the
// start-up project; saving adds ".tvo" to any other name, keeps the old file
// when it cannot write, and what it saved opens again the same.
#include "app/commands/Projects.h"

#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "platform/ui/DialogSeam.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/document_fixture.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/temp_dir.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"
#include "tests/document/document_access.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <fstream>
#include <optional>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using namespace projectbytes;
using tessavo::app::ProjectCommands;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

// The database id the fixture's document carries and ValidFile writes by default, so such a file
// opens without question 24; a file written with 12 brings that question up.
constexpr std::int32_t kDatabase = 77;

// Stands in for the main window: calls are counted or their last value kept, and the tests set the
// plain fields to decide what the commands get back. Nothing resets the counters, so a test that
// opens several times compares with values noted before or with running totals.
class RecordingProjectsWindow : public tessavo::app::TProjectsWindow {
public:
    void ShowWaitWindow(int textNumber) override { waitTexts.push_back(textNumber); }
    void HideWaitWindow() override { ++waitHidden; }
    void HidePopupForm() override { ++popupsHidden; }
    QString ProjectName() const override { return name; }
    void ShowProjectName(const QString& n) override {
        name = n;
        ++namesShown;
    }
    QString ProjectNameProposal() const override { return proposal; }
    // Gives the start-up project out once: the copy is returned and the field emptied, so the next
    // open goes to the file dialog instead of the same path again.
    std::optional<QString> TakeStartupProject() override {
        std::optional<QString> p = startup;
        startup.reset();
        return p;
    }
    bool EditingActive() const override { return editing; }
    void UpdateRulers() override { ++rulers; }
    void EnterEditingMode() override { ++editingModes; }
    void PostNewProject() override { ++newProjects; }
    void HoldInputBehindWaitWindow(bool hold) override { inputHeld = hold; }
    void HoldScene(bool hold) override { sceneHeld = hold; }
    void RepaintView() override { ++frames; }
    void EndEditorTool() override { ++toolsEnded; }

    int toolsEnded = 0;
    QString name = QStringLiteral("Project Name");
    QString proposal = QStringLiteral("Project Name");
    std::optional<QString> startup;
    // False plays the first run, before any editing, when a start-up project that fails to open
    // must lead to PostNewProject; true plays a program already in use.
    bool editing = true;
    std::vector<int> waitTexts;
    bool inputHeld = false;
    bool sceneHeld = false;
    int frames = 0;
    int waitHidden = 0, popupsHidden = 0, namesShown = 0, rulers = 0, editingModes = 0, newProjects = 0;
};

// Bytes of a complete version 105 project: four walls from Room() and the asked number of
// elements. Each element carries the id, name and code of the fixture's only catalogue entry, and
// their fourth values differ (1000, 1500, ...). Passing another database id makes an otherwise
// good file foreign.
std::string ValidFile(std::int32_t database = kDatabase, int elements = 1) {
    std::vector<Element> list;
    for (int i = 0; i < elements; ++i) list.emplace_back(7, "Basin", "B-1", 1000.0f + 500.0f * i, 800.0f);
    return Header(105, database) + Str("WALLS_DATA") + Walls(105, Room()) + Elements(105, list) + Reflection(0.9f);
}

// The members' order matters: data_ builds its path from dir, and projects is bound to doc and
// window, so each must be declared after what it uses.
class ProjectCommandsTest : public ::testing::Test {
protected:
    // XDG_DATA_HOME points into the temporary folder, so the projects folder that the commands
    // create lands in dir/data/tessavo and not in the home of whoever runs the tests.
    ProjectCommandsTest() : data_("XDG_DATA_HOME", (dir / "data").string()) {
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        auto* basin = new TElement;
        basin->GetBaseData()->Id = 7;
        basin->GetBaseData()->Name = "Basin";
        basin->GetBaseData()->SyncCode = "B-1";
        db->Elements->Add(basin);
        // The catalogue is filled before this move, since db is empty afterwards.
        doc.Services().SetElementDatabase(std::move(db));
        doc.SetHost(&host);
        // An open project with changes: a triangle of walls.
        TWalls* w = TObjectsManagerTestAccess::Walls(doc);
        // Three walls on purpose: Room() in a test file has four, so the segment count alone tells
        // whether the old project or the opened one is in the document.
        w->AddSegment(doctest::P(0, 0), doctest::P(2000, 0), 0, 100, 2500, 0);
        w->AddSegment(doctest::P(2000, 0), doctest::P(0, 2000), 0, 100, 2500, 0);
        w->AddSegment(doctest::P(0, 2000), doctest::P(0, 0), 0, 100, 2500, 0);
        // With changes pending, an open first asks question 232; tests that don't want it call
        // ClearModified, and the others must queue an answer for it.
        TObjectsManagerTestAccess::MarkModified(doc);
        // Differs from the window's default name, so a name put back to the default would be
        // noticed as well as one taken from a refused file.
        window.name = QStringLiteral("triangle");
    }
    // Binary mode keeps the bytes as given. The stream is a temporary and closes at the end of its
    // statement, so the file is complete before its path is returned and can be resized or opened
    // at once.
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The numbers of the messages shown, in order, so one comparison checks which texts came up,
    // how often and in what sequence.
    std::vector<int> TextNumbers(const ScriptedDialogs& dialogs) const {
        std::vector<int> out;
        for (const auto& m : dialogs.messages()) out.push_back(m.textNumber);
        return out;
    }

    TempDir dir;
    ScopedEnv data_;
    TObjectsManager doc;
    doctest::RecordingDocumentHost host;
    RecordingProjectsWindow window;
    ProjectCommands projects{doc, window};
};

TEST_F(ProjectCommandsTest, EveryResultShowsItsTextAndARefusedFileChangesNothing) {
    // The reasons, each after the file's name.
    const QString corrupted = _TLUM.GetText(25);
    const QString newer = _TLUM.GetText(23);
    const QString tooManyWalls = _TLUM.GetText(369).arg(kMaxWallsBlockSegments);
    // Walls standing apart, or crossing each other's ends where they meet.
    std::vector<Wall> apart, crossing;
    // The bound is inclusive, giving one wall more than the limit. They stand in rows of 100, 200
    // apart, with 1000 between rows: wall 0 runs from (0, 0) to (100, 300), wall 101 from (200,
    // 1000) to (300, 1300). None touch, so the listed count itself is over the limit.
    for (int i = 0; i <= kMaxWallsBlockSegments; ++i)
        apart.emplace_back(200.0 * (i % 100), 1000.0 * (i / 100), 200.0 * (i % 100) + 100, 1000.0 * (i / 100) + 300);
    // Only 32 walls are listed, all on one line. Wall i starts at 10 * i, inside the i walls
    // before it, and each such start cuts one more piece: 32 + (0 + 1 + ... + 31) = 32 + 496 =
    // 528. The limit must therefore hold for the walls after cutting, not just for the number in
    // the file.
    for (int i = 0; i < 32; ++i) {
        crossing.emplace_back(10.0 * i, 0, 10.0 * i + 150'000, 0);  // each starts inside all before it: 528 walls
        crossing.back().split = 1;
    }
    // Everything but the walls is in order, with the matching database and no elements, so a
    // refusal can only come from the walls.
    const auto withWalls = [](const std::vector<Wall>& walls) {
        return Header(105, kDatabase) + Str("WALLS_DATA") + Walls(105, walls) + Elements(105, {});
    };
    struct Case {
        const char* what;
        std::optional<std::string> name;  // nothing: the dialog is cancelled
        std::string bytes;
        int result;
        // Empty for results -4, -5 and -6, which end without the error message; -1 and -2 may
        // share a text, so the result is checked separately.
        std::optional<QString> text;  // the error shown, if any
    };
    const std::vector<Case> cases = {
        {"more walls than a project holds", "walls.tvo", withWalls(apart), -1, tooManyWalls},
        {"walls that cut into more than a project holds", "cuts.tvo", withWalls(crossing), -1, tooManyWalls},
        {"empty file", "empty.tvo", "", -1, corrupted},
        {"not a .tvo name", "room.dat", ValidFile(), -1, corrupted},
        {"cut inside the header", "cut.tvo", ValidFile().substr(0, 40), -1, corrupted},
        {"wrong magic", "magic.tvo", Header(105, kDatabase, 1.0f, 0, 0, "SOMETHINGELSEXX") + Str("WALLS_DATA"), -2,
         corrupted},
        {"newer version", "newer.tvo", Header(106, kDatabase) + Str("WALLS_DATA"), -3, newer},
        {"other database, declined", "other.tvo", ValidFile(12), -4, std::nullopt},
        {"no walls block", "nowalls.tvo", Header(105, kDatabase) + Str("ELEMS_DATA") + I32(0), -5, std::nullopt},
        {"dialog cancelled", std::nullopt, "", -6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh dialogs for each case, so neither messages nor unused answers carry over into the
        // next one.
        ScriptedDialogs dialogs;
        dialogs.answerNext(MessageAnswer::Yes);  // go on without saving the changes
        fs::path file;
        // Declared outside the branch because the expected message quotes the path. It stays empty
        // for the cancelled dialog, whose case has no text to compare.
        if (c.name)
            dialogs.pickNextFile(file = Write(*c.name, c.bytes));
        else
            dialogs.cancelNextFile();
        // Noted to compare the address later: a reader that replaced the walls object before
        // failing would show up even if the new one also held three walls.
        const TWalls* walls = doc.Edits().Model().Walls();
        const int editingModes = window.editingModes;
        const int rulers = window.rulers;

        EXPECT_EQ(projects.onOpenProjectLabelClick(), c.result);

        // The order is part of the check: 232 about the unsaved changes, then 24 about the
        // database or 22 with the error. A declined database gives {232, 24}, a damaged file {232,
        // 22}, a cancelled dialog just {232}.
        std::vector<int> expected{232};
        if (c.result == -4) expected.push_back(24);  // asked, and declined (the default answer)
        if (c.text) expected.push_back(22);
        EXPECT_EQ(TextNumbers(dialogs), expected);
        if (c.text) {
            EXPECT_EQ(dialogs.messages().back().text, _TLUM.GetText(22) + QStringLiteral(".\n") +
                                                          QFile::decodeName(file.c_str()) + QStringLiteral(": ") + *c.text);
        }
        // The open project stays, with its name and its changes.
        EXPECT_EQ(doc.Edits().Model().Walls(), walls);
        EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 3);
        EXPECT_TRUE(doc.Edits().Modified());
        EXPECT_EQ(window.name, QStringLiteral("triangle"));
        // Editing mode is entered once per attempt even when the file is refused or the dialog
        // cancelled, while the rulers are updated only when a project really opened.
        EXPECT_EQ(window.editingModes, editingModes + 1);
        EXPECT_EQ(window.rulers, rulers);
        EXPECT_FALSE(doc.Edits().Model().AcceptDatabaseMismatch());
        // A file refused from the dialog while editing runs must not start a new room in place of
        // the open project.
        EXPECT_EQ(window.newProjects, 0);
    }
    // The pop-up is hidden once per attempt, the cancelled one included, so the total equals the
    // number of cases.
    EXPECT_EQ(window.popupsHidden, static_cast<int>(cases.size()));
}

// Opening runs on the GUI thread: a huge file must be refused by its header
// or its size at once, not read whole first.
TEST_F(ProjectCommandsTest, AHugeFileIsRefusedAtOnceByItsHeaderOrItsSize) {
    // Writes the real bytes first and then stretches the file, so everything after them reads as
    // zeros.
    const auto sparse = [&](const std::string& name, const std::string& start, std::uintmax_t size) {
        const fs::path file = Write(name, start);
        fs::resize_file(file, size);  // holes: no disk space taken
        return file;
    };
    const QString corrupted = _TLUM.GetText(25);
    struct Case {
        const char* what;
        fs::path file;
        int result;
        QString text;
    };
    const std::uintmax_t big = 3ull << 29;  // 1.5 GiB
    // The results show the order of the checks: zeros give -2 for the header although that file is
    // also far too big, so the header comes before the size. With a valid header the size decides,
    // and the last case, a single byte over, pins the limit exactly. An empty text stands for the
    // message about the size.
    const Case cases[] = {
        {"zeros", sparse("zeros.tvo", "", big), -2, corrupted},
        {"a project's header, then zeros", sparse("grown.tvo", ValidFile(), big), -1, QString()},
        {"just over the limit", sparse("over.tvo", ValidFile(), tessavo::app::kMaxProjectFileBytes + 1), -1,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        dialogs.answerNext(MessageAnswer::Yes);
        dialogs.pickNextFile(c.file);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(projects.onOpenProjectLabelClick(), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));  // reading it all took minutes
        // Must stop the test on a mismatch, because the next line takes the last message and needs
        // the list not to be empty.
        ASSERT_EQ(TextNumbers(dialogs), (std::vector<int>{232, 22}));
        const QString shown = dialogs.messages().back().text;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(shown, _TLUM.GetText(22) + QStringLiteral(".\n") + QFile::decodeName(c.file.c_str()) +
                                 QStringLiteral(": ") + c.text);
        } else {
            EXPECT_TRUE(shown.contains(QStringLiteral("too big for a project"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("128 MB"))) << shown.toStdString();
        }
        EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 3);
        EXPECT_TRUE(doc.Edits().Modified());
        EXPECT_EQ(window.name, QStringLiteral("triangle"));
    }
    // A project of ordinary size still opens.
    ScriptedDialogs dialogs;
    // The refused files left the document modified, so question 232 comes again here.
    dialogs.answerNext(MessageAnswer::Yes);
    dialogs.pickNextFile(Write("small.tvo", ValidFile()));
    EXPECT_EQ(projects.onOpenProjectLabelClick(), 1);
}

TEST_F(ProjectCommandsTest, AProjectOpensWithItsNameAndIsNotModified) {
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::Yes);
    dialogs.pickNextFile(Write("kitchen.TVO", ValidFile(kDatabase, 2)));
    // The result of a successful open follows the elements read: 2 for this file with two, 1 in
    // the tests whose file holds one.
    EXPECT_EQ(projects.onOpenProjectLabelClick(), 2);
    EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_EQ(doc.Edits().Model().Elements()->Count(), 2);
    EXPECT_FALSE(doc.Edits().Modified());
    // The upper-case extension is accepted and cut from the name shown.
    EXPECT_EQ(window.name, QStringLiteral("kitchen"));
    EXPECT_EQ(window.rulers, 1);
    EXPECT_EQ(window.editingModes, 1);
    // The wait window is shown once with text 160 and hidden once; a missing hide would leave it
    // over the opened project.
    EXPECT_EQ(window.waitTexts, std::vector<int>{160});
    EXPECT_EQ(window.waitHidden, 1);
    // The open dialog starts in the projects folder, which it made.
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].directory, dir / "data" / "tessavo");
    EXPECT_TRUE(fs::is_directory(dir / "data" / "tessavo"));
    EXPECT_EQ(dialogs.fileDialogs()[0].title, _TLUM.GetText(20));
}

TEST_F(ProjectCommandsTest, KeepingTheModifiedProjectDoesNothing) {
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::No);
    // Answering No stops before the file dialog and before editing mode is entered, unlike a
    // cancelled dialog, which still enters it.
    EXPECT_EQ(projects.onOpenProjectLabelClick(), ProjectCommands::kKept);
    EXPECT_TRUE(dialogs.fileDialogs().empty());
    EXPECT_EQ(window.editingModes, 0);
    EXPECT_TRUE(doc.Edits().Modified());

    // An unmodified project is not asked about.
    doc.Edits().ClearModified();
    dialogs.cancelNextFile();
    EXPECT_EQ(projects.onOpenProjectLabelClick(), ProjectCommands::kCancelled);
    // The same dialogs served both opens, so a single 232 proves that the second one asked
    // nothing.
    EXPECT_EQ(TextNumbers(dialogs), std::vector<int>{232});
    EXPECT_FALSE(doc.Edits().Modified());
}

TEST_F(ProjectCommandsTest, AnotherDatabasesProjectIsReadAgainFromItsStartOnYes) {
    // Without changes there is no question 232, so the Yes queued below answers the database
    // question.
    doc.Edits().ClearModified();
    const fs::path other = Write("other.tvo", ValidFile(12, 1));
    {
        ScriptedDialogs dialogs;
        dialogs.pickNextFile(other);
        dialogs.answerNext(MessageAnswer::Yes);
        EXPECT_EQ(projects.onOpenProjectLabelClick(), 1);
        ASSERT_EQ(TextNumbers(dialogs), std::vector<int>{24});
        // The question is put together from three texts: 24, then 138 on the next line, then 21
        // after an empty line.
        EXPECT_EQ(dialogs.messages()[0].text, _TLUM.GetText(24) + QStringLiteral("\r\n") + _TLUM.GetText(138) +
                                                  QStringLiteral("\r\n\r\n") + _TLUM.GetText(21));
        EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 4);
        EXPECT_EQ(window.name, QStringLiteral("other"));
        // From the open dialog the consent is for this file only.
        EXPECT_FALSE(doc.Edits().Model().AcceptDatabaseMismatch());
    }
    // The start-up project's consent lasts for the run.
    window.startup = QFile::decodeName(other.c_str());
    ScriptedDialogs dialogs;
    // Needed although the same file was agreed to a moment ago: that consent was not kept, so
    // question 24 comes up again.
    dialogs.answerNext(MessageAnswer::Yes);
    EXPECT_EQ(projects.onOpenProjectLabelClick(), 1);
    EXPECT_TRUE(doc.Edits().Model().AcceptDatabaseMismatch());
    EXPECT_TRUE(dialogs.fileDialogs().empty());
}

TEST_F(ProjectCommandsTest, TheStartUpProject) {
    doc.Edits().ClearModified();
    // A web address from a link names no local file: texts 22 and 25, and on
    // the first run a new room.
    window.editing = false;
    // The address ends in ".tvo", so the extension check alone would not turn it away.
    window.startup = QStringLiteral("http://example.com/rooms/bath.tvo");
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(projects.onOpenProjectLabelClick(), -1);
        EXPECT_EQ(TextNumbers(dialogs), std::vector<int>{22});
        EXPECT_EQ(window.newProjects, 1);
        // The path is used up even by a failed open, so the next open does not stumble over it
        // again.
        EXPECT_FALSE(window.startup.has_value());
    }
    // Once editing runs, a failed hand-over only says so.
    window.editing = true;
    window.startup = QFile::decodeName((dir / "missing.tvo").c_str());
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(projects.onOpenProjectLabelClick(), -1);
        // Still the one from the first run above; this failure added none.
        EXPECT_EQ(window.newProjects, 1);
    }
    // A readable one opens under its file's name, which the next save offers.
    window.startup = QFile::decodeName(Write("łazienka.tvo", ValidFile()).c_str());
    ScriptedDialogs dialogs;
    EXPECT_EQ(projects.onOpenProjectLabelClick(), 1);
    EXPECT_TRUE(dialogs.messages().empty());
    // The name comes from the file as it is, with its Polish letter; FilterProjectName is not
    // applied to it.
    EXPECT_EQ(window.name, QStringLiteral("łazienka"));
    EXPECT_FALSE(doc.Edits().Modified());
}

TEST_F(ProjectCommandsTest, AFileThatCannotBeReadSaysWhy) {
    doc.Edits().ClearModified();
    // A folder with a project's extension passes the check of the name and fails only when it is
    // read.
    fs::create_directories(dir / "folder.tvo");
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(dir / "folder.tvo");
    EXPECT_EQ(projects.onOpenProjectLabelClick(), -1);
    ASSERT_EQ(TextNumbers(dialogs), std::vector<int>{22});
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("folder.tvo")));
    EXPECT_EQ(doc.Edits().Model().Walls()->SegmentCount(), 3);
}

TEST_F(ProjectCommandsTest, SavingAddsTheExtensionAndWhatIsSavedOpensTheSame) {
    // The element is made from the catalogue's basin, so the document that reads it back later
    // needs an entry with the same id, name and code.
    TElementEx* e = doc.Edits().AddElement(doc.Edits().Model().ElementBase()->Elements->Items()[0], false, false);
    e->X = 700;
    e->Y = 300;
    const fs::path folder = dir / "data" / "tessavo";
    struct Case {
        fs::path chosen;
        fs::path written;
    };
    // A name without extension gets one, a foreign extension is kept and added to ("room.txt"
    // becomes "room.txt.tvo", shown as "room.txt"), and ".TVO" counts as the extension already.
    for (const Case& c : {Case{dir / "kitchen", dir / "kitchen.tvo"}, Case{dir / "room.txt", dir / "room.txt.tvo"},
                          Case{dir / "BATH.TVO", dir / "BATH.TVO"}}) {
        SCOPED_TRACE(c.chosen.string());
        // Marked anew for each case; after the first save the document is unmodified, and the
        // check below would pass without any saving.
        TObjectsManagerTestAccess::MarkModified(doc);
        ScriptedDialogs dialogs;
        dialogs.pickNextFile(c.chosen);
        EXPECT_TRUE(projects.onSaveAsLabelClick());
        EXPECT_TRUE(fs::is_regular_file(c.written));
        EXPECT_FALSE(doc.Edits().Modified());
        EXPECT_EQ(window.name, QFile::decodeName(c.written.stem().c_str()));
        ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
        // The dialog starts in the projects folder each time, even after a save that went
        // elsewhere.
        EXPECT_EQ(dialogs.fileDialogs()[0].directory, folder);
        EXPECT_EQ(dialogs.fileDialogs()[0].defaultSuffix, QStringLiteral("tvo"));
        EXPECT_TRUE(dialogs.messages().empty());
    }
    // The proposal is the name box's text.
    window.proposal = QStringLiteral("mine");
    {
        ScriptedDialogs dialogs;
        dialogs.cancelNextFile();
        EXPECT_FALSE(projects.onSaveAsLabelClick());
        EXPECT_EQ(dialogs.fileDialogs()[0].fileName, fs::path("mine.tvo"));
    }

    // Opened again into a fresh document: the same room and element.
    TObjectsManager again;
    again.Services().SetElementDatabase(std::make_unique<TElemBase>(nullptr));
    // The id and the basin must match the first document's, or the open would stop at question 24,
    // for which no answer is queued.
    again.Edits().Model().ElementBase()->DatabaseId = kDatabase;
    auto* basin = new TElement;
    basin->GetBaseData()->Id = 7;
    basin->GetBaseData()->Name = "Basin";
    basin->GetBaseData()->SyncCode = "B-1";
    again.Edits().Model().ElementBase()->Elements->Add(basin);
    RecordingProjectsWindow otherWindow;
    ProjectCommands reopen(again, otherWindow);
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(dir / "kitchen.tvo");
    EXPECT_EQ(reopen.onOpenProjectLabelClick(), 1);
    ASSERT_EQ(again.Edits().Model().Walls()->SegmentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Both ends of each wall are compared through pointers to members.
        for (auto point : {&TWallSegment::StartPoint, &TWallSegment::EndPoint}) {
            const Point3& a = again.Edits().Model().Walls()->Segments[i]->*point;
            const Point3& b = doc.Edits().Model().Walls()->Segments[i]->*point;
            // Compared without tolerance: coordinates must come back from the file exactly, not
            // merely close.
            EXPECT_EQ(std::tie(a.x, a.y, a.z), std::tie(b.x, b.y, b.z));
        }
    }
    // A null result would mean the element came back as some other type; the assertion below stops
    // before it is used.
    auto* placed = dynamic_cast<TElementEx*>(again.Edits().Model().Elements()->Items().at(0));
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->X, 700.0f);
    EXPECT_FLOAT_EQ(placed->Y, 300.0f);
    EXPECT_EQ(otherWindow.name, QStringLiteral("kitchen"));
}

TEST_F(ProjectCommandsTest, ASaveThatCannotWriteSaysSoAndKeepsTheOldFile) {
    const fs::path file = Write("kept.tvo", "old bytes");
    // A folder where the temporary file would go cannot take it.
    fs::create_directories(dir / "blocked.tvo");
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(dir / "blocked.tvo");
    EXPECT_FALSE(projects.onSaveAsLabelClick());
    EXPECT_EQ(TextNumbers(dialogs), std::vector<int>{19});
    // The changes still count as unsaved and the name stays, since both are updated only after a
    // successful write.
    EXPECT_TRUE(doc.Edits().Modified());
    EXPECT_EQ(window.name, QStringLiteral("triangle"));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old bytes");
}

TEST(ProjectNames, FilterAndExtension) {
    using tessavo::app::FilterProjectName;
    using tessavo::app::WithProjectExtension;
    // ASCII letters, digits, "_" and "-" stay; the Polish letter, the space and the slash are
    // dropped, not replaced, so the parts run together.
    EXPECT_EQ(FilterProjectName(QStringLiteral("Łazienka 2/parter_A-1")), QStringLiteral("azienka2parter_A-1"));
    EXPECT_EQ(FilterProjectName(QStringLiteral("../etc")), QStringLiteral("etc"));
    EXPECT_EQ(FilterProjectName(QString()), QString());
    EXPECT_EQ(WithProjectExtension("a/room"), fs::path("a/room.tvo"));
    EXPECT_EQ(WithProjectExtension("room.txt"), fs::path("room.txt.tvo"));
    // The extension is matched in any case and kept as typed, and only the end of the name counts:
    // "room.tvo.bak" gets a second ".tvo".
    EXPECT_EQ(WithProjectExtension("room.Tvo"), fs::path("room.Tvo"));
    EXPECT_EQ(WithProjectExtension("room.tvo.bak"), fs::path("room.tvo.bak.tvo"));
}

}  // namespace
