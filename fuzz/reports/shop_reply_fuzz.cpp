// The shop's replies come from outside: any bytes must give an id text or
// nothing, and only a plain positive number may ever become an id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reports/ShopXml.h"

namespace {

void Check(const std::string& text) {
    const auto id = tessavo::reports::ParseShopId(text);
    if (!id) return;
    if (*id <= 0) std::abort();
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\r' && c != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    Check(tessavo::reports::ReadProductIdFromReply(reply));
    Check(tessavo::reports::ReadCartIdFromReply(reply));
    return 0;
}
