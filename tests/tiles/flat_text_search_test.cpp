// The searching reader finds keys without regard to case, so its own sort
// must put the rows in that order: keys whose byte order changes with case
// ("B" < "a", "A_" < "a" < "a_") are found like any other.
#include "catalogue/FlatTextParser.h"
#include "catalogue/testing/FlatTextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using tessavo::testing::FlatTextWriter;

namespace {

std::string Fold(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The NAME cells of every row that FindFirst and FindNext walk to for key.
std::vector<std::string> Found(FlatTextParserCustom1& p, const std::string& key, bool sortFirst)
{
    std::vector<std::string> names;
    for (int r = p.FindFirst("KEY", key, sortFirst); r != -1; r = p.FindNext(r, key)) {
        if (Fold(p.FieldText("KEY", r)) != Fold(key))
            break;
        names.push_back(p.FieldText("NAME", r));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Load(FlatTextParserCustom1& p, const std::vector<std::pair<std::string, std::string>>& rows)
{
    FlatTextWriter w;
    w.AddTable("t", {"KEY", "NAME"});
    for (const auto& [k, n] : rows)
        w.AddRow({k, n});
    ASSERT_TRUE(p.LoadDatabaseBytes(w.Text()));
    ASSERT_TRUE(p.SelectTable("t"));
}

TEST(FlatTextSearch, MixedCaseKeysAroundThePunctuationBetweenTheCases)
{
    // Between "Z" and "a" lie [ \ ] ^ _ `: sorted by bytes, "A_" and "a_"
    // end up on both sides of "B" and "^".
    FlatTextParserCustom1 p;
    Load(p, {{"a_", "1"}, {"B", "2"}, {"A_", "3"}, {"^", "4"},
             {"b", "5"}, {"a", "6"}, {"A", "7"}, {"[x", "8"},
             {"Ab", "9"}, {"aB", "10"}});
    struct Case {
        const char* key;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a_", {"1", "3"}}, {"A_", {"1", "3"}}, {"b", {"2", "5"}}, {"a", {"6", "7"}},
        {"^", {"4"}},       {"[X", {"8"}},      {"AB", {"10", "9"}}, {"c", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(p, c.key, true), c.names) << c.key;
    // Once sorted, a search without sorting again finds the same.
    for (const Case& c : cases)
        EXPECT_EQ(Found(p, c.key, false), c.names) << c.key;
}

TEST(FlatTextSearch, EveryKeyOfARandomTableIsFoundWholly)
{
    std::mt19937 random(20240601);
    const std::string alphabet = "aAbB_^[0";
    std::vector<std::pair<std::string, std::string>> rows;
    std::map<std::string, std::vector<std::string>> expected;   // folded key -> names
    for (int i = 0; i < 400; ++i) {
        std::string key;
        for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k)
            key += alphabet[random() % alphabet.size()];
        const std::string name = std::to_string(i);
        rows.emplace_back(key, name);
        expected[Fold(key)].push_back(name);
    }
    FlatTextParserCustom1 p;
    Load(p, rows);
    for (auto& [folded, names] : expected) {
        std::sort(names.begin(), names.end());
        // Ask with the key as one of its rows spells it and in upper case.
        std::string upper = folded;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        EXPECT_EQ(Found(p, upper, true), names) << folded;
        EXPECT_EQ(Found(p, folded, false), names) << folded;
    }
}

}  // namespace
