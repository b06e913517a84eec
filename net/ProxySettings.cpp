#include "net/ProxySettings.h"

#include <cstdlib>

#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::net {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A decimal port, 0 when the text is not a whole number in range.
int ParsePort(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 5) return 0;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : 0;
}

std::string Env(const char* lower, const char* upper) {
    if (const char* v = std::getenv(lower); v && *v) return v;
    if (const char* v = std::getenv(upper); v && *v) return v;
    return {};
}

}  // namespace

ProxySettings ParseProxyAddress(const std::string& value) {
    ProxySettings out;
    std::string rest = Trim(value);
    if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    if (auto slash = rest.find('/'); slash != std::string::npos) rest = rest.substr(0, slash);
    if (auto at = rest.rfind('@'); at != std::string::npos) {
        out.userInfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
    }
    // "[v6::addr]:port" keeps its brackets in the host.
    std::string::size_type colon = std::string::npos;
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':') colon = close + 1;
    } else {
        colon = rest.rfind(':');
    }
    if (colon != std::string::npos) {
        out.port = ParsePort(rest.substr(colon + 1));
        rest = rest.substr(0, colon);
    }
    out.host = rest;
    return out;
}

ProxySettings ProxyFromEnvironment() {
    std::string address = Env("http_proxy", "HTTP_PROXY");
    if (address.empty()) address = Env("https_proxy", "HTTPS_PROXY");
    if (address.empty()) return {};
    ProxySettings out = ParseProxyAddress(address);
    out.noProxy = Env("no_proxy", "NO_PROXY");
    out.fromEnvironment = true;
    return out;
}

ProxySettings ReadProxySettings(const std::filesystem::path& settingsFile) {
    ProxySettings out;
    if (!settingsFile.empty()) {
        tessavo::platform::IniFile ini(settingsFile);
        if (ini.ValueExists(kProxySection, "server")) out.host = ini.ReadString(kProxySection, "server");
        if (ini.ValueExists(kProxySection, "port")) out.port = ini.ReadInteger(kProxySection, "port", 0);
        if (out.port < 0 || out.port > 65535) out.port = 0;
    }
    if (Trim(out.host).empty() && out.port == 0) return ProxyFromEnvironment();
    out.host = Trim(out.host);
    return out;
}

ProxySettings ReadProxySettings() { return ReadProxySettings(tessavo::platform::SettingsFilePath()); }

bool WriteProxySettings(const std::filesystem::path& settingsFile, const std::string& server, int port) {
    if (settingsFile.empty()) return false;
    tessavo::platform::IniFile ini(settingsFile);
    return ini.WriteString(kProxySection, "server", server) && ini.WriteInteger(kProxySection, "port", port);
}

bool WriteProxySettings(const std::string& server, int port) {
    return WriteProxySettings(tessavo::platform::SettingsFilePath(), server, port);
}

}  // namespace tessavo::net
