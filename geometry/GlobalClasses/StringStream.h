#pragma once
// The length-prefixed string of the binary formats: a 32-bit little-endian
// byte count, then that many single-byte (Windows-1250) characters, with no
// terminator. The empty string is 00 00 00 00.
#include <string>
#include <string_view>

#include "geometry/GlobalClasses/Streams.h"

// Writes the count, then the bytes. Throws EStreamError when the stream
// cannot take them, or for a string longer than a 32-bit count can hold.
void WriteAnsiString(std::string_view s, TStream& stream);

// Reads the count, then the bytes. A count larger than the bytes left in the
// stream is a damaged file: EStreamError is thrown and the position is put
// back where it was, so nothing is allocated for a bogus count. Readers that
// report a failure instead read through CheckedReader.h.
std::string ReadAnsiString(TStream& stream);
