// A project opened before its tiles' pictures are in the cache (someone
// else's project, a first run, a cleared cache), against a catalogue server
// that is slow to send them: the open does not wait for the pictures; once
// they have come (the fetched-later listeners told, as the main window is),
// the room shows what the same open shows with the pictures cached, and a
// save writes what was opened, grout and turned tiles included.
#include "tests/document/tiles_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilePicture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "net/NetModule.h"
#include "tests/document/project_file_bytes.h"
#include "tests/support/loopback_server.h"

using namespace tilestest;

namespace {

constexpr std::int32_t kBlueGrout = 0xFF0000;  // 0xBBGGRR
constexpr int kHoldMs = 300;                   // each picture, on the server

using projectbytes::Undated;

// The tiles' pictures as the catalogue server keeps them (scrambled), each
// of two colours side by side so that a turned tile looks turned; served
// after a hold.
struct SlowPictureServer : tessavo::test::FileServer {
    SlowPictureServer() : FileServer(kHoldMs)
    {
        for (const TileSpec& t : kTiles) {
            QImage picture(t.width / 10, t.height / 10, QImage::Format_RGB32);
            picture.fill(t.colour);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = picture.width() / 2; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(20, 20, 20));
            Put(std::string("/pict/") + t.name + ".jpg",
                tessavo::tilepicture::ScrambleJpeg(tessavo::image::encode(picture, tessavo::image::Format::Jpeg)));
        }
    }
};

class ArrivedTiles : public TilesGL {
protected:
    ArrivedTiles() : TilesGL(160, 120) {}

    void SetUp() override
    {
        TGlobalParameters::Reset();
        ResetFetchLater();
        pictureHost = server.HostAndPort();
        picturesInPlace = false;
        TilesGL::SetUp();
        auto database = std::make_unique<TElemBase>(nullptr);
        database->DatabaseId = 31;
        doc->SetElementDatabase(std::move(database));
        net = std::make_unique<TNetModule>();
        NetModule = net.get();
        tessavo::net::ConnectCatalogueDownloads(*net);
        // What the main window does when fetched files have come.
        listener = AddFetchedLaterListener([this] { doc->TakeArrivedFiles(); });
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
    // A fresh document and tile catalogue on the same cache, as in another run.
    void NextRun()
    {
        TearDown();
        SetUp();
    }

    // The fetches asked for have ended and the listeners have been told.
    static bool WaitForArrivals()
    {
        QElapsedTimer clock;
        clock.start();
        while (CatalogueFetchesPending() > 0 && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return CatalogueFetchesPending() == 0;
    }

    std::string Save()
    {
        TMemoryStream s;
        EXPECT_TRUE(doc->SaveProject(&s));
        return s.ToString();
    }
    int Load(const std::string& bytes)
    {
        TMemoryStream s(bytes);
        return doc->LoadProject(&s);
    }

    // Lays the tile's texture of the key (angle, grout, grout colour) on a
    // layer, as the tile layout window's OK does.
    void LayKeyed(TObject3D* mesh, int layer, TTile* tile, int angle, float mapped, const float* bands = nullptr)
    {
        TTileTextureParameters key;
        key.Angle = angle;
        TTileTexture* texture = tile->GetTexture(Textures(), key, 5, kBlueGrout);
        ASSERT_GT(texture->GLTextureId, 0);
        doc->ApplyTileToObjectLayer(mesh, nullptr, mapped, layer, false, texture, bands);
    }

    // The tiled floor and the lower band of wall 0 as the view shows them.
    QImage Picture()
    {
        View()->InvalidateAllObjects();
        return View()->RenderToImage(false);
    }

    SlowPictureServer server;
    std::unique_ptr<TNetModule> net;
    int listener = 0;
};

TEST_F(ArrivedTiles, AProjectOpenedBeforeItsTilePicturesCameShowsAndSavesThemAsLaid)
{
    // The project: wall 0's lower band laid at 90 degrees with 5 mm of blue
    // grout, the floor the same with its tiles turned to 30 degrees. Laid
    // with the pictures in the cache (fetched here, off the GUI thread).
    for (const TileSpec& t : kTiles)
        ASSERT_TRUE(std::async(std::launch::async, [&] { return Tile(t.name)->LoadPictureBitmap() != nullptr; }).get())
            << t.name;
    BuildRoom();
    doc->RebuildScene();
    const float bands[3] = {90.0f, 0.0f, 0.0f};
    LayKeyed(Mesh(0), ZoneIndex(0, "SCIANA_PLYTKI"), Tile("Blue"), 90, 0.0f, bands);
    LayKeyed(doc->Scene().Floor(), 0, Tile("Sand"), 90, 30.0f);
    const std::string laid = Save();

    // Opened with the pictures cached.
    NextRun();
    ASSERT_EQ(Load(laid), 0);
    EXPECT_EQ(CatalogueFetchesPending(), 0) << "nothing to fetch";
    const QImage cached = Picture();
    EXPECT_EQ(Undated(Save()), Undated(laid));

    // Opened with an empty cache: the pictures come from the slow server
    // after the open.
    std::filesystem::remove_all(CachedPictures());
    NextRun();
    ASSERT_EQ(Load(laid), 0);
    EXPECT_GT(CatalogueFetchesPending(), 0) << "the open did not wait for the pictures";
    const QImage meanwhile = Picture();
    const std::string savedMeanwhile = Save();
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_TRUE(std::filesystem::exists(Tile("Sand")->picturePath.Path()));

    EXPECT_FALSE(meanwhile == cached) << "the pictures were not there yet";
    EXPECT_TRUE(Picture() == cached) << "the room shows its tiles as an open with the pictures cached does";
    EXPECT_GT(Zone(0, "SCIANA_PLYTKI")->Params.TextureId, 0);
    EXPECT_GT(doc->Scene().Floor()->Layer(0)->Params.TextureId, 0);
    // What was opened is saved, before the pictures came and after.
    EXPECT_EQ(Undated(savedMeanwhile), Undated(laid));
    EXPECT_EQ(Undated(Save()), Undated(laid));
}

}  // namespace
