#include "geometry/GlobalClasses/FileLoader.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace {

constexpr unsigned kChunk = 0x40000;  // 262,144 bytes per read

}  // namespace

std::unique_ptr<TMemoryStream> LoadFileToMemoryStream(const std::filesystem::path& file, TLoadFileStatus* status) {
    return LoadFileToMemoryStream(file, status, kLoadFileCap);
}

std::unique_ptr<TMemoryStream> LoadFileToMemoryStream(const std::filesystem::path& file, TLoadFileStatus* status,
                                                      std::int64_t cap) {
    auto stream = std::make_unique<TMemoryStream>();
    TLoadFileStatus result = TLoadFileStatus::Ok;
    cap = std::max<std::int64_t>(cap, 0);

    // gzopen reads gzip data decompressed and anything else unchanged.
    gzFile gz = gzopen(file.c_str(), "rb");
    if (!gz) {
        result = TLoadFileStatus::NotFound;
    } else {
        std::vector<char> buffer(kChunk);
        std::int64_t total = 0;
        for (;;) {
            // One byte more than the cap allows tells a file of exactly the
            // cap from a larger one.
            std::int64_t want = std::min<std::int64_t>(kChunk, cap + 1 - total);
            int n = gzread(gz, buffer.data(), static_cast<unsigned>(want));
            if (n < 0) {
                result = TLoadFileStatus::ReadError;
                break;
            }
            if (n == 0) break;
            total += n;
            if (total > cap) {
                result = TLoadFileStatus::TooLarge;
                break;
            }
            stream->WriteBuffer(buffer.data(), static_cast<std::size_t>(n));
        }
        // gzclose reports a damaged trailer (wrong CRC or length) that the
        // last read did not.
        int closed = gzclose(gz);
        if (result == TLoadFileStatus::Ok && closed != Z_OK) result = TLoadFileStatus::ReadError;
    }
    if (result != TLoadFileStatus::Ok) stream->Clear();
    if (status) *status = result;
    return stream;
}
