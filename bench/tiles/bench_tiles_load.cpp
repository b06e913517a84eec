// Loads a generated gzip tile catalogue (100,000 tiles in 500 collections of 50
// producers) into the tile tree, and compares it with the least any load of
// that file must do: read it and inflate it. Then times the reader alone on
// catalogues of 10,000 to 300,000 tiles, for its growth.
//
// Usage: bench_tiles_load [rounds [tiles]]     (default 9 rounds of 100,000
// tiles, about 15 seconds with the growth)
//
// Every timed load runs as the program's does: once, in a process of its own
// that has done nothing before (the benchmark starts itself again for it), so
// that it pays for its memory fresh from the system as the program's one
// catalogue load at start-up does. The three measures (baseline, reader
// alone, whole load) take turns within every round in a rotating order, so
// that they meet the same machine. Both sides read the file the same way (its
// size, then one read). Each round gives a ratio of the load to the baseline
// in wall-clock time and in CPU time of all threads: the loader inflates on a
// second thread while the first parses the text and builds the tree from the
// rows already read, the baseline runs on one, so the CPU ratio says what the
// load costs in work and the wall-clock ratio what a person waits (the second
// thread flatters it). Freeing the tree is not timed.
//
// Beside them, the same three again and again in one process (the median of
// the rounds after the first): a load in a program that has run a while,
// which finds memory freed earlier. They are printed, not judged.
//
// Goal: the median of the rounds' wall-clock ratios at most 2, the median of
// their CPU-time ratios at most 3, and the reader's time growing linearly:
// at most x11 per x10 of tiles in CPU time (each size read in fresh
// processes, so that the large ones and the small ones pay alike for their
// pages). A catalogue whose text is past the reader's limit
// (FlatTextParser::MaxTextBytes, 100 MB: about 320,000 tiles) cannot be read;
// the benchmark says so and exits 2. The last line gives the verdict; the exit
// status is 0 when the goal is met, 1 when it is missed, 2 when the load went
// wrong. The temporary folder goes on every way out.
#include "catalogue/TilesManager.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <zlib.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kProducers = 50;
constexpr int kCollections = 500;
constexpr int kTiles = 100'000;
constexpr double kGoal = 2.0;        // wall-clock ratio, median of the rounds
constexpr double kCpuGoal = 3.0;     // CPU-time ratio, median of the rounds
constexpr double kGrowthGoal = 11.0; // reader time per x10 of tiles

std::string generateCatalogue(int tileCount) {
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
    for (int t = 0; t < tileCount; ++t) {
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
    if (static_cast<size_t>(in.gcount()) != size)
        throw std::runtime_error("cannot read " + p.string());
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
    if (rc != Z_STREAM_END)
        throw std::runtime_error("inflate failed");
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The folder and everything in it go when this ends, however the run ends.
struct TempFolder {
    std::filesystem::path path;
    ~TempFolder() {
        std::error_code e;
        if (!path.empty()) std::filesystem::remove_all(path, e);
    }
};

// Writes the catalogue of `tileCount` tiles as a gzip file; its text size in `textBytes`.
void writeCatalogue(const std::filesystem::path& file, int tileCount, size_t& textBytes) {
    const std::string text = generateCatalogue(tileCount);
    textBytes = text.size();
    std::ofstream out(file, std::ios::binary);
    const std::string gz = tessavo::testing::FlatTextWriter::Gzip(text);
    out.write(gz.data(), static_cast<std::streamsize>(gz.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Why the reader refused the file, in words, with the limit where it applies.
std::string readerFailure(const FlatTextParser& reader, size_t textBytes) {
    std::string why = FlatTextParser::ErrorText(reader.LastError());
    if (reader.LastError() == FlatTextParser::Error::TooLarge)
        why += " (" + std::to_string(textBytes / 1'000'000) + " MB of text; the reader's limit is " +
               std::to_string(FlatTextParser::MaxTextBytes / 1'000'000) + " MB)";
    return why;
}

// One timed operation on the catalogue file, as the parent or a fresh child
// runs it: "baseline" (read and inflate), "reader" (read, inflate, parse) or
// "load" (into the tile tree). `result` is what it read (bytes of text, or
// tiles in the tree); empty `failure` when it worked.
struct Outcome {
    Sample time;
    size_t result = 0;
    std::string failure;
};

Outcome runOnce(const std::string& op, const std::filesystem::path& file, size_t textBytes) {
    Outcome o;
    const double cpu0 = cpuNow();
    const auto wall0 = std::chrono::steady_clock::now();
    std::unique_ptr<FlatTextParserCustom1> reader;
    std::unique_ptr<TTilesManagerCustom2> manager;
    if (op == "baseline") {
        o.result = readAndInflate(file);
    } else if (op == "reader") {
        reader = std::make_unique<FlatTextParserCustom1>();
        if (!reader->LoadDatabaseFile(file)) o.failure = "the reader refused the file: " + readerFailure(*reader, textBytes);
    } else {
        manager = std::make_unique<TTilesManagerCustom2>();
        manager->baseFolder = file.parent_path() / "";
        manager->picturesFolder = file.parent_path() / "TILESPICT" / "";
        manager->databaseFileName = file.filename().string();
        if (!manager->LoadDatabase()) o.failure = "the load failed: " + manager->LastError();
    }
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wall0;
    o.time = {wall.count(), cpuNow() - cpu0};
    if (manager && manager->GetTileTree())
        manager->GetTileTree()->Traverse(
            [](void*, TTileTreeNode* node, void* data) { *static_cast<size_t*>(data) += node->TileCount(); }, nullptr,
            &o.result);
    return o;
}

// The operation in a process of its own, started for it (this program again,
// with --once): what the program's one load at start-up meets.
Outcome runFresh(const std::string& op, const std::filesystem::path& file, size_t textBytes) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program to start it again");
    self[n] = '\0';
    const std::string command = "'" + std::string(self) + "' --once " + op + " '" + file.string() + "' " +
                                std::to_string(textBytes);
    FILE* child = popen(command.c_str(), "r");
    if (!child) throw std::runtime_error("cannot start " + command);
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, child) != nullptr;
    const int status = pclose(child);
    Outcome o;
    unsigned long long result = 0;
    if (!read || status != 0) {
        o.failure = "the fresh process for '" + op + "' failed";
    } else if (std::string(line).rfind("failed ", 0) == 0) {
        o.failure = std::string(line + 7);
        while (!o.failure.empty() && o.failure.back() == '\n') o.failure.pop_back();
    } else if (std::sscanf(line, "%lf %lf %llu", &o.time.wall, &o.time.cpu, &result) != 3) {
        o.failure = "the fresh process for '" + op + "' said: " + line;
    }
    o.result = static_cast<size_t>(result);
    return o;
}

int run(int rounds, int tileCount, const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "tiles.db";
    size_t textBytes = 0;
    writeCatalogue(file, tileCount, textBytes);
    const auto gzSize = std::filesystem::file_size(file);
    if (textBytes > FlatTextParser::MaxTextBytes) {
        std::printf("catalogue: %d tiles, %.1f MB of text\n", tileCount, textBytes / 1e6);
        std::printf("verdict: could not measure: the catalogue's text (%.1f MB) is past the reader's limit of "
                    "%zu MB (FlatTextParser::MaxTextBytes), so no load can read it\n",
                    textBytes / 1e6, FlatTextParser::MaxTextBytes / 1'000'000);
        return 2;
    }

    struct Measure {
        const char* label;
        const char* op;
        std::vector<Sample> fresh, warm;
    };
    std::vector<Measure> measures = {{"read + inflate (one thread)", "baseline", {}, {}},
                                     {"reader (read, inflate, parse)", "reader", {}, {}},
                                     {"load into the tree", "load", {}, {}}};
    size_t inflated = 0;
    auto check = [&](const Measure& m, const Outcome& o) {
        if (!o.failure.empty()) throw std::runtime_error(o.failure);
        if (std::string(m.op) == "baseline") inflated = o.result;
        if (std::string(m.op) == "load" && o.result != static_cast<size_t>(tileCount))
            throw std::runtime_error("the tree did not hold " + std::to_string(tileCount) + " tiles");
    };
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < measures.size(); ++k) {
            Measure& m = measures[(k + static_cast<size_t>(r)) % measures.size()];
            const Outcome o = runFresh(m.op, file, textBytes);
            check(m, o);
            m.fresh.push_back(o.time);
        }
    }
    // The same in this process, round after round: the first round is the
    // process's own first and is left out.
    for (int r = 0; r <= rounds; ++r) {
        for (size_t k = 0; k < measures.size(); ++k) {
            Measure& m = measures[(k + static_cast<size_t>(r)) % measures.size()];
            const Outcome o = runOnce(m.op, file, textBytes);
            check(m, o);
            if (r > 0) m.warm.push_back(o.time);
        }
    }

    std::vector<double> wallRatios, cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        const Sample& b = measures[0].fresh[static_cast<size_t>(r)];
        const Sample& l = measures[2].fresh[static_cast<size_t>(r)];
        wallRatios.push_back(l.wall / b.wall);
        cpuRatios.push_back(l.cpu / b.cpu);
    }
    const double wallRatio = median(wallRatios);
    const double cpuRatio = median(cpuRatios);

    auto medians = [](const std::vector<Sample>& v) {
        std::vector<double> w, c;
        for (const Sample& x : v) {
            w.push_back(x.wall);
            c.push_back(x.cpu);
        }
        return Sample{median(w), median(c)};
    };
    std::printf("catalogue: %d producers, %d collections, %d tiles; %.1f MB gzip, %.1f MB text\n", kProducers,
                kCollections, tileCount, gzSize / 1e6, inflated / 1e6);
    std::printf("%d rounds, medians                each in a fresh process      again in one process\n", rounds);
    std::printf("                                    wall ms    CPU ms            wall ms    CPU ms\n");
    for (const Measure& m : measures) {
        const Sample f = medians(m.fresh), w = medians(m.warm);
        std::printf("  %-31s %8.1f  %8.1f           %8.1f  %8.1f\n", m.label, f.wall, f.cpu, w.wall, w.cpu);
    }
    std::printf("ratio load / baseline in fresh processes, median of the rounds' ratios: wall-clock %.2f (goal <= "
                "%.1f), CPU time %.2f (goal <= %.1f)\n",
                wallRatio, kGoal, cpuRatio, kCpuGoal);

    // The reader alone on growing catalogues, each read in fresh processes:
    // the median of the rounds' CPU time per size.
    struct Grown {
        int tiles;
        double ms;
    };
    std::vector<Grown> grown;
    for (int n : {10'000, 30'000, 100'000, 300'000}) {
        const std::filesystem::path f = folder / ("grown-" + std::to_string(n) + ".db");
        size_t bytes = 0;
        writeCatalogue(f, n, bytes);
        if (bytes > FlatTextParser::MaxTextBytes) break;  // past the reader's limit: not readable
        std::vector<double> t;
        for (int r = 0; r < std::max(3, rounds / 2); ++r) {
            // CPU time of all threads: what the reader does, less what other
            // work on the machine makes it wait.
            const Outcome o = runFresh("reader", f, bytes);
            if (!o.failure.empty()) {
                std::printf("verdict: could not measure: %d tiles: %s\n", n, o.failure.c_str());
                return 2;
            }
            t.push_back(o.time.cpu);
        }
        std::filesystem::remove(f);
        grown.push_back({n, median(t)});
        std::printf("  reader, %7d tiles (%5.1f MB text)  %8.1f CPU ms\n", n, bytes / 1e6, grown.back().ms);
    }
    double growth = 0;  // steepest, per x10 of tiles
    for (size_t i = 0; i + 2 < grown.size(); ++i) {
        const double g = grown[i + 2].ms / grown[i].ms * 10.0 * grown[i].tiles / grown[i + 2].tiles;
        std::printf("  reader growth per x10 of tiles, %d -> %d: x%.1f\n", grown[i].tiles, grown[i + 2].tiles, g);
        growth = std::max(growth, g);
    }

    const bool wallMet = wallRatio <= kGoal, cpuMet = cpuRatio <= kCpuGoal, growthMet = growth <= kGrowthGoal;
    std::printf("verdict: goal %s: a first load in a fresh process, against reading and inflating in one: "
                "wall-clock ratio %.2f %s %.1f, CPU-time ratio %.2f %s %.1f (%.0f ms); reader growth x%.1f per x10 "
                "of tiles %s x%.0f\n",
                wallMet && cpuMet && growthMet ? "met" : "missed", wallRatio, wallMet ? "<=" : ">", kGoal, cpuRatio,
                cpuMet ? "<=" : ">", kCpuGoal, medians(measures[2].fresh).wall, growth, growthMet ? "<=" : ">",
                kGrowthGoal);
    return wallMet && cpuMet && growthMet ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--once") {
        // A fresh process for one timed operation (see runFresh).
        try {
            const Outcome o = runOnce(argv[2], argv[3], static_cast<size_t>(std::strtoull(argv[4], nullptr, 10)));
            if (!o.failure.empty())
                std::printf("failed %s\n", o.failure.c_str());
            else
                std::printf("%.3f %.3f %zu\n", o.time.wall, o.time.cpu, o.result);
            return 0;
        } catch (const std::exception& e) {
            std::printf("failed %s\n", e.what());
            return 0;
        }
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int tileCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : kTiles;
    char pattern[] = "/tmp/tessavo-bench-tiles-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::printf("verdict: could not measure: no temporary folder\n");
        return 2;
    }
    const TempFolder folder{pattern};
    try {
        return run(rounds, tileCount, folder.path);
    } catch (const std::exception& e) {
        std::printf("verdict: could not measure: %s\n", e.what());
        return 2;
    }
}
