// Colour-scheme list reader on arbitrary bytes, and the preview names it
// hands out. Whatever the bytes, every scheme read has its preview name, a
// scheme always has a name, and a preview name that is let through is a plain
// file name that stays in its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/ColorSchemeDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessavo::document::ParsedColorSchemes parsed;
    const bool readable = tessavo::document::ParseColorSchemes(bytes, parsed);
    if (!readable && !parsed.schemes.empty())
        std::abort();
    if (parsed.previewFiles.size() != parsed.schemes.size())
        std::abort();
    for (std::size_t i = 0; i < parsed.schemes.size(); ++i) {
        if (parsed.schemes[i]->name.empty())
            std::abort();
        const std::string safe = tessavo::document::SafePreviewFileName(parsed.previewFiles[i]);
        if (safe == "." || safe == ".." || safe.find_first_of("/\\:") != std::string::npos ||
            safe.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
