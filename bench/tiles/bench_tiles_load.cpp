// Loads a generated gzip tile catalogue (100,000 tiles in 500 collections of 50
// producers) into the tile tree, and times zlib's inflate of the same file
// alone in the same run. Goal: the whole load costs at most twice the inflate.
#include "catalogue/TilesManager.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProducers = 50;
constexpr int kCollections = 500;
constexpr int kTiles = 100'000;

std::string generateCatalogue() {
    tessavo::testing::FlatTextWriter w;
    w.SetDate("2024-05-01");
    w.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
    w.AddRow({"Benchmark catalogue", "2024-05-01 10:20"});
    w.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
    for (int p = 1; p <= kProducers; ++p)
        w.AddRow({std::to_string(p), "0", "Producer " + std::to_string(p), "Producer " + std::to_string(p)});
    for (int c = 0; c < kCollections; ++c) {
        const int producer = 1 + c % kProducers;
        w.AddRow({std::to_string(1000 + c), std::to_string(producer), "Collection " + std::to_string(c),
                  "Producer " + std::to_string(producer)});
    }
    w.AddTable("tiles", {"ID", "COLLECTION", "NAME", "PICTURE", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int t = 0; t < kTiles; ++t) {
        const int collection = 1000 + static_cast<int>(next() >> 8) % kCollections;
        const int size = 100 + static_cast<int>((next() >> 8) % 6) * 100;
        w.AddRow({std::to_string(t + 1), std::to_string(collection), "Tile " + std::to_string(next() % 1000000),
                  "c" + std::to_string(collection) + "/tile_" + std::to_string(t + 1) + ".jpg", std::to_string(size),
                  std::to_string(size), std::to_string(next() % 200) + "," + std::to_string(next() % 100),
                  std::to_string(1 + next() % 4), std::to_string(next() % 2)});
    }
    tessavo::testing::FlatTextWriter::Options o;
    o.crlf = true;
    o.indent = true;
    return w.Text(o);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the file and inflates it into memory: the floor for any load of it.
size_t inflateFile(const std::filesystem::path& p) {
    const std::string in = readFile(p);
    const auto* t = reinterpret_cast<const unsigned char*>(in.data() + in.size() - 4);
    const size_t size = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    std::string out(size, '\0');
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        std::fprintf(stderr, "inflate failed\n");
        std::exit(1);
    }
    return produced;
}

// Best of `runs` timings of f; `after` runs untimed after each (clean-up).
template <typename F, typename G>
double bestOf(int runs, F&& f, G&& after) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
        best = std::min(best, ms.count());
        after();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char pattern[] = "/tmp/tessavo-bench-tiles-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder = pattern;
    const std::string text = generateCatalogue();
    {
        std::ofstream out(folder / "tiles.db", std::ios::binary);
        const std::string gz = tessavo::testing::FlatTextWriter::Gzip(text);
        out.write(gz.data(), static_cast<std::streamsize>(gz.size()));
    }
    const auto gzSize = std::filesystem::file_size(folder / "tiles.db");

    size_t tiles = 0, inflated = 0;
    double inflateMs = 0, parseMs = 0, loadMs = 0;
    // Interleaved, so that both see the same machine state.
    for (int round = 0; round < 2; ++round) {
        inflateMs = bestOf(runs, [&] { inflated = inflateFile(folder / "tiles.db"); }, [] {});
        // The reader alone (read, inflate, parse), to show where the rest goes.
        std::unique_ptr<FlatTextParserCustom1> reader;
        parseMs = bestOf(
            runs,
            [&] {
                reader = std::make_unique<FlatTextParserCustom1>();
                if (!reader->LoadDatabaseFile(folder / "tiles.db")) std::exit(1);
            },
            [&] { reader.reset(); });
        std::unique_ptr<TTilesManagerCustom2> m;
        loadMs = bestOf(
            runs,
            [&] {
                m = std::make_unique<TTilesManagerCustom2>();
                m->baseFolder = folder / "";
                m->picturesFolder = folder / "TILESPICT" / "";
                m->databaseFileName = "tiles.db";
                if (!m->LoadDatabase()) {
                    std::fprintf(stderr, "load failed: %s\n", m->LastError().c_str());
                    std::exit(1);
                }
            },
            [&] {
                // Count, then free the tree, outside the timing.
                tiles = 0;
                m->GetTileTree()->Traverse(
                    [](void*, TTileTreeNode* node, void* data) { *static_cast<size_t*>(data) += node->TileCount(); },
                    nullptr, &tiles);
                m.reset();
            });
    }
    std::filesystem::remove_all(folder);

    std::printf("catalogue: %d producers, %d collections, %zu tiles; %.1f MB gzip, %.1f MB text\n", kProducers,
                kCollections, tiles, gzSize / 1e6, inflated / 1e6);
    std::printf("inflate alone:       %8.1f ms (best of %d)\n", inflateMs, runs);
    std::printf("reader alone:        %8.1f ms (best of %d; read, inflate, parse)\n", parseMs, runs);
    std::printf("load into the tree:  %8.1f ms (best of %d)\n", loadMs, runs);
    std::printf("ratio load/inflate:  %8.2f (goal <= 2.00)\n", loadMs / inflateMs);
    return tiles == static_cast<size_t>(kTiles) ? 0 : 2;
}
