#pragma once
// The sample catalogue served on loopback by a server that can hold files
// back, refuse or cut them short: what the window tests and the benchmarks
// of a slow catalogue server share.
#include "tests/sample/served_tree.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

#include <httplib.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace programtest {

// The sample catalogue on a server of its own, whose files can be held back
// (answered after a while), refused (404) or cut short (half the body, then
// the connection closes) by the end of their path. A held request whose
// client has given up (closed its connection, as a transfer that stepped
// aside or was cancelled does) is let go at once: Held() counts what the
// server holds for a client that still waits, and a request held for nobody
// would keep one of the server's few threads until its hold ended.
class HeldServer {
public:
    struct Rule {
        int refuseFirst = 0;  // requests answered 404 before the file comes
        int holdMs = 0;       // how long each later request waits at most
        int cutFirst = 0;     // requests after the refused ones cut short mid-body
        int requests = 0;
        int waiting = 0;        // requests held now
        int gaveUp = 0;         // held requests whose client went before they were let go
        int letGo = 0;          // held requests the server answered (released, cleared, or the hold ran out)
        bool released = false;  // holds no more (Release)
    };
    // A hold that ends when the test lets the file go (or the test ends).
    static constexpr int kUntilReleased = 120000;

    static HeldServer& Get() {
        static HeldServer s;
        return s;
    }
    std::string HostAndPort() const { return server.hostAndPort(); }
    QString ServerArgument() const {
        return QStringLiteral("--server=http://%1").arg(QString::fromStdString(server.hostAndPort()));
    }
    void Hold(const std::string& pathEnd, Rule rule) {
        std::lock_guard lock(state->m);
        state->rules[pathEnd] = rule;
    }
    int Requests(const std::string& pathEnd) const { return Count(pathEnd, &Rule::requests); }
    // How many requests the rule holds back at this moment for a client
    // that still waits for them.
    int Held(const std::string& pathEnd) const { return Count(pathEnd, &Rule::waiting); }
    // How many held requests ended by their client going, and how many the
    // server let go.
    int GaveUp(const std::string& pathEnd) const { return Count(pathEnd, &Rule::gaveUp); }
    int LetGo(const std::string& pathEnd) const { return Count(pathEnd, &Rule::letGo); }
    // Lets the requests the rule holds now go, and holds no later one.
    void Release(const std::string& pathEnd) {
        {
            std::lock_guard lock(state->m);
            state->rules[pathEnd].released = true;
        }
        state->released.notify_all();
    }
    // Forgets the rules and lets the requests held now go.
    void Clear() {
        {
            std::lock_guard lock(state->m);
            state->rules.clear();
            ++state->cleared;
        }
        state->released.notify_all();
    }

private:
    // One count of the rule for the path's end; 0 where no rule was set.
    int Count(const std::string& pathEnd, int Rule::*count) const {
        std::lock_guard lock(state->m);
        const auto it = state->rules.find(pathEnd);
        return it == state->rules.end() ? 0 : it->second.*count;
    }
    struct State {
        mutable std::mutex m;
        std::condition_variable released;
        std::map<std::string, Rule> rules;
        int cleared = 0;
        int port = 0;  // the server's
    };
    HeldServer() {
        state->port = server.port();
        tessavo::sample::Options options;
        options.host = server.hostAndPort();
        tessavo::sample::testing::WriteServedCatalogue(dir / "server", options);
    }
    // The server's end of the connection from `clientPort` on loopback, or
    // -1. The request's handler runs on the thread that serves that
    // connection, so the socket stays open while the handler looks at it.
    static int ConnectionFrom(int serverPort, int clientPort) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_in mine{}, peer{};
            socklen_t mineSize = sizeof mine, peerSize = sizeof peer;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mineSize) != 0 || mine.sin_family != AF_INET ||
                ntohs(mine.sin_port) != serverPort)
                continue;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
                ntohs(peer.sin_port) == clientPort)
                return fd;
        }
        return -1;
    }
    // Whether the client closed its end (or the connection broke).
    static bool ClientGone(int fd) {
        char c;
        const ssize_t got = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    static std::function<void(httplib::Server&)> Routes(std::shared_ptr<State> state, std::filesystem::path root) {
        return [state, root](httplib::Server& s) {
            s.set_pre_routing_handler([state, root](const httplib::Request& q, httplib::Response& r) {
                int hold = 0;
                bool cut = false;
                std::string holder;  // the rule that holds this request
                {
                    std::unique_lock lock(state->m);
                    for (auto& [end, rule] : state->rules) {
                        if (q.path.size() < end.size() || q.path.compare(q.path.size() - end.size(), end.size(), end))
                            continue;
                        const int n = rule.requests++;
                        if (n < rule.refuseFirst) {
                            r.status = 404;
                            return httplib::Server::HandlerResponse::Handled;
                        }
                        cut = n < rule.refuseFirst + rule.cutFirst;
                        hold = rule.released ? 0 : rule.holdMs;
                        holder = end;
                    }
                    const int cleared = state->cleared;
                    auto rule = [&]() -> Rule* {
                        const auto it = state->rules.find(holder);
                        return it == state->rules.end() ? nullptr : &it->second;
                    };
                    if (hold > 0) ++rule()->waiting;
                    const int connection = hold > 0 ? ConnectionFrom(state->port, q.remote_port) : -1;
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold);
                    bool gone = false;
                    // Looked at every 20 ms: nothing tells a waiting handler that its client went.
                    while (!(state->cleared != cleared || !rule() || rule()->released) &&
                           std::chrono::steady_clock::now() < until) {
                        state->released.wait_until(
                            lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
                        if (connection >= 0 && ClientGone(connection)) {
                            gone = true;
                            break;
                        }
                    }
                    if (hold > 0 && rule()) {
                        --rule()->waiting;
                        ++(gone ? rule()->gaveUp : rule()->letGo);
                    }
                    if (gone) {
                        r.status = 503;
                        return httplib::Server::HandlerResponse::Handled;
                    }
                }
                if (!cut) return httplib::Server::HandlerResponse::Unhandled;
                // The whole length is announced; half of it comes, and the
                // connection closes, as a dropped line does.
                auto body = std::make_shared<std::string>(tessavo::test::readFile(root / q.path.substr(1)));
                r.set_content_provider(body->size(), "application/octet-stream",
                                       [body](size_t offset, size_t, httplib::DataSink& sink) {
                                           if (offset == 0) sink.write(body->data(), body->size() / 2);
                                           return false;
                                       });
                return httplib::Server::HandlerResponse::Handled;
            });
        };
    }
    static std::filesystem::path MakeRoot(const tessavo::test::TempDir& d) {
        std::filesystem::create_directories(d / "server");
        return d / "server";
    }

    tessavo::test::TempDir dir;
    std::shared_ptr<State> state = std::make_shared<State>();
    tessavo::test::LoopbackServer server{Routes(state, MakeRoot(dir)), MakeRoot(dir)};
};

}  // namespace programtest
