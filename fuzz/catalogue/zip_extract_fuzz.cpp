// Preview and package archives: whatever an archive holds or declares,
// unpacking writes plain files into its folder only, no more of them and no
// more bytes than the limits, and the count it gives is the files written.
// The check of a downloaded archive's end reads any bytes too; an archive it
// calls whole opens for unpacking.
#include "catalogue/Element.h"
#include "fuzz/support/fuzz_files.h"

#include <cstddef>
#include <cstdint>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = tessavo::fuzz::FreshFolder("zip");
    tessavo::fuzz::Write(root / "a.zip", data, size);
    tessavo::elements::TZipLimits limits;
    limits.maxEntries = 50;
    limits.maxEntryBytes = 256 << 10;
    limits.maxTotalBytes = 1 << 20;
    const bool whole = tessavo::elements::ZipArchiveIsWhole(root / "a.zip", limits);
    const int written = tessavo::elements::ExtractZipFlat(root / "a.zip", root / "out", limits);
    if (whole && written < 0) __builtin_trap();
    int files = 0;
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path() == root / "a.zip" || e.path() == root / "out") continue;
        // Only plain files, directly in the output folder.
        if (e.path().parent_path() != root / "out" || !e.is_regular_file() || e.is_symlink()) __builtin_trap();
        ++files;
        total += e.file_size();
    }
    if (written >= 0 && written < files) __builtin_trap();  // a file written twice counts once
    if (files > limits.maxEntries || total > limits.maxTotalBytes) __builtin_trap();
    return 0;
}
