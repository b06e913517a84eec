// Tiling a room in the whole program against the sample catalogue: the
// producer, collection and tile chosen through the selectors, a tile dragged
// onto a wall band and onto the floor (its texture key recorded, its tiles in
// the frame), a single decorative tile put into a cell and taken out again,
// the tile layout window balancing the band heights, refusing heights that
// do not add up and carrying the layout to every wall, and the tile details
// window. Under xvfb-run.
#include "tests/app/program_fixture.h"
#include "tests/app/session_helpers.h"

#include "app/MainFormTiles.h"
#include "app/ViewPanel.h"
#include "app/forms/KaflePropForm.h"
#include "app/forms/TilePropertiesForm.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "platform/codepage/CodePage.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

class TilesWindowTest : public ProgramTest {
protected:
    ~TilesWindowTest() override { program.Shutdown(); }

    // The program with the room of the start window's first shape, in editing.
    bool StartInRoom() {
        if (!(window = StartInFirstRoom(program))) return false;
        return QTest::qWaitFor(
            [&] { return window->Tiles().ProducerList()->count() > 0 && !Tiles().TileListFilling(); }, 20000);
    }
    tessavo::app::TilesCommands& Tiles() { return window->Tiles().Commands(); }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    TMyOpenGL* View() { return window->GetRenderer(); }
    TWallSegment* Wall(int i) { return Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)]; }
    const TTileObject3DLayerManager* Register() { return Doc().Edits().Model().LayerTiles(); }

    // The camera in the room's middle, looking at the middle of wall 0 and a
    // little down, so that the wall's bands and the floor are in view.
    void LookAtWall0() {
        const TWallSegment* w = Wall(0);
        const Punkt centre = Doc().ComputeRoomCentre();
        const Punkt target = session::PlanToScene((w->StartPoint.x + w->EndPoint.x) / 2, (w->StartPoint.y + w->EndPoint.y) / 2, 0.9);
        session::Hands(*window).Aim(Punkt(centre.x, centre.y, 1.6), target, 60.0);
        Frame();
    }
    QImage Frame() {
        window->View()->repaint();
        return window->View()->grabFramebuffer();
    }
    // A point of the view (view pixels) near the middle of what shows the layer.
    std::optional<QPoint> PointOn(const TObject3D* mesh, const std::string& layer) {
        return session::Hands(*window).PointOn(mesh, layer);
    }
    // Presses a row of the tile list (the drag start) and drops it at the point
    // the way the view's panel hands a drop on.
    void DragTileTo(int row, QPoint at, bool shift = false) {
        tessavo::ui::ImageListBox* list = window->Tiles().TileList();
        list->scrollToItem(list->item(row));
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ::ViewPanel* panel = window->View();
        ASSERT_TRUE(panel->OnDragOver && panel->OnDragDrop) << "the press points the view's drops at the tile list";
        tessavo::app::ViewDragInput in;
        const qreal dpr = panel->devicePixelRatioF();
        in.x = at.x() * dpr;
        in.y = at.y() * dpr;
        in.mimeType = "application/x-tessavo-tile";
        in.payload = std::to_string(list->selectedTag());
        in.modifiers.shift = shift;
        if (panel->OnDragOver(in)) panel->OnDragDrop(in);
    }
    int RowOf(const std::function<bool(const TTile*)>& wanted) {
        for (int i = 0; i < window->Tiles().TileList()->count(); ++i)
            if (wanted(Tiles().GetShownTile(window->Tiles().TileList()->tagAt(i)))) return i;
        return -1;
    }
    static int ChangedPixels(const QImage& a, const QImage& b, QPoint at, int radius) {
        int changed = 0;
        for (int y = at.y() - radius; y <= at.y() + radius; ++y)
            for (int x = at.x() - radius; x <= at.x() + radius; ++x)
                if (a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++changed;
        return changed;
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
};

TEST_F(TilesWindowTest, ATileChosenThroughTheSelectorsTilesAWallBandAndTheFloor) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());

    // The selectors: the sample's four producers; the first one's first
    // collection is listed.
    QComboBox* producers = window->Tiles().ProducerList();
    QComboBox* collections = window->Tiles().CollectionList();
    ASSERT_EQ(producers->count(), 4);
    EXPECT_EQ(producers->currentIndex(), 0);
    EXPECT_GT(collections->count(), 1);
    EXPECT_FALSE(window->Tiles().SubCollectionList()->isVisible()) << "the sample has no sub-collections";
    EXPECT_EQ(window->Tiles().TileList()->count(), static_cast<int>(Tiles().ShownTiles().size()));
    EXPECT_GT(window->Tiles().TileList()->count(), 0);

    // Another producer and its second collection, as a person picks them.
    producers->setCurrentIndex(producers->findText(QStringLiteral("Terra Nova")));
    ASSERT_GE(producers->currentIndex(), 0);
    collections->setCurrentIndex(1);
    const QString collection = collections->currentText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Tiles().TileListFilling(); }, 20000));
    ASSERT_GT(window->Tiles().TileList()->count(), 3);
    for (TTile* t : Tiles().ShownTiles()) {
        ASSERT_NE(t->GetNode(), nullptr);
        EXPECT_EQ(tessavo::Cp1250ToQString(t->GetNode()->GetData()->name), collection);
        EXPECT_NE(t->thumbnailBitmap, nullptr);
    }

    // A wall tile onto wall 0's bottom band.
    LookAtWall0();
    TObject3D* wall = Wall(0)->Object3D;
    const auto onBand = PointOn(wall, "SCIANA_PLYTKI");
    ASSERT_TRUE(onBand);
    const int wallRow = RowOf([](const TTile* t) { return t->type == 2 || t->type == 4; });
    ASSERT_GE(wallRow, 0);
    TTile* wallTile = Tiles().GetShownTile(window->Tiles().TileList()->tagAt(wallRow));
    const QImage before = Frame();
    Doc().Edits().ClearModified();
    DragTileTo(wallRow, *onBand);

    const TTileAndTextureParameters* bound = Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Tile, wallTile);
    ASSERT_NE(bound->TextureParameters, nullptr);
    EXPECT_EQ(bound->TextureParameters->Angle, 0);
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 2);
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0xFFFFFF);
    EXPECT_TRUE(Doc().Edits().Modified());
    EXPECT_EQ(window->Tiles().TileList()->selectedTag(), -1);
    const QImage after = Frame();
    const qreal dpr = window->View()->devicePixelRatioF();
    const QPoint device(static_cast<int>(onBand->x() * dpr), static_cast<int>(onBand->y() * dpr));
    EXPECT_GT(ChangedPixels(before, after, device, 6), 40) << "the band shows the tiles";

    // A floor tile onto the floor.
    const auto onFloor = PointOn(Doc().SceneFollower().Scene().Floor(), Doc().SceneFollower().Scene().Floor()->Layer(0)->GetName());
    ASSERT_TRUE(onFloor);
    const int floorRow = RowOf([](const TTile* t) { return t->type == 1 || t->type == 4; });
    ASSERT_GE(floorRow, 0);
    TTile* floorTile = Tiles().GetShownTile(window->Tiles().TileList()->tagAt(floorRow));
    DragTileTo(floorRow, *onFloor);
    ASSERT_NE(Doc().Services().GetFloorLayerTile(0), nullptr);
    EXPECT_EQ(Doc().Services().GetFloorLayerTile(0)->Tile, floorTile);

    // The floor zone selected: its rotation buttons turn its tiles, and show
    // the stored angle when it is selected again.
    TObject3D* floor = Doc().SceneFollower().Scene().Floor();
    auto selectFloor = [&] {
        View()->State().Select(floor, 0);
        QTest::mouseClick(window->Tiles().TilesTab(), Qt::LeftButton);  // the tiles page
    };
    selectFloor();
    ASSERT_TRUE(window->Tiles().DiagonalButton()->isVisible());
    EXPECT_TRUE(window->Tiles().StraightButton()->isChecked());
    Doc().Edits().ClearModified();
    QTest::mouseClick(window->Tiles().DiagonalButton(), Qt::LeftButton);
    EXPECT_EQ(Doc().Edits().GetWalls()->GetFloorTileAngle(0), 45.0f);
    EXPECT_TRUE(Doc().Edits().Modified());
    QTest::mouseClick(window->Tiles().StraightButton(), Qt::LeftButton);
    QTest::mouseClick(window->Tiles().DiagonalButton(), Qt::LeftButton);
    View()->State().ClearSelection();
    selectFloor();
    EXPECT_TRUE(window->Tiles().DiagonalButton()->isChecked());
    Screenshot(*window, QStringLiteral("tiles_room"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TilesWindowTest, ASingleTileGoesIntoACellAndComesOutAgain) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    LookAtWall0();
    const auto p = PointOn(Wall(0)->Object3D, "SCIANA_PLYTKI");
    ASSERT_TRUE(p);
    DragTileTo(0, *p);
    TTile* zoneTile = Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI")->Tile;
    ASSERT_NE(zoneTile, nullptr);

    // Single tiles: the mode button, another tile of the list.
    QTest::mouseClick(window->Tiles().SingleTileButton(), Qt::LeftButton);
    EXPECT_TRUE(Tiles().SingleTileMode());
    EXPECT_TRUE(window->Tiles().SingleTileButton()->isActive());
    const int other = RowOf([&](const TTile* t) { return t != zoneTile; });
    ASSERT_GE(other, 0);
    Doc().Edits().ClearModified();
    DragTileTo(other, *p);
    const TTileLayer3DList* inserts = Doc().Edits().Model().TileInserts();
    ASSERT_EQ(inserts->Count(), 1);
    EXPECT_EQ(inserts->IdData(0)->ZoneName, "SCIANA_PLYTKI");
    EXPECT_TRUE(Doc().Edits().Modified());

    // Delete with it selected takes it out.
    TObject3D* mesh = Wall(0)->Object3D;
    const int index = mesh->FindLayerByName(inserts->LayerAt(0)->GetName());
    ASSERT_GE(index, 0);
    View()->State().Select(mesh, index);
    window->Tiles().DeleteDecorativeTileAction()->trigger();
    EXPECT_EQ(inserts->Count(), 0);
    QTest::mouseClick(window->Tiles().WholeSurfaceButton(), Qt::LeftButton);
    EXPECT_FALSE(Tiles().SingleTileMode());
}

TEST_F(TilesWindowTest, TheLayoutWindowBalancesTheBandsRefusesWhatDoesNotAddUpAndTilesEveryWall) {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ASSERT_TRUE(StartInRoom());
    LookAtWall0();
    const auto p = PointOn(Wall(0)->Object3D, "SCIANA_PLYTKI");
    ASSERT_TRUE(p);
    DragTileTo(0, *p);
    const int walls = Doc().Edits().Model().Walls()->SegmentCount();
    const float height = Wall(0)->Height;

    // The wall selected as a double click selects it: the layout button shows.
    TObject3D* mesh = Wall(0)->Object3D;
    View()->State().Select(mesh, mesh->FindLayerByName("SCIANA_PLYTKI"));
    ASSERT_TRUE(window->Tiles().LayoutButton()->isVisible());
    ASSERT_TRUE(window->Tiles().LayoutButton()->isEnabled());

    dialogs.reset();  // the layout window is shown for real
    bool refused = false, shot = false;
    QTimer::singleShot(300, [&] {
        TKaflePropForm1* form = KaflePropForm1;
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->width(), 507);
        tessavo::ui::SpinBox* bottom = form->SpinBox1;
        // Bottom as high as the wall: the top goes to 0 and OK says why it stays.
        bottom->setFocus();
        bottom->selectAll();
        QTest::keyClicks(bottom, QString::number(static_cast<int>(height)));
        EXPECT_EQ(static_cast<int>(form->SpinBox3->value()), 0);
        QTest::mouseClick(form->Image7, Qt::LeftButton);
        refused = form->isVisible() && form->HeightsMessage->isVisible();
        // 1500: the top band takes the rest.
        bottom->setFocus();
        bottom->selectAll();
        QTest::keyClicks(bottom, QStringLiteral("1500"));
        EXPECT_EQ(static_cast<int>(form->SpinBox3->value()),
                  static_cast<int>(height) - 1500 - static_cast<int>(form->SpinBox2->value()));
        EXPECT_FALSE(form->HeightsMessage->isVisible());
        // 4 mm of black grout on the bottom band (the arrows step by 2), for every wall.
        form->SpinBox4->setFocus();
        QTest::keyClick(form->SpinBox4, Qt::Key_Up);
        EXPECT_FALSE(form->CheckBox1->isChecked());
        form->ComboBox2->setCurrentIndex(1);
        form->CheckBox4->setChecked(true);
        QTest::qWait(150);
        shot = form->grab().save(QDir::current().absoluteFilePath("tile_layout_window.png"));
        QTest::mouseClick(form->Image7, Qt::LeftButton);
    });
    QTest::mouseClick(window->Tiles().LayoutButton(), Qt::LeftButton);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(shot);

    for (int i = 0; i < walls; ++i) EXPECT_EQ(Wall(i)->LowerBandHeight, 1500.0f) << i;
    const TTileAndTextureParameters* bound = Register()->GetLayerTileAndTexture(Wall(0), "SCIANA_PLYTKI");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->TextureParameters->GroutWidth, 4);
    EXPECT_EQ(bound->TextureParameters->GroutColour, 0);
    EXPECT_TRUE(Doc().Edits().Modified());
    Screenshot(*window, QStringLiteral("tiles_room_layout"));
}

TEST_F(TilesWindowTest, TheTileDetailsWindowShowsTheTilesDataAndPicture) {
    ScriptedDialogs dialogs;
    ASSERT_TRUE(StartInRoom());
    TTile* tile = Tiles().GetShownTile(0);
    ASSERT_NE(tile, nullptr);
    TTilePropertiesForm1 form(window);
    form.SetTile(tile);
    EXPECT_EQ(form.Label3->text(), "Name: " + tessavo::Cp1250ToQString(tile->name));
    EXPECT_TRUE(form.Label1->text().startsWith("Manufacturer: "));
    EXPECT_TRUE(form.Label7->text().endsWith(" PLN"));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.PicturePending(); }, 10000));
    EXPECT_FALSE(form.Image1->pixmap().isNull());
    Screenshot(form, QStringLiteral("tile_details_window"));
    form.SetTile(nullptr);
    EXPECT_EQ(form.Label3->text(), "Name:");
}

}  // namespace
