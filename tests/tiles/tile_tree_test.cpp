#include "catalogue/TileTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TTileTreeNode* addNode(TTileTreeNode* parent, const std::string& name, int tiles = 0) {
    TTileTreeNode* n = parent->AddChild();
    n->GetData()->name = name;
    for (int i = 0; i < tiles; ++i) n->AddTile()->name = name + "-" + std::to_string(i);
    return n;
}

std::vector<std::string> childNames(const TTileTreeNode* node) {
    std::vector<std::string> v;
    for (const auto& c : node->Children()) v.push_back(c->GetData()->name);
    return v;
}

void collect(void* context, TTileTreeNode* node, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(node->GetData()->name);
    ++*static_cast<int*>(context);
}

}  // namespace

TEST(TileTree, NewNodesAndTilesHaveTheirDefaults) {
    TTileTree tree;
    TTileTreeNode* root = tree.GetRoot();
    EXPECT_EQ(root, tree.GetRoot());
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetData()->id, -1);
    EXPECT_EQ(root->AddChildWithId(-7)->NodeId(), -1);
    TTileTreeNode* c = root->AddChildWithId(42);
    EXPECT_EQ(c->NodeId(), 42);
    EXPECT_EQ(c->GetParent(), root);
    TTile* t = c->AddTile();
    EXPECT_EQ(t->GetNode(), c);
    EXPECT_EQ(t->thumbnailWidth, 80);
    EXPECT_EQ(t->thumbnailHeight, 80);
    EXPECT_EQ(t->textureWidth, 256);
    EXPECT_EQ(t->textureHeight, 256);
    EXPECT_FLOAT_EQ(t->aspectRatio, 1.0f);
    EXPECT_EQ(t->countingMethod, 0);
    EXPECT_FALSE(t->failed);
    EXPECT_EQ(t->thumbnailBitmap, nullptr);
    EXPECT_TRUE(t->textures.empty());
    EXPECT_EQ(c->TileCount(), 1);
    EXPECT_TRUE(c->HasTiles());
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_FALSE(c->HasChildren());
}

TEST(TileTree, NextTileAndNextChildWalkTheirOwnListOnly) {
    TTileTree tree;
    TTileTreeNode* a = addNode(tree.GetRoot(), "a", 2);
    TTileTreeNode* b = addNode(tree.GetRoot(), "b");
    EXPECT_EQ(b->NextTile(nullptr), nullptr);  // no tiles
    TTile* first = a->NextTile(nullptr);
    ASSERT_NE(first, nullptr);
    TTile* second = a->NextTile(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(a->NextTile(second), nullptr);  // after the last
    TTile* foreign = b->AddTile();
    EXPECT_EQ(a->NextTile(foreign), nullptr);  // a tile of another node
    EXPECT_EQ(tree.GetRoot()->NextChild(nullptr), a);
    EXPECT_EQ(tree.GetRoot()->NextChild(a), b);
    EXPECT_EQ(tree.GetRoot()->NextChild(b), nullptr);
    EXPECT_EQ(a->NextChild(nullptr), nullptr);
}

TEST(TileTree, SortingFoldsAsciiCase) {
    TTileTree tree;
    TTileTreeNode* p = addNode(tree.GetRoot(), "P");
    for (const char* n : {"beta", "Alpha", "GAMMA"}) {
        addNode(p, n, 1);
        p->AddTile()->name = n;
    }
    tree.SortChildren(TCompareByNameAsc());
    EXPECT_EQ(childNames(p), (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));
    p->SortTiles();
    std::vector<std::string> tiles;
    for (TTile* t = p->NextTile(nullptr); t; t = p->NextTile(t)) tiles.push_back(t->name);
    EXPECT_EQ(tiles, (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));
    // Sorting reaches every level.
    TTileTreeNode* deep = p->Children()[0].get();
    addNode(deep, "z");
    addNode(deep, "Y");
    tree.SortChildren(TCompareByNameAsc());
    EXPECT_EQ(childNames(deep), (std::vector<std::string>{"Y", "z"}));
}

TEST(TileTree, TileSortingLooksPastLongCommonBeginnings) {
    TTileTree tree;
    TTileTreeNode* n = tree.GetRoot();
    const std::vector<std::string> names = {"Calacatta Gold 60x120 lappato", "calacatta gold 30x60", "Calacatta Gold 60x120",
                                            "Calacatta Gold 60x120 LAPPATO B", "a", "", "Calacatta Gold 30x60 mat"};
    for (const auto& name : names) n->AddTile()->name = name;
    const std::vector<std::string> expected = {"", "a", "calacatta gold 30x60", "Calacatta Gold 30x60 mat",
                                               "Calacatta Gold 60x120", "Calacatta Gold 60x120 lappato",
                                               "Calacatta Gold 60x120 LAPPATO B"};
    auto order = [](const TTileTreeNode* node) {
        std::vector<std::string> v;
        for (const auto& t : node->Tiles()) v.push_back(t->name);
        return v;
    };
    n->SortTiles();
    EXPECT_EQ(order(n), expected);
    // Keys made by the caller give the same order; keys that do not fit are ignored.
    TTileTreeNode* keyed = n->AddChild();
    std::vector<TTileTreeNode::NameKey> keys;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        keyed->AddTile()->name = *it;
        keys.push_back(TTileTreeNode::MakeNameKey(*it));
    }
    keyed->SortTiles(keys);
    EXPECT_EQ(order(keyed), expected);
    TTileTreeNode* misfit = n->AddChild();
    for (auto it = names.rbegin(); it != names.rend(); ++it) misfit->AddTile()->name = *it;
    misfit->SortTiles(std::vector<TTileTreeNode::NameKey>(2));
    EXPECT_EQ(order(misfit), expected);
}

TEST(TileTree, PruneRemovesSubtreesWithoutTiles) {
    TTileTree tree;
    TTileTreeNode* root = tree.GetRoot();
    TTileTreeNode* full = addNode(root, "full");
    addNode(full, "C", 3);
    addNode(full, "D");                       // empty collection: goes
    TTileTreeNode* emptyProducer = addNode(root, "empty");
    addNode(addNode(emptyProducer, "E1"), "E1a");  // all empty: the producer goes too
    TTileTreeNode* own = addNode(root, "own", 1);  // tiles of its own keep it
    addNode(own, "x");
    tree.Prune();
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"full", "own"}));
    EXPECT_EQ(childNames(full), (std::vector<std::string>{"C"}));
    EXPECT_EQ(own->ChildCount(), 0);

    TTileTree bare;
    addNode(addNode(bare.GetRoot(), "p"), "c");
    bare.Prune();
    EXPECT_NE(bare.GetRoot(), nullptr);  // the root stays
    EXPECT_EQ(bare.GetRoot()->ChildCount(), 0);
}

TEST(TileTree, TraverseVisitsNodesBeforeChildren) {
    TTileTree tree;
    std::vector<std::string> seen;
    int calls = 0;
    tree.Traverse(collect, &calls, &seen);  // an empty tree visits nothing
    EXPECT_EQ(calls, 0);
    tree.GetRoot()->GetData()->name = "root";
    TTileTreeNode* a = addNode(tree.GetRoot(), "a");
    addNode(a, "a1");
    addNode(a, "a2");
    addNode(tree.GetRoot(), "b");
    tree.Traverse(collect, &calls, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "a", "a1", "a2", "b"}));
    seen.clear();
    tree.Traverse(collect, &calls, &seen, a);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "a2"}));
}
