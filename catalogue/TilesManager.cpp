#include "catalogue/TilesManager.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <limits>
#include <unordered_map>
#include <system_error>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/DatabaseCheck.h"
#include "catalogue/ListaBaz.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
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
    // The common case, a few plain digits, without the general reading.
    if (!text.empty() && text.size() <= 9) {
        int32_t v = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned d = static_cast<unsigned char>(text[i]) - unsigned('0');
            if (d > 9) break;
            v = v * 10 + static_cast<int32_t>(d);
        }
        if (i == text.size()) return v;
    }
    int32_t v = 0;
    return ReadStrictInteger(text, v) ? v : 0;
}

float ReadPrice(std::string_view text) {
    // The common case, digits with at most one "," or "." among them: the digits
    // as a whole number over a power of ten are exact, and one division rounds
    // correctly, as the general reading does.
    if (!text.empty() && text.size() <= 15) {
        uint64_t digits = 0;
        int decimals = -1;
        bool plain = true;
        for (const char ch : text) {
            const unsigned d = static_cast<unsigned char>(ch) - unsigned('0');
            if (d <= 9) {
                digits = digits * 10 + d;
                if (decimals >= 0) ++decimals;
            } else if ((ch == ',' || ch == '.') && decimals < 0) {
                decimals = 0;
            } else {
                plain = false;
                break;
            }
        }
        static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool hasDigit = text.size() > 1 || decimals < 0;  // not a lone separator
        if (plain && hasDigit)
            return static_cast<float>(static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals]);
    }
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

bool IsSafeRelative(std::string_view windows1250) {
    if (windows1250.empty() || windows1250.front() == '/' || windows1250.front() == '\\') return false;
    // ".." as a whole component climbs out of the folder.
    size_t start = 0;
    for (size_t i = 0; i <= windows1250.size(); ++i) {
        if (i == windows1250.size() || windows1250[i] == '/' || windows1250[i] == '\\') {
            if (i - start == 2 && windows1250[start] == '.' && windows1250[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    return true;
}

void AppendRelative(std::string& out, std::string_view windows1250) {
    const size_t at = out.size();
    bool plain = true;  // ASCII without "\\": appended as it stands
    for (const char ch : windows1250) plain = plain && static_cast<unsigned char>(ch) < 0x80 && ch != '\\';
    if (plain) {
        out.append(windows1250);
        return;
    }
    out.append(tessavo::Cp1250ToUtf8(windows1250));  // file names are UTF-8
    for (size_t i = at; i < out.size(); ++i) {
        if (out[i] == '\\') out[i] = '/';
    }
}

bool AppendSafeRelative(std::string& out, std::string_view windows1250) {
    if (!IsSafeRelative(windows1250)) return false;
    AppendRelative(out, windows1250);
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

// A tree being built, perhaps begun while the file was still being read.
struct TTilesManager_DatabaseVersion1::Build {
    // A node that takes tiles, with the sort keys of the tiles it was given.
    struct Target {
        TTileTreeNode* node;
        std::vector<TTileTreeNode::NameKey> keys;
    };
    uint32_t generation = 0;          // of the database text it was built from
    bool failed = false;              // went wrong while reading: built anew after the load
    std::unique_ptr<TTileTree> tree;  // null until the collections are in it
    Columns c;
    std::vector<Target> targets;
    std::unordered_map<int32_t, std::vector<size_t>> byId;
    int tiles = -1;    // the tile table, once its columns are known
    int nextRow = 0;   // the first tile row not taken yet
};

TTilesManager_DatabaseVersion1::TTilesManager_DatabaseVersion1()
    : baseFolder(std::filesystem::path(GetExeDirectory()) / "BRWTILES_PL" / ""),
      picturesFolder(baseFolder / "TILESPICT" / ""),
      lastChange(QDateTime::currentDateTime()) {}

TTilesManager_DatabaseVersion1::~TTilesManager_DatabaseVersion1() = default;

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
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 10) return false;
    if (digits.front() == '0' && (digits.size() > 1 || negative)) return false;  // "007", "-0"
    int64_t v = 0;
    for (const char ch : digits) {
        const unsigned d = static_cast<unsigned char>(ch) - unsigned('0');
        if (d > 9) return false;
        v = v * 10 + d;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

void collectNodes(TTileTreeNode* node, std::vector<TTileTreeNode*>& nodes,
                  std::unordered_map<int32_t, std::vector<size_t>>& byId) {
    byId[node->GetData()->id].push_back(nodes.size());
    nodes.push_back(node);
    for (const auto& child : node->Children()) collectNodes(child.get(), nodes, byId);
}

}  // namespace

void TTilesManager_DatabaseVersion1::StartTree(Build& b) {
    // The collections: t_collections is selected (with rows) by the caller.
    FlatTextParserCustom1& db = *database_;
    Columns& c = b.c;
    b.tree = std::make_unique<TTileTree>();
    db.SortRowsByColumn("PARENTID", false);
    c.id = db.ColumnIndex("ID");
    c.parentId = db.ColumnIndex("PARENTID");
    c.name = db.ColumnIndex("NAME");
    c.producer = db.ColumnIndex("PRODUCER");
    TTileTreeNode* root = b.tree->GetRoot();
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
    std::vector<TTileTreeNode*> nodes;
    collectNodes(root, nodes, b.byId);
    for (TTileTreeNode* node : nodes) b.targets.push_back(Build::Target{node, {}});
    tileCount_ = 0;
}

void TTilesManager_DatabaseVersion1::TakeTileRows(Build& b, int upTo, bool last) {
    // Each tile row belongs to every node whose key (the decimal text of its
    // data id) equals the row's "COLLECTION". The rows are taken in table order
    // (as they lie in the text, so the reads stay close together) and their
    // nodes found by number; each node sorts its tiles by name at the end.
    // One thread does it: threads that fill fresh memory at the same time were
    // measured slower here, not faster.
    const FlatTextParserCustom1& db = *database_;
    Columns& c = b.c;
    if (b.tiles < 0) {
        const int table = db.FindTable("tiles");
        if (table < 0 || db.TableCompleteRecords(table) < 1) return;
        b.tiles = table;
        c.collection = db.TableColumnIndex(table, "COLLECTION");
        c.picture = db.TableColumnIndex(table, "PICTURE");
        c.tileName = db.TableColumnIndex(table, "NAME");
        c.tileId = db.TableColumnIndex(table, "ID");
        c.x = db.TableColumnIndex(table, "X");
        c.y = db.TableColumnIndex(table, "Y");
        c.price = db.TableColumnIndex(table, "PRICE");
        c.type = db.TableColumnIndex(table, "TYPE");
        c.countingMethod = db.TableColumnIndex(table, "COUNTING_METHOD");
        c.pictureFolder = (picturesFolder / "").native();
    }
    // The bound on the tiles follows the table's rows; before its end only the
    // rows so far count, and the work stops short of passing that bound.
    const size_t rows = static_cast<size_t>(last ? db.TableRecordCount(b.tiles) : upTo);
    tileLimit_ = 16 * rows + 1024;
    const int table = b.tiles;
    for (int& row = b.nextRow; row < upTo; ++row) {
        const std::string_view picture = db.TableCell(table, row, c.picture);
        if (picture.empty()) continue;
        int32_t key = 0;
        if (!canonicalInteger(db.TableCell(table, row, c.collection), key)) continue;
        const auto found = b.byId.find(key);
        if (found == b.byId.end()) continue;
        if (!IsSafeRelative(picture)) continue;  // a name that would leave the folder makes no tile
        if (!last && tileCount_ + found->second.size() > tileLimit_) return;
        for (const size_t index : found->second) {
            if (++tileCount_ > tileLimit_) throw CatalogueError("tile catalogue is too large");
            Build::Target& target = b.targets[index];
            TTile* tile = target.node->AddTile();
            tile->name.assign(db.TableCell(table, row, c.tileName));
            target.keys.push_back(TTileTreeNode::MakeNameKey(tile->name));
            tile->id = ReadInteger(db.TableCell(table, row, c.tileId));
            tile->width = ReadInteger(db.TableCell(table, row, c.x));
            tile->height = ReadInteger(db.TableCell(table, row, c.y));
            tile->type = ReadInteger(db.TableCell(table, row, c.type));
            tile->countingMethod = ReadInteger(db.TableCell(table, row, c.countingMethod));
            tile->price = ReadPrice(db.TableCell(table, row, c.price));
            std::string full;
            full.reserve(c.pictureFolder.size() + picture.size());  // one allocation when the name is ASCII
            full = c.pictureFolder;
            AppendRelative(full, picture);
            tile->SetPicturePath(TTilePicturePath(std::move(full)));
            tile->SetRemoteSource(remoteHost, remotePicturesFolder);
        }
    }
}

void TTilesManager_DatabaseVersion1::WhileReading() {
    FlatTextParserCustom1& db = *database_;
    if (!build_ || build_->generation != db.Generation()) {
        build_ = std::make_unique<Build>();
        build_->generation = db.Generation();
    }
    Build& b = *build_;
    if (b.failed) return;
    try {
        if (!b.tree) {
            // the collections once their table is whole (a later one has begun),
            // and only when the tiles follow them
            const int collections = db.FindTable("t_collections");
            if (collections < 0 || collections + 1 >= db.TableCount() || db.FindTable("tiles") < 0) return;
            if (!db.SelectTable("t_collections") || db.RowCount() == 0) {
                db.ClearSelection();
                b.failed = true;  // the load reports it
                return;
            }
            StartTree(b);
        }
        if (b.tiles < 0 && db.FindTable("tiles") < 0) return;
        const int tiles = b.tiles >= 0 ? b.tiles : db.FindTable("tiles");
        TakeTileRows(b, db.TableCompleteRecords(tiles), false);
    } catch (...) {
        // whatever went wrong happens again, and is reported, when the tree is
        // built after the load
        db.ClearSelection();
        b.failed = true;
    }
}

bool TTilesManager_DatabaseVersion1::LoadDatabase() {
    tree_.reset();
    index_ = TTileIndex();
    lastError_.clear();
    std::unique_ptr<Build> b = std::move(build_);
    if (!database_) {
        lastError_ = "no tile database file";
        return false;
    }
    FlatTextParserCustom1& db = *database_;
    if (!db.Loaded()) {
        lastError_ = FlatTextParser::ErrorText(db.LastError());
        return false;
    }
    if (!b || b->generation != db.Generation() || b->failed) {
        b = std::make_unique<Build>();
        b->generation = db.Generation();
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
    try {
        if (!b->tree) {
            if (!db.SelectTable("t_collections") || db.RowCount() == 0) {
                db.ClearSelection();
                lastError_ = "the database has no collections";
                return false;
            }
            StartTree(*b);
        }
        const int tiles = b->tiles >= 0 ? b->tiles : db.FindTable("tiles");
        if (tiles >= 0 && db.TableRecordCount(tiles) > 0) TakeTileRows(*b, db.TableRecordCount(tiles), true);
        for (Build::Target& t : b->targets) t.node->SortTiles(std::move(t.keys));
        TTileTreeNode* root = b->tree->GetRoot();
        root->GetData()->name = catalogueName;
        b->tree->Prune(root);
        b->tree->SortChildren(TCompareByNameAsc(), root);
    } catch (const CatalogueError& e) {
        db.ClearSelection();
        lastError_ = e.what();
        return false;
    }
    tree_ = std::move(b->tree);
    // Made here, on the load's thread, once for the catalogue: every look-up
    // of a tile by its name goes through it.
    index_ = TTileIndex(*tree_->GetRoot());
    return true;
}

// ---------------------------------------------------------------- custom 2

bool TTilesManagerCustom2::LoadDatabase() {
    ReportStart(kTextLoadingAvailable);
    database_.reset();
    std::error_code ec;
    const std::filesystem::path named =
        databaseFileName.empty() ? std::filesystem::path() : baseFolder / tessavo::PathFromAnsi(databaseFileName);
    // The tree is begun while a large file is still being inflated.
    if (!named.empty() && std::filesystem::is_regular_file(named, ec)) {
        database_ = std::make_unique<FlatTextParserCustom1>();
        database_->SetIdleWork([this] { WhileReading(); });
        database_->LoadDatabaseFile(named);
    } else {
        // Any "*.db" file of the folder; the first by name, so the choice is stable.
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(baseFolder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (tessavo::platform::EqualsAsciiNoCase(ext, ".db") && it->is_regular_file(ec))
                found.push_back(it->path());
        }
        if (!found.empty()) {
            std::sort(found.begin(), found.end());
            database_ = std::make_unique<FlatTextParserCustom1>();
            database_->SetIdleWork([this] { WhileReading(); });
            database_->LoadDatabaseFile(found.front());
        }
    }
    if (database_) database_->SetIdleWork({});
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
