#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks).
#include <optional>
#include <string>
#include <string_view>

std::string Base64Encode(const void* bytes, int length);  // a length <= 0 gives ""
std::string Base64EncodeString(std::string_view s);

// The bytes of a padded Base64 text; nullopt for anything else (a character
// outside the alphabet, a length not a multiple of 4, misplaced padding, or
// padding bits that are not zero).
std::optional<std::string> Base64Decode(std::string_view text);
