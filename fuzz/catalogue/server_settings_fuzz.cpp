// The catalogue server's address as settings.ini gives it
// (catalogue/CatalogueServer.h), from any file: the settings read are usable
// as they stand. The scheme is http or https, the host a plain host name,
// the port a port, the base path empty or a path of its own, and the
// configuration page (also the name of its copy in the cache) a plain file
// name that stays in its folder; the server root is built from them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogue/CatalogueServer.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path file = tessavo::fuzz::Folder() / "settings.ini";
    tessavo::fuzz::Write(file, data, size);
    const tessavo::catalogue::CatalogueServerSettings s = tessavo::catalogue::ReadCatalogueServerSettings(file);

    if (s.scheme != "http" && s.scheme != "https") __builtin_trap();
    if (s.host.empty()) __builtin_trap();
    for (unsigned char c : s.host)
        if (c <= 0x20 || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\') __builtin_trap();
    if (s.port < 0 || s.port > 65535) __builtin_trap();
    if (!s.basePath.empty() && (s.basePath.front() != '/' || s.basePath.back() == '/')) __builtin_trap();

    const std::string& page = s.configPage;
    if (page.empty() || page == "." || page == ".." || page.find_first_of("/\\") != std::string::npos)
        __builtin_trap();
    const fs::path cache = tessavo::fuzz::Folder() / "cache";
    if (!tessavo::fuzz::Inside(cache / page, cache)) __builtin_trap();

    const std::string root = s.ServerRoot();
    if (root.rfind(s.scheme + "://" + s.host, 0) != 0 || (!s.basePath.empty() && !root.ends_with(s.basePath)))
        __builtin_trap();
    return 0;
}
