#pragma once
// Settings of the download module kept in settings.ini (the catalogue
// server's own address is catalogue/CatalogueServer.h):
//
//   [Network]
//   Offline=0              1: start working offline (no connection)
//   ConnectTimeout=30000   milliseconds to set up a connection
//   MinimumRate=256        a transfer slower than this many bytes a second ...
//   MinimumRateTime=60     ... for this many seconds fails (0: no such check)
//
//   [Downloads]            the most one download may bring, and how long it may take
//   PageMaxMB=16           PageTimeLimit=120          the catalogue configuration page
//   DatabaseMaxMB=1024     DatabaseTimeLimit=3600     element and tile databases
//   ModelMaxMB=256         ModelTimeLimit=900         3D models
//   ArchiveMaxMB=256       ArchiveTimeLimit=900       preview archives
//   PictureMaxMB=64        PictureTimeLimit=300       previews, textures, tile pictures
// Time limits are seconds; 0 in either key of a kind means no limit.
#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogue/CatalogueDownloads.h"

namespace tessavo::net {

struct TransferLimits {
    std::int64_t maxBytes = 0;  // 0: no limit
    long timeLimitSec = 0;      // 0: no limit
};

struct NetworkSettings {
    bool offline = false;
    long connectTimeoutMs = 30000;
    long minimumRate = 256;
    long minimumRateTimeSec = 60;
    TransferLimits page{16ll << 20, 120};
    TransferLimits database{1024ll << 20, 3600};
    TransferLimits model{256ll << 20, 900};
    TransferLimits archive{256ll << 20, 900};
    TransferLimits picture{64ll << 20, 300};

    // The limits of a kind (ByName: decide by the local file's name first).
    const TransferLimits& LimitsFor(TDownloadKind kind) const;
    // The longest time limit of any kind, 0 when one of them has none.
    long LongestTimeLimitSec() const;
};

// Missing or unusable keys keep the defaults above.
NetworkSettings ReadNetworkSettings(const std::filesystem::path& settingsFile);
NetworkSettings ReadNetworkSettings();

}  // namespace tessavo::net
