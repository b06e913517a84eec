#include "app/DeferredRequests.h"

#include "platform/trace/Trace.h"

namespace tessavo::app {

DeferredRequests::DeferredRequests(std::function<bool()> idle, QObject* parent)
    : QObject(parent), idle_(std::move(idle)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &DeferredRequests::RunWaiting);
}

void DeferredRequests::Post(const QString& what, std::function<void()> request, std::function<bool()> ready) {
    waiting_.push_back({what, std::move(request), std::move(ready)});
    if (waiting_.size() > 1 || running_ || !Ready(waiting_.back())) {
        tessavo::platform::Trace("app", "request waits: " + what.toStdString());
        poll_.start();
        return;
    }
    RunWaiting();
}

void DeferredRequests::Clear() {
    waiting_.clear();
    poll_.stop();
}

void DeferredRequests::RunWaiting() {
    // One at a time: a request that asks a question runs an event loop, in
    // which this is called again.
    if (running_) return;
    while (!waiting_.empty() && Ready(waiting_.front())) {
        Request next = std::move(waiting_.front());
        waiting_.pop_front();
        tessavo::platform::Trace("app", "request runs: " + next.what.toStdString());
        running_ = true;
        next.run();
        running_ = false;
    }
    if (waiting_.empty())
        poll_.stop();
    else if (!poll_.isActive())
        poll_.start();
}

}  // namespace tessavo::app
