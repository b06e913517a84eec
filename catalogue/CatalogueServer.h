#pragma once
// The catalogue server: where the configuration page that lists the
// catalogues is fetched from. Kept in settings.ini:
//
//   [CatalogueServer]
//   Scheme=http                   http or https
//   Host=127.0.0.1
//   Port=8000                     0: the scheme's default
//   BasePath=                     path below the host, e.g. /tiles
//   ConfigPage=config.php         fetched from BasePath + "/config/" + ConfigPage
#include <filesystem>
#include <string>

namespace tessavo::catalogue {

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

// Missing keys keep the defaults above; an unusable scheme, host, port or
// page name too.
CatalogueServerSettings ReadCatalogueServerSettings(const std::filesystem::path& settingsFile);
CatalogueServerSettings ReadCatalogueServerSettings();  // the program's settings.ini

}  // namespace tessavo::catalogue
