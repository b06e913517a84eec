// The second half of bench_project_open: opening the two large projects in
// the running program, as a person does (the open command with its file
// dialog answered), and how long the GUI thread is away meanwhile.
//
// The program is the real one (TessavoProgram in this process) against the
// sample catalogue written into a private folder and served on loopback
// (neither is timed). Its first room is started; one element of the sample
// catalogue is placed and its model and pictures fetched, so that what is
// timed is the open and not the download. Then two files are written, of
// that element placed 10,000 times: without colour layers (about 1 MB) and
// with 250 colour layers each (about 90 MB). Each is opened in turn, `rounds`
// times.
//
// While an open runs, a 5 ms timer on the GUI thread notes every time it gets
// its turn; a gap is the time between two turns. The view's frames (from the
// paint event to the swap) are noted too: a gap is counted without the
// frames drawn inside it, and the longest frame is given on its own. The
// open runs from the click to the moment the room's first frame is shown.
#include "bench/project/project_open_window.h"

#include "app/MainForm.h"
#include "app/MainFormViews.h"
#include "app/Program.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/commands/Projects.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/ElementRecord.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Style.h"
#include "sample-catalogue/SampleCatalogue.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tools/forms/WallsEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Text(TStream& s, const std::string& t)
{
    WriteInt32(s, static_cast<std::int32_t>(t.size()));
    s.WriteBuffer(t.data(), t.size());
}

// The document's project with `count` records of the catalogue element in
// place of its own, each with `layers` coloured layers.
std::string WithRecords(TObjectsManager& doc, int count, const TElementDaneBazowe& element, int layers)
{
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
        for (float c : {0.25f, 0.5f, 0.75f})
            WriteFloat(section, c);
    }
    const std::string entries = section.ToString();
    for (int i = 0; i < count; ++i) {
        WriteInt32(out, element.Id);
        WriteInt32(out, -1);
        Text(out, element.Name);
        Text(out, element.SyncCode);
        for (float v : {0.0f, 0.0f, 600.0f, 500.0f, 850.0f, static_cast<float>(-1500 + (i * 37) % 3000),
                        static_cast<float>(-1500 + (i * 91) % 3000), 0.0f})
            WriteFloat(out, v);
        Text(out, kColoursSectionKey);
        WriteInt32(out, static_cast<std::int32_t>(entries.size()));
        out.WriteBuffer(entries.data(), entries.size());
    }
    return out.ToString();
}

// The GUI thread's turns and the view's frames while something runs.
class GapWatch : public QObject {
public:
    explicit GapWatch(QWidget* view) : view_(view)
    {
        clock_.start();
        beat_.setInterval(5);
        connect(&beat_, &QTimer::timeout, this, [this] { turns_.push_back(clock_.elapsed()); });
        view_->installEventFilter(this);
        connect(static_cast<QOpenGLWidget*>(view_), &QOpenGLWidget::frameSwapped, this, [this] {
            if (frameStart_ >= 0)
                frames_.push_back({frameStart_, clock_.elapsed()});
            frameStart_ = -1;
        });
        beat_.start();
        turns_.push_back(clock_.elapsed());
    }
    ~GapWatch() override { view_->removeEventFilter(this); }

    qint64 Now() const { return clock_.elapsed(); }
    void Stop() { beat_.stop(); }
    // The longest time between two turns, less the frames drawn in it.
    qint64 LongestGapBesideFrames(qint64 from, qint64 to) const
    {
        qint64 longest = 0;
        for (std::size_t i = 1; i < turns_.size(); ++i) {
            const qint64 a = turns_[i - 1], b = turns_[i];
            if (b < from || a > to)
                continue;
            qint64 inFrames = 0;
            for (const auto& [s, e] : frames_)
                inFrames += std::max<qint64>(0, std::min(e, b) - std::max(s, a));
            longest = std::max(longest, b - a - inFrames);
        }
        return longest;
    }
    qint64 LongestFrame(qint64 from, qint64 to) const
    {
        qint64 longest = 0;
        for (const auto& [s, e] : frames_)
            if (s >= from && e <= to)
                longest = std::max(longest, e - s);
        return longest;
    }
    // The end of the first frame that began after `from`; -1 when none.
    qint64 FirstFrameEnd(qint64 from) const
    {
        for (const auto& [s, e] : frames_)
            if (s >= from)
                return e;
        return -1;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && frameStart_ < 0)
            frameStart_ = clock_.elapsed();
        return false;
    }

private:
    QWidget* view_;
    QElapsedTimer clock_;
    QTimer beat_;
    std::vector<qint64> turns_;
    std::vector<std::pair<qint64, qint64>> frames_;
    qint64 frameStart_ = -1;
};

}  // namespace

int RunWindowFigures(int rounds)
{
    // Private user folders, so that nothing of a person's (or another
    // copy's open-project service) is met.
    TempDir dir;
    for (const char* f : {"run", "cache", "config", "data"})
        std::filesystem::create_directories(dir / f);
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").string());
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    ScopedEnv proxy("http_proxy", "");

    int argc = 1;
    char name[] = "bench_project_open";
    char* argv[] = {name, nullptr};
    PrepareApplication();
    QApplication app(argc, argv);
    tessavo::ui::ApplyApplicationStyle(app);
    std::filesystem::create_directories(dir / "server");
    tessavo::test::LoopbackServer server({}, dir / "server");
    tessavo::sample::Options options;
    options.host = server.hostAndPort();
    tessavo::sample::WriteSampleCatalogue(dir / "server", options);

    tessavo::ui::ScriptedDialogs dialogs;
    TessavoProgram program;
    if (program.Start({QStringLiteral("--server=http://%1").arg(QString::fromStdString(server.hostAndPort()))})) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    TTessavoMainForm1* window = program.MainForm();
    tessavo::tools::TWallsEditor1* editor = nullptr;
    if (!WaitFor([&] { return (editor = window->RoomStartWindow()) && editor->FirstActivationDone() && editor->isVisible(); },
                 60000)) {
        std::fprintf(stderr, "no start window\n");
        return 2;
    }
    editor->Image18->click();
    tessavo::app::ProjectCommands& projects = window->ProjectsAndViews().Projects();
    auto editing = [&] { return window->EditingActive && !window->NewProject().Running() && !projects.Opening(); };
    if (!WaitFor(editing, 60000)) {
        std::fprintf(stderr, "no room\n");
        return 2;
    }
    TObjectsManager& doc = *window->Document;

    // The element, placed once so that its model and pictures are here.
    TElement* element = nullptr;
    for (TElement* e : doc.Model().ElementBase()->Elements->Items()) {
        const int kind = e->GetBaseData()->OrderKind;
        if (kind != 2 && kind != 3 && kind != 4) {
            element = e;
            break;
        }
    }
    if (!element) {
        std::fprintf(stderr, "no free-standing element in the sample catalogue\n");
        return 2;
    }
    element->GetModel();
    WaitFor([] { return CatalogueFetchesPending() == 0; }, 60000);
    doc.AddElement(element, false, false);
    doc.RebuildScene();
    WaitFor([] { return CatalogueFetchesPending() == 0; }, 60000);
    doc.SetModified(false);  // no question before the open

    struct Case {
        const char* what;
        int layers;
        std::filesystem::path file;
    };
    std::vector<Case> cases = {{"10,000 placed elements", 0, dir / "data" / "placed.tvo"},
                               {"10,000 placed x 250 colour layers", 250, dir / "data" / "layers.tvo"}};
    for (Case& c : cases) {
        const std::string bytes = WithRecords(doc, kMaxProjectElements, *element->GetBaseData(), c.layers);
        std::ofstream(c.file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    int faces = 0;
    for (const TObject3DLayer* layer : element->GetModel()->Layers)
        faces += layer->FaceCount();
    std::printf("\nin the window, %d x \"%s\" (%d faces, %d layers each): from the click to the room's first frame\n",
                kMaxProjectElements, element->GetBaseData()->Name.c_str(), faces, element->GetModel()->LayerCount());
    std::printf("%-34s %8s %8s %9s %9s %9s %10s %10s  %s\n", "project", "file MB", "placed", "open s", "frame s",
                "again s", "gap ms", "slices", "load (1, 5, 15 min)");
    int status = 0;
    qint64 longest = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const Case& c : cases) {
            GapWatch watch(window->View());
            dialogs.pickNextFile(c.file);
            const std::string loadBefore = Load();
            const qint64 clicked = watch.Now();
            const int started = projects.onOpenProjectLabelClick();
            (void)started;
            const bool ended = WaitFor([&] { return !projects.Opening(); }, 600000);
            const qint64 openEnded = watch.Now();
            // The room's first frame after the open.
            WaitFor([&] { return watch.FirstFrameEnd(openEnded - 1) >= 0 || watch.Now() - openEnded > 20000; }, 30000);
            const qint64 shown = std::max(openEnded, watch.FirstFrameEnd(openEnded - 1));
            watch.Stop();
            // The same scene drawn again, its display lists made by the first frame.
            QElapsedTimer again;
            again.start();
            window->RepaintView();
            const qint64 againMs = again.elapsed();
            const int placed = doc.LastProjectLoad().PlacedElements;
            if (!ended || placed != kMaxProjectElements)
                status = 2;
            const qint64 gap = watch.LongestGapBesideFrames(clicked, shown);
            longest = std::max(longest, gap);
            std::printf("%-34s %8.1f %8d %9.2f %9.2f %9.2f %10lld %10d  %s\n", c.what,
                        static_cast<double>(std::filesystem::file_size(c.file)) / (1024.0 * 1024.0), placed,
                        static_cast<double>(shown - clicked) / 1000.0,
                        static_cast<double>(watch.LongestFrame(clicked, shown)) / 1000.0,
                        static_cast<double>(againMs) / 1000.0,
                        static_cast<long long>(gap), projects.ApplySlices(),
                        loadBefore.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("gap: the longest time the GUI thread did not come back to its event loop, less the frames drawn "
                "meanwhile (goal: at most 500 ms); frame: the longest frame of the open (the room's first, which "
                "makes the meshes' display lists); again: the same room's next frame\n");
    std::printf("longest gap %lld ms: goal %s\n", static_cast<long long>(longest), longest <= 500 ? "met" : "missed");
    if (status == 0 && longest > 500)
        status = 1;
    program.Shutdown();
    return status;
}
