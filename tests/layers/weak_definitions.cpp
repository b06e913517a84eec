#include "tests/layers/weak_definitions.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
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
        names_ = names;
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
    std::string_view SectionName(std::size_t i) const { return CStringIn(names_, sections_.at(i).sh_name); }
    // A section's bytes; empty for one that takes no room in the file.
    std::string_view Contents(std::size_t i) const {
        const Elf64_Shdr& s = sections_.at(i);
        if (s.sh_type == SHT_NOBITS) return {};
        if (s.sh_offset > bytes_.size() || s.sh_size > bytes_.size() - s.sh_offset)
            throw Malformed("a section past the end of the file");
        return std::string_view(bytes_).substr(s.sh_offset, s.sh_size);
    }
    // Each section relocations patch, and the section of its relocations.
    const std::map<std::size_t, std::size_t>& RelocationSections() const { return relocationsOf_; }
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
    std::size_t symtab_ = 0, symtabIndexes_ = 0, symbolCount_ = 0, names_ = 0;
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

// The wanted functions of each section, sorted by the offset they start at.
using Starts = std::unordered_map<std::size_t, std::vector<std::pair<std::uint64_t, const std::string*>>>;

// Code of a section that sets a datum: [from, to].
struct Span {
    std::uint64_t from, to;
    const std::string* datum;
};
using Spans = std::unordered_map<std::size_t, std::vector<Span>>;

// Runs every line program of .debug_line and gives each wanted start the
// file and line of the first row at it, and each datum the rows that hold
// the code that sets it (a row holds the code from its address to the next
// row's), but for rows of no line.
void ReadLineTables(const ElfObject& elf, const Starts& starts, const Spans& setters,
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
        // The starts and setters of the sequence's section from its address
        // on: a sequence's rows go up.
        using Wanted = std::vector<std::pair<std::uint64_t, const std::string*>>;
        const Wanted* ahead = nullptr;
        const std::vector<Span>* setting = nullptr;
        std::size_t nextStart = 0;
        // The row before, which holds the code up to this one.
        bool before = false;
        std::uint64_t beforeAddress = 0, beforeFile = 0;
        std::int64_t beforeLine = 0;
        auto holding = [&](std::uint64_t end) {
            if (!setting || !before || beforeLine <= 0 || beforeFile >= files.size()) return;
            for (const Span& span : *setting) {
                if (span.from >= end || span.to < beforeAddress) continue;
                std::vector<Place>& rows = out[span.datum].setBy;
                const Place place{files[beforeFile], static_cast<std::uint64_t>(beforeLine)};
                if (std::none_of(rows.begin(), rows.end(), [&](const Place& p) {
                        return p.file == place.file && p.line == place.line;
                    }))
                    rows.push_back(place);
            }
        };
        auto row = [&] {
            holding(address);
            before = true;
            beforeAddress = address;
            beforeFile = file;
            beforeLine = line;
            if (!ahead) return;
            while (nextStart < ahead->size() && (*ahead)[nextStart].first < address) ++nextStart;
            for (; nextStart < ahead->size() && (*ahead)[nextStart].first == address; ++nextStart)
                if (file < files.size())
                    out.try_emplace((*ahead)[nextStart].second,
                                    WeakDefinition{{files[file], static_cast<std::uint64_t>(line)}, {}, {}, {}});
        };
        auto reset = [&] {
            address = 0;
            file = 1;
            line = 1;
            ahead = nullptr;
            setting = nullptr;
            before = false;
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
                        holding(address);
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
                        auto set = setters.find(a.section);
                        setting = a.section == 0 || set == setters.end() ? nullptr : &set->second;
                        before = false;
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

// The width of the field a relocation fills, and whether it holds a
// distance from the field rather than an address.
struct RelocationKind {
    std::size_t width;
    bool relative;
};

RelocationKind KindOf(std::uint32_t type) {
    switch (type) {
        case R_X86_64_PC32:
        case R_X86_64_PLT32:
        case R_X86_64_GOTPCREL:
        case R_X86_64_GOTPCRELX:
        case R_X86_64_REX_GOTPCRELX:
        case R_X86_64_GOTPC32:
        case R_X86_64_TLSGD:
        case R_X86_64_TLSLD:
        case R_X86_64_GOTTPOFF:
        case R_X86_64_GOTPC32_TLSDESC:
            return {4, true};
        case R_X86_64_GOT32:
        case R_X86_64_32:
        case R_X86_64_32S:
        case R_X86_64_DTPOFF32:
        case R_X86_64_TPOFF32:
        case R_X86_64_SIZE32:
            return {4, false};
        case R_X86_64_16:
            return {2, false};
        case R_X86_64_PC16:
            return {2, true};
        case R_X86_64_8:
            return {1, false};
        case R_X86_64_PC8:
            return {1, true};
        case R_X86_64_PC64:
        case R_X86_64_GOTPCREL64:
        case R_X86_64_GOTPC64:
            return {8, true};
        case R_X86_64_TLSDESC_CALL:
            return {0, false};
        case R_X86_64_TLSDESC:
            return {16, false};
        default:
            return {8, false};
    }
}

// What a definition holds as the program will run it: its bytes, and at
// each field a relocation fills what the field points to. A name the
// program shares (a function, a datum of external linkage) stands for
// itself; what the object keeps to itself (a constant, a string literal, a
// local table or function) stands for its contents, wherever the object
// placed it: two objects of one code hold their constants and strings at
// other offsets, and two codes that differ only in a constant differ there.
class ContentReader {
public:
    // A definition's bytes (zeros in the fields relocations fill) and what
    // each such field points to, by its offset.
    struct Content {
        std::string bytes;
        std::map<std::uint64_t, std::string> pointers;

        std::string Text() const {
            std::string out = "size " + std::to_string(bytes.size());
            for (const auto& [at, target] : pointers) out += "; at " + std::to_string(at) + " " + target;
            return out + "; bytes " + Hex(bytes);
        }
    };

    explicit ContentReader(const ElfObject& elf) : elf_(elf) {}

    Content Of(std::size_t symbol) {
        const Elf64_Sym& s = elf_.Symbol(symbol);
        own_ = elf_.SectionOf(symbol);
        ownStart_ = s.st_value;
        return Range(own_, s.st_value, s.st_size, false);
    }

private:
    // The bytes of [from, from + size) of a section, with what each
    // relocation there points to; trailing zeros left out when trimmed (a
    // piece that ends where the next one starts carries the padding before
    // it).
    Content Range(std::size_t section, std::uint64_t from, std::uint64_t size, bool trimmed) {
        const std::string_view contents = elf_.Contents(section);
        const bool empty = elf_.Section(section).sh_type == SHT_NOBITS;
        if (!empty && (from > contents.size() || size > contents.size() - from))
            throw Malformed("a definition past the end of its section");
        Content out;
        out.bytes = empty ? std::string(size, '\0') : std::string(contents.substr(from, size));
        const auto& relocations = RelocationsOf(section);
        for (auto it = relocations.lower_bound(from); it != relocations.end() && it->first < from + size; ++it) {
            const Elf64_Rela& r = it->second;
            const std::size_t at = it->first - from;
            const RelocationKind kind = KindOf(ELF64_R_TYPE(r.r_info));
            out.pointers[at] = "type " + std::to_string(ELF64_R_TYPE(r.r_info)) + " " + Target(section, r, kind);
            for (std::size_t k = at; k < std::min<std::size_t>(out.bytes.size(), at + kind.width); ++k)
                out.bytes[k] = '\0';
        }
        if (trimmed) {
            std::size_t end = out.bytes.find_last_not_of('\0') + 1;
            if (!out.pointers.empty()) end = std::max<std::size_t>(end, out.pointers.rbegin()->first + 1);
            out.bytes.erase(std::min(end, out.bytes.size()));
        }
        return out;
    }

    // What a relocation of a section points to.
    std::string Target(std::size_t section, const Elf64_Rela& r, RelocationKind kind) {
        const std::size_t symbol = ELF64_R_SYM(r.r_info);
        const Elf64_Sym& t = elf_.Symbol(symbol);
        if (ELF64_ST_BIND(t.st_info) != STB_LOCAL)
            return std::string(elf_.SymbolName(symbol)) + "+" + std::to_string(r.r_addend);
        const std::size_t into = elf_.SectionOf(symbol);
        if (into == 0) return "absolute " + std::to_string(t.st_value + r.r_addend);
        // A distance in code is taken from the end of the instruction, which
        // the field mostly ends; in data, from the field.
        const bool code = (elf_.Section(section).sh_flags & SHF_EXECINSTR) != 0;
        const std::uint64_t at =
            t.st_value + static_cast<std::uint64_t>(r.r_addend) + (kind.relative && code ? kind.width : 0);
        if (into == own_) return "own+" + std::to_string(static_cast<std::int64_t>(at - ownStart_));
        const Elf64_Shdr& s = elf_.Section(into);
        // The object's own variables hold what the program writes as it
        // runs, and the sanitizers' records of the source lines they check
        // (the line of a function the compiler wrote where a source first
        // needed it): what the code reads as it is, are its constants.
        if ((s.sh_flags & SHF_WRITE) && !ReadOnceRelocated(into)) return "own variable";
        // An address outside its section (a few bytes before its target,
        // where an immediate operand follows the field) is told by where it
        // lies, alike in every copy of one code.
        const std::string outside = "outside its section at " + std::to_string(static_cast<std::int64_t>(at));
        if (s.sh_flags & SHF_MERGE) {
            const std::string_view contents = elf_.Contents(into);
            const std::uint64_t size = std::max<std::uint64_t>(s.sh_entsize, 1);
            if (s.sh_flags & SHF_STRINGS) {
                if (at >= contents.size()) return outside;
                // The string from there to its end, in characters of its size.
                std::uint64_t end = at;
                while (end + size <= contents.size() &&
                       contents.substr(end, size).find_first_not_of('\0') != std::string_view::npos)
                    end += size;
                return "string " + Hex(contents.substr(at, end - at));
            }
            // A constant of a pool: the entry at the address, or after it
            // where an immediate operand follows the field.
            const auto signedAt = static_cast<std::int64_t>(at);
            const auto entrySize = static_cast<std::int64_t>(size);
            const std::int64_t entry = !(kind.relative && code) ? signedAt / entrySize * entrySize
                                       : signedAt <= 0          ? 0
                                                                : (signedAt + entrySize - 1) / entrySize * entrySize;
            if (signedAt < -entrySize || entry < 0 || static_cast<std::uint64_t>(entry) + size > contents.size())
                return outside;
            return "constant " + Hex(contents.substr(entry, size)) + "+" + std::to_string(signedAt - entry);
        }
        // A local function or datum by its contents: the one the relocation
        // names, else the one the address lies in; another by its name.
        if (ELF64_ST_TYPE(t.st_info) != STT_SECTION && t.st_size > 0)
            return "local (" + Piece(into, t.st_value, t.st_size, false) + ")+" +
                   std::to_string(static_cast<std::int64_t>(at - t.st_value));
        if (const std::optional<std::size_t> within = SymbolAt(into, at)) {
            const Elf64_Sym& w = elf_.Symbol(*within);
            const std::string delta = "+" + std::to_string(at - w.st_value);
            if (ELF64_ST_BIND(w.st_info) != STB_LOCAL) return std::string(elf_.SymbolName(*within)) + delta;
            return "local (" + Piece(into, w.st_value, w.st_size, false) + ")" + delta;
        }
        // A piece without a symbol (a jump table, a constant array): up to
        // the next place a symbol or relocation names.
        if (at >= s.sh_size) return outside;
        const std::vector<std::uint64_t>& starts = StartsOf(into);
        const auto next = std::upper_bound(starts.begin(), starts.end(), at);
        const std::uint64_t end = next == starts.end() ? s.sh_size : std::min<std::uint64_t>(*next, s.sh_size);
        return "piece (" + Piece(into, at, end - at, true) + ")";
    }

    // Data the loader relocates and then keeps read-only.
    bool ReadOnceRelocated(std::size_t section) const {
        const std::string_view name = elf_.SectionName(section);
        return name.substr(0, 12) == ".data.rel.ro";
    }

    std::string Piece(std::size_t section, std::uint64_t from, std::uint64_t size, bool trimmed) {
        const std::pair<std::size_t, std::uint64_t> key{section, from};
        if (open_.count(key) || open_.size() > 16) return "again";
        open_.insert(key);
        std::string out = Range(section, from, size, trimmed).Text();
        open_.erase(key);
        return out;
    }

    const std::map<std::uint64_t, Elf64_Rela>& RelocationsOf(std::size_t section) {
        auto it = relocations_.find(section);
        if (it == relocations_.end()) it = relocations_.emplace(section, elf_.Relocations(section)).first;
        return it->second;
    }

    // The function or datum of a size that holds an offset of a section.
    std::optional<std::size_t> SymbolAt(std::size_t section, std::uint64_t at) {
        if (!symbolsRead_) {
            symbolsRead_ = true;
            for (std::size_t i = 1; i < elf_.SymbolCount(); ++i) {
                const Elf64_Sym& s = elf_.Symbol(i);
                const int type = ELF64_ST_TYPE(s.st_info);
                if (s.st_size > 0 && (type == STT_FUNC || type == STT_OBJECT || type == STT_TLS))
                    symbols_[elf_.SectionOf(i)].emplace_back(s.st_value, i);
            }
            for (auto& [section, list] : symbols_) std::sort(list.begin(), list.end());
        }
        auto it = symbols_.find(section);
        if (it == symbols_.end()) return std::nullopt;
        const auto& list = it->second;
        auto after = std::upper_bound(list.begin(), list.end(), std::make_pair(at, SIZE_MAX));
        while (after != list.begin()) {
            --after;
            const Elf64_Sym& s = elf_.Symbol(after->second);
            if (at < s.st_value + s.st_size) return after->second;
            if (at - s.st_value > (std::uint64_t(1) << 20)) break;
        }
        return std::nullopt;
    }

    // Where pieces of a section start: its symbols, and the places
    // relocations anywhere in the object name in it.
    const std::vector<std::uint64_t>& StartsOf(std::size_t section) {
        auto it = starts_.find(section);
        if (it != starts_.end()) return it->second;
        std::vector<std::uint64_t> starts;
        for (std::size_t i = 1; i < elf_.SymbolCount(); ++i) {
            const int type = ELF64_ST_TYPE(elf_.Symbol(i).st_info);
            if (type != STT_SECTION && type != STT_FILE && elf_.SectionOf(i) == section)
                starts.push_back(elf_.Symbol(i).st_value);
        }
        for (const auto& [patched, rela] : elf_.RelocationSections()) {
            const bool code = (elf_.Section(patched).sh_flags & SHF_EXECINSTR) != 0;
            for (const auto& [offset, r] : RelocationsOf(patched)) {
                const std::size_t symbol = ELF64_R_SYM(r.r_info);
                if (ELF64_ST_BIND(elf_.Symbol(symbol).st_info) != STB_LOCAL || elf_.SectionOf(symbol) != section)
                    continue;
                const RelocationKind kind = KindOf(ELF64_R_TYPE(r.r_info));
                starts.push_back(elf_.Symbol(symbol).st_value + static_cast<std::uint64_t>(r.r_addend) +
                                 (kind.relative && code ? kind.width : 0));
            }
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts_.emplace(section, std::move(starts)).first->second;
    }

    const ElfObject& elf_;
    std::size_t own_ = 0;
    std::uint64_t ownStart_ = 0;
    std::map<std::size_t, std::map<std::uint64_t, Elf64_Rela>> relocations_;
    bool symbolsRead_ = false;
    std::map<std::size_t, std::vector<std::pair<std::uint64_t, std::size_t>>> symbols_;
    std::map<std::size_t, std::vector<std::uint64_t>> starts_;
    std::set<std::pair<std::size_t, std::uint64_t>> open_;
};

}  // namespace

bool SamePlace(const Place& a, const Place& b) {
    if (!a.file || !b.file || a.line != b.line) return false;
    if (a.file == b.file) return true;
    if (!a.file->checksum.empty() && !b.file->checksum.empty()) return a.file->checksum == b.file->checksum;
    if (a.file->path == b.file->path) return true;
    std::error_code e1, e2;
    const fs::path ra = fs::weakly_canonical(a.file->absolute, e1), rb = fs::weakly_canonical(b.file->absolute, e2);
    return !e1 && !e2 && ra == rb;
}

std::string WeakDefinition::Where() const {
    auto text = [](const Place& p) { return p.file->absolute + ":" + std::to_string(p.line); };
    if (function()) return text(place);
    std::set<std::string> rows;
    for (const Place& p : setBy) rows.insert(text(p));
    std::string out;
    for (const std::string& row : rows) out += (out.empty() ? "" : ", ") + row;
    return out;
}

bool SameContents(const WeakDefinition& a, const WeakDefinition& b) {
    if (a.bytes != b.bytes) return false;
    // The bytes under a pointer are zeros in its copy: the other holds the
    // same pointer, or its equal bytes there are a null one.
    for (const auto& [at, target] : a.pointers)
        if (auto it = b.pointers.find(at); it != b.pointers.end() && it->second != target) return false;
    return true;
}

bool SameDefinition(const WeakDefinition& a, const WeakDefinition& b) {
    if (a.function() || b.function()) return a.function() && b.function() && SamePlace(a.place, b.place);
    if (!SameContents(a, b)) return false;
    if (a.setBy.empty() || b.setBy.empty()) return true;
    for (const Place& pa : a.setBy)
        for (const Place& pb : b.setBy)
            if (SamePlace(pa, pb)) return true;
    return false;
}

namespace {

// Reads an object and hands over each weak definition of a function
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
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_TLS) continue;
            each(elf, i, elf.SymbolName(i), type == STT_FUNC);
        }
        then(elf);
    } catch (const Malformed& e) {
        error = object.string() + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace

bool ReadWeakDefinitions(const fs::path& object, const std::function<const std::string*(std::string_view)>& wanted,
                         std::unordered_map<const std::string*, WeakDefinition>& out, std::string& error) {
    Starts starts;
    std::optional<ContentReader> contents;
    std::unordered_map<std::string_view, std::size_t> data;  // every weak datum's symbol, by name
    std::vector<std::pair<std::string_view, const std::string*>> wantedData;
    return ForEachWeakDefinition(
        object,
        [&](const ElfObject& elf, std::size_t i, std::string_view name, bool function) {
            if (!function) data.emplace(name, i);
            const std::string* own = wanted(name);
            if (!own) return;
            if (function) {
                starts[elf.SectionOf(i)].emplace_back(elf.Symbol(i).st_value, own);
                return;
            }
            if (!contents) contents.emplace(elf);
            ContentReader::Content content = contents->Of(i);
            WeakDefinition& d = out[own];
            d.bytes = std::move(content.bytes);
            d.pointers = std::move(content.pointers);
            wantedData.emplace_back(name, own);
        },
        [&](const ElfObject& elf) {
            // A datum set as the program runs has a guard variable, which
            // only the code that sets it reads and writes.
            std::unordered_map<std::size_t, const std::string*> guards;  // guard's symbol -> datum
            for (const auto& [name, own] : wantedData) {
                // Its name as the guard's names it: an inline variable of
                // the global namespace keeps its own name unmangled.
                const std::string guard = name.substr(0, 2) == "_Z" ? "_ZGV" + std::string(name.substr(2))
                                                                    : "_ZGV" + std::to_string(name.size()) + std::string(name);
                if (auto g = data.find(guard); g != data.end()) guards.emplace(g->second, own);
            }
            // The code that sets a datum, in each function that reads its
            // guard: from the first reading to the last. A compiler may
            // give the guard's own instructions no line (clang does).
            Spans setters;
            if (!guards.empty()) {
                // by section, function and datum
                std::map<std::tuple<std::size_t, std::uint64_t, const std::string*>, Span> spans;
                std::unordered_map<std::size_t, std::vector<std::uint64_t>> functions;  // section -> starts
                for (std::size_t i = 1; i < elf.SymbolCount(); ++i)
                    if (ELF64_ST_TYPE(elf.Symbol(i).st_info) == STT_FUNC)
                        functions[elf.SectionOf(i)].push_back(elf.Symbol(i).st_value);
                for (auto& [section, list] : functions) std::sort(list.begin(), list.end());
                for (const auto& [section, rela] : elf.RelocationSections()) {
                    if (!(elf.Section(section).sh_flags & SHF_EXECINSTR)) continue;
                    const std::vector<std::uint64_t>& in = functions[section];
                    for (const auto& [offset, r] : elf.Relocations(section)) {
                        auto g = guards.find(ELF64_R_SYM(r.r_info));
                        if (g == guards.end()) continue;
                        const auto after = std::upper_bound(in.begin(), in.end(), offset);
                        const std::uint64_t function = after == in.begin() ? 0 : *(after - 1);
                        auto [span, fresh] =
                            spans.try_emplace({section, function, g->second}, Span{offset, offset, g->second});
                        span->second.from = std::min(span->second.from, offset);
                        span->second.to = std::max(span->second.to, offset);
                    }
                }
                for (const auto& [where, span] : spans) setters[std::get<0>(where)].push_back(span);
            }
            for (auto& [section, list] : starts) std::sort(list.begin(), list.end());
            if (!starts.empty() || !setters.empty()) ReadLineTables(elf, starts, setters, out);
        },
        error);
}

bool ReadFunctionCode(const fs::path& object, const std::unordered_set<std::string>& names,
                      std::unordered_map<std::string, std::string>& out, std::string& error) {
    std::optional<ContentReader> contents;
    return ForEachWeakDefinition(
        object,
        [&](const ElfObject& elf, std::size_t i, std::string_view name, bool function) {
            if (!function || !names.count(std::string(name))) return;
            if (!contents) contents.emplace(elf);
            out[std::string(name)] = contents->Of(i).Text();
        },
        [](const ElfObject&) {}, error);
}

}  // namespace tessavo::test
