#pragma once
// An in-process HTTP server on 127.0.0.1 with an ephemeral port, for tests that
// need a real peer. Routes are installed before the server starts listening.
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tessavo::test {

class LoopbackServer {
public:
    // `routes` installs handlers on the server (Get/Post/set_mount_point ...)
    // before it listens. `root`, when not empty, is served as static files.
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes = {},
                            const std::filesystem::path& root = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>", the form a catalogue's host setting takes.
    std::string hostAndPort() const;
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path = "/") const;
    // Ends the server now (for tests of refused connections afterwards).
    void stop();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int unusedLoopbackPort();

}  // namespace tessavo::test
