// settings.ini is the user's, but may come from anywhere: the typed readers
// on top of the INI parser (network and download limits, proxy, shop) must
// read any file into values that are usable as they stand. Limits and time-outs
// are never negative, a proxy port is a port, the shop's access key is one
// that can travel in a header, and an origin or address let through is in its
// normal form, so that reading it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "net/DataModuleHTTP.h"
#include "net/NetSettings.h"
#include "net/ProxySettings.h"
#include "reports/ShopSettings.h"

namespace {

bool Limits(const tessavo::net::TransferLimits& l) { return l.maxBytes >= 0 && l.timeLimitSec >= 0; }

bool Origin(const std::string& origin) {
    return origin.empty() || tessavo::net::OriginOfUrl(origin) == origin;
}

bool Address(const std::string& address) {
    if (address.empty()) return true;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F) return false;
    return tessavo::reports::NormaliseShopAddress(address) == address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool noEnvironment = [] {
        // The proxy reader falls back to the environment: keep it out.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        return true;
    }();
    (void)noEnvironment;
    const auto file = tessavo::fuzz::Folder() / "settings.ini";
    tessavo::fuzz::Write(file, data, size);

    const tessavo::net::NetworkSettings net = tessavo::net::ReadNetworkSettings(file);
    if (net.connectTimeoutMs <= 0 || net.minimumRate < 0 || net.minimumRateTimeSec < 0 || !Limits(net.page) ||
        !Limits(net.database) || !Limits(net.model) || !Limits(net.archive) || !Limits(net.picture))
        __builtin_trap();

    const tessavo::net::ProxySettings proxy = tessavo::net::ReadProxySettings(file);
    if (proxy.port < 0 || proxy.port > 65535 || proxy.fromEnvironment) __builtin_trap();
    if (!proxy.host.empty() && (proxy.host.front() == ' ' || proxy.host.back() == ' ')) __builtin_trap();
    const tessavo::net::ProxySettings parsed = tessavo::net::ParseProxyAddress(proxy.host);
    if (parsed.port < 0 || parsed.port > 65535) __builtin_trap();

    const tessavo::net::ShopAccessSettings access = tessavo::net::ReadShopAccessSettings(file);
    if (access.accessKey.empty()) __builtin_trap();
    for (unsigned char c : access.accessKey)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) __builtin_trap();
    if (!Origin(access.shopOrigin) || !Origin(access.relationOrigin)) __builtin_trap();
    // No shop, no key anywhere; the key never goes down to plain http from an https shop.
    const auto origins = access.KeyOrigins();
    if (access.shopOrigin.empty() != origins.empty()) __builtin_trap();
    for (const std::string& o : origins)
        if (o.rfind("http://", 0) == 0 && access.shopOrigin.rfind("https://", 0) == 0) __builtin_trap();

    const tessavo::reports::ShopSettings shop = tessavo::reports::ReadShopSettings(file);
    if (!Address(shop.shopAddress) || !Address(shop.relationAddress)) __builtin_trap();
    if (shop.timeoutMs < 1000 || shop.timeoutMs > 3600 * 1000L || shop.accessKey != access.accessKey) __builtin_trap();
    if (tessavo::net::OriginOfUrl(shop.shopAddress) != access.shopOrigin) __builtin_trap();
    return 0;
}
