#include "platform/thread/Worker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <string>

#include "platform/trace/Trace.h"

namespace tessavo::platform {

// Shared with the calls on their way, which may outlive the HandBack.
struct HandBack::State {
    std::atomic<bool> dropped{false};
    std::atomic<int> undelivered{0};
    std::atomic<int> running{0};

    void Run(const std::function<void()>& fn) {
        running.fetch_add(1);
        try {
            fn();
        } catch (const std::exception& e) {
            Trace("thread", std::string("a call handed back to the GUI thread failed: ") + e.what());
        } catch (...) {
            Trace("thread", "a call handed back to the GUI thread failed");
        }
        running.fetch_sub(1);
    }
};

HandBack::HandBack() : state_(std::make_shared<State>()) {}

HandBack::~HandBack() { Drop(); }

void HandBack::Post(std::function<void()> fn) const {
    if (state_->dropped.load()) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        state_->Run(fn);
        return;
    }
    // Through the application object, which outlives every owner: a call
    // finds by the shared state whether its owner dropped it meanwhile.
    state_->undelivered.fetch_add(1);
    QMetaObject::invokeMethod(
        app,
        [state = state_, fn = std::move(fn)] {
            if (!state->dropped.load()) state->Run(fn);
            state->undelivered.fetch_sub(1);
        },
        Qt::QueuedConnection);
}

void HandBack::Drop() { state_->dropped.store(true); }

bool HandBack::Dropped() const { return state_->dropped.load(); }

int HandBack::Undelivered() const { return state_->dropped.load() ? 0 : state_->undelivered.load(); }

int HandBack::RunningNow() const { return state_->running.load(); }

// ---------------------------------------------------------------------------

Worker::~Worker() {
    Cancel();
    Join();
}

void Worker::TraceWorkError(const char* what) {
    Trace("thread", what ? std::string("background work ended by an error: ") + what
                         : std::string("background work ended by an unknown error"));
}

bool Worker::Launch(std::function<std::function<void()>()> body) {
    if (busy_.load()) return false;
    Join();  // ended already (its follow-up ran), or cancelled and ending
    busy_.store(true);
    auto run = std::make_shared<Run>();
    run_ = run;
    thread_ = std::thread([this, run, body = std::move(body)]() mutable {
        std::function<void()> then;
        {
            ScopedCancel scope(&run->token);
            then = body();
        }
        body = nullptr;  // what the work held goes on this thread
        run->back.Post([this, run, then = std::move(then)] {
            // The run may have been replaced only after this thread was joined,
            // which waits for this call's posting, not its running: check.
            if (run_ != run) return;
            Join();  // it is ending now (without a GUI thread this runs on it, and it is left joinable)
            busy_.store(false);
            if (then) then();
        });
        run->ended.store(true);
    });
    return true;
}

void Worker::Post(std::function<void()> fn) const {
    if (run_) run_->back.Post(std::move(fn));
}

void Worker::Cancel() {
    busy_.store(false);
    if (!run_) return;
    run_->back.Drop();
    run_->token.Cancel();
}

bool Worker::Ended() const { return !run_ || run_->ended.load(); }

bool Worker::Cancelled() const { return run_ && run_->token.Cancelled(); }

int Worker::Undelivered() const { return run_ ? run_->back.Undelivered() : 0; }

int Worker::RunningNow() const { return run_ ? run_->back.RunningNow() : 0; }

bool Worker::Join() {
    if (!thread_.joinable()) return true;
    if (IsWorkerThread()) return false;
    thread_.join();
    return true;
}

bool Worker::IsWorkerThread() const { return thread_.get_id() == std::this_thread::get_id(); }

bool Worker::CancelledHere() {
    const CancelToken* token = CurrentCancel();
    return token && token->Cancelled();
}

}  // namespace tessavo::platform
