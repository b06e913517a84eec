// The translation table's reading rules, on small resources written here.
#include "resources/Tlumaczenie.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace {

// GetText gives this for an empty text and for an index outside the list; a padded gap gives a
// single blank instead.
const QString kNone = QStringLiteral("No translation");

// A resource as the program stores it: UTF-16 LE with byte-order mark, CR LF.
QByteArray utf16Resource(const QString& lines) {
    QByteArray bytes("\xFF\xFE", 2);
    // The low byte goes first whatever the machine's own byte order: Ł (U+0141) becomes 41 01.
    for (QChar c : lines) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return bytes;
}

// The last line gets its CR LF too. Tests of other line ends must therefore call utf16Resource
// themselves.
QByteArray utf16Lines(const std::vector<QString>& lines) {
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    return utf16Resource(text);
}

// Reads through GetText, so an empty text shows up as kNone and padding as a blank, not as the
// stored value.
std::vector<QString> entries(const TXMLTlumaczenie& t) {
    std::vector<QString> out;
    for (int i = 0; i < t.Count(); ++i) out.push_back(t.GetText(i));
    return out;
}

// One resource, the language to load from it, and the complete list expected afterwards; the
// comparison also covers the count.
struct SectionCase {
    const char* name;
    std::vector<QString> lines;
    int language;
    std::vector<QString> expected;  // GetText(0..n-1)
};

// A text is appended to the list, and its number matters just when it is larger than the current
// length: then blanks fill the gap first. So "5=f" after one entry adds four blanks and lands at
// index 5, while "2=again" after it lands at 6.
TEST(TranslationTable, SectionReadingRules) {
    // The padding for skipped numbers, which differs from the kNone of an empty text.
    const QString sp = QStringLiteral(" ");
    const std::vector<SectionCase> cases = {
        {"numbers rising from 0", {"[lang1]", "0=zero", "1=one", "2=two"}, 1, {"zero", "one", "two"}},
        {"a jump from 3 to 6 pads 4 and 5 with a blank",
         {"[lang1]", "0=a", "1=b", "2=c", "3=d", "6=g"}, 1, {"a", "b", "c", "d", sp, sp, "g"}},
        {"repeated numbers keep every line at the next index",
         {"[lang1]", "0=a", "1=b", "1=c", "1=d"}, 1, {"a", "b", "c", "d"}},
        {"a number below the list's length still appends",
         {"[lang1]", "0=a", "5=f", "2=again"}, 1, {"a", sp, sp, sp, sp, "f", "again"}},
        {"only the own section is read; the next [lang ends it",
         {"[lang0]", "0=polish", "[lang1]", "0=english", "1=more", "[lang2]", "0=other", "1=x"},
         1, {"english", "more"}},
        {"a line starting with [lang ends the section even if it is no header",
         {"[lang1]", "0=a", "[language]", "1=b"}, 1, {"a"}},
        {"the header must match the whole line, case included",
         {"[Lang1]", "0=wrong case", "[lang1] ", "0=trailing blank", "[lang1]", "0=right"}, 1, {"right"}},
        {"[lang1] is not [lang10]", {"[lang10]", "0=ten", "[lang1]", "0=one"}, 1, {"one"}},
        {"a line without = is its own text at the next index",
         {"[lang1]", "0=a", "no equals sign"}, 1, {"a", "no equals sign"}},
        {"an unreadable number does not pad", {"[lang1]", "0=a", "x7=b", "=c"}, 1, {"a", "b", "c"}},
        {"the text runs from the first = on", {"[lang1]", "0=a=b=c"}, 1, {"a=b=c"}},
        {"leading blanks and a sign before the number",
         {"[lang1]", " 2=two", "+3=three", "-4=minus"}, 1, {sp, sp, "two", "three", "minus"}},
        {"a number too large for an index is taken as unreadable",
         {"[lang1]", "0=a", "2000000000=b", "99999999999999=c"}, 1, {"a", "b", "c"}},
        {"escapes are decoded", {"[lang1]", "0=line\\r\\nnext", "1=&quot;q&quot; &amp; \\t"}, 1,
         {"line\r\nnext", "\"q\" & \t"}},
        {"a language with no section loads an empty list", {"[lang1]", "0=a"}, 7, {}},
        {"a negative language is just another header", {"[lang-1]", "0=neg"}, -1, {"neg"}},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The Empty tag gives a table that has loaded nothing, so no case sees the texts of the
        // one before.
        TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
        ASSERT_TRUE(t.LoadLanguageFromData(c.language, utf16Lines(c.lines)));
        // This holds for the language without a section as well: HasTexts tells that a resource
        // was read, not that the list has entries.
        EXPECT_TRUE(t.HasTexts());
        EXPECT_EQ(entries(t), c.expected);
    }
}

TEST(TranslationTable, GetTextFallbacks) {
    TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
    // Gives five entries: "zero", two blanks for the skipped 1 and 2, "three", and an empty text
    // at 4.
    ASSERT_TRUE(t.LoadLanguageFromData(1, utf16Lines({"[lang1]", "0=zero", "3=three", "4="})));
    EXPECT_EQ(t.GetText(0), "zero");
    EXPECT_EQ(t.GetText(1), " ");      // missing inside the section
    EXPECT_EQ(t.GetText(3), "three");
    EXPECT_EQ(t.GetText(4), kNone);    // empty text
    EXPECT_EQ(t.GetText(5), kNone);    // past the end
    EXPECT_EQ(t.GetText(-1), kNone);
    EXPECT_EQ(t.GetText(70000), kNone);
}

TEST(TranslationTable, EmptyOrMissingResourceLeavesNoTexts) {
    TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
    // Fills the table first, so that the failed load below has something to drop.
    ASSERT_TRUE(t.LoadLanguageFromData(1, utf16Lines({"[lang1]", "0=zero"})));
    EXPECT_FALSE(t.LoadLanguageFromData(1, QByteArray()));
    // A failed load drops what the table held before.
    EXPECT_FALSE(t.HasTexts());
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.GetText(0), kNone);

    TXMLTlumaczenie fresh{TXMLTlumaczenie::Empty{}};
    // A table that was never loaded answers like one whose load failed.
    EXPECT_EQ(fresh.GetText(0), kNone);

    // An unknown or empty resource name gives a null stream, which the caller has to check before
    // reading.
    EXPECT_EQ(TExeWithResourceWriter(QStringLiteral("NO_SUCH_RESOURCE")).GetResourceStream(), nullptr);
    EXPECT_EQ(TExeWithResourceWriter(QString()).GetResourceStream(), nullptr);
}

TEST(TranslationTable, ByteOrderMarkPicksTheEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const QString polish = QString::fromUtf8("zażółć Ł");
    QByteArray be("\xFE\xFF", 2);
    // The mirror image of utf16Resource: the high byte goes first, matching the FE FF mark.
    for (QChar c : QStringLiteral("[lang1]\r\n0=") + polish + QStringLiteral("\r\n")) {
        be.append(static_cast<char>(c.unicode() >> 8));
        be.append(static_cast<char>(c.unicode() & 0xFF));
    }
    // In the Windows-1250 bytes BF is ż, F3 ó, B3 ł, E6 ć, A3 Ł, 80 € and 9C ś. The last case adds
    // half a UTF-16 unit after the final line, which must not disturb the text before it.
    const std::vector<Case> cases = {
        {"UTF-16 LE", utf16Lines({"[lang1]", "0=" + polish}), polish},
        {"UTF-16 BE", be, polish},
        {"UTF-8", QByteArray("\xEF\xBB\xBF[lang1]\r\n0=") + polish.toUtf8(), polish},
        // Without a mark the bytes are in the system code page, Windows-1250.
        {"Windows-1250", QByteArray("[lang1]\r\n0=za\xBF\xF3\xB3\xE6 \xA3 \x80\x9C"),
         QString::fromUtf8("zażółć Ł €ś")},
        {"odd UTF-16 byte dropped", utf16Lines({"[lang1]", "0=ab"}) + QByteArray("\x41", 1), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
        ASSERT_TRUE(t.LoadLanguageFromData(1, c.bytes));
        EXPECT_EQ(t.GetText(0), c.expected);
    }
}

// LF, CR and CR LF each end one line, and CR LF must not count as two. If it did, an extra empty
// text would push the later entries along.
TEST(TranslationTable, LineBreaksOfEveryKindEndALine) {
    TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
    ASSERT_TRUE(t.LoadLanguageFromData(
        1, utf16Resource(QStringLiteral("[lang1]\n0=lf\r1=cr\r\n2=crlf\n\n4=after empty"))));
    // The empty line between 2 and 4 has no "=", so it is an empty text at index 3.
    EXPECT_EQ(entries(t), (std::vector<QString>{"lf", "cr", "crlf", kNone, "after empty"}));
}

// A backslash or an ampersand leads an escape, and the character after it picks the result. The
// replacement is then read again at the same place, so "&amp;amp;" first becomes "&amp;" and then
// "&". A lead followed by any other character stays as it is.
TEST(TranslationTable, DecodeEscapes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The inputs are C++ literals, so each doubled backslash is one in the text: the case of eight
    // holds four, which shrink to three, two and one. "\q12345x" loses six characters, the length
    // of "&quot;", and keeps "5x" after the quote.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"", ""},
        {"\\", "\\"},
        {"a\\\\b", "a\\b"},
        {"a\\rb\\nc\\td", "a\rb\nc\td"},
        {"&quot;hi&quot;", "\"hi\""},
        {"fish &amp; chips", "fish & chips"},
        // The escaped backslash, read again at the same place, leads the \n after it.
        {"a\\\\nb", "a\nb"},
        // Each step leaves a backslash that pairs with the next one.
        {"\\\\\\\\", "\\"},
        // Only the first two characters count: "&a" removes four characters, whatever they are.
        {"&amp word", "&word"},
        {"\\q12345x", "\"5x"},
        {"&n", "\n"},
        {"&\\", "\\"},
        {"&amp;amp;", "&"},
        // An escape cut short at the end of the text takes what is there.
        {"end&q", "end\""},
        {"end&am", "end&"},
        {"no escape: \\x &b ", "no escape: \\x &b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // DecodeEscapes is static, so the cases need no loaded table.
        EXPECT_EQ(TXMLTlumaczenie::DecodeEscapes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

}  // namespace
