// Reading a DWX model of 1,000,000 faces against building the same object in
// memory (the same faces and layers, no file). Prints both times and the ratio;
// the format should cost at most 1.5 times the unavoidable build.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model3d/Dwx.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"

namespace {

constexpr int kLayers = 4;
constexpr int kSide = 500;  // each layer a kSide x kSide grid of quads: 4 x 250,000 faces
constexpr float kCell = 4.0f;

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

void WriteModel(const std::filesystem::path& path)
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
        std::exit(1);
    }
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
        return 1;
    }
    const std::filesystem::path dir = tmpl;
    const auto path = dir / "million.dwx";
    WriteModel(path);
    std::printf("model file: %ju bytes, %d faces in %d layers\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), kLayers * kSide * kSide,
                kLayers);

    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            return 1;
        std::fclose(f);
    }
    float scale = 0;
    std::memcpy(&scale, bytes.data() + 26, 4);  // after the header and four empty sections
    std::vector<std::vector<Point3>> grids;
    for (int l = 0; l < kLayers; ++l)
        grids.push_back(QuantisedGrid(l, scale));

    auto load = [&] {
        auto t = std::chrono::steady_clock::now();
        TObject3D o;
        if (!o.LoadFromFile(path)) {
            std::fprintf(stderr, "load failed: %s\n", DwxErrorText(o.LastDwxError()));
            std::exit(1);
        }
        return Seconds(t);
    };
    auto parse = [&] {
        auto t = std::chrono::steady_clock::now();
        TObject3D o;
        if (!o.ParseDwx(bytes))
            std::exit(1);
        return Seconds(t);
    };
    auto build = [&] {
        auto t = std::chrono::steady_clock::now();
        TObject3D o;
        BuildInMemory(o, grids);
        return Seconds(t);
    };
    // Alternate the order so that neither side always meets fresh memory.
    double bestLoad = 1e9, bestParse = 1e9, bestBuild = 1e9;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            bestLoad = std::min(bestLoad, load());
            bestParse = std::min(bestParse, parse());
            bestBuild = std::min(bestBuild, build());
        } else {
            bestBuild = std::min(bestBuild, build());
            bestParse = std::min(bestParse, parse());
            bestLoad = std::min(bestLoad, load());
        }
    }
    std::filesystem::remove_all(dir);

    std::printf("best of %d rounds (each includes destroying the object)\n", rounds);
    std::printf("  load from file (LoadFromFile):   %8.1f ms\n", bestLoad * 1000);
    std::printf("  parse from memory (ParseDwx):    %8.1f ms\n", bestParse * 1000);
    std::printf("  build in memory (AddQuad):       %8.1f ms\n", bestBuild * 1000);
    std::printf("  ratio load / build:              %8.2f (goal <= 1.50)\n", bestLoad / bestBuild);
    std::printf("  ratio parse / build:             %8.2f\n", bestParse / bestBuild);
    return 0;
}
