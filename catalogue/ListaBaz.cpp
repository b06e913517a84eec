#include "catalogue/ListaBaz.h"

#include <filesystem>
#include <system_error>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/FlatTextParser.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/codepage/CodePage.h"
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
    std::error_code ec;
    const fs::path temp = to.parent_path() / (to.filename().string() + ".copying");
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, to, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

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
    items_.push_back(std::make_unique<TParametryBaz>(this));
    TParametryBaz* added = items_.back().get();
    if (items_.size() == 1) added->Activate();
    return added;
}

void TListaBaz::ClearAll() { items_.clear(); }

TParametryBaz* TListaBaz::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

TParametryBaz* TListaBaz::GetActive() const {
    for (const auto& item : items_)
        if (item->Active) return item.get();
    return nullptr;
}

void TListaBaz::SetActive(TParametryBaz* catalogue) {
    for (const auto& item : items_) item->Active = item.get() == catalogue;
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

void ReadCatalogueConfiguration(TListaBaz& list, const tessavo::platform::IniFile& ini) {
    const int count = ini.ReadInteger("MAIN", "COUNT", 0);
    if (count == 0)
        throw CatalogueConfigurationError(
            "Brak baz danych w pliku konfiguracyjnym! Sprawd\xC5\xBA kodowanie znak\xC3\xB3w w pliku.");
    if (count > kMaxCatalogues)
        throw CatalogueConfigurationError("The catalogue configuration lists " + std::to_string(count) +
                                          " catalogues; at most " + std::to_string(kMaxCatalogues) +
                                          " are accepted.");
    list.ClearAll();
    const int defaultActive = ini.ReadInteger("MAIN", "DEFAULTACTIVE", 1);
    list.LocalMainDir = WithDelimiter(SanitiseCatalogueFolder(ini.ReadString("MAIN", "LOCALMAINDIR")));

    for (int n = 1; n <= count; ++n) {
        TParametryBaz* catalogue = list.Add();
        const std::string db = "DB" + std::to_string(n);
        catalogue->Name = ini.ReadString(db, "NAME");
        catalogue->Host = ini.ReadString(db, "HOST");
        catalogue->RemotePath = ini.ReadString(db, "REMOTEPATH");
        catalogue->FileName = ini.ReadString(db, "FILENAME");
        catalogue->LocalDir =
            WithDelimiter(list.LocalMainDir + SanitiseCatalogueFolder(ini.ReadString(db, "LOCALDIR")));
        catalogue->Offline = ini.ReadBool(db, "OFFLINE", false);
        if (n == defaultActive) list.SetActive(catalogue);

        const std::string order = "ETORDER" + std::to_string(n);
        for (int i = 1;; ++i) {
            std::string item = ini.ReadString(order, "ITEM" + std::to_string(i));
            if (item.empty()) break;
            catalogue->EtOrder.push_back(std::move(item));
        }
    }
}

bool LoadCatalogueConfiguration(TListaBaz* list, const std::string& host, const std::string& path,
                                const std::string& name) {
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
    const bool fetched =
        CatalogueDownloadAddress(address, local, true) && tessavo::platform::FileExistsNotEmpty(local);
    if (!fetched) {
        // Without the server, start from the page of the last start that got it.
        if (tessavo::platform::FileExistsNotEmpty(saved) && CopyReplacing(saved, local)) {
            tessavo::platform::Trace("catalogue", "configuration page not fetched; using the saved copy");
        } else if (!tessavo::platform::FileExistsNotEmpty(local)) {
            return false;
        }
    }

    tessavo::platform::IniFile ini(local);
    ReadCatalogueConfiguration(*list, ini);
    // Only a page that gave a list becomes the copy for starts without the server.
    if (fetched) CopyReplacing(local, saved);
    return true;
}
