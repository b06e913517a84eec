#pragma once
// Settings of the download module kept in settings.ini (the catalogue
// server's own address is catalogue/CatalogueServer.h):
//
//   [Network]
//   Offline=0                     1: start working offline (no connection)
//   StallTimeout=120              seconds without a byte before a transfer fails
//   ConnectTimeout=30000          milliseconds to set up a connection
#include <filesystem>
#include <string>

namespace tessavo::net {

struct NetworkSettings {
    bool offline = false;
    long stallTimeoutSec = 120;
    long connectTimeoutMs = 30000;
};

// Missing keys keep the defaults above.
NetworkSettings ReadNetworkSettings(const std::filesystem::path& settingsFile);
NetworkSettings ReadNetworkSettings();

}  // namespace tessavo::net
