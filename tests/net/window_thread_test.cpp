// The GUI thread of a program with windows never transfers and never waits
// for a worker's transfer: a download asked for there is refused at once,
// and the proxy settings change without the transfer lock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "net/NetModule.h"
#include "platform/thread/GuiThread.h"
#include "tests/net/net_fixture.h"

using tessavo::test::readFile;
using tessavo::test::writeFile;

namespace {

class WindowThreadTest : public ::testing::Test, public tessavo::test::CatalogueServerFixture {
protected:
    std::filesystem::path Local(const std::string& name) const { return dir_ / "local" / name; }
};

TEST_F(WindowThreadTest, ADownloadAskedOnTheGuiThreadIsRefusedWithoutATransfer) {
    ASSERT_TRUE(tessavo::platform::OnGuiThread(tessavo::platform::GuiApp::WithWindows));
    tessavo::net::ConnectCatalogueDownloads(*module_);
    writeFile(Local("good.zip"), "OLD");
    const int before = tessavo::net::TransfersRefusedOnWindowThread();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(module_->Download("stall/good.zip", Local("good.zip"), false));
    EXPECT_FALSE(module_->DownloadFrom(server_->hostAndPort(), "/pict/t.bin", Local("t.bin")));
    EXPECT_FALSE(CatalogueDownload("good.zip", Local("good.zip")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread() - before, 3);
    EXPECT_EQ(TotalHits(), 0);
    EXPECT_EQ(readFile(Local("good.zip")), "OLD");
    EXPECT_EQ(proxyDialogs_, 0);

    // The same download on a worker goes through.
    auto worker = std::async(std::launch::async, [&] { return CatalogueDownload("good.zip", Local("good.zip")); });
    EXPECT_TRUE(worker.get());
    EXPECT_EQ(readFile(Local("good.zip")), files_["/cat/good.zip"]);
    EXPECT_EQ(tessavo::net::TransfersRefusedOnWindowThread() - before, 3);
}

TEST_F(WindowThreadTest, ProxySettingsChangeWhileAWorkerTransferStalls) {
    auto stalled = std::async(std::launch::async, [&] { return module_->Download("stall/w.zip", Local("w.zip"), false); });
    while (Hits("/cat/stall/w.zip") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    module_->LoadProxySettings();  // the options dialog's OK, on the GUI thread
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    gate_->release();
    EXPECT_TRUE(stalled.get());
}

}  // namespace
