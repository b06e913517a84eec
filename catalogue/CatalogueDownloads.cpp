/*
 * Sends the catalogue's downloads to a replaceable set of functions, and keeps a table of keyed
 * fetches that a worker runs for callers that must not wait. The direct calls first look at the
 * calling thread's cancel token and fetch mark, then use a snapshot of the functions. A later
 * fetch gets a new ticket under its key and is posted as a job; runFetch checks the ticket,
 * records the outcome and has the listeners told on the GUI thread. Functions and table have a
 * mutex each, and fetches and listeners run with neither held.
 */
#include "catalogue/CatalogueDownloads.h"

#include <QCoreApplication>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/thread/Worker.h"
#include "platform/trace/Trace.h"

namespace {

std::mutex& slotMutex() {
    static std::mutex m;
    return m;
}

// Starts as an empty struct and is replaced whole, so the pointer is never null; each function in
// it may still be unset.
std::shared_ptr<const TCatalogueDownloads>& slot() {
    static std::shared_ptr<const TCatalogueDownloads> s = std::make_shared<TCatalogueDownloads>();
    return s;
}

// The functions in place now; the copy keeps them alive for the call.
std::shared_ptr<const TCatalogueDownloads> current() {
    std::lock_guard lock(slotMutex());
    return slot();
}

thread_local TFetchMark* threadMark = nullptr;

// A download the calling thread must not begin.
bool stopped() { return DownloadCancelled() || FetchSteppedAside(); }

bool missing(const std::string& what) {
    tessavo::platform::Trace("catalogue", "no download function for " + what);
    return false;
}

}  // namespace

std::string CatalogueRemotePath(const std::string& folder, const std::filesystem::path& localFile) {
    return folder + tessavo::AnsiFromPath(localFile.filename());
}

std::string JoinAddress(const std::string& host, const std::string& rest) {
    using tessavo::platform::StartsWithAsciiNoCase;
    const bool hasScheme = StartsWithAsciiNoCase(host, "http://") || StartsWithAsciiNoCase(host, "https://");
    return (hasScheme ? host : "http://" + host) + rest;
}

TDownloadCancel* CurrentDownloadCancel() { return tessavo::platform::CurrentCancel(); }

bool DownloadCancelled() {
    const TDownloadCancel* token = CurrentDownloadCancel();
    return token && token->Cancelled();
}

const char* FetchNeedName(TFetchNeed need) {
    switch (need) {
    case TFetchNeed::Asked:
        return "asked";
    case TFetchNeed::Shown:
        return "shown";
    case TFetchNeed::Ahead:
        return "ahead";
    }
    return "?";
}

// The mark before is kept, so scopes nest and must end in reverse order; null makes the thread's
// downloads Asked for the scope.
TScopedFetchMark::TScopedFetchMark(TFetchMark* token) : previous_(threadMark) { threadMark = token; }

TScopedFetchMark::~TScopedFetchMark() { threadMark = previous_; }

TFetchMark* CurrentFetchMark() { return threadMark; }

TFetchNeed CurrentFetchNeed() { return threadMark ? threadMark->Need() : TFetchNeed::Asked; }

bool FetchSteppedAside() { return threadMark && threadMark->SteppedAside(); }

void SetCatalogueDownloads(TCatalogueDownloads downloads) {
    auto next = std::make_shared<const TCatalogueDownloads>(std::move(downloads));
    std::lock_guard lock(slotMutex());
    slot() = std::move(next);
}

TDownloadKind DownloadKindOf(const std::filesystem::path& localFile) {
    const std::string ext = tessavo::platform::LowerAscii(localFile.extension().string());
    if (ext == ".dwx") return TDownloadKind::Model;
    if (ext == ".zip") return TDownloadKind::Archive;
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpgx" || ext == ".png" || ext == ".bmp")
        return TDownloadKind::Picture;
    return TDownloadKind::Database;
}

bool CatalogueDownload(const std::string& path, const std::filesystem::path& localFile, bool force,
                       TDownloadKind kind) {
    // Tested before the functions are looked up, so a stopped thread gets false without a transfer
    // or a trace line.
    if (stopped()) return false;
    const auto d = current();
    return d->Download ? d->Download(path, localFile, force, kind) : missing(path);
}

bool CatalogueDownloadAddress(const std::string& address, const std::filesystem::path& localFile, bool force,
                              TDownloadKind kind) {
    if (stopped()) return false;
    const auto d = current();
    return d->DownloadAddress ? d->DownloadAddress(address, localFile, force, kind) : missing(address);
}

bool CatalogueDownloadFrom(const std::string& host, const std::string& path, const std::filesystem::path& localFile,
                           TDownloadKind kind) {
    if (stopped()) return false;
    const auto d = current();
    return d->DownloadFrom ? d->DownloadFrom(host, path, localFile, kind) : missing(path);
}

// ---- fetches for the GUI thread ----

namespace {

// Need, room and ticket are those of the ask that last took the key; an ask that merely joins a
// waiting key leaves them alone.
struct FetchLaterEntry {
    TFetchLaterState state = TFetchLaterState::NotAsked;
    TFetchNeed need = TFetchNeed::Shown;
    // The room that asked for it last (FetchLaterData::rooms).
    std::uint64_t room = 0;
    // The job that answers for the key; a later ask that goes before it (a
    // higher class, or the room now shown) takes over from it.
    std::uint64_t ticket = 0;
    // The need (FetchLaterData::needs) in which it was last asked for: a
    // failed key is asked for again only in a later one.
    std::uint64_t askedInNeed = 0;
};

struct FetchLaterData {
    std::mutex mutex;
    std::map<std::string, FetchLaterEntry> keys;
    // Not rewound by ResetFetchLater, so a job from before a reset cannot match an entry made
    // after it.
    std::uint64_t lastTicket = 0;
    std::uint64_t needs = 0;  // how many needs have begun
    std::uint64_t rooms = 0;  // how many rooms have taken the place of the one shown
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
    bool notifyPosted = false;
};

FetchLaterData& fetchLater() {
    static FetchLaterData data;
    return data;
}

void tellListeners() {
    std::vector<std::function<void()>> listeners;
    {
        FetchLaterData& d = fetchLater();
        std::lock_guard lock(d.mutex);
        // Cleared under the lock that copies the list, before the calls: a fetch ending while
        // listeners run then posts a new round.
        d.notifyPosted = false;
        for (const auto& [id, fn] : d.listeners) listeners.push_back(fn);
    }
    // Called on a copy and unlocked, because a listener may ask for files or remove itself, which
    // takes the same mutex; one removed during the round can still be called once.
    for (const auto& fn : listeners) fn();
}

// From the worker: one call handed back to the GUI thread for however many
// fetches end before it runs.
void postEnded() {
    // Without an application nothing would run the call, and the flag would stay set and keep
    // CatalogueFetchesPending above zero.
    if (!QCoreApplication::instance()) return;
    {
        FetchLaterData& d = fetchLater();
        std::lock_guard lock(d.mutex);
        if (d.notifyPosted) return;
        d.notifyPosted = true;
    }
    static const tessavo::platform::HandBack toGuiThread;
    toGuiThread.Post([] { tellListeners(); });
}

struct FetchJob {
    std::string key;
    std::function<bool()> fetch;
    TFetchNeed need = TFetchNeed::Shown;
    std::uint64_t room = 0;
    std::uint64_t ticket = 0;
    // Its transfer gave its turn to others once, silent (TFetchMark::Yield).
    bool yieldedBefore = false;
};

void runFetch(const std::shared_ptr<const FetchJob>& job);

// False when there is no worker to run it.
bool postFetch(const std::shared_ptr<const FetchJob>& job) {
    const auto d = current();
    if (!d->Later) return false;
    d->Later([job] { runFetch(job); }, TFetchOrder(job->need, job->room, job->yieldedBefore));
    return true;
}

void runFetch(const std::shared_ptr<const FetchJob>& job) {
    FetchLaterData& data = fetchLater();
    {
        // Brought by another job of the key, taken over by one someone
        // waits for, or forgotten: nothing to do.
        std::lock_guard lock(data.mutex);
        // A key asked for Ahead gets ticket 1 and, asked for again as Asked, ticket 2. Job 1 then
        // stops here: the ticket differs while job 2 is outstanding, and the state is no longer
        // Waiting once it has ended.
        const auto it = data.keys.find(job->key);
        if (it == data.keys.end() || it->second.state != TFetchLaterState::Waiting ||
            it->second.ticket != job->ticket)
            return;
    }
    bool ok = false;
    // An exception leaves ok false and so counts as a failed fetch; the key would otherwise stay
    // Waiting.
    try {
        ok = job->fetch();
    } catch (const std::exception& e) {
        tessavo::platform::Trace("catalogue", job->key + ": " + e.what());
    }
    const bool cancelled = DownloadCancelled();
    const TFetchMark* mark = CurrentFetchMark();
    bool again = false;
    {
        std::lock_guard lock(data.mutex);
        // Looked up anew, since the lock was free during the fetch and ResetFetchLater may have
        // erased the entry.
        const auto it = data.keys.find(job->key);
        if (it == data.keys.end() || it->second.state != TFetchLaterState::Waiting) return;
        // Taken over meanwhile: the job that took over tells how it ended,
        // unless the file came all the same.
        if (it->second.ticket != job->ticket && !ok) return;
        // Cancelling comes before stepping aside: a fetch with both is not posted again. A file
        // that arrived counts as arrived even if its mark stepped aside.
        if (!ok && !cancelled && FetchSteppedAside())
            again = true;  // it keeps waiting
        else
            // A cancelled fetch (the module going away) is no failure of the file.
            it->second.state = ok          ? TFetchLaterState::Arrived
                               : cancelled ? TFetchLaterState::NotAsked
                                           : TFetchLaterState::Failed;
    }
    if (again) {
        const bool yielded = mark && mark->Yielded();
        tessavo::platform::Trace("catalogue", std::string(yielded ? "silent, gave its turn" : "stepped aside") +
                                                  ", asked for again later: " + job->key);
        auto next = std::make_shared<FetchJob>(*job);
        next->yieldedBefore = job->yieldedBefore || yielded;
        // The retry has the same ticket and the key is still Waiting, so listeners are not told
        // until a later round ends.
        if (postFetch(next)) return;
        std::lock_guard lock(data.mutex);
        const auto it = data.keys.find(job->key);
        // No worker took the retry: back to NotAsked, so the key can be asked for afresh, but not
        // if a newer ask owns it.
        if (it != data.keys.end() && it->second.ticket == job->ticket) it->second.state = TFetchLaterState::NotAsked;
    }
    postEnded();
}

}  // namespace

bool CatalogueFetchLater(const std::string& key, std::function<bool()> fetch, TFetchNeed need) {
    const auto d = current();
    if (!d->Later || key.empty()) return false;
    FetchLaterData& data = fetchLater();
    std::shared_ptr<FetchJob> job;
    bool again = false;
    {
        std::lock_guard lock(data.mutex);
        FetchLaterEntry& entry = data.keys[key];
        // With needs at 3, a key last asked for in need 3 is refused; after
        // CatalogueFetchLaterNeedBegins needs is 4 and it goes on.
        if (entry.state == TFetchLaterState::Failed) {
            // Failed in this need already: the server is not asked in a loop.
            if (entry.askedInNeed == data.needs) return false;
            again = true;
        }
        // Over an entry waiting as Shown for room 2, Shown for room 2 is not before it and joins
        // the wait, its own fetch dropped; Shown for room 3 or Asked takes over.
        const TFetchOrder order(need, data.rooms);
        if (entry.state == TFetchLaterState::Waiting && !order.Before(TFetchOrder(entry.need, entry.room)))
            return true;
        // An Arrived key also gets here and is fetched again.
        entry.state = TFetchLaterState::Waiting;
        entry.need = need;
        entry.room = data.rooms;
        // From here the earlier job no longer answers for the key, unless its fetch is under way
        // and brings the file.
        entry.ticket = ++data.lastTicket;
        entry.askedInNeed = data.needs;
        job = std::make_shared<FetchJob>();
        job->key = key;
        job->fetch = std::move(fetch);
        job->need = need;
        job->room = entry.room;
        job->ticket = entry.ticket;
    }
    tessavo::platform::Trace("catalogue", std::string(again ? "failed before, asked for again" : "fetched") + " (" +
                                              FetchNeedName(need) + ") on the worker: " + key);
    postFetch(job);
    return true;
}

void CatalogueFetchLaterNeedBegins() {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    ++d.needs;
}

void CatalogueFetchLaterRoomChanged() {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    ++d.rooms;
}

TFetchLaterState CatalogueFetchLaterState(const std::string& key) {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    const auto it = d.keys.find(key);
    return it == d.keys.end() ? TFetchLaterState::NotAsked : it->second.state;
}

void CatalogueFetchLaterAskAgain(const std::string& key) {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    const auto it = d.keys.find(key);
    // Only a failure is erased: without its entry, a waiting key's job would end unrecorded.
    if (it != d.keys.end() && it->second.state == TFetchLaterState::Failed) d.keys.erase(it);
}

int AddFetchedLaterListener(std::function<void()> listener) {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    // Ids rise and are not reused, so an old id cannot remove a newer listener.
    const int id = d.nextListener++;
    d.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveFetchedLaterListener(int id) {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    d.listeners.erase(id);
}

int CatalogueFetchesPending() {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    // Two waiting keys and a posted call give 3.
    int n = d.notifyPosted ? 1 : 0;
    for (const auto& [key, entry] : d.keys) n += entry.state == TFetchLaterState::Waiting ? 1 : 0;
    return n;
}

void ResetFetchLater() {
    FetchLaterData& d = fetchLater();
    std::lock_guard lock(d.mutex);
    // Counters and listeners stay; jobs under way find no entry and end without telling anyone.
    d.keys.clear();
}
