// DWX models loaded from files as the elements load them, plain or (first
// input byte odd) gzip-compressed: any file loads or is refused, and the file
// gives what the same bytes give read from memory: loaded or refused alike,
// the same layers with the same faces, the same size.
#include "fuzz/support/fuzz_files.h"
#include "model3d/Object3D.h"

#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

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
    const bool fromFile = o.LoadFromFile(file);
    // Bytes that are themselves gzip are unpacked by the file reader only.
    const bool gzipInside = size >= 3 && data[1] == 0x1F && data[2] == 0x8B;
    if (!gzipInside) {
        TObject3D m;
        const bool fromMemory = m.ParseDwx(std::span<const std::uint8_t>(data + 1, size - 1));
        if (fromFile != fromMemory) __builtin_trap();
        if (fromFile) {
            if (o.LayerCount() != m.LayerCount()) __builtin_trap();
            for (int i = 0; i < o.LayerCount(); ++i)
                if (o.Layer(i)->FaceCount() != m.Layer(i)->FaceCount()) __builtin_trap();
            if (!(o.NativeSize.x == m.NativeSize.x && o.NativeSize.y == m.NativeSize.y &&
                  o.NativeSize.z == m.NativeSize.z))
                __builtin_trap();
        }
    }
    if (!fromFile) return 0;
    const Point3 low = o.MeasureExtent();
    if (!std::isfinite(low.x) || !std::isfinite(o.NativeSize.x)) __builtin_trap();
    return 0;
}
