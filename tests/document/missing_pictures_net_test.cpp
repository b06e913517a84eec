// A project whose decorative tiles are each of a tile of its own, and a
// catalogue server that has none of their pictures: each failure comes back
// on its own and is taken as the main window takes files that came. What it
// costs follows what changed, not what is missing: the wall is not made
// again for pictures that did not come, and the hint line's list of them is
// kept, not read again from the files at every batch.
#include "tests/document/tiles_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilePicture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "net/NetModule.h"
#include "resources/Tlumaczenie.h"
#include "tests/document/cost_families.h"
#include "tests/support/loopback_server.h"

using namespace tilestest;

namespace {

constexpr int kTilesOfTheirOwn = 300;
constexpr std::int32_t kDatabase = 31;

}  // namespace

class MissingPictures : public TilesGL {
protected:
    void SetUp() override
    {
        TGlobalParameters::Reset();
        ResetFetchLater();
        pictureHost = server.HostAndPort();
        extraTiles = kTilesOfTheirOwn;
        TilesGL::SetUp();
        auto database = std::make_unique<TElemBase>(nullptr);
        database->DatabaseId = kDatabase;
        doc->Services().SetElementDatabase(std::move(database));
        net = std::make_unique<TNetModule>();
        NetModule = net.get();
        tessavo::net::ConnectCatalogueDownloads(*net);
        // As the main window takes what came: a slice in the turn the
        // listeners are told, the rest in later turns.
        nextSlice.setSingleShot(true);
        nextSlice.setInterval(0);
        QObject::connect(&nextSlice, &QTimer::timeout, [this] {
            if (!doc->SceneFollower().GoOnTakingArrivedFiles(std::chrono::steady_clock::now() + kSlice))
                nextSlice.start();
        });
        listener = AddFetchedLaterListener([this] {
            ++batches;
            if (!doc->SceneFollower().TakeArrivedFiles(std::chrono::steady_clock::now() + kSlice))
                nextSlice.start();
        });
    }
    void TearDown() override
    {
        RemoveFetchedLaterListener(listener);
        tessavo::net::DisconnectCatalogueDownloads(*net);
        NetModule = nullptr;
        net.reset();
        TilesGL::TearDown();
        ResetFetchLater();
        TGlobalParameters::Reset();
    }

    // The fetches have ended and what came is all taken.
    bool WaitForArrivalsTaken()
    {
        QElapsedTimer clock, still;
        clock.start();
        still.start();
        while (still.elapsed() < 200 && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (CatalogueFetchesPending() > 0 || doc->SceneFollower().TakingArrivedFiles() || nextSlice.isActive())
                still.restart();
        }
        return CatalogueFetchesPending() == 0 && !doc->SceneFollower().TakingArrivedFiles();
    }

    static constexpr std::chrono::milliseconds kSlice{40};
    tessavo::test::FileServer server;  // it has no picture at all
    std::unique_ptr<TNetModule> net;
    QTimer nextSlice;
    int listener = 0;
    int batches = 0;
};

TEST_F(MissingPictures, WhatDidNotComeIsNamedWithoutMakingTheWallAgainOrReadingTheFiles)
{
    // One wall whose lower zone is laid with Decor (whose picture is in
    // place), with a decorative tile of each tile of its own in its cells.
    costfamilies::CostCatalogue names;
    names.databaseId = kDatabase;
    names.zoneTile = "Decor";
    names.cellWidth = names.cellHeight = 100;
    const std::string file = costfamilies::InsertedTiles(names, kTilesOfTheirOwn, [](int i) {
        return "Extra" + std::to_string(i);
    });
    TMemoryStream stream(file);
    ASSERT_EQ(doc->Services().LoadProject(&stream), 0);
    ASSERT_EQ(doc->Services().LastProjectLoad().Error, ProjectFileError::None);
    ASSERT_EQ(Inserts()->Count(), kTilesOfTheirOwn);
    const int wallMade = LastWallPickingBase();
    ASSERT_TRUE(WaitForArrivalsTaken());
    EXPECT_EQ(server.Refused(), kTilesOfTheirOwn) << "each picture asked for once";
    EXPECT_GT(batches, 0);

    // Every picture named once, in order of name.
    std::set<std::string> files;
    for (int i = 0; i < kTilesOfTheirOwn; ++i)
        files.insert("Extra" + std::to_string(i) + ".jpg");
    QString list;
    for (const std::string& f : files)
        list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(f);
    const QString named = _TLUM.GetText(kTextPicturesNotSent).arg(list);
    ASSERT_FALSE(host.hintTexts.empty());
    EXPECT_EQ(host.hintTexts.back(), named);
    // Nothing of the wall came: it was not made again for each failure.
    EXPECT_EQ(LastWallPickingBase(), wallMade);

    // A batch that brings nothing of the room reads no file for what is
    // missing, and the hint line says the same.
    const std::uint64_t checks = tessavo::tilepicture::PictureFileChecks();
    for (int i = 0; i < 3; ++i)
        doc->SceneFollower().TakeArrivedFiles();
    EXPECT_LT(tessavo::tilepicture::PictureFileChecks() - checks, 10u);
    EXPECT_EQ(host.hintTexts.back(), named);
    EXPECT_EQ(LastWallPickingBase(), wallMade);
}
