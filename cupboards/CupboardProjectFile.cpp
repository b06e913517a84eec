#include "cupboards/CupboardProjectFile.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <fstream>
#include <system_error>

#include "catalogue/ElementEx.h"
#include "document/ProjectFile.h"
#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/codepage/NoCase.h"

namespace tessavo::cupboards {

namespace {

// The fewest bytes a record of the version takes: ids, name length, eight
// floats (and the synchronisation code's length from 103 on).
std::int64_t SmallestRecord(int version) { return 4 + 4 + 4 + 8 * 4 + (version >= 103 ? 4 : 0); }

}  // namespace

const char* CupboardFileErrorText(CupboardFileError error)
{
    switch (error) {
    case CupboardFileError::None: return "no error";
    case CupboardFileError::OpenFailed: return "the file cannot be read";
    case CupboardFileError::TooLarge: return "the file is too large for a cupboard project";
    case CupboardFileError::Truncated: return "the file ends inside its header";
    case CupboardFileError::BadMagic: return "not a cupboard project";
    case CupboardFileError::BadMarker: return "the list of cupboards is missing";
    case CupboardFileError::BadCount: return "the number of cupboards does not fit the file";
    case CupboardFileError::BadRecord: return "a cupboard's record is damaged";
    case CupboardFileError::WriteFailed: return "the file could not be written";
    }
    return "unknown error";
}

int RecordVersionOf(std::uint32_t storedVersion)
{
    return storedVersion >= 105 ? 105 : static_cast<int>(storedVersion);
}

bool IsUsableCupboardRecord(const TElementRecord& r)
{
    for (float v : {r.X, r.Y, r.Elevation, r.Angle})
        if (!std::isfinite(v) || std::fabs(v) > kMaxProjectElementValue)
            return false;
    for (float v : {r.SizeX, r.SizeY, r.SizeZ})
        if (!std::isfinite(v) || std::fabs(v) > kMaxProjectElementSize)
            return false;
    return true;
}

std::string EncodeCupboardProject(const std::vector<TElementEx*>& cupboards, double savedAt)
{
    TMemoryStream s;
    WriteAnsiString(kCupboardProjectMagic, s);
    WriteAnsiString(kCupboardProjectCopyright, s);
    WriteDouble(s, savedAt);
    WriteInt32(s, kCupboardProjectVersion);
    WriteAnsiString(kCupboardElementsMarker, s);
    WriteInt32(s, static_cast<std::int32_t>(cupboards.size()));
    for (TElementEx* e : cupboards)
        WriteElementRecord(e, &s);
    return s.ToString();
}

CupboardFileError DecodeCupboardProject(std::string_view bytes, CupboardProject& out)
{
    if (static_cast<std::int64_t>(bytes.size()) > kMaxCupboardProjectBytes)
        return CupboardFileError::TooLarge;
    TMemoryStream s{std::string(bytes)};
    TCheckedReader<CupboardFileError> in(s);
    constexpr auto kHeaderText = kMaxCupboardProjectHeaderText;
    constexpr auto truncated = CupboardFileError::Truncated;
    CupboardProject p;
    std::string magic;
    if (!in.Text(magic, kHeaderText, truncated, CupboardFileError::BadMagic, CupboardFileError::BadMagic))
        return in.Error();
    if (!tessavo::platform::EqualsAsciiNoCase(magic, kCupboardProjectMagic))
        return CupboardFileError::BadMagic;
    if (!in.Text(p.copyright, kHeaderText, truncated) || !in.Double(p.savedAt, truncated) ||
        !in.UInt32(p.version, truncated))
        return truncated;
    std::string marker;
    if (!in.Text(marker, kHeaderText, CupboardFileError::BadMarker) ||
        !tessavo::platform::EqualsAsciiNoCase(marker, kCupboardElementsMarker))
        return CupboardFileError::BadMarker;
    const int version = RecordVersionOf(p.version);
    std::int32_t count = 0;
    if (!in.Count(count, static_cast<std::int32_t>(kMaxCupboardProjectRecords), SmallestRecord(version), truncated, CupboardFileError::BadCount))
        return in.Error();
    p.records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TElementRecord r;
        if (ReadElementRecord(s, version, r) != ElementRecordError::None)
            return CupboardFileError::BadRecord;
        p.records.push_back(std::move(r));
    }
    out = std::move(p);
    return CupboardFileError::None;
}

CupboardFileError ReadCupboardProject(const std::filesystem::path& file, CupboardProject& out)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return CupboardFileError::OpenFailed;
    if (size > static_cast<std::uintmax_t>(kMaxCupboardProjectBytes))
        return CupboardFileError::TooLarge;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return CupboardFileError::OpenFailed;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return CupboardFileError::OpenFailed;
    return DecodeCupboardProject(bytes, out);
}

double CurrentFileDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86'400'000.0;
}

}  // namespace tessavo::cupboards
