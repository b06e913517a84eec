/*
 * Computes a file's CRC-32 by feeding it to zlib in pieces. Init must run before FileCrc32, which
 * uses the table pointer only as a sign of readiness, since zlib's own crc32 does the arithmetic;
 * Free, also run by the destructor, withdraws it.
 */
#include "geometry/GlobalClasses/Crc32.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

CCrc32Dynamic::~CCrc32Dynamic() { Free(); }

void CCrc32Dynamic::Init() {
    static_assert(sizeof(z_crc_t) == sizeof(std::uint32_t));
    m_pdwCrc32Table = reinterpret_cast<const std::uint32_t*>(get_crc_table());
}

void CCrc32Dynamic::Free() { m_pdwCrc32Table = nullptr; }

std::uint32_t CCrc32Dynamic::FileCrc32(const std::filesystem::path& file, std::uint32_t& crc) const {
    crc = 0;
    if (!m_pdwCrc32Table) return kNoTable;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno ? static_cast<std::uint32_t>(errno) : kNoTable;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The starting value is 0, so an empty file succeeds with CRC 0.
    uLong value = crc32(0L, Z_NULL, 0);
    unsigned char buffer[4096];
    std::uint32_t result = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A checksum over part of the file would be taken for the file's.
            result = errno ? static_cast<std::uint32_t>(errno) : kNoTable;
            break;
        }
        if (n == 0) break;
        // Carrying value on gives the same CRC as one pass over the whole file.
        value = crc32(value, buffer, static_cast<uInt>(n));
    }
    ::close(fd);
    if (result == 0) crc = static_cast<std::uint32_t>(value);
    return result;
}
