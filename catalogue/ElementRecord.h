#pragma once
// The element record: the binary form of one placed element that the project
// file and the cupboard project both store, one record per element behind
// their "ELEMS_DATA" key and an int32 count.
//
//   int32 element id, int32 colour scheme id, string name,
//   string synchronisation code (file version 103 on),
//   float angle, previous angle, size x, y, z, x, y, elevation,
//   string "COLOURS_SECTION", int32 length of the layer entries, the entries:
//     string layer name, string texture name, int32 width, int32 height,
//     float red, green, blue (file version 105 on; -1 for a textured layer).
//
// Little-endian values; strings are length-prefixed single-byte text. The
// writer always writes the newest form (version 105). Older records may lack
// the colours section; the reader then continues right after the elevation.
//
// Reading checks every string length, the section length and each entry
// against the bytes there are. A record that does not fit is an error; the
// stream goes back to where the record began and the caller's list keeps
// what it had.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ElementEx.h"
#include "geometry/GlobalClasses/Streams.h"

class TElemBase;
class TObject3D;
class TObject3DLayer;

inline constexpr int kElementRecordVersion = 105;
inline constexpr const char* kColoursSectionKey = "COLOURS_SECTION";

// One record as read.
struct TElementRecord {
    int32_t ElementId = 0;
    int32_t ColourSchemeId = -1;
    std::string ElementName;
    std::string SyncCode;  // version 103 on
    float Angle = 0.0f;
    float PreviousAngle = 0.0f;
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    float SizeZ = 0.0f;
    float X = 0.0f;
    float Y = 0.0f;
    float Elevation = 0.0f;
    bool HasColoursSection = false;
    // Made when the section has a non-zero length: pairs of items (layer name
    // with the width, texture name with the height).
    std::optional<TSavedLayerTextures> SavedLayerTextures;
    // Coloured layers (version 105 on); the first colour for a name stays.
    std::map<std::string, sColor> LayerColours;
    // Every layer entry as it stands in the record, in its order.
    TElementLayerLooks Looks;
};

enum class ElementRecordError {
    None,
    Truncated,           // the stream ends inside the record's fixed fields
    BadStringLength,     // a string's length runs past the bytes there are
    BadSectionLength,    // the colours section's length is negative or runs past the end
    BadLayerEntry,       // a layer entry does not fit inside its section
    BadCount,            // a negative record count
};

// Writes e's record (newest form). The layer entries are e's layer looks
// (none while they are not known), never its mesh: an element whose model has
// not come keeps what its record said. False, with nothing written, for a
// null stream or element; false when the stream cannot take the bytes.
bool WriteElementRecord(TElementEx* e, TStream* stream);
// The same with the element's place as the file keeps it (x and y in the
// file's plan frame) in place of e's own.
bool WriteElementRecord(TElementEx* e, TStream* stream, float x, float y);
// The int32 count, then one record per element.
bool WriteElementRecords(const std::vector<TElementEx*>& elements, TStream* stream);

// Reads one record of a file of the given version into out. On an error out
// is left as it was and the stream is back at the record's start.
ElementRecordError ReadElementRecord(TStream& stream, int version, TElementRecord& out);
// Reads the int32 count and that many records, appending them to out only
// when all of them read; otherwise out and the stream position are unchanged.
ElementRecordError ReadElementRecords(TStream& stream, int version, std::vector<TElementRecord>& out);

// The look of each layer of a model, in the model's layer order, as a record
// writes it: a layer with a texture file by the file's name (no folder, no
// extension) and its mapped size, any other by its colour.
TElementLayerLook LookOfLayer(const TObject3DLayer& layer);
TElementLayerLooks LooksOfModel(const TObject3D& model);

// Which reader looks the record's element up.
enum class ElementRecordReader {
    Project,   // by id, taken only when the names agree; else (103 on) by name and code
    Cupboard,  // by id, in the cupboard catalogue list first
};
// The catalogue element of a record, or null when the catalogue has none
// (the record is then skipped).
TElement* FindRecordElement(const TElementRecord& r, const TElemBase& database, int version,
                            ElementRecordReader reader);

// Puts the record into a placed element: position (x and y as they stand in
// r; the project reader maps them into its plan first), sizes, the angle
// through SetAngle, elevation, saved layer textures and layer colours, and
// the layer entries as its looks (not known when there are none). The
// cupboard reader also takes the colour scheme id and asks for a rebuild.
void ApplyElementRecord(TElementEx& e, const TElementRecord& r, ElementRecordReader reader);
