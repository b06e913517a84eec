#pragma once
// INI files read and written with the rules of the Windows profile functions:
//  - section and key names are compared without regard to (ASCII) case;
//  - the first matching section, and in it the first matching key, wins;
//  - blanks around names and values are dropped, and one pair of matching
//    quotes ('...' or "...") around a value is removed; nothing else is
//    interpreted (backslashes, commas, "%" and ";" inside values stay);
//  - a line whose first non-blank character is ";" is a comment;
//  - a missing or unreadable file reads as an empty one.
// Texts are bytes as the file holds them (Windows-1250 for the catalogue
// configuration); no code-page conversion happens here.
//
// Look-ups go through an index of the first section of each name and of the
// first key of each name in it, so reading a file is linear in its size. The
// index is two flat open-addressing tables of line numbers (eight bytes an
// entry), which look names up without building or copying strings.
//
// Writing keeps every other line (comments, order, unknown sections) as it
// stands and replaces the file atomically, so a failed write never damages
// the previous file. Each write re-reads the file first, so two objects on
// the same file do not undo each other's changes. A written file is private
// to the user (0600), whatever mode it had: it may hold passwords and keys.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessavo::platform {

class IniFile {
public:
    // An empty INI held in memory only (writes change only the memory).
    IniFile() = default;
    // Reads the file; a missing file gives an empty INI. Writes go to it.
    explicit IniFile(std::filesystem::path file);
    // An INI parsed from text, held in memory only.
    static IniFile FromText(std::string_view text);

    const std::filesystem::path& FileName() const { return file_; }

    // Reads the file again (a missing file gives an empty INI).
    void Reload();

    // The value of the first key of the first matching section, or def when
    // either is missing. A key present with an empty value gives "".
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // Decimal (optionally signed) or hexadecimal ("0x1F", "$1F") integer;
    // def when the key is missing, empty, not a whole number or out of range.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // An integer, 0 false and anything else true; def as for ReadInteger.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Section names in file order (duplicates, as written, only once).
    std::vector<std::string> ReadSections() const;
    // Key names of the first matching section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Key/value pairs of the first matching section, in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    // Sets a value, creating the section and key when missing. With a file,
    // the file is re-read, changed and replaced; false when the names or the
    // value cannot be stored in an INI line (line breaks, a key with "=" or
    // starting with ";" or "[", a section with "]") or the file cannot be
    // written. On false nothing changes, neither in memory nor on disk.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the first matching key (true also when there was none).
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with its keys (true also when none).
    bool EraseSection(std::string_view section);

    // The INI as text, as it would be written.
    std::string Text() const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        Kind kind = Kind::Other;
        std::string raw;  // the line as in the file, without its line break
        // The section or key name (trimmed) and the key's value (trimmed and
        // unquoted) are parts of raw.
        std::size_t nameAt = 0, nameLength = 0;
        std::size_t valueAt = 0, valueLength = 0;
        std::string_view Name() const { return std::string_view(raw).substr(nameAt, nameLength); }
        std::string_view Value() const { return std::string_view(raw).substr(valueAt, valueLength); }
        // Marks a part of raw (a view into it) as the name or the value.
        void SetName(std::string_view part) {
            nameAt = static_cast<std::size_t>(part.data() - raw.data());
            nameLength = part.size();
        }
        void SetValue(std::string_view part) {
            valueAt = static_cast<std::size_t>(part.data() - raw.data());
            valueLength = part.size();
        }
    };
    // A key line "name=value" (name trimmed already).
    static Line KeyLine(std::string_view name, std::string_view value);

    void Parse(std::string_view text);
    void Reindex();
    std::ptrdiff_t FindSection(std::string_view section) const;  // index of the header or -1
    std::ptrdiff_t SectionEnd(std::ptrdiff_t header) const;       // index after the section's last line
    std::ptrdiff_t FindKey(std::string_view section, std::string_view key) const;
    template <class Change>
    bool Modify(Change&& change);
    bool SaveTo(const std::filesystem::path& file) const;

    // One entry of an index: a line and the header of the section it is in
    // (for a section entry, its own header). Tables have a power-of-two size
    // at least twice their entries; an empty slot has line kNoLine.
    struct Slot {
        std::uint32_t header;
        std::uint32_t line;
    };
    static constexpr std::uint32_t kNoLine = 0xFFFFFFFFu;
    // The slot of a section name (header is unused) or of a key name in the
    // section of `header`: the one holding it, or the empty one where it goes.
    std::size_t SectionSlot(std::string_view name) const;
    std::size_t KeySlot(std::uint32_t header, std::string_view name) const;

    std::filesystem::path file_;
    std::vector<Line> lines_;
    // The first header of each section name (without regard to ASCII case),
    // and of each key name in such a first section the first key line.
    std::vector<Slot> sectionIndex_;
    std::vector<Slot> keyIndex_;
    std::string eol_ = "\n";
    bool bom_ = false;  // a UTF-8 byte-order mark is skipped and kept
};

}  // namespace tessavo::platform
