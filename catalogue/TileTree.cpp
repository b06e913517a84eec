/*
 * Builds, orders, prunes and walks the catalogue tree, and indexes its tiles by name. Nodes own
 * their tiles and children through unique_ptr, so the raw pointers that AddTile and AddChild
 * return survive growth and sorting of the lists. A TTileIndex records tile pointers in the order
 * it meets them, so sorting and pruning have to be finished before one is made.
 */
#include "catalogue/TileTree.h"

#include <QImage>

#include <algorithm>

#include "platform/codepage/NoCase.h"

using tessavo::platform::CompareAsciiNoCase;
using tessavo::platform::EqualsAsciiNoCase;

// ---------------------------------------------------------------- TTile

// Out of line so that QImage is complete where the bitmaps are destroyed (the
// destructor is defined with the texture code, which keeps a list of the
// tiles that hold textures).
TTile::TTile(TTileTreeNode* owner) : parent(owner) {}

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
    // Every negative id becomes -1, the value of a node made without an id: -7 is stored as -1, 0
    // stays 0.
    child->nodeId_ = id < 0 ? -1 : id;
    return child;
}

TTile* TTileTreeNode::AddTile() {
    // The constructor is private and open to this class as a friend; make_unique would call it
    // from outside and not compile.
    tiles_.push_back(std::unique_ptr<TTile>(new TTile(this)));
    return tiles_.back().get();
}

// Searches for `previous` from the front on each call, so stepping through a long list this way
// costs quadratic time; Tiles() and Children() avoid that.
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

// Earlier bytes land in higher bits, so comparing the numbers compares the names byte by byte.
// "12" gives high 0x3132000000000000 and low 0; the zero padding puts it before "123".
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
    // The other overload computes one key per tile and calls back with a matching count, so the
    // two do not call each other endlessly.
    if (keys.size() != tiles_.size()) return SortTiles();
    struct Entry {
        NameKey key;
        TTile* tile;
    };
    std::vector<Entry> entries(tiles_.size());
    // Entries are allocated before the first release. From here until the reset below they hold
    // the only pointers to the tiles, so no return may come in between.
    for (size_t i = 0; i < tiles_.size(); ++i) entries[i] = Entry{keys[i], tiles_[i].release()};
    // Equal keys mean equal first 16 bytes (zero-padded); only then are the
    // whole names compared.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key.high != b.key.high) return a.key.high < b.key.high;
        if (a.key.low != b.key.low) return a.key.low < b.key.low;
        // Names that differ only in ASCII case tie here, and std::sort does not keep the former
        // order of ties.
        return CompareAsciiNoCase(a.tile->name, b.tile->name) < 0;
    });
    for (size_t i = 0; i < tiles_.size(); ++i) tiles_[i].reset(entries[i].tile);
}

// Works from the leaves up: a child whose own children all vanish, and which has no tiles, reports
// true and is erased by its parent. The node itself is left for the caller to remove.
bool TTileTreeNode::PruneEmpty() {
    bool empty = true;
    // Runs backwards so that an erase shifts only children already handled; with three children i
    // takes 2, 1, 0. The loop goes on after a child that stays, as the others need pruning too.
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
    // Called before the child list is read, so children the callback adds to this node are visited
    // too. It must not change the child lists of the node's ancestors, whose loops are still
    // running.
    callback(context, node, data);
    for (const auto& child : node->Children()) visit(callback, context, data, child.get());
}

void TTileTree::Traverse(TraverseCallback callback, void* context, void* data, TTileTreeNode* start) {
    if (!callback) return;
    // Reads root_ rather than GetRoot(), so walking an empty tree does not create a root.
    if (!start) start = root_.get();
    if (!start) return;
    visit(callback, context, data, start);
}

void TTileTree::SortSubtree(const TCompareBy& comparator, TTileTreeNode* node) {
    auto& children = node->children_;
    if (children.empty()) return;
    // Moves the owning pointers, not the nodes, so node addresses and parent links hold. The
    // comparator must be a strict ordering, with Less(a, a) false.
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

void CollectTiles(const TTileTreeNode& node, std::vector<TTile*>& out) {
    for (const auto& t : node.Tiles()) out.push_back(t.get());
    for (const auto& child : node.Children()) CollectTiles(*child, out);
}

// FNV-1a over the name with ASCII letters folded.
uint32_t FoldedHash(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        h ^= tessavo::platform::FoldAscii(static_cast<unsigned char>(c));
        h *= 1099511628211ull;
    }
    // Mixes the upper half into the lower, as the slot is picked from the lowest bits alone.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

TTileIndex::TTileIndex(const TTileTreeNode& root) {
    CollectTiles(root, tiles_);
    // With no slots, Find returns null at once. The upper bound keeps every index below kNone and
    // the capacity at 2^31 or less.
    if (tiles_.empty() || tiles_.size() >= kNone / 4) {
        tiles_.clear();
        return;
    }
    next_.assign(tiles_.size(), kNone);
    // A power of two lets `h & mask` stand for the remainder. At least half the slots stay free,
    // so each probe reaches an empty one: 100 tiles need 200 and get 256.
    size_t capacity = 16;
    while (capacity < tiles_.size() * 2) capacity *= 2;
    slots_.assign(capacity, kNone);
    slotHashes_.assign(capacity, 0);
    std::vector<uint32_t> last(capacity, kNone);  // the last tile of each slot's name so far
    const size_t mask = capacity - 1;
    for (uint32_t i = 0; i < tiles_.size(); ++i) {
        const std::string& name = tiles_[i]->name;
        const uint32_t h = FoldedHash(name);
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            if (slots_[at] == kNone) {
                slots_[at] = last[at] = i;
                slotHashes_[at] = h;
                break;
            }
            if (slotHashes_[at] == h && EqualsAsciiNoCase(tiles_[slots_[at]]->name, name)) {
                // Appends at the chain's end to keep the tree's order. If tiles 0 and 5 share a
                // name, the slot keeps 0, next_[0] becomes 5 and last moves to 5.
                next_[last[at]] = i;
                last[at] = i;
                break;
            }
        }
    }
}

TTile* TTileIndex::Find(std::string_view tile, std::string_view collection, std::string_view producer) const {
    if (slots_.empty()) return nullptr;
    const uint32_t h = FoldedHash(tile);
    const size_t mask = slots_.size() - 1;
    uint32_t i = kNone;
    // Follows the same probe path as the constructor; slots are never freed, so an empty one
    // proves the name absent.
    for (size_t at = h & mask; slots_[at] != kNone; at = (at + 1) & mask) {
        if (slotHashes_[at] == h && EqualsAsciiNoCase(tiles_[slots_[at]]->name, tile)) {
            i = slots_[at];
            break;
        }
    }
    for (; i != kNone; i = next_[i]) {
        // Only the node that holds the tile is compared; the names of nodes above it play no part.
        const TTileTreeNodeData* d = tiles_[i]->GetNode()->GetData();
        if ((collection.empty() || EqualsAsciiNoCase(collection, d->name)) &&
            (producer.empty() || EqualsAsciiNoCase(producer, d->producer)))
            return tiles_[i];
    }
    return nullptr;
}
