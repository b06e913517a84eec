// The new-project command without widgets: a document without renderer, a
// recording main window and a scripted room start window. A run builds the
// room the start window made (its height from centimetres) and ends in
// editing mode with the old room's lists cleared; the ways the start window
// is left (start, load onto crossing walls, cancel, close button); a pending
// project instead of the start window; the question on a modified project; a
// run under way refusing another; the program ending when the main window
// cannot come up; the catalogue and the tile catalogue made by the first run
// only.
#include "app/commands/NewProject.h"

#include "document/ObjectsManager.h"
#include "platform/ui/DialogSeam.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/document_fixture.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tessavo::app::NewProjectCommand;
using tessavo::app::StartWindowResult;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

// What the person does in the start window.
struct StartChoice {
    bool cancelled = false;
    bool openRequested = false;
    std::string problem;
    double heightCm = 270.0;
    int scheme = -1;
};

// What became of the start windows of a run (they go with it).
struct StartWindowLog {
    int alive = 0;
    int shown = 0;
    int broughtToFront = 0;
    int schemesApplied = 0;
    int hidden = 0;
};

class ScriptedStartWindow : public tessavo::app::TRoomStartWindow {
public:
    ScriptedStartWindow(TWalls* walls, const StartChoice& choice, StartWindowLog& log)
        : walls_(walls), choice_(choice), log_(log) {
        ++log_.alive;
    }
    ~ScriptedStartWindow() override { --log_.alive; }

    TParametryBaz* Catalogue() const override { return nullptr; }
    void Run(tessavo::tools::TWallsEditorDocument*, std::function<void()> firstActivation,
             std::function<void(StartWindowResult)> finished) override {
        ++log_.shown;
        firstActivation_ = std::move(firstActivation);
        finished_ = std::move(finished);
    }
    void BringToFront() override { ++log_.broughtToFront; }
    bool Cancelled() const override { return choice_.cancelled; }
    bool OpenProjectRequested() const override { return choice_.openRequested; }
    std::string RoomProblem() const override { return choice_.problem; }
    double RoomHeightCm() const override { return choice_.heightCm; }
    int ChosenColorScheme() const override { return choice_.scheme; }
    void ApplyChosenColorScheme(tessavo::tools::TWallsEditorDocument*) override { ++log_.schemesApplied; }
    void Hide() override { ++log_.hidden; }
    void Drop() override { walls_ = nullptr; }

    // The person draws a triangle into the walls and leaves with `result`.
    void Leave(StartWindowResult result) {
        if (walls_) {
            walls_->AddSegment(doctest::P(0, 0), doctest::P(3000, 0), 0, 100, 2500, 0);
            walls_->AddSegment(doctest::P(3000, 0), doctest::P(0, 3000), 0, 100, 2500, 0);
            walls_->AddSegment(doctest::P(0, 3000), doctest::P(0, 0), 0, 100, 2500, 0);
        }
        finished_(result);
    }
    // The window may go during its first activation: the call keeps its own copy.
    void Activate() {
        const std::function<void()> call = firstActivation_;
        call();
    }

private:
    TWalls* walls_;
    StartChoice choice_;
    StartWindowLog& log_;
    std::function<void()> firstActivation_;
    std::function<void(StartWindowResult)> finished_;
};

class RecordingNewProjectWindow : public tessavo::app::TNewProjectWindow {
public:
    std::unique_ptr<tessavo::app::TRoomStartWindow> MakeStartWindow(TWalls* walls) override {
        auto window = std::make_unique<ScriptedStartWindow>(walls, choice, log);
        startWindow = window.get();
        ++startWindowsMade;
        return window;
    }
    void HideElementPopups() override { ++popupsHidden; }
    void EndEditorTool() override { ++toolsEnded; }
    void ShowNewProjectName(const QString& name) override { projectName = name; }
    void ShowWaitWindow(int, bool) override { ++waitShown; }
    void HideWaitWindow() override { ++waitHidden; }
    void HoldInputBehindWaitWindow(bool hold) override { inputHeld = hold; }
    void ClearObjectList() override { ++objectListsCleared; }
    void FillCategoryList() override { ++categoryFills; }
    bool StartupProjectPending() const override { return startupPending; }
    bool OpenProject() override {
        ++projectsOpened;
        startupPending = false;
        return !projectKept;
    }
    bool ShowMainWindow() override {
        ++mainWindowShown;
        return mainWindowComesUp;
    }
    std::optional<int> ExitCode() const override { return exitCode; }
    void EndProgram(int code) override { endedWith = code; }
    TMyOpenGL* Renderer() const override { return nullptr; }
    void LoadTileCatalogue(std::function<void(bool)> done, bool) override {
        ++tileCatalogueLoads;
        done(true);
    }
    void ShowTileCatalogueProgress() override {}
    void ShowThreeDView() override { ++threeDViews; }
    void EnterEditingMode() override { ++editingModes; }
    void RepaintView() override {}
    void SetEditingActive() override { editing = true; }
    void ClearRoomLists() override { ++roomListsCleared; }
    void SetStatusHint(int textNumber) override { hint = textNumber; }
    void NewProjectDone() override { ++done; }

    StartChoice choice;
    ScriptedStartWindow* startWindow = nullptr;  // the run's, while it runs
    StartWindowLog log;
    int startWindowsMade = 0;
    QString projectName;
    bool startupPending = false, mainWindowComesUp = true, editing = false, inputHeld = false;
    bool projectKept = false;  // the open's question about the room's changes answered No
    std::optional<int> exitCode;
    std::optional<int> endedWith;
    int popupsHidden = 0, toolsEnded = 0, waitShown = 0, waitHidden = 0, objectListsCleared = 0, categoryFills = 0;
    int projectsOpened = 0, mainWindowShown = 0, tileCatalogueLoads = 0, editingModes = 0, threeDViews = 0;
    int roomListsCleared = 0, hint = -1, done = 0;
};

class NewProjectCommandTest : public ::testing::Test {
protected:
    NewProjectCommandTest() { doc.SetHost(&host); }

    // The start window left with `result`, and the queued step after it run.
    void Leave(StartWindowResult result) {
        ASSERT_NE(window.startWindow, nullptr);
        window.startWindow->Activate();
        window.startWindow->Leave(result);
        QCoreApplication::processEvents();
    }
    int Walls() const { return doc.Edits().Model().Walls() ? doc.Edits().Model().Walls()->SegmentCount() : 0; }

    ScriptedDialogs dialogs;
    TObjectsManager doc;
    doctest::RecordingDocumentHost host;
    RecordingNewProjectWindow window;
    NewProjectCommand command{doc, window};
};

TEST_F(NewProjectCommandTest, StartBuildsTheDrawnRoomAndEndsInEditing) {
    ASSERT_TRUE(command.Execute());
    EXPECT_TRUE(command.Running());
    EXPECT_TRUE(command.CatalogueActivated());
    // No catalogue named: the person is told and the run goes on.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 96);
    ASSERT_NE(window.startWindow, nullptr);
    EXPECT_EQ(window.log.shown, 1);
    EXPECT_EQ(window.categoryFills, 1);

    Leave(StartWindowResult::Start);

    EXPECT_EQ(window.mainWindowShown, 2) << "at the first activation and when the window is left";
    EXPECT_EQ(window.log.broughtToFront, 1);
    ASSERT_EQ(Walls(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(doc.Edits().Model().Walls()->GetSegment(static_cast<unsigned>(i))->Height, 2700.0f);
    EXPECT_FALSE(doc.Edits().Modified()) << "the room as built needs no saving";
    EXPECT_FALSE(command.Running());
    EXPECT_TRUE(window.editing);
    EXPECT_EQ(window.done, 1);
    EXPECT_EQ(window.roomListsCleared, 1);
    EXPECT_EQ(window.hint, 252);
    EXPECT_EQ(window.tileCatalogueLoads, 1);
    EXPECT_EQ(window.log.schemesApplied, 1);
    EXPECT_EQ(window.projectsOpened, 0);
    EXPECT_EQ(window.log.alive, 0) << "the start window went with the run";
    EXPECT_EQ(command.StartWindow(), nullptr);

    // A second room: the catalogues stay as the first run made them.
    window.choice.heightCm = 250.0;
    ASSERT_TRUE(command.Execute());
    Leave(StartWindowResult::Start);
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the catalogue is activated once";
    EXPECT_EQ(window.tileCatalogueLoads, 1);
    EXPECT_EQ(window.done, 2);
    ASSERT_EQ(Walls(), 3) << "the new room replaces the old";
    EXPECT_FLOAT_EQ(doc.Edits().Model().Walls()->GetSegment(0)->Height, 2500.0f);
}

TEST_F(NewProjectCommandTest, EachWayOfLeavingTheStartWindow) {
    struct Case {
        const char* what;
        StartChoice choice;
        StartWindowResult result;
        int walls;
        int opened;
        bool editing;
        std::optional<int> endedWith;
    };
    const std::vector<Case> cases = {
        {"start", {}, StartWindowResult::Start, 3, 0, true, std::nullopt},
        {"load onto the room", {false, true, "", 270.0, -1}, StartWindowResult::Load, 3, 1, true, std::nullopt},
        {"load with crossing walls", {false, true, "AB", 270.0, -1}, StartWindowResult::Load, 0, 1, true,
         std::nullopt},
        {"cancel", {true, false, "", 270.0, -1}, StartWindowResult::Cancelled, 0, 0, true, std::nullopt},
        {"close button", {}, StartWindowResult::Quit, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TObjectsManager document;
        document.SetHost(&host);
        RecordingNewProjectWindow w;
        w.choice = c.choice;
        NewProjectCommand run(document, w);
        ASSERT_TRUE(run.Execute());
        ASSERT_NE(w.startWindow, nullptr);
        w.startWindow->Activate();
        w.startWindow->Leave(c.result);
        QCoreApplication::processEvents();
        EXPECT_EQ(document.Edits().Model().Walls() ? document.Edits().Model().Walls()->SegmentCount() : 0, c.walls);
        EXPECT_EQ(w.projectsOpened, c.opened);
        EXPECT_EQ(w.editing, c.editing);
        EXPECT_EQ(w.done, c.editing ? 1 : 0);
        EXPECT_EQ(w.endedWith, c.endedWith);
        EXPECT_FALSE(run.Running());
        EXPECT_FALSE(run.OpenProjectRequested());
        EXPECT_EQ(w.log.alive, 0);
    }
}

TEST_F(NewProjectCommandTest, APendingProjectIsOpenedInsteadOfTheStartWindow) {
    window.startupPending = true;
    ASSERT_TRUE(command.Execute());
    EXPECT_EQ(window.startWindowsMade, 1);
    EXPECT_EQ(window.log.shown, 0) << "no start window is shown";
    EXPECT_EQ(window.projectsOpened, 1);
    EXPECT_FALSE(window.startupPending);
    EXPECT_EQ(Walls(), 0);
    EXPECT_EQ(window.done, 1);
    EXPECT_EQ(window.log.alive, 0);
}

// A project handed over (and pending) while the start window waits takes its
// place: the window goes without its own close handling, and nothing the
// person began in it (the room drawn, the scheme chosen, a load asked for) is
// built, applied or opened; the pending project is.
TEST_F(NewProjectCommandTest, AProjectHandedOverAtTheStartWindowTakesItsPlace) {
    window.choice = {false, true, "", 270.0, 2};  // Start pressed would build, Load would open a dialog
    ASSERT_TRUE(command.Execute());
    ASSERT_NE(window.startWindow, nullptr);
    window.startWindow->Activate();
    ASSERT_TRUE(command.AtStartWindow());
    command.OpenPendingInsteadOfStartWindow();
    EXPECT_TRUE(command.AtStartWindow()) << "nothing pending: the start window stays";
    EXPECT_EQ(window.log.hidden, 0);

    window.startupPending = true;
    command.OpenPendingInsteadOfStartWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(command.AtStartWindow());
    EXPECT_EQ(window.log.hidden, 1);
    EXPECT_EQ(window.projectsOpened, 1) << "the pending project, and no load asked for in the start window";
    EXPECT_FALSE(window.startupPending);
    EXPECT_EQ(Walls(), 0);
    EXPECT_EQ(window.log.schemesApplied, 0);
    EXPECT_FALSE(command.Running());
    EXPECT_TRUE(window.editing);
    EXPECT_EQ(window.log.alive, 0);
}

// Handed over to a room being edited, a project is the open's: the room, its
// name and its changes stay for the open, which asks and replaces them only
// with a file that reads.
TEST_F(NewProjectCommandTest, AProjectHandedOverToTheRoomBeingEditedIsLeftToTheOpen) {
    ASSERT_TRUE(command.Execute());
    Leave(StartWindowResult::Start);
    ASSERT_EQ(Walls(), 3);
    window.projectName = QStringLiteral("kitchen");
    TObjectsManagerTestAccess::MarkModified(doc);
    const std::size_t asked = dialogs.messages().size();
    const int made = window.startWindowsMade, toolsEnded = window.toolsEnded, done = window.done;

    window.startupPending = true;
    EXPECT_TRUE(command.Execute());
    EXPECT_FALSE(command.Running());
    EXPECT_EQ(window.projectsOpened, 1);
    EXPECT_FALSE(window.startupPending);
    EXPECT_EQ(Walls(), 3) << "the room is not cleared ahead of the open";
    EXPECT_TRUE(doc.Edits().Modified());
    EXPECT_EQ(window.projectName, QStringLiteral("kitchen"));
    EXPECT_EQ(dialogs.messages().size(), asked) << "the open asks about the changes, not the command";
    EXPECT_EQ(window.startWindowsMade, made);
    EXPECT_EQ(window.toolsEnded, toolsEnded);
    EXPECT_EQ(window.done, done);

    // The open's question answered No: the hand-over is dropped.
    window.startupPending = true;
    window.projectKept = true;
    EXPECT_FALSE(command.Execute());
    EXPECT_EQ(window.projectsOpened, 2);
    EXPECT_EQ(Walls(), 3);
}

TEST_F(NewProjectCommandTest, AModifiedProjectGoesOnlyWhenThePersonAgrees) {
    TObjectsManagerTestAccess::Walls(doc)->AddSegment(doctest::P(0, 0), doctest::P(2000, 0), 0, 100, 2500, 0);
    TObjectsManagerTestAccess::MarkModified(doc);
    dialogs.answerNext(MessageAnswer::No);
    EXPECT_FALSE(command.Execute());
    EXPECT_FALSE(command.Running());
    EXPECT_EQ(window.startWindowsMade, 0);
    EXPECT_TRUE(doc.Edits().Modified());
    EXPECT_EQ(Walls(), 1);

    dialogs.answerNext(MessageAnswer::Yes);
    ASSERT_TRUE(command.Execute());
    EXPECT_EQ(window.projectName, _TLUM.GetText(230));
    Leave(StartWindowResult::Start);
    EXPECT_EQ(Walls(), 3);
    EXPECT_FALSE(doc.Edits().Modified());
}

TEST_F(NewProjectCommandTest, ARunUnderWayRefusesAnother) {
    ASSERT_TRUE(command.Execute());
    EXPECT_FALSE(command.Execute());
    EXPECT_EQ(window.startWindowsMade, 1);
    Leave(StartWindowResult::Start);
    EXPECT_EQ(window.done, 1);
}

TEST_F(NewProjectCommandTest, TheProgramEndsWhenTheMainWindowCannotComeUp) {
    window.mainWindowComesUp = false;
    window.exitCode = 3;
    ASSERT_TRUE(command.Execute());
    ASSERT_NE(window.startWindow, nullptr);
    window.startWindow->Activate();
    EXPECT_EQ(window.endedWith, std::optional<int>(3));
    EXPECT_FALSE(command.Running());
    EXPECT_EQ(window.log.alive, 0);
    EXPECT_EQ(Walls(), 0);
    EXPECT_EQ(window.done, 0);
}

}  // namespace
