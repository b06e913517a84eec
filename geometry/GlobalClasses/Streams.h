#pragma once
// Byte streams for the binary formats: an abstract TStream, a growable
// TMemoryStream and a TFileStream, with little-endian value helpers.
//
// Read and Write move as many bytes as they can and return the count;
// ReadBuffer and WriteBuffer move all of them or throw EStreamError, so
// readers of outside bytes can rely on "all or an error".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Returns the new position; a position before 0 is an EStreamError.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t GetSize() const = 0;
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    std::int64_t Size() const { return GetSize(); }
    // Bytes between the position and the end (0 when past it).
    std::int64_t Remaining();

    void ReadBuffer(void* buffer, std::size_t count);         // all or EStreamError
    void WriteBuffer(const void* buffer, std::size_t count);  // all or EStreamError
    // Copies count bytes (all that remain for count 0) from source; returns the count.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : data_(bytes.begin(), bytes.end()) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() const override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    void Clear();
    const char* Memory() const { return data_.data(); }
    char* Memory() { return data_.data(); }
    std::string ToString() const { return std::string(data_.begin(), data_.end()); }
    // Replace the content with a whole file; false (content empty) when it cannot be read.
    bool LoadFromFile(const std::filesystem::path& file);
    // Written to a temporary file beside the target and renamed over it, so a
    // failed save leaves the previous file; false on failure.
    bool SaveToFile(const std::filesystem::path& file) const;

private:
    std::vector<char> data_;
    std::size_t position_ = 0;
};

class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, OpenReadWrite, Create };
    // Throws EStreamError when the file cannot be opened (Create truncates).
    TFileStream(const std::filesystem::path& file, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() const override;
    void SetSize(std::int64_t size) override;

private:
    // C streams need a seek between reading and writing; Read and Write put
    // one in when the direction changes.
    enum class LastOp { None, Read, Write };
    void Switch(LastOp op);

    std::FILE* file_ = nullptr;
    LastOp last_ = LastOp::None;
};

// Little-endian values, as the binary formats store them. The readers throw
// EStreamError when the stream ends early.
void WriteUInt8(TStream& s, std::uint8_t v);
void WriteInt32(TStream& s, std::int32_t v);
void WriteUInt32(TStream& s, std::uint32_t v);
void WriteDouble(TStream& s, double v);
void WriteFloat(TStream& s, float v);
std::uint8_t ReadUInt8(TStream& s);
std::int32_t ReadInt32(TStream& s);
std::uint32_t ReadUInt32(TStream& s);
double ReadDouble(TStream& s);
float ReadFloat(TStream& s);
