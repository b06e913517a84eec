#pragma once
// The three background download workers of the main window:
//   DownloadThread     previews and models of the chosen category, rows one by one;
//   GetTexturesThread  previews of the selected object's colours and textures;
//   GetCupboardsThread previews and models of the cupboard catalogue.
// Every download goes through the catalogue's download functions (the
// download service, which runs one at a time); what a worker has made (a
// prepared element, the colour rows, a fetched cupboard) is posted to the GUI
// thread in a queued call the worker waits for, and is added there to the
// download module's lists (TDownloadLists) and put on the window. Nothing on
// the GUI thread takes a lock a worker holds.
//
// Stopping: Stop() ends the worker's running transfer and every later
// download of the worker at once (its TDownloadCancel), and releases the
// worker when it waits for the GUI thread (its sync step, when that has not
// begun yet, or a question of the download service); the worker then ends
// within a step. Nothing the GUI thread does waits for a worker that was not
// stopped, and nothing runs a nested event loop.
//
// Lifetime: a worker is an object the window owns (through TDownloadWorkers).
// A stopped worker is kept until it has ended and is then deleted on the GUI
// thread, when its end is reported there, without a wait. The window joins a
// worker (a short wait, since it was stopped) only before it frees the lists
// that worker reads (JoinThumbnails) and when it closes (StopAll).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "net/DownloadLists.h"
#include "net/WorkerHooks.h"

class TElement;

// The thumbnail sync step is not running (program-wide).
extern std::atomic<bool> ThumbnailSyncIdle;
// A texture worker is fetching previews (program-wide).
extern std::atomic<bool> TextureDownloadBusy;

class TDownloadWorker {
public:
    virtual ~TDownloadWorker();
    TDownloadWorker(const TDownloadWorker&) = delete;
    TDownloadWorker& operator=(const TDownloadWorker&) = delete;

    // Starts the thread; once only. onEnded, when given, runs on the worker
    // thread as its last act (after Finished() became true).
    void Start(std::function<void()> onEnded = {});
    // Ends the worker's running download and releases its wait for the GUI
    // thread; the worker ends at its next step. Returns at once; any thread.
    void Stop();
    // Joins the worker; stops it first when called on the GUI thread for a
    // worker that was neither stopped nor has finished (the GUI thread never
    // waits for a worker that may be waiting for it). False, without waiting,
    // when called from inside this worker's own sync step.
    bool Wait();
    bool StopRequested() const { return stop_.load(); }
    // Execute has returned (the worker may still need joining).
    bool Finished() const { return finished_.load(); }
    bool Started() const { return thread_.joinable() || finished_.load(); }

protected:
    TDownloadWorker() = default;
    virtual void Execute() = 0;
    // Runs fn on the GUI thread and waits for it; an exception thrown there
    // comes back here. False, and fn not run, when the worker was stopped
    // before the GUI thread came to it.
    bool Synchronize(const std::function<void()>& fn);
    // Sleeps up to ms, less when Stop is called.
    void Pause(int ms);
    // Derived destructors call this first: the thread must not outlive the
    // members Execute uses.
    void StopAndWait();

private:
    struct SyncCall;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> inSync_{false};
    TDownloadCancel cancel_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::shared_ptr<SyncCall> pendingSync_;  // guarded by wakeMutex_
};

class DownloadThread final : public TDownloadWorker {
public:
    DownloadThread(TDownloadWorkerHooks& hooks, TDownloadLists& lists);
    ~DownloadThread() override;

protected:
    void Execute() override;

private:
    // One worker step; false when there is no element list any more.
    bool Step();
    // On the GUI thread: adds what the step prepared (element `index` of
    // `list`, null for nothing) to the lists, then shows the new rows.
    void ThumbnailSync(const TElementLista* list, std::uint32_t generation, int index, TElement* prepared);
    void ResetFor(std::uint32_t generation);

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::uint32_t generation_ = 0;
    int cursor_ = 0;
    // generation << 32 | cursor, so the sync step knows which loading it counts.
    std::atomic<std::uint64_t> progress_{0};
    std::mutex pendingMutex_;
    std::vector<TElement*> pendingMissing_;  // to report on the GUI thread
    std::set<TElement*> reported_;           // reported in this loading
    std::set<TElement*> broken_;             // threw while being prepared
};

class GetTexturesThread final : public TDownloadWorker {
public:
    // Takes a copy of the entries (the hidden colour list).
    GetTexturesThread(TDownloadWorkerHooks& hooks, TDownloadLists& lists, std::vector<TColourEntry*> entries);
    ~GetTexturesThread() override;

    // Fetches the preview archive of r's group, unpacks it beside r's
    // preview, then fetches r's own preview when it is still missing.
    void GetGroupZip(TColourEntry& r);
    // The worker has told the window its list is loaded (GUI thread).
    bool ListReported() const { return listReported_; }
    // No longer counted among the running texture workers: its list will
    // not be shown. Any thread; once.
    void Uncount();

protected:
    void Execute() override;

private:
    // One pass over the entries; false when a group archive was fetched and
    // another pass should look again.
    bool FetchPass();
    void ColourListSync();

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::vector<TColourEntry*> entries_;
    std::set<std::int32_t> groupsFetched_;
    std::atomic<bool> counted_{false};
    bool listReported_ = false;  // GUI thread
};

class GetCupboardsThread final : public TDownloadWorker {
public:
    // list: the element database's second element list; controller may be null.
    GetCupboardsThread(TDownloadWorkerHooks& hooks, TElementLista* list, TCupboardCatalogue* controller);
    ~GetCupboardsThread() override;

protected:
    void Execute() override;

private:
    TDownloadWorkerHooks& hooks_;
    TElementLista* list_;
    TCupboardCatalogue* controller_;
};

// The window's hold on its workers: at most one thumbnail worker and one
// current texture worker; stopped workers wait in a retired list until they
// have ended, and are deleted then (the end of a worker is reported to the
// GUI thread through a queued call; without a Qt application, at the next
// call here). Use on the GUI thread.
class TDownloadWorkers {
public:
    TDownloadWorkers(TDownloadWorkerHooks& hooks, TDownloadLists& lists) : hooks_(hooks), lists_(lists) {}
    ~TDownloadWorkers();
    TDownloadWorkers(const TDownloadWorkers&) = delete;
    TDownloadWorkers& operator=(const TDownloadWorkers&) = delete;

    DownloadThread* Thumbnails() const { return thumbnails_.get(); }
    GetTexturesThread* Textures() const { return textures_.get(); }

    // Starts a thumbnail worker unless one is running; a worker that ended by
    // itself is retired first. True when a new one was started.
    bool StartThumbnails();
    // Stops the thumbnail worker without waiting (safe inside its sync step).
    void StopThumbnails();
    // Stops the thumbnail worker and joins it (and the retired ones): the
    // category list may be freed afterwards.
    void JoinThumbnails();
    // Stops the current texture worker and starts one for the entries.
    void StartTextures(std::vector<TColourEntry*> entries);
    // Stops the current texture worker; when its list was still loading,
    // the window is told the load has ended (ColourListLoaded), since the
    // stopped worker never will.
    void StopTextures();
    void StartCupboards(TElementLista* list, TCupboardCatalogue* controller);
    // Joins the retired workers (they were stopped: a short wait); those that
    // cannot be joined now (from inside their own sync step) stay.
    void JoinRetired();
    // Deletes the retired and cupboard workers that have ended; no wait.
    void ReapEnded();
    // Stops and joins every worker; before the window frees its lists.
    void StopAll();
    // Asks every worker to end without waiting for any (safe inside a sync
    // step); AllFinished() tells when StopAll() would no longer wait.
    void RequestStopAll();
    bool AllFinished() const;
    // Workers not deleted yet (running or retired).
    int Outstanding() const;

private:
    void Retire(std::unique_ptr<TDownloadWorker> worker);
    // What a worker runs when it ends: a queued call that reaps it.
    std::function<void()> EndedReport();

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::unique_ptr<DownloadThread> thumbnails_;
    std::unique_ptr<GetTexturesThread> textures_;
    std::vector<std::unique_ptr<GetCupboardsThread>> cupboards_;
    std::vector<std::unique_ptr<TDownloadWorker>> retired_;
    // Gone with this object: a report of an ended worker that comes later
    // finds it expired.
    std::shared_ptr<TDownloadWorkers*> self_ = std::make_shared<TDownloadWorkers*>(this);
};
