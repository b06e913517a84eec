// An element that a worker is loading stays available to the GUI thread: the
// download may wait for the GUI thread (a question, the proxy dialog), which
// meanwhile asks the same element for its data. And what the element hands
// out stays whole, whatever another thread does to the element afterwards.
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/Element.h"
#include "tests/elements/element_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace tessavo::test;
using namespace std::chrono_literals;

namespace {

// A download that waits until it is let go, like one waiting for an answer.
struct HeldDownload {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    std::string served;

    bool Fetch(const std::filesystem::path& local) {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, 10s, [&] { return released; });
        std::ofstream(local, std::ios::binary) << served;
        return true;
    }
    bool WaitEntered() {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return entered; });
    }
    void Release() {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
};

TEST(ElementLocks, TheGuiThreadReachesAnElementWhoseFilesAreBeingFetched) {
    struct Case {
        const char* what;
        std::string served;
        std::function<bool(TElement&)> load;
    } cases[] = {
        {"preview", MakeJpeg(60, 40), [](TElement& e) { return e.LoadPreview(80, 80); }},
        {"plan symbol", MakeJpeg(20, 20, Qt::black), [](TElement& e) { return e.LoadPlanSymbol(); }},
        {"model", MakeModel({"KORPUS"}, 400, 300, 200), [](TElement& e) { return e.LoadModel(); }},
        {"model through GetModel", MakeModel({"KORPUS"}, 400, 300, 200),
         [](TElement& e) { return e.GetModel() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir cache;
        const fs::path folder = cache / "cat";
        for (const char* sub : {"3d", "2d", "preview"}) fs::create_directories(folder / sub);
        TElement e;
        TElementDaneBazowe* b = e.GetBaseData();
        b->Id = 4;
        b->Name = "Wanna";
        b->SetFolderAndModelName(folder, "wanna");
        b->SetPreviewName("wanna.jpg");

        HeldDownload held;
        held.served = c.served;
        auto fetch = [&](const std::string& path, const fs::path& local, bool, TDownloadKind) {
            // The group archive is not on this server.
            if (path.find(".zip") != std::string::npos) return false;
            return held.Fetch(local);
        };
        SetCatalogueDownloads({.Download = fetch, .DownloadAddress = fetch});

        auto worker = std::async(std::launch::async, [&] { return c.load(e); });
        ASSERT_TRUE(held.WaitEntered());
        // The GUI thread's questions about the element, while the download waits.
        auto gui = std::async(std::launch::async, [&] {
            std::string name = e.GetBaseData()->Name;
            const bool model = e.HasModel();
            (void)e.GetPreview();
            (void)e.GetPlanSymbol();
            return name + (model ? "+model" : "");
        });
        const bool answered = gui.wait_for(2s) == std::future_status::ready;
        held.Release();
        EXPECT_TRUE(answered) << "the element's lock was held across the download";
        EXPECT_TRUE(worker.get());
        EXPECT_EQ(gui.get(), "Wanna");
        SetCatalogueDownloads({});
    }
}

// A caller's preview or plan symbol is its own: the element freeing or
// replacing its picture on another thread (a worker's delivery, the list
// freeing what it has shown) leaves it whole and unchanged, and a reader
// meanwhile always finds one whole picture or none.
TEST(ElementLocks, AKeptPictureOutlivesTheElementsOwn) {
    TempDir cache;
    const fs::path folder = cache / "cat";
    for (const char* sub : {"3d", "2d", "preview"}) fs::create_directories(folder / sub);
    const fs::path red = folder / "preview" / "red.jpg", blue = folder / "preview" / "blue.jpg";
    std::ofstream(red, std::ios::binary) << MakeJpeg(60, 40, Qt::red);
    std::ofstream(blue, std::ios::binary) << MakeJpeg(30, 20, Qt::blue);
    std::ofstream(folder / "2d" / "wanna.jpg", std::ios::binary) << MakeJpeg(20, 20, Qt::black);
    TElement e;
    e.GetBaseData()->SetFolderAndModelName(folder, "wanna");
    e.PlanSymbolFailed = 1;  // nothing is fetched
    ASSERT_TRUE(e.LoadPreviewPicture(red, 80, 80));
    ASSERT_TRUE(e.LoadPlanSymbol());
    auto kept = e.GetPreview();
    auto keptSymbol = e.GetPlanSymbol();

    std::thread([&] {
        e.FreePictures(true);
        EXPECT_TRUE(e.LoadPreviewPicture(blue, 80, 80));
    }).join();
    ASSERT_NE(e.GetPreview(), nullptr);
    EXPECT_EQ(e.GetPreview()->size(), QSize(30, 20));
    EXPECT_EQ(e.GetPlanSymbol(), nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->size(), QSize(60, 40));
    EXPECT_GT(QColor(kept->pixel(30, 20)).red(), 200);
    EXPECT_EQ(keptSymbol->size(), QSize(20, 20));

    // One thread frees and replaces the preview over and over while this one reads it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            e.FreePictures(true);
            e.LoadPreviewPicture(i % 2 ? red : blue, 80, 80);
        }
        done = true;
    });
    int whole = 0, reads = 0;
    while (!done) {
        const auto p = e.GetPreview();
        if (!p) continue;
        ++reads;
        const QColor c(p->pixel(p->width() - 1, p->height() - 1));
        whole += (p->size() == QSize(60, 40) && c.red() > 200) || (p->size() == QSize(30, 20) && c.blue() > 200);
    }
    writer.join();
    EXPECT_EQ(whole, reads);
}

TEST(ElementLocks, ACancelledDownloadIsNotAFailedFile) {
    TempDir cache;
    const fs::path folder = cache / "cat";
    for (const char* sub : {"3d", "2d", "preview"}) fs::create_directories(folder / sub);
    TElement e;
    e.GetBaseData()->SetFolderAndModelName(folder, "wanna");
    e.GetBaseData()->SetPreviewName("wanna.jpg");
    int calls = 0;
    auto fetch = [&](const std::string&, const fs::path&, bool, TDownloadKind) {
        ++calls;
        return false;
    };
    SetCatalogueDownloads({.Download = fetch, .DownloadAddress = fetch});
    TDownloadCancel stop;
    stop.Cancel();
    {
        TScopedDownloadCancel scope(&stop);
        EXPECT_FALSE(e.LoadModel());
        EXPECT_FALSE(e.LoadPreview(80, 80));
        EXPECT_FALSE(e.LoadPlanSymbol());
    }
    EXPECT_EQ(calls, 0);  // nothing was even asked for
    EXPECT_EQ(e.ModelFailed, 0);
    EXPECT_EQ(e.PreviewFailed, 0);
    EXPECT_EQ(e.PlanSymbolFailed, 0);
    // Not cancelled, the same failures count.
    EXPECT_FALSE(e.LoadModel());
    EXPECT_EQ(e.ModelFailed, 1);
    EXPECT_GT(calls, 0);
    SetCatalogueDownloads({});
}

}  // namespace
