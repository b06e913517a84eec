// Time to the finished lighting-view photo of a furnished bathroom at the size
// of the program's view on the EGL fixture, for several sizes of the shadow maps and of
// the engine's off-screen targets (mirror pictures). For each: the first photo
// (engine made, shaders built, targets made) and the median of the later ones,
// each split into the set-up (scene, lights, shadow maps, cube maps, mirror
// pictures made) and the frame. Goal: under 2 s for both with the sizes the
// program uses. With a folder, each size's photo of the room and of the mirror
// seen from close by are saved there to compare.
//
// The room: the document's 4 x 3 m room, walls 2.6 m high tiled in their
// bands (20 x 25 cm glazed tiles, a decor strip), a floor of 30 x 30 cm tiles,
// the sample catalogue's bath and semi-pedestal washbasin with a mirror above
// it, and two of its ceiling lamps with their light points.
//
// The view's size: 1565 x 964 device pixels, the program's view in its main
// window on a 1920 x 1080 screen (bench_startup prints it from the program's
// own trace); another size can be given.
//
//     bench_photo [rounds [folder [width height]]]   // folder: each size's photo as a PNG ("" for none)
#include "bench/support/quiet_host.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentHost.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "render/PhotoEntry.h"
#include "render/frontend/Tessavo2Render.h"
#include "sample-catalogue/Models.h"
#include "sample-catalogue/Patterns.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <GL/gl.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kViewWidth = 1565;
constexpr int kViewHeight = 964;
constexpr double kGoalMs = 2000.0;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A catalogue element whose model is made here instead of downloaded.
class BenchElement : public TElement {
public:
    BenchElement(const std::string& name, std::unique_ptr<TObject3D> model) {
        Name = name;
        TElementDaneBazowe* base = GetBaseData();
        base->Name = name;
        base->SetSize(model->NativeSize.x, model->NativeSize.y, model->NativeSize.z);
        model_ = std::move(model);
    }
    bool LoadModel() override { return false; }
};


// The sample catalogue's model as the program reads it: written as a model
// file and read back.
std::unique_ptr<TObject3D> SampleModel(const tessavo::sample::Model& model, const std::string& name) {
    const std::string bytes = tessavo::sample::EncodeModel(model);
    auto object = std::make_unique<TObject3D>();
    if (bytes.empty() ||
        !object->ParseDwx(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        return nullptr;
    object->Name = name;
    return object;
}

// Times the front end's two steps inside the view's lighting view. The view
// has no main window here: the brightness is the bar's starting position.
class TimedPhoto : public TPhotoHook {
public:
    explicit TimedPhoto(TTessavo2Render& front) : front_(front) {}
    bool IsSupported() override { return front_.IsSupported(); }
    void SetBrightness(float) override { front_.SetBrightness(0.3f); }
    bool PrepareScene(TMyOpenGL& view) override {
        const auto start = Clock::now();
        const bool ok = front_.PrepareScene(view);
        glFinish();
        prepareMs = Milliseconds(start);
        return ok;
    }
    void RenderPhoto(TMyOpenGL& view) override {
        const auto start = Clock::now();
        front_.RenderPhoto(view);
        glFinish();
        frameMs = Milliseconds(start);
    }
    void ReleaseGLObjects(TMyOpenGL& view, bool current) override { front_.ReleaseGLObjects(view, current); }

    double prepareMs = 0.0;
    double frameMs = 0.0;

private:
    TTessavo2Render& front_;
};

struct Sizes {
    int shadowMap;
    int target;
    const char* note;
};

struct Timing {
    double total = 0.0, prepare = 0.0, frame = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* folder = argc > 2 && *argv[2] ? argv[2] : std::getenv("TESSAVO_PHOTO_DUMP");
    const int width = argc > 4 ? std::max(16, std::atoi(argv[3])) : kViewWidth;
    const int height = argc > 4 ? std::max(16, std::atoi(argv[4])) : kViewHeight;

    tessavo::test::HeadlessGL gl(width, height);
    tessavo::test::EglSurface surface(gl);
    benchsupport::QuietHost host;
    TObjectsManager doc;
    doc.SetHost(&host);
    {
        auto view = std::make_unique<TMyOpenGL>(surface, width, height);
        if (!view->ContextReady()) {
            std::fprintf(stderr, "no GL context: %s\n", view->ContextError().c_str());
            std::printf("verdict: could not measure (no GL context)\n");
            return 2;
        }
        doc.SetRenderer(std::move(view));
    }
    doc.SceneFollower().CreateViewRecord();
    TMyOpenGL& view = *doc.SceneFollower().GetRenderer();

    // The room and its furniture (plan millimetres of the walls' frame).
    auto walls = std::make_unique<TWalls>();
    const Point3 corners[4] = {{0, 0, 0, 1}, {4000, 0, 0, 1}, {4000, 3000, 0, 1}, {0, 3000, 0, 1}};
    for (int i = 0; i < 4; ++i) walls->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150.0, 2600.0, 0);
    // The room handed over whole, the plan fitted to it.
    doc.Edits().GetWalls(walls.release());

    using namespace tessavo::sample;
    std::vector<std::unique_ptr<BenchElement>> catalogue;
    auto place = [&](std::unique_ptr<TObject3D> model, const char* name, double x, double y, float z) {
        if (!model) {
            std::fprintf(stderr, "the sample model %s cannot be read\n", name);
            std::exit(2);
        }
        catalogue.push_back(std::make_unique<BenchElement>(name, std::move(model)));
        TElementEx* e = doc.Edits().AddElement(catalogue.back().get(), false, false);
        e->X = static_cast<float>((x - 150.0) * doc.Edits().Model().PlanScale() + doc.Edits().Model().PlanOffsetX());
        e->Y = static_cast<float>((y - 150.0) * doc.Edits().Model().PlanScale() + doc.Edits().Model().PlanOffsetY());
        e->Elevation = z;
    };
    place(SampleModel(Bath(1700, 750), "bath_lina_170"), "bath", 900, 2620, 0.0f);
    place(SampleModel(SemiPedestalBasin(550, 440), "umywalka_55"), "basin", 2900, 2780, 0.0f);
    place(SampleModel(MirrorRect(800, 600), "mirror_quadra_80"), "mirror", 2900, 2985, 1250.0f);
    for (auto [x, y] : {std::pair{1000.0, 1500.0}, std::pair{2450.0, 1900.0}}) {
        place(SampleModel(CeilingLamp(), "lamp_disco_40"), "lamp", x, y, 2520.0f);
    }
    doc.SceneFollower().RebuildScene();

    // Tiles: glazed 20 x 25 cm on the wall bands with a darker decor, 30 x 30 cm on the floor.
    TTextureManager& textures = *view.GetTextureManager();
    PatternSpec glaze;
    glaze.base = QColor(214, 226, 232);
    glaze.accent = QColor(150, 160, 170);
    PatternSpec decor = glaze;
    decor.kind = PatternKind::Decor;
    decor.base = QColor(70, 96, 130);
    PatternSpec stone;
    stone.kind = PatternKind::Marble;
    stone.base = QColor(200, 190, 176);
    stone.accent = QColor(120, 110, 100);
    const int wallTile = textures.AddTexture("glaze_20x25.png", DrawTile(glaze, 200, 250, 1.0));
    const int decorTile = textures.AddTexture("decor_20x25.png", DrawTile(decor, 200, 250, 1.0));
    // A floor texture whose name ends in M counts as tiled.
    const int floorTile = textures.AddTexture("marble_30x30M.png", DrawTile(stone, 300, 300, 1.0));
    for (TObject3D* o : view.GetObjects()) {
        for (int i = 0; o && i < o->LayerCount(); ++i) {
            const std::string& layer = o->Layer(i)->GetName();
            if (o->Name == "SCIANA" && (layer == "SCIANA_PLYTKI" || layer == "SCIANA_KOLOR"))
                o->SetLayerTexture(&textures, i, wallTile, 200, 250, true, 0.0f);
            else if (o->Name == "SCIANA" && layer == "SCIANA_DECOR")
                o->SetLayerTexture(&textures, i, decorTile, 200, 250, true, 0.0f);
            else if (o->Name == "PODLOGA")
                o->SetLayerTexture(&textures, i, floorTile, 300, 300, true, 0.0f);
        }
    }
    view.InvalidateAllObjects();

    // Standing in the doorway corner, looking at the basin, the mirror and the
    // bath; and, for looking at the mirror's picture only, in front of it.
    auto look = [&view](Punkt eye, Punkt at) { view.GetCamera().LookAt(eye, at, 55.0); };
    auto lookAcross = [&] { look(Punkt(-0.5, 0.25, 1.65), Punkt(-2.3, 3.0, 0.95)); };
    auto lookInTheMirror = [&] { look(Punkt(-2.1, 2.0, 1.6), Punkt(-2.9, 3.0, 1.45)); };
    lookAcross();
    view.Render(true, false);
    if (folder) view.RenderToImage(false).save(QString::fromUtf8(folder) + "/photo_bench_view.png");

    TTessavo2Render front;
    TimedPhoto timed(front);
    view.SetPhotoHook(&timed);
    if (!timed.IsSupported()) {
        std::fprintf(stderr, "photo rendering is not supported on this context\n");
        std::printf("verdict: could not measure (photo rendering not supported)\n");
        return 2;
    }
    if (!doc.SceneFollower().SceneHasLights()) {
        std::fprintf(stderr, "the room has no light points\n");
        std::printf("verdict: could not measure (the room has no light points)\n");
        return 2;
    }

    auto photo = [&]() -> Timing {
        view.Render(true, false);  // what the view showed before the lighting view
        glFinish();
        const auto start = Clock::now();
        if (!view.RenderLitScene()) {
            std::fprintf(stderr, "the lighting view failed\n");
            std::exit(2);
        }
        glFinish();
        return {Milliseconds(start), timed.prepareMs, timed.frameMs};
    };

    std::printf("photo of the furnished room, %d x %d, llvmpipe; %zu scene objects, 2 lights\n", width, height,
                view.GetObjects().size());
    std::printf("%-28s %7s %7s %9s %9s %9s %9s\n", "sizes (shadow map, target)", "first", "later", "set-up",
                "frame", "set-up 1", "frame 1");
    // The program's sizes first, so that its first photo is the process's
    // first (shaders built, memory not yet reused); then the engine's own
    // sizes and smaller ones.
    const Sizes program{front.shadowMapSize, front.renderTargetSize, "program"};
    std::vector<Sizes> sizes = {program};
    for (const Sizes& s : {Sizes{1024, RenderTargetSize, "engine"}, Sizes{1024, 1024, ""}, Sizes{512, 1024, ""},
                           Sizes{1024, 512, ""}, Sizes{512, 512, ""}})
        if (s.shadowMap != program.shadowMap || s.target != program.target) sizes.push_back(s);
    double programFirst = -1, programLater = -1;
    for (const Sizes& s : sizes) {
        // A new engine for each size: the first photo pays for making it.
        front.ReleaseGLObjects(view, true);
        front.shadowMapSize = s.shadowMap;
        front.renderTargetSize = s.target;
        const Timing first = photo();
        std::vector<double> total, prepare, frame;
        for (int r = 0; r < rounds; ++r) {
            const Timing t = photo();
            total.push_back(t.total);
            prepare.push_back(t.prepare);
            frame.push_back(t.frame);
        }
        const double later = Median(total);
        const bool programs = &s == &sizes.front();
        char label[64];
        std::snprintf(label, sizeof label, "%d, %d %s", s.shadowMap, s.target, s.note);
        std::printf("%-28s %5.0fms %5.0fms %7.0fms %7.0fms %7.0fms %7.0fms\n", label, first.total, later,
                    Median(prepare), Median(frame), first.prepare, first.frame);
        if (folder) {
            const QString name = QStringLiteral("%1/photo_bench_%2_%3").arg(QString::fromUtf8(folder)).arg(s.shadowMap).arg(s.target);
            view.CaptureJpeg()->Picture.save(name + ".png");
            lookInTheMirror();
            photo();
            view.CaptureJpeg()->Picture.save(name + "_mirror.png");
            lookAcross();
        }
        if (programs) {
            programFirst = first.total;
            programLater = later;
        }
    }
    view.SetPhotoHook(nullptr);
    front.ReleaseGLObjects(view, true);
    if (programFirst < 0 || programLater < 0) {
        std::printf("verdict: could not measure (no photo with the program's sizes)\n");
        return 2;
    }
    // Each photo is named with its own result.
    const bool firstMet = programFirst < kGoalMs;
    const bool laterMet = programLater < kGoalMs;
    std::printf("verdict: goal %s: at %d x %d with the program's sizes (shadow maps %d, targets %d) the first photo %s "
                "(%.0f ms) and the later photos %s (%.0f ms) the goal of %.0f ms\n",
                firstMet && laterMet ? "met" : "missed", width, height, program.shadowMap, program.target,
                firstMet ? "meets" : "misses", programFirst, laterMet ? "meet" : "miss", programLater, kGoalMs);
    return firstMet && laterMet ? 0 : 1;
}
