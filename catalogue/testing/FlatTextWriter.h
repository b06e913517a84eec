#pragma once
// Writer of tag-format databases, for tests, benchmarks and the sample catalogue.
// The program itself only reads this format (catalogue/FlatTextParser.h); this
// writer is a helper for building such files, not a part of the program's
// behaviour.
#include <filesystem>
#include <string>
#include <vector>

namespace tessavo::testing {

class FlatTextWriter {
public:
    struct Options {
        bool crlf = false;        // CR LF line breaks instead of LF
        bool indent = false;      // tabs before rows and cells
        bool cellsOnOneLine = false;  // a row's cells on one line, without breaks between them
    };

    void SetDate(std::string date) { date_ = std::move(date); }
    // Starts a table; the following AddRow calls fill it.
    void AddTable(std::string name, std::vector<std::string> columns);
    // One row of the current table: one value per column, in column order.
    void AddRow(std::vector<std::string> values);

    // The database text. Throws std::invalid_argument for a name or value that the
    // format cannot carry ("<" or ">"; tabs and line breaks in values; a name
    // with a double quote).
    std::string Text(const Options& options) const;
    std::string Text() const { return Text(Options{}); }

    static std::string Gzip(const std::string& bytes);
    // Writes Text() (gzip-compressed when asked) to a file, creating its folder.
    void WriteFile(const std::filesystem::path& path, bool gzip, const Options& options) const;
    void WriteFile(const std::filesystem::path& path, bool gzip) const { WriteFile(path, gzip, Options{}); }

private:
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
    };
    std::string date_;
    std::vector<Table> tables_;
};

}  // namespace tessavo::testing
