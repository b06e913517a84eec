#pragma once
// How the catalogues fetch their files. The download module (net/) fills this
// struct once at start-up (tessavo::net::ConnectCatalogueDownloads); tests put
// their own functions in its place. Every function fetches into the local
// file and says whether a good file arrived; none throws.
//
// Addresses and paths are the catalogue's Windows-1250 text; the download
// module encodes them (UTF-8, percent-encoded) the one way the server expects.
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

// What a download fetches, for its limits of size and time. ByName decides by
// the local file's extension: ".dwx" a model, ".zip" an archive, ".jpg",
// ".jpeg", ".jpgx", ".png" and ".bmp" a picture, anything else a database.
enum class TDownloadKind { ByName, Page, Database, Model, Archive, Picture };
TDownloadKind DownloadKindOf(const std::filesystem::path& localFile);

// Whether a person waits for a file. Transfers stay one at a time; one that
// someone waits for (the default: catalogue lists and databases, the tile
// catalogue, a dragged element's model, the models and pictures of the room
// being opened or shown) takes its turn before any fetched ahead of need (the
// colour schemes' pictures while the start window offers them), and one
// fetched ahead of need steps aside when one someone waits for is asked for
// meanwhile (TFetchAhead).
enum class TFetchNeed { Waited, Ahead };

struct TCatalogueDownloads {
    // A path below the active catalogue's server folder. force: also when no
    // catalogue host is known yet.
    std::function<bool(const std::string& path, const std::filesystem::path& localFile, bool force,
                       TDownloadKind kind)>
        Download{};
    // A whole address ("http://..." or a host followed by its path).
    std::function<bool(const std::string& address, const std::filesystem::path& localFile, bool force,
                       TDownloadKind kind)>
        DownloadAddress{};
    // host + path from a server other than the active catalogue's (the online
    // tile catalogue and its pictures).
    std::function<bool(const std::string& host, const std::string& path, const std::filesystem::path& localFile,
                       TDownloadKind kind)>
        DownloadFrom{};
    // Runs `job` on a worker of the download module and returns at once:
    // the jobs someone waits for in the order they were handed over, then
    // those fetched ahead of need (TFetchNeed). Unset: there is no such worker.
    std::function<void(std::function<void()> job, TFetchNeed need)> Later{};
};

// Puts the functions in place (an empty struct: nothing can be fetched).
// Safe while other threads download: a call in progress finishes with the
// functions it started with.
void SetCatalogueDownloads(TCatalogueDownloads downloads);

// The path on the catalogue server of a cached file: `folder` (the
// catalogue's text, ending in "/") followed by the file's name as
// Windows-1250 text. Cached files carry native (UTF-8) names; every download
// of a cached file builds its server path here, so that the name is converted
// once and encoded once, by the download module.
std::string CatalogueRemotePath(const std::string& folder, const std::filesystem::path& localFile);

// "http://" + host + rest, joined without separators; a host that already
// names its scheme ("http://" or "https://", any case) keeps it.
std::string JoinAddress(const std::string& host, const std::string& rest);

// A stop request for the downloads of one thread (a download worker's): once
// cancelled, the transfer running under it ends at once and every later
// download under it fails without a transfer. A cancelled download is no
// failure of the file: callers do not mark the file as unobtainable.
class TDownloadCancel {
public:
    // From any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // What ends the transfer running under the token now (the download
    // module sets it around each transfer, and clears it with an empty one);
    // called at once when the token is already cancelled.
    void SetAbort(std::function<void()> abort);

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> abort_;
};

// Makes `token` the calling thread's for the life of the object.
class TScopedDownloadCancel {
public:
    explicit TScopedDownloadCancel(TDownloadCancel* token);
    ~TScopedDownloadCancel();
    TScopedDownloadCancel(const TScopedDownloadCancel&) = delete;
    TScopedDownloadCancel& operator=(const TScopedDownloadCancel&) = delete;

private:
    TDownloadCancel* previous_;
};

// The calling thread's token (null: none), and whether it was cancelled.
TDownloadCancel* CurrentDownloadCancel();
bool DownloadCancelled();

// Marks the downloads of a thread as fetched ahead of need while a
// TScopedFetchAhead holds it. The download module asks it to step aside when
// a transfer someone waits for is asked for while it holds or waits for its
// turn: its transfer ends at once (the cached copy stays as it was), every
// later download under it fails without a transfer, and whoever asked for
// the file asks again later. Stepping aside is no failure of the file.
class TFetchAhead {
public:
    // Any thread.
    void StepAside() { steppedAside_.store(true); }
    bool SteppedAside() const { return steppedAside_.load(); }

private:
    std::atomic<bool> steppedAside_{false};
};

class TScopedFetchAhead {
public:
    explicit TScopedFetchAhead(TFetchAhead* token);
    ~TScopedFetchAhead();
    TScopedFetchAhead(const TScopedFetchAhead&) = delete;
    TScopedFetchAhead& operator=(const TScopedFetchAhead&) = delete;

private:
    TFetchAhead* previous_;
};

// The calling thread's mark (null: its downloads are waited for), and
// whether it was asked to step aside.
TFetchAhead* CurrentFetchAhead();
bool FetchSteppedAside();

// Nothing on the GUI thread of a program with windows
// (tessavo::platform::OnGuiThread(GuiApp::WithWindows)) may wait for a
// transfer: the download module refuses one asked for there, and the
// catalogue asks for what it lacks with CatalogueFetchLater instead.
//
// Asks for a file that the caller (the GUI thread) must not wait for:
// `fetch` runs on the download module's worker after what was asked for
// before it, and says whether the file arrived. A `key` (the local file, as a
// rule) is asked for once while it waits, and once its fetch has failed not
// again in this run. True when the fetch is (or already was) on its way;
// false when it failed before or nothing can fetch it, and the caller then
// takes the file as unobtainable.
//
// A fetch ahead of need that steps aside is asked for again (the key keeps
// waiting). A key waiting ahead of need that someone now waits for (a
// picture fetched while the start window offered it, that the room shows)
// goes on as waited for: a fetch of it under way steps aside and is made
// again in the turn of what is waited for.
bool CatalogueFetchLater(const std::string& key, std::function<bool()> fetch,
                         TFetchNeed need = TFetchNeed::Waited);
// Where a key asked for with CatalogueFetchLater stands.
enum class TFetchLaterState { NotAsked, Waiting, Arrived, Failed };
TFetchLaterState CatalogueFetchLaterState(const std::string& key);
// A person asks for a file again whose fetch failed (a drag of an element
// whose model did not come): the failure is forgotten, so that the next
// CatalogueFetchLater for the key fetches it once more. Nothing for a key
// that waits, has arrived or was never asked for.
void CatalogueFetchLaterAskAgain(const std::string& key);
// Told on the GUI thread when fetches asked for with CatalogueFetchLater
// have ended (arrived or failed): once for all that ended since the last
// time, so that a scene is redrawn once per batch, not once per file.
int AddFetchedLaterListener(std::function<void()> listener);
void RemoveFetchedLaterListener(int id);
// How many keys are waiting for their fetch, and whether the listeners have
// yet to hear of one that ended (tests wait for both to be none).
int CatalogueFetchesPending();
// Forgets every key (tests).
void ResetFetchLater();

// The three calls; false when the function is not set, or the calling
// thread's downloads were cancelled or stepped aside.
bool CatalogueDownload(const std::string& path, const std::filesystem::path& localFile, bool force = false,
                       TDownloadKind kind = TDownloadKind::ByName);
bool CatalogueDownloadAddress(const std::string& address, const std::filesystem::path& localFile,
                              bool force = false, TDownloadKind kind = TDownloadKind::ByName);
bool CatalogueDownloadFrom(const std::string& host, const std::string& path,
                           const std::filesystem::path& localFile, TDownloadKind kind = TDownloadKind::ByName);
