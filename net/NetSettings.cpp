/*
 * Lays the values of settings.ini over the defaults a fresh NetworkSettings starts with, passing
 * the current value as the fallback of each read. The result is a plain value with no link to the
 * file, so later edits need another read. LimitsFor then picks one kind's limits from it, and
 * LongestTimeLimitSec reduces them to one bound.
 */
#include "net/NetSettings.h"

#include <algorithm>

#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::net {

namespace {
constexpr const char* kNetworkSection = "Network";
constexpr const char* kDownloadsSection = "Downloads";

void ReadLimits(const tessavo::platform::IniFile& ini, const std::string& kind, TransferLimits& limits) {
    const int mb = ini.ReadInteger(kDownloadsSection, kind + "MaxMB", static_cast<int>(limits.maxBytes >> 20));
    // Widened before the shift: 2048 MB is 2^31 bytes, too much for a 32-bit int. 0 passes as "no
    // limit"; a negative number keeps the default.
    if (mb >= 0) limits.maxBytes = static_cast<std::int64_t>(mb) << 20;
    const int seconds = ini.ReadInteger(kDownloadsSection, kind + "TimeLimit", static_cast<int>(limits.timeLimitSec));
    if (seconds >= 0) limits.timeLimitSec = seconds;
}
}  // namespace

const TransferLimits& NetworkSettings::LimitsFor(TDownloadKind kind) const {
    switch (kind) {
    case TDownloadKind::Page: return page;
    case TDownloadKind::Model: return model;
    case TDownloadKind::Archive: return archive;
    case TDownloadKind::Picture: return picture;
    case TDownloadKind::Database:
    // ByName reaching here unresolved gets the database limits, by default the largest.
    case TDownloadKind::ByName: break;
    }
    return database;
}

long NetworkSettings::LongestTimeLimitSec() const {
    long longest = 0;
    for (const TransferLimits* l : {&page, &database, &model, &archive, &picture}) {
        // No limit outranks any number, so one 0 decides the answer; the defaults give 3600.
        if (l->timeLimitSec == 0) return 0;
        longest = std::max(longest, l->timeLimitSec);
    }
    return longest;
}

NetworkSettings ReadNetworkSettings(const std::filesystem::path& settingsFile) {
    NetworkSettings s;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    s.offline = ini.ReadBool(kNetworkSection, "Offline", s.offline);
    const int connect = ini.ReadInteger(kNetworkSection, "ConnectTimeout", static_cast<int>(s.connectTimeoutMs));
    // Unlike the rate keys below, 0 is refused here and leaves 30000.
    if (connect > 0) s.connectTimeoutMs = connect;
    const int rate = ini.ReadInteger(kNetworkSection, "MinimumRate", static_cast<int>(s.minimumRate));
    if (rate >= 0) s.minimumRate = rate;
    const int rateTime = ini.ReadInteger(kNetworkSection, "MinimumRateTime", static_cast<int>(s.minimumRateTimeSec));
    if (rateTime >= 0) s.minimumRateTimeSec = rateTime;
    ReadLimits(ini, "Page", s.page);
    ReadLimits(ini, "Database", s.database);
    ReadLimits(ini, "Model", s.model);
    ReadLimits(ini, "Archive", s.archive);
    ReadLimits(ini, "Picture", s.picture);
    return s;
}

NetworkSettings ReadNetworkSettings() { return ReadNetworkSettings(tessavo::platform::SettingsFilePath()); }

}  // namespace tessavo::net
