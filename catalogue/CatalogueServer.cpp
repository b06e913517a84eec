/*
 * Reads from an ini file where the catalogue configuration page is fetched from, and joins the
 * parts into a root address. Reading starts from the struct's defaults and replaces scheme, host,
 * port and page only by values that pass a check; the base path is brought into one form, which
 * ServerRoot appends as it is.
 */
#include "catalogue/CatalogueServer.h"

#include "platform/codepage/NoCase.h"
#include "platform/http/WebScheme.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"

namespace tessavo::catalogue {

namespace {
constexpr const char* kServerSection = "CatalogueServer";

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Keeps out characters that would end or split the host part of an address, besides spaces,
// control and non-ASCII bytes.
bool PlainHost(const std::string& host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (c <= 0x20 || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\') return false;
    return true;
}
}  // namespace

std::string CatalogueServerSettings::ServerRoot() const {
    std::string root = scheme + "://" + host;
    // Port 0 adds nothing; 8000 adds ":8000".
    if (port > 0) root += ":" + std::to_string(port);
    return root + basePath;
}

CatalogueServerSettings ReadCatalogueServerSettings(const std::filesystem::path& settingsFile) {
    CatalogueServerSettings s;
    if (settingsFile.empty()) return s;
    tessavo::platform::IniFile ini(settingsFile);
    // Trimmed and lowered before the check, so " HTTP" is tested as "http".
    const std::string scheme =
        tessavo::platform::LowerAscii(Trim(ini.ReadString(kServerSection, "Scheme", s.scheme)));
    if (tessavo::platform::IsWebScheme(scheme)) s.scheme = scheme;
    const std::string host = Trim(ini.ReadString(kServerSection, "Host", s.host));
    if (PlainHost(host)) s.host = host;
    const int port = ini.ReadInteger(kServerSection, "Port", s.port);
    if (port >= 0 && port <= 65535) s.port = port;
    // "tiles//" becomes "/tiles" and "/" becomes empty, so a path joined after it needs just its
    // own leading slash.
    std::string base = Trim(ini.ReadString(kServerSection, "BasePath", s.basePath));
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.empty() && base.front() != '/') base.insert(base.begin(), '/');
    s.basePath = base;
    const std::string page = Trim(ini.ReadString(kServerSection, "ConfigPage", s.configPage));
    // The page name is also the local file name: a plain name only.
    if (!page.empty() && page.find_first_of("/\\") == std::string::npos && page != "." && page != "..")
        s.configPage = page;
    return s;
}

CatalogueServerSettings ReadCatalogueServerSettings() {
    return ReadCatalogueServerSettings(tessavo::platform::SettingsFilePath());
}

}  // namespace tessavo::catalogue
