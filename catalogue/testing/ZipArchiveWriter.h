#pragma once
// Writer of zip archives, for tests and the sample catalogue (group preview
// archives, dataset packages). The program itself only reads archives.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessavo::testing {

// Writes the entries (name inside the archive, bytes) deflated, in order.
// False when the file cannot be written.
bool WriteZipArchive(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace tessavo::testing
