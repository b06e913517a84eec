#pragma once
// The download module's TransferLock: one transfer at a time, in the order of
// need (TFetchNeed, catalogue/CatalogueDownloads.h).
//
// A transfer takes its turn before any of a lower class: what a person asked
// for, then what the room shows, then what is fetched ahead of need; within
// a class the turn goes in the order they asked for it. A marked transfer
// (TFetchMark) of a lower class that holds the turn when one of a higher
// class asks is told to step aside at once: its mark is set and the holder's
// stepAside function (which cancels its HTTP client) runs, so the waiting
// transfer takes the turn as soon as the held one has returned; one that
// waits gives up its wait when its mark is set. A transfer takes the turn
// only once every higher class has rested for a moment: in the gap between
// two transfers of a stream of them (a category's listing, the tile
// catalogue's pictures) it would only be ended again. What the room shows
// rests a shorter moment (its plain colours are on screen meanwhile) than
// what is fetched ahead of need.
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

#include "catalogue/CatalogueDownloads.h"

namespace tessavo::net {

class TransferTurns {
public:
    // How long the higher classes rest before what is fetched ahead of need,
    // and before what the room shows, takes the turn.
    static constexpr std::chrono::milliseconds kQuiet{500};
    static constexpr std::chrono::milliseconds kShownQuiet{150};
    explicit TransferTurns(std::chrono::milliseconds quiet = kQuiet, std::chrono::milliseconds shownQuiet = kShownQuiet)
        : quiet_(quiet), shownQuiet_(shownQuiet) {}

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

    // Waits for the turn. `mark`: how much the transfer is needed, and its
    // step-aside flag (null: Asked, and never told to step aside);
    // `stepAside` ends the transfer once it holds the turn and must give
    // way. Empty when the calling thread's downloads were cancelled or its
    // mark was told to step aside while it waited, and when the thread holds
    // the turn already (it would wait for itself).
    Turn Acquire(TFetchMark* mark, std::function<void()> stepAside);

    // Ends the held transfer when its mark was set from outside (a job of a
    // higher class queued behind it on its own worker), and wakes the
    // waiters to look at their marks.
    void Nudge();

    // Whether a transfer holds the turn, and how many wait for it.
    bool Held() const;
    int Waiting() const;

private:
    void Release();

    static constexpr int kNeeds = 3;  // the classes of TFetchNeed
    static int Index(TFetchNeed need) { return static_cast<int>(need); }

    const std::chrono::milliseconds quiet_, shownQuiet_;
    mutable std::mutex m_;
    std::condition_variable free_;
    std::uint64_t lastTicket_ = 0;
    std::set<std::uint64_t> queues_[kNeeds];  // tickets of the waiting transfers, by class
    bool held_ = false;
    std::thread::id holder_;
    TFetchNeed holderNeed_ = TFetchNeed::Asked;
    TFetchMark* holderMark_ = nullptr;
    std::function<void()> holderStepAside_;
    // When the last transfer of each class gave the turn back.
    std::chrono::steady_clock::time_point ended_[kNeeds]{};
};

}  // namespace tessavo::net
