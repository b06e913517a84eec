#pragma once
// 64-bit FNV-1a, the program's one small hash: for in-memory indexes and
// change checks only (nothing stores it or compares it across runs). A hash
// starts from kFnvOffset (or a value mixed from it) and takes bytes or whole
// 64-bit words, one step each:
//
//     std::uint64_t h = tessavo::platform::kFnvOffset;
//     for (std::uint64_t word : words) h = tessavo::platform::FnvStep(h, word);
//     slot = tessavo::platform::FnvSpread(h) & (tableSize - 1);
//
// FNV mixes the low bits poorly; FnvSpread folds the high bits in before a
// table is indexed by the low ones.
#include <cstdint>
#include <string_view>

#include "platform/codepage/NoCase.h"

namespace tessavo::platform {

inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// `hash` with `value` (a byte or a whole word) folded in.
constexpr std::uint64_t FnvStep(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * kFnvPrime; }

// The bytes of `text` folded into `hash` without regard to ASCII case (a..z
// as A..Z, every other byte as it is), as the case-insensitive comparisons of
// NoCase.h compare them; no folded copy of the text is made.
constexpr std::uint64_t FnvAsciiNoCase(std::string_view text, std::uint64_t hash = kFnvOffset) {
    for (const char c : text) hash = FnvStep(hash, FoldAscii(static_cast<unsigned char>(c)));
    return hash;
}

// The high bits folded into the low ones, for a table indexed by the low bits.
constexpr std::uint64_t FnvSpread(std::uint64_t hash) {
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 32;
    return hash;
}

// Three whole words for a table (the bit patterns of a point's coordinates,
// say), each spread over the hash before the next comes in. FnvStep suits
// bytes: a word whose low bits are all zero, as a round double's are, would
// leave the low bits of the hash alike and crowd a table indexed by them.
constexpr std::uint64_t SpreadWords(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return FnvSpread(FnvSpread(FnvSpread(a) ^ b) ^ c);
}

}  // namespace tessavo::platform
