#pragma once
// How the catalogues fetch their files. The download module (net/) fills this
// struct once at start-up (tessavo::net::ConnectCatalogueDownloads); tests put
// their own functions in its place. Every function fetches into the local
// file and says whether a good file arrived; none throws.
//
// Addresses and paths are the catalogue's Windows-1250 text; the download
// module encodes them (UTF-8, percent-encoded) the one way the server expects.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/thread/Cancel.h"

// What a download fetches, for its limits of size and time. ByName decides by
// the local file's extension: ".dwx" a model, ".zip" an archive, ".jpg",
// ".jpeg", ".jpgx", ".png" and ".bmp" a picture, anything else a database.
enum class TDownloadKind { ByName, Page, Database, Model, Archive, Picture };
TDownloadKind DownloadKindOf(const std::filesystem::path& localFile);

// How much a person needs a file, in the order its transfer takes its turn
// (transfers stay one at a time):
//   Asked  what a person asked for by a click or a drag, or waits for to go
//          on (the default of every download: catalogue lists and databases,
//          the tile catalogue, a category's listing, the colour and texture
//          previews, the designer's lists, a dragged element's model);
//   Shown  what the room shows, which draws a plain colour meanwhile (the
//          pictures and models of the room being built, opened or shown);
//   Ahead  what is fetched ahead of need (the colour schemes' pictures while
//          the start window offers them), which nothing shows yet.
// A transfer of a lower class steps aside when one of a higher class is
// asked for meanwhile (TFetchMark).
enum class TFetchNeed { Asked, Shown, Ahead };
// "asked", "shown", "ahead": for trace lines.
const char* FetchNeedName(TFetchNeed need);

// Where a job for the download module's worker goes in its order: by its
// class, and within what the room shows by the room that asked for it (one
// asked for by a room built or opened later goes first: the person has left
// the earlier one). A job whose transfer gave its turn to others when it
// had received nothing for a while (TFetchMark::Yielded) is not one that
// those make give their turn back, so that transfers that all stay silent
// do not hand the turn round for ever.
struct TFetchOrder {
    TFetchOrder(TFetchNeed need = TFetchNeed::Asked, std::uint64_t room = 0, bool yieldedBefore = false)
        : need(need), room(room), yieldedBefore(yieldedBefore) {}
    TFetchNeed need;
    std::uint64_t room;
    bool yieldedBefore;
    // Whether a job of this order goes before one of `other`'s.
    bool Before(const TFetchOrder& other) const {
        return need < other.need || (need == other.need && need == TFetchNeed::Shown && room > other.room);
    }
};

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
    // by its order (TFetchOrder), and in the order they were handed over
    // within the same place. Unset: there is no such worker.
    std::function<void(std::function<void()> job, TFetchOrder order)> Later{};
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

// A stop request for the downloads of one thread (a worker's): the thread's
// cancel token. Once cancelled, the transfer running under it ends at once
// and every later download under it fails without a transfer. A cancelled
// download is no failure of the file: callers do not mark the file as
// unobtainable.
using TDownloadCancel = tessavo::platform::CancelToken;
using TScopedDownloadCancel = tessavo::platform::ScopedCancel;

// The calling thread's token (null: none), and whether it was cancelled.
TDownloadCancel* CurrentDownloadCancel();
bool DownloadCancelled();

// Marks the downloads of a thread with how much they are needed while a
// TScopedFetchMark holds it (a thread without a mark: Asked). The download
// module asks it to step aside when a transfer of a higher class is asked
// for while it holds or waits for its turn: its transfer ends at once (the
// cached copy stays as it was), every later download under it fails without
// a transfer, and whoever asked for the file asks again later. Stepping
// aside is no failure of the file.
//
// A transfer of what the room shows or of what is fetched ahead of need
// that has received nothing for a while also gives way (Yield) when others
// of its place in the order wait: it steps aside as above, and is asked for
// again after them.
class TFetchMark {
public:
    explicit TFetchMark(TFetchNeed need = TFetchNeed::Ahead, std::uint64_t room = 0) : need_(need), room_(room) {}
    TFetchNeed Need() const { return need_; }
    // The room that asked (TFetchOrder::room).
    std::uint64_t Room() const { return room_; }
    TFetchOrder Order() const { return TFetchOrder(need_, room_); }
    // Any thread.
    void StepAside() { steppedAside_.store(true); }
    bool SteppedAside() const { return steppedAside_.load(); }
    // Steps aside because its transfer stayed silent while others waited.
    void Yield() {
        yielded_.store(true);
        steppedAside_.store(true);
    }
    bool Yielded() const { return yielded_.load(); }

private:
    const TFetchNeed need_;
    const std::uint64_t room_;
    std::atomic<bool> steppedAside_{false};
    std::atomic<bool> yielded_{false};
};

class TScopedFetchMark {
public:
    explicit TScopedFetchMark(TFetchMark* token);
    ~TScopedFetchMark();
    TScopedFetchMark(const TScopedFetchMark&) = delete;
    TScopedFetchMark& operator=(const TScopedFetchMark&) = delete;

private:
    TFetchMark* previous_;
};

// The calling thread's mark (null: none), how much its downloads are needed
// (Asked without a mark), and whether it was asked to step aside.
TFetchMark* CurrentFetchMark();
TFetchNeed CurrentFetchNeed();
bool FetchSteppedAside();

// Nothing on the GUI thread of a program with windows
// (tessavo::platform::OnGuiThread(GuiApp::WithWindows)) may wait for a
// transfer: the download module refuses one asked for there, and the
// catalogue asks for what it lacks with CatalogueFetchLater instead.
//
// Asks for a file that the caller (the GUI thread) must not wait for:
// `fetch` runs on the download module's worker by `need` (TFetchNeed) and,
// for what the room shows, the room now shown (TFetchOrder), after what was
// asked for before it within the same place, and says whether the file
// arrived. A `key` (the local file, as a rule) is asked for once while it
// waits. One whose fetch failed is asked for again only when a need has
// begun since it was last asked for (CatalogueFetchLaterNeedBegins): a
// server that fails is asked once per need, never in a loop. True when the
// fetch is (or already was) on its way; false when it failed and no need
// has begun since, or nothing can fetch it: the caller then goes without
// the file for now.
//
// A fetch that steps aside is asked for again (the key keeps waiting). A key
// waiting in a lower class that is then asked for in a higher one (a picture
// fetched while the start window offered it, that the room shows; a model
// the room waits for, that a person drags) goes on in the higher class: a
// fetch of it under way steps aside and is made again in that class's turn.
// So does a key the room left waits for that the room now shown asks for.
bool CatalogueFetchLater(const std::string& key, std::function<bool()> fetch,
                         TFetchNeed need = TFetchNeed::Shown);
// The room needs its files anew (a room built, a project opened, a colour
// scheme applied): every file whose fetch failed before may be asked for
// once more by the next CatalogueFetchLater of its key. GUI thread.
void CatalogueFetchLaterNeedBegins();
// Another room takes the place of the one shown (a room built, a project
// opened): what it shows is fetched before what waits for the room left,
// whose fetch under way steps aside for it. A key the new room asks for
// again goes with the new room. GUI thread.
void CatalogueFetchLaterRoomChanged();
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
