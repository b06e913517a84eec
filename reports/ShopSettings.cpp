/*
 * Fills a ShopSettings from an ini file, leaving the struct's defaults where the file gives
 * nothing usable.
 */
#include "reports/ShopSettings.h"

#include <algorithm>
#include <cctype>

#include "net/DataModuleHTTP.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::reports {

std::string NormaliseShopAddress(const std::string& text) { return tessavo::net::NormaliseShopAddress(text); }

ShopSettings ReadShopSettings(const std::filesystem::path& settingsFile) {
    ShopSettings s;
    s.accessKey = tessavo::net::ReadShopAccessSettings(settingsFile).accessKey;
    // The access key is read before this test, so an empty path still goes through net's reader.
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    s.shopAddress = NormaliseShopAddress(ini.ReadString("Shop", "Address", ""));
    s.relationAddress = NormaliseShopAddress(ini.ReadString("Shop", "RelationAddress", ""));
    const int seconds = ini.ReadInteger("Shop", "TimeoutSeconds", 30);
    // Outside 1 to 3600 seconds the default of 30000 ms stays; 45 gives 45000.
    if (seconds > 0 && seconds <= 3600) s.timeoutMs = seconds * 1000L;
    return s;
}

ShopSettings ReadShopSettings() { return ReadShopSettings(tessavo::platform::SettingsFilePath()); }

}  // namespace tessavo::reports
