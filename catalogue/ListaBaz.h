#pragma once
// The list of catalogue databases, read at every start from the catalogue
// server's configuration page (an INI file):
//
//   [MAIN]     COUNT, DEFAULTACTIVE, LOCALMAINDIR
//   [DB1] ...  NAME, HOST, REMOTEPATH, FILENAME, LOCALDIR, OFFLINE
//   [ETORDER1] ITEM1, ITEM2, ... (category order, up to the first empty item)
//
// One catalogue of the list is the active one; the download service takes its
// host, remote path and offline flag for every catalogue download.
//
// Threads: the list belongs to the GUI thread. Download workers read only the
// active catalogue's server (ActiveServer), under the list's own lock, which
// every change of the list's membership and active flags takes too; a list
// read from a configuration page is built apart and put in place whole. The
// fields of a catalogue are written before it joins a list, or while no
// download runs.
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class FlatTextParser;
class TListaBaz;

namespace tessavo::platform {
class IniFile;
}

class TParametryBaz {
public:
    explicit TParametryBaz(TListaBaz* owner = nullptr);
    ~TParametryBaz();
    TParametryBaz(const TParametryBaz&) = delete;
    TParametryBaz& operator=(const TParametryBaz&) = delete;

    // Makes this the active catalogue, creates its Database when missing and
    // makes that the current catalogue database.
    void Activate();

    TListaBaz* Owner = nullptr;                 // not owned
    std::unique_ptr<FlatTextParser> Database;   // created on the first activation
    bool Active = false;
    bool Offline = false;
    std::string Name;
    std::string Host;        // server host without scheme
    std::string RemotePath;  // path below the host, joined without separators
    std::string LocalDir;    // relative to the cache folder, ends with "/"
    std::string FileName;    // the catalogue's database file
    std::vector<std::string> EtOrder;
};

// What the download service takes of the active catalogue.
struct TCatalogueServer {
    std::string Host;
    std::string RemotePath;
    bool Offline = false;
};

class TListaBaz {
public:
    TListaBaz() = default;
    ~TListaBaz();
    TListaBaz(const TListaBaz&) = delete;
    TListaBaz& operator=(const TListaBaz&) = delete;

    // Appends a catalogue whose LocalDir is LocalMainDir; the only catalogue of
    // a list is activated at once.
    TParametryBaz* Add();
    void ClearAll();
    int Count() const;
    TParametryBaz* Item(int index) const;
    // The first catalogue whose Active is set, or null.
    TParametryBaz* GetActive() const;
    // Sets Active on that catalogue only; creates nothing.
    void SetActive(TParametryBaz* catalogue);
    // A copy of the active catalogue's server; none without an active one.
    // Safe from any thread.
    std::optional<TCatalogueServer> ActiveServer() const;
    // Puts these catalogues (made with this list as their owner) in place of
    // the old ones, which are destroyed: the first is activated with its
    // database, then catalogue number defaultActive (from 1, when there is
    // one) becomes the active one.
    void Replace(std::vector<std::unique_ptr<TParametryBaz>> catalogues, std::string localMainDir,
                 int defaultActive);

    std::string LocalMainDir;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TParametryBaz>> items_;
};

// The program's catalogue list (created by start-up) and the database of the
// catalogue activated last (null before the first activation, and again when
// that catalogue is destroyed).
extern TListaBaz* CatalogueList;
extern FlatTextParser* CurrentCatalogueDatabase;

// A configuration page that lists no catalogue, or that cannot be used.
class CatalogueConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most catalogue sections a configuration page may declare.
inline constexpr int kMaxCatalogues = 1000;

// Fetches host + path + name (host with or without "http://") into the cache
// folder and reads it into the list. Only a page that reads as a catalogue
// configuration (IsCatalogueConfiguration) is taken and kept as the copy for
// later starts; when the fetch fails or brings anything else (an error page
// served with status 200, a count of 0 or below), that saved copy is used
// instead. Without one: false (list unchanged) when nothing came, and
// CatalogueConfigurationError (list unchanged) when a page came that is no
// usable configuration (CatalogueConfigurationProblem).
bool LoadCatalogueConfiguration(TListaBaz* list, const std::string& host, const std::string& path,
                                const std::string& name);

// Why a page is no usable catalogue configuration, "" when it is one: a
// "COUNT" of 1 to kMaxCatalogues in "MAIN", exactly the sections DB1 to
// DB<COUNT>, and in each a NAME, a HOST and a LOCALDIR that no other
// catalogue shares (compared after making it safe, ignoring ASCII case).
std::string CatalogueConfigurationProblem(const tessavo::platform::IniFile& ini);
bool IsCatalogueConfiguration(const tessavo::platform::IniFile& ini);

// Steps 4 on of the above: the list from a configuration already read; throws
// CatalogueConfigurationError with the problem, leaving the list as it was,
// when the page is not a usable configuration.
void ReadCatalogueConfiguration(TListaBaz& list, const tessavo::platform::IniFile& ini);

// Where the copy of the last fetched configuration page is kept.
std::string SavedConfigurationName(const std::string& name);

// A folder value of the configuration page made safe to join below the cache
// folder: "\" becomes "/", drive letters, "." and ".." parts and leading
// slashes are dropped; blanks at both ends are removed.
std::string SanitiseCatalogueFolder(const std::string& value);
