#pragma once
// Settings of the network side kept in settings.ini:
//
//   [CatalogueServer]             the server of the catalogue configuration page
//   Scheme=http                   http or https
//   Host=127.0.0.1
//   Port=8000                     0: the scheme's default
//   BasePath=                     path below the host, e.g. /tiles
//   ConfigPage=config.php         fetched from BasePath + "/config/" + ConfigPage
//
//   [Network]
//   Offline=0                     1: start working offline (no connection)
//   StallTimeout=120              seconds without a byte before a transfer fails
//   ConnectTimeout=30000          milliseconds to set up a connection
#include <filesystem>
#include <string>

namespace tessavo::net {

struct CatalogueServerSettings {
    std::string scheme = "http";
    std::string host = "127.0.0.1";
    int port = 8000;
    std::string basePath;
    std::string configPage = "config.php";

    // scheme "://" host [":" port] basePath, without a trailing "/": the host
    // argument of LoadCatalogueConfiguration.
    std::string ServerRoot() const;
    // The path argument: "/config/".
    static constexpr const char* kConfigPath = "/config/";
};

struct NetworkSettings {
    bool offline = false;
    long stallTimeoutSec = 120;
    long connectTimeoutMs = 30000;
};

// Missing keys keep the defaults above; an unusable scheme or port too.
CatalogueServerSettings ReadCatalogueServerSettings(const std::filesystem::path& settingsFile);
CatalogueServerSettings ReadCatalogueServerSettings();
NetworkSettings ReadNetworkSettings(const std::filesystem::path& settingsFile);
NetworkSettings ReadNetworkSettings();

}  // namespace tessavo::net
