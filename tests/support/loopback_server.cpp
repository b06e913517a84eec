/*
 * Small servers for tests, each on a loopback port the system picks and with a thread of its own.
 * LoopbackServer runs an httplib server, and FileServer answers through one from a table in
 * memory. SilentServer accepts connections and sends nothing, while CloseDelimitedServer writes
 * its HTTP answers by hand on raw sockets. The last two watch a stop flag between short polls, and
 * their destructors join the thread before closing the listener.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tessavo::test {

LoopbackServer::LoopbackServer(const std::function<void(httplib::Server&)>& routes,
                               const std::filesystem::path& root) {
    if (!root.empty() && !server_.set_mount_point("/", root.string()))
        throw std::runtime_error("LoopbackServer: cannot serve " + root.string());
    // Routes are added before the thread starts, so the handler table does not change under a
    // running server.
    if (routes) routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only works once the accept loop runs: wait for it, so that a test
    // that stops the server at once cannot leave the thread listening forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            server_.stop();
            thread_.detach();
            throw std::runtime_error("LoopbackServer: the accept loop did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer() { stop(); }

// Can be called twice: the destructor calls it again after a test has stopped the server itself,
// and the thread is then no longer joinable.
void LoopbackServer::stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::url(const std::string& path) const { return "http://" + hostAndPort() + path; }

// A socket listening on a free loopback port, and that port.
static int ListenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) throw std::runtime_error("socket");
    // The port stays zero, which lets the kernel choose a free one; getsockname() then reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// Closes the listener at once, so connecting to the port is refused for as long as nothing else
// takes it.
int unusedLoopbackPort() {
    int port = 0;
    ::close(ListenOnLoopback(port));
    return port;
}

SilentServer::SilentServer() {
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms limit lets the loop notice stop_ even when no client comes; a plain accept
            // would block the join in the destructor.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            // Kept open until the loop ends, so that a client waits for an answer instead of
            // seeing the connection close.
            connections_.push_back(connection);
            ++accepted_;
        }
        for (int c : connections_) ::close(c);
    });
}

SilentServer::~SilentServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

FileServer::FileServer(int holdMs)
    : holdMs_(holdMs),
      server_([this](httplib::Server& s) {
          s.Get(".*", [this](const httplib::Request& q, httplib::Response& r) {
              if (holdMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs_));
              // held_ is read after the delay, so a change made during the wait still counts. An
              // empty body stands for a missing file: a path stored with no bytes also gets 404
              // and is counted in refused_.
              std::string body = held_ ? std::string() : File(q.path);
              if (body.empty()) {
                  ++refused_;
                  r.status = 404;
                  return;
              }
              r.set_content(std::move(body), "application/octet-stream");
          });
      }) {}

void FileServer::Put(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
}

// Returns a copy, so the lock is not held while the answer is sent.
std::string FileServer::File(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    return it == files_.end() ? std::string() : it->second;
}

CloseDelimitedServer::CloseDelimitedServer()
{
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

CloseDelimitedServer::~CloseDelimitedServer()
{
    // The join also waits for an answer in progress; a client that connects and sends nothing can
    // hold it for two seconds.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void CloseDelimitedServer::Put(const std::string& path, const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    files_[path] = bytes;
}

int CloseDelimitedServer::Hits(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// Serves one connection to its end before accepting the next; the others wait in the listen queue.
// Closing the connection after Answer() is what ends the body for the client.
void CloseDelimitedServer::Serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        ::close(connection);
    }
}

void CloseDelimitedServer::Answer(int connection)
{
    std::string request;
    char buffer[4096];
    // The request may arrive in pieces, so reading goes on to the blank line after the headers, or
    // to 64 KiB. A client that stalls or hangs up gets no answer and is not counted.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the two characters "/a".
    const auto first = request.find(' ');
    const auto second = request.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return;
    const std::string path = request.substr(first + 1, second - first - 1);
    std::string answer;
    {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so Hits() includes requests answered with 404.
        ++hits_[path];
        const auto it = files_.find(path);
        if (it == files_.end()) {
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            const std::string& body = it->second;
            // Without a Content-Length a client cannot tell a cut body from a whole one: with cut_
            // set, 10 bytes arrive as 5 followed by a normal close.
            answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                     (cut_ ? body.substr(0, body.size() / 2) : body);
        }
    }
    for (std::size_t sent = 0; sent < answer.size();) {
        // send() may take just part of the data, hence the loop. MSG_NOSIGNAL makes a client that
        // has gone away an error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace tessavo::test
