/*
 * Keeps an INI text as raw lines, so that comments and order survive an edit, and finds names
 * through two hash tables of line numbers. Parse classifies the lines and Reindex then fills the
 * tables; reads go through FindSection and FindKey, which ignore ASCII case. Writes hand a change
 * to Modify, which applies it to a copy, reindexes, saves if the text differs and only then
 * replaces the object. Line numbers go stale once lines_ is edited, so a change does its lookups
 * first or calls Reindex in between.
 */
#include "platform/ini/IniFile.h"

#include "platform/codepage/NoCase.h"
#include "platform/files/ReplaceFile.h"
#include "platform/hash/Fnv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessavo::platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The profile functions drop one pair of matching quotes around a value.
std::string_view Unquote(std::string_view v) {
    // The size check keeps a lone quote from matching itself. Blanks inside the quotes survive, as
    // callers trim before unquoting.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A hash of a name without regard to ASCII case, mixed with `seed`.
std::uint64_t NameHash(std::string_view name, std::uint64_t seed) {
    // Names that differ only in case must hash alike, because the slot searches compare with
    // EqualsAsciiNoCase.
    return FnvSpread(FnvAsciiNoCase(name, kFnvOffset ^ (seed * 0x9E3779B97F4A7C15ull)));
}

// Table size for `entries`: a power of two, at least twice as large.
std::size_t TableSize(std::size_t entries) {
    // The slot searches need a power of two for their mask. For 20 entries the size goes 16, 32,
    // 64, as 32 is still below 40. At least half the slots stay free, so a search for an absent
    // name ends.
    std::size_t size = 16;
    while (size < 2 * entries) size *= 2;
    return size;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names compared here are looked up trimmed, like the names read from the file.
std::string_view LookupName(std::string_view s) { return Trim(s); }

bool ValidSectionName(std::string_view s) {
    s = Trim(s);
    return !s.empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}

// Refuses what Parse would read back as something else: '=' would end the name early, a leading
// ';' makes a comment and a leading '[' a header.
bool ValidKeyName(std::string_view s) {
    s = Trim(s);
    return !s.empty() && !HasLineBreak(s) && s.find('=') == std::string_view::npos && s.front() != ';' &&
           s.front() != '[';
}

// One lock for all objects, whatever their file. It is not recursive, so a change passed to Modify
// must not call a writing method of an object that has a file.
std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Creates the missing folders of dir, each private to the user.
bool MakeFolders(const std::filesystem::path& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (!MakeFolders(dir.parent_path())) return false;
    // EEXIST is accepted because another process may create the folder after the check above. The
    // last test still refuses a plain file of that name.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) { Reload(); }

IniFile IniFile::FromText(std::string_view text) {
    IniFile ini;
    ini.Parse(text);
    return ini;
}

void IniFile::Reload() {
    std::string text;
    // A missing file gives an empty INI, so reads return their defaults.
    if (file_.empty() || !ReadWholeFile(file_, text)) text.clear();
    Parse(text);
}

void IniFile::Parse(std::string_view text) {
    lines_.clear();
    // A line per line break at most, and one after the last.
    std::size_t breaks = 0;
    for (const char c : text) breaks += c == '\n' || c == '\r';
    lines_.reserve(breaks + 1);
    eol_ = "\n";
    bom_ = false;
    // Left in place, the mark would hide a '[' at the start of the first line. Text puts it back.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bom_ = true;
        text.remove_prefix(kUtf8Bom.size());
    }
    bool eolKnown = false;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) {
            pos = text.size();
        } else {
            std::size_t next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
            // The first break found is used for the whole text on output, so mixed line ends
            // become uniform once saved.
            if (!eolKnown) {
                eol_ = std::string(text.substr(end, next - end));
                eolKnown = true;
            }
            pos = next;
        }

        Line line;
        line.raw = std::string(raw);
        // The parts are found in the copy, so that they are views into it.
        const std::string_view copy = line.raw;
        std::string_view t = Trim(copy);
        if (t.empty() || t.front() == ';') {
            // blank line or comment
        } else if (t.front() == '[') {
            std::string_view name = t.substr(1);
            // The last ']' closes the name, so "[a]b]" gives "a]b". Without one, the rest of the
            // line is the name.
            std::size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            line.kind = Line::Kind::Section;
            line.SetName(Trim(name));
            inSection = true;
        } else if (inSection) {
            // Lines before the first header never get here and keep only their raw text. The first
            // '=' splits, so "a=b=c" is key "a" with value "b=c". A line without '=' is a key as a
            // whole.
            std::size_t eq = t.find('=');
            std::string_view key = Trim(t.substr(0, eq));
            if (!key.empty()) {
                line.kind = Line::Kind::Key;
                line.SetName(key);
                if (eq != std::string_view::npos) line.SetValue(Unquote(Trim(t.substr(eq + 1))));
            }
        }
        lines_.push_back(std::move(line));
    }
    Reindex();
}

// Derives name and value as Parse would, so they read the same after a reload: "Width" and " 80 "
// give the raw text "Width= 80 " and the value "80".
IniFile::Line IniFile::KeyLine(std::string_view name, std::string_view value) {
    Line line;
    line.kind = Line::Kind::Key;
    line.raw.reserve(name.size() + 1 + value.size());
    line.raw.append(name).append(1, '=').append(value);
    const std::string_view raw = line.raw;
    line.SetName(raw.substr(0, name.size()));
    line.SetValue(Unquote(Trim(raw.substr(name.size() + 1))));
    return line;
}

void IniFile::Reindex() {
    std::size_t sections = 0, keys = 0;
    for (const Line& l : lines_) {
        sections += l.kind == Line::Kind::Section;
        keys += l.kind == Line::Kind::Key;
    }
    sectionIndex_.assign(TableSize(sections), Slot{0, kNoLine});
    keyIndex_.assign(TableSize(keys), Slot{0, kNoLine});
    // Lines past what a slot can number are left out of the index (a file of
    // four thousand million lines does not fit in memory as lines anyway).
    const std::size_t count = std::min<std::size_t>(lines_.size(), kNoLine);
    std::uint32_t header = 0;
    bool first = false;  // whether the current section is the first of its name
    for (std::size_t i = 0; i < count; ++i) {
        const Line& l = lines_[i];
        const auto line = static_cast<std::uint32_t>(i);
        if (l.kind == Line::Kind::Section) {
            header = line;
            Slot& s = sectionIndex_[SectionSlot(l.Name())];
            // A repeated header finds its slot taken, so its keys are not indexed and lookups see
            // only the first section of a name.
            first = s.line == kNoLine;
            if (first) s = Slot{line, line};
        } else if (l.kind == Line::Kind::Key && first) {
            Slot& s = keyIndex_[KeySlot(header, l.Name())];
            // The first of repeated keys keeps the slot: with "a=1" and then "A=2" in one section,
            // lookups find "a=1".
            if (s.line == kNoLine) s = Slot{header, line};
        }
    }
}

// Returns the slot holding the name, or the free slot where it would go, which serves both Reindex
// and FindSection. The table must not be empty.
std::size_t IniFile::SectionSlot(std::string_view name) const {
    const std::size_t mask = sectionIndex_.size() - 1;
    for (std::size_t i = NameHash(name, 0) & mask;; i = (i + 1) & mask) {
        const Slot& s = sectionIndex_[i];
        if (s.line == kNoLine || EqualsAsciiNoCase(lines_[s.line].Name(), name)) return i;
    }
}

std::size_t IniFile::KeySlot(std::uint32_t header, std::string_view name) const {
    const std::size_t mask = keyIndex_.size() - 1;
    // The header's line is in the seed so that a name used in many sections does not pile up in
    // one run of slots. It is compared as well, so that another section's key is passed over.
    for (std::size_t i = NameHash(name, std::uint64_t(header) + 1) & mask;; i = (i + 1) & mask) {
        const Slot& s = keyIndex_[i];
        if (s.line == kNoLine || (s.header == header && EqualsAsciiNoCase(lines_[s.line].Name(), name))) return i;
    }
}

std::ptrdiff_t IniFile::FindSection(std::string_view section) const {
    if (sectionIndex_.empty()) return -1;  // never indexed: an empty INI
    const Slot& s = sectionIndex_[SectionSlot(LookupName(section))];
    return s.line == kNoLine ? -1 : static_cast<std::ptrdiff_t>(s.line);
}

// One past the section's last line; blank lines and comments before the next header count as part
// of the section.
std::ptrdiff_t IniFile::SectionEnd(std::ptrdiff_t header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
    return static_cast<std::ptrdiff_t>(i);
}

std::ptrdiff_t IniFile::FindKey(std::string_view section, std::string_view key) const {
    const std::ptrdiff_t header = FindSection(section);
    if (header < 0) return -1;
    const Slot& s = keyIndex_[KeySlot(static_cast<std::uint32_t>(header), LookupName(key))];
    return s.line == kNoLine ? -1 : static_cast<std::ptrdiff_t>(s.line);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::ptrdiff_t i = FindKey(section, key);
    if (i < 0) return std::string(def);
    return std::string(lines_[static_cast<std::size_t>(i)].Value());
}

// Takes an optional sign, then decimal digits, or hex digits after "$" or "0x". "-0x10" loses its
// sign and prefix, "10" in base 16 gives 16, and the result is -16.
int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    std::ptrdiff_t i = FindKey(section, key);
    if (i < 0) return def;
    std::string_view v = Trim(lines_[static_cast<std::size_t>(i)].Value());
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    if (v.size() > 1 && v.front() == '$') {
        base = 16;
        v.remove_prefix(1);
    } else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    if (v.empty()) return def;
    long long n = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n, base);
    // The whole value must be used up: "12px" stops at 'p' and gives def.
    if (ec != std::errc() || ptr != v.data() + v.size()) return def;
    if (negative) n = -n;
    // The wider type lets 2147483648 be seen as too large, which gives def, while -2147483648
    // still fits once negated.
    if (n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // A value that is not a number, such as "yes", gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) >= 0;
}

std::vector<std::string> IniFile::ReadSections() const {
    // The first header of each name, in file order.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Line::Kind::Section && FindSection(l.Name()) == static_cast<std::ptrdiff_t>(i))
            out.emplace_back(l.Name());
    }
    return out;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> out;
    for (auto& [k, v] : ReadSectionValues(section)) out.push_back(k);
    return out;
}

// Walks the lines, not the key index, so a repeated key is listed each time it occurs.
std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::ptrdiff_t header = FindSection(section);
    if (header < 0) return out;
    std::ptrdiff_t end = SectionEnd(header);
    for (std::ptrdiff_t i = header + 1; i < end; ++i) {
        const Line& l = lines_[static_cast<std::size_t>(i)];
        if (l.kind == Line::Kind::Key) out.emplace_back(l.Name(), l.Value());
    }
    return out;
}

// The last line gets a line break too, even if the text was read without one.
std::string IniFile::Text() const {
    std::string out;
    if (bom_) out += kUtf8Bom;
    for (const Line& l : lines_) {
        out += l.raw;
        out += eol_;
    }
    return out;
}

// If change returns false or saving fails, this object stays as it was.
template <class Change>
bool IniFile::Modify(Change&& change) {
    if (file_.empty()) {
        IniFile copy = *this;
        if (!change(copy)) return false;
        copy.Reindex();
        *this = std::move(copy);
        return true;
    }
    std::lock_guard<std::mutex> lock(WriteMutex());
    // Reading the file again under the lock keeps what another IniFile in this process has saved
    // since this one was loaded.
    IniFile current(file_);
    std::string before = current.Text();
    if (!change(current)) return false;
    current.Reindex();
    // Both texts come from Text, so mixed line ends alone cause no write. Deleting a key from a
    // missing file compares two empty texts and creates no file.
    if (current.Text() != before && !current.SaveTo(file_)) return false;
    *this = std::move(current);
    return true;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(value)) return false;
    return Modify([&](IniFile& ini) {
        std::string k(Trim(key));
        std::ptrdiff_t i = ini.FindKey(section, key);
        if (i >= 0) {
            Line& l = ini.lines_[static_cast<std::size_t>(i)];
            // Keeps the name as the file spells it, but not the spacing around '='. KeyLine
            // finishes the new line before the old one is overwritten.
            l = KeyLine(l.Name(), value);
            return true;
        }
        Line line = KeyLine(k, value);
        std::ptrdiff_t header = ini.FindSection(section);
        if (header >= 0) {
            // After the section's last key, so blank lines and comments that
            // lead into the next section stay in front of it.
            std::ptrdiff_t at = header + 1;
            std::ptrdiff_t end = ini.SectionEnd(header);
            for (std::ptrdiff_t j = header + 1; j < end; ++j)
                if (ini.lines_[static_cast<std::size_t>(j)].kind == Line::Kind::Key) at = j + 1;
            ini.lines_.insert(ini.lines_.begin() + at, std::move(line));
            return true;
        }
        if (!ini.lines_.empty() && !Trim(ini.lines_.back().raw).empty()) ini.lines_.push_back(Line{});
        Line head;
        head.kind = Line::Kind::Section;
        head.raw = "[" + std::string(Trim(section)) + "]";
        head.SetName(std::string_view(head.raw).substr(1, head.raw.size() - 2));
        ini.lines_.push_back(std::move(head));
        ini.lines_.push_back(std::move(line));
        return true;
    });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    return Modify([&](IniFile& ini) {
        std::ptrdiff_t i = ini.FindKey(section, key);
        // An absent key counts as success; the text stays the same, so nothing is saved.
        if (i >= 0) ini.lines_.erase(ini.lines_.begin() + i);
        return true;
    });
}

bool IniFile::EraseSection(std::string_view section) {
    return Modify([&](IniFile& ini) {
        // Erasing the first section of a name makes a repeated one the first, so the loop runs
        // until none is left.
        for (std::ptrdiff_t h = ini.FindSection(section); h >= 0; h = ini.FindSection(section)) {
            ini.lines_.erase(ini.lines_.begin() + h, ini.lines_.begin() + ini.SectionEnd(h));
            // Later lines have moved up, and the next FindSection would follow stale numbers
            // without this.
            ini.Reindex();
        }
        return true;
    });
}

// Takes no lock itself; Modify calls it with WriteMutex held.
bool IniFile::SaveTo(const std::filesystem::path& file) const {
    if (!MakeFolders(file.parent_path())) return false;
    // Private to the user also when an older file was not: settings hold the
    // proxy password and the shop's access key.
    return ReplaceFileWith(file, Text(), 0600);
}

}  // namespace tessavo::platform
