// Browsing the tile catalogue: the tree in tree-view order, the selectors'
// items, the kind filters, the listed tiles with their thumbnails and the
// floor rotation buttons; the commands' life.
#include "app/commands/Tiles.h"

#include "app/commands/TilePictures.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "net/WorkerHooks.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

#include <cmath>
#include <limits>

namespace tessavo::app {

// ---- node list ----------------------------------------------------------------

void TTileNodeList::Clear() { entries_.clear(); }

TTileTreeNode* TTileNodeList::NodeAt(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(position)].node;
}

QString TTileNodeList::TextAt(int position) const {
    if (position < 0 || position >= Count()) return {};
    return entries_[static_cast<std::size_t>(position)].text;
}

int TTileNodeList::ParentPosition(int position) const {
    if (position < 0 || position >= Count()) return -1;
    return entries_[static_cast<std::size_t>(position)].parent;
}

TileTreeSink::Item TTileNodeList::ItemOf(int position) {
    return reinterpret_cast<Item>(static_cast<std::uintptr_t>(position) + 1);
}

int TTileNodeList::PositionOf(Item item) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(item)) - 1;
}

TileTreeSink::Item TTileNodeList::AddTopLevelItem(const QString& text, TTileTreeNode* node) {
    entries_.push_back({node, text, -1});
    return ItemOf(Count() - 1);
}

TileTreeSink::Item TTileNodeList::AddChildItem(Item parent, const QString& text, TTileTreeNode* node) {
    const int p = PositionOf(parent);
    // Children follow their parent's last descendant, so the list stays
    // depth first whatever order the items come in.
    int at = p + 1;
    while (at < Count()) {
        int up = entries_[static_cast<std::size_t>(at)].parent;
        while (up > p) up = entries_[static_cast<std::size_t>(up)].parent;
        if (up != p) break;
        ++at;
    }
    for (Entry& e : entries_)
        if (e.parent >= at) ++e.parent;
    entries_.insert(entries_.begin() + at, Entry{node, text, p});
    return ItemOf(at);
}

TileTreeSink::Item TTileNodeList::FindItem(const TTileTreeNode* node) const {
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<std::size_t>(i)].node == node) return ItemOf(i);
    return nullptr;
}

// ---- selector items, filters, keys ----------------------------------------------

std::vector<TTileComboItem> ProducerItems(const TTileNodeList& nodes) {
    std::vector<TTileComboItem> items;
    for (int i = 0; i < nodes.Count(); ++i) {
        const TTileTreeNode* node = nodes.NodeAt(i);
        if (node && node->GetParent() && !node->GetParent()->GetParent())
            items.push_back({Cp1250ToQString(node->GetData()->name), i});
    }
    return items;
}

std::vector<TTileComboItem> ChildItems(const TTileNodeList& nodes, int position, bool shortenNames) {
    std::vector<TTileComboItem> items;
    const TTileTreeNode* parent = nodes.NodeAt(position);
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
      lists_(lists), pictures_(std::make_unique<TilePictureWorkers>()) {
    if (!TilePictureWorkers::Program()) TilePictureWorkers::SetProgram(pictures_.get());
}

TilesCommands::~TilesCommands() {
    // The workers end before the tiles they were handed over may go.
    if (TilePictureWorkers::Program() == pictures_.get()) TilePictureWorkers::SetProgram(nullptr);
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
    TileListDone();
    // The tiles listed so far belonged to the catalogue that went.
    listedPosition_ = -1;
    shownTiles_.clear();
    window_.ClearTileList();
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
    listedPosition_ = position;
    window_.ClearTileList();
    shownTiles_.clear();

    const std::vector<TTile*> tiles = FilteredTiles(node, filter_);
    // Tiles whose thumbnail is made already go into the list at once, up to
    // the first one still to be made; the rest follow from the worker in
    // order. A tile whose picture could not be fetched and is not there is
    // not listed.
    auto hopeless = [](const TTile* t) {
        return !t->thumbnailBitmap && t->failed && !tessavo::tilepicture::PictureFileExistsNotEmpty(t->picturePath);
    };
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
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i]->thumbnailBitmap || hopeless(rest[i])) job.tiles[i].picture.clear();  // nothing to make
    tileListBusy_ = true;
    window_.SetTileListBusy(true);
    fillJob_ = pictures_->Start(
        std::move(job),
        [this, rest](int i, const QImage& thumbnail, bool failed) {
            TTile* tile = rest[static_cast<std::size_t>(i)];
            if (failed) tile->failed = true;
            // Made meanwhile on the GUI thread (a drop, a report): that one counts.
            if (!tile->thumbnailBitmap && !thumbnail.isNull())
                tile->thumbnailBitmap = std::make_unique<QImage>(thumbnail);
            if (tile->thumbnailBitmap) AddTileRow(tile, *tile->thumbnailBitmap);
        },
        [this] { TileListDone(); });
}

void TilesCommands::AddTileRow(TTile* tile, const QImage& thumbnail) {
    const int tag = static_cast<int>(shownTiles_.size());
    shownTiles_.push_back(tile);
    window_.AddTileListRow(Cp1250ToQString(tile->name), thumbnail, tag);
}

void TilesCommands::TileListDone() {
    fillJob_ = -1;
    if (tileListBusy_) {
        tileListBusy_ = false;
        window_.SetTileListBusy(false);
    }
}

bool TilesCommands::TileListFilling() const { return fillJob_ >= 0 && pictures_->Running(fillJob_); }

TTile* TilesCommands::GetShownTile(int tag) const {
    if (tag < 0 || tag >= static_cast<int>(shownTiles_.size())) return nullptr;
    return shownTiles_[static_cast<std::size_t>(tag)];
}

int TilesCommands::OfferTile(TTile* tile) {
    const auto at = std::find(shownTiles_.begin(), shownTiles_.end(), tile);
    if (at != shownTiles_.end()) return static_cast<int>(at - shownTiles_.begin());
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
    edits_.SetLayerTileAngle(services_.SelectedSurface(), angle);
}

}  // namespace tessavo::app
