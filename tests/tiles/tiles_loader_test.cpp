#include "catalogue/LayerTileBindings.h"
#include "catalogue/TilesDBLoader.h"
#include "tests/support/temp_dir.h"
#include "tests/tiles/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
using namespace tiles_test;

namespace {

// A tree view in plain memory: items in view order, each with its text, data
// and parent.
class PlainSink : public tessavo::TileTreeSink {
public:
    struct Entry {
        std::string text;
        TTileTreeNode* node;
        int parent;  // index, -1 for a top-level item
    };
    std::vector<Entry> items;

    Item AddTopLevelItem(const QString& text, TTileTreeNode* node) override {
        items.push_back({text.toStdString(), node, -1});
        return handle(items.size() - 1);
    }
    Item AddChildItem(Item parent, const QString& text, TTileTreeNode* node) override {
        items.push_back({text.toStdString(), node, index(parent)});
        return handle(items.size() - 1);
    }
    Item FindItem(const TTileTreeNode* node) const override {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].node == node) return handle(i);
        return nullptr;
    }
    // "text" with its parents: "root/P/C (3)"
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const Entry& e : items) {
            std::string p = e.text;
            for (int q = e.parent; q >= 0; q = items[static_cast<size_t>(q)].parent)
                p = items[static_cast<size_t>(q)].text + "/" + p;
            out.push_back(p);
        }
        return out;
    }

private:
    static Item handle(size_t i) { return reinterpret_cast<Item>(i + 1); }
    static int index(Item item) { return static_cast<int>(reinterpret_cast<size_t>(item)) - 1; }
};

}  // namespace

class TilesLoaderTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv cache{"XDG_CACHE_HOME", (dir / "cache").string()};
    std::filesystem::path temp = dir / "cache" / "tessavo";
    std::vector<std::string> fatal;
    TTilesDBLoader loader;

    void SetUp() override {
        loader.SetConfigurationSource("127.0.0.1:1", "/config/", "config.php");
        loader.SetFatalHandler([this](const std::string& why) { fatal.push_back(why); });
    }
    void writeConfig() {
        writeFile(temp / "config.php",
                  "[TILESDB]\r\nNAME=Tiles\r\nHOST=127.0.0.1:1\r\nFILENAME=tiles.db\r\nLOCALDIR=tiles\r\nOFFLINE=1\r\n");
    }
    void writeCatalogue(const std::vector<Collection>& collections, const std::vector<Tile>& tiles) {
        catalogueWriter(collections, tiles).WriteFile(temp / "tiles" / "tiles.db", true);
    }
};

TEST_F(TilesLoaderTest, NothingIsFoundBeforeACatalogueIsLoaded) {
    EXPECT_EQ(loader.GetTileTree(), nullptr);
    EXPECT_EQ(loader.FindTile("Alpha", "", ""), nullptr);
    PlainSink sink;
    loader.FillTreeView(&sink);
    EXPECT_TRUE(sink.items.empty());
}

TEST_F(TilesLoaderTest, LoadsFillsTheViewAndFindsTiles) {
    writeConfig();
    // P with C (three tiles) and D (no tiles but a sub-collection with one).
    writeCatalogue({{"1", "0", "P", "Prod"}, {"10", "1", "C", "Prod"}, {"11", "1", "D", "Prod"}, {"20", "11", "E", "Prod"}},
                   {{"10", "c/a.jpg", "Alpha", "1", "300", "300", "10", "1", "0"},
                    {"10", "c/b.jpg", "beta", "2", "300", "300", "10", "1", "0"},
                    {"10", "c/g.jpg", "Gamma", "3", "300", "300", "10", "1", "0"},
                    {"20", "e/a.jpg", "Alpha", "4", "300", "300", "10", "1", "0"}});
    std::vector<std::string> events;
    loader.SetOnStart([&](int32_t, int32_t, const QString&) { events.push_back("start"); });
    loader.SetOnFinish([&](const QString&) { events.push_back("finish"); });
    ASSERT_TRUE(loader.LoadTilesDatabase());
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "finish"}));  // offline: only the local load
    ASSERT_NE(loader.GetTileTree(), nullptr);

    PlainSink sink;
    loader.FillTreeView(&sink);
    EXPECT_EQ(sink.paths(), (std::vector<std::string>{"Ceramika", "Ceramika/P", "Ceramika/P/C (3)", "Ceramika/P/D",
                                                      "Ceramika/P/D/E (1)"}));
    // Without a view the one given last is filled again.
    loader.FillTreeView(nullptr);
    EXPECT_EQ(sink.items.size(), 10u);

    struct Case {
        const char* tile;
        const char* collection;
        const char* producer;
        int id;  // 0: not found
    };
    for (const Case& c : {Case{"ALPHA", "", "", 1}, {"alpha", "e", "", 4}, {"Alpha", "C", "prod", 1},
                          {"Alpha", "C", "Other", 0}, {"Gamma", "E", "", 0}, {"", "", "", 0}, {"Nope", "", "", 0}}) {
        SCOPED_TRACE(std::string(c.tile) + "/" + c.collection + "/" + c.producer);
        const TTile* t = loader.FindTile(c.tile, c.collection, c.producer);
        if (c.id == 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->id, c.id);
        }
    }
}

TEST_F(TilesLoaderTest, AReloadWorksWithoutTheConfigurationFile) {
    writeConfig();
    writeCatalogue(sampleCollections(), sampleTiles());
    ASSERT_TRUE(loader.LoadTilesDatabase());
    std::filesystem::remove(temp / "config.php");
    ASSERT_TRUE(loader.LoadTilesDatabase());  // must not end the program
    EXPECT_TRUE(fatal.empty());
    EXPECT_NE(loader.FindTile("Alpha", "Bianco", "Opoczno"), nullptr);

    // A reload that fails leaves no catalogue behind.
    std::filesystem::remove(temp / "tiles" / "tiles.db");
    EXPECT_FALSE(loader.LoadTilesDatabase());
    EXPECT_EQ(loader.GetTileTree(), nullptr);
    EXPECT_EQ(loader.FindTile("Alpha", "", ""), nullptr);
}

TEST_F(TilesLoaderTest, AMissingConfigurationIsFatalTheFirstTime) {
    EXPECT_FALSE(loader.LoadTilesDatabase());
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_NE(fatal[0].find("config.php"), std::string::npos);
    EXPECT_EQ(loader.GetTileTree(), nullptr);
}

TEST_F(TilesLoaderTest, CallbacksSetAfterTheLoadReachTheManager) {
    writeConfig();
    writeCatalogue(sampleCollections(), sampleTiles());
    ASSERT_TRUE(loader.LoadTilesDatabase());
    int finished = 0;
    loader.SetOnFinish([&](const QString&) { ++finished; });
    loader.SetOnStart(nullptr);
    ASSERT_NE(loader.GetManager(), nullptr);
    EXPECT_TRUE(loader.GetManager()->LoadDatabase());
    EXPECT_EQ(finished, 1);
}

TEST(TilesLoaderInstance, OneLoaderForTheProgram) {
    TTilesDBLoader* a = TTilesDBLoader::Instance();
    EXPECT_EQ(a, TTilesDBLoader::Instance());
    TTilesDBLoader::DestroyInstance();
}
