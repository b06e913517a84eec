// Reading a DWX model of 1,000,000 faces against the least any load of it must
// do: reading the file's bytes (the plain file) or reading and inflating them
// (the gzip copy, as half of the sample catalogue's models are served).
// Usage: bench_dwx_load [rounds]     (default 5 rounds, about half a minute)
//
// Every load runs from an empty object to its destruction: the object is made,
// filled and destroyed inside the timing, since every load replaces a model
// that must go. Building the same object face by face in memory is timed
// beside them for reference, and so is making the same number of empty faces
// in place, with nothing read or computed: what the face storage alone costs
// to write and free. The measures take turns within each round in a rotating
// order; the median round of each is printed (a loaded machine makes the best
// round a lucky one), and the bytes the loaded faces take, per face.
//
// Goals: loading the plain file takes at most 10 times reading its bytes, and
// a loaded face at most 120 bytes. The gzip load is printed against reading
// and inflating its file, with no goal. The last line gives the verdict; the
// exit status is 0 when both goals are met, 1 when one is missed, 2 when a
// load failed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model3d/Dwx.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"

#include <zlib.h>

namespace {

constexpr int kLayers = 4;
constexpr int kSide = 500;  // each layer a kSide x kSide grid of quads: 4 x 250,000 faces
constexpr float kCell = 4.0f;
constexpr double kGoal = 10.0;        // plain load / reading the file
constexpr double kBytesGoal = 120.0;  // memory of a loaded face

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

CpunktF GridPoint(int layer, int i, int j)
{
    // A gently curved sheet per layer, so the normals are not all alike.
    const float x = i * kCell;
    const float y = j * kCell;
    const float z = static_cast<float>(layer) * 300.0f + 0.01f * static_cast<float>((i * 7 + j * 3) % 50);
    return {x, y, z};
}

bool WriteModel(const std::filesystem::path& path)
{
    KlasaDwx k;
    for (int l = 0; l < kLayers; ++l) {
        std::vector<CfaceF> faces;
        faces.reserve(static_cast<std::size_t>(kSide) * kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                CfaceF f;
                f.Corners[0] = GridPoint(l, i, j);
                f.Corners[1] = GridPoint(l, i + 1, j);
                f.Corners[2] = GridPoint(l, i + 1, j + 1);
                f.Corners[3] = GridPoint(l, i, j + 1);
                f.EdgeFlags = static_cast<std::uint8_t>((i + j) % 16);
                faces.push_back(f);
            }
        k.Definition.MeshNames.push_back("LAYER_" + std::to_string(l));
        k.Definition.vcF.push_back(std::move(faces));
        k.BuildDwxPart(l);
        k.Definition.MeshColors.push_back(0x406080 + l);
    }
    k.ComputeDwxScale();
    k.ComputeBounds();
    k.SetBasePoint(1, nullptr);
    if (k.WriteDwxFile(path) != DwxError::None) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The grid corners as the file holds them (quantised), worked out before timing.
std::vector<Point3> QuantisedGrid(int layer, float scale)
{
    std::vector<Point3> g;
    g.reserve(static_cast<std::size_t>(kSide + 1) * (kSide + 1));
    for (int i = 0; i <= kSide; ++i)
        for (int j = 0; j <= kSide; ++j) {
            const CpunktF p = GridPoint(layer, i, j);
            std::int16_t x, y, z;
            QuantiseDwxCoordinate(p.x, scale, x);
            QuantiseDwxCoordinate(p.y, scale, y);
            QuantiseDwxCoordinate(p.z, scale, z);
            g.push_back({x / static_cast<double>(scale), y / static_cast<double>(scale),
                         z / static_cast<double>(scale), 1});
        }
    return g;
}

// The same object through the in-memory API: layers, named and coloured, the
// quads with their edge flags, and the object's extent.
void BuildInMemory(TObject3D& o, const std::vector<std::vector<Point3>>& grids)
{
    for (int l = 0; l < kLayers; ++l) {
        const std::vector<Point3>& g = grids[static_cast<std::size_t>(l)];
        auto at = [&](int i, int j) { return g[static_cast<std::size_t>(i) * (kSide + 1) + j]; };
        TObject3DLayer* layer = o.AddNewLayer();
        layer->SetName("LAYER_" + std::to_string(l));
        const int c = 0x406080 + l;
        layer->Params.Color[0] = static_cast<float>(c & 0xFF) / 255.0f;
        layer->Params.Color[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        layer->Params.Color[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        layer->ReserveFaces(static_cast<std::size_t>(kSide) * kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                Point3 p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                const int mask = (i + j) % 16;
                for (int k = 0; k < 4; ++k)
                    p[k].edge = (mask >> k) & 1 ? 0 : 1;
                layer->AddQuad(p[0], p[1], p[2], p[3]);
            }
    }
    o.MeasureExtent();
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/tessavo-dwx-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        std::printf("verdict: could not measure (no temporary folder)\n");
        return 2;
    }
    const std::filesystem::path dir = tmpl;
    // The folder goes on every way out.
    struct Removed {
        std::filesystem::path p;
        ~Removed()
        {
            std::error_code e;
            std::filesystem::remove_all(p, e);
        }
    } removed{dir};
    const auto path = dir / "million.dwx";
    if (!WriteModel(path)) {
        std::printf("verdict: could not measure (the model was not written)\n");
        return 2;
    }
    std::printf("model file: %ju bytes, %d faces in %d layers\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), kLayers * kSide * kSide,
                kLayers);

    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::printf("verdict: could not measure (the model was not read back)\n");
            return 2;
        }
        std::fclose(f);
    }
    // the same model gzip-compressed (level 6, as gzip writes by default)
    const auto gzPath = dir / "million.dwx.gz";
    {
        gzFile gz = gzopen(gzPath.c_str(), "wb6");
        if (!gz || gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size()) ||
            gzclose(gz) != Z_OK) {
            std::fprintf(stderr, "cannot write %s\n", gzPath.c_str());
            std::printf("verdict: could not measure (the gzip copy was not written)\n");
            return 2;
        }
    }
    std::printf("gzip file: %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(gzPath)));
    float scale = 0;
    std::memcpy(&scale, bytes.data() + 26, 4);  // after the header and four empty sections
    std::vector<std::vector<Point3>> grids;
    for (int l = 0; l < kLayers; ++l)
        grids.push_back(QuantisedGrid(l, scale));

    struct Measure {
        const char* label;
        std::function<bool()> run;  // true when it worked
    };
    std::vector<Measure> measures = {
        {"load the plain file (LoadFromFile)",
         [&] {
             TObject3D o;
             return o.LoadFromFile(path);
         }},
        {"parse the bytes in memory (ParseDwx)",
         [&] {
             TObject3D o;
             return o.ParseDwx(bytes);
         }},
        {"build in memory (AddQuad)",
         [&] {
             TObject3D o;
             BuildInMemory(o, grids);
             return true;
         }},
        {"make the faces alone (empty, in place)",
         [&] {
             TObject3D o;
             for (int l = 0; l < kLayers; ++l) {
                 TObject3DLayer* layer = o.AddNewLayer();
                 layer->ReserveFaces(static_cast<std::size_t>(kSide) * kSide);
                 for (int f = 0; f < kSide * kSide; ++f)
                     layer->AppendNewFace();
             }
             return o.Layer(kLayers - 1)->FaceCount() == kSide * kSide;
         }},
        {"load the gzip file (LoadFromFile)",
         [&] {
             TObject3D o;
             return o.LoadFromFile(gzPath);
         }},
        {"read and inflate the gzip file alone",
         [&] {
             gzFile gz = gzopen(gzPath.c_str(), "rb");
             if (!gz)
                 return false;
             std::vector<std::uint8_t> out(bytes.size());
             const int n = gzread(gz, out.data(), static_cast<unsigned>(out.size()));
             gzclose(gz);
             return n == static_cast<int>(out.size());
         }},
        {"read the plain file alone",
         [&] {
             FILE* f = std::fopen(path.c_str(), "rb");
             if (!f)
                 return false;
             std::vector<std::uint8_t> out(bytes.size());
             const bool whole = std::fread(out.data(), 1, out.size(), f) == out.size();
             std::fclose(f);
             return whole;
         }},
    };
    struct Times {
        std::vector<double> all;  // sorted once the rounds are done
        double median = 0;
    };
    std::vector<Times> times(measures.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < measures.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % measures.size();
            const Measure& m = measures[i];
            const auto t = std::chrono::steady_clock::now();
            if (!m.run()) {
                std::fprintf(stderr, "%s failed\n", m.label);
                std::printf("verdict: could not measure (%s failed)\n", m.label);
                return 2;
            }
            times[i].all.push_back(Seconds(t));
        }
    for (Times& t : times) {
        std::sort(t.all.begin(), t.all.end());
        const std::size_t n = t.all.size();
        t.median = n % 2 ? t.all[n / 2] : (t.all[n / 2 - 1] + t.all[n / 2]) / 2;
    }

    // The memory the loaded faces hold, measured once outside the timing.
    std::size_t faceBytes = 0, faceCount = 0;
    {
        TObject3D o;
        if (!o.LoadFromFile(path)) {
            std::printf("verdict: could not measure (the model was not loaded)\n");
            return 2;
        }
        for (int l = 0; l < o.LayerCount(); ++l) {
            faceBytes += o.Layer(l)->FaceBytes();
            faceCount += static_cast<std::size_t>(o.Layer(l)->FaceCount());
        }
    }

    const double load = times[0].median, parse = times[1].median, build = times[2].median;
    const double make = times[3].median, gzLoad = times[4].median, inflate = times[5].median;
    const double read = times[6].median;
    std::printf("median of %d rounds (fastest to slowest), each from an empty object to its destruction:\n",
                rounds);
    for (std::size_t i = 0; i < measures.size(); ++i)
        std::printf("  %-40s %8.1f ms  (%.1f to %.1f)\n", measures[i].label, times[i].median * 1000,
                    times[i].all.front() * 1000, times[i].all.back() * 1000);
    std::printf("  ratio plain load / read:    %6.1f (goal <= %.0f)\n", load / read, kGoal);
    std::printf("  ratio parse / read:         %6.1f\n", parse / read);
    std::printf("  ratio gzip load / inflate:  %6.1f (no goal)\n", gzLoad / inflate);
    std::printf("  ratio build / read:         %6.1f (the faces made one by one, no file)\n", build / read);
    std::printf("  ratio empty faces / read:   %6.1f (the face storage alone)\n", make / read);
    const double bytesPerFace =
        faceCount ? static_cast<double>(faceBytes) / static_cast<double>(faceCount) : 0.0;
    std::printf("  memory of the loaded faces: %.1f bytes a face (%zu faces; goal <= %.0f)\n", bytesPerFace,
                faceCount, kBytesGoal);
    const bool speed = load / read <= kGoal;
    const bool memory = bytesPerFace <= kBytesGoal;
    std::printf("verdict: %s, plain load / read %.1f %s %.0f, %.1f bytes a face %s %.0f\n",
                speed && memory ? "goals met" : "goal missed", load / read, speed ? "<=" : ">", kGoal,
                bytesPerFace, memory ? "<=" : ">", kBytesGoal);
    return speed && memory ? 0 : 1;
}
