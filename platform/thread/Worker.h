#pragma once
// The one way work away from the GUI thread hands its results back to it.
//
//     Worker worker;                                           // GUI thread
//     worker.Start([catalogue] { return ReadDatabase(catalogue); },   // its own thread
//                  [this](Database db) { Use(std::move(db)); });      // GUI thread, afterwards
//
// The work returns a value and the follow-up receives it on the GUI thread;
// nothing is shared between them. Work that has more to say on its way
// (progress, one picture after another) posts it (Post); what it posts
// arrives in order, before the follow-up. The worker never waits for the GUI
// thread, and the GUI thread waits for a worker only when it is destroyed.
//
// Cancel() asks the work to end (its CancelToken: a transfer under way ends
// at once, a loop asks Worker::Cancelled()) and drops everything the work
// has not handed back yet, the follow-up too. Destroying the worker cancels
// it and waits for the work to end.
//
// Without a Qt application object there is no GUI thread: what is handed
// back then runs at once, on the thread that hands it.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/thread/Cancel.h"

namespace tessavo::platform {

// Calls to the GUI thread from one owner, which can drop them.
class HandBack {
public:
    HandBack();
    // Drops what has not run.
    ~HandBack();
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;

    // From any thread: fn runs on the GUI thread in a later turn of its event
    // loop, after what was posted before it, unless Drop() comes first.
    // Never waits. An exception fn lets out is traced.
    void Post(std::function<void()> fn) const;
    // Nothing posted runs any more, nor is anything posted later. Any thread;
    // once dropped, always dropped.
    void Drop();
    bool Dropped() const;
    // Posted calls that have not run and were not dropped.
    int Undelivered() const;
    // Posted calls running now (one may run a modal loop).
    int RunningNow() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

namespace detail {
template <class Value>
struct FollowUpOf {
    using type = std::function<void(Value)>;
};
template <>
struct FollowUpOf<void> {
    using type = std::function<void()>;
};
}  // namespace detail

class Worker {
public:
    Worker() = default;
    // Cancels, then waits for the work to end.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs work() on a thread of its own, under a cancel token of its own,
    // and hands its value to then(value) on the GUI thread. False, starting
    // nothing, while an earlier run is Busy(). An exception that leaves the
    // work is traced, and the follow-up receives a value-initialised value.
    // Both are copied; `then` may be empty.
    template <class Work, class Then>
    bool Start(Work work, Then then);

    // From the work (any thread): fn runs on the GUI thread before the
    // follow-up, unless the run is cancelled first.
    void Post(std::function<void()> fn) const;
    // Asks the running work to end and drops what it has not handed back
    // yet. Any thread; returns at once.
    void Cancel();
    // From Start until the follow-up has run or Cancel() (GUI thread).
    bool Busy() const { return busy_.load(); }
    // The work has returned (its thread may still need joining).
    bool Ended() const;
    bool Cancelled() const;
    // What the current run has handed back and is still on its way.
    int Undelivered() const;
    // Handed-back calls of the current run running now.
    int RunningNow() const;
    // Waits for the work's thread, if any. False, without waiting, from the
    // work's own thread.
    bool Join();
    // Whether the thread's id is the worker's (its work runs there).
    bool IsWorkerThread() const;

    // From the work: whether its run was cancelled.
    static bool CancelledHere();

private:
    struct Run {
        HandBack back;
        CancelToken token;
        std::atomic<bool> ended{false};
    };
    // The work's body returns the follow-up bound to the value.
    bool Launch(std::function<std::function<void()>()> body);
    static void TraceWorkError(const char* what);

    std::thread thread_;
    std::shared_ptr<Run> run_;
    std::atomic<bool> busy_{false};
};

template <class Work, class Then>
bool Worker::Start(Work work, Then then) {
    using Value = std::invoke_result_t<Work&>;
    using FollowUp = typename detail::FollowUpOf<Value>::type;
    return Launch([work = std::move(work), then = FollowUp(std::move(then))]() mutable -> std::function<void()> {
        if constexpr (std::is_void_v<Value>) {
            try {
                work();
            } catch (const std::exception& e) {
                TraceWorkError(e.what());
            } catch (...) {
                TraceWorkError(nullptr);
            }
            return [then] {
                if (then) then();
            };
        } else {
            // Shared: a std::function is copied, the value may not be.
            auto value = std::make_shared<Value>();
            try {
                *value = work();
            } catch (const std::exception& e) {
                TraceWorkError(e.what());
            } catch (...) {
                TraceWorkError(nullptr);
            }
            return [then, value] {
                if (then) then(std::move(*value));
            };
        }
    });
}

}  // namespace tessavo::platform
