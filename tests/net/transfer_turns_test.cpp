// The download module's TransferLock on its own: one holder at a time, what
// someone waits for before what is fetched ahead of need, first come first
// served within each, and a fetch ahead of need that holds the turn told to
// step aside the moment one someone waits for asks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "net/TransferTurns.h"

namespace {

using tessavo::net::TransferTurns;
using namespace std::chrono_literals;

// Waits (a bound for a stuck test, not a speed) until `done`.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A worker that asks for the turn, notes when it got it, and holds it until
// let go.
class Asker {
public:
    Asker(TransferTurns& turns, std::string name, bool ahead, std::vector<std::string>& order, std::mutex& m)
        : name_(std::move(name)) {
        done_ = std::async(std::launch::async, [this, &turns, ahead, &order, &m] {
            TScopedDownloadCancel scope(&cancel);
            auto turn = turns.Acquire(ahead ? &mark : nullptr, [this] { ++stepAsides; });
            if (!turn) return false;
            {
                std::lock_guard lock(m);
                order.push_back(name_);
            }
            heldAt = std::chrono::steady_clock::now().time_since_epoch().count();
            held = true;
            while (!letGo && !mark.SteppedAside()) std::this_thread::sleep_for(1ms);
            held = false;
            return true;
        });
    }
    ~Asker() {
        letGo = true;
        cancel.Cancel();
        if (done_.valid()) done_.wait();
    }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;
    // Whether it had the turn (after it let go or gave up); once.
    bool Result() { return done_.get(); }
    bool Ended() { return done_.wait_for(0s) == std::future_status::ready; }

    TFetchAhead mark;
    TDownloadCancel cancel;
    std::atomic<bool> letGo{false}, held{false};
    std::atomic<std::chrono::steady_clock::rep> heldAt{0};  // when it took the turn
    std::atomic<int> stepAsides{0};

private:
    std::string name_;
    std::future<bool> done_;
};

class TransferTurnsTest : public ::testing::Test {
protected:
    std::unique_ptr<Asker> Ask(const std::string& name, bool ahead) {
        const int before = turns.Waiting() + (turns.Held() ? 1 : 0);
        auto a = std::make_unique<Asker>(turns, name, ahead, order, m);
        // In line (or holding) before the next one asks.
        EXPECT_TRUE(Eventually(
            [&] { return turns.Waiting() + (turns.Held() ? 1 : 0) > before || a->held || a->Ended(); }));
        return a;
    }
    std::vector<std::string> Order() {
        std::lock_guard lock(m);
        return order;
    }
    // Without the rest after what someone waits for (a test of its own).
    TransferTurns turns{0ms};
    std::mutex m;
    std::vector<std::string> order;
};

TEST_F(TransferTurnsTest, WhatSomeoneWaitsForGoesFirstThenWhatIsFetchedAheadEachInTheOrderAsked) {
    auto first = Ask("first", false);
    ASSERT_TRUE(Eventually([&] { return first->held.load(); }));
    // Behind it, asked in this order.
    auto ahead1 = Ask("ahead1", true);
    auto waited1 = Ask("waited1", false);
    auto ahead2 = Ask("ahead2", true);
    auto waited2 = Ask("waited2", false);
    EXPECT_EQ(turns.Waiting(), 4);
    for (Asker* a : {first.get(), waited1.get(), waited2.get(), ahead1.get(), ahead2.get()}) {
        ASSERT_TRUE(Eventually([&] { return a->held.load(); })) << "order so far " << Order().size();
        a->letGo = true;
        EXPECT_TRUE(a->Result());
    }
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "waited1", "waited2", "ahead1", "ahead2"}));
    EXPECT_FALSE(turns.Held());
    EXPECT_EQ(turns.Waiting(), 0);
}

TEST_F(TransferTurnsTest, AFetchAheadHoldingTheTurnStepsAsideTheMomentSomeoneWaitsForATransfer) {
    auto ahead = Ask("ahead", true);
    ASSERT_TRUE(Eventually([&] { return ahead->held.load(); }));
    // Another fetched ahead asks: nothing is told, it waits its turn.
    auto nextAhead = Ask("nextAhead", true);
    EXPECT_FALSE(ahead->mark.SteppedAside());
    EXPECT_EQ(ahead->stepAsides, 0);

    auto waited = Ask("waited", false);
    // Told at once, with its stepAside run once: it gives the turn back by itself.
    EXPECT_TRUE(ahead->mark.SteppedAside());
    EXPECT_EQ(ahead->stepAsides, 1);
    ASSERT_TRUE(Eventually([&] { return waited->held.load(); }));
    EXPECT_TRUE(ahead->Result());
    // The one fetched ahead that waited was not told: it goes after.
    EXPECT_FALSE(nextAhead->mark.SteppedAside());
    EXPECT_FALSE(nextAhead->held);
    waited->letGo = true;
    EXPECT_TRUE(waited->Result());
    ASSERT_TRUE(Eventually([&] { return nextAhead->held.load(); }));
    nextAhead->letGo = true;
    EXPECT_TRUE(nextAhead->Result());
    EXPECT_EQ(Order(), (std::vector<std::string>{"ahead", "waited", "nextAhead"}));

    // A holder someone waits for is never told to step aside.
    auto holder = Ask("holder", false);
    ASSERT_TRUE(Eventually([&] { return holder->held.load(); }));
    auto other = Ask("other", false);
    EXPECT_EQ(holder->stepAsides, 0);
    holder->letGo = true;
    ASSERT_TRUE(Eventually([&] { return other->held.load(); }));
    other->letGo = true;
    EXPECT_TRUE(holder->Result());
    EXPECT_TRUE(other->Result());
}

TEST_F(TransferTurnsTest, AWaiterGivesUpWhenStoppedOrToldToStepAsideAndTheNextInLineGoesOn) {
    auto holder = Ask("holder", false);
    ASSERT_TRUE(Eventually([&] { return holder->held.load(); }));
    auto cancelled = Ask("cancelled", false);
    auto aside = Ask("aside", true);
    auto behind = Ask("behind", true);

    // Its worker stopped: it leaves the line without the turn.
    cancelled->cancel.Cancel();
    ASSERT_TRUE(Eventually([&] { return cancelled->Ended(); }));
    EXPECT_FALSE(cancelled->Result());
    // Marked from outside (a job someone waits for queued behind it on its
    // own worker), and nudged: it leaves at once.
    const auto start = std::chrono::steady_clock::now();
    aside->mark.StepAside();
    turns.Nudge();
    ASSERT_TRUE(Eventually([&] { return aside->Ended(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(aside->Result());
    EXPECT_EQ(aside->stepAsides, 0) << "it never held the turn";

    holder->letGo = true;
    ASSERT_TRUE(Eventually([&] { return behind->held.load(); }));
    behind->letGo = true;
    EXPECT_TRUE(behind->Result());
    EXPECT_TRUE(holder->Result());
    EXPECT_EQ(Order(), (std::vector<std::string>{"holder", "behind"}));
    EXPECT_EQ(turns.Waiting(), 0);
}

TEST_F(TransferTurnsTest, AFetchAheadWaitsUntilWhatSomeoneWaitsForHasRestedAMoment) {
    // A stream of transfers someone waits for (a listing's) goes on without
    // the one fetched ahead taking the turn in each gap, only to be ended.
    TransferTurns rested{300ms};
    auto first = std::make_unique<Asker>(rested, "first", false, order, m);
    ASSERT_TRUE(Eventually([&] { return first->held.load(); }));
    auto ahead = std::make_unique<Asker>(rested, "ahead", true, order, m);
    ASSERT_TRUE(Eventually([&] { return rested.Waiting() == 1; }));
    first->letGo = true;
    EXPECT_TRUE(first->Result());
    // Another one someone waits for, asked in the gap, goes at once.
    auto next = std::make_unique<Asker>(rested, "next", false, order, m);
    ASSERT_TRUE(Eventually([&] { return next->held.load(); }));
    EXPECT_FALSE(ahead->held);
    next->letGo = true;
    const auto nextGone = std::chrono::steady_clock::now();
    EXPECT_TRUE(next->Result());
    ASSERT_TRUE(Eventually([&] { return ahead->held.load(); }));
    const std::chrono::steady_clock::time_point took{std::chrono::steady_clock::duration(ahead->heldAt.load())};
    EXPECT_GE(took - nextGone, 300ms);
    ahead->letGo = true;
    EXPECT_TRUE(ahead->Result());
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "next", "ahead"}));
}

TEST_F(TransferTurnsTest, ANudgeEndsAHolderMarkedFromOutsideAndNoOtherOne) {
    auto ahead = Ask("ahead", true);
    ASSERT_TRUE(Eventually([&] { return ahead->held.load(); }));
    turns.Nudge();  // not marked: nothing to end
    EXPECT_EQ(ahead->stepAsides, 0);
    ahead->mark.StepAside();
    turns.Nudge();
    EXPECT_EQ(ahead->stepAsides, 1);
    EXPECT_TRUE(ahead->Result());
}

TEST_F(TransferTurnsTest, TheHolderAskingAgainOnItsOwnThreadIsRefusedRatherThanWaitingForItself) {
    auto turn = turns.Acquire(nullptr, {});
    ASSERT_TRUE(turn);
    EXPECT_FALSE(turns.Acquire(nullptr, {}));
    EXPECT_TRUE(turns.Held());
}

TEST_F(TransferTurnsTest, ManyWorkersOfBothKindsHoldTheTurnOneAtATime) {
    // Eight workers asking at random, of both kinds: never two holders; a
    // fetch ahead of need that holds the turn while one someone waits for is
    // asking is told to step aside (it keeps holding here until then, which
    // would never end if it were not told); every worker ends.
    std::atomic<int> holders{0}, most{0}, taken{0}, toldAside{0};
    std::atomic<int> waitedAsking{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            std::mt19937 random(static_cast<unsigned>(w) * 7919u + 13u);
            for (int i = 0; i < 60; ++i) {
                const bool ahead = random() % 2 == 0;
                TFetchAhead mark;
                if (!ahead) ++waitedAsking;
                auto turn = turns.Acquire(ahead ? &mark : nullptr, {});
                if (!ahead) --waitedAsking;
                if (!turn) continue;
                const int now = ++holders;
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                ++taken;
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
                // Held on for as long as one someone waits for is asking:
                // it must be told.
                while (ahead && waitedAsking > 0 && !mark.SteppedAside()) std::this_thread::yield();
                toldAside += mark.SteppedAside() ? 1 : 0;
                --holders;
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(most, 1);
    EXPECT_GT(taken, 0);
    EXPECT_GT(toldAside, 0);
    EXPECT_FALSE(turns.Held());
    EXPECT_EQ(turns.Waiting(), 0);
}

}  // namespace
