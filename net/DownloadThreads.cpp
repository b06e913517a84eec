#include "net/DownloadThreads.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// A hand-off to the GUI thread that a stopped worker can leave as long as the
// GUI thread has not begun it.
struct TDownloadWorker::SyncCall {
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
};

TDownloadWorker::~TDownloadWorker() { StopAndWait(); }

void TDownloadWorker::Start(std::function<void()> onEnded) {
    if (Started()) return;
    thread_ = std::thread([this, onEnded = std::move(onEnded)] {
        {
            TScopedDownloadCancel scope(&cancel_);
            try {
                Execute();
            } catch (const std::exception& ex) {
                Trace(std::string("download worker ended: ") + ex.what());
            } catch (...) {
                Trace("download worker ended by an unknown error");
            }
        }
        {
            std::lock_guard lock(wakeMutex_);
            finished_.store(true);
        }
        wake_.notify_all();
        if (onEnded) onEnded();
    });
}

void TDownloadWorker::Stop() {
    std::shared_ptr<SyncCall> pending;
    {
        std::lock_guard lock(wakeMutex_);
        stop_.store(true);
        pending = pendingSync_;
    }
    wake_.notify_all();
    cancel_.Cancel();
    if (pending) {
        {
            std::lock_guard lock(pending->m);
            if (!pending->started) pending->abandoned = true;
        }
        pending->cv.notify_all();
    }
}

bool TDownloadWorker::Wait() {
    if (!thread_.joinable()) return true;
    if (thread_.get_id() == std::this_thread::get_id()) return false;
    if (tessavo::platform::OnGuiThread()) {
        if (inSync_.load()) return false;
        // It may be waiting for this thread: only a stopped worker is waited for.
        if (!finished_.load() && !stop_.load()) Stop();
    }
    thread_.join();
    return true;
}

void TDownloadWorker::StopAndWait() {
    Stop();
    if (!Wait() && thread_.joinable()) {
        // Destroyed from inside its own sync step: nothing can wait for it
        // safely, and it would run on with freed members.
        Trace("download worker destroyed from its own sync step");
        std::terminate();
    }
}

bool TDownloadWorker::Synchronize(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || tessavo::platform::OnGuiThread()) {
        inSync_.store(true);
        struct Clear {
            std::atomic<bool>& flag;
            ~Clear() { flag.store(false); }
        } clear{inSync_};
        fn();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    {
        std::lock_guard lock(wakeMutex_);
        if (stop_.load()) return false;
        pendingSync_ = call;
    }
    // The queued call touches this worker and fn only once it has begun, and
    // a worker whose call has begun waits for its end.
    QMetaObject::invokeMethod(
        app,
        [this, call, &fn] {
            {
                std::lock_guard lock(call->m);
                if (call->abandoned) return;
                call->started = true;
            }
            inSync_.store(true);
            try {
                fn();
            } catch (...) {
                call->error = std::current_exception();
            }
            inSync_.store(false);
            {
                std::lock_guard lock(call->m);
                call->done = true;
            }
            call->cv.notify_all();
        },
        Qt::QueuedConnection);
    bool ran = false;
    {
        std::unique_lock lock(call->m);
        call->cv.wait(lock, [&] { return call->done || call->abandoned; });
        ran = call->done;
    }
    {
        std::lock_guard lock(wakeMutex_);
        pendingSync_.reset();
    }
    if (call->error) std::rethrow_exception(call->error);
    return ran;
}

void TDownloadWorker::Pause(int ms) {
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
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
    progress_.store(static_cast<std::uint64_t>(generation) << 32);
    std::lock_guard lock(pendingMutex_);
    pendingMissing_.clear();
    reported_.clear();
}

void DownloadThread::Execute() {
    while (!StopRequested()) {
        try {
            if (!Step()) return;  // the window has no element list any more
        } catch (const std::exception& ex) {
            Trace(std::string("thumbnail step failed: ") + ex.what());
            if (StopRequested()) return;
            try {
                Synchronize([this] {
                    if (!StopRequested()) hooks_.StartObjectThumbnailLoading();
                });
            } catch (const std::exception& again) {
                Trace(std::string("thumbnail restart failed: ") + again.what());
                return;
            }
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
    // What this step prepared goes to the GUI thread with its sync step.
    TElement* prepared = nullptr;
    int preparedIndex = -1;
    if (cursor_ < total && !lists_.ThumbnailLoadingStopped()) {
        idle = false;
        TElement* e = list->GetAt(static_cast<unsigned>(cursor_));
        if (e && !broken_.count(e)) {
            bool hasPreview = false;
            try {
                hasPreview = e->LoadPreview(80, 80);
                FetchModel(*e);
            } catch (...) {
                // Left out from now on, so a restart does not meet it again.
                broken_.insert(e);
                throw;
            }
            if (hasPreview) {
                prepared = e;
                preparedIndex = cursor_;
            } else {
                // No row for it; the next elements go on without it.
                std::lock_guard lock(pendingMutex_);
                if (!reported_.count(e)) pendingMissing_.push_back(e);
            }
        }
        ++cursor_;
        progress_.store((static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(cursor_));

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

    Synchronize([this, list, generation, preparedIndex, prepared] {
        ThumbnailSync(list, generation, preparedIndex, prepared);
    });
    // Everything is prepared: wait for the sync step to finish the loading
    // (or for a restart) without busy cycling.
    if (idle) Pause(50);
    return true;
}

void DownloadThread::ThumbnailSync(const TElementLista* preparedList, std::uint32_t preparedGeneration,
                                   int preparedIndex, TElement* prepared) {
    // Added before anything else: a step skipped below (another step still
    // running, the loading stopped) must not lose it.
    if (prepared) lists_.AddLoadedElement(preparedList, preparedGeneration, preparedIndex, prepared);
    if (StopRequested()) return;

    std::vector<TElement*> missing;
    {
        std::lock_guard lock(pendingMutex_);
        for (TElement* e : pendingMissing_)
            if (reported_.insert(e).second) missing.push_back(e);
        pendingMissing_.clear();
    }
    for (TElement* e : missing) {
        Trace("no preview for an element of the category; it gets no row");
        hooks_.PreviewMissing(e);
    }

    if (!ThumbnailSyncIdle.load() || lists_.ThumbnailLoadingStopped()) return;

    bool complete = false;
    {
        TElementLista* list = lists_.CategoryElements();
        if (!list) return;
        const std::vector<TElement*>& loaded = lists_.LoadedElements();
        const std::uint64_t progress = progress_.load();
        const bool sameLoading = (progress >> 32) == lists_.Generation();
        const int total = list->Count();
        const int handled = sameLoading ? static_cast<int>(progress & 0xFFFFFFFFu) : 0;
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
            TElement* e = loaded[i];
            QImage picture;
            std::string name;
            e->LoadPreview(80, 80);
            if (const std::shared_ptr<const QImage> p = e->GetPreview()) picture = *p;
            name = e->GetBaseData()->Name;
            // A preview that was there a moment ago and cannot be read again
            // still gets its row, so the rows stay in step with the list.
            hooks_.AddObjectListRow(name, picture, static_cast<int>(i));
            rows = hooks_.ObjectListRowCount();
        }
        for (TElement* e : loaded) e->FreePictures(true);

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
    : hooks_(hooks), lists_(lists), entries_(std::move(entries)) {
    // Counted from creation, so the flag is set before the worker starts.
    lists_.textureWorkersRunning_.fetch_add(1);
    counted_ = true;
}

GetTexturesThread::~GetTexturesThread() {
    StopAndWait();
    Uncount();
}

void GetTexturesThread::Uncount() {
    if (counted_.exchange(false)) lists_.textureWorkersRunning_.fetch_sub(1);
}

namespace {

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
    struct Uncounted {
        GetTexturesThread* self;
        ~Uncounted() { self->Uncount(); }
    } uncount{this};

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
        Synchronize([this] { ColourListSync(); });
    } catch (const std::exception& ex) {
        // The list keeps what it shows, and is no longer busy.
        Trace(std::string("texture worker ended: ") + ex.what());
        try {
            Synchronize([this] {
                listReported_ = true;
                hooks_.ColourListLoaded();
            });
        } catch (const std::exception&) {
        }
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

void GetTexturesThread::ColourListSync() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (StopRequested()) break;
        TColourEntry* r = entries_[i];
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
        hooks_.AddColourListRow(r->Texture->Name, picture, hooks_.ColourListRowCount());
        lists_.AddLoadedColourEntry(r);
    }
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
                    e->DownloadPreview();
                    FetchModel(*e);
                    // Handed to the designer on the GUI thread; a worker
                    // stopped before that hands nothing more.
                    if (controller_ && !Synchronize([this, e] {
                            if (!controller_->ContainsCatalogueElement(e)) controller_->AddCatalogueElement(e);
                        }))
                        return;
                    handled = true;
                } catch (const std::exception& ex) {
                    Trace(std::string("cupboard element failed: ") + ex.what());
                }
            }
        }
    }
    if (StopRequested()) return;
    Synchronize([this] { hooks_.StartTimer3(); });
}

// ---------------------------------------------------------------------------
// TDownloadWorkers

TDownloadWorkers::~TDownloadWorkers() {
    StopAll();
    self_.reset();
}

std::function<void()> TDownloadWorkers::EndedReport() {
    std::weak_ptr<TDownloadWorkers*> self = self_;
    return [self] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self] {
                if (auto owner = self.lock()) (*owner)->ReapEnded();
            },
            Qt::QueuedConnection);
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
    auto ended = [](TDownloadWorker& w) { return w.Finished() && w.Wait(); };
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
    auto done = [](const TDownloadWorker* w) { return !w || !w->Started() || w->Finished(); };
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
