#pragma once
// In-memory tables ("datasets") for the element and material catalogue.
//
// A dataset has typed fields (integer, string of a given size, boolean,
// float, currency), rows of values (each value may be null), a cursor that
// walks the rows, and at most one key index: unique, case-insensitive, on
// one or more fields. The index is also the walking order: with an index the
// rows are kept sorted by key, without one they stay in the order they were
// appended (or loaded).
//
// Text is the program's single-byte Windows-1250, as everywhere in the data
// model. String sizes count these bytes (one byte per character).
//
// Datasets are stored as XML data packets (UTF-8):
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS>
//       <FIELD attrname="ID" fieldtype="i4"/>
//       <FIELD attrname="NAZWA" fieldtype="string" WIDTH="40"/>
//       <FIELD attrname="AKTYWNY" fieldtype="boolean"/>
//       <FIELD attrname="ROZMIAR_X" fieldtype="r8"/>
//       <FIELD attrname="CENA" fieldtype="r8" SUBTYPE="Money"/>
//     </FIELDS><PARAMS/></METADATA>
//     <ROWDATA><ROW ID="1" NAZWA="P&#322;ytka" AKTYWNY="TRUE" CENA="12.5"/></ROWDATA>
//   </DATAPACKET>
// A value is an attribute of its ROW named like the field; a missing
// attribute is a null value. Attribute text is UTF-8 and becomes
// Windows-1250 when read; a character that code page has no byte for reads
// as "?" (it still counts as one character against the field's size).
// Numbers use "." as the decimal point whatever the locale; booleans are
// TRUE or FALSE. The reader accepts only this shape and fails on anything
// else with a DatasetError naming the place (see LoadFromXml).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessavo::platform {

enum class FieldType { Integer, String, Boolean, Float, Currency };

// "Integer", "String", ... for messages.
const char* FieldTypeName(FieldType type);

struct FieldDef {
    std::string name;             // case-insensitive (ASCII) for lookups
    FieldType type = FieldType::Integer;
    int size = 0;                 // strings: at most this many bytes; 0 gives 20
    std::string componentName;    // optional second name, not stored in files
};

// A value in a row. Integer fields hold int32_t, string fields std::string,
// boolean fields bool, float and currency fields double (currency rounded to
// four decimal places); monostate is null.
using FieldValue = std::variant<std::monostate, std::int32_t, std::string, bool, double>;

enum class DatasetErrc {
    // Use of the API.
    NotActive,          // the dataset is closed
    StructureLocked,    // fields or index changed while the dataset is open
    BadFieldDef,        // empty, invalid or duplicate field name, bad size
    FieldNotFound,
    NoIndex,            // FindKey without a key index
    NotEditing,         // a field set or Post outside Append/Edit
    NoRecord,           // Edit or Delete with no current record
    Conversion,         // a value that does not convert to the field's type
    StringTooLong,
    NullKey,            // a key field left null
    DuplicateKey,
    // Files and data packets.
    FileOpen,
    FileTooLarge,
    FileWrite,
    XmlSyntax,          // not well-formed XML (or contains a NUL byte)
    BadEncoding,        // not UTF-8 (declared or actual)
    NotDataPacket,      // wrong root, version, element structure
    BadFieldDeclaration,// FIELD with a bad or duplicate name, bad WIDTH, extra attributes
    UnknownFieldType,
    MissingAttribute,   // FIELD without attrname, fieldtype, or string WIDTH
    UnknownAttribute,   // ROW attribute that names no field
    BadValue,           // a ROW value that does not parse for its field's type
    TooLarge,           // more fields or cells than a dataset takes
    MissingKeyField,    // the key index names a field the packet does not have
};

class DatasetError : public std::runtime_error {
public:
    DatasetError(DatasetErrc code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    DatasetErrc code() const { return code_; }

private:
    DatasetErrc code_;
};

class Dataset;

// A handle on one field of a dataset. Reads give the current record (or the
// record being edited); sets change the record being edited. A handle names
// a field by position in one Dataset object: take handles again after the
// fields change (ClearFields, loading a packet); a handle whose position no
// longer exists throws FieldNotFound. Copies and moves of the dataset do not
// carry handles along.
class Field {
public:
    const FieldDef& Def() const;
    const std::string& FieldName() const { return Def().name; }
    FieldType DataType() const { return Def().type; }
    int Size() const { return Def().size; }
    int Index() const { return index_; }

    // True also when there is no current record.
    bool IsNull() const;
    const FieldValue& Value() const;

    // Conversions as the catalogue code expects them; null reads as 0, "" or
    // false. Throws DatasetError(Conversion) when the value does not convert:
    //  - AsInteger: float rounded to nearest (must fit), string parsed as a
    //    decimal integer (blanks around it allowed); boolean does not convert.
    //  - AsString: integers in decimal, floats in the shortest text that reads
    //    back the same ("." decimal point), booleans "True"/"False".
    //  - AsFloat / AsCurrency: integer, or string parsed as a number.
    //  - AsBoolean: string starting with T/Y (true) or F/N (false), in any
    //    case; "" is false. Numbers do not convert.
    std::int32_t AsInteger() const;
    std::string AsString() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;

    // Only between Append/Edit and Post/Cancel. The value is converted to the
    // field's type with the same rules as above (a string of digits into an
    // integer field, an integer into a float field, ...); a string longer
    // than the field's size throws StringTooLong; NaN and infinities throw
    // Conversion; "" into a boolean field makes it null. Nothing changes when
    // a set throws.
    void SetValue(const FieldValue& value);
    void SetAsInteger(std::int32_t v) { SetValue(FieldValue(v)); }
    void SetAsString(std::string_view v) { SetValue(FieldValue(std::string(v))); }
    void SetAsFloat(double v) { SetValue(FieldValue(v)); }
    void SetAsBoolean(bool v) { SetValue(FieldValue(v)); }
    void Clear() { SetValue(FieldValue()); }

private:
    friend class Dataset;
    Field(const Dataset* ds, int index) : ds_(const_cast<Dataset*>(ds)), index_(index) {}
    Dataset* ds_;
    int index_;
};

class Dataset {
public:
    // Caps that keep a hostile file from taking all memory.
    static constexpr int kMaxFields = 1024;
    static constexpr int kMaxStringSize = 65535;
    static constexpr std::size_t kMaxCells = 8'000'000;          // rows x fields
    static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;  // LoadFromFile

    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(std::string name = {});
    Dataset(const Dataset&) = default;
    Dataset& operator=(const Dataset&) = default;
    Dataset(Dataset&&) noexcept = default;
    Dataset& operator=(Dataset&&) noexcept = default;

    // The name used in error messages.
    const std::string& Name() const { return name_; }

    // ---- structure (only while closed) ----

    // Throws BadFieldDef for an empty name, a name that is not
    // [A-Za-z_][A-Za-z0-9_.-]* of at most 128 bytes, a name already present
    // (without regard to case), or a string size outside 1..kMaxStringSize
    // (0 gives 20; other types ignore size and store 0).
    Field AddField(FieldDef def);
    Field AddField(std::string name, FieldType type, int size = 0, std::string componentName = {});
    void ClearFields();
    const std::vector<FieldDef>& FieldDefs() const { return fields_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }

    // The one key index: primary, unique, case-insensitive, on the named
    // fields in order. Replaces any earlier definition; the names are
    // resolved when the dataset opens (CreateDataSet, loading). May also be
    // called while open (not while editing): the rows are re-sorted and the
    // cursor goes to the first one; on a missing field, a duplicate or a null
    // key it throws and nothing changes.
    void SetKeyIndex(std::string indexName, std::vector<std::string> fieldNames);
    bool HasKeyIndex() const { return !indexFieldNames_.empty(); }
    const std::string& IndexName() const { return indexName_; }
    const std::vector<std::string>& IndexFieldNames() const { return indexFieldNames_; }

    // Kept for the callers that switch it off; the engine keeps no change log.
    void SetLogChanges(bool on) { logChanges_ = on; }
    bool LogChanges() const { return logChanges_; }

    // ---- open / close ----

    // Opens the dataset empty with the defined fields. Throws BadFieldDef
    // when there are none, MissingKeyField when the index names a field that
    // does not exist.
    void CreateDataSet();
    // Drops the rows and closes (fields and index definition stay).
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State GetState() const { return state_; }
    // Removes every row; the dataset stays open.
    void EmptyDataSet();

    // ---- walking ----

    std::size_t RecordCount() const { return rows_.size(); }
    bool IsEmpty() const { return rows_.empty(); }
    // Each returns true when the cursor is on a record afterwards. Walking,
    // searching, Append and Edit while a record is edited post it first; a
    // Post that throws leaves the edit open and the cursor where it was.
    bool First();
    bool Next();
    bool Prior();
    bool Last();
    // No current record: an empty dataset, or Next past the last record.
    bool Eof() const;
    // 1-based position of the current record, 0 when there is none.
    std::size_t RecNo() const;

    // ---- fields of the current record ----

    // Throws FieldNotFound.
    Field FieldByName(std::string_view name) const;
    std::optional<Field> FindField(std::string_view name) const;
    Field FieldByIndex(int index) const;  // throws FieldNotFound when out of range
    // -1 when missing.
    int FieldIndex(std::string_view name) const;

    // ---- searching ----

    // Searches the key index; on success the found record becomes current,
    // otherwise the cursor stays where it was. The values are converted to
    // the key fields' types (throws Conversion when one does not convert).
    // Fewer values than key fields find the first record whose leading key
    // fields match. Throws NoIndex without an index, and for an empty key or
    // more values than key fields.
    bool FindKey(const std::vector<FieldValue>& key);
    bool FindKey(const FieldValue& key) { return FindKey(std::vector<FieldValue>{key}); }
    // Linear search in walking order for the first record whose field equals
    // value (converted to the field's type); strings optionally without
    // regard to case. Positions like FindKey.
    bool Locate(std::string_view fieldName, const FieldValue& value, bool caseInsensitive = false);

    // ---- editing ----

    // Append starts a new record with every value null; Edit starts editing
    // the current record. Post checks the record (key fields not null, key
    // unique) and stores it; afterwards it is the current record. Cancel
    // drops the changes. On a throwing Post the edit stays open unchanged.
    // Close and EmptyDataSet drop an open edit.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    // Removes the current record; the cursor moves to the record that
    // followed it (or to the new last one). While appending it only drops
    // the new record; while editing it drops the changes and the record.
    void Delete();
    // Append, set the values in field order (fewer values leave the rest
    // null), Post. On any error nothing is added.
    void AppendRecord(const std::vector<FieldValue>& values);

    // ---- data packets ----

    // Replaces the fields and rows by those of the packet and opens the
    // dataset on its first record. The key index definition stays and is
    // rebuilt over the new rows. On any error (see DatasetErrc; the message
    // names the row and field) the dataset is left exactly as it was.
    void LoadFromXml(std::string_view xml);
    // Reads the whole file first (FileOpen, FileTooLarge), then LoadFromXml.
    void LoadFromFile(const std::filesystem::path& file);

    // The packet of the open dataset, rows in walking order, null values
    // left out. Throws NotActive when closed, BadValue for text holding a
    // NUL byte (XML cannot carry it).
    std::string SaveToXml() const;
    // Writes a temporary file beside the target and renames it over the
    // target, so a failed save keeps the previous file (FileWrite).
    void SaveToFile(const std::filesystem::path& file) const;

private:
    friend class Field;
    using Row = std::vector<FieldValue>;

    const FieldValue& CellForRead(int field) const;
    void SetCell(int field, const FieldValue& value);
    void RequireActive() const;
    void CheckBrowseMode();  // posts an open edit
    std::vector<int> ResolveIndex(const std::vector<FieldDef>& fields) const;
    int CompareKeys(const Row& a, const Row& b) const;
    // Position where row's key would go; found set when the key is present.
    std::size_t KeyPosition(const Row& row, bool& found) const;
    void CheckKeyNotNull(const Row& row) const;
    std::string KeyText(const Row& row) const;
    void SortAndCheckUnique(std::vector<Row>& rows, const std::vector<int>& keyFields) const;

    std::string name_;
    std::vector<FieldDef> fields_;
    std::string indexName_;
    std::vector<std::string> indexFieldNames_;
    std::vector<int> keyFields_;  // resolved while open
    bool logChanges_ = true;

    State state_ = State::Inactive;
    std::vector<Row> rows_;      // in walking order
    std::size_t cursor_ = 0;     // == rows_.size() when there is no record
    Row buffer_;                 // the record being edited
};


}  // namespace tessavo::platform
