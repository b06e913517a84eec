#pragma once
// Reads a whole file, gzip-compressed or plain, into a memory stream.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "geometry/GlobalClasses/Streams.h"

// The most a loaded file may hold (after decompression).
inline constexpr std::int64_t kLoadFileCap = 100'000'000;

enum class TLoadFileStatus {
    Ok,          // the whole content is in the stream
    NotFound,    // missing or not openable: empty stream, as for an empty file
    ReadError,   // a read failed or compressed data are damaged: empty stream
    TooLarge,    // more than kLoadFileCap bytes: empty stream
};

// A new stream with the file's content (decompressed when the file is gzip),
// its position at the end (callers seek to 0 before reading). The stream is
// never null. Only a complete content is handed back: a damaged or too large
// file gives an empty stream, like a missing one, and status says which.
std::unique_ptr<TMemoryStream> LoadFileToMemoryStream(const std::filesystem::path& file,
                                                      TLoadFileStatus* status = nullptr);

// The same with a lower cap, for the cap's own tests and for callers that
// expect small files.
std::unique_ptr<TMemoryStream> LoadFileToMemoryStream(const std::filesystem::path& file,
                                                      TLoadFileStatus* status, std::int64_t cap);
