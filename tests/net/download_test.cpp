#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <future>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TilePicture.h"
#include "net/NetModule.h"
#include "resources/Tlumaczenie.h"
#include "tests/net/net_fixture.h"

using tessavo::test::readFile;
using tessavo::test::writeFile;
using tessavo::ui::MessageAnswer;

namespace {

class DownloadTest : public ::testing::Test, public tessavo::test::CatalogueServerFixture {
protected:
    std::filesystem::path Local(const std::string& name) const { return dir_ / "local" / name; }
    tessavo::ui::ScriptedDialogs dialogs_;
};

TEST_F(DownloadTest, SuccessReplacesTheFileAndFollowsRedirects) {
    writeFile(Local("good.zip"), "old archive");
    ASSERT_TRUE(module_->Download("good.zip", Local("good.zip"), false));
    EXPECT_EQ(readFile(Local("good.zip")), files_["/cat/good.zip"]);

    ASSERT_TRUE(module_->Download("moved/good.jpg", Local("good.jpg"), false));
    EXPECT_EQ(readFile(Local("good.jpg")), files_["/cat/good.jpg"]);

    // A full address, and the host and path taken from the active catalogue.
    ASSERT_TRUE(module_->DownloadFile(true, server_->url("/cat/list.db3"), false, Local("list.db3")));
    EXPECT_EQ(TGlobalParameters::Host(), server_->hostAndPort());
    EXPECT_EQ(TGlobalParameters::RemotePath(), "/cat/");
    EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"good.jpg", "good.zip", "list.db3"}));
}

TEST_F(DownloadTest, EveryFailureLeavesTheLocalFileAsItWas) {
    struct Case {
        const char* what;
        std::string path;
        const char* localName;
    };
    const Case cases[] = {
        {"404", "missing/file.zip", "file.zip"},
        {"500", "fail/file.zip", "file.zip"},
        {"300 is not success", "choices/file.zip", "file.zip"},
        {"HTML page with 200 as zip", "html/file.zip", "file.zip"},
        {"HTML page with 200 as jpg", "html/file.jpg", "file.jpg"},
        {"HTML page with 200 as dwx", "html/file.dwx", "file.dwx"},
        {"HTML page with 200 as jpgx", "html/file.jpgx", "file.jpgx"},
        {"gzip that holds no model", "notamodel.dwx", "file.dwx"},
        {"damaged gzip model", "brokengz.dwx", "file.dwx"},
    };
    for (const auto& c : cases) {
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (force ? " (force)" : ""));
            writeFile(Local(c.localName), "GOOD OLD FILE");
            EXPECT_FALSE(module_->Download(c.path, Local(c.localName), force));
            EXPECT_EQ(readFile(Local(c.localName)), "GOOD OLD FILE");
            EXPECT_EQ(LocalFiles(), std::vector<std::string>{c.localName});
            std::filesystem::remove(Local(c.localName));
        }
    }
    EXPECT_EQ(proxyDialogs_, 0);  // none of these is a connection failure
}

TEST_F(DownloadTest, RefusedConnectionOffersTheProxyDialogForCatalogueDownloadsOnly) {
    const std::string refused = "127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort());
    writeFile(Local("a.zip"), "GOOD OLD FILE");
    EXPECT_FALSE(module_->DownloadFile(true, "http://" + refused + "/a.zip", false, Local("a.zip")));
    EXPECT_EQ(readFile(Local("a.zip")), "GOOD OLD FILE");
    EXPECT_EQ(proxyDialogs_, 1);

    EXPECT_FALSE(module_->DownloadFrom(refused, "/a.zip", Local("a.zip")));
    EXPECT_EQ(readFile(Local("a.zip")), "GOOD OLD FILE");
    EXPECT_EQ(proxyDialogs_, 1);
    EXPECT_EQ(LocalFiles(), std::vector<std::string>{"a.zip"});
}

TEST_F(DownloadTest, ContentCheckByExtension) {
    // The same error page is a valid ".db3" file: only some extensions are checked.
    ASSERT_TRUE(module_->Download("html/list.db3", Local("list.db3"), false));
    EXPECT_NE(readFile(Local("list.db3")).find("<html>"), std::string::npos);

    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    std::string scrambled(4, '\0');
    const std::uint32_t signature = tessavo::tilepicture::ScrambledJpegSignature();
    for (int i = 0; i < 4; ++i) scrambled[static_cast<size_t>(i)] = static_cast<char>(signature >> (8 * i));
    const Case cases[] = {
        {"a.zip", std::string("PK\x03\x04", 4), true},
        {"a.ZIP", std::string("PK\x03\x04rest", 8), true},
        {"a.zip", "PK", false},
        {"a.zip", std::string("PK\x05\x06", 4), false},
        {"a.jpg", std::string("\xFF\xD8\xFF\xE0", 4), true},
        {"a.jpg", std::string("\xFF\xD8\xFF\xE1", 4), true},
        {"a.jpg", std::string("\xFF\xD8\xFF\xDB", 4), false},
        {"a.jpgx", scrambled + "data", true},
        {"a.jpgx", std::string("\xFF\xD8\xFF\xE0", 4), false},
        {"a.dwx", "DWX", true},
        {"a.Dwx", "dwx", true},
        {"a.dwx", std::string("\x1F\x8B\x08", 3), true},
        {"a.dwx", "DW", false},
        {"a.dwx", "<html>", false},
        {"a.db3", "", true},
        {"a.db", "<html>", true},
        {"noext", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.bytes);
        writeFile(dir_ / "check" / c.name, c.bytes);
        EXPECT_EQ(IsDownloadedFileValid(dir_ / "check" / c.name), c.valid);
    }
    EXPECT_FALSE(IsDownloadedFileValid(dir_ / "check" / "absent.zip"));
}

TEST_F(DownloadTest, ModelsAreStoredDecompressed) {
    ASSERT_TRUE(module_->Download("packed.dwx", Local("packed.dwx"), false));
    EXPECT_EQ(readFile(Local("packed.dwx")), tessavo::test::PlainDwx());
    ASSERT_TRUE(module_->Download("model.dwx", Local("model.DWX"), false));
    EXPECT_EQ(readFile(Local("model.DWX")), tessavo::test::PlainDwx());

    // The same rule outside a download.
    writeFile(dir_ / "m.dwx", tessavo::test::Gzip(tessavo::test::PlainDwx()));
    auto unpacked = TNetModule::UnpackModelFile(dir_ / "m.dwx");
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(std::string(unpacked->Memory(), static_cast<size_t>(unpacked->GetSize())), tessavo::test::PlainDwx());
    writeFile(dir_ / "p.dwx", tessavo::test::PlainDwx());
    EXPECT_FALSE(TNetModule::UnpackModelFile(dir_ / "p.dwx"));
}

TEST_F(DownloadTest, LeftoverBackupNeverOverwritesANewerFile) {
    // A backup from an interrupted earlier run and a newer file: a failed
    // download keeps the newer file; a good one replaces it and drops the backup.
    writeFile(Local("x.zip"), "NEWER");
    writeFile(Local("x.zip_"), "STALE BACKUP");
    EXPECT_FALSE(module_->Download("missing/x.zip", Local("x.zip"), false));
    EXPECT_EQ(readFile(Local("x.zip")), "NEWER");
    ASSERT_TRUE(module_->Download("good.zip", Local("x.zip"), false));
    EXPECT_EQ(readFile(Local("x.zip")), files_["/cat/good.zip"]);
    EXPECT_FALSE(std::filesystem::exists(Local("x.zip_")));

    // With no file at all, the backup of the interrupted run is all there is.
    writeFile(Local("y.zip_"), "ONLY COPY");
    EXPECT_FALSE(module_->Download("missing/y.zip", Local("y.zip"), false));
    EXPECT_EQ(readFile(Local("y.zip")), "ONLY COPY");
}

TEST_F(DownloadTest, OfflineModes) {
    writeFile(Local("good.zip"), "LOCAL");
    // The active catalogue is marked offline: nothing is fetched.
    catalogue_->Offline = true;
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), true));
    EXPECT_TRUE(TGlobalParameters::CatalogueOffline());
    EXPECT_EQ(readFile(Local("good.zip")), "LOCAL");
    // DownloadFrom does not look at the catalogue's flag.
    EXPECT_TRUE(module_->DownloadFrom(server_->hostAndPort(), "/pict/a.jpgx.bin", Local("p.bin")));
    catalogue_->Offline = false;

    // No host known and no force: nothing to fetch from.
    CatalogueList = nullptr;
    TGlobalParameters::SetHost("");
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), false));
    CatalogueList = &list_;
    EXPECT_EQ(Hits("/cat/good.zip"), 0);

    // Not online: the question is asked once; declining works offline for good.
    module_->SetOfflineSwitch(true);
    dialogs_.answerNext(MessageAnswer::No);
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), false));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].textNumber, 42);
    EXPECT_EQ(dialogs_.messages()[0].captionNumber, 12);
    EXPECT_TRUE(TGlobalParameters::WorkOffline());
    module_->SetOfflineSwitch(false);
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), false));
    EXPECT_FALSE(module_->DownloadFrom(server_->hostAndPort(), "/pict/b.bin", Local("b.bin")));
    EXPECT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(Hits("/cat/good.zip"), 0);
    EXPECT_EQ(readFile(Local("good.zip")), "LOCAL");
}

TEST_F(DownloadTest, AcceptingToConnectWithoutAConnectionMarksTheCatalogueOffline) {
    module_->SetOfflineSwitch(true);
    dialogs_.answerNext(MessageAnswer::Yes);
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), false));
    EXPECT_TRUE(TGlobalParameters::CatalogueOffline());
    EXPECT_FALSE(TGlobalParameters::WorkOffline());
    // The next download tries again (no second question) once the connection is back.
    module_->SetOfflineSwitch(false);
    EXPECT_TRUE(module_->Download("good.zip", Local("good.zip"), false));
    EXPECT_EQ(dialogs_.messages().size(), 1u);

    // For DownloadFrom a failed connection means working offline.
    module_->SetOfflineSwitch(true);
    EXPECT_FALSE(module_->DownloadFrom(server_->hostAndPort(), "/pict/c.bin", Local("c.bin")));
    EXPECT_TRUE(TGlobalParameters::WorkOffline());
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

TEST_F(DownloadTest, DownloadFromEncodesPolishLettersAndSpaces) {
    // "ą ż.bin" in Windows-1250, no "?": the whole address is encoded.
    ASSERT_TRUE(module_->DownloadFrom(server_->hostAndPort(), "/pict/\xB9 \xBF.bin", Local("p.bin")));
    EXPECT_EQ(LastPicturePath(), "/pict/\xC4\x85 \xC5\xBC.bin");  // the server decodes to UTF-8

    EXPECT_EQ(EncodeUrlQuery("http://h/a b?q=\xB9\x9C \xA5"), "http://h/a b?q=%C4%85%C5%9B%20%C4%84");
    EXPECT_EQ(EncodeUrlQuery("http://h/\x8C\x8F\xAF\xF3"), "http://h/%C5%9A%C5%B9%C5%BB%C3%B3");
    EXPECT_EQ(EncodeUrlQuery("plain"), "plain");
    EXPECT_EQ(ConvertPolishCharset("\x8F", "WIN2ISO"), "\xAC");
    EXPECT_EQ(ConvertPolishCharset("\x8F", "NOMODE"), "\x8F");
}

TEST_F(DownloadTest, StalledTransferIsAbortedFromTheWatchdog) {
    struct Host : TNetModuleHost {
        QString status;
        void SetStatusHintText(const QString& text) override { status = text; }
    } host;
    module_->SetHost(&host);
    writeFile(Local("s.zip"), "GOOD OLD FILE");
    dialogs_.answerNext(MessageAnswer::Abort);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(module_->Download("stall/s.zip", Local("s.zip"), false));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2500));  // 30 ticks of 100 ms without a byte
    EXPECT_LT(took, std::chrono::seconds(10));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].textNumber, 341);
    EXPECT_EQ(dialogs_.messages()[0].captionNumber, 340);
    EXPECT_EQ(host.status, _TLUM.GetText(341));
    EXPECT_EQ(readFile(Local("s.zip")), "GOOD OLD FILE");
    EXPECT_EQ(LocalFiles(), std::vector<std::string>{"s.zip"});
    module_->SetHost(nullptr);
}

TEST_F(DownloadTest, RetryFetchesAgainAndIgnoreStopsWatching) {
    dialogs_.answerNext(MessageAnswer::Retry);
    ASSERT_TRUE(module_->Download("stallonce/r.zip", Local("r.zip"), false));
    EXPECT_EQ(readFile(Local("r.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(Hits("/cat/stallonce/r.zip"), 2);

    // Ignore: no further question; the transfer finishes when the server goes on.
    dialogs_.answerNext(MessageAnswer::Ignore);
    std::thread releaser([gate = gate_] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        gate->release();
    });
    EXPECT_TRUE(module_->Download("stall/i.zip", Local("i.zip"), false));
    releaser.join();
    EXPECT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(readFile(Local("i.zip")), "PK\x03\x04 rest");
}

TEST_F(DownloadTest, OneTransferAtATimeFromAnyThread) {
    state_->delayMs = 150;
    std::vector<std::thread> workers;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] {
            if (module_->Download("good.zip", Local("w" + std::to_string(i) + ".zip"), false)) ++good;
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(good, 4);
    EXPECT_EQ(state_->maxConcurrent, 1);
}

TEST_F(DownloadTest, GuiThreadWaitingForAStalledWorkerCanStillAbortIt) {
    // A worker's transfer stalls while holding the transfer lock; the GUI thread
    // asks for a download meanwhile. Its wait keeps the watchdog going, so the
    // stall question comes up and Abort frees both.
    dialogs_.answerNext(MessageAnswer::Abort);
    writeFile(Local("w.zip"), "WORKER OLD");
    auto worker = std::async(std::launch::async, [&] { return module_->Download("stall/w.zip", Local("w.zip"), false); });
    while (Hits("/cat/stall/w.zip") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(module_->Download("good.zip", Local("g.zip"), false));  // on the GUI thread
    EXPECT_FALSE(worker.get());
    EXPECT_EQ(readFile(Local("w.zip")), "WORKER OLD");
    EXPECT_EQ(readFile(Local("g.zip")), files_["/cat/good.zip"]);
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

TEST_F(DownloadTest, ConnectsTheCatalogueSeams) {
    tessavo::net::ConnectCatalogueDownloads(*module_);
    EXPECT_TRUE(CatalogueDownloadFrom(server_->hostAndPort(), "/pict/t.bin", Local("t.bin")));
    EXPECT_EQ(readFile(Local("t.bin")), "picture");
    module_.reset();  // takes the functions away with it
    EXPECT_FALSE(CatalogueDownloadFrom(server_->hostAndPort(), "/pict/t.bin", Local("t2.bin")));
}

TEST_F(DownloadTest, FileExistsNotEmpty) {
    writeFile(dir_ / "full", "x");
    writeFile(dir_ / "empty", "");
    EXPECT_TRUE(FileExistsNotEmpty(dir_ / "full"));
    EXPECT_FALSE(FileExistsNotEmpty(dir_ / "empty"));
    EXPECT_FALSE(FileExistsNotEmpty(dir_ / "absent"));
    EXPECT_FALSE(FileExistsNotEmpty(dir_.path()));
}

}  // namespace
