// Long work on its own thread with its follow-up on the GUI thread: the
// follow-up's thread, refusals while busy, errors, and a task destroyed while
// its work still runs.
#include "app/BackgroundTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using tessavo::app::BackgroundTask;

TEST(BackgroundTask, TheWorkRunsAwayFromTheGuiThreadAndItsFollowUpOnIt) {
    BackgroundTask task;
    QThread* workThread = nullptr;
    QThread* thenThread = nullptr;
    int followUps = 0;
    ASSERT_TRUE(task.Start([&] { workThread = QThread::currentThread(); },
                           [&] {
                               thenThread = QThread::currentThread();
                               ++followUps;
                           }));
    EXPECT_TRUE(task.Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 1; }, 2000));
    EXPECT_FALSE(task.Running());
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(thenThread, QCoreApplication::instance()->thread());

    // The task can be used again once the follow-up has run.
    ASSERT_TRUE(task.Start([] {}, [&] { ++followUps; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 2; }, 2000));
}

TEST(BackgroundTask, SecondWorkIsRefusedUntilTheFirstHasFollowedUp) {
    BackgroundTask task;
    std::atomic<bool> release{false};
    bool first = false;
    ASSERT_TRUE(task.Start([&] { while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                           [&] { first = true; }));
    bool second = false;
    EXPECT_FALSE(task.Start([] {}, [&] { second = true; }));
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return first; }, 2000));
    QTest::qWait(20);
    EXPECT_FALSE(second);
}

TEST(BackgroundTask, WorkThatThrowsStillFollowsUp) {
    BackgroundTask task;
    bool followed = false;
    ASSERT_TRUE(task.Start([] { throw std::runtime_error("download failed"); }, [&] { followed = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return followed; }, 2000));
}

TEST(BackgroundTask, DestroyedWhileWorkingItWaitsForTheWorkAndDropsTheFollowUp) {
    std::atomic<bool> workDone{false};
    bool followed = false;
    {
        BackgroundTask task;
        ASSERT_TRUE(task.Start(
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

TEST(BackgroundTask, DestroyedWhileWorkingItCancelsTheWorkBeforeWaiting) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> started{false};
    bool sawCancel = false;
    const auto before = Clock::now();
    {
        BackgroundTask task;
        ASSERT_TRUE(task.Start(
            [&] {
                started = true;
                // A long piece of work that asks whether to go on.
                const auto until = Clock::now() + std::chrono::seconds(20);
                while (Clock::now() < until && !BackgroundTask::Cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sawCancel = BackgroundTask::Cancelled();
            },
            [] {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(5)) << "closing waited for the whole work";
    EXPECT_FALSE(BackgroundTask::Cancelled()) << "the GUI thread has no token of the task's";
}
