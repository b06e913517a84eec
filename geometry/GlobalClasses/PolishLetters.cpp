#include "geometry/GlobalClasses/PolishLetters.h"

#include <array>
#include <cstdint>

#include "platform/codepage/NoCase.h"

namespace {

// Letter order: Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż.
using Table = std::array<std::uint8_t, 18>;
constexpr Table kWin = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF,
                        0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF};
constexpr Table kIso = {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF,
                        0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF};
constexpr Table kAscii = {'A', 'C', 'E', 'L', 'N', 'O', 'S', 'Z', 'Z',
                          'a', 'c', 'e', 'l', 'n', 'o', 's', 'z', 'z'};

}  // namespace

std::string ConvertPolishLetters(std::string_view s, unsigned mode) {
    const Table* from = nullptr;
    const Table* also = nullptr;  // mode 0 takes both code pages
    const Table* to = nullptr;
    switch (mode) {
        case PolishMode::PL2BRAK: from = &kWin, also = &kIso, to = &kAscii; break;
        case PolishMode::WIN2ISO: from = &kWin, to = &kIso; break;
        case PolishMode::ISO2WIN: from = &kIso, to = &kWin; break;
        case PolishMode::ISO2BRAK: from = &kIso, to = &kAscii; break;
        case PolishMode::WIN2BRAK: from = &kWin, to = &kAscii; break;
        default: return std::string(s);
    }
    std::string out(s);
    for (char& c : out) {
        const auto b = static_cast<std::uint8_t>(c);
        for (std::size_t i = 0; i < from->size(); ++i) {
            if ((*from)[i] == b || (also && (*also)[i] == b)) {
                c = static_cast<char>((*to)[i]);
                break;
            }
        }
    }
    return out;
}

std::optional<unsigned> PolishConversionMode(std::string_view name) {
    static constexpr std::string_view kNames[] = {"PL2BRAK", "WIN2ISO", "ISO2WIN", "ISO2BRAK", "WIN2BRAK"};
    for (unsigned i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return i;
    return std::nullopt;
}

std::string UpperCaseWithPolishLetters(std::string_view s) {
    std::string out(s);
    // Not FoldCp1250: this upper-casing covers the nine Polish letters only,
    // and leaves the code page's other letters with diacritics as they are.
    for (char& c : out) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 'a' && b <= 'z') {
            c = static_cast<char>(tessavo::platform::FoldAscii(b));
            continue;
        }
        // The nine lower-case letters at positions 9..17 of the letter table.
        for (std::size_t i = 9; i < kWin.size(); ++i) {
            if (kWin[i] == b) {
                c = static_cast<char>(kWin[i - 9]);
                break;
            }
        }
    }
    return out;
}

std::string KeepAllowedCharacters(std::string_view s, std::string_view allowed) {
    std::string out;
    for (char c : s)
        if (allowed.find(c) != std::string_view::npos) out += c;
    return out;
}
