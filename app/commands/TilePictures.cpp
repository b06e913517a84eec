#include "app/commands/TilePictures.h"

#include "catalogue/TilePicture.h"
#include "catalogue/TileTree.h"

#include <algorithm>

namespace tessavo::app {

namespace {

TilePictureSource SourceOf(TTile* tile) {
    TilePictureSource s;
    s.tile = tile;
    if (!tile) return s;
    s.picture = tile->picturePath.Path();
    s.host = tile->remoteHost;
    s.folder = tile->remoteFolder;
    s.failed = tile->failed;
    return s;
}

TilePictureWorkers* programWorkers = nullptr;

}  // namespace

TilePictureJob TilePictureJob::Thumbnails(const std::vector<TTile*>& tiles) {
    TilePictureJob job;
    job.tiles.reserve(tiles.size());
    for (TTile* t : tiles) {
        TilePictureSource s = SourceOf(t);
        if (t) {
            s.width = t->thumbnailWidth;
            s.height = t->thumbnailHeight;
        }
        job.tiles.push_back(std::move(s));
    }
    return job;
}

TilePictureJob TilePictureJob::Picture(TTile* tile) {
    TilePictureJob job;
    job.tiles.push_back(SourceOf(tile));
    return job;
}

QImage MakeTilePicture(TilePictureSource& source) {
    if (source.picture.empty()) return QImage();
    std::unique_ptr<QImage> picture =
        tessavo::tilepicture::LoadTilePicture(source.picture, source.host, source.folder, source.failed);
    if (!picture) return QImage();
    if (source.width <= 0 || source.height <= 0) return *picture;
    return tessavo::tilepicture::MakeTileThumbnail(*picture, source.width, source.height);
}

// ---- one worker ------------------------------------------------------------

TilePictureWorker::TilePictureWorker(TilePictureJob job, std::shared_ptr<TilePictureHandOver> handOver, QObject* gui)
    : job_(std::move(job)), handOver_(std::move(handOver)), gui_(gui) {}

TilePictureWorker::~TilePictureWorker() { StopAndWait(); }

void TilePictureWorker::Execute() {
    // Each result is posted and the worker goes on; on the GUI thread the
    // results come in the order they were posted, the end last. Cancel is
    // asked on the GUI thread too: once it has been, nothing more is handed
    // back, whatever was on its way.
    for (std::size_t i = 0; i < job_.tiles.size(); ++i) {
        if (StopRequested()) return;
        TilePictureSource& source = job_.tiles[i];
        QImage picture = MakeTilePicture(source);
        const bool failed = source.failed;
        QMetaObject::invokeMethod(
            gui_,
            [handOver = handOver_, i, picture = std::move(picture), failed] {
                if (!handOver->cancelled && handOver->deliver) handOver->deliver(static_cast<int>(i), picture, failed);
            },
            Qt::QueuedConnection);
    }
    if (StopRequested()) return;
    QMetaObject::invokeMethod(
        gui_,
        [handOver = handOver_] {
            if (handOver->cancelled) return;
            handOver->doneHandedOver = true;
            if (handOver->done) handOver->done();
        },
        Qt::QueuedConnection);
}

// ---- the holder -------------------------------------------------------------

TilePictureWorkers::TilePictureWorkers() {
    // Ended workers are joined a little later (joining an ended one does not wait).
    reaper_.setInterval(200);
    QObject::connect(&reaper_, &QTimer::timeout, [this] { JoinFinished(); });
}

TilePictureWorkers::~TilePictureWorkers() {
    reaper_.stop();
    for (auto& w : workers_) {
        w.handOver->cancelled = true;
        w.worker->Stop();
    }
    workers_.clear();  // each joins its worker; what they posted goes with gui_
    if (programWorkers == this) programWorkers = nullptr;
}

int TilePictureWorkers::Start(TilePictureJob job, TilePictureDelivery deliver, std::function<void()> done) {
    JoinFinished();
    const int id = nextJob_++;
    auto handOver = std::make_shared<TilePictureHandOver>();
    handOver->deliver = std::move(deliver);
    handOver->done = std::move(done);
    workers_.push_back({id, handOver, std::make_unique<TilePictureWorker>(std::move(job), handOver, &gui_)});
    workers_.back().worker->Start();
    if (!reaper_.isActive()) reaper_.start();
    return id;
}

void TilePictureWorkers::Cancel(int job) {
    for (auto& w : workers_)
        if (w.job == job) {
            w.handOver->cancelled = true;
            w.worker->Stop();
        }
}

bool TilePictureWorkers::Running(int job) const {
    // Until its end has been handed back: results may still be on their way
    // after the worker has finished.
    return std::any_of(workers_.begin(), workers_.end(), [job](const Running_& w) {
        return w.job == job && !w.handOver->cancelled && !w.handOver->doneHandedOver;
    });
}

bool TilePictureWorkers::WorkDone(int job) const {
    return std::any_of(workers_.begin(), workers_.end(),
                       [job](const Running_& w) { return w.job == job && w.worker->Finished(); });
}

void TilePictureWorkers::JoinFinished() {
    // A finished worker's record stays until its end is handed back (or the
    // job is cancelled), so that Running keeps saying so meanwhile.
    std::erase_if(workers_, [](const Running_& w) {
        return w.worker->Finished() && (w.handOver->cancelled || w.handOver->doneHandedOver || w.worker->StopRequested()) &&
               w.worker->Wait();
    });
    if (workers_.empty()) reaper_.stop();
}

TilePictureWorkers* TilePictureWorkers::Program() { return programWorkers; }

void TilePictureWorkers::SetProgram(TilePictureWorkers* workers) { programWorkers = workers; }

}  // namespace tessavo::app
