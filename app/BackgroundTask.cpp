#include "app/BackgroundTask.h"
#include "platform/trace/Trace.h"

#include "net/NetModule.h"

#include <exception>

namespace tessavo::app {

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask() {
    // Queued follow-ups die with this object; the work itself must end first,
    // and is told to end now rather than finish its downloads.
    if (cancel_) cancel_->Cancel();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundTask::Cancelled() {
    const TDownloadCancel* token = CurrentDownloadCancel();
    return token && token->Cancelled();
}

bool BackgroundTask::Start(std::function<void()> work, std::function<void()> then) {
    if (running_) return false;
    if (thread_.joinable()) thread_.join();  // ended already: its follow-up ran
    running_ = true;
    cancel_ = std::make_shared<TDownloadCancel>();
    thread_ = std::thread([this, cancel = cancel_, work = std::move(work), then = std::move(then)]() mutable {
        TScopedDownloadCancel scope(cancel.get());
        try {
            work();
        } catch (const std::exception& e) {
            tessavo::platform::Trace("app", std::string("background work ended by an error: ") + e.what());
        } catch (...) {
            tessavo::platform::Trace("app", "background work ended by an unknown error");
        }
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                if (thread_.joinable()) thread_.join();
                running_ = false;
                if (then) then();
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace tessavo::app
