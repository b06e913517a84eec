// The catalogue configuration page comes from the server: any text must give
// a list or a clear error, and no catalogue folder may leave the cache folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/ListaBaz.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TListaBaz list;
    try {
        ReadCatalogueConfiguration(list, tessavo::platform::IniFile::FromText(text));
    } catch (const CatalogueConfigurationError&) {
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& dir = list.Item(i)->LocalDir;
        if (!dir.empty() && dir.front() == '/') std::abort();
        size_t pos = 0;
        while (pos < dir.size()) {
            size_t next = dir.find('/', pos);
            if (next == std::string::npos) next = dir.size();
            if (dir.compare(pos, next - pos, "..") == 0) std::abort();
            pos = next + 1;
        }
    }
    return 0;
}
