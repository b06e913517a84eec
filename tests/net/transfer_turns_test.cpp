// The download module's TransferLock on its own: one holder at a time, what
// a person asked for before what the room shows before what is fetched ahead
// of need, first come first served within each, and a holder of a lower
// class told to step aside the moment one of a higher class asks.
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
constexpr TFetchNeed kAsked = TFetchNeed::Asked, kShown = TFetchNeed::Shown, kAhead = TFetchNeed::Ahead;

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
    // What a person asked for is not marked, as a download worker's transfer is not.
    Asker(TransferTurns& turns, std::string name, TFetchNeed need, std::vector<std::string>& order, std::mutex& m)
        : mark(need), name_(std::move(name)) {
        done_ = std::async(std::launch::async, [this, &turns, need, &order, &m] {
            TScopedDownloadCancel scope(&cancel);
            auto turn = turns.Acquire(need == kAsked ? nullptr : &mark, [this] { ++stepAsides; });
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

    TFetchMark mark;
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
    std::unique_ptr<Asker> Ask(const std::string& name, TFetchNeed need) {
        const int before = turns.Waiting() + (turns.Held() ? 1 : 0);
        auto a = std::make_unique<Asker>(turns, name, need, order, m);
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
    TransferTurns turns{0ms, 0ms};
    std::mutex m;
    std::vector<std::string> order;
};

TEST_F(TransferTurnsTest, WhatAPersonAskedForGoesFirstThenWhatTheRoomShowsThenWhatIsFetchedAheadEachInTheOrderAsked) {
    auto first = Ask("first", kAsked);
    ASSERT_TRUE(Eventually([&] { return first->held.load(); }));
    // Behind it, asked in this order.
    auto ahead1 = Ask("ahead1", kAhead);
    auto shown1 = Ask("shown1", kShown);
    auto waited1 = Ask("waited1", kAsked);
    auto ahead2 = Ask("ahead2", kAhead);
    auto shown2 = Ask("shown2", kShown);
    auto waited2 = Ask("waited2", kAsked);
    EXPECT_EQ(turns.Waiting(), 6);
    for (Asker* a : {first.get(), waited1.get(), waited2.get(), shown1.get(), shown2.get(), ahead1.get(), ahead2.get()}) {
        ASSERT_TRUE(Eventually([&] { return a->held.load(); })) << "order so far " << Order().size();
        a->letGo = true;
        EXPECT_TRUE(a->Result());
    }
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "waited1", "waited2", "shown1", "shown2", "ahead1", "ahead2"}));
    EXPECT_FALSE(turns.Held());
    EXPECT_EQ(turns.Waiting(), 0);
}

TEST_F(TransferTurnsTest, AHolderStepsAsideForATransferOfAHigherClassOnly) {
    // A marked holder of each class, and one of each class asking behind it.
    struct Case {
        TFetchNeed holder, asker;
        bool toldAside;
    };
    const Case cases[] = {
        {kShown, kAsked, true},  {kAhead, kAsked, true},  {kAhead, kShown, true},
        {kShown, kShown, false}, {kShown, kAhead, false}, {kAhead, kAhead, false},
        {kAsked, kAsked, false}, {kAsked, kShown, false}, {kAsked, kAhead, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FetchNeedName(c.holder)) + " holding, " + FetchNeedName(c.asker) + " asking");
        // A person's transfer marked as the module's own worker marks it.
        TFetchMark holderMark(c.holder);
        std::atomic<int> stepAsides{0};
        std::atomic<bool> held{false}, letGo{false};
        auto holder = std::async(std::launch::async, [&] {
            auto turn = turns.Acquire(&holderMark, [&] { ++stepAsides; });
            held = true;
            while (!letGo && !holderMark.SteppedAside()) std::this_thread::sleep_for(1ms);
            return bool(turn);
        });
        // Let go at the latest when the case ends, failed or not.
        struct LetGo {
            std::atomic<bool>& flag;
            ~LetGo() { flag = true; }
        } atTheEnd{letGo};
        ASSERT_TRUE(Eventually([&] { return held.load(); }));
        auto asker = Ask("asker", c.asker);
        EXPECT_EQ(holderMark.SteppedAside(), c.toldAside);
        EXPECT_EQ(stepAsides, c.toldAside ? 1 : 0);
        if (c.toldAside) {
            // It gives the turn back by itself.
            ASSERT_TRUE(Eventually([&] { return asker->held.load(); }));
        } else {
            EXPECT_FALSE(asker->held) << "the asker waits until the holder has gone";
        }
        letGo = true;
        EXPECT_TRUE(holder.get());
        ASSERT_TRUE(Eventually([&] { return asker->held.load(); }));
        asker->letGo = true;
        EXPECT_TRUE(asker->Result());
        EXPECT_FALSE(asker->mark.SteppedAside());
    }
}

TEST_F(TransferTurnsTest, AFetchAheadHoldingTheTurnStepsAsideTheMomentSomeoneWaitsForATransfer) {
    auto ahead = Ask("ahead", kAhead);
    ASSERT_TRUE(Eventually([&] { return ahead->held.load(); }));
    // Another fetched ahead asks: nothing is told, it waits its turn.
    auto nextAhead = Ask("nextAhead", kAhead);
    EXPECT_FALSE(ahead->mark.SteppedAside());
    EXPECT_EQ(ahead->stepAsides, 0);

    auto waited = Ask("waited", kAsked);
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
    auto holder = Ask("holder", kAsked);
    ASSERT_TRUE(Eventually([&] { return holder->held.load(); }));
    auto other = Ask("other", kAsked);
    EXPECT_EQ(holder->stepAsides, 0);
    holder->letGo = true;
    ASSERT_TRUE(Eventually([&] { return other->held.load(); }));
    other->letGo = true;
    EXPECT_TRUE(holder->Result());
    EXPECT_TRUE(other->Result());
}

TEST_F(TransferTurnsTest, AWaiterGivesUpWhenStoppedOrToldToStepAsideAndTheNextInLineGoesOn) {
    auto holder = Ask("holder", kAsked);
    ASSERT_TRUE(Eventually([&] { return holder->held.load(); }));
    auto cancelled = Ask("cancelled", kAsked);
    auto aside = Ask("aside", kAhead);
    auto behind = Ask("behind", kAhead);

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

TEST_F(TransferTurnsTest, ATransferWaitsUntilEveryHigherClassHasRestedAMoment) {
    // A stream of transfers of a higher class (a listing's, the room's
    // pictures) goes on without the lower one taking the turn in each gap,
    // only to be ended.
    // What the room shows rests a shorter moment than what is fetched ahead.
    struct Case {
        TFetchNeed higher, lower;
        std::chrono::milliseconds rest;
    };
    const Case cases[] = {{kAsked, kShown, 200ms}, {kAsked, kAhead, 400ms}, {kShown, kAhead, 400ms}};
    for (const auto& [higher, lower, rest] : cases) {
        SCOPED_TRACE(std::string(FetchNeedName(lower)) + " after " + FetchNeedName(higher));
        order.clear();
        TransferTurns rested{400ms, 200ms};
        auto first = std::make_unique<Asker>(rested, "first", higher, order, m);
        ASSERT_TRUE(Eventually([&] { return first->held.load(); }));
        auto low = std::make_unique<Asker>(rested, "low", lower, order, m);
        ASSERT_TRUE(Eventually([&] { return rested.Waiting() == 1; }));
        first->letGo = true;
        EXPECT_TRUE(first->Result());
        // Another of the higher class, asked in the gap, goes at once.
        auto next = std::make_unique<Asker>(rested, "next", higher, order, m);
        ASSERT_TRUE(Eventually([&] { return next->held.load(); }));
        EXPECT_FALSE(low->held);
        next->letGo = true;
        const auto nextGone = std::chrono::steady_clock::now();
        EXPECT_TRUE(next->Result());
        ASSERT_TRUE(Eventually([&] { return low->held.load(); }));
        const std::chrono::steady_clock::time_point took{std::chrono::steady_clock::duration(low->heldAt.load())};
        EXPECT_GE(took - nextGone, rest);
        low->letGo = true;
        EXPECT_TRUE(low->Result());
        EXPECT_EQ(Order(), (std::vector<std::string>{"first", "next", "low"}));
    }
}

TEST_F(TransferTurnsTest, ANudgeEndsAHolderMarkedFromOutsideAndNoOtherOne) {
    auto ahead = Ask("ahead", kAhead);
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

TEST_F(TransferTurnsTest, ManyWorkersOfEveryClassHoldTheTurnOneAtATime) {
    // Eight workers asking at random, of every class: never two holders; a
    // holder of a lower class while one of a higher class is asking is told
    // to step aside (it keeps holding here until then, which would never end
    // if it were not told); every worker ends.
    std::atomic<int> holders{0}, most{0}, taken{0}, toldAside{0}, neverTold{0};
    std::atomic<int> asking[3] = {0, 0, 0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            std::mt19937 random(static_cast<unsigned>(w) * 7919u + 13u);
            for (int i = 0; i < 60; ++i) {
                const auto need = static_cast<TFetchNeed>(random() % 3);
                const int n = static_cast<int>(need);
                TFetchMark mark(need);
                ++asking[n];
                auto turn = turns.Acquire(need == kAsked ? nullptr : &mark, {});
                --asking[n];
                if (!turn) continue;
                const int now = ++holders;
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                ++taken;
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
                // Held on for as long as one of a higher class is asking: it
                // must be told.
                const auto higherAsking = [&] {
                    for (int h = 0; h < n; ++h)
                        if (asking[h] > 0) return true;
                    return false;
                };
                const auto limit = std::chrono::steady_clock::now() + 5s;
                while (higherAsking() && !mark.SteppedAside()) {
                    if (std::chrono::steady_clock::now() > limit) {
                        ++neverTold;
                        break;
                    }
                    std::this_thread::yield();
                }
                toldAside += mark.SteppedAside() ? 1 : 0;
                --holders;
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(most, 1);
    EXPECT_GT(taken, 0);
    EXPECT_GT(toldAside, 0);
    EXPECT_EQ(neverTold, 0);
    EXPECT_FALSE(turns.Held());
    EXPECT_EQ(turns.Waiting(), 0);
}

}  // namespace
