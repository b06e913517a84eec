// Browsing the tile catalogue: the tree in tree-view order, the selectors'
// items, the kind filters, the listed tiles with their thumbnails and the
// floor rotation buttons; the commands' life.
#include "app/commands/Tiles.h"

#include <QElapsedTimer>

#include "app/commands/TilePictures.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/hash/Fnv.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "net/WorkerHooks.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessavo::app {

// ---- node list ----------------------------------------------------------------

void TTileNodeList::Clear() {
    // Everything derived from the entries goes with them: the chains of siblings, the node table,
    // the remembered slot that points into that table, and both position tables. An empty list
    // counts as ordered, since there is nothing to work out.
    items_.clear();
    firstTop_ = lastTop_ = kNone;
    ofNode_.clear();
    lastFound_ = nullptr;
    order_.clear();
    positions_.clear();
    ordered_ = true;
}

// Turns the parent and sibling links into two tables that are each other's inverse: order_ gives
// the entry at a position, positions_ the position of an entry. It is const because look-ups
// trigger it, so the tables are mutable. Add only clears ordered_, and a whole load is therefore
// ordered once.
void TTileNodeList::Order() const {
    if (ordered_) return;
    order_.clear();
    order_.reserve(items_.size());
    positions_.assign(items_.size(), kNone);
    // Depth first without recursion: a collection may nest as deep as the
    // catalogue says. Siblings in the order they were added.
    std::vector<int> pending;
    // The stack holds entries still to be placed, the next one on top. For A with children B and
    // C, where B has child D: A gets position 0, B 1, D 2 and C 3, because D is pushed above the
    // waiting C.
    for (int top = firstTop_; top != kNone; top = items_[static_cast<std::size_t>(top)].next) {
        pending.push_back(top);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            positions_[static_cast<std::size_t>(at)] = static_cast<int>(order_.size());
            order_.push_back(at);
            const Entry& e = items_[static_cast<std::size_t>(at)];
            const std::size_t children = pending.size();
            for (int c = e.firstChild; c != kNone; c = items_[static_cast<std::size_t>(c)].next) pending.push_back(c);
            // The children were pushed first to last, but the stack gives back the last one first.
            // Reversing just this entry's part makes the first child come out next and leaves the
            // entries waiting below untouched.
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(children), pending.end());
        }
    }
    ordered_ = true;
}

const TTileNodeList::Entry* TTileNodeList::At(int position) const {
    // The range is checked before ordering, so a question outside the list costs nothing. The
    // pointer handed back points into items_ and holds only until the next add or Clear.
    if (position < 0 || position >= Count()) return nullptr;
    Order();
    return &items_[static_cast<std::size_t>(order_[static_cast<std::size_t>(position)])];
}

TTileTreeNode* TTileNodeList::NodeAt(int position) const {
    const Entry* e = At(position);
    return e ? e->node : nullptr;
}

QString TTileNodeList::TextAt(int position) const {
    const Entry* e = At(position);
    return e ? e->text : QString();
}

int TTileNodeList::ParentPosition(int position) const {
    const Entry* e = At(position);
    // parent is an index in order of adding and has to be translated to a position. positions_ is
    // up to date here because At has just called Order.
    return e && e->parent != kNone ? positions_[static_cast<std::size_t>(e->parent)] : -1;
}

// Appends the entry and links it behind its parent's last child, or behind the last top-level
// entry. Keeping the last sibling avoids a walk along the chain, so the cost does not grow with
// the number of siblings.
TileTreeSink::Item TTileNodeList::Add(int parent, const QString& text, TTileTreeNode* node) {
    const int at = Count();
    items_.push_back(Entry{node, text, parent});
    // These references are taken after push_back, which may move the entries to new memory; taken
    // earlier they could dangle.
    int& first = parent == kNone ? firstTop_ : items_[static_cast<std::size_t>(parent)].firstChild;
    int& last = parent == kNone ? lastTop_ : items_[static_cast<std::size_t>(parent)].lastChild;
    if (last == kNone)
        first = at;
    else
        items_[static_cast<std::size_t>(last)].next = at;
    last = at;
    NodeSlot& slot = SlotOf(node);
    // A node's first entry is stored by index. A second one turns the slot into kSeveral, and
    // FindItem then searches for the right entry.
    slot.entry = slot.entry == kNone ? at : kSeveral;
    ordered_ = false;
    return reinterpret_cast<Item>(static_cast<std::uintptr_t>(at) + 1);
}

TileTreeSink::Item TTileNodeList::AddTopLevelItem(const QString& text, TTileTreeNode* node) {
    return Add(kNone, text, node);
}

TileTreeSink::Item TTileNodeList::AddChildItem(Item parent, const QString& text, TTileTreeNode* node) {
    // Children follow their parent's last descendant, so the list stays
    // depth first whatever order the items come in.
    const std::uintptr_t item = reinterpret_cast<std::uintptr_t>(parent);
    // Items run from 1 to the number of entries, so a null parent (0) fails this test as well.
    const bool known = item >= 1 && item <= items_.size();
    return Add(known ? static_cast<int>(item - 1) : kNone, text, node);
}

template <typename Table>
auto& TTileNodeList::Probe(Table& table, const TTileTreeNode* node) {
    // The mask replaces a modulo and is right only for a power of two, which SlotOf keeps: 16, 32,
    // 64 and so on. The search steps on by one slot, wrapping at the end, and is sure to stop
    // because at least half the slots are empty.
    const std::size_t mask = table.size() - 1;
    std::size_t at = static_cast<std::size_t>(tessavo::platform::FnvSpread(reinterpret_cast<std::uintptr_t>(node)));
    for (at &= mask; table[at].entry != kNone && table[at].node != node; at = (at + 1) & mask) {
    }
    return table[at];
}

const TTileNodeList::NodeSlot* TTileNodeList::FindSlot(const TTileTreeNode* node) const {
    // An empty table has no slot to probe: the mask would wrap round to the largest number and
    // index past the end.
    if (ofNode_.empty()) return nullptr;
    const NodeSlot& slot = Probe(ofNode_, node);
    return slot.entry == kNone ? nullptr : &slot;
}

// Expects the new entry to be in items_ already, since the size test counts it: the ninth entry
// makes 16 < 18 and the table grows to 32. The slot of a new node comes back without an entry, and
// the caller must set one or it still counts as empty.
TTileNodeList::NodeSlot& TTileNodeList::SlotOf(const TTileTreeNode* node) {
    // At most half full.
    if (ofNode_.size() < 2 * items_.size()) {
        std::vector<NodeSlot> grown(std::max<std::size_t>(16, 2 * ofNode_.size()));
        // Slots depend on the mask, so each used one is probed afresh in the larger table. The
        // remembered slot pointed into the old table and is dropped below.
        for (const NodeSlot& s : ofNode_)
            if (s.entry != kNone) Probe(grown, s.node) = s;
        ofNode_.swap(grown);
        lastFound_ = nullptr;
    }
    NodeSlot& slot = Probe(ofNode_, node);
    slot.node = node;
    return slot;
}

TileTreeSink::Item TTileNodeList::FindItem(const TTileTreeNode* node) const {
    // The loader asks for each node's parent: siblings ask for the same one.
    const NodeSlot* found = lastFound_ && lastFound_->node == node ? lastFound_ : FindSlot(node);
    lastFound_ = found;
    if (!found) return nullptr;
    int entry = found->entry;
    if (entry == kSeveral) {
        // The first of its entries in the list's order.
        Order();
        // This walks the list from its start, unlike the usual look-up through the table.
        for (const int e : order_)
            if (items_[static_cast<std::size_t>(e)].node == node) {
                entry = e;
                break;
            }
    }
    return reinterpret_cast<Item>(static_cast<std::uintptr_t>(entry) + 1);
}

// ---- selector items, filters, keys ----------------------------------------------

std::vector<TTileComboItem> ProducerItems(const TTileNodeList& nodes) {
    std::vector<TTileComboItem> items;
    for (int i = 0; i < nodes.Count(); ++i) {
        const TTileTreeNode* node = nodes.NodeAt(i);
        // A parent without a parent of its own is the root, so this picks the second level of the
        // tree. The links of the nodes decide, not the parents of the list entries.
        if (node && node->GetParent() && !node->GetParent()->GetParent())
            items.push_back({Cp1250ToQString(node->GetData()->name), i});
    }
    return items;
}

std::vector<TTileComboItem> ChildItems(const TTileNodeList& nodes, int position, bool shortenNames) {
    std::vector<TTileComboItem> items;
    const TTileTreeNode* parent = nodes.NodeAt(position);
    // Without this return a null parent would match every node that has no parent.
    if (!parent) return items;
    for (int i = 0; i < nodes.Count(); ++i) {
        const TTileTreeNode* node = nodes.NodeAt(i);
        if (!node || node->GetParent() != parent) continue;
        const std::string& name = node->GetData()->name;
        items.push_back({Cp1250ToQString(shortenNames ? ShortenCollectionName(name) : name), i});
    }
    return items;
}

std::string ShortenCollectionName(const std::string& name) {
    const std::size_t at = name.find("Kolekcje");
    if (at == std::string::npos) return name;
    // "Kolekcje" has 8 letters, hence 9. In "X Kolekcje Arte" the word starts at 2, so the name is
    // cut from 11 and "Arte" is left. A name that ends with the word puts this one past its size,
    // where substr would throw, so the next line returns an empty name.
    const std::size_t from = at + 9;  // the word and the character behind it
    return from >= name.size() ? std::string() : name.substr(from);
}

bool TTileKindFilter::Shows(const TTile& tile) const {
    switch (tile.type) {
    case 1: return floor;
    case 2: return wall;
    case 3: return decorative;
    default: return universal;
    }
}

// The pointers are borrowed: the node keeps owning its tiles.
std::vector<TTile*> FilteredTiles(const TTileTreeNode* node, const TTileKindFilter& filter) {
    std::vector<TTile*> tiles;
    if (!node) return tiles;
    for (const auto& t : node->Tiles())
        if (t && filter.Shows(*t)) tiles.push_back(t.get());
    return tiles;
}

// ---- the commands' life ----------------------------------------------------------

TilesCommands::TilesCommands(TObjectsManager& document, TTilesWindow& window, TDownloadLists& lists)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)), window_(window),
      lists_(lists), pictures_(std::make_unique<TilePictureWorkers>()), rowsTimer_(std::make_unique<QTimer>()) {
    // The first commands object lends its workers to the whole program; a later one leaves them in
    // place, and the destructor withdraws only its own.
    if (!TilePictureWorkers::Program()) TilePictureWorkers::SetProgram(pictures_.get());
    rowsTimer_->setSingleShot(true);
    // With no delay the timer fires once the event loop gets its turn, so waiting input is handled
    // between two slices of rows.
    rowsTimer_->setInterval(0);
    QObject::connect(rowsTimer_.get(), &QTimer::timeout, [this] { AddPendingRows(); });
}

TilesCommands::~TilesCommands() {
    // The workers end before the tiles they were handed over may go.
    if (TilePictureWorkers::Program() == pictures_.get()) TilePictureWorkers::SetProgram(nullptr);
    // Done by hand because the members declared after pictures_, among them the pending rows and
    // the timer the worker's callbacks use, would otherwise be destroyed first.
    pictures_.reset();
    if (tileListBusy_) window_.SetTileListBusy(false);
}

TMyOpenGL* TilesCommands::View() const { return scene_.GetRenderer(); }

TTextureManager* TilesCommands::Textures() const {
    TMyOpenGL* view = View();
    return view ? view->GetTextureManager() : nullptr;
}

// ---- tile catalogue browsing ----------------------------------------------------

void TilesCommands::CatalogueLoaded() {
    if (fillJob_ >= 0) pictures_->Cancel(fillJob_);
    pendingRows_.clear();
    rowsTimer_->stop();
    TileListDone();
    // The tiles listed so far belonged to the catalogue that went.
    listedPosition_ = -1;
    shownTiles_.clear();
    window_.ClearTileList();
    // Must come before the loader fills the list, because adding only appends.
    nodes_.Clear();
    TTilesDBLoader::Instance()->FillTreeView(&nodes_);
}

void TilesCommands::FillTileList(int position) {
    if (position < 0) return;
    TTileTreeNode* node = nodes_.NodeAt(position);
    if (!node) return;
    // A list being filled gives way to the new one.
    if (fillJob_ >= 0) pictures_->Cancel(fillJob_);
    fillJob_ = -1;
    pendingRows_.clear();
    rowsTimer_->stop();
    // Otherwise the end of an earlier list would pass for the end of this one.
    fillEnded_ = false;
    listedPosition_ = position;
    window_.ClearTileList();
    shownTiles_.clear();

    const std::vector<TTile*> tiles = FilteredTiles(node, filter_);
    // Tiles whose thumbnail is made already go into the list at once, up to
    // the first one still to be made; the rest follow from the worker in
    // order. A tile whose picture could not be fetched and is not there is
    // not listed.
    auto hopeless = [](const TTile* t) {
        // A tile that failed before gets another try once its picture file is there and not empty.
        return !t->thumbnailBitmap && t->failed && !tessavo::tilepicture::PictureFileExistsNotEmpty(t->picturePath);
    };
    // With A made, B hopeless, C still to make and D made, A is listed, B is skipped and the loop
    // stops at C with ready at 2. D waits for the worker although it is made, or it would come
    // before C.
    std::size_t ready = 0;
    for (; ready < tiles.size(); ++ready) {
        if (tiles[ready]->thumbnailBitmap)
            AddTileRow(tiles[ready], *tiles[ready]->thumbnailBitmap);
        else if (!hopeless(tiles[ready]))
            break;
    }
    if (ready == tiles.size()) return;

    std::vector<TTile*> rest(tiles.begin() + static_cast<std::ptrdiff_t>(ready), tiles.end());
    TilePictureJob job = TilePictureJob::Thumbnails(rest);
    // Such tiles keep their place in the job, because the callback finds its tile in rest by the
    // job's index.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i]->thumbnailBitmap || hopeless(rest[i])) job.tiles[i].picture.clear();  // nothing to make
    tileListBusy_ = true;
    window_.SetTileListBusy(true);
    fillJob_ = pictures_->Start(
        std::move(job),
        [this, rest](int i, const QImage& thumbnail, bool failed) {
            TTile* tile = rest[static_cast<std::size_t>(i)];
            // Remembered on the tile, so the next listing can leave it out without asking the
            // worker again.
            if (failed) tile->failed = true;
            // Made meanwhile on the GUI thread (a drop, a report): that one counts.
            if (!tile->thumbnailBitmap && !thumbnail.isNull())
                tile->thumbnailBitmap = std::make_unique<QImage>(thumbnail);
            if (!tile->thumbnailBitmap) return;
            pendingRows_.emplace_back(tile, *tile->thumbnailBitmap);
            if (!rowsTimer_->isActive()) rowsTimer_->start();
        },
        [this] {
            // Rows may still be waiting for the timer at this point; AddPendingRows then ends the
            // list after the last of them.
            fillEnded_ = true;
            if (pendingRows_.empty()) TileListDone();
        });
}

void TilesCommands::AddPendingRows() {
    QElapsedTimer clock;
    clock.start();
    // The clock is read before each row, so a slice ends after about 15 ms, later only by the row
    // in hand.
    while (!pendingRows_.empty() && clock.elapsed() < 15) {
        // The pair is moved out into a value of its own, so it outlives pop_front.
        const auto [tile, thumbnail] = std::move(pendingRows_.front());
        pendingRows_.pop_front();
        AddTileRow(tile, thumbnail);
    }
    if (!pendingRows_.empty())
        rowsTimer_->start();
    else if (fillEnded_)
        TileListDone();
}

void TilesCommands::AddTileRow(TTile* tile, const QImage& thumbnail) {
    // The tag is the index the tile is about to get, so it is taken before the push. Rows and
    // shownTiles_ must be cleared together, or tags would name other tiles.
    const int tag = static_cast<int>(shownTiles_.size());
    shownTiles_.push_back(tile);
    window_.AddTileListRow(Cp1250ToQString(tile->name), thumbnail, tag);
}

// May be called with no list being filled: the flag makes sure the window is told only when the
// busy pointer is on.
void TilesCommands::TileListDone() {
    fillJob_ = -1;
    if (tileListBusy_) {
        tileListBusy_ = false;
        window_.SetTileListBusy(false);
    }
}

bool TilesCommands::TileListFilling() const {
    // The worker may have finished while its rows still wait, and the list counts as filling until
    // they are in.
    return fillJob_ >= 0 && (pictures_->Running(fillJob_) || !pendingRows_.empty());
}

TTile* TilesCommands::GetShownTile(int tag) const {
    if (tag < 0 || tag >= static_cast<int>(shownTiles_.size())) return nullptr;
    return shownTiles_[static_cast<std::size_t>(tag)];
}

int TilesCommands::OfferTile(TTile* tile) {
    const auto at = std::find(shownTiles_.begin(), shownTiles_.end(), tile);
    if (at != shownTiles_.end()) return static_cast<int>(at - shownTiles_.begin());
    // Rows that arrive later take their tags from the grown size, so offering a tile while a list
    // fills does not upset them.
    shownTiles_.push_back(tile);
    return static_cast<int>(shownTiles_.size()) - 1;
}

void TilesCommands::SetBandTileAngles(float bottom, float middle, float top) {
    bandTileAngles_[0] = bottom;
    bandTileAngles_[1] = middle;
    bandTileAngles_[2] = top;
}

void TilesCommands::onTileAngleChange(float angle) {
    if (!View()) return;
    // The surface is looked up at the moment of the click, so the angle goes to what is selected
    // then.
    edits_.SetLayerTileAngle(services_.SelectedSurface(), angle);
}

}  // namespace tessavo::app
