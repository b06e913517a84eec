#pragma once
// The three background download workers of the main window:
//   DownloadThread     previews and models of the chosen category, rows one by one;
//   GetTexturesThread  previews of the selected object's colours and textures;
//   GetCupboardsThread previews and models of the cupboard catalogue.
// Every download goes through the catalogue's download functions (the
// download service, which runs one at a time). What a worker has made (a
// decoded preview, the colour rows' pictures, a fetched cupboard) is handed
// back to the GUI thread by value (Post, through its platform Worker) and the
// worker goes on without waiting for it; there it is put into the element, added to the download
// module's lists (TDownloadLists) and put on the window. A worker never
// changes an element or a list the GUI thread reads, and no worker waits for
// the GUI thread, except in a question of the download service (the
// connection, the proxy), which a stop releases.
//
// Stopping: Stop() ends the worker's running transfer and every later
// download of the worker at once (its TDownloadCancel); the worker then ends
// within a step, and none of its queued calls that has not begun runs any
// more. Nothing the GUI thread does waits for a worker that was not stopped,
// and nothing runs a nested event loop.
//
// Lifetime: a worker is an object the window owns (through TDownloadWorkers).
// A stopped worker is kept until it has ended and is then deleted on the GUI
// thread, when its end is reported there, without a wait; one that ended by
// itself is kept until its queued calls have run. The window joins a worker
// (a short wait, since it was stopped) only before it frees the lists that
// worker reads (JoinThumbnails) and when it closes (StopAll).
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/Element.h"
#include "net/DownloadLists.h"
#include "net/WorkerHooks.h"
#include "platform/thread/Worker.h"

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
    // worker that was neither stopped nor has finished (it may be waiting for
    // an answer there). False, without waiting, when called from inside one
    // of this worker's own queued calls.
    bool Wait();
    bool StopRequested() const { return stopped_.load(); }
    // Execute has returned (the worker may still need joining).
    bool Finished() const { return finished_.load(); }
    bool Started() const { return started_; }
    // Every queued call it made has run (or will not, since it was stopped).
    bool Delivered() const { return StopRequested() || worker_.Undelivered() == 0; }

protected:
    TDownloadWorker() = default;
    virtual void Execute() = 0;
    // Hands fn to the GUI thread in a queued call and returns at once; there
    // it runs unless the worker has been stopped before. Runs fn at once when
    // called on the GUI thread or without an application object. An
    // exception fn lets out is traced; fn handles what it must itself.
    void Post(std::function<void()> fn);
    // The same, but always in a queued call (also from the GUI thread, for a
    // later turn of its event loop) when there is an application object.
    void PostLater(std::function<void()> fn);
    // Sleeps up to ms, less when Stop is called.
    void Pause(int ms);
    // Derived destructors call this first: the thread must not outlive the
    // members Execute uses.
    void StopAndWait();

private:
    // Runs a queued call's fn as one of this worker's (Wait refuses meanwhile).
    void RunPosted(const std::function<void()>& fn);

    // The thread, its cancel token (the downloads' TDownloadCancel) and the
    // calls it hands back, which a stop drops: a worker is deleted only once
    // stopped, so a call that runs finds it alive.
    tessavo::platform::Worker worker_;
    bool started_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> inSync_{0};  // how many of its queued calls are running (one may run a modal loop)
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

class DownloadThread final : public TDownloadWorker {
public:
    DownloadThread(TDownloadWorkerHooks& hooks, TDownloadLists& lists);
    ~DownloadThread() override;

protected:
    void Execute() override;

private:
    // What one step made, handed to the GUI thread by value: element `index`
    // of `list` in the loading `generation` with its preview (null: it has
    // none, and gets no row), and how many elements that loading has gone
    // through.
    struct StepResult {
        const TElementLista* list = nullptr;
        std::uint32_t generation = 0;
        int index = -1;
        TElement* element = nullptr;  // null: the step prepared nothing
        TElement::PreviewDelivery preview;
        int handled = 0;
    };
    // One worker step; false when there is no element list any more.
    bool Step();
    // On the GUI thread: a step's result joins those waiting to be shown,
    // which are shown one per turn of the event loop, in order.
    void Arrived(const StepResult& step);
    void ShowNextStep();
    // On the GUI thread: puts what the step made into the element and the
    // lists, then shows the new rows. An error restarts the loading.
    void ThumbnailSync(const StepResult& step);
    void ShowRows(const StepResult& step);
    void ResetFor(std::uint32_t generation);

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::uint32_t generation_ = 0;  // worker thread
    int cursor_ = 0;                // worker thread
    std::set<TElement*> broken_;    // worker thread: threw while being prepared
    // GUI thread: the steps that have arrived and wait for their turn, and
    // the elements reported without a preview in a loading.
    std::deque<StepResult> arrived_;
    bool showScheduled_ = false;
    std::uint32_t reportedGeneration_ = 0;
    std::set<TElement*> reported_;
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
    // A row of the colour list as the worker made it: the entry and its
    // picture (the preview, or a square of its colour).
    struct ColourRow {
        TColourEntry* entry = nullptr;
        QImage picture;
    };
    // One pass over the entries; false when a group archive was fetched and
    // another pass should look again.
    bool FetchPass();
    // The rows, from the preview files that are there (worker thread).
    std::vector<ColourRow> MakeColourRows();
    // On the GUI thread: the rows on the window.
    void ColourListSync(const std::vector<ColourRow>& rows);
    void ReportListLoaded();

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::vector<TColourEntry*> entries_;
    std::set<std::int32_t> groupsFetched_;
    std::shared_ptr<std::atomic<int>> running_;  // the lists' count of running texture workers
    std::shared_ptr<std::atomic<bool>> counted_ = std::make_shared<std::atomic<bool>>(false);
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
    // What a worker runs when it ends: a call handed back that reaps it.
    std::function<void()> EndedReport();

    TDownloadWorkerHooks& hooks_;
    TDownloadLists& lists_;
    std::unique_ptr<DownloadThread> thumbnails_;
    std::unique_ptr<GetTexturesThread> textures_;
    std::vector<std::unique_ptr<GetCupboardsThread>> cupboards_;
    std::vector<std::unique_ptr<TDownloadWorker>> retired_;
    // The ended workers' reports; dropped with this object, so that one that
    // comes later does not run.
    std::shared_ptr<tessavo::platform::HandBack> endedReports_ = std::make_shared<tessavo::platform::HandBack>();
};
