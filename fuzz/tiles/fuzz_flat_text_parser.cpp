// Tag-format database reader: any bytes (plain or gzip) must load or fail
// cleanly, and every selection, sort and search on what loaded must stay in bounds.
#include "catalogue/FlatTextParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlatTextParserCustom1 p;
    p.SetMaxTextBytes(1 << 24);
    if (!p.LoadDatabaseBytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    for (int t = 0; t < p.TableCount() && t < 8; ++t) {
        const std::string name(p.TableName(t));
        if (!p.SelectTable(name)) __builtin_trap();
        const std::string first(p.ColumnName(0));
        p.SortRowsByColumn(first, (t & 1) != 0);
        p.SortRowsByColumn(std::string(p.ColumnName(p.ColumnCount() - 1)), false);
        for (int r = 0; r < p.RowCount() && r < 64; ++r) {
            for (int c = -1; c <= p.ColumnCount(); ++c) (void)p.FieldView(c, r);
            (void)p.FieldText(first, r);
        }
        const std::string key(p.FieldView(0, p.RowCount() / 2));
        for (int r = p.FindFirst(first, key, true), n = 0; r != -1 && n < 64; r = p.FindNext(r, key), ++n) {
        }
        p.ClearSelection();
    }
    return 0;
}
