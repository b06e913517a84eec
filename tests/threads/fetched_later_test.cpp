// What the GUI thread is told of the files it asked to be fetched later: a
// fetch that has ended counts as pending until the listeners have heard of
// it, so that whoever waits for none pending (the tests, the benchmarks)
// then finds what the listeners did.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue/CatalogueDownloads.h"

using namespace std::chrono_literals;

namespace {

// A worker of the test's own that runs the jobs handed to it in turn, and
// says when the last one handed over has run to its end.
class Worker {
public:
    Worker() : thread_([this] { Run(); }) {}
    ~Worker()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_);
            jobs_.push_back(std::move(job));
            ++posted_;
        }
        cv_.notify_all();
    }
    bool Idle()
    {
        std::lock_guard lock(m_);
        return ran_ == posted_;
    }

private:
    void Run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            ++ran_;
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    int posted_ = 0;
    int ran_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

TEST(FetchedLater, AFetchThatEndedIsPendingUntilTheListenersHaveHeardOfIt)
{
    ResetFetchLater();
    Worker worker;
    TCatalogueDownloads downloads;
    downloads.Later = [&worker](std::function<void()> job, TFetchOrder) { worker.Post(std::move(job)); };
    SetCatalogueDownloads(downloads);
    int told = 0;
    const int listener = AddFetchedLaterListener([&told] { ++told; });

    // Fetches that come and fetches that fail, one after another. This
    // thread turns no event loop while the fetch runs, so the listeners
    // cannot hear of it: the count must not reach none, however closely it
    // is watched while the fetch ends.
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        const bool comes = i % 2 == 0;
        const std::string key = "file " + std::to_string(i);
        ASSERT_TRUE(CatalogueFetchLater(key, [comes] { return comes; }));
        // Watched from this thread and from others beside it: the worker's
        // end of the fetch meets a count taken at any moment of it.
        std::atomic<int> seenNone = 0;
        const auto end = std::chrono::steady_clock::now() + 10s;
        const auto watch = [&] {
            while (!worker.Idle() && std::chrono::steady_clock::now() < end)
                seenNone += CatalogueFetchesPending() == 0 ? 1 : 0;
        };
        {
            std::jthread a(watch), b(watch);
            watch();
        }
        ASSERT_TRUE(worker.Idle());
        EXPECT_EQ(seenNone.load(), 0) << "none pending while the listeners had not heard of the fetch";
        EXPECT_EQ(CatalogueFetchLaterState(key), comes ? TFetchLaterState::Arrived : TFetchLaterState::Failed);
        ASSERT_EQ(CatalogueFetchesPending(), 1) << "the listeners are yet to hear of it";

        // Told once the event loop turns; then nothing is pending.
        const int before = told;
        while (CatalogueFetchesPending() > 0 && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(CatalogueFetchesPending(), 0);
        EXPECT_EQ(told, before + 1);
    }

    RemoveFetchedLaterListener(listener);
    SetCatalogueDownloads({});
    ResetFetchLater();
}

}  // namespace
