#include <gtest/gtest.h>

#include "net/NetModule.h"
#include "net/ProxySettings.h"
#include "tests/net/net_fixture.h"

using tessavo::net::ReadProxySettings;
using tessavo::test::ScopedEnv;
using tessavo::test::writeFile;

namespace {

class ProxySettingsTest : public ::testing::Test, public tessavo::test::CatalogueServerFixture {
protected:
    std::filesystem::path Settings() const { return dir_ / "config" / "tessavo" / "settings.ini"; }
};

TEST_F(ProxySettingsTest, SettingsFileFirstThenTheEnvironment) {
    struct Case {
        const char* what;
        const char* ini;  // null: no settings file
        const char* httpProxy;
        const char* httpsProxy;
        const char* noProxy;
        std::string host;
        int port;
        std::string bypass;
        bool fromEnvironment;
    };
    const Case cases[] = {
        {"settings win", "[PROXY]\nserver=proxy.lan\nport=3128\n", "http://env:1", "", "", "proxy.lan", 3128, "", false},
        {"only a port: no fall-back", "[proxy]\nPort=8080\n", "http://env:1", "", "", "", 8080, "", false},
        {"blank server, port 0", "[PROXY]\nserver=  \nport=0\n", "http://env.lan:8888/", "", "localhost", "env.lan",
         8888, "localhost", true},
        {"no file", nullptr, "user:secret@env.lan:3129", "", "", "env.lan", 3129, "", true},
        {"https_proxy when http_proxy is unset", nullptr, "", "https://tls.lan:443", "", "tls.lan", 443, "", true},
        {"no port", nullptr, "env.lan", "", "", "env.lan", 0, "", true},
        {"port not a number", nullptr, "http://env.lan:x8/", "", "", "env.lan", 0, "", true},
        {"nothing anywhere", "[OTHER]\na=b\n", "", "", "", "", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Settings());
        if (c.ini) writeFile(Settings(), c.ini);
        ScopedEnv http("http_proxy", c.httpProxy), https("https_proxy", c.httpsProxy), no("no_proxy", c.noProxy);
        const auto p = ReadProxySettings();
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.noProxy, c.bypass);
        EXPECT_EQ(p.fromEnvironment, c.fromEnvironment);
    }
    ScopedEnv http("http_proxy", "http://user:secret@env.lan:3129");
    EXPECT_EQ(ReadProxySettings().userInfo, "user:secret");
}

TEST_F(ProxySettingsTest, WrittenSettingsReadBack) {
    writeFile(Settings(), "; mine\n[Other]\nkeep=1\n");
    ASSERT_TRUE(tessavo::net::WriteProxySettings(" proxy.lan ", 3128));
    const auto p = ReadProxySettings();
    EXPECT_EQ(p.host, "proxy.lan");
    EXPECT_EQ(p.port, 3128);
    EXPECT_NE(tessavo::test::readFile(Settings()).find("keep=1"), std::string::npos);
}

// A proxy on loopback answers for a host that does not exist; the module must
// reach the catalogue only through it once the proxy is configured.
TEST_F(ProxySettingsTest, DownloadsGoThroughTheConfiguredProxy) {
    std::atomic<int> proxied{0};
    tessavo::test::LoopbackServer proxy([&](httplib::Server& s) {
        s.Get(".*", [&](const httplib::Request& q, httplib::Response& r) {
            if (q.target.rfind("http://catalogue.invalid/", 0) == 0) ++proxied;
            r.set_content(std::string("PK\x03\x04", 4) + "via proxy", "application/zip");
        });
    });
    catalogue_->Host = "catalogue.invalid";
    catalogue_->RemotePath = "/cat/";

    writeFile(Settings(), "[PROXY]\nserver=127.0.0.1\nport=" + std::to_string(proxy.port()) + "\n");
    module_->LoadProxySettings();
    EXPECT_EQ(module_->ProxyHost(), "127.0.0.1");
    EXPECT_EQ(module_->ProxyPort(), proxy.port());
    ASSERT_TRUE(module_->Download("a.zip", dir_ / "local" / "a.zip", false));
    ASSERT_TRUE(module_->DownloadFrom("catalogue.invalid", "/pict/b.zip", dir_ / "local" / "b.zip"));
    EXPECT_EQ(proxied, 2);

    // From the environment when the settings hold nothing.
    std::filesystem::remove(Settings());
    ScopedEnv env("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    module_->LoadProxySettings();
    ASSERT_TRUE(module_->Download("c.zip", dir_ / "local" / "c.zip", false));
    EXPECT_EQ(proxied, 3);

    // The bypass list sends the loopback catalogue direct.
    ScopedEnv bypass("no_proxy", "127.0.0.1");
    module_->LoadProxySettings();
    catalogue_->Host = server_->hostAndPort();
    ASSERT_TRUE(module_->Download("good.zip", dir_ / "local" / "good.zip", false));
    EXPECT_EQ(proxied, 3);
    EXPECT_EQ(Hits("/cat/good.zip"), 1);
    module_.reset();  // close kept-alive connections to the proxy before it stops
    NetModule = nullptr;
}

}  // namespace
