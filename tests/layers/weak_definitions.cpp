#include "tests/layers/weak_definitions.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace tessavo::test {

namespace {

// The DWARF codes a line table uses.
enum : std::uint64_t {
    DW_LNS_copy = 1,
    DW_LNS_advance_pc = 2,
    DW_LNS_advance_line = 3,
    DW_LNS_set_file = 4,
    DW_LNS_const_add_pc = 8,
    DW_LNS_fixed_advance_pc = 9,
    DW_LNE_end_sequence = 1,
    DW_LNE_set_address = 2,
    DW_LNCT_path = 1,
    DW_LNCT_directory_index = 2,
    DW_LNCT_MD5 = 5,
    DW_FORM_data2 = 0x05,
    DW_FORM_data4 = 0x06,
    DW_FORM_data8 = 0x07,
    DW_FORM_string = 0x08,
    DW_FORM_block = 0x09,
    DW_FORM_data1 = 0x0b,
    DW_FORM_strp = 0x0e,
    DW_FORM_udata = 0x0f,
    DW_FORM_data16 = 0x1e,
    DW_FORM_line_strp = 0x1f,
};

// What does not parse: its reason goes to the caller.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Little-endian reading within [begin, end) of a buffer.
class Cursor {
public:
    Cursor(std::string_view bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end) {
        if (end_ > bytes_.size() || at_ > end_) throw Malformed("a range past the end of its section");
    }
    std::size_t at() const { return at_; }
    std::size_t end() const { return end_; }
    bool done() const { return at_ >= end_; }
    void Seek(std::size_t at) {
        if (at > end_) throw Malformed("a jump past the end of its section");
        at_ = at;
    }
    void Skip(std::uint64_t n) {
        if (n > end_ - at_) throw Malformed("a field past the end of its section");
        at_ += n;
    }
    std::uint64_t Fixed(int size) {
        if (static_cast<std::size_t>(size) > end_ - at_) throw Malformed("a field past the end of its section");
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= std::uint64_t(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += size;
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Fixed(1)); }
    std::uint64_t Uleb() {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = U8();
            if (shift < 64) v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    std::int64_t Sleb() {
        std::int64_t v = 0;
        int shift = 0;
        std::uint8_t b;
        do {
            b = U8();
            if (shift < 64) v |= std::int64_t(b & 0x7f) << shift;
            shift += 7;
        } while (b & 0x80);
        if (shift < 64 && (b & 0x40)) v |= -(std::int64_t(1) << shift);
        return v;
    }
    std::string_view CString() {
        const std::size_t nul = bytes_.find('\0', at_);
        if (nul == std::string_view::npos || nul >= end_) throw Malformed("a string without its end");
        const std::string_view s = bytes_.substr(at_, nul - at_);
        at_ = nul + 1;
        return s;
    }
    std::string_view Bytes(std::uint64_t n) {
        const std::size_t from = at_;
        Skip(n);
        return bytes_.substr(from, n);
    }

private:
    std::string_view bytes_;
    std::size_t at_, end_;
};

class ElfObject {
public:
    explicit ElfObject(std::string bytes) : bytes_(std::move(bytes)) {
        if (bytes_.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0)
            throw Malformed("not an ELF file");
        const auto& h = At<Elf64_Ehdr>(0);
        if (h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_ident[EI_DATA] != ELFDATA2LSB)
            throw Malformed("not a 64-bit little-endian ELF file");
        if (h.e_type != ET_REL) throw Malformed("not a relocatable object");
        if (h.e_shentsize != sizeof(Elf64_Shdr)) throw Malformed("sections of an unknown size");
        std::size_t count = h.e_shnum;
        std::size_t names = h.e_shstrndx;
        if (count == 0 || names == SHN_XINDEX) {
            const auto& first = At<Elf64_Shdr>(h.e_shoff);
            if (count == 0) count = first.sh_size;
            if (names == SHN_XINDEX) names = first.sh_link;
        }
        if (h.e_shoff > bytes_.size() || count > (bytes_.size() - h.e_shoff) / sizeof(Elf64_Shdr))
            throw Malformed("sections past the end of the file");
        for (std::size_t i = 0; i < count; ++i) sections_.push_back(At<Elf64_Shdr>(h.e_shoff + i * sizeof(Elf64_Shdr)));
        if (names >= count) throw Malformed("no section names");
        for (std::size_t i = 0; i < count; ++i) {
            const Elf64_Shdr& s = sections_[i];
            if (s.sh_type == SHT_SYMTAB) symtab_ = i;
            if (s.sh_type == SHT_SYMTAB_SHNDX) symtabIndexes_ = i;
            if (s.sh_type == SHT_RELA && s.sh_info < count) relocationsOf_[s.sh_info] = i;
            byName_.emplace(CStringIn(names, s.sh_name), i);
        }
        if (symtab_ == 0) throw Malformed("no symbol table");
        symbolCount_ = sections_[symtab_].sh_size / sizeof(Elf64_Sym);
        if (sections_[symtab_].sh_entsize != sizeof(Elf64_Sym)) throw Malformed("symbols of an unknown size");
        Contents(symtab_);  // within the file
    }

    std::size_t SymbolCount() const { return symbolCount_; }
    const Elf64_Sym& Symbol(std::size_t i) const {
        if (i >= symbolCount_) throw Malformed("a symbol number past the table");
        return At<Elf64_Sym>(sections_[symtab_].sh_offset + i * sizeof(Elf64_Sym));
    }
    std::string_view SymbolName(std::size_t i) const {
        return CStringIn(sections_[symtab_].sh_link, Symbol(i).st_name);
    }
    // The section a symbol lies in (0 when none), through the table of wide
    // section numbers an object of over 65,280 sections keeps.
    std::size_t SectionOf(std::size_t i) const {
        const Elf64_Sym& s = Symbol(i);
        if (s.st_shndx != SHN_XINDEX) return s.st_shndx >= SHN_LORESERVE ? 0 : s.st_shndx;
        if (symtabIndexes_ == 0) throw Malformed("a wide section number without its table");
        const std::string_view table = Contents(symtabIndexes_);
        if ((i + 1) * 4 > table.size()) throw Malformed("a wide section number past its table");
        std::uint32_t n;
        std::memcpy(&n, table.data() + i * 4, 4);
        return n;
    }

    std::optional<std::size_t> Named(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }
    const Elf64_Shdr& Section(std::size_t i) const { return sections_.at(i); }
    // A section's bytes; empty for one that takes no room in the file.
    std::string_view Contents(std::size_t i) const {
        const Elf64_Shdr& s = sections_.at(i);
        if (s.sh_type == SHT_NOBITS) return {};
        if (s.sh_offset > bytes_.size() || s.sh_size > bytes_.size() - s.sh_offset)
            throw Malformed("a section past the end of the file");
        return std::string_view(bytes_).substr(s.sh_offset, s.sh_size);
    }
    // The relocations of a section, by the offset they patch.
    std::map<std::uint64_t, Elf64_Rela> Relocations(std::size_t section) const {
        std::map<std::uint64_t, Elf64_Rela> out;
        auto it = relocationsOf_.find(section);
        if (it == relocationsOf_.end()) return out;
        const std::string_view rela = Contents(it->second);
        for (std::size_t at = 0; at + sizeof(Elf64_Rela) <= rela.size(); at += sizeof(Elf64_Rela)) {
            Elf64_Rela r;
            std::memcpy(&r, rela.data() + at, sizeof r);
            out.emplace(r.r_offset, r);
        }
        return out;
    }

private:
    template <typename T>
    const T& At(std::size_t offset) const {
        if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset)
            throw Malformed("a record past the end of the file");
        return *reinterpret_cast<const T*>(bytes_.data() + offset);
    }
    std::string_view CStringIn(std::size_t section, std::size_t offset) const {
        const std::string_view table = Contents(section);
        if (offset >= table.size()) throw Malformed("a name past its table");
        const std::size_t nul = table.find('\0', offset);
        if (nul == std::string_view::npos) throw Malformed("a name without its end");
        return table.substr(offset, nul - offset);
    }

    std::string bytes_;
    std::vector<Elf64_Shdr> sections_;
    std::map<std::string_view, std::size_t, std::less<>> byName_;
    std::map<std::size_t, std::size_t> relocationsOf_;  // section -> its SHT_RELA section
    std::size_t symtab_ = 0, symtabIndexes_ = 0, symbolCount_ = 0;
};

// A value of a debug section as the linker will have it: the relocation's
// symbol and addend where one patches it, else the bytes.
struct Relocated {
    std::uint64_t value = 0;
    std::size_t section = 0;  // of the symbol a relocation names; 0 without one
};

class RelocatedReader {
public:
    RelocatedReader(const ElfObject& elf, std::size_t section) : elf_(elf), relocations_(elf.Relocations(section)) {}
    Relocated Read(Cursor& c, int size) const {
        const std::size_t at = c.at();
        const std::uint64_t raw = c.Fixed(size);
        auto it = relocations_.find(at);
        if (it == relocations_.end()) return {raw, 0};
        const std::size_t symbol = ELF64_R_SYM(it->second.r_info);
        return {elf_.Symbol(symbol).st_value + static_cast<std::uint64_t>(it->second.r_addend), elf_.SectionOf(symbol)};
    }

private:
    const ElfObject& elf_;
    std::map<std::uint64_t, Elf64_Rela> relocations_;
};

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// One attribute of a directory or file entry of a DWARF 5 line table.
struct EntryValue {
    std::string text;
    std::uint64_t number = 0;
};

EntryValue ReadForm(Cursor& c, std::uint64_t form, bool dwarf64, const RelocatedReader& relocated,
                    std::string_view lineStrings, std::string_view strings) {
    const int offsetSize = dwarf64 ? 8 : 4;
    auto stringAt = [](std::string_view table, std::uint64_t offset) {
        if (offset >= table.size()) throw Malformed("a string offset past its table");
        const std::size_t nul = table.find('\0', offset);
        if (nul == std::string_view::npos) throw Malformed("a string without its end");
        return std::string(table.substr(offset, nul - offset));
    };
    switch (form) {
        case DW_FORM_string:
            return {std::string(c.CString())};
        case DW_FORM_line_strp:
            return {stringAt(lineStrings, relocated.Read(c, offsetSize).value)};
        case DW_FORM_strp:
            return {stringAt(strings, relocated.Read(c, offsetSize).value)};
        case DW_FORM_udata:
            return {{}, c.Uleb()};
        case DW_FORM_data1:
            return {{}, c.Fixed(1)};
        case DW_FORM_data2:
            return {{}, c.Fixed(2)};
        case DW_FORM_data4:
            return {{}, c.Fixed(4)};
        case DW_FORM_data8:
            return {{}, c.Fixed(8)};
        case DW_FORM_data16:
            return {std::string(c.Bytes(16))};
        case DW_FORM_block:
            return {std::string(c.Bytes(c.Uleb()))};
        default:
            throw Malformed("a line table entry of form " + std::to_string(form) + ", which is not read here");
    }
}

// The directory or file entries of a DWARF 5 line table header.
void ReadEntries(Cursor& c, bool dwarf64, const RelocatedReader& relocated, std::string_view lineStrings,
                 std::string_view strings, std::vector<std::vector<std::pair<std::uint64_t, EntryValue>>>& out) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> formats;  // content type, form
    for (std::uint8_t n = c.U8(); n > 0; --n) {
        const std::uint64_t type = c.Uleb();
        formats.emplace_back(type, c.Uleb());
    }
    const std::uint64_t count = c.Uleb();
    for (std::uint64_t k = 0; k < count; ++k) {
        std::vector<std::pair<std::uint64_t, EntryValue>> entry;
        for (const auto& [type, form] : formats)
            entry.emplace_back(type, ReadForm(c, form, dwarf64, relocated, lineStrings, strings));
        out.push_back(std::move(entry));
    }
}

// The wanted functions of each section, by the offset they start at.
using Starts = std::unordered_map<std::size_t, std::vector<std::pair<std::uint64_t, const std::string*>>>;

// Runs every line program of .debug_line and gives each wanted start the
// file and line of the first row at it.
void ReadLineTables(const ElfObject& elf, const Starts& starts,
                    std::unordered_map<const std::string*, WeakDefinition>& out) {
    const std::optional<std::size_t> lines = elf.Named(".debug_line");
    if (!lines) return;
    const std::string_view bytes = elf.Contents(*lines);
    const RelocatedReader relocated(elf, *lines);
    const std::optional<std::size_t> lineStrIndex = elf.Named(".debug_line_str");
    const std::optional<std::size_t> strIndex = elf.Named(".debug_str");
    const std::string_view lineStrings = lineStrIndex ? elf.Contents(*lineStrIndex) : std::string_view();
    const std::string_view strings = strIndex ? elf.Contents(*strIndex) : std::string_view();

    Cursor all(bytes, 0, bytes.size());
    while (!all.done()) {
        std::uint64_t length = all.Fixed(4);
        const bool dwarf64 = length == 0xffffffffu;
        if (dwarf64) length = all.Fixed(8);
        if (length > all.end() - all.at()) throw Malformed("a line table longer than its section");
        Cursor c(bytes, all.at(), all.at() + length);
        all.Seek(all.at() + length);

        const std::uint64_t version = c.Fixed(2);
        if (version < 2 || version > 5) throw Malformed("a line table of DWARF version " + std::to_string(version));
        int addressSize = 8;
        if (version >= 5) {
            addressSize = c.U8();
            c.U8();  // segment selector size
        }
        const std::uint64_t headerLength = c.Fixed(dwarf64 ? 8 : 4);
        if (headerLength > c.end() - c.at()) throw Malformed("a line table header longer than its table");
        const std::size_t program = c.at() + headerLength;
        const std::uint8_t minInstruction = c.U8();
        if (version >= 4) c.U8();  // operations per instruction: one on this machine
        c.U8();                    // default is_stmt
        const auto lineBase = static_cast<std::int8_t>(c.U8());
        const std::uint8_t lineRange = c.U8();
        const std::uint8_t opcodeBase = c.U8();
        if (lineRange == 0 || opcodeBase == 0) throw Malformed("a line table header without its ranges");
        std::vector<std::uint8_t> operands(opcodeBase);
        for (std::uint8_t k = 1; k < opcodeBase; ++k) operands[k] = c.U8();

        std::vector<std::shared_ptr<const SourceFile>> files;
        if (version >= 5) {
            std::vector<std::vector<std::pair<std::uint64_t, EntryValue>>> dirEntries, fileEntries;
            ReadEntries(c, dwarf64, relocated, lineStrings, strings, dirEntries);
            ReadEntries(c, dwarf64, relocated, lineStrings, strings, fileEntries);
            // The first folder is the compilation's; the others are
            // relative to it or absolute.
            std::vector<fs::path> dirs;
            for (const auto& entry : dirEntries) {
                fs::path dir;
                for (const auto& [type, value] : entry)
                    if (type == DW_LNCT_path) dir = value.text;
                dirs.push_back(dirs.empty() ? dir : dir.lexically_normal());
            }
            const fs::path compilation = dirs.empty() ? fs::path() : dirs.front();
            for (const auto& entry : fileEntries) {
                auto f = std::make_shared<SourceFile>();
                fs::path name;
                std::uint64_t dir = 0;
                for (const auto& [type, value] : entry) {
                    if (type == DW_LNCT_path)
                        name = value.text;
                    else if (type == DW_LNCT_directory_index)
                        dir = value.number;
                    else if (type == DW_LNCT_MD5)
                        f->checksum = Hex(value.text);
                }
                const fs::path base = dir == 0 || dir >= dirs.size() ? fs::path() : dirs[dir];
                const fs::path path = (name.is_absolute() ? name : base / name).lexically_normal();
                f->path = path.string();
                f->absolute = (path.is_absolute() ? path : compilation / path).lexically_normal().string();
                files.push_back(std::move(f));
            }
        } else {
            // Folder 0 and file 0 are the compilation's own, which only the
            // debug information names: paths stay relative to it.
            std::vector<fs::path> dirs{fs::path()};
            for (std::string_view d = c.CString(); !d.empty(); d = c.CString()) dirs.emplace_back(d);
            files.push_back(std::make_shared<SourceFile>());
            for (std::string_view name = c.CString(); !name.empty(); name = c.CString()) {
                const std::uint64_t dir = c.Uleb();
                c.Uleb();  // time
                c.Uleb();  // size
                const fs::path base = dir < dirs.size() ? dirs[dir] : fs::path();
                const std::string path =
                    (fs::path(name).is_absolute() ? fs::path(name) : base / name).lexically_normal().string();
                files.push_back(std::make_shared<SourceFile>(SourceFile{{}, path, path}));
            }
        }

        c.Seek(program);
        std::uint64_t address = 0, file = 1;
        std::int64_t line = 1;
        // The starts of the sequence's section from its address on: a
        // sequence's rows go up.
        const std::vector<std::pair<std::uint64_t, const std::string*>>* ahead = nullptr;
        std::size_t nextStart = 0;
        auto row = [&] {
            if (!ahead) return;
            while (nextStart < ahead->size() && (*ahead)[nextStart].first < address) ++nextStart;
            for (; nextStart < ahead->size() && (*ahead)[nextStart].first == address; ++nextStart)
                if (file < files.size())
                    out.try_emplace((*ahead)[nextStart].second,
                                    WeakDefinition{files[file], static_cast<std::uint64_t>(line), {}});
        };
        auto reset = [&] {
            address = 0;
            file = 1;
            line = 1;
            ahead = nullptr;
        };
        while (!c.done()) {
            const std::uint8_t op = c.U8();
            if (op >= opcodeBase) {
                const int adjusted = op - opcodeBase;
                address += std::uint64_t(adjusted / lineRange) * minInstruction;
                line += lineBase + adjusted % lineRange;
                row();
                continue;
            }
            switch (op) {
                case 0: {
                    const std::uint64_t size = c.Uleb();
                    if (size == 0) break;
                    const std::size_t next = c.at() + size;
                    if (size > c.end() - c.at()) throw Malformed("an extended opcode past its table");
                    const std::uint8_t sub = c.U8();
                    if (sub == DW_LNE_end_sequence) {
                        reset();
                    } else if (sub == DW_LNE_set_address) {
                        const Relocated a = relocated.Read(c, size - 1 == 4 ? 4 : addressSize);
                        address = a.value;
                        auto it = starts.find(a.section);
                        ahead = a.section == 0 || it == starts.end() ? nullptr : &it->second;
                        if (ahead)
                            nextStart = std::lower_bound(ahead->begin(), ahead->end(),
                                                         std::make_pair(address, (const std::string*)nullptr)) -
                                        ahead->begin();
                    }
                    c.Seek(next);
                    break;
                }
                case DW_LNS_copy:
                    row();
                    break;
                case DW_LNS_advance_pc:
                    address += c.Uleb() * minInstruction;
                    break;
                case DW_LNS_advance_line:
                    line += c.Sleb();
                    break;
                case DW_LNS_set_file:
                    file = c.Uleb();
                    break;
                case DW_LNS_const_add_pc:
                    address += std::uint64_t((255 - opcodeBase) / lineRange) * minInstruction;
                    break;
                case DW_LNS_fixed_advance_pc:
                    address += c.Fixed(2);
                    break;
                default:
                    for (std::uint8_t k = 0; k < operands[op]; ++k) c.Uleb();
                    break;
            }
        }
    }
}

// A definition's bytes and what its relocations point to by name (the
// fields they fill are not its own). A relocation to a symbol of the
// object's own (a string, a local table) says nothing of the definition and
// counts as equal.
std::string ContentOf(const ElfObject& elf, std::size_t symbol) {
    const Elf64_Sym& s = elf.Symbol(symbol);
    const std::size_t section = elf.SectionOf(symbol);
    const std::string_view contents = elf.Contents(section);
    if (elf.Section(section).sh_type != SHT_NOBITS &&
        (s.st_value > contents.size() || s.st_size > contents.size() - s.st_value))
        throw Malformed("a definition past the end of its section");
    std::string bytes = elf.Section(section).sh_type == SHT_NOBITS
                            ? std::string(s.st_size, '\0')
                            : std::string(contents.substr(s.st_value, s.st_size));
    std::string place = "size " + std::to_string(s.st_size);
    for (const auto& [offset, r] : elf.Relocations(section)) {
        if (offset < s.st_value || offset >= s.st_value + s.st_size) continue;
        const std::size_t at = offset - s.st_value;
        const std::size_t target = ELF64_R_SYM(r.r_info);
        const Elf64_Sym& t = elf.Symbol(target);
        place += "; at " + std::to_string(at) + " type " + std::to_string(ELF64_R_TYPE(r.r_info));
        if (ELF64_ST_BIND(t.st_info) != STB_LOCAL)
            place += " " + std::string(elf.SymbolName(target)) + "+" + std::to_string(r.r_addend);
        const std::uint32_t kind = ELF64_R_TYPE(r.r_info);
        const std::size_t width = kind == R_X86_64_PC32 || kind == R_X86_64_32 || kind == R_X86_64_32S ||
                                          kind == R_X86_64_PLT32 || kind == R_X86_64_GOTPCREL
                                      ? 4
                                      : 8;
        for (std::size_t k = at; k < std::min(bytes.size(), at + width); ++k) bytes[k] = '\0';
    }
    return place + "; bytes " + Hex(bytes);
}

}  // namespace

std::string WeakDefinition::Where() const { return file ? file->absolute + ":" + std::to_string(line) : std::string(); }

bool SameDefinition(const WeakDefinition& a, const WeakDefinition& b) {
    if (!a.file || !b.file) return !a.file && !b.file && a.content == b.content;
    if (a.line != b.line) return false;
    if (a.file == b.file) return true;
    if (!a.file->checksum.empty() && !b.file->checksum.empty()) return a.file->checksum == b.file->checksum;
    if (a.file->path == b.file->path) return true;
    std::error_code e1, e2;
    const fs::path ra = fs::weakly_canonical(a.file->absolute, e1), rb = fs::weakly_canonical(b.file->absolute, e2);
    return !e1 && !e2 && ra == rb;
}

namespace {

// Reads an object and hands over each weak C++ definition of a function
// or of a datum, with its symbol number; false with the reason in error.
bool ForEachWeakDefinition(const fs::path& object,
                           const std::function<void(const ElfObject&, std::size_t, std::string_view, bool)>& each,
                           const std::function<void(const ElfObject&)>& then, std::string& error) {
    std::ifstream in(object, std::ios::binary);
    if (!in) {
        error = "cannot open " + object.string();
        return false;
    }
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(object, sizeError);
    if (sizeError) {
        error = "cannot read " + object.string() + ": " + sizeError.message();
        return false;
    }
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        error = "cannot read " + object.string();
        return false;
    }
    try {
        const ElfObject elf(std::move(bytes));
        for (std::size_t i = 1; i < elf.SymbolCount(); ++i) {
            const Elf64_Sym& s = elf.Symbol(i);
            const int bind = ELF64_ST_BIND(s.st_info), type = ELF64_ST_TYPE(s.st_info);
            if ((bind != STB_WEAK && bind != STB_GNU_UNIQUE) || s.st_shndx == SHN_UNDEF) continue;
            if (type != STT_FUNC && type != STT_OBJECT) continue;
            const std::string_view name = elf.SymbolName(i);
            if (name.substr(0, 2) == "_Z") each(elf, i, name, type == STT_FUNC);
        }
        then(elf);
    } catch (const Malformed& e) {
        error = object.string() + ": " + e.what();
        return false;
    }
    return true;
}

// A vtable, a type's description or its name: what a class's virtual
// functions and bases make. Other weak data (an inline variable, a static
// member of a template) may hold what each reader's includes offered: Qt's
// description of a type for its meta-object points to a debug stream
// operator only where <QDebug> was read.
bool IsClassDatum(std::string_view name) {
    return name.substr(0, 4) == "_ZTV" || name.substr(0, 4) == "_ZTI" || name.substr(0, 4) == "_ZTS" ||
           name.substr(0, 4) == "_ZTT";
}

}  // namespace

bool ReadWeakDefinitions(const fs::path& object, const std::function<const std::string*(std::string_view)>& wanted,
                         std::unordered_map<const std::string*, WeakDefinition>& out, std::string& error) {
    Starts starts;
    return ForEachWeakDefinition(
        object,
        [&](const ElfObject& elf, std::size_t i, std::string_view name, bool function) {
            const std::string* own = wanted(name);
            if (!own) return;
            if (function)
                starts[elf.SectionOf(i)].emplace_back(elf.Symbol(i).st_value, own);
            else if (IsClassDatum(name))
                out[own] = WeakDefinition{nullptr, 0, ContentOf(elf, i)};
        },
        [&](const ElfObject& elf) {
            for (auto& [section, list] : starts) std::sort(list.begin(), list.end());
            if (!starts.empty()) ReadLineTables(elf, starts, out);
        },
        error);
}

bool ReadFunctionCode(const fs::path& object, const std::unordered_set<std::string>& names,
                      std::unordered_map<std::string, std::string>& out, std::string& error) {
    return ForEachWeakDefinition(
        object,
        [&](const ElfObject& elf, std::size_t i, std::string_view name, bool function) {
            if (function && names.count(std::string(name))) out[std::string(name)] = ContentOf(elf, i);
        },
        [](const ElfObject&) {}, error);
}

}  // namespace tessavo::test
