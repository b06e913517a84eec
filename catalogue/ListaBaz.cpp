#include "catalogue/ListaBaz.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/FlatTextParser.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ini/IniFile.h"
#include "platform/trace/Trace.h"

namespace fs = std::filesystem;

TListaBaz* CatalogueList = nullptr;
FlatTextParser* CurrentCatalogueDatabase = nullptr;

namespace {

std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string WithDelimiter(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Copies a file through a temporary file beside the target, so the target is
// either the old or the complete new file.
bool CopyReplacing(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return tessavo::platform::ReplaceFileWith(to, bytes, 0600);
}

const char* const kNoCataloguesMessage =
    "Brak baz danych w pliku konfiguracyjnym! Sprawd\xC5\xBA kodowanie znak\xC3\xB3w w pliku.";

}  // namespace

// --- TParametryBaz ---

TParametryBaz::TParametryBaz(TListaBaz* owner) : Owner(owner) {
    if (owner) LocalDir = owner->LocalMainDir;
}

TParametryBaz::~TParametryBaz() {
    // Nobody may keep reading a database that goes away with its catalogue.
    if (Database && CurrentCatalogueDatabase == Database.get()) CurrentCatalogueDatabase = nullptr;
}

void TParametryBaz::Activate() {
    if (Owner)
        Owner->SetActive(this);
    else
        Active = true;
    if (!Database) Database = std::make_unique<FlatTextParser>();
    CurrentCatalogueDatabase = Database.get();
}

// --- TListaBaz ---

TListaBaz::~TListaBaz() { ClearAll(); }

TParametryBaz* TListaBaz::Add() {
    TParametryBaz* added = nullptr;
    bool only = false;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::make_unique<TParametryBaz>(this));
        added = items_.back().get();
        only = items_.size() == 1;
    }
    if (only) added->Activate();
    return added;
}

void TListaBaz::ClearAll() {
    std::vector<std::unique_ptr<TParametryBaz>> old;
    {
        std::lock_guard lock(mutex_);
        old.swap(items_);
    }
}

int TListaBaz::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

TParametryBaz* TListaBaz::Item(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

TParametryBaz* TListaBaz::GetActive() const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_)
        if (item->Active) return item.get();
    return nullptr;
}

void TListaBaz::SetActive(TParametryBaz* catalogue) {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_) item->Active = item.get() == catalogue;
}

std::optional<TCatalogueServer> TListaBaz::ActiveServer() const {
    std::lock_guard lock(mutex_);
    for (const auto& item : items_)
        if (item->Active) return TCatalogueServer{item->Host, item->RemotePath, item->Offline};
    return std::nullopt;
}

void TListaBaz::Replace(std::vector<std::unique_ptr<TParametryBaz>> catalogues, std::string localMainDir,
                        int defaultActive) {
    {
        std::lock_guard lock(mutex_);
        catalogues.swap(items_);
        LocalMainDir = std::move(localMainDir);
    }
    catalogues.clear();  // the old catalogues, outside the lock
    // As if added one by one: the first becomes active with its database,
    // then the default one becomes the active one.
    if (TParametryBaz* first = Item(0)) first->Activate();
    // Any number may come from the page: one outside 1 to the count keeps the first.
    if (defaultActive >= 1 && defaultActive <= Count())
        if (TParametryBaz* preferred = Item(defaultActive - 1)) SetActive(preferred);
}

// --- configuration ---

std::string SanitiseCatalogueFolder(const std::string& value) {
    std::string text = TrimBlanks(value);
    for (char& c : text)
        if (c == '\\') c = '/';
    std::string out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t next = text.find('/', pos);
        if (next == std::string::npos) next = text.size();
        std::string part = text.substr(pos, next - pos);
        pos = next + 1;
        const bool drive = part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]));
        if (part.empty() || part == "." || part == ".." || drive) continue;
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::string SavedConfigurationName(const std::string& name) { return name + ".saved"; }

std::string CatalogueConfigurationProblem(const tessavo::platform::IniFile& ini) {
    const int count = ini.ReadInteger("MAIN", "COUNT", 0);
    // A negative count lists no catalogue either; the list stays as it was.
    if (count <= 0) return kNoCataloguesMessage;
    if (count > kMaxCatalogues)
        return "The catalogue configuration lists " + std::to_string(count) + " catalogues; at most " +
               std::to_string(kMaxCatalogues) + " are accepted.";
    // The count must be the catalogue sections the page holds: DB1 to DB<count>, no more.
    int sections = 0;
    for (const std::string& section : ini.ReadSections()) {
        const std::string upper = tessavo::platform::UpperAscii(section);
        if (upper.size() < 3 || upper.compare(0, 2, "DB") != 0 ||
            upper.find_first_not_of("0123456789", 2) != std::string::npos)
            continue;
        ++sections;
        const std::string digits = upper.substr(2);
        const bool inRange = digits.size() <= 4 && digits[0] != '0' && std::stoi(digits) <= count;
        if (!inRange)
            return "The catalogue configuration lists " + std::to_string(count) + " catalogues but holds a section " +
                   section.substr(0, 40) + ".";
    }
    if (sections != count)
        return "The catalogue configuration lists " + std::to_string(count) + " catalogues but holds " +
               std::to_string(sections) + " catalogue sections.";
    // Each catalogue names itself and its server, and keeps its files apart.
    const std::string localMainDir = WithDelimiter(SanitiseCatalogueFolder(ini.ReadString("MAIN", "LOCALMAINDIR")));
    std::set<std::string> folders;
    for (int n = 1; n <= count; ++n) {
        const std::string db = "DB" + std::to_string(n);
        if (TrimBlanks(ini.ReadString(db, "NAME")).empty())
            return "Catalogue " + std::to_string(n) + " of the configuration has no name.";
        if (TrimBlanks(ini.ReadString(db, "HOST")).empty())
            return "Catalogue " + std::to_string(n) + " of the configuration has no host.";
        const std::string folder = SanitiseCatalogueFolder(ini.ReadString(db, "LOCALDIR"));
        if (folder.empty())
            return "Catalogue " + std::to_string(n) + " of the configuration has no folder of its own.";
        if (!folders.insert(tessavo::platform::LowerAscii(localMainDir + folder)).second)
            return "Catalogue " + std::to_string(n) + " of the configuration shares its folder " + folder +
                   " with another catalogue.";
    }
    return {};
}

bool IsCatalogueConfiguration(const tessavo::platform::IniFile& ini) { return CatalogueConfigurationProblem(ini).empty(); }

void ReadCatalogueConfiguration(TListaBaz& list, const tessavo::platform::IniFile& ini) {
    const std::string problem = CatalogueConfigurationProblem(ini);
    if (!problem.empty()) throw CatalogueConfigurationError(problem);
    const int count = ini.ReadInteger("MAIN", "COUNT", 0);
    const int defaultActive = ini.ReadInteger("MAIN", "DEFAULTACTIVE", 1);
    const std::string localMainDir = WithDelimiter(SanitiseCatalogueFolder(ini.ReadString("MAIN", "LOCALMAINDIR")));

    // Built apart and put in place whole: a download worker may read the
    // active catalogue's server meanwhile.
    std::vector<std::unique_ptr<TParametryBaz>> catalogues;
    for (int n = 1; n <= count; ++n) {
        auto catalogue = std::make_unique<TParametryBaz>(&list);
        const std::string db = "DB" + std::to_string(n);
        catalogue->Name = ini.ReadString(db, "NAME");
        catalogue->Host = ini.ReadString(db, "HOST");
        catalogue->RemotePath = ini.ReadString(db, "REMOTEPATH");
        catalogue->FileName = ini.ReadString(db, "FILENAME");
        catalogue->LocalDir = WithDelimiter(localMainDir + SanitiseCatalogueFolder(ini.ReadString(db, "LOCALDIR")));
        catalogue->Offline = ini.ReadBool(db, "OFFLINE", false);

        const std::string order = "ETORDER" + std::to_string(n);
        for (int i = 1;; ++i) {
            std::string item = ini.ReadString(order, "ITEM" + std::to_string(i));
            if (item.empty()) break;
            catalogue->EtOrder.push_back(std::move(item));
        }
        catalogues.push_back(std::move(catalogue));
    }
    list.Replace(std::move(catalogues), localMainDir, defaultActive);
}

bool LoadCatalogueConfiguration(TListaBaz* list, const std::string& host, const std::string& path,
                                const std::string& name) {
    using tessavo::platform::FileExistsNotEmpty;
    using tessavo::platform::IniFile;
    if (!list) return false;
    // The page name is also the local file name: it stays in the cache folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return false;
    const fs::path folder = GetTempDirectoryPath();
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path local = folder / tessavo::PathFromAnsi(name);
    const fs::path saved = folder / tessavo::PathFromAnsi(SavedConfigurationName(name));

    const std::string address = JoinAddress(host, path + name);
    const bool fetched = CatalogueDownloadAddress(address, local, true, TDownloadKind::Page) && FileExistsNotEmpty(local);
    if (fetched) {
        const IniFile page(local);
        if (IsCatalogueConfiguration(page)) {
            ReadCatalogueConfiguration(*list, page);
            // Only a page that gave a list becomes the copy for starts without it.
            CopyReplacing(local, saved);
            return true;
        }
        tessavo::platform::Trace("catalogue", "the configuration page lists no catalogue");
    }
    // Without a usable page, start from the page of the last start that had one.
    if (FileExistsNotEmpty(saved) && IsCatalogueConfiguration(IniFile(saved)) && CopyReplacing(saved, local)) {
        tessavo::platform::Trace("catalogue", "configuration page not usable; using the saved copy");
        ReadCatalogueConfiguration(*list, IniFile(local));
        return true;
    }
    // A page came but lists nothing: say so (throws, the list unchanged).
    if (fetched) ReadCatalogueConfiguration(*list, IniFile(local));
    return false;
}
