// The order of transfers against a real server on loopback: a file fetched
// ahead of need never holds up one someone waits for, whether its transfer
// is under way on another worker or on the module's own worker for the
// window's fetches, and it comes later all the same; the stall question
// about a transfer goes when that transfer has ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "net/NetModule.h"
#include "resources/Tlumaczenie.h"
#include "tests/net/net_fixture.h"

using tessavo::test::readFile;
using tessavo::test::writeFile;
using tessavo::ui::MessageAnswer;
using namespace std::chrono_literals;

namespace {

class TransferOrderTest : public ::testing::Test, public tessavo::test::CatalogueServerFixture {
protected:
    TransferOrderTest() {
        module_->SetWatchdog(10ms, 30);
        ResetFetchLater();
    }
    ~TransferOrderTest() override { ResetFetchLater(); }
    std::filesystem::path Local(const std::string& name) const { return dir_ / "local" / name; }
    // Turns this thread's event loop (the watchdog, the fetched-later
    // listeners) until `done`, or 20 s at most.
    static bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Note(const std::string& what) {
        std::lock_guard lock(m_);
        notes_.push_back(what);
    }
    std::vector<std::string> Notes() {
        std::lock_guard lock(m_);
        return notes_;
    }
    tessavo::ui::ScriptedDialogs dialogs_;
    std::mutex m_;
    std::vector<std::string> notes_;
};

TEST_F(TransferOrderTest, AFetchAheadOfNeedStepsAsideForADownloadSomeoneWaitsForAndKeepsItsCachedCopy) {
    writeFile(Local("a.zip"), "AHEAD OLD");
    TFetchMark mark;
    // Its server holds the file (4 bytes, then nothing until the test ends).
    auto ahead = std::async(std::launch::async, [&] {
        TScopedFetchMark marked(&mark);
        const bool first = module_->Download("stall/a.zip", Local("a.zip"), false);
        // Once told to step aside, nothing more under the mark is fetched.
        const bool later = module_->Download("good.jpg", Local("later.jpg"), false);
        return first || later;
    });
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/a.zip") == 1; }));

    // Someone waits for this one: it comes while the other is still held.
    auto waited = std::async(std::launch::async, [&] { return module_->Download("good.zip", Local("g.zip"), false); });
    ASSERT_TRUE(Until([&] { return waited.wait_for(0s) == std::future_status::ready; }));
    EXPECT_TRUE(waited.get());
    EXPECT_EQ(readFile(Local("g.zip")), files_["/cat/good.zip"]);
    ASSERT_TRUE(Until([&] { return ahead.wait_for(0s) == std::future_status::ready; }));
    EXPECT_FALSE(ahead.get());
    EXPECT_TRUE(mark.SteppedAside());
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
    // Given up, not failed: the cached copy as it was, nothing left behind,
    // no question and no proxy settings offered.
    EXPECT_EQ(readFile(Local("a.zip")), "AHEAD OLD");
    EXPECT_EQ(Hits("/cat/good.jpg"), 0);
    EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"a.zip", "g.zip"}));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(proxyDialogs_, 0);

    // Alone, a fetch ahead of need runs as any other, within the same bounds.
    TFetchMark alone;
    TScopedFetchMark marked(&alone);
    EXPECT_TRUE(module_->Download("good.jpg", Local("alone.jpg"), false));
    EXPECT_FALSE(module_->Download("fail/x.jpg", Local("x.jpg"), false));
    module_->SetOfflineSwitch(true);
    dialogs_.answerNext(MessageAnswer::No);
    EXPECT_FALSE(module_->Download("good.jpg", Local("offline.jpg"), false));
    EXPECT_FALSE(alone.SteppedAside());
}

TEST_F(TransferOrderTest, TheWindowsFetchesSomeoneWaitsForRunBeforeThoseAheadOfNeedAndStepOneAsideThatRuns) {
    // On the module's one worker for the window's fetches: a fetch ahead of
    // need held by the server, another queued behind it, then one someone
    // waits for (a dragged element's model, say).
    module_->RunLater(
        [&] {
            Note("ahead 1");
            const bool ok = module_->Download("stall/l.zip", Local("l.zip"), false);
            Note(ok ? "ahead 1 came" : FetchSteppedAside() ? "ahead 1 stepped aside" : "ahead 1 failed");
        },
        TFetchNeed::Ahead);
    module_->RunLater([&] { Note(CurrentFetchNeed() == TFetchNeed::Ahead ? "ahead 2, marked" : "ahead 2, unmarked"); }, TFetchNeed::Ahead);
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/l.zip") == 1; }));
    module_->RunLater([&] {
        Note(module_->Download("good.zip", Local("m.zip"), false) && CurrentFetchNeed() == TFetchNeed::Asked ? "waited came" : "waited failed");
    });
    ASSERT_TRUE(Until([&] { return Notes().size() == 4; }));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"ahead 1", "ahead 1 stepped aside", "waited came", "ahead 2, marked"}));
    EXPECT_FALSE(std::filesystem::exists(Local("l.zip")));
}

TEST_F(TransferOrderTest, AFileFetchedAheadOfNeedThatStepsAsideIsAskedForAgainAndComes) {
    tessavo::net::ConnectCatalogueDownloads(*module_);
    const std::string ahead = Local("scheme.zip").string(), waited = Local("model.zip").string();
    int aheadRuns = 0;
    ASSERT_TRUE(CatalogueFetchLater(
        ahead,
        [&] {
            ++aheadRuns;
            return CatalogueDownload("stall/scheme.zip", Local("scheme.zip"));
        },
        TFetchNeed::Ahead));
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/scheme.zip") == 1; }));
    ASSERT_TRUE(CatalogueFetchLater(waited, [&] { return CatalogueDownload("good.zip", Local("model.zip")); }));
    ASSERT_TRUE(Until([&] { return CatalogueFetchLaterState(waited) == TFetchLaterState::Arrived; }));
    // The file fetched ahead still waits (it is no failure), and is asked
    // for again: the server holds it once more, then lets it go.
    EXPECT_EQ(CatalogueFetchLaterState(ahead), TFetchLaterState::Waiting);
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/scheme.zip") == 2; }));
    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    EXPECT_EQ(CatalogueFetchLaterState(ahead), TFetchLaterState::Arrived);
    EXPECT_EQ(readFile(Local("scheme.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(aheadRuns, 2);
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
}

TEST_F(TransferOrderTest, AFileFetchedAheadOfNeedThatSomeoneThenWaitsForIsFetchedInTheirTurnOnce) {
    // A colour scheme's picture fetched ahead, that the room then shows.
    tessavo::net::ConnectCatalogueDownloads(*module_);
    const std::string key = Local("wall.zip").string();
    std::atomic<int> runs{0};
    auto fetch = [&] {
        ++runs;
        return CatalogueDownload("stall/wall.zip", Local("wall.zip"));
    };
    ASSERT_TRUE(CatalogueFetchLater(key, fetch, TFetchNeed::Ahead));
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/wall.zip") == 1; }));
    // Asked for ahead of need again: nothing changes.
    ASSERT_TRUE(CatalogueFetchLater(key, fetch, TFetchNeed::Ahead));
    EXPECT_EQ(module_->TransfersSteppedAside(), 0);
    // Someone waits for it now: the transfer under way steps aside and the
    // file is fetched again at once, as waited for.
    ASSERT_TRUE(CatalogueFetchLater(key, fetch));
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/wall.zip") == 2; }));
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
    // Waited for, it steps aside for nothing.
    TFetchMark other;
    auto another = std::async(std::launch::async, [&] {
        TScopedFetchMark marked(&other);
        return module_->Download("good.jpg", Local("other.jpg"), false);
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Hits("/cat/good.jpg"), 0) << "the one fetched ahead waits its turn";
    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    EXPECT_TRUE(another.get());
    EXPECT_EQ(CatalogueFetchLaterState(key), TFetchLaterState::Arrived);
    EXPECT_EQ(readFile(Local("wall.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(runs, 2) << "the fetch ahead of need was not made a third time";
    EXPECT_EQ(Hits("/cat/stall/wall.zip"), 2);
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
}

// A file of a lower class held by the server while one of a higher class
// is asked for: the one asked for comes at once, the held one steps aside
// (its cached copy kept) and is asked for again afterwards, and comes.
struct StepAsideCase {
    const char* what;
    TFetchNeed held;
    // How the higher one is asked for: on a worker of its own (a category's
    // listing: not marked, so a person's), or on the module's worker by
    // CatalogueFetchLater in this class.
    bool ownWorker;
    TFetchNeed asked;
};
void PrintTo(const StepAsideCase& c, std::ostream* out) { *out << c.what; }

std::string StepAsideName(std::size_t index) {
    const char* names[] = {"ShownForListing", "ShownForDrag", "AheadForShown", "AheadForListing"};
    return names[index];
}

class TransferStepAsideTest : public TransferOrderTest, public ::testing::WithParamInterface<StepAsideCase> {};

TEST_P(TransferStepAsideTest, TheHeldFileStepsAsideForTheOneAskedForAndComesAfterIt) {
    const StepAsideCase c = GetParam();
    tessavo::net::ConnectCatalogueDownloads(*module_);
    writeFile(Local("held.zip"), "CACHED");
    std::filesystem::remove(Local("held.zip"));  // what a failed step aside must not leave
    const std::string held = Local("held.zip").string();
    std::atomic<int> heldRuns{0};
    ASSERT_TRUE(CatalogueFetchLater(
        held,
        [&] {
            ++heldRuns;
            return CatalogueDownload("stall/held.zip", Local("held.zip"));
        },
        c.held));
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/held.zip") == 1; }));

    if (c.ownWorker) {
        auto listing = std::async(std::launch::async, [&] { return module_->Download("good.zip", Local("asked.zip"), false); });
        ASSERT_TRUE(Until([&] { return listing.wait_for(0s) == std::future_status::ready; }));
        EXPECT_TRUE(listing.get());
    } else {
        const std::string asked = Local("asked.zip").string();
        ASSERT_TRUE(CatalogueFetchLater(asked, [&] { return CatalogueDownload("good.zip", Local("asked.zip")); }, c.asked));
        ASSERT_TRUE(Until([&] { return CatalogueFetchLaterState(asked) == TFetchLaterState::Arrived; }));
    }
    EXPECT_EQ(readFile(Local("asked.zip")), files_["/cat/good.zip"]);
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
    // No failure: the held file still waits, and is asked for again once the
    // other has rested; the server lets it go then.
    EXPECT_EQ(CatalogueFetchLaterState(held), TFetchLaterState::Waiting);
    EXPECT_FALSE(std::filesystem::exists(Local("held.zip")));
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/held.zip") == 2; }));
    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    EXPECT_EQ(CatalogueFetchLaterState(held), TFetchLaterState::Arrived);
    EXPECT_EQ(readFile(Local("held.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(heldRuns, 2);
    EXPECT_TRUE(dialogs_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, TransferStepAsideTest,
    ::testing::Values(
        StepAsideCase{"the room's picture, for a category's listing", TFetchNeed::Shown, true, TFetchNeed::Asked},
        StepAsideCase{"the room's picture, for a dragged element's model", TFetchNeed::Shown, false, TFetchNeed::Asked},
        StepAsideCase{"a picture fetched ahead, for the room's picture", TFetchNeed::Ahead, false, TFetchNeed::Shown},
        StepAsideCase{"a picture fetched ahead, for a category's listing", TFetchNeed::Ahead, true, TFetchNeed::Asked}),
    [](const auto& info) { return StepAsideName(info.index); });

// Files the room shows, the first ones asked for silent (the server says
// nothing before its headers, or stops in the middle of a body) until the
// test lets them go: each silent transfer gives its turn to the files asked
// for after it, which come at once, keeps its cached copy whole, is asked
// for again after them and comes once the server answers. A silent one that
// gave its turn away does not take it back from another silent one.
struct SilentCase {
    const char* what;
    std::vector<std::string> silent;  // below /cat/, asked for first
    int asked;                        // requests of each silent one before the server answers
};
void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.what; }

std::string SilentName(std::size_t index) {
    const char* names[] = {"BeforeHeaders", "MidBody", "Several"};
    return names[index];
}

class SilentTransferTest : public TransferOrderTest, public ::testing::WithParamInterface<SilentCase> {
protected:
    SilentTransferTest() {
        module_->SetSilenceYield(200ms);
        tessavo::net::ConnectCatalogueDownloads(*module_);
    }
    // Asks for the room's file `name`, from `path` below /cat/; notes it when it has come.
    void Ask(const std::string& name, const std::string& path, TFetchNeed need = TFetchNeed::Shown) {
        ASSERT_TRUE(CatalogueFetchLater(
            Local(name).string(),
            [this, name, path] {
                const bool ok = CatalogueDownload(path, Local(name));
                if (ok) Note(name);
                return ok;
            },
            need));
    }
    bool Came(const std::string& name) {
        const auto notes = Notes();
        return std::find(notes.begin(), notes.end(), name) != notes.end();
    }
    // Until `done`, for `limit` at most.
    static bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_P(SilentTransferTest, TheFilesAskedForAfterASilentOneComeAndItComesWhenTheServerAnswers) {
    const SilentCase c = GetParam();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.silent.size(); ++i) {
        names.push_back("silent" + std::to_string(i) + ".zip");
        writeFile(Local(names.back()), "CACHED");
    }
    // All asked for at once, the silent ones first.
    for (std::size_t i = 0; i < c.silent.size(); ++i) Ask(names[i], c.silent[i]);
    Ask("floor.zip", "good.zip");
    Ask("tray.zip", "good.zip");
    // A silence for each silent one, and two seconds for a loaded machine
    // (without the rule they wait for the server: 20 s here).
    const auto bound = 2000ms + 200ms * static_cast<int>(c.silent.size());
    EXPECT_TRUE(Within(bound, [&] { return Came("floor.zip") && Came("tray.zip"); }))
        << "the files asked for after the silent ones waited for them";
    ASSERT_TRUE(Until([&] { return Came("floor.zip") && Came("tray.zip"); }));
    EXPECT_EQ(readFile(Local("tray.zip")), files_["/cat/good.zip"]);
    // Silent ones give their turn; none of them hands it round again.
    ASSERT_TRUE(Until([&] { return Hits("/cat/" + c.silent[0]) == 2; })) << "not asked for again";
    std::this_thread::sleep_for(1s);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Hits("/cat/" + c.silent[i]), i == 0 ? 2 : 1) << names[i];
        EXPECT_EQ(CatalogueFetchLaterState(Local(names[i]).string()), TFetchLaterState::Waiting) << names[i];
        EXPECT_EQ(readFile(Local(names[i])), "CACHED") << names[i];
    }
    EXPECT_EQ(module_->TransfersGaveWayWhenSilent(), static_cast<int>(names.size()));

    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(CatalogueFetchLaterState(Local(names[i]).string()), TFetchLaterState::Arrived) << names[i];
        EXPECT_EQ(readFile(Local(names[i])), "PK\x03\x04 rest") << names[i];
        EXPECT_EQ(Hits("/cat/" + c.silent[i]), c.asked) << names[i];
    }
    names.insert(names.end(), {"floor.zip", "tray.zip"});
    std::sort(names.begin(), names.end());
    EXPECT_EQ(LocalFiles(), names) << "a temporary file left behind";
    EXPECT_TRUE(dialogs_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SilentTransferTest,
    ::testing::Values(SilentCase{"silent before its headers", {"mute/a.zip"}, 2},
                      SilentCase{"silent in the middle of its body", {"stall/a.zip"}, 2},
                      SilentCase{"three silent, either way", {"mute/a.zip", "stall/b.zip", "mute/c.zip"}, 2}),
    [](const auto& info) { return SilentName(info.index); });

// Silent ones with nothing else waiting: each gives its turn once, to the
// next that has not, and then they wait their turns as any transfer does:
// no request after request to a server that says nothing.
TEST_F(SilentTransferTest, SilentOnesAloneAreNotAskedForAgainAndAgain) {
    const std::vector<std::string> silent = {"mute/a.zip", "stall/b.zip", "mute/c.zip"};
    for (std::size_t i = 0; i < silent.size(); ++i) Ask("s" + std::to_string(i) + ".zip", silent[i]);
    ASSERT_TRUE(Until([&] { return Hits("/cat/mute/c.zip") == 1; }));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(TotalHits(), 3);
    EXPECT_EQ(module_->TransfersGaveWayWhenSilent(), 2);
    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    for (std::size_t i = 0; i < silent.size(); ++i)
        EXPECT_EQ(readFile(Local("s" + std::to_string(i) + ".zip")), "PK\x03\x04 rest");
    EXPECT_EQ(TotalHits(), 5);
}

// What a person asks for goes before what the room shows, silent or not:
// the silent transfer steps aside at once, not after its silence, and the
// person's file comes before the room's files waiting behind it.
TEST_F(SilentTransferTest, APersonsRequestStillGoesFirst) {
    module_->SetSilenceYield(30s);
    Ask("wall.zip", "mute/wall.zip");
    ASSERT_TRUE(Until([&] { return Hits("/cat/mute/wall.zip") == 1; }));
    Ask("floor.zip", "good.zip");
    auto person = std::async(std::launch::async, [&] {
        const bool ok = module_->Download("good.jpg", Local("listing.jpg"), false);
        if (ok) Note("listing.jpg");
        return ok;
    });
    EXPECT_TRUE(Within(3s, [&] { return Came("listing.jpg"); }));
    ASSERT_TRUE(Until([&] { return Came("floor.zip"); }));
    EXPECT_TRUE(person.get());
    EXPECT_EQ(Notes(), (std::vector<std::string>{"listing.jpg", "floor.zip"}));
    EXPECT_EQ(module_->TransfersGaveWayWhenSilent(), 0);
    EXPECT_EQ(module_->TransfersSteppedAside(), 1);
}

// A room built or opened in place of the one shown: what it shows goes
// before what the room left still waits for, whose transfer under way steps
// aside for it at once (silent or not: the silence here would take half a
// minute to count), and a file the new room asks for again goes with it.
// The room left's files come after, its held one once the server answers.
TEST_F(SilentTransferTest, TheRoomNowShownGoesBeforeTheRoomLeft) {
    module_->SetSilenceYield(30s);
    writeFile(Local("wall.zip"), "CACHED");
    Ask("wall.zip", "stall/wall.zip");
    ASSERT_TRUE(Until([&] { return Hits("/cat/stall/wall.zip") == 1; }));
    Ask("both.jpg", "good.jpg");
    Ask("left.zip", "good.zip");

    CatalogueFetchLaterRoomChanged();
    Ask("both.jpg", "good.jpg");
    Ask("tray.zip", "good.zip");
    EXPECT_TRUE(Within(3s, [&] { return Came("both.jpg") && Came("tray.zip"); }))
        << "the opened room's files waited for the room left's";
    EXPECT_EQ(readFile(Local("wall.zip")), "CACHED");
    gate_->release();
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    // The room left's last (one under way when the new room asked again
    // would have stepped aside for it too).
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 2),
              (std::vector<std::string>{"both.jpg", "tray.zip"}));
    EXPECT_EQ(Hits("/cat/good.jpg"), 1) << "the file both rooms show was fetched once";
    EXPECT_EQ(Hits("/cat/stall/wall.zip"), 2) << "the room left's is asked for again";
    EXPECT_EQ(readFile(Local("wall.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(readFile(Local("left.zip")), files_["/cat/good.zip"]);
}

// A file the room asked for whose fetch failed once, with the server fine
// afterwards: not asked for again while the same need lasts, asked for
// again (once) when the room next needs its files, and then it comes.
struct FailedOnceCase {
    const char* what;
    std::string path;  // below /cat/
    MessageAnswer answer = MessageAnswer::Ignore;  // to a stall question
    std::string body = std::string("PK\x03\x04", 4) + " whole";  // what comes the second time
};
void PrintTo(const FailedOnceCase& c, std::ostream* out) { *out << c.what; }

std::string FailedOnceName(std::size_t index) {
    const char* names[] = {"Refused", "CutShort", "TooLarge", "Aborted"};
    return names[index];
}

class FailedOnceTest : public TransferOrderTest, public ::testing::WithParamInterface<FailedOnceCase> {};

TEST_P(FailedOnceTest, IsAskedForAgainWhenTheRoomNextNeedsIt) {
    const FailedOnceCase c = GetParam();
    tessavo::net::ConnectCatalogueDownloads(*module_);
    module_->Settings().archive.maxBytes = 1 << 20;
    dialogs_.answerNext(c.answer);
    const std::string key = Local("picture.zip").string();
    auto fetch = [&] { return CatalogueDownload(c.path, Local("picture.zip")); };
    // Asked for by a person, so that a stall is asked about.
    ASSERT_TRUE(CatalogueFetchLater(key, fetch, TFetchNeed::Asked));
    ASSERT_TRUE(Until([&] { return CatalogueFetchLaterState(key) == TFetchLaterState::Failed; }));
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    // Every rebuild of the same room asks for it: the server is not asked.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(CatalogueFetchLater(key, fetch));
    EXPECT_EQ(Hits("/cat/" + c.path), 1);

    CatalogueFetchLaterNeedBegins();
    ASSERT_TRUE(CatalogueFetchLater(key, fetch));
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    EXPECT_EQ(CatalogueFetchLaterState(key), TFetchLaterState::Arrived);
    EXPECT_EQ(readFile(Local("picture.zip")), c.body);
    EXPECT_EQ(Hits("/cat/" + c.path), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedOnceTest,
                         ::testing::Values(FailedOnceCase{"refused (404)", "failonce/404/p.zip"},
                                           FailedOnceCase{"cut short", "failonce/cut/p.zip"},
                                           FailedOnceCase{"larger than its limit", "failonce/big/p.zip"},
                                           FailedOnceCase{"stalled, and Abort answered", "stallonce/p.zip",
                                                          MessageAnswer::Abort, "PK\x03\x04 rest"}),
                         [](const auto& info) { return FailedOnceName(info.index); });

TEST_F(TransferOrderTest, AServerThatKeepsFailingIsAskedOncePerNeedNotInALoop) {
    tessavo::net::ConnectCatalogueDownloads(*module_);
    const std::string key = Local("broken.zip").string();
    auto fetch = [&] { return CatalogueDownload("fail/broken.zip", Local("broken.zip")); };
    ASSERT_TRUE(CatalogueFetchLater(key, fetch));
    for (int need = 1; need <= 3; ++need) {
        ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
        EXPECT_EQ(CatalogueFetchLaterState(key), TFetchLaterState::Failed);
        // What the failure sets off (the room made again) asks at once.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(CatalogueFetchLater(key, fetch));
        EXPECT_EQ(Hits("/cat/fail/broken.zip"), need);
        CatalogueFetchLaterNeedBegins();
        CatalogueFetchLaterNeedBegins();  // two needs before the next ask: still one more request
        ASSERT_TRUE(CatalogueFetchLater(key, fetch));
        EXPECT_TRUE(CatalogueFetchLater(key, fetch)) << "it waits";
    }
    ASSERT_TRUE(Until([&] { return CatalogueFetchesPending() == 0; }));
    EXPECT_EQ(Hits("/cat/fail/broken.zip"), 4);
    EXPECT_FALSE(std::filesystem::exists(Local("broken.zip")));
}

// A transfer that stalls is asked about only when a person asked for it;
// one nobody waits for stalls quietly, its file named on the status line
// while it stalls, and the name taken away once it has come.
class StallTest : public TransferOrderTest, public ::testing::WithParamInterface<TFetchNeed> {};

TEST_P(StallTest, OnlyAStalledTransferAPersonAskedForIsAskedAbout) {
    const TFetchNeed need = GetParam();
    struct Host : TNetModuleHost {
        QString status;
        std::vector<QString> told;
        void SetStatusHintText(const QString& text) override {
            status = text;
            told.push_back(text);
        }
        void ClearStatusHintText(const QString& text) override {
            if (status == text) status.clear();
        }
    } host;
    module_->SetHost(&host);
    module_->SetWatchdog(10ms, 10);
    dialogs_.answerNext(MessageAnswer::Ignore);
    auto transfer = std::async(std::launch::async, [&] {
        TFetchMark mark(need);
        TScopedFetchMark marked(need == TFetchNeed::Asked ? nullptr : &mark);
        return module_->Download("stall/slow.zip", Local("slow.zip"), false);
    });
    const QString named = _TLUM.GetText(kTextStalledQuietly).arg(QStringLiteral("slow.zip"));
    if (need == TFetchNeed::Asked) {
        ASSERT_TRUE(Until([&] { return !dialogs_.messages().empty(); }));
        EXPECT_EQ(dialogs_.messages()[0].textNumber, 341);
        EXPECT_EQ(module_->StallsToldQuietly(), 0);
    } else {
        ASSERT_TRUE(Until([&] { return module_->StallsToldQuietly() == 1; }));
        EXPECT_EQ(host.status, named);
        // Stalled for many times the question's time: still no question,
        // and told once.
        const auto end = std::chrono::steady_clock::now() + 500ms;
        ASSERT_TRUE(Until([&] { return std::chrono::steady_clock::now() > end; }));
        EXPECT_TRUE(dialogs_.messages().empty());
        EXPECT_EQ(module_->StallsToldQuietly(), 1);
    }
    gate_->release();
    ASSERT_TRUE(Until([&] { return transfer.wait_for(0s) == std::future_status::ready; }));
    EXPECT_TRUE(transfer.get());
    EXPECT_EQ(readFile(Local("slow.zip")), "PK\x03\x04 rest");
    if (need != TFetchNeed::Asked) {
        ASSERT_TRUE(Until([&] { return host.status.isEmpty(); })) << "the name stayed after the file came";
        EXPECT_EQ(host.told, std::vector<QString>{named});
    }
    module_->SetHost(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Needs, StallTest, ::testing::Values(TFetchNeed::Asked, TFetchNeed::Shown, TFetchNeed::Ahead),
                         [](const auto& info) {
                             return info.param == TFetchNeed::Asked   ? std::string("Asked")
                                    : info.param == TFetchNeed::Shown ? std::string("Shown")
                                                                      : std::string("Ahead");
                         });

// A model nobody waits for that stalls (an opened project's element's) is
// named as a model: the room shows its elements without it, not a plain
// colour in its place.
TEST_F(TransferOrderTest, AStalledModelNobodyWaitsForIsNamedAsAModel) {
    struct Host : TNetModuleHost {
        std::vector<QString> told;
        void SetStatusHintText(const QString& text) override { told.push_back(text); }
    } host;
    module_->SetHost(&host);
    module_->SetWatchdog(10ms, 10);
    auto transfer = std::async(std::launch::async, [&] {
        TFetchMark mark(TFetchNeed::Shown);
        TScopedFetchMark marked(&mark);
        return module_->Download("stall/tray.dwx", Local("tray.dwx"), false);
    });
    ASSERT_TRUE(Until([&] { return module_->StallsToldQuietly() == 1; }));
    EXPECT_EQ(host.told, std::vector<QString>{_TLUM.GetText(kTextModelStalledQuietly).arg(QStringLiteral("tray.dwx"))});
    gate_->release();
    ASSERT_TRUE(Until([&] { return transfer.wait_for(0s) == std::future_status::ready; }));
    transfer.get();
    module_->SetHost(nullptr);
}

// The stall question stays on screen until answered or until what it asked
// about has ended; this one is never answered, as a person who has gone
// away leaves it.
class OpenQuestion final : public tessavo::ui::DialogBackend {
public:
    std::function<void()> whenAsked;
    std::atomic<int> asked{0}, withdrawn{0};
    MessageAnswer showMessage(const tessavo::ui::MessageRequest& request) override {
        ++asked;
        if (whenAsked) whenAsked();
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            if (request.withdrawn && request.withdrawn()) {
                ++withdrawn;
                return MessageAnswer::Withdrawn;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return MessageAnswer::Abort;
    }
    std::optional<std::filesystem::path> chooseFile(const tessavo::ui::FileDialogRequest&) override {
        return std::nullopt;
    }
};

TEST_F(TransferOrderTest, TheStallQuestionGoesByItselfWhenItsTransferHasEnded) {
    auto question = std::make_shared<OpenQuestion>();
    // The server goes on once the question is up: the file comes whole.
    question->whenAsked = [gate = gate_] { gate->release(); };
    auto previous = tessavo::ui::SetDialogBackend(question);
    writeFile(Local("q.zip"), "OLD");
    auto first = std::async(std::launch::async, [&] {
        const bool ok = module_->Download("stall/q.zip", Local("q.zip"), false);
        // The next transfer of the same client, while the question may
        // still be on its way out.
        return ok && module_->Download("good.zip", Local("next.zip"), false);
    });
    ASSERT_TRUE(Until([&] { return first.wait_for(0s) == std::future_status::ready; }));
    tessavo::ui::SetDialogBackend(previous);
    EXPECT_TRUE(first.get());
    EXPECT_EQ(question->asked, 1);
    EXPECT_EQ(question->withdrawn, 1) << "the question went by itself";
    EXPECT_EQ(readFile(Local("q.zip")), "PK\x03\x04 rest");
    EXPECT_EQ(readFile(Local("next.zip")), files_["/cat/good.zip"]);
}

// An answer that comes after its transfer has ended (a person's click in
// the moment the file came) acts on nothing: the next transfer of the same
// client goes on.
class LateAnswer final : public tessavo::ui::DialogBackend {
public:
    std::function<bool()> answerWhen;
    std::atomic<int> asked{0};
    MessageAnswer showMessage(const tessavo::ui::MessageRequest&) override {
        if (++asked > 1) return MessageAnswer::Ignore;  // the next transfer's own stall
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!answerWhen() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return MessageAnswer::Abort;
    }
    std::optional<std::filesystem::path> chooseFile(const tessavo::ui::FileDialogRequest&) override {
        return std::nullopt;
    }
};

TEST_F(TransferOrderTest, AnAnswerThatComesAfterItsTransferEndedLeavesTheNextTransferAlone) {
    module_->SetWatchdog(10ms, 50);
    state_->delayMs = 1500;  // the next file is slow to come
    std::atomic<bool> firstEnded{false};
    auto late = std::make_shared<LateAnswer>();
    late->answerWhen = [&] {
        gate_->release();  // the stalled file comes
        return firstEnded.load() && Hits("/cat/good.zip") == 1;
    };
    auto previous = tessavo::ui::SetDialogBackend(late);
    auto worker = std::async(std::launch::async, [&] {
        const bool first = module_->Download("stall/f.zip", Local("f.zip"), false);
        firstEnded = true;
        return first && module_->Download("good.zip", Local("n.zip"), false);
    });
    ASSERT_TRUE(Until([&] { return worker.wait_for(0s) == std::future_status::ready; }));
    tessavo::ui::SetDialogBackend(previous);
    EXPECT_TRUE(worker.get()) << "the late Abort ended the next transfer";
    EXPECT_GE(late->asked, 1);
    EXPECT_EQ(readFile(Local("n.zip")), files_["/cat/good.zip"]);
}

}  // namespace
