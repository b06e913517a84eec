#include "net/NetSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::net {

namespace {
constexpr const char* kNetworkSection = "Network";
}  // namespace

NetworkSettings ReadNetworkSettings(const std::filesystem::path& settingsFile) {
    NetworkSettings s;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    s.offline = ini.ReadBool(kNetworkSection, "Offline", s.offline);
    const int stall = ini.ReadInteger(kNetworkSection, "StallTimeout", static_cast<int>(s.stallTimeoutSec));
    if (stall >= 0) s.stallTimeoutSec = stall;
    const int connect = ini.ReadInteger(kNetworkSection, "ConnectTimeout", static_cast<int>(s.connectTimeoutMs));
    if (connect > 0) s.connectTimeoutMs = connect;
    return s;
}

NetworkSettings ReadNetworkSettings() { return ReadNetworkSettings(tessavo::platform::SettingsFilePath()); }

}  // namespace tessavo::net
