#include "catalogue/TileTree.h"

#include <QImage>

#include <algorithm>

#include "platform/codepage/NoCase.h"

using tessavo::platform::CompareAsciiNoCase;
using tessavo::platform::EqualsAsciiNoCase;

// ---------------------------------------------------------------- TTile

// Out of line so that QImage is complete where the bitmaps are destroyed.
TTile::TTile(TTileTreeNode* owner) : parent(owner) {}
TTile::~TTile() = default;

// ---------------------------------------------------------------- TTileTreeNode

TTileTreeNode::~TTileTreeNode() {
    // Tiles first, then the children, then the data.
    tiles_.clear();
    children_.clear();
}

TTileTreeNode* TTileTreeNode::AddChild() {
    auto child = std::make_unique<TTileTreeNode>();
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

TTileTreeNode* TTileTreeNode::AddChildWithId(int32_t id) {
    TTileTreeNode* child = AddChild();
    child->nodeId_ = id < 0 ? -1 : id;
    return child;
}

TTile* TTileTreeNode::AddTile() {
    tiles_.push_back(std::unique_ptr<TTile>(new TTile(this)));
    return tiles_.back().get();
}

template <typename T>
static T* nextOf(const std::vector<std::unique_ptr<T>>& list, const T* previous) {
    if (list.empty()) return nullptr;
    if (!previous) return list.front().get();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == previous) return i + 1 < list.size() ? list[i + 1].get() : nullptr;
    }
    return nullptr;
}

TTile* TTileTreeNode::NextTile(const TTile* previous) const {
    return nextOf(tiles_, previous);
}

TTileTreeNode* TTileTreeNode::NextChild(const TTileTreeNode* previous) const {
    return nextOf(children_, previous);
}

TTileTreeNode::NameKey TTileTreeNode::MakeNameKey(std::string_view name) {
    NameKey k;
    for (size_t i = 0; i < 16; ++i) {
        const uint64_t c = i < name.size() ? tessavo::platform::FoldAscii(static_cast<unsigned char>(name[i])) : 0;
        if (i < 8)
            k.high = (k.high << 8) | c;
        else
            k.low = (k.low << 8) | c;
    }
    return k;
}

void TTileTreeNode::SortTiles() {
    if (tiles_.size() < 2) return;
    std::vector<NameKey> keys(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) keys[i] = MakeNameKey(tiles_[i]->name);
    SortTiles(std::move(keys));
}

void TTileTreeNode::SortTiles(std::vector<NameKey> keys) {
    if (tiles_.size() < 2) return;
    if (keys.size() != tiles_.size()) return SortTiles();
    struct Entry {
        NameKey key;
        TTile* tile;
    };
    std::vector<Entry> entries(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) entries[i] = Entry{keys[i], tiles_[i].release()};
    // Equal keys mean equal first 16 bytes (zero-padded); only then are the
    // whole names compared.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key.high != b.key.high) return a.key.high < b.key.high;
        if (a.key.low != b.key.low) return a.key.low < b.key.low;
        return CompareAsciiNoCase(a.tile->name, b.tile->name) < 0;
    });
    for (size_t i = 0; i < tiles_.size(); ++i) tiles_[i].reset(entries[i].tile);
}

bool TTileTreeNode::PruneEmpty() {
    bool empty = true;
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i]->PruneEmpty()) {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            empty = false;
        }
    }
    if (empty) empty = tiles_.empty();
    return empty;
}

// ---------------------------------------------------------------- comparators

bool TCompareByNameAsc::Less(const TTileTreeNode* a, const TTileTreeNode* b) const {
    return CompareAsciiNoCase(a->GetData()->name, b->GetData()->name) < 0;
}

// ---------------------------------------------------------------- TTileTree

TTileTreeNode* TTileTree::GetRoot() {
    if (!root_) root_ = std::make_unique<TTileTreeNode>();
    return root_.get();
}

static void visit(TTileTree::TraverseCallback callback, void* context, void* data, TTileTreeNode* node) {
    callback(context, node, data);
    for (const auto& child : node->Children()) visit(callback, context, data, child.get());
}

void TTileTree::Traverse(TraverseCallback callback, void* context, void* data, TTileTreeNode* start) {
    if (!callback) return;
    if (!start) start = root_.get();
    if (!start) return;
    visit(callback, context, data, start);
}

void TTileTree::SortSubtree(const TCompareBy& comparator, TTileTreeNode* node) {
    auto& children = node->children_;
    if (children.empty()) return;
    std::sort(children.begin(), children.end(), [&comparator](const auto& a, const auto& b) {
        return comparator.Less(a.get(), b.get());
    });
    for (auto& child : children) SortSubtree(comparator, child.get());
}

void TTileTree::SortChildren(const TCompareBy& comparator, TTileTreeNode* start) {
    if (!start) start = GetRoot();
    SortSubtree(comparator, start);
}

void TTileTree::Prune(TTileTreeNode* start) {
    if (!start) start = GetRoot();
    if (start->HasChildren()) start->PruneEmpty();
}

// ---------------------------------------------------------------- TTileIndex

namespace {

const std::string& CollectionOf(const TTile* t) { return t->GetNode()->GetData()->name; }

void CollectTiles(const TTileTreeNode& node, std::vector<TTile*>& out) {
    for (const auto& t : node.Tiles()) out.push_back(t.get());
    for (const auto& child : node.Children()) CollectTiles(*child, out);
}

struct ByName {
    bool operator()(const TTile* a, const TTile* b) const { return CompareAsciiNoCase(a->name, b->name) < 0; }
    bool operator()(const TTile* a, std::string_view b) const { return CompareAsciiNoCase(a->name, b) < 0; }
    bool operator()(std::string_view a, const TTile* b) const { return CompareAsciiNoCase(a, b->name) < 0; }
};

struct NameAndCollection {
    std::string_view name, collection;
};

int Compare(const TTile* a, std::string_view name, std::string_view collection) {
    const int byName = CompareAsciiNoCase(a->name, name);
    return byName != 0 ? byName : CompareAsciiNoCase(CollectionOf(a), collection);
}

struct ByCollection {
    bool operator()(const TTile* a, const TTile* b) const { return Compare(a, b->name, CollectionOf(b)) < 0; }
    bool operator()(const TTile* a, NameAndCollection b) const { return Compare(a, b.name, b.collection) < 0; }
    bool operator()(NameAndCollection a, const TTile* b) const { return Compare(b, a.name, a.collection) > 0; }
};

}  // namespace

TTileIndex::TTileIndex(const TTileTreeNode& root) {
    CollectTiles(root, byName_);
    byCollection_ = byName_;
    // Stable: tiles of equal keys keep the tree's order, so the first of a
    // run is the one a walk of the tree meets first.
    std::stable_sort(byName_.begin(), byName_.end(), ByName{});
    std::stable_sort(byCollection_.begin(), byCollection_.end(), ByCollection{});
}

TTile* TTileIndex::Find(std::string_view tile, std::string_view collection, std::string_view producer) const {
    auto first = [producer](auto range) -> TTile* {
        for (auto it = range.first; it != range.second; ++it)
            if (producer.empty() || EqualsAsciiNoCase(producer, (*it)->GetNode()->GetData()->producer)) return *it;
        return nullptr;
    };
    if (collection.empty()) return first(std::equal_range(byName_.begin(), byName_.end(), tile, ByName{}));
    return first(std::equal_range(byCollection_.begin(), byCollection_.end(), NameAndCollection{tile, collection},
                                  ByCollection{}));
}
