// Loads a generated gzip tile catalogue (100,000 tiles in 500 collections of 50
// producers) into the tile tree, and compares it with the least any load of
// that file must do: read it and inflate it.
//
// Usage: bench_tiles_load [rounds]     (default 9 rounds, about 4 seconds)
//
// Both sides read the file the same way (its size, then one read), and the
// three measures (baseline, reader alone, whole load) take turns within every
// round in a rotating order, so that they meet the same machine. The best
// round of each is printed, as wall-clock time and as CPU time of all threads:
// the loader inflates on a second thread while the first parses the text and
// builds the tree from the rows already read, the baseline runs on one, so the
// CPU ratio says what the load costs in work and the wall-clock ratio what a
// person waits. Freeing the tree is not timed.
//
// Goal: the whole load takes at most twice the baseline's wall-clock time. The
// last line gives the verdict; the exit status is 0 when the goal is met, 1 when
// it is missed, 2 when the load went wrong.
#include "catalogue/TilesManager.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <zlib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProducers = 50;
constexpr int kCollections = 500;
constexpr int kTiles = 100'000;
constexpr double kGoal = 2.0;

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
        // One call per statement: the order of the draws must not depend on the compiler.
        const int collection = 1000 + static_cast<int>(next() >> 8) % kCollections;
        const int size = 100 + static_cast<int>((next() >> 8) % 6) * 100;
        const std::string name = "Tile " + std::to_string(next() % 1000000);
        const std::string euros = std::to_string(next() % 200);
        const std::string cents = std::to_string(next() % 100);
        const std::string type = std::to_string(1 + next() % 4);
        const std::string counting = std::to_string(next() % 2);
        w.AddRow({std::to_string(t + 1), std::to_string(collection), name,
                  "c" + std::to_string(collection) + "/tile_" + std::to_string(t + 1) + ".jpg", std::to_string(size),
                  std::to_string(size), euros + "," + cents, type, counting});
    }
    tessavo::testing::FlatTextWriter::Options o;
    o.crlf = true;
    o.indent = true;
    return w.Text(o);
}

// The file in one read, as the reader takes it.
std::unique_ptr<char[]> readWhole(const std::filesystem::path& p, size_t& size) {
    size = static_cast<size_t>(std::filesystem::file_size(p));
    std::unique_ptr<char[]> bytes(new char[size]);
    std::ifstream in(p, std::ios::binary);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(in.gcount()) != size) {
        std::fprintf(stderr, "cannot read %s\n", p.c_str());
        std::exit(2);
    }
    return bytes;
}

// Reads the file and inflates it into memory on this thread: the floor for
// any load of it.
size_t readAndInflate(const std::filesystem::path& p) {
    size_t inSize = 0;
    const std::unique_ptr<char[]> in = readWhole(p, inSize);
    const auto* t = reinterpret_cast<const unsigned char*>(in.get() + inSize - 4);
    const size_t size = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    std::unique_ptr<char[]> out(new char[size]);
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    zs.next_in = reinterpret_cast<Bytef*>(in.get());
    zs.avail_in = static_cast<uInt>(inSize);
    zs.next_out = reinterpret_cast<Bytef*>(out.get());
    zs.avail_out = static_cast<uInt>(size);
    const int rc = inflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        std::fprintf(stderr, "inflate failed\n");
        std::exit(2);
    }
    return produced;
}

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Sample {
    double wall = 0, cpu = 0;  // milliseconds
};

struct Measure {
    const char* label;
    std::function<void()> run;    // timed
    std::function<void()> after;  // untimed clean-up
    std::vector<Sample> samples;
    Sample Best() const {
        Sample b{1e30, 1e30};
        for (const Sample& s : samples) {
            b.wall = std::min(b.wall, s.wall);
            b.cpu = std::min(b.cpu, s.cpu);
        }
        return b;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    char pattern[] = "/tmp/tessavo-bench-tiles-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "tiles.db";
    const std::string text = generateCatalogue();
    {
        std::ofstream out(file, std::ios::binary);
        const std::string gz = tessavo::testing::FlatTextWriter::Gzip(text);
        out.write(gz.data(), static_cast<std::streamsize>(gz.size()));
    }
    const auto gzSize = std::filesystem::file_size(file);

    size_t inflated = 0, tiles = 0;
    bool countsRight = true;
    std::unique_ptr<FlatTextParserCustom1> reader;
    std::unique_ptr<TTilesManagerCustom2> manager;
    std::vector<Measure> measures;
    measures.push_back({"read + inflate (one thread)", [&] { inflated = readAndInflate(file); }, [] {}, {}});
    measures.push_back({"reader (read, inflate, parse)",
                        [&] {
                            reader = std::make_unique<FlatTextParserCustom1>();
                            if (!reader->LoadDatabaseFile(file)) std::exit(2);
                        },
                        [&] { reader.reset(); },
                        {}});
    measures.push_back({"load into the tree",
                        [&] {
                            manager = std::make_unique<TTilesManagerCustom2>();
                            manager->baseFolder = folder / "";
                            manager->picturesFolder = folder / "TILESPICT" / "";
                            manager->databaseFileName = "tiles.db";
                            if (!manager->LoadDatabase()) {
                                std::fprintf(stderr, "load failed: %s\n", manager->LastError().c_str());
                                std::exit(2);
                            }
                        },
                        [&] {
                            tiles = 0;
                            manager->GetTileTree()->Traverse(
                                [](void*, TTileTreeNode* node, void* data) {
                                    *static_cast<size_t*>(data) += node->TileCount();
                                },
                                nullptr, &tiles);
                            countsRight = countsRight && tiles == static_cast<size_t>(kTiles);
                            manager.reset();
                        },
                        {}});

    for (Measure& m : measures) {  // warm up: page in the file and the allocator
        m.run();
        m.after();
    }
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < measures.size(); ++k) {
            Measure& m = measures[(k + static_cast<size_t>(r)) % measures.size()];
            const double cpu0 = cpuNow();
            const auto wall0 = std::chrono::steady_clock::now();
            m.run();
            const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wall0;
            m.samples.push_back({wall.count(), cpuNow() - cpu0});
            m.after();
        }
    }
    std::filesystem::remove_all(folder);

    std::vector<double> roundRatios;
    for (int r = 0; r < rounds; ++r)
        roundRatios.push_back(measures[2].samples[static_cast<size_t>(r)].wall /
                              measures[0].samples[static_cast<size_t>(r)].wall);
    const Sample base = measures[0].Best(), load = measures[2].Best();
    const double wallRatio = load.wall / base.wall;
    const double cpuRatio = load.cpu / base.cpu;

    std::printf("catalogue: %d producers, %d collections, %zu tiles; %.1f MB gzip, %.1f MB text\n", kProducers,
                kCollections, tiles, gzSize / 1e6, inflated / 1e6);
    std::printf("best of %d interleaved rounds      wall ms    CPU ms (all threads)\n", rounds);
    for (const Measure& m : measures) {
        const Sample b = m.Best();
        std::printf("  %-31s %8.1f  %8.1f\n", m.label, b.wall, b.cpu);
    }
    std::printf("ratio load / baseline: wall-clock %.2f (median of the rounds %.2f), CPU time %.2f\n", wallRatio,
                median(roundRatios), cpuRatio);
    if (!countsRight) {
        std::printf("verdict: FAILED, the tree did not hold %d tiles\n", kTiles);
        return 2;
    }
    if (wallRatio <= kGoal) {
        std::printf("verdict: goal met, wall-clock ratio %.2f <= %.2f\n", wallRatio, kGoal);
        return 0;
    }
    std::printf("verdict: GOAL MISSED, wall-clock ratio %.2f > %.2f\n", wallRatio, kGoal);
    return 1;
}
