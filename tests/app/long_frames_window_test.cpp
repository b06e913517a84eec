// Frames the GL driver takes seconds over in the running program: a legal
// project of many long walls lying over one another on the screen (nested
// rooms turned by 45 degrees). The window goes on answering while such a
// frame is drawn: its timers keep their beat, and a person's clicks and keys
// (real ones, through the X server) are taken at once, the view showing its
// last picture meanwhile; once the driver is done the room shows as a
// picture of the view drawn directly shows it. A click on the view itself
// meanwhile picks what the finished frame shows, the window answering while
// the pick waits for the driver. Under the test's own X server.
#include "tests/app/room_window_fixture.h"

#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "document/ObjectsManager.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/DialogSeam.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/main_window_access.h"
#include "tests/walls/plan_families.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <X11/keysym.h>

#include <fstream>

namespace {

using namespace programtest;

class LongFramesWindowTest : public RoomWindowTest {
protected:
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }

    // The family's walls as a project of the catalogue the program runs on.
    std::filesystem::path WriteProject(const planfamilies::Family& family) {
        using namespace projectbytes;
        const auto id = static_cast<std::int32_t>(Doc().Edits().Model().ElementBase()->GetDatabaseId());
        const std::string bytes = Header(105, id) + Str("WALLS_DATA") + planfamilies::Block(family) +
                                  Elements(105, {}) + Reflection(0.89f);
        const std::filesystem::path file = folders / "overlapping.tvo";
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    // Where each case starts: the program in its first room, then the nested
    // rooms opened as a person opens them (the open command, the file chosen
    // in the dialog), and settled.
    void SetUp() override {
        RoomWindowTest::SetUp();
        if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
        ASSERT_TRUE(StartInRoom());
        view = window->View();
        if (!view->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
        const std::filesystem::path file = WriteProject(planfamilies::OverlappingFamilies().front());
        dialogs.pickNextFile(file);
        window->ProjectsAndViews().Projects().onOpenProjectLabelClick();
        ASSERT_TRUE(WaitForOpen(*window, 120000));
        ASSERT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 500);
        ASSERT_TRUE(Settled());
    }
    // No frame under way for half a second (a frame asked for meanwhile
    // follows the one shown).
    bool Settled(int ms = 120000) {
        QElapsedTimer idle;
        idle.start();
        return QTest::qWaitFor(
            [&] {
                if (view->FrameInFlight()) idle.restart();
                return idle.elapsed() > 500;
            },
            ms);
    }
    // The room drawn again: a frame the driver takes long over, under way.
    void DrawAgainLong() {
        Doc().SceneFollower().RequestRepaint();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->FrameInFlight(); }, 5000));
        QTest::qWait(50);
        ASSERT_TRUE(view->FrameInFlight()) << "the frame was not long for the driver";
    }

    // The picture the view shows is the room as the renderer draws it
    // directly.
    void ExpectShownIsDrawnDirectly() {
        TMyOpenGL* renderer = window->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
        const QImage direct = renderer->RenderToImage(false).convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(direct.isNull());
        ASSERT_EQ(picture.size(), direct.size());
        EXPECT_TRUE(picture == direct) << "the frame shown is not the room drawn directly";
    }

    // A wall the settled picture shows, near the view's middle: its point
    // on the view and its id (-1 when there is none).
    int WallNearMiddle(QPoint& at) {
        TMyOpenGL* renderer = window->GetRenderer();
        if (!renderer) return -1;
        renderer->CaptureIdImage();
        const QPoint middle = view->rect().center();
        for (int r = 0; r < 200; r += 10) {
            for (const QPoint& p :
                 {middle + QPoint(r, 0), middle - QPoint(r, 0), middle + QPoint(0, r), middle - QPoint(0, r)}) {
                int face = -1, id = -1;
                const TObject3D* o =
                    renderer->FindObject(p.x(), p.y(), -1, nullptr, &face, &id) ? renderer->FindObjectById(id) : nullptr;
                if (o && o->Name == view3d::kWallName && face >= 0) {
                    at = p;
                    return id;
                }
            }
        }
        return -1;
    }

    // When the panel is given a drop (its event, not its handling).
    struct DropSeen : QObject {
        QElapsedTimer* clock = nullptr;
        qint64 at = -1;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Drop && at < 0) at = clock->elapsed();
            return false;
        }
    };
    // How many placed elements are of the list's entry of that name.
    int PlacedNamed(const QString& name) {
        int count = 0;
        for (int i = 0; i < Placed(); ++i)
            if (TElementEx* e = hands->Placed(i))
                if (e->GetBaseData() && tessavo::Cp1250ToQString(e->GetBaseData()->Name) == name) ++count;
        return count;
    }

    tessavo::ui::ScriptedDialogs dialogs;
    ::ViewPanel* view = nullptr;
};

TEST_F(LongFramesWindowTest, TheWindowAnswersWhileTheDriverDrawsALongFrame) {
    // The view turned: a frame of the whole room again. The window's beat
    // from then until the frame is shown.
    QElapsedTimer clock;
    qint64 lastBeat = -1, longestGap = 0, shownAt = -1;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastBeat >= 0 && shownAt < 0) longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    const int shown = view->FramesShown();
    QObject scope;
    QObject::connect(view, &ViewPanel::frameShown, &scope, [&] {
        if (shownAt < 0 && view->FramesShown() > shown) shownAt = clock.elapsed();
    });
    clock.start();
    beat.start(10);
    window->GetRenderer()->GetCamera().Rotate(15.0f, 0.0f);
    ASSERT_NO_FATAL_FAILURE(DrawAgainLong());

    // Meanwhile a person's double click on the project's name, and a name typed.
    QLabel* name = window->ProjectsAndViews().ProjectNameBox();
    QLineEdit* editor = window->ProjectsAndViews().ProjectNameEditor();
    bool typedWhileDrawn = false;
    QObject::connect(editor, &QLineEdit::textEdited, &scope, [&] {
        if (editor->text() == QStringLiteral("Long") && view->FrameInFlight()) typedWhileDrawn = true;
    });
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.DoubleClick(Global(name, name->rect().center()));
        x.Pause(100);
        x.Type("Long");
    }));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Long"));
    EXPECT_TRUE(typedWhileDrawn) << "the keys were taken only once the frame was shown";
    ASSERT_TRUE(Settled());
    beat.stop();
    ASSERT_GE(shownAt, 0) << "the frame was not shown";
    // Held, the beat would stop for the whole frame; a loaded machine's own
    // pauses are far shorter.
    EXPECT_GT(shownAt, 300) << "the frame was not long for the driver";
    EXPECT_LT(longestGap, shownAt / 2) << "the window stopped answering while the driver drew";
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    ASSERT_TRUE(Settled());

    // The room as a picture of the view drawn directly shows it.
    ExpectShownIsDrawnDirectly();
    Shot("long_frames_room");
}

TEST_F(LongFramesWindowTest, AClickOnTheViewWhileTheDriverDrawsALongFrameLeavesTheWindowAnswering) {
    // A wall the settled picture shows, near the view's middle.
    TMyOpenGL* renderer = window->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    QPoint at(-1, -1);
    const int wallId = WallNearMiddle(at);
    ASSERT_GE(wallId, 0) << "no wall near the view's middle";
    ASSERT_EQ(renderer->State().SelectedId(), -1);

    // The same room drawn again: a frame the driver takes long over. The
    // window's beat from the click until the wall is selected.
    QElapsedTimer clock;
    qint64 lastBeat = -1, longestGap = 0, selectedAt = -1;
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (selectedAt >= 0) return;
        if (lastBeat >= 0) longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
        ++beats;
        if (renderer->State().SelectedId() == wallId) selectedAt = now;
    });
    const int heldBefore = view->InputsHeld();
    ASSERT_NO_FATAL_FAILURE(DrawAgainLong());
    clock.start();
    beat.start(10);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(view, at)); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedAt >= 0; }, 120000)) << "the click selected nothing";
    beat.stop();

    // The wall the finished frame shows there is the one selected.
    EXPECT_EQ(renderer->State().SelectedId(), wallId);
    EXPECT_GT(view->InputsHeld(), heldBefore) << "the click was not held for the driver";
    // Waiting for the driver in the click's pick, the GUI thread would be
    // away for all the time from the click to its answer; a loaded
    // machine's own pauses are far shorter.
    EXPECT_GE(beats, 5) << "the window hardly answered while the click waited (" << selectedAt << " ms)";
    EXPECT_LT(longestGap, selectedAt / 2) << "the window stopped answering while the click waited for the driver ("
                                          << selectedAt << " ms in all)";
    RecordProperty("click_answered_ms", static_cast<int>(selectedAt));
    RecordProperty("longest_gap_ms", static_cast<int>(longestGap));
    ASSERT_TRUE(Settled());
}

TEST_F(LongFramesWindowTest, AClickOnTheSettledRoomLeavesItsFramesToBeDrawnAhead) {
    // Nothing under way: the room shown, its frames long. A person's click
    // on a wall, its press and release apart as a person's are (the
    // release comes once the press is handled).
    TMyOpenGL* renderer = window->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    QPoint at(-1, -1);
    const int wallId = WallNearMiddle(at);
    ASSERT_GE(wallId, 0) << "no wall near the view's middle";
    ASSERT_TRUE(Settled());
    ASSERT_EQ(renderer->State().SelectedId(), -1);

    // Frames drawn by the mouse's handlers where they are handled: each one
    // holds the window for the whole of a long frame.
    int drawnInHandlers = 0;
    auto counted = [&](std::function<void(const tessavo::viewinput::MouseEvent&)>& handler) {
        handler = [&drawnInHandlers, renderer, inner = handler](const tessavo::viewinput::MouseEvent& in) {
            const int before = renderer->FramesDrawn();
            if (inner) inner(in);
            drawnInHandlers += renderer->FramesDrawn() - before;
        };
    };
    counted(view->OnMouseDown);
    counted(view->OnMouseUp);
    counted(view->OnClick);
    QElapsedTimer clock;
    qint64 lastBeat = -1, longestGap = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastBeat >= 0) longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    const int drawn = renderer->FramesDrawn();
    clock.start();
    beat.start(10);
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.MoveTo(Global(view, at));
        x.Press();
    }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return renderer->GetParameters()->leftButtonDown && !view->InputHeld() && !view->FrameInFlight(); },
        120000))
        << "the press was not handled";
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Release(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->State().SelectedId() == wallId; }, 120000))
        << "the click selected nothing";
    ASSERT_TRUE(Settled());
    beat.stop();

    // The click's frame (the wall selected) is drawn, ahead in steps, none
    // where the input was handled.
    EXPECT_GT(renderer->FramesDrawn(), drawn) << "no frame after the click";
    EXPECT_EQ(drawnInHandlers, 0) << "the mouse's handlers drew " << drawnInHandlers
                                  << " frame(s) of the long room where they were handled";
    RecordProperty("longest_gap_ms", static_cast<int>(longestGap));
    RecordProperty("last_frame_ms", static_cast<int>(view->LastFrameMs()));

    // The room with the wall selected, as a picture of the view drawn directly shows it.
    ExpectShownIsDrawnDirectly();
}

TEST_F(LongFramesWindowTest, AnElementDroppedWhileTheDriverDrawsIsPlacedWithTheWindowAnswering) {
    // A bath dragged from the list onto a wall the room shows: each move
    // draws the room again, a frame the driver takes long over.
    QPoint at(-1, -1);
    ASSERT_GE(WallNearMiddle(at), 0) << "no wall near the view's middle";
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Settled());
    const QString bath = QStringLiteral("Bath Lina 160");
    const QPoint from = Entry(bath);
    ASSERT_EQ(Placed(), 0);

    // The window's beat from the drop until the bath stands in the room.
    QElapsedTimer clock;
    DropSeen drop;
    drop.clock = &clock;
    view->installEventFilter(&drop);
    qint64 lastBeat = -1, longestGap = 0, placedAt = -1;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (drop.at < 0 || placedAt >= 0) return;
        if (lastBeat >= 0) longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
        if (Placed() > 0) placedAt = now;
    });
    int placedAtDragEnd = -1;
    QObject scope;
    QObject::connect(window->Elements().ObjectList(), &tessavo::ui::ImageListBox::dragEnded, &scope,
                     [&] { placedAtDragEnd = Placed(); });
    clock.start();
    beat.start(10);
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Drag(from, Global(view, at), 24); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placedAt >= 0 && !view->InputHeld(); }, 120000))
        << "the bath was not placed";
    beat.stop();
    view->removeEventFilter(&drop);

    // Handled where it came, the drop would hold the drag, and the window,
    // until the driver had finished the frame under way and the bath stood.
    EXPECT_EQ(placedAtDragEnd, 0) << "the drag ended only once its drop was handled";
    EXPECT_EQ(PlacedNamed(bath), 1);
    EXPECT_EQ(Doc().Services().DraggedElement(), nullptr) << "the dragged bath stayed behind";
    EXPECT_LT(longestGap, view->LastFrameMs())
        << "the window stopped answering after the drop for as long as a frame of the room takes ("
        << view->LastFrameMs() << " ms)";
    RecordProperty("drop_answered_ms", static_cast<int>(placedAt - drop.at));
    RecordProperty("longest_gap_ms", static_cast<int>(longestGap));
    ASSERT_TRUE(Settled());
}

TEST_F(LongFramesWindowTest, ADropTheViewHoldsComesBeforeWhatThePersonDoesNext) {
    // A bath dropped on a wall while the room's frame is drawn, and at once
    // another bath of the list double-clicked (placed at the view's middle).
    // The drop is the person's first act: its bath is placed, not lost to the
    // second one's.
    QPoint at(-1, -1);
    ASSERT_GE(WallNearMiddle(at), 0) << "no wall near the view's middle";
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(Settled());
    tessavo::ui::ImageListBox* list = window->Elements().ObjectList();
    ASSERT_GE(list->count(), 2);
    const QString first = list->item(0)->text();
    QString second;
    for (int i = 1; i < list->count() && second.isEmpty(); ++i)
        if (list->item(i)->text() != first) second = list->item(i)->text();
    ASSERT_FALSE(second.isEmpty());
    const QPoint from = Entry(first);
    const QPoint other = Entry(second);

    bool heldAtDragEnd = false;
    QObject scope;
    QObject::connect(list, &tessavo::ui::ImageListBox::dragEnded, &scope, [&] { heldAtDragEnd = view->DropHeld(); });
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Drag(from, Global(view, at), 24);
        x.DoubleClick(other);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->InputHeld() && !Doc().Services().DraggedElement(); }, 120000));
    ASSERT_TRUE(heldAtDragEnd) << "the drop was not held: nothing came before it";
    EXPECT_EQ(PlacedNamed(first), 1) << "the dropped bath was lost";
    EXPECT_EQ(Doc().Services().DraggedElement(), nullptr);
    ASSERT_TRUE(Settled());
}

TEST_F(LongFramesWindowTest, AnEscOnTheSettledRoomLeavesItsFrameToBeDrawnAhead) {
    // A wall selected and the wall tool on, the room shown, its frames long.
    TMyOpenGL* renderer = window->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    QPoint at(-1, -1);
    const int wallId = WallNearMiddle(at);
    ASSERT_GE(wallId, 0) << "no wall near the view's middle";
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(view, at)); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->State().SelectedId() == wallId; }, 120000))
        << "the click selected nothing";
    ASSERT_TRUE(Settled());
    // The wall tool on, as after drawing a wall: the Esc's press ends it.
    window->Tools().Commands().onDrawWallToolClick();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(renderer->State().SelectedId(), wallId);

    // Frames drawn where the Esc is handled: each one holds the window for
    // the whole of a long frame. Seen around the key's release, which the
    // window acts on (this filter comes before the window's own; its timer
    // before any step the window queues).
    struct EscSeen : QObject {
        TMyOpenGL* renderer = nullptr;
        int releases = 0, drawnInHandler = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                !static_cast<QKeyEvent*>(event)->isAutoRepeat() && releases++ == 0) {
                const int before = renderer->FramesDrawn();
                QTimer::singleShot(0, this, [this, before] { drawnInHandler = renderer->FramesDrawn() - before; });
            }
            return false;
        }
    } seen;
    seen.renderer = renderer;
    qApp->installEventFilter(&seen);
    const int drawn = renderer->FramesDrawn();
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Escape); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->State().SelectedId() == -1; }, 120000))
        << "the Esc left the wall selected";
    ASSERT_TRUE(Settled());
    qApp->removeEventFilter(&seen);

    // The Esc's frame (nothing selected) is drawn, ahead in steps, none where
    // the key was handled.
    EXPECT_GE(seen.releases, 1) << "the Esc's release was not seen";
    EXPECT_GT(renderer->FramesDrawn(), drawn) << "no frame after the Esc";
    EXPECT_EQ(seen.drawnInHandler, 0) << "the Esc drew " << seen.drawnInHandler
                                      << " frame(s) of the long room where it was handled";

    // The room with nothing selected, as a picture of the view drawn directly shows it.
    ExpectShownIsDrawnDirectly();
}

}  // namespace
