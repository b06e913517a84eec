// XML data packets: the reader checks the whole packet into a new table
// before anything of the dataset changes; the writer produces the shape the
// reader accepts.
#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetValues.h"
#include "platform/files/ReplaceFile.h"

namespace tessavo::platform {

namespace {

[[noreturn]] void Fail(DatasetErrc code, const std::string& message) { throw DatasetError(code, message); }

void AppendEscaped(std::string& out, std::string_view cp1250, const std::string& where) {
    for (char c : Cp1250ToUtf8(cp1250)) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (b == 0) Fail(DatasetErrc::BadValue, where + ": text holds a NUL byte");
            if (b < 0x20) {
                // Line breaks and tabs as references, so that they survive
                // attribute normalisation; other controls the same way.
                out += "&#" + std::to_string(b) + ";";
            } else {
                out += c;
            }
        }
    }
}

const char* XmlTypeOf(FieldType type) {
    switch (type) {
    case FieldType::Integer: return "i4";
    case FieldType::String: return "string";
    case FieldType::Boolean: return "boolean";
    case FieldType::Float:
    case FieldType::Currency: return "r8";
    }
    return "";
}

bool IsBlank(const char* text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// The element children of e; fails on text or anything but comments.
std::vector<const tinyxml2::XMLElement*> ChildElements(const tinyxml2::XMLNode* e, const std::string& where) {
    std::vector<const tinyxml2::XMLElement*> out;
    for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const auto* el = n->ToElement()) out.push_back(el);
        else if (n->ToComment()) continue;
        else if (const auto* t = n->ToText(); t && IsBlank(t->Value())) continue;
        else Fail(DatasetErrc::NotDataPacket, where + ": unexpected content inside " + e->Value());
    }
    return out;
}

bool DeclaresOtherEncoding(const char* decl) {
    // The declaration's text, e.g. xml version="1.0" encoding="UTF-8".
    std::string_view d(decl ? decl : "");
    const auto p = d.find("encoding");
    if (p == std::string_view::npos) return false;
    auto rest = d.substr(p + 8);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '=')) rest.remove_prefix(1);
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return true;
    const char quote = rest.front();
    rest.remove_prefix(1);
    const auto end = rest.find(quote);
    if (end == std::string_view::npos) return true;
    return !EqualsAsciiNoCase(rest.substr(0, end), "UTF-8");
}

}  // namespace

void Dataset::LoadFromXml(std::string_view xml) {
    const std::string where = name_.empty() ? std::string("data packet") : name_;
    if (xml.find('\0') != std::string_view::npos)
        Fail(DatasetErrc::XmlSyntax, where + ": the packet holds a NUL byte");

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        Fail(DatasetErrc::XmlSyntax, where + ": not well-formed XML (" + std::string(doc.ErrorStr()) + ")");

    const tinyxml2::XMLElement* root = nullptr;
    for (const tinyxml2::XMLNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
        if (const auto* decl = n->ToDeclaration()) {
            if (DeclaresOtherEncoding(decl->Value()))
                Fail(DatasetErrc::BadEncoding, where + ": the packet is not declared as UTF-8");
        } else if (const auto* el = n->ToElement()) {
            if (root) Fail(DatasetErrc::NotDataPacket, where + ": more than one root element");
            root = el;
        } else if (n->ToComment()) {
            continue;
        } else if (const auto* t = n->ToText(); t && IsBlank(t->Value())) {
            continue;
        } else {
            Fail(DatasetErrc::NotDataPacket, where + ": unexpected content outside the packet");
        }
    }
    if (!root || std::strcmp(root->Name(), "DATAPACKET") != 0)
        Fail(DatasetErrc::NotDataPacket, where + ": the root element is not DATAPACKET");
    for (const auto* a = root->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Version") != 0)
            Fail(DatasetErrc::NotDataPacket, where + ": unknown DATAPACKET attribute " + a->Name());
    }
    const char* version = root->Attribute("Version");
    if (!version) Fail(DatasetErrc::NotDataPacket, where + ": DATAPACKET has no Version");
    if (std::strcmp(version, "2.0") != 0)
        Fail(DatasetErrc::NotDataPacket, where + ": unsupported packet version " + version);

    const auto parts = ChildElements(root, where);
    if (parts.size() != 2 || std::strcmp(parts[0]->Name(), "METADATA") != 0 ||
        std::strcmp(parts[1]->Name(), "ROWDATA") != 0)
        Fail(DatasetErrc::NotDataPacket, where + ": DATAPACKET must hold METADATA followed by ROWDATA");
    if (parts[0]->FirstAttribute() || parts[1]->FirstAttribute())
        Fail(DatasetErrc::NotDataPacket, where + ": METADATA and ROWDATA take no attributes");

    // ---- fields
    const tinyxml2::XMLElement* fieldsEl = nullptr;
    bool params = false;
    for (const auto* el : ChildElements(parts[0], where)) {
        if (std::strcmp(el->Name(), "FIELDS") == 0 && !fieldsEl) {
            fieldsEl = el;
        } else if (std::strcmp(el->Name(), "PARAMS") == 0 && !params) {
            params = true;  // packet options; none of them matters here
        } else {
            Fail(DatasetErrc::NotDataPacket, where + ": unexpected element " + el->Name() + " in METADATA");
        }
    }
    if (!fieldsEl) Fail(DatasetErrc::NotDataPacket, where + ": METADATA has no FIELDS");
    if (fieldsEl->FirstAttribute()) Fail(DatasetErrc::NotDataPacket, where + ": FIELDS takes no attributes");

    std::vector<FieldDef> fields;
    for (const auto* f : ChildElements(fieldsEl, where)) {
        const std::string at = where + ": field " + std::to_string(fields.size() + 1);
        if (std::strcmp(f->Name(), "FIELD") != 0)
            Fail(DatasetErrc::NotDataPacket, where + ": unexpected element " + f->Name() + " in FIELDS");
        if (!f->NoChildren())
            Fail(DatasetErrc::BadFieldDeclaration, at + ": nested field content is not supported");
        if (static_cast<int>(fields.size()) >= kMaxFields) Fail(DatasetErrc::TooLarge, where + ": too many fields");
        for (const auto* a = f->FirstAttribute(); a; a = a->Next()) {
            const std::string_view n = a->Name();
            if (n != "attrname" && n != "fieldtype" && n != "WIDTH" && n != "SUBTYPE")
                Fail(DatasetErrc::BadFieldDeclaration, at + ": unknown attribute " + std::string(n));
        }
        const char* name = f->Attribute("attrname");
        const char* type = f->Attribute("fieldtype");
        const char* width = f->Attribute("WIDTH");
        const char* subtype = f->Attribute("SUBTYPE");
        if (!name) Fail(DatasetErrc::MissingAttribute, at + ": FIELD has no attrname");
        if (!detail::IsValidFieldName(name))
            Fail(DatasetErrc::BadFieldDeclaration, at + ": invalid field name \"" + std::string(name) + "\"");
        const std::string fat = where + ": field " + name;
        for (const auto& d : fields)
            if (EqualsAsciiNoCase(d.name, name))
                Fail(DatasetErrc::BadFieldDeclaration, fat + " is declared twice");
        if (!type) Fail(DatasetErrc::MissingAttribute, fat + ": FIELD has no fieldtype");
        FieldDef def;
        def.name = name;
        const std::string_view t = type;
        const std::string_view sub = subtype ? subtype : "";
        if (t == "i4" && !subtype) {
            def.type = FieldType::Integer;
        } else if (t == "string" && !subtype) {
            def.type = FieldType::String;
        } else if (t == "boolean" && !subtype) {
            def.type = FieldType::Boolean;
        } else if (t == "r8" && !subtype) {
            def.type = FieldType::Float;
        } else if (t == "r8" && sub == "Money") {
            def.type = FieldType::Currency;
        } else {
            Fail(DatasetErrc::UnknownFieldType, fat + ": unsupported field type \"" + std::string(t) +
                                                    (subtype ? "\" with SUBTYPE \"" + std::string(sub) : std::string()) +
                                                    "\"");
        }
        if (def.type == FieldType::String) {
            if (!width) Fail(DatasetErrc::MissingAttribute, fat + ": a string FIELD needs a WIDTH");
            const auto w = detail::ParseInt32(width);
            if (!w || *w < 1 || *w > kMaxStringSize)
                Fail(DatasetErrc::BadFieldDeclaration, fat + ": invalid WIDTH \"" + std::string(width) + "\"");
            def.size = *w;
        } else if (width) {
            Fail(DatasetErrc::BadFieldDeclaration, fat + ": WIDTH is only for string fields");
        }
        fields.push_back(std::move(def));
    }
    if (fields.empty()) Fail(DatasetErrc::NotDataPacket, where + ": the packet declares no fields");

    // The key index must still find its fields in the new structure.
    Dataset next(name_);
    next.fields_ = fields;
    for (auto& d : next.fields_) {
        const int old = FieldIndex(d.name);
        if (old >= 0) d.componentName = fields_[static_cast<std::size_t>(old)].componentName;
    }
    next.indexName_ = indexName_;
    next.indexFieldNames_ = indexFieldNames_;
    next.logChanges_ = logChanges_;
    next.keyFields_ = next.ResolveIndex(next.fields_);

    // ---- rows
    // Messages are built only on failure: a catalogue has many thousand cells.
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < fields.size(); ++i) byName.emplace(fields[i].name, i);
    const std::size_t maxRows = kMaxCells / fields.size();
    auto rowAt = [&] { return where + ": row " + std::to_string(next.rows_.size() + 1); };
    std::string text;
    std::vector<bool> seen;
    for (const auto* r : ChildElements(parts[1], where)) {
        if (std::strcmp(r->Name(), "ROW") != 0)
            Fail(DatasetErrc::NotDataPacket, where + ": unexpected element " + r->Name() + " in ROWDATA");
        if (!r->NoChildren()) Fail(DatasetErrc::NotDataPacket, rowAt() + ": ROW has content");
        if (next.rows_.size() >= maxRows) Fail(DatasetErrc::TooLarge, where + ": too many rows");
        Row row(fields.size());
        seen.assign(fields.size(), false);
        for (const auto* a = r->FirstAttribute(); a; a = a->Next()) {
            const auto found = byName.find(a->Name());
            if (found == byName.end())
                Fail(DatasetErrc::UnknownAttribute, rowAt() + ": attribute " + a->Name() + " names no field");
            const std::size_t fi = found->second;
            const FieldDef& def = fields[fi];
            auto fieldAt = [&] { return rowAt() + ", field " + def.name; };
            if (seen[fi]) Fail(DatasetErrc::BadValue, fieldAt() + ": value given twice");
            seen[fi] = true;
            const std::string_view raw = a->Value();
            auto bad = [&](const char* what) {
                Fail(DatasetErrc::BadValue, fieldAt() + ": \"" + std::string(raw.substr(0, 64)) + "\" is not " + what);
            };
            switch (def.type) {
            case FieldType::Integer:
                if (auto v = detail::ParseInt32(raw)) row[fi] = *v;
                else bad("a 32-bit integer");
                break;
            case FieldType::Boolean:
                if (EqualsAsciiNoCase(raw, "TRUE")) row[fi] = true;
                else if (EqualsAsciiNoCase(raw, "FALSE")) row[fi] = false;
                else bad("TRUE or FALSE");
                break;
            case FieldType::Float:
                if (auto v = detail::ParseDouble(raw)) row[fi] = *v;
                else bad("a finite number");
                break;
            case FieldType::Currency: {
                const auto v = detail::ParseDouble(raw);
                const auto c = v ? detail::ToCurrency(*v) : std::nullopt;
                if (c) row[fi] = *c;
                else bad("an amount of money");
                break;
            }
            case FieldType::String:
                if (!Utf8ToCp1250Strict(raw, text))
                    Fail(DatasetErrc::BadEncoding, fieldAt() + ": the text is not valid UTF-8");
                if (text.size() > static_cast<std::size_t>(def.size))
                    Fail(DatasetErrc::StringTooLong, fieldAt() + ": text of " + std::to_string(text.size()) +
                                                         " characters is longer than the field's " +
                                                         std::to_string(def.size));
                row[fi] = text;
                break;
            }
        }
        next.rows_.push_back(std::move(row));
    }
    next.SortAndCheckUnique(next.rows_, next.keyFields_);
    next.state_ = State::Browse;
    next.cursor_ = 0;
    *this = std::move(next);
}

void Dataset::LoadFromFile(const std::filesystem::path& file) {
    const std::string where = (name_.empty() ? std::string("data packet") : name_) + ": " + file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        Fail(DatasetErrc::FileOpen, where + ": no such file");
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(DatasetErrc::FileOpen, where + ": cannot open the file");
    std::string bytes;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFileBytes) Fail(DatasetErrc::FileTooLarge, where + ": the file is too large");
    }
    if (in.bad()) Fail(DatasetErrc::FileOpen, where + ": cannot read the file");
    LoadFromXml(bytes);
}

std::string Dataset::SaveToXml() const {
    RequireActive();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const auto& f : fields_) {
        out += "<FIELD attrname=\"" + f.name + "\" fieldtype=\"" + XmlTypeOf(f.type) + "\"";
        if (f.type == FieldType::String) out += " WIDTH=\"" + std::to_string(f.size) + "\"";
        if (f.type == FieldType::Currency) out += " SUBTYPE=\"Money\"";
        out += "/>";
    }
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        out += "<ROW";
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const FieldValue& v = rows_[r][i];
            if (std::holds_alternative<std::monostate>(v)) continue;
            out += ' ';
            out += fields_[i].name;
            out += "=\"";
            if (auto p = std::get_if<std::int32_t>(&v)) out += std::to_string(*p);
            else if (auto p = std::get_if<bool>(&v)) out += *p ? "TRUE" : "FALSE";
            else if (auto p = std::get_if<double>(&v)) out += detail::FormatDouble(*p);
            else AppendEscaped(out, std::get<std::string>(v),
                               name_ + ": row " + std::to_string(r + 1) + ", field " + fields_[i].name);
            out += '"';
        }
        out += "/>\n";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

void Dataset::SaveToFile(const std::filesystem::path& file) const {
    const std::string bytes = SaveToXml();
    const std::string where = (name_.empty() ? std::string("data packet") : name_) + ": " + file.string();
    TempFileBeside temp(file);
    if (!temp.ok())
        Fail(DatasetErrc::FileWrite, where + ": cannot create a temporary file (" + std::strerror(errno) + ")");
    // mkstemp makes the file 0600; a data file is as readable as any other.
    bool ok = temp.Write(bytes.data(), bytes.size()) && temp.SetMode(0644) && temp.Sync();
    ok = temp.Close() && ok;
    if (!ok || !temp.RenameOver(file)) Fail(DatasetErrc::FileWrite, where + ": the file could not be written");
}

}  // namespace tessavo::platform
