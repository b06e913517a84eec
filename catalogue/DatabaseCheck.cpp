/*
 * Streams a database file through zlib in 64 KiB pieces, keeping only a running size and a short
 * tail. The size is tested during the reading, zlib's error state after it, and the closing tag
 * last. The first failure ends the check with its reason.
 */
#include "catalogue/DatabaseCheck.h"

#include <zlib.h>

#include <string_view>
#include <vector>

namespace {

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool IsWholeTagDatabase(const std::filesystem::path& file, std::string* why, std::size_t maxText) {
    static constexpr std::string_view kClosing = "</DATABASE>";
    // gzopen reads a plain file as it is, and checks a gzip file's trailer.
    gzFile in = gzopen(file.c_str(), "rb");
    if (!in) return Fail(why, "the database file cannot be read");
    std::vector<char> buffer(1 << 16);
    std::string tail;  // the last bytes read, enough for the closing tag and what follows it
    std::size_t total = 0;
    bool ok = true;
    for (;;) {
        const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > maxText) {
            gzclose(in);
            return Fail(why, "the database text is longer than the reader takes");
        }
        tail.append(buffer.data(), static_cast<std::size_t>(n));
        // Joining before trimming keeps a tag split between two reads whole: 4096 kept plus 65536
        // new bytes lose their first 65536.
        if (tail.size() > 4096) tail.erase(0, tail.size() - 4096);
    }
    // A gzip stream cut short can end with a plain 0 from gzread, so the error state is asked too,
    // before gzclose frees it.
    int error = Z_OK;
    gzerror(in, &error);
    gzclose(in);
    if (!ok || (error != Z_OK && error != Z_STREAM_END))
        return Fail(why, "the compressed database is cut short or damaged");
    std::string_view text(tail);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\0'))
        text.remove_suffix(1);
    if (text.size() < kClosing.size() || text.substr(text.size() - kClosing.size()) != kClosing)
        return Fail(why, "the database text does not end with its closing tag");
    return true;
}
