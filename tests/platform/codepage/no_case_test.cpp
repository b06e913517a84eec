// The case-insensitive comparisons every reader uses.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <string>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"

namespace {

using namespace tessavo::platform;

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(NoCase, AsciiComparisons) {
    struct Case {
        std::string a, b;
        int order;  // sign of CompareAsciiNoCase
    } cases[] = {
        {"SCIANA_PLYTKI", "sciana_plytki", 0},
        {"Abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {"", "a", -1},
        // Letters fold to upper case: "a" (as "A", 41) comes before "_" (5F),
        // the order the sorted catalogue columns are searched in.
        {"a", "_", -1},
        {"[", "z", 1},
        // Bytes above 7F are compared as they are: no Polish letter folds.
        {"\xB9", "\xA5", 1},  // a ogonek, A ogonek
        {"\xA5", "a", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareAsciiNoCase(c.a, c.b)), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareAsciiNoCase(c.b, c.a)), -c.order) << c.b << " / " << c.a;
        EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(StartsWithAsciiNoCase("tile_insert_7", "TILE_INSERT"));
    EXPECT_FALSE(StartsWithAsciiNoCase("TILE", "TILE_INSERT"));
    EXPECT_TRUE(ContainsAsciiNoCase("Lustro-L", "LUST"));
    EXPECT_FALSE(ContainsAsciiNoCase("Lus", "LUST"));
    EXPECT_EQ(UpperAscii("dąb.jpg"), "DąB.JPG");
    EXPECT_EQ(LowerAscii("KOLORY/Ł.PNG"), "kolory/Ł.png");
}

// Qt's texts fold the same way: only a..z, never the letters Qt's own
// case-insensitive compare would also take (Polish letters, the Kelvin sign
// as "k", the long s as "s").
TEST(NoCase, AsciiComparisonsOfQtTexts) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    } cases[] = {
        {u"createdCopy", u"CREATEDCOPY", true},
        {u"Tvo", u"tVO", true},
        {u"", u"", true},
        {u"tvo", u"tv", false},
        {u"\u0141azienka.png", u"\u0142azienka.png", false},  // Ł, ł
        {u"\u212Aolor", u"kolor", false},                      // Kelvin sign
        {u"\u017Fcheme", u"scheme", false},                    // long s
        {u"a\u0100", u"A\u0100", true},
        {u"[", u"{", false},                                      // 5B and 7B differ by 0x20 too
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        const std::string what = a.toStdString() + " / " + b.toStdString();
        EXPECT_EQ(EqualsAsciiNoCase(QStringView(a), QStringView(b)), c.equal) << what;
        EXPECT_EQ(EqualsAsciiNoCase(QStringView(b), QStringView(a)), c.equal) << what;
    }
}

TEST(NoCase, Cp1250FoldMatchesUnicodeUpperCaseForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = tessavo::Cp1250ToUnicode(static_cast<unsigned char>(b));
        const char32_t up = QChar::toUpper(cp);
        unsigned char expected = static_cast<unsigned char>(b);
        unsigned char mapped = 0;
        if (up != cp && tessavo::UnicodeToCp1250(up, mapped)) expected = mapped;
        EXPECT_EQ(FoldCp1250(static_cast<unsigned char>(b)), expected) << "byte " << b;
        const std::string one(1, static_cast<char>(b)), folded(1, static_cast<char>(expected));
        EXPECT_TRUE(EqualsCp1250NoCase(one, folded)) << "byte " << b;
    }
    EXPECT_EQ(Sign(CompareCp1250NoCase("\xB3\xF3" "d\x9F", "\xA3\xD3" "D\x8F")), 0);  // łódź, ŁÓDŹ
    EXPECT_EQ(Sign(CompareCp1250NoCase("\xB3\xF3" "d", "\xA3\xD3" "DZ")), -1);
}

}  // namespace
