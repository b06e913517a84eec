// Tile pictures as they come from the picture server or the cache: the
// unscrambling pass and the JPEG decoder behind it, then the resampling and
// turning that the textures do. Must never crash or run away with memory.
#include "catalogue/TilePicture.h"
#include "platform/image/Image.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace tp = tessavo::tilepicture;
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // The two passes undo each other (the marker comes back in capitals).
    if (tp::HasScrambleMarker(bytes)) {
        const std::string plain = tp::DescrambleJpeg(bytes);
        std::string expected = bytes;
        expected.replace(6, 4, "ZUQ_");
        if (plain.size() != bytes.size() || tp::ScrambleJpeg(plain) != expected) std::abort();
    }

    // Small limit: the fuzzer should spend its time in the parsers.
    const tp::PictureResult r = tp::DecodePicture(bytes, 1 << 20);
    if (r.ok()) {
        if (r.image.isNull() || r.image.width() <= 0 || r.image.height() <= 0) std::abort();
        const QImage small = tessavo::image::resampleLanczos3(r.image, 17, 9);
        if (small.width() != 17 || small.height() != 9) std::abort();
        const QImage turned = tessavo::image::rotateQuarterTurns(small, 1);
        if (turned.width() != 9 || turned.height() != 17) std::abort();
    } else if (!r.image.isNull()) {
        std::abort();
    }
    return 0;
}
