// The download workers against a catalogue server on loopback, with a test
// window that records what reaches its controls and on which thread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ElementList.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TileTexture.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "net/DownloadThreads.h"
#include "net/NetModule.h"
#include "platform/codepage/CodePage.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::readFile;
using tessavo::test::writeFile;

namespace {

std::string Picture(const char* format, QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string Jpeg(int shade = 100) { return Picture("JPEG", QColor(shade, 50, 200)); }

std::string PlainDwx() {
    std::string model = "DWX";
    model += static_cast<char>(202);
    model += std::string(200, 'm');
    return model;
}

bool OnGui() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Runs the event loop until done() or the limit.
template <class Pred>
bool RunUntil(Pred done, int limitMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The catalogue server: files by path, request counts, an optional delay.
struct Server {
    struct State {
        std::mutex m;
        std::map<std::string, std::string> files;
        std::map<std::string, int> hits;
        std::atomic<int> delayMs{0};
        // While held, every answer waits (a server that has not answered yet).
        bool held = false;
        std::condition_variable release;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::unique_ptr<LoopbackServer> http;

    Server() {
        auto s = state;
        http = std::make_unique<LoopbackServer>([s](httplib::Server& server) {
            server.Get(".*", [s](const httplib::Request& q, httplib::Response& r) {
                {
                    // Counted as it arrives: a request the client gave up is still one made.
                    std::lock_guard lock(s->m);
                    s->hits[q.path]++;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(s->delayMs.load()));
                std::unique_lock lock(s->m);
                s->release.wait_for(lock, std::chrono::seconds(20), [&] { return !s->held; });
                auto it = s->files.find(q.path);
                if (it == s->files.end()) {
                    r.status = 404;
                    return;
                }
                r.set_content(it->second, "application/octet-stream");
            });
        });
    }
    void Hold(bool held) {
        {
            std::lock_guard lock(state->m);
            state->held = held;
        }
        state->release.notify_all();
    }
    void Put(const std::string& path, std::string bytes) {
        std::lock_guard lock(state->m);
        state->files[path] = std::move(bytes);
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(state->m);
        return state->hits[path];
    }
    int TotalHits() {
        std::lock_guard lock(state->m);
        int n = 0;
        for (auto& [p, c] : state->hits) n += c;
        return n;
    }
};

// The window as the workers see it.
class TestWindow : public TDownloadWorkerHooks {
public:
    struct Row {
        std::string name;
        int tag;
        bool picture;
        QImage image;
    };

    ~TestWindow() override { Workers.StopAll(); }

    int ObjectListRowCount() override {
        Check();
        return static_cast<int>(rows.size());
    }
    void AddObjectListRow(const std::string& name, const QImage& picture, int tag) override {
        Check();
        if (failRowsLeft > 0) {
            --failRowsLeft;
            throw std::runtime_error("list box refused the row");
        }
        rows.push_back({name, tag, !picture.isNull(), {}});
    }
    void SetLoadingProgress(float angle, const std::string& text) override {
        Check();
        angles.push_back(angle);
        texts.push_back(text);
    }
    void StartObjectThumbnailLoading() override {
        Check();
        ++starts;
        rows.clear();
        Lists.ClearLoadedElements();
        Lists.SetThumbnailsComplete(false);
        Workers.StartThumbnails();
    }
    void StopObjectThumbnailLoading() override {
        Check();
        ++stops;
        Lists.ClearLoadedElements();
        Workers.StopThumbnails();
    }
    void PreviewMissing(TElement* e) override {
        Check();
        missing[e]++;
    }
    int ColourListRowCount() override {
        Check();
        return static_cast<int>(colourRows.size());
    }
    void AddColourListRow(const std::string& name, const QImage& picture, int tag) override {
        Check();
        colourRows.push_back({name, tag, !picture.isNull(), picture});
        if (onColourRow) onColourRow();
    }
    void ColourListLoaded() override {
        Check();
        ++colourListLoaded;
    }
    void StartTimer3() override {
        Check();
        ++timer3Starts;
    }

    void Check() {
        if (!OnGui()) offGuiCalls++;
    }
    // Files below folder whose names begin with "." (the download module's
    // temporary files).
    static int LocalTemporaryFiles(const fs::path& folder) {
        int n = 0;
        for (const auto& f : fs::recursive_directory_iterator(folder))
            if (f.path().filename().string().front() == '.') ++n;
        return n;
    }

    std::vector<Row> rows;
    std::vector<float> angles;
    std::vector<std::string> texts;
    std::map<TElement*, int> missing;
    std::vector<Row> colourRows;
    int starts = 0, stops = 0, colourListLoaded = 0, timer3Starts = 0;
    int failRowsLeft = 0;
    std::atomic<int> offGuiCalls{0};
    // Runs inside the colour step, after a row was added.
    std::function<void()> onColourRow;
    TDownloadLists Lists;
    TDownloadWorkers Workers{*this, Lists};
};

class DownloadWorkersTest : public ::testing::Test {
protected:
    DownloadWorkersTest() {
        fs::create_directories(data_ / "preview");
        fs::create_directories(data_ / "3d");
        fs::create_directories(data_ / "kolory" / "preview");
        CatalogueList = &list_;
        TGlobalParameters::Reset();
        TParametryBaz* c = list_.Add();
        c->Host = server_.http->hostAndPort();
        c->RemotePath = "/cat/";
        list_.SetActive(c);
        module_ = std::make_unique<TNetModule>();
        NetModule = module_.get();
        module_->SetProxyDialog([] { return false; });
        tessavo::net::ConnectCatalogueDownloads(*module_);
        ThumbnailSyncIdle = true;
        TextureDownloadBusy = false;
    }
    ~DownloadWorkersTest() override {
        window_.reset();  // joins every worker before the elements go
        category_.Items().clear();
        elements_.clear();
        NetModule = nullptr;
        module_.reset();
        CatalogueList = nullptr;
        TGlobalParameters::Reset();
    }

    // An element with preview "p<i>.jpg" and model "m<i>"; both served
    // unless told otherwise.
    TElement* AddElement(int i, bool previewOnServer = true) {
        auto e = std::make_unique<TElement>();
        TElementDaneBazowe* b = e->GetBaseData();
        b->Id = 1000 + i;
        b->Name = "Element " + std::to_string(i);
        b->SetFolderAndModelName(data_, "m" + std::to_string(i));
        b->SetPreviewName("p" + std::to_string(i) + ".jpg");
        if (previewOnServer) server_.Put("/cat/preview/p" + std::to_string(i) + ".jpg", Jpeg(10 * i));
        server_.Put("/cat/3d/m" + std::to_string(i) + ".dwx", PlainDwx());
        category_.Add(e.get());
        elements_.push_back(std::move(e));
        return elements_.back().get();
    }

    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (auto& r : window_->rows) names.push_back(r.name);
        return names;
    }

    TempDir dir_;
    ScopedEnv cache_{"XDG_CACHE_HOME", (dir_ / "cache").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    ScopedEnv p1_{"http_proxy", ""}, p2_{"HTTP_PROXY", ""};
    fs::path data_ = dir_ / "data";
    Server server_;
    TListaBaz list_;
    std::unique_ptr<TNetModule> module_;
    std::vector<std::unique_ptr<TElement>> elements_;
    TElementLista category_;
    std::unique_ptr<TestWindow> window_ = std::make_unique<TestWindow>();
};

TEST_F(DownloadWorkersTest, ThumbnailsArriveOnTheGuiThreadInListOrder) {
    for (int i = 0; i < 3; ++i) AddElement(i);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();

    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Element 0", "Element 1", "Element 2"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window_->rows[i].tag, i);
        EXPECT_TRUE(window_->rows[i].picture);
        EXPECT_TRUE(FileExistsNotEmpty(data_ / "3d" / ("m" + std::to_string(i) + ".dwx")));
    }
    // Each step shows the count before its own row.
    EXPECT_EQ(window_->texts, (std::vector<std::string>{"0%", "33%", "66%"}));
    ASSERT_EQ(window_->angles.size(), 3u);
    EXPECT_NEAR(window_->angles[1], 120.0f, 0.01f);
    EXPECT_NEAR(window_->angles[2], 240.0f, 0.01f);
    EXPECT_EQ(window_->stops, 1);
    EXPECT_EQ(window_->Workers.Thumbnails(), nullptr);

    window_->Workers.JoinRetired();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
    EXPECT_EQ(window_->offGuiCalls, 0);
    EXPECT_TRUE(window_->Lists.LoadedElements().empty());
    // The previews were freed again once shown; the models stay.
    for (auto& e : elements_) EXPECT_EQ(e->GetPreview(), nullptr);
}

TEST_F(DownloadWorkersTest, AnErrorInAStepRestartsTheLoading) {
    for (int i = 0; i < 3; ++i) AddElement(i);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->rows.size() == 1; }));
    window_->failRowsLeft = 1;  // the second row fails once

    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    // Restarted once by the worker, then shown whole and in order.
    EXPECT_EQ(window_->starts, 2);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Element 0", "Element 1", "Element 2"}));
    EXPECT_TRUE(ThumbnailSyncIdle);
    window_->Workers.JoinRetired();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
}

TEST_F(DownloadWorkersTest, MissingPreviewIsSkippedAndReportedOnce) {
    AddElement(0);
    TElement* lost = AddElement(1, /*previewOnServer=*/false);
    AddElement(2);
    AddElement(3);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();

    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Element 0", "Element 2", "Element 3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window_->rows[i].tag, i);
    EXPECT_EQ(window_->missing.size(), 1u);
    EXPECT_EQ(window_->missing[lost], 1);
    EXPECT_TRUE(lost->PreviewFailed);
    // Asked for ahead once and by the element once; then never again.
    EXPECT_LE(server_.Hits("/cat/preview/p1.jpg"), 2);

    window_->Workers.JoinRetired();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
}

TEST_F(DownloadWorkersTest, NoPreviewAtAllStillCompletes) {
    AddElement(0, false);
    AddElement(1, false);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    EXPECT_TRUE(window_->rows.empty());
    EXPECT_EQ(window_->missing.size(), 2u);

    // An empty category completes at once, without dividing by zero.
    TElementLista empty;
    window_->Workers.JoinThumbnails();
    window_->Lists.SetCategoryElements(&empty);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    window_->Workers.JoinThumbnails();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
    window_->Lists.SetCategoryElements(nullptr);
}

TEST_F(DownloadWorkersTest, FirstTwoHundredOnlyCompletesAtTwoHundredRows) {
    // Local files only: nothing to fetch.
    const std::string jpeg = Jpeg();
    for (int i = 0; i < 205; ++i) {
        TElement* e = AddElement(i, false);
        writeFile(e->GetPreviewPath(), jpeg);
        writeFile(e->GetModelPath(), PlainDwx());
    }
    window_->Lists.SetFirstTwoHundredOnly(true);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }, 60000));
    EXPECT_EQ(window_->rows.size(), 200u);
    EXPECT_EQ(window_->texts.at(100), "50%");
    EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(DownloadWorkersTest, StoppingMidwayLeavesNoWorkerAndNoPointerIntoFreedLists) {
    for (int i = 0; i < 40; ++i) AddElement(i);
    server_.state->delayMs = 20;
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->rows.size() >= 2; }));

    // What the window does on a new category: stop, join, free, forget.
    window_->StopObjectThumbnailLoading();
    EXPECT_EQ(window_->Workers.Thumbnails(), nullptr);
    window_->Workers.JoinThumbnails();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
    const std::size_t shown = window_->rows.size();
    EXPECT_LT(shown, 40u);
    window_->Lists.SetCategoryElements(nullptr);
    category_.Items().clear();
    elements_.clear();  // freed: a worker still reading them would be caught by ASan

    const int hits = server_.TotalHits();
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(window_->rows.size(), shown);
    // The request of the transfer the stop cut short may still reach the
    // server; the worker that is gone asks nothing more.
    EXPECT_LE(server_.TotalHits(), hits + 1);
    EXPECT_EQ(window_->offGuiCalls, 0);
}

TEST_F(DownloadWorkersTest, StoppingDuringASlowAnswerEndsTheWorkerAtOnce) {
    TElement* e = AddElement(0);
    server_.Hold(true);  // the preview's answer does not come
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return server_.TotalHits() > 0; }));

    const auto stop = std::chrono::steady_clock::now();
    window_->StopObjectThumbnailLoading();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(200));  // nothing waited
    // The window goes on working...
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(RunUntil([&] { return ticked; }, 500));
    // ...and the worker is gone within a second, without the answer.
    EXPECT_TRUE(RunUntil([&] { return window_->Workers.Outstanding() == 0; }, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
    EXPECT_EQ(e->PreviewFailed, 0);  // stopped, not failed: the next loading asks again
    EXPECT_FALSE(FileExistsNotEmpty(data_ / "preview" / "p0.jpg"));
    EXPECT_EQ(window_->LocalTemporaryFiles(data_), 0);
    server_.Hold(false);

    // The next loading fetches it.
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }));
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Element 0"});
}

TEST_F(DownloadWorkersTest, AskingAllToStopWaitsForNoneAndTellsWhenTheyHaveEnded) {
    AddElement(0);
    server_.Hold(true);
    window_->Lists.SetCategoryElements(&category_);
    EXPECT_TRUE(window_->Workers.AllFinished());  // none yet
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return server_.TotalHits() > 0; }));
    EXPECT_FALSE(window_->Workers.AllFinished());  // held in the slow answer

    const auto stop = std::chrono::steady_clock::now();
    window_->Workers.RequestStopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(200));
    EXPECT_EQ(window_->Workers.Thumbnails(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return window_->Workers.AllFinished(); }, 1000));
    const auto join = std::chrono::steady_clock::now();
    window_->Workers.StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - join, std::chrono::milliseconds(200));
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
    server_.Hold(false);
}

// The GUI thread busy elsewhere (no event loop runs): the worker does not wait
// for it. It fetches every element's files and hands each preview over in a
// queued call, so no element has its preview before the GUI thread puts it
// there. Once the loop runs, the rows come in order, one per turn of the
// loop however many steps are waiting, so that the window draws between them.
TEST_F(DownloadWorkersTest, TheWorkerGoesOnWhileTheGuiThreadIsBusy) {
    for (int i = 0; i < 10; ++i) AddElement(i);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    auto allFetched = [&] {
        for (int i = 0; i < 10; ++i)
            if (!FileExistsNotEmpty(data_ / "3d" / ("m" + std::to_string(i) + ".dwx")) ||
                !FileExistsNotEmpty(data_ / "preview" / ("p" + std::to_string(i) + ".jpg")))
                return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!allFetched() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(allFetched()) << "the worker waited for the GUI thread";
    for (auto& e : elements_) EXPECT_EQ(e->GetPreview(), nullptr) << "changed on the worker's thread";
    EXPECT_TRUE(window_->rows.empty());

    std::size_t mostRowsInATurn = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!window_->Lists.ThumbnailsComplete() && std::chrono::steady_clock::now() < limit) {
        const std::size_t before = window_->rows.size();
        QCoreApplication::processEvents();  // one turn
        mostRowsInATurn = std::max(mostRowsInATurn, window_->rows.size() - before);
    }
    ASSERT_TRUE(window_->Lists.ThumbnailsComplete());
    EXPECT_EQ(mostRowsInATurn, 1u);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) expected.push_back("Element " + std::to_string(i));
    EXPECT_EQ(RowNames(), expected);
    for (const auto& row : window_->rows) EXPECT_TRUE(row.picture);
    EXPECT_EQ(window_->offGuiCalls, 0);
}

TEST_F(DownloadWorkersTest, ClosingWhileTheWorkersResultsWaitForTheGuiThreadDoesNotHang) {
    for (int i = 0; i < 10; ++i) AddElement(i);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    // No event loop: what the worker made waits for the GUI thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = std::chrono::steady_clock::now();
    window_->Workers.StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
    // What was waiting sees the stop and shows nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_->rows.empty());
    for (auto& e : elements_) EXPECT_EQ(e->GetPreview(), nullptr);
}

// ---- colours and textures ----

class TextureWorkerTest : public DownloadWorkersTest {
protected:
    TColourEntry* Entry(const std::string& name, const std::string& previewFile, int32_t colour) {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Name = name;
        t->Colour = colour;
        // Native (UTF-8) paths, as the catalogue readers store them.
        t->PreviewFilePath = (data_ / "kolory" / "preview" / previewFile).string();
        auto e = std::make_unique<TColourEntry>();
        e->Texture = t.get();
        textures_.push_back(std::move(t));
        entries_.push_back(std::move(e));
        return entries_.back().get();
    }
    fs::path PreviewFile(const std::string& name) const { return data_ / "kolory" / "preview" / name; }
    std::vector<TColourEntry*> All() const {
        std::vector<TColourEntry*> v;
        for (auto& e : entries_) v.push_back(e.get());
        return v;
    }
    std::vector<std::string> ColourRowNames() const {
        std::vector<std::string> names;
        for (auto& r : window_->colourRows) names.push_back(r.name);
        return names;
    }
    ~TextureWorkerTest() override { window_->Workers.StopAll(); }

    std::vector<std::unique_ptr<TTeksturaElementu>> textures_;
    std::vector<std::unique_ptr<TColourEntry>> entries_;
};

TEST_F(TextureWorkerTest, FetchesSinglyAndByGroupThenFillsTheList) {
    // A preview address: always fetched afresh.
    TColourEntry* addressed = Entry("Oak", "oak.jpg", 0x00FF00);
    addressed->PreviewAddress = server_.http->url("/elsewhere/oak-fresh.jpg");
    server_.Put("/elsewhere/oak-fresh.jpg", Jpeg(200));
    // Two entries of group 7 come in one archive, which also carries names
    // that try to leave the folder.
    TColourEntry* g1 = Entry("Ash", "ash.png", 0);
    TColourEntry* g2 = Entry("Elm", "elm.jpg", 0);
    g1->GroupId = g2->GroupId = 7;
    const fs::path zip = dir_ / "7.zip";
    ASSERT_TRUE(tessavo::testing::WriteZipArchive(
        zip, {{"ash.png", Picture("PNG", Qt::red)}, {"sub/elm.jpg", Jpeg(30)}, {"../../escape.jpg", Jpeg(40)}}));
    server_.Put("/cat/kolory/preview/7.zip", readFile(zip));
    // Missing on the server: a plain colour square, and marked failed.
    TColourEntry* lost = Entry("Red", "red.jpg", 0x0000FF);
    // A picture kind the list does not show.
    Entry("Bitmap", "pic.bmp", 0);
    writeFile(PreviewFile("pic.bmp"), Picture("BMP", Qt::blue));

    window_->Workers.StartTextures(All());
    EXPECT_TRUE(window_->Lists.TextureWorkerRunning());
    ASSERT_TRUE(RunUntil([&] { return window_->colourListLoaded == 1 && !window_->Lists.TextureWorkerRunning(); }));

    EXPECT_EQ(ColourRowNames(), (std::vector<std::string>{"Oak", "Ash", "Elm", "Red"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(window_->colourRows[i].tag, i);
    EXPECT_EQ(window_->Lists.LoadedColourEntries().size(), 4u);
    EXPECT_EQ(server_.Hits("/elsewhere/oak-fresh.jpg"), 1);
    EXPECT_EQ(server_.Hits("/cat/kolory/preview/7.zip"), 1);
    EXPECT_EQ(server_.Hits("/cat/kolory/preview/ash.png"), 0);
    EXPECT_TRUE(FileExistsNotEmpty(PreviewFile("elm.jpg")));
    EXPECT_FALSE(fs::exists(data_ / "escape.jpg"));
    EXPECT_FALSE(fs::exists(dir_ / "escape.jpg"));
    EXPECT_TRUE(lost->Failed);
    EXPECT_FALSE(g1->Failed);
    const QImage square = window_->colourRows[3].image;
    ASSERT_EQ(square.size(), QSize(80, 80));
    EXPECT_EQ(square.pixelColor(40, 40), QColor(255, 0, 0));

    // A later worker does not ask for the failed preview again, but fetches
    // the addressed one afresh.
    window_->colourRows.clear();
    window_->Lists.ClearLoadedColourEntries();
    const int lostHits = server_.Hits("/cat/kolory/preview/red.jpg");
    fs::remove(PreviewFile("oak.jpg"));
    window_->Workers.StartTextures(All());
    ASSERT_TRUE(RunUntil([&] { return window_->colourListLoaded == 2 && !window_->Lists.TextureWorkerRunning(); }));
    EXPECT_EQ(server_.Hits("/cat/kolory/preview/red.jpg"), lostHits);
    EXPECT_EQ(server_.Hits("/elsewhere/oak-fresh.jpg"), 2);
    EXPECT_EQ(window_->offGuiCalls, 0);
}

// A paint whose file name holds Polish letters is asked for under its name
// encoded once (UTF-8, percent-encoded) and cached under the same name.
TEST_F(TextureWorkerTest, PolishNamedPreviewIsAskedForUnderItsOwnName) {
    const std::string name = "\xC5\x9A" "ciana_sza\xC5\x82wia.jpg";  // "Ściana_szałwia.jpg"
    Entry("Sage wall", name, 0x123456);
    server_.Put("/cat/kolory/preview/" + name, Jpeg(60));
    window_->Workers.StartTextures(All());
    ASSERT_TRUE(RunUntil([&] { return window_->colourListLoaded == 1 && !window_->Lists.TextureWorkerRunning(); }));
    EXPECT_EQ(server_.Hits("/cat/kolory/preview/" + name), 1);
    EXPECT_EQ(server_.TotalHits(), 1);
    EXPECT_TRUE(FileExistsNotEmpty(PreviewFile(name)));
    EXPECT_FALSE(entries_[0]->Failed);
    ASSERT_EQ(window_->colourRows.size(), 1u);
    // The picture, not the colour square.
    const QImage& shown = window_->colourRows[0].image;
    EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x56, 0x34, 0x12));
}

TEST_F(TextureWorkerTest, WhileAnotherWorkerFetchesTheListIsFilledFromWhatIsThere) {
    Entry("Here", "here.jpg", 0);
    writeFile(PreviewFile("here.jpg"), Jpeg());
    Entry("Not yet", "later.jpg", 0x123456);
    server_.Put("/cat/kolory/preview/later.jpg", Jpeg());
    TextureDownloadBusy = true;  // as if another worker were fetching
    window_->Workers.StartTextures(All());
    ASSERT_TRUE(RunUntil([&] { return window_->colourListLoaded == 1 && !window_->Lists.TextureWorkerRunning(); }));
    TextureDownloadBusy = false;
    EXPECT_EQ(ColourRowNames(), (std::vector<std::string>{"Here", "Not yet"}));
    EXPECT_EQ(server_.TotalHits(), 0);
    EXPECT_FALSE(entries_[1]->Failed);
}

TEST_F(TextureWorkerTest, ANewSelectionStopsTheRunningWorker) {
    server_.state->delayMs = 50;
    for (int i = 0; i < 20; ++i) {
        Entry("E" + std::to_string(i), "e" + std::to_string(i) + ".jpg", 0);
        server_.Put("/cat/kolory/preview/e" + std::to_string(i) + ".jpg", Jpeg());
    }
    window_->Workers.StartTextures(All());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    window_->Workers.StartTextures({});
    window_->Workers.JoinRetired();
    ASSERT_TRUE(RunUntil([&] { return !window_->Lists.TextureWorkerRunning(); }));
    // Only the second (empty) worker filled the list; the first was stopped.
    EXPECT_EQ(window_->colourListLoaded, 1);
    EXPECT_TRUE(window_->colourRows.empty());
    EXPECT_LT(server_.TotalHits(), 20);
    EXPECT_FALSE(TextureDownloadBusy);
}

// A new room stops the worker while the server is still answering (3 s a
// preview): the window hears at once that the list is no longer loading,
// the stopped worker counts as running no more, and its end adds nothing.
TEST_F(TextureWorkerTest, AStoppedLoadEndsTheListsLoading) {
    server_.state->delayMs = 3000;
    for (int i = 0; i < 3; ++i) {
        Entry("E" + std::to_string(i), "e" + std::to_string(i) + ".jpg", 0);
        server_.Put("/cat/kolory/preview/e" + std::to_string(i) + ".jpg", Jpeg());
    }
    window_->Workers.StartTextures(All());
    ASSERT_TRUE(RunUntil([&] { return server_.TotalHits() > 0; }));
    ASSERT_TRUE(window_->Lists.TextureWorkerRunning());
    window_->Workers.StopTextures();
    EXPECT_EQ(window_->colourListLoaded, 1);
    EXPECT_FALSE(window_->Lists.TextureWorkerRunning());
    ASSERT_TRUE(RunUntil([&] { return window_->Workers.AllFinished(); }));
    window_->Workers.JoinRetired();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->colourListLoaded, 1);
    EXPECT_TRUE(window_->colourRows.empty());
    // Stopping again, or with nothing loading, tells nothing more.
    window_->Workers.StopTextures();
    EXPECT_EQ(window_->colourListLoaded, 1);
    EXPECT_EQ(window_->offGuiCalls, 0);
}

// A modal wait opened while the texture worker's rows are being added (a
// nested event loop, as a modal window's), with the catalogue server holding
// its answers until then: the thumbnail worker's results are posted into that
// loop and all come, in list order. The GUI thread holds no lock a worker
// needs while it adds rows; if it did, the thumbnail worker would be stuck
// until the wait ended.
TEST_F(TextureWorkerTest, ThumbnailsComeInOrderDuringAModalWaitOpenedInsideAColourStep) {
    server_.state->delayMs = 20;
    for (int i = 0; i < 3; ++i) AddElement(i);
    Entry("Oak", "oak.jpg", 0);
    writeFile(PreviewFile("oak.jpg"), Jpeg());  // no download: the colour step comes at once
    server_.Hold(true);
    window_->Lists.SetCategoryElements(&category_);
    window_->StartObjectThumbnailLoading();
    ASSERT_TRUE(RunUntil([&] { return server_.TotalHits() > 0; }));

    bool waited = false;
    bool completeDuringWait = false;
    std::vector<std::string> rowsDuringWait;
    window_->onColourRow = [&] {
        if (waited) return;
        waited = true;
        server_.Hold(false);
        completeDuringWait = RunUntil([&] { return window_->Lists.ThumbnailsComplete(); }, 10000);
        rowsDuringWait = RowNames();
    };
    window_->Workers.StartTextures(All());
    ASSERT_TRUE(RunUntil([&] { return window_->colourListLoaded == 1; }, 20000));

    EXPECT_TRUE(waited);
    EXPECT_TRUE(completeDuringWait) << "the thumbnail worker went on during the wait";
    EXPECT_EQ(rowsDuringWait, (std::vector<std::string>{"Element 0", "Element 1", "Element 2"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window_->rows[i].tag, i);
    EXPECT_EQ(ColourRowNames(), std::vector<std::string>{"Oak"});
    EXPECT_EQ(window_->Lists.LoadedColourEntries().size(), 1u);
    EXPECT_EQ(window_->starts, 1) << "no step failed";
    EXPECT_EQ(window_->offGuiCalls, 0);
    window_->Workers.StopAll();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);
}

// ---- cupboards ----

// The designer's catalogue: handed its elements on the GUI thread.
class Controller : public TCupboardCatalogue {
public:
    void AddCatalogueElement(TElement* e) override {
        if (!OnGui()) offGui++;
        elements.push_back(e);
    }
    bool ContainsCatalogueElement(const TElement* e) const override {
        return std::find(elements.begin(), elements.end(), e) != elements.end();
    }
    std::vector<TElement*> elements;
    int offGui = 0;
};

TEST_F(DownloadWorkersTest, CupboardWorkerEndsAndFillsTheListOnce) {
    TElementsManagment second;
    for (int i = 0; i < 3; ++i) {
        auto* e = new TElement();
        TElementDaneBazowe* b = e->GetBaseData();
        b->Name = "Cupboard " + std::to_string(i);
        b->SetFolderAndModelName(data_, "c" + std::to_string(i));
        b->SetPreviewName("c" + std::to_string(i) + ".jpg");
        b->PreviewAddress = server_.http->url("/shop/c" + std::to_string(i) + ".jpg");
        b->ModelAddress = server_.http->url("/shop/c" + std::to_string(i) + ".dwx");
        server_.Put("/shop/c" + std::to_string(i) + ".jpg", Jpeg());
        if (i != 1) server_.Put("/shop/c" + std::to_string(i) + ".dwx", PlainDwx());
        second.Add(e);
    }
    Controller controller;
    window_->Workers.StartCupboards(&second, &controller);
    // The GUI thread busy: the worker fetches every element without waiting
    // for it, and hands nothing over on its own thread.
    auto allFetched = [&] {
        for (int i = 0; i < 3; ++i)
            if (!FileExistsNotEmpty(data_ / "preview" / ("c" + std::to_string(i) + ".jpg"))) return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!allFetched() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(allFetched()) << "the worker waited for the GUI thread";
    EXPECT_TRUE(controller.elements.empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(second.GetAt(i)->GetPreview(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return window_->timer3Starts == 1; }));
    // Entering the cupboard mode again lists nothing twice.
    window_->Workers.StartCupboards(&second, &controller);
    ASSERT_TRUE(RunUntil([&] { return window_->timer3Starts == 2; }));
    window_->Workers.StopAll();
    EXPECT_EQ(window_->Workers.Outstanding(), 0);

    ASSERT_EQ(controller.elements.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(controller.elements[i], second.GetAt(i));
    EXPECT_EQ(controller.offGui, 0);
    EXPECT_TRUE(FileExistsNotEmpty(data_ / "3d" / "c0.dwx"));
    EXPECT_FALSE(FileExistsNotEmpty(data_ / "3d" / "c1.dwx"));
    // The previews were fetched and loaded at 80 x 80.
    ASSERT_NE(second.GetAt(0)->GetPreview(), nullptr);
    EXPECT_LE(second.GetAt(0)->GetPreview()->width(), 80);
}

TEST_F(DownloadWorkersTest, CupboardWorkerWithoutAListOnlySwitchesTheTimerOn) {
    window_->Workers.StartCupboards(nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return window_->timer3Starts == 1; }));
    window_->Workers.StopAll();
    EXPECT_EQ(server_.TotalHits(), 0);
}

}  // namespace
