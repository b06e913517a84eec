// Opening projects in the running program. A large file is read and parsed
// off the GUI thread behind the wait window, which shows at once and keeps
// repainting while the window's timers keep their beat, and is then put into
// the document in slices, between which the window goes on answering. What
// arrives meanwhile (another start handing its project over) waits for the
// open and its messages, and then runs; the message about what of a file
// could not be put back comes over the opened room. Under xvfb-run, with
// real pointer input through the X server and real message boxes.
#include "tests/app/program_fixture.h"
#include "tests/app/box_hands.h"
#include "tests/app/document_dump.h"
#include "tests/support/x_input.h"

#include "app/DeferredRequests.h"
#include "app/MainFormViews.h"
#include "app/ProjectService.h"
#include "app/ViewPanel.h"
#include "app/forms/FormStatus.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/ElementRecord.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"
#include "tests/document/document_access.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <deque>
#include <fstream>
#include <future>
#include <thread>

namespace {

using namespace programtest;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

// How long an open of 10,000 elements may take before it counts as stuck: a
// deadline for the sanitizer build on two busy cores, not a speed.
constexpr int kLargeOpenMs = 300000;

void Text(TStream& s, const std::string& t) {
    WriteInt32(s, static_cast<std::int32_t>(t.size()));
    s.WriteBuffer(t.data(), t.size());
}

// The room's project with `count` element records instead of its own, each
// of the element's id with the given name, sync code and coloured layers.
std::string WithRecords(TObjectsManager& doc, int count, int id, const std::string& name, const std::string& code,
                        int layers) {
    TMemoryStream saved;
    doc.SaveProject(&saved);
    std::string bytes = saved.ToString();
    const std::string tag = std::string("\x0A\0\0\0", 4) + kProjectElementsTag;
    bytes.resize(bytes.find(tag));
    TMemoryStream out;
    out.WriteBuffer(bytes.data(), bytes.size());
    Text(out, kProjectElementsTag);
    WriteInt32(out, count);
    TMemoryStream section;
    for (int k = 0; k < layers; ++k) {
        Text(section, "LAYER_" + std::to_string(k));
        Text(section, "");
        WriteInt32(section, 0);
        WriteInt32(section, 0);
        for (float c : {0.25f, 0.5f, 0.75f}) WriteFloat(section, c);
    }
    const std::string entries = section.ToString();
    for (int i = 0; i < count; ++i) {
        WriteInt32(out, id);
        WriteInt32(out, -1);
        Text(out, name);
        Text(out, code);
        for (float v : {0.0f, 0.0f, 600.0f, 500.0f, 850.0f, static_cast<float>(-1500 + (i * 37) % 3000),
                        static_cast<float>(-1500 + (i * 91) % 3000), 0.0f})
            WriteFloat(out, v);
        Text(out, kColoursSectionKey);
        WriteInt32(out, static_cast<std::int32_t>(entries.size()));
        out.WriteBuffer(entries.data(), entries.size());
    }
    return out.ToString();
}

// One element record of a project file.
struct Record {
    int id;
    std::string name, code;
    float x, y;
};

// The room's project (its walls) with the given element records instead of its own.
std::string WithElements(TObjectsManager& doc, const std::vector<Record>& records) {
    TMemoryStream saved;
    doc.SaveProject(&saved);
    std::string bytes = saved.ToString();
    const std::string tag = std::string("\x0A\0\0\0", 4) + kProjectElementsTag;
    bytes.resize(bytes.find(tag));
    TMemoryStream out;
    out.WriteBuffer(bytes.data(), bytes.size());
    Text(out, kProjectElementsTag);
    WriteInt32(out, static_cast<std::int32_t>(records.size()));
    for (const Record& r : records) {
        WriteInt32(out, r.id);
        WriteInt32(out, -1);
        Text(out, r.name);
        Text(out, r.code);
        for (float v : {0.0f, 0.0f, 600.0f, 500.0f, 850.0f, r.x, r.y, 0.0f}) WriteFloat(out, v);
    }
    return out.ToString();
}

class OpenProjectWindowTest : public ProgramTest {
protected:
    ~OpenProjectWindowTest() override {
        if (backend_) tessavo::ui::SetDialogBackend(previous_);
        program.Shutdown();
    }
    TObjectsManager& Doc() { return *TTessavoMainForm1TestAccess::Document(*window); }
    tessavo::app::ProjectCommands& Projects() { return window->ProjectsAndViews().Projects(); }
    int ElementCount() { return Doc().Edits().Model().Elements()->Count(); }
    QString ShownName() { return window->ProjectsAndViews().ProjectNameBox()->text(); }

    // Real message boxes from now on.
    RealMessages& UseRealMessages() {
        backend_ = std::make_shared<RealMessages>();
        previous_ = tessavo::ui::SetDialogBackend(backend_);
        return *backend_;
    }
    // A free-standing element of the catalogue, its model and pictures fetched.
    TElement* FetchedElement() {
        TElement* element = nullptr;
        for (TElement* e : Doc().Edits().Model().ElementBase()->Elements->Items()) {
            const int kind = e->GetBaseData()->OrderKind;
            if (kind != 2 && kind != 3 && kind != 4) {
                element = e;
                break;
            }
        }
        if (!element) return nullptr;
        element->GetModel();
        EXPECT_TRUE(WaitForArrivals());
        return element->GetModel() ? element : nullptr;
    }
    // The element at a point of the room's plan, given as fractions of its
    // width and depth (plan units, as a project file holds them).
    Record RecordOf(TElement* e, float fx, float fy) {
        float lowX = 0, highX = 0, lowY = 0, highY = 0;
        Doc().Edits().Model().Walls()->GetPlanRangeX(Doc().SceneFollower().ViewRecord(), lowX, highX);
        Doc().Edits().Model().Walls()->GetPlanRangeY(Doc().SceneFollower().ViewRecord(), lowY, highY);
        const TElementDaneBazowe* b = e->GetBaseData();
        return {b->Id, b->Name, b->SyncCode, lowX + fx * (highX - lowX), lowY + fy * (highY - lowY)};
    }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folders / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    // The person clicks the open button.
    void ClickOpen() {
        QWidget* open = window->ProjectsAndViews().OpenButton();
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(Global(open, open->rect().center())); }));
    }
    // Another start of the program, with a project on its command line; true
    // once it has handed it over and ended.
    bool SecondStart(const std::filesystem::path& file) {
        QProcess second;
        second.setProgram(QStringLiteral(TESSAVO_EXE));
        second.setArguments({SampleServer::Get().ServerArgument(), q(file)});
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start();
        if (!second.waitForStarted()) return false;
        // The running copy serves the request meanwhile.
        if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000)) return false;
        return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0 && HandedOnToTheWindow();
    }
    // The request another start sends, on the service's own socket.
    bool HandOverOnSocket(const std::filesystem::path& file) {
        auto sent = std::async(std::launch::async, [p = q(file)] { return HandOverToRunningCopy({p}); });
        (void)QTest::qWaitFor([&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                              10000);
        return sent.get() == HandOver::Delivered && HandedOnToTheWindow();
    }
    // What the service answered has reached the window (it answers before
    // the window's next turn).
    bool HandedOnToTheWindow() {
        return QTest::qWaitFor([&] { return program.OpenProjectService()->NotHandedOn() == 0; }, 30000);
    }
    // Nothing runs and nothing waits.
    bool WaitForQuiet(int ms = 60000) {
        return QTest::qWaitFor(
            [&] {
                return !Projects().Opening() && !window->NewProject().Running() &&
                       window->Requests().Waiting() == 0 && !QApplication::activeModalWidget();
            },
            ms);
    }
    void ScreenShot(const QString& name) {
        QTest::qWait(150);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir::current().absoluteFilePath(name + QStringLiteral(".png"))));
    }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;

private:
    std::shared_ptr<RealMessages> backend_;
    std::shared_ptr<tessavo::ui::DialogBackend> previous_;
};

TEST_F(OpenProjectWindowTest, ALargeProjectIsReadBehindTheWaitWindowWhileTheWindowGoesOn) {
    ScriptedDialogs dialogs;
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    ASSERT_TRUE(WaitForArrivals());
    // 10,000 elements the catalogue does not know, each with a 12 KB name
    // (118 MB, near the size limit): read whole, none placed.
    const int nameBytes = 12 * 1024;
    const std::filesystem::path file = folders / "large.tvo";
    {
        const std::string bytes = WithRecords(Doc(), kMaxProjectElements, 999999, std::string(nameBytes, 'N'), "X", 0);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const TWalls* before = Doc().Edits().Model().Walls();
    // Every frame of the wait window and every beat of a 20 ms timer, timed.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> beats, waitFrames;
    qint64 shownAt = -1, endedAt = -1;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        beats.push_back(clock.elapsed());
        if (FormStatus && FormStatus->isVisible()) FormStatus->update();
    });
    struct PaintCounter : QObject {
        std::function<void()> painted, shown;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted();
            if (e->type() == QEvent::Show) shown();
            return false;
        }
    } counter;
    counter.painted = [&] { waitFrames.push_back(clock.elapsed()); };
    counter.shown = [&] {
        if (shownAt < 0) shownAt = clock.elapsed();
    };
    FormStatus->installEventFilter(&counter);
    tessavo::app::ProjectCommands& projects = window->ProjectsAndViews().Projects();
    projects.OnOpenFinished = [&](int) { endedAt = clock.elapsed(); };
    // When the worker has read the file.
    std::atomic<qint64> readAt{-1};
    const auto reading = projects.RunInBackground;
    projects.RunInBackground = [&readAt, &clock, reading](std::function<void()> work, std::function<void()> then) {
        return reading(
            [&readAt, &clock, work] {
                work();
                readAt = clock.elapsed();
            },
            std::move(then));
    };
    beat.start(20);

    dialogs.pickNextFile(file);
    const qint64 clicked = clock.elapsed();
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    EXPECT_TRUE(projects.Opening()) << "the click returned before the file was read";
    ASSERT_TRUE(WaitForOpen(*window, kLargeOpenMs));
    beat.stop();
    FormStatus->removeEventFilter(&counter);
    projects.OnOpenFinished = nullptr;
    projects.RunInBackground = reading;

    ASSERT_GE(shownAt, 0);
    // At once: while the worker still read the file's 118 MB.
    EXPECT_LT(shownAt, readAt.load()) << "the wait window came only after the file was read";
    ASSERT_GT(endedAt, shownAt);
    // The GUI thread was free while the file was read: the timer kept its
    // beat and the wait window repainted, up to the moment the result was
    // applied (which is the GUI thread's own, short, work).
    qint64 longest = 0;
    for (std::size_t i = 1; i < beats.size(); ++i)
        if (beats[i] <= endedAt) longest = std::max(longest, beats[i] - beats[i - 1]);
    std::printf("open: wait window after %lld ms, read after %lld ms, ended after %lld ms, longest beat gap %lld ms, "
                "%zu wait frames\n",
                static_cast<long long>(shownAt - clicked), static_cast<long long>(readAt - clicked),
                static_cast<long long>(endedAt - clicked),
                static_cast<long long>(longest), waitFrames.size());
    const int readFrames = static_cast<int>(
        std::count_if(waitFrames.begin(), waitFrames.end(), [&](qint64 t) { return t >= shownAt && t <= endedAt; }));
    EXPECT_GE(readFrames, 2);
    EXPECT_EQ(Doc().Services().LastProjectLoad().StoredElements, kMaxProjectElements);
    EXPECT_EQ(Doc().Services().LastProjectLoad().ElementsNotInCatalogue, kMaxProjectElements);
    EXPECT_NE(Doc().Edits().Model().Walls(), before) << "the file's room replaced the one there was";
    EXPECT_FALSE(FormStatus->isVisible());
}

TEST_F(OpenProjectWindowTest, AFileCutShortWhileItIsReadChangesNothing) {
    ScriptedDialogs dialogs;
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    ASSERT_TRUE(WaitForArrivals());
    const std::filesystem::path file = folders / "cut.tvo";
    {
        std::string bytes = WithRecords(Doc(), 2000, 999999, std::string(1024, 'N'), "X", 0);
        bytes.resize(bytes.size() - 100);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TObjectsManagerTestAccess::MarkModified(Doc());
    const TWalls* walls = Doc().Edits().Model().Walls();
    const int count = walls->SegmentCount();
    dialogs.answerNext(MessageAnswer::Yes);  // leave the changes
    dialogs.pickNextFile(file);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    EXPECT_EQ(Doc().Edits().Model().Walls(), walls);
    EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), count);
    EXPECT_TRUE(Doc().Edits().Modified()) << "the changes are still the open project's";
    EXPECT_EQ(Doc().Services().LastProjectLoad().Error, ProjectFileError::BadElements);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().textNumber, 22);
    EXPECT_FALSE(FormStatus->isVisible());
}


// 10,000 elements of the catalogue go into the room slice by slice: between
// the slices the window's timer gets its turns and the wait window its
// frames, while the input stays held; then the room is shown with its name.
TEST_F(OpenProjectWindowTest, ALargeProjectGoesInSliceBySliceWhileTheWindowAnswers) {
    ASSERT_TRUE(XInput::Available());
    ScriptedDialogs dialogs;
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    // Placed once, so that the pictures of its materials are here too.
    Doc().Edits().AddElement(element, false, false);
    Doc().SceneFollower().RebuildScene();
    ASSERT_TRUE(WaitForArrivals());
    // The frame that shows the pictures as they come is drawn before the
    // open's frames are counted.
    for (int drawn = -1, rounds = 0; drawn != Doc().SceneFollower().GetRenderer()->FramesDrawn() && rounds < 20; ++rounds) {
        drawn = Doc().SceneFollower().GetRenderer()->FramesDrawn();
        QTest::qWait(300);
    }
    Doc().Edits().ClearModified();
    std::vector<Record> records;
    for (int i = 0; i < kMaxProjectElements; ++i)
        records.push_back(RecordOf(element, 0.15f + 0.7f * static_cast<float>((i * 37) % 1000) / 1000.0f,
                                   0.15f + 0.7f * static_cast<float>((i * 91) % 1000) / 1000.0f));
    const std::filesystem::path file = Write("many.tvo", WithElements(Doc(), records));

    // The project is going in: the file's elements are counted in, the open
    // has not ended.
    auto applying = [&] { return Projects().Opening() && Doc().Services().LastProjectLoad().StoredElements == kMaxProjectElements; };
    int turns = 0, waitFrames = 0, turnsWithoutHold = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (!applying()) return;
        ++turns;
        if (QApplication::activeModalWidget() != FormStatus) ++turnsWithoutHold;
        FormStatus->update();
    });
    struct Painted : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted();
            return false;
        }
    } counter;
    counter.painted = [&] {
        if (applying()) ++waitFrames;
    };
    FormStatus->installEventFilter(&counter);
    beat.start(10);
    dialogs.pickNextFile(file);
    const int framesBefore = window->View()->FramesPainted();
    const int drawnBefore = Doc().SceneFollower().GetRenderer()->FramesDrawn();
    ClickOpen();
    ASSERT_TRUE(WaitForOpen(*window, kLargeOpenMs));
    beat.stop();
    FormStatus->removeEventFilter(&counter);

    EXPECT_GE(turns, 3) << "the window answered while the project went in";
    EXPECT_GE(waitFrames, 1) << "the wait window was drawn while the project went in";
    EXPECT_EQ(turnsWithoutHold, 0) << "the wait window held the input throughout";
    EXPECT_GT(Projects().ApplySlices(), 1);
    EXPECT_EQ(Doc().Services().LastProjectLoad().PlacedElements, kMaxProjectElements);
    EXPECT_EQ(ElementCount(), kMaxProjectElements);
    EXPECT_EQ(ShownName(), QStringLiteral("many"));
    EXPECT_FALSE(FormStatus->isVisible());
    EXPECT_EQ(FormStatus->windowModality(), Qt::NonModal);
    EXPECT_TRUE(dialogs.messages().empty());
    // The room is drawn once it is whole, and once only: what the window
    // does after the open (its wait window gone, the view uncovered) draws
    // the large room no second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->View()->FramesPainted() > framesBefore; }, 60000));
    // (A frame drawn ahead, in steps, counts once it is whole.)
    for (int drawn = -1, rounds = 0;
         (drawn != Doc().SceneFollower().GetRenderer()->FramesDrawn() || window->View()->FrameInFlight()) && rounds < 60; ++rounds) {
        drawn = Doc().SceneFollower().GetRenderer()->FramesDrawn();
        QTest::qWait(1000);
    }
    EXPECT_EQ(Doc().SceneFollower().GetRenderer()->FramesDrawn() - drawnBefore, 1);
    ScreenShot(QStringLiteral("open_many_elements"));
}

// The room's scene is made once, by the open's slices: the end of the open
// (the room put in view) makes none of its meshes again, in one turn of the
// GUI thread, and what the open made is what a whole rebuild makes.
TEST_F(OpenProjectWindowTest, TheOpenMakesTheRoomsMeshesOnceAndAsAWholeRebuildMakesThem) {
    ScriptedDialogs dialogs;
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    std::vector<Record> records;
    for (int i = 0; i < 20; ++i)
        records.push_back(RecordOf(element, 0.2f + 0.03f * static_cast<float>(i), 0.3f + 0.02f * static_cast<float>(i)));
    const std::filesystem::path file = Write("room.tvo", WithElements(Doc(), records));
    ASSERT_TRUE(WaitForArrivals());
    Doc().Edits().ClearModified();

    // After every slice the open has made whole, its meshes are marked.
    const std::string mark = "made by the open";
    int marked = 0;
    const auto slices = Projects().RunInSlices;
    Projects().RunInSlices = [&, slices](std::function<bool()> step) {
        slices([&, step] {
            const bool done = step();
            if (Projects().Opening() && Doc().SceneFollower().Scene().Built() && Doc().Services().LastProjectLoad().StoredElements == 20)
                for (TWallSegment* wall : Doc().Edits().Model().Walls()->Segments)
                    if (wall->Object3D && wall->Object3D->SourceFileName != mark) {
                        wall->Object3D->SourceFileName = mark;
                        ++marked;
                    }
            return done;
        });
    };
    dialogs.pickNextFile(file);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    Projects().RunInSlices = slices;
    ASSERT_EQ(Doc().Services().LastProjectLoad().PlacedElements, 20);
    const std::vector<TWallSegment*>& walls = Doc().Edits().Model().Walls()->Segments;
    ASSERT_FALSE(walls.empty());
    EXPECT_EQ(marked, static_cast<int>(walls.size()));
    for (std::size_t i = 0; i < walls.size(); ++i) {
        ASSERT_NE(walls[i]->Object3D, nullptr);
        EXPECT_EQ(walls[i]->Object3D->SourceFileName, mark) << "wall " << i << " was made again after the open";
    }
    EXPECT_FALSE(Doc().SceneFollower().SceneRebuildDue());

    // What a whole rebuild makes of the same room: the same meshes, face for face.
    auto faces = [&] {
        std::vector<std::string> all;
        for (TWallSegment* wall : walls) {
            std::string text;
            for (const TObject3DLayer* layer : wall->Object3D->Layers) {
                const TFaceDigest digest = layer->FacesDigest();
                text += layer->GetName() + ":" + std::to_string(layer->FaceCount()) + ":" + std::to_string(digest.a) +
                        ":" + std::to_string(digest.b) + ";";
            }
            all.push_back(text);
        }
        all.push_back(documentdump::Of(Doc()));
        return all;
    };
    const std::vector<std::string> opened = faces();
    Doc().SceneFollower().RebuildScene();
    EXPECT_EQ(faces(), opened);
}

// What of the file could not be put back is said over the opened room: its
// name shown, the wait window gone, its frame drawn.
TEST_F(OpenProjectWindowTest, TheLossMessageComesOverTheOpenedRoom) {
    ASSERT_TRUE(XInput::Available());
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    const std::filesystem::path file =
        Write("kitchen.tvo", WithElements(Doc(), {RecordOf(element, 0.3f, 0.3f), RecordOf(element, 0.5f, 0.5f),
                                                  RecordOf(element, 0.7f, 0.7f), {999999, "Gone", "X", 0, 0}}));
    RealMessages& dialogs = UseRealMessages();
    dialogs.files.push_back(file);
    BoxHands hands;
    struct Seen {
        QString name;
        bool waitWindow = true;
        int walls = -1, elements = -1, frames = -1;
        QString area;
    } seen;
    int framesAtClick = 0;
    hands.Then(QMessageBox::Ok, [&] {
        seen.name = ShownName();
        seen.waitWindow = FormStatus->isVisible();
        seen.walls = Doc().Edits().Model().Walls()->SegmentCount();
        seen.elements = ElementCount();
        seen.frames = window->View()->FramesPainted();
        seen.area = window->FloorAreaText();
        ScreenShot(QStringLiteral("open_loss_message"));
    });
    framesAtClick = window->View()->FramesPainted();
    ClickOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands.AllPressed() && !Projects().Opening(); }, 60000));

    EXPECT_EQ(hands.missed, 0);
    EXPECT_EQ(hands.unexpected, 0);
    ASSERT_EQ(hands.texts.size(), 1u);
    EXPECT_TRUE(hands.texts[0].contains(QStringLiteral("could not be placed"))) << hands.texts[0].toStdString();
    EXPECT_EQ(seen.name, QStringLiteral("kitchen"));
    EXPECT_FALSE(seen.waitWindow);
    EXPECT_EQ(seen.walls, 4);
    EXPECT_EQ(seen.elements, 3);
    EXPECT_GT(seen.frames, framesAtClick) << "the opened room was drawn before the message";
    EXPECT_FALSE(seen.area.isEmpty());
    EXPECT_EQ(Doc().Services().LastProjectLoad().ElementsNotInCatalogue, 1);
    EXPECT_FALSE(Doc().Edits().Modified());
}

// Another start hands its project over while the open's message is up: it
// waits for the message, then the new project is opened in its turn.
TEST_F(OpenProjectWindowTest, AProjectHandedOverDuringTheOpensMessageWaitsForIt) {
    ASSERT_TRUE(XInput::Available());
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    const std::filesystem::path kitchen =
        Write("kitchen.tvo", WithElements(Doc(), {RecordOf(element, 0.3f, 0.3f), RecordOf(element, 0.5f, 0.5f),
                                                  RecordOf(element, 0.7f, 0.7f), {999999, "Gone", "X", 0, 0}}));
    const std::filesystem::path hall = Write("hall.tvo", WithElements(Doc(), {RecordOf(element, 0.6f, 0.4f)}));
    RealMessages& dialogs = UseRealMessages();
    dialogs.files.push_back(kitchen);
    std::vector<QString> opened;  // the name shown as each open ended
    Projects().OnOpenFinished = [&](int) { opened.push_back(ShownName()); };
    BoxHands hands;
    bool handedOver = false;
    struct Seen {
        QString name;
        int walls = -1, elements = -1;
        std::size_t waiting = 0;
    } seen;
    hands.Then(QMessageBox::Ok, [&] {
        handedOver = SecondStart(hall);
        QTest::qWait(300);
        seen.name = ShownName();
        seen.walls = Doc().Edits().Model().Walls()->SegmentCount();
        seen.elements = ElementCount();
        seen.waiting = window->Requests().Waiting();
    });
    ClickOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands.AllPressed(); }, 60000));
    ASSERT_TRUE(WaitForQuiet());
    Projects().OnOpenFinished = nullptr;

    ASSERT_TRUE(handedOver);
    // While the message was up the opened room stood as the file has it.
    EXPECT_EQ(seen.name, QStringLiteral("kitchen"));
    EXPECT_EQ(seen.walls, 4);
    EXPECT_EQ(seen.elements, 3);
    EXPECT_EQ(seen.waiting, 1u);
    // Then the project handed over was opened, once.
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("kitchen"), QStringLiteral("hall")}));
    EXPECT_EQ(ShownName(), QStringLiteral("hall"));
    EXPECT_EQ(ElementCount(), 1);
    EXPECT_EQ(Doc().Edits().Model().Walls()->SegmentCount(), 4);
    EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());
    EXPECT_EQ(hands.texts.size(), 1u);
    EXPECT_EQ(hands.unexpected, 0);
    EXPECT_EQ(hands.missed, 0) << "the message stayed over the window brought to the front";
}

// A project handed over while the worker reads the file being opened: the
// wait window stays and holds the input, and the project handed over is
// opened once the first open has ended.
TEST_F(OpenProjectWindowTest, AProjectHandedOverWhileAFileIsReadWaitsForTheOpen) {
    ASSERT_TRUE(XInput::Available());
    ScriptedDialogs dialogs;
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    const std::filesystem::path kitchen =
        Write("kitchen.tvo", WithElements(Doc(), {RecordOf(element, 0.3f, 0.3f), RecordOf(element, 0.7f, 0.7f)}));
    const std::filesystem::path hall = Write("hall.tvo", WithElements(Doc(), {RecordOf(element, 0.6f, 0.4f)}));
    // The worker reads only once the hand-over is in.
    std::atomic<bool> release{false};
    auto reading = Projects().RunInBackground;
    Projects().RunInBackground = [&release, reading](std::function<void()> work, std::function<void()> then) {
        return reading(
            [&release, work] {
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                work();
            },
            then);
    };
    std::vector<QString> opened;
    Projects().OnOpenFinished = [&](int) { opened.push_back(ShownName()); };
    const TWalls* walls = Doc().Edits().Model().Walls();
    dialogs.pickNextFile(kitchen);
    ClickOpen();
    ASSERT_TRUE(Projects().Opening());
    ASSERT_TRUE(HandOverOnSocket(hall));
    QTest::qWait(300);
    // Nothing of the hand-over has run yet.
    EXPECT_TRUE(FormStatus->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), FormStatus) << "the input is held";
    EXPECT_EQ(Doc().Edits().Model().Walls(), walls);
    EXPECT_FALSE(window->NewProject().Running());
    EXPECT_EQ(window->Requests().Waiting(), 1u);
    release = true;
    ASSERT_TRUE(WaitForQuiet());
    Projects().OnOpenFinished = nullptr;
    Projects().RunInBackground = reading;

    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("kitchen"), QStringLiteral("hall")}));
    EXPECT_EQ(ShownName(), QStringLiteral("hall"));
    EXPECT_EQ(ElementCount(), 1);
    EXPECT_FALSE(FormStatus->isVisible());
    EXPECT_TRUE(dialogs.messages().empty());
}

// A file another start hands over that cannot be opened (cut short, or a
// text file named like a project) ends as the open button ends with it: the
// message names the file, and the room stays as it was, its name and its
// changes too (asked about first and answered Yes). A real second start.
TEST_F(OpenProjectWindowTest, AHandedOverFileThatCannotBeOpenedEndsAsTheOpenButtonEndsWithIt) {
    ASSERT_TRUE(XInput::Available());
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    const std::string kitchen = WithElements(Doc(), {RecordOf(element, 0.3f, 0.3f), RecordOf(element, 0.7f, 0.6f)});
    RealMessages& dialogs = UseRealMessages();
    dialogs.files.push_back(Write("kitchen.tvo", kitchen));
    ClickOpen();
    ASSERT_TRUE(WaitForQuiet());
    ASSERT_EQ(ShownName(), QStringLiteral("kitchen"));
    ASSERT_EQ(ElementCount(), 2);

    struct Case {
        const char* what;
        std::filesystem::path file;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"no changes, a project cut short", Write("cut.tvo", kitchen.substr(0, kitchen.size() / 2)), false},
        {"changes left, a text file", Write("notes.tvo", "Tiles for the bathroom: 12 boxes\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.changes) TObjectsManagerTestAccess::MarkModified(Doc());
        const std::string room = documentdump::Of(*window);
        struct End {
            std::vector<QString> said;
            std::string room;
            QString name;
            bool startWindow = false;
        };
        // Handed over or opened, the same answers: Yes to the question about
        // the changes, OK to the message.
        auto run = [&](const std::function<void()>& begin) {
            BoxHands hands;
            if (c.changes) hands.Then(QMessageBox::Yes);
            hands.Then(QMessageBox::Ok);
            begin();
            EXPECT_TRUE(QTest::qWaitFor([&] { return hands.AllPressed(); }, 60000));
            EXPECT_TRUE(WaitForQuiet());
            EXPECT_EQ(hands.unexpected, 0);
            EXPECT_EQ(hands.missed, 0);
            return End{hands.texts, documentdump::Of(*window), ShownName(), window->RoomStartWindow() != nullptr};
        };
        const End handedOver = run([&] { EXPECT_TRUE(SecondStart(c.file)); });
        EXPECT_EQ(handedOver.room, room) << "the room as it was";
        EXPECT_EQ(handedOver.name, QStringLiteral("kitchen"));
        EXPECT_FALSE(handedOver.startWindow);
        ASSERT_FALSE(handedOver.said.empty());
        EXPECT_TRUE(handedOver.said.back().contains(q(c.file))) << handedOver.said.back().toStdString();
        EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());

        dialogs.files.push_back(c.file);
        const End opened = run([&] { ClickOpen(); });
        EXPECT_EQ(handedOver.said, opened.said);
        EXPECT_EQ(handedOver.room, opened.room);
        EXPECT_EQ(handedOver.name, opened.name);
        EXPECT_EQ(handedOver.startWindow, opened.startWindow);
    }
}

// A project handed over to a room with changes asks first; answered No, the
// request is gone: the next click on Open asks for a file again.
TEST_F(OpenProjectWindowTest, AProjectHandedOverAndAnsweredNoIsDropped) {
    ASSERT_TRUE(XInput::Available());
    ASSERT_NE(window = StartInFirstRoom(program), nullptr);
    TElement* element = FetchedElement();
    ASSERT_NE(element, nullptr);
    const std::filesystem::path hall = Write("hall.tvo", WithElements(Doc(), {RecordOf(element, 0.6f, 0.4f)}));
    RealMessages& dialogs = UseRealMessages();
    TObjectsManagerTestAccess::MarkModified(Doc());  // the room has changes
    const QString name = ShownName();
    BoxHands hands;
    hands.Then(QMessageBox::No);
    ASSERT_TRUE(HandOverOnSocket(hall));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands.AllPressed(); }, 30000));
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_FALSE(window->ProjectsAndViews().StartupProjectPending());

    // Open: the changes are left (Yes), and the file dialog is cancelled.
    hands.Then(QMessageBox::Yes);
    dialogs.files.push_back(std::nullopt);
    ClickOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hands.AllPressed(); }, 30000));
    ASSERT_TRUE(WaitForQuiet());
    EXPECT_EQ(hands.missed, 0);
    EXPECT_EQ(hands.unexpected, 0);
    ASSERT_EQ(hands.texts.size(), 2u);
    EXPECT_EQ(hands.texts[0], _TLUM.GetText(232));
    EXPECT_EQ(hands.texts[1], _TLUM.GetText(232));
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u) << "the open asked for its file";
    EXPECT_EQ(ElementCount(), 0) << "the project handed over was not opened";
    EXPECT_NE(ShownName(), QStringLiteral("hall"));
    EXPECT_EQ(ShownName(), name);
}

}  // namespace
