/*
 * Inflates a gzip file chunk by chunk into a temporary file, testing the magic on the first chunk
 * and the size limit before each write.
 */
#include "net/ModelUnpack.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/files/ReplaceFile.h"

namespace tessavo::net {

bool HasDwxMagic(const char* bytes, std::size_t size) {
    return size >= 3 && (std::memcmp(bytes, "DWX", 3) == 0 || std::memcmp(bytes, "dwx", 3) == 0);
}

UnpackResult UnpackModelInto(const std::filesystem::path& compressed, tessavo::platform::TempFileBeside& out,
                             std::int64_t maxBytes) {
    gzFile in = gzopen(compressed.c_str(), "rb");
    if (!in) return UnpackResult::NotAModel;
    std::vector<char> buffer(1 << 16);
    std::int64_t total = 0;
    UnpackResult result = UnpackResult::Ok;
    for (;;) {
        const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            result = UnpackResult::NotAModel;
            break;
        }
        if (n == 0) break;
        if (total == 0 && !HasDwxMagic(buffer.data(), static_cast<std::size_t>(n))) {
            result = UnpackResult::NotAModel;
            break;
        }
        total += n;
        // With maxBytes 100000, the first 65536 bytes are written; a full second chunk makes
        // 131072 and none of it is written.
        if (maxBytes > 0 && total > maxBytes) {
            result = UnpackResult::TooLarge;
            break;
        }
        if (!out.Write(buffer.data(), static_cast<std::size_t>(n))) {
            result = UnpackResult::WriteFailed;
            break;
        }
    }
    // A stream cut short can hand over its bytes without a read error, and only gzclose reports
    // it; an earlier failure keeps its own result.
    if (gzclose(in) != Z_OK && result == UnpackResult::Ok) result = UnpackResult::NotAModel;
    // An empty stream leaves the loop before the magic test, so it is refused here.
    if (result == UnpackResult::Ok && total == 0) result = UnpackResult::NotAModel;
    return result;
}

}  // namespace tessavo::net
