#pragma once
// Requests from outside the person's own input (a second start handing its
// project over) that must not run in the middle of something else: while an
// open, a new project, a modal question or a modal window is running, a
// request waits until it has ended and then runs once, in the order the
// requests came. A request that finds nothing running and none waiting runs
// at once.
//
//     DeferredRequests requests([&] { return window.RequestsMustWait(); });
//     requests.Post("open the handed-over project", [&] { ... });
//
// What keeps a request waiting is asked each time (`mustWait`); while
// requests wait it is asked every kPollMs, from whatever event loop runs
// (a modal one included, where it says "wait"). A request that starts
// something long (an open) keeps the ones behind it waiting until that has
// ended. GUI thread only.
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

namespace tessavo::app {

class DeferredRequests : public QObject {
    Q_OBJECT
public:
    explicit DeferredRequests(std::function<bool()> mustWait, QObject* parent = nullptr);

    // `what` names the request on the trace.
    void Post(const QString& what, std::function<void()> request);
    std::size_t Waiting() const { return waiting_.size(); }
    // Drops what waits (the window goes).
    void Clear();

    static constexpr int kPollMs = 50;

private:
    void RunWaiting();

    struct Request {
        QString what;
        std::function<void()> run;
    };
    std::function<bool()> mustWait_;
    std::deque<Request> waiting_;
    QTimer poll_;
    bool running_ = false;  // a request is running (it may turn the event loop)
};

}  // namespace tessavo::app
