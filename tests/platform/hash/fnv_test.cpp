// The FNV-1a helper against the published 64-bit values, its case-blind form
// (ASCII letters only, bytes above 0x7F unsigned and unfolded) and the spread.
#include "platform/hash/Fnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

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

}  // namespace
