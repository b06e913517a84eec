// The searching reader sorts a column by its bytes, case included, and then
// searches it by halving its range while comparing without regard to case.
// The two orders part around the punctuation between "Z" and "a" ([ \ ] ^ _ `),
// so a key in mixed case or beside such a character can be missed; what the
// search finds, and misses, must be what that halving search gives.
#include "catalogue/FlatTextParser.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using tessavo::testing::FlatTextWriter;

namespace {

// a..z as A..Z, then the bytes as unsigned values, a shorter beginning first.
int CompareNoCase(const std::string& a, const std::string& b)
{
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = up(static_cast<unsigned char>(a[i])), y = up(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The range search written out as plainly as it is described: both ends,
// then the value against the ends, then the halves, the first one larger.
int ReferenceRange(const std::vector<std::string>& cells, int low, int high, const std::string& value)
{
    if (low > high)
        return -1;
    if (low == high)
        return CompareNoCase(cells[low], value) == 0 ? low : -1;
    if (CompareNoCase(cells[low], value) == 0)
        return low;
    if (CompareNoCase(cells[high], value) == 0)
        return high;
    if (CompareNoCase(value, cells[high]) > 0 || CompareNoCase(value, cells[low]) < 0)
        return -1;
    const int n = high - low + 1;
    const int h = (n + 1) / 2;
    const int first = ReferenceRange(cells, low, low + h - 1, value);
    return first != -1 ? first : ReferenceRange(cells, low + h, high, value);
}

// The rows FindFirst and then FindNext give for a key, by the reference.
std::vector<int> ReferenceWalk(const std::vector<std::string>& cells, const std::string& key)
{
    std::vector<int> rows;
    const int last = static_cast<int>(cells.size()) - 1;
    int r = ReferenceRange(cells, 0, last, key);
    while (r > 0 && CompareNoCase(cells[r - 1], key) == 0)
        --r;
    while (r != -1) {
        rows.push_back(r);
        r = r >= last ? -1 : ReferenceRange(cells, r + 1, last, key);
    }
    return rows;
}

std::vector<int> Walk(FlatTextParserCustom1& p, const std::string& key, bool sortFirst)
{
    std::vector<int> rows;
    for (int r = p.FindFirst("KEY", key, sortFirst); r != -1 && rows.size() <= 1000; r = p.FindNext(r, key))
        rows.push_back(r);
    return rows;
}

void Load(FlatTextParserCustom1& p, const std::vector<std::string>& keys)
{
    FlatTextWriter w;
    w.AddTable("t", {"KEY", "NAME"});
    for (std::size_t i = 0; i < keys.size(); ++i)
        w.AddRow({keys[i], std::to_string(i)});
    ASSERT_TRUE(p.LoadDatabaseBytes(w.Text()));
    ASSERT_TRUE(p.SelectTable("t"));
}

std::vector<std::string> Cells(FlatTextParserCustom1& p)
{
    std::vector<std::string> cells;
    for (int r = 0; r < p.RowCount(); ++r)
        cells.push_back(p.FieldText("KEY", r));
    return cells;
}

TEST(FlatTextSearch, MixedCaseAndPunctuationKeysAreFoundOrMissedAsTheHalvingGoes)
{
    // Sorted by bytes: A_ B [ ^ a ab (rows 0..5). Folded, "a" and "ab" come
    // before "B", so halving from the ends leaves some keys out.
    FlatTextParserCustom1 p;
    Load(p, {"a", "^", "B", "ab", "A_", "["});
    struct Case {
        const char* key;
        std::vector<int> rows;
    } cases[] = {
        {"A_", {0}},  // the first row
        {"a_", {0}},  // in other case
        {"AB", {5}},  // the last row, found from either end
        {"a", {}},    // row 4, but both ends lie above "A": left out
        {"b", {}},    // row 1, but "AB" at the end lies below "B"
        {"[", {}},    // row 2, but "AB" at the end lies below "["
        {"abc", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(p, c.key, true), c.rows) << c.key;
    EXPECT_EQ(Cells(p), (std::vector<std::string>{"A_", "B", "[", "^", "a", "ab"}));
    for (const Case& c : cases)
        EXPECT_EQ(Walk(p, c.key, false), c.rows) << c.key << " (no second sort)";

    // Numbers, as the catalogues search them: every row of a run, once.
    FlatTextParserCustom1 numbers;
    Load(numbers, {"7", "12", "7", "3", "0", "7", "9", "12"});
    EXPECT_EQ(Walk(numbers, "7", true), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Walk(numbers, "12", false), (std::vector<int>{1, 2}));
    EXPECT_EQ(Walk(numbers, "8", false), std::vector<int>{});
}

TEST(FlatTextSearch, RandomTablesAgreeWithTheHalvingSearchRowForRow)
{
    std::mt19937 random(20240601);
    const std::string alphabet = "aAbBcC_[\\]^`0z";
    for (int table = 0; table < 60; ++table) {
        std::vector<std::string> keys;
        const int rows = 1 + static_cast<int>(random() % 40);
        auto key = [&] {
            std::string k;
            for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i)
                k += alphabet[random() % alphabet.size()];
            return k;
        };
        for (int i = 0; i < rows; ++i)
            keys.push_back(key());
        FlatTextParserCustom1 p;
        Load(p, keys);
        // Searched unsorted first, then sorted, then again without a sort.
        std::vector<std::string> asked = keys;
        for (int i = 0; i < 10; ++i)
            asked.push_back(key());
        asked.push_back("abc");
        for (const bool sortFirst : {false, true, false}) {
            for (const std::string& k : asked) {
                const std::vector<int> rows = Walk(p, k, sortFirst);
                EXPECT_EQ(rows, ReferenceWalk(Cells(p), k)) << "table " << table << " key " << k;
                for (int r : rows)
                    EXPECT_EQ(CompareNoCase(p.FieldText("KEY", r), k), 0) << "a found row holds the key";
            }
        }
    }
}

}  // namespace
