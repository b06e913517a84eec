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

TilePictureWorker::TilePictureWorker(TilePictureJob job, TilePictureDelivery deliver, std::function<void()> done)
    : job_(std::move(job)), deliver_(std::move(deliver)), done_(std::move(done)) {}

TilePictureWorker::~TilePictureWorker() { StopAndWait(); }

void TilePictureWorker::Execute() {
    for (std::size_t i = 0; i < job_.tiles.size(); ++i) {
        if (StopRequested()) return;
        TilePictureSource& source = job_.tiles[i];
        const QImage picture = MakeTilePicture(source);
        const bool failed = source.failed;
        // Stop is asked on the GUI thread, where this runs too: once it has
        // been asked, nothing more is handed back.
        Synchronize([&] {
            if (!StopRequested() && deliver_) deliver_(static_cast<int>(i), picture, failed);
        });
    }
    Synchronize([&] {
        if (!StopRequested() && done_) done_();
    });
}

// ---- the holder -------------------------------------------------------------

TilePictureWorkers::TilePictureWorkers() {
    // Ended workers are joined a little later (joining an ended one does not wait).
    reaper_.setInterval(200);
    QObject::connect(&reaper_, &QTimer::timeout, [this] { JoinFinished(); });
}

TilePictureWorkers::~TilePictureWorkers() {
    reaper_.stop();
    for (auto& w : workers_) w.worker->Stop();
    workers_.clear();  // each joins its worker
    if (programWorkers == this) programWorkers = nullptr;
}

int TilePictureWorkers::Start(TilePictureJob job, TilePictureDelivery deliver, std::function<void()> done) {
    JoinFinished();
    const int id = nextJob_++;
    workers_.push_back({id, std::make_unique<TilePictureWorker>(std::move(job), std::move(deliver), std::move(done))});
    workers_.back().worker->Start();
    if (!reaper_.isActive()) reaper_.start();
    return id;
}

void TilePictureWorkers::Cancel(int job) {
    for (auto& w : workers_)
        if (w.job == job) w.worker->Stop();
}

bool TilePictureWorkers::Running(int job) const {
    return std::any_of(workers_.begin(), workers_.end(), [job](const Running_& w) {
        return w.job == job && !w.worker->StopRequested() && !w.worker->Finished();
    });
}

void TilePictureWorkers::JoinFinished() {
    std::erase_if(workers_, [](const Running_& w) { return w.worker->Finished() && w.worker->Wait(); });
    if (workers_.empty()) reaper_.stop();
}

TilePictureWorkers* TilePictureWorkers::Program() { return programWorkers; }

void TilePictureWorkers::SetProgram(TilePictureWorkers* workers) { programWorkers = workers; }

}  // namespace tessavo::app
