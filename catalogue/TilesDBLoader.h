#pragma once
// The program-wide owner of the tile catalogue: creates the catalogue manager,
// loads the catalogue, passes the manager's start, progress and finish reports
// on, fills a tree view with the producer / collection tree, finds tiles by
// their names and owns the record of which tile each 3D layer carries.
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "catalogue/TilesManager.h"


namespace tessavo {

// What TTilesDBLoader::FillTreeView fills: the main window implements it with
// its tree control. An item is an opaque handle of the view (never null).
class TileTreeSink {
public:
    using Item = void*;
    virtual ~TileTreeSink() = default;
    virtual Item AddTopLevelItem(const QString& text, TTileTreeNode* node) = 0;
    virtual Item AddChildItem(Item parent, const QString& text, TTileTreeNode* node) = 0;
    // The first item of the view (in view order) whose data is node, or null.
    virtual Item FindItem(const TTileTreeNode* node) const = 0;
};

}  // namespace tessavo

class TTilesDBLoader {
public:
    // The one loader, made on the first call.
    static TTilesDBLoader* Instance();
    // Destroys the one loader (end of the program, tests).
    static void DestroyInstance();

    TTilesDBLoader();
    ~TTilesDBLoader();
    TTilesDBLoader(const TTilesDBLoader&) = delete;
    TTilesDBLoader& operator=(const TTilesDBLoader&) = delete;

    // Loads the tile catalogue with a new manager; true when a tree was built.
    // The online parameters are read from the saved catalogue configuration the
    // first time and kept, so a later reload needs the file no more. Without any
    // parameters (no configuration was ever saved) the fatal handler runs.
    bool LoadTilesDatabase();

    void SetOnStart(TTilesStartCallback callback);
    void SetOnProgress(TTilesProgressCallback callback);
    void SetOnFinish(TTilesFinishCallback callback);

    // The configuration page the catalogue list was fetched with (host, path
    // "/config/" and file name); only the file name is used here. By default
    // the catalogue server settings of settings.ini.
    void SetConfigurationSource(std::string host, std::string path, std::string fileName);
    // What happens when the configuration is missing: by default text 96
    // ("Database unavailable") in an information box, then the process ends.
    void SetFatalHandler(std::function<void(const std::string& why)> handler);

    // The manager's tree, or null without a loaded catalogue.
    TTileTree* GetTileTree();
    TTilesManagerCustom3* GetManager() const { return manager_.get(); }

    // Adds the tree to the view (or the view given last when null); the caller
    // clears the view before.
    void FillTreeView(tessavo::TileTreeSink* view);

    // The first tile (depth first) of that name in a collection and producer of
    // those names; empty collection or producer names match any. ASCII letters
    // compare without regard to case. Found through the catalogue's index
    // (TTilesManager::TileIndex), not by a walk of the tree.
    TTile* FindTile(const std::string& tileName, const std::string& collectionName,
                    const std::string& producerName);

private:
    // Adds node and its subtree; parentItem is the item just made for its
    // parent, or null.
    static void FillTreeNode(tessavo::TileTreeSink& view, TTileTreeNode& node, tessavo::TileTreeSink::Item parentItem);

    std::unique_ptr<TTilesManagerCustom3> manager_;
    tessavo::TileTreeSink* treeView_ = nullptr;
    TTilesStartCallback onStart_;
    TTilesProgressCallback onProgress_;
    TTilesFinishCallback onFinish_;

    bool haveSource_ = false;
    std::string configHost_, configPath_, configFileName_;
    std::unique_ptr<TTilesManagerCustom3OnlineBaseParameters> online_;  // read once, kept
    std::function<void(const std::string&)> fatal_;
};
