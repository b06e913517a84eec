// Unpacking a downloaded model (net/ModelUnpack.h) from any bytes. The first
// input byte says what the rest is: 0, the download as it came; anything
// else, a model that the target compresses itself, so that a run reaches the
// content behind the gzip framing as easily as the framing. An unpacked model
// starts like one, stays within the limit, and is what the bytes inflate to.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "net/ModelUnpack.h"
#include "platform/files/ReplaceFile.h"

namespace {

// Small, so that "too large" is reached too.
constexpr std::int64_t kLimit = 1 << 16;

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) __builtin_trap();
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) __builtin_trap();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tessavo::net::UnpackResult;
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool ours = data[0] != 0;
    const std::string download = ours ? Gzip(rest) : rest;

    const auto folder = tessavo::fuzz::FreshFolder("model");
    const auto compressed = folder / "m.dwx.download";
    tessavo::fuzz::Write(compressed, reinterpret_cast<const std::uint8_t*>(download.data()), download.size());
    tessavo::platform::TempFileBeside out(folder / "m.dwx", "download");
    if (!out.ok()) __builtin_trap();
    const UnpackResult result = tessavo::net::UnpackModelInto(compressed, out, kLimit);
    if (!out.Close()) __builtin_trap();
    const std::string unpacked = ReadAll(out.path());

    if (result == UnpackResult::WriteFailed) __builtin_trap();  // a private file that takes a few kilobytes
    if (result == UnpackResult::Ok &&
        (!tessavo::net::HasDwxMagic(unpacked.data(), unpacked.size()) ||
         static_cast<std::int64_t>(unpacked.size()) > kLimit))
        __builtin_trap();
    if (ours) {
        // The model itself is known: it unpacks whole exactly when it is one
        // and fits, and then byte for byte.
        const bool model = tessavo::net::HasDwxMagic(rest.data(), rest.size());
        const bool fits = static_cast<std::int64_t>(rest.size()) <= kLimit;
        const UnpackResult expected = !model ? UnpackResult::NotAModel
                                      : fits ? UnpackResult::Ok
                                             : UnpackResult::TooLarge;
        if (result != expected) __builtin_trap();
        if (result == UnpackResult::Ok && unpacked != rest) __builtin_trap();
    }
    return 0;
}
