// The online tile catalogue fetched through the program's download module from
// a server on loopback.
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/tiles/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::readFile;
using tessavo::test::writeFile;
using namespace tiles_test;

class TilesDownloadTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv cache{"XDG_CACHE_HOME", (dir / "cache").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv noProxy{"http_proxy", ""};
    std::filesystem::path temp = dir / "cache" / "tessavo";
    std::string served;  // the catalogue the server sends
    int status = 200;
    std::atomic<int> requests{0};
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<TNetModule> module;
    TTilesDBLoader loader;

    void SetUp() override {
        server = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
            s.Get("/tiles/data/tiles.db", [this](const httplib::Request&, httplib::Response& res) {
                ++requests;
                res.status = status;
                res.set_content(served, "application/octet-stream");
            });
        });
        module = std::make_unique<TNetModule>();
        NetModule = module.get();
        tessavo::net::ConnectCatalogueDownloads(*module);
        loader.SetConfigurationSource(server->hostAndPort(), "/config/", "config.php");
        loader.SetFatalHandler([](const std::string& why) { FAIL() << why; });
    }
    void TearDown() override {
        SetCatalogueDownloads({});
        NetModule = nullptr;
    }
    void writeConfig(bool offline = false) {
        writeFile(temp / "config.php", "[TILESDB]\r\nNAME=Tiles\r\nHOST=" + server->hostAndPort() +
                                           "\r\nREMOTEDATAPATH=/tiles/data/\r\nREMOTEPICTURESPATH=/tiles/pict/\r\n"
                                           "FILENAME=tiles.db\r\nLOCALDIR=tiles\r\nOFFLINE=" +
                                           (offline ? "1" : "0") + "\r\n");
    }
};

TEST_F(TilesDownloadTest, TheCatalogueIsFetchedAndLoaded) {
    served = tessavo::testing::FlatTextWriter::Gzip(catalogueWriter(sampleCollections(), sampleTiles(), "Served").Text());
    writeConfig();
    ASSERT_TRUE(loader.LoadTilesDatabase());
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(readFile(temp / "tiles" / "tiles.db"), served);
    EXPECT_EQ(loader.GetTileTree()->GetRoot()->GetData()->name, "Served");
    const TTile* t = loader.FindTile("alpha", "Bianco", "");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->remoteHost, server->hostAndPort());
    EXPECT_EQ(t->remoteFolder, "/tiles/pict/");
    EXPECT_EQ(t->picturePath.Path(), temp / "tiles" / "TILESPICT" / "b" / "alpha.jpg");
}

TEST_F(TilesDownloadTest, AFailedOrBadFetchKeepsTheLocalCatalogue) {
    const std::string local = catalogueWriter(sampleCollections(), sampleTiles(), "Local").Text();
    writeFile(temp / "tiles" / "tiles.db", local);
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"not found", 404, "missing"},
        {"server error", 500, "oops"},
        {"error page with status 200", 200, "<html><body>maintenance</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status = c.status;
        served = c.body;
        writeConfig();
        ASSERT_TRUE(loader.LoadTilesDatabase());
        EXPECT_EQ(loader.GetTileTree()->GetRoot()->GetData()->name, "Local");
        EXPECT_EQ(readFile(temp / "tiles" / "tiles.db"), local);
        EXPECT_FALSE(loader.GetManager()->DownloadError().empty());
    }
}

TEST_F(TilesDownloadTest, OfflineCataloguesAreNotFetched) {
    catalogueWriter(sampleCollections(), sampleTiles(), "Local").WriteFile(temp / "tiles" / "tiles.db", false);
    served = "never";
    writeConfig(true);
    ASSERT_TRUE(loader.LoadTilesDatabase());
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(loader.GetTileTree()->GetRoot()->GetData()->name, "Local");
}
