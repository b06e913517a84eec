// Pictures from the person's own folders (the designs gallery, the user's
// own objects in the catalogue), read as the lists show them: decoded
// straight to the size of the list's picture. Any file gives a picture
// within that box, or none.
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_files.h"
#include "platform/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = tessavo::fuzz::Folder() / "design.jpg";
    tessavo::fuzz::Write(file, data, size);
    const QSize box(160, 160);
    const tessavo::image::DecodeResult r = tessavo::image::loadFileToFit(file, box);
    if (!r.ok()) {
        if (!r.image.isNull()) __builtin_trap();
        return 0;
    }
    const QImage& p = r.image;
    if (p.isNull() || p.width() < 1 || p.height() < 1 || p.width() > box.width() || p.height() > box.height())
        __builtin_trap();
    if (p.format() != QImage::Format_RGB32 && p.format() != QImage::Format_ARGB32) __builtin_trap();
    return 0;
}
