/*
 * Runs blocking HTTP transfers over libcurl, streaming each body to a caller's sink and reporting
 * the outcome as an HttpResult. The get and post helpers build a request and go through perform(),
 * which sets up one long-lived easy handle, drives it with a multi handle and translates the
 * result. The callbacks share a TransferContext that lives on perform()'s stack. Cancelling works
 * through an atomic flag, which the callbacks and the loop check, plus a wake-up of the multi
 * handle; a mutex guards that handle against being replaced meanwhile.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <ostream>

#include "platform/codepage/NoCase.h"

namespace tessavo::platform {

namespace {

// call_once lets clients be constructed on several threads while libcurl's global set-up runs a
// single time.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The callbacks receive this as their user pointer. It borrows the sink, the progress callback and
// the cancel flag, which all have to outlive the transfer.
struct TransferContext {
    const HttpClient::Sink* sink = nullptr;
    const HttpClient::ProgressCallback* progress = nullptr;
    std::atomic<bool>* cancel = nullptr;
    // Bytes accepted so far; perform() compares the count with the declared length.
    std::int64_t received = 0;
    bool sinkRefused = false;
    bool chunked = false;  // of the last response's headers
};

// Notes whether the last response (after redirects) came in chunks, whose
// framing tells the body's end as a Content-Length does.
size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<TransferContext*>(user);
    const size_t n = size * count;
    // libcurl passes one header line per call, without a terminating zero, hence the explicit
    // length. Lower case makes the comparisons ignore the server's spelling.
    const std::string line = tessavo::platform::LowerAscii(std::string_view(data, n));
    // A status line opens a new response, so the flag of an earlier one is dropped: a chunked
    // redirect followed by a plain 200 ends as false.
    if (line.rfind("http/", 0) == 0) ctx->chunked = false;
    if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos) ctx->chunked = true;
    return n;
}

// Returning the error value makes libcurl stop with CURLE_WRITE_ERROR. Without a sink the bytes
// are counted and discarded.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<TransferContext*>(user);
    const size_t n = size * count;
    // Checked before the sink, so a block that arrives after cancelling is not delivered.
    if (ctx->cancel->load()) return CURL_WRITEFUNC_ERROR;
    if (n == 0) return 0;
    if (ctx->sink && *ctx->sink && !(*ctx->sink)(data, n)) {
        ctx->sinkRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    ctx->received += static_cast<std::int64_t>(n);
    return n;
}

// A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which ClassifyError() maps
// to Aborted. The caller's progress function runs on the thread that is inside perform().
int ProgressCallbackThunk(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow) {
    auto* ctx = static_cast<TransferContext*>(user);
    if (ctx->cancel->load()) return 1;
    if (ctx->progress && *ctx->progress) {
        HttpProgress p;
        p.downloaded = dlnow;
        p.downloadTotal = dltotal;
        p.uploaded = ulnow;
        p.uploadTotal = ultotal;
        (*ctx->progress)(p);
    }
    return 0;
}

// Needs the handle as the transfer left it, because the time-out case asks it for the connect
// time.
HttpError ClassifyError(CURLcode code, CURL* easy, long status) {
    switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_COULDNT_CONNECT: return HttpError::ConnectionFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::HostLookupFailed;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return HttpError::SocketError;
    case CURLE_OPERATION_TIMEDOUT: {
        // A time-out before the connection stood is a connection failure
        // (a connection on loopback may stand within the timer's resolution:
        // an answer tells too).
        curl_off_t connectTime = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        // With connect time 0 and status 0 the result is ConnectionFailed; with a connect time of
        // 1500 microseconds, or a status of 200, it is TimedOut. Stalled transfers arrive here as
        // well, since libcurl reports them with the same code.
        return connectTime == 0 && status == 0 ? HttpError::ConnectionFailed : HttpError::TimedOut;
    }
    case CURLE_ABORTED_BY_CALLBACK: return HttpError::Aborted;
    case CURLE_WRITE_ERROR: return HttpError::LocalWrite;
    case CURLE_TOO_MANY_REDIRECTS: return HttpError::TooManyRedirects;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::BadUrl;
    default: return HttpError::Other;
    }
}

}  // namespace

const char* HttpErrorName(HttpError error) {
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::ConnectionFailed: return "connection failed";
    case HttpError::HostLookupFailed: return "host lookup failed";
    case HttpError::SocketError: return "socket error";
    case HttpError::TimedOut: return "timed out";
    case HttpError::Aborted: return "aborted";
    case HttpError::TooManyRedirects: return "too many redirects";
    case HttpError::BadUrl: return "bad address";
    case HttpError::LocalWrite: return "local write failed";
    case HttpError::Other: return "transfer failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new enumerator lacks a name.
    return "transfer failed";
}

// Percent-encodes control characters, spaces, DEL and bytes above ASCII. A percent sign passes
// through, so existing escapes are not encoded twice: "a b%20c" becomes "a%20b%20c", and the UTF-8
// bytes C3 A9 become "%C3%A9".
std::string NormaliseUrl(const std::string& url) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    // Must be unsigned: as a negative char, a byte such as 0xC3 would fail the range test's intent
    // and index outside the hex table.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Leaves file name and path empty; perform() then sends the value from memory and sets no file
// name on the part.
void MultipartForm::addField(std::string name, std::string value, std::string contentType) {
    parts_.push_back(Part{std::move(name), std::move(value), {}, std::move(contentType), {}});
}

void MultipartForm::addFile(std::string name, std::string fileName, std::string bytes,
                            std::string contentType) {
    parts_.push_back(
        Part{std::move(name), std::move(bytes), std::move(fileName), std::move(contentType), {}});
}

// Stores only the path. The content is read from disk during the transfer, so the file must stay
// in place until perform() returns.
void MultipartForm::addFileFromDisk(std::string name, const std::filesystem::path& path,
                                    std::string fileName, std::string contentType) {
    if (fileName.empty()) fileName = path.filename().string();
    parts_.push_back(Part{std::move(name), {}, std::move(fileName), std::move(contentType), path});
}

// Both handles are kept between requests: the easy one carries the cookies, the multi one the open
// connections for reuse.
struct HttpClient::Impl {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Whether the cookie option has been set on the easy handle, which happens once at most.
    bool cookieEngine = false;
    // cancel() may come from another thread while closeConnections() swaps
    // the multi handle.
    std::mutex multiMutex;
};

// Either handle may come back null; perform() tests for that and reports it as an error.
HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->easy = curl_easy_init();
    impl_->multi = curl_multi_init();
}

// Takes no lock, so no other thread may still be in cancel() and no transfer may be running.
HttpClient::~HttpClient() {
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (impl_->easy) curl_easy_cleanup(impl_->easy);
}

// The flag is set before the wake-up. The other way round, the loop could wake, see no
// cancellation and sleep for another interval. perform() clears the flag when it starts and when
// it ends, so a call made while nothing runs has no lasting effect.
void HttpClient::cancel() {
    cancel_.store(true);
    std::lock_guard lock(impl_->multiMutex);
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

void HttpClient::closeConnections() {
    // A running transfer is using the multi handle, so the request to close is ignored, not
    // postponed.
    if (busy_.load()) return;
    // The connection cache belongs to the multi handle; cookies stay in the easy one.
    std::lock_guard lock(impl_->multiMutex);
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
}

// Blocks until the transfer ends; the sink, progress and tick functions run on the calling thread.
// An HTTP error status is not a transfer error: a 404 whose body arrives whole gives
// HttpError::None with status 404, and its body goes to the sink.
HttpResult HttpClient::perform(const HttpRequest& request, const Sink& sink) {
    HttpResult result;
    CURL* easy = impl_->easy;
    if (!easy || !impl_->multi) {
        result.error = HttpError::Other;
        result.message = "cannot initialise the transfer library";
        return result;
    }
    busy_.store(true);
    cancel_.store(false);

    // Every option a request depends on is set for every request (no reset:
    // that would drop the cookie engine's file list without freeing it).
    impl_->errorBuffer[0] = '\0';
    TransferContext ctx;
    ctx.sink = &sink;
    ctx.progress = &progress_;
    ctx.cancel = &cancel_;

    const std::string url = NormaliseUrl(request.url);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so one that leads to another scheme fails and is reported as
    // BadUrl.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which does not go well with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ctx);
    // libcurl calls the progress function only when this is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallbackThunk);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options_.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs > 0 ? options_.totalTimeoutMs : 0L);
    // A transfer slower than the limit for the whole stall time is given up. A minimumRate of 0 is
    // raised to 1 byte per second, because a limit of 0 would switch the check off; without a
    // stall time both values are 0.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                     options_.stallTimeoutSec > 0 ? std::max(1L, options_.minimumRate) : 0L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options_.stallTimeoutSec > 0 ? options_.stallTimeoutSec : 0L);
    if (options_.cookies && !impl_->cookieEngine) {
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        impl_->cookieEngine = true;
    }
    if (options_.basicAuth) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, options_.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, options_.password.c_str());
    } else {
        // The handle remembers its options, so the name and password of an earlier request have to
        // be cleared explicitly.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(easy, CURLOPT_PASSWORD, nullptr);
    }
    // An empty proxy string also keeps libcurl from reading the environment:
    // the caller decides about proxies.
    curl_easy_setopt(easy, CURLOPT_PROXY, options_.proxy.host.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(options_.proxy.port > 0 ? options_.proxy.port : 0));
    curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD,
                     options_.proxy.userInfo.empty() ? nullptr : options_.proxy.userInfo.c_str());
    // The asterisk matches every host and so rules out any proxy. Both branches set the option, or
    // the asterisk would linger once a proxy is configured.
    if (options_.proxy.host.empty())
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    else
        curl_easy_setopt(easy, CURLOPT_NOPROXY, options_.proxy.noProxy.c_str());

    curl_slist* headers = nullptr;
    const std::string acceptHeader = "Accept: " + options_.accept;
    headers = curl_slist_append(headers, acceptHeader.c_str());
    // A name with nothing after the colon removes the header that libcurl would add itself, and
    // with it the wait for a 100 Continue before a large body.
    headers = curl_slist_append(headers, "Expect:");
    std::vector<std::string> headerLines;
    for (const auto& [name, value] : request.headers) headerLines.push_back(name + ": " + value);
    // For a form, libcurl writes the Content-Type itself, including the boundary between the
    // parts, so request.contentType is used only without one.
    bool plainPost = request.method == HttpRequest::Method::Post && !request.form;
    if (!request.contentType.empty() && (plainPost || request.method == HttpRequest::Method::Get))
        headerLines.push_back("Content-Type: " + request.contentType);
    for (const auto& line : headerLines) headers = curl_slist_append(headers, line.c_str());
    // libcurl keeps the pointer, not a copy, so the list must live until the transfer is over and
    // the option is cleared.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_mime* mime = nullptr;
    if (request.method == HttpRequest::Method::Post) {
        if (request.form) {
            mime = curl_mime_init(easy);
            for (const auto& part : request.form->parts()) {
                curl_mimepart* mp = curl_mime_addpart(mime);
                curl_mime_name(mp, part.name.c_str());
                if (!part.path.empty())
                    curl_mime_filedata(mp, part.path.c_str());
                else
                    curl_mime_data(mp, part.data.data(), part.data.size());
                // Comes after curl_mime_filedata(), which sets a file name from the path; this one
                // replaces it.
                if (!part.fileName.empty()) curl_mime_filename(mp, part.fileName.c_str());
                if (!part.contentType.empty()) curl_mime_type(mp, part.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else {
            // The form is cleared before the method is chosen, because the option set last decides
            // what kind of request is sent.
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, nullptr);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets the body contain zero bytes. libcurl does not copy the body,
            // so request.body must stay unchanged during the transfer.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    CURLM* multi = impl_->multi;
    curl_multi_add_handle(multi, easy);
    const auto interval = std::chrono::milliseconds(options_.tickIntervalMs > 0 ? options_.tickIntervalMs : 100);
    auto lastTick = std::chrono::steady_clock::now();
    bool cancelled = false;
    CURLcode code = CURLE_OK;
    bool multiFailed = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (running == 0) break;
        // Catches a cancellation made during curl_multi_perform(), before the loop goes to sleep.
        // A transfer that has already finished leaves above and keeps its own result.
        if (cancel_.load()) {
            cancelled = true;
            break;
        }
        // Sleeps until a socket is ready, the interval has passed or cancel() wakes it.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(interval.count()), nullptr);
        const auto now = std::chrono::steady_clock::now();
        // The poll may return early, so the elapsed time decides: at an interval of 100 ms, a
        // wake-up after 30 ms brings no tick.
        if (tick_ && now - lastTick >= interval) {
            lastTick = now;
            tick_();
        }
        // Checked again because tick_() may have called cancel() itself.
        if (cancel_.load()) {
            cancelled = true;
            break;
        }
    }
    if (!cancelled && !multiFailed) {
        int left = 0;
        // The multi interface delivers the transfer's own result only as a message;
        // curl_multi_perform() returning CURLM_OK says nothing about it.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
        }
    }
    // Removing an unfinished transfer closes its connection.
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    char* effective = nullptr;
    // The string belongs to the handle and is copied into the result, as is the content type
    // below.
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.effectiveUrl = effective;
    char* ctype = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &ctype) == CURLE_OK && ctype) result.contentType = ctype;
    result.bytesReceived = ctx.received;
    curl_off_t declared = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared >= 0)
        result.declaredLength = static_cast<std::int64_t>(declared);
    // False means that neither a length nor chunks marked the end, so the length check below has
    // nothing to compare.
    result.bodyDelimited = result.declaredLength >= 0 || ctx.chunked;

    // Comes first because a cancelled write callback also yields CURLE_WRITE_ERROR, which would
    // otherwise be reported as LocalWrite.
    if (cancelled || (code == CURLE_WRITE_ERROR && cancel_.load())) {
        result.error = HttpError::Aborted;
        result.message = "transfer cancelled";
    } else if (multiFailed) {
        result.error = HttpError::Other;
        result.message = "transfer engine failed";
    } else if (code != CURLE_OK) {
        result.error = ctx.sinkRefused ? HttpError::LocalWrite : ClassifyError(code, easy, status);
        // The buffer holds the more detailed text when libcurl wrote one; the general text for the
        // code stands in when it is empty.
        result.message = impl_->errorBuffer[0] ? impl_->errorBuffer : curl_easy_strerror(code);
    } else if (result.declaredLength >= 0 && result.declaredLength != result.bytesReceived) {
        // The transfer library says so itself; a body that is not as long as
        // declared is never whole, whatever it ends with.
        result.error = HttpError::SocketError;
        result.message = "the body is not as long as declared";
    }

    // The easy handle outlives this call, so its pointers to the list and the form are cleared
    // before both are freed.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    if (mime) curl_mime_free(mime);
    cancel_.store(false);
    busy_.store(false);
    return result;
}

HttpResult HttpClient::get(const std::string& url, const Sink& sink) {
    HttpRequest request;
    request.url = url;
    return perform(request, sink);
}

// A stream that goes bad makes the sink return false, which stops the transfer and is reported as
// LocalWrite.
HttpResult HttpClient::get(const std::string& url, std::ostream& out) {
    return get(url, [&out](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    });
}

// The file is created or emptied before the request is sent, so a failed transfer leaves it empty
// or partly written. If it cannot be opened, no request is made.
HttpResult HttpClient::getToFile(const std::string& url, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        HttpResult result;
        result.error = HttpError::LocalWrite;
        result.message = "cannot create " + file.string();
        return result;
    }
    HttpResult result = get(url, out);
    // Closing flushes the last buffered bytes, so a full disk may show only now. The stream is
    // therefore tested afterwards, and only for a completed transfer, so that an earlier error is
    // not overwritten.
    out.close();
    if (result.completed() && !out) {
        result.error = HttpError::LocalWrite;
        result.message = "cannot write " + file.string();
    }
    return result;
}

HttpResult HttpClient::post(const std::string& url, const MultipartForm& form, std::ostream& out) {
    HttpRequest request;
    request.url = url;
    request.method = HttpRequest::Method::Post;
    // Only a pointer is kept. That suffices because perform() returns before the caller's form can
    // go away.
    request.form = &form;
    return perform(request, [&out](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    });
}

}  // namespace tessavo::platform
