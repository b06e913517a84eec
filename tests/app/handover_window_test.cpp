// A project another start hands over, at every moment the person may be in.
// It is received once, whatever the window is doing, and opened (or refused,
// naming the file) at the first moment the program can open it as its open
// would, and never later over a choice the person made in between. The
// moments, and what the hand-over does there:
//
//   moment                                     what happens              where tested
//   -----------------------------------------  ------------------------  -----------------------------
//   the window busy past a second start's      answered at once, the     ...WhileTheWindowIsBusyIs-
//   wait (a long frame, a heavy open)          start ends; taken once    TakenOnce
//   the first start, before its start window   made pending: opened      new_project_test (a start
//                                              instead of the window     with a file takes this path)
//   a start window waits for the person       checked; opened in its    ...AtTheStartWindowOpensIn...
//                                              place, or named and the
//                                              start window stays
//   its file is being checked there            no other act is taken     StartPressedWhileAHanded...
//                                              (none asked about): the
//                                              wait window holds the
//                                              input, START is not taken
//   the open's file dialog is up (the start    the dialog goes; opened   ...LoadDialogIsUpTakesItsPlace
//   window's load, or the open button)         as one chosen there, or
//                                              named and the room stays
//   Open asks about the room's changes         waits; Yes: takes the     ...WhileOpenAsksAboutThe-
//                                              place of the file dialog  Changes...
//                                              to come; No: opened as
//                                              the open button opens one
//   New asks about the room's changes          waits; Yes: takes the     ...WhileNewAsksAboutTheChanges...
//                                              next start window's
//                                              place; No: opened as the
//                                              open button opens one
//   the refusal of a damaged start-up file     waits; takes the next     ...DamagedStartupFileIsRefused...
//                                              start window's place
//   an open reads a file, or its message is    waits for the open, then  open_project_window_test
//   up                                         opened in the room
//   a room being edited, nothing under way     opened as the open        open_project_window_test, and
//                                              button opens one: a room  each test below at its end
//                                              with changes asks first
//                                              (No keeps the room)
//   the cupboard designer, a drag from a       waits until it ends (a    the tests below
//   list and its drop the view still holds,    drop is placed first),
//   the walk, a button held in the view, the   then opened in the room
//   lit picture
//   a plan tool in use                         opened, the tool ended    ...EndsThePlanToolInUse
//   "close the program?" answered Yes          not opened; the close     ...WhileTheCloseAsksIsNamed...
//                                              names the file
//
// Second starts are processes of the program of their own where the moment
// is about them; elsewhere a request is sent on the service's socket.
// Real pointer input, message boxes and windows through the X server; under
// the test's own X server.
#include "tests/app/box_hands.h"
#include "tests/app/room_window_fixture.h"

#include "app/DeferredRequests.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormViews.h"
#include "app/ProjectService.h"
#include "app/commands/Cupboards.h"
#include "app/commands/Views.h"
#include "app/ViewPanel.h"
#include "app/forms/GoodbyeForm.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/OpenProjectForm.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardsController.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"
#include "view3d/MyOpenGL.h"
#include "resources/Tlumaczenie.h"
#include "tools/forms/WallsEditor.h"
#include "tests/support/main_window_access.h"
#include "tests/document/project_file_bytes.h"
#include "app/MainFormToolsPanel.h"
#include "catalogue/ElemBase.h"
#include "walls/Walls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include <X11/keysym.h>

namespace {

using namespace programtest;
namespace fs = std::filesystem;

// How long a test waits for a hand-over and what it sets off (the answer, a
// second start's end, the window taking the request): a loaded sanitizer
// build may take seconds to start a process or turn its event loop.
constexpr int kAnswerMs = 30000;

std::vector<std::string> Strings(const std::vector<QString>& texts) {
    std::vector<std::string> out;
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

class HandOverWindowTest : public RoomWindowTest {
protected:
    ~HandOverWindowTest() override {
        if (backend_) tessavo::ui::SetDialogBackend(previous_);
    }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    std::string ShownName() { return window->ProjectsAndViews().ProjectNameBox()->text().toStdString(); }
    std::vector<std::string> Room() { return session::Inventory(*hands); }

    // Message boxes and the program's windows shown for real from now on.
    RealMessages& UseRealMessages() {
        backend_ = std::make_shared<RealMessages>();
        previous_ = tessavo::ui::SetDialogBackend(backend_);
        return *backend_;
    }
    fs::path SaveRoomAs(const char* name) {
        const fs::path file = folders / name;
        EXPECT_TRUE(Doc().Services().SaveProjectToFile(file));
        return file;
    }
    // What another start sends, on the service's own socket.
    bool HandOverOnSocket(const fs::path& file) {
        auto sent = std::async(std::launch::async, [p = q(file)] { return HandOverToRunningCopy({p}, kAnswerMs); });
        (void)QTest::qWaitFor(
            [&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, kAnswerMs + 5000);
        return sent.get() == HandOver::Delivered && HandedOnToTheWindow();
    }
    // What the service answered has reached the window (it answers before
    // the window's next turn).
    bool HandedOnToTheWindow() {
        return QTest::qWaitFor([&] { return program.OpenProjectService()->NotHandedOn() == 0; }, kAnswerMs);
    }
    // Another start of the program, a process of its own with `file` on its
    // command line, as a double-click on the file starts one.
    std::unique_ptr<QProcess> BeginSecondStart(const fs::path& file) {
        auto second = std::make_unique<QProcess>();
        second->setProgram(QStringLiteral(TESSAVO_EXE));
        second->setArguments({SampleServer::Get().ServerArgument(), q(file)});
        second->setProcessChannelMode(QProcess::ForwardedChannels);
        second->start();
        EXPECT_TRUE(second->waitForStarted(30000));
        return second;
    }
    // The start has ended as one that handed its project over, not staying
    // as a copy of its own (one still running after the wait is ended).
    bool HandedOver(QProcess& second) {
        if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kAnswerMs)) {
            second.kill();
            second.waitForFinished(5000);
            return false;
        }
        return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0 && HandedOnToTheWindow();
    }
    bool SecondStart(const fs::path& file) { return HandedOver(*BeginSecondStart(file)); }
    // A bath dragged into the room: it has changes.
    bool BathInRoom() {
        return ChooseCategory("Baths") && WaitForArrivals() &&
               Drag(Entry(QStringLiteral("Bath Lina 160")), At(FloorPoint())) && Doc().Edits().Modified();
    }
    // Nothing runs and nothing waits.
    bool WaitForQuiet(int ms = 60000) {
        return QTest::qWaitFor(
            [&] {
                return !window->ProjectsAndViews().Projects().Opening() && !window->NewProject().Running() &&
                       window->Requests().Waiting() == 0 && !QApplication::activeModalWidget();
            },
            ms);
    }
    // A project file of a plain room (lobby.tvo), and one cut short (damaged.tvo).
    std::pair<fs::path, fs::path> ProjectFiles() {
        const TElemBase* base = Doc().Edits().Model().ElementBase();
        EXPECT_NE(base, nullptr);
        using namespace projectbytes;
        const std::string room = Header(105, base ? static_cast<std::int32_t>(base->GetDatabaseId()) : 0) +
                                 Str("WALLS_DATA") + Walls(105, projectbytes::Room()) + Elements(105, {});
        auto write = [&](const char* name, const std::string& bytes) {
            const fs::path file = folders / name;
            std::ofstream(file, std::ios::binary) << bytes;
            return file;
        };
        return {write("lobby.tvo", room), write("damaged.tvo", room.substr(0, room.size() / 2))};
    }
    // A floor point of the room in view, before its first wall.
    Punkt FloorPoint() { return OnWall(hands->Line(hands->RoomWalls().front()), 0, 900, 0); }

private:
    std::shared_ptr<RealMessages> backend_;
    std::shared_ptr<tessavo::ui::DialogBackend> previous_;
};

// Presses "New Project" in the designer's gallery each time it comes up,
// through the X server (it runs its own modal loop); with `close` set, closes
// it with Esc instead, which keeps the design.
class GalleryHands : public QObject {
public:
    GalleryHands() {
        connect(&poll_, &QTimer::timeout, this, [this] { Look(); });
        poll_.start(40);
    }
    int shown = 0;
    bool close = false;

private:
    void Look() {
        auto* gallery = qobject_cast<TOpenProjectForm*>(QApplication::activeModalWidget());
        if (busy_ || !gallery || !gallery->isVisible()) return;
        busy_ = true;
        ++shown;
        QTest::qWait(100);  // mapped and drawn
        QPointer<TOpenProjectForm> still = gallery;
        XInput::Run([&](XInput& x) {
            if (!close) {
                x.Click(Global(gallery->Image2, gallery->Image2->rect().center()));
                return;
            }
            x.MoveTo(Global(gallery, gallery->rect().center()));
            x.FocusFollowsPointer();
            x.Key(XK_Escape);
        });
        if (!QTest::qWaitFor([&] { return !still || !still->isVisible(); }, 3000) && still) still->reject();
        busy_ = false;
    }
    QTimer poll_;
    bool busy_ = false;
};

// The room has a bath and changes; the person enters the designer, starts a
// new design and drags a vanity unit in. A project handed over now waits:
// nothing is asked, the designer and the room stay as they are. Once the
// person leaves the designer for the room, the room's changes are asked
// about once and the handed file is opened in the room.
TEST_F(HandOverWindowTest, AProjectHandedOverInTheDesignerOpensInTheRoomOnceThePersonLeavesIt) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");  // the first room, empty
    const std::vector<std::string> hallRoom = Room();
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 160")), At(FloorPoint())));
    ASSERT_EQ(Placed(), 1);
    ASSERT_TRUE(Doc().Edits().Modified());
    const std::vector<std::string> room = Room();
    const std::string area = window->FloorAreaText().toStdString();
    ASSERT_NE(area, TTessavoMainForm1::FormatArea(0.0).toStdString());

    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    GalleryHands gallery;
    ASSERT_TRUE(Click(window->Cupboards().CupboardTab()));
    tessavo::app::CupboardCommands& designer = window->Cupboards().Commands();
    ASSERT_TRUE(designer.InDesigner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.shown == 1 && !designer.Listing() && !QApplication::activeModalWidget(); },
                                60000));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 80")), At(Punkt(0.3, 0.0, 0.0))));
    TElementLista* cupboards = designer.Designer()->Cupboards();
    ASSERT_EQ(cupboards->Count(), 1);

    ASSERT_TRUE(HandOverOnSocket(hall));
    QTest::qWait(600);
    EXPECT_EQ(window->Requests().Waiting(), 1u) << "the request waits for the designer";
    EXPECT_TRUE(boxes.texts.empty()) << "nothing was asked in the designer";
    EXPECT_TRUE(designer.InDesigner());
    EXPECT_EQ(cupboards->Count(), 1);
    EXPECT_EQ(Room(), room) << "the room stands as it was";
    EXPECT_TRUE(Doc().Edits().Modified());

    // The person goes back to the room.
    boxes.Then(QMessageBox::Yes);  // leave the room's changes
    ASSERT_TRUE(Click(window->ProjectsAndViews().ThreeDTab()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, 30000));
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_FALSE(designer.InDesigner());
    EXPECT_EQ(Strings(boxes.texts), std::vector<std::string>{_TLUM.GetText(232).toStdString()});
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(boxes.missed, 0);
    EXPECT_EQ(gallery.shown, 1) << "the designer's gallery came only as it was entered";
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    // The handed file, in the room.
    EXPECT_EQ(ShownName(), "hall");
    EXPECT_EQ(Room(), hallRoom);
    EXPECT_EQ(window->FloorAreaText().toStdString(), area);
    EXPECT_FALSE(Doc().Edits().Modified());
    EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());
    Shot("handover_after_designer");
}

// A project handed over while the person holds a bath over the room (Qt's
// drag loop runs), the view still drawing a frame as the button comes up,
// so that it holds the drop for the driver after the drag loop has ended:
// the drop places the bath in that room, and only then is the handed file
// asked about, as the open asks about a room with changes. Each step of the
// gesture waits for what the window shows, not for a time.
TEST_F(HandOverWindowTest, AProjectHandedOverDuringACatalogueDragOpensAfterTheDrop) {
    ASSERT_TRUE(StartInRoom());
    ::ViewPanel* view = window->View();
    if (!view->CanDrawAhead()) GTEST_SKIP() << "the driver cannot tell when a frame is done";
    const fs::path hall = SaveRoomAs("hall.tvo");
    const std::vector<std::string> hallRoom = Room();
    const std::string name = ShownName();
    ASSERT_TRUE(ChooseCategory("Baths"));
    ASSERT_TRUE(WaitForArrivals());
    const QPoint from = Entry(QStringLiteral("Bath Lina 160")), to = At(FloorPoint());
    ASSERT_GE(from.x(), 0);
    ASSERT_GE(to.x(), 0);

    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    struct {
        int placed = -1;
        std::string name;
    } atQuestion;
    boxes.Then(QMessageBox::Yes, [&] {  // leave the room's changes
        atQuestion.placed = Placed();
        atQuestion.name = ShownName();
    });
    // What the gesture waits for, seen on the GUI thread (inside the drag loop).
    std::atomic<bool> dragging{false}, overRoom{false}, wantSecond{false}, handed{false};
    std::unique_ptr<QProcess> second;
    bool handedWhileHeld = false, dropHeld = false;
    // A frame under way until the drag has ended a while ago.
    auto frameHeld = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer sinceDragEnded;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        dragging = window->Elements().ObjectList()->dragging();
        overRoom = window->IsDragAccepted();
        if (wantSecond && !second) second = BeginSecondStart(hall);
        if (second && !handed && second->state() == QProcess::NotRunning && window->Requests().Waiting() == 1) {
            handedWhileHeld = overRoom;
            *frameHeld = true;
            view->DrawAhead([frameHeld] {
                return *frameHeld ? ::ViewPanel::AheadStep::More : ::ViewPanel::AheadStep::Dropped;
            });
            handed = true;
        }
        // Long enough for a request that does not wait for the drop to run.
        if (sinceDragEnded.isValid() && sinceDragEnded.elapsed() > 8 * tessavo::app::DeferredRequests::kPollMs)
            *frameHeld = false;
    });
    watch.start(10);
    QObject context;
    QObject::connect(window->Elements().ObjectList(), &tessavo::ui::ImageListBox::dragEnded, &context, [&] {
        dropHeld = view->InputHeld();
        sinceDragEnded.start();
    });
    auto waitFor = [](XInput& x, const std::atomic<bool>& flag) {
        for (int waited = 0; !flag && waited < kAnswerMs; waited += 20) x.Pause(20);
        return flag.load();
    };
    bool gesture = false;
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            x.MoveTo(from);
            x.Press();
            // Two moves apart: the list begins a drag at the second.
            x.MoveTo(from + QPoint(8, 0), 2);
            x.MoveTo(from + QPoint(40, 0), 6);
            if (waitFor(x, dragging)) {
                x.MoveTo(to, 24);
                if (waitFor(x, overRoom)) {
                    wantSecond = true;
                    gesture = waitFor(x, handed);  // the button held all the while
                }
            }
            x.MoveTo(to + QPoint(6, 4), 4);
            x.Release();
        },
        600, 3 * kAnswerMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !*frameHeld && !view->InputHeld(); }, kAnswerMs));
    watch.stop();

    ASSERT_TRUE(gesture) << "dragging " << dragging << ", over the room " << overRoom << ", handed " << handed;
    EXPECT_TRUE(HandedOver(*second));
    EXPECT_TRUE(handedWhileHeld) << "the bath was held over the room as the project came";
    EXPECT_TRUE(dropHeld) << "the view did not hold the drop: the moment was not made";
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, kAnswerMs))
        << "nothing was asked: the drop was lost";
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_EQ(atQuestion.placed, 1) << "the drop placed the bath";
    EXPECT_EQ(atQuestion.name, name) << "in the room it was dragged over";
    EXPECT_EQ(Strings(boxes.texts), std::vector<std::string>{_TLUM.GetText(232).toStdString()});
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(boxes.missed, 0);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(ShownName(), "hall");
    EXPECT_EQ(Room(), hallRoom);
    EXPECT_FALSE(Doc().Edits().Modified());
}

// The window does not turn its event loop for longer than a second start
// waits for its answer (a long frame, a heavy open). The start is answered
// all the same and ends, and its project is taken once: the room's changes
// are asked about once, and the person's No keeps the room.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileTheWindowIsBusyIsTakenOnce) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    ASSERT_TRUE(BathInRoom());
    const std::vector<std::string> room = Room();
    const std::string name = ShownName();
    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    boxes.Then(QMessageBox::No);  // keep the room

    std::unique_ptr<QProcess> second = BeginSecondStart(hall);
    // No turn of the event loop until the start has ended, or for as long as
    // it would wait for an answer twice.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 2 * kHandOverWaitMs + 1000 && !second->waitForFinished(20)) {
    }
    const qint64 busyMs = busy.elapsed();
    EXPECT_TRUE(HandedOver(*second)) << "the second start did not end as one that handed over (busy "
                                     << busyMs << " ms)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, kAnswerMs));
    ASSERT_TRUE(WaitForQuiet());
    QTest::qWait(10 * tessavo::app::DeferredRequests::kPollMs);  // a second taking would ask by now
    EXPECT_EQ(Strings(boxes.texts), std::vector<std::string>{_TLUM.GetText(232).toStdString()});
    EXPECT_EQ(boxes.unexpected, 0) << "the project was taken twice";
    EXPECT_EQ(boxes.missed, 0);
    EXPECT_EQ(Room(), room);
    EXPECT_EQ(ShownName(), name);
    EXPECT_TRUE(Doc().Edits().Modified());
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

// The cupboard in the designer keeps its look when a new room is made behind
// it: its picture (the one a save of the design stores) is the same after the
// New button made a new room. (A project handed over opens as the open button
// opens one, which leaves the textures alone.)
TEST_F(HandOverWindowTest, TheDesignersCupboardKeepsItsLookWhenANewRoomIsMadeBehindIt) {
    ASSERT_TRUE(StartInRoom());
    UseRealMessages();
    GalleryHands gallery;
    tessavo::app::CupboardCommands& designer = window->Cupboards().Commands();
    // Into the designer (the gallery comes once its cupboards are listed).
    auto enterDesigner = [&](int times) {
        return Click(window->Cupboards().CupboardTab()) && designer.InDesigner() &&
               QTest::qWaitFor(
                   [&] { return gallery.shown == times && !designer.Listing() && !QApplication::activeModalWidget(); },
                   60000);
    };
    ASSERT_TRUE(enterDesigner(1));
    ASSERT_TRUE(Drag(Entry(QStringLiteral("Vanity unit Linea 80")), At(Punkt(0.3, 0.0, 0.0))));
    ASSERT_EQ(designer.Designer()->Cupboards()->Count(), 1);
    const QImage look = designer.Designer()->RenderPreview();
    ASSERT_FALSE(look.isNull());
    gallery.close = true;  // from now on the design stays

    // The room, and a new one made in it (the design counts as a change).
    ASSERT_TRUE(Click(window->ProjectsAndViews().ThreeDTab()));
    ASSERT_FALSE(designer.InDesigner());
    BoxHands boxes;
    boxes.Then(QMessageBox::Yes);
    ASSERT_TRUE(Click(window->ProjectsAndViews().NewRoomButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, 30000));
    tessavo::tools::TWallsEditor1* start = WaitForStartWindow(*window);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(Click(start->Image18));
    ASSERT_TRUE(WaitForEditing(*window));
    ASSERT_TRUE(enterDesigner(2));
    ASSERT_EQ(designer.Designer()->Cupboards()->Count(), 1);
    const QImage afterNew = designer.Designer()->RenderPreview();
    EXPECT_EQ(session::Hands::Differing(look, afterNew), 0) << "after a new room";
    afterNew.save(QDir::current().absoluteFilePath(QStringLiteral("handover_designer_after_new.png")));
    EXPECT_EQ(boxes.unexpected, 0);
}

// A project handed over while a mouse button is held in the view (the camera
// turning) waits for the release, the room turning on as it was; one handed
// over while the lit picture is shown waits until the view draws its
// ordinary picture again. Each then opens the handed file.
TEST_F(HandOverWindowTest, AProjectHandedOverWaitsForAButtonHeldInTheViewAndForTheLitPicture) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo"), porch = SaveRoomAs("porch.tvo");
    const std::string name = ShownName();
    QWidget* view = window->View();
    const QPoint middle = Global(view, view->rect().center());
    // What stands when the button comes up, before the view takes the release.
    struct {
        bool seen = false;
        std::size_t waiting = 0;
        bool opening = false;
        std::string name;
    } atRelease;
    WhenEvent release(view, QEvent::MouseButtonRelease, [&] {
        atRelease.seen = true;
        atRelease.waiting = window->Requests().Waiting();
        atRelease.opening = window->ProjectsAndViews().Projects().Opening();
        atRelease.name = ShownName();
    });
    ::HandOver delivered = ::HandOver::NoRunningCopy;
    ASSERT_TRUE(XInput::Run(
        [&](XInput& x) {
            x.MoveTo(middle);
            x.Press();
            x.MoveTo(middle + QPoint(60, 0), 6);
            delivered = HandOverToRunningCopy({q(hall)}, kAnswerMs);
            x.Pause(800);
            x.MoveTo(middle + QPoint(90, 10), 4);
            x.Release();
        },
        300, 60000));
    ASSERT_EQ(delivered, HandOver::Delivered);
    ASSERT_TRUE(atRelease.seen);
    EXPECT_EQ(atRelease.waiting, 1u) << "the request waited for the button";
    EXPECT_FALSE(atRelease.opening);
    EXPECT_EQ(atRelease.name, name);
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_EQ(ShownName(), "hall");

    // The lit picture (the hint to add lamps answered first).
    BoxHands boxes;
    boxes.Then(QMessageBox::Ok);
    ASSERT_TRUE(Click(window->ProjectsAndViews().LightingTab()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed() && Doc().SceneFollower().Scene().LitViewShown() &&
                                             !window->ProjectsAndViews().LightingRenderUnderWay(); },
                                60000));
    ASSERT_TRUE(HandOverOnSocket(porch));
    QTest::qWait(600);
    EXPECT_EQ(window->Requests().Waiting(), 1u) << "the request waits for the lit picture";
    EXPECT_TRUE(Doc().SceneFollower().Scene().LitViewShown());
    EXPECT_EQ(ShownName(), "hall");
    // Turning the view ends the lit picture; the handed file then opens.
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Drag(middle, middle + QPoint(60, 0), 6); }));
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_FALSE(Doc().SceneFollower().Scene().LitViewShown());
    EXPECT_EQ(ShownName(), "porch");
    EXPECT_EQ(boxes.unexpected, 0);
}

// A project handed over during the walk-through waits for its end (Esc);
// the room unchanged, no question comes, and the handed file opens.
TEST_F(HandOverWindowTest, AProjectHandedOverDuringTheWalkOpensOnceTheWalkEnds) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    const std::string name = ShownName();
    tessavo::app::ViewCommands& views = window->ProjectsAndViews().Views();
    ASSERT_TRUE(Click(window->ProjectsAndViews().WalkButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return views.WalkThroughActive(); }, 10000));

    ASSERT_TRUE(HandOverOnSocket(hall));
    QTest::qWait(600);
    EXPECT_EQ(window->Requests().Waiting(), 1u) << "the request waits for the walk";
    EXPECT_TRUE(views.WalkThroughActive());
    EXPECT_EQ(ShownName(), name);

    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 400));
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_FALSE(views.WalkThroughActive());
    EXPECT_EQ(ShownName(), "hall");
}

// A project handed over while a plan tool is in use (the first point of a
// wall clicked with Draw walls, of a division with the divide tool, or the
// zoom tool chosen) opens with the tool ended, as a new room ends it: the
// next click in the view draws nothing into the project that came.
TEST_F(HandOverWindowTest, AProjectHandedOverEndsThePlanToolInUse) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    const std::vector<std::string> hallRoom = Room();
    tessavo::app::ToolsPanel& tools = window->Tools();
    struct Tool {
        const char* what;
        QWidget* button;
        int number;
        bool firstPoint;
    };
    const Tool list[] = {
        {"draw walls", tools.DrawWallsButton(), 2, true},
        {"divide", tools.DivideButton(), 3, true},
        {"zoom area", tools.ZoomAreaButton(), 1, false},
    };
    for (const Tool& tool : list) {
        SCOPED_TRACE(tool.what);
        hands->LookDown();
        window->RepaintView();
        ASSERT_TRUE(Click(tool.button));
        ASSERT_EQ(tools.CurrentTool(), tool.number);
        const session::WallLine first = hands->Line(hands->RoomWalls().front());
        if (tool.firstPoint) {
            ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(At(OnWall(first, -400, 900, 0))); }, 400));
            ASSERT_EQ(tools.CurrentTool(), tool.number) << "the first point ended the tool";
        }
        ASSERT_TRUE(HandOverOnSocket(hall));
        ASSERT_TRUE(WaitForQuiet());
        EXPECT_EQ(ShownName(), "hall");
        EXPECT_EQ(tools.CurrentTool(), 0) << "the tool outlived the room it was used in";
        // A click and another on the floor of the project that came.
        hands->LookDown();
        window->RepaintView();
        ASSERT_TRUE(XInput::Run(
            [&](XInput& x) {
                x.Click(At(OnWall(first, 400, 1200, 0)));
                x.Pause(300);
                x.Click(At(OnWall(first, 600, 1800, 0)));
            },
            400));
        EXPECT_EQ(Room(), hallRoom) << "the clicks drew into the project";
        ASSERT_TRUE(XInput::Run([](XInput& x) { x.Key(XK_Escape); }, 300));
    }
}

// The 2D view turned to a side view, a project is opened (with the open
// button, or handed over): the turn strip stays over the view, drawn and
// answering, and its turn right turns the view on.
TEST_F(HandOverWindowTest, TheTurnStripOfTheTwoDViewStaysInUseAfterAnOpen) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    RealMessages& dialogs = UseRealMessages();
    TIsometricProjectionForm* strip = window->ProjectsAndViews().Popup();
    tessavo::app::ViewCommands& views = window->ProjectsAndViews().Views();
    using tessavo::app::ViewCommands;
    // Whether a click at the button's middle reaches it (nothing lies over it).
    auto reachable = [&](int kind) {
        QWidget* button = strip->Image(kind);
        QWidget* under = QApplication::widgetAt(Global(button, button->rect().center()));
        return under && (under == button || button->isAncestorOf(under));
    };
    auto settled = [&] { return QTest::qWaitFor([&] { return !views.Animation().IsRunning(); }, 10000); };

    const struct {
        const char* how;
        bool handedOver;
    } opens[] = {{"the open button", false}, {"a hand-over", true}};
    for (const auto& open : opens) {
        SCOPED_TRACE(open.how);
        ASSERT_TRUE(Click(window->ProjectsAndViews().PlanTab()));
        ASSERT_TRUE(settled());
        ASSERT_TRUE(strip->isVisible());
        ASSERT_TRUE(Click(strip->Image(ViewCommands::kRotateLeft)));
        ASSERT_TRUE(settled());
        ASSERT_TRUE(hands->View()->State().IsometricView());
        const int side = views.LastSideViewKind;

        if (open.handedOver) {
            ASSERT_TRUE(HandOverOnSocket(hall));
        } else {
            dialogs.files.push_back(hall);
            ASSERT_TRUE(Click(window->ProjectsAndViews().OpenButton()));
        }
        ASSERT_TRUE(WaitForQuiet());
        ASSERT_TRUE(WaitForEditing(*window));
        EXPECT_EQ(ShownName(), "hall");
        QTest::qWait(200);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_TRUE(reachable(ViewCommands::kRotateRight)) << "the strip lies under the view";
        ASSERT_TRUE(Click(strip->Image(ViewCommands::kRotateRight)));
        ASSERT_TRUE(settled());
        EXPECT_EQ(views.LastSideViewKind, ViewCommands::RequestedSideView(ViewCommands::kRotateRight, side))
            << "turn right did not turn the view";
        EXPECT_TRUE(hands->View()->State().IsometricView());
        Shot(open.handedOver ? "turn_strip_after_handover" : "turn_strip_after_open");
    }
}

// While the first start's room start window waits for the person, a project
// handed over opens at once in its place, as at a start with that file: no
// room is built of what the start window shows, and nothing is asked. A file
// that does not read is named in a message, and the start window stays as
// it was.
TEST_F(HandOverWindowTest, AProjectHandedOverAtTheStartWindowOpensInItsPlace) {
    ASSERT_TRUE(XInput::Available());
    QPointer<tessavo::tools::TWallsEditor1> start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    window = program.MainForm();
    hands = std::make_unique<session::Hands>(*window);
    // The catalogue's element database is read behind the start window.
    const auto [good, damaged] = ProjectFiles();

    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    boxes.Then(QMessageBox::Ok);
    ASSERT_TRUE(HandOverOnSocket(damaged));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, 30000)) << "the damaged file was not named";
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("damaged.tvo"))) << boxes.texts[0].toStdString();
    QTest::qWait(500);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isVisible()) << "the start window went with a file that does not read";
    EXPECT_TRUE(window->NewProject().AtStartWindow());
    EXPECT_FALSE(window->EditingActive);
    EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending()) << "the damaged file waits to be opened later";

    ASSERT_TRUE(HandOverOnSocket(good));
    ASSERT_TRUE(WaitForEditing(*window));
    EXPECT_TRUE(!start || !start->isVisible());
    EXPECT_EQ(ShownName(), "lobby");
    EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_FALSE(Doc().Edits().Modified());
    EXPECT_EQ(boxes.unexpected, 0) << "a question came";
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    Shot("handover_at_start_window");
}

// The start window's load button builds the room and opens the open's file
// dialog over it. A project handed over while that dialog waits for the
// person takes its place: the dialog goes, and the file is opened as one
// chosen there is; one that does not read is named, and the room stays.
// Nothing of it is left waiting to come up at a later New or open.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileTheStartWindowsLoadDialogIsUpTakesItsPlace) {
    ASSERT_TRUE(XInput::Available());
    QPointer<tessavo::tools::TWallsEditor1> start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    window = program.MainForm();
    hands = std::make_unique<session::Hands>(*window);
    const auto [good, damaged] = ProjectFiles();
    RealMessages& dialogs = UseRealMessages();
    dialogs.showFileDialogs = true;
    BoxHands boxes;
    boxes.Then(QMessageBox::Ok);  // the damaged file, named
    auto fileDialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
    // The dialog runs its own loop inside the click: what is done while it
    // is up is done from a timer. One still up a while after the hand-over
    // is closed here, so that the click returns.
    struct {
        std::function<void()> then;  // once the dialog is up
        bool seen = false, choosing = false, stayed = false;
        QElapsedTimer since;
    } up;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QFileDialog* dialog = fileDialog();
        if (!dialog || !dialog->isVisible()) return;
        if (up.then) {
            up.seen = true;
            up.choosing = window->ProjectsAndViews().Projects().ChoosingFile();
            QTest::qWait(100);  // mapped and drawn
            std::exchange(up.then, nullptr)();
            up.since.start();
        } else if (up.since.isValid() && up.since.elapsed() > 10000) {
            up.stayed = true;
            dialog->reject();
        }
    });
    watch.start(40);

    const struct {
        const fs::path& file;
        bool opens;
    } cases[] = {{damaged, false}, {good, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        if (!start) {
            // A new room's start window (the room has no changes: nothing is asked).
            ASSERT_TRUE(Click(window->ProjectsAndViews().NewRoomButton()));
            start = WaitForStartWindow(*window);
            ASSERT_NE(start, nullptr);
        }
        bool handed = false;
        up.seen = up.stayed = false;
        up.since.invalidate();
        up.then = [&] { handed = HandOverOnSocket(c.file); };
        ASSERT_TRUE(Click(start->SearchProject));
        ASSERT_TRUE(WaitForEditing(*window));
        ASSERT_TRUE(WaitForQuiet());
        ASSERT_TRUE(up.seen) << "no open dialog came";
        EXPECT_TRUE(up.choosing);
        EXPECT_TRUE(handed);
        EXPECT_FALSE(up.stayed) << "the dialog stayed up";
        EXPECT_EQ(fileDialog(), nullptr);
        EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending()) << "the handed file waits to come up later";
        EXPECT_EQ(window->Requests().Waiting(), 0u);
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 4);
        if (c.opens) {
            EXPECT_EQ(ShownName(), "lobby");
        } else {
            EXPECT_EQ(ShownName(), _TLUM.GetText(230).toStdString()) << "the room built stays";
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("damaged.tvo"))) << boxes.texts[0].toStdString();
        }
        start = nullptr;
    }
    EXPECT_TRUE(boxes.AllPressed());
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(dialogs.fileDialogs.size(), 2u) << "the open asked for a file again";
}

// New asks about the room's changes, and a project is handed over while the
// question is up: it waits for the answer. Yes: the handed project takes the
// place of the start window that follows, as at a start window, without a
// room built of it and without a further question. No: New goes no further,
// and the handed project is opened as the open button opens one, asking
// about the changes itself.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileNewAsksAboutTheChangesOpensInTheNextStartWindowsPlace) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    const std::vector<std::string> hallRoom = Room();
    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    const std::string question = _TLUM.GetText(232).toStdString();

    const struct {
        QMessageBox::StandardButton answer;
        std::vector<std::string> asked;
    } cases[] = {{QMessageBox::Yes, {question}}, {QMessageBox::No, {question, question}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == QMessageBox::Yes ? "Yes" : "No");
        ASSERT_TRUE(ChooseCategory("Baths"));
        ASSERT_TRUE(WaitForArrivals());
        ASSERT_TRUE(Drag(Entry(QStringLiteral("Bath Lina 160")), At(FloorPoint())));
        ASSERT_TRUE(Doc().Edits().Modified());
        bool handed = false;
        boxes.texts.clear();
        boxes.Then(c.answer, [&] { handed = HandOverOnSocket(hall); });
        if (c.answer == QMessageBox::No) boxes.Then(QMessageBox::Yes);  // the open's own question
        ASSERT_TRUE(Click(window->ProjectsAndViews().NewRoomButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, 30000));
        ASSERT_TRUE(WaitForQuiet()) << "the handed project waits at the start window";
        ASSERT_TRUE(WaitForEditing(*window));
        EXPECT_TRUE(handed);
        EXPECT_EQ(Strings(boxes.texts), c.asked);
        EXPECT_TRUE(!window->RoomStartWindow() || !window->RoomStartWindow()->isVisible());
        EXPECT_EQ(ShownName(), "hall");
        EXPECT_EQ(Room(), hallRoom);
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());
    }
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(boxes.missed, 0);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

// The program started with a file that is no project says so, naming it, and
// then comes to a start window. A project handed over while that message is
// up waits for it, and then takes the start window's place: no START is
// needed, and no room of the start window replaces it.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileADamagedStartupFileIsRefusedOpensInTheStartWindowsPlace) {
    ASSERT_TRUE(XInput::Available());
    const fs::path damaged = folders / "notes.tvo";
    std::ofstream(damaged, std::ios::binary) << "no project at all";
    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    bool handed = false;
    boxes.Then(QMessageBox::Ok, [&] { handed = HandOverOnSocket(ProjectFiles().first); });
    ASSERT_FALSE(program.Start({SampleServer::Get().ServerArgument(), q(damaged)}).has_value());
    window = program.MainForm();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, 60000));
    ASSERT_TRUE(WaitForEditing(*window)) << "the handed project waits at the start window";
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_TRUE(handed);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("notes.tvo"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(!window->RoomStartWindow() || !window->RoomStartWindow()->isVisible());
    EXPECT_EQ(ShownName(), "lobby");
    EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_FALSE(Doc().Edits().Modified());
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    Shot("handover_after_damaged_startup");
}

// The room has changes; the person presses Open, and a project is handed
// over while the open asks about the changes. Yes: the handed project takes
// the place of the file dialog that was still to come, so that the person
// never picks a file there that it would replace; a second one handed over
// meanwhile opens after it. No: the room stays, and the handed project is
// asked about as the open button asks, after the answer.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileOpenAsksAboutTheChangesTakesTheFileDialogsPlace) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo"), porch = SaveRoomAs("porch.tvo"), attic = SaveRoomAs("attic.tvo");
    const std::vector<std::string> hallRoom = Room();
    RealMessages& dialogs = UseRealMessages();
    BoxHands boxes;
    const std::string question = _TLUM.GetText(232).toStdString();

    const struct {
        const char* what;
        QMessageBox::StandardButton answer;
        std::vector<fs::path> handed;
        std::vector<std::string> asked;
        std::string opened;
    } cases[] = {
        {"Yes", QMessageBox::Yes, {hall}, {question}, "hall"},
        {"No", QMessageBox::No, {hall}, {question, question}, "hall"},
        {"Yes, two handed over", QMessageBox::Yes, {hall, porch}, {question}, "porch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BathInRoom());
        dialogs.files = {attic};  // what the person would pick in the open's dialog
        dialogs.fileDialogs.clear();
        bool handed = true;
        boxes.texts.clear();
        boxes.Then(c.answer, [&] {
            for (const fs::path& file : c.handed) handed = SecondStart(file) && handed;
        });
        if (c.answer == QMessageBox::No) boxes.Then(QMessageBox::Yes);  // the handed project's own question
        ASSERT_TRUE(Click(window->ProjectsAndViews().OpenButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed(); }, kAnswerMs));
        ASSERT_TRUE(WaitForQuiet());
        ASSERT_TRUE(WaitForEditing(*window));
        EXPECT_TRUE(handed);
        EXPECT_EQ(Strings(boxes.texts), c.asked);
        EXPECT_TRUE(dialogs.fileDialogs.empty()) << "the open's dialog came after the project was handed over";
        EXPECT_EQ(ShownName(), c.opened);
        EXPECT_EQ(Room(), hallRoom);
        EXPECT_FALSE(Doc().Edits().Modified());
        EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());
    }
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(boxes.missed, 0);
}

// START pressed at the start window while a project handed over is checked
// there: one act at a time. While the file is read and checked the wait
// window holds the input, so START is not taken; the handed file then takes
// the start window's place, and no room of the start window is built.
TEST_F(HandOverWindowTest, StartPressedWhileAHandedProjectIsCheckedIsNotTaken) {
    ASSERT_TRUE(XInput::Available());
    QPointer<tessavo::tools::TWallsEditor1> start = StartAtStartWindow(program);
    ASSERT_NE(start, nullptr);
    window = program.MainForm();
    hands = std::make_unique<session::Hands>(*window);
    const fs::path lobby = ProjectFiles().first;
    UseRealMessages();
    BoxHands boxes;
    // The check reads only once START has been pressed.
    tessavo::app::ProjectCommands& projects = window->ProjectsAndViews().Projects();
    const auto reading = projects.RunInBackground;
    auto release = std::make_shared<std::atomic<bool>>(false);
    projects.RunInBackground = [release, reading](std::function<void()> work, std::function<void()> then) {
        return reading(
            [release, work] {
                while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                work();
            },
            then);
    };
    std::unique_ptr<QProcess> second = BeginSecondStart(lobby);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->CheckingHandedProject(); }, kAnswerMs));
    // The start window above the main window the hand-over brought to the
    // front, as a window manager keeps a modal window over its owner (the
    // test's X server has none): the click lands on START itself.
    start->raise();
    const QPoint startButton = Global(start->Image18, start->Image18->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::widgetAt(startButton) == start->Image18; }, kAnswerMs));
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(startButton); }, 300));
    EXPECT_TRUE(start && start->isVisible()) << "START was taken while the file was checked";
    EXPECT_TRUE(window->NewProject().AtStartWindow());
    EXPECT_FALSE(window->EditingActive);
    *release = true;
    EXPECT_TRUE(HandedOver(*second));
    ASSERT_TRUE(WaitForEditing(*window));
    ASSERT_TRUE(WaitForQuiet());
    projects.RunInBackground = reading;
    EXPECT_TRUE(!start || !start->isVisible());
    EXPECT_EQ(ShownName(), "lobby");
    EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_FALSE(Doc().Edits().Modified());
    EXPECT_EQ(boxes.unexpected, 0) << "a question came";
}

// The room has changes and the person closes the program; while "close the
// program?" is up another start hands a project over. Answered Yes, the
// program closes without opening it, and says so, naming the file: the
// second start was told that it was received.
TEST_F(HandOverWindowTest, AProjectHandedOverWhileTheCloseAsksIsNamedWhenTheCloseGoesAhead) {
    ASSERT_TRUE(StartInRoom());
    const fs::path hall = SaveRoomAs("hall.tvo");
    ASSERT_TRUE(BathInRoom());
    UseRealMessages();
    BoxHands boxes;
    boxes.Then(QMessageBox::Ok);
    bool asked = false, handed = false;
    // The close's question, answered Yes through the X server once the
    // project has been handed over.
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout, [&] {
        if (asked || !GoodbyeForm || !GoodbyeForm->isVisible()) return;
        asked = true;
        QTest::qWait(100);  // mapped and drawn
        handed = SecondStart(hall);
        QWidget* button = GoodbyeForm->Image3;
        XInput::Run([&](XInput& x) { x.Click(Global(button, button->rect().center())); });
    });
    yes.start(40);
    ASSERT_TRUE(Click(window->CloseButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.AllPressed() && !window->isVisible(); }, kAnswerMs))
        << "the close did not say what it dropped";
    yes.stop();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(handed);
    ASSERT_EQ(boxes.texts.size(), 1u) << Strings(boxes.texts).back();
    EXPECT_TRUE(boxes.texts[0].startsWith(_TLUM.GetText(478))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("hall.tvo"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(boxes.unexpected, 0);
}

}  // namespace
