// Work on its own thread handing back to the GUI thread: the value it returns
// reaches the follow-up there, what it posts on its way comes first and in
// order, a second start waits for the first, errors still follow up, and a
// cancelled or destroyed worker ends its work and hands nothing more back.
#include "platform/thread/Worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using tessavo::platform::CancelToken;
using tessavo::platform::CurrentCancel;
using tessavo::platform::HandBack;
using tessavo::platform::Worker;

namespace {

using Clock = std::chrono::steady_clock;

void SpinUntil(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(Worker, TheWorkRunsAwayFromTheGuiThreadAndItsFollowUpOnIt) {
    Worker worker;
    QThread* workThread = nullptr;
    QThread* thenThread = nullptr;
    int followUps = 0;
    ASSERT_TRUE(worker.Start([&] { workThread = QThread::currentThread(); },
                             [&] {
                                 thenThread = QThread::currentThread();
                                 ++followUps;
                             }));
    EXPECT_TRUE(worker.Busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 1; }, 2000));
    EXPECT_FALSE(worker.Busy());
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(thenThread, QCoreApplication::instance()->thread());

    // The worker can be used again once the follow-up has run.
    ASSERT_TRUE(worker.Start([] {}, [&] { ++followUps; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 2; }, 2000));
}

TEST(Worker, TheWorksValueAndWhatItPostsArriveInOrderFollowUpLast) {
    Worker worker;
    std::vector<std::string> arrived;
    std::unique_ptr<std::string> value;
    bool followed = false;
    // A value that cannot be copied.
    ASSERT_TRUE(worker.Start([] { return std::make_unique<std::string>("database"); },
        [&](std::unique_ptr<std::string> v) {
            value = std::move(v);
            followed = true;
        }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return followed; }, 2000));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "database");

    // Order: the posts as the work made them, the follow-up after them.
    followed = false;
    ASSERT_TRUE(worker.Start(
        [&worker, &arrived] {
            for (int i = 0; i < 20; ++i) worker.Post([i, &arrived] { arrived.push_back(std::to_string(i)); });
            return 7;
        },
        [&](int v) {
            arrived.push_back("then " + std::to_string(v));
            followed = true;
        }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return followed; }, 2000));
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(std::to_string(i));
    expected.push_back("then 7");
    EXPECT_EQ(arrived, expected);
}

TEST(Worker, SecondWorkIsRefusedUntilTheFirstHasFollowedUp) {
    Worker worker;
    std::atomic<bool> release{false};
    bool first = false;
    ASSERT_TRUE(worker.Start([&] { SpinUntil(release); }, [&] { first = true; }));
    bool second = false;
    EXPECT_FALSE(worker.Start([] {}, [&] { second = true; }));
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return first; }, 2000));
    QTest::qWait(20);
    EXPECT_FALSE(second);
}

TEST(Worker, WorkThatThrowsStillFollowsUpWithAnEmptyValue) {
    Worker worker;
    bool followed = false;
    ASSERT_TRUE(worker.Start([] { throw std::runtime_error("download failed"); }, [&] { followed = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return followed; }, 2000));

    bool valued = false;
    std::unique_ptr<int> value = std::make_unique<int>(1);
    ASSERT_TRUE(worker.Start(
        []() -> std::unique_ptr<int> { throw std::runtime_error("parse failed"); },
        [&](std::unique_ptr<int> v) {
            value = std::move(v);
            valued = true;
        }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return valued; }, 2000));
    EXPECT_FALSE(value);
}

TEST(Worker, CancelEndsTheWorkAndDropsWhatItHasNotHandedBack) {
    Worker worker;
    std::atomic<bool> posted{false};
    std::atomic<bool> aborted{false};
    std::atomic<bool> sawCancel{false};
    int arrived = 0;
    bool followed = false;
    ASSERT_TRUE(worker.Start(
        [&] {
            worker.Post([&] { ++arrived; });
            posted = true;
            // A blocking call that only its abort ends.
            std::atomic<bool> ended{false};
            CurrentCancel()->SetAbort([&] { ended = true; });
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (!ended && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            CurrentCancel()->SetAbort({});
            aborted = ended.load();
            sawCancel = Worker::CancelledHere();
            worker.Post([&] { ++arrived; });
        },
        [&] { followed = true; }));
    SpinUntil(posted);  // its first post is queued, not run: this thread has not turned
    worker.Cancel();
    EXPECT_FALSE(worker.Busy());
    ASSERT_TRUE(worker.Join());
    EXPECT_TRUE(aborted) << "the blocking call was not ended";
    EXPECT_TRUE(sawCancel);
    QTest::qWait(50);
    EXPECT_EQ(arrived, 0);
    EXPECT_FALSE(followed);
    EXPECT_FALSE(Worker::CancelledHere()) << "the GUI thread has no token of the worker's";

    // A new run has a token of its own.
    bool again = false;
    bool cancelledThen = true;
    ASSERT_TRUE(worker.Start([] { return Worker::CancelledHere(); },
                             [&](bool c) {
                                 cancelledThen = c;
                                 again = true;
                             }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again; }, 2000));
    EXPECT_FALSE(cancelledThen);
}

TEST(Worker, DestroyedWhileWorkingItWaitsForTheWorkAndDropsTheFollowUp) {
    std::atomic<bool> workDone{false};
    bool followed = false;
    {
        Worker worker;
        ASSERT_TRUE(worker.Start(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                workDone = true;
            },
            [&] { followed = true; }));
    }
    EXPECT_TRUE(workDone) << "the owner may free what the work used";
    QTest::qWait(50);
    EXPECT_FALSE(followed);
}

TEST(Worker, DestroyedWhileWorkingItCancelsTheWorkBeforeWaiting) {
    std::atomic<bool> started{false};
    bool sawCancel = false;
    const auto before = Clock::now();
    {
        Worker worker;
        ASSERT_TRUE(worker.Start(
            [&] {
                started = true;
                // A long piece of work that asks whether to go on.
                const auto until = Clock::now() + std::chrono::seconds(20);
                while (Clock::now() < until && !Worker::CancelledHere())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sawCancel = Worker::CancelledHere();
            },
            [] {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(5)) << "closing waited for the whole work";
}

TEST(HandBack, DroppedCallsDoNotRunAndCountAsDelivered) {
    std::vector<int> ran;
    auto back = std::make_unique<HandBack>();
    std::thread([&] {
        for (int i = 0; i < 3; ++i) back->Post([i, &ran] { ran.push_back(i); });
    }).join();
    EXPECT_EQ(back->Undelivered(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(back->Undelivered(), 0);

    std::thread([&] { back->Post([&ran] { ran.push_back(9); }); }).join();
    back->Drop();
    EXPECT_EQ(back->Undelivered(), 0);
    back->Post([&ran] { ran.push_back(10); });
    // Gone before its calls run: they find it dropped.
    std::thread([&] { HandBack other; other.Post([&ran] { ran.push_back(11); }); }).join();
    back.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}
