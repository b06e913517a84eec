// Legal files whose opening or reading once cost a product of their sizes
// (tests/document/cost_families.h), each at a small size, ten times that
// and the reader's limit, opened as the program opens them.
//
// The document is the program's (TObjectsManager with its renderer on the
// EGL surfaceless context, no window), with the sample catalogue's tile
// catalogue and element database read from a cache folder as the program
// reads them offline (the sample catalogue is written into a private folder
// first; neither is timed). A project is opened as the open command does:
// the file parsed (on a worker in the program: timed apart), put into the
// document in slices of 40 ms (TProjectApply: the room's centre and floor
// area, the view fitted and the doors and windows assigned to their walls
// among them), then the command's end of the open in one turn of the event
// loop (the modified flag cleared, the rulers' ranges), then the floor-area texts the model's follow-up shows at the next turn.
// Before each open an empty project is opened, so that no open pays for
// taking down the one before. The room's first frame is left out: drawing
// it where the paint does not wait is the window's part.
//
// The last of the project families names the same two tiles, but in a tile
// catalogue whose first producer's one collection holds 100,000 tiles of
// other names, met before them in the catalogue's order: the open finds
// every tile the file names in the catalogue, which once cost a walk of
// those 100,000 for each. That catalogue is loaded before the family (its
// load is printed, not counted: it is the start's worker's), a first open
// makes the pictures of its tiles (printed apart: once for a run, as the
// other families' first opens make the sample's), and the sample's
// catalogue is loaded again after it.
//
// The element database is read as the start reads it on its worker (the
// downloaded file checked, then read into the catalogue), each in a process
// of its own as at the start: the sample's own beside one whose element
// table's first row is widened and rows added, and one of many elements
// with ids of their own, each with a layer and a colour scheme.
//
// Two rows time what the GUI thread does beside an open: the tile
// catalogue's tree listed for the tiles panel's selectors after a load
// (100 to 100,000 collections), and a colour scheme applied to every wall
// of rooms whose walls' texture list grows with them.
//
// One row takes the lighting view's photo (F1) of the rooms with a
// grout colour of its own on every wall zone, and weighs the memory it
// takes beyond the 3D view's.
//
// The last family opens twenty projects of many tile keys in turn, each in
// the one program, and holds the memory after them against the last opened
// alone in a fresh one (goal: within x1.25): what a project leaves behind
// when it goes adds up there.
//
// Usage: bench_cost_families [family]    (default: every family; a family by its number, from 1)
//
// Figures: processor seconds of this thread (run it pinned to two cores,
// taskset -c N,M, with the default preset; on a busy machine a step's wall
// time adds what it waited for a core); the GUI thread's longest step
// (a slice of the open, or one turn of its end) beside the open's whole
// time on that thread; the growth of that whole time per x10 of what the
// file holds (tiles, doors, elements; the element database per x10 of its
// text); the longest turn of a wall drawn after the open (the wall added and
// the follow-up's rebuild); the process's peak memory growth (VmHWM, reset
// before each open). Goals: no step over 0.3 s at any size, at the open and
// at the wall drawn; at most x11 per x10; the element database read within
// 1 s of the sample's, and one row past its bound refused. The exit status is 0 when every
// goal is met, 1 when one is missed, 2 when something could not be measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include <QCoreApplication>
#include <QProcess>

#include <zlib.h>

#include <GL/gl.h>

#include "app/commands/Tiles.h"
#include "bench/support/program_run.h"
#include "bench/support/quiet_host.h"
#include "bench/support/sample_server.h"
#include "catalogue/DatabaseCheck.h"
#include "catalogue/ElemBase.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "document/DocumentHost.h"
#include "document/ObjectsManager.h"
#include "document/ColorScheme.h"
#include "document/ProjectFile.h"
#include "geometry/Macierz.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "render/PhotoScene.h"
#include "render/frontend/Tessavo2Render.h"
#include "geometry/GlobalClasses/Streams.h"
#include "tests/document/cost_families.h"
#include "tests/document/grout_families.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStepGoal = 0.3;       // s, the longest the GUI thread is away
constexpr double kGrowthGoal = 11.0;    // per x10 of the family's size
constexpr double kStartGoal = 1.0;      // s, beside the sample database's read
constexpr auto kSlice = std::chrono::milliseconds(40);

// The processor time of this thread: what the GUI thread's work costs,
// without the time other programs of a busy machine hold the core.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long StatusKiB(const char* field)
{
    long value = -1;
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            value = std::atol(line.c_str() + key.size());
    return value;
}
void ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}


void Copy(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One open, as the open command does it.
struct Open {
    bool ok = false;
    int placed = 0;
    double parse = 0;         // s, on a worker in the program
    double gui = 0;           // s, the GUI thread's whole time
    double longest = 0;       // s, its longest step
    const char* longestStep = "";
    int slices = 0;
    double mb = -1;           // peak growth
    double edit = 0;          // s, a wall drawn: the longest turn
    double frames = 0;        // s, the room's frames drawn after it (OpenInTurn)
    std::string note;
};

class Bench {
public:
    explicit Bench(const fs::path& dir) : dir_(dir) {}

    // written: the folder holds the tree already (a process the bench
    // started on its own folder).
    bool Start(bool written = false)
    {
        // TESSAVO_SAMPLE_TREE names a folder that keeps a written tree between runs.
        if (!written)
            benchsupport::WriteSampleTree(dir_ / "server");
        // The loader reads the configuration once and takes it away.
        benchsupport::WriteOfflineTileCache(dir_ / "cache", dir_ / "server");
        const fs::path cache = dir_ / "cache" / "tessavo";
        TTilesDBLoader* loader = TTilesDBLoader::Instance();
        loader->SetConfigurationSource("127.0.0.1:1", "/config/", "config.php");
        if (!loader->LoadTilesDatabase())
            return false;
        // The element database and its models where the catalogue keeps them.
        const fs::path elements = dir_ / "server" / "catalogues" / "sample";
        Copy(elements / "elements.db", cache / "bench" / "elements.db");
        Copy(elements / "3d", cache / "bench" / "3d");
        catalogue_.Offline = true;
        catalogue_.LocalDir = "bench/";
        catalogue_.FileName = "elements.db";

        gl_ = std::make_unique<tessavo::test::HeadlessGL>(640, 480);
        surface_ = std::make_unique<tessavo::test::EglSurface>(*gl_);
        doc_ = std::make_unique<TObjectsManager>();
        doc_->SetHost(&host_);
        auto view = std::make_unique<TMyOpenGL>(*surface_, 640, 480);
        if (!view->ContextReady())
            return false;
        doc_->SetRenderer(std::move(view));
        doc_->SceneFollower().CreateViewRecord();
        doc_->Services().SetElementDatabase(std::make_unique<TElemBase>(&catalogue_));
        names_ = costfamilies::SampleCatalogue();
        names_.databaseId = static_cast<std::int32_t>(doc_->Edits().Model().ElementBase()->GetDatabaseId());
        // The two smallest tiles the catalogue finds by their names.
        std::vector<const TTile*> tiles;
        std::function<void(const TTileTreeNode*)> walk = [&](const TTileTreeNode* node) {
            for (const auto& t : node->Tiles())
                if (t->width > 0 && t->height > 0 && loader->FindTile(t->name, "", "") == t.get())
                    tiles.push_back(t.get());
            for (const auto& c : node->Children())
                walk(c.get());
        };
        if (loader->GetTileTree())
            walk(loader->GetTileTree()->GetRoot());
        if (tiles.size() < 2)
            return false;
        std::sort(tiles.begin(), tiles.end(),
                  [](const TTile* a, const TTile* b) { return a->width * a->height < b->width * b->height; });
        names_.zoneTile = tiles[0]->name;
        names_.insertTile = tiles[1]->name;
        names_.cellWidth = tiles[0]->width;
        names_.cellHeight = tiles[0]->height;
        empty_ = costfamilies::Project(names_, projectbytes::Walls(105, projectbytes::Room()), {});
        return true;
    }

    const costfamilies::CostCatalogue& Names() const { return names_; }
    static constexpr int kFirstCollection = 900'001;

    // The tile catalogue the start loads: the sample's, with a producer
    // before its own (by name) whose `collections` collections hold `tiles`
    // tiles of other names ahead of every tile a project names, spread
    // evenly (0: the sample's alone). Loaded as the start loads it, after
    // an empty project is open; the seconds the load took (on its worker in
    // the program), or -1.
    double UseTileCatalogue(int tiles, int collections = 1)
    {
        Apply(empty_, nullptr);
        const fs::path sample = dir_ / "server" / "tiles" / "tiles.db";
        const fs::path cached = dir_ / "cache" / "tessavo" / "tiles" / "tiles.db";
        if (tiles == 0) {
            Copy(sample, cached);
        } else {
            FlatTextParser db;
            if (!db.LoadDatabaseBytes(ReadFile(sample)))
                return -1;
            tessavo::testing::FlatTextWriter out;
            out.SetDate(db.Date());
            // Each table as the sample has it, the collections and tiles with
            // the large collection first.
            for (const char* table : {"base_info", "t_collections", "tiles"}) {
                if (!db.SelectTable(table))
                    return -1;
                std::vector<std::string> columns;
                for (int c = 0; c < db.ColumnCount(); ++c)
                    columns.emplace_back(db.ColumnName(c));
                out.AddTable(table, columns);
                auto row = [&](const std::map<std::string, std::string>& cells) {
                    std::vector<std::string> values;
                    for (const std::string& c : columns)
                        values.push_back(cells.count(c) ? cells.at(c) : std::string("0"));
                    out.AddRow(values);
                };
                if (std::strcmp(table, "t_collections") == 0) {
                    row({{"ID", "900000"}, {"PARENTID", "0"}, {"NAME", "0 Bench"}, {"PRODUCER", "0 Bench"}});
                    for (int k = 0; k < collections; ++k)
                        row({{"ID", std::to_string(kFirstCollection + k)}, {"PARENTID", "900000"},
                             {"NAME", collections == 1 ? "Bench" : "Bench " + std::to_string(100'000'000 + k)},
                             {"PRODUCER", "0 Bench"}});
                } else if (std::strcmp(table, "tiles") == 0) {
                    for (int i = 0; i < tiles; ++i)
                        row({{"ID", std::to_string(1'000'000 + i)},
                             {"COLLECTION", std::to_string(kFirstCollection + i % collections)},
                             {"NAME", "Bench tile " + std::to_string(100'000'000 + i)},
                             {"PICTURE", "bench/" + std::to_string(i) + ".jpg"},
                             {"X", "300"}, {"Y", "300"}, {"PRICE", "10"}, {"TYPE", "2"}, {"COUNTING_METHOD", "0"}});
                }
                for (int r = 0; r < db.RowCount(); ++r) {
                    std::vector<std::string> values;
                    for (const std::string& c : columns)
                        values.push_back(db.FieldText(c, r));
                    out.AddRow(values);
                }
                db.ClearSelection();
            }
            out.WriteFile(cached, true);
        }
        const auto t = Clock::now();
        if (!TTilesDBLoader::Instance()->LoadTilesDatabase())
            return -1;
        // The large collection is the first the catalogue's order meets, and
        // the tiles the families name are still there, after it.
        if (tiles > 0) {
            TTileTreeNode* root = TTilesDBLoader::Instance()->GetTileTree()->GetRoot();
            const TTileTreeNode* first = root->HasChildren() ? root->Children().front().get() : nullptr;
            if (!first || first->ChildCount() != collections ||
                first->Children().front()->TileCount() != (tiles + collections - 1) / collections) {
                std::printf("(the large collection is not the catalogue's first)\n");
                return -1;
            }
        }
        for (const std::string& name : {names_.zoneTile, names_.insertTile})
            if (!TTilesDBLoader::Instance()->FindTile(name, "", ""))
                return -1;
        return std::chrono::duration<double>(Clock::now() - t).count();
    }

    Open Run(const std::string& bytes)
    {
        Apply(empty_, nullptr);
        QCoreApplication::processEvents();
        Open o;
        ResetPeak();
        const long before = StatusKiB("VmRSS");
        Apply(bytes, &o);
        const long peak = StatusKiB("VmHWM");
        if (before > 0 && peak > 0)
            o.mb = static_cast<double>(peak - before) / 1024.0;
        return o;
    }

    // Opens the file over the project open now, as the open command does
    // (no empty project between), then draws the room `frames` times: its
    // first frame, and those of a person looking round it.
    Open OpenInTurn(const std::string& bytes, int frames)
    {
        Open o;
        Apply(bytes, &o, false);
        QCoreApplication::processEvents();
        const double t = ThreadSeconds();
        if (TMyOpenGL* view = doc_->SceneFollower().GetRenderer())
            for (int i = 0; i < frames; ++i)
                view->Render(true, false);
        o.frames = ThreadSeconds() - t;
        return o;
    }

    TObjectsManager& Document() { return *doc_; }
    const fs::path& Dir() const { return dir_; }

private:
    void Apply(const std::string& bytes, Open* o, bool drawWall = true)
    {
        Open scratch;
        Open& out = o ? *o : scratch;
        auto step = [&out](const char* what, double took) {
            out.gui += took;
            if (took > out.longest) {
                out.longest = took;
                out.longestStep = what;
            }
        };
        TMemoryStream stream(bytes);
        double t = ThreadSeconds();
        TProjectFileRead read = doc_->ParseProject(stream, doc_->Services().ProjectReadContext());
        out.parse = ThreadSeconds() - t;
        if (read.Error != ProjectFileError::None) {
            out.note = std::string("not read: ") + ProjectFileErrorText(read.Error);
            return;
        }
        TProjectApply apply(*doc_, std::move(read));
        for (bool done = false; !done;) {
            t = ThreadSeconds();
            done = apply.Step(Clock::now() + kSlice);
            step("a slice of the open", ThreadSeconds() - t);
            ++out.slices;
        }
        const int result = apply.Result();
        // The open command's end of the open, in one turn: the room's
        // centre and floor area, the view fitted and the doors and windows
        // assigned to their walls are the open's own slices now; the
        // command clears the modified flag and sets the rulers' ranges.
        t = ThreadSeconds();
        if (result >= 0) {
            doc_->Edits().ClearModified();
            if (const TWalls* walls = doc_->Edits().Model().Walls()) {
                float low = 0.0f, high = 0.0f;
                walls->GetPlanRangeX(doc_->SceneFollower().ViewRecord(), low, high);
                walls->GetPlanRangeY(doc_->SceneFollower().ViewRecord(), low, high);
            }
        }
        step("the open's end", ThreadSeconds() - t);
        // The floor-area texts, at the next turn.
        t = ThreadSeconds();
        volatile double area = doc_->Services().GetFreeFloorArea(false) - doc_->Services().GetFreeFloorArea(true);
        (void)area;
        step("the floor-area texts", ThreadSeconds() - t);
        out.ok = result >= 0;
        out.placed = result;
        const TProjectLoadReport& report = doc_->Services().LastProjectLoad();
        if (report.LostSomething())
            out.note = report.LossText();
        if (!o || !out.ok || !drawWall)
            return;
        // A wall drawn in a corner of the plan, as the draw-walls tool adds
        // it: the wall added, then the follow-up's rebuild in the same turn,
        // then the floor-area texts at the next.
        t = ThreadSeconds();
        doc_->Edits().AddWall(Point3{-195'000, 195'000, 0, 0}, Point3{-194'000, 195'000, 0, 0}, false, 150.0, 2600.0, 0,
                      false);
        doc_->SceneFollower().RebuildSceneIfDue();
        out.edit = ThreadSeconds() - t;
        t = ThreadSeconds();
        volatile double after = doc_->Services().GetFreeFloorArea(false) - doc_->Services().GetFreeFloorArea(true);
        (void)after;
        out.edit = std::max(out.edit, ThreadSeconds() - t);
    }

    fs::path dir_;
    tessavo::test::ScopedEnv cacheHome_{"XDG_CACHE_HOME", (dir_ / "cache").string()};
    tessavo::test::ScopedEnv noShaderCache_{"MESA_SHADER_CACHE_DISABLE", "true"};
    TParametryBaz catalogue_;
    benchsupport::QuietHost host_;
    std::unique_ptr<tessavo::test::HeadlessGL> gl_;
    std::unique_ptr<tessavo::test::EglSurface> surface_;
    std::unique_ptr<TObjectsManager> doc_;
    costfamilies::CostCatalogue names_;
    std::string empty_;
};

struct Size {
    const char* label;
    int n;
};

struct Family {
    const char* name;
    const char* unit;
    std::vector<Size> sizes;  // 1x, 10x, the limit
    std::function<std::string(const costfamilies::CostCatalogue&, int)> file;
    int catalogueTiles = 0;   // a first tile collection of that many tiles, loaded before the family
};

std::vector<Family> Families()
{
    using namespace costfamilies;
    return {
        {"decorative tiles on one wall zone", "tiles",
         {{"1x", 1'000}, {"10x", 10'000}, {"limit", kEntriesLimit}},
         [](const CostCatalogue& c, int n) { return InsertedTiles(c, n); }},
        {"doors among 500 parallel 45-degree walls", "doors",
         {{"1x", 100}, {"10x", 1'000}, {"limit", kElementsLimit}},
         [](const CostCatalogue& c, int n) { return DoorsAmongSlantedWalls(c, n, kWallsLimit); }},
        {"doors of 10 x 10 m among 50 parallel 45-degree walls", "doors",
         {{"1x", 10}, {"10x", 100}, {"limit", kElementsLimit}},
         [](const CostCatalogue& c, int n) { return DoorsAmongSlantedWalls(c, n, 50, kLargestElement); }},
        {"doors in one wall", "doors",
         {{"1x", 100}, {"10x", 1'000}, {"limit", kElementsLimit}},
         [](const CostCatalogue& c, int n) { return OpeningsInOneWall(c, n); }},
        {"elements of 10 x 10 m", "elements",
         {{"1x", 100}, {"10x", 1'000}, {"limit", kElementsLimit}},
         [](const CostCatalogue& c, int n) { return LargeElements(c, n); }},
        {"decorative tiles named after a first collection of 100,000 tiles", "tiles",
         {{"1x", 100}, {"10x", 1'000}, {"100x", 10'000}},
         [](const CostCatalogue& c, int n) { return InsertedTiles(c, n); }, 100'000},
    };
}

// The growth of `b` over `a` per x10 of the family's size (what the file
// holds more of: its walls are the same at every size).
double PerTen(double a, double b, double bytesA, double bytesB)
{
    if (a <= 0 || b <= 0 || bytesB <= bytesA)
        return 0;
    return std::pow(b / a, 1.0 / std::log10(bytesB / bytesA));
}

int largestSize = 0;  // the second argument: sizes above it are left out

int RunFamily(Bench& bench, const Family& f, int number)
{
    std::printf("\n%d. %s\n", number, f.name);
    std::printf("%-6s %8s %9s %8s %9s %9s %7s %8s %7s %8s  %s\n", "size", f.unit, "file MB", "read s", "GUI s",
                "step s", "slices", "peak MB", "x10", "edit s", "longest step; load");
    int status = 0;
    if (f.catalogueTiles > 0) {
        const double took = bench.UseTileCatalogue(f.catalogueTiles);
        if (took < 0) {
            std::printf("the catalogue of %d tiles could not be loaded\n", f.catalogueTiles);
            bench.UseTileCatalogue(0);
            return 2;
        }
        std::printf("(the tile catalogue with %d tiles first loaded in %.2f s, on the load's worker in the program)\n",
                    f.catalogueTiles, took);
        // The new catalogue's tiles make their pictures and textures the
        // first time a room shows them, once for the run: a first open of
        // the largest file pays that, apart, so that the sizes compare the
        // open's own work.
        const Open first = bench.Run(f.file(bench.Names(), f.sizes.back().n));
        std::printf("(a first open of the largest, not counted, made the tiles' pictures: GUI %.3f s, longest step "
                    "%.3f s, peak %.0f MB)\n",
                    first.gui, first.longest, first.mb);
        if (first.longest > kStepGoal)
            status = 1;
    }
    double lastGui = 0, lastBytes = 0;
    for (const Size& s : f.sizes) {
        if (largestSize > 0 && s.n > largestSize)
            continue;
        const std::string bytes = f.file(bench.Names(), s.n);
        const std::string load = benchsupport::LoadAverages();
        const Open o = bench.Run(bytes);
        if (!o.ok) {
            std::printf("%-6s %8d  not opened: %s\n", s.label, s.n, o.note.c_str());
            status = 2;
            continue;
        }
        const double growth = lastGui > 0 ? PerTen(lastGui, o.gui, lastBytes, static_cast<double>(s.n)) : 0;
        std::printf("%-6s %8d %9.2f %8.3f %9.3f %9.3f %7d %8.0f %7s %8.3f  %s; %s\n", s.label, s.n,
                    static_cast<double>(bytes.size()) / (1024.0 * 1024.0), o.parse, o.gui, o.longest, o.slices, o.mb,
                    growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "", o.edit, o.longestStep,
                    load.c_str());
        if (!o.note.empty())
            std::printf("       (%s)\n", o.note.c_str());
        std::fflush(stdout);
        if (o.longest > kStepGoal || o.edit > kStepGoal || growth > kGrowthGoal)
            status = std::max(status, 1);
        lastGui = o.gui;
        lastBytes = static_cast<double>(s.n);
    }
    std::printf("goal: no step over %.1f s, at most x%.0f per x10: %s\n", kStepGoal, kGrowthGoal,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    if (f.catalogueTiles > 0 && bench.UseTileCatalogue(0) < 0) {
        std::printf("the sample's tile catalogue could not be loaded again\n");
        status = 2;
    }
    return status;
}

// A colour scheme chosen for a room of parallel walls while the element
// database's wall layers give the walls many textures: the walls' list
// holds every wall texture of the database under each of its zone names, so
// it grows with the catalogue (here 200 records a wall, of textures of
// other codes), and the room with the file; both grow ten times a row. The scheme's three materials are the sample's wall textures, after
// the others in the list. Timed: the scheme applied, in one turn of the GUI
// thread (the bands set, each wall's three zones dressed, the scene rebuilt).
int RunColourScheme(Bench& bench, int number)
{
    std::printf("\n%d. a colour scheme on every wall of a room whose walls have many textures\n", number);
    std::printf("%-6s %8s %9s %9s %7s  %s\n", "size", "walls", "records", "GUI s", "x10", "load");
    int status = 0;
    double last = 0, lastSize = 0;
    TObjectsManager& doc = bench.Document();
    // The materials' pictures where the catalogue keeps those it fetched:
    // the zones show them, as they do in the program.
    Copy(bench.Dir() / "server" / "catalogues" / "sample" / "kolory",
         bench.Dir() / "cache" / "tessavo" / "bench" / "kolory");
    for (const Size& s : std::vector<Size>{{"1x", 5}, {"10x", 50}, {"limit", costfamilies::kWallsLimit}}) {
        if (largestSize > 0 && s.n > largestSize)
            continue;
        std::vector<projectbytes::Wall> walls;
        for (int i = 0; i < s.n; ++i) {
            const double y = -150'000.0 + 600.0 * i;
            walls.emplace_back(-1500.0, y, 1500.0, y);
        }
        const Open o = bench.Run(costfamilies::Project(bench.Names(), projectbytes::Walls(105, walls), {}));
        const TWalls* w = doc.Edits().Model().Walls();
        if (!o.ok || !w || !w->WallTextures || !doc.Edits().Model().ElementBase()) {
            std::printf("%-6s %8d  not opened: %s\n", s.label, s.n, o.note.c_str());
            status = 2;
            continue;
        }
        // 200 textures of other codes a wall, each under every zone name,
        // then the database's own.
        TTeksturyObiektu database;
        doc.Edits().Model().ElementBase()->GetTexturesForWalls(&database);
        std::vector<std::unique_ptr<TTeksturaElementu>> others;
        w->WallTextures->Clear();
        for (int k = 0; k < 200 * s.n; ++k) {
            auto t = std::make_unique<TTeksturaElementu>();
            t->Id = 1'000'000 + k;
            t->SyncCode = "X-" + std::to_string(k);
            w->WallTextures->Add(t.get(), 0, groutfamilies::kZones[k % groutfamilies::kZonesPerWall]);
            others.push_back(std::move(t));
        }
        for (const auto& r : database.Entries())
            w->WallTextures->Add(r->Texture, r->Default, r->Name);
        ColorScheme scheme;
        scheme.id = 1;
        scheme.bottomMaterial = "M-11";
        scheme.decorMaterial = "M-12";
        scheme.topMaterial = "M-15";
        scheme.bottomBandHeight = 1200;
        scheme.decorBandHeight = 100;
        const int records = w->WallTextures->Count();
        const std::string load = benchsupport::LoadAverages();
        const double t = ThreadSeconds();
        doc.Edits().ApplyColorScheme(&scheme);
        const double took = ThreadSeconds() - t;
        // Every wall took the three materials.
        int dressed = 0;
        for (const TWallSegment* wall : w->Segments)
            for (const char* zone : {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"}) {
                const TDaneTeksturyObiektu* r = wall->TextureSlots[static_cast<std::size_t>(WallZoneIndex(zone))];
                dressed += r && r->Texture && r->Texture->Id < 1'000'000;
            }
        doc.Edits().ApplyColorScheme(nullptr);
        w->WallTextures->Clear();
        const double growth = last > 0 ? PerTen(last, took, lastSize, static_cast<double>(s.n)) : 0;
        std::printf("%-6s %8d %9d %9.3f %7s  %s\n", s.label, s.n, records, took,
                    growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "", load.c_str());
        std::fflush(stdout);
        // The open's wall drawn after it is one of them.
        const int zones = 3 * static_cast<int>(w->Segments.size());
        if (dressed != zones) {
            std::printf("       (%d of the %d zones took the scheme's material)\n", dressed, zones);
            status = 2;
        } else if (took > kStepGoal || growth > kGrowthGoal) {
            status = std::max(status, 1);
        }
        last = took;
        lastSize = static_cast<double>(s.n);
    }
    std::printf("goal: no step over %.1f s, at most x%.0f per x10: %s\n", kStepGoal, kGrowthGoal,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    return status;
}

// The catalogue's tree as the tiles panel lists it after each load, on the
// GUI thread: the tree's nodes into the node list the selectors read, the
// producers' items, then the first producer's collections and the first
// collection's sub-collections, as the panel fills its selectors. The
// catalogue has a producer of that many collections (a tile each) before
// the sample's; its load is printed, not counted (the load's worker's).
int RunTileTree(Bench& bench, int number)
{
    std::printf("\n%d. the tile catalogue's tree listed for the selectors after a load\n", number);
    std::printf("%-6s %11s %9s %9s %9s %7s  %s\n", "size", "collections", "load s", "list ms", "entries", "x10",
                "load");
    int status = 0;
    double last = 0, lastCount = 0;
    for (const Size& s : std::vector<Size>{{"1x", 100}, {"10x", 1'000}, {"100x", 10'000}, {"1000x", 100'000}}) {
        if (largestSize > 0 && s.n > largestSize)
            continue;
        const double loaded = bench.UseTileCatalogue(s.n, s.n);
        if (loaded < 0) {
            std::printf("%-6s %11d  the catalogue could not be loaded\n", s.label, s.n);
            status = 2;
            continue;
        }
        const std::string load = benchsupport::LoadAverages();
        // The least of three: each lists the same tree anew.
        double took = -1;
        int entries = 0;
        for (int round = 0; round < 3; ++round) {
            tessavo::app::TTileNodeList nodes;
            const double t = ThreadSeconds();
            TTilesDBLoader::Instance()->FillTreeView(&nodes);
            const std::vector<tessavo::app::TTileComboItem> producers = tessavo::app::ProducerItems(nodes);
            if (!producers.empty()) {
                const std::vector<tessavo::app::TTileComboItem> collections =
                    tessavo::app::ChildItems(nodes, producers.front().position, true);
                if (!collections.empty())
                    tessavo::app::ChildItems(nodes, collections.front().position, false);
            }
            const double once = ThreadSeconds() - t;
            took = took < 0 ? once : std::min(took, once);
            entries = nodes.Count();
        }
        const double growth = last > 0 ? PerTen(last, took, lastCount, static_cast<double>(s.n)) : 0;
        std::printf("%-6s %11d %9.3f %9.3f %9d %7s  %s\n", s.label, s.n, loaded, took * 1000.0, entries,
                    growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "", load.c_str());
        std::fflush(stdout);
        if (entries < s.n)
            status = 2;
        else if (took > kStepGoal || growth > kGrowthGoal)
            status = std::max(status, 1);
        last = took;
        lastCount = static_cast<double>(s.n);
    }
    std::printf("goal: no step over %.1f s, at most x%.0f per x10: %s\n", kStepGoal, kGrowthGoal,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    if (bench.UseTileCatalogue(0) < 0) {
        std::printf("the sample's tile catalogue could not be loaded again\n");
        status = 2;
    }
    return status;
}

// Every wall zone's tiles with a grout colour of their own: as many tile
// keys as zones, of one picture. Besides time, the open's peak memory
// against the file's size and the pictures the room shows: goal at most
// kFileTimes times the file, plus each picture shown once (decoded, and in
// GL as RGBA with its mipmaps; the driver keeps a copy in memory), plus
// kSlackMb for what any open of a room of that many walls costs.
constexpr double kFileTimes = 5.0;
constexpr double kSlackMb = 8.0;

// Copies the tile's picture from the served tree to its place in the cache.
bool PutTilePicture(const fs::path& tree, const TTile& tile)
{
    const fs::path to = tile.picturePath.Path();
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(tree, error))
        if (entry.is_regular_file() && entry.path().filename() == to.filename()) {
            Copy(entry.path(), to);
            return fs::file_size(to, error) > 0;
        }
    return false;
}

int RunGroutColours(Bench& bench, int number)
{
    std::printf("\n%d. a grout colour of its own on every wall zone\n", number);
    std::printf("%-6s %8s %9s %8s %9s %9s %7s %8s %8s %7s  %s\n", "size", "keys", "file MB", "read s", "GUI s",
                "step s", "slices", "peak MB", "goal MB", "x10", "longest step; load");
    int status = 0;
    double lastGui = 0, lastKeys = 0;
    // The tiles keep the keys they were asked for: each size has colours
    // the sizes before did not.
    int firstColour = 0;
    const TTile* tile = TTilesDBLoader::Instance()->FindTile(bench.Names().zoneTile, "", "");
    // The room shows the tile's picture: it is where the catalogue keeps
    // pictures fetched before (the bench has no server to fetch it from).
    if (!tile || !PutTilePicture(bench.Dir() / "server", *tile)) {
        std::printf("the zone tile's picture is not in the sample catalogue\n");
        return 2;
    }
    const double pictureMb =
        tile ? static_cast<double>(tile->textureWidth) * tile->textureHeight * 4.0 * (1.0 + 4.0 / 3.0) / (1024.0 * 1024.0)
             : 1.0;
    for (const Size& s : std::vector<Size>{{"1x", 5}, {"10x", 50}, {"limit", costfamilies::kWallsLimit}}) {
        if (largestSize > 0 && s.n > largestSize)
            continue;
        const int keys = s.n * groutfamilies::kZonesPerWall;
        const std::string bytes = groutfamilies::GroutColourPerZone(bench.Names(), s.n, firstColour);
        firstColour += keys;
        const std::string load = benchsupport::LoadAverages();
        const Open o = bench.Run(bytes);
        if (!o.ok) {
            std::printf("%-6s %8d  not opened: %s\n", s.label, keys, o.note.c_str());
            status = 2;
            continue;
        }
        const double fileMb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        const double goalMb = kFileTimes * fileMb + pictureMb + kSlackMb;
        const double growth = lastGui > 0 ? PerTen(lastGui, o.gui, lastKeys, static_cast<double>(keys)) : 0;
        std::printf("%-6s %8d %9.2f %8.3f %9.3f %9.3f %7d %8.1f %8.1f %7s  %s; %s\n", s.label, keys, fileMb, o.parse,
                    o.gui, o.longest, o.slices, o.mb, goalMb,
                    growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "", o.longestStep,
                    load.c_str());
        if (!o.note.empty())
            std::printf("       (%s)\n", o.note.c_str());
        std::fflush(stdout);
        if (o.mb < 0)
            status = 2;
        else if (o.longest > kStepGoal || growth > kGrowthGoal || o.mb > goalMb)
            status = std::max(status, 1);
        lastGui = o.gui;
        lastKeys = static_cast<double>(keys);
    }
    std::printf("goal: no step over %.1f s, at most x%.0f per x10, peak memory at most %.0f x the file + the "
                "pictures shown + %.0f MB: %s\n",
                kStepGoal, kGrowthGoal, kFileTimes, kSlackMb,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    return status;
}

// The lighting view (F1) of the rooms of RunGroutColours, as the program
// draws it: the photo in steps of 40 ms with the program's sizes of shadow
// maps and targets, a new photo engine for each (as the first photo of a
// run makes one). Measured: the process's peak memory while the photo is
// made, and what it keeps after, over its memory once the 3D view has
// shown the room; the photo's time until shown (wall clock). Goal: the
// photo's peak within kPhotoOverViewMb of the 3D view at every size.
constexpr double kPhotoOverViewMb = 50.0;

// The eye 2 m in front of the last wall of the stack (the walls face the
// way the stack grows), looking at its middle: the view and the photo show
// its tiles and their grout.
void LookAtTheLastWall(TMyOpenGL& view)
{
    view.CollectSceneLights();  // every object's placement
    float front = -1e30f, low = 1e30f, high = -1e30f;
    for (TObject3D* o : view.GetObjects()) {
        const double* world = o && o->Visible ? view.GetWorldMatrix(o) : nullptr;
        if (!world)
            continue;
        // The object's box; the wall the bench draws after the open lies
        // far to the side of the stack (which spans x = 0).
        float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        for (TObject3DLayer* layer : o->Layers) {
            if (!layer)
                continue;
            for (const TFaceRef face : layer->Faces())
                for (int i = 0; i < 4; ++i) {
                    const Point3 c = face.Corner(i);
                    float p[3] = {static_cast<float>(c.x * 0.001), static_cast<float>(c.y * 0.001),
                                  static_cast<float>(c.z * 0.001)};
                    TransformPointByMatrix(world, p);
                    for (int k = 0; k < 3; ++k) {
                        box[k] = std::min(box[k], p[k]);
                        box[3 + k] = std::max(box[3 + k], p[k]);
                    }
                }
        }
        if (box[0] > 0.0f || box[3] < 0.0f)
            continue;
        front = std::max(front, box[4]);
        low = std::min(low, box[2]);
        high = std::max(high, box[5]);
    }
    if (front < -1e29f)
        return;
    const double z = 0.5 * (low + high);
    view.GetCamera().LookAt(Punkt(0.0, front + 2.0, z), Punkt(0.0, front, z), 60.0);
}

int RunPhotoOfKeys(Bench& bench, int number)
{
    std::printf("\n%d. the lighting view (F1) of a room with a grout colour of its own on every wall zone\n",
                number);
    std::printf("%-6s %8s %9s %9s %9s %9s %9s  %s\n", "size", "keys", "view MB", "photo s", "peak MB", "kept MB",
                "objects", "load");
    const TTile* tile = TTilesDBLoader::Instance()->FindTile(bench.Names().zoneTile, "", "");
    if (!tile || !PutTilePicture(bench.Dir() / "server", *tile)) {
        std::printf("the zone tile's picture is not in the sample catalogue\n");
        return 2;
    }
    TMyOpenGL* view = bench.Document().SceneFollower().GetRenderer();
    TTessavo2Render front;
    view->SetPhotoHook(&front);
    int status = 0;
    // Colours no other family asked for: every key is new to the tile.
    int firstColour = 1 << 22;
    for (const Size& s : std::vector<Size>{{"1x", 5}, {"10x", 50}, {"limit", costfamilies::kWallsLimit}}) {
        if (largestSize > 0 && s.n > largestSize)
            continue;
        const int keys = s.n * groutfamilies::kZonesPerWall;
        const std::string bytes = groutfamilies::GroutColourPerZone(bench.Names(), s.n, firstColour);
        firstColour += keys;
        const std::string load = benchsupport::LoadAverages();
        const Open o = bench.Run(bytes);
        if (!o.ok) {
            std::printf("%-6s %8d  not opened: %s\n", s.label, keys, o.note.c_str());
            status = 2;
            continue;
        }
        // The room as the 3D view shows it, in front of its last wall;
        // then F1.
        front.ReleaseGLObjects(*view, view->MakeCurrent());
        LookAtTheLastWall(*view);
        view->Render(true, false);
        glFinish();
        const long shown = StatusKiB("VmRSS");
        ResetPeak();
        const auto start = Clock::now();
        TMyOpenGL::LitStep step = view->LitSceneStep(true, start + kSlice);
        while (step == TMyOpenGL::LitStep::More)
            step = view->LitSceneStep(false, Clock::now() + kSlice);
        glFinish();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const long peak = StatusKiB("VmHWM"), after = StatusKiB("VmRSS");
        if (step != TMyOpenGL::LitStep::Done || shown <= 0 || peak <= 0) {
            std::printf("%-6s %8d  no photo\n", s.label, keys);
            status = 2;
            continue;
        }
        const double peakMb = static_cast<double>(peak - shown) / 1024.0;
        const double keptMb = static_cast<double>(after - shown) / 1024.0;
        std::printf("%-6s %8d %9.1f %9.3f %9.1f %9.1f %9zu  %s\n", s.label, keys, static_cast<double>(shown) / 1024.0,
                    took, peakMb, keptMb, PhotoSceneObjects().size(), load.c_str());
        std::fflush(stdout);
        if (peakMb > kPhotoOverViewMb)
            status = std::max(status, 1);
    }
    front.ReleaseGLObjects(*view, view->MakeCurrent());
    view->SetPhotoHook(nullptr);
    std::printf("goal: the photo's peak memory within %.0f MB of the 3D view's: %s\n", kPhotoOverViewMb,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    return status;
}

// Projects opened one after another in one program, as a person's day
// goes: each of the grout family's largest (500 walls, 9,000 tile keys of
// one picture), each with grout colours no other has, so that no key is
// shared; each opened over the one before, as the open command does, and
// its first frame drawn. What a project leaves behind when the next comes
// adds up: the process's memory after the last is held against the same
// file opened alone in a fresh process. Both run in processes of their own
// (ProjectsInTurn), so that the families before do not count.
constexpr int kProjectsInTurn = 20;
constexpr double kInTurnGoal = 1.25;  // x the last opened alone

// In a process of its own: the projects from..to-1 opened in turn, each
// room drawn `frames` times; a line for each with the process's memory and
// what the tiles hold after it.
int ProjectsInTurn(const fs::path& folder, int from, int to, int walls, int frames)
{
    Bench bench(folder);
    if (!bench.Start(true)) {
        std::printf("the document or the catalogue could not be set up\n");
        return 2;
    }
    const TTile* tile = TTilesDBLoader::Instance()->FindTile(bench.Names().zoneTile, "", "");
    if (!tile || !PutTilePicture(folder / "server", *tile)) {
        std::printf("the zone tile's picture is not in the sample catalogue\n");
        return 2;
    }
    TMyOpenGL* view = bench.Document().SceneFollower().GetRenderer();
    TTextureManager* textures = view ? view->GetTextureManager() : nullptr;
    std::printf("start %ld\n", StatusKiB("VmRSS"));
    const int keys = walls * groutfamilies::kZonesPerWall;
    for (int k = from; k < to; ++k) {
        const std::string bytes = groutfamilies::GroutColourPerZone(bench.Names(), walls, k * keys);
        const Open o = bench.OpenInTurn(bytes, frames);
        std::printf("open %d %d %ld %d %d %d %.3f %.3f %.2f\n", k + 1, o.ok ? 1 : 0, StatusKiB("VmRSS"),
                    TTextureManager::TileKeysAlive(), TTile::TexturesHeld(),
                    textures ? textures->TilePictureUploads() : -1, o.gui, o.frames,
                    static_cast<double>(bytes.size()) / (1024.0 * 1024.0));
        std::fflush(stdout);
        if (!o.ok)
            return 2;
    }
    return 0;
}

struct InTurnLine {
    int number = 0;
    bool ok = false;
    double mb = 0;
    int keys = 0, textures = 0, uploads = 0;
    double gui = 0, frames = 0, fileMb = 0;
};

// Runs ProjectsInTurn in a child process; its lines, and the memory it
// started with (MB), or nothing when it failed.
std::vector<InTurnLine> ProjectsInTurnApart(const fs::path& folder, int from, int to, int walls, int frames,
                                            double* startMb)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--projects-in-turn", QString::fromStdString(folder.string()), QString::number(from),
                 QString::number(to), QString::number(walls), QString::number(frames)});
    std::vector<InTurnLine> lines;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("(the process of projects %d to %d failed)\n", from + 1, to);
        std::printf("%s", child.readAllStandardOutput().constData());
        return {};
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> v = line.split(' ');
        if (v.size() == 2 && v[0] == "start") {
            *startMb = v[1].toDouble() / 1024.0;
        } else if (v.size() == 10 && v[0] == "open") {
            InTurnLine l;
            l.number = v[1].toInt();
            l.ok = v[2] == "1";
            l.mb = v[3].toDouble() / 1024.0;
            l.keys = v[4].toInt();
            l.textures = v[5].toInt();
            l.uploads = v[6].toInt();
            l.gui = v[7].toDouble();
            l.frames = v[8].toDouble();
            l.fileMb = v[9].toDouble();
            lines.push_back(l);
        } else if (!line.isEmpty()) {
            std::printf("%s\n", line.constData());
        }
    }
    return lines;
}

int RunProjectsInTurn(Bench& bench, int number)
{
    const int walls = largestSize > 0 ? std::min(largestSize, costfamilies::kWallsLimit) : costfamilies::kWallsLimit;
    std::printf("\n%d. %d projects of %d walls, %d tile keys each (none shared), opened in turn, against the last "
                "opened alone\n",
                number, kProjectsInTurn, walls, walls * groutfamilies::kZonesPerWall);
    const std::string load = benchsupport::LoadAverages();
    double startMb = 0, aloneStartMb = 0;
    // The GL driver keeps what it was handed for the frames it drew, up to
    // a bound of its own, whatever room they showed (llvmpipe: some 5.7 MB
    // a frame of this room, given back 30 MB at a time, 200 MB and more of
    // heap after a few hundred frames): the room opened alone is drawn as
    // many times as the twenty were, so that the two compare what the
    // projects left, not how many frames the driver drew.
    const std::vector<InTurnLine> inTurn = ProjectsInTurnApart(bench.Dir(), 0, kProjectsInTurn, walls, 1, &startMb);
    const std::vector<InTurnLine> alone = ProjectsInTurnApart(bench.Dir(), kProjectsInTurn - 1, kProjectsInTurn, walls,
                                                              kProjectsInTurn, &aloneStartMb);
    if (inTurn.size() != static_cast<std::size_t>(kProjectsInTurn) || alone.size() != 1) {
        std::printf("goal: not measured\n");
        return 2;
    }
    std::printf("%-6s %8s %8s %8s %9s %8s %8s %9s\n", "open", "file MB", "RSS MB", "keys", "textures", "uploads",
                "GUI s", "frames s");
    for (const InTurnLine& l : inTurn)
        std::printf("%-6d %8.2f %8.0f %8d %9d %8d %8.3f %9.3f\n", l.number, l.fileMb, l.mb, l.keys, l.textures,
                    l.uploads, l.gui, l.frames);
    const InTurnLine& last = inTurn.back();
    const double ratio = last.mb / alone.front().mb;
    std::printf("alone  %8.2f %8.0f %8d %9d %8d %8.3f %9.3f\n", alone.front().fileMb, alone.front().mb,
                alone.front().keys, alone.front().textures, alone.front().uploads, alone.front().gui,
                alone.front().frames);
    std::printf("RSS at the start %.0f MB (alone %.0f MB); after %d in turn x%.2f of the last opened alone; load %s\n",
                startMb, aloneStartMb, kProjectsInTurn, ratio, load.c_str());
    const int status = ratio <= kInTurnGoal ? 0 : 1;
    std::printf("goal: after %d projects in turn at most x%.2f the memory of the last opened alone: %s\n",
                kProjectsInTurn, kInTurnGoal, status == 0 ? "met" : "missed");
    return status;
}

// The start's worker: the downloaded database checked, then read.
double ReadDatabase(const fs::path& cacheFolder, const std::string& bytes, int* elements)
{
    const fs::path folder = cacheFolder / "tessavo" / "dbread";
    fs::remove_all(folder);
    WriteFile(folder / "elements.db", bytes);
    const double t = ThreadSeconds();
    std::string why;
    const bool whole = IsWholeTagDatabase(folder / "elements.db", &why, TElemBase::kMaxTagDatabaseText);
    FlatTextParser check;
    check.SetMaxTextBytes(TElemBase::kMaxTagDatabaseText);
    const bool parsed = whole && check.LoadDatabaseFile(folder / "elements.db");
    TParametryBaz catalogue;
    catalogue.Offline = true;
    catalogue.LocalDir = "dbread/";
    catalogue.FileName = "elements.db";
    TElemBase base(&catalogue);
    const double took = ThreadSeconds() - t;
    const bool read = parsed && TElemBase::WithinRowBound(check, why) && base.ReadStatus() == TElemBase::Status::Read;
    *elements = read ? base.Elements->Count() : -1;
    if (!read)
        std::printf("(refused: %s)\n",
                    !whole ? why.c_str() : !parsed ? FlatTextParser::ErrorText(check.LastError()) : base.ErrorText().c_str());
    return took;
}

// The same in a process of its own, as the program's start reads it: every
// size then begins on a fresh heap. In one process a small database reuses
// memory earlier work freed, while a larger one asks the kernel for its
// pages one by one, and the figures would compare the one with the other.
double ReadDatabaseApart(const fs::path& cacheFolder, const std::string& bytes, int* elements)
{
    const fs::path file = cacheFolder / "dbread-input";
    WriteFile(file, bytes);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--read-database", QString::fromStdString(file.string()), QString::fromStdString(cacheFolder.string())});
    *elements = -1;
    double took = -1;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        std::printf("(the reading process failed)\n");
        return took;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("read ")) {
            const QList<QByteArray> values = line.split(' ');
            if (values.size() == 3) {
                *elements = values[1].toInt();
                took = values[2].toDouble();
            }
        } else if (!line.isEmpty()) {
            std::printf("%s\n", line.constData());
        }
    }
    fs::remove(file);
    return took;
}

// The text of a gzip file.
std::string Inflate(const fs::path& file)
{
    std::string text;
    gzFile in = gzopen(file.c_str(), "rb");
    if (!in)
        return text;
    char buffer[1 << 16];
    for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    gzclose(in);
    return text;
}

int RunDatabase(Bench& bench, int number)
{
    std::printf("\n%d. the element database with a wide first row (read on the start's worker before its window)\n",
                number);
    const fs::path sampleFile = bench.Dir() / "server" / "catalogues" / "sample" / "elements.db";
    const std::string text = Inflate(sampleFile);
    int elements = 0;
    const double sample = ReadDatabaseApart(bench.Dir() / "cache", ReadFile(sampleFile), &elements);
    std::printf("the sample's database (%d elements): %.3f s\n", elements, sample);
    std::printf("%-6s %9s %9s %9s %9s %9s %9s %7s\n", "size", "columns", "rows", "text MB", "gzip MB", "elements",
                "read s", "x10");
    int status = elements > 0 ? 0 : 2;
    double last = 0, lastBytes = 0;
    // The sample's element table's own rows count towards the bound on rows.
    int sampleRows = 0;
    {
        FlatTextParser parsed;
        parsed.LoadDatabaseBytes(text);
        sampleRows = parsed.TableRecordCount(parsed.FindTable("ELEMENTY"));
    }
    struct Wide {
        const char* label;
        int columns, rows;
    };
    const int rowsLimit = TElemBase::kMaxTagDatabaseRows - sampleRows;
    // At the limit: as many rows as a table may hold, and as wide a first
    // row as the bound on the text leaves room for.
    const double perColumn =
        static_cast<double>(costfamilies::WidenElementTable(text, 100'000, 0).size() - text.size()) / 100'000.0;
    const double rowsBytes = static_cast<double>(costfamilies::WidenElementTable(text, 0, rowsLimit).size() - text.size());
    const int columnsLimit =
        static_cast<int>((static_cast<double>(TElemBase::kMaxTagDatabaseText) - text.size() - rowsBytes) / perColumn * 0.98);
    for (const Wide& s : std::vector<Wide>{{"1x", 3'000, 3'000},
                                          {"10x", 30'000, 30'000},
                                          {"limit", columnsLimit, rowsLimit},
                                          {"past", 3'000, rowsLimit + 1}}) {
        std::string wide = costfamilies::WidenElementTable(text, s.columns, s.rows);
        int columns = s.columns;
        while (wide.size() > TElemBase::kMaxTagDatabaseText) {
            columns = columns / 100 * 98;
            wide = costfamilies::WidenElementTable(text, columns, s.rows);
        }
        const std::string gz = tessavo::testing::FlatTextWriter::Gzip(wide);
        const double took = ReadDatabaseApart(bench.Dir() / "cache", gz, &elements);
        const bool past = std::string(s.label) == "past";
        const double growth = last > 0 && !past ? PerTen(last, took, lastBytes, static_cast<double>(wide.size())) : 0;
        std::printf("%-6s %9d %9d %9.2f %9.2f %9d %9.3f %7s\n", s.label, columns, s.rows,
                    static_cast<double>(wide.size()) / (1024.0 * 1024.0), static_cast<double>(gz.size()) / (1024.0 * 1024.0),
                    elements, took, growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "");
        std::fflush(stdout);
        if (past) {
            // Refused, and in less time than the limit takes.
            if (elements >= 0)
                status = std::max(status, 1);
            continue;
        }
        if (elements < 0)
            status = 2;
        else if (took > sample + kStartGoal || growth > kGrowthGoal)
            status = std::max(status, 1);
        last = took;
        lastBytes = static_cast<double>(wide.size());
    }
    std::printf("goal: read within %.0f s of the sample's, at most x%.0f per x10, one row past the limit refused: %s\n",
                kStartGoal, kGrowthGoal,
                status == 0 ? "met" : status == 1 ? "missed" : "not measured");

    // Many elements, each with an id that is not its place, a layer and a
    // colour scheme: the layers and schemes are given to the elements by id.
    std::printf("\nelements with ids of their own, a layer of two textures and a colour scheme each\n");
    std::printf("%-6s %9s %9s %9s %9s %7s\n", "size", "elements", "text MB", "gzip MB", "read s", "x10");
    int own = 0;
    last = 0;
    lastBytes = 0;
    // The limit: as many as the bound on the text leaves room for (and a
    // table may hold); a hundredth and a tenth of that below it.
    const double perElement =
        static_cast<double>(costfamilies::ElementsWithIdsOfTheirOwn(text, 1'000).size() - text.size()) / 1'000.0;
    int ownLimit = std::min(TElemBase::kMaxTagDatabaseRows,
                            static_cast<int>((static_cast<double>(TElemBase::kMaxTagDatabaseText) - text.size()) / perElement));
    while (costfamilies::ElementsWithIdsOfTheirOwn(text, ownLimit).size() > TElemBase::kMaxTagDatabaseText)
        ownLimit = ownLimit / 100 * 98;
    for (const Wide& s : std::vector<Wide>{{"1x", ownLimit / 100, 0}, {"10x", ownLimit / 10, 0}, {"limit", ownLimit, 0}}) {
        const int count = s.columns;
        const std::string many = costfamilies::ElementsWithIdsOfTheirOwn(text, count);
        const std::string gz = tessavo::testing::FlatTextWriter::Gzip(many);
        const double took = ReadDatabaseApart(bench.Dir() / "cache", gz, &elements);
        const double growth = last > 0 ? PerTen(last, took, lastBytes, static_cast<double>(many.size())) : 0;
        std::printf("%-6s %9d %9.2f %9.2f %9.3f %7s\n", s.label, elements,
                    static_cast<double>(many.size()) / (1024.0 * 1024.0), static_cast<double>(gz.size()) / (1024.0 * 1024.0),
                    took, growth > 0 ? ("x" + std::to_string(growth).substr(0, 4)).c_str() : "");
        std::fflush(stdout);
        if (elements < count)
            own = 2;
        else if (took > sample + kStartGoal || growth > kGrowthGoal)
            own = std::max(own, 1);
        last = took;
        lastBytes = static_cast<double>(many.size());
    }
    std::printf("goal: read within %.0f s of the sample's, at most x%.0f per x10: %s\n", kStartGoal, kGrowthGoal,
                own == 0 ? "met" : own == 1 ? "missed" : "not measured");
    return std::max(status, own);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--read-database") == 0) {
        // One read of the element database, for ReadDatabaseApart.
        QCoreApplication app(argc, argv);
        int elements = 0;
        const double took = ReadDatabase(argv[3], ReadFile(argv[2]), &elements);
        std::printf("read %d %.6f\n", elements, took);
        return 0;
    }
    if (argc == 7 && std::strcmp(argv[1], "--projects-in-turn") == 0) {
        // Projects opened in turn, for ProjectsInTurnApart.
        QCoreApplication app(argc, argv);
        return ProjectsInTurn(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    }
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    largestSize = argc > 2 ? std::atoi(argv[2]) : 0;
    QCoreApplication app(argc, argv);
    tessavo::test::TempDir dir;
    Bench bench(dir.path());
    if (!bench.Start()) {
        std::fprintf(stderr, "the document or the catalogue could not be set up\n");
        return 2;
    }
    std::printf("cost families: the GUI thread's longest step and whole time opening each (goal: no step over "
                "%.1f s, at most x%.0f per x10 of what the file holds)\n",
                kStepGoal, kGrowthGoal);
    int status = 0;
    const std::vector<Family> families = Families();
    for (std::size_t i = 0; i < families.size(); ++i)
        if (only == 0 || only == static_cast<int>(i) + 1)
            status = std::max(status, RunFamily(bench, families[i], static_cast<int>(i) + 1));
    if (only == 0 || only == static_cast<int>(families.size()) + 1)
        status = std::max(status, RunDatabase(bench, static_cast<int>(families.size()) + 1));
    if (only == 0 || only == static_cast<int>(families.size()) + 2)
        status = std::max(status, RunGroutColours(bench, static_cast<int>(families.size()) + 2));
    if (only == 0 || only == static_cast<int>(families.size()) + 3)
        status = std::max(status, RunTileTree(bench, static_cast<int>(families.size()) + 3));
    if (only == 0 || only == static_cast<int>(families.size()) + 4)
        status = std::max(status, RunColourScheme(bench, static_cast<int>(families.size()) + 4));
    if (only == 0 || only == static_cast<int>(families.size()) + 5)
        status = std::max(status, RunPhotoOfKeys(bench, static_cast<int>(families.size()) + 5));
    if (only == 0 || only == static_cast<int>(families.size()) + 6)
        status = std::max(status, RunProjectsInTurn(bench, static_cast<int>(families.size()) + 6));
    std::printf("\nall goals: %s\n", status == 0 ? "met" : status == 1 ? "missed" : "not measured");
    return status;
}
