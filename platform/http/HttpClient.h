#pragma once
// A small blocking HTTP client on libcurl.
//
// One HttpClient is one connection context (cookies and kept-alive connections
// live as long as the object). A transfer blocks the calling thread; while it
// waits the client calls the tick callback at least every `tickIntervalMs`, so a
// caller on the GUI thread can keep its watchdog and queued work going, and
// cancel() from any thread ends the running transfer at once.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessavo::platform {

// How a transfer ended. Connection-level failures are told apart because the
// download service reacts to them (it offers the proxy settings).
enum class HttpError {
    None,              // the exchange completed; look at the status code
    ConnectionFailed,  // nothing accepted the connection (refused, unreachable, connect time-out)
    HostLookupFailed,  // the host (or the proxy) name did not resolve
    SocketError,       // the connection broke while sending or receiving
    TimedOut,          // no progress within the stall or total time-out
    Aborted,           // cancel() or the caller's sink stopped it
    TooManyRedirects,
    BadUrl,            // malformed address or a scheme other than http/https
    LocalWrite,        // the sink refused the data
    Other,
};

const char* HttpErrorName(HttpError error);

struct HttpResult {
    HttpError error = HttpError::None;
    std::string message;       // libcurl's text for the failure, empty on success
    long status = 0;           // last response code (after redirects), 0 when none
    std::string effectiveUrl;  // the address finally fetched
    std::string contentType;
    std::int64_t bytesReceived = 0;
    // The body length the server declared (Content-Length), -1 when it gave none.
    std::int64_t declaredLength = -1;
    // The server told where the body ends (a Content-Length, or chunks whose
    // last one came). Otherwise the body ran until the connection closed, and
    // only the body's own format can tell whether it came whole.
    bool bodyDelimited = false;

    bool completed() const { return error == HttpError::None; }
    // Completed with status 200. Any other code (including 3xx that could not
    // be followed) is not success.
    bool ok() const { return completed() && status == 200; }
};

struct HttpProxy {
    std::string host;      // empty: no proxy at all (the environment is not consulted)
    int port = 0;          // 0: the scheme's default (1080 for curl)
    std::string noProxy;   // comma-separated hosts that bypass the proxy
    std::string userInfo;  // "user:password" for the proxy, may be empty; never logged
    bool operator==(const HttpProxy&) const = default;
};

struct HttpProgress {
    std::int64_t downloaded = 0;
    std::int64_t downloadTotal = 0;  // 0 when unknown
    std::int64_t uploaded = 0;
    std::int64_t uploadTotal = 0;
};

// Settings kept by the client between requests.
struct HttpOptions {
    std::string userAgent = "Mozilla/3.0 (compatible; Tessavo)";
    std::string accept = "text/html, */*";
    bool followRedirects = true;
    int maxRedirects = 10;
    long connectTimeoutMs = 30000;
    // A transfer moving less than minimumRate bytes a second for this long
    // fails with TimedOut; 0 disables the check (a watchdog of the caller may
    // decide).
    long stallTimeoutSec = 0;
    long minimumRate = 1;
    long totalTimeoutMs = 0;  // 0: no limit
    bool basicAuth = false;
    std::string userName;
    std::string password;
    HttpProxy proxy;
    bool cookies = true;       // kept in memory for the life of the client
    int tickIntervalMs = 100;  // how often the tick callback runs while waiting
};

// Body of a multipart/form-data POST.
class MultipartForm {
public:
    struct Part {
        std::string name;
        std::string data;          // the value, or the file's bytes
        std::string fileName;      // non-empty: sent as a file part
        std::string contentType;   // empty: libcurl's default
        std::filesystem::path path;  // non-empty: the bytes are read from this file
    };

    void addField(std::string name, std::string value, std::string contentType = {});
    void addFile(std::string name, std::string fileName, std::string bytes,
                 std::string contentType = "application/octet-stream");
    void addFileFromDisk(std::string name, const std::filesystem::path& path,
                         std::string fileName = {},
                         std::string contentType = "application/octet-stream");
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

struct HttpRequest {
    std::string url;
    enum class Method { Get, Post } method = Method::Get;
    // Extra request headers ("Name", "value"), e.g. a content type for a GET.
    std::vector<std::pair<std::string, std::string>> headers;
    const MultipartForm* form = nullptr;  // POST multipart body
    std::string body;                     // POST plain body when no form is given
    std::string contentType;              // of a plain POST body (or a header for a GET)
};

class HttpClient {
public:
    // Receives the body in pieces; return false to stop the transfer (LocalWrite).
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    using ProgressCallback = std::function<void(const HttpProgress&)>;
    using TickCallback = std::function<void()>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpOptions& options() { return options_; }
    const HttpOptions& options() const { return options_; }

    // Both run on the transferring thread.
    void setProgressCallback(ProgressCallback cb) { progress_ = std::move(cb); }
    void setTickCallback(TickCallback cb) { tick_ = std::move(cb); }

    HttpResult perform(const HttpRequest& request, const Sink& sink);
    HttpResult get(const std::string& url, const Sink& sink);
    HttpResult get(const std::string& url, std::ostream& out);
    // GET into a file, created or truncated. On failure the file holds whatever
    // arrived; callers that must keep a good file write to a temporary one.
    HttpResult getToFile(const std::string& url, const std::filesystem::path& file);
    HttpResult post(const std::string& url, const MultipartForm& form, std::ostream& out);

    // Ends the running transfer (from any thread); it returns Aborted. A call
    // while no transfer runs has no effect on the next one.
    void cancel();
    // Drops kept-alive connections so the next request connects afresh.
    void closeConnections();
    bool busy() const { return busy_.load(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    HttpOptions options_;
    ProgressCallback progress_;
    TickCallback tick_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> busy_{false};
};

// Makes an address acceptable to the transfer library: spaces, control bytes
// and bytes >= 0x80 are percent-encoded; everything else is kept as it is.
std::string NormaliseUrl(const std::string& url);

}  // namespace tessavo::platform
