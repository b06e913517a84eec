#pragma once
// Files for fuzz targets that read from disk: one private folder per process
// (mkdtemp below $TMPDIR, else /tmp), removed at exit. No fixed names in a
// shared folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tessavo::fuzz {

inline const std::filesystem::path& Folder() {
    // Never destroyed: the exit handler runs after the statics are gone.
    static const std::filesystem::path* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessavo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}

// A fresh, empty folder below Folder().
inline std::filesystem::path FreshFolder(const char* name) {
    const auto folder = Folder() / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder;
}

inline void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
}

// Whether path lies below folder (after "." and ".." are resolved).
inline bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

}  // namespace tessavo::fuzz
