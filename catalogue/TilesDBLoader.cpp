/*
 * Loads the tile catalogue through a manager and serves the result to look-ups and to a tree view.
 * LoadTilesDatabase finds the configuration, hands its parameters and the stored callbacks to a
 * new manager, and keeps that manager only when its load succeeds. Until then GetTileTree and
 * FindTile give null and FillTreeView adds nothing.
 */
#include "catalogue/TilesDBLoader.h"

#include <cstdlib>

#include "catalogue/CatalogueServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/trace/Trace.h"
#include "platform/ui/MessageBox.h"

namespace {

std::unique_ptr<TTilesDBLoader>& instanceSlot() {
    static std::unique_ptr<TTilesDBLoader> instance;
    return instance;
}

// Does not return. The reason goes to the trace only; the message box is not given it.
void defaultFatal(const std::string& why) {
    tessavo::platform::Trace("tiles", "tile catalogue: " + why);
    tessavo::ui::InformationBox(96, tessavo::ui::kDefaultCaption);
    std::exit(EXIT_FAILURE);
}

}  // namespace

TTilesDBLoader* TTilesDBLoader::Instance() {
    auto& slot = instanceSlot();
    if (!slot) {
        tessavo::platform::Trace("tiles", "Create TTilesDBLoader instance.");
        slot = std::make_unique<TTilesDBLoader>();
    }
    return slot.get();
}

// Pointers obtained from Instance() are invalid after this; the next Instance() call makes a new
// loader with the default fatal handler.
void TTilesDBLoader::DestroyInstance() { instanceSlot().reset(); }

TTilesDBLoader::TTilesDBLoader() : fatal_(defaultFatal) {}

TTilesDBLoader::~TTilesDBLoader() = default;

void TTilesDBLoader::SetConfigurationSource(std::string host, std::string path, std::string fileName) {
    configHost_ = std::move(host);
    configPath_ = std::move(path);
    configFileName_ = std::move(fileName);
    haveSource_ = true;
}

void TTilesDBLoader::SetFatalHandler(std::function<void(const std::string&)> handler) {
    // An empty handler brings back the default, since calling an empty std::function would throw.
    fatal_ = handler ? std::move(handler) : std::function<void(const std::string&)>(defaultFatal);
}

void TTilesDBLoader::SetOnStart(TTilesStartCallback callback) {
    onStart_ = std::move(callback);
    // The stored callback serves managers made by later loads; one that is already there has to be
    // told directly.
    if (manager_) manager_->SetOnStart(onStart_);
}

void TTilesDBLoader::SetOnProgress(TTilesProgressCallback callback) {
    onProgress_ = std::move(callback);
    if (manager_) manager_->SetOnProgress(onProgress_);
}

void TTilesDBLoader::SetOnFinish(TTilesFinishCallback callback) {
    onFinish_ = std::move(callback);
    if (manager_) manager_->SetOnFinish(onFinish_);
}

bool TTilesDBLoader::LoadTilesDatabase() {
    // Runs for the first load at most, as SetConfigurationSource sets haveSource_; a source given
    // by the caller beforehand takes precedence.
    if (!haveSource_) {
        // The page the catalogue list was fetched from (settings.ini).
        const auto s = tessavo::catalogue::ReadCatalogueServerSettings();
        SetConfigurationSource(s.ServerRoot(), tessavo::catalogue::CatalogueServerSettings::kConfigPath,
                               s.configPage);
    }
    // The old manager goes first, so a failed load leaves no catalogue rather than the previous
    // one.
    manager_.reset();
    auto manager = std::make_unique<TTilesManagerCustom3>();
    std::string why;
    if (ReadOnlineBaseParameters(*manager, configHost_, configPath_, configFileName_, &why)) {
        online_ = std::make_unique<TTilesManagerCustom3OnlineBaseParameters>(manager->OnlineParameters());
    } else if (online_) {
        // The configuration was read by an earlier load: use what it said.
        manager->SetOnlineParameters(*online_);
    } else {
        fatal_(why);
        return false;  // when the handler lets the program go on
    }
    // Set before LoadDatabase so that they are in place while it runs. manager_ is still null
    // during that time, so a callback that asks GetTileTree gets null.
    manager->SetOnStart(onStart_);
    manager->SetOnProgress(onProgress_);
    manager->SetOnFinish(onFinish_);
    if (!manager->LoadDatabase()) return false;
    manager_ = std::move(manager);
    return true;
}

TTileTree* TTilesDBLoader::GetTileTree() { return manager_ ? manager_->GetTileTree() : nullptr; }

// Adds the node's item, then its children's. The node's address is passed with each item, and
// FindItem is asked for a parent by that address.
void TTilesDBLoader::FillTreeNode(tessavo::TileTreeSink& view, TTileTreeNode& node,
                                  tessavo::TileTreeSink::Item parentItem) {
    QString text = tessavo::Cp1250ToQString(node.GetData()->name);
    tessavo::TileTreeSink::Item item = nullptr;
    if (!node.GetParent()) {
        item = view.AddTopLevelItem(text, &node);
    } else {
        // The view may hold items of its own before ours: it is asked first,
        // as the first matching item of the view wins; else the parent's
        // item made just now.
        tessavo::TileTreeSink::Item parent = view.FindItem(node.GetParent());
        if (!parent) parent = parentItem;
        if (parent) {
            // A collection "Roma" with 12 tiles shows as "Roma (12)"; the 3 extra characters
            // reserved are the space and the two brackets.
            if (node.HasTiles()) {
                const QString count = QString::number(node.TileCount());
                text.reserve(text.size() + count.size() + 3);
                text.append(QLatin1String(" (")).append(count).append(QLatin1Char(')'));
            }
            item = view.AddChildItem(parent, text, &node);
        }
    }
    // `item` is still null when no parent was found; the children then depend on FindItem alone.
    for (const auto& child : node.Children()) FillTreeNode(view, *child, item);
}

void TTilesDBLoader::FillTreeView(tessavo::TileTreeSink* view) {
    // Null refills the view given last, so that view must still exist. A new view is remembered
    // only once there is a tree to show.
    if (!view && !treeView_) return;
    TTileTree* tree = GetTileTree();
    if (!tree) return;
    if (view) treeView_ = view;
    // Depth first, a node before its children (the tree's nesting is bounded
    // when it is read).
    FillTreeNode(*treeView_, *tree->GetRoot(), nullptr);
}

TTile* TTilesDBLoader::FindTile(const std::string& tileName, const std::string& collectionName,
                                const std::string& producerName) {
    // Both tests come before TileIndex(), so the index is asked for only when a tree exists.
    if (!manager_ || !manager_->HasTileTree()) return nullptr;
    return manager_->TileIndex().Find(tileName, collectionName, producerName);
}
