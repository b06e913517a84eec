#include "reports/ShopSettings.h"

#include <algorithm>
#include <cctype>

#include "net/DataModuleHTTP.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::reports {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string NormaliseShopAddress(const std::string& text) {
    std::string address = Trim(text);
    if (address.empty()) return {};
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) {
        address = "http://" + address;
    } else {
        const std::string name = Lower(address.substr(0, scheme));
        if (name != "http" && name != "https") return {};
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

ShopSettings ReadShopSettings(const std::filesystem::path& settingsFile) {
    ShopSettings s;
    s.accessKey = tessavo::net::ReadShopAccessSettings(settingsFile).accessKey;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    s.shopAddress = NormaliseShopAddress(ini.ReadString("Shop", "Address", ""));
    s.relationAddress = NormaliseShopAddress(ini.ReadString("Shop", "RelationAddress", ""));
    const int seconds = ini.ReadInteger("Shop", "TimeoutSeconds", 30);
    if (seconds > 0 && seconds <= 3600) s.timeoutMs = seconds * 1000L;
    return s;
}

ShopSettings ReadShopSettings() { return ReadShopSettings(tessavo::platform::SettingsFilePath()); }

}  // namespace tessavo::reports
