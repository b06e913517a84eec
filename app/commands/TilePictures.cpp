#include "app/commands/TilePictures.h"

#include "catalogue/TilePicture.h"
#include "catalogue/TileTree.h"

#include <algorithm>
#include <map>
#include <tuple>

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

// ---- the holder -------------------------------------------------------------

TilePictureWorkers::TilePictureWorkers() {
    // Ended workers are joined a little later (joining an ended one does not wait).
    reaper_.setInterval(200);
    QObject::connect(&reaper_, &QTimer::timeout, [this] { JoinFinished(); });
}

TilePictureWorkers::~TilePictureWorkers() {
    reaper_.stop();
    for (auto& w : workers_) w.worker->Cancel();
    workers_.clear();  // each joins its worker; nothing more is handed back
    if (programWorkers == this) programWorkers = nullptr;
}

int TilePictureWorkers::Start(TilePictureJob job, TilePictureDelivery deliver, std::function<void()> done) {
    JoinFinished();
    const int id = nextJob_++;
    auto worker = std::make_unique<tessavo::platform::Worker>();
    tessavo::platform::Worker& w = *worker;
    auto delivery = std::make_shared<const TilePictureDelivery>(std::move(deliver));
    // Each result is handed back and the worker goes on; on the GUI thread
    // the results come in the order they were made, the end last. Once the
    // job is cancelled, nothing more is handed back, whatever was on its way.
    w.Start(
        [&w, job = std::move(job), delivery]() mutable {
            // The tiles of a collection often show one picture: it is read
            // and shrunk once for all of them, and they share that one image.
            struct Made {
                QImage picture;
                bool failed;
            };
            std::map<std::tuple<std::filesystem::path, int, int, bool>, Made> made;
            for (std::size_t i = 0; i < job.tiles.size(); ++i) {
                if (tessavo::platform::Worker::CancelledHere()) return;
                TilePictureSource& source = job.tiles[i];
                QImage picture;
                bool failed = source.failed;
                if (source.picture.empty()) {
                    picture = MakeTilePicture(source);
                } else {
                    auto [at, first] = made.try_emplace({source.picture, source.width, source.height, source.failed});
                    if (first) {
                        at->second.picture = MakeTilePicture(source);
                        at->second.failed = source.failed;
                    }
                    picture = at->second.picture;
                    failed = at->second.failed;
                }
                w.Post([delivery, i, picture = std::move(picture), failed] {
                    if (*delivery) (*delivery)(static_cast<int>(i), picture, failed);
                });
            }
        },
        [done = std::move(done)] {
            if (done) done();
        });
    workers_.push_back({id, std::move(worker)});
    if (!reaper_.isActive()) reaper_.start();
    return id;
}

void TilePictureWorkers::Cancel(int job) {
    for (auto& w : workers_)
        if (w.job == job) w.worker->Cancel();
}

bool TilePictureWorkers::Running(int job) const {
    // Until its end has been handed back: results may still be on their way
    // after the worker has finished.
    return std::any_of(workers_.begin(), workers_.end(),
                       [job](const Running_& w) { return w.job == job && w.worker->Busy(); });
}

bool TilePictureWorkers::WorkDone(int job) const {
    return std::any_of(workers_.begin(), workers_.end(),
                       [job](const Running_& w) { return w.job == job && w.worker->Ended(); });
}

void TilePictureWorkers::JoinFinished() {
    // A finished worker's record stays until its end is handed back (or the
    // job is cancelled), so that Running keeps saying so meanwhile.
    std::erase_if(workers_, [](const Running_& w) { return w.worker->Ended() && !w.worker->Busy(); });
    if (workers_.empty()) reaper_.stop();
}
TilePictureWorkers* TilePictureWorkers::Program() { return programWorkers; }

void TilePictureWorkers::SetProgram(TilePictureWorkers* workers) { programWorkers = workers; }

}  // namespace tessavo::app
