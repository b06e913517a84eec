#pragma once
// A stop request for the work of one thread: once cancelled, what runs under
// it ends at its next look (Cancelled()), and a blocking call that set an
// abort (a transfer) is ended at once. A thread's work runs under one token at
// a time (ScopedCancel); CurrentCancel() is the calling thread's.
#include <atomic>
#include <functional>
#include <mutex>

namespace tessavo::platform {

class CancelToken {
public:
    // From any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // What ends the blocking call running under the token now (set around
    // the call, cleared with an empty one); called at once when the token is
    // already cancelled.
    void SetAbort(std::function<void()> abort);

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> abort_;
};

// Makes `token` the calling thread's for the life of the object.
class ScopedCancel {
public:
    explicit ScopedCancel(CancelToken* token);
    ~ScopedCancel();
    ScopedCancel(const ScopedCancel&) = delete;
    ScopedCancel& operator=(const ScopedCancel&) = delete;

private:
    CancelToken* previous_;
};

// The calling thread's token (null: none).
CancelToken* CurrentCancel();

}  // namespace tessavo::platform
