#include "platform/codepage/NoCase.h"

#include <algorithm>
#include <array>

#include <QStringView>

namespace tessavo::platform {

namespace {

// Windows-1250 upper-case pairs outside a-z: the letters with diacritics in
// 8A..BF (S/T/Z with caron or acute, L with stroke, A and S with ogonek or
// cedilla, L with caron, Z with dot) and C0..FE, where the lower-case letter
// is the upper-case one plus 0x20 (F7 is the division sign, DF the sharp s).
constexpr std::array<unsigned char, 256> MakeCp1250Fold() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
    t[0x9A] = 0x8A;  // s caron
    t[0x9C] = 0x8C;  // s acute
    t[0x9D] = 0x8D;  // t caron
    t[0x9E] = 0x8E;  // z caron
    t[0x9F] = 0x8F;  // z acute
    t[0xB3] = 0xA3;  // l stroke
    t[0xB9] = 0xA5;  // a ogonek
    t[0xBA] = 0xAA;  // s cedilla
    t[0xBE] = 0xBC;  // l caron
    t[0xBF] = 0xAF;  // z dot
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 0x20);
    return t;
}

constexpr std::array<unsigned char, 256> kCp1250Fold = MakeCp1250Fold();

template <typename Fold>
int CompareFolded(std::string_view a, std::string_view b, Fold fold) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

unsigned char FoldCp1250(unsigned char c) { return kCp1250Fold[c]; }

int CompareAsciiNoCase(std::string_view a, std::string_view b) { return CompareFolded(a, b, FoldAscii); }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareAsciiNoCase(a, b) == 0;
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsAsciiNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualsAsciiNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualsAsciiNoCase(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x > 0x7F || y > 0x7F) return false;
        if (FoldAscii(static_cast<unsigned char>(x)) != FoldAscii(static_cast<unsigned char>(y))) return false;
    }
    return true;
}

int CompareCp1250NoCase(std::string_view a, std::string_view b) {
    return CompareFolded(a, b, [](unsigned char c) { return kCp1250Fold[c]; });
}

bool EqualsCp1250NoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareCp1250NoCase(a, b) == 0;
}

}  // namespace tessavo::platform
