// Projects and views in the whole program against the sample catalogue, by
// clicks on the main window's controls and the dialog seam: a furnished,
// tiled and painted room saved under a name without extension and opened
// again, by the open dialog and by a hand-over, the same in every field and
// under its file's name; the open command's
// results -1 to -6 with their texts, each leaving the open project, its name
// and its changes alone (a cancelled dialog keeps the modified flag); the
// view band's top, side, 3D and person views, the walk-through in and out,
// the field of view, collision control and the reflection keys, the logo's
// about window. Screenshots of the views go into the working folder.
#include "tests/app/program_fixture.h"

#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "catalogue/ElemBase.h"
#include "app/forms/IsometricProjectionForm.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tests/app/session_helpers.h"
#include "tests/document/document_contents.h"
#include "tests/document/project_file_bytes.h"
#include "tools/ZoomWindow.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"
#include "tests/document/document_access.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace programtest;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

class ProjectsInTheProgram : public ProgramTest {
protected:
    ~ProjectsInTheProgram() override { program.Shutdown(); }

    // Starts the program and takes the start window's default room.
    bool StartEditing() {
        const std::optional<int> code = program.Start({SampleServer::Get().ServerArgument()});
        if (code) return false;
        window = program.MainForm();
        tessavo::tools::TWallsEditor1* editor = WaitForStartWindow(*window);
        if (!editor) return false;
        QListWidget* strip = editor->HorzImageListBox2;
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(6)).center());
        QTest::mouseClick(editor->Image18, Qt::LeftButton);
        return WaitForEditing(*window);
    }
    TObjectsManager& Doc() const { return *TTessavoMainForm1TestAccess::Document(*window); }
    TMyOpenGL* View() const { return window->GetRenderer(); }
    TCameraAnimation& Animation() const { return window->Tools().Commands().ZoomWindow().Animation(); }
    bool WaitForCamera() {
        return QTest::qWaitFor([&] { return !Animation().IsRunning(); }, 10000);
    }
    std::vector<int> TextNumbers(const ScriptedDialogs& dialogs) const {
        std::vector<int> out;
        for (const auto& m : dialogs.messages()) out.push_back(m.textNumber);
        return out;
    }
    static std::string ReadBytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static fs::path WriteBytes(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

// The room as a person leaves it: the first wall's bands tiled, with grout,
// new heights and a turned lower band, one decorative tile inserted, the
// second wall's upper band painted, the floor's finish from the colour
// scheme turned, a bath turned, cupboards in colour variants, the
// reflection raised. Saved under a Polish name, then opened both ways a
// project comes in (the open dialog, a hand-over from the desktop or a
// second start): the whole document comes back, field by field.
TEST_F(ProjectsInTheProgram, WhatIsSavedOpensWholeUnderItsName) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartEditing());
    session::Hands hands(*window);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Tiles().ProducerList()->count() > 0 && !hands.Tiles().TileListFilling(); }, 20000));
    QComboBox* producers = window->Tiles().ProducerList();
    producers->setCurrentIndex(producers->findText(QStringLiteral("Ceramika Wisła")));
    ASSERT_GE(producers->currentIndex(), 0);
    QComboBox* collections = window->Tiles().CollectionList();
    collections->setCurrentIndex(collections->findText(QStringLiteral("Carrara")));
    ASSERT_GE(collections->currentIndex(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hands.Tiles().TileListFilling(); }, 20000));
    const int wallRow = hands.RowOf([](const TTile* t) { return t->type == 2; });
    const int stripRow = hands.RowOf([](const TTile* t) { return t->type == 3 && t->height <= 100; });
    const int decorRow = hands.RowOf([](const TTile* t) { return t->type == 3 && t->height > 100; });
    ASSERT_GE(wallRow, 0);
    ASSERT_GE(stripRow, 0);
    ASSERT_GE(decorRow, 0);

    const std::vector<int> roomWalls = hands.RoomWalls();
    ASSERT_GE(roomWalls.size(), 2u);
    const int first = roomWalls[0], second = roomWalls[1];
    {
        SCOPED_TRACE("the first wall's tiles, grout, bands and an inserted tile");
        hands.LookAtWall(hands.Line(first));
        const auto points = hands.PointsOn(hands.Segment(first)->Object3D, {"SCIANA_PLYTKI", "SCIANA_DECOR"});
        ASSERT_TRUE(points[0] && points[1]);
        ASSERT_TRUE(hands.DropTile(wallRow, *points[0]));
        ASSERT_TRUE(hands.DropTile(stripRow, *points[1]));
        TObject3D* mesh = hands.Segment(first)->Object3D;
        TMyOpenGL* view = View();
        view->State().Select(mesh, mesh->FindLayerByName("SCIANA_PLYTKI"));
        auto layout = hands.Tiles().PrepareTileLayout();
        ASSERT_TRUE(layout);
        layout->BottomHeight = 1000;
        layout->MiddleHeight = 120;
        layout->MiddleAngle = 90;
        layout->TopAngle = 45;
        layout->BottomGrout = 3;
        layout->BottomColour = 0x404040;
        layout->MiddleGrout = 1;
        hands.Tiles().ApplyTileLayout(*layout);
        view->State().ClearSelection();

        QTest::mouseClick(window->Tiles().SingleTileButton(), Qt::LeftButton);
        const auto cell = hands.PointOn(hands.Segment(first)->Object3D, "SCIANA_PLYTKI");
        ASSERT_TRUE(cell);
        ASSERT_TRUE(hands.DropTile(decorRow, *cell));
        ASSERT_EQ(Doc().Edits().Model().TileInserts()->Count(), 1);
        QTest::mouseClick(window->Tiles().WholeSurfaceButton(), Qt::LeftButton);
    }
    {
        SCOPED_TRACE("a paint on the second wall, the floor turned");
        TObject3D* mesh = hands.Segment(second)->Object3D;
        ASSERT_NE(mesh, nullptr);
        const int upper = mesh->FindLayerByName("SCIANA_KOLOR");
        ASSERT_GE(upper, 0);
        TTeksturaElementu* sage = static_cast<TWallsBlockHost&>(Doc()).FindWallTextureByName("M-12");  // "Ściana_szałwia"
        ASSERT_NE(sage, nullptr);
        Doc().ApplyTextureToWallZone(mesh, mesh->Layer(upper), sage->Id);
        TObjectsManagerTestAccess::Project(Doc()).Walls()->SetFloorTileAngle(0, 30.0f);
        View()->InvalidateAllObjects();
        Doc().SceneFollower().RebuildScene();
        ASSERT_FALSE(Doc().SceneFollower().Scene().Floor()->Layer(0)->GetTextureFileName().empty()) << "the scheme's floor finish";
    }
    {
        SCOPED_TRACE("a turned bath, a washbasin, cupboards in colour variants");
        struct Piece {
            const char* category;
            const char* name;
            int wall;       // stands before this room wall's middle
            double inside;  // mm into the room
        } const pieces[] = {{"Baths", "Bath Lina 160", first, 500}, {"Washbasins", "Washbasin Ovo 60", second, 300}};
        for (const Piece& p : pieces) {
            SCOPED_TRACE(p.name);
            ASSERT_TRUE(hands.ChooseCategory(p.category));
            const int row = hands.ElementRow(QString::fromLatin1(p.name));
            ASSERT_GE(row, 0);
            hands.LookDown();
            const session::WallLine l = hands.Line(p.wall);
            const double x = l.MidX() + l.nx * p.inside, y = l.MidY() + l.ny * p.inside;
            ASSERT_TRUE(hands.InsideRoom(x, y));
            const auto at = hands.PixelOf(session::PlanToScene(x, y));
            ASSERT_TRUE(at);
            ASSERT_TRUE(hands.DropElement(row, *at));
            ASSERT_NE(hands.PlacedNamed(p.name), nullptr);
        }
        TElementEx* bath = hands.PlacedNamed("Bath Lina 160");
        bath->SetAngle(90.0f);
        bath->RebuildNeeded = 1;
        // Cupboards in colour variants, put beside the washbasin: a vanity
        // unit in walnut and anthracite, a worktop in white marble
        // ("marmur_biały"), painted when the rebuild makes their meshes.
        const TElementEx* basin = hands.PlacedNamed("Washbasin Ovo 60");
        struct Variant {
            const char* name;
            int scheme;
            float along;
        } const variants[] = {{"Vanity unit Linea 60", 2, 700.0f}, {"Worktop Linea 120", 5, -900.0f}};
        for (const Variant& v : variants) {
            SCOPED_TRACE(v.name);
            TElement* catalogue = nullptr;
            for (TElement* e : Doc().Services().GetElementDatabase()->Elements->Items())
                if (e->GetBaseData()->Name == v.name) catalogue = e;
            ASSERT_NE(catalogue, nullptr);
            TElementEx* cupboard = Doc().Edits().AddElement(catalogue, false, false);
            ASSERT_NE(cupboard, nullptr);
            cupboard->X = basin->X + v.along;
            cupboard->Y = basin->Y;
            cupboard->SetAngle(basin->Angle);
            cupboard->ColourSchemeId = v.scheme;
            cupboard->RebuildNeeded = 1;
        }
        View()->InvalidateAllObjects();
        Doc().SceneFollower().RebuildScene();
    }
    TObjectsManagerTestAccess::Project(Doc()).RestoreReflectionFactor(kDefaultReflectionFactor);
    window->ProjectsAndViews().ReflectionUpAction()->trigger();
    window->ProjectsAndViews().ReflectionUpAction()->trigger();
    Doc().Services().DeselectAll();
    // The cupboards' models and pictures came on the download module's worker.
    ASSERT_TRUE(WaitForArrivals());
    const contents::Fields saved = contents::Of(Doc());

    // Saved under a name without extension: "łazienka.tvo", with the view's picture.
    dialogs.pickNextFile(folders / "łazienka");
    QTest::mouseClick(window->ProjectsAndViews().SaveButton(), Qt::LeftButton);
    const fs::path file = folders / "łazienka.tvo";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("łazienka"));
    EXPECT_FALSE(Doc().Edits().Modified());
    {
        TFileStream in(file, TFileStream::Mode::OpenRead);
        std::unique_ptr<QImage> thumbnail = TObjectsManager::ReadProjectThumbnail(&in);
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->width(), View()->GetWidth());
    }
    // Changes the next open must undo, so that a room left in place cannot pass for one read.
    auto forgetTheRoomsLook = [&] {
        TObjectsManagerTestAccess::Project(Doc()).RestoreReflectionFactor(kDefaultReflectionFactor);
        Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(first)]->LowerBandHeight = 1.0f;
        TObjectsManagerTestAccess::Project(Doc()).LastProjectLoad() = TProjectLoadReport();
        window->ProjectsAndViews().ShowProjectName(QStringLiteral("Project Name"));
    };
    auto expectTheSavedRoom = [&](const QString& name) {
        EXPECT_EQ(contents::Joined(contents::Differences(saved, contents::Of(Doc()))), "");
        EXPECT_FALSE(Doc().Services().LastProjectLoad().LostSomething()) << Doc().Services().LastProjectLoad().LossText();
        EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), name);
        EXPECT_EQ(window->ProjectsAndViews().ProjectNameEditor()->text(), name) << "what the next save offers";
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_TRUE(Doc().SceneFollower().Scene().Built());
    };

    {
        SCOPED_TRACE("opened from the open dialog");
        forgetTheRoomsLook();
        ScriptedDialogs script;
        script.pickNextFile(file);
        QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForOpen(*window));
        EXPECT_TRUE(script.messages().empty());
        expectTheSavedRoom(QStringLiteral("łazienka"));
        Screenshot(*window, QStringLiteral("projects_reopened"));
    }
    {
        SCOPED_TRACE("handed over, as from the desktop or a second start");
        const fs::path copy = folders / "kuchnia_dół.tvo";
        fs::copy_file(file, copy);
        forgetTheRoomsLook();
        ScriptedDialogs script;
        SetStartupProjectFile(*window, q(copy));
        window->onNewProjectExecute();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window->ProjectsAndViews().StartupProjectPending() && Doc().Services().LastProjectLoad().StoredElements > 0; }, 20000));
        ASSERT_TRUE(WaitForEditing(*window));
        EXPECT_TRUE(script.messages().empty());
        expectTheSavedRoom(QStringLiteral("kuchnia_dół"));
    }
}

// Every file the open command refuses, made from a saved one: its result's
// texts, and the open project, its name and its changes left alone.
TEST_F(ProjectsInTheProgram, EveryOpenResult) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartEditing());
    const TWalls* walls = Doc().Edits().Model().Walls();
    ASSERT_NE(walls, nullptr);
    dialogs.pickNextFile(folders / "room");
    QTest::mouseClick(window->ProjectsAndViews().SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(fs::is_regular_file(folders / "room.tvo"));
    EXPECT_EQ(dialogs.fileDialogs().back().title, _TLUM.GetText(17));
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("room"));

    using namespace projectbytes;
    const std::string saved = ReadBytes(folders / "room.tvo");
    const std::size_t versionAt = DateOffset() + 8;
    std::string newer = saved;
    newer.replace(versionAt, 4, I32(106));
    std::string other = saved;
    other.replace(versionAt + 4, 4, I32(123456));
    const std::string noWalls = saved.substr(0, versionAt + 20) + Str("ELEMS_DATA") + I32(0);
    struct Case {
        const char* what;
        std::optional<fs::path> file;
        int text;  // the error's first text, 0 for none
        QString second;
    };
    const std::vector<Case> cases = {
        // Cut inside the walls (the sections after the elements may be missing).
        {"-1 damaged", WriteBytes(folders / "damaged.tvo", saved.substr(0, versionAt + 20 + Str("WALLS_DATA").size() + 10)), 22,
         _TLUM.GetText(25)},
        {"-1 other extension", WriteBytes(folders / "room.bak", saved), 22, _TLUM.GetText(25)},
        {"-2 wrong magic", WriteBytes(folders / "magic.tvo", "XX" + saved.substr(2)), 22, _TLUM.GetText(25)},
        {"-3 newer", WriteBytes(folders / "newer.tvo", newer), 22, _TLUM.GetText(23)},
        {"-4 other database, declined", WriteBytes(folders / "other.tvo", other), 0, {}},
        {"-5 no walls", WriteBytes(folders / "nowalls.tvo", noWalls), 0, {}},
        {"-6 cancelled", std::nullopt, 0, {}},
    };
    // Changes that the commands must not lose.
    TObjectsManagerTestAccess::MarkModified(Doc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs script;
        script.answerNext(MessageAnswer::Yes);  // exit without saving the changes
        const bool otherDatabase = std::string(c.what).starts_with("-4");
        if (otherDatabase) script.answerNext(MessageAnswer::No);  // not read against this database
        if (c.file)
            script.pickNextFile(*c.file);
        else
            script.cancelNextFile();
        QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForOpen(*window));
        std::vector<int> expected{232};
        if (otherDatabase) expected.push_back(24);
        if (c.text) expected.push_back(c.text);
        EXPECT_EQ(TextNumbers(script), expected);
        if (c.text) {
            // The reason after the file's name.
            EXPECT_EQ(script.messages().back().text,
                      _TLUM.GetText(22) + QStringLiteral(".\n") + q(*c.file) + QStringLiteral(": ") + c.second);
        }
        EXPECT_EQ(Doc().Edits().Model().Walls(), walls);
        EXPECT_TRUE(Doc().Edits().Modified());
        EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("room"));
        EXPECT_TRUE(window->EditingActive);
    }

    // Asked first, "no" keeps everything and shows no dialog.
    ScriptedDialogs script;
    script.answerNext(MessageAnswer::No);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    EXPECT_TRUE(script.fileDialogs().empty());
    EXPECT_TRUE(Doc().Edits().Modified());
}

TEST_F(ProjectsInTheProgram, TheProjectNameBox) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartEditing());
    QTest::mouseDClick(window->ProjectsAndViews().ProjectNameBox(), Qt::LeftButton);
    ASSERT_TRUE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    EXPECT_FALSE(window->ProjectsAndViews().ProjectNameBox()->isVisible());
    QTest::keyClicks(window->ProjectsAndViews().ProjectNameEditor(), QStringLiteral("my flat/2"));
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameEditor()->text(), QStringLiteral("myflat2"));
    QTest::keyClick(window->ProjectsAndViews().ProjectNameEditor(), Qt::Key_Return);
    EXPECT_FALSE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("myflat2"));
    // The save proposes the name.
    dialogs.cancelNextFile();
    QTest::mouseClick(window->ProjectsAndViews().SaveButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.fileDialogs().back().fileName, fs::path("myflat2.tvo"));

    // Esc leaves the box with the name shown before; an empty name stays in it.
    QTest::mouseDClick(window->ProjectsAndViews().ProjectNameBox(), Qt::LeftButton);
    window->ProjectsAndViews().ProjectNameEditor()->clear();
    QTest::keyClick(window->ProjectsAndViews().ProjectNameEditor(), Qt::Key_Return);
    EXPECT_TRUE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    QTest::keyClicks(window->ProjectsAndViews().ProjectNameEditor(), QStringLiteral("other"));
    QTest::keyClick(window->ProjectsAndViews().ProjectNameEditor(), Qt::Key_Escape);
    EXPECT_FALSE(window->ProjectsAndViews().ProjectNameEditor()->isVisible());
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), QStringLiteral("myflat2"));
}

TEST_F(ProjectsInTheProgram, TheViewBandTopSideThreeDPersonAndWalk) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartEditing());
    tessavo::app::ViewCommands& views = window->ProjectsAndViews().Views();

    // The 2D tab: the top view with the rotation popup and the 2D band.
    QTest::mouseClick(window->ProjectsAndViews().PlanTab(), Qt::LeftButton);
    ASSERT_TRUE(WaitForCamera());
    EXPECT_FALSE(View()->GetCamera().IsPerspective());
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::Plan);
    TIsometricProjectionForm* popup = window->ProjectsAndViews().Popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(window->ProjectsAndViews().DimensionLinesButton()->isVisible());
    EXPECT_FALSE(window->ProjectsAndViews().WalkButton()->isVisible());
    EXPECT_FALSE(window->ProjectsAndViews().AnimationButtons()->isVisible());
    QTest::mouseClick(window->ProjectsAndViews().DimensionLinesButton(), Qt::LeftButton);
    EXPECT_TRUE(View()->State().MeasuringLinesShown());
    EXPECT_TRUE(window->ProjectsAndViews().DimensionLinesButton()->isActive()) << "the switch shows the mode";
    Screenshot(*window, QStringLiteral("views_top"));

    // Turn left: side view 1.
    QTest::mouseClick(popup->Image(4), Qt::LeftButton);
    ASSERT_TRUE(WaitForCamera());
    EXPECT_EQ(views.LastSideViewKind, 1);
    EXPECT_TRUE(View()->State().IsometricView());
    Screenshot(*window, QStringLiteral("views_side"));

    // The 3D tab: the default camera, the popup gone.
    QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);
    ASSERT_TRUE(WaitForCamera());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(View()->State().SceneMode(), TSceneMode::Perspective);
    EXPECT_TRUE(window->ProjectsAndViews().WalkButton()->isVisible());

    // The person view: shown at the person's eye until the next frame.
    QTest::mouseClick(window->ProjectsAndViews().PersonButton(), Qt::LeftButton);
    EXPECT_FALSE(window->ProjectsAndViews().OrbitButton()->isEnabled());
    ASSERT_TRUE(WaitForCamera());
    EXPECT_TRUE(window->ProjectsAndViews().OrbitButton()->isEnabled());
    EXPECT_NEAR(View()->GetCamera().eye.z, 1.7, 1e-9);
    Screenshot(*window, QStringLiteral("views_person"));

    // The field of view.
    window->ProjectsAndViews().FieldOfViewBar()->setValue(70);
    EXPECT_EQ(View()->GetCamera().fieldOfView, 70.0);
    EXPECT_EQ(window->ProjectsAndViews().FieldOfViewText()->text(), QStringLiteral("70°"));
    QTest::mouseClick(window->ProjectsAndViews().FieldOfViewResetButton(), Qt::LeftButton);
    EXPECT_EQ(window->ProjectsAndViews().FieldOfViewBar()->value(), 45.0);

    // The walk-through: in after its move, out with Esc.
    QTest::mouseClick(window->ProjectsAndViews().WalkButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForCamera());
    EXPECT_TRUE(views.WalkThroughActive());
    EXPECT_EQ(window->HintText(), _TLUM.GetText(327));
    EXPECT_EQ(window->View()->OnMouseDown, nullptr);
    Screenshot(*window, QStringLiteral("views_walk"));
    QTest::keyClick(window->View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !views.WalkThroughActive() && window->View()->OnMouseDown; }, 5000));
    EXPECT_NE(window->View()->cursor().shape(), Qt::BlankCursor);

    // F5 and F6, collision control.
    TObjectsManagerTestAccess::Project(Doc()).RestoreReflectionFactor(kDefaultReflectionFactor);
    window->ProjectsAndViews().ReflectionUpAction()->trigger();
    EXPECT_FLOAT_EQ(Doc().Edits().Model().ReflectionFactor(), 0.87f);
    QTest::mouseClick(window->ProjectsAndViews().CollisionButton(), Qt::LeftButton);
    EXPECT_FALSE(Doc().Services().Placement().CollisionMode());
    EXPECT_EQ(window->ProjectsAndViews().CollisionButton()->iconName(), QStringLiteral("collision-off"));
    QTest::mouseClick(window->ProjectsAndViews().CollisionButton(), Qt::LeftButton);
    EXPECT_TRUE(Doc().Services().Placement().CollisionMode());

    // The lighting tab on this machine: the photo renderer's answer decides.
    window->ProjectsAndViews().SetPhotoRenderSupported(false);
    QTest::mouseClick(window->ProjectsAndViews().LightingTab(), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages().back().textNumber, 284);
    EXPECT_FALSE(window->ProjectsAndViews().BrightnessControls()->isVisible());

    // The logo opens the about window.
    dialogs.answerNextWindow(1);
    QTest::mouseClick(window->ProjectsAndViews().LogoButton(), Qt::LeftButton);
    ASSERT_FALSE(dialogs.windows().empty());
    EXPECT_EQ(dialogs.windows().back().window, QStringLiteral("TAboutForm1"));
}

}  // namespace
