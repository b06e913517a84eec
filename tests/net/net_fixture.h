/*
 * Sets up one self-contained download test: canned bodies and misbehaving routes go into a local
 * HTTP server, and the process-wide CatalogueList and NetModule are pointed at objects the fixture
 * owns. Requests pass through a counter first and then reach a route, which answers normally,
 * fails, stalls or breaks off according to its path. The handlers run on server threads and share
 * State and Gate with the test through shared pointers, so a test can set delayMs beforehand and
 * read the counts afterwards. Teardown order matters: module, then gate, then server. Because the
 * globals are shared, two of these fixtures must not be alive at once.
 */
#pragma once
// A catalogue server on loopback with the answers the download service must
// cope with, private cache and config folders, and a fresh download module.
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "catalogue/ListaBaz.h"
#include "net/NetModule.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace tessavo::test {

// Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
// own. The buffer is sized from deflateBound, the worst case for this input, so a single deflate
// call with Z_FINISH can complete the stream.
inline std::string Gzip(const std::string& plain) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A plain DWX model's first bytes: magic and version 202, then some payload.
inline std::string PlainDwx() {
    // The result is 3 + 1 + 200 = 204 bytes; the cut route below sends half of that.
    std::string model = "DWX";
    model += static_cast<char>(202);
    model += std::string(200, 'm');
    return model;
}

// Holds stalled responses open until released (or 20 s), so servers can stop.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m and never set back to false, so waits that start after release() return at
    // once.
    bool open = false;
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    // Returns true once the gate is open and false if the limit passes first. The predicate covers
    // spurious wake-ups and a release that came before the wait.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, limit, [this] { return open; });
    }
};

class CatalogueServerFixture {
public:
    CatalogueServerFixture()
        : cacheEnv_("XDG_CACHE_HOME", (dir_ / "cache").string()),
          configEnv_("XDG_CONFIG_HOME", (dir_ / "config").string()),
          noProxy1_("http_proxy", ""), noProxy2_("https_proxy", ""), noProxy3_("HTTP_PROXY", ""),
          noProxy4_("HTTPS_PROXY", "") {
        std::filesystem::create_directories(dir_ / "local");
        gate_ = std::make_shared<Gate>();
        // The handlers capture these shared pointers by value instead of `this`, so Gate and State
        // live as long as any handler that uses them.
        auto gate = gate_;
        auto state = state_;
        files_["/cat/good.zip"] = std::string("PK\x03\x04", 4) + "zip payload";
        // The text is a separate literal because a hex escape takes in as many hex digits as
        // follow: the "e" of "exif" would otherwise become part of \xE1.
        files_["/cat/good.jpg"] = std::string("\xFF\xD8\xFF\xE1", 4) + "exif picture";
        files_["/cat/model.dwx"] = PlainDwx();
        files_["/cat/packed.dwx"] = Gzip(PlainDwx());
        files_["/cat/notamodel.dwx"] = Gzip("<html>not a model</html>");
        // The first three bytes are a valid gzip start (magic and deflate method), but the next,
        // 'g' or 0x67, is read as the flags and has reserved bits set, so zlib rejects the header.
        files_["/cat/brokengz.dwx"] = std::string("\x1F\x8B\x08", 3) + "garbage that does not inflate";
        files_["/cat/bomb.dwx"] = Gzip(PlainDwx() + std::string(2 << 20, 'm'));  // 2 MiB from a few KiB
        files_["/cat/list.db3"] = "dataset package";
        files_["/cat/config.php"] = "[MAIN]\r\nCOUNT=1\r\n";
        // Routes are made from this copy, so a later change to files_ does not reach the running
        // server.
        auto files = files_;
        server_ = std::make_unique<LoopbackServer>([gate, state, files](httplib::Server& s) {
            // Runs before routing, so paths without a route are counted too. Returning Unhandled
            // lets the request go on to its route.
            s.set_pre_routing_handler([state](const httplib::Request& q, httplib::Response&) {
                std::lock_guard lock(state->m);
                state->hits[q.path]++;
                return httplib::Server::HandlerResponse::Unhandled;
            });
            for (const auto& [path, bytes] : files) {
                s.Get(path, [bytes = bytes, state](const httplib::Request&, httplib::Response& r) {
                    const int now = ++state->concurrent;
                    int seen = state->maxConcurrent.load();
                    // Raises the high-water mark without a lock. With now = 2 and seen = 1 it
                    // stores 2; if another thread has stored 3 meanwhile, the failed exchange
                    // reloads seen as 3 and the loop ends.
                    while (now > seen && !state->maxConcurrent.compare_exchange_weak(seen, now)) {
                    }
                    // A delay set by the test keeps handlers overlapping long enough for
                    // maxConcurrent to show it.
                    std::this_thread::sleep_for(std::chrono::milliseconds(state->delayMs.load()));
                    r.set_content(bytes, "application/octet-stream");
                    // set_content only stores the body, which goes out after the handler returns,
                    // so the count covers handlers and not transfers.
                    --state->concurrent;
                });
            }
            s.Get("/cat/html/.*", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("<html><body>Error: not found</body></html>", "text/html");
            });
            s.Get("/cat/fail/.*", [](const httplib::Request&, httplib::Response& r) {
                r.status = 500;
                r.set_content("internal error", "text/plain");
            });
            // The body starts like a zip, so only the status tells the client that this is no
            // usable file.
            s.Get("/cat/choices/.*", [](const httplib::Request&, httplib::Response& r) {
                r.status = 300;
                r.set_content("PK\x03\x04 multiple choices", "text/plain");
            });
            // /cat/moved/good.zip redirects to /cat/good.zip; a client that follows it adds one
            // hit under each path.
            s.Get("/cat/moved/(.*)", [](const httplib::Request& q, httplib::Response& r) {
                r.set_redirect("/cat/" + q.matches[1].str());
            });
            s.Get("/pict/.*", [state](const httplib::Request& q, httplib::Response& r) {
                {
                    std::lock_guard lock(state->m);
                    state->lastPicturePath = q.path;
                }
                r.set_content("picture", "application/octet-stream");
            });
            // Sends a few bytes and then nothing until released. With `once`
            // only the first request stalls; later ones get the whole file.
            auto stall = [gate, state](bool once) {
                return [gate, state, once](const httplib::Request&, httplib::Response& r) {
                    // With `once` false the short circuit leaves stallsServed alone, so /cat/stall
                    // requests do not use up the single stall. That count is shared by all
                    // /cat/stallonce paths, not kept per path.
                    const bool stallThis = !once || state->stallsServed++ == 0;
                    r.set_chunked_content_provider(
                        "application/octet-stream", [gate, stallThis](size_t offset, httplib::DataSink& sink) {
                            if (offset == 0) {
                                sink.write("PK\x03\x04", 4);
                                return true;
                            }
                            // The provider is called again with offset 4 after the header bytes,
                            // and the wait here holds a server worker until the gate opens.
                            if (stallThis) gate->waitFor(std::chrono::seconds(20));
                            sink.write(" rest", 5);
                            sink.done();
                            return true;
                        });
                };
            };
            s.Get("/cat/stall/.*", stall(false));
            s.Get("/cat/stallonce/.*", stall(true));
            // Says nothing at all, not even its headers, until released.
            s.Get("/cat/mute/.*", [gate](const httplib::Request&, httplib::Response& r) {
                // Headers are written after the handler returns, so blocking inside it withholds
                // them as well.
                gate->waitFor(std::chrono::seconds(20));
                r.set_content(std::string("PK\x03\x04", 4) + " rest", "application/octet-stream");
            });
            // A zip header, then one byte every 50 ms, 400 in all (20 s).
            s.Get("/cat/trickle/.*", [](const httplib::Request&, httplib::Response& r) {
                r.set_chunked_content_provider("application/octet-stream",
                                               [](size_t offset, httplib::DataSink& sink) {
                                                   if (offset == 0) return sink.write("PK\x03\x04", 4);
                                                   // 4 header bytes plus 400 single ones end at offset
                                                   // 404. This route does not watch the gate; the
                                                   // is_writable check ends it early when the client
                                                   // has gone.
                                                   if (offset >= 404 || !sink.is_writable()) {
                                                       sink.done();
                                                       return true;
                                                   }
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                   return sink.write("x", 1);
                                               });
            });
            // The whole length announced, half of a model sent, then the
            // connection closed: a line dropped after the server answered.
            s.Get("/cat/cut/.*", [](const httplib::Request&, httplib::Response& r) {
                // The provider runs after the handler has returned, so it shares ownership of the
                // body. 204 bytes are announced and 102 sent, and returning false aborts the
                // response.
                auto body = std::make_shared<std::string>(PlainDwx());
                r.set_content_provider(body->size(), "application/octet-stream",
                                       [body](size_t offset, size_t, httplib::DataSink& sink) {
                                           if (offset == 0) sink.write(body->data(), body->size() / 2);
                                           return false;
                                       });
            });
            // The first request of each path fails, by the way its folder
            // names (404, cut short, a body of 4 MiB); later ones get a zip.
            s.Get("/cat/failonce/(404|cut|big)/.*", [state](const httplib::Request& q, httplib::Response& r) {
                bool first;
                {
                    std::lock_guard lock(state->m);
                    // The pre-routing handler has already counted this request, so 1 means the
                    // first. Counts are per path, so two different files under /cut/ each fail
                    // once.
                    first = state->hits[q.path] == 1;
                }
                const std::string how = q.matches[1].str();
                if (!first) {
                    r.set_content(std::string("PK\x03\x04", 4) + " whole", "application/octet-stream");
                } else if (how == "404") {
                    r.status = 404;
                } else if (how == "cut") {
                    // 4004 bytes are announced and 2002 sent.
                    auto body = std::make_shared<std::string>(std::string("PK\x03\x04", 4) + std::string(4000, 'c'));
                    r.set_content_provider(body->size(), "application/octet-stream",
                                           [body](size_t offset, size_t, httplib::DataSink& sink) {
                                               if (offset == 0) sink.write(body->data(), body->size() / 2);
                                               return false;
                                           });
                } else {
                    std::string body("PK\x03\x04", 4);
                    // resize sets the total, header included: 4194304 bytes, of which 4194300 are
                    // 'z'.
                    body.resize(4 << 20, 'z');
                    r.set_content(body, "application/octet-stream");
                }
            });
            // A zip header and then 4 MiB.
            s.Get("/cat/big/.*", [](const httplib::Request&, httplib::Response& r) {
                std::string body("PK\x03\x04", 4);
                body.resize(4 << 20, 'z');
                r.set_content(body, "application/octet-stream");
            });
        });
        {
            std::lock_guard lock(state_->m);
            // Drops whatever was counted while the server started, so tests count from zero.
            state_->hits.clear();
        }
        TGlobalParameters::Reset();
        CatalogueList = &list_;
        catalogue_ = list_.Add();
        catalogue_->Host = server_->hostAndPort();
        catalogue_->RemotePath = "/cat/";
        module_ = std::make_unique<TNetModule>();
        NetModule = module_.get();
        // Stands in for the dialog: it counts the call and answers false. The callback captures
        // `this`, so the module must be gone before the fixture's members are.
        module_->SetProxyDialog([this] {
            ++proxyDialogs_;
            return false;
        });
    }

    ~CatalogueServerFixture() {
        // The module's clients go first: their kept-alive connections would
        // hold the server's workers until its keep-alive time-out.
        NetModule = nullptr;
        module_.reset();
        // Wakes handlers still waiting, so stopping the server need not sit out their 20 s. A
        // download that is stalled while module_ is being reset gets no help from the gate, which
        // opens only here.
        gate_->release();
        server_.reset();
        // Cleared only if it still points at this fixture's list, so a list installed by a test
        // stays in place.
        if (CatalogueList == &list_) CatalogueList = nullptr;
        TGlobalParameters::Reset();
    }

    // Takes the full request path, such as "/cat/good.zip", and gives 0 for one never requested,
    // without adding an entry.
    int Hits(const std::string& path) const {
        std::lock_guard lock(state_->m);
        auto it = state_->hits.find(path);
        return it == state_->hits.end() ? 0 : it->second;
    }
    int TotalHits() const {
        std::lock_guard lock(state_->m);
        int total = 0;
        for (const auto& [path, n] : state_->hits) total += n;
        return total;
    }
    std::string LastPicturePath() const {
        std::lock_guard lock(state_->m);
        return state_->lastPicturePath;
    }
    // Everything in the local folder, to see that no temporary file is left.
    std::vector<std::string> LocalFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "local"))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // m guards hits and lastPicturePath. The other fields are atomics, so handlers can sleep or
    // stall without holding the lock.
    struct State {
        mutable std::mutex m;
        std::map<std::string, int> hits;
        std::string lastPicturePath;
        std::atomic<int> concurrent{0};
        std::atomic<int> maxConcurrent{0};
        std::atomic<int> delayMs{0};
        std::atomic<int> stallsServed{0};
    };

    // Declared before the environment overrides because their initialisers use its path, and
    // members are built in declaration order.
    TempDir dir_;
    ScopedEnv cacheEnv_, configEnv_;
    ScopedEnv noProxy1_, noProxy2_, noProxy3_, noProxy4_;
    std::map<std::string, std::string> files_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<Gate> gate_;
    std::unique_ptr<LoopbackServer> server_;
    TListaBaz list_;
    TParametryBaz* catalogue_ = nullptr;
    std::unique_ptr<TNetModule> module_;
    std::atomic<int> proxyDialogs_{0};
};

}  // namespace tessavo::test
