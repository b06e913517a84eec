// Opening legal projects near the project file's size limit.
//
// First the document alone, step by step: the file read into memory, its
// bytes parsed into a plain result (what runs on a worker behind the wait
// window), and the result put into the document (what the GUI thread does,
// in slices of 40 ms: the longest slice is given); the peak memory of each
// open beside the file's size. Two files: 10,000 elements with 12 KB names
// (none of them in the catalogue), and 10,000 elements with 250 coloured
// layers each, each opened into a new document and then again onto the
// project that open put in (whose elements go first). Without a renderer:
// no scene is built.
//
// Then, with an X display, projects of the sample catalogue's bath opened in
// the running program (project_open_window.cpp), as a person opens them: one
// whose bath's model and pictures come late, and others with the cache warm;
// from the click to the settled room, with the longest time the GUI thread
// was away from its event loop beside the longest frame, the frames drawn,
// the room's first frame against the next, and the growth of the scene's
// rebuild from 1,000 to 10,000 baths.
//
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c N,M bench_project_open [rounds [held]]
//   (rounds default 1; "held": only the window's case of the model held back;
//   "warm": only the window's other cases)
// The figures are wall-clock seconds and milliseconds and the process's peak
// resident memory (VmHWM, reset before each open); the machine's load is
// printed beside them. Build it with the default (optimised) preset, and
// pin it to two cores. Goals: no gap of the GUI thread longer than 0.5 s
// beside one frame; one frame after an open; the room's first frame within
// 1.5 times the next; the rebuild at most x11 per x10 of elements. The exit
// status is 0 when they are met, 1 when one is missed, 2 when a run failed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/support/program_run.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/Streams.h"
#include "walls/Walls.h"

#include "bench/project/project_open_window.h"

namespace {

constexpr std::int32_t kDatabase = 41;
constexpr int kElements = 10'000;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Peak resident memory of the process, and its reset (Linux: clear_refs 5).
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
long CurrentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Text(TStream& s, const std::string& t)
{
    WriteInt32(s, static_cast<std::int32_t>(t.size()));
    s.WriteBuffer(t.data(), t.size());
}

std::unique_ptr<TElemBase> Database(const std::string& name)
{
    auto db = std::make_unique<TElemBase>(nullptr);
    db->DatabaseId = kDatabase;
    auto* e = new TElement;
    TElementDaneBazowe* b = e->GetBaseData();
    b->Id = 100;
    b->Name = name;
    b->SyncCode = "C-1";
    b->OrderKind = 0;
    b->SetSize(600, 500, 850);
    e->Name = name;
    db->Elements->Add(e);
    return db;
}

// A project file of kElements records of the one catalogue element, each
// with `layers` coloured layers, in a room of four walls.
std::string ProjectBytes(const std::string& name, int layers)
{
    // The header and walls as the document writes them.
    TObjectsManager doc;
    doc.Services().SetElementDatabase(Database(name));
    auto w = std::make_unique<TWalls>();
    const double r = 3000;
    const Point3 corners[] = {{-r, -r, 0, 1}, {r, -r, 0, 1}, {r, r, 0, 1}, {-r, r, 0, 1}};
    for (int i = 0; i < 4; ++i)
        w->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150, 2600, 0);
    doc.Edits().GetWalls(w.release());
    TMemoryStream head;
    doc.SaveProject(&head);
    std::string bytes = head.ToString();
    const std::string tag = std::string("\x0A\0\0\0", 4) + kProjectElementsTag;
    bytes.resize(bytes.find(tag));

    TMemoryStream out;
    out.WriteBuffer(bytes.data(), bytes.size());
    Text(out, kProjectElementsTag);
    WriteInt32(out, kElements);
    for (int i = 0; i < kElements; ++i) {
        WriteInt32(out, 100);
        WriteInt32(out, -1);
        Text(out, name);
        Text(out, "C-1");
        for (float v : {0.0f, 0.0f, 600.0f, 500.0f, 850.0f, static_cast<float>(-2500 + (i * 37) % 5000),
                        static_cast<float>(-2500 + (i * 91) % 5000), 0.0f})
            WriteFloat(out, v);
        Text(out, kColoursSectionKey);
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
        WriteInt32(out, static_cast<std::int32_t>(entries.size()));
        out.WriteBuffer(entries.data(), entries.size());
    }
    return out.ToString();
}

struct Case {
    const char* what;
    std::string name;
    int layers;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    // "held": only the window's case of the model held back by the server.
    const bool heldOnly = argc > 2 && std::string(argv[2]) == "held";
    // "warm": only the window's cases with the cache warm.
    const bool warmOnly = argc > 2 && std::string(argv[2]) == "warm";
    if (heldOnly || warmOnly) {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            std::fprintf(stderr, "%s: needs an X display\n", argv[2]);
            return 2;
        }
        std::printf("load (1, 5, 15 min): %s\n", benchsupport::LoadAverages().c_str());
        return RunWindowFigures(rounds, heldOnly, warmOnly);
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tessavo-bench-open-" + std::to_string(getpid()) + ".tvo");
    const Case cases[] = {
        {"10,000 elements, 12 KB names", std::string(12 * 1024, 'N'), 0},
        {"10,000 elements x 250 colour layers", "Cabinet", 250},
    };
    std::printf("load (1, 5, 15 min): %s\n", benchsupport::LoadAverages().c_str());
    std::printf("%-45s %8s %8s %8s %8s %9s %9s %9s %9s\n", "project", "file MB", "read s", "parse s", "apply s",
                "slice ms", "base MB", "peak MB", "x file");
    int status = 0;
    for (const Case& c : cases) {
        {
            const std::string bytes = ProjectBytes(c.name, c.layers);
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
        for (int round = 0; round < rounds; ++round) {
            TObjectsManager doc;
            doc.Services().SetElementDatabase(Database(c.name));
            // Into the new document, then again onto what that open put in.
            for (const bool onto : {false, true}) {
                const long base = CurrentKb();
                ResetPeak();
                double t = Now();
                std::string data;
                {
                    std::ifstream in(file, std::ios::binary);
                    data.assign(std::istreambuf_iterator<char>(in), {});
                }
                TMemoryStream stream(std::move(data));
                const double read = Now() - t;
                t = Now();
                TProjectFileRead parsed = TObjectsManager::ParseProject(stream, doc.Services().ProjectReadContext());
                stream = TMemoryStream();  // the open command lets the bytes go once parsed
                const double parse = Now() - t;
                t = Now();
                // In slices, as the open command puts it in.
                TProjectApply apply(doc, std::move(parsed));
                double slice = 0.0;
                for (bool done = false; !done;) {
                    const double s0 = Now();
                    done = apply.Step(std::chrono::steady_clock::now() + std::chrono::milliseconds(40));
                    slice = std::max(slice, Now() - s0);
                }
                const int result = apply.Result();
                const double applied = Now() - t;
                const long peak = PeakKb();
                if (result != kElements) {
                    std::fprintf(stderr, "%s: result %d\n", c.what, result);
                    status = 2;
                }
                const double peakMb = static_cast<double>(peak - base) / 1024.0;
                const std::string what = std::string(c.what) + (onto ? ", onto it" : "");
                std::printf("%-45s %8.1f %8.2f %8.2f %8.2f %9.0f %9.1f %9.1f %9.1f\n", what.c_str(), fileMb, read,
                            parse, applied, slice * 1000.0, static_cast<double>(base) / 1024.0, peakMb,
                            peakMb / fileMb);
            }
        }
    }
    std::filesystem::remove(file);
    std::printf("load (1, 5, 15 min): %s\n", benchsupport::LoadAverages().c_str());
    std::fflush(stdout);
    if (std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
        status = std::max(status, RunWindowFigures(rounds, false));
    else
        std::printf("no X display: the figures in the window are left out\n");
    return status;
}
