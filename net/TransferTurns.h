#pragma once
// The download module's TransferLock: one transfer at a time, in the order of
// need.
//
// A transfer someone waits for takes its turn before any fetched ahead of
// need (TFetchAhead, catalogue/CatalogueDownloads.h); among transfers of one
// kind the turn goes in the order they asked for it. A transfer fetched
// ahead of need that holds the turn when one someone waits for asks is told
// to step aside at once: its mark is set and the holder's stepAside function
// (which cancels its HTTP client) runs, so the waiting transfer takes the
// turn as soon as the held one has returned; one that waits gives up its
// wait when its mark is set. A transfer fetched ahead of need takes the turn
// only once those someone waits for have rested for a moment (`quiet`): in
// the gap between two transfers of a stream of them (a category's listing,
// the tile catalogue's pictures) it would only be ended again.
//
// Threads: any worker. The lock's own mutex is held only for its
// book-keeping and while a holder's stepAside runs (which must only signal,
// never wait); nothing waits for the GUI thread under it. A waiter looks at
// its thread's TDownloadCancel every 20 ms and gives up once it is cancelled.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

class TFetchAhead;

namespace tessavo::net {

class TransferTurns {
public:
    static constexpr std::chrono::milliseconds kQuiet{500};
    explicit TransferTurns(std::chrono::milliseconds quiet = kQuiet) : quiet_(quiet) {}

    // A holder's turn, given back when it goes. Empty when the wait was
    // given up.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept : lock_(other.lock_) { other.lock_ = nullptr; }
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn();
        explicit operator bool() const { return lock_ != nullptr; }

    private:
        friend class TransferTurns;
        explicit Turn(TransferTurns* lock) : lock_(lock) {}
        TransferTurns* lock_ = nullptr;
    };

    // Waits for the turn. `ahead`: the transfer is fetched ahead of need
    // (null: someone waits for it); `stepAside` ends the transfer once it
    // holds the turn and must give way. Empty when the calling thread's
    // downloads were cancelled or its fetch ahead of need stepped aside
    // while it waited, and when the thread holds the turn already (it would
    // wait for itself).
    Turn Acquire(TFetchAhead* ahead, std::function<void()> stepAside);

    // Ends the held transfer when it is fetched ahead of need and its mark
    // was set from outside (a job someone waits for queued behind it on its
    // own worker), and wakes the waiters to look at their marks.
    void Nudge();

    // Whether a transfer holds the turn, and how many wait for it.
    bool Held() const;
    int Waiting() const;

private:
    void Release();

    const std::chrono::milliseconds quiet_;
    mutable std::mutex m_;
    std::condition_variable free_;
    std::uint64_t lastTicket_ = 0;
    std::set<std::uint64_t> waited_;  // tickets of transfers someone waits for
    std::set<std::uint64_t> ahead_;   // tickets of transfers fetched ahead of need
    bool held_ = false;
    std::thread::id holder_;
    TFetchAhead* holderAhead_ = nullptr;
    std::function<void()> holderStepAside_;
    // When the last transfer someone waited for gave the turn back.
    std::chrono::steady_clock::time_point waitedEnded_{};
};

}  // namespace tessavo::net
