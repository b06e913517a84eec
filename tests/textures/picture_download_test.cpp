/*
 * Follows a tile picture from a local HTTP server into the cache folder and on to the tile's
 * bitmaps. Asking a tile for a bitmap triggers the download when its file is missing, through the
 * process-wide functions set by SetCatalogueDownloads; the fixture puts in a bare HTTP GET, and
 * the last test connects the real network module. The request count and the files left on disk
 * show whether a picture was fetched, cached or refused. Those functions point into objects of the
 * running test, so each test takes them out again at its end.
 */
#include "catalogue/TilePicture.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TileTree.h"
#include "catalogue/TileTexture.h"
#include "net/NetModule.h"

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/textures/picture_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

namespace {

namespace tp = tessavo::tilepicture;
using tessavo::test::LoopbackServer;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

// The picture server: a few files by path, counting requests.
struct PictureServer {
    // The handler reads this map while serving, without a lock, so a test fills it before it asks
    // a tile for a picture.
    std::map<std::string, std::pair<std::string, std::string>> files;  // path -> (body, type)
    // Atomic because the server raises it while the test reads it from its own thread.
    std::atomic<int> requests{0};
    // Declared last and so destroyed first, while the map and the counter its handler uses still
    // exist.
    std::unique_ptr<LoopbackServer> server;

    PictureServer() {
        server = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
            s.Get(R"(/pict/.*)", [this](const httplib::Request& rq, httplib::Response& r) {
                // Counted before the look-up, so requests that end in 404 count as well.
                ++requests;
                auto it = files.find(rq.path);
                if (it == files.end()) {
                    r.status = 404;
                    return;
                }
                r.set_content(it->second.first, it->second.second.c_str());
            });
        });
    }
};

// Tile pictures come through the download seam; here it is a plain HTTP GET
// of "http://" + host + path into the local file.
struct PictureDownload : ::testing::Test {
    PictureServer pictures;
    TempDir dir;
    TTileTreeNode node;
    std::vector<std::filesystem::path> localFiles;

    void SetUp() override {
        // The function captures this fixture, so TearDown has to replace it before the fixture is
        // gone.
        SetCatalogueDownloads({.DownloadFrom = [this](const std::string& host, const std::string& path,
                                                      const std::filesystem::path& local, TDownloadKind) {
            localFiles.push_back(local);
            httplib::Client client("http://" + host);
            auto res = client.Get(path);
            // No answer at all and any status but 200 both count as failure, and then the local
            // file is not written.
            if (!res || res->status != 200) return false;
            writeFile(local, res->body);
            return true;
        }});
    }
    void TearDown() override { SetCatalogueDownloads({}); }

    TTile* remoteTile(const std::string& file) {
        TTile* t = textures_test::addTile(node, dir / "TILESPICT" / "sub" / file, 300, 300);
        // The server is asked for "/pict/" plus the file name; the local folders "TILESPICT" and
        // "sub" play no part in the request.
        t->SetRemoteSource(pictures.server->hostAndPort(), "/pict/");
        return t;
    }
};

TEST_F(PictureDownload, ScrambledOrPlainPicturesAreCachedScrambled) {
    // Both halves have the same green, so any pixel will do for the check, and the limit of 180
    // leaves room below 200 for losses in coding and scaling.
    const std::string jpeg = textures_test::jpegOf(textures_test::twoColour(120, 60, qRgb(0, 200, 0), qRgb(0, 200, 0)));
    pictures.files["/pict/green.jpg"] = {tp::ScrambleJpeg(jpeg), "image/jpeg"};
    pictures.files["/pict/plain.jpg"] = {jpeg, "image/jpeg"};
    for (const char* name : {"green.jpg", "plain.jpg"}) {
        TTile* tile = remoteTile(name);
        QImage* tex = tile->GetTextureBitmap();
        ASSERT_NE(tex, nullptr) << name;
        EXPECT_GT(qGreen(tex->pixel(128, 128)), 180);
        EXPECT_FALSE(tile->failed);
        const auto cached = dir / "TILESPICT" / "sub" / name;
        // The same bytes are expected for both names: what was served scrambled is kept as it is,
        // and what was served plain is scrambled on the way in.
        EXPECT_EQ(readFile(cached), tp::ScrambleJpeg(jpeg)) << name;
        // Fetched under the name with "x" appended, which is gone afterwards.
        ASSERT_FALSE(localFiles.empty());
        EXPECT_EQ(localFiles.back().filename().string(), std::string(name) + "x");
        EXPECT_FALSE(std::filesystem::exists(localFiles.back()));
    }
    // A cached picture is not fetched again, not even for another tile.
    const int before = pictures.requests;
    // A new tile with no bitmaps of its own but the same picture path, so its thumbnail has to
    // come from the cached file.
    TTile* again = remoteTile("green.jpg");
    EXPECT_NE(again->GetThumbnailBitmap(), nullptr);
    EXPECT_EQ(pictures.requests, before);
}

TEST_F(PictureDownload, FailedDownloadsMarkTheTileAndAreNotRetried) {
    // This page is served with status 200, so the download itself succeeds and the content is what
    // gets refused; "missing.jpg" is not in the map and already fails with 404.
    pictures.files["/pict/error.jpg"] = {"<html><body>Server error</body></html>", "text/html"};
    for (const char* name : {"missing.jpg", "error.jpg"}) {
        TTile* tile = remoteTile(name);
        EXPECT_EQ(tile->GetTextureBitmap(), nullptr) << name;
        EXPECT_TRUE(tile->failed) << name;
        const auto cached = dir / "TILESPICT" / "sub" / name;
        EXPECT_FALSE(std::filesystem::exists(cached)) << name;
        EXPECT_FALSE(std::filesystem::exists(cached.string() + "x")) << name;
        const int before = pictures.requests;
        // The failed mark from the first attempt stops the thumbnail from sending a second
        // request.
        EXPECT_EQ(tile->GetThumbnailBitmap(), nullptr);
        EXPECT_EQ(pictures.requests, before) << name;
        // A picture put into the folder later is still used.
        writeFile(cached, tp::ScrambleJpeg(textures_test::jpegOf(textures_test::twoColour(30, 30, 0, 0))));
        // The mark blocks only the download: the file is looked for on disk again, and the request
        // count stays as it was.
        EXPECT_NE(tile->GetThumbnailBitmap(), nullptr) << name;
        EXPECT_EQ(pictures.requests, before);
    }
}

TEST_F(PictureDownload, NoServerOrNoHostMeansNoRequest) {
    // SetRemoteSource is not called for this tile, so it has no host and the download function is
    // never reached.
    TTile* tile = textures_test::addTile(node, dir / "nohost.jpg", 100, 100);
    EXPECT_EQ(tile->GetTextureBitmap(), nullptr);
    EXPECT_TRUE(tile->failed);
    EXPECT_TRUE(localFiles.empty());
    // A server that is not there: the download fails, the tile is marked.
    TTile* gone = remoteTile("any.jpg");
    // Replaces the source that remoteTile set with a port on which nothing listens.
    gone->SetRemoteSource("127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort()), "/pict/");
    EXPECT_EQ(gone->GetTextureBitmap(), nullptr);
    EXPECT_TRUE(gone->failed);
}

// The same through the real download module: its content check for ".jpgx"
// lets only scrambled pictures into the cache.
TEST(PictureDownloadModule, OnlyScrambledPicturesPassTheDownloadCheck) {
    TempDir dir;
    // Keeps the module's cache and settings inside the temporary folder; the variables are set
    // before the module is made, so that it sees them from the start.
    tessavo::test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    tessavo::test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    // A proxy from the surrounding environment could otherwise catch the requests meant for the
    // loopback server.
    tessavo::test::ScopedEnv p1("http_proxy", ""), p2("https_proxy", ""), p3("HTTP_PROXY", ""), p4("HTTPS_PROXY", "");
    PictureServer pictures;
    const std::string jpeg = textures_test::jpegOf(textures_test::twoColour(64, 64, qRgb(0, 0, 200), qRgb(0, 0, 200)));
    pictures.files["/pict/blue.jpg"] = {tp::ScrambleJpeg(jpeg), "image/jpeg"};
    pictures.files["/pict/plain.jpg"] = {jpeg, "image/jpeg"};
    pictures.files["/pict/page.jpg"] = {"<html>sorry</html>", "text/html"};

    TNetModule module;
    tessavo::net::ConnectCatalogueDownloads(module);
    TTileTreeNode node;
    auto tile = [&](const std::string& name) {
        TTile* t = textures_test::addTile(node, dir / "TILESPICT" / name, 200, 200);
        t->SetRemoteSource(pictures.server->hostAndPort(), "/pict/");
        return t;
    };
    TTile* blue = tile("blue.jpg");
    QImage* tex = blue->GetTextureBitmap();
    ASSERT_NE(tex, nullptr);
    EXPECT_GT(qBlue(tex->pixel(100, 100)), 180);
    EXPECT_EQ(readFile(dir / "TILESPICT" / "blue.jpg"), tp::ScrambleJpeg(jpeg));
    // Here a plain JPEG is refused just like an error page or a 404, although the bare GET of the
    // fixture above lets it through to be scrambled.
    for (const char* name : {"plain.jpg", "page.jpg", "none.jpg"}) {
        TTile* t = tile(name);
        EXPECT_EQ(t->GetTextureBitmap(), nullptr) << name;
        EXPECT_TRUE(t->failed) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "TILESPICT" / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "TILESPICT" / (std::string(name) + "x"))) << name;
    }
    // Takes the connected functions out before the local module they work with is destroyed.
    SetCatalogueDownloads({});
}

}  // namespace
