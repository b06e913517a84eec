#pragma once
// Tile catalogue managers: they turn the tile catalogue's tag-format database
// into the producer / collection / tile tree.
//
//   TTilesManager                   owns the database, the tree and the callbacks
//   TTilesManager_DatabaseVersion1  builds the tree from "base_info",
//                                   "t_collections" and "tiles"
//   TTilesManagerCustom2            first opens the database file from the local folder
//   TTilesManagerCustom3            first downloads that file as the "TILESDB"
//                                   section of the server's configuration says
//
// Numbers and dates in the catalogue are read in one fixed format, not in the
// user's locale, since the files come from a server: integers are decimal
// (optional sign, blanks around them allowed); prices take "." or "," as their
// decimal separator; the date of the last change is ISO 8601
// ("2024-05-01", "2024-05-01 10:20" or "2024-05-01T10:20:30").
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/FlatTextParser.h"
#include "catalogue/TileTree.h"

// Callbacks of a catalogue load. Texts are translation texts 74 ("Loading tiles
// database..."), 75 ("Finished"), 76 ("Tiles database has not been loaded!")
// and 77 ("Loading available tiles database...").
using TTilesStartCallback = std::function<void(int32_t minimum, int32_t maximum, const QString& text)>;
using TTilesProgressCallback = std::function<void(int32_t position, const QString& text)>;
using TTilesFinishCallback = std::function<void(const QString& text)>;

class TTilesManager {
public:
    TTilesManager() = default;
    virtual ~TTilesManager();
    TTilesManager(const TTilesManager&) = delete;
    TTilesManager& operator=(const TTilesManager&) = delete;

    // True when a tree was built.
    virtual bool LoadDatabase() = 0;

    // The tree; an empty one is made when there is none.
    TTileTree* GetTileTree();
    bool HasTileTree() const { return tree_ != nullptr; }
    // The tree's tiles by name, made with the tree when a load builds it
    // (empty without one, and for a tree made empty by GetTileTree).
    const TTileIndex& TileIndex() const { return index_; }
    FlatTextParserCustom1* Database() const { return database_.get(); }

    void SetOnStart(TTilesStartCallback callback) { onStart_ = std::move(callback); }
    // Kept for the owner; the loads of these managers report no progress.
    void SetOnProgress(TTilesProgressCallback callback) { onProgress_ = std::move(callback); }
    void SetOnFinish(TTilesFinishCallback callback) { onFinish_ = std::move(callback); }

    // Why the last load built no tree (empty after a successful load).
    const std::string& LastError() const { return lastError_; }

protected:
    void ReportStart(int textNumber);
    void ReportFinish(int textNumber);

    std::unique_ptr<TTileTree> tree_;
    TTileIndex index_;  // of tree_: set and cleared with it
    std::unique_ptr<FlatTextParserCustom1> database_;
    TTilesStartCallback onStart_;
    TTilesProgressCallback onProgress_;
    TTilesFinishCallback onFinish_;
    std::string lastError_;
};

class TTilesManager_DatabaseVersion1 : public TTilesManager {
public:
    TTilesManager_DatabaseVersion1();
    ~TTilesManager_DatabaseVersion1() override;
    bool LoadDatabase() override;

    // Bounds on what one catalogue may make of its rows, so that duplicated
    // numbers cannot multiply the tree without end.
    static constexpr int kMaxNestingDepth = 256;

    std::filesystem::path baseFolder;        // local folder of the database file
    std::string databaseFileName;            // Windows-1250
    std::filesystem::path picturesFolder;    // local folder of the tile pictures
    std::string remotePicturesFolder;        // server path of the pictures
    std::string remoteHost;                  // picture server
    QDateTime lastChange;                    // "LAST_CHANGES" of "base_info"
    int32_t topLevelLimit = 1;               // rows whose "PARENTID" is below it hang under the root

protected:
    // The database reader's idle work while a large file is still being
    // inflated: the tree is begun with what has been read (the collections once
    // their table is whole, then the tile rows as they come); LoadDatabase
    // finishes it, or builds it anew when the text it saw was not the one loaded.
    void WhileReading();

private:
    struct Columns;
    struct Build;
    void AddNestedCollections(TTileTreeNode* node, int32_t parentId, const Columns& c, int depth);
    void StartTree(Build& b);
    // Makes the tiles of the tile rows up to (not including) upTo; before the
    // last call it stops early rather than pass the bound the rows so far allow.
    void TakeTileRows(Build& b, int upTo, bool last);
    void FillNodeData(TTileTreeNode* node, int row, int32_t id, const Columns& c);
    std::unique_ptr<Build> build_;
    size_t nodeCount_ = 0;
    size_t nodeLimit_ = 0;
    size_t tileCount_ = 0;
    size_t tileLimit_ = 0;
};

class TTilesManagerCustom2 : public TTilesManager_DatabaseVersion1 {
public:
    bool LoadDatabase() override;
};

struct TTilesManagerCustom3OnlineBaseParameters {
    std::string name;
    std::string host;
    std::string remoteDataPath;
    std::string remotePicturesPath;
    std::filesystem::path localFolder;
    std::string fileName;       // on the server
    std::string localFileName;  // in the local folder
    bool offline = false;
};

class TTilesManagerCustom3 : public TTilesManagerCustom2 {
public:
    TTilesManagerCustom3();
    bool LoadDatabase() override;

    TTilesManagerCustom3OnlineBaseParameters& OnlineParameters() { return *online_; }
    const TTilesManagerCustom3OnlineBaseParameters& OnlineParameters() const { return *online_; }
    // Takes parameters read earlier (a reload without the configuration file).
    void SetOnlineParameters(const TTilesManagerCustom3OnlineBaseParameters& parameters);

    // Why the last load's download did not renew the local catalogue (empty when
    // it did, or when nothing was to be downloaded); the load then goes on with
    // the local copy.
    const std::string& DownloadError() const { return downloadError_; }

private:
    std::unique_ptr<TTilesManagerCustom3OnlineBaseParameters> online_;
    std::string downloadError_;
};

// Reads the "TILESDB" section of the server's catalogue configuration, which the
// catalogue list saved in the temporary folder under configFileName, and deletes
// that file. False when the file is missing or its file name is not a plain file
// name; `error` then says why. The local folder is made safe as the catalogue
// list makes its folders (it stays below the cache folder). The host and the
// configuration path are the ones the page was fetched with; they are not used.
bool ReadOnlineBaseParameters(TTilesManagerCustom3& manager, const std::string& host,
                              const std::string& configPath, const std::string& configFileName,
                              std::string* error = nullptr);

namespace tessavo::tiles {
// "t_collections" / "tiles" number reading, as the managers do it (exposed for tests).
int32_t ReadInteger(std::string_view text);             // 0 when not an integer
bool ReadStrictInteger(std::string_view text, int32_t& value);
// A price with "," or "." as its decimal separator; 0 when it does not read.
float ReadPrice(std::string_view text);
QDateTime ReadCatalogueDate(std::string_view text);     // invalid when not a date
// A relative path from a catalogue or configuration value that stays below its
// folder ("\" taken as "/"); empty when the value is absolute or climbs out.
std::filesystem::path SafeRelativePath(std::string_view windows1250);
// The same appended to a native path text; false (out unchanged) when unsafe.
bool AppendSafeRelative(std::string& out, std::string_view windows1250);
// The two halves of it: the check, and the appending of a checked value.
bool IsSafeRelative(std::string_view windows1250);
void AppendRelative(std::string& out, std::string_view windows1250);
}  // namespace tessavo::tiles
