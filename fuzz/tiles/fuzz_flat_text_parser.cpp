// Tag-format database reader: any bytes (plain or gzip) must load or fail
// cleanly. On what loaded, a text sort leaves the rows in byte order and a
// numeric sort in number order; every row the search walks to holds the key;
// and in a column without letters, where the sort and the search order alike,
// the walk from the first row of a run gives the whole run. The tables' row
// and cell counts fit the text (fuzz/support/flat_text_checks.h).
#include "catalogue/FlatTextParser.h"
#include "fuzz/support/flat_text_checks.h"
#include "platform/codepage/NoCase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

double NumberOf(std::string_view text) {
    double v = -1.0;
    if (!ReadFixedNumber(text, v)) v = -1.0;
    return v;
}

bool HasLetters(std::string_view text) {
    for (unsigned char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

void CheckSearch(FlatTextParserCustom1& p, const std::string& column, const std::string& key) {
    const int rows = p.RowCount();
    int walked = 0;
    int previous = -1;
    for (int r = p.FindFirst(column, key, true); r != -1 && walked <= rows; r = p.FindNext(r, key), ++walked) {
        if (r <= previous || r >= rows) __builtin_trap();  // forward, inside the rows
        if (!tessavo::platform::EqualsAsciiNoCase(p.FieldView(p.SearchColumn(), r), key)) __builtin_trap();
        previous = r;
    }
    if (walked > rows) __builtin_trap();
    // Without letters, case cannot part the two orders: nothing is missed.
    const int c = p.SearchColumn();
    int equal = 0;
    bool letters = HasLetters(key);
    for (int r = 0; r < rows && !letters; ++r) {
        letters = HasLetters(p.FieldView(c, r));
        if (p.FieldView(c, r) == key) ++equal;
    }
    if (!letters && walked != equal) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kMaxText = 1 << 24;
    FlatTextParserCustom1 p;
    p.SetMaxTextBytes(kMaxText);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!p.LoadDatabaseBytes(std::string(input))) return 0;
    tessavo::fuzz::CheckFlatTextCounts(p, input, kMaxText);
    for (int t = 0; t < p.TableCount() && t < 8; ++t) {
        const std::string name(p.TableName(t));
        if (!p.SelectTable(name)) __builtin_trap();
        const int columns = p.ColumnCount();
        const std::string first(p.ColumnName(0));
        const std::string last(p.ColumnName(columns - 1));
        for (int r = 0; r < p.RowCount() && r < 64; ++r) {
            for (int c = -1; c <= columns; ++c) (void)p.FieldView(c, r);
            (void)p.FieldText(first, r);
        }
        if (p.RowCount() > 0 && columns > 0) {
            // Sorted by the last column's numbers, then by the first column's bytes.
            const int lastIndex = p.ColumnIndex(last) < 0 ? 0 : p.ColumnIndex(last);
            p.SortRowsByColumn(last, true);
            for (int r = 1; r < p.RowCount(); ++r)
                if (NumberOf(p.FieldView(lastIndex, r - 1)) > NumberOf(p.FieldView(lastIndex, r))) __builtin_trap();
            const int firstIndex = p.ColumnIndex(first) < 0 ? 0 : p.ColumnIndex(first);
            p.SortRowsByColumn(first, false);
            for (int r = 1; r < p.RowCount(); ++r)
                if (p.FieldView(firstIndex, r - 1) > p.FieldView(firstIndex, r)) __builtin_trap();
            CheckSearch(p, first, std::string(p.FieldView(0, p.RowCount() / 2)));
            CheckSearch(p, last, std::string(p.FieldView(columns - 1, 0)));
        }
        p.ClearSelection();
    }
    return 0;
}
