#pragma once
// Text comparisons without regard to case, for every reader of the program's
// Windows-1250 texts. Two foldings, both fixed tables that do not change with
// the process locale (QCoreApplication sets one from the environment, which
// would make tolower/strcasecmp fold bytes 80..FF by another code page):
//   - ASCII: a..z compare as A..Z, every other byte as it is. Names, keys,
//     extensions and everything the catalogues call "without regard to case".
//   - Windows-1250: also the letters with diacritics (a ogonek as A ogonek,
//     z dot as Z dot ...). Used where a case-insensitive index orders texts.
// Orderings compare the folded bytes as unsigned values, shorter text first
// when one is the beginning of the other.
#include <string>
#include <string_view>

// Declared only: a Qt header here would bring Qt's keyword macros ("slots",
// "emit") into every reader that compares names.
class QStringView;

namespace tessavo::platform {

constexpr unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
// The upper-case form of a Windows-1250 byte (letters of every language the
// code page covers); other bytes unchanged.
unsigned char FoldCp1250(unsigned char c);

// Negative, 0 or positive as a is before, equal to or after b.
int CompareAsciiNoCase(std::string_view a, std::string_view b);
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);
bool ContainsAsciiNoCase(std::string_view text, std::string_view part);
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// The ASCII folding for Qt's texts (file names, command words, hosts): a..z
// as A..Z, every other character as it is, whatever Qt's own folding says.
bool EqualsAsciiNoCase(QStringView a, QStringView b);

int CompareCp1250NoCase(std::string_view a, std::string_view b);
bool EqualsCp1250NoCase(std::string_view a, std::string_view b);

}  // namespace tessavo::platform
