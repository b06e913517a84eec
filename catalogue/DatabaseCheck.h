#pragma once
// Whether a downloaded catalogue database arrived whole. A body cut short
// with no length to check it by looks like a complete file to the transfer;
// a database replaces the one in the cache only when it passes this.
#include <cstddef>
#include <filesystem>
#include <string>

#include "catalogue/FlatTextParser.h"

// A tag-format database: a gzip file inflates to its end with the length and
// CRC-32 its trailer declares, and the text ends with the closing
// "</DATABASE>" tag (only blanks and line breaks after it). Reads the file in
// pieces; why says what is wrong.
//
// A text longer than maxText is refused as soon as the inflating passes it:
// the reader that follows takes no more (FlatTextParser::MaxTextBytes), and a
// download of up to a gigabyte of compressed zeros would otherwise inflate to
// a terabyte before its end could be looked at.
bool IsWholeTagDatabase(const std::filesystem::path& file, std::string* why = nullptr,
                        std::size_t maxText = FlatTextParser::MaxTextBytes);
