#include "platform/thread/Cancel.h"

namespace tessavo::platform {

namespace {
thread_local CancelToken* threadToken = nullptr;
}  // namespace

void CancelToken::Cancel() {
    std::function<void()> abort;
    {
        std::lock_guard lock(mutex_);
        cancelled_.store(true);
        abort = abort_;
    }
    if (abort) abort();
}

void CancelToken::SetAbort(std::function<void()> abort) {
    {
        std::lock_guard lock(mutex_);
        abort_ = abort;
        if (!cancelled_.load()) return;
    }
    if (abort) abort();
}

ScopedCancel::ScopedCancel(CancelToken* token) : previous_(threadToken) { threadToken = token; }

ScopedCancel::~ScopedCancel() { threadToken = previous_; }

CancelToken* CurrentCancel() { return threadToken; }

}  // namespace tessavo::platform
