// Loads outside bytes as a file, gzip-compressed or plain.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz/support/fuzz_files.h"
#include "geometry/GlobalClasses/FileLoader.h"

namespace {

// In the run's private folder, which goes when the run ends.
const std::filesystem::path& InputFile() {
    static const std::filesystem::path file = tessavo::fuzz::Folder() / "input";
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& file = InputFile();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    if (size != 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    ::close(fd);

    // A small cap so that highly compressed input reaches it quickly.
    TLoadFileStatus status;
    auto stream = LoadFileToMemoryStream(file, &status, 1 << 20);
    if (!stream) __builtin_trap();
    if (status != TLoadFileStatus::Ok && stream->Size() != 0) __builtin_trap();
    if (stream->Size() > (1 << 20)) __builtin_trap();
    // Data without the gzip magic come back unchanged.
    if (status == TLoadFileStatus::Ok && !(size >= 2 && data[0] == 0x1F && data[1] == 0x8B) &&
        stream->ToString() != std::string(reinterpret_cast<const char*>(data), size))
        __builtin_trap();
    return 0;
}
