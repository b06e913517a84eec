#pragma once
// The three background download workers of the main window:
//   DownloadThread     previews and models of the chosen category, rows one by one;
//   GetTexturesThread  previews of the selected object's colours and textures;
//   GetCupboardsThread previews and models of the cupboard catalogue.
// Every download goes through the download service (which runs one at a
// time); everything shown is put on the window on the GUI thread through a
// blocking queued call.
//
// Lifetime: a worker is an object the window owns (through TDownloadWorkers).
// Stop() only asks it to end; Wait() joins it. A worker never frees itself, so
// the window never points at a freed worker, and it joins a worker before it
// frees the lists that worker reads. Waiting on the GUI thread keeps
// delivering the queued calls, so a worker blocked in its sync step can end.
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

    // Starts the thread; once only.
    void Start();
    // Asks the worker to end at its next step; returns at once.
    void Stop();
    // Joins the worker. On the GUI thread it keeps delivering queued calls
    // while it waits. False, without waiting, when called from inside this
    // worker's own sync step (it cannot end before that step returns).
    bool Wait();
    bool StopRequested() const { return stop_.load(); }
    // Execute has returned (the worker may still need joining).
    bool Finished() const { return finished_.load(); }
    bool Started() const { return thread_.joinable() || finished_.load(); }

protected:
    TDownloadWorker() = default;
    virtual void Execute() = 0;
    // Runs fn on the GUI thread and waits for it; an exception thrown there
    // comes back here.
    void Synchronize(const std::function<void()>& fn);
    // Sleeps up to ms, less when Stop is called.
    void Pause(int ms);
    // Derived destructors call this first: the thread must not outlive the
    // members Execute uses.
    void StopAndWait();

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> inSync_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

class DownloadThread final : public TDownloadWorker {
public:
    explicit DownloadThread(TDownloadWorkerHooks& hooks);
    ~DownloadThread() override;

    // The elements of the current loading that have been handled (prepared or
    // found without a preview).
    int HandledCount() const { return static_cast<int>(progress_.load() & 0xFFFFFFFFu); }

protected:
    void Execute() override;

private:
    // One worker step; false when there is no element list any more.
    bool Step();
    void ThumbnailSync();
    void ResetFor(std::uint32_t generation);

    TDownloadWorkerHooks& hooks_;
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
    // Takes a copy of the entries (the window's HiddenColourList).
    GetTexturesThread(TDownloadWorkerHooks& hooks, std::vector<TColourEntry*> entries);
    ~GetTexturesThread() override;

    // Fetches the preview archive of r's group, unpacks it beside r's
    // preview, then fetches r's own preview when it is still missing.
    void GetGroupZip(TColourEntry& r);

protected:
    void Execute() override;

private:
    // One pass over the entries; false when a group archive was fetched and
    // another pass should look again.
    bool FetchPass();
    void ColourListSync();

    TDownloadWorkerHooks& hooks_;
    std::vector<TColourEntry*> entries_;
    std::set<std::int32_t> groupsFetched_;
    bool counted_ = false;
};

class GetCupboardsThread final : public TDownloadWorker {
public:
    // list: the element database's second element list; controller may be null.
    GetCupboardsThread(TDownloadWorkerHooks& hooks, TElementLista* list, TCupboardCatalogue* controller);
    ~GetCupboardsThread() override;

    // Elements left out because handling them failed every time.
    int SkippedCount() const { return skipped_.load(); }

protected:
    void Execute() override;

private:
    TDownloadWorkerHooks& hooks_;
    TElementLista* list_;
    TCupboardCatalogue* controller_;
    std::atomic<int> skipped_{0};
};

// The window's hold on its workers: at most one thumbnail worker and one
// current texture worker; stopped workers wait in a retired list until they
// are joined. Use on the GUI thread.
class TDownloadWorkers {
public:
    explicit TDownloadWorkers(TDownloadWorkerHooks& hooks) : hooks_(hooks) {}
    ~TDownloadWorkers() { StopAll(); }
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
    void StopTextures();
    void StartCupboards(TElementLista* list, TCupboardCatalogue* controller);
    // Joins the retired workers that can be joined now.
    void JoinRetired();
    // Stops and joins every worker; before the window frees its lists.
    void StopAll();
    // Asks every worker to end without waiting for any (safe inside a sync
    // step); AllFinished() tells when StopAll() would no longer wait.
    void RequestStopAll();
    bool AllFinished() const;
    // Workers not joined yet (running or retired).
    int Outstanding() const;

private:
    void Retire(std::unique_ptr<TDownloadWorker> worker);

    TDownloadWorkerHooks& hooks_;
    std::unique_ptr<DownloadThread> thumbnails_;
    std::unique_ptr<GetTexturesThread> textures_;
    std::vector<std::unique_ptr<GetCupboardsThread>> cupboards_;
    std::vector<std::unique_ptr<TDownloadWorker>> retired_;
};
