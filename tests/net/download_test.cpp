#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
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
    // The watchdog's 30 ticks take 300 ms here instead of 3 s.
    DownloadTest() { module_->SetWatchdog(std::chrono::milliseconds(10), 30); }
    std::filesystem::path Local(const std::string& name) const { return dir_ / "local" / name; }
    // Runs a download on a worker while this thread turns its event loop, as
    // the program's GUI thread does: the watchdog's timer and the questions
    // it asks run here.
    template <class F>
    static auto OnWorker(F f) {
        auto result = std::async(std::launch::async, std::move(f));
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return result.get();
    }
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
        {"body cut short after the answer", "cut/file.dwx", "file.dwx"},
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
    EXPECT_EQ(proxyDialogs_, 0);  // none of these is a connection failure: the server answered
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

// A dead proxy (or server) fails every download of a start-up: the proxy
// dialog is offered for the first failure only, also when workers fail at
// once, and again only after a catalogue download that began after the
// answer has worked: not one from another server, nor one that worked while
// the dialog was open.
TEST_F(DownloadTest, TheProxyDialogIsOfferedOnceUntilADownloadWorksAgain) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort());
    for (const char* name : {"a.zip", "b.db3", "c.jpg"})
        EXPECT_FALSE(module_->DownloadFile(true, refused + "/" + name, false, Local(name)));
    // Workers reach the dialog through the GUI thread, which goes on turning.
    std::atomic<int> ended{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&, i] {
            (void)module_->DownloadFile(true, refused + "/w" + std::to_string(i) + ".zip", false,
                                        Local("w" + std::to_string(i) + ".zip"));
            ++ended;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ended < 3 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(proxyDialogs_, 1);

    // The online tile catalogue's client reaches another server.
    ASSERT_TRUE(module_->DownloadFrom(server_->hostAndPort(), "/pict/p", Local("p.txt")));
    EXPECT_FALSE(module_->DownloadFile(true, refused + "/f.zip", false, Local("f.zip")));
    EXPECT_EQ(proxyDialogs_, 1) << "a download from another server ends nothing";

    ASSERT_TRUE(module_->DownloadFile(true, server_->url("/cat/good.zip"), false, Local("good.zip")));
    EXPECT_FALSE(module_->DownloadFile(true, refused + "/d.zip", false, Local("d.zip")));
    EXPECT_FALSE(module_->DownloadFile(true, refused + "/e.zip", false, Local("e.zip")));
    EXPECT_EQ(proxyDialogs_, 2);

    // A download that works while the dialog is open began before the answer.
    ASSERT_TRUE(module_->DownloadFile(true, server_->url("/cat/good.zip"), false, Local("good.zip")));
    module_->SetProxyDialog([this] {
        ++proxyDialogs_;
        EXPECT_TRUE(module_->DownloadFile(true, server_->url("/cat/good.jpg"), false, Local("good.jpg")));
        return false;
    });
    EXPECT_FALSE(module_->DownloadFile(true, refused + "/g.zip", false, Local("g.zip")));
    EXPECT_FALSE(module_->DownloadFile(true, refused + "/h.zip", false, Local("h.zip")));
    EXPECT_EQ(proxyDialogs_, 3);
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

// The connection question and the proxy settings are put on screen only for
// a transfer a person asked for: one nobody waits for (what the room shows,
// what is fetched ahead of need) gives up quietly and leaves them to the
// next one asked for.
TEST_F(DownloadTest, ATransferNobodyWaitsForPutsNeitherTheConnectionQuestionNorTheProxySettingsOnScreen) {
    const auto marked = [&](TFetchNeed need, const std::function<bool()>& download) {
        TFetchMark mark(need);
        TScopedFetchMark scope(&mark);
        return download();
    };
    module_->SetOfflineSwitch(true);
    for (const TFetchNeed need : {TFetchNeed::Shown, TFetchNeed::Ahead})
        EXPECT_FALSE(marked(need, [&] { return module_->Download("good.zip", Local("good.zip"), false); }));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(module_->AskToConnect.load());
    EXPECT_FALSE(TGlobalParameters::WorkOffline());
    EXPECT_FALSE(TGlobalParameters::CatalogueOffline());
    dialogs_.answerNext(MessageAnswer::No);
    EXPECT_FALSE(module_->Download("good.zip", Local("good.zip"), false));
    ASSERT_EQ(dialogs_.messages().size(), 1u) << "the one asked for asks";
    EXPECT_EQ(dialogs_.messages()[0].textNumber, 42);
    EXPECT_TRUE(TGlobalParameters::WorkOffline());
    EXPECT_EQ(Hits("/cat/good.zip"), 0);

    TGlobalParameters::Reset();
    module_->SetOfflineSwitch(false);
    const std::string refused = "http://127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort()) + "/a.zip";
    for (const TFetchNeed need : {TFetchNeed::Shown, TFetchNeed::Ahead})
        EXPECT_FALSE(marked(need, [&] { return module_->DownloadFile(true, refused, false, Local("a.zip")); }));
    EXPECT_EQ(proxyDialogs_, 0);
    EXPECT_FALSE(module_->DownloadFile(true, refused, false, Local("a.zip")));
    EXPECT_EQ(proxyDialogs_, 1);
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

TEST_F(DownloadTest, EveryDownloadSendsItsAddressTheOneWay) {
    // Windows-1250 names with the letters whose bytes are also parts of UTF-8
    // sequences ("\xF3" o acute, "\x8F" Z acute, "\xB3" l stroke): each
    // reaches the server once encoded, whichever way it is fetched.
    struct Case {
        const char* what;
        std::function<bool()> fetch;
        std::string seen;  // the path the server decodes
    } cases[] = {
        {"catalogue path", [&] { return module_->Download("\x8Fr\xF3" "d\xB3o.zip", Local("a.zip"), false); },
         "/cat/\xC5\xB9r\xC3\xB3" "d\xC5\x82o.zip"},
        {"whole address",
         [&] {
             return module_->DownloadFile(true, server_->url("/cat/d\xB9" "b 1.zip"), false, Local("b.zip"));
         },
         "/cat/d\xC4\x85" "b 1.zip"},
        {"address already encoded",
         [&] { return module_->DownloadFile(true, server_->url("/cat/d%C4%85b.zip"), false, Local("c.zip")); },
         "/cat/d\xC4\x85" "b.zip"},
        {"other host", [&] { return module_->DownloadFrom(server_->hostAndPort(), "/cat/\xF3\x8F.zip", Local("d.zip")); },
         "/cat/\xC3\xB3\xC5\xB9.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Hits(c.seen);
        EXPECT_FALSE(c.fetch());  // nothing is served there; the request is what counts
        EXPECT_EQ(Hits(c.seen), before + 1);
    }
    EXPECT_EQ(EncodeAddress("http://h/\xF3 x?q=\x8F%20"), "http://h/%C3%B3%20x?q=%C5%B9%20");
}

TEST_F(DownloadTest, TransfersAreBoundedBySizeTimeAndRate) {
    struct Case {
        const char* what;
        const char* path;
        std::function<void(tessavo::net::NetworkSettings&)> limit;
        bool ok;
    } cases[] = {
        {"larger than its kind may be", "big/a.zip", [](auto& s) { s.archive.maxBytes = 1 << 20; }, false},
        {"within its size", "big/b.zip", [](auto& s) { s.archive.maxBytes = 8 << 20; }, true},
        {"unpacked larger than a model may be", "bomb.dwx", [](auto& s) { s.model.maxBytes = 1 << 20; }, false},
        {"slower than the time limit", "trickle/c.zip", [](auto& s) { s.archive.timeLimitSec = 1; }, false},
        {"below the minimum rate", "trickle/d.zip",
         [](auto& s) {
             s.minimumRate = 100;  // 20 bytes a second come
             s.minimumRateTimeSec = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto defaults = module_->Settings();
        c.limit(module_->Settings());
        module_->SetTimeouts(module_->Settings().minimumRateTimeSec, 2000);
        const std::string name = std::filesystem::path(c.path).filename().string();
        writeFile(Local(name), "GOOD OLD FILE");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(module_->Download(c.path, Local(name), false), c.ok);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (!c.ok) {
            EXPECT_EQ(readFile(Local(name)), "GOOD OLD FILE");
        }
        EXPECT_EQ(LocalFiles().size(), 1u);  // nothing left beside it
        std::filesystem::remove(Local(name));
        module_->Settings() = defaults;
        module_->SetTimeouts(defaults.minimumRateTimeSec, defaults.connectTimeoutMs);
    }
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(proxyDialogs_, 0);
}

TEST_F(DownloadTest, ACancelledWorkerStopsItsTransferAndItsWait) {
    writeFile(Local("w.zip"), "WORKER OLD");
    TDownloadCancel first, second;
    // The first worker's answer stalls; the second waits for the transfer lock.
    auto one = std::async(std::launch::async, [&] {
        TScopedDownloadCancel scope(&first);
        return module_->Download("stall/w.zip", Local("w.zip"), false);
    });
    while (Hits("/cat/stall/w.zip") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto two = std::async(std::launch::async, [&] {
        TScopedDownloadCancel scope(&second);
        return module_->Download("good.zip", Local("g.zip"), false);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto* token : {&second, &first}) {
        auto& result = token == &first ? one : two;
        const auto start = std::chrono::steady_clock::now();
        token->Cancel();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(1)), std::future_status::ready);
        EXPECT_FALSE(result.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(readFile(Local("w.zip")), "WORKER OLD");
    EXPECT_EQ(Hits("/cat/good.zip"), 0);
    EXPECT_EQ(LocalFiles(), std::vector<std::string>{"w.zip"});
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(proxyDialogs_, 0);
    // The module goes on working for everyone else.
    EXPECT_TRUE(module_->Download("good.zip", Local("g.zip"), false));
}

TEST_F(DownloadTest, LeftoversOfKilledDownloadsAreSwept) {
    using namespace std::chrono_literals;
    const auto folder = dir_ / "sweep";
    std::filesystem::create_directories(folder / "3d");
    const auto old = std::filesystem::file_time_type::clock::now() - 3h;
    struct Case {
        const char* name;
        bool aged;
        bool swept;
    } cases[] = {
        {"3d/.model.dwx.tessavo-download.Ab12Cd", true, true},
        {".tiles.db.tessavo-download.x9Y8z7", true, true},
        {".tiles.db.tessavo-download.x9Y8z8", false, false},  // another copy may be writing it
        {".settings.ini.tessavo-save.Q1w2E3", true, false},    // not a download's
        {".tiles.db.download.x9Y8z9", true, false},            // without the program's mark
        {"model.dwx", true, false},
        {".x.tessavo-download.ab", true, false},
    };
    for (const Case& c : cases) {
        writeFile(folder / c.name, "x");
        if (c.aged) std::filesystem::last_write_time(folder / c.name, old);
    }
    EXPECT_EQ(tessavo::net::SweepDownloadLeftovers(folder, 2h), 2);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.swept) << c.name;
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
    EXPECT_FALSE(OnWorker([&] { return module_->Download("stall/s.zip", Local("s.zip"), false); }));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));  // 30 ticks of 10 ms without a byte
    EXPECT_LT(took, std::chrono::seconds(5));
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
    ASSERT_TRUE(OnWorker([&] { return module_->Download("stallonce/r.zip", Local("r.zip"), false); }));
    EXPECT_EQ(readFile(Local("r.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(Hits("/cat/stallonce/r.zip"), 2);

    // Ignore: no further question; the transfer finishes when the server goes on.
    dialogs_.answerNext(MessageAnswer::Ignore);
    std::thread releaser([gate = gate_] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // well past the 30 ticks
        gate->release();
    });
    EXPECT_TRUE(OnWorker([&] { return module_->Download("stall/i.zip", Local("i.zip"), false); }));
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

TEST_F(DownloadTest, TheGuiThreadGoesOnWhileAWorkerTransferStallsAndItsWatchdogAbortsIt) {
    // A worker's transfer stalls while holding the transfer lock. The GUI
    // thread's loop keeps turning meanwhile (it never waits for the lock),
    // and the watchdog's own timer brings the question up; Abort frees the
    // worker, and the worker waiting behind it then gets its file.
    dialogs_.answerNext(MessageAnswer::Abort);
    writeFile(Local("w.zip"), "WORKER OLD");
    auto stalled = std::async(std::launch::async, [&] { return module_->Download("stall/w.zip", Local("w.zip"), false); });
    while (Hits("/cat/stall/w.zip") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto behind = std::async(std::launch::async, [&] { return module_->Download("good.zip", Local("g.zip"), false); });
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(5);
    const auto start = std::chrono::steady_clock::now();
    while (behind.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(behind.get());
    EXPECT_FALSE(stalled.get());
    // 30 watchdog ticks of 10 ms at least passed, and the loop beat all along.
    EXPECT_GT(turns, 20);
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
