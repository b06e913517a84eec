#include "net/DownloadThreads.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>

#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTexture.h"
#include "net/NetModule.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/image/Image.h"
#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"

namespace fs = std::filesystem;
namespace {
void Trace(const std::string& line) { tessavo::platform::Trace("net", line); }
}  // namespace

std::atomic<bool> ThumbnailSyncIdle{true};
std::atomic<bool> TextureDownloadBusy{false};

namespace {

// Through the catalogue's download functions, so that a stopped worker's
// downloads end (its TDownloadCancel is the thread's).
bool Download(const std::string& path, const fs::path& local) { return CatalogueDownload(path, local); }

bool DownloadAddress(const std::string& address, bool force, const fs::path& local) {
    return CatalogueDownloadAddress(address, local, force);
}

// Fetches the element's model when it is not there yet.
void FetchModel(TElement& e) {
    const fs::path path = e.GetModelPath();
    if (path.empty() || FileExistsNotEmpty(path)) return;
    const std::string& address = e.GetBaseData()->ModelAddress;
    if (!address.empty())
        DownloadAddress(address, false, path);
    else
        Download(e.GetModelRemotePath(), path);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDownloadWorker

TDownloadWorker::~TDownloadWorker() { StopAndWait(); }

void TDownloadWorker::Start(std::function<void()> onEnded) {
    if (Started()) return;
    started_ = true;
    worker_.Start(
        [this, onEnded = std::move(onEnded)] {
            try {
                Execute();
            } catch (const std::exception& ex) {
                Trace(std::string("download worker ended: ") + ex.what());
            } catch (...) {
                Trace("download worker ended by an unknown error");
            }
            {
                std::lock_guard lock(wakeMutex_);
                finished_.store(true);
            }
            wake_.notify_all();
            if (onEnded) onEnded();
        },
        [] {});
    // Stopped before it began: it ends at its first look.
    if (StopRequested()) worker_.Cancel();
}

void TDownloadWorker::Stop() {
    {
        std::lock_guard lock(wakeMutex_);
        stopped_.store(true);
    }
    wake_.notify_all();
    worker_.Cancel();
}

bool TDownloadWorker::Wait() {
    if (!Started()) return true;
    if (worker_.IsWorkerThread()) return false;
    if (tessavo::platform::OnGuiThread()) {
        if (inSync_.load() > 0) return false;
        // It may be waiting for an answer here: only a stopped worker is waited for.
        if (!finished_.load() && !StopRequested()) Stop();
    }
    return worker_.Join();
}

void TDownloadWorker::StopAndWait() {
    Stop();
    if (!Wait()) {
        // Destroyed from inside one of its own queued calls: nothing can wait
        // for it safely, and it would run on with freed members.
        Trace("download worker destroyed from its own queued call");
        std::terminate();
    }
}

void TDownloadWorker::RunPosted(const std::function<void()>& fn) {
    inSync_.fetch_add(1);
    try {
        fn();
    } catch (const std::exception& ex) {
        Trace(std::string("download worker's call on the GUI thread failed: ") + ex.what());
    } catch (...) {
        Trace("download worker's call on the GUI thread failed");
    }
    inSync_.fetch_sub(1);
}

void TDownloadWorker::Post(std::function<void()> fn) {
    if (!QCoreApplication::instance() || tessavo::platform::OnGuiThread()) {
        RunPosted(fn);
        return;
    }
    PostLater(std::move(fn));
}

void TDownloadWorker::PostLater(std::function<void()> fn) {
    if (!QCoreApplication::instance()) {
        RunPosted(fn);
        return;
    }
    if (StopRequested()) return;
    // Stopped meanwhile: the call is dropped, the worker may be gone.
    worker_.Post([this, fn = std::move(fn)] { RunPosted(fn); });
}

void TDownloadWorker::Pause(int ms) {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return StopRequested(); });
}

// ---------------------------------------------------------------------------
// DownloadThread

DownloadThread::DownloadThread(TDownloadWorkerHooks& hooks, TDownloadLists& lists) : hooks_(hooks), lists_(lists) {
    ResetFor(lists_.Generation());  // made on the GUI thread
}

DownloadThread::~DownloadThread() { StopAndWait(); }

void DownloadThread::ResetFor(std::uint32_t generation) {
    generation_ = generation;
    cursor_ = 0;
}

void DownloadThread::Execute() {
    while (!StopRequested()) {
        try {
            if (!Step()) return;  // the window has no element list any more
        } catch (const std::exception& ex) {
            Trace(std::string("thumbnail step failed: ") + ex.what());
            if (StopRequested()) return;
            Post([this] { hooks_.StartObjectThumbnailLoading(); });
        }
    }
}

bool DownloadThread::Step() {
    TElementLista* list = nullptr;
    std::uint32_t generation = 0;
    lists_.CategoryForWorker(list, generation);
    if (!list) return false;
    if (generation != generation_) ResetFor(generation);

    const int total = list->Count();
    bool idle = true;
    StepResult step;
    step.list = list;
    step.generation = generation;
    if (cursor_ < total && !lists_.ThumbnailLoadingStopped()) {
        idle = false;
        TElement* e = list->GetAt(static_cast<unsigned>(cursor_));
        if (e && !broken_.count(e)) {
            try {
                // Fetched and decoded here; the element itself is the GUI thread's.
                step.preview = TElement::FetchPreview(e->CataloguePreviewSource(), 80, 80);
                FetchModel(*e);
            } catch (...) {
                // Left out from now on, so a restart does not meet it again.
                broken_.insert(e);
                throw;
            }
            step.element = e;
            step.index = cursor_;
        }
        ++cursor_;

        // Fetch the next preview ahead while this one is being shown.
        if (cursor_ < total) {
            if (TElement* next = list->GetAt(static_cast<unsigned>(cursor_))) {
                const fs::path local = next->GetPreviewPath();
                const std::string remote = next->GetPreviewRemotePath();
                if (!local.empty() && !remote.empty() && !next->PreviewFailed && !FileExistsNotEmpty(local))
                    Download(remote, local);
            }
        }
    }
    step.handled = cursor_;

    Post([this, step] { Arrived(step); });
    // Everything is prepared: wait for the sync step to finish the loading
    // (or for a restart) without busy cycling.
    if (idle) Pause(50);
    return true;
}

void DownloadThread::Arrived(const StepResult& step) {
    arrived_.push_back(step);
    if (showScheduled_) return;
    showScheduled_ = true;
    PostLater([this] { ShowNextStep(); });
}

void DownloadThread::ShowNextStep() {
    showScheduled_ = false;
    if (arrived_.empty()) return;
    const StepResult step = std::move(arrived_.front());
    arrived_.pop_front();
    // The rest on later turns of the event loop, so that the window draws
    // between them however many steps came at once.
    if (!arrived_.empty()) {
        showScheduled_ = true;
        PostLater([this] { ShowNextStep(); });
    }
    ThumbnailSync(step);
}

void DownloadThread::ThumbnailSync(const StepResult& step) {
    try {
        ShowRows(step);
    } catch (const std::exception& ex) {
        Trace(std::string("thumbnail step failed: ") + ex.what());
        if (!StopRequested()) hooks_.StartObjectThumbnailLoading();
    }
}

void DownloadThread::ShowRows(const StepResult& step) {
    // What the step made, before anything else: a sync skipped below
    // (another one still running, the loading stopped) must not lose it. The
    // element is touched only while it stands at its place in the list shown.
    TElementLista* shown = lists_.CategoryElements();
    TElement* e = step.element;
    if (e && shown && shown == step.list && shown->GetAt(static_cast<unsigned>(step.index)) == e) {
        e->TakePreview(step.preview);
        if (!step.preview.Picture.isNull()) {
            lists_.AddLoadedElement(step.list, step.generation, step.index, e);
        } else {
            if (reportedGeneration_ != step.generation) {
                reportedGeneration_ = step.generation;
                reported_.clear();
            }
            if (reported_.insert(e).second) {
                Trace("no preview for an element of the category; it gets no row");
                hooks_.PreviewMissing(e);
            }
        }
    }
    if (StopRequested()) return;

    if (!ThumbnailSyncIdle.load() || lists_.ThumbnailLoadingStopped()) return;

    bool complete = false;
    {
        TElementLista* list = lists_.CategoryElements();
        if (!list) return;
        const std::vector<TElement*>& loaded = lists_.LoadedElements();
        const bool sameLoading = step.generation == lists_.Generation() && step.list == list;
        const int total = list->Count();
        const int handled = sameLoading ? step.handled : 0;
        const bool allHandled = sameLoading && handled >= total;
        if (loaded.empty() && !allHandled) return;

        ThumbnailSyncIdle.store(false);
        hooks_.BeginObjectListUpdate();
        // Also when a control throws: the next step must find the list usable.
        struct EndUpdate {
            TDownloadWorkerHooks& hooks;
            ~EndUpdate() {
                hooks.EndObjectListUpdate();
                ThumbnailSyncIdle.store(true);
            }
        } endUpdate{hooks_};
        const bool first200 = lists_.FirstTwoHundredOnly();
        int rows = hooks_.ObjectListRowCount();
        const int whole = first200 ? 200 : total;
        const float percent = whole > 0 ? static_cast<float>(rows) * 100.0f / static_cast<float>(whole) : 100.0f;
        hooks_.SetLoadingProgress(percent * 360.0f * 0.01f,
                                  std::to_string(static_cast<int>(percent)) + "%");

        for (std::size_t i = 0; i < loaded.size(); ++i) {
            if (rows != static_cast<int>(i)) continue;
            TElement* loadedElement = loaded[i];
            QImage picture;
            loadedElement->LoadPreview(80, 80);
            if (const std::shared_ptr<const QImage> p = loadedElement->GetPreview()) picture = *p;
            const std::string name = loadedElement->GetBaseData()->Name;
            // A preview that was there a moment ago and cannot be read again
            // still gets its row, so the rows stay in step with the list.
            hooks_.AddObjectListRow(name, picture, static_cast<int>(i));
            rows = hooks_.ObjectListRowCount();
        }
        for (TElement* loadedElement : loaded) loadedElement->FreePictures(true);

        complete = rows >= total || (first200 && rows >= 200) ||
                   (allHandled && rows >= static_cast<int>(loaded.size()));
    }
    // After the update has ended: stopping clears the prepared elements.
    if (complete) {
        lists_.SetThumbnailsComplete(true);
        hooks_.StopObjectThumbnailLoading();
    }
}

// ---------------------------------------------------------------------------
// GetTexturesThread

GetTexturesThread::GetTexturesThread(TDownloadWorkerHooks& hooks, TDownloadLists& lists,
                                     std::vector<TColourEntry*> entries)
    : hooks_(hooks), lists_(lists), entries_(std::move(entries)), running_(lists.textureWorkersRunning_) {
    // Counted from creation, so the flag is set before the worker starts.
    running_->fetch_add(1);
    counted_->store(true);
}

GetTexturesThread::~GetTexturesThread() {
    StopAndWait();
    Uncount();
}

void GetTexturesThread::Uncount() {
    if (counted_->exchange(false)) running_->fetch_sub(1);
}

namespace {

// Keeps a texture worker counted as running until its last holder lets go:
// the worker, when it ends without handing a list over, or else the queued
// call that shows the list, once it has run (or was dropped).
class RunningMark {
public:
    RunningMark(std::shared_ptr<std::atomic<int>> running, std::shared_ptr<std::atomic<bool>> counted)
        : running_(std::move(running)), counted_(std::move(counted)) {}
    ~RunningMark() {
        if (counted_->exchange(false)) running_->fetch_sub(1);
    }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    std::shared_ptr<std::atomic<int>> running_;
    std::shared_ptr<std::atomic<bool>> counted_;
};

// Holds TextureDownloadBusy for one pass; only the holder clears it.
class TextureBusyClaim {
public:
    TextureBusyClaim() {
        bool expected = false;
        held_ = TextureDownloadBusy.compare_exchange_strong(expected, true);
    }
    ~TextureBusyClaim() {
        if (held_) TextureDownloadBusy.store(false);
    }
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

fs::path PreviewPathOf(const TColourEntry& r) {
    return r.Texture ? r.Texture->PreviewFile() : fs::path();
}

}  // namespace

void GetTexturesThread::Execute() {
    const auto mark = std::make_shared<RunningMark>(running_, counted_);

    try {
        bool firstPass = true;
        // Each extra pass follows a fetched group archive, and each archive is
        // fetched once per worker: the passes are bounded.
        while (!StopRequested()) {
            TextureBusyClaim claim;
            if (!claim.Held()) {
                // Another texture worker is fetching: show what is there.
                if (firstPass) break;
                Pause(50);
                continue;
            }
            firstPass = false;
            if (FetchPass()) break;
        }
        if (StopRequested()) return;
        Post([this, mark, rows = MakeColourRows()] { ColourListSync(rows); });
    } catch (const std::exception& ex) {
        // The list keeps what it shows, and is no longer busy.
        Trace(std::string("texture worker ended: ") + ex.what());
        Post([this, mark] { ReportListLoaded(); });
    }
}

bool GetTexturesThread::FetchPass() {
    bool done = true;
    for (TColourEntry* r : entries_) {
        if (StopRequested()) break;
        if (!r || !r->Texture || r->Failed.load()) continue;
        const fs::path path = PreviewPathOf(*r);
        if (path.empty() || !path.has_filename() || FileExistsNotEmpty(path)) continue;
        if (!r->PreviewAddress.empty()) {
            if (!DownloadAddress(r->PreviewAddress, true, path)) r->Failed.store(true);
        } else if (r->GroupId == -1 || groupsFetched_.count(r->GroupId)) {
            if (!Download(r->Texture->PreviewRemotePath(), path)) r->Failed.store(true);
        } else {
            GetGroupZip(*r);
            done = false;
        }
    }
    return done;
}

void GetTexturesThread::GetGroupZip(TColourEntry& r) {
    Trace("GetGroupZip: ");
    const fs::path path = PreviewPathOf(r);
    if (path.empty()) return;
    const fs::path folder = path.parent_path();
    if (r.GroupId != -1) {
        groupsFetched_.insert(r.GroupId);
        const std::string name = std::to_string(r.GroupId) + ".zip";
        const fs::path archive = folder / name;
        // Entries land in the preview folder under their plain names only.
        if (Download("kolory/preview/" + name, archive) && tessavo::elements::ExtractZipFlat(archive, folder) < 0) {
            std::error_code ec;
            fs::remove(archive, ec);  // an archive that does not open is no use in the cache
        }
    }
    if (path.has_filename() && !FileExistsNotEmpty(path)) {
        if (!Download(r.Texture->PreviewRemotePath(), path) ||
            !FileExistsNotEmpty(path))
            r.Failed.store(true);
    }
}

std::vector<GetTexturesThread::ColourRow> GetTexturesThread::MakeColourRows() {
    std::vector<ColourRow> rows;
    for (TColourEntry* r : entries_) {
        if (StopRequested()) break;
        if (!r || !r->Texture) continue;
        const fs::path path = PreviewPathOf(*r);
        QImage picture;
        if (FileExistsNotEmpty(path)) {
            // Decoded within the picture reader's limits (size, pixels).
            const std::string ext = tessavo::platform::LowerAscii(path.extension().string());
            if (ext == ".png" || ext == ".jpg") {
                const auto decoded = tessavo::image::loadFile(
                    path, ext == ".png" ? tessavo::image::Format::Png : tessavo::image::Format::Jpeg);
                if (decoded.ok()) picture = decoded.image;
            }
            if (picture.isNull()) continue;  // other kinds, or unreadable: no row
        } else {
            const std::int32_t c = r->Texture->Colour;  // 0xBBGGRR
            picture = QImage(80, 80, QImage::Format_RGB32);
            picture.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        rows.push_back({r, std::move(picture)});
    }
    return rows;
}

void GetTexturesThread::ColourListSync(const std::vector<ColourRow>& rows) {
    try {
        for (const ColourRow& row : rows) {
            if (StopRequested()) break;
            hooks_.AddColourListRow(row.entry->Texture->Name, row.picture, hooks_.ColourListRowCount());
            lists_.AddLoadedColourEntry(row.entry);
        }
    } catch (const std::exception& ex) {
        // The list keeps what it shows, and is no longer busy.
        Trace(std::string("texture worker's rows failed: ") + ex.what());
    }
    ReportListLoaded();
}

void GetTexturesThread::ReportListLoaded() {
    listReported_ = true;
    hooks_.ColourListLoaded();
}

// ---------------------------------------------------------------------------
// GetCupboardsThread

GetCupboardsThread::GetCupboardsThread(TDownloadWorkerHooks& hooks, TElementLista* list,
                                       TCupboardCatalogue* controller)
    : hooks_(hooks), list_(list), controller_(controller) {}

GetCupboardsThread::~GetCupboardsThread() { StopAndWait(); }

void GetCupboardsThread::Execute() {
    if (list_) {
        // One pass; an element whose handling fails is tried twice more and
        // then left out, so the worker always ends and hands nothing twice.
        const int count = list_->Count();
        for (int i = 0; i < count && !StopRequested(); ++i) {
            TElement* e = list_->GetAt(static_cast<unsigned>(i));
            if (!e) continue;
            bool handled = false;
            for (int attempt = 0; attempt < 3 && !handled && !StopRequested(); ++attempt) {
                try {
                    TElement::PreviewDelivery preview = TElement::FetchPreview(e->AddressPreviewSource(), 80, 80);
                    FetchModel(*e);
                    // Put into the element and handed to the designer on the
                    // GUI thread; a worker stopped before that hands nothing.
                    Post([this, e, preview = std::move(preview)] {
                        e->TakePreview(preview);
                        if (controller_ && !controller_->ContainsCatalogueElement(e))
                            controller_->AddCatalogueElement(e);
                    });
                    handled = true;
                } catch (const std::exception& ex) {
                    Trace(std::string("cupboard element failed: ") + ex.what());
                }
            }
        }
    }
    if (StopRequested()) return;
    Post([this] { hooks_.StartTimer3(); });
}

// ---------------------------------------------------------------------------
// TDownloadWorkers

TDownloadWorkers::~TDownloadWorkers() {
    StopAll();
    endedReports_->Drop();
}

std::function<void()> TDownloadWorkers::EndedReport() {
    return [this, reports = endedReports_] {
        // Without a GUI thread the next call here reaps it.
        if (QCoreApplication::instance()) reports->Post([this] { ReapEnded(); });
    };
}

void TDownloadWorkers::Retire(std::unique_ptr<TDownloadWorker> worker) {
    if (!worker) return;
    worker->Stop();
    retired_.push_back(std::move(worker));
}

bool TDownloadWorkers::StartThumbnails() {
    ReapEnded();
    if (thumbnails_ && !thumbnails_->Finished() && !thumbnails_->StopRequested()) return false;
    Retire(std::move(thumbnails_));
    lists_.thumbnailLoadingStopped_.store(false);
    thumbnails_ = std::make_unique<DownloadThread>(hooks_, lists_);
    thumbnails_->Start(EndedReport());
    return true;
}

void TDownloadWorkers::StopThumbnails() {
    if (!thumbnails_) return;
    Retire(std::move(thumbnails_));
    lists_.thumbnailLoadingStopped_.store(true);
}

void TDownloadWorkers::JoinThumbnails() {
    StopThumbnails();
    JoinRetired();
}

void TDownloadWorkers::StartTextures(std::vector<TColourEntry*> entries) {
    ReapEnded();
    if (textures_) textures_->Uncount();  // its list is not the one shown
    Retire(std::move(textures_));
    textures_ = std::make_unique<GetTexturesThread>(hooks_, lists_, std::move(entries));
    textures_->Start(EndedReport());
}

void TDownloadWorkers::StopTextures() {
    if (!textures_) return;
    // Stopped, it reports nothing more: a list it was loading ends here.
    const bool loading = textures_->Started() && !textures_->ListReported();
    textures_->Uncount();
    Retire(std::move(textures_));
    if (loading) hooks_.ColourListLoaded();
}

void TDownloadWorkers::StartCupboards(TElementLista* list, TCupboardCatalogue* controller) {
    ReapEnded();
    cupboards_.push_back(std::make_unique<GetCupboardsThread>(hooks_, list, controller));
    cupboards_.back()->Start(EndedReport());
}

void TDownloadWorkers::ReapEnded() {
    // Joining a worker that has ended returns at once. A worker whose end is
    // being reported from inside its own sync step stays for the next time.
    // One that ended by itself stays until its queued calls have run.
    auto ended = [](TDownloadWorker& w) { return w.Finished() && w.Delivered() && w.Wait(); };
    std::erase_if(retired_, [&](const std::unique_ptr<TDownloadWorker>& w) { return ended(*w); });
    std::erase_if(cupboards_, [&](const std::unique_ptr<GetCupboardsThread>& w) { return ended(*w); });
}

void TDownloadWorkers::JoinRetired() {
    std::vector<std::unique_ptr<TDownloadWorker>> keep;
    while (!retired_.empty()) {
        std::vector<std::unique_ptr<TDownloadWorker>> batch;
        batch.swap(retired_);
        for (auto& w : batch) {
            w->Stop();
            if (w->Wait())
                w.reset();
            else
                keep.push_back(std::move(w));
        }
    }
    retired_ = std::move(keep);
}

void TDownloadWorkers::StopAll() {
    RequestStopAll();
    JoinRetired();
}

void TDownloadWorkers::RequestStopAll() {
    Retire(std::move(thumbnails_));
    Retire(std::move(textures_));
    for (auto& w : cupboards_) Retire(std::move(w));
    cupboards_.clear();
}

bool TDownloadWorkers::AllFinished() const {
    auto done = [](const TDownloadWorker* w) { return !w || !w->Started() || (w->Finished() && w->Delivered()); };
    if (!done(thumbnails_.get()) || !done(textures_.get())) return false;
    for (const auto& w : cupboards_)
        if (!done(w.get())) return false;
    for (const auto& w : retired_)
        if (!done(w.get())) return false;
    return true;
}

int TDownloadWorkers::Outstanding() const {
    return static_cast<int>(retired_.size() + cupboards_.size()) + (thumbnails_ ? 1 : 0) + (textures_ ? 1 : 0);
}
