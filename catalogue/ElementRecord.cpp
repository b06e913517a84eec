#include "catalogue/ElementRecord.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "catalogue/ElemBase.h"
#include "platform/codepage/CodePage.h"
#include "geometry/GlobalClasses/CheckedReader.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/codepage/NoCase.h"

namespace {

using tessavo::platform::EqualsAsciiNoCase;

// The texture's file name without folder and extension, as it stands in the
// native (UTF-8) path.
std::string FileStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The record's strings have no limit but the bytes there are: fewer than four
// bytes for the length is the caller's "short" error, a length beyond the
// data its "too long" one.
class RecordReader : public TCheckedReader<ElementRecordError> {
public:
    using TCheckedReader::TCheckedReader;

    bool String(std::string& v, ElementRecordError whenShort, ElementRecordError whenTooLong)
    {
        return Text(v, kNoTextLimit, whenShort, whenTooLong, whenTooLong);
    }
};

void WriteLayerEntry(TStream& s, const TElementLayerLook& look)
{
    WriteAnsiString(look.Layer, s);
    WriteAnsiString(look.Texture, s);
    WriteInt32(s, look.Width);
    WriteInt32(s, look.Height);
    WriteFloat(s, look.Red);
    WriteFloat(s, look.Green);
    WriteFloat(s, look.Blue);
}

// Fixed fields: two ints, a name, eight floats (and a code from 103 on).
constexpr int64_t kSmallestRecord = 4 + 4 + 4 + 8 * 4;

// Reads the layer entries of a section already taken out of the stream.
ElementRecordError ReadLayerEntries(TMemoryStream& section, int version, TElementRecord& r)
{
    RecordReader in(section);
    constexpr auto bad = ElementRecordError::BadLayerEntry;
    while (section.Remaining() > 0) {
        std::string layerName, textureName;
        int32_t width = -1, height = -1;
        float red = -1.0f, green = -1.0f, blue = -1.0f;
        if (!in.String(layerName, bad, bad) || !in.String(textureName, bad, bad) || !in.Int32(width, bad) ||
            !in.Int32(height, bad))
            return in.Error();
        if (version >= 105 && (!in.Float(red, bad) || !in.Float(green, bad) || !in.Float(blue, bad)))
            return in.Error();
        r.Looks.push_back({layerName, textureName, width, height, red, green, blue});
        if (textureName.empty() && red != -1.0f) {
            r.LayerColours.emplace(layerName, sColor{red, green, blue, 0.0f});
            layerName.clear();
        }
        r.SavedLayerTextures->push_back({std::move(layerName), width});
        r.SavedLayerTextures->push_back({std::move(textureName), height});
    }
    return ElementRecordError::None;
}

ElementRecordError ReadRecordBody(TStream& stream, int version, TElementRecord& r)
{
    RecordReader in(stream);
    constexpr auto shortRecord = ElementRecordError::Truncated;
    constexpr auto badString = ElementRecordError::BadStringLength;
    if (!in.Int32(r.ElementId, shortRecord) || !in.Int32(r.ColourSchemeId, shortRecord) ||
        !in.String(r.ElementName, shortRecord, badString))
        return in.Error();
    if (version >= 103 && !in.String(r.SyncCode, shortRecord, badString))
        return in.Error();
    for (float* f : {&r.Angle, &r.PreviousAngle, &r.SizeX, &r.SizeY, &r.SizeZ, &r.X, &r.Y, &r.Elevation})
        if (!in.Float(*f, shortRecord))
            return in.Error();

    // Older records end here; what follows may be the next record or the
    // next part of the file, so anything but the key means "no section".
    if (!in.Tag(kColoursSectionKey))
        return ElementRecordError::None;
    r.HasColoursSection = true;
    int32_t length = 0;
    if (!in.SectionLength(length, ElementRecordError::BadSectionLength))
        return in.Error();
    if (length == 0)
        return ElementRecordError::None;

    r.SavedLayerTextures.emplace();
    TMemoryStream section;
    section.CopyFrom(stream, length);
    section.SetPosition(0);
    return ReadLayerEntries(section, version, r);
}

}  // namespace

bool WriteElementRecord(TElementEx* e, TStream* stream)
{
    return e && WriteElementRecord(e, stream, e->X, e->Y);
}

bool WriteElementRecord(TElementEx* e, TStream* stream, float x, float y)
{
    if (!stream || !e)
        return false;
    TStream& s = *stream;
    try {
        const TElementDaneBazowe* b = e->GetBaseData();
        WriteInt32(s, b ? b->Id : -1);
        WriteInt32(s, e->ColourSchemeId);
        WriteAnsiString(b ? b->Name : std::string(), s);
        WriteAnsiString(b ? b->SyncCode : std::string(), s);
        for (float f : {e->Angle, e->PreviousAngle, e->SizeX, e->SizeY, e->SizeZ, x, y, e->Elevation})
            WriteFloat(s, f);
        WriteAnsiString(kColoursSectionKey, s);

        const int64_t lengthAt = s.GetPosition();
        WriteInt32(s, 0);
        if (e->Looks)
            for (const TElementLayerLook& look : *e->Looks)
                WriteLayerEntry(s, look);
        const int64_t end = s.GetPosition();
        const int64_t length = end - lengthAt - 4;
        if (length > INT32_MAX)
            return false;
        s.SetPosition(lengthAt);
        WriteInt32(s, static_cast<int32_t>(length));
        s.SetPosition(end);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool WriteElementRecords(const std::vector<TElementEx*>& elements, TStream* stream)
{
    if (!stream || elements.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    try {
        WriteInt32(*stream, static_cast<int32_t>(elements.size()));
    } catch (const EStreamError&) {
        return false;
    }
    for (TElementEx* e : elements)
        if (!WriteElementRecord(e, stream))
            return false;
    return true;
}

ElementRecordError ReadElementRecord(TStream& stream, int version, TElementRecord& out)
{
    const int64_t start = stream.GetPosition();
    TElementRecord r;
    const ElementRecordError error = ReadRecordBody(stream, version, r);
    if (error != ElementRecordError::None) {
        stream.SetPosition(start);
        return error;
    }
    out = std::move(r);
    return ElementRecordError::None;
}

ElementRecordError ReadElementRecords(TStream& stream, int version, std::vector<TElementRecord>& out)
{
    const int64_t start = stream.GetPosition();
    TCheckedReader<ElementRecordError> in(stream);
    int32_t count = 0;
    if (!in.Int32(count, ElementRecordError::Truncated))
        return in.Error();
    if (count < 0) {
        stream.SetPosition(start);
        return ElementRecordError::BadCount;
    }
    // A count larger than the bytes can hold fails at the first missing
    // record; only reserve what the bytes can hold.
    const int64_t smallest = kSmallestRecord + (version >= 103 ? 4 : 0);
    std::vector<TElementRecord> records;
    records.reserve(static_cast<std::size_t>(std::min<int64_t>(count, stream.Remaining() / smallest)));
    for (int32_t i = 0; i < count; ++i) {
        TElementRecord r;
        const ElementRecordError error = ReadElementRecord(stream, version, r);
        if (error != ElementRecordError::None) {
            stream.SetPosition(start);
            return error;
        }
        records.push_back(std::move(r));
    }
    for (TElementRecord& r : records)
        out.push_back(std::move(r));
    return ElementRecordError::None;
}

TElementLayerLook LookOfLayer(const TObject3DLayer& layer)
{
    const TLayerParameters p = layer.GetParameters();
    TElementLayerLook look;
    look.Layer = p.Name;
    look.Transparency = static_cast<float>(p.Transparency);
    const std::string textureFile = layer.GetTextureFileName();
    if (!textureFile.empty()) {
        // Record strings are single-byte text, like the layer names beside them.
        look.Texture = tessavo::AnsiFromPath(FileStem(textureFile));
        look.Width = layer.TextureWidth;
        look.Height = layer.TextureHeight;
    } else {
        look.Red = p.Color[0];
        look.Green = p.Color[1];
        look.Blue = p.Color[2];
    }
    return look;
}

TElementLayerLooks LooksOfModel(const TObject3D& model)
{
    TElementLayerLooks looks;
    for (int i = 0; i < model.LayerCount(); ++i)
        if (const TObject3DLayer* layer = model.Layer(i))
            looks.push_back(LookOfLayer(*layer));
    return looks;
}

TElement* FindRecordElement(const TElementRecord& r, const TElemBase& database, int version,
                            ElementRecordReader reader)
{
    if (reader == ElementRecordReader::Cupboard)
        return database.FindElementById(r.ElementId, true);
    TElement* e = database.FindElementById(r.ElementId, false);
    if (e && EqualsAsciiNoCase(e->GetBaseData()->Name, r.ElementName))
        return e;
    if (version >= 103)
        return database.FindElementByNameAndSyncCode(r.ElementName, r.SyncCode);
    return nullptr;
}

void ApplyElementRecord(TElementEx& e, const TElementRecord& r, ElementRecordReader reader)
{
    e.X = r.X;
    e.Y = r.Y;
    e.SizeX = r.SizeX;
    e.SizeY = r.SizeY;
    e.SizeZ = r.SizeZ;
    e.SetAngle(r.Angle);
    e.Elevation = r.Elevation;
    e.SavedLayerTextures = r.SavedLayerTextures
                               ? std::make_unique<TSavedLayerTextures>(*r.SavedLayerTextures)
                               : nullptr;
    e.LayerColours = r.LayerColours;
    e.Looks = r.Looks.empty() ? std::nullopt : std::optional<TElementLayerLooks>(r.Looks);
    if (reader == ElementRecordReader::Cupboard) {
        e.ColourSchemeId = r.ColourSchemeId;
        e.RebuildNeeded = 1;
    }
}
