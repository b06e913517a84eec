// Loads outside bytes as a file, gzip-compressed or plain.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "geometry/GlobalClasses/FileLoader.h"

namespace {

const std::filesystem::path& InputFile() {
    static const std::filesystem::path file = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessavo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern) / "input";
    }();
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
