#include "catalogue/TilesManager.h"

#include <charconv>
#include <stdexcept>
#include <exception>
#include <thread>
#include <unordered_map>
#include <system_error>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/DatabaseCheck.h"
#include "catalogue/ListaBaz.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/ini/IniFile.h"
#include "resources/Tlumaczenie.h"

namespace {

constexpr int kTextLoadingTiles = 74;
constexpr int kTextFinished = 75;
constexpr int kTextNotLoaded = 76;
constexpr int kTextLoadingAvailable = 77;

// "PŁYTKI" in Windows-1250: the root's name when the catalogue names none.
const char* const kDefaultCatalogueName = "P\xA3YTKI";

// A catalogue that cannot be read as a tree; ends the load cleanly.
struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string_view trimBlanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

}  // namespace

namespace tessavo::tiles {

bool ReadStrictInteger(std::string_view text, int32_t& value) {
    text = trimBlanks(text);
    // One sign at most: "+-3" is not a number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

int32_t ReadInteger(std::string_view text) {
    int32_t v = 0;
    return ReadStrictInteger(text, v) ? v : 0;
}

float ReadPrice(std::string_view text) {
    // First with "," taken as the decimal separator; when that gives no value of
    // at least 0, the text as it stands (0 when it does not read).
    char small[64];
    std::string large;
    char* buf = small;
    if (text.size() > sizeof small) {
        large.assign(text);
        buf = large.data();
    } else {
        std::copy(text.begin(), text.end(), small);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (buf[i] == ',') buf[i] = '.';
    }
    double v = 0;
    if (ReadFixedNumber(std::string_view(buf, text.size()), v) && v >= 0) return static_cast<float>(v);
    return ReadFixedNumber(text, v) ? static_cast<float>(v) : 0.0f;
}

QDateTime ReadCatalogueDate(std::string_view text) {
    text = trimBlanks(text);
    if (text.size() < 10) return {};
    QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (s.size() > 10 && s[10] == QLatin1Char(' ')) s[10] = QLatin1Char('T');
    QDateTime d = QDateTime::fromString(s, Qt::ISODate);
    if (!d.isValid() && s.size() == 10) {
        const QDate date = QDate::fromString(s, Qt::ISODate);
        if (date.isValid()) d = date.startOfDay();
    }
    return d;
}

bool AppendSafeRelative(std::string& out, std::string_view windows1250) {
    if (windows1250.empty() || windows1250.front() == '/' || windows1250.front() == '\\') return false;
    // ".." as a whole component climbs out of the folder.
    size_t start = 0;
    for (size_t i = 0; i <= windows1250.size(); ++i) {
        if (i == windows1250.size() || windows1250[i] == '/' || windows1250[i] == '\\') {
            if (i - start == 2 && windows1250[start] == '.' && windows1250[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    const size_t at = out.size();
    bool ascii = true;
    for (const char ch : windows1250) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii)
        out.append(windows1250);
    else
        out.append(tessavo::Cp1250ToUtf8(windows1250));  // file names are UTF-8
    for (size_t i = at; i < out.size(); ++i) {
        if (out[i] == '\\') out[i] = '/';
    }
    return true;
}

std::filesystem::path SafeRelativePath(std::string_view windows1250) {
    std::string out;
    if (!AppendSafeRelative(out, windows1250)) return {};
    return std::filesystem::path(std::move(out));
}

}  // namespace tessavo::tiles

using namespace tessavo::tiles;

// ---------------------------------------------------------------- TTilesManager

TTilesManager::~TTilesManager() = default;

TTileTree* TTilesManager::GetTileTree() {
    if (!tree_) tree_ = std::make_unique<TTileTree>();
    return tree_.get();
}

void TTilesManager::ReportStart(int textNumber) {
    if (onStart_) onStart_(0, 1, _TLUM.GetText(textNumber));
}

void TTilesManager::ReportFinish(int textNumber) {
    if (onFinish_) onFinish_(_TLUM.GetText(textNumber));
}

// ---------------------------------------------------------------- version 1

struct TTilesManager_DatabaseVersion1::Columns {
    // "t_collections"
    int id = -1, parentId = -1, name = -1, producer = -1;
    // "tiles"
    int collection = -1, picture = -1, tileName = -1, tileId = -1, x = -1, y = -1, price = -1, type = -1,
        countingMethod = -1;
    std::string pictureFolder;  // picturesFolder as bytes, with a trailing "/"
};

TTilesManager_DatabaseVersion1::TTilesManager_DatabaseVersion1()
    : baseFolder(std::filesystem::path(GetExeDirectory()) / "BRWTILES_PL" / ""),
      picturesFolder(baseFolder / "TILESPICT" / ""),
      lastChange(QDateTime::currentDateTime()) {}

void TTilesManager_DatabaseVersion1::FillNodeData(TTileTreeNode* node, int row, int32_t id, const Columns& c) {
    TTileTreeNodeData* d = node->GetData();
    d->name.assign(database_->FieldView(c.name, row));
    d->producer.assign(database_->FieldView(c.producer, row));
    d->id = id;
}

void TTilesManager_DatabaseVersion1::AddNestedCollections(TTileTreeNode* node, int32_t parentId, const Columns& c,
                                                          int depth) {
    if (depth > kMaxNestingDepth) throw CatalogueError("collections are nested too deeply");
    const std::string key = std::to_string(parentId);
    FlatTextParserCustom1& db = *database_;
    const std::string parentColumn(db.ColumnName(c.parentId < 0 ? 0 : c.parentId));
    for (int row = db.FindFirst(parentColumn, key, false); row != -1; row = db.FindNext(row, key)) {
        int32_t id = 0;
        if (!ReadStrictInteger(db.FieldView(c.id, row), id))
            throw CatalogueError("collection row " + std::to_string(db.RowPosition(row) + 1) +
                                 " has an ID that is not a whole number");
        bool onPath = false;
        for (const TTileTreeNode* a = node->GetParent(); a && !onPath; a = a->GetParent())
            onPath = a->GetData()->id == id;
        if (onPath) continue;  // a loop in the parent numbers
        if (++nodeCount_ > nodeLimit_) throw CatalogueError("collection tree is too large");
        TTileTreeNode* child = node->AddChildWithId(id);
        FillNodeData(child, row, id, c);
        AddNestedCollections(child, id, c, depth + 1);
    }
}

namespace {

// The number whose decimal text is exactly `text` (no sign other than a leading
// "-", no leading zeros, no blanks): only such a text equals a node's key.
bool canonicalInteger(std::string_view text, int32_t& value) {
    if (text.empty() || text.size() > 11) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    char buf[16];
    auto [end, ec2] = std::to_chars(buf, buf + sizeof buf, value);
    return ec2 == std::errc() && std::string_view(buf, static_cast<size_t>(end - buf)) == text;
}

// A node that takes tiles, with the sort keys of the tiles it was given.
struct TileTarget {
    TTileTreeNode* node;
    std::vector<TTileTreeNode::NameKey> keys;
};

void collectNodes(TTileTreeNode* node, std::vector<TileTarget>& targets,
                  std::unordered_map<int32_t, std::vector<size_t>>& byId) {
    byId[node->GetData()->id].push_back(targets.size());
    targets.push_back(TileTarget{node, {}});
    for (const auto& child : node->Children()) collectNodes(child.get(), targets, byId);
}

}  // namespace

void TTilesManager_DatabaseVersion1::AddTiles(TTileTreeNode* root, const Columns& c) {
    // Each tile row belongs to every node whose key (the decimal text of its
    // data id) equals the row's "COLLECTION". The rows are read once, in table
    // order, and the nodes found by number; each node sorts its tiles by name
    // afterwards.
    std::vector<TileTarget> targets;
    std::unordered_map<int32_t, std::vector<size_t>> byId;
    collectNodes(root, targets, byId);
    FlatTextParserCustom1& db = *database_;
    const int rows = db.RowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string_view picture = db.FieldView(c.picture, row);
        if (picture.empty()) continue;
        int32_t key = 0;
        if (!canonicalInteger(db.FieldView(c.collection, row), key)) continue;
        const auto found = byId.find(key);
        if (found == byId.end()) continue;
        std::string full;
        full.reserve(c.pictureFolder.size() + picture.size());  // one allocation when the name is ASCII
        full = c.pictureFolder;
        if (!AppendSafeRelative(full, picture)) continue;  // a name that would leave the folder makes no tile
        TTilePicturePath picturePath(std::move(full));
        for (const size_t target : found->second) {
            if (++tileCount_ > tileLimit_) throw CatalogueError("tile catalogue is too large");
            TileTarget& t = targets[target];
            TTile* tile = t.node->AddTile();
            tile->name.assign(db.FieldView(c.tileName, row));
            t.keys.push_back(TTileTreeNode::MakeNameKey(tile->name));
            tile->id = ReadInteger(db.FieldView(c.tileId, row));
            tile->width = ReadInteger(db.FieldView(c.x, row));
            tile->height = ReadInteger(db.FieldView(c.y, row));
            tile->type = ReadInteger(db.FieldView(c.type, row));
            tile->countingMethod = ReadInteger(db.FieldView(c.countingMethod, row));
            tile->price = ReadPrice(db.FieldView(c.price, row));
            if (found->second.size() == 1)
                tile->SetPicturePath(std::move(picturePath));  // the usual case: one node per number
            else
                tile->SetPicturePath(picturePath);
            tile->SetRemoteSource(remoteHost, remotePicturesFolder);
        }
    }
    // The nodes sort apart from each other: a large catalogue sorts the first
    // half of its tiles on a second thread.
    const auto sortRange = [&targets](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) targets[i].node->SortTiles(std::move(targets[i].keys));
    };
    size_t split = 0;
    if (tileCount_ >= 32 * 1024) {
        for (size_t half = 0; split < targets.size() && half < tileCount_ / 2; ++split)
            half += targets[split].keys.size();
    }
    std::exception_ptr error;
    {
        std::jthread helper;
        if (split > 0) {
            helper = std::jthread([&] {
                try {
                    sortRange(0, split);
                } catch (...) {
                    error = std::current_exception();
                }
            });
        }
        sortRange(split, targets.size());
    }
    if (error) std::rethrow_exception(error);
}

bool TTilesManager_DatabaseVersion1::LoadDatabase() {
    tree_.reset();
    lastError_.clear();
    if (!database_) {
        lastError_ = "no tile database file";
        return false;
    }
    FlatTextParserCustom1& db = *database_;
    if (!db.Loaded()) {
        lastError_ = FlatTextParser::ErrorText(db.LastError());
        return false;
    }
    std::string catalogueName = kDefaultCatalogueName;
    if (db.SelectTable("base_info")) {
        if (db.RowCount() > 0) {
            catalogueName = db.FieldText("BASE_NAME", 0);
            const QDateTime d = ReadCatalogueDate(db.FieldText("LAST_CHANGES", 0));
            lastChange = d.isValid() ? d : QDateTime::currentDateTime();
        }
        db.ClearSelection();
    }
    if (!db.SelectTable("t_collections") || db.RowCount() == 0) {
        db.ClearSelection();
        lastError_ = "the database has no collections";
        return false;
    }

    Columns c;
    tree_ = std::make_unique<TTileTree>();
    try {
        db.SortRowsByColumn("PARENTID", false);
        c.id = db.ColumnIndex("ID");
        c.parentId = db.ColumnIndex("PARENTID");
        c.name = db.ColumnIndex("NAME");
        c.producer = db.ColumnIndex("PRODUCER");
        TTileTreeNode* root = tree_->GetRoot();
        root->GetData()->name = catalogueName;
        const int rows = db.RowCount();
        // Each row belongs under one node unless numbers repeat; duplicated
        // numbers may multiply rows, within bounds.
        nodeCount_ = 0;
        nodeLimit_ = 16 * static_cast<size_t>(rows) + 1024;
        for (int row = 0; row < rows; ++row) {
            const int32_t id = ReadInteger(db.FieldView(c.id, row));
            const int32_t parent = ReadInteger(db.FieldView(c.parentId, row));
            if (parent >= topLevelLimit) continue;
            if (++nodeCount_ > nodeLimit_) throw CatalogueError("collection tree is too large");
            TTileTreeNode* child = root->AddChildWithId(id);
            FillNodeData(child, row, id, c);
            AddNestedCollections(child, id, c, 2);
        }
        db.ClearSelection();

        if (db.SelectTable("tiles") && db.RowCount() > 0) {
            c.collection = db.ColumnIndex("COLLECTION");
            c.picture = db.ColumnIndex("PICTURE");
            c.tileName = db.ColumnIndex("NAME");
            c.tileId = db.ColumnIndex("ID");
            c.x = db.ColumnIndex("X");
            c.y = db.ColumnIndex("Y");
            c.price = db.ColumnIndex("PRICE");
            c.type = db.ColumnIndex("TYPE");
            c.countingMethod = db.ColumnIndex("COUNTING_METHOD");
            c.pictureFolder = (picturesFolder / "").native();
            tileCount_ = 0;
            tileLimit_ = 16 * static_cast<size_t>(db.RowCount()) + 1024;
            AddTiles(root, c);
        }
        db.ClearSelection();
        tree_->Prune(root);
        tree_->SortChildren(TCompareByNameAsc(), root);
    } catch (const CatalogueError& e) {
        db.ClearSelection();
        tree_.reset();
        lastError_ = e.what();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- custom 2

bool TTilesManagerCustom2::LoadDatabase() {
    ReportStart(kTextLoadingAvailable);
    database_.reset();
    std::error_code ec;
    const std::filesystem::path named =
        databaseFileName.empty() ? std::filesystem::path() : baseFolder / tessavo::PathFromAnsi(databaseFileName);
    if (!named.empty() && std::filesystem::is_regular_file(named, ec)) {
        database_ = std::make_unique<FlatTextParserCustom1>();
        database_->LoadDatabaseFile(named);
    } else {
        // Any "*.db" file of the folder; the first by name, so the choice is stable.
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(baseFolder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext.size() == 3 && ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'b' &&
                it->is_regular_file(ec))
                found.push_back(it->path());
        }
        if (!found.empty()) {
            std::sort(found.begin(), found.end());
            database_ = std::make_unique<FlatTextParserCustom1>();
            database_->LoadDatabaseFile(found.front());
        }
    }
    const bool result = TTilesManager_DatabaseVersion1::LoadDatabase();
    ReportFinish(result ? kTextFinished : kTextNotLoaded);
    return result;
}

// ---------------------------------------------------------------- custom 3

TTilesManagerCustom3::TTilesManagerCustom3() : online_(std::make_unique<TTilesManagerCustom3OnlineBaseParameters>()) {
    online_->localFolder = baseFolder;
}

void TTilesManagerCustom3::SetOnlineParameters(const TTilesManagerCustom3OnlineBaseParameters& parameters) {
    *online_ = parameters;
    baseFolder = online_->localFolder;
    picturesFolder = online_->localFolder / "TILESPICT" / "";
}

bool TTilesManagerCustom3::LoadDatabase() {
    downloadError_.clear();
    remotePicturesFolder = online_->remotePicturesPath;
    remoteHost = online_->host;
    databaseFileName = online_->localFileName;
    if (!online_->offline) {
        ReportStart(kTextLoadingTiles);
        // Without a file name there is nothing to fetch.
        if (!online_->fileName.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(online_->localFolder, ec);
            const std::filesystem::path target = online_->localFolder / tessavo::PathFromAnsi(online_->localFileName);
            // Fetched beside the catalogue and put in its place only when it
            // reads as a tile catalogue: an error page served with status 200
            // must not replace a good catalogue.
            std::filesystem::path part = target;
            part += ".part";
            std::filesystem::remove(part, ec);
            if (CatalogueDownloadFrom(online_->host, online_->remoteDataPath + online_->fileName, part,
                                      TDownloadKind::Database)) {
                // Whole (not a prefix of a catalogue cut short) and with collections.
                FlatTextParser check;
                if (IsWholeTagDatabase(part) && check.LoadDatabaseFile(part) && check.SelectTable("t_collections") &&
                    check.RowCount() > 0) {
                    std::filesystem::rename(part, target, ec);
                    if (ec) downloadError_ = "cannot replace " + target.string() + ": " + ec.message();
                } else {
                    downloadError_ = "the downloaded tile catalogue is not usable";
                }
            } else {
                downloadError_ = "the tile catalogue could not be downloaded";
            }
            std::filesystem::remove(part, ec);
        }
        ReportFinish(kTextFinished);
    }
    return TTilesManagerCustom2::LoadDatabase();
}

// ---------------------------------------------------------------- configuration

bool ReadOnlineBaseParameters(TTilesManagerCustom3& manager, const std::string& /*host*/,
                              const std::string& /*configPath*/, const std::string& configFileName,
                              std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::filesystem::path temp = GetTempDirectoryPath();
    const std::filesystem::path file = temp / tessavo::PathFromAnsi(configFileName);
    std::error_code ec;
    if (configFileName.empty() || !std::filesystem::is_regular_file(file, ec))
        return fail("the catalogue configuration " + file.string() + " is missing");

    const tessavo::platform::IniFile ini(file);
    TTilesManagerCustom3OnlineBaseParameters p;
    p.name = ini.ReadString("TILESDB", "NAME");
    p.host = ini.ReadString("TILESDB", "HOST");
    p.remoteDataPath = ini.ReadString("TILESDB", "REMOTEDATAPATH");
    p.remotePicturesPath = ini.ReadString("TILESDB", "REMOTEPICTURESPATH");
    p.fileName = ini.ReadString("TILESDB", "FILENAME");
    p.localFileName = p.fileName;
    p.offline = ini.ReadBool("TILESDB", "OFFLINE", false);

    // Both names come from the server: they must stay inside the cache folder.
    // The folder is made safe as the catalogue folders of the same page are.
    const std::string localDir = SanitiseCatalogueFolder(ini.ReadString("TILESDB", "LOCALDIR"));
    const std::filesystem::path relative = tessavo::PathFromAnsi(localDir);
    if (!p.fileName.empty()) {
        const std::filesystem::path name = SafeRelativePath(p.fileName);
        if (name.empty() || name.has_parent_path() || name == "." || p.fileName.find('\\') != std::string::npos)
            return fail("FILENAME \"" + p.fileName + "\" is not a plain file name");
    }
    p.localFolder = (temp / relative) / "";
    manager.SetOnlineParameters(p);
    // Read once: the catalogue list keeps its own copy of the page for starts
    // without the server, and the loader keeps these values for reloads.
    std::filesystem::remove(file, ec);
    if (error) error->clear();
    return true;
}
