#pragma once
// Reader of the tag-format text databases (the tile catalogue and the element
// catalogues that are not dataset packages).
//
// The file is plain text or one gzip stream of such text, single-byte
// Windows-1250. It holds a date and named tables of rows of named cells:
//
//   <DATABASE>
//   <DATE>2024-05-01</DATE>
//   <TABLE name="tiles">
//   <TR><TD name="ID">1</TD><TD name="NAME">Bianco</TD></TR>
//   </TABLE>
//   </DATABASE>
//
// A tag is the text from a "<" to the next ">"; a ">" outside a tag is text
// like any other (a value may hold "a>TR>b"), and a "<" inside a tag that is
// not closed yet starts the tag anew. A tag's kind is decided by the words
// DATE, TABLE, TR and TD (first match in that order, case-sensitive) in the tag
// text outside its quoted name; a tag with a "/" outside the quotes is a
// closing tag. The quoted text (between the first and the last double quote) is
// the table or column name, so names may contain the kind words, "/" and "|"
// freely. A cell's value is the text between its tag and the "<" of the next
// tag with tabs, CR and LF removed; a cell directly followed by the next tag
// has an empty value. The columns of a table are the cell names of its first
// row; the cells of every row are matched to them by position. The text ends
// before its last byte, and a value or date still open there is dropped (a cut
// text does not pass off its cut value as whole).
//
// The reader keeps the loaded text and refers to cells by offsets into it, so
// parsing allocates per table and per row array, never per cell.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FlatTextParser {
public:
    enum class Error {
        None,
        FileMissing,      // no such file
        FileEmpty,        // a file of 0 bytes
        OpenFailed,       // exists but cannot be read
        TooLarge,         // more text than the bound (plain or decompressed)
        BadGzip,          // damaged or truncated gzip stream
        NotADatabase,     // the text has no "DATABASE"
    };

    // Default bound on the (decompressed) text of one database.
    static constexpr size_t MaxTextBytes = 100'000'000;
    void SetMaxTextBytes(size_t limit) { maxTextBytes_ = limit; }

    FlatTextParser() = default;
    virtual ~FlatTextParser() = default;
    FlatTextParser(const FlatTextParser&) = delete;
    FlatTextParser& operator=(const FlatTextParser&) = delete;

    // Clears everything, reads the file (decompressing a gzip file) and parses it.
    bool LoadDatabaseFile(const std::filesystem::path& path);
    // The same for bytes already in memory (plain text or gzip).
    bool LoadDatabaseBytes(std::string bytes);
    bool ClearDatabase();

    bool SelectTable(std::string_view tableName);
    int ColumnIndex(std::string_view columnName) const;
    // How many column names the calling thread's look-ups by name have
    // compared so far: a measure of their cost that a caller can bound.
    static uint64_t ColumnsLookedThrough();
    // Sorts the selected rows by a column (column 0 when absent): as unsigned
    // bytes, or numerically (a cell that is not a number counts as -1.0).
    void SortRowsByColumn(std::string_view columnName, bool numeric);
    // The cell's text; empty for an absent column, a row outside the selection or
    // a row without that cell.
    std::string FieldText(std::string_view columnName, int row) const;
    // The same by column index, without copying (valid until the next load or clear).
    std::string_view FieldView(int column, int row) const;
    bool ClearSelection();

    // Position of a selected row in its table (stays with the row when sorted).
    uint32_t RowPosition(int row) const;

    int RowCount() const { return rowCount_; }
    int ColumnCount() const { return columnCount_; }
    const std::string& Date() const { return date_; }
    bool Loaded() const { return loaded_; }
    Error LastError() const { return error_; }
    static const char* ErrorText(Error error);

    int TableCount() const { return static_cast<int>(tables_.size()); }
    std::string_view TableName(int index) const;
    std::string_view ColumnName(int index) const;

    // Work to do while a large gzip file is still being inflated: called on the
    // loading thread whenever the text inflated so far is parsed and more is
    // awaited. It may read the tables (below) and use a selection, which it
    // must clear again; it must not load or clear. Exceptions must not leave it.
    void SetIdleWork(std::function<void()> work) { idleWork_ = std::move(work); }
    // Tests: the inflating thread hands over one piece at a time and waits
    // until it has been parsed, so the idle work runs between every two pieces
    // whatever else the machine is doing.
    void SetLockstepInflateForTests(bool on) { lockstep_ = on; }
    // Changes at every load and clear: work done during a load can tell
    // whether the tables it saw are still the ones loaded.
    uint32_t Generation() const { return generation_; }

    // The tables as read so far, apart from any selection.
    // The first table of that name (ASCII letters folded), -1 when none.
    int FindTable(std::string_view name) const;
    int TableRecordCount(int table) const;
    // The records that can no longer change: all of them once a later table
    // has begun or the text is parsed, otherwise all but the last.
    int TableCompleteRecords(int table) const;
    // By the cell names of the table's first record; -1 when absent.
    int TableColumnIndex(int table, std::string_view name) const;
    // Empty for a record or column outside the table.
    std::string_view TableCell(int table, int record, int column) const;
    // The named cells a record holds (0 for a record outside the table).
    int TableRecordCells(int table, int record) const;

protected:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Record {
        uint32_t valueBegin = 0;  // index into values_
        uint32_t valueCount = 0;
    };
    struct Table {
        Span name;
        bool hasName = false;
        uint32_t nameBegin = 0;  // cell names of the first record, index into names_
        uint32_t nameCount = 0;
        std::vector<Record> records;
    };

    std::string_view View(Span span) const { return std::string_view(text_.get() + span.offset, span.length); }
    std::string_view CellView(uint32_t position, int column) const;
    bool LoadText(std::unique_ptr<char[]> text, size_t size);
    // A large gzip file is inflated on a second thread while this one parses the
    // text already inflated; false when that could not finish (the caller then
    // reads the file the plain way, which reports the error).
    bool LoadGzipPipelined(const char* bytes, size_t size);
    // Text that arrives in pieces while it is parsed.
    class TextFeed;
    // Parses text_ (textSize_ bytes, or as much as `feed` gives); false when the
    // feed failed.
    bool Parse(TextFeed* feed = nullptr);

    std::unique_ptr<char[]> text_;  // the loaded text; cells point into it
    size_t textSize_ = 0;
    std::vector<Span> values_;
    std::vector<Span> names_;
    std::vector<Table> tables_;
    std::string date_;
    bool loaded_ = false;
    Error error_ = Error::None;
    size_t maxTextBytes_ = MaxTextBytes;
    std::function<void()> idleWork_;
    bool lockstep_ = false;
    uint32_t generation_ = 0;
    bool parsing_ = false;

    // The selection.
    const Table* selected_ = nullptr;
    std::vector<uint32_t> rows_;  // positions in the selected table, in selection order
    std::vector<Span> columns_;
    // The columns of a wide table asked by name (ASCII letters folded), and
    // the table they are of (-1: none).
    mutable std::unordered_map<std::string, int> columnsAsked_;
    mutable int columnsTable_ = -1;
    mutable uint64_t columnsSelection_ = 0;  // the selection it was made in, while parsing
    uint64_t selections_ = 0;
    int rowCount_ = 0;
    int columnCount_ = 0;
};

// The searching variant: a search that halves its range over rows sorted by
// the searched column as text, comparing without regard to the case of ASCII
// letters (a..z as A..Z). The sort orders bytes with case, so a key whose
// order changes with case can be missed; the catalogues search decimal
// numbers only.
class FlatTextParserCustom1 : public FlatTextParser {
public:
    // First row whose cell equals value, -1 when none; with sortFirst the rows
    // are sorted by the column as text first (SortRowsByColumn). The found row
    // is moved back to the first of the rows before it that equal the value.
    // An absent column searches column 0.
    int FindFirst(std::string_view columnName, std::string_view value, bool sortFirst);
    // Next matching row after `current` in the search column of the last FindFirst.
    int FindNext(int current, std::string_view value);

    int FoundRow() const { return foundRow_; }
    int SearchColumn() const { return searchColumn_; }

private:
    int SearchRange(int low, int high, std::string_view value) const;

    int foundRow_ = -1;
    int searchColumn_ = 0;
    std::string searchValue_;
};

// A number in the fixed format of the catalogue files: blanks around it allowed,
// an optional sign, "." as the decimal separator, an optional exponent.
bool ReadFixedNumber(std::string_view text, double& out);
