#include "catalogue/LayerTileBindings.h"
#include "catalogue/TilesDBLoader.h"
#include "tests/support/temp_dir.h"
#include "tests/tiles/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

namespace {

// The first tile a depth-first walk of the tree meets (a node before its
// children, a node's tiles in their order) with that name, in a node of that
// collection and producer name (empty: any), ASCII letters folded.
const TTile* FirstByWalk(const TTileTreeNode& node, const std::string& tile, const std::string& collection,
                         const std::string& producer) {
    auto same = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    const TTileTreeNodeData* d = node.GetData();
    if ((collection.empty() || same(collection, d->name)) && (producer.empty() || same(producer, d->producer)))
        for (const auto& t : node.Tiles())
            if (same(t->name, tile)) return t.get();
    for (const auto& child : node.Children())
        if (const TTile* t = FirstByWalk(*child, tile, collection, producer)) return t;
    return nullptr;
}

// Producers "Alfa" and "beta" (which also has a collection of the same name);
// collections "Bianco" under both, nested "Mini" under Alfa's Bianco and
// "Loose" at the top; tile names repeated across them, in other letter case
// and twice in one collection.
std::vector<Collection> duplicateCollections() {
    return {{"1", "0", "Alfa", "Alfa"},       {"2", "0", "beta", "beta"},      {"10", "1", "Bianco", "Alfa"},
            {"11", "10", "Mini", "Alfa"},     {"12", "2", "BIANCO", "beta"},   {"13", "2", "beta", "beta"},
            {"14", "0", "Loose", "Elsewhere"}, {"15", "1", "Nero", "Alfa"}};
}
std::vector<Tile> duplicateTiles() {
    auto tile = [](const char* collection, const char* name, int id) {
        return Tile{collection, "p/" + std::to_string(id) + ".jpg", name, std::to_string(id), "300", "300", "1", "1", "0"};
    };
    return {tile("11", "Alpha", 1),  tile("10", "alpha", 2), tile("12", "ALPHA", 3), tile("14", "Alpha", 4),
            tile("13", "Gamma", 5),  tile("12", "gamma", 6), tile("10", "Delta", 7), tile("10", "DELTA", 8),
            tile("2", "Gamma", 9),   tile("15", "Alpha", 10), tile("11", "Mini tile", 11), tile("1", "alpha", 12),
            tile("14", "", 13)};
}

}  // namespace

TEST_F(TilesLoaderTest, TheIndexFindsWhatAWalkOfTheTreeFinds) {
    writeConfig();
    writeCatalogue(duplicateCollections(), duplicateTiles());
    ASSERT_TRUE(loader.LoadTilesDatabase());
    const TTileTreeNode& root = *loader.GetTileTree()->GetRoot();

    // Every name, collection and producer of the catalogue in its own letter
    // case and in others, with names it does not hold and empty ones.
    std::vector<std::string> names{"", "Nope", "alph", "alphaa"}, collections{"", "Nope"}, producers{"", "Nope"};
    auto spellings = [](std::vector<std::string>& into, const std::string& text) {
        std::string upper = text, lower = text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& s : {text, upper, lower})
            if (std::find(into.begin(), into.end(), s) == into.end()) into.push_back(s);
    };
    for (const Tile& t : duplicateTiles()) spellings(names, t.name);
    for (const Collection& c : duplicateCollections()) {
        spellings(collections, c.name);
        spellings(producers, c.producer);
    }
    int found = 0;
    for (const std::string& n : names)
        for (const std::string& c : collections)
            for (const std::string& p : producers) {
                const TTile* walked = FirstByWalk(root, n, c, p);
                ASSERT_EQ(loader.FindTile(n, c, p), walked) << "'" << n << "' / '" << c << "' / '" << p << "'";
                found += walked ? 1 : 0;
            }
    EXPECT_GT(found, 100);

    // Where a name repeats, the tile a walk meets first wins: the first
    // producer's (sorted by name), a collection before its sub-collection,
    // the producer's own tiles before its collections'.
    struct Case {
        const char *tile, *collection, *producer;
        int id;  // 0: none
    };
    for (const Case& c : {Case{"alpha", "", "", 12}, {"ALPHA", "bianco", "", 2}, {"alpha", "BIANCO", "BETA", 3},
                          {"alpha", "mini", "", 1}, {"Alpha", "", "elsewhere", 4}, {"gamma", "", "", 9},
                          {"gamma", "beta", "", 9}, {"gamma", "bianco", "", 6}, {"gamma", "nero", "", 0},
                          {"", "", "", 13}, {"alpha", "Mini", "beta", 0}}) {
        SCOPED_TRACE(std::string(c.tile) + "/" + c.collection + "/" + c.producer);
        const TTile* t = loader.FindTile(c.tile, c.collection, c.producer);
        if (c.id == 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->id, c.id);
        }
    }
    // Two tiles of one name in one collection: the one the collection lists first.
    const TTile* delta = loader.FindTile("delta", "", "");
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(delta, FirstByWalk(root, "delta", "", ""));
    EXPECT_TRUE(delta->id == 7 || delta->id == 8);
}

TEST_F(TilesLoaderTest, LookUpsFollowTheCatalogueWhenItIsLoadedAgain) {
    writeConfig();
    writeCatalogue(duplicateCollections(), duplicateTiles());
    ASSERT_TRUE(loader.LoadTilesDatabase());
    ASSERT_NE(loader.FindTile("Delta", "", ""), nullptr);
    ASSERT_EQ(loader.FindTile("Epsilon", "", ""), nullptr);

    // A tile of the tree the look-up answers from, and not of one gone.
    auto inTree = [this](const TTile* t) {
        const TTileTreeNode* n = t ? t->GetNode() : nullptr;
        while (n && n->GetParent()) n = n->GetParent();
        return n && n == loader.GetTileTree()->GetRoot();
    };
    // Delta gone, Epsilon new, Gamma moved from beta to Nero.
    std::vector<Tile> changed;
    for (Tile t : duplicateTiles()) {
        if (t.name == "Delta" || t.name == "DELTA") t.name = "Epsilon";
        if (t.id == "9") t.collection = "15";
        changed.push_back(t);
    }
    struct Case {
        const char *tile, *collection;
        int id;
    };
    const std::vector<Case> cases{{"delta", "", 0}, {"epsilon", "bianco", 7}, {"gamma", "", 9},
                                  {"gamma", "nero", 9},  {"gamma", "beta", 5},    {"alpha", "", 12}};
    auto check = [&](const char* how) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + ": " + c.tile + "/" + c.collection);
            const TTile* t = loader.FindTile(c.tile, c.collection, "");
            if (c.id == 0) {
                EXPECT_EQ(t, nullptr);
                continue;
            }
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(inTree(t));
            if (c.id == 7)
                EXPECT_TRUE(t->id == 7 || t->id == 8) << t->id;  // the two of one collection
            else
                EXPECT_EQ(t->id, c.id);
        }
    };
    writeCatalogue(duplicateCollections(), changed);
    ASSERT_TRUE(loader.LoadTilesDatabase());
    check("the loader's reload");

    // The manager's own load of the file builds the tree anew too.
    writeCatalogue(duplicateCollections(), duplicateTiles());
    ASSERT_TRUE(loader.LoadTilesDatabase());
    writeCatalogue(duplicateCollections(), changed);
    ASSERT_TRUE(loader.GetManager()->LoadDatabase());
    check("the manager's load");

    // A load that fails finds nothing.
    std::filesystem::remove(temp / "tiles" / "tiles.db");
    EXPECT_FALSE(loader.GetManager()->LoadDatabase());
    EXPECT_EQ(loader.FindTile("alpha", "", ""), nullptr);
}

TEST(TilesLoaderInstance, OneLoaderForTheProgram) {
    TTilesDBLoader* a = TTilesDBLoader::Instance();
    EXPECT_EQ(a, TTilesDBLoader::Instance());
    TTilesDBLoader::DestroyInstance();
}
