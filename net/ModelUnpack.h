#pragma once
// Unpacking a downloaded model. The catalogue server may send a DWX model
// gzip-compressed; the download module stores it decompressed, within the
// same size limit as any model.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tessavo::platform {
class TempFileBeside;
}

namespace tessavo::net {

// Whether bytes start like a DWX model ("DWX" or "dwx").
bool HasDwxMagic(const char* bytes, std::size_t size);

enum class UnpackResult {
    Ok,
    NotAModel,    // not a gzip stream that inflates whole, or it does not hold a DWX model
    TooLarge,     // it inflates to more than maxBytes
    WriteFailed,  // out could not take the bytes
};

// Inflates the gzip file `compressed` into `out`, at most maxBytes of it (0:
// no limit), checking the DWX magic at its start. Stops at the first byte past
// the limit, so a small download that inflates to gigabytes is never held
// or written whole. On anything but Ok, what out holds is to be thrown away.
UnpackResult UnpackModelInto(const std::filesystem::path& compressed, tessavo::platform::TempFileBeside& out,
                             std::int64_t maxBytes);

}  // namespace tessavo::net
