#pragma once
// The 18 Polish letters between Windows-1250, ISO-8859-2 and plain ASCII,
// upper-casing that covers them, and a filter of allowed characters.
// Texts are the program's single-byte strings (Windows-1250 for its own
// text); Unicode text from the GUI is turned into Windows-1250 first
// (tessavo::QStringToCp1250), so its Polish letters convert as well.
#include <optional>
#include <string>
#include <string_view>

// Conversion modes of ConvertPolishLetters (PolishMode::WIN2BRAK ...).
namespace PolishMode {
enum : unsigned {
    PL2BRAK = 0,   // Windows-1250 and ISO-8859-2 -> ASCII
    WIN2ISO = 1,   // Windows-1250 -> ISO-8859-2
    ISO2WIN = 2,   // ISO-8859-2 -> Windows-1250
    ISO2BRAK = 3,  // ISO-8859-2 -> ASCII
    WIN2BRAK = 4,  // Windows-1250 -> ASCII
};
}  // namespace PolishMode

// A copy of s with each Polish letter of the mode's source code page replaced
// by the same letter in its target form; other bytes stay. A mode above 4
// returns s unchanged.
std::string ConvertPolishLetters(std::string_view s, unsigned mode);

// The mode of a name ("PL2BRAK", "WIN2ISO", "ISO2WIN", "ISO2BRAK",
// "WIN2BRAK", exact case), nullopt for any other name.
std::optional<unsigned> PolishConversionMode(std::string_view name);

// a-z and the Polish lower-case letters (Windows-1250) upper-cased.
std::string UpperCaseWithPolishLetters(std::string_view s);

// The characters of s that occur in allowed, in their order.
std::string KeepAllowedCharacters(std::string_view s, std::string_view allowed);
