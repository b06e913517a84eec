#pragma once
// The proxy server of the download clients. The program keeps it in
// settings.ini, section "PROXY", keys "server" (host as typed) and "port";
// when neither is set the environment (http_proxy, https_proxy, no_proxy)
// gives the proxy instead.
#include <filesystem>
#include <string>

namespace tessavo::net {

struct ProxySettings {
    std::string host;         // empty: no proxy
    int port = 0;
    std::string noProxy;      // hosts that bypass the proxy (from no_proxy)
    std::string userInfo;     // "user:password" from a proxy address; never shown
    bool fromEnvironment = false;
};

inline constexpr const char* kProxySection = "PROXY";

// Reads settings.ini; when the host (without blanks) is empty and the port is
// 0 there, reads the environment. Missing files, sections or keys and
// unparsable ports give no proxy (or keep what was read).
ProxySettings ReadProxySettings(const std::filesystem::path& settingsFile);
ProxySettings ReadProxySettings();  // the program's settings.ini

// The proxy of the environment: http_proxy (or HTTP_PROXY), else https_proxy
// (or HTTPS_PROXY); no_proxy (or NO_PROXY) as the bypass list.
ProxySettings ProxyFromEnvironment();

// "[scheme://][user:password@]host[:port][/...]" -> host, port (0 when absent
// or not a number) and user info.
ProxySettings ParseProxyAddress(const std::string& value);

// Stores the host exactly as typed and the port (as the dialog confirms them).
bool WriteProxySettings(const std::filesystem::path& settingsFile, const std::string& server, int port);
bool WriteProxySettings(const std::string& server, int port);

}  // namespace tessavo::net
