#pragma once
// Tile pictures made away from the GUI thread: a picture missing from the
// cache is downloaded, then decoded and, for the tile list, shrunk into a
// thumbnail. A job works on copies of the tiles' picture fields (cache path,
// server, folder, failed flag), so no tile is touched off the GUI thread;
// each result is handed back on the GUI thread, in the order of the job. The
// worker does not wait for the GUI thread to take a result: it goes on with
// the next picture while the GUI thread is busy (building a room, say).
// Tiles of one job that show the same picture at the same size are handed
// one image, made once.
//
//     TilePictureWorkers pictures;
//     int job = pictures.Start(TilePictureJob::Thumbnails(tiles),
//                              [&](int i, const QImage& p, bool failed) { ... },   // GUI thread
//                              [&] { ... });                                      // after the last
//     pictures.Cancel(job);   // nothing more is handed back for it
//
// A cancelled job's worker ends at its next tile and is joined later; the
// GUI thread never waits for one, except when the holder is destroyed.

#include <QImage>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread/Worker.h"

class TTile;

namespace tessavo::app {

// What one tile's picture is made from (copied on the GUI thread).
struct TilePictureSource {
    TTile* tile = nullptr;  // identity only: the worker never reads it
    std::filesystem::path picture;
    std::string host;
    std::string folder;
    bool failed = false;
    // Thumbnail size; 0 x 0 asks for the picture itself.
    int width = 0;
    int height = 0;
};

struct TilePictureJob {
    std::vector<TilePictureSource> tiles;
    // The thumbnails of the tiles (their own sizes).
    static TilePictureJob Thumbnails(const std::vector<TTile*>& tiles);
    // The full picture of one tile.
    static TilePictureJob Picture(TTile* tile);
};

// Called on the GUI thread for tile i of the job: its picture or thumbnail
// (null when it cannot be had) and whether fetching it failed.
using TilePictureDelivery = std::function<void(int index, const QImage& picture, bool failed)>;

class TilePictureWorkers {
public:
    TilePictureWorkers();
    ~TilePictureWorkers();
    TilePictureWorkers(const TilePictureWorkers&) = delete;
    TilePictureWorkers& operator=(const TilePictureWorkers&) = delete;

    // Starts a worker for the job; returns its number.
    int Start(TilePictureJob job, TilePictureDelivery deliver, std::function<void()> done);
    // Nothing more is handed back for the job; its worker ends by itself.
    void Cancel(int job);
    bool Running(int job) const;
    // The job's worker has made all its pictures (their results may still
    // be on their way to the GUI thread).
    bool WorkDone(int job) const;
    // Workers not joined yet.
    int Outstanding() const { return static_cast<int>(workers_.size()); }

    // The holder of the program's tile pictures while the main window lives
    // (null otherwise): the tile details window asks it for pictures.
    static TilePictureWorkers* Program();
    static void SetProgram(TilePictureWorkers* workers);

private:
    void JoinFinished();

    struct Running_ {
        int job;
        std::unique_ptr<tessavo::platform::Worker> worker;
    };
    std::vector<Running_> workers_;
    QTimer reaper_;
    int nextJob_ = 1;
};

// The picture (or thumbnail, for a source with a size) of one tile,
// fetched first when missing; runs on any thread and touches no tile.
QImage MakeTilePicture(TilePictureSource& source);

}  // namespace tessavo::app
