#pragma once
// What every parse of a tag-format database must give, whatever its bytes:
// each table, row and named cell took a tag, and so a "<", of its own, so
// all of them together are no more than the text has "<" (for a gzip
// input, than the decompressed text's bound); and a row's cells end where
// its count says. A count gone wrong (a row's cells wrapping below zero)
// breaks it at once, with or without the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/FlatTextParser.h"

namespace tessavo::fuzz {

inline void CheckFlatTextCounts(const FlatTextParser& p, std::string_view input, std::size_t maxTextBytes) {
    const bool gzip = input.size() >= 2 && static_cast<unsigned char>(input[0]) == 0x1f &&
                      static_cast<unsigned char>(input[1]) == 0x8b;
    std::uint64_t marks = maxTextBytes;
    if (!gzip) {
        marks = 0;
        for (char c : input) marks += c == '<';
    }
    std::uint64_t tags = 0;
    const auto count = [&](int n) {
        if (n < 0 || static_cast<std::uint64_t>(n) > marks) __builtin_trap();
        tags += static_cast<std::uint64_t>(n);
        if (tags > marks) __builtin_trap();
    };
    count(p.TableCount());
    for (int t = 0; t < p.TableCount(); ++t) {
        const int records = p.TableRecordCount(t);
        count(records);
        for (int r = 0; r < records; ++r) {
            const int n = p.TableRecordCells(t, r);
            count(n);
            // The last cell a row holds is there, and none past it.
            if (n > 0 && p.TableCell(t, r, n - 1).find('<') != std::string_view::npos) __builtin_trap();
            if (!p.TableCell(t, r, n).empty()) __builtin_trap();
        }
    }
}

}  // namespace tessavo::fuzz
