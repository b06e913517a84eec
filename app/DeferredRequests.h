#pragma once
// Requests from outside the person's own input (a second start handing its
// project over) run only when the window is idle: while anything the person
// started is under way (an open, a new project, a question or modal window,
// the cupboard designer, a drag, the walk-through ...), a request waits, and
// once the window is idle again it runs once, in the order the requests
// came. A request that finds the window idle and none waiting runs at once.
//
//     DeferredRequests requests([&] { return window.IdleForRequests(); });
//     requests.Post("open the handed-over project", [&] { ... });
//
// Whether the window is idle is asked each time (`idle`); while requests
// wait it is asked every kPollMs, from whatever event loop runs (a modal
// one or Qt's drag loop included, where it says "not idle"), so leaving any
// busy state lets the waiting requests run. A request that starts something
// long (an open) keeps the ones behind it waiting until that has ended.
// GUI thread only.
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

namespace tessavo::app {

class DeferredRequests : public QObject {
    Q_OBJECT
public:
    explicit DeferredRequests(std::function<bool()> idle, QObject* parent = nullptr);

    // `what` names the request on the trace. `ready`, when given, says when
    // this request may run in place of the window's idleness: one that can
    // also be taken in a busy state of its own (it is still run in order).
    void Post(const QString& what, std::function<void()> request, std::function<bool()> ready = {});
    std::size_t Waiting() const { return waiting_.size(); }
    // Runs, in order, what waits and may run now, as the next poll would:
    // for a moment that must not wait for the poll (a dialog about to come
    // up that a request would take the place of).
    void RunReady() { RunWaiting(); }
    // Drops what waits (the window goes).
    void Clear();

    static constexpr int kPollMs = 50;

private:
    void RunWaiting();
    struct Request {
        QString what;
        std::function<void()> run;
        std::function<bool()> ready;
    };
    bool Ready(const Request& r) const { return r.ready ? r.ready() : !idle_ || idle_(); }

    std::function<bool()> idle_;
    std::deque<Request> waiting_;
    QTimer poll_;
    bool running_ = false;  // a request is running (it may turn the event loop)
};

}  // namespace tessavo::app
