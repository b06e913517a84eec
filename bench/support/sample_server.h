#pragma once
// The sample catalogue on loopback, for benchmarks that run the program
// against a server of its own: a scratch folder (removed at the end), the
// catalogue written into its server/ folder for this server's address, and
// that folder served on 127.0.0.1 while this lives. Nothing here is timed.
//
//     benchsupport::SampleServer server;                 // writes, then serves
//     StartProgram(exe, {"--server=" + server.Url()}, ...);
//     server.Scratch() / "home"                           // anything else of the run
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace benchsupport {

class SampleServer {
public:
    // `routes` adds handlers before the server listens (a hold on some files,
    // say). Says on stderr that the catalogue is being written (it takes some
    // seconds). Throws std::runtime_error when the folder cannot be served or
    // written.
    explicit SampleServer(const std::function<void(httplib::Server&)>& routes = {});
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    const std::filesystem::path& Scratch() const { return scratch_.path(); }
    // The served tree: tiles/, catalogues/sample/, config/ ...
    std::filesystem::path Tree() const { return scratch_ / "server"; }
    std::string HostAndPort() const { return server_->hostAndPort(); }  // "127.0.0.1:<port>"
    std::string Url() const { return server_->url(""); }                // "http://127.0.0.1:<port>"

private:
    tessavo::test::TempDir scratch_;
    std::unique_ptr<tessavo::test::LoopbackServer> server_;
};

// Writes the sample catalogue's tree into `tree` for the default address
// (no server). With TESSAVO_SAMPLE_TREE naming a folder, the tree is copied
// from there when it holds one, and kept there after it is written, so that
// the pictures are drawn once between runs.
void WriteSampleTree(const std::filesystem::path& tree);

// A cache folder as the program keeps it after a person's first start,
// offline: <cacheHome>/tessavo/config.php naming the tile database, and the
// tile database of the served `tree` under <cacheHome>/tessavo/tiles/. The
// tile database loader reads it with XDG_CACHE_HOME at `cacheHome`.
void WriteOfflineTileCache(const std::filesystem::path& cacheHome, const std::filesystem::path& tree);

}  // namespace benchsupport
