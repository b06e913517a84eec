#pragma once
// Windows-1250, the single-byte code page of the program's texts and files,
// and Unicode (UTF-8 for file names and std::string at the edges, QString for
// the GUI). Bytes 00 to 7F are ASCII in both.
#include <filesystem>
#include <string>
#include <string_view>

#include <QString>

namespace tessavo {

// Every byte converts (the code page's five unassigned bytes become the C1
// controls U+0081 ... of the same number), so Windows-1250 -> Unicode ->
// Windows-1250 gives back the same bytes.
char32_t Cp1250ToUnicode(unsigned char byte);
// False when the code page has no byte for the character.
bool UnicodeToCp1250(char32_t codePoint, unsigned char& byte);

std::string Cp1250ToUtf8(std::string_view text);
// Characters the code page cannot hold, and each byte of a broken UTF-8
// sequence, become replacement.
std::string Utf8ToCp1250(std::string_view text, char replacement = '?');
// The same for text that must be valid UTF-8: false at the first broken
// sequence (out then holds what came before it).
bool Utf8ToCp1250Strict(std::string_view text, std::string& out, char replacement = '?');

QString Cp1250ToQString(std::string_view text);
std::string QStringToCp1250(const QString& text, char replacement = '?');

// File names: the program's Windows-1250 text to a native (UTF-8) path and back.
std::filesystem::path PathFromAnsi(std::string_view text);
std::string AnsiFromPath(const std::filesystem::path& path, char replacement = '?');

}  // namespace tessavo
