// The catalogue configuration page comes from the server: any text must give
// a list or a clear error, and no catalogue folder may leave the cache folder.
// A list that is given holds the catalogues the page counts, each with a
// name, a host and a folder no other catalogue has; the page then also
// passes as one to keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "catalogue/ListaBaz.h"
#include "platform/codepage/NoCase.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TListaBaz list;
    try {
        ReadCatalogueConfiguration(list, tessavo::platform::IniFile::FromText(text));
    } catch (const CatalogueConfigurationError&) {
        return 0;
    }
    const auto page = tessavo::platform::IniFile::FromText(text);
    if (!IsCatalogueConfiguration(page) || list.Count() != page.ReadInteger("MAIN", "COUNT", 0)) std::abort();
    std::set<std::string> folders;
    for (int i = 0; i < list.Count(); ++i) {
        const TParametryBaz* c = list.Item(i);
        if (c->Name.empty() || c->Host.empty() || c->LocalDir == list.LocalMainDir ||
            !folders.insert(tessavo::platform::LowerAscii(c->LocalDir)).second)
            std::abort();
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
