#pragma once
// An in-process HTTP server on 127.0.0.1 with an ephemeral port, for tests that
// need a real peer. Routes are installed before the server starts listening.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A server on loopback that answers each GET with the file put at its path,
// after a hold of its own; refused (404), and counted, while held back or
// when no file is there.
class FileServer {
public:
    explicit FileServer(int holdMs = 0);
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    void Put(const std::string& path, std::string bytes);  // path as requested, e.g. "/pict/a.jpg"
    std::string File(const std::string& path) const;     // empty when none (an empty file is none)
    void SetHeld(bool held) { held_ = held; }
    int Refused() const { return refused_; }
    std::string HostAndPort() const { return server_.hostAndPort(); }

private:
    const int holdMs_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::atomic<bool> held_{false};
    std::atomic<int> refused_{0};
    LoopbackServer server_;  // last: it answers from the fields above
};

// A server on loopback that answers every GET with a body delimited by the
// end of the connection: no Content-Length, no chunks. With `cut` it closes
// halfway through the body, as a dropped connection does. Unknown paths get
// 404. Counts the requests per path.
class CloseDelimitedServer {
public:
    CloseDelimitedServer();
    ~CloseDelimitedServer();
    CloseDelimitedServer(const CloseDelimitedServer&) = delete;
    CloseDelimitedServer& operator=(const CloseDelimitedServer&) = delete;

    void Put(const std::string& path, const std::string& bytes);  // path as requested, e.g. "/cat/3d/a.dwx"
    void SetCut(bool cut) { cut_ = cut; }
    int Hits(const std::string& path) const;
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void Serve();
    void Answer(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> hits_;
    std::thread thread_;
};

// A server on loopback that takes every connection and never says a word,
// as a proxy that hangs does. The connections stay open until it goes.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    int Accepted() const { return accepted_.load(); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> connections_;  // the serving thread's
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int unusedLoopbackPort();

}  // namespace tessavo::test
