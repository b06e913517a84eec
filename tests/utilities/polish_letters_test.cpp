#include <gtest/gtest.h>

#include "geometry/GlobalClasses/PolishLetters.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// The 18 letters (Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż) in each form.
const std::string kWin = Bytes({0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF,
                                0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF});
const std::string kIso = Bytes({0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF,
                                0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF});
const std::string kAscii = "ACELNOSZZacelnoszz";

TEST(PolishLetters, ConversionModes) {
    struct Case {
        unsigned mode;
        std::string in;
        std::string out;
    } cases[] = {
        {PolishMode::WIN2BRAK, kWin, kAscii},
        {PolishMode::ISO2BRAK, kIso, kAscii},
        {PolishMode::WIN2ISO, kWin, kIso},
        {PolishMode::ISO2WIN, kIso, kWin},
        {PolishMode::PL2BRAK, kWin, kAscii},
        {PolishMode::PL2BRAK, kIso, kAscii},
        // Źdźbło: mode 4 takes every letter, mode 3 only ł (same byte in both pages).
        {PolishMode::WIN2BRAK, Bytes({0x8F, 0x64, 0x9F, 0x62, 0xB3, 0x6F}), "Zdzblo"},
        {PolishMode::ISO2BRAK, Bytes({0x8F, 0x64, 0x9F, 0x62, 0xB3, 0x6F}), Bytes({0x8F, 0x64, 0x9F, 0x62, 0x6C, 0x6F})},
        // Ż is AF in both pages, Ź is 8F in Windows-1250 and AC in ISO-8859-2.
        {PolishMode::WIN2ISO, Bytes({0xAF, 0x8F}), Bytes({0xAF, 0xAC})},
        {PolishMode::ISO2WIN, Bytes({0xAF, 0xAC}), Bytes({0xAF, 0x8F})},
        {PolishMode::PL2BRAK, Bytes({0xAF, 0x8F, 0xAC}), "ZZZ"},
        // Bytes outside the tables stay, as does everything in an unknown mode.
        {PolishMode::WIN2BRAK, Bytes({0x05, 'x', 0x00, 0xFF}), Bytes({0x05, 'x', 0x00, 0xFF})},
        {5, kWin, kWin},
        {PolishMode::WIN2BRAK, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertPolishLetters(c.in, c.mode), c.out) << "mode " << c.mode;
}

TEST(PolishLetters, ModesByName) {
    EXPECT_EQ(PolishConversionMode("PL2BRAK"), 0u);
    EXPECT_EQ(PolishConversionMode("WIN2ISO"), 1u);
    EXPECT_EQ(PolishConversionMode("ISO2WIN"), 2u);
    EXPECT_EQ(PolishConversionMode("ISO2BRAK"), 3u);
    EXPECT_EQ(PolishConversionMode("WIN2BRAK"), 4u);
    EXPECT_FALSE(PolishConversionMode("win2iso").has_value());
    EXPECT_FALSE(PolishConversionMode("").has_value());
}

TEST(PolishLetters, UpperCase) {
    // łódź -> ŁÓDŹ, æble (E6 is also ć) -> ÆBLE, and every lower-case letter.
    EXPECT_EQ(UpperCaseWithPolishLetters(Bytes({0xB3, 0xF3, 0x64, 0x9F})), Bytes({0xA3, 0xD3, 0x44, 0x8F}));
    EXPECT_EQ(UpperCaseWithPolishLetters(Bytes({0xE6, 'b', 'l', 'e'})), Bytes({0xC6, 'B', 'L', 'E'}));
    EXPECT_EQ(UpperCaseWithPolishLetters(kWin.substr(9)), kWin.substr(0, 9));
    EXPECT_EQ(UpperCaseWithPolishLetters(kWin.substr(0, 9)), kWin.substr(0, 9));
    EXPECT_EQ(UpperCaseWithPolishLetters("abc XYZ 09_{}"), "ABC XYZ 09_{}");
    EXPECT_EQ(UpperCaseWithPolishLetters(""), "");
}

TEST(PolishLetters, KeepAllowedCharacters) {
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567890_-";
    EXPECT_EQ(KeepAllowedCharacters("a b-c!", allowed), "ab-c");
    EXPECT_EQ(KeepAllowedCharacters("", allowed), "");
    EXPECT_EQ(KeepAllowedCharacters("abc", ""), "");
    EXPECT_EQ(KeepAllowedCharacters(Bytes({0xB3, 'x', 0x00}), allowed), "x");
    // Report file name: Windows-1250 letters turned to ASCII first, then filtered.
    EXPECT_EQ(KeepAllowedCharacters(ConvertPolishLetters(Bytes({0xA3, 0xB9, 'k', 'a', ' ', '1'}), PolishMode::WIN2BRAK),
                                    allowed),
              "Laka1");
}

}  // namespace
