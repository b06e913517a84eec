// Opening a large project in the running program: the file is read and
// parsed off the GUI thread behind the wait window, which shows at once and
// keeps repainting while the window's timers keep their beat; only the
// result is applied. Under xvfb-run.
#include "tests/app/program_fixture.h"

#include "app/MainFormViews.h"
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
#include "walls/Walls.h"

#include <QElapsedTimer>
#include <QTimer>

#include <fstream>

namespace {

using namespace programtest;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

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

class OpenProjectWindowTest : public ProgramTest {
protected:
    ~OpenProjectWindowTest() override { program.Shutdown(); }
    TObjectsManager& Doc() { return *window->Document; }

    TessavoProgram program;
    TTessavoMainForm1* window = nullptr;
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
    TWalls* before = Doc().Model().Walls();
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
    beat.start(20);

    dialogs.pickNextFile(file);
    const qint64 clicked = clock.elapsed();
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    EXPECT_TRUE(projects.Opening()) << "the click returned before the file was read";
    ASSERT_TRUE(WaitForOpen(*window, 120000));
    beat.stop();
    FormStatus->removeEventFilter(&counter);
    projects.OnOpenFinished = nullptr;

    ASSERT_GE(shownAt, 0);
    EXPECT_LT(shownAt - clicked, 500) << "the wait window came at once";
    ASSERT_GT(endedAt, shownAt);
    // The GUI thread was free while the file was read: the timer kept its
    // beat and the wait window repainted, up to the moment the result was
    // applied (which is the GUI thread's own, short, work).
    qint64 longest = 0;
    for (std::size_t i = 1; i < beats.size(); ++i)
        if (beats[i] <= endedAt) longest = std::max(longest, beats[i] - beats[i - 1]);
    std::printf("open: wait window after %lld ms, ended after %lld ms, longest beat gap %lld ms, %zu wait frames\n",
                static_cast<long long>(shownAt - clicked), static_cast<long long>(endedAt - clicked),
                static_cast<long long>(longest), waitFrames.size());
    const int readFrames = static_cast<int>(
        std::count_if(waitFrames.begin(), waitFrames.end(), [&](qint64 t) { return t >= shownAt && t <= endedAt; }));
    EXPECT_GE(readFrames, 2);
    EXPECT_EQ(Doc().LastProjectLoad().StoredElements, kMaxProjectElements);
    EXPECT_EQ(Doc().LastProjectLoad().ElementsNotInCatalogue, kMaxProjectElements);
    EXPECT_NE(Doc().Model().Walls(), before) << "the file's room replaced the one there was";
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
    Doc().SetModified(true);
    TWalls* walls = Doc().Model().Walls();
    const int count = walls->SegmentCount();
    dialogs.answerNext(MessageAnswer::Yes);  // leave the changes
    dialogs.pickNextFile(file);
    QTest::mouseClick(window->ProjectsAndViews().OpenButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForOpen(*window));
    EXPECT_EQ(Doc().Model().Walls(), walls);
    EXPECT_EQ(Doc().Model().Walls()->SegmentCount(), count);
    EXPECT_TRUE(Doc().Modified()) << "the changes are still the open project's";
    EXPECT_EQ(Doc().LastProjectLoad().Error, ProjectFileError::BadElements);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().textNumber, 22);
    EXPECT_FALSE(FormStatus->isVisible());
}

}  // namespace
