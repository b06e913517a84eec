// The tile catalogue as the surface panel browses it (the tree in tree-view
// order, the selectors' items and collection names, the kind filters), the
// texture key of a surface, the layout dialog's band heights and the tile
// details' kind and unit names. No GL, no window.
#include "app/commands/Tiles.h"
#include "app/forms/TilePropertiesForm.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tessavo::app;

namespace {

TEST(TileCollectionNames, KolekcjeAndTheCharacterBehindItAndEverythingBeforeItGo) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"Kolekcje Marmur", "Marmur"},
        {"Ceramika Kolekcje Drewno jasne", "Drewno jasne"},
        {"Kolekcje_Beton", "Beton"},     // any character behind the word
        {"KOLEKCJE Marmur", "KOLEKCJE Marmur"},  // letter case counts
        {"kolekcje Marmur", "kolekcje Marmur"},
        {"Marmur", "Marmur"},
        {"Kolekcje", ""},
        {"Kolekcje ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenCollectionName(c.name), c.shown) << c.name;
}

// A tree of the catalogue's shape: root, producers, collections, sub-collections.
class TileTreeTest : public ::testing::Test {
protected:
    TTileTreeNode* Node(TTileTreeNode* parent, const char* name) {
        TTileTreeNode* n = parent->AddChild();
        n->GetData()->name = name;
        n->GetData()->producer = "P";
        return n;
    }
    TTile* AddTile(TTileTreeNode* node, const char* name, int type) {
        TTile* t = node->AddTile();
        t->name = name;
        t->type = type;
        return t;
    }
    // The list as the loader fills it: depth first, a node before its children.
    void Fill(TTileNodeList& list, TTileTreeNode* node, tessavo::TileTreeSink::Item parent) {
        tessavo::TileTreeSink::Item item = parent ? list.AddChildItem(parent, QString::fromStdString(node->GetData()->name), node)
                                         : list.AddTopLevelItem(QString::fromStdString(node->GetData()->name), node);
        for (const auto& child : node->Children()) Fill(list, child.get(), item);
    }

    TTileTree tree;
};

TEST_F(TileTreeTest, SelectorsListProducersThenTheChildrenOfTheChosenNode) {
    TTileTreeNode* root = tree.GetRoot();
    TTileTreeNode* maker = Node(root, "Maker");
    TTileTreeNode* marble = Node(maker, "Kolekcje Marmur");
    Node(marble, "Kolekcje Bianco");  // sub-collections keep their names
    Node(marble, "Nero");
    Node(maker, "Beton");
    TTileTreeNode* solo = Node(root, "Solo");  // tiles of its own, no collections
    AddTile(solo, "S1", 2);

    TTileNodeList list;
    Fill(list, root, nullptr);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.NodeAt(0), root);
    EXPECT_EQ(list.NodeAt(7), nullptr);
    EXPECT_EQ(list.NodeAt(-1), nullptr);

    const std::vector<TTileComboItem> producers = ProducerItems(list);
    ASSERT_EQ(producers.size(), 2u);
    EXPECT_EQ(producers[0].text, "Maker");
    EXPECT_EQ(list.NodeAt(producers[0].position), maker);
    EXPECT_EQ(producers[1].text, "Solo");
    EXPECT_EQ(list.NodeAt(producers[1].position), solo);

    const std::vector<TTileComboItem> collections = ChildItems(list, producers[0].position, true);
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0].text, "Marmur");
    EXPECT_EQ(list.NodeAt(collections[0].position), marble);
    EXPECT_EQ(collections[1].text, "Beton");
    const std::vector<TTileComboItem> subs = ChildItems(list, collections[0].position, false);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].text, "Kolekcje Bianco");
    EXPECT_EQ(subs[1].text, "Nero");
    EXPECT_TRUE(ChildItems(list, producers[1].position, true).empty());
    EXPECT_TRUE(ChildItems(list, 99, true).empty());
}

TEST_F(TileTreeTest, ChildrenAddedLateStillFollowTheirParentDepthFirst) {
    TTileTreeNode* root = tree.GetRoot();
    TTileTreeNode* a = Node(root, "A");
    TTileTreeNode* b = Node(root, "B");
    TTileTreeNode* a1 = Node(a, "A1");
    TTileNodeList list;
    tessavo::TileTreeSink::Item r = list.AddTopLevelItem("root", root);
    tessavo::TileTreeSink::Item ia = list.AddChildItem(r, "A", a);
    list.AddChildItem(r, "B", b);
    list.AddChildItem(ia, "A1", a1);  // after B was listed
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.NodeAt(1), a);
    EXPECT_EQ(list.NodeAt(2), a1);
    EXPECT_EQ(list.NodeAt(3), b);
    EXPECT_EQ(list.ParentPosition(2), 1);
    EXPECT_EQ(list.ParentPosition(3), 0);
    EXPECT_NE(list.FindItem(b), nullptr);
    EXPECT_EQ(list.FindItem(nullptr), nullptr);
}

// Adds in any order, children coming to an item after later items were
// listed, a second top-level entry and a node listed twice: the list is the
// depth-first walk of the tree the adds describe, each item handed out
// staying its own entry.
TEST_F(TileTreeTest, TheListIsTheDepthFirstWalkOfWhatWasAddedWhateverTheOrder) {
    struct Add {
        const char* name;
        int parent;  // the add whose item is the parent; -1 top level
        int node;    // the add whose node it lists again; -1 a node of its own
    };
    const Add adds[] = {
        {"root", -1, -1}, {"A", 0, -1},  {"B", 0, -1},  {"A1", 1, -1}, {"B1", 2, -1},   // B's item after A1 came
        {"A2", 1, -1},    {"A1a", 3, -1}, {"C", -1, -1}, {"B2", 2, -1}, {"Ca", 7, -1},
        {"B1 again", 5, 4},                                                            // B1's node under A2
    };
    const std::size_t n = std::size(adds);
    std::vector<TTileTreeNode> nodes(n);
    TTileNodeList list;
    std::vector<tessavo::TileTreeSink::Item> items;
    for (const Add& a : adds) {
        TTileTreeNode* node = &nodes[a.node >= 0 ? static_cast<std::size_t>(a.node) : items.size()];
        items.push_back(a.parent < 0 ? list.AddTopLevelItem(a.name, node)
                                     : list.AddChildItem(items[static_cast<std::size_t>(a.parent)], a.name, node));
        ASSERT_NE(items.back(), nullptr);
    }
    // The reference: each add's children in the order they were added.
    std::vector<std::string> walk;
    std::vector<int> walkParents;
    std::function<void(int, int)> visit = [&](int parent, int parentPosition) {
        for (std::size_t i = 0; i < n; ++i) {
            if (adds[i].parent != parent) continue;
            const int position = static_cast<int>(walk.size());
            walk.push_back(adds[i].name);
            walkParents.push_back(parentPosition);
            visit(static_cast<int>(i), position);
        }
    };
    visit(-1, -1);
    ASSERT_EQ(list.Count(), static_cast<int>(n));
    std::vector<std::string> listed;
    std::vector<int> parents;
    for (int i = 0; i < list.Count(); ++i) {
        listed.push_back(list.TextAt(i).toStdString());
        parents.push_back(list.ParentPosition(i));
    }
    EXPECT_EQ(listed, walk);
    EXPECT_EQ(parents, walkParents);
    EXPECT_EQ(listed, (std::vector<std::string>{"root", "A", "A1", "A1a", "A2", "B1 again", "B", "B1", "B2", "C", "Ca"}));

    // A node's item is its first entry in the list's order: B1's node is
    // listed under A2 before B.
    EXPECT_EQ(list.FindItem(&nodes[4]), items[10]);
    EXPECT_EQ(list.FindItem(&nodes[2]), items[2]);
    TTileTreeNode unlisted;
    EXPECT_EQ(list.FindItem(&unlisted), nullptr);
    // A child of the found item goes under that entry.
    list.AddChildItem(list.FindItem(&nodes[4]), "under B1 again", &unlisted);
    EXPECT_EQ(list.TextAt(6), "under B1 again");
    EXPECT_EQ(list.ParentPosition(6), 5);
    EXPECT_NE(list.FindItem(&unlisted), nullptr);
    // Cleared, the list knows none of them.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindItem(&nodes[0]), nullptr);
    EXPECT_EQ(list.NodeAt(0), nullptr);
}

TEST_F(TileTreeTest, FiltersLetThroughTheKindsThatAreOn) {
    TTileTreeNode* node = Node(tree.GetRoot(), "C");
    AddTile(node, "universal0", 0);
    AddTile(node, "floor", 1);
    AddTile(node, "wall", 2);
    AddTile(node, "decor", 3);
    AddTile(node, "universal4", 4);

    auto names = [&](const TTileKindFilter& f) {
        std::string s;
        for (TTile* t : FilteredTiles(node, f)) s += t->name + " ";
        return s;
    };
    TTileKindFilter all;
    EXPECT_EQ(names(all), "universal0 floor wall decor universal4 ");
    TTileKindFilter noUniversal;
    noUniversal.universal = false;
    EXPECT_EQ(names(noUniversal), "floor wall decor ");
    TTileKindFilter floorsOnly{false, true, false, false};
    EXPECT_EQ(names(floorsOnly), "floor ");
    TTileKindFilter none{false, false, false, false};
    EXPECT_EQ(names(none), "");
    EXPECT_TRUE(FilteredTiles(nullptr, all).empty());
}

TEST(TileTextureKeys, AngleInWholeDegreesAndTheRecordedGroutOrTwoMillimetresOfWhite) {
    TTileTextureParameters recorded;
    recorded.GroutWidth = 4;
    recorded.GroutColour = 0x0000FF;
    struct Case {
        float angle;
        const TTileTextureParameters* recorded;
        KluczDoTekstur key;
    };
    const Case cases[] = {
        {0.0f, nullptr, {0, 2, 0xFFFFFF}},
        {90.0f, nullptr, {90, 2, 0xFFFFFF}},
        {45.9f, &recorded, {45, 4, 0x0000FF}},
        {-0.5f, &recorded, {0, 4, 0x0000FF}},
        {std::numeric_limits<float>::quiet_NaN(), nullptr, {0, 2, 0xFFFFFF}},
        {1e20f, nullptr, {std::numeric_limits<std::int32_t>::max(), 2, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        const KluczDoTekstur k = TileTextureKey(c.angle, c.recorded);
        EXPECT_EQ(k.first, c.key.first) << c.angle;
        EXPECT_EQ(k.second, c.key.second) << c.angle;
        EXPECT_EQ(k.third, c.key.third) << c.angle;
    }
}

TEST(TileLayoutBands, TheTopBandTakesWhatTheOtherTwoLeave) {
    struct Case {
        const char* what;
        int wall;
        TBandHeights before;
        int band, value;
        TBandHeights after;
    };
    const Case cases[] = {
        {"bottom raised", 2600, {1200, 100, 1300}, 0, 1500, {1500, 100, 1000}},
        {"middle raised", 2600, {1200, 100, 1300}, 1, 400, {1200, 400, 1000}},
        {"bottom at the wall height", 2600, {1200, 100, 1300}, 0, 2600, {2600, 100, 0}},
        {"bottom above the wall", 2600, {1200, 100, 1300}, 0, 9000, {2600, 100, 0}},
        {"middle below zero", 2600, {1200, 100, 1300}, 1, -50, {1200, 0, 1400}},
        {"a wall of no height", 0, {0, 0, 0}, 0, 100, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TBandHeights h = BalanceBandHeights(c.wall, c.before, c.band, c.value);
        EXPECT_EQ(h.bottom, c.after.bottom) << c.what;
        EXPECT_EQ(h.middle, c.after.middle) << c.what;
        EXPECT_EQ(h.top, c.after.top) << c.what;
    }
    // The 14 grout colours, white first, red in the low byte.
    EXPECT_EQ(kGroutColours.front().colour, 0xFFFFFF);
    EXPECT_EQ(kGroutColours[7].textNumber, 106);
    EXPECT_EQ(kGroutColours[7].colour, 0x0000FF);
    EXPECT_EQ(kGroutColours.back().colour, 0xF1CFAD);
}

TEST(TileDetails, KindAndUnitNames) {
    const std::pair<int, const char*> kinds[] = {{1, "floor"}, {2, "wall"}, {3, "decorative"}, {0, "universal"},
                                                 {7, "universal"}, {-1, "universal"}};
    for (const auto& [kind, name] : kinds) EXPECT_EQ(TTilePropertiesForm1::ListKindName(kind), name) << kind;
    EXPECT_EQ(TTilePropertiesForm1::ListUnitName(0), "m2");
    EXPECT_EQ(TTilePropertiesForm1::ListUnitName(1), "pcs");
    EXPECT_EQ(TTilePropertiesForm1::ListUnitName(5), "pcs");
}

}  // namespace
