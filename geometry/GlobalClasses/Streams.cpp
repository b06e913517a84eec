/*
 * Moves bytes to and from a memory vector or a C file behind one stream interface. Read and Write
 * may stop short; ReadBuffer, WriteBuffer and CopyFrom build on them and turn a short count into
 * EStreamError. The number helpers at the end use these checked calls, so they work alike on
 * either stream. Reading and writing share one position, so a caller seeks back before reading
 * what it wrote.
 */
#include "geometry/GlobalClasses/Streams.h"

#include "platform/files/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// ---- TStream ----------------------------------------------------------------

std::int64_t TStream::Remaining() {
    std::int64_t left = GetSize() - GetPosition();
    return left > 0 ? left : 0;
}

// A short read throws after the bytes were taken, so the position may have moved and the buffer
// may be partly filled.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

// Count 0 rewinds the source and copies it whole, wherever its position was; a positive count
// starts at the current position. Pieces hold at most 65536 bytes: 150000 is copied as 65536,
// 65536 and 18928. If the source ends early, the pieces already written stay in this stream.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count < 0) throw EStreamError("Negative copy count");
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    char buffer[65536];
    std::int64_t left = count;
    while (left > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buffer));
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        left -= static_cast<std::int64_t>(n);
    }
    return count;
}

// ---- TMemoryStream ----------------------------------------------------------

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Seek may have put the position past the end; without this test the subtraction below would
    // wrap round.
    if (position_ >= data_.size()) return 0;
    std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // Compared by subtraction, because position_ + count could itself overflow.
    if (count > std::numeric_limits<std::size_t>::max() - position_) return 0;
    std::size_t end = position_ + count;
    // Writing past the end fills the gap with zeros: 3 bytes held, position 5 and count 2 give 7
    // bytes, with those at 3 and 4 zero.
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::soBeginning: base = 0; break;
        case TSeekOrigin::soCurrent: base = static_cast<std::int64_t>(position_); break;
        case TSeekOrigin::soEnd: base = static_cast<std::int64_t>(data_.size()); break;
    }
    // Only a position before 0 or beyond the 64-bit range is refused; one past the end is allowed.
    // With 10 bytes held, soEnd and -4 give 6, while -11 throws. The upper limit is tested by
    // subtraction so that the sum cannot overflow.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && offset > std::numeric_limits<std::int64_t>::max() - base))
        throw EStreamError("Seek outside the stream");
    position_ = static_cast<std::size_t>(base + offset);
    return base + offset;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Negative stream size");
    data_.resize(static_cast<std::size_t>(size));
    // Shrinking pulls a position beyond the new end back to it; growing leaves it alone.
    position_ = std::min(position_, data_.size());
}

void TMemoryStream::Clear() {
    data_.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back.
    data_.shrink_to_fit();
    position_ = 0;
}

bool TMemoryStream::LoadFromFile(const std::filesystem::path& file) {
    Clear();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        data_.insert(data_.end(), buffer, buffer + n);
        // A short fread means the end of the file or an error, and ferror tells which.
        if (n < sizeof buffer) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) Clear();
    return ok;
}

bool TMemoryStream::SaveToFile(const std::filesystem::path& file) const {
    // A replaced file keeps its permissions.
    return tessavo::platform::ReplaceFileWith(file, std::string_view(data_.data(), data_.size()),
                                              tessavo::platform::ExistingFileMode(file, 0644));
}

// ---- TFileStream ------------------------------------------------------------

TFileStream::TFileStream(const std::filesystem::path& file, Mode mode) {
    const char* m = mode == Mode::OpenRead ? "rb" : mode == Mode::OpenReadWrite ? "r+b" : "w+b";
    file_ = std::fopen(file.c_str(), m);
    if (!file_) throw EStreamError("Cannot open file " + file.string() + ": " + std::strerror(errno));
}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

void TFileStream::Switch(LastOp op) {
    if (last_ != LastOp::None && last_ != op) ::fseeko(file_, 0, SEEK_CUR);
    last_ = op;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    Switch(LastOp::Read);
    return std::fread(buffer, 1, count, file_);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    Switch(LastOp::Write);
    return std::fwrite(buffer, 1, count, file_);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0) throw EStreamError("Seek outside the file");
    // The seek just made allows either direction next, so Switch need not add another.
    last_ = LastOp::None;
    return static_cast<std::int64_t>(::ftello(file_));
}

std::int64_t TFileStream::GetSize() const {
    // Writes still in the C buffer are not in the file yet, and fstat would miss them.
    std::fflush(file_);
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Negative stream size");
    // Pending writes go out before the cut; flushed later, they could lengthen the file again.
    std::fflush(file_);
    if (::ftruncate(::fileno(file_), static_cast<off_t>(size)) != 0) throw EStreamError("Cannot resize the file");
    if (::ftello(file_) > size) ::fseeko(file_, static_cast<off_t>(size), SEEK_SET);
    last_ = LastOp::None;
}

// ---- little-endian values ---------------------------------------------------

namespace {

template <class U>
void WriteLE(TStream& s, U v) {
    unsigned char b[sizeof(U)];
    // Shifting takes the lowest byte first whatever the host's byte order: 0x01020304 is stored as
    // 04 03 02 01.
    for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    s.WriteBuffer(b, sizeof b);
}

template <class U>
U ReadLE(TStream& s) {
    unsigned char b[sizeof(U)];
    s.ReadBuffer(b, sizeof b);
    U v = 0;
    // The byte is widened to U before the shift, since an int cannot hold one shifted by up to 56
    // bits.
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    return v;
}

}  // namespace

void WriteUInt8(TStream& s, std::uint8_t v) { s.WriteBuffer(&v, 1); }
void WriteInt32(TStream& s, std::int32_t v) { WriteLE<std::uint32_t>(s, static_cast<std::uint32_t>(v)); }
void WriteUInt32(TStream& s, std::uint32_t v) { WriteLE<std::uint32_t>(s, v); }
// The bit pattern is stored, not a converted number: 1.0 is written as 00 00 00 00 00 00 F0 3F.
void WriteDouble(TStream& s, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    WriteLE<std::uint64_t>(s, u);
}
void WriteFloat(TStream& s, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    WriteLE<std::uint32_t>(s, u);
}

std::uint8_t ReadUInt8(TStream& s) {
    std::uint8_t v;
    s.ReadBuffer(&v, 1);
    return v;
}
std::int32_t ReadInt32(TStream& s) { return static_cast<std::int32_t>(ReadLE<std::uint32_t>(s)); }
std::uint32_t ReadUInt32(TStream& s) { return ReadLE<std::uint32_t>(s); }
double ReadDouble(TStream& s) {
    std::uint64_t u = ReadLE<std::uint64_t>(s);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
float ReadFloat(TStream& s) {
    std::uint32_t u = ReadLE<std::uint32_t>(s);
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
