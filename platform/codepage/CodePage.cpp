#include "platform/codepage/CodePage.h"

#include "platform/codepage/Cp1250Table.h"

#include <array>
#include <cstdint>

namespace tessavo {

namespace {

using tessavo::platform::kCp1250High;

// Highest code point the table holds (U+2122, the trade mark sign).
constexpr char32_t kHighestMapped = 0x2122;

const std::array<std::uint8_t, kHighestMapped + 1>& ReverseTable() {
    static const auto table = [] {
        std::array<std::uint8_t, kHighestMapped + 1> t{};
        for (std::size_t i = 0; i < 0x80; ++i) t[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 0; i < kCp1250High.size(); ++i) t[kCp1250High[i]] = static_cast<std::uint8_t>(0x80 + i);
        return t;
    }();
    return table;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

char32_t Cp1250ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(kCp1250High[byte - 0x80]);
}

bool UnicodeToCp1250(char32_t cp, unsigned char& byte) {
    if (cp > kHighestMapped) return false;
    const std::uint8_t b = ReverseTable()[cp];
    if (b == 0 && cp != 0) return false;
    byte = b;
    return true;
}

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1250(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(text, i, cp);
        unsigned char b;
        if (len == 0) {
            out += replacement;  // one replacement per byte of a broken sequence
            ++i;
            continue;
        }
        out += UnicodeToCp1250(cp, b) ? static_cast<char>(b) : replacement;
        i += len;
    }
    return out;
}

bool Utf8ToCp1250Strict(std::string_view text, std::string& out, char replacement) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) return false;
        unsigned char b;
        out += UnicodeToCp1250(cp, b) ? static_cast<char>(b) : replacement;
        i += len;
    }
    return true;
}

QString Cp1250ToQString(std::string_view text) {
    // One character for each byte: written in place.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (char c : text) *to++ = QChar(static_cast<char16_t>(Cp1250ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string QStringToCp1250(const QString& text, char replacement) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), text[i + 1].unicode());
            ++i;
        }
        unsigned char b;
        out += UnicodeToCp1250(cp, b) ? static_cast<char>(b) : replacement;
    }
    return out;
}

std::filesystem::path PathFromAnsi(std::string_view text) {
    return std::filesystem::path(Cp1250ToUtf8(text));
}

std::string AnsiFromPath(const std::filesystem::path& path, char replacement) {
    return Utf8ToCp1250(path.native(), replacement);
}

}  // namespace tessavo
