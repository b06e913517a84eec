#pragma once
// The standard (zlib / PNG) CRC-32 of whole files.
#include <cstdint>
#include <filesystem>

class CCrc32Dynamic {
public:
    // Result codes of FileCrc32 besides 0 and the system's error numbers.
    static constexpr std::uint32_t kNoTable = 23;

    CCrc32Dynamic() = default;
    virtual ~CCrc32Dynamic();
    CCrc32Dynamic(const CCrc32Dynamic&) = delete;
    CCrc32Dynamic& operator=(const CCrc32Dynamic&) = delete;

    // Makes the lookup table available; FileCrc32 needs it.
    void Init();
    void Free();

    // 0 with the CRC-32 of the whole file in crc; otherwise crc is 0 and the
    // result says why: the system's error number (errno) when the file cannot
    // be opened (2 for a missing file) or a read fails part-way, kNoTable
    // before Init.
    std::uint32_t FileCrc32(const std::filesystem::path& file, std::uint32_t& crc) const;

private:
    const std::uint32_t* m_pdwCrc32Table = nullptr;  // zlib's table, not owned
};
