// DWX models loaded from files as the elements load them, plain or (first
// input byte odd) gzip-compressed: any file loads or is refused, and a loaded
// model's extent is finite.
#include "fuzz/support/fuzz_files.h"
#include "model3d/Object3D.h"

#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto file = tessavo::fuzz::Folder() / "model.dwx";
    if (data[0] & 1) {
        gzFile out = gzopen(file.c_str(), "wb");
        if (!out) return 0;
        if (size > 1) gzwrite(out, data + 1, static_cast<unsigned>(size - 1));
        gzclose(out);
    } else {
        tessavo::fuzz::Write(file, data + 1, size - 1);
    }
    TObject3D o;
    if (!o.LoadFromFile(file)) return 0;
    const Point3 low = o.MeasureExtent();
    if (!std::isfinite(low.x) || !std::isfinite(o.NativeSize.x)) __builtin_trap();
    return 0;
}
