/*
 * Fills folders with the sample catalogue for benchmarks, either served live under the server's
 * own address or as a plain tree, from which an offline cache can be laid out.
 */
#include "bench/support/sample_server.h"

#include "sample-catalogue/SampleCatalogue.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace benchsupport {

namespace fs = std::filesystem;

SampleServer::SampleServer(const std::function<void(httplib::Server&)>& routes)
{
    fs::create_directories(Tree());
    server_ = std::make_unique<tessavo::test::LoopbackServer>(routes, Tree());
    tessavo::sample::Options options;
    // The address comes from the running server, so it must start on the still empty folder before
    // the catalogue is written.
    options.host = server_->hostAndPort();
    std::fprintf(stderr, "writing the sample catalogue ...\n");
    tessavo::sample::WriteSampleCatalogue(Tree(), options);
}

void WriteSampleTree(const fs::path& tree)
{
    const char* kept = std::getenv("TESSAVO_SAMPLE_TREE");
    // Only a config folder marks the kept tree as filled; without one it is written afresh below.
    if (kept && *kept && fs::exists(fs::path(kept) / "config")) {
        tessavo::sample::CopySampleCatalogue(kept, tree);
        return;
    }
    std::fprintf(stderr, "writing the sample catalogue...\n");
    tessavo::sample::WriteSampleCatalogue(tree);
    if (kept && *kept)
        tessavo::sample::CopySampleCatalogue(tree, kept);
}

void WriteOfflineTileCache(const fs::path& cacheHome, const fs::path& tree)
{
    const fs::path cache = cacheHome / "tessavo";
    fs::create_directories(cache / "tiles");
    std::ofstream(cache / "config.php", std::ios::binary)
        << "[TILESDB]\r\nNAME=Tiles\r\nHOST=127.0.0.1:1\r\nREMOTEPICTURESPATH=/pict/\r\n"
           "FILENAME=tiles.db\r\nLOCALDIR=tiles\r\nOFFLINE=1\r\n";
    // Throws when the tree has no tiles.db yet; a copy from an earlier run is replaced.
    fs::copy_file(tree / "tiles" / "tiles.db", cache / "tiles" / "tiles.db", fs::copy_options::overwrite_existing);
}

}  // namespace benchsupport
