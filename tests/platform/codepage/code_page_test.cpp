/*
 * Checks the Windows-1250 conversions against an outside judge and against themselves. Bytes the
 * code page assigns are compared with what iconv gives, a string of all 256 bytes goes out to
 * UTF-8 and to QString and back, and a table of chosen texts fixes what becomes of characters the
 * code page lacks and of malformed UTF-8. File names take the same path through
 * std::filesystem::path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iconv.h>

#include "platform/codepage/CodePage.h"

using namespace tessavo;

namespace {

// What the C library's converter makes of one Windows-1250 byte ("" when it
// does not know the byte).
std::string IconvByte(unsigned char b) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    // iconv has moved pout past the last byte it wrote, so it marks the end of the text: the euro
    // sign (80) gives three bytes, E2 82 AC.
    return r == static_cast<size_t>(-1) ? std::string() : std::string(out, pout);
}

TEST(CodePage, TableAgreesWithIconv) {
    // Windows-1250 assigns no character to these five bytes, so iconv cannot judge them and the
    // test states its own expectation.
    const unsigned char unassigned[] = {0x81, 0x83, 0x88, 0x90, 0x98};
    for (int b = 0; b < 256; ++b) {
        std::string expected = IconvByte(static_cast<unsigned char>(b));
        if (std::find(std::begin(unassigned), std::end(unassigned), b) != std::end(unassigned)) {
            // The C1 control of the same number (U+0081 ...), so the byte survives.
            EXPECT_EQ(Cp1250ToUtf8(std::string(1, static_cast<char>(b))),
                      (std::string{static_cast<char>(0xC2), static_cast<char>(b)}));
            continue;
        }
        EXPECT_EQ(Cp1250ToUtf8(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
    }
}

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    // The text begins with byte 0, so the conversions must go by the string's length and not stop
    // at a NUL.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
    EXPECT_EQ(QStringToCp1250(Cp1250ToQString(all)), all);
    EXPECT_EQ(Cp1250ToQString(all).toUtf8().toStdString(), Cp1250ToUtf8(all));
}

TEST(CodePage, FromUnicode) {
    struct Case {
        const char* utf8;
        // The literals are split where a letter such as d follows a hex escape, since it would
        // otherwise be read as another hex digit.
        std::string cp1250;
    } cases[] = {
        {"Łódź €5", "\xA3\xF3" "d\x9F \x80" "5"},
        {"zażółć gęślą jaźń", "za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1"},
        {"日本", "??"},                       // not in the code page
        {"ä😀", "\xE4?"},                      // four-byte sequence, one character
        {"a\xFF" "b", "a?b"},                   // not UTF-8
        {"\xC0\xAF", "??"},                     // overlong "/"
        {"\xED\xA0\x80", "???"},                // encoded surrogate
        {"\xE2\x82", "??"},                     // cut short
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
        const QString q = QString::fromUtf8(c.utf8);
        // QString::fromUtf8 puts U+FFFD in place of malformed bytes, so only texts that come back
        // unchanged can share the expected value.
        if (q.toUtf8() == QByteArray(c.utf8)) {
            EXPECT_EQ(QStringToCp1250(q), c.cp1250) << c.utf8;
        }
    }
    EXPECT_EQ(Utf8ToCp1250("日", '_'), "_");
    EXPECT_EQ(QStringToCp1250(QStringLiteral(u"Łódź 日")), "\xA3\xF3" "d\x9F ?");
}

TEST(CodePage, FileNames) {
    std::filesystem::path p = PathFromAnsi("kafle/\xA3\xF3" "d\x9F.db");
    EXPECT_EQ(p.native(), "kafle/Łódź.db");
    EXPECT_EQ(AnsiFromPath(p), "kafle/\xA3\xF3" "d\x9F.db");
}

}  // namespace
