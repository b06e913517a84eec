#include "net/DataModuleHTTP.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "platform/codepage/NoCase.h"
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

ShopAccessSettings ReadShopAccessSettings(const std::filesystem::path& settingsFile) {
    ShopAccessSettings s;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    const std::string key = Trim(ini.ReadString("Shop", "AccessKey", ""));
    if (UsableKey(key)) s.accessKey = key;
    s.host = tessavo::platform::LowerAscii(Trim(ini.ReadString("Shop", "Host", "")));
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

}  // namespace tessavo::net

TDataModuleHTTP::TDataModuleHTTP() : TDataModuleHTTP(tessavo::net::ReadShopAccessSettings()) {}

TDataModuleHTTP::TDataModuleHTTP(const tessavo::net::ShopAccessSettings& settings)
    : shopHost_(settings.host), accessKey_(settings.accessKey) {
    auto& o = HTTP.options();
    o.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    o.accept = "text/html, */*";
    o.followRedirects = true;
    o.cookies = true;
    o.proxy = {};  // no proxy, and the environment's is not used either
    // The key joins a request only in Perform, and only for the shop's host.
    o.basicAuth = false;
    o.userName.clear();
    o.password.clear();
    if (!DataModuleHTTP) DataModuleHTTP = this;
}

TDataModuleHTTP::~TDataModuleHTTP() {
    if (DataModuleHTTP == this) DataModuleHTTP = nullptr;
}

bool TDataModuleHTTP::SendsCredentialsTo(const std::string& url) const {
    return !shopHost_.empty() && tessavo::net::HostOfUrl(url) == shopHost_;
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
