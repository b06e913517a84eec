/*
 * Runs HttpClient against small HTTP servers on the loopback address and checks what it reports
 * for each kind of answer: status and error kept apart, redirects, stalls, cancelling, refused
 * sinks, cookies, uploads and proxies. The fixture starts a server whose handlers either return
 * fixed content or echo part of the request, so a test reads what the client sent from the body it
 * gets back. The /stall handler blocks on a Gate shared with the fixture, which has to be released
 * before the server is torn down. The proxy and URL tests need no fixture.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

using tessavo::platform::HttpClient;
using tessavo::platform::HttpError;
using tessavo::platform::HttpRequest;
using tessavo::platform::MultipartForm;
using tessavo::test::LoopbackServer;

namespace {

// Holds a stalled response open until released, so the server can shut down.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // Setting the flag under the mutex keeps a waiter from testing it and then missing the
    // notification. The flag stays true, so a wait() that starts after release() returns at once.
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    // The predicate covers both spurious wake-ups and a gate that is already open. After 20
    // seconds the wait ends even if nobody released it, so a failed test cannot block the server's
    // thread for good.
    void wait() {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        gate_ = std::make_shared<Gate>();
        // The handlers capture this local copy by value, so the Gate lives as long as any of them
        // does, whatever happens to the fixture's member.
        auto gate = gate_;
        server_ = std::make_unique<LoopbackServer>([gate](httplib::Server& s) {
            s.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("hello", "text/plain");
            });
            s.Get("/fail", [](const httplib::Request&, httplib::Response& r) {
                r.status = 500;
                r.set_content("broken", "text/plain");
            });
            s.Get("/html", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("<html><body>Error</body></html>", "text/html");
            });
            s.Get("/redirect", [](const httplib::Request&, httplib::Response& r) {
                r.set_redirect("/ok");
            });
            s.Get("/choices", [](const httplib::Request&, httplib::Response& r) {
                r.status = 300;
                r.set_content("pick one", "text/plain");
            });
            s.Get("/loop", [](const httplib::Request&, httplib::Response& r) {
                r.set_redirect("/loop");
            });
            s.Get("/with space", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("spaced", "text/plain");
            });
            s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
                r.set_content(std::string(300000, 'x'), "application/octet-stream");
            });
            s.Get("/auth", [](const httplib::Request& q, httplib::Response& r) {
                r.set_content(q.get_header_value("Authorization"), "text/plain");
            });
            s.Get("/headers", [](const httplib::Request& q, httplib::Response& r) {
                r.set_content(q.get_header_value("Accept") + "|" + q.get_header_value("Content-Type"),
                              "text/plain");
            });
            s.Get("/setcookie", [](const httplib::Request&, httplib::Response& r) {
                r.set_header("Set-Cookie", "session=abc123; Path=/");
                r.set_content("set", "text/plain");
            });
            s.Get("/getcookie", [](const httplib::Request& q, httplib::Response& r) {
                r.set_content(q.get_header_value("Cookie"), "text/plain");
            });
            s.Post("/upload", [](const httplib::Request& q, httplib::Response& r) {
                std::string out;
                // One line per part, as name=content;filename;type. A plain form field has no file
                // name or type and so ends in two semicolons.
                for (const auto& [name, file] : q.files)
                    out += name + "=" + file.content + ";" + file.filename + ";" + file.content_type + "\n";
                r.set_content(out, "text/plain");
            });
            s.Get("/stall", [gate](const httplib::Request&, httplib::Response& r) {
                r.set_chunked_content_provider("application/octet-stream",
                                               [gate](size_t offset, httplib::DataSink& sink) {
                                                   // offset counts the body bytes sent so far: the
                                                   // first call sends 7 bytes, and the next comes with
                                                   // offset 7 and waits at the gate, so the client sees
                                                   // a body that starts and then stops.
                                                   if (offset == 0) {
                                                       sink.write("partial", 7);
                                                       return true;
                                                   }
                                                   gate->wait();
                                                   sink.done();
                                                   return true;
                                               });
            });
        });
    }
    void TearDown() override {
        // Order matters: a handler still waiting at the gate would otherwise hold up the server's
        // shutdown until its 20 seconds run out.
        gate_->release();
        server_.reset();
    }

    std::shared_ptr<Gate> gate_;
    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(HttpClientTest, StatusCodesAndRedirects) {
    struct Case {
        const char* path;
        HttpError error;
        long status;
        bool ok;
        const char* body;
    };
    // A status such as 404 or 500 is a completed transfer: error stays None and only ok() turns
    // false. A 300 without a Location header is an answer of its own and is not followed. The
    // endless redirect is the one case with an error, and its status is that of the last redirect
    // received. A null body means the text is not compared.
    const Case cases[] = {
        {"/ok", HttpError::None, 200, true, "hello"},
        {"/missing", HttpError::None, 404, false, nullptr},
        {"/fail", HttpError::None, 500, false, "broken"},
        {"/html", HttpError::None, 200, true, "<html><body>Error</body></html>"},
        {"/redirect", HttpError::None, 200, true, "hello"},
        {"/choices", HttpError::None, 300, false, "pick one"},
        {"/loop", HttpError::TooManyRedirects, 302, false, nullptr},
        {"/with space", HttpError::None, 200, true, "spaced"},
    };
    // One client serves the whole table, so the request after the redirect loop also shows that a
    // failed transfer leaves it usable.
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream out;
        auto result = client.get(server_->url(c.path), out);
        EXPECT_EQ(result.error, c.error) << result.message;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.ok(), c.ok);
        if (c.body) {
            EXPECT_EQ(out.str(), c.body);
        }
    }
    std::ostringstream out;
    auto result = client.get(server_->url("/redirect"), out);
    EXPECT_EQ(result.effectiveUrl, server_->url("/ok"));
}

TEST_F(HttpClientTest, ConnectionFailuresAreToldApart) {
    HttpClient client;
    std::ostringstream out;
    auto refused = client.get("http://127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort()) + "/x", out);
    EXPECT_EQ(refused.error, HttpError::ConnectionFailed) << refused.message;
    EXPECT_FALSE(refused.ok());

    auto badScheme = client.get("file:///etc/passwd", out);
    EXPECT_EQ(badScheme.error, HttpError::BadUrl);
    EXPECT_TRUE(out.str().empty());
}

TEST_F(HttpClientTest, StalledTransferTimesOutWithPartialData) {
    HttpClient client;
    // The server would hold the transfer for up to 20 seconds, so ending within 10 shows that the
    // one-second stall limit did it. The 7 bytes sent before the stall still reach the sink.
    client.options().stallTimeoutSec = 1;
    std::string got;
    auto start = std::chrono::steady_clock::now();
    auto result = client.get(server_->url("/stall"), [&](const char* d, size_t n) {
        got.append(d, n);
        return true;
    });
    EXPECT_EQ(result.error, HttpError::TimedOut) << result.message;
    EXPECT_EQ(got, "partial");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(HttpClientTest, CancelEndsABlockedTransferAndTicksRunMeanwhile) {
    HttpClient client;
    int ticks = 0;
    std::int64_t lastProgress = 0;
    // Only 7 bytes ever arrive, so for the count to reach 3 the ticks have to come while the
    // transfer waits, not just with incoming data.
    client.setTickCallback([&] {
        if (++ticks == 3) client.cancel();  // as a watchdog on the same thread would
    });
    client.setProgressCallback([&](const tessavo::platform::HttpProgress& p) { lastProgress = p.downloaded; });
    std::ostringstream out;
    auto result = client.get(server_->url("/stall"), out);
    EXPECT_EQ(result.error, HttpError::Aborted);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(lastProgress, 7);

    // From another thread, while the transfer blocks.
    client.setTickCallback({});
    std::thread canceller([&] {
        // The pause lets get() start first; a cancel that comes before the transfer is dropped, as
        // the end of this test checks, and the request would then run into the stall.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.cancel();
    });
    auto start = std::chrono::steady_clock::now();
    result = client.get(server_->url("/stall"), out);
    canceller.join();
    EXPECT_EQ(result.error, HttpError::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // The client is usable afterwards, and a stale cancel does not hit the next transfer.
    client.cancel();
    std::ostringstream again;
    EXPECT_TRUE(client.get(server_->url("/ok"), again).ok());
    EXPECT_EQ(again.str(), "hello");
}

TEST_F(HttpClientTest, SinkRefusalStopsTheTransfer) {
    HttpClient client;
    auto result = client.get(server_->url("/big"), [](const char*, size_t) { return false; });
    EXPECT_EQ(result.error, HttpError::LocalWrite);
}

TEST_F(HttpClientTest, GetToFileAndProgress) {
    tessavo::test::TempDir dir;
    HttpClient client;
    std::int64_t total = 0;
    client.setProgressCallback([&](const tessavo::platform::HttpProgress& p) { total = p.downloaded; });
    auto result = client.getToFile(server_->url("/big"), dir / "big.bin");
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.bytesReceived, 300000);
    EXPECT_EQ(total, 300000);
    EXPECT_EQ(tessavo::test::readFile(dir / "big.bin"), std::string(300000, 'x'));
}

TEST_F(HttpClientTest, BasicAuthHeadersAndCookies) {
    HttpClient client;
    client.options().basicAuth = true;
    client.options().userName = "KEY123";
    std::ostringstream auth;
    ASSERT_TRUE(client.get(server_->url("/auth"), auth).ok());
    // No password is set, so the credentials are the user name, a colon and nothing after it: 7
    // bytes, which Base64 turns into 12 characters with two of padding.
    EXPECT_EQ(auth.str(), "Basic S0VZMTIzOg==");  // "KEY123:"

    HttpRequest request;
    request.url = server_->url("/headers");
    request.contentType = "application/json";
    std::string headers;
    ASSERT_TRUE(client.perform(request, [&](const char* d, size_t n) {
        headers.append(d, n);
        return true;
    }).ok());
    // The request sets no Accept header, so the first half is the client's default; the content
    // type goes out although there is no body.
    EXPECT_EQ(headers, "text/html, */*|application/json");

    std::ostringstream sink, cookie;
    ASSERT_TRUE(client.get(server_->url("/setcookie"), sink).ok());
    ASSERT_TRUE(client.get(server_->url("/getcookie"), cookie).ok());
    // The client keeps the cookie between requests and sends back only the name and value, not the
    // Path attribute. A second client starts without it.
    EXPECT_EQ(cookie.str(), "session=abc123");

    HttpClient fresh;
    std::ostringstream none;
    ASSERT_TRUE(fresh.get(server_->url("/getcookie"), none).ok());
    EXPECT_EQ(none.str(), "");
}

TEST_F(HttpClientTest, MultipartPost) {
    tessavo::test::TempDir dir;
    tessavo::test::writeFile(dir / "cart.xml", "<cart/>");
    MultipartForm form;
    form.addField("project", "kitchen");
    form.addFile("picture", "snap.jpg", std::string("\xFF\xD8\xFF\xE0", 4), "image/jpeg");
    form.addFileFromDisk("cart", dir / "cart.xml", {}, "text/xml");
    HttpClient client;
    std::ostringstream out;
    auto result = client.post(server_->url("/upload"), form, out);
    ASSERT_TRUE(result.ok()) << result.message;
    const std::string body = out.str();
    EXPECT_NE(body.find("project=kitchen;;"), std::string::npos) << body;
    const std::string picture = std::string("picture=") + "\xFF\xD8\xFF\xE0" + ";snap.jpg;image/jpeg";
    EXPECT_NE(body.find(picture), std::string::npos) << body;
    EXPECT_NE(body.find("cart=<cart/>;cart.xml;text/xml"), std::string::npos) << body;
}

TEST(HttpClientProxy, RequestsGoThroughTheConfiguredProxyOnly) {
    // Both are declared before the proxy, whose handler refers to them, so they outlive its
    // thread. The handler runs on the server's thread while the test reads seenTarget, hence the
    // lock on both sides.
    std::string seenTarget;
    std::mutex m;
    LoopbackServer proxy([&](httplib::Server& s) {
        s.Get(".*", [&](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard lock(m);
            seenTarget = q.target;
            r.set_content("via proxy", "text/plain");
        });
    });
    LoopbackServer origin([](httplib::Server& s) {
        s.Get("/file", [](const httplib::Request&, httplib::Response& r) { r.set_content("direct", "text/plain"); });
    });

    HttpClient client;
    client.options().proxy.host = "127.0.0.1";
    client.options().proxy.port = proxy.port();
    std::ostringstream out;
    // The proxy resolves the name, so the made-up host never leaves this machine.
    auto result = client.get("http://catalogue.invalid/file", out);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(out.str(), "via proxy");
    {
        std::lock_guard lock(m);
        // A proxy is given the whole URL in the request line, while a server asked directly would
        // see only /file.
        EXPECT_EQ(seenTarget, "http://catalogue.invalid/file");
    }

    // The bypass list sends matching hosts direct.
    client.options().proxy.noProxy = "127.0.0.1";
    std::ostringstream direct;
    ASSERT_TRUE(client.get(origin.url("/file"), direct).ok());
    EXPECT_EQ(direct.str(), "direct");

    // No proxy configured: the environment is not consulted.
    tessavo::test::ScopedEnv env("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    // Created while the variable is set, so reading the environment at construction or at request
    // time would both send the request to the proxy and show in the body.
    HttpClient plain;
    std::ostringstream plainOut;
    ASSERT_TRUE(plain.get(origin.url("/file"), plainOut).ok());
    EXPECT_EQ(plainOut.str(), "direct");
}

TEST(HttpUrl, NormaliseEncodesOnlyUnsafeBytes) {
    using tessavo::platform::NormaliseUrl;
    // An existing %20 stays as it is; encoding its percent sign again would turn it into %2520 and
    // name another resource.
    EXPECT_EQ(NormaliseUrl("http://h/a b?x=1&y=%20"), "http://h/a%20b?x=1&y=%20");
    EXPECT_EQ(NormaliseUrl(std::string("http://h/\xB9\x01")), "http://h/%B9%01");
    EXPECT_EQ(NormaliseUrl("http://h/plain/path.jpg"), "http://h/plain/path.jpg");
}

}  // namespace
