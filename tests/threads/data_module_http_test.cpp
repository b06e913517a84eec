// The shop HTTP client: its settings, where the access key goes, GET and
// multipart POST on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/GlobalClasses/Base64.h"
#include "net/DataModuleHTTP.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

using tessavo::net::ShopAccessSettings;
using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

// Each request appends one entry to every vector, so the same index in all three describes one
// request, counted in order of arrival across both routes. The handlers write from the server's
// threads while the tests read from their own, so both sides take m first.
struct Seen {
    std::mutex m;
    std::vector<std::string> authorization;
    std::vector<std::string> userAgent;
    std::vector<std::string> contentType;
    // Filled only when the form has a file part named "xml"; a later post overwrites it.
    std::string postedField;
};

class DataModuleHttpTest : public ::testing::Test {
protected:
    // The handlers capture their own shared_ptr to the record rather than the fixture, so the
    // record lives as long as any handler does. seen_ is already set here because member
    // initialisers run before the constructor body.
    DataModuleHttpTest() {
        auto seen = seen_;
        server_ = std::make_unique<LoopbackServer>([seen](httplib::Server& s) {
            auto record = [seen](const httplib::Request& q) {
                std::lock_guard lock(seen->m);
                // httplib gives an empty string for a header that is absent, which is how the
                // tests recognise a request sent without the key.
                seen->authorization.push_back(q.get_header_value("Authorization"));
                seen->userAgent.push_back(q.get_header_value("User-Agent"));
                seen->contentType.push_back(q.get_header_value("Content-Type"));
            };
            s.Get("/schemes", [record](const httplib::Request& q, httplib::Response& r) {
                record(q);
                r.set_content("<schemes/>", "text/xml");
            });
            s.Post("/api/carts", [record, seen](const httplib::Request& q, httplib::Response& r) {
                record(q);
                {
                    // record has released the mutex by now. It is not recursive, so taking it here
                    // around the call to record would deadlock.
                    std::lock_guard lock(seen->m);
                    if (q.has_file("xml")) seen->postedField = q.get_file_value("xml").content;
                }
                r.status = 201;
                r.set_content("<prestashop><cart><id>12</id></cart></prestashop>", "text/xml");
            });
        });
    }
    // Takes the lock itself, so a caller must not already hold seen_->m. An index past the last
    // request makes at() throw, which fails the test instead of reading beyond the vector.
    std::string Authorization(std::size_t i) {
        std::lock_guard lock(seen_->m);
        return seen_->authorization.at(i);
    }

    // Declaration order matters: config_ builds its path from dir_, and server_ comes last so that
    // it is destroyed first, while the record and the directory still exist.
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    // Both spellings are overridden, since a proxy set in the surrounding environment could
    // otherwise take the loopback requests.
    ScopedEnv p1_{"http_proxy", ""}, p2_{"HTTP_PROXY", ""};
    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
    std::unique_ptr<LoopbackServer> server_;
};

// HTTP Basic encodes "user:password". The key is the user name and the password is empty, so the
// colon has to be there before encoding.
std::string Basic(const std::string& user) {
    const std::string plain = user + ":";
    return "Basic " + Base64EncodeString(plain);
}

TEST_F(DataModuleHttpTest, SettingsGiveTheKeyAndItsOrigins) {
    const auto settings = dir_ / "config" / "tessavo" / "settings.ini";
    struct Case {
        const char* ini;
        std::string key;
        std::string shop;
        std::string relation;
    };
    const Case cases[] = {
        {"", ShopAccessSettings::kDefaultAccessKey, "", ""},
        {"[Shop]\nAccessKey=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\nAddress=HTTPS://Shop.Example.com/api\n"
         "RelationAddress=relations.example.com:8080\n",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "https://shop.example.com:443", "http://relations.example.com:8080"},
        // A key that would change the header is refused; so is an address of another scheme.
        {"[Shop]\nAccessKey=KEY:with spaces\nAddress=ftp://shop.example.com\n", ShopAccessSettings::kDefaultAccessKey,
         "", ""},
        {"[Shop]\nAccessKey=\n", ShopAccessSettings::kDefaultAccessKey, "", ""},
    };
    for (const Case& c : cases) {
        writeFile(settings, c.ini);
        const ShopAccessSettings s = tessavo::net::ReadShopAccessSettings();
        EXPECT_EQ(s.accessKey, c.key) << c.ini;
        EXPECT_EQ(s.shopOrigin, c.shop) << c.ini;
        EXPECT_EQ(s.relationOrigin, c.relation) << c.ini;
    }
    EXPECT_EQ(std::string(ShopAccessSettings::kDefaultAccessKey).size(), 32u);
}

// Default settings name no shop: both the GET and the POST must still complete, but without an
// Authorization header.
TEST_F(DataModuleHttpTest, WithoutAShopHostTheKeyGoesNowhere) {
    TDataModuleHTTP module(ShopAccessSettings{});
    // Constructing a module publishes it through the global pointer.
    EXPECT_EQ(DataModuleHTTP, &module);
    std::ostringstream out;
    const auto get = module.Get(server_->url("/schemes"), out, "text/xml");
    ASSERT_TRUE(get.ok()) << get.message;
    EXPECT_EQ(out.str(), "<schemes/>");
    EXPECT_EQ(Authorization(0), "");
    EXPECT_FALSE(module.SendsCredentialsTo(server_->url("/schemes")));
    {
        // The block ends the lock before the POST. The server's handler needs the same mutex to
        // record that request, and so does Authorization(1).
        std::lock_guard lock(seen_->m);
        EXPECT_EQ(seen_->userAgent.at(0), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(seen_->contentType.at(0), "text/xml");
    }

    tessavo::platform::MultipartForm form;
    form.addFile("xml", "cart.xml", "<cart/>", "text/xml");
    std::ostringstream answer;
    const auto post = module.Post(server_->url("/api/carts"), form, answer);
    ASSERT_TRUE(post.completed());
    EXPECT_EQ(post.status, 201);
    EXPECT_NE(answer.str().find("<id>12</id>"), std::string::npos);
    EXPECT_EQ(Authorization(1), "");
    // Taken only after the last Authorization call, as it is held to the end of the test.
    std::lock_guard lock(seen_->m);
    EXPECT_EQ(seen_->postedField, "<cart/>");
}

TEST_F(DataModuleHttpTest, KeyGoesToTheShopsExactOriginOnly) {
    ShopAccessSettings s;
    s.accessKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    // Same machine and same port as the server, but another host name: origins are compared as
    // written, not by what they resolve to.
    s.shopOrigin = "http://localhost:" + std::to_string(server_->port());
    {
        // The scope destroys this module before the next is built, which lets the test see the
        // global pointer go back to null.
        TDataModuleHTTP module(s);
        std::ostringstream out;
        ASSERT_TRUE(module.Get(server_->url("/schemes"), out).ok());  // 127.0.0.1 is another host
        EXPECT_EQ(Authorization(0), "");
        // The client itself holds no key between requests.
        EXPECT_FALSE(module.HTTP.options().basicAuth);
        EXPECT_EQ(module.HTTP.options().userName, "");
    }
    EXPECT_EQ(DataModuleHTTP, nullptr);

    // Now the origin is taken from the server's own address, so scheme, host and port all agree
    // with the request.
    s.shopOrigin = tessavo::net::OriginOfUrl(server_->url("/"));
    TDataModuleHTTP module(s);
    std::ostringstream out;
    ASSERT_TRUE(module.Get(server_->url("/schemes"), out).ok());
    // Index 1, because the request in the block above went to the same server and took index 0.
    EXPECT_EQ(Authorization(1), Basic(s.accessKey));
    // Sent on the client directly, past Perform: no key either.
    std::ostringstream direct;
    // The key is added by the module's own Get for that one request, so a call on its client
    // straight afterwards goes without it.
    ASSERT_TRUE(module.HTTP.get(server_->url("/schemes"), direct).ok());
    EXPECT_EQ(Authorization(2), "");
}

// Which addresses receive the key, for a shop and a relation service of
// each scheme: the same host on another port or scheme is another origin.
TEST(ShopKeyOrigins, ExactOriginAndNeverDownToPlainHttp) {
    struct Case {
        const char* shop;
        const char* relation;
        const char* url;
        bool key;
    };
    const Case cases[] = {
        {"https://shop.example.com", "", "https://shop.example.com/api", true},
        {"https://shop.example.com", "", "https://SHOP.example.com:443/api", true},
        {"https://shop.example.com", "", "https://key@shop.example.com/api", true},
        {"https://shop.example.com", "", "http://shop.example.com/api", false},
        {"https://shop.example.com", "", "https://shop.example.com:8443/api", false},
        {"https://shop.example.com", "", "https://shop.example.com.evil.example/api", false},
        {"https://shop.example.com", "", "shop.example.com/api", false},
        {"http://shop.example.com", "", "http://shop.example.com:80/x", true},
        {"http://shop.example.com:8080", "", "http://shop.example.com/x", false},
        {"http://shop.example.com:8080", "", "http://shop.example.com:08080/x", true},
        // The relation service on the shop's own host, over plain http: the key
        // would travel in clear text, so it does not go.
        {"https://shop.example.com", "http://shop.example.com", "http://shop.example.com/quornest/", false},
        {"https://shop.example.com", "http://relations.example.com", "http://relations.example.com/q", false},
        {"https://shop.example.com", "https://relations.example.com", "https://relations.example.com/q", true},
        {"https://shop.example.com", "https://relations.example.com", "https://relations.example.com:444/q", false},
        {"http://shop.example.com", "http://relations.example.com:81", "http://relations.example.com:81/q", true},
        {"http://shop.example.com", "http://relations.example.com:81", "http://relations.example.com/q", false},
        // No shop: the key goes nowhere, not even to a relation service.
        {"", "http://relations.example.com", "http://relations.example.com/q", false},
        {"ftp://shop.example.com", "", "ftp://shop.example.com/", false},
    };
    for (const Case& c : cases) {
        ShopAccessSettings s;
        // Both addresses are first brought to the scheme, host and port form that the settings
        // hold. An ftp shop comes out empty here, so it counts as no shop.
        s.shopOrigin = tessavo::net::OriginOfUrl(c.shop);
        s.relationOrigin = tessavo::net::OriginOfUrl(c.relation);
        TDataModuleHTTP module(s);
        EXPECT_EQ(module.SendsCredentialsTo(c.url), c.key) << c.shop << " | " << c.relation << " -> " << c.url;
    }
}

// The host comes back in lower case without user name or port, and an IPv6 address keeps its
// brackets. An address with no scheme gives nothing, whereas OriginOfUrl takes it as http.
TEST(HostOfUrl, Forms) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Shop.Example.com/api", "shop.example.com"},
        {"https://key@shop.example.com:8443/a?b", "shop.example.com"},
        {"http://[::1]:80/", "[::1]"},
        {"shop.example.com/api", ""},
        {"http://", ""},
    };
    for (auto [url, host] : cases) EXPECT_EQ(tessavo::net::HostOfUrl(url), host) << url;
}

TEST(OriginOfUrl, Forms) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Shop.Example.com/api", "http://shop.example.com:80"},
        {"HTTPS://key@shop.example.com:8443/a?b", "https://shop.example.com:8443"},
        {"https://shop.example.com?x=1", "https://shop.example.com:443"},
        {"http://[::1]/", "http://[::1]:80"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"shop.example.com:81/api", "http://shop.example.com:81"},
        {"http://", ""},
        {"http://host:0/", ""},
        {"http://host:65536/", ""},
        {"http://host:8o/", ""},
        {"http://[::1/", ""},
        {"http://[::1]x/", ""},
        {"ftp://host/", ""},
        {"javascript://host/", ""},
    };
    for (auto [url, origin] : cases) EXPECT_EQ(tessavo::net::OriginOfUrl(url), origin) << url;
}

}  // namespace
