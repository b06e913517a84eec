// The cupboard designer in the whole program against the sample catalogue:
// its tab, the cupboards listed once downloaded and the projects gallery,
// a run of cupboards placed as drops place them (a base cupboard getting its
// backing with automatic backing on), flipped with the flip button, saved
// as a user object, and that object listed in the room's catalogue and
// placed in the room. Under xvfb-run; screenshots in the build folder.
#include "tests/app/program_fixture.h"

#include "app/MainFormCupboards.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormViews.h"
#include "app/MainFormToolsPanel.h"
#include "app/ViewPanel.h"
#include "app/commands/Cupboards.h"
#include "app/forms/OpenProjectForm.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardRelations.h"
#include "cupboards/CupboardTypes.h"
#include "cupboards/CupboardsController.h"
#include "cupboards/ProjectsFolder.h"
#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "platform/codepage/CodePage.h"
#include "model3d/Object3D.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "tests/support/main_window_access.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

using namespace programtest;
namespace fs = std::filesystem;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

class CupboardsWindowTest : public ProgramTest {
protected:
    CupboardsWindowTest() : data_("XDG_DATA_HOME", (folders / "data").string()) {}
    ~CupboardsWindowTest() override { program.Shutdown(); }

    bool StartInRoom() { return (window = StartInFirstRoom(program)) != nullptr; }
    TMainFormCupboards& Ui() { return window->Cupboards(); }
    tessavo::app::CupboardCommands& Commands() { return Ui().Commands(); }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    TMyOpenGL* View() { return window->GetRenderer(); }

    // The catalogue cupboard of that name.
    TElement* Cupboard(const char* name) {
        TElementLista* list = Commands().CupboardList();
        for (TElement* e : list ? list->Items() : std::vector<TElement*>{})
            if (e && e->GetBaseData()->Name == name) return e;
        return nullptr;
    }
    // The view pixel (y down) where a scene point shows now.
    QPoint PixelOf(const Punkt& p) {
        const placement::TViewFrame f = placement::FrameOf(*View());
        double wx = 0, wy = 0, wz = 0;
        if (!placement::Project(p, f.modelview, f, wx, wy, wz)) return {-1, -1};
        return {static_cast<int>(std::lround(wx / f.pixelRatio)),
                static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio))};
    }
    // What a drop of a catalogue element does at the view pixel over the
    // floor point (scene metres): the element dragged in follows the mouse
    // there and is placed.
    TElementEx* Drop(TElement* element, const Punkt& floor) {
        if (!element) return nullptr;
        element->GetModel();
        Doc().Services().CreateTemporaryElement(element);
        const QPoint at = PixelOf(floor);
        if (!Doc().Services().Placement().MoveElementToScreenPoint(Doc().Services().DraggedElement(), at.x(), at.y(), false)) return nullptr;
        TElementEx* placed = Doc().Edits().AddElement(element, true, true);
        Doc().ComputeCupboardRelations();
        Doc().RemoveUnattachedCupboard();
        return placed;
    }
    void Repaint() {
        window->View()->repaint();
        QTest::qWait(50);
    }

    ScopedEnv data_;
    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

TEST_F(CupboardsWindowTest, ACupboardRunIsDesignedSavedAndPlacedInTheRoom) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    // The gallery opens when the cupboards are listed: a new design.
    dialogs.answerNextWindow(TProjectGalleryWindow::kNewProject);

    ASSERT_TRUE(window->Cupboards().CupboardTab()->isVisible());
    QTest::mouseClick(window->Cupboards().CupboardTab(), Qt::LeftButton);
    ASSERT_TRUE(Commands().InDesigner());
    EXPECT_TRUE(window->Cupboards().CupboardTab()->isChecked());
    EXPECT_FALSE(window->ProjectsAndViews().ThreeDTab()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Commands().Listing(); }, 60000));
    EXPECT_FALSE(window->Elements().LoadingOverlay()->isVisible());
    ASSERT_EQ(dialogs.windows().size(), 1u);
    EXPECT_EQ(dialogs.windows()[0].window, "TOpenProjectForm");
    // Every cupboard of the sample has its picture listed.
    EXPECT_EQ(window->Elements().ObjectList()->count(), Commands().CupboardList()->Count());
    EXPECT_GE(window->Elements().ObjectList()->count(), 8);
    Screenshot(*window, QStringLiteral("cupboards_catalogue"));

    CupboardsController* designer = Commands().Designer();
    ASSERT_TRUE(Ui().AutoBacking()->isVisible());
    // The room's commands in the bands are out of the designer's way.
    TMainFormViews& views = window->ProjectsAndViews();
    for (QWidget* roomOnly : std::initializer_list<QWidget*>{
             window->Tools().DrawWallsButton(), window->Tools().DivideButton(), views.AnimationButtons(), views.WalkButton(),
             views.LightingTab(), views.CollisionButton(), window->Report().SaveViewButton(), window->AreaTexts()})
        EXPECT_FALSE(roomOnly->isVisible()) << roomOnly->objectName().toStdString();
    QTest::mouseClick(Ui().AutoBacking(), Qt::LeftButton);
    EXPECT_TRUE(designer->AutoBacking());

    // A vanity unit with its backing, a drawer unit beside it and a tall
    // cupboard at the end of the run.
    Kamera& camera = View()->GetCamera();
    camera.SetEye(Punkt(3.2, 0.3, 1.7));
    camera.SetDirection(Punkt(-1.0, 0.0, -0.3));
    camera.UpdateUpVector();
    // The designer's wall runs along y at x = 0; the run stands in front of
    // it, 2 cm between the units so that a pixel's rounding never makes two
    // base units overlap (which the placement refuses).
    TElementEx* vanity = Drop(Cupboard("Vanity unit Linea 60"), Punkt(0.3, 0.1, 0.0));
    ASSERT_NE(vanity, nullptr);
    EXPECT_EQ(designer->Cupboards()->Count(), 2);  // and its backing
    TElementEx* drawers = Drop(Cupboard("Drawer unit Linea 40"), Punkt(0.3, -0.42, 0.0));
    ASSERT_NE(drawers, nullptr);
    TElementEx* tall = Drop(Cupboard("Tall cupboard Linea 40"), Punkt(0.3, 0.62, 0.0));
    ASSERT_NE(tall, nullptr);
    // Each base unit got a backing: a wider backing will do for the drawer unit.
    ASSERT_EQ(designer->Cupboards()->Count(), 5);
    for (TElementEx* e : {vanity, drawers, tall}) {
        EXPECT_NEAR(e->X, tessavo::cupboards::kFlipBaseLine - e->SizeY / 2, 1.0f);
        EXPECT_NE(e->Object3D, nullptr);
    }
    // The vanity unit's backing, against the wall behind it and raised by 12.
    auto* backing = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(1));
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->GetBaseData()->CupboardType, tessavo::cupboards::kBacking);
    EXPECT_FLOAT_EQ(backing->X, vanity->X + vanity->SizeY / 2 - 10.0f);
    EXPECT_FLOAT_EQ(backing->Y, vanity->Y);
    EXPECT_FLOAT_EQ(backing->Elevation, vanity->Elevation + 12.0f);
    // The sample's backing is as tall as the unit, so raised it stands out
    // above it and is no part of it: it flips on its own.
    EXPECT_FALSE(Doc().AreElementsRelated(vanity, backing));

    // The flip button flips the selected cupboard, and back.
    const float vanityX = vanity->X, backingX = backing->X;
    ASSERT_TRUE(window->Cupboards().FlipButton()->isVisible());
    Doc().Services().SetSelected(vanity);
    QTest::mouseClick(window->Cupboards().FlipButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(vanity->X, vanityX - 90.0f);
    EXPECT_FLOAT_EQ(backing->X, backingX);
    Doc().Services().SetSelected(backing);
    QTest::mouseClick(window->Cupboards().FlipButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(backing->X, backingX - 90.0f);
    QTest::mouseClick(window->Cupboards().FlipButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(backing->X, backingX);
    Doc().Services().SetSelected(vanity);
    QTest::mouseClick(window->Cupboards().FlipButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(vanity->X, vanityX);
    // So does the Space key.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FLOAT_EQ(vanity->X, vanityX - 90.0f);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FLOAT_EQ(vanity->X, vanityX);
    Doc().Services().DeselectAll();

    // The stickers page lists the colour schemes of the sample's side decor,
    // their pictures fetched from the server; picking one starts dragging the
    // side decor dressed in it.
    TElement* decor = Cupboard("Side decor Linea 85");
    ASSERT_NE(decor, nullptr);
    QTest::mouseClick(window->Tiles().TilesTab(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Commands().FetchingSchemePictures(); }, 30000));
    ASSERT_TRUE(window->Tiles().ColourSchemesPage()->isVisible());
    EXPECT_TRUE(window->Tiles().TilesTab()->isChecked());
    tessavo::ui::ImageListBox* stickers = window->Tiles().ColourSchemeList();
    ASSERT_EQ(stickers->count(), decor->GetColourSchemes()->Count());
    Repaint();
    Screenshot(*window, QStringLiteral("cupboards_designer"));
    stickers->setCurrentRow(1);
    ASSERT_NE(Doc().Services().DraggedElement(), nullptr);
    EXPECT_EQ(Doc().Services().DraggedElement()->GetCatalogueElement(), decor);
    EXPECT_EQ(stickers->tagAt(1), decor->GetColourSchemes()->GetAt(1).Id);
    EXPECT_EQ(decor->ColourSchemeId, stickers->tagAt(1));
    Doc().Services().DeleteTemporaryElement();

    // Saved as a design: the name proposed is accepted.
    designer->OpenedProjectName = QStringLiteral("Kitchen run");
    dialogs.answerNextWindow(0);
    Ui().SaveProjectAs();
    const fs::path folder = tessavo::cupboards::CupboardProjectsFolder();
    for (const char* file : {"Kitchen run.dwx", "Kitchen run.cpf", "Kitchen run.xml", "Kitchen run.jpg"})
        EXPECT_TRUE(tessavo::platform::FileExistsNotEmpty(folder / file)) << file;
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().textNumber, 18);
    EXPECT_EQ(window->ProjectsAndViews().ProjectName(), "Kitchen run");
    EXPECT_EQ(window->ProjectsAndViews().ProjectNameBox()->text(), "Kitchen run");
    const float total = designer->GetTotalPrice();

    // The 3D tab leaves the designer for the room, with the room's controls.
    QTest::mouseClick(window->ProjectsAndViews().ThreeDTab(), Qt::LeftButton);
    EXPECT_FALSE(Commands().InDesigner());
    EXPECT_FALSE(Doc().Services().InCupboardMode());
    EXPECT_TRUE(window->ProjectsAndViews().ThreeDTab()->isChecked());
    EXPECT_FALSE(window->Cupboards().CupboardTab()->isChecked());
    EXPECT_FALSE(Ui().AutoBacking()->isVisible());
    EXPECT_FALSE(window->Cupboards().FlipButton()->isVisible());
    for (QWidget* roomOnly : std::initializer_list<QWidget*>{
             window->Tools().DrawWallsButton(), window->Tools().DivideButton(), views.AnimationButtons(), views.WalkButton(),
             views.LightingTab(), views.CollisionButton(), window->Report().SaveViewButton(), window->AreaTexts()})
        EXPECT_TRUE(roomOnly->isVisible()) << roomOnly->objectName().toStdString();
    EXPECT_EQ(window->Tiles().TilesTab()->text(), _TLUM.GetText(283));
    EXPECT_FALSE(window->Tiles().ColourSchemesPage()->isVisible());
    EXPECT_TRUE(window->Tiles().TilesPage()->isVisible());

    // The design is among the user's own objects.
    TElementLista objects;
    Ui().ListUserObjects(objects);
    ASSERT_EQ(objects.Count(), 1);
    ASSERT_EQ(window->Elements().ObjectList()->count(), 1);
    EXPECT_EQ(window->Elements().ObjectList()->item(0)->text(), "Kitchen run");
    EXPECT_FALSE(window->Elements().ObjectList()->pictureAt(0).isNull());
    TElement* object = objects.GetAt(0);
    ASSERT_TRUE(object->HasModel());
    EXPECT_GE(object->GetModel()->LayerCount(), 4);
    // What the drag start reads: the layer textures and the price.
    fs::path xml = object->GetBaseData()->GetDwxFileName();
    xml.replace_extension(".xml");
    EXPECT_TRUE(object->LoadLayerTextures(xml, Doc().Services().GetElementDatabase()));
    EXPECT_FLOAT_EQ(object->GetBaseData()->Price, std::round(total));

    // Placed in the room's middle.
    const Punkt centre = Doc().ComputeRoomCentre();
    camera.SetEye(Punkt(centre.x + 2.5, centre.y - 2.5, 2.4));
    camera.SetDirection(Punkt(-0.6, 0.6, -0.5));
    camera.UpdateUpVector();
    const int before = Doc().Edits().Model().Elements()->Count();
    // Dragged in as the object list's drag does it, and dropped.
    tessavo::app::ElementsCommands& drag = window->Elements().Commands();
    window->BeginElementDrag(object);
    const QPoint at = PixelOf(Punkt(centre.x, centre.y, 0.0));
    ASSERT_TRUE(drag.OnViewPanelDragOver(at.x(), at.y()));
    drag.OnViewPanelDragDrop(at.x(), at.y());
    ASSERT_EQ(Doc().Edits().Model().Elements()->Count(), before + 1);
    auto* placed = dynamic_cast<TElementEx*>(Doc().Edits().Model().Elements()->GetAt(Doc().Edits().Model().Elements()->Count() - 1));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetCatalogueElement(), object);
    EXPECT_FALSE(std::isnan(placed->X) || std::isnan(placed->Y));
    ASSERT_NE(placed->Object3D, nullptr);
    EXPECT_EQ(placed->Object3D->LayerCount(), object->GetModel()->LayerCount());
    Repaint();
    Screenshot(*window, QStringLiteral("cupboards_user_object"));
}

}  // namespace

namespace {

// The open-project window alone: its answers, the Delete button, its look.
TEST(OpenProjectFormTest, AnswersLoadNewProjectOrNothing) {
    TOpenProjectForm form;
    int deletes = 0;
    form.SetDeleteHandler([&] { ++deletes; });
    const char* names[] = {"Bathroom", "Kitchen run", "Laundry", "Long corner run with a tall cupboard", "Attic"};
    for (int i = 0; i < 5; ++i) {
        QImage picture;
        if (i != 2) {
            picture = QImage(160, 120, QImage::Format_RGB888);
            picture.fill(QColor::fromHsv(i * 60, 90, 230));
        }
        form.AddProject(QString::fromLatin1(names[i]), picture, i);
    }
    ASSERT_EQ(form.ListBox1->count(), 5);
    EXPECT_EQ(form.SelectedTag(), -1);

    auto run = [&](const std::function<void()>& press) {
        QTimer::singleShot(0, &form, press);
        return form.ShowModal();
    };
    EXPECT_EQ(run([&] { QTest::mouseClick(form.Image2, Qt::LeftButton); }), TProjectGalleryWindow::kNewProject);
    EXPECT_EQ(run([&] { QTest::mouseClick(form.Image1, Qt::LeftButton); }), TProjectGalleryWindow::kNewProject);
    EXPECT_EQ(run([&] {
                  form.ListBox1->setCurrentRow(3);
                  QTest::mouseClick(form.Image1, Qt::LeftButton);
              }),
              3);
    EXPECT_EQ(run([&] {
                  form.ListBox1->setCurrentRow(1);
                  QTest::keyClick(&form, Qt::Key_Escape);
              }),
              TProjectGalleryWindow::kClosed);
    // Delete runs the designer's command while the window stays open.
    EXPECT_EQ(run([&] {
                  QTest::mouseClick(form.Image3, Qt::LeftButton);
                  EXPECT_TRUE(form.isVisible());
                  form.ListBox1->setCurrentRow(1);
                  QTest::qWait(150);
                  EXPECT_TRUE(form.grab().save(QDir::current().absoluteFilePath("cupboards_open_project.png")));
                  QTest::mouseClick(form.Image1, Qt::LeftButton);
              }),
              1);
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(form.CheckBox1->isVisible());
    EXPECT_EQ(form.size(), QSize(681, 401));
}

}  // namespace
