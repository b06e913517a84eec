// The tile pictures' workers hand their results to the GUI thread without
// waiting for it: a busy GUI thread (building a room) does not hold the
// thumbnails back, and the results then arrive in the job's order, the end
// last; a cancelled job hands back nothing, whatever was on its way; tiles
// that show one picture share one thumbnail.
#include "app/commands/TilePictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "catalogue/TilePicture.h"
#include "platform/image/Image.h"
#include "tests/support/temp_dir.h"

namespace {

using tessavo::app::TilePictureJob;
using tessavo::app::TilePictureWorkers;

// A job of `count` tiles without picture files: nothing to fetch or decode,
// each result a null picture.
TilePictureJob EmptyJob(int count) {
    TilePictureJob job;
    job.tiles.resize(static_cast<std::size_t>(count));
    return job;
}

// Waits on this (the GUI) thread without running its events, as a long
// piece of GUI work does, until the job's worker has made every picture.
bool WorkDoneWithoutEvents(const TilePictureWorkers& workers, int job) {
    QElapsedTimer clock;
    clock.start();
    while (!workers.WorkDone(job)) {
        if (clock.elapsed() > 20000) return false;
        QThread::msleep(10);
    }
    return true;
}

TEST(TilePictures, TheWorkerGoesOnWhileTheGuiThreadIsBusyAndTheResultsComeInOrder) {
    TilePictureWorkers workers;
    std::vector<int> delivered;
    int ends = 0;
    const int job = workers.Start(
        EmptyJob(6), [&](int i, const QImage& picture, bool) {
            EXPECT_TRUE(picture.isNull());
            EXPECT_EQ(ends, 0) << "a result after the end";
            delivered.push_back(i);
        },
        [&] { ++ends; });
    ASSERT_TRUE(WorkDoneWithoutEvents(workers, job)) << "the worker waited for the GUI thread";
    // Nothing has come yet: the GUI thread has not run its events.
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(workers.Running(job)) << "running until the end has been handed back";

    QElapsedTimer clock;
    clock.start();
    while (workers.Running(job) && clock.elapsed() < 20000) QCoreApplication::processEvents();
    EXPECT_FALSE(workers.Running(job));
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ends, 1);
}

TEST(TilePictures, ACancelledJobHandsBackNothingOfWhatWasOnItsWay) {
    TilePictureWorkers workers;
    int results = 0, ends = 0;
    const int job = workers.Start(EmptyJob(4), [&](int, const QImage&, bool) { ++results; }, [&] { ++ends; });
    ASSERT_TRUE(WorkDoneWithoutEvents(workers, job));
    workers.Cancel(job);
    EXPECT_FALSE(workers.Running(job));
    // The next job's results come; the cancelled one's do not.
    int next = 0;
    const int second = workers.Start(EmptyJob(2), [&](int, const QImage&, bool) { ++next; }, [] {});
    QElapsedTimer clock;
    clock.start();
    while (workers.Running(second) && clock.elapsed() < 20000) QCoreApplication::processEvents();
    EXPECT_EQ(results, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(next, 2);
}

TEST(TilePictures, TilesThatShowOnePictureShareOneThumbnail) {
    // Two picture files in the cache, as the catalogue keeps them; a
    // collection of tiles of which all but the last show the first.
    tessavo::test::TempDir dir;
    const auto write = [&](const std::string& name, QRgb colour) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(colour);
        const std::filesystem::path file = dir.path() / name;
        std::ofstream(file, std::ios::binary)
            << tessavo::tilepicture::ScrambleJpeg(tessavo::image::encode(picture, tessavo::image::Format::Jpeg));
        return file;
    };
    const std::filesystem::path shared = write("shared.jpg", qRgb(200, 30, 30));
    const std::filesystem::path own = write("own.jpg", qRgb(30, 30, 200));
    TilePictureJob job;
    for (int i = 0; i < 6; ++i) {
        tessavo::app::TilePictureSource s;
        s.picture = i == 5 ? own : shared;
        s.width = 96;
        s.height = 96;
        job.tiles.push_back(s);
    }
    TilePictureWorkers workers;
    std::map<int, QImage> delivered;
    const int id = workers.Start(std::move(job), [&](int i, const QImage& p, bool) { delivered[i] = p; }, [] {});
    QElapsedTimer clock;
    clock.start();
    while (workers.Running(id) && clock.elapsed() < 20000) QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 6u);
    for (const auto& [i, picture] : delivered) ASSERT_FALSE(picture.isNull()) << i;
    // One image for the five, not five of the same: read and shrunk once.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(delivered[i].constBits(), delivered[0].constBits()) << i;
    EXPECT_NE(delivered[5].constBits(), delivered[0].constBits());
    EXPECT_NE(delivered[5].pixel(48, 48), delivered[0].pixel(48, 48));
}

}  // namespace
