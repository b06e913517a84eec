#pragma once
// The cupboard project file (".cpf"): the placed cupboards of a design, each
// as an element record (catalogue/ElementRecord.h). Little-endian:
//
//   string "REVEVOZUDOZOROZUDUZAVOR"   (int32 length, then the bytes)
//   string copyright line              (18 characters when written here)
//   double date and time of saving     (days since 30 December 1899, local)
//   int32  version                     (105 when written here)
//   string "ELEMS_DATA"
//   int32  record count, then the records
//
// Reading compares magic and marker without regard to case, reads the count
// and the version as unsigned, takes every version from 105 up as 105 (older
// ones lack the records' synchronisation code or colours), and checks every
// length and count against the bytes there are: a file that does not hold
// what it promises is refused whole, with an error code, and nothing of it is
// used. An empty design is a valid file with a count of 0.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ElementRecord.h"

class TElementEx;

namespace tessavo::cupboards {

inline constexpr const char* kCupboardProjectMagic = "REVEVOZUDOZOROZUDUZAVOR";
inline constexpr const char* kCupboardProjectCopyright = "Copyright Tessavo.";
inline constexpr std::int32_t kCupboardProjectVersion = 105;
inline constexpr const char* kCupboardElementsMarker = "ELEMS_DATA";
// Far beyond any design; larger files are refused before they are read.
inline constexpr std::int64_t kMaxCupboardProjectBytes = 64LL * 1024 * 1024;
inline constexpr std::uint32_t kMaxCupboardProjectRecords = 1000;
inline constexpr std::uint32_t kMaxCupboardProjectHeaderText = 4096;

enum class CupboardFileError {
    None,
    OpenFailed,   // the file cannot be opened or read
    TooLarge,     // larger than kMaxCupboardProjectBytes
    Truncated,    // the header ends early
    BadMagic,     // not a cupboard project
    BadMarker,    // no "ELEMS_DATA" where it belongs
    BadCount,     // more records than the bytes (or the limit) allow
    BadRecord,    // a record does not fit its bytes
    WriteFailed,  // the file could not be written (the old one is kept)
};
const char* CupboardFileErrorText(CupboardFileError error);

struct CupboardProject {
    std::string copyright;
    double savedAt = 0.0;
    std::uint32_t version = 0;  // as stored
    std::vector<TElementRecord> records;
};

// The version the records of a file are read as.
int RecordVersionOf(std::uint32_t storedVersion);

// A record whose values a room can hold (finite, sizes within 10 m, places
// within a kilometre); the others are not placed.
bool IsUsableCupboardRecord(const TElementRecord& r);

// The file's bytes for a design saved at `savedAt`.
std::string EncodeCupboardProject(const std::vector<TElementEx*>& cupboards, double savedAt);
CupboardFileError DecodeCupboardProject(std::string_view bytes, CupboardProject& out);
// Reads a file (at most kMaxCupboardProjectBytes) and decodes it.
CupboardFileError ReadCupboardProject(const std::filesystem::path& file, CupboardProject& out);

// Now, as the file stores the date: days since 30 December 1899, local time,
// the time of day as the fraction.
double CurrentFileDateTime();

}  // namespace tessavo::cupboards
