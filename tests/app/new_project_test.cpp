// The new-project command in the whole program against the sample catalogue:
// the room start window's three steps driven by widget events give the room
// in the document; the ways it ends (load, close button); a second new room
// in the same run; a pending project instead of the start window; no active
// catalogue; and the exit window on a modified project. Under xvfb-run.
#include "tests/app/program_fixture.h"

#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/forms/GoodbyeForm.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ListaBaz.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/forms/LengthSpinBox.h"
#include "tools/forms/OpenGLPanel.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"
#include "tests/document/document_access.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using namespace programtest;
using tessavo::tools::TWallsEditor1;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

class NewProjectTest : public ProgramTest {
protected:
    ~NewProjectTest() override { program.Shutdown(); }

    // Starts the program and waits for the start window.
    TWallsEditor1* Start(const QStringList& more = {}) {
        QStringList arguments{SampleServer::Get().ServerArgument()};
        arguments << more;
        const std::optional<int> code = program.Start(arguments);
        EXPECT_FALSE(code.has_value()) << "ended with " << code.value_or(-1);
        window = program.MainForm();
        return window ? WaitForStartWindow(*window) : nullptr;
    }
    static void ClickShape(TWallsEditor1& editor, int shape) {
        QListWidget* strip = editor.HorzImageListBox2;
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(shape)).center());
    }
    // Types into a length box as a person does: select all, then the keys.
    static void Type(QLineEdit* edit, const QString& keys) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    static void TypeLength(TWallsEditor1& editor, int box, const QString& keys) {
        Type(editor.LengthBoxes[static_cast<std::size_t>(box)]->Edit(), keys);
    }
    const TWalls* Walls() const { return TTessavoMainForm1TestAccess::Document(*window)->Edits().Model().Walls(); }
    // A project to open: the triangle of the start window's shapes, built and
    // saved by a program that is then shut down.
    void SaveTriangleProject(const std::filesystem::path& file) {
        ScriptedDialogs dialogs;
        TWallsEditor1* editor = Start();
        ASSERT_NE(editor, nullptr);
        ClickShape(*editor, 6);
        QTest::mouseClick(editor->Image18, Qt::LeftButton);
        ASSERT_TRUE(WaitForEditing(*window));
        ASSERT_TRUE(TTessavoMainForm1TestAccess::Document(*window)->Services().SaveProjectToFile(file));
        program.Shutdown();
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

TEST_F(NewProjectTest, TheStartWindowsThreeStepsGiveTheRoomWithItsHeightAndColourScheme) {
    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    Screenshot(*editor, QStringLiteral("start_window_step1"));

    // Step 1: the L-shaped room. Step 2: A 600 cm, the walls 250 cm high.
    ClickShape(*editor, 2);
    TypeLength(*editor, 0, QStringLiteral("600"));
    QLineEdit* height = editor->SpinBox6->findChild<QLineEdit*>();
    ASSERT_NE(height, nullptr);
    Type(height, QStringLiteral("250"));
    QTest::keyClick(height, Qt::Key_Tab);
    EXPECT_EQ(editor->SpinBox6->value(), 250);
    Screenshot(*editor, QStringLiteral("start_window_step2"));

    // Step 3: the scheme right of the one the carousel opens on.
    TObjectsManager& document = *TTessavoMainForm1TestAccess::Document(*window);
    const int schemes = document.Services().ColorSchemeCount();
    ASSERT_GE(schemes, 2) << "the sample catalogue has colour schemes";
    ASSERT_NE(editor->Carousel, nullptr);
    EXPECT_EQ(editor->Carousel->PictureCount(), schemes + 1);
    QTest::mouseClick(editor->Image27, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->Carousel->GetPosition() == float(schemes / 2 + 1); }, 10000));
    Screenshot(*editor, QStringLiteral("start_window_step3"));
    const int chosen = schemes / 2;  // picture k is scheme k - 1

    // A person looks a while before pressing: what the window asked for
    // meanwhile (the pictures of the schemes it offers) has come. The room
    // is then drawn once, with its scheme's pictures on.
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_NE(document.SceneFollower().GetRenderer(), nullptr);
    const int drawnBefore = document.SceneFollower().GetRenderer()->FramesDrawn();
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_TRUE(dialogs.messages().empty());
    for (int drawn = -1, rounds = 0; drawn != document.SceneFollower().GetRenderer()->FramesDrawn() && rounds < 10; ++rounds) {
        drawn = document.SceneFollower().GetRenderer()->FramesDrawn();
        QTest::qWait(500);
    }
    EXPECT_EQ(document.SceneFollower().GetRenderer()->FramesDrawn() - drawnBefore, 1);

    // The L: 6 x 4.5 m less the 3.5 x 2 m corner, every wall 2500 mm high.
    ASSERT_NE(Walls(), nullptr);
    EXPECT_EQ(Walls()->SegmentCount(), 6);
    // Inside the walls (the extents count their thickness too).
    double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
    for (int i = 0; i < Walls()->SegmentCount(); ++i) {
        const auto& p = Walls()->GetSegment(static_cast<unsigned>(i))->StartPoint;
        lowX = std::min(lowX, double(p.x)), highX = std::max(highX, double(p.x));
        lowY = std::min(lowY, double(p.y)), highY = std::max(highY, double(p.y));
    }
    EXPECT_NEAR(highX - lowX, 6000.0, 1e-3);
    EXPECT_NEAR(highY - lowY, 4500.0, 1e-3);
    for (int i = 0; i < Walls()->SegmentCount(); ++i) {
        EXPECT_FLOAT_EQ(Walls()->GetSegment(static_cast<unsigned>(i))->Height, 2500.0f) << i;
    }
    EXPECT_NEAR(document.Services().GetFreeFloorArea(false), 20.0, 1e-6);
    EXPECT_EQ(window->FloorAreaText(), "20.00 m2");

    // The scheme in front of the carousel is the document's, with its bands.
    ColorScheme* scheme = document.Services().GetColorScheme(chosen);
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(document.Edits().Model().CurrentColorScheme(), scheme);
    EXPECT_EQ(document.Edits().Model().DefaultBottomBandHeight(), scheme->bottomBandHeight);
    EXPECT_FLOAT_EQ(Walls()->GetSegment(0)->LowerBandHeight, float(scheme->bottomBandHeight));

    // The room is in the scene and on screen; the start window has gone.
    EXPECT_TRUE(document.SceneFollower().Scene().Built());
    EXPECT_EQ(window->RoomStartWindow(), nullptr);
    EXPECT_FALSE(document.Edits().Modified());
    EXPECT_EQ(window->HintText(), _TLUM.GetText(252));
    Screenshot(*window, QStringLiteral("main_window_room"));
}

TEST_F(NewProjectTest, ASecondNewRoomAsksFirstAndKeepsTheCataloguesOfTheFirst) {
    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    TObjectsManager& document = *TTessavoMainForm1TestAccess::Document(*window);
    const TElemBase* elements = document.Services().GetElementDatabase();
    const TTilesManagerCustom3* tiles = TTilesDBLoader::Instance()->GetManager();
    ASSERT_NE(elements, nullptr);
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(window->NewProject().CatalogueActivated());
    EXPECT_FALSE(window->NewProject().TileCataloguePending());

    // A modified project: "No" keeps it as it is.
    TObjectsManagerTestAccess::MarkModified(document);
    dialogs.answerNext(MessageAnswer::No);
    QTest::mouseClick(window->ProjectsAndViews().NewRoomButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 232);
    EXPECT_EQ(dialogs.messages()[0].captionNumber, 233);
    EXPECT_EQ(window->RoomStartWindow(), nullptr);
    EXPECT_TRUE(document.Edits().Modified());
    EXPECT_EQ(Walls()->SegmentCount(), 4);

    // "Yes" opens the start window again, on the catalogues already loaded.
    dialogs.answerNext(MessageAnswer::Yes);
    QTest::mouseClick(window->ProjectsAndViews().NewRoomButton(), Qt::LeftButton);
    editor = WaitForStartWindow(*window);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(document.Edits().Modified());
    EXPECT_EQ(document.Services().GetElementDatabase(), elements);
    EXPECT_EQ(TTilesDBLoader::Instance()->GetManager(), tiles);
    // While it is open, another new room is refused.
    EXPECT_FALSE(window->NewProject().Execute());

    ClickShape(*editor, 6);  // the right triangle
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_EQ(Walls()->SegmentCount(), 3);
    EXPECT_EQ(document.Services().GetElementDatabase(), elements);
    EXPECT_EQ(TTilesDBLoader::Instance()->GetManager(), tiles);
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(NewProjectTest, LoadWithCrossingWallsOpensTheProjectOntoAnEmptyRoom) {
    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    ClickShape(*editor, 2);
    TypeLength(*editor, 2, QStringLiteral("500"));  // C beyond B
    TypeLength(*editor, 3, QStringLiteral("500"));  // D beyond A
    ASSERT_FALSE(editor->RoomProblem().empty());
    dialogs.cancelNextFile();
    QTest::mouseClick(editor->SearchProject, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));

    // The open dialog came (and was cancelled); the crossing walls never
    // reached the document.
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs()[0].filter.contains(QStringLiteral("*.tvo")));
    EXPECT_TRUE(Walls() == nullptr || Walls()->SegmentCount() == 0);
    EXPECT_FALSE(window->NewProject().OpenProjectRequested());
    EXPECT_EQ(window->FloorAreaText(), "0.00 m2");
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), _TLUM.GetText(230));
}

TEST_F(NewProjectTest, LoadBuildsTheRoomAndThenOpensTheChosenProject) {
    const std::filesystem::path file = folders / "square.tvo";
    ASSERT_NO_FATAL_FAILURE(SaveTriangleProject(file));
    ScriptedDialogs dialogs;
    TessavoProgram second;
    ASSERT_FALSE(second.Start({SampleServer::Get().ServerArgument()}).has_value());
    TTessavoMainForm1* w = second.MainForm();
    TWallsEditor1* editor = WaitForStartWindow(*w);
    ASSERT_NE(editor, nullptr);
    dialogs.pickNextFile(file);
    QTest::mouseClick(editor->SearchProject, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*w));
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_TRUE(dialogs.messages().empty());
    ASSERT_NE(TTessavoMainForm1TestAccess::Document(*w)->Edits().Model().Walls(), nullptr);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*w)->Edits().Model().Walls()->SegmentCount(), 3) << "the project's triangle, not the start window's square";
    EXPECT_EQ(w->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("square"));
    EXPECT_FALSE(TTessavoMainForm1TestAccess::Document(*w)->Edits().Modified());
    second.Shutdown();
}

TEST_F(NewProjectTest, APendingProjectOpensInsteadOfTheStartWindow) {
    const std::filesystem::path file = folders / "triangle.tvo";
    ASSERT_NO_FATAL_FAILURE(SaveTriangleProject(file));
    ScriptedDialogs dialogs;
    TessavoProgram second;
    ASSERT_FALSE(second.Start({SampleServer::Get().ServerArgument(), q(file)}).has_value());
    TTessavoMainForm1* w = second.MainForm();
    ASSERT_TRUE(WaitForEditing(*w));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(w->ProjectsAndViews().StartupProjectPending());
    ASSERT_NE(TTessavoMainForm1TestAccess::Document(*w)->Edits().Model().Walls(), nullptr);
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*w)->Edits().Model().Walls()->SegmentCount(), 3);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->RoomStartWindow(), nullptr) << "no start window was shown";
    second.Shutdown();
}

TEST_F(NewProjectTest, WithoutAnActiveCatalogueItSaysSoAndGoesOnWithAnEmptyOne) {
    // A catalogue list none of whose catalogues is active (a configuration
    // page always activates one, so the list is made here; the start keeps
    // a list it finds).
    CatalogueList = new TListaBaz();
    CatalogueList->Add()->Name = "Unused";
    CatalogueList->SetActive(nullptr);
    // The page such a start has fetched; the tile catalogue reads it.
    std::filesystem::copy_file(SampleServer::Get().Root() / "config" / "config.php", GetTempDirectoryPath() / "config.php",
                               std::filesystem::copy_options::overwrite_existing);

    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(CatalogueList, nullptr);
    EXPECT_EQ(CatalogueList->GetActive(), nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 96);
    EXPECT_EQ(editor->Carousel->PictureCount(), 1) << "no schemes: only the card for none";

    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_EQ(TTessavoMainForm1TestAccess::Document(*window)->Services().GetElementDatabase(), nullptr);
    EXPECT_EQ(Walls()->SegmentCount(), 4);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(NewProjectTest, TheStartWindowsCloseButtonEndsTheProgram) {
    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image24, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ExitCode().has_value(); }, 5000));
    EXPECT_EQ(*window->ExitCode(), 0);
    EXPECT_FALSE(window->EditingActive);
    EXPECT_TRUE(dialogs.windows().empty());
}

TEST_F(NewProjectTest, AModifiedRoomClosesOnlyWhenTheExitWindowSaysYes) {
    ScriptedDialogs dialogs;
    TWallsEditor1* editor = Start();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(WaitForEditing(*window));
    TObjectsManagerTestAccess::MarkModified(*TTessavoMainForm1TestAccess::Document(*window));

    struct Case {
        int answer;
        bool closes;
    };
    for (const Case c : {Case{TGoodbyeForm::No, false}, Case{TGoodbyeForm::Closed, false},
                         Case{TGoodbyeForm::Yes, true}}) {
        dialogs.answerNextWindow(c.answer);
        QTest::mouseClick(window->CloseButton(), Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(window->isVisible(), !c.closes) << c.answer;
    }
    ASSERT_EQ(dialogs.windows().size(), 3u);
    EXPECT_EQ(dialogs.windows()[0].window, "TGoodbyeForm");
}

}  // namespace
