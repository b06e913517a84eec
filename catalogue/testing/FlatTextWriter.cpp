#include "catalogue/testing/FlatTextWriter.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace tessavo::testing {

namespace {

void checkName(const std::string& name) {
    if (name.find_first_of("<>\"") != std::string::npos)
        throw std::invalid_argument("tag-format name cannot hold <, > or \": " + name);
}

void checkValue(const std::string& value) {
    if (value.find_first_of("<>\t\r\n") != std::string::npos)
        throw std::invalid_argument("tag-format value cannot hold <, >, tabs or line breaks: " + value);
}

}  // namespace

void FlatTextWriter::AddTable(std::string name, std::vector<std::string> columns) {
    checkName(name);
    for (const auto& c : columns) checkName(c);
    tables_.push_back(Table{std::move(name), std::move(columns), {}});
}

void FlatTextWriter::AddRow(std::vector<std::string> values) {
    if (tables_.empty()) throw std::logic_error("FlatTextWriter::AddRow before AddTable");
    Table& t = tables_.back();
    if (values.size() != t.columns.size()) throw std::invalid_argument("FlatTextWriter::AddRow: wrong number of values");
    for (const auto& v : values) checkValue(v);
    t.rows.push_back(std::move(values));
}

std::string FlatTextWriter::Text(const Options& o) const {
    checkValue(date_);
    const char* nl = o.crlf ? "\r\n" : "\n";
    std::string s;
    s += "<DATABASE>";
    s += nl;
    s += "<DATE>" + date_ + "</DATE>" + nl;
    for (const Table& t : tables_) {
        s += "<TABLE name=\"" + t.name + "\">" + nl;
        for (const auto& row : t.rows) {
            if (o.indent) s += '\t';
            s += "<TR>";
            s += nl;
            for (size_t i = 0; i < row.size(); ++i) {
                if (o.indent && !o.cellsOnOneLine) s += "\t\t";
                s += "<TD name=\"";
                s += t.columns[i];
                s += "\">";
                s += row[i];
                s += "</TD>";
                if (!o.cellsOnOneLine) s += nl;
            }
            if (o.cellsOnOneLine) s += nl;
            if (o.indent) s += '\t';
            s += "</TR>";
            s += nl;
        }
        s += "</TABLE>";
        s += nl;
    }
    s += "</DATABASE>";
    s += nl;
    return s;
}

std::string FlatTextWriter::Gzip(const std::string& bytes) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

void FlatTextWriter::WriteFile(const std::filesystem::path& path, bool gzip, const Options& options) const {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const std::string text = Text(options);
    const std::string bytes = gzip ? Gzip(text) : text;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tessavo::testing
