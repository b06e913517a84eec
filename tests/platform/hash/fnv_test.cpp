// The FNV-1a helper against the published 64-bit values, its case-blind form
// (ASCII letters only, bytes above 0x7F unsigned and unfolded) and the spread.
#include "platform/hash/Fnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using namespace tessavo::platform;

std::uint64_t Bytes(std::string_view text) {
    std::uint64_t h = kFnvOffset;
    for (const char c : text) h = FnvStep(h, static_cast<unsigned char>(c));
    return h;
}

// Usable where the program needs it at compile time too.
static_assert(FnvAsciiNoCase("") == kFnvOffset);
static_assert(FnvAsciiNoCase("foobar") == FnvAsciiNoCase("FOOBAR"));

TEST(Fnv, StepsGiveThePublishedFnv1aValues) {
    const struct {
        std::string_view text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {"FOOBAR", 0xed91fadfa4bbf528ull},
        {"\xE1", 0xaf645c4c8602c60cull},  // a byte above 0x7F is taken unsigned
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.text), c.hash) << c.text;
}

TEST(Fnv, TheCaseBlindHashFoldsAsciiLettersOnly) {
    // a..z hash as A..Z; everything else as it is.
    EXPECT_EQ(FnvAsciiNoCase("foobar"), 0xed91fadfa4bbf528ull);
    EXPECT_EQ(FnvAsciiNoCase("FooBar"), FnvAsciiNoCase("FOOBAR"));
    EXPECT_EQ(FnvAsciiNoCase("[Sect_1]"), Bytes("[SECT_1]"));
    EXPECT_NE(FnvAsciiNoCase("a"), FnvAsciiNoCase("b"));
    // Letters with diacritics stay apart (0xE1 and 0xC1 are one letter in
    // two cases in Windows-1250), and bytes above 0x7F are not sign-extended.
    EXPECT_EQ(FnvAsciiNoCase("\xE1"), 0xaf645c4c8602c60cull);
    EXPECT_NE(FnvAsciiNoCase("\xE1"), FnvAsciiNoCase("\xC1"));
    // A start other than the offset goes on from there.
    EXPECT_EQ(FnvAsciiNoCase("bar", FnvAsciiNoCase("foo")), FnvAsciiNoCase("foobar"));
}

TEST(Fnv, TheSpreadMovesHighBitsDown) {
    EXPECT_EQ(FnvSpread(0xed91fadfa4bbf528ull), 0x533588cbd45ae526ull);
    // Hashes that differ only above bit 31 land apart in a small table.
    const std::uint64_t a = 0x0000000100000000ull, b = 0x0000000200000000ull;
    EXPECT_NE(FnvSpread(a) & 0xFF, FnvSpread(b) & 0xFF);
    EXPECT_EQ(FnvSpread(0), 0u);
}

// Points of a grid of round millimetre values (doubles whose low 40 bits are
// all zero) spread over a table indexed by the low bits, as the mesh's point
// and normal tables index it.
TEST(Fnv, WordsOfRoundDoublesSpreadOverATable) {
    constexpr std::size_t kSlots = 1 << 14;
    std::vector<int> load(kSlots, 0);
    int points = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            for (int z = 0; z < 4; ++z, ++points)
                ++load[SpreadWords(std::bit_cast<std::uint64_t>(x * 10.0), std::bit_cast<std::uint64_t>(y * 25.0),
                                   std::bit_cast<std::uint64_t>(z * 100.0 - 150.0)) &
                       (kSlots - 1)];
    // 16384 points in 16384 slots: a fair spread fills about 63 % of them
    // and piles no more than a few on one.
    const auto used = std::count_if(load.begin(), load.end(), [](int n) { return n > 0; });
    EXPECT_GT(used, points * 6 / 10);
    EXPECT_LE(*std::max_element(load.begin(), load.end()), 10);
}

}  // namespace
