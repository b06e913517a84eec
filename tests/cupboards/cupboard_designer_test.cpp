// The designer's own room and its life cycle, the catalogue the download
// worker fills, backings added with base cupboards, what the colour picking
// leaves out, the glow strips, and the projects gallery with opening and
// deleting designs (through a recording main window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "catalogue/ElemBase.h"
#include "cupboards/ProjectsFolder.h"
#include "document/ModelObserver.h"
#include "platform/ui/DialogSeam.h"
#include "tests/cupboards/designer_fixture.h"
#include "tests/support/temp_dir.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

namespace fs = std::filesystem;
using namespace tessavo::cupboards;
using tessavo::ui::MessageAnswer;

namespace {

// Stands in for the gallery window, so no test has to open one. What the designer adds is kept in
// items, and the test plays the user by filling answers and selected and by calling onDelete
// itself.
class RecordingGallery : public TProjectGalleryWindow {
public:
    struct Item {
        QString caption;
        // Only whether a real image came is kept; a null QImage gives false.
        bool picture;
        int tag;
    };
    void ClearProjects() override { items.clear(); }
    void AddProject(const QString& caption, const QImage& picture, int tag) override
    {
        items.push_back({caption, !picture.isNull(), tag});
    }
    int SelectedTag() const override { return selected; }
    // The handler is stored and not run. A test calls onDelete() where a user would press the
    // delete button.
    void SetDeleteHandler(std::function<void()> handler) override { onDelete = std::move(handler); }
    int ShowModal() override
    {
        // Counted before anything else, so a showing that ends in kClosed counts too.
        ++shown;
        // Runs before answers is looked at, so the hook can still queue the answer for this very
        // showing.
        if (whileShown)
            whileShown(*this);
        // With no answer queued the window counts as closed. The check also keeps front() from
        // being called on an empty deque, which is undefined.
        if (answers.empty())
            return kClosed;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList Captions() const
    {
        QStringList c;
        for (const Item& i : items)
            c << i.caption;
        return c;
    }

    std::vector<Item> items;
    // Set by the test alone; -1 stands for no selection. Filling the gallery again does not reset
    // it.
    int selected = -1;
    std::function<void()> onDelete;
    std::deque<int> answers;
    std::function<void(RecordingGallery&)> whileShown;
    int shown = 0;
};

// The main window as the designer sees it. It hands out one and the same gallery each time, so
// shown and items carry over between calls within a test.
class RecordingHost : public TCupboardsHost {
public:
    void SetProjectName(const QString& n) override { name = n; }
    void ShowProjectName() override { ++nameShown; }
    TProjectGalleryWindow* ProjectGallery() override { return &gallery; }
    std::optional<QString> AskDesignName(const QString& proposed) override
    {
        proposals.push_back(proposed);
        // An empty queue gives nullopt, the same result as a queued nullopt.
        if (names.empty())
            return std::nullopt;
        std::optional<QString> n = names.front();
        names.pop_front();
        return n;
    }

    QString name = QStringLiteral("Project Name");
    int nameShown = 0;
    RecordingGallery gallery;
    // Answers to the name question, taken from the front, one for each call.
    std::deque<std::optional<QString>> names;
    QStringList proposals;
};

class DesignerTest : public cupboardtest::Designer {
protected:
    void SetUp() override
    {
        // Set before the base set-up runs, so that whatever looks up the data folder there already
        // meets the temporary directory. The last argument, 1, replaces a value the environment
        // may already hold.
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        Designer::SetUp();
    }
    TCupboardsHost* HostForDesigner() override { return &host; }

    fs::path Folder() const { return CupboardProjectsFolder(); }
    void Touch(const std::string& name, const std::string& bytes = "x")
    {
        // Does nothing when the folder is already there, so Touch can be called in a loop.
        fs::create_directories(Folder());
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file when Touch returns.
        std::ofstream(Folder() / name, std::ios::binary) << bytes;
    }

    // A catalogue cupboard dragged in and dropped at x 4790 mm and y, 100 mm
    // up, turned by 270 degrees, with the drop's checks.
    TElementEx* DropAt4790(TElement* c, float y)
    {
        // The temporary element has to exist first, because the position, elevation and angle
        // below are set on it through DraggedElement(). AddElement then makes the placed cupboard,
        // or returns nullptr when the drop is refused.
        doc->Services().CreateTemporaryElement(c);
        doc->Services().DraggedElement()->X = 4790;
        doc->Services().DraggedElement()->Y = y;
        doc->Services().DraggedElement()->Elevation = 100;
        doc->Services().DraggedElement()->SetAngle(270);
        return doc->Edits().AddElement(c, true, true);
    }

    tessavo::test::TempDir data;
    RecordingHost host;
};

}  // namespace

TEST_F(DesignerTest, ItsRoomIsOneWallAndClearingStartsAgain)
{
    // Run on the fresh designer and again after Clear(), so both states are held to the same
    // values. A failed ASSERT in here leaves only the lambda, not the test.
    auto checkRoom = [&] {
        TWalls* room = designer->Room();
        ASSERT_EQ(room->SegmentCount(), 1);
        const TWallSegment* wall = room->GetSegment(0);
        // The wall runs along y at x 0, from -2500 to 2500: 5000 mm long with its middle at the
        // origin.
        EXPECT_EQ(Punkt(wall->StartPoint.x, wall->StartPoint.y, wall->StartPoint.z), Punkt(0, -2500, 0));
        EXPECT_EQ(Punkt(wall->EndPoint.x, wall->EndPoint.y, wall->EndPoint.z), Punkt(0, 2500, 0));
        EXPECT_FLOAT_EQ(wall->Thickness, 150.0f);
        EXPECT_FLOAT_EQ(wall->Height, 2600.0f);
        ASSERT_EQ(designer->SceneObjects().size(), 1u);
        const TObject3D* object = designer->SceneObjects()[0];
        EXPECT_EQ(wall->Object3D, object);
        EXPECT_EQ(object->Name, "SCIANA");
        EXPECT_FLOAT_EQ(object->Position.z, -3.0f);
        EXPECT_FALSE(object->DrawFlag);  // casts no shadow
        EXPECT_FLOAT_EQ(object->Layer(0)->Params.Color[0], 245.0f / 255.0f);
        EXPECT_FLOAT_EQ(object->Layer(0)->Params.Color[2], 1.0f);
    };
    checkRoom();
    EXPECT_FALSE(designer->ProjectLoaded);
    EXPECT_TRUE(designer->OpenedProjectName.isEmpty());
    EXPECT_FALSE(designer->AutoBacking());

    TElementEx* base = Part(0, 600, 560, 720, 4790, 0, 0);
    Part(7, 600, 20, 700, 4500, 0, 10);
    doc->SceneFollower().RebuildScene();
    doc->ComputeCupboardRelations();
    doc->Services().SetSelected(base);
    // The wall and the two cupboards: 1 + 2 = 3.
    EXPECT_EQ(designer->SceneObjects().size(), 3u);

    designer->Clear();
    EXPECT_EQ(designer->Cupboards()->Count(), 0);
    // Clear() must also drop the selection and the relations, since both refer to cupboards that
    // are gone by then.
    EXPECT_EQ(doc->SceneFollower().GetRenderer()->State().SelectedId(), -1);
    EXPECT_TRUE(doc->Edits().Model().Relations().empty());
    checkRoom();
}

TEST_F(DesignerTest, TheCatalogueIsFilledFromAnotherThread)
{
    // Filled completely before the worker starts and not resized afterwards, so both threads can
    // read it without a lock. The lock that matters here is the designer's own.
    std::vector<std::unique_ptr<cupboardtest::CatalogueCupboard>> elements;
    for (int i = 0; i < 400; ++i)
        elements.push_back(std::make_unique<cupboardtest::CatalogueCupboard>(i, "c", 0, 100, 100, 100));
    std::thread worker([&] {
        for (auto& e : elements)
            if (!designer->ContainsCatalogueElement(e.get()))
                designer->AddCatalogueElement(e.get());
    });
    std::size_t seen = 0;
    // Copies are taken while the worker is still adding. The loop ends once a copy holds all 400
    // elements, so it depends on every add becoming visible to this thread.
    while (seen < elements.size()) {
        const std::vector<TElement*> copy = designer->CatalogueCopy();
        ASSERT_GE(copy.size(), seen);  // only ever grows
        seen = copy.size();
    }
    worker.join();
    EXPECT_EQ(designer->CatalogueCopy().front(), elements.front().get());

    TElementLista list;
    // One of the three listed elements loses its preview name, so the count below is 3 - 1 = 2.
    elements[1]->GetBaseData()->PreviewName.clear();
    for (int i = 0; i < 3; ++i)
        list.Add(elements[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(CupboardsController::CountCatalogueElementsWithPath(&list), 2);
}

TEST_F(DesignerTest, ABaseCupboardGetsTheFirstBackingLargeEnough)
{
    // Adds a backing, kind 15 and 18 mm thick, to the designer's catalogue. The order of the calls
    // below matters, because the first one large enough is taken.
    const auto backing = [&](float width, float height) {
        TElement* c = Catalogue(15, width, 18, height);
        designer->AddCatalogueElement(c);
        return c;
    };
    backing(560, 850);                   // too narrow
    TElement* fits = backing(600, 700);  // 570 wide and 690 high will do
    // Large enough too, but it comes after the 600 x 700 one and so must not be chosen.
    backing(900, 900);
    // Big enough in width and height, yet of kind 0, so size alone must not make it a backing.
    designer->AddCatalogueElement(Catalogue(0, 600, 600, 900));  // not a backing

    // A base cupboard dragged in and dropped with automatic backing on.
    TElement* base = Catalogue(0, 600, 560, 720);
    // The switch has to be on before the drop, since the backing is added as part of placing the
    // cupboard.
    designer->SetAutoBacking(true);
    TElementEx* placed = DropAt4790(base, 0);
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(designer->Cupboards()->Count(), 2);
    // The cupboard itself went in first, at index 0, and its backing follows at index 1.
    auto* companion = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(1));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->GetCatalogueElement(), fits);
    // Half the cupboard's depth, 560 / 2 = 280, leads from its middle to its back, and 10 comes
    // off again: 4790 + 280 - 10 = 5060.
    EXPECT_FLOAT_EQ(companion->X, 4790 + 280 - 10);
    EXPECT_FLOAT_EQ(companion->Y, 0);
    // The cupboard hangs at 100 and its backing starts 12 higher.
    EXPECT_FLOAT_EQ(companion->Elevation, 112);
    EXPECT_FLOAT_EQ(companion->Angle, 270);

    // Nothing large enough for a wide cupboard: no backing, no message.
    tessavo::ui::ScriptedDialogs dialogs;
    // The widest backing in the catalogue is 900, too little for a cupboard 1200 wide. The count
    // therefore goes from 2 to 3, for the cupboard alone.
    DropAt4790(Catalogue(0, 1200, 560, 720), 2000);
    EXPECT_EQ(designer->Cupboards()->Count(), 3);
    EXPECT_TRUE(dialogs.messages().empty());

    // Off: none; and the switch leaves the placed ones alone.
    designer->SetAutoBacking(false);
    DropAt4790(base, -2000);
    EXPECT_EQ(designer->Cupboards()->Count(), 4);
    // The lookup does not depend on the switch: it still names the fitting backing while automatic
    // backing is off. Asked about a backing, it returns nullptr, so a backing gets none of its
    // own.
    EXPECT_EQ(designer->FindCompanionCatalogueElement(placed), fits);
    EXPECT_EQ(designer->FindCompanionCatalogueElement(companion), nullptr);
}

TEST_F(DesignerTest, EveryChangeOfTheDesignMarksTheProject)
{
    designer->AddCatalogueElement(Catalogue(15, 600, 18, 700));
    designer->SetAutoBacking(true);
    TElement* baseModel = Catalogue(0, 600, 560, 720);
    TElementEx* base = nullptr;
    TElementEx* backing = nullptr;
    // Who follows the model hears of each change once, with its kind.
    struct Told : TModelObserver {
        // Kept as a list and not as a flag, so a change told twice fails the comparison as well as
        // one not told.
        std::vector<TModelChange> kinds;
        void ModelChanged(TModelChange change) override { kinds.push_back(change); }
    } told;
    doc->Edits().AddObserver(&told);
    // One step of the run below. The steps share base and backing and build on one another, so
    // their order in the table cannot be changed freely.
    struct Case {
        const char* what;
        std::function<void()> run;
        bool changes;
        std::vector<TModelChange> kinds;
    };
    const Case cases[] = {
        {"a base cupboard placed with its backing",
         [&] {
             base = DropAt4790(baseModel, 0);
             // Leaves only this lambda on failure; the later steps would still run, with base
             // null.
             ASSERT_NE(base, nullptr);
             ASSERT_EQ(designer->Cupboards()->Count(), 2);
             // Two elements were placed, but one Elements change is expected: the cupboard and its
             // backing count as a single edit.
             backing = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(1));
         },
         true,
         {TModelChange::Elements}},
        {"the relations worked out and the scene rebuilt",
         [&] {
             // Derived data only. Working out relations or redrawing must not make the project
             // look edited.
             doc->ComputeCupboardRelations();
             doc->SceneFollower().RebuildScene();
         },
         false,
         {}},
        {"a second cupboard the first one's front refuses",
         [&] {
             // The same model at the same spot as the first cupboard. A refused drop returns
             // nullptr, adds no backing either and leaves the project unmarked.
             EXPECT_EQ(DropAt4790(baseModel, 0), nullptr);
             EXPECT_EQ(designer->Cupboards()->Count(), 2);
         },
         false,
         {}},
        {"the cupboard flipped",
         [&] {
             doc->Edits().FlipCupboard(base, false);
             EXPECT_TRUE(Flipped(base));
         },
         true,
         {TModelChange::Placement}},
        {"nothing flipped", [&] { doc->Edits().FlipCupboard(nullptr, false); }, false, {}},
        {"the cupboard and its backing moved",
         [&] {
             // Relations are worked out afresh after the flip, because the move takes along only
             // what is related to the cupboard.
             doc->ComputeCupboardRelations();
             ASSERT_TRUE(doc->AreElementsRelated(base, backing));
             const float y = backing->Y;
             // Moves by 40 in y. Only base is passed, so the backing's shift shows that related
             // elements follow, again with a single Placement change.
             doc->Edits().MoveRelatedElements(base, 0.0f, 40.0f, 0.0f);
             EXPECT_FLOAT_EQ(backing->Y, y + 40.0f);
         },
         true,
         {TModelChange::Placement}},
        {"the cupboard moved by nothing", [&] { doc->Edits().MoveRelatedElements(base, 0.0f, 0.0f, 0.0f); }, false, {}},
        {"the cupboard deleted with its backing", [&] { EXPECT_TRUE(doc->Edits().DeleteElement(base)); }, true,
         {TModelChange::Elements}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each step starts from an unmarked project. The list is emptied after that, so nothing
        // told while clearing the mark is counted for the step.
        doc->Edits().ClearModified();
        told.kinds.clear();
        c.run();
        EXPECT_EQ(doc->Edits().Modified(), c.changes) << c.what;
        EXPECT_EQ(told.kinds, c.kinds) << c.what;
    }
    // told is a local variable and is about to go out of scope, so the model must not keep its
    // address.
    doc->Edits().RemoveObserver(&told);
}

TEST_F(DesignerTest, WhatTheColourPickingLeavesOut)
{
    // Two cupboards 2000 apart in y, each with a door. With x as the middle, the first spans 4790
    // - 280 = 4510 to 5070, its door 4490 to 4510 against the front, and its backing 5051 to 5069
    // just inside the back.
    TElementEx* base = Part(0, 600, 560, 720, 4790, 0, 0);
    TElementEx* door = Part(7, 600, 20, 700, 4500, 0, 10);
    TElementEx* backing = Part(15, 600, 18, 690, 5060, 0, 12);
    TElementEx* other = Part(0, 600, 560, 720, 4790, 2000, 0);
    TElementEx* otherDoor = Part(7, 600, 20, 700, 4500, 2000, 10);
    doc->SceneFollower().RebuildScene();
    doc->ComputeCupboardRelations();
    // Asks by scene object, so it is of use only after RebuildScene() has given the elements
    // theirs.
    auto hidden = [&](TElementEx* e) { return designer->IsHiddenFromIdImage(e->Object3D); };

    // A backing is left out even with nothing selected; the other parts depend on the selection or
    // on what is being dragged.
    EXPECT_TRUE(hidden(backing));
    EXPECT_FALSE(hidden(base));
    EXPECT_FALSE(hidden(door));
    doc->Services().SetSelected(base);
    EXPECT_TRUE(hidden(door));  // a part of the selected cupboard
    // Selecting one cupboard must leave the neighbour and its door pickable.
    EXPECT_FALSE(hidden(otherDoor));
    EXPECT_FALSE(hidden(other));
    doc->Services().DeselectAll();
    // Doors let a shelf being dragged in through to their cupboard.
    doc->Services().CreateTemporaryElement(Catalogue(5, 590, 500, 20));
    EXPECT_TRUE(hidden(otherDoor));
    EXPECT_FALSE(hidden(other));
    doc->Services().DeleteTemporaryElement();
    // The effect lasts only as long as the drag: once the temporary element is gone, the door can
    // be picked again.
    EXPECT_FALSE(hidden(otherDoor));
    EXPECT_FALSE(designer->IsHiddenFromIdImage(designer->SceneObjects()[0]));  // the wall
}

TEST(GlowStrips, ABandAndSquaresWhileTheyFit)
{
    const Punkt p(1.0, 2.0, 0.5);
    const std::vector<GlowStrip> wide = GlowStrips(p, 0.6f);
    // One band over the whole width comes first, at index 0, followed by five squares.
    ASSERT_EQ(wide.size(), 6u);
    // The looser tolerance in y is needed because the width is a float: 0.6f is about 0.600000024,
    // which would miss 0.6 at 1e-9.
    EXPECT_NEAR(wide[0].corners[3].y - p.y, 0.6, 1e-6);
    EXPECT_NEAR(wide[0].corners[3].z - p.z, 0.055, 1e-9);
    // Squares start at 0.02 and repeat every 0.12. A sixth would start at 0.62, beyond the width
    // of 0.6, so five remain.
    const double ks[] = {0.02, 0.14, 0.26, 0.38, 0.50};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(wide[i + 1].corners[0].y - p.y, ks[i], 1e-6);
        // The squares lie 0.001 off the given point in x.
        EXPECT_NEAR(wide[i + 1].corners[0].x - p.x, 0.001, 1e-9);
        EXPECT_NEAR(wide[i + 1].corners[3].z - p.z, 0.05, 1e-9);
    }
    // Only the band is left. A square would start at 0.02, and the 0.01 remaining up to 0.03 does
    // not hold one.
    EXPECT_EQ(GlowStrips(p, 0.03f).size(), 1u);
}

TEST_F(DesignerTest, TheGalleryListsTheSavedDesignsByName)
{
    // Only three of these are designs: the others are a picture without a design, a hidden file, a
    // text file and a name that merely contains the ending.
    for (const char* name : {"b.cpf", "A.cpf", "a.cpf", "x.jpg", ".hidden.cpf", "notes.txt", "c.CPF.bak"})
        Touch(name);
    // A real image is written, since the one-byte files made by Touch could not be read as
    // pictures. It belongs to "a" and must not turn up beside "A", so names are matched by case.
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((Folder() / "a.jpg").string())));
    // A folder with the right ending, which must not be listed.
    fs::create_directories(Folder() / "dir.cpf");

    designer->FillProjectsGallery();
    RecordingGallery& g = host.gallery;
    EXPECT_EQ(g.Captions(), (QStringList{"A", "a", "b"}));
    ASSERT_EQ(g.items.size(), 3u);
    EXPECT_FALSE(g.items[0].picture);
    EXPECT_TRUE(g.items[1].picture);
    // The tag is the entry's position in the sorted list: A is 0, a is 1 and b is 2.
    EXPECT_EQ(g.items[2].tag, 2);
    ASSERT_TRUE(g.onDelete);

    // Three showings, three kinds of result: a tag gives that design's path, kNewProject gives an
    // empty path, and kClosed gives nullopt. Callers must keep the last two apart.
    g.answers = {2, TProjectGalleryWindow::kNewProject, TProjectGalleryWindow::kClosed};
    // Deliberately not the entry answered below: the window's answer 2 decides, so b.cpf is
    // expected and not a.cpf.
    g.selected = 1;
    EXPECT_EQ(designer->AskProjectToOpen(), Folder() / "b.cpf");
    EXPECT_EQ(designer->AskProjectToOpen(), fs::path());
    EXPECT_EQ(designer->AskProjectToOpen(), std::nullopt);
}

TEST_F(DesignerTest, OpeningADesignNamesTheProject)
{
    // A design saved by the designer: a base cupboard and its door.
    auto db = std::make_unique<TElemBase>(nullptr);
    auto* baseC = new cupboardtest::CatalogueCupboard(1, "base", 0, 600, 560, 720);
    auto* doorC = new cupboardtest::CatalogueCupboard(2, "door", 7, 600, 20, 700);
    db->Elements->Add(baseC);
    db->Elements->Add(doorC);
    doc->Services().SetElementDatabase(std::move(db));
    TElementEx* base = doc->Edits().AddElement(baseC, false, false);
    base->X = 4790, base->Y = 0, base->Elevation = 0;
    TElementEx* door = doc->Edits().AddElement(doorC, false, false);
    door->X = 4500, door->Y = 0, door->Elevation = 10;
    fs::create_directories(Folder());
    ASSERT_TRUE(designer->WriteProjectFile(Folder() / "kitchen.cpf"));
    // Empties the design, so what is found after opening can only have come from the file.
    designer->Clear();
    Touch("broken.cpf", "not a design");

    tessavo::ui::ScriptedDialogs dialogs;
    RecordingGallery& g = host.gallery;
    // Closing the window changes nothing.
    Part(0, 600, 560, 720, 4790, 3000, 0);
    g.answers = {TProjectGalleryWindow::kClosed};
    designer->OpenProject();
    // The one cupboard placed just above is still there.
    EXPECT_EQ(designer->Cupboards()->Count(), 1);

    // kitchen.cpf is the second entry (after broken.cpf).
    g.answers = {1};
    designer->OpenProject();
    EXPECT_EQ(host.name, "kitchen");
    EXPECT_EQ(host.nameShown, 1);
    EXPECT_EQ(designer->OpenedProjectName, "kitchen");
    EXPECT_EQ(designer->ProjectPath, Folder() / "kitchen.cpf");
    EXPECT_TRUE(designer->ProjectLoaded);
    // Two and not three: opening replaces the cupboard that was there instead of adding to it.
    ASSERT_EQ(designer->Cupboards()->Count(), 2);
    // The elements come back in the opposite order: the base was added first but is now at index
    // 1, with the door at 0.
    auto* openedBase = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(1));
    auto* openedDoor = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(0));
    EXPECT_TRUE(doc->AreElementsRelated(openedBase, openedDoor));  // relations computed

    // A file that is no design: said, and the design stays.
    g.answers = {0};
    designer->OpenProject();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 22);
    EXPECT_EQ(designer->Cupboards()->Count(), 2);
    EXPECT_EQ(designer->OpenedProjectName, "kitchen");

    // The designer's new-project button: the design as opened has nothing
    // to lose, and the gallery comes without a question.
    EXPECT_FALSE(designer->HasUnsavedChanges());
    g.answers = {TProjectGalleryWindow::kClosed};
    designer->OnOpenProjectClick();
    // Three calls of OpenProject() and this click make four showings. The single message is still
    // the one about broken.cpf.
    EXPECT_EQ(g.shown, 4);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    // A cupboard moved: it asks first, and No keeps the design.
    doc->Edits().MoveRelatedElements(openedBase, 0.0f, 40.0f, 0.0f);
    EXPECT_TRUE(designer->HasUnsavedChanges());
    dialogs.answerNext(MessageAnswer::No);
    designer->OnOpenProjectClick();
    // After No the gallery is not shown at all, so the count stays at 4.
    EXPECT_EQ(g.shown, 4);
    EXPECT_EQ(designer->Cupboards()->Count(), 2);
    dialogs.answerNext(MessageAnswer::Yes);
    g.answers = {TProjectGalleryWindow::kNewProject};
    designer->OnOpenProjectClick();
    // Message 0 was about the broken file, so 1 is the question that was answered No.
    EXPECT_EQ(dialogs.messages()[1].textNumber, 232);
    EXPECT_EQ(dialogs.messages()[1].captionNumber, 233);
    EXPECT_EQ(designer->Cupboards()->Count(), 0);
    EXPECT_FALSE(designer->HasUnsavedChanges()) << "a new design has nothing to lose";
    EXPECT_TRUE(designer->OpenedProjectName.isEmpty());
    EXPECT_TRUE(designer->ProjectPath.empty());
    EXPECT_EQ(host.name, "kitchen");  // the window's name stays
}

TEST_F(DesignerTest, DeletingADesignAsksAndSaysWhatStayed)
{
    for (const char* name : {"a.cpf", "a.dwx", "a.jpg", "a.xml", "a.txt", "b.cpf", "b.dwx"})
        Touch(name);
    // b.xml cannot go: a folder with something in it.
    fs::create_directories(Folder() / "b.xml" / "inside");
    tessavo::ui::ScriptedDialogs dialogs;
    RecordingGallery& g = host.gallery;
    designer->FillProjectsGallery();

    g.selected = 0;
    // A scripted answer has to be queued before the handler runs, because the question comes up
    // inside that call.
    dialogs.answerNext(MessageAnswer::No);
    g.onDelete();
    EXPECT_TRUE(fs::exists(Folder() / "a.cpf"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].style, tessavo::ui::MessageStyle::Question);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("\"a\""));

    dialogs.answerNext(MessageAnswer::Yes);
    g.onDelete();
    for (const char* gone : {"a.cpf", "a.dwx", "a.jpg", "a.xml"})
        EXPECT_FALSE(fs::exists(Folder() / gone)) << gone;
    // Only the design's own files go; another file of the same name stays.
    EXPECT_TRUE(fs::exists(Folder() / "a.txt"));
    // The handler fills the gallery again after deleting, so b has moved up to index 0, which is
    // what the next step selects.
    EXPECT_EQ(g.Captions(), QStringList{"b"});
    EXPECT_EQ(dialogs.messages().size(), 2u);  // no failure to tell

    g.selected = 0;
    dialogs.answerNext(MessageAnswer::Yes);
    g.onDelete();
    // Three questions so far and one error: the Yes for b is followed by a message naming the file
    // that could not be removed.
    ASSERT_EQ(dialogs.messages().size(), 4u);
    EXPECT_EQ(dialogs.messages()[3].style, tessavo::ui::MessageStyle::Error);
    EXPECT_TRUE(dialogs.messages()[3].text.contains("b.xml"));
    // The failure at b.xml does not stop the rest. With b.cpf gone there is nothing left for the
    // gallery to list.
    EXPECT_TRUE(g.items.empty());  // b.cpf went

    // Nothing selected: nothing asked, the list is filled again.
    g.selected = -1;
    g.onDelete();
    EXPECT_EQ(dialogs.messages().size(), 4u);
}

TEST(DesignNames, OnlyLettersDigitsAndAFewSigns)
{
    // Dots and slashes are dropped and the space stays, so a typed name can neither lead out of
    // the folder nor bring its own file ending.
    EXPECT_EQ(KeepDesignNameCharacters(QStringLiteral("../kitchen 2.cpf")), QStringLiteral("kitchen 2cpf"));
    // Letters here means the plain ones: the two Polish letters are dropped, while the underscore
    // and the hyphen stay.
    EXPECT_EQ(KeepDesignNameCharacters(QString::fromUtf8("Łazienka_ż-1")), QStringLiteral("azienka_-1"));
    // A name can end up empty when no character is kept, so callers have to expect that.
    EXPECT_EQ(KeepDesignNameCharacters(QStringLiteral("/\\.")), QString());
    // Forty allowed characters are cut to the limit of 30.
    EXPECT_EQ(KeepDesignNameCharacters(QString(40, 'x')).size(), 30);
}

// Here the preview cannot be drawn (no GL context), so a Save As over an
// existing design fails at its last file: the old design must stay whole,
// not a new model beside the old names, price and picture.
TEST_F(DesignerTest, ASaveThatFailsLeavesTheOldDesignWhole)
{
    // Also used for the comparison at the end; the contents differ from file to file, so a mix-up
    // between them would show.
    const std::vector<std::string> files = {"kitchen.dwx", "kitchen.cpf", "kitchen.xml", "kitchen.jpg"};
    for (const std::string& name : files)
        Touch(name, "old " + name);
    Part(0, 600, 560, 720, 4790, 0, 0);
    doc->SceneFollower().RebuildScene();

    tessavo::ui::ScriptedDialogs dialogs;
    // The name of the design already there, which is what brings up the question about writing
    // over it.
    host.names = {QStringLiteral("kitchen")};
    dialogs.answerNext(MessageAnswer::Yes);  // write over it
    EXPECT_FALSE(designer->SaveProjectAs());
    ASSERT_FALSE(dialogs.messages().empty());
    // The last message is looked at because the question about overwriting comes before it.
    EXPECT_EQ(dialogs.messages().back().textNumber, 19);
    EXPECT_NE(dialogs.messages().back().text.indexOf(QStringLiteral("kitchen.jpg")), -1);

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Folder()))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing. The whole
    // folder is compared, so a leftover temporary or backup file would fail the test too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kitchen.cpf", "kitchen.dwx", "kitchen.jpg", "kitchen.xml"}));
    for (const std::string& name : files) {
        std::ifstream in(Folder() / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old " + name) << name;
    }
}
