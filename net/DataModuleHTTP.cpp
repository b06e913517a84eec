#include "net/DataModuleHTTP.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "platform/codepage/NoCase.h"
#include "platform/http/WebScheme.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

TDataModuleHTTP* DataModuleHTTP = nullptr;

namespace tessavo::net {

namespace {

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A key that could not travel in a user name field unchanged is refused.
bool UsableKey(const std::string& key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::string NormaliseShopAddress(const std::string& text) {
    std::string address = Trim(text);
    if (address.empty()) return {};
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) {
        address = "http://" + address;
    } else {
        const std::string name = tessavo::platform::LowerAscii(address.substr(0, scheme));
        if (!tessavo::platform::IsWebScheme(name)) return {};
        address = name + address.substr(scheme);
    }
    while (address.size() > 8 && address.back() == '/') address.pop_back();
    const std::string rest = address.substr(address.find("://") + 3);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string::npos) return {};
    if (rest.find_first_of("?#") != std::string::npos) return {};
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F) return {};
    return address;
}

ShopAccessSettings ReadShopAccessSettings(const std::filesystem::path& settingsFile) {
    ShopAccessSettings s;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    const std::string key = Trim(ini.ReadString("Shop", "AccessKey", ""));
    if (UsableKey(key)) s.accessKey = key;
    s.shopOrigin = OriginOfUrl(NormaliseShopAddress(ini.ReadString("Shop", "Address", "")));
    s.relationOrigin = OriginOfUrl(NormaliseShopAddress(ini.ReadString("Shop", "RelationAddress", "")));
    return s;
}

ShopAccessSettings ReadShopAccessSettings() { return ReadShopAccessSettings(tessavo::platform::SettingsFilePath()); }

std::string HostOfUrl(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    std::string rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        return close == std::string::npos ? std::string() : tessavo::platform::LowerAscii(rest.substr(0, close + 1));
    }
    return tessavo::platform::LowerAscii(rest.substr(0, rest.find(':')));
}

std::string OriginOfUrl(const std::string& url) {
    std::string scheme = "http";
    std::string rest = url;
    const auto mark = url.find("://");
    if (mark != std::string::npos) {
        scheme = tessavo::platform::LowerAscii(url.substr(0, mark));
        rest = url.substr(mark + 3);
    }
    if (!tessavo::platform::IsWebScheme(scheme)) return {};
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return {};
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (host.empty()) return {};
    for (unsigned char c : host)
        if (c <= 0x20 || c >= 0x7F) return {};
    if (port.empty()) {
        port = scheme == "https" ? "443" : "80";
    } else {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return {};
        const long number = std::stol(port);
        if (number < 1 || number > 65535) return {};
        port = std::to_string(number);  // "080" is port 80
    }
    return scheme + "://" + tessavo::platform::LowerAscii(host) + ":" + port;
}

std::vector<std::string> ShopAccessSettings::KeyOrigins() const {
    std::vector<std::string> origins;
    if (shopOrigin.empty()) return origins;
    origins.push_back(shopOrigin);
    // A shop on https must not have its key read off the wire on the way to
    // a relation service on plain http.
    const bool shopSecure = shopOrigin.rfind("https://", 0) == 0;
    const bool relationSecure = relationOrigin.rfind("https://", 0) == 0;
    if (!relationOrigin.empty() && (relationSecure || !shopSecure)) origins.push_back(relationOrigin);
    return origins;
}

}  // namespace tessavo::net

TDataModuleHTTP::TDataModuleHTTP() : TDataModuleHTTP(tessavo::net::ReadShopAccessSettings()) {}

TDataModuleHTTP::TDataModuleHTTP(const tessavo::net::ShopAccessSettings& settings)
    : keyOrigins_(settings.KeyOrigins()), accessKey_(settings.accessKey) {
    auto& o = HTTP.options();
    o.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    o.accept = "text/html, */*";
    o.followRedirects = true;
    o.cookies = true;
    o.proxy = {};  // no proxy, and the environment's is not used either
    // The key joins a request only in Perform, and only for the key's origins.
    o.basicAuth = false;
    o.userName.clear();
    o.password.clear();
    if (!DataModuleHTTP) DataModuleHTTP = this;
}

TDataModuleHTTP::~TDataModuleHTTP() {
    if (DataModuleHTTP == this) DataModuleHTTP = nullptr;
}

bool TDataModuleHTTP::SendsCredentialsTo(const std::string& url) const {
    const std::string origin = tessavo::net::OriginOfUrl(url);
    // An address without a scheme is not one the client would send as the shop's.
    if (origin.empty() || url.find("://") == std::string::npos) return false;
    return std::find(keyOrigins_.begin(), keyOrigins_.end(), origin) != keyOrigins_.end();
}

tessavo::platform::HttpResult TDataModuleHTTP::Perform(const tessavo::platform::HttpRequest& request,
                                                       const tessavo::platform::HttpClient::Sink& sink) {
    auto& o = HTTP.options();
    const bool credentials = SendsCredentialsTo(request.url);
    o.basicAuth = credentials;
    o.userName = credentials ? accessKey_ : std::string();
    auto result = HTTP.perform(request, sink);
    o.basicAuth = false;
    o.userName.clear();
    return result;
}

tessavo::platform::HttpResult TDataModuleHTTP::Get(const std::string& url, std::ostream& out,
                                                   const std::string& contentType) {
    tessavo::platform::HttpRequest request;
    request.url = url;
    if (!contentType.empty()) request.headers.emplace_back("Content-Type", contentType);
    return Perform(request, [&out](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    });
}

tessavo::platform::HttpResult TDataModuleHTTP::Post(const std::string& url, const tessavo::platform::MultipartForm& form,
                                                    std::ostream& out) {
    tessavo::platform::HttpRequest request;
    request.url = url;
    request.method = tessavo::platform::HttpRequest::Method::Post;
    request.form = &form;
    return Perform(request, [&out](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    });
}
