// The whole-file check of a downloaded tag-format database
// (catalogue/DatabaseCheck.h) on any bytes. The first input byte says what
// the rest is: 0, the download as it came; anything else, a text that the
// target compresses itself, so that a run reaches the inflated text as
// easily as the gzip framing. Where the text is known, the answer is: whole
// exactly when it is within the bound and ends with the closing tag. A
// smaller bound never passes more, and a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/DatabaseCheck.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "fuzz/support/fuzz_files.h"

namespace {

constexpr std::size_t kSmallBound = 512;

bool EndsWithClosingTag(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\0'))
        text.remove_suffix(1);
    return text.ends_with("</DATABASE>");
}

bool LooksCompressed(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool ours = data[0] != 0;
    const std::string download = ours ? tessavo::testing::FlatTextWriter::Gzip(rest) : rest;
    const auto file = tessavo::fuzz::Folder() / "elements.db.temp";
    tessavo::fuzz::Write(file, reinterpret_cast<const std::uint8_t*>(download.data()), download.size());

    std::string why, whySmall;
    const bool whole = IsWholeTagDatabase(file, &why);
    const bool wholeSmall = IsWholeTagDatabase(file, &whySmall, kSmallBound);
    if (whole != why.empty() || wholeSmall != whySmall.empty()) __builtin_trap();
    if (wholeSmall && !whole) __builtin_trap();

    // The text is known when the target compressed it, or when the download
    // is plain (read as it stands); the check keeps the last 4 KB of it.
    const bool known = ours || !LooksCompressed(rest);
    if (known && rest.size() <= 4096) {
        const bool closed = EndsWithClosingTag(rest);
        if (whole != closed) __builtin_trap();
        if (wholeSmall != (closed && rest.size() <= kSmallBound)) __builtin_trap();
    }
    return 0;
}
